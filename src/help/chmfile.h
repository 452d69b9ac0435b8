#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QString>

#include "help/helpcontents.h"

// A compiled help file read in place: its pages, its table of contents and its
// title. Nothing is extracted to disk. No widgets: the help window shows what
// this class reads.
namespace velmaro {

class ChmFile {
public:
    /// A help file larger than this (bytes) is refused unread: ours is well
    /// under a megabyte, and the bound keeps the work of opening one small.
    static constexpr std::uint64_t MaxFileSize = 64u << 20;
    /// An object larger than this (bytes) is no page or picture of a help
    /// file: it reads as missing.
    static constexpr std::uint64_t MaxObjectSize = 16u << 20;
    /// The compressed part of a file unpacks to at most this many bytes;
    /// an object that a damaged directory places further in reads as missing.
    /// Reading any object unpacks no more than this.
    static constexpr std::uint64_t MaxUnpackedSize = 16u << 20;
    /// A contents file larger than this (bytes) makes the help file unusable.
    static constexpr std::uint64_t MaxContentsFileSize = 1u << 20;
    /// The objects kept after they were read, in bytes: each object is read
    /// from the file once until the objects read so far pass this size.
    static constexpr std::uint64_t CacheSize = 64u << 20;

    /// Opens the help file \p path (bytes). Nothing when it cannot be read or
    /// is no usable help file: not one, empty, larger than MaxFileSize,
    /// shorter than its header says (cut off while being copied), without a
    /// page to show first or with that page unreadable, or with a contents
    /// file that it names but that cannot be read or is larger than
    /// MaxContentsFileSize. The other pages are read only when asked for.
    [[nodiscard]] static std::unique_ptr<ChmFile> open(const std::string &path);

    ~ChmFile();
    ChmFile(const ChmFile &) = delete;
    ChmFile &operator=(const ChmFile &) = delete;

    /// The bytes of the object \p path inside the file ("/index.html"; a
    /// relative path counts from the top; ASCII letters match in either case;
    /// no fragment: "#" is part of names). Null when there is no such object,
    /// it is larger than MaxObjectSize or it cannot be read whole. An object
    /// asked for again is not read again (see CacheSize), nor is one that
    /// failed.
    [[nodiscard]] std::shared_ptr<const std::string> read(std::string_view path) const;

    /// The paths of the objects in the file ("/index.html"), in the order of
    /// its directory; objects that a damaged directory places outside the
    /// file are left out.
    [[nodiscard]] const std::vector<std::string> &objectPaths() const { return m_paths; }

    /// How many times an object has been read from the file so far (answers
    /// from what was already read do not count).
    [[nodiscard]] std::size_t objectsRead() const;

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
    struct Container;
    explicit ChmFile(std::unique_ptr<Container> container);
    bool readSystem();
    bool readContents(const std::string &contentsFile);

    std::unique_ptr<Container> m_container;
    std::vector<std::string> m_paths;
    QString m_title;
    std::string m_defaultTopic;
    std::string m_charset = "windows-1252";
    std::vector<ContentsEntry> m_contents;
    // What read() has answered, by the lower-case path; null for a failure.
    mutable std::unordered_map<std::string, std::shared_ptr<const std::string>> m_read;
    mutable std::uint64_t m_readBytes = 0;
};

} // namespace velmaro
