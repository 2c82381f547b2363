#include "core/formats/config.h"

#include <memory>
#include <string_view>

#include "core/formats/data_file.h"
#include "core/data/data_tree.h"
#include "core/exception.h"
#include "core/files/file_mode.h"
#include "core/log.h"

namespace {

zR_Config* g_pInstance = nullptr;

// "{@path}" at the cursor: on success the cursor is left on the "}".
bool ParseBracedReference(std::string_view::const_iterator& cursor, std::string_view::const_iterator end,
                          std::string& sPath)
{
    if (end - cursor < 3 || cursor[0] != '{' || cursor[1] != '@')
        return false;
    auto close = cursor + 2;
    while (close != end && *close != '}')
        ++close;
    if (close == end)
        return false;
    sPath.assign(cursor + 2, close);
    cursor = close;
    return true;
}

// A new node replacing the text, or null when the text stays as it is.
zR_Data* ResolveString(const std::string& sText, const zR_DataTable& root)
{
    if (sText.empty())
        return new zR_DataString();
    if (sText[0] == '@') {
        const zR_Data* target = FindDataByPath(&root, std::string_view(sText).substr(1));
        return target ? target->Clone() : nullptr;
    }
    const std::string_view text(sText);
    std::string resolved;
    std::string path;
    for (auto cursor = text.begin(); cursor != text.end(); ++cursor) {
        if (ParseBracedReference(cursor, text.end(), path))
            resolved += GetStringByPath(&root, path, path);
        else
            resolved += *cursor;
    }
    return resolved != sText ? new zR_DataString(std::move(resolved)) : nullptr;
}

} // namespace

std::shared_ptr<zR_DataTable> LoadJsonTable(const std::string& sName)
{
    std::unique_ptr<zR_Data> data(LoadDataFromFile(sName + ".json", zR_FileMode_Plain));
    if (data && data->AsTable())
        return std::shared_ptr<zR_DataTable>(static_cast<zR_DataTable*>(data.release()));
    return std::make_shared<zR_DataTable>();
}

zR_Config::zR_Config(std::shared_ptr<zR_DataTable> pRoot) : m_pRoot(std::move(pRoot))
{
    if (!m_pRoot)
        m_pRoot = std::make_shared<zR_DataTable>();
    ResolveReferences(*m_pRoot, *m_pRoot);
    g_pInstance = this;
}

zR_Config::~zR_Config()
{
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

zR_Config* zR_Config::GetInstance()
{
    return g_pInstance;
}

std::string zR_Config::GetString(const std::string& sKey, const std::string& sDefault) const
{
    return GetStringByPath(m_pRoot.get(), sKey, sDefault);
}

int32_t zR_Config::GetInt(const std::string& sKey, int32_t nDefault) const
{
    return GetIntByPath(m_pRoot.get(), sKey, nDefault);
}

float zR_Config::GetFloat(const std::string& sKey, float fDefault) const
{
    return GetFloatByPath(m_pRoot.get(), sKey, fDefault);
}

bool zR_Config::GetBool(const std::string& sKey, bool bDefault) const
{
    return GetBoolByPath(m_pRoot.get(), sKey, bDefault);
}

std::string zR_Config::GetRequiredString(const std::string& sKey) const
{
    const std::string text = GetStringByPath(m_pRoot.get(), sKey, std::string());
    if (!text.empty())
        return text;
    const zR_Data* node = FindDataByPath(m_pRoot.get(), sKey);
    if (node && node->GetType() == Data_String)
        return text;
    const std::string message = "Error: The option '" + sKey + "' is not found.";
    LogPrintf("%s", message.c_str());
    throw zR_Exception("%s", message.c_str());
}

void zR_Config::ResolveReferences(zR_DataTable& table, const zR_DataTable& root)
{
    // Replacements wait until the walk is over so that the map is not changed
    // under it; each reference sees the tree as the walk has left it so far.
    zR_DataTable scratch;
    for (const auto& [key, value] : table) {
        if (value->GetType() == Data_String) {
            if (zR_Data* resolved = ResolveString(value->GetString(), root))
                scratch.Set(key, resolved);
        } else if (zR_DataTable* child = value->AsTable()) {
            ResolveReferences(*child, root);
        }
    }
    for (const auto& [key, value] : scratch)
        table.SetClone(key, *value);
}
