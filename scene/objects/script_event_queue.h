// The queue of deferred event calls as the scene sees it. The script host
// lives in a higher library; it implements this and installs itself for its
// lifetime, so objects can queue their event scripts without knowing it.
#pragma once

#include <string>

#include "core/data/data_script_function.h"

class zR_ScriptEventQueue {
public:
    virtual ~zR_ScriptEventQueue() = default;

    // Queues the function for the next pass of queued script calls, where it
    // runs with one argument, a table whose "sender" is sSender.
    virtual void QueueEvent(const zR_DataScriptFunction& function, const std::string& sSender) = 0;

    // Answers the queue it replaces; null removes the current one.
    static zR_ScriptEventQueue* SetInstance(zR_ScriptEventQueue* pQueue);
    // Null while no queue is installed.
    static zR_ScriptEventQueue* GetInstance();
};

// Queues a non-empty function on the installed queue; does nothing for an
// empty function or without a queue.
void QueueScriptEvent(const zR_DataScriptFunction& function, const std::string& sSender);
