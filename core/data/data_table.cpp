/*
 * Keeps a contiguous list of key and node-pointer entries sorted by KeyLess without duplicates, so
 * lookups are binary searches, and owns the nodes it points to. The setters create a node and pass
 * it through Store to Set, which appends, inserts, replaces or erases; Adopt fills an empty table
 * in bulk. The Read methods go the other way, from AtKey through a check of the kind to the value,
 * and leave the output alone when they return false. A node pointer handed out lasts until its
 * entry is replaced or removed or the table is cleared.
 */
#include "core/data/data_table.h"

#include <algorithm>
#include <cstdint>

#include "core/data/data_array.h"
#include "core/data/data_bool.h"
#include "core/data/data_float.h"
#include "core/data/data_prefetch.h"
#include "core/data/data_int.h"
#include "core/data/data_script_function.h"
#include "core/data/data_string.h"
#include "core/log.h"

namespace {

void LogNoConversion(std::string_view sKey, const zR_Data& value, const char* szTarget)
{
    // The key is a view and may lack a terminating zero, so its length goes along as the
    // precision.
    LogPrintf("Error: Can not convert a value of '%.*s' (%s) to %s", static_cast<int>(sKey.size()),
              sKey.data(), value.GetTypeName(), szTarget);
}

// The value under the key when a property reader may convert it: null for a
// missing key (silently) and for a kind without that conversion (logged).
const zR_Data* FindReadable(const zR_DataTable& table, std::string_view sKey, const char* szTarget)
{
    const zR_Data* pValue = table.AtKey(sKey);
    if (pValue == nullptr)
        return nullptr;
    // A range test on the enum: it relies on the convertible kinds being numbered together from
    // Data_Int to Data_String.
    if (pValue->GetType() >= Data_Int && pValue->GetType() <= Data_String)
        return pValue;
    LogNoConversion(sKey, *pValue, szTarget);
    return nullptr;
}

// The shared body of the four scalar readers.
template <typename T>
bool ReadConverted(const zR_DataTable& table, std::string_view sKey, const char* szTarget,
                   T (zR_Data::*getter)() const, T& out)
{
    const zR_Data* pValue = FindReadable(table, sKey, szTarget);
    if (pValue == nullptr)
        return false;
    // The getter is virtual, so the stored kind decides the conversion: ReadInt on a Data_Float
    // holding 2.9 gives 2.
    out = (pValue->*getter)();
    return true;
}

// Hands the node to the table and returns it with its own type, so callers can go on filling a new
// table or array.
template <typename T>
T* Store(zR_DataTable& table, const std::string& sKey, T* pNode)
{
    table.Set(sKey, pNode);
    return pNode;
}

} // namespace

zR_DataTable::zR_DataTable() : zR_Data(Data_Table) {}

zR_DataTable::zR_DataTable(const zR_DataTable& other) : zR_Data(Data_Table)
{
    m_mItems.reserve(other.m_mItems.size());
    // The other table is already sorted, so appending clones in its order keeps this one sorted
    // without a search.
    for (const auto& item : other.m_mItems)
        m_mItems.emplace_back(item.first, item.second->Clone());
}

zR_DataTable& zR_DataTable::operator=(const zR_DataTable& other)
{
    if (this != &other) {
        // Copy first: other may be a descendant of this table.
        zR_DataTable copy(other);
        Clear();
        m_mItems.swap(copy.m_mItems);
    }
    return *this;
}

zR_DataTable::zR_DataTable(zR_DataTable&& other) noexcept : zR_Data(Data_Table)
{
    m_mItems.swap(other.m_mItems);
}

zR_DataTable& zR_DataTable::operator=(zR_DataTable&& other) noexcept
{
    if (this != &other) {
        // Taken first: other may be a descendant of this table.
        Map mItems;
        mItems.swap(other.m_mItems);
        Clear();
        m_mItems.swap(mItems);
    }
    return *this;
}

zR_DataTable::~zR_DataTable()
{
    Clear();
}

zR_DataTable* zR_DataTable::AsTable()
{
    return this;
}

bool zR_DataTable::HasKey(std::string_view sKey) const
{
    return AtKey(sKey) != nullptr;
}

zR_DataTable::Map::const_iterator zR_DataTable::LowerBound(std::string_view sKey) const
{
    return std::lower_bound(m_mItems.begin(), m_mItems.end(), sKey,
                            [](const Entry& entry, std::string_view sWanted) {
                                return KeyLess()(entry.first, sWanted);
                            });
}

zR_Data* zR_DataTable::AtKey(std::string_view sKey) const
{
    const auto it = LowerBound(sKey);
    // The lower bound is the first key not less than sKey, which may be a different key: looking
    // for "b" among "a" and "c" lands on "c".
    return it != m_mItems.end() && it->first == sKey ? it->second : nullptr;
}

zR_Data* zR_DataTable::Clone() const
{
    return new zR_DataTable(*this);
}

