/*
 * Plays particle systems whose emitters and particles are steered by Lua scripts held in XML.
 * Loading turns the XML into definitions with script texts; each start opens a fresh Lua state
 * under an instruction and memory budget, and each text is compiled on first use into a registry
 * slot. A frame runs the system script, then the emitters' scripts, then ages, animates and
 * scripts the particles; drawing sends them out as one batch. A script overrun or a failed setup
 * closes the state in the middle of that path, so code that has run a script must test m_pState
 * again before it goes on.
 */
#include "anim/particles/part_sys_complex.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <lua.hpp>

#include "anim/particles/particle_limits.h"
#include "anim/particles/particle_quad.h"
#include "anim/particles/particle_system.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "script/lua_libraries.h"
#include "script/script_errors.h"
#include "scene/render/render.h"
#include "scene/render/vertex_list.h"

namespace {

// An absent element and one without text both give an empty string, which RunScript later takes as
// "no script here".
std::string ElementText(const tinyxml2::XMLElement* pParent, const char* szName)
{
    const tinyxml2::XMLElement* pElement = pParent->FirstChildElement(szName);
    const char* szText = pElement ? pElement->GetText() : nullptr;
    return szText ? szText : std::string();
}

// " Blend: %d" in the document's first node, else 0.
int ReadBlendComment(const tinyxml2::XMLDocument* pDocument)
{
    // Only the very first node counts: a document that opens with an XML declaration has that as
    // its first node, so a comment after it is not looked at and the mode stays 0.
    const tinyxml2::XMLNode* pFirst = pDocument ? pDocument->FirstChild() : nullptr;
    const tinyxml2::XMLComment* pComment = pFirst ? pFirst->ToComment() : nullptr;
    int nBlend = 0;
    // The leading space in the format matches any run of blanks, even none, so "Blend: 3" and "
    // Blend: 3 " both give 3.
    if (!pComment || !pComment->Value() || std::sscanf(pComment->Value(), " Blend: %d", &nBlend) != 1)
        return 0;
    return nBlend;
}

} // namespace

// The registry key of the one genuine upvalue of a state's natives.
extern const char g_cParticleSelfKey;
// Only the address serves as key; the value is not read. The extern declaration above gives the
// constant external linkage, which a const at namespace scope would otherwise lack.
const char g_cParticleSelfKey = 0;

namespace {

lua_State* NewState()
{
    return luaL_newstate();
}

// Shared by every player and read in Start, so a change reaches a player only at its next start.
// As the constructor already starts, set both before a player is made if its first state is to
// follow them.
zR_PartSysImpl_Complex::StateMaker g_stateMaker = &NewState;
zR_PartSysImpl_Complex::SScriptLimits g_scriptLimits;

// Keeps the compiled chunk at 1 in the registry. Under protection: the
// registry may have to grow, and the state may be out of memory.
int RefChunk(lua_State* L)
{
    // Argument 1 is the compiled chunk, argument 2 the address of the slot that takes the
    // reference. The settop drops the address so that the chunk is on top, where luaL_ref takes
    // it.
    int* pRef = static_cast<int*>(lua_touserdata(L, 2));
    lua_settop(L, 1);
    *pRef = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

// The text of the error at 1; a number error becomes a new string, which
// may meet a full state.
int CopyErrorText(lua_State* L)
{
    *static_cast<std::string*>(lua_touserdata(L, 2)) = ErrorText(L, 1);
    return 0;
}

// Pops the error at the top and answers its text.
std::string PopErrorText(lua_State* L)
{
    // The error is moved above the copy function to become its argument 1, and the address of
    // sError follows as argument 2. If the copy itself fails, the pcall leaves a new error in
    // place of the old, and that one is read and popped. Either way the stack ends one value lower
    // than it began.
    std::string sError;
    lua_pushcfunction(L, &CopyErrorText);
    lua_insert(L, -2);
    lua_pushlightuserdata(L, &sError);
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
        sError = ErrorText(L, -1);
        lua_pop(L, 1);
    }
    return sError;
}

// The script elements of an emitter kind, in the order of EScript, and when
// each runs (the script reference prints them).
const struct {
    // The name serves three times: as the XML tag LoadXml reads, in the error line of
    // ReportScriptError and in the script reference. The order of the rows must match the texts in
    // ScriptText, since both are indexed by EScript.
    const char* szName;
    const char* szDoc;
} kEmitterScripts[] = {
    {"bornpart", "runs for each particle as it is born, before it joins the others; DieAfter, Animate, SetProperty, "
                 "GetProperty and SetIndependent act on that particle"},
    {"diepart", "runs when a particle's life is over, before it goes; no particle is current"},
    {"process", "runs once a frame for each emitter of the kind, after the system script; CreateParticles and "
                "DeleteMe act on that emitter"},
    {"processpart", "runs once a frame for each living particle of the kind, after its animations moved it; the "
                    "particle functions act on that particle"},
};

} // namespace

