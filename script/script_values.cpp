// Conversion between data-tree values and Lua values.
#include "script/script_values.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "core/data/data_number.h"
#include "core/data/data_tree.h"
#include "core/log.h"
#include "script/lua_script.h"
#include "script/script_hub.h"

namespace {

// True when the float's exact decimal value has at most six significant
// digits (1.5, 0.25, 1024): no other text that short reads back to it, so it
// is its own shortest form. Integers below 2^24 qualify whatever their length,
// since a shorter text would be a whole step away.
bool HasShortExactText(float fValue)
{
    uint32_t nBits = 0;
    std::memcpy(&nBits, &fValue, sizeof(nBits));
    const uint32_t nExponentBits = (nBits >> 23) & 0xFFu;
    if (nExponentBits == 0)
        return (nBits & 0x7FFFFFu) == 0; // zero; subnormals are long
    // fValue = nSignificand * 2^nPower, then = nSignificand / 2^nHalvings
    // with an odd significand, whose decimal digits are those of
    // nSignificand * 5^nHalvings.
    uint64_t nSignificand = (nBits & 0x7FFFFFu) | 0x800000u;
    const int nPower = static_cast<int>(nExponentBits) - 150;
    if (nPower >= 0)
        return nPower == 0;
    const int nShift = std::min(__builtin_ctzll(nSignificand), -nPower);
    nSignificand >>= nShift;
    const int nHalvings = -nPower - nShift;
    if (nHalvings == 0)
        return true;
    if (nHalvings > 12)
        return false;
    static constexpr uint64_t kPowersOfFive[13] = {1,       5,        25,        125,        625,
                                                   3125,    15625,    78125,     390625,     1953125,
                                                   9765625, 48828125, 244140625};
    return nSignificand * kPowersOfFive[nHalvings] < 1000000;
}

} // namespace

double FloatToLuaNumber(float fValue)
{
    if (!std::isfinite(fValue) || HasShortExactText(fValue))
        return fValue;
    char szText[32];
    const auto written = std::to_chars(szText, szText + sizeof(szText), fValue);
    double fResult = fValue;
    std::from_chars(szText, written.ptr, fResult);
    return fResult;
}

namespace {

// A script number as the data tree holds it: its kind and its value.
struct DataNumber {
    int32_t nType;
    float fValue;
};

// Every number leaving a script passes through a 32-bit float first. Inlined,
// as in RefillScalar: per value, a call costs about as much as the work.
__attribute__((always_inline)) inline DataNumber ReadNumber(lua_State* L, int nIndex)
{
    // An integer below 2^53 is exact as a double, whose rounding to float
    // is then the integer's own; only larger ones need asking which they are.
    const double fNumber = lua_tonumber(L, nIndex);
    float fValue;
    if (!(std::fabs(fNumber) < 0x1p53) && lua_isinteger(L, nIndex))
        fValue = static_cast<float>(lua_tointeger(L, nIndex));
    else
        fValue = zR_DataNumber::ToFloat(fNumber);

    // Integral values beyond the int range (and infinities) fall through to
    // the float and double kinds instead of a truncation without meaning.
    if (std::trunc(fValue) == fValue && fValue >= -2147483648.0f && fValue < 2147483648.0f)
        return {Data_Int, fValue};
    // Negative numbers land here too: below the smallest positive normal.
    if (fValue < FLT_MIN || fValue > FLT_MAX)
        return {Data_Double, fValue};
    return {Data_Float, fValue};
}

// A value that is neither a table nor a function, on top, as a new node; the
// value stays.
zR_Data* ScalarToData(lua_State* L, int nType)
{
    switch (nType) {
    case LUA_TBOOLEAN:
        return new zR_DataBool(lua_toboolean(L, -1) != 0);
    case LUA_TNUMBER: {
        const DataNumber number = ReadNumber(L, -1);
        if (number.nType == Data_Int)
            return new zR_DataInt(static_cast<int32_t>(number.fValue));
        if (number.nType == Data_Double)
            return new zR_DataDouble(number.fValue);
        return new zR_DataFloat(number.fValue);
    }
    case LUA_TSTRING:
        return new zR_DataString(lua_tostring(L, -1));
    default:
        return new zR_Data();
    }
}

} // namespace

