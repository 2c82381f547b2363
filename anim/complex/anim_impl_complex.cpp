/*
 * Plays one function of a complex-animation definition that players share. The load calls adopt
 * the definition from the resource hub or read and store it; OnFunctionChanged then clones the
 * chosen function and the objects its tracks name, so playback and overrides work on clones. Play,
 * Stop, Update and LoadState move m_fTime, and Evaluate poses the objects that Draw and
 * HandleInput use. Script overrides live by tag in maps outside the clones and are applied again
 * to each new set. The function clone, the object list and the id map are dropped together.
 */
#include "anim/complex/anim_impl_complex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <tinyxml2.h>

#include "anim/animation/animation.h"
#include "anim/complex/anim_complex_eval.h"
#include "anim/particles/part_sys_rnd.h"
#include "core/data/data_array.h"
#include "core/data/data_table.h"
#include "core/res_hub.h"
#include "scene/text/text.h"

namespace {

bool StartsWith(const std::string& sText, const std::string& sPrefix)
{
    // compare stops at the end of the text, so a text shorter than the prefix is simply unequal,
    // and an empty prefix matches everything.
    return sText.compare(0, sPrefix.size(), sPrefix) == 0;
}

// "path|frame" gives both; a plain path gives the frame -1.
void SplitResourceValue(const std::string& sValue, std::string& sPath, int& nFrame)
{
    // The first bar splits: "hero.png|3" gives "hero.png" and 3. atoi gives 0 where no digits
    // follow, so "hero.png|" asks for frame 0 and not for -1.
    const std::size_t nBar = sValue.find('|');
    if (nBar == std::string::npos) {
        sPath = sValue;
        nFrame = -1;
        return;
    }
    sPath = sValue.substr(0, nBar);
    nFrame = std::atoi(sValue.c_str() + nBar + 1);
}

// Every object of the subtree that holds the scene object drops it.
void LetGoOf(SAnimObject& object, const zR_Object* pObject)
{
    // Only the address is compared; the scene object itself is not touched. The walk goes on after
    // a match because several objects may hold the same one.
    if (object.m_pAttached == pObject)
        object.m_pAttached = nullptr;
    for (auto& pChild : object.m_vChildren)
        LetGoOf(*pChild, pObject);
}

template <class Visit>
void ForEachLine(SFunction& function, const Visit& visit)
{
    for (auto& [nId, pTrack] : function.m_mTracks) {
        (void)nId;
        for (auto& pLine : pTrack->m_vLines)
            visit(*pLine);
    }
}

} // namespace

zR_AnimImpl_Complex::~zR_AnimImpl_Complex()
{
    ClearInstance();
}

void zR_AnimImpl_Complex::Register()
{
    zR_Animation::ComplexPlayerHook hook;
    hook.makePlayer = [] { return std::unique_ptr<zR_AnimImpl>(new zR_AnimImpl_Complex()); };
    // The dynamic type alone decides, so a definition of another kind is left to other players.
    hook.isDefinition = [](const zR_Resource& definition) {
        return dynamic_cast<const zR_ComplexAnimRes*>(&definition) != nullptr;
    };
    zR_Animation::SetComplexPlayerHook(std::move(hook));
}

void zR_AnimImpl_Complex::ClearInstance()
{
    // The id map holds plain pointers into m_vObjects, so it is emptied before the objects it
    // points to are destroyed.
    m_mObjectsById.clear();
    m_vObjects.clear();
    m_pInstance.reset();
}

// Loading.

bool zR_AnimImpl_Complex::AdoptCached()
{
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    if (!pHub || !m_pOwner)
        return false;
    // The key is built from the owner's resource exactly as in Cache, so what one player stores
    // the next one finds. Without a hub or an owner there is no key, and the caller reads the
    // definition itself.
    std::shared_ptr<zR_Resource> pCached = pHub->FindResource(GetDefinitionKey(m_pOwner->GetRes()));
    if (!pCached)
        return false;
    SetResource(pCached);
    return true;
}

void zR_AnimImpl_Complex::Cache(std::shared_ptr<zR_ComplexAnimRes> pResource)
{
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    // The hub gets its share first and the pointer is moved into the player last; the other order
    // would hand the hub an emptied pointer. Without a hub or an owner the player keeps the
    // definition to itself.
    if (pHub && m_pOwner)
        pHub->AddResource(GetDefinitionKey(m_pOwner->GetRes()), pResource);
    SetResource(std::move(pResource));
}

