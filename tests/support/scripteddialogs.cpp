#include "support/scripteddialogs.h"

namespace velmaro::test {

void PrintTo(const ShownBox &box, std::ostream *os)
{
    // Indexed by the value of MessageKind, so the order must match the enum.
    static const char *const kinds[]
        = { "Warning", "Error", "Information", "Confirmation", "AppError" };
    *os << kinds[static_cast<int>(box.kind)] << " \"" << box.text << "\"";
}

bool ScriptedDialogs::show(MessageKind kind, const std::string &utf8Text)
{
    shown.push_back({ kind, utf8Text });
    if (onShow) {
        const ShownBox box = shown.back(); // the hook may show further boxes
        onShow(box);
    }
    return kind == MessageKind::Confirmation ? answer : true;
}

} // namespace velmaro::test