bool PushScalarAsData(lua_State* L, int nIndex)
{
    switch (lua_type(L, nIndex)) {
    case LUA_TBOOLEAN:
        lua_pushboolean(L, lua_toboolean(L, nIndex));
        return true;
    case LUA_TNUMBER: {
        // An integer that a float holds exactly comes back as itself.
        if (lua_isinteger(L, nIndex)) {
            const lua_Integer nValue = lua_tointeger(L, nIndex);
            if (nValue >= -(1 << 24) && nValue <= (1 << 24)) {
                lua_pushvalue(L, nIndex);
                return true;
            }
        }
        // The kinds as ScalarToData makes them, pushed as PushValue pushes them.
        const DataNumber number = ReadNumber(L, nIndex);
        if (number.nType == Data_Int)
            lua_pushinteger(L, static_cast<int32_t>(number.fValue));
        else if (number.nType == Data_Double)
            lua_pushnumber(L, FloatToLuaNumber(zR_DataNumber::ToFloat(static_cast<double>(number.fValue))));
        else
            lua_pushnumber(L, FloatToLuaNumber(number.fValue));
        return true;
    }
    case LUA_TSTRING: {
        size_t nLength = 0;
        const char* szText = lua_tolstring(L, nIndex, &nLength);
        // The same string unless a NUL cuts it: pushing it again would hash it.
        if (std::strlen(szText) == nLength)
            lua_pushvalue(L, nIndex);
        else
            lua_pushstring(L, szText);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// The tables on the way from the converted value down to the current one;
// the first levels without a heap block, since most values are shallow.
class TablePath {
public:
    size_t size() const { return m_nSize; }
    bool Contains(const void* pTable) const
    {
        const size_t nInline = m_nSize < kInline ? m_nSize : kInline;
        if (std::find(m_aInline, m_aInline + nInline, pTable) != m_aInline + nInline)
            return true;
        return std::find(m_vMore.begin(), m_vMore.end(), pTable) != m_vMore.end();
    }
    void Push(const void* pTable)
    {
        if (m_nSize < kInline)
            m_aInline[m_nSize] = pTable;
        else
            m_vMore.push_back(pTable);
        ++m_nSize;
    }
    void Pop()
    {
        --m_nSize;
        if (m_nSize >= kInline)
            m_vMore.pop_back();
    }

private:
    static constexpr size_t kInline = 16;
    const void* m_aInline[kInline] = {};
    std::vector<const void*> m_vMore;
    size_t m_nSize = 0;
};

// A table met again (shared, not cyclic) is copied from its first
// conversion, and the copies of one conversion stop at this many values: a
// chain of tables that each hold the next one twice doubles with every link.
const size_t kMaxCopiedValues = 100000;

// The tables converted so far: the first few in place, since most values
// hold a handful of tables and a hash map costs blocks on every call.
class ConvertedTables {
public:
    struct Converted {
        const zR_Data* pData;
        size_t nValues;
    };

    // Null when the table was not converted yet.
    const Converted* Find(const void* pTable) const
    {
        for (size_t i = 0; i < m_nInline; ++i) {
            if (m_aInline[i].first == pTable)
                return &m_aInline[i].second;
        }
        const auto it = m_mMore.find(pTable);
        return it != m_mMore.end() ? &it->second : nullptr;
    }
    // Each table is added once, after Find missed it.
    void Add(const void* pTable, const Converted& converted)
    {
        if (m_nInline < kInline)
            m_aInline[m_nInline++] = {pTable, converted};
        else
            m_mMore.emplace(pTable, converted);
    }

private:
    static constexpr size_t kInline = 8;
    std::pair<const void*, Converted> m_aInline[kInline] = {};
    size_t m_nInline = 0;
    std::unordered_map<const void*, Converted> m_mMore;
};

// The entries of the tables being converted, innermost last; each table is
// made from its own run in one block. Kept from call to call with its room.
thread_local std::vector<zR_DataTable::Entry> t_vEntries;

struct PopContext {
    TablePath path;
    ConvertedTables converted;
    // Values whose keys had no text: kept to the end, as the converted tables may point
    // into them.
    std::vector<std::unique_ptr<zR_Data>> vDropped;
    // Values made so far, copies included.
    size_t nValues = 0;
    size_t nCopied = 0;
    bool bWarned = false;
    bool bDepthWarned = false;
    bool bCopyWarned = false;
};

std::unique_ptr<zR_Data> PopValue(lua_State* L, PopContext& context);

std::unique_ptr<zR_Data> PopTable(lua_State* L, PopContext& context)
{
    const void* pTable = lua_topointer(L, -1);
    if (context.path.Contains(pTable)) {
        if (!context.bWarned) {
            LogPrintf("Warning: a script table contains itself; the repeated table converts to null");
            context.bWarned = true;
        }
        lua_pop(L, 1);
        return std::make_unique<zR_Data>();
    }
    if (const ConvertedTables::Converted* pConverted = context.converted.Find(pTable)) {
        lua_pop(L, 1);
        if (context.nCopied + pConverted->nValues > kMaxCopiedValues) {
            if (!context.bCopyWarned) {
                LogPrintf("Warning: a script table shares tables past %d copied values; the further repeats convert "
                          "to null",
                          static_cast<int>(kMaxCopiedValues));
                context.bCopyWarned = true;
            }
            return std::make_unique<zR_Data>();
        }
        context.nCopied += pConverted->nValues;
        context.nValues += pConverted->nValues;
        return std::unique_ptr<zR_Data>(pConverted->pData->Clone());
    }
    if (context.path.size() >= kMaxScriptTableDepth) {
        if (!context.bDepthWarned) {
            LogPrintf("Warning: a script table nests deeper than %d levels; the deeper tables convert to null",
                      static_cast<int>(kMaxScriptTableDepth));
            context.bDepthWarned = true;
        }
        lua_pop(L, 1);
        return std::make_unique<zR_Data>();
    }
    context.path.Push(pTable);
    luaL_checkstack(L, 3, "script table too deep to convert");
    const size_t nValuesBefore = context.nValues++;

    bool bTable = false;
    std::unique_ptr<zR_DataArray> pResultArray;
    // A run of entries dropped on every way out; the values still in it are
    // deleted with it.
    struct Run {
        std::vector<zR_DataTable::Entry>& vEntries;
        size_t nBase;
        ~Run()
        {
            for (size_t i = nBase; i < vEntries.size(); ++i)
                delete vEntries[i].second;
            vEntries.resize(nBase);
        }
    } run{t_vEntries, t_vEntries.size()};
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        const int nKeyType = lua_type(L, -2);
        if (!bTable && !pResultArray) {
            if (nKeyType == LUA_TSTRING)
                bTable = true;
            else
                pResultArray = std::make_unique<zR_DataArray>();
        }
        if (pResultArray) {
            pResultArray->PushBack(PopValue(L, context).release());
            continue;
        }
        // A number key's text comes from a copy: converting the key itself
        // would turn it into a string and derail lua_next.
        if (nKeyType != LUA_TSTRING && nKeyType != LUA_TNUMBER) {
            // Keys without a text form (booleans, tables, functions) are skipped.
            context.vDropped.push_back(PopValue(L, context));
            continue;
        }
        const size_t nEntry = run.vEntries.size();
        run.vEntries.emplace_back();
        if (nKeyType == LUA_TSTRING) {
            run.vEntries[nEntry].first = lua_tostring(L, -2);
        } else {
            lua_pushvalue(L, -2);
            run.vEntries[nEntry].first = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        // The nested conversion works above this entry and leaves the run
        // as it found it.
        zR_Data* pValue = PopValue(L, context).release();
        run.vEntries[nEntry].second = pValue;
    }
    context.path.Pop();
    lua_pop(L, 1);
    std::unique_ptr<zR_Data> pResult;
    if (pResultArray) {
        pResult = std::move(pResultArray);
    } else {
        auto pResultTable = std::make_unique<zR_DataTable>();
        if (bTable) {
            pResultTable->Adopt(run.vEntries.data() + run.nBase, run.vEntries.data() + run.vEntries.size());
        }
        pResult = std::move(pResultTable);
    }
    context.converted.Add(pTable, ConvertedTables::Converted{pResult.get(), context.nValues - nValuesBefore});
    return pResult;
}

std::unique_ptr<zR_Data> PopValue(lua_State* L, PopContext& context)
{
    const int nType = lua_type(L, -1);
    if (nType != LUA_TTABLE)
        ++context.nValues;
    switch (nType) {
    case LUA_TTABLE:
        return PopTable(L, context);
    case LUA_TFUNCTION: {
        const int nReference = luaL_ref(L, LUA_REGISTRYINDEX);
        return std::make_unique<zR_DataScriptFunction>(std::make_shared<zR_LuaScript>(nReference, L));
    }
    default: {
        std::unique_ptr<zR_Data> pValue(ScalarToData(L, nType));
        lua_pop(L, 1);
        return pValue;
    }
    }
}

// The conversion into the nodes of an earlier one takes only the plain
// shapes; whatever would need the full rules (a table met twice, deep
// nesting, keys that are not plain strings, functions) makes it give up.
constexpr size_t kMaxRefillDepth = 16;
constexpr size_t kMaxRefillTables = 16;
constexpr size_t kMaxKeyHints = 256;

// Where a text ends as a C string would: at its first NUL.
size_t TextLength(const char* szText, size_t nLength)
{
    const void* pNul = std::memchr(szText, '\0', nLength);
    return pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - szText) : nLength;
}

// True when the script's text, which has no NUL then, is the node's. Texts
// are short; a loop in place beats a library call.
bool IsSameText(const std::string& sText, const char* szScript, size_t nLength)
{
    if (sText.size() != nLength)
        return false;
    const char* szText = sText.data();
    for (size_t i = 0; i < nLength; ++i) {
        if (szText[i] != szScript[i] || szScript[i] == '\0')
            return false;
    }
    return true;
}

// A refill succeeds only within the limits for arguments kept from call to
// call, so that what it leaves can be kept again.
constexpr size_t kMaxRefillTextBytes = 4096;

struct RefillContext {
    std::vector<uint32_t>& vKeyHints;
    size_t nStep = 0;
    size_t nTextBytes = 0;
    const void* aTables[kMaxRefillTables] = {};
    size_t nTables = 0;

    // False when the table was met already or there are too many to track.
    bool AddTable(const void* pTable)
    {
        if (nTables == kMaxRefillTables || std::find(aTables, aTables + nTables, pTable) != aTables + nTables)
            return false;
        aTables[nTables++] = pTable;
        return true;
    }

    // The position of a key among the sorted entries, or npos, also for a key
    // with a NUL. The key met at the same step of the last conversion
    // usually sits where it sat then.
    size_t FindKey(const zR_DataTable::Map& items, const char* szKey, size_t nLength)
    {
        const size_t nStepHere = nStep++;
        if (nStepHere < vKeyHints.size()) {
            const size_t nHint = vKeyHints[nStepHere];
            if (nHint < items.size() && IsSameText(items[nHint].first, szKey, nLength))
                return nHint;
        }
        return SearchKey(items, szKey, nLength, nStepHere);
    }

    size_t SearchKey(const zR_DataTable::Map& items, const char* szKey, size_t nLength, size_t nStepHere)
    {
        if (TextLength(szKey, nLength) != nLength)
            return std::string::npos;
        const std::string_view sKey(szKey, nLength);
        const auto it = std::lower_bound(items.begin(), items.end(), sKey,
                                         [](const zR_DataTable::Entry& entry, std::string_view sWanted) {
                                             return zR_DataTable::KeyLess()(entry.first, sWanted);
                                         });
        if (it == items.end() || it->first != sKey)
            return std::string::npos;
        const auto nPosition = static_cast<uint32_t>(it - items.begin());
        if (nStepHere < vKeyHints.size())
            vKeyHints[nStepHere] = nPosition;
        else if (nStepHere == vKeyHints.size() && nStepHere < kMaxKeyHints)
            vKeyHints.push_back(nPosition);
        return nPosition;
    }
};

bool RefillString(zR_DataString& node, lua_State* L, RefillContext& context)
{
    size_t nLength = 0;
    const char* szText = lua_tolstring(L, -1, &nLength);
    context.nTextBytes += nLength;
    if (context.nTextBytes > kMaxRefillTextBytes)
        return false;
    if (!IsSameText(node.GetValue(), szText, nLength))
        node.SetValue(std::string(szText, TextLength(szText, nLength)));
    return true;
}

// Sets a scalar node to the value on top, which stays, when the node is of
// the kind ScalarToData would make. Inlined into the loop over a table.
__attribute__((always_inline)) inline bool RefillScalar(zR_Data* pNode, lua_State* L, int nType, RefillContext& context)
{
    if (!pNode)
        return false;
    switch (nType) {
    case LUA_TNUMBER: {
        const DataNumber number = ReadNumber(L, -1);
        if (pNode->GetType() != number.nType)
            return false;
        if (number.nType == Data_Int)
            static_cast<zR_DataInt*>(pNode)->SetValue(static_cast<int32_t>(number.fValue));
        else if (number.nType == Data_Float)
            static_cast<zR_DataFloat*>(pNode)->SetValue(number.fValue);
        else
            static_cast<zR_DataDouble*>(pNode)->SetValue(number.fValue);
        return true;
    }
    case LUA_TSTRING:
        return pNode->GetType() == Data_String && RefillString(*static_cast<zR_DataString*>(pNode), L, context);
    case LUA_TBOOLEAN:
        if (pNode->GetType() != Data_Bool)
            return false;
        static_cast<zR_DataBool*>(pNode)->SetValue(lua_toboolean(L, -1) != 0);
        return true;
    default:
        return pNode->GetType() == Data_Null;
    }
}

bool RefillTable(zR_Data* pNode, lua_State* L, RefillContext& context, size_t nDepth);

// The value on top into the node; pops it either way.
bool RefillValue(zR_Data* pNode, lua_State* L, RefillContext& context, size_t nDepth)
{
    const int nType = lua_type(L, -1);
    if (nType == LUA_TTABLE)
        return RefillTable(pNode, L, context, nDepth);
    const bool bRefilled = nType != LUA_TFUNCTION && RefillScalar(pNode, L, nType, context);
    lua_pop(L, 1);
    return bRefilled;
}

// The array part of RefillTable: every value in traversal order, keys aside.
bool RefillArray(zR_DataArray& array, lua_State* L, RefillContext& context, size_t nDepth)
{
    const zR_DataArray::Items& vItems = array.GetItems();
    size_t nItem = 0;
    do {
        if (nItem == vItems.size() || !RefillValue(vItems[nItem++], L, context, nDepth + 1))
            return false;
    } while (lua_next(L, -2) != 0);
    return nItem == vItems.size();
}

// The table on top into the table or array node; pops it either way.
bool RefillTable(zR_Data* pNode, lua_State* L, RefillContext& context, size_t nDepth)
{
    const int nBelow = lua_gettop(L) - 1;
    bool bRefilled = false;
    if (pNode && nDepth < kMaxRefillDepth && context.AddTable(lua_topointer(L, -1)) && lua_checkstack(L, 3)) {
        lua_pushnil(L);
        if (lua_next(L, -2) == 0) {
            bRefilled = pNode->GetType() == Data_Table && pNode->AsTable()->GetSize() == 0;
        } else if (lua_type(L, -2) != LUA_TSTRING) {
            // The first key decides, as in the full conversion.
            bRefilled = pNode->GetType() == Data_Array &&
                        RefillArray(*static_cast<zR_DataArray*>(pNode), L, context, nDepth);
        } else if (pNode->GetType() == Data_Table) {
            auto& table = *static_cast<zR_DataTable*>(pNode);
            const zR_DataTable::Map& items = table.GetItems();
            size_t nMatched = 0;
            for (;;) {
                // Keys that are strings without a NUL have texts as distinct
                // as they are, so as many matches as entries cover every entry.
                size_t nLength = 0;
                const char* szKey = lua_type(L, -2) == LUA_TSTRING ? lua_tolstring(L, -2, &nLength) : nullptr;
                const size_t nPosition = szKey ? context.FindKey(items, szKey, nLength) : std::string::npos;
                if (nPosition == std::string::npos)
                    break;
                zR_Data* pValue = items[nPosition].second;
                const int nType = lua_type(L, -1);
                if (nType == LUA_TTABLE) {
                    if (!RefillTable(pValue, L, context, nDepth + 1))
                        break;
                } else {
                    if (nType == LUA_TFUNCTION)
                        break;
                    // A scalar of another kind replaces the node under its key.
                    if (!RefillScalar(pValue, L, nType, context)) {
                        zR_Data* pScalar = ScalarToData(L, nType);
                        if (pScalar->GetType() == Data_String)
                            context.nTextBytes += static_cast<zR_DataString*>(pScalar)->GetValue().size();
                        table.Set(std::string(items[nPosition].first), pScalar);
                    }
                    lua_pop(L, 1);
                }
                ++nMatched;
                if (lua_next(L, -2) == 0) {
                    bRefilled = nMatched == items.size();
                    break;
                }
            }
        }
    }
    lua_settop(L, nBelow);
    return bRefilled;
}

} // namespace

// Pushes the value a script of L's state names; false, with nothing pushed,
// for an empty script or one of another state.
bool PushScriptValue(const zR_ScriptInterface* pScript, lua_State* L)
{
    // The class is final: comparing the type costs less than a cast's search.
    if (!pScript || typeid(*pScript) != typeid(zR_LuaScript))
        return false;
    const auto* pLuaScript = static_cast<const zR_LuaScript*>(pScript);
    if (pLuaScript->IsEmpty())
        return false;
    lua_State* pState = pLuaScript->GetState();
    if (pState != L && pState != GetMainLuaState(L))
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, pLuaScript->GetReference());
    return true;
}