void zR_AnimImpl_Complex::SetResource(std::shared_ptr<zR_Resource> pResource)
{
    // A resource of another type casts to null and leaves the player without a definition. m_bCalc
    // is copied because Evaluate passes it to each object's transform update.
    m_pResource = std::dynamic_pointer_cast<zR_ComplexAnimRes>(pResource);
    m_bCalc = m_pResource ? m_pResource->m_bCalc : false;
}

void zR_AnimImpl_Complex::LoadXml(const tinyxml2::XMLElement* pRoot)
{
    if (AdoptCached())
        return;
    auto pResource = std::make_shared<zR_ComplexAnimRes>();
    pResource->m_bCalc = false;
    pResource->LoadXml(pRoot, this);
    Cache(std::move(pResource));
}

bool zR_AnimImpl_Complex::LoadBinary(zR_ByteReader* pReader)
{
    // A cached definition ends the load before the reader is used, so a true result says nothing
    // about how far the reader has moved.
    if (AdoptCached())
        return true;
    auto pResource = std::make_shared<zR_ComplexAnimRes>(this);
    pResource->m_bCalc = false;
    // A failed read leaves before Cache, so the hub never receives a half-read definition and
    // m_pResource keeps its former value.
    if (!pResource->LoadBinary(pReader))
        return false;
    Cache(std::move(pResource));
    return true;
}

std::string zR_AnimImpl_Complex::GetFolderPrefix() const
{
    return GetOwnerFolder();
}

void zR_AnimImpl_Complex::LoadResources()
{
    const std::string sPrefix = GetFolderPrefix();
    if (m_pInstance) {
        for (auto& pObject : m_vObjects)
            pObject->LoadResources(sPrefix);
    }
    // The definition's own objects load as well, since later functions are cloned from them.
    if (m_pResource)
        m_pResource->LoadResources(sPrefix);
}

void zR_AnimImpl_Complex::ReleaseResources()
{
    if (m_pInstance) {
        for (auto& pObject : m_vObjects)
            pObject->ReleaseResources();
    }
    if (m_pResource)
        m_pResource->ReleaseResources();
}

// The function instance.

void zR_AnimImpl_Complex::OnFunctionChanged(const std::string& sOldName, const std::string& sNewName)
{
    // The same name keeps the clones, and the next check then returns, so replaying a function
    // builds nothing new.
    if (sOldName != sNewName)
        ClearInstance();
    if (m_pInstance || !m_pResource)
        return;
    // The lookup uses m_sFunction, not sNewName, so the member must already hold the new name. An
    // unknown name leaves no instance, and Update and Evaluate then do nothing.
    const auto itFunction = m_pResource->m_mFunctions.find(m_sFunction);
    if (itFunction == m_pResource->m_mFunctions.end() || !itFunction->second)
        return;

    // Value and text overrides are written into the cloned tracks and need only m_pInstance. The
    // resource, frame, blur and grayscale overrides work on m_vObjects and have to wait until that
    // list is filled.
    m_pInstance = itFunction->second->Clone();
    for (const auto& [sTag, fValue] : m_mValueOverrides)
        ApplyValue(sTag, fValue);
    for (const auto& [sTag, sText] : m_mTextOverrides)
        ApplyText(sTag, sText);

    for (const auto& [nId, pTrack] : m_pInstance->m_mTracks) {
        (void)pTrack;
        const SAnimObject* pSource = m_pResource->FindObjectById(nId, false);
        if (!pSource)
            continue;
        std::unique_ptr<SAnimObject> pClone = pSource->Clone();
        if (!pClone->m_sAnimTag.empty()) {
            // AttachObject may have been called before this function was chosen; m_mAttached
            // carries the scene object over to the new clone.
            const auto itAttached = m_mAttached.find(pClone->m_sAnimTag);
            if (itAttached != m_mAttached.end())
                pClone->m_pAttached = itAttached->second;
        }
        m_vObjects.push_back(std::move(pClone));
    }

    // Resources come before frames, so a frame override wins when a tag has both: "hero.png|3"
    // followed by a frame override of 5 ends at 5. SaveState gives frames the same precedence.
    for (const auto& [sTag, sValue] : m_mResOverrides)
        ApplyResource(sTag, sValue);
    for (const auto& [sTag, nFrame] : m_mFrameOverrides)
        ApplyFrame(sTag, nFrame);
    for (const auto& [sTag, fBlur] : m_mBlurOverrides)
        ApplyBlur(sTag, fBlur);
    for (const auto& [sTag, bGrayscale] : m_mGrayscaleOverrides)
        ApplyGrayscale(sTag, bGrayscale);

    // Low z comes first and is therefore drawn first. The sort is stable, so objects of equal z
    // keep the order of their tracks instead of changing places from one clone to the next.
    std::stable_sort(m_vObjects.begin(), m_vObjects.end(),
                     [](const std::unique_ptr<SAnimObject>& a, const std::unique_ptr<SAnimObject>& b) {
                         return a->m_vPosition.z < b->m_vPosition.z;
                     });
    m_mObjectsById.clear();
    for (auto& pObject : m_vObjects)
        RegisterIds(*pObject);
}

