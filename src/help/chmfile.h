#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "help/helpcontents.h"

struct chmFile;

// A compiled help file read in place: its pages, its table of contents and its
// title. Nothing is extracted to disk. No widgets: the help window shows what
// this class reads.
namespace velmaro {

class ChmFile {
public:
    /// Opens the help file \p path (bytes). Nothing when it cannot be read or
    /// is no usable help file: not one, empty, truncated, without a page to
    /// show first, or with a page of its contents that cannot be read whole.
    [[nodiscard]] static std::unique_ptr<ChmFile> open(const std::string &path);

    ~ChmFile();
    ChmFile(const ChmFile &) = delete;
    ChmFile &operator=(const ChmFile &) = delete;

    /// The bytes of the object \p path inside the file ("/index.html"; a
    /// relative path counts from the top; no fragment: "#" is part of names). Nothing when there is
    /// no such object or it cannot be read whole.
    [[nodiscard]] std::optional<std::string> read(std::string_view path) const;

    /// The file's own title; empty when it declares none.
    [[nodiscard]] const QString &title() const { return m_title; }

    /// The page shown first ("/index.html").
    [[nodiscard]] const std::string &defaultTopic() const { return m_defaultTopic; }

    /// The table of contents; empty when the file has none.
    [[nodiscard]] const std::vector<ContentsEntry> &contents() const { return m_contents; }

    /// The charset the file's texts are written in when a page does not
    /// declare one: the one of the file's language ("windows-31j" for
    /// Japanese), or "windows-1252".
    [[nodiscard]] const std::string &defaultCharset() const { return m_charset; }

    /// \p bytes of an HTML page (or of a style sheet) as text: decoded from the
    /// charset that a meta tag or a @charset rule declares, else from
    /// defaultCharset(). Bytes that form no character show as U+FFFD.
    [[nodiscard]] QString decodePage(std::string_view bytes) const;

private:
    explicit ChmFile(struct chmFile *handle)
        : m_handle(handle)
    {
    }
    bool readSystem();
    bool readContents(const std::string &contentsFile);

    struct chmFile *m_handle;
    QString m_title;
    std::string m_defaultTopic;
    std::string m_charset = "windows-1252";
    std::vector<ContentsEntry> m_contents;
};

} // namespace velmaro
