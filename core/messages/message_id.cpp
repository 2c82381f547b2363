#include "core/messages/message_id.h"

#include <map>
#include <utility>
#include <vector>

#include "core/data/data_string.h"
#include "core/data/script_interface.h"

namespace {

// Made on first use: the built-in ids are static objects of other files and
// register themselves before the program's entry point runs.
std::map<std::string, const zR_MessageId*>& Registry()
{
    static std::map<std::string, const zR_MessageId*> registry;
    return registry;
}

} // namespace

zR_MessageId::zR_MessageId(std::string sName) : m_sName(std::move(sName))
{
    RegisterMessageId(this);
}

zR_MessageId::~zR_MessageId()
{
    UnregisterMessageId(this);
}

void RegisterMessageId(const zR_MessageId* pId)
{
    if (pId)
        Registry()[pId->GetName()] = pId;
}

void UnregisterMessageId(const zR_MessageId* pId)
{
    if (pId)
        Registry().erase(pId->GetName());
}

const zR_MessageId* FindMessageId(const std::string& sName)
{
    const auto& registry = Registry();
    const auto found = registry.find(sName);
    return found == registry.end() ? nullptr : found->second;
}

void ExportMessageIdToScript(const zR_MessageId& id)
{
    if (zR_ScriptInterface::Host* pHost = zR_ScriptInterface::GetHost())
        pHost->SetGlobal(id.GetName(), zR_DataString(id.GetName()));
}

void ExportMessageIdsToScript()
{
    zR_ScriptInterface::Host* pHost = zR_ScriptInterface::GetHost();
    if (!pHost)
        return;
    // Copied first: a host that made an id while exporting would change the map under the loop.
    std::vector<std::string> vNames;
    for (const auto& entry : Registry())
        vNames.push_back(entry.first);
    for (const std::string& sName : vNames)
        pHost->SetGlobal(sName, zR_DataString(sName));
}
