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

// Lua gives 0 for a missing or unusable value without raising an error, so CreateEmitter("a")
// places its emitter at 0, 0. A negative index counts from the stack top, which is how Animate
// reads each list value.
float NumberArg(lua_State* L, int nIndex)
{
    return static_cast<float>(lua_tonumber(L, nIndex));
}

// The exact integer of a number argument; a number that is not integral
// counts as 0.
long long IndexArg(lua_State* L, int nIndex)
{
    // The flag tells a real 0 from a failed conversion: 3.0 gives 3, while 2.5 fails and gives 0,
    // which as a property index is Prop_PosX.
    int nIsInteger = 0;
    const lua_Integer nValue = lua_tointegerx(L, nIndex, &nIsInteger);
    return nIsInteger ? static_cast<long long>(nValue) : 0;
}

void PushPoint(lua_State* L, float fX, float fY)
{
    // Leaves exactly one new table on the stack top. Each field's value is pushed above the table,
    // which is why the table stands at -2 when lua_setfield stores the value and pops it.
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
    // The registry value is pushed only for the comparison and popped again, so the caller's
    // arguments keep their positions. lua_rawequal compares identity and ignores any __eq
    // metamethod.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &g_cParticleSelfKey);
    const bool bGenuine = pData && lua_rawequal(L, -1, lua_upvalueindex(1));
    lua_pop(L, 1);
    // luaL_error does not return, so nothing below runs with a foreign upvalue. The natives call
    // Self before they build any C++ object, because such an exit may skip destructors.
    if (!bGenuine)
        luaL_error(L, "a particle function was called without its particle system");
    // The userdata holds a pointer to the player, not the player itself, hence the double
    // indirection.
    return *static_cast<zR_PartSysImpl_Complex**>(pData);
}

int zR_PartSysImpl_Complex::CreateEmitter(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    std::string sName;
    // lua_tostring answers null for other types, and a std::string must not be assigned null. A
    // number is accepted as a name through its text, so 5 looks for a kind called "5".
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER)
        sName = lua_tostring(L, 1);
    const float fX = NumberArg(L, 2);
    const float fY = NumberArg(L, 3);
    // All arguments are copied out before the stack is cleared; the text behind lua_tostring is
    // only sure to live while its value is on the stack.
    lua_settop(L, 0);
    // With no definitions even the fallback index 0 would point outside m_vDefinitions, so nothing
    // is created.
    if (!pSelf || pSelf->m_vDefinitions.empty())
        return 0;
    // At the limit the request is dropped and the script carries on without an error.
    if (pSelf->m_vInstances.size() >= static_cast<std::size_t>(zR_ParticleLimits::kMaxEmitters)) {
        WarnParticleLimit(pSelf->m_bWarnedEmitters, pSelf->m_pOwner ? pSelf->m_pOwner->GetName() : std::string(),
                          zR_ParticleLimits::kMaxEmitters, "emitters");
        return 0;
    }
    SInstance instance;
    // The first definition with the name wins. With kinds "smoke" and "spark", "spark" gives index
    // 1, while an unknown "fire" leaves the default 0 and so makes a "smoke" emitter.
    for (std::size_t i = 0; i < pSelf->m_vDefinitions.size(); ++i) {
        if (pSelf->m_vDefinitions[i].sName == sName) {
            instance.nDefinition = static_cast<int>(i);
            break;
        }
    }
    instance.fX = fX;
    instance.fY = fY;
    // Inside a particle's script the point is relative to the particle's position properties: an x
    // of 5 from a particle whose Prop_PosX is 10 gives 15. The particle's fOriginX and fOriginY
    // are not added.
    if (const SParticle* pParticle = pSelf->m_pCurrentParticle) {
        instance.fX += pParticle->afProperty[Prop_PosX];
        instance.fY += pParticle->afProperty[Prop_PosY];
    }
    // Growing the vector can move all instances. Code that runs a script while working on an
    // instance must hold its index, as m_nCurrentInstance does, and not a reference.
    pSelf->m_vInstances.push_back(instance);
    return 0;
}

int zR_PartSysImpl_Complex::CreateParticles(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    const float fCount = NumberArg(L, 1);
    lua_settop(L, 0);
    // The count is passed on as a float, so its fraction reaches Births.
    if (pSelf && !pSelf->m_vDefinitions.empty())
        pSelf->Births(fCount);
    return 0;
}

int zR_PartSysImpl_Complex::DieAfter(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    const float fSeconds = NumberArg(L, 1);
    lua_settop(L, 0);
    // The value replaces the earlier lifetime instead of adding to it, so the last call in a
    // script decides. Without a current particle it is discarded.
    if (pSelf && pSelf->m_pCurrentParticle)
        pSelf->m_pCurrentParticle->fLifetime = fSeconds;
    return 0;
}

