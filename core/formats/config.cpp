#include "core/formats/config.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Copies of copies can grow a small file without bound (each level of a chain
// that names the level below twice doubles it), so a chain is cut at this
// depth and all copies of one resolution share a node budget.
constexpr int kMaxReferenceDepth = 16;
constexpr size_t kMaxCopiedNodes = 100000;

struct ResolveState {
    const zR_DataTable* pRoot = nullptr;
    // The depth of the chain that made each copy, by the copy's top node.
    std::unordered_map<const zR_Data*, int> mDepths;
    // The tables being walked, outermost first.
    std::vector<const zR_Data*> vOpen;
    size_t nCopied = 0;
};

// Counts the nodes below and including node, and the deepest chain among the
// copies there; stops counting once past nLimit nodes.
void Measure(const zR_Data* node, const ResolveState& state, size_t nLimit, size_t& nodes, int& depth)
{
    if (++nodes > nLimit)
        return;
    const auto found = state.mDepths.find(node);
    if (found != state.mDepths.end())
        depth = std::max(depth, found->second);
    if (const zR_DataTable* table = node->AsTable()) {
        for (const auto& item : *table) {
            Measure(item.second, state, nLimit, nodes, depth);
            if (nodes > nLimit)
                return;
        }
    } else if (const zR_DataArray* array = node->AsArray()) {
        for (size_t i = 0; i < array->GetSize() && nodes <= nLimit; ++i)
            Measure(array->AtIndex(i), state, nLimit, nodes, depth);
    }
}

// The copy of "@path", or null (logged) when it would close a cycle, chain
// too deep or overrun the budget.
zR_Data* CopyReference(std::string_view path, ResolveState& state, int* pDepth)
{
    const zR_Data* target = FindDataByPath(state.pRoot, path);
    if (!target)
        return nullptr;
    const std::string shown(path);
    if (std::find(state.vOpen.begin(), state.vOpen.end(), target) != state.vOpen.end()) {
        LogPrintf("Error: Config reference '@%s' contains itself.", shown.c_str());
        return nullptr;
    }
    int depth = 0;
    size_t nodes = 0;
    const size_t nLeft = kMaxCopiedNodes - state.nCopied;
    Measure(target, state, nLeft, nodes, depth);
    if (nodes <= nLeft && depth + 1 > kMaxReferenceDepth) {
        LogPrintf("Error: Config reference '@%s' is more than %d references deep.", shown.c_str(), kMaxReferenceDepth);
        return nullptr;
    }
    if (nodes > nLeft) {
        LogPrintf("Error: Config reference '@%s' copies more than %u values.", shown.c_str(),
                  static_cast<unsigned>(kMaxCopiedNodes));
        return nullptr;
    }
    state.nCopied += nodes;
    *pDepth = depth + 1;
    return target->Clone();
}

// A new node replacing the text, or null when the text stays as it is.
zR_Data* ResolveString(const std::string& sText, ResolveState& state, int* pDepth)
{
    if (sText.empty())
        return new zR_DataString();
    if (sText[0] == '@')
        return CopyReference(std::string_view(sText).substr(1), state, pDepth);
    const std::string_view text(sText);
    std::string resolved;
    std::string path;
    for (auto cursor = text.begin(); cursor != text.end(); ++cursor) {
        if (ParseBracedReference(cursor, text.end(), path))
            resolved += GetStringByPath(state.pRoot, path, path);
        else
            resolved += *cursor;
    }
    return resolved != sText ? new zR_DataString(std::move(resolved)) : nullptr;
}

void ResolveTable(zR_DataTable& table, ResolveState& state)
{
    // Replacements wait until the walk is over so that the map is not changed
    // under it; each reference sees the tree as the walk has left it so far.
    state.vOpen.push_back(&table);
    zR_DataTable scratch;
    std::map<std::string, int> depths;
    for (const auto& [key, value] : table) {
        if (value->GetType() == Data_String) {
            int depth = 0;
            if (zR_Data* resolved = ResolveString(value->GetString(), state, &depth)) {
                scratch.Set(key, resolved);
                depths[key] = depth;
            }
        } else if (zR_DataTable* child = value->AsTable()) {
            ResolveTable(*child, state);
        }
    }
    state.vOpen.pop_back();
    for (const auto& [key, value] : scratch) {
        const zR_Data* copy = table.SetClone(key, *value);
        if (const int depth = depths[key])
            state.mDepths[copy] = depth;
    }
}

} // namespace

