// A scene kind's property table: one row a key, read by the kind's Load and
// written by its Save in the same order, so the two never list different keys.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/data/data_bool.h"
#include "core/data/data_float.h"
#include "core/data/data_int.h"
#include "core/data/data_script_function.h"
#include "core/data/data_string.h"
#include "core/data/data_table.h"

template <class Owner>
struct zR_PropertyRow {
    using Field = std::variant<float*, int32_t*, bool*, std::string*, zR_DataScriptFunction*>;

    const char* szKey;
    Field (*field)(Owner& owner);
    // The row counts only while this flag of the owner is set (an earlier
    // row, or an earlier Load, may have set it); null: always.
    bool* (*enabledBy)(Owner& owner) = nullptr;
};

template <class Owner>
using zR_PropertyTable = std::vector<zR_PropertyRow<Owner>>;

// The typed reads and writes of one row's field.
inline void ReadProperty(const zR_DataTable& t, const char* k, float& v) { t.ReadFloat(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, int32_t& v) { t.ReadInt(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, bool& v) { t.ReadBool(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, std::string& v) { t.ReadString(k, v); }
inline void ReadProperty(const zR_DataTable& t, const char* k, zR_DataScriptFunction& v) { t.ReadScriptFunction(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, float v) { t.WriteFloat(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, int32_t v) { t.WriteInt(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, bool v) { t.WriteBool(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, const std::string& v) { t.WriteString(k, v); }
inline void WriteProperty(zR_DataTable& t, const char* k, const zR_DataScriptFunction& v) { t.WriteScriptFunction(k, v); }

// The entries of one Save, handed to the table in one go: the rows are not in
// key order, and one sorted insert per key costs a search and a move each.
// The keys are views: they must outlive MoveInto (the rows' literals do).
class zR_PropertyEntries {
public:
    zR_PropertyEntries() = default;
    zR_PropertyEntries(const zR_PropertyEntries&) = delete;
    zR_PropertyEntries& operator=(const zR_PropertyEntries&) = delete;
    ~zR_PropertyEntries()
    {
        for (size_t i = 0; i < m_nCount; ++i)
            delete Data()[i].second;
    }

    // Takes ownership of the value.
    void Add(std::string_view sKey, zR_Data* pValue)
    {
        if (m_nCount == kInline && m_vMore.empty())
            m_vMore.assign(m_aInline, m_aInline + kInline);
        if (!m_vMore.empty())
            m_vMore.emplace_back(sKey, pValue);
        else
            m_aInline[m_nCount] = {sKey, pValue};
        ++m_nCount;
    }
    void Add(std::string_view k, float v) { Add(k, new zR_DataFloat(v)); }
    void Add(std::string_view k, int32_t v) { Add(k, new zR_DataInt(v)); }
    void Add(std::string_view k, bool v) { Add(k, new zR_DataBool(v)); }
    void Add(std::string_view k, const std::string& v) { Add(k, new zR_DataString(v)); }
    // A copy sharing the script.
    void Add(std::string_view k, const zR_DataScriptFunction& v) { Add(k, v.Clone()); }

    // Into an empty table sorted once; into a filled one key by key, as the
    // writers would. Of a key given twice the later value stays.
    void MoveInto(zR_DataTable& table)
    {
        zR_DataTable::KeyView* pBegin = Data();
        table.Adopt(pBegin, pBegin + m_nCount);
        m_nCount = 0;
        m_vMore.clear();
    }

    // The key order of the last Save with the same key literals, so that a
    // repeated Save hands the table its entries already sorted. The table
    // checks the order itself and sorts when it is wrong, so a stale or
    // foreign order costs time, never a result.
    struct KeyOrder {
        std::vector<const char*> vKeys;
        std::vector<size_t> vLengths;
        std::vector<uint32_t> vOrder;
    };

    // As MoveInto, for keys that are literals: their addresses name them.
    void MoveInto(zR_DataTable& table, KeyOrder& order)
    {
        zR_DataTable::KeyView* pBegin = Data();
        if (!SameKeys(order))
            Remember(order);
        std::vector<zR_DataTable::KeyView> vSorted;
        zR_DataTable::KeyView aSorted[kInline];
        zR_DataTable::KeyView* pSorted = aSorted;
        if (m_nCount > kInline) {
            vSorted.resize(m_nCount);
            pSorted = vSorted.data();
        }
        for (size_t i = 0; i < m_nCount; ++i)
            pSorted[i] = pBegin[order.vOrder[i]];
        // The values now belong to the sorted copy.
        const size_t nCount = m_nCount;
        m_nCount = 0;
        m_vMore.clear();
        table.Adopt(pSorted, pSorted + nCount);
    }

private:
    static constexpr size_t kInline = 48;

    bool SameKeys(const KeyOrder& order)
    {
        if (order.vKeys.size() != m_nCount)
            return false;
        const zR_DataTable::KeyView* pBegin = Data();
        for (size_t i = 0; i < m_nCount; ++i) {
            if (pBegin[i].first.data() != order.vKeys[i] || pBegin[i].first.size() != order.vLengths[i])
                return false;
        }
        return true;
    }
    void Remember(KeyOrder& order)
    {
        const zR_DataTable::KeyView* pBegin = Data();
        order.vKeys.resize(m_nCount);
        order.vLengths.resize(m_nCount);
        order.vOrder.resize(m_nCount);
        for (size_t i = 0; i < m_nCount; ++i) {
            order.vKeys[i] = pBegin[i].first.data();
            order.vLengths[i] = pBegin[i].first.size();
            order.vOrder[i] = static_cast<uint32_t>(i);
        }
        // Stable, so that of a repeated key the later value comes later.
        std::stable_sort(order.vOrder.begin(), order.vOrder.end(), [pBegin](uint32_t nFirst, uint32_t nSecond) {
            return zR_DataTable::KeyLess()(pBegin[nFirst].first, pBegin[nSecond].first);
        });
    }

    zR_DataTable::KeyView* Data() { return m_vMore.empty() ? m_aInline : m_vMore.data(); }

    zR_DataTable::KeyView m_aInline[kInline];
    std::vector<zR_DataTable::KeyView> m_vMore;
    size_t m_nCount = 0;
};

// Calls visit(key, field) for each row that counts, in table order.
template <class Owner, class Visit>
void ForEachProperty(const zR_PropertyTable<Owner>& rows, Owner& owner, Visit visit)
{
    for (const zR_PropertyRow<Owner>& row : rows) {
        if (row.enabledBy && !*row.enabledBy(owner))
            continue;
        std::visit([&](auto* pField) { visit(row.szKey, *pField); }, row.field(owner));
    }
}

// Each key present in the table replaces the field; absent keys leave it.
template <class Owner>
void LoadProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, const zR_DataTable& table)
{
    ForEachProperty(rows, owner, [&](const char* szKey, auto& field) { ReadProperty(table, szKey, field); });
}

template <class Owner>
void SaveProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, zR_PropertyEntries& entries)
{
    ForEachProperty(rows, owner, [&](const char* szKey, const auto& field) { entries.Add(szKey, field); });
}

template <class Owner>
void SaveProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, zR_DataTable& table)
{
    zR_PropertyEntries entries;
    SaveProperties(rows, owner, entries);
    entries.MoveInto(table);
}