// Null brings back the default maker.
void zR_PartSysImpl_Complex::SetStateMaker(StateMaker maker)
{
    g_stateMaker = maker ? maker : &NewState;
}

void zR_PartSysImpl_Complex::SetScriptLimits(const SScriptLimits& limits)
{
    g_scriptLimits = limits;
}

const char* const zR_PartSysImpl_Complex::kSelfTypeName = "zR_PartSysImpl_Complex";

zR_PartSysImpl_Complex::zR_PartSysImpl_Complex()
{
    Start();
}

// Closes the state directly, because Stop does nothing on a player that was already stopped
// without clearing.
zR_PartSysImpl_Complex::~zR_PartSysImpl_Complex()
{
    CloseState();
}

// There is no binary form: the reader is left untouched and the answer is false.
bool zR_PartSysImpl_Complex::LoadBinary(zR_ByteReader* /*pReader*/)
{
    return false;
}

void zR_PartSysImpl_Complex::LoadXml(const tinyxml2::XMLElement* pRoot)
{
    if (!pRoot)
        return;
    m_nBlendMode = ReadBlendComment(pRoot->GetDocument());
    if (m_pOwner)
        m_pOwner->GetDrawStateRef().m_nBlendMode = m_nBlendMode;
    bool bFull = false;
    for (const tinyxml2::XMLElement* pEmit = pRoot->FirstChildElement("emit"); pEmit && !bFull;
         pEmit = pEmit->NextSiblingElement("emit")) {
        for (const tinyxml2::XMLElement* pKind = pEmit->FirstChildElement(); pKind;
             pKind = pKind->NextSiblingElement()) {
            // The break leaves only the inner loop; bFull ends the outer one too, so the limit is
            // logged once for the load.
            if (m_vDefinitions.size() >= static_cast<std::size_t>(zR_ParticleLimits::kMaxDefinitionEmitters)) {
                LogDefinitionLimit(LimitName(), zR_ParticleLimits::kMaxDefinitionEmitters, "emitters");
                bFull = true;
                break;
            }
            SDefinition definition;
            definition.sName = pKind->Name();
            const char* szRes = pKind->Attribute("res");
            definition.sRes = szRes ? szRes : "";
            for (int i = 0; i < Script_Count; ++i)
                ScriptText(definition, static_cast<EScript>(i)) = ElementText(pKind, kEmitterScripts[i].szName);
            m_vDefinitions.push_back(std::move(definition));
        }
    }
    m_sSystemScript = ElementText(pRoot, "process");
    // Texts and their places changed: compile again on first use.
    for (int& nRef : m_vScriptRefs) {
        // References of 0 and up are real registry entries; LUA_NOREF and LUA_REFNIL are negative.
        // Without the unref the old chunks would stay in the registry for as long as the state
        // lives.
        if (m_pState && nRef >= 0)
            luaL_unref(m_pState, LUA_REGISTRYINDEX, nRef);
    }
    // Each definition has Script_Count slots in a row and the system script has the one after
    // them. With two kinds and four scripts each, slots 0-3 and 4-7 belong to the kinds and 8 to
    // the system script; the "process" script of the second kind is 1 * 4 + 2 = 6.
    m_vScriptRefs.assign(m_vDefinitions.size() * Script_Count + 1, LUA_NOREF);
    m_vScriptReported.assign(m_vScriptRefs.size(), false);
}

