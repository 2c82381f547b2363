/*
 * Defines the engine's and the game's built-in message ids as constant objects and lists each set.
 * Constructing an object stores its address in the registry under the quoted name, so text from a
 * script can later be turned into an id, while C++ code uses the objects directly. The registry
 * keeps one id per name: 55 game ids and 9 engine ids make 64 objects but 63 entries, because one
 * name occurs in both sets. The two list functions return pointers to these same objects without
 * consulting the registry.
 */
#include "core/messages/message_names.h"

// The game's ids are made first so that, for the name both define, the engine's
// object is the one left in the registry. Both sets live in this one file
// because only within a file is the order of static construction fixed.
namespace zA_Msg {
// The header's extern declaration gives this object external linkage; a namespace-scope const is
// otherwise private to its file. Whichever id is constructed first also creates the registry
// inside its constructor, so the registry is destroyed after the ids and their destructors can
// still unregister.
const zR_MessageId Command_Application_SwitchLevel("Command_Application_SwitchLevel");
// The registry entry for this name points here only until the engine's definition below replaces
// it. The object itself stays usable through zA_Msg.
const zR_MessageId Request_Application_GetMatrix("Request_Application_GetMatrix");
// The quoted text is the look-up key and is compared exactly. The compiler does not check it
// against the object's name, so a difference shows only when a look-up fails.
const zR_MessageId Request_Application_GetWidht("Request_Application_GetWidht");
const zR_MessageId Request_Application_IsForceFullscreen("Request_Application_IsForceFullscreen");
const zR_MessageId Request_Application_Scale("Request_Application_Scale");
const zR_MessageId Event_Application_ToggleFullScreen("Event_Application_ToggleFullScreen");
const zR_MessageId Event_Application_Closing("Event_Application_Closing");
const zR_MessageId Event_Application_Unpaused("Event_Application_Unpaused");
const zR_MessageId Command_Application_ChangeWidescreen("Command_Application_ChangeWidescreen");
const zR_MessageId Command_Level_Pause("Command_Level_Pause");
const zR_MessageId Request_Level_IsLoading("Request_Level_IsLoading");
const zR_MessageId Request_Level_TryApplyObj("Request_Level_TryApplyObj");
const zR_MessageId Event_Level_CheaterSaveScreenshot("Event_Level_CheaterSaveScreenshot");
const zR_MessageId Event_Level_ScreenshotSaved("Event_Level_ScreenshotSaved");
const zR_MessageId Event_Level_CheatKeyPressed("Event_Level_CheatKeyPressed");
const zR_MessageId Event_Cheater_KeyPressed("Event_Cheater_KeyPressed");
const zR_MessageId Command_Level_SetZoom("Command_Level_SetZoom");
// Export to scripts follows name order, not the order here: Command_Pause goes out first, then
// Command_Pause_Hide, then Command_Pause_Show.
const zR_MessageId Command_Pause_Show("Command_Pause_Show");
const zR_MessageId Command_Pause_Hide("Command_Pause_Hide");
const zR_MessageId Command_Pause("Command_Pause");
const zR_MessageId Command_Interface_UpdateGameMode("Command_Interface_UpdateGameMode");
const zR_MessageId Command_Interface_SetInput("Command_Interface_SetInput");
const zR_MessageId Command_Interface_UpdateTextures("Command_Interface_UpdateTextures");
const zR_MessageId Command_Transporter_MoveObject("Command_Transporter_MoveObject");
const zR_MessageId Command_Transporter_StopAnim("Command_Transporter_StopAnim");
const zR_MessageId Event_Logic_ModifierEnd("Event_Logic_ModifierEnd");
const zR_MessageId Event_GotoMainMenu("Event_GotoMainMenu");
const zR_MessageId Event_FullHideWait("Event_FullHideWait");
const zR_MessageId Event_FullBack("Event_FullBack");
const zR_MessageId Event_IOS_RateGame("Event_IOS_RateGame");
const zR_MessageId Event_IOS_Support("Event_IOS_Support");
const zR_MessageId Event_IOS_PrivacyPolicy("Event_IOS_PrivacyPolicy");
const zR_MessageId Event_IOS_TermsOfService("Event_IOS_TermsOfService");
const zR_MessageId Event_IOS_OpenUrl("Event_IOS_OpenUrl");
const zR_MessageId Command_Level_CanShowLoading("Command_Level_CanShowLoading");
const zR_MessageId Command_Level_SubRoomInside("Command_Level_SubRoomInside");
// Look-ups match the whole name, never a prefix, so this id and the two longer ResetZoom names
// below are unrelated entries.
const zR_MessageId Command_Level_ResetZoom("Command_Level_ResetZoom");
const zR_MessageId Command_Level_ResetZoomDeploy("Command_Level_ResetZoomDeploy");
const zR_MessageId Command_Level_ResetZoomHO("Command_Level_ResetZoomHO");
const zR_MessageId Command_Level_RestoreZoom("Command_Level_RestoreZoom");
const zR_MessageId Request_Level_Zoom("Request_Level_Zoom");
const zR_MessageId Request_Interface_IsHo("Request_Interface_IsHo");
const zR_MessageId Command_Level_Loaded("Command_Level_Loaded");
const zR_MessageId Event_QVX_Version_Check_Response("Event_QVX_Version_Check_Response");
const zR_MessageId Event_QVX_Version_Check_Update_Available("Event_QVX_Version_Check_Update_Available");
const zR_MessageId Event_QVX_Version_Check_Update_Required("Event_QVX_Version_Check_Update_Required");
const zR_MessageId Event_QVX_Version_Check_Perform_Update("Event_QVX_Version_Check_Perform_Update");
const zR_MessageId Event_Android_BackPressed("Event_Android_BackPressed");
// The _Internal suffix means nothing to the registry: this id and the next are two separate
// messages.
const zR_MessageId Event_ObbDownloadProgress_Internal("Event_ObbDownloadProgress_Internal");
const zR_MessageId Event_ObbDownloadProgress("Event_ObbDownloadProgress");
const zR_MessageId Event_ObbDownloadCompleted_Internal("Event_ObbDownloadCompleted_Internal");
const zR_MessageId Event_ObbDownloadCompleted("Event_ObbDownloadCompleted");
const zR_MessageId Event_ObbDownloadStateChanged_Internal("Event_ObbDownloadStateChanged_Internal");
const zR_MessageId Event_ObbDownloadStateChanged("Event_ObbDownloadStateChanged");
const zR_MessageId Command_Application_CleanResource("Command_Application_CleanResource");
} // namespace zA_Msg

