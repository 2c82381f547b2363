/*
 * Runs a tree of scene objects in which a parent deletes its children and keeps them in ascending
 * z order. Update sorts the list, lets Process run the animators, then goes down to the children.
 * The attach and detach methods change m_pParent and the child list together, and attaching also
 * brings the child's graphics to the parent's state. Two flags put work off: m_bChildrenSorted is
 * cleared when a child's z changes, and m_bDirty marks the cached local matrix as outdated. Names
 * go through the shared registry, and script events are queued under the object's name.
 */
#include "scene/objects/object.h"

#include <algorithm>

#include "core/data/data_table.h"
#include "core/log.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/script_event_queue.h"

zR_Object::zR_Object()
{
    // Inside a constructor this reaches only the base version of Init. A derived class such as
    // zR_Grid calls its own Init again, which runs this one a second time.
    Init();
}

zR_Object::zR_Object(const std::string& sName)
{
    SetName(sName);
    Init();
}

zR_Object::~zR_Object()
{
    m_bGraphicLoaded = false;
    m_bResourceLoaded = false;

    // The leave event is queued while the name and event scripts still exist, and the hub's
    // pointer is cleared before it can dangle.
    if (zR_ObjectHub::GetHoveredObject() == this) {
        QueueEvent(zR_Event_MouseLeave);
        zR_ObjectHub::SetHoveredObject(nullptr);
    }
    zR_ObjectHub::ForgetObject(this);

    m_vAnimators.clear();
    // The entry goes only if it still points here; a newer object of the same name keeps it.
    zR_NameRegistry::Release(m_sName, this);

    // Detached first: a child erasing itself from the front of a long list
    // would make the delete quadratic.
    for (zR_Object* pChild : DetachChildren())
        delete pChild;

    DetachFromParent();
    delete m_pUserData;
    m_pUserData = nullptr;
}

std::string zR_Object::GetRes() const
{
    return m_sRes;
}

void zR_Object::SetRes(const std::string& sRes)
{
    if (sRes == m_sRes)
        return;
    m_sRes = sRes;
    // The graphic is dropped before the resource and loaded again after it, because a derived
    // LoadGraphic can depend on what LoadResource sets, as the texture path in zR_Grid does. The
    // resource is loaded here even if it was not loaded before.
    const bool bGraphic = m_bGraphicLoaded;
    if (bGraphic)
        UnloadGraphic();
    UnloadResource();
    LoadResource();
    if (bGraphic)
        LoadGraphic();
}

zR_TexturePtr zR_Object::GetTexture()
{
    return zR_TexturePtr();
}

void zR_Object::Update(const zR_FrameTime& frameTime)
{
    // Sorting comes before the active test, so the list of an inactive object is put in order too.
    SortChildren();
    if (!m_bActive)
        return;
    Process(frameTime);
    if (!m_bUpdateChildren)
        return;
    // A child's update may change the list; the count is read every time.
    for (size_t i = 0; i < m_vChildren.size(); ++i) {
        if (i + kPrefetchAhead < m_vChildren.size())
            PrefetchHotFields(m_vChildren[i + kPrefetchAhead]);
        m_vChildren[i]->Update(frameTime);
    }
}

void zR_Object::Attach(zR_Object* pChild)
{
    if (!pChild)
        return;
    // Walks from this object up to the root and refuses a child found on the way, this object
    // included. Otherwise the tree would contain a cycle, and recursive calls such as
    // GetChildCount would never end.
    for (zR_Object* pUp = this; pUp; pUp = pUp->GetParent()) {
        if (pUp == pChild)
            return;
    }
    if (!zR_ObjectHub::CheckNotRoot(pChild, "attach"))
        return;

    // The child leaves its old parent before it is inserted, so it is never in two lists that
    // would both delete it. Attaching to the same parent again moves it behind its equals in z.
    pChild->DetachFromParent();
    pChild->m_pParent = this;
    // Into a list that is in order the stable sort would put the new child
    // after its equals: inserting it there spares sorting the whole list.
    if (m_bChildrenSorted)
        m_vChildren.insert(std::upper_bound(m_vChildren.begin(), m_vChildren.end(), pChild, LessPosZ), pChild);
    else
        m_vChildren.push_back(pChild);
    // Registering again makes the name lead to the child attached last, even if another object has
    // taken the name since.
    zR_NameRegistry::Register(pChild->m_sName, pChild);
    SortChildren();

    if (m_bGraphicLoaded)
        pChild->LoadGraphicTree();
    else
        pChild->UnloadGraphicTree();
}

