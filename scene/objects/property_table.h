// A scene kind's property table: one row a key, read by the kind's Load and
// written by its Save in the same order, so the two never list different keys.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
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
    // A deep copy.
    void Add(std::string_view k, const zR_Data& v) { Add(k, v.Clone()); }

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

        // The order of these keys, remembered anew unless they are the ones
        // of the last call. Stable: of a repeated key the later value comes
        // later.
        template <class KeyAt>
        const std::vector<uint32_t>& For(size_t nCount, KeyAt keyAt)
        {
            if (!SameKeys(nCount, keyAt))
                Remember(nCount, keyAt);
            return vOrder;
        }

    private:
        template <class KeyAt>
        bool SameKeys(size_t nCount, KeyAt keyAt) const
        {
            if (vKeys.size() != nCount)
                return false;
            for (size_t i = 0; i < nCount; ++i) {
                const std::string_view sKey = keyAt(i);
                if (sKey.data() != vKeys[i] || sKey.size() != vLengths[i])
                    return false;
            }
            return true;
        }
        template <class KeyAt>
        void Remember(size_t nCount, KeyAt keyAt)
        {
            vKeys.resize(nCount);
            vLengths.resize(nCount);
            vOrder.resize(nCount);
            for (size_t i = 0; i < nCount; ++i) {
                vKeys[i] = keyAt(i).data();
                vLengths[i] = keyAt(i).size();
                vOrder[i] = static_cast<uint32_t>(i);
            }
            std::stable_sort(vOrder.begin(), vOrder.end(), [&keyAt](uint32_t nFirst, uint32_t nSecond) {
                return zR_DataTable::KeyLess()(keyAt(nFirst), keyAt(nSecond));
            });
        }
    };

    // As MoveInto, for keys that are literals: their addresses name them.
    void MoveInto(zR_DataTable& table, KeyOrder& order)
    {
        zR_DataTable::KeyView* pBegin = Data();
        const std::vector<uint32_t>& vOrder =
            order.For(m_nCount, [pBegin](size_t i) { return pBegin[i].first; });
        std::vector<zR_DataTable::KeyView> vSorted;
        zR_DataTable::KeyView aSorted[kInline];
        zR_DataTable::KeyView* pSorted = aSorted;
        if (m_nCount > kInline) {
            vSorted.resize(m_nCount);
            pSorted = vSorted.data();
        }
        for (size_t i = 0; i < m_nCount; ++i)
            pSorted[i] = pBegin[vOrder[i]];
        // The values now belong to the sorted copy.
        const size_t nCount = m_nCount;
        m_nCount = 0;
        m_vMore.clear();
        table.Adopt(pSorted, pSorted + nCount);
    }

private:
    static constexpr size_t kInline = 48;

    zR_DataTable::KeyView* Data() { return m_vMore.empty() ? m_aInline : m_vMore.data(); }

    zR_DataTable::KeyView m_aInline[kInline];
    std::vector<zR_DataTable::KeyView> m_vMore;
    size_t m_nCount = 0;
};

// The values of one Save, for a reader that makes something else than data
// nodes of them: no node is made per value. The values are copies (a tree
// one too), so whatever becomes of the owner while they are read, by code
// that the reading runs, they stay those of the moment they were taken. The
// keys are literals, read as C strings too.
class zR_PropertyValues {
public:
    zR_PropertyValues() = default;
    zR_PropertyValues(const zR_PropertyValues&) = delete;
    zR_PropertyValues& operator=(const zR_PropertyValues&) = delete;

    void Add(std::string_view k, float v) { Push(k, Kind_Float).fValue = v; }
    void Add(std::string_view k, int32_t v) { Push(k, Kind_Int).nValue = v; }
    void Add(std::string_view k, bool v) { Push(k, Kind_Bool).bValue = v; }
    void Add(std::string_view k, const std::string& v) { Push(k, Kind_Text).nText = m_texts.Add(v); }
    // Shares the script.
    void Add(std::string_view k, const zR_DataScriptFunction& v)
    {
        Push(k, Kind_Function).nFunction = m_functions.Add(v);
    }
    void Add(std::string_view k, const zR_Data& v)
    {
        m_vTrees.emplace_back(v.Clone());
        Push(k, Kind_Data).pData = m_vTrees.back().get();
    }