// Registered like the others, so FindMessageId returns this object for its name, not a null
// pointer. Callers that treat it specially must compare against it.
const zR_MessageId Message_Null("Message_Null");
const zR_MessageId Command_InitializeListener("Command_InitializeListener");
const zR_MessageId Command_DestroyListener("Command_DestroyListener");
const zR_MessageId Event_AltEnterToggled("Event_AltEnterToggled");
const zR_MessageId Event_AltF1("Event_AltF1");
const zR_MessageId Command_EditorShowLogMessage("Command_EditorShowLogMessage");
const zR_MessageId Command_ShowSubtitles("Command_ShowSubtitles");
// Registration overwrites the pointer stored by the zA_Msg object, so FindMessageId now returns
// this one; moving this definition above the namespace would reverse that. Destruction runs in
// reverse order: this object erases the shared entry, and the game's object later finds nothing to
// erase, which the map accepts.
const zR_MessageId Request_Application_GetMatrix("Request_Application_GetMatrix");
const zR_MessageId Event_Zerova_ScriptHub_Script_Error("Event_Zerova_ScriptHub_Script_Error");

// The vector is built on the first call and lasts until exit, so callers may keep the reference.
// The pointers are not theirs to delete.
const std::vector<const zR_MessageId*>& GetEngineMessageIds()
{
    // Kept by hand in definition order: an id defined above but not added here is registered yet
    // absent from the list.
    static const std::vector<const zR_MessageId*> vIds = {
        &Message_Null,
        &Command_InitializeListener,
        &Command_DestroyListener,
        &Event_AltEnterToggled,
        &Event_AltF1,
        &Command_EditorShowLogMessage,
        &Command_ShowSubtitles,
        &Request_Application_GetMatrix,
        &Event_Zerova_ScriptHub_Script_Error,
    };
    return vIds;
}