void zR_Object::AttachChildren(const std::vector<zR_Object*>& vChildren)
{
    size_t nBegin = m_vChildren.size();
    std::vector<zR_Object*> vAttached;
    // Appending and merging once keeps the order Attach's insertions give:
    // each new child after its equals, in turn.
    auto merge = [&] {
        if (nBegin == m_vChildren.size())
            return;
        // Appending does not clear m_bChildrenSorted, so with the flag set this returns at once
        // and only the new tail still needs sorting. With the flag clear it sorts old and new
        // children together, and the two steps below change nothing.
        SortChildren();
        const auto middle = m_vChildren.begin() + static_cast<std::ptrdiff_t>(nBegin);
        // For old children with z 1, 3 and new ones with 3, 2, the tail becomes 2, 3 and the merge
        // gives 1, 2, 3, 3 with the old 3 first.
        std::stable_sort(middle, m_vChildren.end(), LessPosZ);
        std::inplace_merge(m_vChildren.begin(), middle, m_vChildren.end(), LessPosZ);
        nBegin = m_vChildren.size();
    };
    for (zR_Object* pChild : vChildren) {
        // Only a child without a parent that is not this object or one of its ancestors takes the
        // short path. The rest go through Attach, which detaches or refuses them. A child listed
        // twice has this object as its parent the second time, so it takes that way too.
        bool bFree = pChild && !pChild->m_pParent;
        for (const zR_Object* pUp = this; bFree && pUp; pUp = pUp->m_pParent)
            bFree = pUp != pChild;
        if (!bFree) {
            // Pending children are merged first, because Attach may insert into or remove from
            // this same list, and nBegin has to be read again afterwards.
            merge();
            Attach(pChild);
            nBegin = m_vChildren.size();
            continue;
        }
        if (!zR_ObjectHub::CheckNotRoot(pChild, "attach"))
            continue;
        pChild->m_pParent = this;
        m_vChildren.push_back(pChild);
        zR_NameRegistry::Register(pChild->m_sName, pChild);
        vAttached.push_back(pChild);
    }
    merge();
    // Graphics follow only after the last merge, when the list is complete and in order.
    for (zR_Object* pChild : vAttached) {
        if (m_bGraphicLoaded)
            pChild->LoadGraphicTree();
        else
            pChild->UnloadGraphicTree();
    }
}

std::vector<zR_Object*> zR_Object::DetachChildren()
{
    std::vector<zR_Object*> vChildren;
    // Swapping empties the list in one step, and clearing the parent pointers keeps each child's
    // destructor from searching it. An empty list counts as sorted.
    vChildren.swap(m_vChildren);
    for (zR_Object* pChild : vChildren)
        pChild->m_pParent = nullptr;
    m_bChildrenSorted = true;
    return vChildren;
}

void zR_Object::AttachEachInTurn(const std::vector<zR_Object*>& vChildren)
{
    for (zR_Object* pChild : vChildren)
        Attach(pChild);
}

std::vector<zR_Object*> zR_Object::DetachEachInTurn()
{
    // Works on a copy, because Detach erases from m_vChildren while the loop runs.
    const std::vector<zR_Object*> vChildren = m_vChildren;
    for (zR_Object* pChild : vChildren)
        Detach(pChild, false);
    return vChildren;
}

zR_Object* zR_Object::DetachAt(size_t nIndex)
{
    if (nIndex >= m_vChildren.size())
        return nullptr;
    return Detach(m_vChildren[nIndex], false);
}