// An image that is not a zR_Texture becomes null through the cast, as does every picture when
// there is no hub. Draw then shows nothing if it is the first definition's.
void zR_PartSysImpl_Complex::LoadResources()
{
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    for (SDefinition& definition : m_vDefinitions) {
        definition.pTexture =
            pHub ? std::dynamic_pointer_cast<zR_Texture>(pHub->GetImageTexture(definition.sRes)) : nullptr;
    }
}

void zR_PartSysImpl_Complex::ReleaseResources()
{
    for (SDefinition& definition : m_vDefinitions)
        definition.pTexture.reset();
}

// Does nothing while playing. A failure leaves the player stopped and without a state, and Update
// then returns at once. The first call comes from the constructor, before there are definitions,
// so the slot table holds just the system script's entry until LoadXml sizes it.
void zR_PartSysImpl_Complex::Start()
{
    if (m_bPlaying)
        return;
    // A stop without clear left its state: Stop (true) would skip it now that
    // the player is not playing, and the state would be lost.
    if (m_pState)
        CloseState();
    m_nScriptState = 0;
    m_pCurrentParticle = nullptr;
    m_pState = g_stateMaker();
    if (!m_pState) {
        LogPrintf("Error: particle system '%s' stopped - no memory for its script state", LimitName().c_str());
        return;
    }
    // The budget is attached before anything runs in the state, so the opening of the libraries
    // already falls under it.
    m_budget.Attach(m_pState, g_scriptLimits.nInstructions, g_scriptLimits.nBytes);
    // No unref here: the old references belonged to a state that is gone, and the numbers mean
    // nothing in the new one.
    m_vScriptRefs.assign(m_vDefinitions.size() * Script_Count + 1, LUA_NOREF);
    if (!ProtectedCall(&SetUpState, this))
        return;
    m_bPlaying = true;
}

// Runs inside ProtectedCall, because opening libraries and creating globals can raise a Lua error,
// which outside a protected call would end the program.
int zR_PartSysImpl_Complex::SetUpState(lua_State* L)
{
    auto* pSelf = static_cast<zR_PartSysImpl_Complex*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    OpenLuaLibraries(L);
    pSelf->m_budget.GuardLibraries(L);
    // Scripts may read "pointer"; the natives never do: they find this
    // player through their upvalue, a userdata of the player's own type that
    // the registry holds too, so that a replaced upvalue is noticed.
    lua_pushlightuserdata(L, pSelf);
    lua_setglobal(L, "pointer");
    // The property indices lead the documented globals, in their order.
    const std::vector<SScriptGlobal>& vGlobals = GetScriptGlobals();
    for (int i = 0; i < Prop_Count; ++i) {
        lua_pushinteger(L, i);
        lua_setglobal(L, vGlobals[static_cast<std::size_t>(i)].szName);
    }
    *static_cast<zR_PartSysImpl_Complex**>(lua_newuserdata(L, sizeof(zR_PartSysImpl_Complex*))) = pSelf;
    luaL_newmetatable(L, kSelfTypeName);
    lua_setmetatable(L, -2);
    // The copy goes into the registry and the original stays on the stack, where the loop below
    // copies it again as the single upvalue of each native. All natives so share one userdata,
    // which holds just a pointer: collecting it does not touch the player.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &g_cParticleSelfKey);
    for (const SScriptFunction& native : GetScriptFunctions()) {
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, native.pfnNative, 1);
        lua_setglobal(L, native.szName);
    }
    lua_settop(L, 0);
    return 0;
}

// Calls fn with pArgument as its only argument. False means that the call failed or the budget was
// overrun, and the state has then been closed, so the caller must return without using it. The
// function and the pointer are pushed outside the protection because neither push allocates.
bool zR_PartSysImpl_Complex::ProtectedCall(int (*fn)(lua_State*), void* pArgument)
{
    lua_State* L = m_pState;
    if (!L)
        return false;
    m_budget.Enter();
    lua_pushcfunction(L, fn);
    lua_pushlightuserdata(L, pArgument);
    const bool bDone = lua_pcall(L, 1, 0, 0) == LUA_OK;
    const std::string sError = bDone ? std::string() : PopErrorText(L);
    // Leave stands first in the condition so that it pairs with Enter on every path. An overrun
    // counts even if the call itself ended well, and it takes precedence over the error text, as
    // the limit is the real cause.
    if (m_budget.Leave() && m_budget.GetOverrun() != zR_LuaBudget::EOverrun::None) {
        StopIfOverrun();
        return false;
    }
    if (bDone)
        return true;
    FailState("lua error: " + sError);
    return false;
}

