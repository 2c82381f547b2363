#include "script/lua_budget.h"

#include <lua.hpp>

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
    m_nInstructionLimit = nInstructions;
    m_nLeft = nInstructions;
    m_nByteLimit = nBytes;
    m_nDepth = 0;
    m_overrun = EOverrun::None;
    m_bRefused = false;
    // Lua's own count is exact: every block it holds came through the allocator.
    m_nHeld = static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 +
              static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    lua_setallocf(L, &Allocate, this);
    lua_sethook(L, &CountHook, LUA_MASKCOUNT, kHookStep);
}

void zR_LuaBudget::Enter()
{
    if (m_nDepth++ == 0)
        m_nLeft = m_nInstructionLimit;
}

bool zR_LuaBudget::Leave()
{
    return m_nDepth > 0 && --m_nDepth == 0;
}

void zR_LuaBudget::CountHook(lua_State* L, lua_Debug*)
{
    void* pUser = nullptr;
    if (lua_getallocf(L, &pUser) != &Allocate)
        return;
    auto* pBudget = static_cast<zR_LuaBudget*>(pUser);
    pBudget->m_nLeft -= kHookStep;
    if (pBudget->m_nLeft < 0 && pBudget->m_overrun == EOverrun::None)
        pBudget->m_overrun = EOverrun::Instructions;
    if (pBudget->m_overrun == EOverrun::None)
        return;
    // From here on every instruction of this thread raises again, so a
    // script that catches the error cannot carry on; threads it makes now
    // take the hook over.
    lua_sethook(L, lua_gethook(L), lua_gethookmask(L) | LUA_MASKCOUNT, 1);
    luaL_error(L, "script budget spent");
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
        if (m_overrun == EOverrun::None)
            m_overrun = EOverrun::Memory;
        return;
    }
    m_bRefused = true;
    m_pRefusedBlock = pBlock;
    m_nRefusedOld = nOld;
    m_nRefusedNew = nNew;
}
