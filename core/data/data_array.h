// The ordered container of the data tree.
#pragma once

#include <string>
#include <vector>

#include "core/data/data.h"
#include "core/data/data_pool.h"

class zR_DataBool;
class zR_DataFloat;
class zR_DataInt;
class zR_DataString;

class zR_DataArray : public zR_Data {
public:
    // Element blocks come from the data pool, as the nodes do.
    using Items = std::vector<zR_Data*, zR_DataPool::Allocator<zR_Data*>>;

    zR_DataArray();
    // Deep copies.
    zR_DataArray(const zR_DataArray& other);
    zR_DataArray& operator=(const zR_DataArray& other);
    // Moves leave the source empty.
    zR_DataArray(zR_DataArray&& other) noexcept;
    zR_DataArray& operator=(zR_DataArray&& other) noexcept;
    // Deletes every element.
    ~zR_DataArray() override;

    zR_DataArray* AsArray() override;
    using zR_Data::AsArray;
    bool HasIndex(size_t nIndex) const override;
    // The element, or null past the end (or for a null element).
    zR_Data* AtIndex(size_t nIndex) const override;
    zR_Data* Clone() const override;

    size_t GetSize() const { return m_vItems.size(); }
    // The elements in order; null entries are allowed and are holes.
    const Items& GetItems() const { return m_vItems; }

    // Takes ownership; null appends a hole.
    void PushBack(zR_Data* pData);
    // Appends a Clone of the node and answers that copy.
    zR_Data* PushClone(const zR_Data& data);

    // Each appends a new node and answers it (still owned by the array).
    zR_DataInt* AddInt(int32_t nValue);
    zR_DataFloat* AddFloat(float fValue);
    zR_DataBool* AddBool(bool bValue);
    zR_DataString* AddString(const std::string& sValue);
    zR_DataString* AddString(const char* szValue);
    zR_DataTable* AddTable();
    zR_DataArray* AddArray();

    // Deletes every element and empties the array.
    void Clear();

private:
    Items m_vItems;
};