zR_Object* zR_Object::Detach(zR_Object* pChild, bool bRecursive)
{
    if (!pChild)
        return nullptr;
    auto it = std::find(m_vChildren.begin(), m_vChildren.end(), pChild);
    if (it != m_vChildren.end()) {
        // Erasing keeps the others in order, so the sorted flag stays valid. The child is no
        // longer deleted with this parent, so whoever receives it must attach or delete it. Its
        // name entry and loaded graphic are not touched.
        m_vChildren.erase(it);
        pChild->m_pParent = nullptr;
        return pChild;
    }
    if (!bRecursive)
        return nullptr;
    for (zR_Object* pOwn : m_vChildren) {
        if (zR_Object* pFound = pOwn->Detach(pChild, true))
            return pFound;
    }
    return nullptr;
}

zR_Object* zR_Object::DetachByName(const std::string& sName, bool bRecursive)
{
    zR_Object* pFound = FindChild(sName, bRecursive);
    return pFound ? Detach(pFound, bRecursive) : nullptr;
}

void zR_Object::DeleteChildren()
{
    // A child's destructor may attach new children here; they go too.
    while (!m_vChildren.empty()) {
        for (zR_Object* pChild : DetachChildren())
            delete pChild;
    }
}

void zR_Object::DetachFromParent()
{
    if (m_pParent)
        m_pParent->Detach(this, false);
}

zR_Object* zR_Object::GetChild(size_t nIndex) const
{
    return nIndex < m_vChildren.size() ? m_vChildren[nIndex] : nullptr;
}

zR_Object* zR_Object::FindChild(const std::string& sName, bool bRecursive) const
{
    // Direct children are tested before going deeper, so a near match wins over one further down.
    // Below that the search finishes one child's branch before the next: a great-grandchild under
    // the first child is found before a grandchild under the second.
    for (zR_Object* pChild : m_vChildren) {
        if (pChild->m_sName == sName)
            return pChild;
    }
    if (!bRecursive)
        return nullptr;
    for (zR_Object* pChild : m_vChildren) {
        if (zR_Object* pFound = pChild->FindChild(sName, true))
            return pFound;
    }
    return nullptr;
}

zR_Object* zR_Object::GetParent() const
{
    return m_pParent;
}

size_t zR_Object::GetChildCount(bool bRecursive) const
{
    size_t nCount = m_vChildren.size();
    if (bRecursive) {
        for (const zR_Object* pChild : m_vChildren)
            nCount += pChild->GetChildCount(true);
    }
    return nCount;
}

std::string zR_Object::GetName() const
{
    return m_sName;
}

void zR_Object::SetName(const std::string& sName)
{
    if (sName == m_sName || !zR_ObjectHub::CheckNotRoot(this, "rename") ||
        !zR_ObjectHub::CheckNotRootName(this, sName))
        return;
    // The old entry has to be released while m_sName still holds the old name.
    zR_NameRegistry::Release(m_sName, this);
    zR_NameRegistry::Register(sName, this);
    m_sName = sName;
}

std::string zR_Object::GetTypeName() const
{
    return "obj";
}

zR_Rect zR_Object::GetRect()
{
    return zR_Rect();
}

void zR_Object::UpdateTextures(bool bRecursive)
{
    if (!bRecursive)
        return;
    for (zR_Object* pChild : m_vChildren)
        pChild->UpdateTextures(true);
}

void zR_Object::Init()
{
    m_bActive = true;
    m_bInput = true;
    m_bVisible = true;
    m_bDrag = false;
    m_bRealDrag = false;
    m_bUpdateChildren = true;
    m_bInputChildren = true;
    m_bDrawChildren = true;
    m_nAttachType = 0;
    m_fScaleX = 1.0f;
    m_fScaleY = 1.0f;
    m_fAngle = 0.0f;
    m_fBlurRadius = 0.0f;
    m_animatorEffects = zR_AnimatorEffects();
    m_bDirty = true;
    m_matWorldCache.SetIdentity();
    m_bWorldCacheKept = false;
    // User data is owned, so it is freed before the pointer is reset; running Init again loses it.
    // Position, name, res, children and animators are left as they are.
    delete m_pUserData;
    m_pUserData = nullptr;
}