// Takes ownership of pData; null removes the key, or does nothing if it is absent. A node already
// under the key is deleted unless it is pData itself.
void zR_DataTable::Set(const std::string& sKey, zR_Data* pData)
{
    // Keys mostly come in order (files we wrote, code filling a record), so
    // the end is tried before a search.
    if (m_mItems.empty() || KeyLess()(m_mItems.back().first, sKey)) {
        if (pData != nullptr)
            m_mItems.emplace_back(sKey, pData);
        return;
    }
    // Goes through an offset because LowerBound gives a const_iterator and the entry is to be
    // changed.
    const auto it = m_mItems.begin() + (LowerBound(sKey) - m_mItems.cbegin());
    if (it == m_mItems.end() || it->first != sKey) {
        if (pData != nullptr)
            m_mItems.emplace(it, sKey, pData);
        return;
    }
    zR_Data* pOld = it->second;
    // Storing the same node again must not reach the delete below, which would leave the table
    // with a dangling pointer.
    if (pOld == pData)
        return;
    if (pData == nullptr)
        m_mItems.erase(it);
    else
        it->second = pData;
    delete pOld;
}

zR_Data* zR_DataTable::SetClone(const std::string& sKey, const zR_Data& data)
{
    // Cloned before Set: the node may be the value being replaced.
    return Store(*this, sKey, data.Clone());
}

zR_DataInt* zR_DataTable::SetInt(const std::string& sKey, int32_t nValue)
{
    return Store(*this, sKey, new zR_DataInt(nValue));
}

zR_DataFloat* zR_DataTable::SetFloat(const std::string& sKey, float fValue)
{
    return Store(*this, sKey, new zR_DataFloat(fValue));
}

zR_DataBool* zR_DataTable::SetBool(const std::string& sKey, bool bValue)
{
    return Store(*this, sKey, new zR_DataBool(bValue));
}

zR_DataString* zR_DataTable::SetString(const std::string& sKey, const std::string& sValue)
{
    return Store(*this, sKey, new zR_DataString(sValue));
}

zR_DataString* zR_DataTable::SetString(const std::string& sKey, const char* szValue)
{
    // A null szValue is stored as the empty text, not taken as a removal of the key.
    return Store(*this, sKey, new zR_DataString(szValue));
}

zR_DataTable* zR_DataTable::AddTable(const std::string& sKey)
{
    return Store(*this, sKey, new zR_DataTable());
}

zR_DataArray* zR_DataTable::AddArray(const std::string& sKey)
{
    return Store(*this, sKey, new zR_DataArray());
}

void zR_DataTable::Clear()
{
    // Detach before deleting, so nothing can reach a half-deleted value.
    Map mItems;
    mItems.swap(m_mItems);
    zR_DataPrefetch::Values(mItems);
    for (size_t i = 0; i < mItems.size(); ++i) {
        zR_DataPrefetch::Ahead(mItems, i);
        delete mItems[i].second;
    }
}

namespace {

const std::string& KeyText(const std::string& sKey)
{
    return sKey;
}

// Set wants a std::string, so a view is copied here, while the overload above passes a string key
// by reference.
std::string KeyText(std::string_view sKey)
{
    return std::string(sKey);
}

// The body of both Adopts. The keys are std::strings moved in, or views
// copied in; the values are taken and left null.
template <class E>
void AdoptEntries(zR_DataTable& table, zR_DataTable::Map& mItems, E* pBegin, E* pEnd)
{
    using KeyLess = zR_DataTable::KeyLess;
    // Set keeps the order and replaces existing keys, which bulk appending could not do with
    // entries already present.
    if (!mItems.empty()) {
        for (E* pEntry = pBegin; pEntry != pEnd; ++pEntry) {
            table.Set(KeyText(pEntry->first), pEntry->second);
            pEntry->second = nullptr;
        }
        return;
    }
    const size_t nCount = static_cast<size_t>(pEnd - pBegin);
    mItems.reserve(nCount);
    // Looks for a neighbouring pair that is not strictly ascending. Equal keys count as such a
    // pair, so passing this test also rules out duplicates; "a", "c", "c" goes on to the sort.
    if (std::adjacent_find(pBegin, pEnd, [](const E& first, const E& second) {
            return !KeyLess()(first.first, second.first);
        }) == pEnd) {
        for (E* pEntry = pBegin; pEntry != pEnd; ++pEntry) {
            mItems.emplace_back(std::move(pEntry->first), pEntry->second);
            pEntry->second = nullptr;
        }
        return;
    }
    // Sorted by the first eight bytes as a number (most keys differ there),
    // then by the whole text; the entries' addresses break ties, so that of
    // equal keys the one given last comes last. Nothing but these small
    // records moves.
    struct Order {
        uint64_t nPrefix;
        E* pEntry;
    };
    // Packing the first byte highest makes numeric order match byte order: "ab" becomes
    // 0x6162000000000000, below "b" at 0x6200000000000000. The unsigned char cast keeps bytes from
    // 0x80 up from sign-extending over their neighbours.
    const auto prefix = [](std::string_view sKey) {
        uint64_t nPrefix = 0;
        const size_t nLength = sKey.size() < 8 ? sKey.size() : 8;
        for (size_t i = 0; i < nLength; ++i)
            nPrefix |= static_cast<uint64_t>(static_cast<unsigned char>(sKey[i])) << (56 - 8 * i);
        return nPrefix;
    };
    // Up to 32 entries are sorted on the stack, without a heap allocation.
    Order aInline[32];
    std::vector<Order> vMore;
    Order* pOrder = aInline;
    if (nCount > 32) {
        vMore.resize(nCount);
        pOrder = vMore.data();
    }
    for (size_t i = 0; i < nCount; ++i)
        pOrder[i] = Order{prefix(pBegin[i].first), pBegin + i};
    // compare() goes by unsigned bytes, then length: the order of KeyLess.
    std::sort(pOrder, pOrder + nCount, [](const Order& first, const Order& second) {
        if (first.nPrefix != second.nPrefix)
            return first.nPrefix < second.nPrefix;
        // Equal prefixes don't mean equal keys: "position_x" and "position_y" share their first
        // eight bytes and are told apart here.
        const int nOrder = std::string_view(first.pEntry->first).compare(second.pEntry->first);
        return nOrder < 0 || (nOrder == 0 && first.pEntry < second.pEntry);
    });
    for (size_t i = 0; i < nCount; ++i) {
        E* pEntry = pOrder[i].pEntry;
        // An equal key follows, so this value is superseded and deleted. Given b=1, a=2, b=3, the
        // sorted order is a=2, b=1, b=3, and the table ends up with a=2, b=3. Both keys must still
        // be unmoved here, which is why the move below comes after the comparison.
        if (i + 1 < nCount && std::string_view(pOrder[i + 1].pEntry->first) == pEntry->first) {
            delete pEntry->second;
            pEntry->second = nullptr;
            continue;
        }
        mItems.emplace_back(std::move(pEntry->first), pEntry->second);
        pEntry->second = nullptr;
    }
}

} // namespace

