#include "core/data/data_table.h"

#include "core/data/data_array.h"
#include "core/data/data_bool.h"
#include "core/data/data_float.h"
#include "core/data/data_int.h"
#include "core/data/data_script_function.h"
#include "core/data/data_string.h"
#include "core/log.h"

namespace {

void LogNoConversion(std::string_view sKey, const zR_Data& value, const char* szTarget)
{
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
    out = (pValue->*getter)();
    return true;
}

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
    for (const auto& item : other.m_mItems)
        m_mItems.emplace_hint(m_mItems.end(), item.first, item.second->Clone());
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

zR_Data* zR_DataTable::AtKey(std::string_view sKey) const
{
    auto it = m_mItems.find(sKey);
    return it != m_mItems.end() ? it->second : nullptr;
}

zR_Data* zR_DataTable::Clone() const
{
    return new zR_DataTable(*this);
}

void zR_DataTable::Set(const std::string& sKey, zR_Data* pData)
{
    // Keys mostly come in order (files we wrote, code filling a record), so
    // the end is tried before a search.
    if (m_mItems.empty() || KeyLess()(m_mItems.rbegin()->first, sKey)) {
        if (pData != nullptr)
            m_mItems.emplace_hint(m_mItems.end(), sKey, pData);
        return;
    }
    if (pData == nullptr) {
        auto it = m_mItems.find(sKey);
        if (it != m_mItems.end()) {
            zR_Data* pOld = it->second;
            m_mItems.erase(it);
            delete pOld;
        }
        return;
    }
    auto [it, bInserted] = m_mItems.try_emplace(sKey, pData);
    if (bInserted || it->second == pData)
        return;
    zR_Data* pOld = it->second;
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
    for (auto& item : mItems)
        delete item.second;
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
    SetClone(sKey, function);
}

void zR_DataTable::WriteScriptFunction(const std::string& sKey, const zR_DataScriptFunction& function,
                                       const zR_DataScriptFunction&)
{
    SetClone(sKey, function);
}
