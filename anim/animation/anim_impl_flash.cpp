/*
 * Plays a list of frames at a fixed rate, each frame holding complete placements of pictures.
 * LoadXml resolves what entries leave out while reading, so Draw and Update need no earlier frame
 * to work from. LoadResources then fetches the textures by the paths LoadXml built, and Play
 * starts the countdown that Update runs down. The current frame index links them: Update moves it,
 * Draw and MoveAttachedObjects read the entries it selects.
 */
#include "anim/animation/anim_impl_flash.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "anim/animation/animation.h"
#include "anim/animation/xml_attributes.h"
#include "core/data/data_table.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "scene/render/render.h"

using namespace zr_anim_xml;

namespace {

// The attributes that the root and every frame entry may give; each one
// present overrides what the state held.
void ReadPlacement(const tinyxml2::XMLElement* pElement, zR_DrawState& state)
{
    // The translation sits in row 3 of the matrix, so a product applies its left factor first.
    // Draw and MoveAttachedObjects depend on that order.
    ReadFloat(pElement, "alp", state.m_fAlpha);
    ReadFloat(pElement, "m00", state.m_matWorld.m[0][0]);
    ReadFloat(pElement, "m10", state.m_matWorld.m[1][0]);
    ReadFloat(pElement, "m01", state.m_matWorld.m[0][1]);
    ReadFloat(pElement, "m11", state.m_matWorld.m[1][1]);
    ReadFloat(pElement, "pos_x", state.m_matWorld.m[3][0]);
    ReadFloat(pElement, "pos_y", state.m_matWorld.m[3][1]);
    ReadFloat(pElement, "color_r", state.m_fColorR);
    ReadFloat(pElement, "color_g", state.m_fColorG);
    ReadFloat(pElement, "color_b", state.m_fColorB);
}

// Seconds per frame, 1 / fps. An fps of 0 gives an infinite period (the
// first frame stays), a negative one a negative period (one frame every
// update); neither throws the definition away, but each is worth a line.
float ReadPeriod(const tinyxml2::XMLElement* pRoot, const std::string& sRes)
{
    const std::string sFps = Text(pRoot, "fps");
    char* pEnd = nullptr;
    float fFps = std::strtof(sFps.c_str(), &pEnd);
    // Text with a leading number passes: "25 fps" counts as 25. The isnan test is needed because
    // strtof accepts "nan" as a number and moves pEnd past it.
    if (pEnd == sFps.c_str() || std::isnan(fFps)) {
        LogPrintf("Warning: fps of animation %s is not a number (\"%s\"); it counts as 0: the first frame stays.",
                  sRes.c_str(), sFps.c_str());
        fFps = 0.0f;
    } else if (fFps == 0.0f) {
        LogPrintf("Warning: fps of animation %s is 0: the first frame stays.", sRes.c_str());
    }
    // Answered apart from the division so that -0 also gives plus infinity; 1 / -0 would be minus
    // infinity and step at every update.
    if (fFps == 0.0f)
        return std::numeric_limits<float>::infinity();
    if (fFps < 0.0f) {
        LogPrintf("Warning: fps of animation %s is below 0 (\"%s\"): it shows one frame per update.", sRes.c_str(),
                  sFps.c_str());
    }
    // An fps of 25 gives 0.04 s. With -10 the period is -0.1, so the countdown stays below zero
    // and each update steps.
    return 1.0f / fFps;
}

} // namespace

zR_AnimImpl_Flash::~zR_AnimImpl_Flash() = default;

void zR_AnimImpl_Flash::LoadState(const zR_DataTable& table)
{
    // The base goes first because its Play puts the frame back to 0; the saved frame must be set
    // after that. The countdown is not saved, so a restarted play shows the saved frame for a
    // whole period.
    zR_AnimImpl::LoadState(table);
    int nFrame = 0;
    if (!table.ReadInt("frame", nFrame))
        return;
    // A saved frame the definition no longer has goes to the nearest one.
    const int nLast = std::max(static_cast<int>(m_vFrames.size()) - 1, 0);
    // With 10 frames a saved 12 becomes 9 and -1 becomes 0. Without frames nLast is 0, which keeps
    // the clamp's bounds in order.
    m_nFrame = std::clamp(nFrame, 0, nLast);
}

void zR_AnimImpl_Flash::SaveState(zR_DataTable& table, bool bWithRuntime)
{
    zR_AnimImpl::SaveState(table, bWithRuntime);
    table.WriteInt("frame", m_nFrame);
}

