#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dialogs.h"

namespace velmaro {

/// Dialogs for tests: records every box and answers confirmations from a
/// script (Yes when the script is empty). `onShow` runs while the box is up,
/// as anything that a modal box does not block would.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        MessageKind kind;
        std::string text;
    };

    bool show(MessageKind kind, const std::string &utf8Text) override
    {
        shown.push_back({kind, utf8Text});
        if (onShow) {
            const Shown box = shown.back(); // the hook may show more boxes
            onShow(box);
        }
        if (kind != MessageKind::Confirmation)
            return true;
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Shown> shown;
    std::deque<bool> answers;
    std::function<void(const Shown &)> onShow;
};

} // namespace velmaro
