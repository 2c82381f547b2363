// Walks over a whole tree (writing it out, deleting it) wait on each node and
// block in turn, since they lie apart in memory; these ask for the ones that
// come next ahead of their turn. Asking changes nothing but the timing.
#pragma once

#include <cstddef>

#include "core/data/data_array.h"
#include "core/data/data_table.h"

namespace zR_DataPrefetch {

// The first lines of a container's block of entries or elements. The node
// itself should have been asked for earlier.
inline void Blocks(const zR_Data* pData)
{
    if (pData == nullptr)
        return;
    const char* pBlock = nullptr;
    size_t nBytes = 0;
    if (pData->GetType() == Data_Table) {
        const zR_DataTable::Map& items = static_cast<const zR_DataTable*>(pData)->GetItems();
        pBlock = reinterpret_cast<const char*>(items.data());
        nBytes = items.size() * sizeof(zR_DataTable::Entry);
    } else if (pData->GetType() == Data_Array) {
        const zR_DataArray::Items& items = static_cast<const zR_DataArray*>(pData)->GetItems();
        pBlock = reinterpret_cast<const char*>(items.data());
        nBytes = items.size() * sizeof(zR_Data*);
    }
    // Four lines at most: the rest arrives while the first are used.
    for (size_t nOffset = 0; nOffset < nBytes && nOffset < 256; nOffset += 64)
        __builtin_prefetch(pBlock + nOffset);
}

// Every value node of a table, before its entries are visited.
inline void Values(const zR_DataTable::Map& items)
{
    for (const auto& item : items)
        __builtin_prefetch(item.second);
}

// Before the table entry nIndex is visited: the blocks of the value two ahead.
inline void Ahead(const zR_DataTable::Map& items, size_t nIndex)
{
    if (nIndex + 2 < items.size())
        Blocks(items[nIndex + 2].second);
}

// Before the element nIndex is visited: the node eight ahead (the first eight
// at the start), and the blocks of the one four ahead.
inline void Ahead(const zR_DataArray::Items& items, size_t nIndex)
{
    if (nIndex == 0) {
        for (size_t i = 0; i < 8 && i < items.size(); ++i)
            __builtin_prefetch(items[i]);
    }
    if (nIndex + 8 < items.size())
        __builtin_prefetch(items[nIndex + 8]);
    if (nIndex + 4 < items.size())
        Blocks(items[nIndex + 4]);
}

} // namespace zR_DataPrefetch
