#pragma once

#include <cstddef>
#include <string_view>

#include "model/renamelist.h"

// The checks of "実行" before anything is asked or touched. They read the
// rename list and write check marks into it; they never touch the disk.
namespace velmaro {

/// The longest new name allowed, in code page 932 bytes (a double-byte
/// character counts 2): 208 passes, 209 is too long.
inline constexpr std::size_t MaxNameBytes = 208;

/// True when data row \p row is checked and has both a name and a new name:
/// the readiness pass keeps it, and the run will try it.
[[nodiscard]] inline bool IsReadyRow(const RenameList &list, int row) noexcept
{
    return list.isChecked(row) && !list.cell(RenameList::ColName, row).empty()
        && !list.cell(RenameList::ColNewName, row).empty();
}

/// The readiness pass: a checked row with a name and a new name is ready; a
/// checked row that lacks either gets the empty check mark (unchecked).
/// Returns false when no row is ready. Unchecked rows are left alone.
[[nodiscard]] bool ReadinessPass(RenameList &list);

/// True when no checked row's new name holds a forbidden character
/// (IsValidNameText: 0x5C or 0x7C as a trail byte does not count). Writes "0"
/// into every checked row that has one; unchecked rows are not examined.
[[nodiscard]] bool CheckNewNameChars(RenameList &list);

/// True when no data row, checked or not, has a new name longer than
/// MaxNameBytes bytes. Writes "0" into every such row.
[[nodiscard]] bool CheckNameLengths(RenameList &list);

} // namespace velmaro
