/*
 * Pins the names and order of the message ids that the engine and the game define, and checks that
 * they are registered and exported to scripts. The two lists below are the reference: the first
 * test compares them with the ids in the code, and the others use them or the ids to look up
 * names. One name is in both lists and belongs to two separate objects, so lookups and totals
 * treat it specially. Adding, renaming or reordering an id means changing these lists and the
 * counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/messages/message_names.h"
#include "support/mediator_support.h"

namespace {

using namespace bus_test;

// The names exactly as scripts and content spell them, misspellings included.
const std::vector<std::string> kEngineNames = {
    "Message_Null",
    "Command_InitializeListener",
    "Command_DestroyListener",
    "Event_AltEnterToggled",
    "Event_AltF1",
    "Command_EditorShowLogMessage",
    "Command_ShowSubtitles",
    "Request_Application_GetMatrix",
    "Event_Zerova_ScriptHub_Script_Error",
};

// In the order the game makes them.
const std::vector<std::string> kGameNames = {
    "Command_Application_SwitchLevel",
    "Request_Application_GetMatrix",
    "Request_Application_GetWidht",
    "Request_Application_IsForceFullscreen",
    "Request_Application_Scale",
    "Event_Application_ToggleFullScreen",
    "Event_Application_Closing",
    "Event_Application_Unpaused",
    "Command_Application_ChangeWidescreen",
    "Command_Level_Pause",
    "Request_Level_IsLoading",
    "Request_Level_TryApplyObj",
    "Event_Level_CheaterSaveScreenshot",
    "Event_Level_ScreenshotSaved",
    "Event_Level_CheatKeyPressed",
    "Event_Cheater_KeyPressed",
    "Command_Level_SetZoom",
    "Command_Pause_Show",
    "Command_Pause_Hide",
    "Command_Pause",
    "Command_Interface_UpdateGameMode",
    "Command_Interface_SetInput",
    "Command_Interface_UpdateTextures",
    "Command_Transporter_MoveObject",
    "Command_Transporter_StopAnim",
    "Event_Logic_ModifierEnd",
    "Event_GotoMainMenu",
    "Event_FullHideWait",
    "Event_FullBack",
    "Event_IOS_RateGame",
    "Event_IOS_Support",
    "Event_IOS_PrivacyPolicy",
    "Event_IOS_TermsOfService",
    "Event_IOS_OpenUrl",
    "Command_Level_CanShowLoading",
    "Command_Level_SubRoomInside",
    "Command_Level_ResetZoom",
    "Command_Level_ResetZoomDeploy",
    "Command_Level_ResetZoomHO",
    "Command_Level_RestoreZoom",
    "Request_Level_Zoom",
    "Request_Interface_IsHo",
    "Command_Level_Loaded",
    "Event_QVX_Version_Check_Response",
    "Event_QVX_Version_Check_Update_Available",
    "Event_QVX_Version_Check_Update_Required",
    "Event_QVX_Version_Check_Perform_Update",
    "Event_Android_BackPressed",
    "Event_ObbDownloadProgress_Internal",
    "Event_ObbDownloadProgress",
    "Event_ObbDownloadCompleted_Internal",
    "Event_ObbDownloadCompleted",
    "Event_ObbDownloadStateChanged_Internal",
    "Event_ObbDownloadStateChanged",
    "Command_Application_CleanResource",
};

// Keeps order and duplicates, so comparing the result with a reference list also checks the order
// of the ids.
std::vector<std::string> NamesOf(const std::vector<const zR_MessageId*>& vIds)
{
    std::vector<std::string> vNames;
    for (const zR_MessageId* pId : vIds)
        vNames.push_back(pId->GetName());
    return vNames;
}

// The set merges the name found in both lists: 9 + 55 entries give 63 names.
std::set<std::string> AllNames()
{
    std::set<std::string> names(kEngineNames.begin(), kEngineNames.end());
    names.insert(kGameNames.begin(), kGameNames.end());
    return names;
}

TEST(MessageNames, EngineAndGameDefineSixtyThreeNames)
{
    EXPECT_EQ(NamesOf(GetEngineMessageIds()), kEngineNames);
    EXPECT_EQ(NamesOf(GetGameMessageIds()), kGameNames);

    const std::set<std::string> engine(kEngineNames.begin(), kEngineNames.end());
    const std::set<std::string> game(kGameNames.begin(), kGameNames.end());
    // The sets are as large as the lists they come from, which shows that no name occurs twice
    // within one list.
    EXPECT_EQ(engine.size(), 9u);
    EXPECT_EQ(game.size(), 55u);
    std::vector<std::string> vShared;
    // set_intersection needs both ranges sorted, which iterating over a std::set guarantees; the
    // reference vectors are not in that order.
    std::set_intersection(engine.begin(), engine.end(), game.begin(), game.end(), std::back_inserter(vShared));
    EXPECT_EQ(vShared, (std::vector<std::string>{"Request_Application_GetMatrix"}));
    EXPECT_EQ(AllNames().size(), 63u);
}

TEST(MessageNames, EveryNameIsRegisteredAndTheSharedOneIsTheEngines)
{
    // Looking up the shared name from the game's side has to give the engine's object, so that one
    // id is compared with the engine's address and the rest with their own.
    for (const zR_MessageId* pId : GetGameMessageIds()) {
        const zR_MessageId* pExpected =
            pId == &zA_Msg::Request_Application_GetMatrix ? &Request_Application_GetMatrix : pId;
        EXPECT_EQ(FindMessageId(pId->GetName()), pExpected) << pId->GetName();
    }
    // This includes Message_Null, so it fails if a destroyed bus has erased that name and nothing
    // has registered it again.
    for (const zR_MessageId* pId : GetEngineMessageIds())
        EXPECT_EQ(FindMessageId(pId->GetName()), pId) << pId->GetName();
    // Two objects: a listener that answers the request subscribes to both.
    EXPECT_NE(&zA_Msg::Request_Application_GetMatrix, &Request_Application_GetMatrix);
}

TEST(MessageNames, ExportGivesEveryNameAGlobalInNameOrder)
{
    // The host has to exist before the export, because exporting without one sets no globals.
    FakeScriptHost host;
    ExportMessageIdsToScript();
    std::vector<std::string> vExported;
    for (const auto& global : host.m_vGlobals) {
        EXPECT_EQ(global.first, global.second);
        vExported.push_back(global.first);
    }
    EXPECT_TRUE(std::is_sorted(vExported.begin(), vExported.end()));
    // A set as large as the list means that no name was exported twice, not even the one shared by
    // engine and game.
    EXPECT_EQ(std::set<std::string>(vExported.begin(), vExported.end()).size(), vExported.size());
    // binary_search relies on the sorted order checked above. The loop asks just that the known
    // names are present, so other ids registered at this moment may be exported too.
    for (const std::string& sName : AllNames())
        EXPECT_TRUE(std::binary_search(vExported.begin(), vExported.end(), sName)) << sName;
}

} // namespace
