#include "core/messages/message_id.h"

#include <map>
#include <utility>
#include <vector>

#include "core/data/data_string.h"
#include "core/data/script_interface.h"

namespace {

// Made on first use: the built-in ids are static objects of other files and
// register themselves before the program's entry point runs. The last look-up
// is kept beside the map, and lives as long: a script sends the same message
// over and over, and a search of the map compares its name with a dozen
// others each time.
struct IdRegistry {
    std::map<std::string, const zR_MessageId*, std::less<>> mIds;
    std::string sLastName;
    const zR_MessageId* pLastFound = nullptr;
    bool bLastValid = false;
};

IdRegistry& Ids()
{
    static IdRegistry registry;
    return registry;
}

std::map<std::string, const zR_MessageId*, std::less<>>& Registry()
{
    return Ids().mIds;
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
    if (pId) {
        Registry()[pId->GetName()] = pId;
        Ids().bLastValid = false;
    }
}

void UnregisterMessageId(const zR_MessageId* pId)
{
    if (pId) {
        Registry().erase(pId->GetName());
        Ids().bLastValid = false;
    }
}

const zR_MessageId* FindMessageId(std::string_view sName)
{
    IdRegistry& ids = Ids();
    if (ids.bLastValid && ids.sLastName == sName)
        return ids.pLastFound;
    const auto found = ids.mIds.find(sName);
    ids.pLastFound = found == ids.mIds.end() ? nullptr : found->second;
    ids.sLastName = sName;
    ids.bLastValid = true;
    return ids.pLastFound;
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
