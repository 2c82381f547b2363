#include "anim/particles/part_sys_complex.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <lua.hpp>

#include "anim/particles/particle_limits.h"
#include "anim/particles/particle_quad.h"
#include "anim/particles/particle_system.h"
#include "core/res_hub.h"
#include "script/lua_libraries.h"
#include "scene/render/render.h"
#include "scene/render/vertex_list.h"

namespace {

std::string ElementText(const tinyxml2::XMLElement* pParent, const char* szName)
{
    const tinyxml2::XMLElement* pElement = pParent->FirstChildElement(szName);
    const char* szText = pElement ? pElement->GetText() : nullptr;
    return szText ? szText : std::string();
}

// " Blend: %d" in the document's first node, else 0.
int ReadBlendComment(const tinyxml2::XMLDocument* pDocument)
{
    const tinyxml2::XMLNode* pFirst = pDocument ? pDocument->FirstChild() : nullptr;
    const tinyxml2::XMLComment* pComment = pFirst ? pFirst->ToComment() : nullptr;
    int nBlend = 0;
    if (!pComment || !pComment->Value() || std::sscanf(pComment->Value(), " Blend: %d", &nBlend) != 1)
        return 0;
    return nBlend;
}

} // namespace

zR_PartSysImpl_Complex::zR_PartSysImpl_Complex()
{
    Start();
}

zR_PartSysImpl_Complex::~zR_PartSysImpl_Complex()
{
    CloseState();
}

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
    for (const tinyxml2::XMLElement* pEmit = pRoot->FirstChildElement("emit"); pEmit;
         pEmit = pEmit->NextSiblingElement("emit")) {
        for (const tinyxml2::XMLElement* pKind = pEmit->FirstChildElement(); pKind;
             pKind = pKind->NextSiblingElement()) {
            SDefinition definition;
            definition.sName = pKind->Name();
            const char* szRes = pKind->Attribute("res");
            definition.sRes = szRes ? szRes : "";
            definition.sBornPart = ElementText(pKind, "bornpart");
            definition.sDiePart = ElementText(pKind, "diepart");
            definition.sProcessPart = ElementText(pKind, "processpart");
            definition.sProcess = ElementText(pKind, "process");
            m_vDefinitions.push_back(std::move(definition));
        }
    }
    m_sSystemScript = ElementText(pRoot, "process");
}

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
    m_pState = luaL_newstate();
    lua_State* L = m_pState;
    OpenLuaLibraries(L);
    // Scripts may read "pointer"; the natives never do: they find this
    // player through their upvalue, which no script can change.
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, "pointer");
    static const char* const kPropertyNames[Prop_Count] = {
        "zr_pos_x", "zr_pos_y", "zr_pos_z", "zr_scale_x", "zr_scale_y",
        "zr_angle", "zr_alpha", "zr_color_r", "zr_color_g", "zr_color_b",
    };
    for (int i = 0; i < Prop_Count; ++i) {
        lua_pushinteger(L, i);
        lua_setglobal(L, kPropertyNames[i]);
    }
    static const luaL_Reg kNatives[] = {
        {"CreateEmitter", &CreateEmitter},   {"CreateParticles", &CreateParticles}, {"DieAfter", &DieAfter},
        {"Random", &Random},                 {"Animate", &Animate},                 {"DeleteMe", &DeleteMe},
        {"ObjGet", &ObjGet},                 {"GetPosFromMask", &GetPosFromMask},   {"SetProperty", &SetProperty},
        {"GetProperty", &GetProperty},       {"SetIndependent", &SetIndependent},
    };
    for (const luaL_Reg& native : kNatives) {
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, native.func, 1);
        lua_setglobal(L, native.name);
    }
    m_bPlaying = true;
}

void zR_PartSysImpl_Complex::Stop(bool bClear)
{
    if (!m_bPlaying)
        return;
    m_bPlaying = false;
    if (bClear)
        CloseState();
}

void zR_PartSysImpl_Complex::CloseState()
{
    if (m_pState)
        lua_close(m_pState);
    m_pState = nullptr;
    m_vInstances.clear();
    m_vParticles.clear();
    m_pCurrentParticle = nullptr;
}

int zR_PartSysImpl_Complex::GetParticleCount() const
{
    return static_cast<int>(m_vParticles.size());
}

// Compiled anew each time, text only; errors are silent and skip the rest of
// the script.
void zR_PartSysImpl_Complex::RunScript(const std::string& sText)
{
    if (sText.empty() || !m_pState)
        return;
    lua_State* L = m_pState;
    if (luaL_loadbufferx(L, sText.data(), sText.size(), sText.c_str(), "t") != LUA_OK) {
        lua_pop(L, 1);
        return;
    }
    if (lua_pcall(L, 0, 0, 0) != LUA_OK)
        lua_pop(L, 1);
}

