// Conversion between data-tree values and Lua values.
#include "script/script_values.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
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
    int nHalvings = -nPower;
    while ((nSignificand & 1u) == 0 && nHalvings > 0) {
        nSignificand >>= 1;
        --nHalvings;
    }
    if (nHalvings == 0)
        return true;
    if (nHalvings > 12)
        return false;
    for (int i = 0; i < nHalvings; ++i)
        nSignificand *= 5;
    return nSignificand < 1000000;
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

// Every number leaving a script passes through a 32-bit float first.
zR_Data* NumberToData(lua_State* L, int nIndex)
{
    float fValue;
    if (lua_isinteger(L, nIndex))
        fValue = static_cast<float>(lua_tointeger(L, nIndex));
    else
        fValue = zR_DataNumber::ToFloat(lua_tonumber(L, nIndex));

    // Integral values beyond the int range (and infinities) fall through to
    // the float and double kinds instead of a truncation without meaning.
    if (std::trunc(fValue) == fValue && fValue >= -2147483648.0f && fValue < 2147483648.0f)
        return new zR_DataInt(static_cast<int32_t>(fValue));
    // Negative numbers land here too: below the smallest positive normal.
    if (fValue < FLT_MIN || fValue > FLT_MAX)
        return new zR_DataDouble(fValue);
    return new zR_DataFloat(fValue);
}

// Tables nested deeper than this convert to null: the conversion recurses
// once per level, and a long linked list would overflow the native stack.
const size_t kMaxTableDepth = 1000;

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
    if (context.path.size() >= kMaxTableDepth) {
        if (!context.bDepthWarned) {
            LogPrintf("Warning: a script table nests deeper than %d levels; the deeper tables convert to null",
                      static_cast<int>(kMaxTableDepth));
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
    case LUA_TBOOLEAN: {
        const bool bValue = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return std::make_unique<zR_DataBool>(bValue);
    }
    case LUA_TNUMBER: {
        std::unique_ptr<zR_Data> pValue(NumberToData(L, -1));
        lua_pop(L, 1);
        return pValue;
    }
    case LUA_TSTRING: {
        auto pValue = std::make_unique<zR_DataString>(lua_tostring(L, -1));
        lua_pop(L, 1);
        return pValue;
    }
    case LUA_TTABLE:
        return PopTable(L, context);
    case LUA_TFUNCTION: {
        const int nReference = luaL_ref(L, LUA_REGISTRYINDEX);
        return std::make_unique<zR_DataScriptFunction>(std::make_shared<zR_LuaScript>(nReference, L));
    }
    default:
        lua_pop(L, 1);
        return std::make_unique<zR_Data>();
    }
}

} // namespace

// Pushes the value a script of L's state names; false, with nothing pushed,
// for an empty script or one of another state.
bool PushScriptValue(const zR_ScriptInterface* pScript, lua_State* L)
{
    const auto* pLuaScript = dynamic_cast<const zR_LuaScript*>(pScript);
    if (!pLuaScript || pLuaScript->IsEmpty())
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
        lua_pushinteger(L, pValue->GetInt());
        break;
    case Data_Long:
        lua_pushinteger(L, pValue->GetLong());
        break;
    case Data_Float:
        lua_pushnumber(L, FloatToLuaNumber(pValue->GetFloat()));
        break;
    case Data_Double:
        lua_pushnumber(L, FloatToLuaNumber(zR_DataNumber::ToFloat(pValue->GetDouble())));
        break;
    case Data_Bool:
        lua_pushboolean(L, pValue->GetBool());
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