namespace {

// A scalar takes one slot; a container checks for its own two (itself and
// the value being stored) before it is made.
void PushValue(const zR_Data* pValue, lua_State* L)
{
    if (!pValue) {
        lua_pushnil(L);
        return;
    }
    switch (pValue->GetType()) {
    case Data_ScriptFunction: {
        const auto& function = static_cast<const zR_DataScriptFunction&>(*pValue);
        const std::shared_ptr<zR_ScriptInterface> pScript = function.GetScript();
        if (!PushScriptValue(pScript.get(), L))
            lua_pushnil(L);
        break;
    }
    case Data_Int:
        lua_pushinteger(L, static_cast<const zR_DataInt&>(*pValue).GetValue());
        break;
    case Data_Long:
        lua_pushinteger(L, static_cast<const zR_DataLong&>(*pValue).GetValue());
        break;
    case Data_Float:
        lua_pushnumber(L, FloatToLuaNumber(static_cast<const zR_DataFloat&>(*pValue).GetValue()));
        break;
    case Data_Double:
        lua_pushnumber(
            L, FloatToLuaNumber(zR_DataNumber::ToFloat(static_cast<const zR_DataDouble&>(*pValue).GetValue())));
        break;
    case Data_Bool:
        lua_pushboolean(L, static_cast<const zR_DataBool&>(*pValue).GetValue());
        break;
    case Data_String:
        lua_pushstring(L, static_cast<const zR_DataString&>(*pValue).GetValue().c_str());
        break;
    case Data_Array: {
        luaL_checkstack(L, 2, "data tree too deep to convert");
        const zR_DataArray::Items& vItems = pValue->AsArray()->GetItems();
        lua_createtable(L, static_cast<int>(vItems.size()), 0);
        lua_Integer nKey = 0;
        for (const zR_Data* pItem : vItems) {
            ++nKey;
            // A null element leaves a hole; the later ones keep their keys.
            if (!pItem || pItem->GetType() == Data_Null)
                continue;
            PushValue(pItem, L);
            lua_rawseti(L, -2, nKey);
        }
        break;
    }
    case Data_Table: {
        luaL_checkstack(L, 2, "data tree too deep to convert");
        const zR_DataTable* pTable = pValue->AsTable();
        lua_createtable(L, 0, static_cast<int>(pTable->GetSize()));
        for (const auto& entry : *pTable) {
            PushValue(entry.second, L);
            // A nil value makes no key: storing it would only cost a look-up.
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                continue;
            }
            lua_setfield(L, -2, entry.first.c_str());
        }
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
}

} // namespace

void zR_ScriptHub::PushData(const zR_Data* pValue, lua_State* L)
{
    luaL_checkstack(L, 2, "data tree too deep to convert");
    PushValue(pValue, L);
}

zR_Data* zR_ScriptHub::PopData(lua_State* L)
{
    PopContext context;
    return PopValue(L, context).release();
}

zR_Data* PopDataWithoutWarnings(lua_State* L)
{
    PopContext context;
    // As if each warning of the conversion had been given already.
    context.bWarned = context.bDepthWarned = context.bCopyWarned = true;
    return PopValue(L, context).release();
}

void zR_ScriptHub::SetGlobal(const zR_Data* pValue, const std::string& sName, lua_State* L)
{
    PushData(pValue, L);
    lua_setglobal(L, sName.c_str());
}

zR_Data* zR_ScriptHub::GetGlobal(const std::string& sName, lua_State* L)
{
    lua_getglobal(L, sName.c_str());
    return PopData(L);
}


bool RefillData(zR_Data* pNode, lua_State* L, std::vector<uint32_t>& vKeyHints)
{
    RefillContext context{vKeyHints};
    return RefillValue(pNode, L, context, 0) && context.nTextBytes <= kMaxRefillTextBytes;
}

void zR_LuaResultWriter::Push(const zR_Data* pValue)
{
    zR_ScriptHub::PushData(pValue, m_pState);
    ++m_nCount;
}

void zR_LuaResultWriter::BeginTable(size_t nKeys)
{
    // The table and the value being stored.
    luaL_checkstack(m_pState, 2, "too many results");
    lua_createtable(m_pState, 0, static_cast<int>(nKeys));
    ++m_nCount;
}

void zR_LuaResultWriter::SetFloat(const char* szKey, float fValue)
{
    lua_pushnumber(m_pState, FloatToLuaNumber(fValue));
    lua_setfield(m_pState, -2, szKey);
}

void zR_LuaResultWriter::SetInt(const char* szKey, int32_t nValue)
{
    lua_pushinteger(m_pState, nValue);
    lua_setfield(m_pState, -2, szKey);
}

void zR_LuaResultWriter::SetBool(const char* szKey, bool bValue)
{
    lua_pushboolean(m_pState, bValue);
    lua_setfield(m_pState, -2, szKey);
}

void zR_LuaResultWriter::SetString(const char* szKey, const std::string& sValue)
{
    lua_pushstring(m_pState, sValue.c_str());
    lua_setfield(m_pState, -2, szKey);
}

void zR_LuaResultWriter::SetFunction(const char* szKey, const zR_DataScriptFunction& function)
{
    const std::shared_ptr<zR_ScriptInterface> pScript = function.GetScript();
    if (PushScriptValue(pScript.get(), m_pState))
        Store(szKey);
}

void zR_LuaResultWriter::SetData(const char* szKey, const zR_Data& value)
{
    PushValue(&value, m_pState);
    Store(szKey);
}

void zR_LuaResultWriter::Store(const char* szKey)
{
    if (lua_isnil(m_pState, -1))
        lua_pop(m_pState, 1);
    else
        lua_setfield(m_pState, -2, szKey);
}