std::shared_ptr<zR_DataTable> LoadJsonTable(const std::string& sName, bool* pUnparsable)
{
    std::unique_ptr<zR_Data> data(LoadDataFromFile(sName + ".json", zR_FileMode_Plain, pUnparsable));
    if (data && data->AsTable())
        return std::shared_ptr<zR_DataTable>(static_cast<zR_DataTable*>(data.release()));
    return std::make_shared<zR_DataTable>();
}

zR_Config::zR_Config(std::shared_ptr<zR_DataTable> pRoot) : m_pRoot(std::move(pRoot))
{
    if (!m_pRoot)
        m_pRoot = std::make_shared<zR_DataTable>();
    TakeEnvironment(*m_pRoot);
    ResolveReferences(*m_pRoot, *m_pRoot);
    g_pInstance = this;
}

zR_Config::~zR_Config()
{
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

void zR_Config::TakeEnvironment(zR_DataTable& root)
{
    zR_Data* pNode = root.AtKey(kEnvironmentKey);
    zR_DataTable* pNames = pNode ? pNode->AsTable() : nullptr;
    if (!pNames)
        return;
    std::vector<std::string> vSet;
    for (const auto& item : *pNames) {
        if (std::getenv(std::string(item.first).c_str()))
            vSet.emplace_back(item.first);
    }
    for (const std::string& sName : vSet)
        pNames->SetString(sName, std::getenv(sName.c_str()));
}

zR_Config* zR_Config::GetInstance()
{
    return g_pInstance;
}

std::unique_ptr<zR_Config> zR_Config::Read(const std::string& sName)
{
    const zR_LogKeeper keeper;
    bool bUnparsable = false;
    auto pConfig = std::make_unique<zR_Config>(LoadJsonTable(sName, &bUnparsable));
    pConfig->m_sFile = sName + ".json";
    if (bUnparsable)
        pConfig->m_sUnparsedFile = pConfig->m_sFile;
    pConfig->m_vLoadLines = keeper.GetLines();
    return pConfig;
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
    // The exception logs its message: one line per missing option. An option
    // of a file that does not parse may well be in it.
    if (!m_sUnparsedFile.empty())
        throw zR_Exception("Error: The option '%s' can not be read: %s does not parse.", sKey.c_str(),
                           m_sUnparsedFile.c_str());
    // An option that is there with another kind, or under a value that holds
    // no options, is not missing: the maker looks at that value.
    const std::string sIn = m_sFile.empty() ? std::string() : " in " + m_sFile;
    if (node)
        throw zR_Exception("Error: The option '%s'%s is a %s, not a Data_String.", sKey.c_str(), sIn.c_str(),
                           node->GetTypeName());
    const std::vector<std::string> vSegments = SplitDataPath(sKey);
    std::string sOuter;
    for (size_t i = 0; i + 1 < vSegments.size(); ++i) {
        sOuter += (i > 0 ? "." : "") + vSegments[i];
        const zR_Data* pOuter = FindDataByPath(m_pRoot.get(), sOuter);
        if (!pOuter)
            break;
        if (pOuter->GetType() != Data_Table && pOuter->GetType() != Data_Array)
            throw zR_Exception("Error: The option '%s' can not be read: '%s'%s is a %s, not a Data_Table.",
                               sKey.c_str(), sOuter.c_str(), sIn.c_str(), pOuter->GetTypeName());
    }
    throw zR_Exception("Error: The option '%s' is not found.", sKey.c_str());
}

void zR_Config::ResolveReferences(zR_DataTable& table, const zR_DataTable& root)
{
    ResolveState state;
    state.pRoot = &root;
    ResolveTable(table, state);
}
