// The native functions of the script-driven particle player. Each finds its
// player through its upvalue; arguments are positional and a number argument
// that Lua cannot convert counts as 0.
#include <cmath>

#include <lua.hpp>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/particle_limits.h"
#include "anim/particles/particle_random.h"
#include "anim/particles/particle_system.h"
#include "core/data/data_table.h"
#include "script/script_hub.h"
#include "script/script_values.h"

namespace {

float NumberArg(lua_State* L, int nIndex)
{
    return static_cast<float>(lua_tonumber(L, nIndex));
}

// The exact integer of a number argument; a number that is not integral
// counts as 0.
long long IndexArg(lua_State* L, int nIndex)
{
    int nIsInteger = 0;
    const lua_Integer nValue = lua_tointegerx(L, nIndex, &nIsInteger);
    return nIsInteger ? static_cast<long long>(nValue) : 0;
}

void PushPoint(lua_State* L, float fX, float fY)
{
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, FloatToLuaNumber(fX));
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, FloatToLuaNumber(fY));
    lua_setfield(L, -2, "y");
}

} // namespace

// The registry key of the genuine upvalue, shared with the player's set-up.
extern const char g_cParticleSelfKey;

zR_PartSysImpl_Complex* zR_PartSysImpl_Complex::Self(lua_State* L)
{
    // A script can swap the upvalue (debug.setupvalue) or give any userdata
    // this metatable (debug.setmetatable): only the registry's own userdata
    // names the player.
    void* pData = luaL_testudata(L, lua_upvalueindex(1), kSelfTypeName);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &g_cParticleSelfKey);
    const bool bGenuine = pData && lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_pop(L, 1);
    if (!bGenuine)
        luaL_error(L, "a particle function was called without its particle system");
    return *static_cast<zR_PartSysImpl_Complex**>(pData);
}

int zR_PartSysImpl_Complex::CreateEmitter(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    std::string sName;
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        sName = lua_tostring(L, 1);
    const float fX = NumberArg(L, 2);
    const float fY = NumberArg(L, 3);
    lua_settop(L, 0);
    if (!pSelf || pSelf->m_vDefinitions.empty())
        return 0;
    if (pSelf->m_vInstances.size() >= static_cast<std::size_t>(zR_ParticleLimits::kMaxEmitters)) {
        WarnParticleLimit(pSelf->m_bWarnedEmitters, pSelf->m_pOwner ? pSelf->m_pOwner->GetName() : std::string(),
                          zR_ParticleLimits::kMaxEmitters, "emitters");
        return 0;
    }
    SInstance instance;
    for (std::size_t i = 0; i < pSelf->m_vDefinitions.size(); ++i) {
        if (pSelf->m_vDefinitions[i].sName == sName) {
            instance.nDefinition = static_cast<int>(i);
            break;
        }
    }
    instance.fX = fX;
    instance.fY = fY;
    if (const SParticle* pParticle = pSelf->m_pCurrentParticle) {
        instance.fX += pParticle->afProperty[Prop_PosX];
        instance.fY += pParticle->afProperty[Prop_PosY];
    }
    pSelf->m_vInstances.push_back(instance);
    return 0;
}

int zR_PartSysImpl_Complex::CreateParticles(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    const float fCount = NumberArg(L, 1);
    lua_settop(L, 0);
    if (pSelf && !pSelf->m_vDefinitions.empty())
        pSelf->Births(fCount);
    return 0;
}

int zR_PartSysImpl_Complex::DieAfter(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    const float fSeconds = NumberArg(L, 1);
    lua_settop(L, 0);
    if (pSelf && pSelf->m_pCurrentParticle)
        pSelf->m_pCurrentParticle->fLifetime = fSeconds;
    return 0;
}

int zR_PartSysImpl_Complex::Random(lua_State* L)
{
    const float a = NumberArg(L, 1);
    const float b = NumberArg(L, 2);
    lua_settop(L, 0);
    const float r = static_cast<float>(zR_ParticleRandom::Next() % 10000);
    lua_pushnumber(L, FloatToLuaNumber(a + r * (b - a) / 10000.0f));
    return 1;
}