void zR_PartSysImpl_Complex::Update(const zR_FrameTime& frameTime)
{
    if (m_bPause || !m_pState)
        return;
    lua_State* L = m_pState;
    const float dt = frameTime.dt;
    lua_pushinteger(L, m_nScriptState);
    lua_setglobal(L, "ps_state");
    lua_pushnumber(L, dt);
    lua_setglobal(L, "ps_dt");

    if (m_bPlaying) {
        RunScript(m_sSystemScript);
        if (!m_pState)
            return;
        lua_getglobal(L, "ps_state");
        int nIsInteger = 0;
        const lua_Integer nState = lua_tointegerx(L, -1, &nIsInteger);
        lua_pop(L, 1);
        m_nScriptState = nIsInteger && nState >= INT32_MIN && nState <= INT32_MAX ? static_cast<int>(nState) : 0;
        for (std::size_t i = 0; i < m_vInstances.size();) {
            m_nCurrentInstance = static_cast<int>(i);
            const int nDefinition = m_vInstances[i].nDefinition;
            if (nDefinition >= 0 && static_cast<std::size_t>(nDefinition) < m_vDefinitions.size())
                RunScript(m_vDefinitions[static_cast<std::size_t>(nDefinition)].sProcess);
            if (i < m_vInstances.size() && m_vInstances[i].bRemove)
                m_vInstances.erase(m_vInstances.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }

    for (std::size_t i = 0; i < m_vParticles.size();) {
        SParticle* pParticle = m_vParticles[i].get();
        pParticle->fAge += dt;
        const float h = pParticle->fAge * 100.0f / pParticle->fLifetime;
        const SDefinition* pDefinition =
            static_cast<std::size_t>(pParticle->nDefinition) < m_vDefinitions.size()
                ? &m_vDefinitions[static_cast<std::size_t>(pParticle->nDefinition)]
                : nullptr;
        // A lifetime of 0 (or one that is not a number) ends at once.
        if (!(h < 100.0f)) {
            if (pDefinition)
                RunScript(pDefinition->sDiePart);
            const auto it = std::find_if(m_vParticles.begin(), m_vParticles.end(),
                                         [pParticle](const auto& p) { return p.get() == pParticle; });
            if (it != m_vParticles.end())
                m_vParticles.erase(it);
            continue;
        }
        for (SAnimation& animation : pParticle->vAnimations) {
            const int nPairs = static_cast<int>(animation.vKeys.size() / 2);
            if (nPairs == 0)
                continue;
            if (animation.nKey + 1 < nPairs && h >= animation.vKeys[2 * (animation.nKey + 1)])
                ++animation.nKey;
            const float pk = animation.vKeys[2 * animation.nKey];
            const float vk = animation.vKeys[2 * animation.nKey + 1];
            float fValue = vk;
            if (animation.nKey + 1 < nPairs) {
                const float pn = animation.vKeys[2 * (animation.nKey + 1)];
                const float vn = animation.vKeys[2 * (animation.nKey + 1) + 1];
                const float fSpan = std::fabs(pn - pk);
                fValue = fSpan > 0.0f ? (vn - vk) * (h - pk) / fSpan + vk : vn;
            }
            SetField(*pParticle, animation.nProperty, fValue);
        }
        m_pCurrentParticle = pParticle;
        if (pDefinition)
            RunScript(pDefinition->sProcessPart);
        m_pCurrentParticle = nullptr;
        if (!m_pState)
            return;
        ++i;
    }
}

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
            float& fAccumulator = m_vInstances[nInstance].fAccumulator;
            fAccumulator -= std::floor(fAccumulator);
            return;
        }
        auto pParticle = std::make_unique<SParticle>();
        SParticle* pRaw = pParticle.get();
        m_pCurrentParticle = pRaw;
        const int nDefinition = m_vInstances[nInstance].nDefinition;
        RunScript(m_vDefinitions[static_cast<std::size_t>(nDefinition)].sBornPart);
        // The script may have added instances: look this one up again.
        if (!m_pState || nInstance >= m_vInstances.size())
            return;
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
        m_pCurrentParticle = nullptr;
        m_vInstances[nInstance].fAccumulator -= 1.0f;
    }
}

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
    auto pVertices = zR_VertexList::Create();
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
        auto add = [&](float cx, float cy, float fU, float fV) {
            const zR_Vector3 q(l.m[0][0] * cx + l.m[1][0] * cy + tx, l.m[0][1] * cx + l.m[1][1] * cy + ty,
                               l.m[0][2] * cx + l.m[1][2] * cy + l.m[3][2]);
            const zR_Vector3 w = world.TransformPoint(q);
            pVertices->AddVertex(w.x, w.y, fU, fV, f[Prop_ColorR] * r, f[Prop_ColorG] * g, f[Prop_ColorB] * b,
                                 f[Prop_Alpha] * a);
        };
        AddParticleQuad(rect, uv, add);
    }
    pRender->AddTriangles(pTexture, *pVertices, state);
}