void zR_AnimImpl_Complex::RegisterIds(SAnimObject& object)
{
    // emplace keeps the first entry of an id. With duplicates the object earlier in draw order
    // wins, and a parent wins over its own children.
    m_mObjectsById.emplace(object.m_nId, &object);
    for (auto& pChild : object.m_vChildren)
        RegisterIds(*pChild);
}

SAnimObject* zR_AnimImpl_Complex::GetInstanceObject(int nId) const
{
    const auto it = m_mObjectsById.find(nId);
    return it != m_mObjectsById.end() ? it->second : nullptr;
}

// Evaluate hands these offsets to PickComplexKey together with m_fTime, so they belong to one run
// of the time line and go back to zero when the time restarts.
void zR_AnimImpl_Complex::ResetLoopOffsets()
{
    if (m_pInstance)
        ForEachLine(*m_pInstance, [](SAnimLine& line) { line.m_fLoopOffset = 0.0f; });
}

// The time line.

void zR_AnimImpl_Complex::StopForRestart(SAnimObject& object)
{
    if (object.m_pParticleSystem && !object.m_bPsProcessLoop) {
        object.m_bParticlesStarted = false;
        object.m_pParticleSystem->Stop(true);
    }
    // With bAtEnd false StopParticles needs no further reason to stop a system, yet it still
    // spares each child whose own m_bPsProcessLoop is set.
    for (auto& pChild : object.m_vChildren)
        StopParticles(*pChild, true, true, false);
}

void zR_AnimImpl_Complex::Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger)
{
    // The arguments may be this player's own members.
    const std::string sName = sFunction;
    const zR_DataScriptFunction trigger = endTrigger;
    // The old name is saved before the base call, which may replace m_sFunction; OnFunctionChanged
    // compares the two to decide whether the clones can stay.
    const std::string sOldName = m_sFunction;
    zR_AnimImpl::Play(sName, trigger);
    OnFunctionChanged(sOldName, sName);

    // For a name the definition lacks, neither the time nor the particles are restarted.
    if (!m_pResource || m_pResource->m_mFunctions.count(sName) == 0)
        return;
    m_fTime = 0.0f;
    ResetLoopOffsets();
    for (auto& pObject : m_vObjects) {
        StopForRestart(*pObject);
        StartParticles(*pObject);
    }
    // Posing the objects at time zero right away lets a Draw that comes before the next Update
    // show the start of the function.
    Evaluate(zR_FrameTime());
}

void zR_AnimImpl_Complex::Stop()
{
    zR_AnimImpl::Stop();
    for (auto& pObject : m_vObjects)
        StopForRestart(*pObject);
    // Stopping rewinds: the objects are posed at the start, not at the moment of the stop. The
    // clones stay, so playing the same function again reuses them.
    m_fTime = 0.0f;
    Evaluate(zR_FrameTime());
}

void zR_AnimImpl_Complex::Pause(bool bPause)
{
    zR_AnimImpl::Pause(bPause);
    for (auto& pObject : m_vObjects)
        PauseParticles(*pObject, bPause);
}