int zR_PartSysImpl_Complex::Animate(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    SAnimation animation;
    animation.nProperty = static_cast<int>(std::max(-1LL, std::min<long long>(IndexArg(L, 1), Prop_Count)));
    if (lua_istable(L, 2)) {
        for (lua_Integer i = 1;; ++i) {
            lua_rawgeti(L, 2, i);
            const bool bNumber = lua_type(L, -1) == LUA_TNUMBER;
            if (bNumber)
                animation.vKeys.push_back(NumberArg(L, -1));
            lua_pop(L, 1);
            if (!bNumber || animation.vKeys.size() >= 2 * 1024)
                break;
        }
    }
    lua_settop(L, 0);
    if (pSelf && pSelf->m_pCurrentParticle)
        pSelf->m_pCurrentParticle->vAnimations.push_back(std::move(animation));
    return 0;
}

int zR_PartSysImpl_Complex::DeleteMe(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    lua_settop(L, 0);
    if (pSelf && pSelf->m_nCurrentInstance >= 0 &&
        static_cast<std::size_t>(pSelf->m_nCurrentInstance) < pSelf->m_vInstances.size())
        pSelf->m_vInstances[static_cast<std::size_t>(pSelf->m_nCurrentInstance)].bRemove = true;
    return 0;
}

int zR_PartSysImpl_Complex::ObjGet(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    lua_settop(L, 0);
    zR_DataTable properties;
    if (pSelf && pSelf->m_pOwner)
        pSelf->m_pOwner->Save(properties, true);
    // Script functions of the main state become nil here: their references
    // mean nothing in this state.
    zR_ScriptHub::PushData(&properties, L);
    return 1;
}

int zR_PartSysImpl_Complex::GetPosFromMask(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    lua_settop(L, 0);
    float fX = 0.0f;
    float fY = 0.0f;
    SampleMaskObjectPoint(pSelf ? pSelf->GetMaskObject() : nullptr, fX, fY);
    PushPoint(L, fX, fY);
    return 1;
}

int zR_PartSysImpl_Complex::SetProperty(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    const int nType = lua_type(L, 1);
    const long long nIndex = nType == LUA_TNUMBER ? IndexArg(L, 1) : 0;
    const std::string sName = nType == LUA_TSTRING ? lua_tostring(L, 1) : "";
    const float fValue = NumberArg(L, 2);
    lua_settop(L, 0);
    SParticle* pParticle = pSelf ? pSelf->m_pCurrentParticle : nullptr;
    if (!pParticle)
        return 0;
    if (nType == LUA_TNUMBER)
        SetField(*pParticle, nIndex, fValue);
    else if (nType == LUA_TSTRING)
        pParticle->mCustom[sName] = fValue;
    return 0;
}

int zR_PartSysImpl_Complex::GetProperty(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    const int nType = lua_type(L, 1);
    const long long nIndex = nType == LUA_TNUMBER ? IndexArg(L, 1) : 0;
    const std::string sName = nType == LUA_TSTRING ? lua_tostring(L, 1) : "";
    lua_settop(L, 0);
    float fValue = 0.0f;
    if (const SParticle* pParticle = pSelf ? pSelf->m_pCurrentParticle : nullptr) {
        if (nType == LUA_TNUMBER) {
            fValue = GetField(*pParticle, nIndex);
        } else if (nType == LUA_TSTRING) {
            const auto it = pParticle->mCustom.find(sName);
            fValue = it == pParticle->mCustom.end() ? 0.0f : it->second;
        }
    }
    lua_pushnumber(L, FloatToLuaNumber(fValue));
    return 1;
}

int zR_PartSysImpl_Complex::SetIndependent(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    lua_settop(L, 0);
    if (pSelf && pSelf->m_pCurrentParticle)
        pSelf->m_pCurrentParticle->bIndependent = true;
    return 0;
}
