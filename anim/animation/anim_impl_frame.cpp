/*
 * Steps through the frame indices of a named function and draws them from one atlas texture.
 * LoadXml reads a definition, passes it through the resource cache and ends in SetResource, the
 * same entry a cached definition uses. Play picks a function and sets its first frame, Update
 * counts the frame time down, and SetFrame makes each step visible to the owner. Position in the
 * function, time left and atlas frame are separate members, so SetFrame alone changes what is
 * shown but not where the function stands.
 */
#include "anim/animation/anim_impl_frame.h"

#include <tinyxml2.h>

#include <algorithm>

#include "anim/animation/animation.h"
#include "anim/animation/xml_attributes.h"
#include "core/data/data_table.h"
#include "core/res_hub.h"
#include "scene/render/render.h"

using namespace zr_anim_xml;

void zR_AnimImpl_Frame::zR_FrameAnimRes::ReadXml(const tinyxml2::XMLElement* pRoot)
{
    m_sFrameTexture = Text(pRoot, "frame_texture");
    m_vFunctions.clear();
    // From the first "function" on, every element at that level is read as one.
    for (const tinyxml2::XMLElement* pFunction = pRoot->FirstChildElement("function"); pFunction;
         pFunction = pFunction->NextSiblingElement()) {
        SFunction function;
        function.sName = Text(pFunction, "name");
        // Converted before dividing, so fractions survive: 100 gives 0.1 s, where integer division
        // would give 0.
        function.fFrameTime = static_cast<float>(Int(pFunction, "frametime")) / 1000.0f;
        function.bLoop = Int(pFunction, "loop") == 1;
        function.bAlpha = Int(pFunction, "alpha") == 1;
        for (const tinyxml2::XMLElement* pFrame = pFunction->FirstChildElement("frame"); pFrame;
             pFrame = pFrame->NextSiblingElement())
            function.vFrames.push_back(Int(pFrame, "idx"));
        m_vFunctions.push_back(std::move(function));
    }
}

zR_AnimImpl_Frame::~zR_AnimImpl_Frame() = default;

void zR_AnimImpl_Frame::LoadState(const zR_DataTable& table)
{
    int nFrame = 0;
    // Before the base keys, unlike the flash player: if the base restarts a function, its first
    // frame replaces the saved one. For a stopped or paused animation the saved frame stays.
    if (table.ReadInt("frame", nFrame))
        SetFrame(nFrame);
    zR_AnimImpl::LoadState(table);
}

void zR_AnimImpl_Frame::SaveState(zR_DataTable& table, bool bWithRuntime)
{
    zR_AnimImpl::SaveState(table, bWithRuntime);
    table.WriteInt("frame", m_nFrame);
}

void zR_AnimImpl_Frame::SetResource(std::shared_ptr<zR_Resource> pResource)
{
    // A resource of another kind leaves the definition null and returns below with the earlier
    // functions and path still in place.
    m_pDefinition = std::dynamic_pointer_cast<zR_FrameAnimRes>(pResource);
    if (!m_pDefinition)
        return;
    // A copy of its own, so the pointers CurrentFunction hands out stay valid until the next
    // SetResource.
    m_vFunctions = m_pDefinition->m_vFunctions;
    // Needs the owner, which supplies the folder; without one the atlas name stands alone.
    m_sFrameTexturePath = GetOwnerFolder() + m_pDefinition->m_sFrameTexture;
}

void zR_AnimImpl_Frame::LoadXml(const tinyxml2::XMLElement* pRoot)
{
    auto pDefinition = std::make_shared<zR_FrameAnimRes>();
    pDefinition->ReadXml(pRoot);
    std::shared_ptr<zR_Resource> pShared = pDefinition;
    if (zR_ResHub* pCache = zR_ResHub::GetInstance(); pCache && m_pOwner)
        pShared = pCache->AddResource(GetDefinitionKey(m_pOwner->GetRes()), pShared);
    SetResource(pShared);
}

void zR_AnimImpl_Frame::LoadResources()
{
    zR_ResHub* pCache = zR_ResHub::GetInstance();
    if (!pCache)
        return;
    m_pTexture = std::dynamic_pointer_cast<zR_Texture>(pCache->GetFrameTexture(m_sFrameTexturePath));
    // An input rectangle the owner already has wins; otherwise it takes the size of the frame in
    // its draw state.
    if (m_pTexture && m_pOwner && !m_pOwner->HasInputRect())
        m_pOwner->SetInputRect(m_pTexture->GetFrameRect(m_pOwner->GetDrawStateRef().m_nFrame));
}

void zR_AnimImpl_Frame::ReleaseResources()
{
    m_pTexture.reset();
}