void zR_AnimImpl_Complex::Update(const zR_FrameTime& frameTime)
{
    if (!m_pInstance || !m_bPlaying || m_sFunction.empty())
        return;
    m_fTime += frameTime.dt;
    if (m_fTime >= m_pInstance->m_fLength) {
        if (m_pInstance->m_bLoop) {
            // Subtracting the length keeps the overshoot. With a length of 2, a time of 1.99 and a
            // step of 0.03 the sum is 2.02 and the new round starts at 0.02; setting zero would
            // make the loop lose a little time each round.
            m_fTime -= m_pInstance->m_fLength;
            for (auto& [nId, pTrack] : m_pInstance->m_mTracks) {
                for (auto& pLine : pTrack->m_vLines)
                    pLine->m_fLoopOffset = 0.0f;
                SAnimObject* pObject = GetInstanceObject(nId);
                // A system that runs in a loop plays on across the seam; the others are cleared
                // and started anew with the round.
                if (!pObject || pObject->m_bPsProcessLoop)
                    continue;
                StopParticles(*pObject, true, pObject->m_bSubFunc, false);
                StartParticles(*pObject);
            }
        } else {
            FinishPlay();
            m_bPlaying = false;
            m_fTime = m_pInstance->m_fLength;
        }
    }
    Evaluate(frameTime);
}

// Particles.

void zR_AnimImpl_Complex::StartParticles(SAnimObject& object)
{
    // Only the system is started here. m_bParticlesStarted is raised by Evaluate, once a line has
    // reached the required key.
    if (object.m_pParticleSystem)
        object.m_pParticleSystem->Start();
    for (auto& pChild : object.m_vChildren)
        StartParticles(*pChild);
}

void zR_AnimImpl_Complex::PauseParticles(SAnimObject& object, bool bPaused)
{
    // The flag falls on pausing and on resuming alike; Evaluate raises it again when a line stands
    // at or past the key m_nPsFrIndex.
    object.m_bParticlesStarted = false;
    if (object.m_pParticleSystem)
        object.m_pParticleSystem->SetPause(bPaused);
    for (auto& pChild : object.m_vChildren)
        PauseParticles(*pChild, bPaused);
}

void zR_AnimImpl_Complex::StopParticles(SAnimObject& object, bool bClear, bool bForce, bool bAtEnd)
{
    const SAnimObject* pParent = object.m_pParent;
    const bool bParentStops = pParent && pParent->m_bSubFunc && !pParent->m_bSbfLoop;
    // A looping system is never stopped here. With bAtEnd false any other system stops; with
    // bAtEnd true it stops only if bForce is set or its direct parent is a sub function that does
    // not loop. Otherwise the system outlives the end of its keys. The same flags go down to the
    // children, but each child is judged by its own parent.
    if (object.m_pParticleSystem && !object.m_bPsProcessLoop && (!bAtEnd || bForce || bParentStops)) {
        object.m_bParticlesStarted = false;
        object.m_pParticleSystem->Stop(bClear);
    }
    for (auto& pChild : object.m_vChildren)
        StopParticles(*pChild, bClear, bForce, bAtEnd);
}

// Attached scene objects.

SAnimObject* zR_AnimImpl_Complex::FindByAnimTag(const std::string& sTag) const
{
    // Two passes let a top-level object win over a nested one. If a child of the first object and
    // the second object itself both carry the tag, the second object is returned.
    for (const auto& pObject : m_vObjects) {
        if (pObject->m_sAnimTag == sTag)
            return pObject.get();
    }
    for (const auto& pObject : m_vObjects) {
        if (SAnimObject* pFound = pObject->FindChildByAnimTag(sTag))
            return pFound;
    }
    return nullptr;
}

void zR_AnimImpl_Complex::SetAttached(const std::string& sTag, zR_Object* pObject)
{
    if (SAnimObject* pTagged = FindByAnimTag(sTag))
        pTagged->m_pAttached = pObject;
}

void zR_AnimImpl_Complex::AttachObject(const std::string& sTag, zR_Object* pObject)
{
    // A new tag gets a null entry here, so nothing is replaced and LetGoUnlessHeld returns at
    // once. The new pointer goes into the map before that call, because the call searches the map
    // and would otherwise find the old entry still holding the replaced object.
    zR_Object*& pHeld = m_mAttached[sTag];
    zR_Object* pReplaced = pHeld;
    pHeld = pObject;
    if (pReplaced != pObject)
        LetGoUnlessHeld(pReplaced);
    SetAttached(sTag, pObject);
}