void zR_PartSysImpl_Complex::FailState(const std::string& sReason)
{
    LogPrintf("Error: particle system '%s' stopped - %s", LimitName().c_str(), sReason.c_str());
    // Stop returns early when the player is not playing, which is the case during Start and after
    // a stop without clear. Raising the flag first makes sure that the state is closed.
    m_bPlaying = true;
    Stop(true);
}

// Turns the overrun into a log line and closes the state, so it must not be called while a script
// is still on the stack. Without an overrun it does nothing.
void zR_PartSysImpl_Complex::StopIfOverrun()
{
    char szReason[128];
    switch (m_budget.GetOverrun()) {
    case zR_LuaBudget::EOverrun::None:
        return;
    case zR_LuaBudget::EOverrun::Instructions:
        std::snprintf(szReason, sizeof(szReason), "a script ran past its limit of %lld instructions",
                      m_budget.GetInstructionLimit());
        break;
    case zR_LuaBudget::EOverrun::Memory:
        std::snprintf(szReason, sizeof(szReason), "its scripts reached their memory limit of %zu bytes",
                      m_budget.GetByteLimit());
        break;
    case zR_LuaBudget::EOverrun::Patterns:
        std::snprintf(szReason, sizeof(szReason),
                      "a script's pattern match could run past its limit of %lld instructions",
                      m_budget.GetInstructionLimit());
        break;
    }
    FailState(szReason);
}

std::string zR_PartSysImpl_Complex::LimitName() const
{
    return m_pOwner ? m_pOwner->GetName() : std::string();
}

// Without bClear the state and the particles stay: Update then skips the system and emitter
// scripts but still ages, animates and scripts the living particles until they run out. With
// bClear all is gone at once.
void zR_PartSysImpl_Complex::Stop(bool bClear)
{
    if (!m_bPlaying)
        return;
    m_bPlaying = false;
    if (bClear)
        CloseState();
}

// May be called without a state. The references are reset because they index the registry of the
// closed state, and the current particle is cleared because it may point into the list just
// emptied.
void zR_PartSysImpl_Complex::CloseState()
{
    if (m_pState)
        lua_close(m_pState);
    m_pState = nullptr;
    m_vScriptRefs.assign(m_vScriptRefs.size(), LUA_NOREF);
    m_vInstances.clear();
    m_vParticles.clear();
    m_pCurrentParticle = nullptr;
}

// A particle whose "bornpart" script is still running is not counted, as it joins the list
// afterwards.
int zR_PartSysImpl_Complex::GetParticleCount() const
{
    return static_cast<int>(m_vParticles.size());
}

// Runs the text in its slot, compiling it the first time. A slot moves from LUA_NOREF (not tried)
// to a reference, or to LUA_REFNIL (compile or store failed), which keeps a broken text from being
// compiled again each frame. A script that fails at run time keeps its reference and is run again.
// The state may be closed on return.
void zR_PartSysImpl_Complex::RunScript(const std::string& sText, std::size_t nSlot)
{
    // The overrun test keeps further scripts from starting while an outer script is still on its
    // way out after the budget ran out.
    if (sText.empty() || !m_pState || nSlot >= m_vScriptRefs.size() || m_vScriptRefs[nSlot] == LUA_REFNIL ||
        m_budget.GetOverrun() != zR_LuaBudget::EOverrun::None)
        return;
    lua_State* L = m_pState;
    m_budget.Enter();
    if (m_vScriptRefs[nSlot] == LUA_NOREF) {
        // The text itself is the chunk name, so Lua quotes its beginning in error messages. Mode
        // "t" accepts source text only and refuses precompiled chunks.
        if (luaL_loadbufferx(L, sText.data(), sText.size(), sText.c_str(), "t") != LUA_OK) {
            ReportScriptError(nSlot, "does not compile");
            m_vScriptRefs[nSlot] = LUA_REFNIL;
        } else {
            lua_pushcfunction(L, &RefChunk);
            lua_insert(L, -2);
            lua_pushlightuserdata(L, &m_vScriptRefs[nSlot]);
            if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
                lua_pop(L, 1);
                m_vScriptRefs[nSlot] = LUA_REFNIL;
            }
        }
    }
    if (m_vScriptRefs[nSlot] >= 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_vScriptRefs[nSlot]);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK)
            ReportScriptError(nSlot, "failed");
    }
    // A script run from a native waits for the outermost call to end: the
    // state cannot close under a running script.
    if (m_budget.Leave())
        StopIfOverrun();
}

