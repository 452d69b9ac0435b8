#include "rename/undojournal.h"

#include <algorithm>
#include <stdexcept>

namespace velmaro {

UndoRecords::UndoRecords(std::initializer_list<UndoRecord> records)
{
    reserve(records.size());
    for (const UndoRecord &record : records)
        push_back(record);
}

UndoRecord UndoRecords::operator[](std::size_t i) const noexcept
{
    const Slot &slot = m_slots[i];
    return { view(slot.oldAt, slot.oldSize), view(slot.newAt, slot.newSize), slot.renamed != 0 };
}

UndoRecords::const_iterator UndoRecords::begin() const noexcept
{
    return { this, 0 };
}

UndoRecords::const_iterator UndoRecords::end() const noexcept
{
    return { this, m_slots.size() };
}

void UndoRecords::clear() noexcept
{
    m_slots = {};
    m_blocks = {};
}

void UndoRecords::push_back(const UndoRecord &record)
{
    if (record.OldName.size() > MaxNameSize || record.NewName.size() > MaxNameSize)
        throw std::length_error("UndoRecords: a name too long");
    Slot slot {};
    slot.oldAt = store(record.OldName);
    slot.oldSize = record.OldName.size();
    slot.newAt = store(record.NewName);
    slot.newSize = record.NewName.size();
    slot.renamed = record.Renamed ? 1 : 0;
    m_slots.push_back(slot);
}

void UndoRecords::setNewName(std::size_t i, std::string_view name)
{
    if (name.size() > MaxNameSize)
        throw std::length_error("UndoRecords: a name too long");
    // The name may be a view of these very records (a file left on the old
    // name of another row): copied first, it cannot overlap the block that
    // takes it.
    const std::string copy(name);
    const std::uint64_t at = store(copy);
    m_slots[i].newAt = at;
    m_slots[i].newSize = name.size();
}

void UndoRecords::setRenamed(std::size_t i, bool renamed) noexcept
{
    m_slots[i].renamed = renamed ? 1 : 0;
}

bool UndoRecords::operator==(const UndoRecords &other) const noexcept
{
    return size() == other.size() && std::equal(begin(), end(), other.begin());
}

std::string_view UndoRecords::view(std::uint64_t at, std::size_t size) const noexcept
{
    if (size == 0)
        return {};
    return { m_blocks[at >> BlockBits].data() + (at & (BlockBytes - 1)), size };
}

std::uint64_t UndoRecords::store(std::string_view name)
{
    if (name.empty())
        return 0;
    const auto room = [](const std::vector<char> &block) {
        return std::min(block.capacity(), BlockBytes) - block.size();
    };
    if (m_blocks.empty() || room(m_blocks.back()) < name.size())
        m_blocks.emplace_back().reserve(BlockBytes);
    std::vector<char> &block = m_blocks.back();
    const std::uint64_t at = (std::uint64_t { m_blocks.size() - 1 } << BlockBits) | block.size();
    block.insert(block.end(), name.begin(), name.end());
    return at;
}

} // namespace velmaro