void zR_AnimImpl_Complex::DetachObject(const std::string& sTag)
{
    const auto it = m_mAttached.find(sTag);
    if (it != m_mAttached.end()) {
        // The pointer is copied before erase ends the iterator, and the entry goes before the
        // search for other holders. If one scene object is attached under "a" and "b", detaching
        // "a" finds it under "b" and skips the sweep; only the first object tagged "a" then loses
        // it.
        zR_Object* pDetached = it->second;
        m_mAttached.erase(it);
        LetGoUnlessHeld(pDetached);
    }
    SetAttached(sTag, nullptr);
}

void zR_AnimImpl_Complex::LetGoUnlessHeld(const zR_Object* pObject)
{
    if (!pObject)
        return;
    for (const auto& entry : m_mAttached) {
        if (entry.second == pObject)
            return;
    }
    // A function made while the object was attached gave it to every
    // object of its tag, not only to the first.
    for (auto& pInstanceObject : m_vObjects)
        LetGoOf(*pInstanceObject, pObject);
}

bool zR_AnimImpl_Complex::GetObjectMatrix(const std::string& sTag, zR_Matrix4& matrix)
{
    SAnimObject* pTagged = FindByAnimTag(sTag);
    if (!pTagged || !pTagged->m_pAttached)
        return false;
    // The scene object is computed from a fresh draw state, so nothing of the state given to Draw
    // enters the result. The tagged object's matrix dates from the last Evaluate.
    zR_DrawState attached;
    pTagged->m_pAttached->ComputeDrawState(attached, zR_DrawState(), 0);
    matrix = attached.m_matWorld * pTagged->m_currentState.m_matWorld;
    return true;
}

// Drawing and input.

void zR_AnimImpl_Complex::Draw(zR_Render* pRender, const zR_DrawState& state)
{
    for (auto& pObject : m_vObjects)
        pObject->Draw(pRender, state);
}

zR_Object* zR_AnimImpl_Complex::HandleInput(const zR_InputEvent& event, zR_Object* pCurrentHit,
                                            const zR_DrawState& state)
{
    // Input runs against the draw order, so the object drawn last, on top, is asked first. Each
    // object receives the hit found so far and returns the one to pass on.
    for (auto it = m_vObjects.rbegin(); it != m_vObjects.rend(); ++it)
        pCurrentHit = (*it)->HandleInput(event, pCurrentHit, state);
    return pCurrentHit;
}

// Texts.

float zR_AnimImpl_Complex::GetTextWidthByTag(const std::string& sTag)
{
    for (auto& pObject : m_vObjects) {
        SAnimObject* pFound =
            pObject->m_sTextWidthTag == sTag ? pObject.get() : pObject->FindChildByTextWidthTag(sTag);
        // A match without a text does not end the search; the next top-level object is tried. If
        // the object itself carries the tag, its children are not asked.
        if (pFound && pFound->m_pText)
            return pFound->m_pText->GetRect().w;
    }
    // No rectangle width is meant by -1; SaveState tests for a value of at least 0 and otherwise
    // writes the stored number.
    return -1.0f;
}

float zR_AnimImpl_Complex::GetTextHeightByTag(const std::string& sTag)
{
    for (auto& pObject : m_vObjects) {
        SAnimObject* pFound =
            pObject->m_sTextHeightTag == sTag ? pObject.get() : pObject->FindChildByTextHeightTag(sTag);
        if (pFound && pFound->m_pText)
            return pFound->m_pText->GetRect().h;
    }
    return -1.0f;
}

// Overrides.

void zR_AnimImpl_Complex::ApplyValue(const std::string& sTag, float fValue)
{
    // Without an instance the value rests in the caller's override map, and OnFunctionChanged
    // applies it when a function is cloned.
    if (!m_pInstance)
        return;
    for (auto& [nId, pTrack] : m_pInstance->m_mTracks) {
        (void)nId;
        pTrack->ApplyValueByTag(sTag, fValue);
    }
}

void zR_AnimImpl_Complex::ApplyText(const std::string& sTag, const std::string& sText)
{
    if (!m_pInstance)
        return;
    for (auto& [nId, pTrack] : m_pInstance->m_mTracks) {
        (void)nId;
        pTrack->ApplyTextByTag(sTag, sText);
    }
}