void zR_PartSysImpl_Complex::ReportScriptError(std::size_t nSlot, const char* szWhat)
{
    // Comes before the early returns because the error has to leave the stack even when nothing is
    // logged.
    const std::string sError = PopErrorText(m_pState);
    // Past the budget the stop line says why.
    if (m_budget.GetOverrun() != zR_LuaBudget::EOverrun::None)
        return;
    if (m_vScriptReported.size() <= nSlot)
        m_vScriptReported.resize(nSlot + 1, false);
    // One line per slot, however often the script fails. The flags outlast a restart and are
    // cleared by LoadXml.
    if (m_vScriptReported[nSlot])
        return;
    m_vScriptReported[nSlot] = true;
    // Undoes the slot arithmetic. With two kinds, slot 6 gives definition 6 / 4 = 1 and script 6 %
    // 4 = 2, "process"; slot 8 gives definition 2, which does not exist, so it is the system
    // script.
    const std::size_t nDefinition = nSlot / Script_Count;
    const std::string sElement =
        nDefinition < m_vDefinitions.size()
            ? "<emit><" + m_vDefinitions[nDefinition].sName + "><" + kEmitterScripts[nSlot % Script_Count].szName + ">"
            : std::string("<ps><process>");
    const std::string sRes = m_pOwner ? m_pOwner->GetRes() : std::string();
    const std::string sFile = sRes.empty() ? std::string() : " (" + sRes + ".xml)";
    LogPrintf("Error: particle system '%s'%s: the script in %s %s: %s", LimitName().c_str(), sFile.c_str(),
              sElement.c_str(), szWhat, sError.c_str());
}

void zR_PartSysImpl_Complex::RunDefinitionScript(int nDefinition, EScript nScript)
{
    const std::size_t nIndex = static_cast<std::size_t>(nDefinition);
    if (nDefinition < 0 || nIndex >= m_vDefinitions.size())
        return;
    const std::size_t nSlot = nIndex * Script_Count + static_cast<std::size_t>(nScript);
    // Growing keeps the references already made; the new slots start as not tried.
    if (nSlot >= m_vScriptRefs.size())
        m_vScriptRefs.resize(m_vDefinitions.size() * Script_Count + 1, LUA_NOREF);
    // The texts are owned by the definition, which a script cannot change.
    RunScript(ScriptText(m_vDefinitions[nIndex], nScript), nSlot);
}

std::string& zR_PartSysImpl_Complex::ScriptText(SDefinition& definition, EScript nScript)
{
    // The order must be that of EScript and of kEmitterScripts, or LoadXml would store a text
    // under the wrong event.
    std::string* const apTexts[Script_Count] = {&definition.sBornPart, &definition.sDiePart, &definition.sProcess,
                                                &definition.sProcessPart};
    return *apTexts[nScript];
}