void zR_AnimImpl_Flash::LoadXml(const tinyxml2::XMLElement* pRoot)
{
    // Dropping the pictures also drops their textures and tied children, so both have to be set up
    // again after a reload.
    m_vPictures.clear();
    m_vFrames.clear();
    m_fPeriod = ReadPeriod(pRoot, m_pOwner ? m_pOwner->GetRes() : std::string());
    // Update loops on exactly 1; other values play once.
    m_nLoop = Int(pRoot, "loop");
    m_nLoopFrame = 0;
    ReadInt(pRoot, "loop_frame", m_nLoopFrame);
    // Reset first, because ReadPlacement leaves a value alone when its attribute is absent and a
    // second load would keep the old one.
    m_globalState = zR_DrawState();
    ReadPlacement(pRoot, m_globalState);

    const std::string sFolder = GetOwnerFolder();
    const tinyxml2::XMLElement* pObjects = pRoot->FirstChildElement("objects");
    for (const tinyxml2::XMLElement* pObject = pObjects ? pObjects->FirstChildElement("object") : nullptr; pObject;
         pObject = pObject->NextSiblingElement("object")) {
        SPicture picture;
        picture.sResPath = sFolder + Text(pObject, "res");
        picture.sType = Text(pObject, "type");
        picture.fWidth = Float(pObject, "w");
        picture.fHeight = Float(pObject, "h");
        picture.sId = Text(pObject, "id");
        m_vPictures.push_back(std::move(picture));
    }

    // What each picture looked like at its last appearance.
    std::vector<zR_DrawState> vLast(m_vPictures.size());
    const tinyxml2::XMLElement* pFrames = pRoot->FirstChildElement("frames");
    for (const tinyxml2::XMLElement* pFrame = pFrames ? pFrames->FirstChildElement("frame") : nullptr; pFrame;
         pFrame = pFrame->NextSiblingElement("frame")) {
        std::vector<SEntry> vEntries;
        for (const tinyxml2::XMLElement* pEntry = pFrame->FirstChildElement("object"); pEntry;
             pEntry = pEntry->NextSiblingElement("object")) {
            // Here "id" is the picture's index in the objects list, not the text id that
            // AttachChildToObj compares.
            const int nPicture = Int(pEntry, "id");
            // Entries outside the list are dropped here, which lets Draw and MoveAttachedObjects
            // index m_vPictures without a check.
            if (nPicture < 0 || nPicture >= static_cast<int>(m_vPictures.size()))
                continue;
            // A reference, so what this entry gives carries over to the picture's next one. With
            // pos_x 10 and pos_y 5 in one frame and only pos_x 12 in a later one, the later
            // placement is 12, 5, even if frames between them left the picture out.
            zR_DrawState& state = vLast[static_cast<size_t>(nPicture)];
            ReadPlacement(pEntry, state);
            ReadInt(pEntry, "frame", state.m_nFrame);
            ReadInt(pEntry, "blendmode", state.m_nBlendMode);
            // Copies the state, so later changes to the running one do not reach this frame.
            vEntries.push_back({state, static_cast<size_t>(nPicture)});
        }
        // A frame without entries is stored too: it shows nothing for one period and keeps the
        // later indices and the timing right.
        m_vFrames.push_back(std::move(vEntries));
    }
    const int nLast = std::max(static_cast<int>(m_vFrames.size()) - 1, 0);
    // Has to wait until the frames are counted; Update assigns this index without testing it.
    m_nLoopFrame = std::clamp(m_nLoopFrame, 0, nLast);
}

void zR_AnimImpl_Flash::LoadResources()
{
    zR_ResHub* pCache = zR_ResHub::GetInstance();
    if (!pCache)
        return;
    for (SPicture& picture : m_vPictures) {
        // Other types get no texture. The cast also leaves the pointer empty when the cache
        // answers something that is not a zR_Texture.
        if (picture.sType == "texture")
            picture.pTexture = std::dynamic_pointer_cast<zR_Texture>(pCache->GetImageTexture(picture.sResPath));
        else if (picture.sType == "frametexture")
            picture.pTexture = std::dynamic_pointer_cast<zR_Texture>(pCache->GetFrameTexture(picture.sResPath));
    }
}

void zR_AnimImpl_Flash::ReleaseResources()
{
    // Only the textures go; paths, frames and ties stay, so LoadResources can fetch them again.
    for (SPicture& picture : m_vPictures)
        picture.pTexture.reset();
}

