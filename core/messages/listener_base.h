// The native side of the message bus: objects that receive messages.
#pragma once

#include <memory>

class zR_DataTable;
class zR_MessageId;

// The root of native listeners. Its destructor takes the object off every id
// of the bus, so no subscription outlives it.
class zR_Listener {
public:
    zR_Listener() = default;
    // A copy is a listener of its own: it shares no subscription and no life token.
    zR_Listener(const zR_Listener&) {}
    zR_Listener& operator=(const zR_Listener&) { return *this; }
    virtual ~zR_Listener();

    virtual void OnMessage(const zR_MessageId& id, zR_DataTable* pTable);

    // Expires when the object is destroyed. A send that is running holds a
    // copy of the subscriber list; the bus checks this before calling a
    // listener from it, because an earlier listener may have destroyed it.
    std::weak_ptr<const void> GetLifeToken();

private:
    std::shared_ptr<const char> m_pLifeToken;
};

// The base of every listener class. A class lists the ids it handles in its
// OnMessage and tests each with HandlesMessage, in turn:
//
//     void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
//     {
//         if (HandlesMessage(id, Command_Level_Pause))
//             OnPause(pTable);
//         if (HandlesMessage(id, Request_Level_IsLoading))
//             OnIsLoading(pTable);
//     }
//
// InitializeListener (at the end of the constructor) then subscribes the object
// to every id of that list, DestroyListener (in the destructor) removes it.
class zR_ListenerBase : public zR_Listener {
public:
    // Hands OnMessage Command_InitializeListener with a null table.
    void InitializeListener();
    // Hands OnMessage Command_DestroyListener with a null table.
    void DestroyListener();

protected:
    // True when the incoming id is the handled one (run its handler). On
    // Command_InitializeListener it subscribes this object to the handled id,
    // on Command_DestroyListener unsubscribes it; both answer false then.
    bool HandlesMessage(const zR_MessageId& incoming, const zR_MessageId& handled);
};
