#include "script/lua_budget.h"

#include <lua.hpp>

namespace {

std::atomic<lua_Hook> g_pfnCountHook{&zR_LuaBudget::CountHook};

} // namespace

void zR_LuaBudget::Attach(lua_State* L, long long nInstructions, std::size_t nBytes)
{
    void* pBaseUser = nullptr;
    lua_Alloc pBase = lua_getallocf(L, &pBaseUser);
    if (pBase == &Allocate) {
        const auto* pOther = static_cast<const zR_LuaBudget*>(pBaseUser);
        pBase = pOther->m_pBase;
        pBaseUser = pOther->m_pBaseUser;
    }
    m_pBase = pBase;
    m_pBaseUser = pBaseUser;
    m_pMain = L;
    m_nInstructionLimit = nInstructions;
    m_nLeft = nInstructions;
    m_nByteLimit = nBytes;
    m_nDepth = 0;
    m_overrun = EOverrun::None;
    m_bRefused = false;
    m_nArmedStep.store(0);
    m_nResumed.store(0);
    // Lua's own count is exact: every block it holds came through the allocator.
    m_nHeld = static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 +
              static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, &Allocate, this);
    lua_sethook(L, nullptr, 0, 0);
}

zR_LuaBudget* zR_LuaBudget::Of(lua_State* L)
{
    void* pUser = nullptr;
    return lua_getallocf(L, &pUser) == &Allocate ? static_cast<zR_LuaBudget*>(pUser) : nullptr;
}

void zR_LuaBudget::SetCountHook(void (*pfnHook)(lua_State*, lua_Debug*))
{
    g_pfnCountHook.store(pfnHook ? pfnHook : &CountHook);
}

void zR_LuaBudget::Enter()
{
    if (m_nDepth++ != 0)
        return;
    m_nLeft = m_nInstructionLimit;
    if (m_nInstructionLimit > 0)
        m_watch = zR_CallWatch::Begin(&OnLate, this);
}

bool zR_LuaBudget::Leave()
{
    if (m_nDepth <= 0 || --m_nDepth != 0)
        return false;
    // Once the watch lets go no late signal arms the threads again, so the
    // hook comes off for good. A call counted from its start leaves it on:
    // so will the next be, and the count runs on across calls.
    zR_CallWatch::End(m_watch);
    const bool bLateAtOnce = m_watch.bLateAtOnce;
    m_watch = zR_CallWatch::SToken();
    if (m_nArmedStep.load() != 0 && m_overrun == EOverrun::None && !bLateAtOnce)
        Disarm();
    return true;
}

void zR_LuaBudget::OnLate(void* pUser)
{
    static_cast<zR_LuaBudget*>(pUser)->Arm();
}

void zR_LuaBudget::Arm()
{
    // Past a limit the threads raise at every instruction; that stays.
    ArmThreads(m_nArmedStep.load() == 1 ? 1 : kHookStep);
}

namespace {

// A thread that has the hook already keeps its count.
void HookThread(lua_State* L, lua_Hook pfnHook, int nStep)
{
    if (lua_gethook(L) != pfnHook || lua_gethookmask(L) != LUA_MASKCOUNT || lua_gethookcount(L) != nStep)
        lua_sethook(L, pfnHook, LUA_MASKCOUNT, nStep);
}

} // namespace

void zR_LuaBudget::ArmThreads(int nStep)
{
    m_nArmedStep.store(nStep);
    const lua_Hook pfnHook = g_pfnCountHook.load();
    if (m_pMain)
        HookThread(m_pMain, pfnHook, nStep);
    const int nResumed = m_nResumed.load();
    for (int i = 0; i < nResumed; ++i) {
        if (lua_State* pThread = m_apResumed[i].load())
            HookThread(pThread, pfnHook, nStep);
    }
}

void zR_LuaBudget::Disarm()
{
    m_nArmedStep.store(0);
    if (m_pMain)
        lua_sethook(m_pMain, nullptr, 0, 0);
    const int nResumed = m_nResumed.load();
    for (int i = 0; i < nResumed; ++i) {
        if (lua_State* pThread = m_apResumed[i].load())
            lua_sethook(pThread, nullptr, 0, 0);
    }
}

void zR_LuaBudget::MatchHook(lua_State* pThread)
{
    // Off first, then on when armed: a late signal between the two arms the
    // thread itself (it is listed by now), and one during the first finds
    // the step set when this looks.
    lua_sethook(pThread, nullptr, 0, 0);
    if (const int nStep = m_nArmedStep.load())
        HookThread(pThread, g_pfnCountHook.load(), nStep);
}

void zR_LuaBudget::CutOff(lua_State* L)
{
    // From here on every instruction raises again, so a script that catches
    // the error cannot carry on; threads it makes now take the hook over.
    ArmThreads(1);
    lua_sethook(L, g_pfnCountHook.load(), LUA_MASKCOUNT, 1);
    luaL_error(L, "script budget spent");
}

void zR_LuaBudget::CountHook(lua_State* L, lua_Debug*)
{
    zR_LuaBudget* pBudget = Of(L);
    if (!pBudget)
        return;
    pBudget->m_nLeft -= kHookStep;
    if (pBudget->m_nLeft < 0 && pBudget->m_overrun == EOverrun::None && pBudget->m_nInstructionLimit > 0)
        pBudget->m_overrun = EOverrun::Instructions;
    if (pBudget->m_overrun != EOverrun::None)
        pBudget->CutOff(L);
}

void zR_LuaBudget::Spend(lua_State* L, long long nSteps, EOverrun overrun)
{
    if (m_nInstructionLimit <= 0)
        return;
    m_nLeft = nSteps > m_nLeft ? -1 : m_nLeft - nSteps;
    if (m_nLeft < 0 && m_overrun == EOverrun::None)
        m_overrun = overrun;
    if (m_overrun != EOverrun::None)
        CutOff(L);
}

void* zR_LuaBudget::Allocate(void* pUser, void* pBlock, std::size_t nOld, std::size_t nNew)
{
    auto* pBudget = static_cast<zR_LuaBudget*>(pUser);
    // Without a block the old size is the kind of object asked for.
    const std::size_t nHad = pBlock ? nOld : 0;
    const std::size_t nRoom = pBudget->m_nHeld < pBudget->m_nByteLimit ? pBudget->m_nByteLimit - pBudget->m_nHeld : 0;
    if (nNew > nHad && nNew - nHad > nRoom) {
        pBudget->Refuse(pBlock, nOld, nNew);
        return nullptr;
    }
    void* pNew = pBudget->m_pBase(pBudget->m_pBaseUser, pBlock, nOld, nNew);
    if (!pNew && nNew > 0) {
        if (nNew > nHad)
            pBudget->Refuse(pBlock, nOld, nNew);
        return nullptr;
    }
    pBudget->m_nHeld = (pBudget->m_nHeld > nHad ? pBudget->m_nHeld - nHad : 0) + nNew;
    if (nNew > nHad)
        pBudget->m_bRefused = false;
    return pNew;
}

void zR_LuaBudget::Refuse(const void* pBlock, std::size_t nOld, std::size_t nNew)
{
    if (m_bRefused && pBlock == m_pRefusedBlock && nOld == m_nRefusedOld && nNew == m_nRefusedNew) {
        m_bRefused = false;
        if (m_overrun == EOverrun::None) {
            m_overrun = EOverrun::Memory;
            // The memory error may be caught: the next instruction raises again.
            ArmThreads(1);
        }
        return;
    }
    m_bRefused = true;
    m_pRefusedBlock = pBlock;
    m_nRefusedOld = nOld;
    m_nRefusedNew = nNew;
}