    // Puts the values in the key order a data table keeps, through the order
    // remembered for the same key literals; of a key given twice the later
    // value stays. Answers the number of keys. The order is copied: reading
    // the values may run code that sorts other values with the same order.
    size_t Sort(zR_PropertyEntries::KeyOrder& order)
    {
        const Value* pValues = Values();
        const std::vector<uint32_t>& vOrder =
            order.For(m_nCount, [pValues](size_t i) { return pValues[i].sKey; });
        if (m_nCount <= kInline) {
            std::copy(vOrder.begin(), vOrder.end(), m_aOrder);
            m_pOrder = m_aOrder;
        } else {
            m_vMoreOrder = vOrder;
            m_pOrder = m_vMoreOrder.data();
        }
        size_t nKeys = 0;
        for (size_t i = 0; i < m_nCount; ++i)
            nKeys += IsRepeated(i) ? 0 : 1;
        return nKeys;
    }

    // After Sort: visit(szKey, value) for each key in that order, the value
    // as the field's own type (a zR_Data for a tree).
    template <class Visit>
    void ForEachSorted(Visit visit) const
    {
        for (size_t i = 0; i < m_nCount; ++i) {
            if (IsRepeated(i))
                continue;
            const Value& value = Values()[m_pOrder[i]];
            const char* szKey = value.sKey.data();
            switch (value.nKind) {
            case Kind_Float:
                visit(szKey, value.fValue);
                break;
            case Kind_Int:
                visit(szKey, value.nValue);
                break;
            case Kind_Bool:
                visit(szKey, value.bValue);
                break;
            case Kind_Text:
                visit(szKey, m_texts[value.nText]);
                break;
            case Kind_Function:
                visit(szKey, m_functions[value.nFunction]);
                break;
            case Kind_Data:
                visit(szKey, *value.pData);
                break;
            }
        }
    }

private:
    enum Kind : uint8_t { Kind_Float, Kind_Int, Kind_Bool, Kind_Text, Kind_Function, Kind_Data };
    struct Value {
        std::string_view sKey;
        Kind nKind;
        union {
            float fValue;
            int32_t nValue;
            bool bValue;
            size_t nText;
            size_t nFunction;
            const zR_Data* pData;
        };
    };
    static constexpr size_t kInline = 48;

    // Values of one type kept in place up to N, then in a vector; Add answers
    // the index that names the value.
    template <class T, size_t N>
    class Store {
    public:
        size_t Add(const T& value)
        {
            if (m_nCount < N)
                m_aInline[m_nCount] = value;
            else
                m_vMore.push_back(value);
            return m_nCount++;
        }
        const T& operator[](size_t i) const { return i < N ? m_aInline[i] : m_vMore[i - N]; }

    private:
        T m_aInline[N];
        std::vector<T> m_vMore;
        size_t m_nCount = 0;
    };

    Value& Push(std::string_view sKey, Kind nKind)
    {
        if (m_nCount == kInline && m_vMore.empty())
            m_vMore.assign(m_aInline, m_aInline + kInline);
        Value& value = m_vMore.empty() ? m_aInline[m_nCount] : m_vMore.emplace_back();
        ++m_nCount;
        value.sKey = sKey;
        value.nKind = nKind;
        return value;
    }
    // The sorted value at i is followed by one of the same key.
    bool IsRepeated(size_t i) const
    {
        return i + 1 < m_nCount && Values()[m_pOrder[i]].sKey == Values()[m_pOrder[i + 1]].sKey;
    }
    const Value* Values() const { return m_vMore.empty() ? m_aInline : m_vMore.data(); }

    Value m_aInline[kInline];
    std::vector<Value> m_vMore;
    size_t m_nCount = 0;
    Store<std::string, 4> m_texts;
    Store<zR_DataScriptFunction, 12> m_functions;
    std::vector<std::unique_ptr<zR_Data>> m_vTrees;
    uint32_t m_aOrder[kInline];
    std::vector<uint32_t> m_vMoreOrder;
    const uint32_t* m_pOrder = nullptr;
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
// Most loads set a few keys of many rows: a row whose key starts with a byte
// that starts no key of the table is absent without a look-up.
template <class Owner>
void LoadProperties(const zR_PropertyTable<Owner>& rows, Owner& owner, const zR_DataTable& table)
{
    uint64_t aFirstBytes[4] = {};
    for (const auto& entry : table) {
        const unsigned char c = entry.first.empty() ? 0 : static_cast<unsigned char>(entry.first[0]);
        aFirstBytes[c >> 6] |= uint64_t{1} << (c & 63);
    }
    for (const zR_PropertyRow<Owner>& row : rows) {
        const auto c = static_cast<unsigned char>(row.szKey[0]);
        if (((aFirstBytes[c >> 6] >> (c & 63)) & 1) == 0)
            continue;
        if (row.enabledBy && !*row.enabledBy(owner))
            continue;
        std::visit([&](auto* pField) { ReadProperty(table, row.szKey, *pField); }, row.field(owner));
    }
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
