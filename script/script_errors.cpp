// Script error reports: the "__breakpoint" handler, its line hook and the
// call-stack texts.
#include "script/script_errors.h"

#include <string>

#include <lua.hpp>

#include "core/data/data_number.h"
#include "core/data/data_tree.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "script/script_hub.h"
#include "script/script_values.h"

namespace {

// Levels that a report or a call-stack text walks at most. Finding a level
// costs as much as its depth, so the whole stack of a runaway recursion (some
// 200000 levels at the stack overflow) would hold the game for minutes.
const int kMaxReportedLevels = 200;

std::string EscapeLocalName(const char* szName)
{
    std::string sEscaped;
    for (const char* p = szName; *p; ++p) {
        switch (*p) {
        case '(':
            sEscaped += "lb_";
            break;
        case ')':
            sEscaped += "_rb";
            break;
        case ' ':
            break;
        case '*':
            sEscaped += "asterisk";
            break;
        default:
            sEscaped += *p;
            break;
        }
    }
    return sEscaped;
}

// One entry per stack level from nLevel outwards, kMaxReportedLevels at most.
void AddCallStack(lua_State* L, int nLevel, zR_DataTable& report)
{
    zR_DataArray* pStack = report.AddArray("callstack");
    // Each local is popped again before the next one is pushed.
    luaL_checkstack(L, 2, nullptr);
    lua_Debug info;
    for (const int nEnd = nLevel + kMaxReportedLevels; nLevel < nEnd && lua_getstack(L, nLevel, &info); ++nLevel) {
        lua_getinfo(L, "nSl", &info);
        zR_DataTable* pEntry = pStack->AddTable();
        pEntry->SetString("funcname", info.name ? info.name : "unknown");
        pEntry->SetString("runtype", info.what ? info.what : "");
        pEntry->SetString("chunkname", info.source ? info.source : "");
        pEntry->SetInt("line", info.currentline);
        zR_DataTable* pLocals = pEntry->AddTable("locals");
        for (int nLocal = 1;; ++nLocal) {
            const char* szName = lua_getlocal(L, &info, nLocal);
            if (!szName)
                break;
            const std::string sName = EscapeLocalName(szName);
            pLocals->Set(sName, PopDataWithoutWarnings(L));
        }
    }
}

void SendReport(zR_DataTable& report)
{
    if (zR_Mediator* pMediator = zR_Mediator::GetInstance())
        pMediator->Send(Event_Zerova_ScriptHub_Script_Error, &report);
}

} // namespace

std::string ErrorText(lua_State* L, int nIndex)
{
    const int nType = lua_type(L, nIndex);
    if (nType == LUA_TSTRING || nType == LUA_TNUMBER)
        return lua_tostring(L, nIndex);
    return std::string("(error object is a ") + luaL_typename(L, nIndex) + " value)";
}

std::string zR_ScriptHub::GetCallStack(lua_State* L)
{
    if (!L)
        L = m_pState;
    std::string sStack;
    lua_Debug info;
    for (int nLevel = 0; nLevel < kMaxReportedLevels && lua_getstack(L, nLevel, &info); ++nLevel) {
        lua_getinfo(L, "nSl", &info);
        sStack += info.what ? info.what : "";
        sStack += '\t';
        sStack += info.source ? info.source : "";
        sStack += '\t';
        sStack += info.name ? info.name : "unknown";
        sStack += '\t';
        sStack += std::to_string(info.currentline);
        sStack += "\t\n";
    }
    return sStack;
}

int zR_ScriptHub::ReportScriptError(lua_State* L)
{
    const int nArgs = lua_gettop(L);
    zR_DataTable report;
    int nLevel = 0;
    if (nArgs >= 2 && lua_type(L, 1) == LUA_TSTRING && lua_type(L, 2) == LUA_TNUMBER) {
        // A script's own breakpoint: report where it stands and the next line
        // it reaches, then let go of the hook.
        const std::string sModule = lua_tostring(L, 1);
        report.SetString("module", sModule);
        report.Set("line", new zR_DataLong(zR_DataNumber::ToInt64(lua_tonumber(L, 2))));
        if (zR_ScriptHub* pHub = GetInstance())
            pHub->m_sBreakModule = sModule;
        lua_sethook(L, &zR_ScriptHub::StepHook, LUA_MASKLINE, 0);
        nLevel = 1;
    } else {
        report.SetString("crash", "1");
    }
    AddCallStack(L, nLevel, report);
    SendReport(report);
    if (nArgs == 0)
        return 0;
    lua_settop(L, 1);
    return 1;
}

void zR_ScriptHub::StepHook(lua_State* L, lua_Debug* pInfo)
{
    lua_sethook(L, nullptr, 0, 0);
    zR_DataTable report;
    zR_ScriptHub* pHub = GetInstance();
    report.SetString("module", pHub ? pHub->m_sBreakModule : std::string());
    report.Set("line", new zR_DataLong(pInfo->currentline));
    AddCallStack(L, 0, report);
    SendReport(report);
}

