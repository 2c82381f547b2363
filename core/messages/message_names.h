// The built-in message ids of the engine and of the game. Each object is named
// like its message, so code and scripts spell a message the same way.
#pragma once

#include <vector>

#include "core/messages/message_id.h"

// The engine's ids. Message_Null is never handed out by name: the bus makes a
// new id for a name that resolves to it.
extern const zR_MessageId Message_Null;
extern const zR_MessageId Command_InitializeListener;
extern const zR_MessageId Command_DestroyListener;
extern const zR_MessageId Event_AltEnterToggled;
extern const zR_MessageId Event_AltF1;
extern const zR_MessageId Command_EditorShowLogMessage;
extern const zR_MessageId Command_ShowSubtitles;
extern const zR_MessageId Request_Application_GetMatrix;
extern const zR_MessageId Event_Zerova_ScriptHub_Script_Error;

// The game's ids. "Request_Application_GetMatrix" exists in both sets as two
// objects; the registry holds the engine's, so a listener that answers it
// subscribes to both.
namespace zA_Msg {
extern const zR_MessageId Command_Application_SwitchLevel;
extern const zR_MessageId Request_Application_GetMatrix;
extern const zR_MessageId Request_Application_GetWidht;
extern const zR_MessageId Request_Application_IsForceFullscreen;
extern const zR_MessageId Request_Application_Scale;
extern const zR_MessageId Event_Application_ToggleFullScreen;
extern const zR_MessageId Event_Application_Closing;
extern const zR_MessageId Event_Application_Unpaused;
extern const zR_MessageId Command_Application_ChangeWidescreen;
extern const zR_MessageId Command_Level_Pause;
extern const zR_MessageId Request_Level_IsLoading;
extern const zR_MessageId Request_Level_TryApplyObj;
extern const zR_MessageId Event_Level_CheaterSaveScreenshot;
extern const zR_MessageId Event_Level_ScreenshotSaved;
extern const zR_MessageId Event_Level_CheatKeyPressed;
extern const zR_MessageId Event_Cheater_KeyPressed;
extern const zR_MessageId Command_Level_SetZoom;
extern const zR_MessageId Command_Pause_Show;
extern const zR_MessageId Command_Pause_Hide;
extern const zR_MessageId Command_Pause;
extern const zR_MessageId Command_Interface_UpdateGameMode;
extern const zR_MessageId Command_Interface_SetInput;
extern const zR_MessageId Command_Interface_UpdateTextures;
extern const zR_MessageId Command_Transporter_MoveObject;
extern const zR_MessageId Command_Transporter_StopAnim;
extern const zR_MessageId Event_Logic_ModifierEnd;
extern const zR_MessageId Event_GotoMainMenu;
extern const zR_MessageId Event_FullHideWait;
extern const zR_MessageId Event_FullBack;
extern const zR_MessageId Event_IOS_RateGame;
extern const zR_MessageId Event_IOS_Support;
extern const zR_MessageId Event_IOS_PrivacyPolicy;
extern const zR_MessageId Event_IOS_TermsOfService;
extern const zR_MessageId Event_IOS_OpenUrl;
extern const zR_MessageId Command_Level_CanShowLoading;
extern const zR_MessageId Command_Level_SubRoomInside;
extern const zR_MessageId Command_Level_ResetZoom;
extern const zR_MessageId Command_Level_ResetZoomDeploy;
extern const zR_MessageId Command_Level_ResetZoomHO;
extern const zR_MessageId Command_Level_RestoreZoom;
extern const zR_MessageId Request_Level_Zoom;
extern const zR_MessageId Request_Interface_IsHo;
extern const zR_MessageId Command_Level_Loaded;
extern const zR_MessageId Event_QVX_Version_Check_Response;
extern const zR_MessageId Event_QVX_Version_Check_Update_Available;
extern const zR_MessageId Event_QVX_Version_Check_Update_Required;
extern const zR_MessageId Event_QVX_Version_Check_Perform_Update;
extern const zR_MessageId Event_Android_BackPressed;
extern const zR_MessageId Event_ObbDownloadProgress_Internal;
extern const zR_MessageId Event_ObbDownloadProgress;
extern const zR_MessageId Event_ObbDownloadCompleted_Internal;
extern const zR_MessageId Event_ObbDownloadCompleted;
extern const zR_MessageId Event_ObbDownloadStateChanged_Internal;
extern const zR_MessageId Event_ObbDownloadStateChanged;
extern const zR_MessageId Command_Application_CleanResource;
} // namespace zA_Msg

// The ids in the order they are made.
const std::vector<const zR_MessageId*>& GetEngineMessageIds();
const std::vector<const zR_MessageId*>& GetGameMessageIds();
