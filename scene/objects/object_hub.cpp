#include "scene/objects/object_hub.h"

#include <cmath>

#include "core/log.h"
#include "core/engine/zerova.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/script_event_queue.h"

zR_ObjectHub* zR_ObjectHub::s_pInstance = nullptr;
zR_Object* zR_ObjectHub::s_pDragged = nullptr;
zR_Object* zR_ObjectHub::s_pHovered = nullptr;

namespace {

// A realdrag object starts to move only past this distance from the press.
constexpr float kDragThreshold = 2.0f;

} // namespace

// Marks a walk of the tree; the deletes asked for during the outermost walk
// happen when it ends.
class zR_ObjectHub::WalkScope {
public:
    explicit WalkScope(zR_ObjectHub& hub) : m_hub(hub) { ++m_hub.m_nWalkDepth; }
    ~WalkScope()
    {
        if (--m_hub.m_nWalkDepth == 0)
            m_hub.DeletePending();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    zR_ObjectHub& m_hub;
};

zR_ObjectHub::zR_ObjectHub()
{
    s_pInstance = this;
    m_pOrigin = new zR_Object("zr_origin");
    m_pStorage = new zR_Object("zr_storage");
    m_pOrigin->LoadGraphicTree();
}

zR_ObjectHub::~zR_ObjectHub()
{
    DeletePending();
    delete m_pOrigin;
    m_pOrigin = nullptr;
    delete m_pStorage;
    m_pStorage = nullptr;
    m_mWaitForMouseUp.clear();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

zR_ObjectHub* zR_ObjectHub::GetInstance()
{
    return s_pInstance;
}

void zR_ObjectHub::AttachToOrigin(zR_Object* pObject)
{
    m_pOrigin->Attach(pObject);
}

zR_Object* zR_ObjectHub::FindObject(const std::string& sName) const
{
    return zR_NameRegistry::Find(sName);
}

bool zR_ObjectHub::IsRoot(const zR_Object* pObject)
{
    return pObject && s_pInstance && (pObject == s_pInstance->m_pOrigin || pObject == s_pInstance->m_pStorage);
}

bool zR_ObjectHub::CheckNotRoot(const zR_Object* pObject, const char* szAction)
{
    if (!IsRoot(pObject) && !(pObject && pObject->IsHeld()))
        return true;
    LogPrintf("Error: Can not %s the root object '%s'", szAction, pObject->GetName().c_str());
    return false;
}

bool zR_ObjectHub::CheckNotRootName(const zR_Object* pObject, const std::string& sName)
{
    // A held object keeps its name, so the registry's entry is the one to ask.
    const zR_Object* pHolder = zR_NameRegistry::Find(sName);
    bool bTaken = pHolder && pHolder != pObject && pHolder->IsHeld();
    if (s_pInstance) {
        for (const zR_Object* pRoot : {s_pInstance->m_pOrigin, s_pInstance->m_pStorage}) {
            // A root being made has no pointer yet; its own name is its to take.
            if (pRoot && pRoot != pObject && pRoot->GetName() == sName)
                bTaken = true;
        }
    }
    if (!bTaken)
        return true;
    LogPrintf("Error: Can not give the name '%s' of a root object to another object", sName.c_str());
    return false;
}

void zR_ObjectHub::OnInput(const zR_InputEvent& event)
{
    if (event.type == zR_Input_PointerDown || event.type == zR_Input_PointerUp || event.type == zR_Input_PointerMove) {
        m_fPointerX = event.x;
        m_fPointerY = event.y;
    }

    // The whole routing is one walk: the hit may be an object deleted from
    // inside the walk, and it must stay alive until the routing is done.
    const WalkScope walk(*this);
    zR_Object* pHit = m_pOrigin->HandleInput(event, nullptr, zR_DrawState());
    if (IsPendingDelete(pHit))
        pHit = nullptr;

    switch (event.type) {
    case zR_Input_PointerDown:
        if (s_pDragged) {
            StopDrag();
        } else if (pHit && pHit->IsDragEnabled()) {
            if (!pHit->IsRealDrag()) {
                // Click to pick up: the next press drops it.
                StartDrag(pHit);
            } else {
                // The drag starts once the pointer has moved far enough.
                m_pPressed = pHit;
                m_fPressX = event.x;
                m_fPressY = event.y;
            }
        }
        break;

    case zR_Input_PointerUp:
        // A click-to-pick-up object is dropped by the next press, not by this release.
        if (s_pDragged && s_pDragged->IsRealDrag())
            StopDrag();
        m_pPressed = nullptr;
        if (pHit)
            m_mWaitForMouseUp.erase(pHit->GetName());
        RunWaitForMouseUp();
        break;

    case zR_Input_PointerMove: {
        if (m_pPressed && (std::fabs(event.x - m_fPressX) > kDragThreshold ||
                           std::fabs(event.y - m_fPressY) > kDragThreshold)) {
            zR_Object* pPressed = m_pPressed;
            m_pPressed = nullptr;
            StartDrag(pPressed);
        }
        if (s_pDragged && !m_bDropPending) {
            s_pDragged->SetDragPos(event.x, event.y, 0.0f);
            s_pDragged->QueueEvent(zR_Event_Drag);
        }
        if (pHit == s_pHovered || (pHit && pHit == s_pDragged))
            break;
        const bool bDragging = s_pDragged != nullptr;
        if (s_pHovered)
            s_pHovered->QueueEvent(bDragging ? zR_Event_MouseLeaveDrag : zR_Event_MouseLeave);
        s_pHovered = pHit;
        if (pHit)
            pHit->QueueEvent(bDragging ? zR_Event_MouseEnterDrag : zR_Event_MouseEnter);
        break;
    }

    default:
        break;
    }
}

void zR_ObjectHub::Update(const zR_FrameTime& frameTime)
{
    if (m_bDropPending) {
        m_bDropPending = false;
        if (s_pDragged && m_bDoNotDrop) {
            m_bDoNotDrop = false;
        } else {
            s_pDragged = nullptr;
            if (s_pHovered)
                s_pHovered->QueueEvent(zR_Event_MouseEnter);
        }
    }
    const WalkScope walk(*this);
    m_pOrigin->Update(frameTime);
}

bool zR_ObjectHub::IsPendingDelete(const zR_Object* pObject) const
{
    if (!pObject)
        return false;
    for (const zR_Object* pPending : m_vDeleteAfterWalk) {
        for (const zR_Object* pUp = pObject; pUp; pUp = pUp->GetParent()) {
            if (pUp == pPending)
                return true;
        }
    }
    return false;
}

void zR_ObjectHub::DeletePending()
{
    // A deleted object's destructor may delete more (through its scripts).
    while (!m_vDeleteAfterWalk.empty()) {
        zR_Object* pObject = m_vDeleteAfterWalk.back();
        m_vDeleteAfterWalk.pop_back();
        delete pObject;
    }
}

namespace {

void ReleaseNames(zR_Object* pObject)
{
    zR_NameRegistry::Release(pObject->GetName(), pObject);
    for (zR_Object* pChild : pObject->GetChildren())
        ReleaseNames(pChild);
}

} // namespace

void zR_ObjectHub::DeleteObject(zR_Object* pObject)
{
    if (!pObject || !CheckNotRoot(pObject, "delete"))
        return;
    if (m_nWalkDepth == 0) {
        delete pObject;
        return;
    }
    if (IsPendingDelete(pObject))
        return;
    pObject->DetachFromParent();
    ReleaseNames(pObject);
    m_vDeleteAfterWalk.push_back(pObject);
}

void zR_ObjectHub::StartDrag(zR_Object* pObject)
{
    if (!pObject)
        return;
    if (pObject == s_pHovered) {
        pObject->QueueEvent(zR_Event_MouseLeave);
        s_pHovered = nullptr;
    }
    // A drag started while a drop is pending is a new drag, not the dropped one.
    m_bDropPending = false;
    s_pDragged = pObject;

    float fX = m_fPointerX;
    float fY = m_fPointerY;
    if (Zerova* pEngine = Zerova::GetInstance()) {
        if (const zR_CursorSeam* pCursor = pEngine->Seams().pCursor) {
            fX = static_cast<float>(pCursor->GetX());
            fY = static_cast<float>(pCursor->GetY());
        }
    }
    pObject->SetDragPos(fX, fY, 0.0f);
    pObject->QueueEvent(zR_Event_StartDrag);
}

void zR_ObjectHub::StopDrag()
{
    if (!s_pDragged)
        return;
    s_pDragged->QueueEvent(zR_Event_DragDrop);
    m_bDropPending = true;
}

void zR_ObjectHub::RunWaitForMouseUp()
{
    // Queued, not run: the map is emptied before any of them can add to it.
    const std::map<std::string, zR_DataScriptFunction> mWaiting = std::move(m_mWaitForMouseUp);
    m_mWaitForMouseUp.clear();
    for (const auto& entry : mWaiting)
        QueueScriptEvent(entry.second, entry.first);
}

void zR_ObjectHub::SetWaitForMouseUp(const std::string& sName, const zR_DataScriptFunction& script)
{
    m_mWaitForMouseUp[sName] = script;
}

void zR_ObjectHub::ForgetObject(zR_Object* pObject)
{
    if (s_pDragged == pObject)
        s_pDragged = nullptr;
    if (s_pHovered == pObject)
        s_pHovered = nullptr;
    if (s_pInstance && s_pInstance->m_pPressed == pObject)
        s_pInstance->m_pPressed = nullptr;
}

void zR_ObjectHub::DrawScene(zR_Render* pRender)
{
    const WalkScope walk(*this);
    m_pOrigin->Draw(pRender, zR_DrawState());
}

void zR_ObjectHub::UpdateSceneTextures()
{
    const WalkScope walk(*this);
    m_pOrigin->UpdateTextures(true);
}
