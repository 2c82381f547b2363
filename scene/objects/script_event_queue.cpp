/*
 * Holds the one installed queue in a file-level pointer and passes event scripts on to it. The
 * pointer does not own the queue, so it must be replaced or cleared before that queue is
 * destroyed.
 */
#include "scene/objects/script_event_queue.h"

namespace {

zR_ScriptEventQueue* s_pQueue = nullptr;

} // namespace

zR_ScriptEventQueue* zR_ScriptEventQueue::SetInstance(zR_ScriptEventQueue* pQueue)
{
    zR_ScriptEventQueue* pPrevious = s_pQueue;
    s_pQueue = pQueue;
    return pPrevious;
}

zR_ScriptEventQueue* zR_ScriptEventQueue::GetInstance()
{
    return s_pQueue;
}

void QueueScriptEvent(const zR_DataScriptFunction& function, const std::string& sSender)
{
    if (s_pQueue && !function.IsEmpty())
        s_pQueue->QueueEvent(function, sSender);
}