// Built once, on the first call. The rows for the emitter scripts come from kEmitterScripts, for
// example "<ps><emit><KIND><bornpart>", so the reference cannot drift from the tags that LoadXml
// reads.
const std::vector<zR_PartSysImpl_Complex::SScriptElement>& zR_PartSysImpl_Complex::GetScriptElements()
{
    static const std::vector<SScriptElement> s_vElements = [] {
        std::vector<SScriptElement> vElements = {
            {"<ps>", "the file's root; its \"type\" attribute is absent or \"complex\" for a scripted system. A "
                     "comment first in the file, \" Blend: N\", gives the object its blend mode"},
            {"<ps><emit>", "one element per emitter kind: its name is the kind's name (CreateEmitter's first "
                           "argument) and its \"res\" attribute its picture; every particle is drawn with the first "
                           "kind's picture"},
            {"<ps><process>", "the system script: runs once a frame, before the emitters' scripts"},
        };
        for (const auto& script : kEmitterScripts)
            vElements.push_back({std::string("<ps><emit><KIND><") + script.szName + ">", script.szDoc});
        return vElements;
    }();
    return s_vElements;
}

// Both globals are written anew each frame, so what a script assigns to ps_dt lasts no longer than
// the frame.
int zR_PartSysImpl_Complex::PushFrameGlobals(lua_State* L)
{
    auto* pSelf = static_cast<zR_PartSysImpl_Complex*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_pushinteger(L, pSelf->m_nScriptState);
    lua_setglobal(L, "ps_state");
    lua_pushnumber(L, pSelf->m_fFrameDt);
    lua_setglobal(L, "ps_dt");
    return 0;
}

// Called right after the system script, so only what ps_state holds then is carried over; a value
// set by an emitter or particle script is overwritten by the next PushFrameGlobals. Anything that
// is no integer, such as nil, or does not fit an int, such as 3000000000, becomes 0.
int zR_PartSysImpl_Complex::ReadScriptState(lua_State* L)
{
    auto* pSelf = static_cast<zR_PartSysImpl_Complex*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    lua_getglobal(L, "ps_state");
    int nIsInteger = 0;
    const lua_Integer nState = lua_tointegerx(L, -1, &nIsInteger);
    lua_pop(L, 1);
    pSelf->m_nScriptState =
        nIsInteger && nState >= INT32_MIN && nState <= INT32_MAX ? static_cast<int>(nState) : 0;
    return 0;
}