void zR_Object::LoadResource()
{
    m_bResourceLoaded = true;
}

void zR_Object::UnloadResource()
{
    m_bResourceLoaded = false;
}

void zR_Object::LoadGraphic()
{
    m_bGraphicLoaded = true;
}

void zR_Object::UnloadGraphic()
{
    m_bGraphicLoaded = false;
}

void zR_Object::Process(const zR_FrameTime& frameTime)
{
    // The cached local matrix holds last frame's relative transform; once no
    // animator sets it again, only a rebuild takes it out.
    const zR_AnimatorEffects& last = m_animatorEffects;
    if (last.fOffsetX != 0.0f || last.fOffsetY != 0.0f || last.fOffsetAngle != 0.0f || last.fScaleX != 1.0f ||
        last.fScaleY != 1.0f)
        m_bDirty = true;
    // Effects start neutral each frame, so an animator has to apply its effect again on each call
    // to keep it.
    m_animatorEffects = zR_AnimatorEffects();
    for (size_t i = 0; i < m_vAnimators.size(); ++i)
        m_vAnimators[i]->Apply(*this, frameTime);

    for (size_t i = 0; i < m_vAnimators.size();) {
        zR_ObjectAnimatorBase* pAnimator = m_vAnimators[i].get();
        // The fire flag is taken before the finished test, so the last finish script is queued
        // before the animator is erased. An animator can also fire without being finished, and
        // then it stays in the list.
        if (pAnimator->TakeFire())
            QueueScriptEvent(pAnimator->GetFinishScript(), m_sName);
        if (pAnimator->IsFinished()) {
            // The next animator moves into this slot, so the index is not advanced.
            m_vAnimators.erase(m_vAnimators.begin() + static_cast<std::ptrdiff_t>(i));
            m_bDirty = true;
        } else {
            ++i;
        }
    }
}

void zR_Object::TraceInfo(int nMode, const std::string& sPrefix)
{
    // Modes other than 0 and 1 log nothing. The "lmat" pair of mode 1 is the translation row of
    // the cached local matrix, which may lag behind the position while m_bDirty is set.
    if (nMode == 0) {
        LogPrintf("%s%s; type=%s; act=%d; v=%d; a=%f; res=%s", sPrefix.c_str(), m_sName.c_str(),
                  GetTypeName().c_str(), m_bActive ? 1 : 0, m_bVisible ? 1 : 0,
                  static_cast<double>(m_drawState.m_fAlpha), m_sRes.c_str());
    } else if (nMode == 1) {
        LogPrintf("%s%s; type=%s; act=%d; v=%d; a=%f; res=%s; pos={%f; %f}; scale={%f; %f}; lmat={%f; %f}",
                  sPrefix.c_str(), m_sName.c_str(), GetTypeName().c_str(), m_bActive ? 1 : 0, m_bVisible ? 1 : 0,
                  static_cast<double>(m_drawState.m_fAlpha), m_sRes.c_str(), static_cast<double>(m_fPosX),
                  static_cast<double>(m_fPosY), static_cast<double>(m_fScaleX), static_cast<double>(m_fScaleY),
                  static_cast<double>(m_matLocalCache.m[3][0]), static_cast<double>(m_matLocalCache.m[3][1]));
    }
}

void zR_Object::LoadGraphicTree()
{
    // A locked or already loaded object ends the walk for its whole branch. Children are loaded
    // before their parent.
    if (m_bGraphicLock || m_bGraphicLoaded)
        return;
    for (zR_Object* pChild : m_vChildren)
        pChild->LoadGraphicTree();
    LoadGraphic();
}

void zR_Object::UnloadGraphicTree()
{
    if (m_bGraphicLock || !m_bGraphicLoaded)
        return;
    // The reverse of loading: the parent lets go of its graphic first, then the children.
    UnloadGraphic();
    for (zR_Object* pChild : m_vChildren)
        pChild->UnloadGraphicTree();
}

