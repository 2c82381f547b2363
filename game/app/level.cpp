#include "game/app/level.h"

#include <algorithm>

#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "game/app/cheat_highlight.h"
#include "game/app/interface.h"
#include "game/app/screenshot_writer.h"
#include "game/kinds/text_edit.h"
#include "game/kinds/zoom_view.h"
#include "game/state/profiles.h"
#include "scene/objects/object_hub.h"
#include "script/module_loader.h"
#include "script/script_hub.h"

namespace {

bool g_bShowLoading = false;
bool g_bFirstLoading = true;

constexpr float kZoomViewDepth = 0.0f;
constexpr float kInterfaceDepth = 2.0f;
constexpr float kLoadingDepth = 10.0f;

zR_Object* Storage()
{
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    return pHub ? pHub->GetStorage() : nullptr;
}

zR_Object* FindObject(const std::string& sName)
{
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    return pHub && !sName.empty() ? pHub->FindObject(sName) : nullptr;
}

// Whether a text field below the object gets the keys: key events reach
// every object whose own input and whose parents' input is on.
bool HasTypingField(const zR_Object& object)
{
    if (!object.IsInputChildren())
        return false;
    for (const zR_Object* pChild : object.GetChildren()) {
        if (!pChild->IsInputEnabled())
            continue;
        if (dynamic_cast<const zA_TextEdit*>(pChild) || HasTypingField(*pChild))
            return true;
    }
    return false;
}

} // namespace

zA_Level::zA_Level(const std::string& sModule, const std::string& sTrigger)
{
    // First: the loading screen's Init and the module's script may already
    // ask whether the level loads or let it show its loading screen.
    InitializeListener();
    SetName("za_level");
    // The application keeps a plain pointer to the level, and the scripts
    // that run from here on (the loading module's, this module's) must not
    // free, move or rename it.
    SetHeld(true);
    Init();
    // After a module file that failed, or a script that did not compile, the
    // trigger would fail on the module's missing table, a line that reads as
    // a fault of the trigger: the file's own error line is the one to read.
    const bool bLoaded = LoadModule(sModule);
    if (zR_ScriptHub* pScripts = bLoaded ? zR_ScriptHub::GetInstance() : nullptr) {
        // A start that does not compile (config.json's or a SwitchLevel's)
        // is said, or the level would just sit there.
        const zR_ScriptTextOwner owner(GetName());
        const zR_DataScriptFunction trigger = pScripts->CompileFunction(sTrigger);
        if (!trigger.IsEmpty())
            pScripts->CallEvent(trigger, GetName(), true);
    }
    m_sTrigger = sTrigger;
}

zA_Level::~zA_Level()
{
    DestroyListener();
    if (!IsLoading()) {
        if (zA_Profiles* pProfiles = zA_Profiles::GetInstance())
            pProfiles->SaveCurrentProfile();
    }
    // A loading screen parked in "zr_storage" stays there for the
    // application, which empties the storage after every level.
}

void zA_Level::UpdateTextures(bool bRecursive)
{
    zR_Object::UpdateTextures(bRecursive);
}

void zA_Level::Init()
{
    zR_Object::Init();
    if (zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance()) {
        const zR_DataTable empty;
        pScripts->SetGlobal("za_global", empty);
    }
    // The emptied state belongs to no player until this level loads one.
    if (zA_Profiles* pProfiles = zA_Profiles::GetInstance())
        pProfiles->ForgetLoadedGame();
    m_sTrigger.clear();

    auto* pZoomView = new zA_ZoomView();
    m_zoomView = zA_ObjectHandle<zA_ZoomView>(pZoomView);
    pZoomView->SetName("za_level_internal");
    SetZoomEnabled(false);
    auto* pInterface = new zA_Interface();
    m_interface = zA_ObjectHandle<zA_Interface>(pInterface);
    pZoomView->SetPosZ(kZoomViewDepth);
    pInterface->SetPosZ(kInterfaceDepth);
    auto* pHighlight = new zA_CheatHighlight("za_cheat_highlight");
    m_highlight = zA_ObjectHandle<zA_CheatHighlight>(pHighlight);
    Attach(pHighlight);
    pHighlight->SetLevel(this);

    LoadModule(kLoadingModule);
    zR_Object* pLoading = FindObject(kLoadingObject);
    m_loading = zA_ObjectHandle<zR_Object>(pLoading);
    if (pLoading) {
        pLoading->SetPosZ(kLoadingDepth);
        pLoading->SetInputEnabled(false);
        pLoading->SetActive(false);
        pLoading->SetVisible(false);
        AttachLoading(Storage());
        if (zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance()) {
            const zR_DataScriptFunction start = pScripts->CompileFunction("int_loading.Init();");
            if (!start.IsEmpty())
                pScripts->CallEvent(start, "", false);
        }
    }
    Attach(pInterface);
    Attach(pZoomView);
    SetLoadingState(kLoadingShown);
}

void zA_Level::SetZoomEnabled(bool bEnabled)
{
    zR_DataTable zoom;
    zoom.SetBool("candrag", bEnabled);
    zoom.SetBool("canzoom", bEnabled);
    if (zA_ZoomView* pZoomView = m_zoomView.Get())
        pZoomView->Load(zoom);
}

void zA_Level::AttachLoading(zR_Object* pParent)
{
    zR_Object* pLoading = GetLoadingScreen();
    if (!pLoading || !pParent || pLoading->GetParent() == pParent)
        return;
    pParent->Attach(pLoading);
}

