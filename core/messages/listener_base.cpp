/*
 * Ties native listeners to the bus: the same OnMessage list that dispatches messages also
 * subscribes and unsubscribes the object when it is run with one of two command ids.
 */
#include "core/messages/listener_base.h"

#include "core/messages/mediator.h"
#include "core/messages/message_names.h"

zR_Listener::~zR_Listener()
{
    // A listener may outlive the bus, whose instance is then null.
    if (zR_Mediator* pMediator = zR_Mediator::GetInstance())
        pMediator->UnsubscribeAll(this);
}

void zR_Listener::OnMessage(const zR_MessageId&, zR_DataTable*)
{
}

std::weak_ptr<const void> zR_Listener::GetLifeToken()
{
    // Made on first subscription: listeners that never subscribe pay nothing.
    if (!m_pLifeToken)
        m_pLifeToken = std::make_shared<const char>('\0');
    return m_pLifeToken;
}

void zR_ListenerBase::InitializeListener()
{
    // Called from a constructor or destructor, the virtual call reaches that class's OnMessage,
    // not a further derived one.
    OnMessage(Command_InitializeListener, nullptr);
}

void zR_ListenerBase::DestroyListener()
{
    OnMessage(Command_DestroyListener, nullptr);
}

bool zR_ListenerBase::HandlesMessage(const zR_MessageId& incoming, const zR_MessageId& handled)
{
    if (incoming == handled)
        return true;
    zR_Mediator* pMediator = zR_Mediator::GetInstance();
    if (!pMediator)
        return false;
    if (incoming == Command_InitializeListener)
        pMediator->Subscribe(handled, this);
    else if (incoming == Command_DestroyListener)
        pMediator->Unsubscribe(handled, this);
    return false;
}
