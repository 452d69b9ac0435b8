#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "edits/charconvert.h"
#include "model/filetimereader.h"
#include "model/renamelist.h"

// The seven tools that compute new names in the rename list. Each walks the data
// rows from first to last, acts only on checked rows (ColCheck exactly "1")
// whose file name is exact (a row whose name shows "?" for a character that
// could not be held gets no new name from a tool, only from the user's typing),
// starts from the row's working name and writes only ColNewName, so tools
// applied one after another add up. Positions and counts are code page 932
// bytes and are never moved to a character boundary. An empty result leaves
// the new name empty, and the row's working name is its file name again.
namespace velmaro {

/// What a tool that checks the user's text did.
enum class EditStatus {
    Done, ///< the checked rows got their new names
    InvalidText ///< the text holds a forbidden character; no row changed
};

/// Options of the insert tool.
struct InsertOptions {
    bool beforeExtension = false; ///< insert just before the extension, not at position
    int position = 1; ///< 1-based byte position of the text's first byte
    std::string text; ///< the text to insert
};

/// Inserts options.text into the working name of every checked row, at
/// options.position (1 or less: in front; past the end: behind the extension)
/// or, with beforeExtension, just before the name's own extension (at the end
/// of a name without one; ".profile" is all extension). InvalidText, and no
/// row changes, when the text holds a forbidden character. An empty text
/// copies each working name into its new-name cell.
[[nodiscard]] EditStatus InsertText(RenameList &list, const InsertOptions &options);

/// Options of the delete tool.
struct DeleteOptions {
    bool fromBack = false; ///< delete the last `count` bytes; `start` plays no part
    int start = 1; ///< 1-based first byte to delete
    int count = 1; ///< number of bytes to delete
    bool keepExtension = true; ///< delete from the name less its extension, then append ColExt
};

/// Deletes bytes from the working name of every checked row (DeleteBytes or
/// DeleteLastBytes). With keepExtension the working name's own extension is cut
/// off first and the row's ColExt (the file's extension) appended after, also
/// when nothing was deleted. Out-of-range starts and counts delete nothing.
void DeleteText(RenameList &list, const DeleteOptions &options);

/// Options of the swap tool.
struct SwapOptions {
    std::string delimiter; ///< the text around whose first occurrence to swap
    bool keepExtension = true; ///< swap the name less its extension, then append ColExt
};

/// Swaps the parts before and after the first occurrence of the delimiter in
/// the working name of every checked row (SwapAround). Writes the working name
/// (with ColExt for its extension under keepExtension) when the delimiter is
/// empty or not found. The delimiter is not checked for forbidden characters.
void SwapAroundDelimiter(RenameList &list, const SwapOptions &options);

/// Options of the replace tool.
struct ReplaceOptions {
    std::string oldText; ///< the text to find, byte for byte
    std::string newText; ///< the text to put in its place
    bool replaceAll = true; ///< every occurrence; else only the first
};

/// Replaces oldText by newText in the working name of every checked row
/// (StringReplace), extension included. InvalidText, and no row changes, when
/// newText holds a forbidden character; oldText is not checked.
[[nodiscard]] EditStatus ReplaceText(RenameList &list, const ReplaceOptions &options);

/// The longest converted text the width tool writes, in bytes.
inline constexpr std::size_t MaxConvertedLength = 255;

/// Options of the width tool.
struct WidthOptions {
    WidthDirection direction = WidthDirection::ToHalfWidth;
    bool keepExtension = true; ///< convert the name less its extension, then append ColExt
};

/// Converts the working name of every checked row to half-width or full-width
/// (WidthConversion, which also treats the combining sound marks). With
/// keepExtension the extension is cut off before and ColExt appended after
/// the conversion. A row whose converted text (without ColExt) would exceed
/// MaxConvertedLength bytes keeps its new-name cell unchanged. The converted
/// text ends at its first zero byte, if it holds one; ColExt still follows.
void ConvertWidth(RenameList &list, const WidthOptions &options);

/// Converts the whole working name, extension included, of every checked row
/// to lower or upper case (AnsiLowerCase, AnsiUpperCase).
void ConvertCase(RenameList &list, CaseDirection direction);

/// Where the numbering tool writes the number.
enum class NumberPlace {
    AtPosition, ///< inserted at a byte position, as the insert tool inserts
    BeforeExtension, ///< inserted just before the extension, as the insert tool does
    WholeName, ///< the number takes the place of the working name
};

/// In which order the numbering tool counts the rows.
enum class NumberOrder {
    List, ///< the rows' order in the list
    ModifiedTime, ///< oldest file first; equal times keep their list order
};

/// Options of the numbering tool.
struct NumberOptions {
    NumberPlace place = NumberPlace::AtPosition;
    int position = 1; ///< for AtPosition: 1-based byte position of the number's first byte
    /// For WholeName: the number takes the place of the name less its
    /// extension, and ColExt follows; else the number is the whole name.
    bool keepExtension = true;
    std::uint32_t start = 1; ///< the first row's number
    std::uint32_t step = 1; ///< added for each following row
    int digits = 3; ///< zero-padded to this many digits; a longer number is written in full
    NumberOrder order = NumberOrder::List;
};

/// Numbers the checked rows: the k-th row that the tool edits (from 0, in
/// list order, or in the order of the files' modification times) gets the
/// number start + k * step, placed into its working name by the insert
/// tool's position rules (AtPosition, BeforeExtension) or taking its place
/// (WholeName). For ModifiedTime the time of each edited row's file is read
/// once from \p times, by its name on disk; the rows whose time is unknown
/// (\p times null, or a file that cannot be read) follow all the others, in
/// their list order. Nothing else touches the disk.
void NumberRows(RenameList &list, const NumberOptions &options, FileTimeReader *times = nullptr);

} // namespace velmaro