const zR_AnimImpl_Frame::SFunction* zR_AnimImpl_Frame::CurrentFunction() const
{
    // An index of -1 means no function has been chosen, as at the start and after Stop.
    if (m_nFunction < 0 || m_nFunction >= static_cast<int>(m_vFunctions.size()))
        return nullptr;
    const SFunction& function = m_vFunctions[static_cast<size_t>(m_nFunction)];
    // Answering null for an empty function lets Update take front() without a test of its own.
    return function.vFrames.empty() ? nullptr : &function;
}

void zR_AnimImpl_Frame::Update(const zR_FrameTime& frameTime)
{
    const SFunction* pFunction = CurrentFunction();
    if (!m_bPlaying || !pFunction)
        return;
    m_fRemaining -= frameTime.dt;
    if (m_fRemaining > 0.0f)
        return;
    if (m_nPosition + 1 < static_cast<int>(pFunction->vFrames.size())) {
        ++m_nPosition;
        // The time left is zero or negative here: with a frame time of 0.1, 0.02 left and a dt of
        // 0.05, the next frame gets 0.07.
        m_fRemaining = pFunction->fFrameTime + m_fRemaining;
        SetFrame(pFunction->vFrames[static_cast<size_t>(m_nPosition)]);
    } else if (pFunction->bLoop) {
        m_nPosition = 0;
        m_fRemaining = pFunction->fFrameTime + m_fRemaining;
        SetFrame(pFunction->vFrames.front());
    } else {
        // Function, position and frame stay, so the last frame remains on show.
        FinishPlay();
    }
}

void zR_AnimImpl_Frame::Draw(zR_Render* pRender, const zR_DrawState& state)
{
    if (!pRender)
        return;
    zR_DrawState frame = state;
    frame.m_nFrame = m_nFrame;
    pRender->DrawSprite(m_pTexture, frame);

    const SFunction* pFunction = CurrentFunction();
    // The cross-fade needs a running function: a paused one draws its current frame alone.
    if (!m_bPlaying || !pFunction || !pFunction->bAlpha)
        return;
    size_t nNext = static_cast<size_t>(m_nPosition) + 1;
    if (nNext >= pFunction->vFrames.size()) {
        // The last frame of a function that does not loop has nothing to fade into; a looping one
        // fades into its first.
        if (!pFunction->bLoop)
            return;
        nNext = 0;
    }
    // A frame time of 0 shows the next frame at once rather than dividing by it.
    const float fRunOut =
        pFunction->fFrameTime > 0.0f ? 1.0f - std::max(m_fRemaining, 0.0f) / pFunction->fFrameTime : 1.0f;
    frame.m_nFrame = pFunction->vFrames[nNext];
    // The next frame goes over the current one with growing alpha: 0.025 left of 0.1 is 0.75 run
    // out, and an object alpha of 0.8 makes it 0.6. The time left is held at 0 from below, as an
    // overshoot would push the share above 1.
    frame.m_fAlpha = fRunOut * state.m_fAlpha;
    pRender->DrawSprite(m_pTexture, frame);
}

void zR_AnimImpl_Frame::Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger)
{
    // Flag, name and trigger are set before the search, so they change even when no function of
    // that name is found.
    zR_AnimImpl::Play(sFunction, endTrigger);
    for (size_t i = 0; i < m_vFunctions.size(); ++i) {
        const SFunction& function = m_vFunctions[i];
        if (function.sName != sFunction)
            continue;
        // The first of the name decides: one without frames plays nothing.
        if (function.vFrames.empty())
            return;
        m_nFunction = static_cast<int>(i);
        m_fRemaining = function.fFrameTime;
        m_nPosition = 0;
        // Shows the first frame at once instead of waiting for an Update.
        SetFrame(function.vFrames.front());
        return;
    }
}

void zR_AnimImpl_Frame::Stop()
{
    m_bPlaying = false;
    m_nFrame = 0;
    // With no function chosen, Pause(false) sets the flag but Update has nothing to step; it takes
    // another Play to move again.
    m_nFunction = -1;
}

void zR_AnimImpl_Frame::SetFrame(int nFrame)
{
    m_nFrame = nFrame;
    if (!m_pOwner)
        return;
    // The owner's draw state repeats the index because GetRect and LoadResources read it from
    // there.
    m_pOwner->GetDrawStateRef().m_nFrame = nFrame;
    if (m_pTexture && !m_pOwner->HasInputRect())
        m_pOwner->SetInputRect(m_pTexture->GetFrameRect(nFrame));
}

zR_Rect zR_AnimImpl_Frame::GetRect()
{
    if (!m_pTexture || !m_pOwner)
        return zR_Rect();
    return m_pTexture->GetFrameRect(m_pOwner->GetDrawStateRef().m_nFrame);
}