void zA_Level::SetLoadingState(int nState)
{
    m_nLoadingState = nState;
    m_fFade = 1.0f;
    zR_Object* pLoading = GetLoadingScreen();
    switch (nState) {
    case kLoadingShown:
        AttachLoading(this);
        if (pLoading && g_bShowLoading)
            pLoading->SetVisible(true);
        SetInputEnabled(false);
        SetLoadingAlpha(1.0f);
        break;
    case kLoadingFadeOut:
        if (pLoading && g_bShowLoading)
            pLoading->SetVisible(true);
        AttachLoading(this);
        SetLoadingAlpha(1.0f);
        break;
    case kRunning:
        AttachLoading(Storage());
        SetInputEnabled(true);
        g_bFirstLoading = false;
        break;
    case kLoadingFadeIn:
        if (pLoading)
            pLoading->SetVisible(true);
        AttachLoading(this);
        SetInputEnabled(false);
        SetLoadingAlpha(0.0f);
        break;
    default:
        break;
    }
}

void zA_Level::SetLoadingAlpha(float fAlpha)
{
    zR_Object* pLoading = GetLoadingScreen();
    if (!pLoading)
        return;
    if (fAlpha == 0.0f && pLoading->IsVisible())
        pLoading->SetVisible(false);
    // A level that ends fades its loading screen in whatever the flag says;
    // the flag only governs the start.
    if (fAlpha > 0.0f && !pLoading->IsVisible() && (g_bShowLoading || m_nLoadingState == kLoadingFadeIn))
        pLoading->SetVisible(true);
    // The first level of a run starts behind an invisible loading screen.
    pLoading->GetDrawStateRef().m_fAlpha = g_bFirstLoading ? 0.0f : fAlpha;
}

void zA_Level::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    switch (m_nLoadingState) {
    case kLoadingShown:
        SetLoadingState(kLoadingFadeOut);
        break;
    case kLoadingFadeOut:
        m_fFade = std::max(0.0f, m_fFade - frameTime.dt / kFadeSeconds);
        SetLoadingAlpha(m_fFade);
        if (m_fFade == 0.0f)
            SetLoadingState(kRunning);
        break;
    case kLoadingFadeIn:
        m_fFade = std::max(0.0f, m_fFade - frameTime.dt / kFadeSeconds);
        SetLoadingAlpha(1.0f - m_fFade);
        if (m_fFade == 0.0f)
            SetLoadingState(kFadedOut);
        break;
    default:
        break;
    }
}

bool zA_Level::OnInput(const zR_InputEvent& event, zR_Object*, const zR_DrawState&)
{
    if (event.type == zR_Input_KeyDown)
        OnKeyDown(event.key);
    return true;
}

void zA_Level::OnKeyDown(int nKey)
{
    zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    zR_Mediator* pBus = zR_Mediator::GetInstance();
    if (!pProfiles || !pBus || !pProfiles->IsCheater())
        return;
    // Typed into a field, the key is a letter of a name, not an aid's.
    if (HasTypingField(*this))
        return;
    zR_DataTable key;
    key.SetInt("key", nKey);
    pBus->Send(zA_Msg::Event_Cheater_KeyPressed, &key);
    if (IsActive())
        pBus->Send(zA_Msg::Event_Level_CheatKeyPressed, &key);
}

void zA_Level::GetZoomScale(float& fScaleX, float& fScaleY) const
{
    const zA_ZoomView* pZoomView = m_zoomView.Get();
    fScaleX = pZoomView ? pZoomView->GetScaleX() : 1.0f;
    fScaleY = pZoomView ? pZoomView->GetScaleY() : 1.0f;
}

void zA_Level::SaveScreenshot(zR_Render* pRender)
{
    zA_ScreenshotWriter::Save(pRender);
}

void zA_Level::OnTryApplyObj(zR_DataTable* pTable)
{
    std::string sObject;
    std::string sTarget;
    std::string sParent;
    pTable->ReadString("obj_name", sObject);
    pTable->ReadString("toobj_name", sTarget);
    pTable->ReadString("parentobj_name", sParent);
    zR_Object* pObject = FindObject(sObject);
    zR_Object* pTarget = FindObject(sTarget);
    zR_Object* pParent = FindObject(sParent);
    const bool bApplies = IsInputEnabled() && pObject && pTarget && pParent && pParent->FindChild(sTarget, true) &&
                          pObject->Intersects(pTarget);
    pTable->SetInt("result", bApplies ? 1 : 0);
}

void zA_Level::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    if (HandlesMessage(id, zA_Msg::Command_Level_Pause) && pTable) {
        int32_t nPause = 0;
        pTable->ReadInt("pause", nPause);
        if (zA_ZoomView* pZoomView = m_zoomView.Get())
            pZoomView->SetActive(nPause != 1);
    }
    if (HandlesMessage(id, zA_Msg::Request_Level_IsLoading) && pTable)
        pTable->SetInt("loading", IsLoading() ? 1 : 0);
    if (HandlesMessage(id, zA_Msg::Request_Level_TryApplyObj) && pTable)
        OnTryApplyObj(pTable);
    if (HandlesMessage(id, zA_Msg::Command_Level_CanShowLoading)) {
        bool bVisible = true;
        if (pTable)
            pTable->ReadBool("visible", bVisible);
        g_bShowLoading = bVisible;
    }
}

bool zA_Level::GetShowLoading()
{
    return g_bShowLoading;
}

void zA_Level::SetShowLoading(bool bShow)
{
    g_bShowLoading = bShow;
}

bool zA_Level::IsFirstLoading()
{
    return g_bFirstLoading;
}

void zA_Level::ResetProcessFlags()
{
    g_bShowLoading = false;
    g_bFirstLoading = true;
}
