/*
 * Keeps a list of wrapped subscribers per message id and calls them synchronously. Native and
 * script subscriptions both become wrappers and pass through AddListener and RemoveListener, where
 * Equals decides what counts as the same subscription. Send looks up the list and hands it to
 * DeliverTo. A native wrapper checks its listener's life token before the call; a script wrapper
 * lends the sender's table to the host and takes it back.
 */
#include "core/messages/mediator.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/data/data_array.h"
#include "core/data/data_string.h"
#include "core/data/data_table.h"
#include "core/messages/listener_base.h"
#include "core/messages/message_id.h"
#include "core/messages/message_names.h"
#include "core/data/script_interface.h"

namespace {

zR_Mediator* g_pMediator = nullptr;

// Reads only the wrapper: it also runs inside the listener's destructor.
bool WrapsListener(const zR_Mediator::ListenerInterface& wrapper, const zR_Listener* pListener)
{
    // The kind is checked first because the cast is only valid for a native wrapper.
    return wrapper.GetType() == zR_Mediator::ListenerInterface::Kind_Native
        && static_cast<const zR_Mediator::StandartListener&>(wrapper).GetListener() == pListener;
}

} // namespace

zR_Mediator::ListenerInterface::~ListenerInterface() = default;

zR_Mediator::StandartListener::StandartListener(zR_Listener* pListener)
    : m_pListener(pListener), m_pLife(pListener ? pListener->GetLifeToken() : std::weak_ptr<const void>())
{
}

void zR_Mediator::StandartListener::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    // An empty token counts as expired too, so a wrapper made from null never reaches the call.
    if (!m_pLife.expired())
        m_pListener->OnMessage(id, pTable);
}

bool zR_Mediator::StandartListener::Equals(const ListenerInterface& other) const
{
    return WrapsListener(other, m_pListener);
}

zR_Mediator::ScriptListener::ScriptListener(const zR_DataScriptFunction& function) : m_function(function)
{
}

void zR_Mediator::ScriptListener::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    // The arguments are kept from send to send; a send that reaches this
    // listener again from inside its own call gets arrays of its own.
    std::optional<zR_DataArray> nested;
    zR_DataArray& arguments = m_bCalling ? nested.emplace() : m_arguments;
    // A fresh array has size 0 and is filled here; later sends of the same id find the name in
    // place and skip the rebuild.
    if (arguments.GetSize() != 2 ||
        static_cast<const zR_DataString*>(arguments.AtIndex(0))->GetValue() != id.GetName()) {
        arguments.Clear();
        arguments.AddString(id.GetName());
        arguments.AddTable();
    }
    // The host turns its arguments into script values of the script's own, so
    // the sender's table is lent for the call rather than copied for it; the
    // script's changes still never reach the sender. The lent table is empty
    // between calls (unless a call was left by an exception).
    zR_DataTable& lent = *arguments.AtIndex(1)->AsTable();
    if (pTable) {
        // Cleared before the swap, so the sender's table is empty while the script runs and
        // leftovers of an abandoned call do not end up in it.
        lent.Clear();
        lent.Swap(*pTable);
    }
    // Restores the old flag rather than false, also when Call throws: a nested call leaves it true
    // for the outer one still using m_arguments.
    struct Calling {
        bool& bFlag;
        bool bOld;
        ~Calling() { bFlag = bOld; }
    } calling{m_bCalling, m_bCalling};
    m_bCalling = true;
    m_function.Call(&arguments);
    if (pTable)
        lent.Swap(*pTable);
}

bool zR_Mediator::ScriptListener::Equals(const ListenerInterface& other) const
{
    if (other.GetType() != Kind_Script)
        return false;
    const auto pMine = m_function.GetScript();
    const auto pOther = static_cast<const ScriptListener&>(other).m_function.GetScript();
    // Equal handles, two nulls included, need no host; different handles may still hold the same
    // script value, which the host has to tell.
    if (pMine == pOther)
        return true;
    zR_ScriptInterface::Host* pHost = zR_ScriptInterface::GetHost();
    return pHost && pMine && pOther && pHost->IsSameScript(*pMine, *pOther);
}

zR_Mediator::zR_Mediator()
{
    g_pMediator = this;
}