void zR_AnimImpl_Flash::Update(const zR_FrameTime& frameTime)
{
    // A definition without frames still runs on time alone, so its end
    // trigger comes after one period.
    if (!m_bPlaying)
        return;
    // Counts down to the next step. An infinite period stays infinite here, so the first frame
    // never runs out.
    m_fTime -= frameTime.dt;
    if (m_fTime > 0.0f)
        return;
    if (m_nFrame + 1 < static_cast<int>(m_vFrames.size())) {
        ++m_nFrame;
        // Carries the overshoot: with a period of 0.04, 0.01 left and a dt of 0.02, the next frame
        // gets 0.03. After a long dt the sum can stay below zero; the following updates then step
        // one frame each until the time is made up.
        m_fTime = m_fPeriod + m_fTime;
    } else if (m_nLoop == 1) {
        // With 10 frames and a loop frame of 3 the order is 0 to 9, then 3 to 9 again and again.
        m_nFrame = m_nLoopFrame;
        m_fTime = m_fPeriod + m_fTime;
    } else {
        // The frame index stays on the last frame, so Draw goes on showing it.
        FinishPlay();
    }
    MoveAttachedObjects();
}

void zR_AnimImpl_Flash::MoveAttachedObjects()
{
    if (m_nFrame < 0 || m_nFrame >= static_cast<int>(m_vFrames.size()))
        return;
    for (const SEntry& entry : m_vFrames[static_cast<size_t>(m_nFrame)]) {
        const SPicture& picture = m_vPictures[entry.nPicture];
        // The token is asked before the raw pointer is used, since the child may have been
        // destroyed after it was tied.
        if (!picture.pAttached || picture.attachedLife.expired())
            continue;
        // Entry first, then the whole animation: a picture at 10, 5 under a global scale of 2 and
        // position 100, 0 lands at 120, 10. The owner's matrix is left out here, unlike in Draw,
        // and only the position is passed on.
        const zR_Matrix4 placed = entry.state.m_matWorld * m_globalState.m_matWorld;
        picture.pAttached->SetPosXY(placed.m[3][0], placed.m[3][1]);
    }
}

void zR_AnimImpl_Flash::Draw(zR_Render* pRender, const zR_DrawState& state)
{
    if (!pRender || m_nFrame < 0 || m_nFrame >= static_cast<int>(m_vFrames.size()))
        return;
    for (const SEntry& entry : m_vFrames[static_cast<size_t>(m_nFrame)]) {
        const SPicture& picture = m_vPictures[entry.nPicture];
        // The object's own blur and grayscale are not passed on.
        zR_DrawState draw;
        // The three levels multiply: 0.5 for the animation, 0.8 for the object and 1 for the entry
        // give 0.4.
        draw.m_fAlpha = m_globalState.m_fAlpha * state.m_fAlpha * entry.state.m_fAlpha;
        draw.m_fColorR = state.m_fColorR * m_globalState.m_fColorR * entry.state.m_fColorR;
        draw.m_fColorG = state.m_fColorG * m_globalState.m_fColorG * entry.state.m_fColorG;
        draw.m_fColorB = state.m_fColorB * m_globalState.m_fColorB * entry.state.m_fColorB;
        draw.m_nFrame = entry.state.m_nFrame;
        draw.m_nBlendMode = entry.state.m_nBlendMode;
        // From the inside out: the picture in its frame, the animation's global placement, then
        // the object's own.
        draw.m_matWorld = entry.state.m_matWorld * m_globalState.m_matWorld * state.m_matWorld;
        // Half the size given in the definition, whatever the texture measures: w 64 and h 32 give
        // 32 and 16.
        draw.m_fOffsetX = picture.fWidth * 0.5f;
        draw.m_fOffsetY = picture.fHeight * 0.5f;
        pRender->DrawSprite(picture.pTexture, draw);
    }
}

void zR_AnimImpl_Flash::Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger)
{
    zR_AnimImpl::Play(sFunction, endTrigger);
    // Takes the period LoadXml read, so the definition must be loaded before Play. Frame 0 then
    // lasts one full period.
    m_fTime = m_fPeriod;
    m_nFrame = 0;
}

void zR_AnimImpl_Flash::AttachChildToObj(const std::string& sChild, const std::string& sObjectId)
{
    if (!m_pOwner)
        return;
    zR_Object* pChild = m_pOwner->FindChild(sChild, false);
    if (!pChild)
        return;
    // No stop at the first match: pictures that share the id all take the child. A picture holds
    // one child, so a later call replaces the earlier tie.
    for (SPicture& picture : m_vPictures) {
        if (picture.sId != sObjectId)
            continue;
        picture.pAttached = pChild;
        picture.attachedLife = pChild->GetLifeToken();
    }
}