void zR_PartSysImpl_Complex::Update(const zR_FrameTime& frameTime)
{
    if (m_bPause || !m_pState)
        return;
    const float dt = frameTime.dt;
    m_fFrameDt = dt;
    if (!ProtectedCall(&PushFrameGlobals, this))
        return;

    if (m_bPlaying) {
        if (m_vScriptRefs.size() < m_vDefinitions.size() * Script_Count + 1)
            m_vScriptRefs.resize(m_vDefinitions.size() * Script_Count + 1, LUA_NOREF);
        RunScript(m_sSystemScript, m_vDefinitions.size() * Script_Count);
        if (!m_pState || !ProtectedCall(&ReadScriptState, this))
            return;
        // The size is read again on each turn because a script may add emitters. A flagged emitter
        // is erased only after its own script has returned, so m_nCurrentInstance stays valid
        // while that runs; the next one then slides into place i, which is why i does not move.
        for (std::size_t i = 0; i < m_vInstances.size();) {
            m_nCurrentInstance = static_cast<int>(i);
            RunDefinitionScript(m_vInstances[i].nDefinition, Script_Process);
            if (!m_pState)
                return;
            if (i < m_vInstances.size() && m_vInstances[i].bRemove)
                m_vInstances.erase(m_vInstances.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }

    for (std::size_t i = 0; i < m_vParticles.size();) {
        // The particle lives on the heap, so this pointer holds even if a script adds particles
        // and the vector moves its elements.
        SParticle* pParticle = m_vParticles[i].get();
        pParticle->fAge += dt;
        // The share of life used up, in percent: at age 0.5 of a lifetime of 2, h is 25. Animation
        // keys are placed on the same scale.
        const float h = pParticle->fAge * 100.0f / pParticle->fLifetime;
        // A lifetime of 0 (or one that is not a number) ends at once.
        if (!(h < 100.0f)) {
            RunDefinitionScript(pParticle->nDefinition, Script_DiePart);
            if (!m_pState)
                return;
            // The script may have changed the list, so the particle is searched by address instead
            // of trusting i. The pointer is only compared, not followed. After the erase the next
            // particle stands at i.
            const auto it = std::find_if(m_vParticles.begin(), m_vParticles.end(),
                                         [pParticle](const auto& p) { return p.get() == pParticle; });
            if (it != m_vParticles.end())
                m_vParticles.erase(it);
            continue;
        }
        for (SAnimation& animation : pParticle->vAnimations) {
            // The keys lie flat as pairs of percent and value; an odd number left at the end is
            // ignored.
            const int nPairs = static_cast<int>(animation.vKeys.size() / 2);
            if (nPairs == 0)
                continue;
            if (animation.nKey + 1 < nPairs && h >= animation.vKeys[2 * (animation.nKey + 1)])
                ++animation.nKey;
            const float pk = animation.vKeys[2 * animation.nKey];
            const float vk = animation.vKeys[2 * animation.nKey + 1];
            float fValue = vk;
            // Linear between this key and the next: with keys (0, 1) and (50, 3), h = 25 gives (3
            // - 1) * 25 / 50 + 1 = 2. Past the last key its value holds. Two keys at the same
            // percent would divide by zero, so the later value is taken.
            if (animation.nKey + 1 < nPairs) {
                const float pn = animation.vKeys[2 * (animation.nKey + 1)];
                const float vn = animation.vKeys[2 * (animation.nKey + 1) + 1];
                const float fSpan = std::fabs(pn - pk);
                fValue = fSpan > 0.0f ? (vn - vk) * (h - pk) / fSpan + vk : vn;
            }
            SetField(*pParticle, animation.nProperty, fValue);
        }
        // The script comes after the animations, so what it sets wins for this frame. The pointer
        // is set only around the call, so that no later script acts on this particle by mistake.
        m_pCurrentParticle = pParticle;
        RunDefinitionScript(pParticle->nDefinition, Script_ProcessPart);
        m_pCurrentParticle = nullptr;
        if (!m_pState)
            return;
        ++i;
    }
}

// Adds fCount to the current emitter's account and bears one particle for each whole unit in it;
// the fraction waits for later calls. Calls with 0.5 give 0.5, then 1.0 and one birth. An emitter
// index out of range is ignored.
void zR_PartSysImpl_Complex::Births(float fCount)
{
    if (m_nCurrentInstance < 0 || static_cast<std::size_t>(m_nCurrentInstance) >= m_vInstances.size())
        return;
    const std::size_t nInstance = static_cast<std::size_t>(m_nCurrentInstance);
    m_vInstances[nInstance].fAccumulator += fCount;
    while (nInstance < m_vInstances.size() && m_vInstances[nInstance].fAccumulator >= 1.0f) {
        if (m_vParticles.size() >= static_cast<std::size_t>(zR_ParticleLimits::kMaxParticles)) {
            WarnParticleLimit(m_bWarnedParticles, m_pOwner ? m_pOwner->GetName() : std::string(),
                              zR_ParticleLimits::kMaxParticles, "particles");
            // At the limit the whole births are dropped and the fraction is kept, so 3.4 becomes
            // 0.4. Otherwise the backlog would burst out as soon as there was room.
            float& fAccumulator = m_vInstances[nInstance].fAccumulator;
            fAccumulator -= std::floor(fAccumulator);
            return;
        }
        // Until it is pushed to the list the particle belongs to this local pointer, so the early
        // return below frees it.
        auto pParticle = std::make_unique<SParticle>();
        SParticle* pRaw = pParticle.get();
        m_pCurrentParticle = pRaw;
        const int nDefinition = m_vInstances[nInstance].nDefinition;
        RunDefinitionScript(nDefinition, Script_BornPart);
        m_pCurrentParticle = nullptr;
        // The script may have added instances: look this one up again. Past
        // the budget the system stops once the calling script is left.
        if (!m_pState || nInstance >= m_vInstances.size() || m_budget.GetOverrun() != zR_LuaBudget::EOverrun::None)
            return;
        // Origin and independence are settled only after the script, which may have made the
        // particle independent. Such a particle takes the owner's position at birth into its
        // origin and does not follow later moves through it.
        const SInstance& instance = m_vInstances[nInstance];
        pRaw->nDefinition = instance.nDefinition;
        pRaw->fOriginX = instance.fX;
        pRaw->fOriginY = instance.fY;
        pRaw->fOriginZ = instance.fZ;
        if (pRaw->bIndependent && m_pOwner) {
            pRaw->fOriginX += m_pOwner->GetPosX();
            pRaw->fOriginY += m_pOwner->GetPosY();
        }
        m_vParticles.push_back(std::move(pParticle));
        m_vInstances[nInstance].fAccumulator -= 1.0f;
    }
}

// The wide index is checked before use, so a number straight from a script cannot wrap into the
// valid range. Prop_PosZ is not stored, and GetField answers 0 for it. Properties from Prop_Alpha
// on pass through ClampUnit, for animations as well as for other callers.
void zR_PartSysImpl_Complex::SetField(SParticle& particle, long long nIndex, float fValue)
{
    if (nIndex < 0 || nIndex >= Prop_Count || nIndex == Prop_PosZ)
        return;
    if (nIndex >= Prop_Alpha)
        fValue = ClampUnit(fValue);
    particle.afProperty[nIndex] = fValue;
}

float zR_PartSysImpl_Complex::GetField(const SParticle& particle, long long nIndex)
{
    if (nIndex < 0 || nIndex >= Prop_Count || nIndex == Prop_PosZ)
        return 0.0f;
    return particle.afProperty[nIndex];
}

void zR_PartSysImpl_Complex::Draw(zR_Render* pRender, const zR_DrawState& state)
{
    if (!pRender || m_vDefinitions.empty() || m_vParticles.empty())
        return;
    // One picture for the whole system: particles of the other kinds are drawn with the first
    // definition's too, which allows a single AddTriangles call.
    const zR_TexturePtr& pTexture = m_vDefinitions[0].pTexture;
    if (!pTexture)
        return;
    const zR_Rect rect = pTexture->GetFrameRect(state.m_nFrame);
    const zR_Rect uv = pTexture->GetUVRect(state.m_nFrame);
    const float a = state.m_fAlpha;
    const float r = state.m_fColorR;
    const float g = state.m_fColorG;
    const float b = state.m_fColorB;
    const zR_Matrix4& world = state.m_matWorld;
    // Kept between draws for its room; drawing is not re-entrant.
    static zR_VertexList s_vertices;
    zR_VertexList& vertices = s_vertices;
    vertices.Clear();
    for (const auto& pParticle : m_vParticles) {
        const SParticle& p = *pParticle;
        const float* f = p.afProperty;
        zR_Matrix4 l;
        l.SetTransform(f[Prop_PosX], f[Prop_PosY], f[Prop_Angle], f[Prop_ScaleX], f[Prop_ScaleY]);
        float tx = p.fOriginX + l.m[3][0];
        float ty = p.fOriginY + l.m[3][1];
        // Independent particles carry the object's position in their origin;
        // only the world scale is applied to that translation, as the effects
        // were authored against.
        if (p.bIndependent) {
            tx *= world.m[0][0];
            ty *= world.m[1][1];
        }
        // Takes a corner of the quad through the particle's own rotation and scale, adds the
        // translation worked out above, and then applies the object's world matrix. Only x and y
        // are kept.
        auto place = [&](float cx, float cy, float* pOut) {
            const zR_Vector3 q(l.m[0][0] * cx + l.m[1][0] * cy + tx, l.m[0][1] * cx + l.m[1][1] * cy + ty,
                               l.m[0][2] * cx + l.m[1][2] * cy + l.m[3][2]);
            const zR_Vector3 w = world.TransformPoint(q);
            pOut[0] = w.x;
            pOut[1] = w.y;
        };
        float aRows[6][4];
        MakeParticleQuad(rect, uv, place, aRows);
        // Six rows make the two triangles of one quad. Each colour channel and alpha is the
        // particle's value times the object's, so an alpha of 0.5 on both draws at 0.25.
        vertices.AddVertices(aRows, 6, f[Prop_ColorR] * r, f[Prop_ColorG] * g, f[Prop_ColorB] * b, f[Prop_Alpha] * a);
    }
    pRender->AddTriangles(pTexture, vertices, state);
    vertices.Clear();
}