zR_Mediator::~zR_Mediator()
{
    // The map's keys point at ids, some of them owned by m_vOwnedIds, so the map goes first.
    m_mSubscriptions.clear();
    m_vOwnedIds.clear();
    // A bus constructed later has taken the pointer over, and destroying this one must not clear
    // it.
    if (g_pMediator == this)
        g_pMediator = nullptr;
}

zR_Mediator* zR_Mediator::GetInstance()
{
    return g_pMediator;
}

void zR_Mediator::Subscribe(const zR_MessageId& id, zR_Listener* pListener)
{
    if (pListener)
        AddListener(id, std::make_shared<StandartListener>(pListener));
}

void zR_Mediator::Unsubscribe(const zR_MessageId& id, zR_Listener* pListener)
{
    RemoveListener(id, StandartListener(pListener));
}

void zR_Mediator::UnsubscribeAll(zR_Listener* pListener)
{
    // No StandartListener is made to compare with: this runs inside the
    // listener's destructor.
    const auto isListener = [pListener](const std::shared_ptr<ListenerInterface>& pItem) {
        return WrapsListener(*pItem, pListener);
    };
    for (auto& entry : m_mSubscriptions) {
        WrapperList& vList = entry.second;
        vList.erase(std::remove_if(vList.begin(), vList.end(), isListener), vList.end());
    }
}

void zR_Mediator::SubscribeScript(const std::string& sName, const zR_DataScriptFunction& function)
{
    AddListener(GetMessageId(sName), std::make_shared<ScriptListener>(function));
}

void zR_Mediator::UnsubscribeScript(const std::string& sName, const zR_DataScriptFunction& function)
{
    RemoveListener(GetMessageId(sName), ScriptListener(function));
}

void zR_Mediator::RemoveScriptListeners()
{
    const auto isScript = [](const auto& pItem) { return pItem->GetType() == ListenerInterface::Kind_Script; };
    for (auto& entry : m_mSubscriptions) {
        WrapperList& vList = entry.second;
        vList.erase(std::remove_if(vList.begin(), vList.end(), isScript), vList.end());
    }
}

void zR_Mediator::Send(const zR_MessageId& id, zR_DataTable* pTable)
{
    // Native listeners share pTable, so a later subscriber sees what an earlier one wrote into it.
    DeliverTo(FindListeners(id), [&id, pTable](ListenerInterface& listener) { listener.OnMessage(id, pTable); });
}

const zR_Mediator::WrapperList* zR_Mediator::FindListeners(const zR_MessageId& id) const
{
    if (!id.HasName())
        return nullptr;
    // Keyed by the id's address, not its name: two id objects of one name have separate lists.
    const auto found = m_mSubscriptions.find(&id);
    return found == m_mSubscriptions.end() || found->second.empty() ? nullptr : &found->second;
}

const zR_MessageId& zR_Mediator::GetMessageId(const std::string& sName)
{
    // An existing id has to be reused, or native and script subscribers of one name would end up
    // in different lists.
    const zR_MessageId* pId = FindMessageId(sName);
    if (pId && pId != &Message_Null)
        return *pId;
    // Held by pointer so that the id's address, which serves as a map key and is returned by
    // reference, survives growth of the vector.
    m_vOwnedIds.push_back(std::make_shared<zR_MessageId>(sName));
    const zR_MessageId& made = *m_vOwnedIds.back();
    ExportMessageIdToScript(made);
    return made;
}

void zR_Mediator::AddListener(const zR_MessageId& id, std::shared_ptr<ListenerInterface> pWrapper)
{
    if (!id.HasName() || !pWrapper)
        return;
    WrapperList& vList = m_mSubscriptions[&id];
    for (const auto& pItem : vList) {
        // A duplicate keeps its earlier place in the order; the new wrapper is dropped.
        if (pItem->Equals(*pWrapper))
            return;
    }
    vList.push_back(std::move(pWrapper));
}

void zR_Mediator::RemoveListener(const zR_MessageId& id, const ListenerInterface& wrapper)
{
    if (!id.HasName())
        return;
    const auto found = m_mSubscriptions.find(&id);
    if (found == m_mSubscriptions.end())
        return;
    WrapperList& vList = found->second;
    // The remaining subscribers keep their order, and a send under way holds its own pointers to
    // the removed wrappers.
    vList.erase(std::remove_if(vList.begin(), vList.end(),
                               [&](const auto& pItem) { return pItem->Equals(wrapper); }),
                vList.end());
}