void zR_AnimImpl_Complex::ApplyResource(const std::string& sTag, const std::string& sValue)
{
    std::string sPath;
    int nFrame = -1;
    SplitResourceValue(sValue, sPath, nFrame);
    const std::string sPrefix = GetFolderPrefix();
    for (auto& pObject : m_vObjects) {
        if (pObject->m_sResTag == sTag) {
            // A plain path arrives with the frame -1 and leaves the object's frame alone. A value
            // that changes only the frame, such as "hero.png|2" on an object already showing
            // hero.png, marks the object dirty without loading a texture.
            if (nFrame >= 0 && nFrame != pObject->m_nFrame) {
                pObject->m_nFrame = nFrame;
                pObject->m_bDirty = true;
            }
            if (sPath != pObject->m_sRes) {
                pObject->m_sRes = sPath;
                // The old texture is let go before LoadTexture runs with the new path.
                pObject->m_pTexture.reset();
                pObject->LoadTexture(sPrefix);
            }
        }
        // Objects below are reached in any case, whether or not this one carries the tag itself.
        pObject->SetResByTag(sTag, sPath, sPrefix, nFrame);
    }
}

void zR_AnimImpl_Complex::ApplyFrame(const std::string& sTag, int nFrame)
{
    for (auto& pObject : m_vObjects) {
        // m_bDirty is raised only by a real change, so repeating the same frame marks nothing.
        if (pObject->m_sResTag == sTag && pObject->m_nFrame != nFrame) {
            pObject->m_nFrame = nFrame;
            pObject->m_bDirty = true;
        }
        pObject->SetFrameByTag(sTag, nFrame);
    }
}

void zR_AnimImpl_Complex::ApplyBlur(const std::string& sTag, float fBlur)
{
    for (auto& pObject : m_vObjects) {
        if (pObject->m_sBlurTag == sTag)
            pObject->m_fBlur = fBlur;
        pObject->SetBlurByTag(sTag, fBlur);
    }
}

void zR_AnimImpl_Complex::ApplyGrayscale(const std::string& sTag, bool bGrayscale)
{
    for (auto& pObject : m_vObjects) {
        if (pObject->m_sGrayscaleTag == sTag)
            pObject->m_bGrayscale = bGrayscale;
        pObject->SetGrayscaleByTag(sTag, bGrayscale);
    }
}

// State.

void zR_AnimImpl_Complex::LoadState(const zR_DataTable& table)
{
    zR_AnimImpl::LoadState(table);

    int32_t nFrame = 0;
    const bool bFrame = table.ReadInt("frame", nFrame);
    // The table counts frames at 60 per second: frame 90 becomes 1.5. Without the key the time
    // stays where it is.
    if (bFrame)
        m_fTime = static_cast<float>(nFrame) / 60.0f;

    if (m_pResource) {
        const zR_ComplexAnimRes& res = *m_pResource;
        for (const auto& item : table) {
            const std::string sKey(item.first);
            // The first map that knows the key decides, in the order resource, text, blur,
            // grayscale, value. Each value read is stored as an override first and applied second,
            // so it also reaches functions cloned later.
            if (res.m_mResTags.count(sKey)) {
                std::string sText;
                if (!table.ReadString(sKey, sText))
                    continue;
                // "||7" means frame 7 with the path unchanged. It must not reach ApplyResource,
                // which would split at the first bar and take an empty path and frame 0.
                if (!StartsWith(sText, "||")) {
                    m_mResOverrides[sKey] = sText;
                    ApplyResource(sKey, sText);
                } else {
                    const int nTagFrame = std::atoi(sText.c_str() + 2);
                    m_mFrameOverrides[sKey] = nTagFrame;
                    ApplyFrame(sKey, nTagFrame);
                }
            } else if (res.m_mTextTags.count(sKey)) {
                std::string sText;
                if (table.ReadString(sKey, sText)) {
                    m_mTextOverrides[sKey] = sText;
                    ApplyText(sKey, sText);
                }
            } else if (res.m_mBlurTags.count(sKey)) {
                float fBlur = 0.0f;
                if (table.ReadFloat(sKey, fBlur)) {
                    m_mBlurOverrides[sKey] = fBlur;
                    ApplyBlur(sKey, fBlur);
                }
            } else if (res.m_mGrayscaleTags.count(sKey)) {
                bool bGrayscale = false;
                if (table.ReadBool(sKey, bGrayscale)) {
                    m_mGrayscaleOverrides[sKey] = bGrayscale;
                    ApplyGrayscale(sKey, bGrayscale);
                }
            } else if (res.m_mValueTags.count(sKey)) {
                float fValue = 0.0f;
                if (table.ReadFloat(sKey, fValue)) {
                    m_mValueOverrides[sKey] = fValue;
                    ApplyValue(sKey, fValue);
                }
            } else if (StartsWith(sKey, "grid_")) {
                for (const auto& [sValueTag, fDefault] : res.m_mValueTags) {
                    (void)fDefault;
                    float fValue = 0.0f;
                    // A grid key is longer than the tag it belongs to: with a value tag "grid_a"
                    // the key "grid_a_3" is accepted. The override is stored and applied under the
                    // full key, so each such key keeps its own value.
                    if (StartsWith(sKey, sValueTag) && table.ReadFloat(sKey, fValue)) {
                        m_mValueOverrides[sKey] = fValue;
                        ApplyValue(sKey, fValue);
                    }
                }
            }
        }
    }

    // While the animation plays, the next Update evaluates anyway; when it does not, nothing else
    // would show the loaded state.
    if (!m_bPlaying)
        Evaluate(zR_FrameTime());
    else if (bFrame)
        ResetLoopOffsets();
}

