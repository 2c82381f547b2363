// The message bus: delivers a table to every subscriber of a message id, at
// once and in subscription order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_array.h"
#include "core/data/data_script_function.h"

class zR_DataTable;
class zR_Listener;
class zR_MessageId;

class zR_Mediator {
public:
    // One subscription.
    class ListenerInterface {
    public:
        // What GetType answers.
        enum Kind : int { Kind_Native = 1, Kind_Script = 2 };

        virtual ~ListenerInterface();
        virtual void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) = 0;
        virtual bool Equals(const ListenerInterface& other) const = 0;
        virtual int GetType() const = 0;
    };

    // A native listener, not owned. It sees the sender's own table, which is
    // how requests are answered.
    class StandartListener : public ListenerInterface {
    public:
        explicit StandartListener(zR_Listener* pListener);
        // Does nothing once the listener has been destroyed.
        void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;
        // The other wraps the same listener.
        bool Equals(const ListenerInterface& other) const override;
        int GetType() const override { return Kind_Native; }

        zR_Listener* GetListener() const { return m_pListener; }

    private:
        zR_Listener* m_pListener;
        std::weak_ptr<const void> m_pLife;
    };

    // A script function. It is called with the message name and the table (an
    // empty table when the sender gave none), lent to the host for the call:
    // the host makes script values of its own from it, so the script's changes
    // never reach the sender.
    class ScriptListener : public ListenerInterface {
    public:
        explicit ScriptListener(const zR_DataScriptFunction& function);
        void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;
        // The other holds the same script value (raw equality in the script state).
        bool Equals(const ListenerInterface& other) const override;
        int GetType() const override { return Kind_Script; }

        const zR_DataScriptFunction& GetFunction() const { return m_function; }

    private:
        zR_DataScriptFunction m_function;
        // The message name and the table lent to the last call.
        zR_DataArray m_arguments;
        bool m_bCalling = false;
    };

    // The bus of the process exists between construction and destruction.
    zR_Mediator();
    zR_Mediator(const zR_Mediator&) = delete;
    zR_Mediator& operator=(const zR_Mediator&) = delete;
    // Empties the subscriptions, then releases the ids made by GetMessageId.
    virtual ~zR_Mediator();

    // Null outside the bus's lifetime.
    static zR_Mediator* GetInstance();

    // Subscribing twice leaves one subscription; unsubscribing what was never
    // subscribed does nothing.
    void Subscribe(const zR_MessageId& id, zR_Listener* pListener);
    void Unsubscribe(const zR_MessageId& id, zR_Listener* pListener);
    // Takes the listener off every id.
    void UnsubscribeAll(zR_Listener* pListener);

    void SubscribeScript(const std::string& sName, const zR_DataScriptFunction& function);
    void UnsubscribeScript(const std::string& sName, const zR_DataScriptFunction& function);
    // Drops every script subscription; done before the script state closes.
    void RemoveScriptListeners();

    // Calls every subscriber of the id with the table (which may be null).
    // The list is copied first: a subscription made during the send counts
    // from the next send, and one removed during it is still called, unless
    // its listener was destroyed meanwhile.
    void Send(const zR_MessageId& id, zR_DataTable* pTable);

    using WrapperList = std::vector<std::shared_ptr<ListenerInterface>>;
    // The subscribers of the id in the order Send calls them; null when it
    // has none.
    const WrapperList* FindListeners(const zR_MessageId& id) const;
    // Send's walk over such a list (null: nobody), each subscriber handed to
    // deliver (which takes a ListenerInterface&) rather than called with a
    // table.
    template <class Deliver>
    static void DeliverTo(const WrapperList* pListeners, Deliver&& deliver);

    // The registered id of that name. When there is none, or it is the
    // built-in "Message_Null", a new id of that name is made, kept by the bus
    // and exported to the script state.
    const zR_MessageId& GetMessageId(const std::string& sName);

    // Both ignore an id with an empty name. A wrapper Equals to one already
    // in the list is not added again; removing takes every Equals wrapper.
    void AddListener(const zR_MessageId& id, std::shared_ptr<ListenerInterface> pWrapper);
    void RemoveListener(const zR_MessageId& id, const ListenerInterface& wrapper);

private:
    std::vector<std::shared_ptr<zR_MessageId>> m_vOwnedIds;
    // An id keeps its entry, possibly empty, once it has had a subscriber.
    std::map<const zR_MessageId*, WrapperList> m_mSubscriptions;
};

template <class Deliver>
void zR_Mediator::DeliverTo(const WrapperList* pListeners, Deliver&& deliver)
{
    if (!pListeners)
        return;
    // The copy keeps every wrapper alive even when a listener changes the list.
    if (pListeners->size() == 1) {
        const std::shared_ptr<ListenerInterface> pOnly = pListeners->front();
        deliver(*pOnly);
        return;
    }
    const WrapperList vCopy = *pListeners;
    for (const auto& pWrapper : vCopy)
        deliver(*pWrapper);
}
