/*
 * Keeps an ordered list of child pointers that the array owns, with null entries as holes. Adding
 * calls append a finished node, copying clones the children one by one, and moving swaps the lists
 * without touching a child. Assignment and destruction both rely on Clear, which deletes nested
 * containers through their own destructors.
 */
#include "core/data/data_array.h"

#include "core/data/data_bool.h"
#include "core/data/data_float.h"
#include "core/data/data_int.h"
#include "core/data/data_prefetch.h"
#include "core/data/data_string.h"
#include "core/data/data_table.h"

namespace {

// Returns the pointer with its concrete type, which the list of base pointers would lose; AddInt
// and its siblings depend on this.
template <typename T>
T* Append(zR_DataArray::Items& vItems, T* pNode)
{
    vItems.push_back(pNode);
    return pNode;
}

} // namespace

zR_DataArray::zR_DataArray() : zR_Data(Data_Array) {}

zR_DataArray::zR_DataArray(const zR_DataArray& other) : zR_Data(Data_Array)
{
    m_vItems.reserve(other.m_vItems.size());
    // Holes are copied as holes so that later elements keep their indexes.
    for (const zR_Data* pItem : other.m_vItems)
        m_vItems.push_back(pItem != nullptr ? pItem->Clone() : nullptr);
}

zR_DataArray& zR_DataArray::operator=(const zR_DataArray& other)
{
    if (this != &other) {
        // Copy first: other may be a descendant of this array.
        zR_DataArray copy(other);
        Clear();
        // The local copy receives the old element block and frees it on leaving the scope.
        m_vItems.swap(copy.m_vItems);
    }
    return *this;
}

zR_DataArray::zR_DataArray(zR_DataArray&& other) noexcept : zR_Data(Data_Array)
{
    m_vItems.swap(other.m_vItems);
}

zR_DataArray& zR_DataArray::operator=(zR_DataArray&& other) noexcept
{
    if (this != &other) {
        // Taken first: other may be a descendant of this array.
        Items vItems;
        vItems.swap(other.m_vItems);
        Clear();
        m_vItems.swap(vItems);
    }
    return *this;
}

zR_DataArray::~zR_DataArray()
{
    Clear();
}

zR_DataArray* zR_DataArray::AsArray()
{
    return this;
}

// True for a hole too, so AtIndex can still answer null for an index accepted here.
bool zR_DataArray::HasIndex(size_t nIndex) const
{
    return nIndex < m_vItems.size();
}

zR_Data* zR_DataArray::AtIndex(size_t nIndex) const
{
    return nIndex < m_vItems.size() ? m_vItems[nIndex] : nullptr;
}

zR_Data* zR_DataArray::Clone() const
{
    return new zR_DataArray(*this);
}

void zR_DataArray::PushBack(zR_Data* pData)
{
    m_vItems.push_back(pData);
}

zR_Data* zR_DataArray::PushClone(const zR_Data& data)
{
    // The clone is complete before the append, so an array can be pushed into itself: [1, 2]
    // becomes [1, 2, [1, 2]].
    return Append(m_vItems, data.Clone());
}

zR_DataInt* zR_DataArray::AddInt(int32_t nValue)
{
    return Append(m_vItems, new zR_DataInt(nValue));
}

zR_DataFloat* zR_DataArray::AddFloat(float fValue)
{
    return Append(m_vItems, new zR_DataFloat(fValue));
}

zR_DataBool* zR_DataArray::AddBool(bool bValue)
{
    return Append(m_vItems, new zR_DataBool(bValue));
}

zR_DataString* zR_DataArray::AddString(const std::string& sValue)
{
    return Append(m_vItems, new zR_DataString(sValue));
}

zR_DataString* zR_DataArray::AddString(const char* szValue)
{
    return Append(m_vItems, new zR_DataString(szValue));
}

zR_DataTable* zR_DataArray::AddTable()
{
    return Append(m_vItems, new zR_DataTable());
}

zR_DataArray* zR_DataArray::AddArray()
{
    return Append(m_vItems, new zR_DataArray());
}

void zR_DataArray::Clear()
{
    // Detach before deleting, so nothing can reach a half-deleted element.
    Items vItems;
    vItems.swap(m_vItems);
    for (size_t i = 0; i < vItems.size(); ++i) {
        zR_DataPrefetch::Ahead(vItems, i);
        // Deleting a hole does nothing, so null needs no check.
        delete vItems[i];
    }
    // The room stays for the next elements, unless a deletion refilled the array.
    if (m_vItems.empty()) {
        // The pointers left in the local list are dangling and must be dropped before the block is
        // handed back. After clearing 100 elements the array has size 0 but still has room for
        // 100. If it was refilled meanwhile, the new elements stay and the old block is freed with
        // the local.
        vItems.clear();
        m_vItems.swap(vItems);
    }
}