// Shares no pointer with the engine's list, but a caller that joins both by name meets
// Request_Application_GetMatrix twice.
const std::vector<const zR_MessageId*>& GetGameMessageIds()
{
    // The zA_Msg:: prefix matters: without it, Request_Application_GetMatrix would still compile
    // and list the engine's object instead.
    static const std::vector<const zR_MessageId*> vIds = {
        &zA_Msg::Command_Application_SwitchLevel,
        &zA_Msg::Request_Application_GetMatrix,
        &zA_Msg::Request_Application_GetWidht,
        &zA_Msg::Request_Application_IsForceFullscreen,
        &zA_Msg::Request_Application_Scale,
        &zA_Msg::Event_Application_ToggleFullScreen,
        &zA_Msg::Event_Application_Closing,
        &zA_Msg::Event_Application_Unpaused,
        &zA_Msg::Command_Application_ChangeWidescreen,
        &zA_Msg::Command_Level_Pause,
        &zA_Msg::Request_Level_IsLoading,
        &zA_Msg::Request_Level_TryApplyObj,
        &zA_Msg::Event_Level_CheaterSaveScreenshot,
        &zA_Msg::Event_Level_ScreenshotSaved,
        &zA_Msg::Event_Level_CheatKeyPressed,
        &zA_Msg::Event_Cheater_KeyPressed,
        &zA_Msg::Command_Level_SetZoom,
        &zA_Msg::Command_Pause_Show,
        &zA_Msg::Command_Pause_Hide,
        &zA_Msg::Command_Pause,
        &zA_Msg::Command_Interface_UpdateGameMode,
        &zA_Msg::Command_Interface_SetInput,
        &zA_Msg::Command_Interface_UpdateTextures,
        &zA_Msg::Command_Transporter_MoveObject,
        &zA_Msg::Command_Transporter_StopAnim,
        &zA_Msg::Event_Logic_ModifierEnd,
        &zA_Msg::Event_GotoMainMenu,
        &zA_Msg::Event_FullHideWait,
        &zA_Msg::Event_FullBack,
        &zA_Msg::Event_IOS_RateGame,
        &zA_Msg::Event_IOS_Support,
        &zA_Msg::Event_IOS_PrivacyPolicy,
        &zA_Msg::Event_IOS_TermsOfService,
        &zA_Msg::Event_IOS_OpenUrl,
        &zA_Msg::Command_Level_CanShowLoading,
        &zA_Msg::Command_Level_SubRoomInside,
        &zA_Msg::Command_Level_ResetZoom,
        &zA_Msg::Command_Level_ResetZoomDeploy,
        &zA_Msg::Command_Level_ResetZoomHO,
        &zA_Msg::Command_Level_RestoreZoom,
        &zA_Msg::Request_Level_Zoom,
        &zA_Msg::Request_Interface_IsHo,
        &zA_Msg::Command_Level_Loaded,
        &zA_Msg::Event_QVX_Version_Check_Response,
        &zA_Msg::Event_QVX_Version_Check_Update_Available,
        &zA_Msg::Event_QVX_Version_Check_Update_Required,
        &zA_Msg::Event_QVX_Version_Check_Perform_Update,
        &zA_Msg::Event_Android_BackPressed,
        &zA_Msg::Event_ObbDownloadProgress_Internal,
        &zA_Msg::Event_ObbDownloadProgress,
        &zA_Msg::Event_ObbDownloadCompleted_Internal,
        &zA_Msg::Event_ObbDownloadCompleted,
        &zA_Msg::Event_ObbDownloadStateChanged_Internal,
        &zA_Msg::Event_ObbDownloadStateChanged,
        &zA_Msg::Command_Application_CleanResource,
    };
    return vIds;
}
