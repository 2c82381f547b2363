/*
 * Holds the process-wide pointer to the installed script host, which it never deletes, and anchors
 * the two interfaces' virtual destructors.
 */
#include "core/data/script_interface.h"

namespace {
zR_ScriptInterface::Host* g_pScriptHost = nullptr;
}

zR_ScriptInterface::~zR_ScriptInterface() = default;

zR_ScriptInterface::Host::~Host() = default;

zR_ScriptInterface::Host* zR_ScriptInterface::SetHost(Host* pHost)
{
    Host* pPrevious = g_pScriptHost;
    g_pScriptHost = pHost;
    return pPrevious;
}

zR_ScriptInterface::Host* zR_ScriptInterface::GetHost()
{
    return g_pScriptHost;
}
