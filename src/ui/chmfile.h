#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

struct chmFile;

// A compiled help file read in place: its pages, its table of contents and its
// title. Nothing is extracted to disk. No widgets: the help window shows what
// this class reads.
namespace velmaro {

/// One entry of the table of contents, in the order of the contents file.
struct ContentsEntry {
    QString name;       ///< the title the contents show
    std::string local;  ///< the page inside the file ("/index.html#part"); empty for a heading
    int depth = 0;      ///< 0 for the top level, one more per nested list
};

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
    /// relative path counts from the top; no fragment: "#" is part of names). Nothing when there is no such
    /// object or it cannot be read whole.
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
    explicit ChmFile(struct chmFile *handle) : m_handle(handle) {}
    bool readSystem();
    bool readContents(const std::string &contentsFile);

    struct chmFile *m_handle;
    QString m_title;
    std::string m_defaultTopic;
    std::string m_charset = "windows-1252";
    std::vector<ContentsEntry> m_contents;
};

/// \p bytes decoded from \p charset (a name such as "windows-31j",
/// "Shift_JIS", "UTF-8", any case); code page 932 by its Microsoft table, and
/// windows-1252 for a charset nobody knows. Bytes that form no character show
/// as U+FFFD.
[[nodiscard]] QString DecodeCharset(std::string_view bytes, const std::string &charset);

/// The charset that the HTML or CSS text \p bytes declares in its head (a
/// meta tag's charset, or a leading @charset rule), lower case; empty when it
/// declares none.
[[nodiscard]] std::string DeclaredCharset(std::string_view bytes);

/// The path inside a help file that the link \p link of the page \p base
/// leads to: "/"-rooted, "." and ".." resolved, the fragment kept. A link of
/// the form "name.chm::/page.html" leads to its page inside this file.
[[nodiscard]] std::string ResolveHelpPath(std::string_view base, std::string_view link);

} // namespace velmaro