// Needs no player state, so unlike the other natives it does not call Self.
int zR_PartSysImpl_Complex::Random(lua_State* L)
{
    const float a = NumberArg(L, 1);
    const float b = NumberArg(L, 2);
    lua_settop(L, 0);
    // The remainder is at most 9999, which keeps the answer short of b. With a = 2 and b = 4, a
    // remainder of 5000 gives 2 + 5000 * 2 / 10000 = 3. If b is below a, the range runs downwards.
    const float r = static_cast<float>(zR_ParticleRandom::Next() % 10000);
    lua_pushnumber(L, FloatToLuaNumber(a + r * (b - a) / 10000.0f));
    return 1;
}

int zR_PartSysImpl_Complex::Animate(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    SAnimation animation;
    // Clamping happens before the narrowing to int, so a huge index cannot wrap round to a valid
    // property. Both ends lie outside the valid 0 to 9: 50 becomes 10 and -7 becomes -1.
    animation.nProperty = static_cast<int>(std::max(-1LL, std::min<long long>(IndexArg(L, 1), Prop_Count)));
    if (lua_istable(L, 2)) {
        // Reads the list from 1 up to the first value that is not of number type; a numeric string
        // such as "5" ends it too. At most 2048 values are kept, that is 1024 pairs. The value is
        // popped before the loop can end, so the stack stays balanced.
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
    // Each call appends, so one particle can carry several animations, even for the same property,
    // in the order of the calls.
    if (pSelf && pSelf->m_pCurrentParticle)
        pSelf->m_pCurrentParticle->vAnimations.push_back(std::move(animation));
    return 0;
}

int zR_PartSysImpl_Complex::DeleteMe(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    lua_settop(L, 0);
    // The instance is only marked. Erasing it here would shift the instances behind it while
    // m_nCurrentInstance still refers to a place in the vector. An index of -1 means that no
    // emitter is current.
    if (pSelf && pSelf->m_nCurrentInstance >= 0 &&
        static_cast<std::size_t>(pSelf->m_nCurrentInstance) < pSelf->m_vInstances.size())
        pSelf->m_vInstances[static_cast<std::size_t>(pSelf->m_nCurrentInstance)].bRemove = true;
    return 0;
}

int zR_PartSysImpl_Complex::ObjGet(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    lua_settop(L, 0);
    // Without an owner the table stays empty, and the script gets the conversion of an empty table
    // instead of an error.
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
    // GetMaskObject answers null once the mask object has been destroyed, so a player that
    // outlives its mask passes null here and not a stale pointer.
    SampleMaskObjectPoint(pSelf ? pSelf->GetMaskObject() : nullptr, fX, fY);
    PushPoint(L, fX, fY);
    return 1;
}

int zR_PartSysImpl_Complex::SetProperty(lua_State* L)
{
    zR_PartSysImpl_Complex* pSelf = Self(L);
    // The type is tested exactly, without Lua's conversions: the number 3 selects a built-in
    // property, but the string "3" is a custom name. Type, index and name must be read before the
    // stack is cleared.
    const int nType = lua_type(L, 1);
    const long long nIndex = nType == LUA_TNUMBER ? IndexArg(L, 1) : 0;
    const std::string sName = nType == LUA_TSTRING ? lua_tostring(L, 1) : "";
    const float fValue = NumberArg(L, 2);
    lua_settop(L, 0);
    SParticle* pParticle = pSelf ? pSelf->m_pCurrentParticle : nullptr;
    if (!pParticle)
        return 0;
    // Numbers go to the fixed properties through SetField and strings to the particle's own
    // mCustom map, so the two can never collide. An argument of another type changes nothing.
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
    // A number is pushed on every path, so a script can calculate with the answer even when there
    // is no particle or the argument has another type.
    float fValue = 0.0f;
    if (const SParticle* pParticle = pSelf ? pSelf->m_pCurrentParticle : nullptr) {
        if (nType == LUA_TNUMBER) {
            fValue = GetField(*pParticle, nIndex);
        } else if (nType == LUA_TSTRING) {
            // Looks the name up with find, so reading an unknown name does not add an entry to the
            // map.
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
    // Only sets the flag; the object's position is not read here. None of the natives clears the
    // flag again.
    if (pSelf && pSelf->m_pCurrentParticle)
        pSelf->m_pCurrentParticle->bIndependent = true;
    return 0;
}

// What each state registers, with its doc; the script reference is made from
// this table and refuses a native without one. The natives that act on "the
// current particle" do nothing (GetProperty answers 0) in the system's, an
// emitter's or a diepart script.
const std::vector<zR_PartSysImpl_Complex::SScriptFunction>& zR_PartSysImpl_Complex::GetScriptFunctions()
{
    // Built on the first call and shared by all players. Each doc is split by "|": the
    // description, then the arguments in the order the native reads them, then the result after
    // "->".
    static const std::vector<SScriptFunction> s_vFunctions = {
        {"CreateEmitter", &zR_PartSysImpl_Complex::CreateEmitter,
         "Adds an emitter of a kind at a point relative to the system (and to the current particle's position, in a "
         "particle's script); its process script runs from this frame on.|name: string or number, the kind: the name "
         "of an element under `<emit>`; the first kind when no kind has it|x: number, horizontal position|y: number, "
         "vertical position|-> nothing"},
        {"CreateParticles", &zR_PartSysImpl_Complex::CreateParticles,
         "Gives birth to particles from the emitter whose process script runs; each runs its bornpart script at "
         "once. A fraction carries over to the emitter's next call.|count: number, how many; 2.5 makes two now and "
         "keeps a half|-> nothing"},
        {"DieAfter", &zR_PartSysImpl_Complex::DieAfter,
         "Sets the current particle's lifetime; a particle born without one dies at its next update.|seconds: "
         "number, how long it lives from its birth|-> nothing"},
        {"Random", &zR_PartSysImpl_Complex::Random,
         "A random number from one number towards another.|a: number, where the range starts|b: number, where it "
         "ends; the answer never reaches it|-> number, a plus a random number of ten-thousandths of the way to b"},
        {"Animate", &zR_PartSysImpl_Complex::Animate,
         "Moves a property of the current particle along keys over its life, from its next update on.|property: "
         "integer, one of the zr_ property globals|keys: list, numbers in pairs: a percent of the particle's life, "
         "then the property's value at that percent|-> nothing"},
        {"DeleteMe", &zR_PartSysImpl_Complex::DeleteMe,
         "Removes the emitter whose process script runs, once that script has ended.|-> nothing"},
        {"ObjGet", &zR_PartSysImpl_Complex::ObjGet,
         "The properties of the system's object: its name, position, scale and the rest.|-> table, the properties "
         "by name, as zr.obj.Get gives them, without the object's event scripts"},
        {"GetPosFromMask", &zR_PartSysImpl_Complex::GetPosFromMask,
         "A random solid point of the system's mask object, placed by that object's position, scale and "
         "rotation.|-> table, the point as x and y; 0 and 0 without a mask object or without its picture"},
        {"SetProperty", &zR_PartSysImpl_Complex::SetProperty,
         "Sets a property of the current particle.|property: integer or string, a zr_ property global, or a name "
         "of the script's own|value: number, the value; alpha and the colours are kept within 0 to 1|-> nothing"},
        {"GetProperty", &zR_PartSysImpl_Complex::GetProperty,
         "A property of the current particle.|property: integer or string, a zr_ property global, or a name given "
         "to SetProperty|-> number, its value; 0 for zr_pos_z and for a name never set on this particle"},
        {"SetIndependent", &zR_PartSysImpl_Complex::SetIndependent,
         "Makes the particle being born independent: the system object's position at its birth is added to its "
         "origin.|-> nothing"},
    };
    return s_vFunctions;
}

// The property indices first, in the order of EProperty: the state sets
// them from these names.
const std::vector<zR_PartSysImpl_Complex::SScriptGlobal>& zR_PartSysImpl_Complex::GetScriptGlobals()
{
    // The place of a property entry is its value: zr_scale_x stands fourth and so means 3, the
    // same as Prop_ScaleX. A new global that is not a property belongs after zr_color_b, or the
    // later indices shift.
    static const std::vector<SScriptGlobal> s_vGlobals = {
        {"zr_pos_x", "integer", "the property of the particle's horizontal position, relative to its origin"},
        {"zr_pos_y", "integer", "the property of its vertical position, relative to its origin"},
        {"zr_pos_z", "integer", "kept for older effects: setting it does nothing, reading it gives 0"},
        {"zr_scale_x", "integer", "the property of its horizontal scale, 1 at birth"},
        {"zr_scale_y", "integer", "the property of its vertical scale, 1 at birth"},
        {"zr_angle", "integer", "the property of its rotation, in radians"},
        {"zr_alpha", "integer", "the property of its opacity, 0 to 1, 1 at birth"},
        {"zr_color_r", "integer", "the property of its red factor, 0 to 1, 1 at birth"},
        {"zr_color_g", "integer", "the property of its green factor, 0 to 1, 1 at birth"},
        {"zr_color_b", "integer", "the property of its blue factor, 0 to 1, 1 at birth"},
        {"ps_state", "integer", "the system script's state: 0 when the system starts; the whole number a script "
                                "leaves in it is there the next frame"},
        {"ps_dt", "number", "the frame's time step, in seconds"},
        {"pointer", "value", "names the system; no function takes it"},
    };
    return s_vGlobals;
}