void zR_AnimImpl_Complex::SaveState(zR_DataTable& table, bool bFull)
{
    zR_AnimImpl::SaveState(table, bFull);
    // This reverses the division in LoadState: a time of 1.5 gives 90.
    table.SetInt("frame", ComplexFrameIndex(m_fTime * 60.0f));
    if (!m_pResource || !bFull)
        return;
    const zR_ComplexAnimRes& res = *m_pResource;

    for (const auto& [sTag, fDefault] : res.m_mValueTags) {
        // find is used instead of the index operator because asking must not create an override; a
        // tag without one is saved with the definition's default.
        const auto it = m_mValueOverrides.find(sTag);
        table.SetFloat(sTag, it != m_mValueOverrides.end() ? it->second : fDefault);
    }
    for (const auto& [sTag, sDefault] : res.m_mTextTags) {
        const auto it = m_mTextOverrides.find(sTag);
        table.SetString(sTag, it != m_mTextOverrides.end() ? it->second : sDefault);
    }
    for (const auto& [sTag, sDefault] : res.m_mResTags) {
        const auto itFrame = m_mFrameOverrides.find(sTag);
        // A frame override hides a path override of the same tag and is written in the "||7" form
        // that LoadState recognises.
        if (itFrame != m_mFrameOverrides.end()) {
            // Two bars, at most eleven characters of a 32-bit int and the closing zero need 14
            // bytes, so 32 are enough.
            char szFrame[32];
            std::snprintf(szFrame, sizeof(szFrame), "||%d", itFrame->second);
            table.SetString(sTag, szFrame);
            continue;
        }
        const auto it = m_mResOverrides.find(sTag);
        table.SetString(sTag, it != m_mResOverrides.end() ? it->second : sDefault);
    }
    for (const auto& [sTag, fDefault] : res.m_mBlurTags) {
        const auto it = m_mBlurOverrides.find(sTag);
        table.SetFloat(sTag, it != m_mBlurOverrides.end() ? it->second : fDefault);
    }
    for (const auto& [sTag, bDefault] : res.m_mGrayscaleTags) {
        const auto it = m_mGrayscaleOverrides.find(sTag);
        table.SetBool(sTag, it != m_mGrayscaleOverrides.end() ? it->second : bDefault);
    }
    for (const auto& [sTag, fStored] : res.m_mTextWidthTags) {
        // The size is measured on the live text. The stored number stands in when the current
        // function has no object with a text under this tag.
        const float fWidth = GetTextWidthByTag(sTag);
        table.SetFloat(sTag, fWidth >= 0.0f ? fWidth : fStored);
    }
    for (const auto& [sTag, fStored] : res.m_mTextHeightTags) {
        const float fHeight = GetTextHeightByTag(sTag);
        table.SetFloat(sTag, fHeight >= 0.0f ? fHeight : fStored);
    }
    zR_DataArray* pNames = table.AddArray("anim_funcs");
    // Every function of the definition is listed, not only the one being played.
    for (const auto& [sName, pFunction] : res.m_mFunctions) {
        (void)pFunction;
        pNames->AddString(sName);
    }
}