void zR_Object::TraceObjsInfo(int nMode, bool bRecursive, int nDepth)
{
    std::string sPrefix;
    // Depths 0 and 1 are both printed without indent; depth 2 gets 4 spaces.
    if (nDepth > 1) {
        for (int i = 0; i < nDepth; ++i)
            sPrefix += "  ";
    }
    TraceInfo(nMode, sPrefix);
    if (!bRecursive)
        return;
    for (zR_Object* pChild : m_vChildren)
        pChild->TraceObjsInfo(nMode, true, nDepth + 1);
}

zR_DataScriptFunction zR_Object::GetEventScript(int nIndex) const
{
    if (nIndex < 0 || nIndex >= zR_Event_Count)
        return zR_DataScriptFunction();
    return m_aEventScripts[nIndex];
}

void zR_Object::SetEventScript(int nIndex, const zR_DataScriptFunction& function)
{
    if (nIndex >= 0 && nIndex < zR_Event_Count)
        m_aEventScripts[nIndex] = function;
}

void zR_Object::QueueEvent(int nIndex) const
{
    if (nIndex >= 0 && nIndex < zR_Event_Count)
        QueueScriptEvent(m_aEventScripts[nIndex], m_sName);
}

void zR_Object::InsertAnimator(std::unique_ptr<zR_ObjectAnimatorBase> pAnimator)
{
    if (!pAnimator)
        return;
    // An animator of the same code, and for code 13 of the same key, is replaced. RemoveAnimator
    // does not queue the finish script of the one it drops.
    RemoveAnimator(pAnimator->GetCode(), pAnimator->GetKey());
    m_vAnimators.push_back(std::move(pAnimator));
}

void zR_Object::RemoveAnimator(int nCode, const std::string& sKey)
{
    // Only code 13 animates a Load key; the others are one per code.
    constexpr int nKeyCode = 13;
    auto it = std::find_if(m_vAnimators.begin(), m_vAnimators.end(), [&](const auto& pAnimator) {
        return pAnimator->GetCode() == nCode && (nCode != nKeyCode || pAnimator->GetKey() == sKey);
    });
    if (it == m_vAnimators.end())
        return;
    m_vAnimators.erase(it);
    // The cached local matrix may still hold this animator's offsets, and
    // nothing else would rebuild it once no animator runs.
    m_bDirty = true;
}

zR_ObjectAnimatorBase* zR_Object::GetAnimator(size_t nIndex) const
{
    return nIndex < m_vAnimators.size() ? m_vAnimators[nIndex].get() : nullptr;
}

void zR_Object::SetPos(float fX, float fY, float fZ)
{
    m_fPosX = fX;
    m_fPosY = fY;
    // Compared before m_fPosZ is overwritten, so moving in x and y alone does not cost the parent
    // a sort. The list is only marked here and is put in order by a later SortChildren.
    if (fZ != m_fPosZ)
        OnPosZChanged();
    m_fPosZ = fZ;
    m_bDirty = true;
}

void zR_Object::SetAngle(float fAngle)
{
    m_fAngle = fAngle;
    m_bDirty = true;
}

void zR_Object::SetScale(float fX, float fY)
{
    m_fScaleX = fX;
    m_fScaleY = fY;
    m_bDirty = true;
}

void zR_Object::SetUserData(zR_DataTable* pUserData)
{
    // The object takes ownership of the table. Without this test, setting the same pointer again
    // would delete it and keep it.
    if (pUserData == m_pUserData)
        return;
    delete m_pUserData;
    m_pUserData = pUserData;
}

bool zR_Object::LessPosZ(const zR_Object* pA, const zR_Object* pB)
{
    // Strictly less, as the sort and merge algorithms require; children with equal z keep the
    // order in which they were attached.
    return pA->m_fPosZ < pB->m_fPosZ;
}

void zR_Object::SortChildren()
{
    if (m_bChildrenSorted)
        return;
    std::stable_sort(m_vChildren.begin(), m_vChildren.end(), LessPosZ);
    m_bChildrenSorted = true;
}

void zR_Object::OnPosZChanged()
{
    if (m_pParent)
        m_pParent->m_bChildrenSorted = false;
}