void zR_DataTable::Adopt(Entry* pBegin, Entry* pEnd)
{
    AdoptEntries(*this, m_mItems, pBegin, pEnd);
}

void zR_DataTable::Adopt(KeyView* pBegin, KeyView* pEnd)
{
    AdoptEntries(*this, m_mItems, pBegin, pEnd);
}

bool zR_DataTable::ReadBool(std::string_view sKey, bool& bOut) const
{
    return ReadConverted(*this, sKey, "Data_Bool", &zR_Data::GetBool, bOut);
}

bool zR_DataTable::ReadInt(std::string_view sKey, int32_t& nOut) const
{
    return ReadConverted(*this, sKey, "Data_Int", &zR_Data::GetInt, nOut);
}

bool zR_DataTable::ReadFloat(std::string_view sKey, float& fOut) const
{
    return ReadConverted(*this, sKey, "Data_Float", &zR_Data::GetFloat, fOut);
}

bool zR_DataTable::ReadString(std::string_view sKey, std::string& sOut) const
{
    return ReadConverted(*this, sKey, "Data_String", &zR_Data::GetString, sOut);
}

bool zR_DataTable::ReadScriptFunction(std::string_view sKey, zR_DataScriptFunction& out) const
{
    const zR_Data* pValue = AtKey(sKey);
    if (pValue == nullptr)
        return false;
    if (pValue->GetType() == Data_String) {
        zR_ScriptInterface::Host* pHost = zR_ScriptInterface::GetHost();
        const std::string& sSource = static_cast<const zR_DataString*>(pValue)->GetValue();
        // Without a host the result is a node with no function, yet the read still counts as
        // successful.
        out = zR_DataScriptFunction(pHost != nullptr ? pHost->CompileScript(sSource) : nullptr);
        return true;
    }
    if (pValue->GetType() == Data_ScriptFunction) {
        out = *static_cast<const zR_DataScriptFunction*>(pValue);
        return true;
    }
    LogNoConversion(sKey, *pValue, "Data_ScriptFunction");
    return false;
}

// The unnamed last argument plays no part: the value is stored whatever it is. The other Write
// methods with such a parameter do the same.
void zR_DataTable::WriteBool(const std::string& sKey, bool bValue, bool)
{
    SetBool(sKey, bValue);
}

void zR_DataTable::WriteInt(const std::string& sKey, int32_t nValue, int32_t)
{
    SetInt(sKey, nValue);
}

void zR_DataTable::WriteFloat(const std::string& sKey, float fValue, float)
{
    SetFloat(sKey, fValue);
}

void zR_DataTable::WriteString(const std::string& sKey, const std::string& sValue, const std::string&)
{
    SetString(sKey, sValue);
}

void zR_DataTable::WriteScriptFunction(const std::string& sKey, const zR_DataScriptFunction& function)
{
    // Stores a new node that shares the function's script; the caller keeps its own.
    SetClone(sKey, function);
}

void zR_DataTable::WriteScriptFunction(const std::string& sKey, const zR_DataScriptFunction& function,
                                       const zR_DataScriptFunction&)
{
    SetClone(sKey, function);
}
