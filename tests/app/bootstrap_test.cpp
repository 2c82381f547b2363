// The engine bootstrap: every process-wide object exists exactly from
// CreateEngine to DestroyEngine, in a working start-up order, and the shutdown
// copes with scene objects still registered with the engine.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bootstrap/engine_bootstrap.h"
#include "app/bootstrap/working_directory.h"
#include "core/data/data.h"
#include "core/engine/draw_listener.h"
#include "core/engine/zerova.h"
#include "core/files/file_manager.h"
#include "core/formats/config.h"
#include "core/formats/string_table.h"
#include "core/messages/mediator.h"
#include "core/res_hub.h"
#include "scene/text/font.h"
#include "platform/message_box.h"
#include "platform/null/null_platform.h"
#include "scene/objects/object.h"
#include "scene/objects/object_factory.h"
#include "scene/objects/object_hub.h"
#include "scene/sound/sound_hub.h"
#include "script/script_hub.h"
#include "support/file_support.h"

namespace {

namespace fs = std::filesystem;

// One flag for each process-wide object, true when its accessor returns non-null. The flags are
// copies, so a snapshot stays as it was after the engine is destroyed.
struct Accessors {
    bool bEngine, bBus, bStrings, bSound, bFiles, bCache, bConfig, bObjects, bScripts;
};

Accessors Read()
{
    // The values are matched to the flags by position alone. All are bool, so a swapped pair still
    // compiles and a failure would then name the wrong object; a new flag needs its accessor at
    // the same place here.
    return {Zerova::GetInstance() != nullptr,      zR_Mediator::GetInstance() != nullptr,
            zR_StringTable::GetInstance() != nullptr, zR_SoundHub::GetInstance() != nullptr,
            zR_FileManager::GetInstance() != nullptr,
            zR_ResHub::GetInstance() != nullptr,    zR_Config::GetInstance() != nullptr,
            zR_ObjectHub::GetInstance() != nullptr, zR_ScriptHub::GetInstance() != nullptr};
}

// Uses EXPECT rather than ASSERT so that one run reports each object in the wrong state, not just
// the first.
void ExpectAll(const Accessors& a, bool bSet)
{
    EXPECT_EQ(a.bEngine, bSet);
    EXPECT_EQ(a.bBus, bSet);
    EXPECT_EQ(a.bStrings, bSet);
    EXPECT_EQ(a.bSound, bSet);
    EXPECT_EQ(a.bFiles, bSet);
    EXPECT_EQ(a.bCache, bSet);
    EXPECT_EQ(a.bConfig, bSet);
    EXPECT_EQ(a.bObjects, bSet);
    EXPECT_EQ(a.bScripts, bSet);
}

// A scene object that draws through the engine's listener list, as the
// game's baked sprites do, and leaves it when it is deleted.
class ListeningObject : public zR_Object, public zR_DrawListener {
public:
    // Needs a living engine, since the accessor's result is used unchecked. Both flags are held by
    // reference and must outlive the object.
    ListeningObject(bool& bDeleted, bool& bSawEngine) : m_bDeleted(bDeleted), m_bSawEngine(bSawEngine)
    {
        Zerova::GetInstance()->AddDrawListener(this);
    }
    ~ListeningObject() override
    {
        // The results go out through the references because the object itself is gone by the time
        // the test looks at them.
        m_bDeleted = true;
        m_bSawEngine = Zerova::GetInstance() != nullptr;
        // During shutdown the accessor may already return null, so leaving the list is skipped
        // then; without the check the call would go through a null pointer.
        if (Zerova* pEngine = Zerova::GetInstance())
            pEngine->RemoveDrawListener(this);
    }

private:
    bool& m_bDeleted;
    bool& m_bSawEngine;
};

class BootstrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sandbox's own engine would stand in for the one made here.
        m_sandbox.DropEngine();
    }
    // Also runs when a failed ASSERT leaves a test early, so no engine leaks into the next test.
    // It comes before the fixture's members are destroyed, so the platform handed to CreateEngine
    // is still alive here. After a test that shut down by itself, this is a harmless second call.
    void TearDown() override { DestroyEngine(); }

    // Call it before CreateEngine, which is given the same file as "assets/config", without the
    // extension.
    void WriteConfig(const std::string& sText)
    {
        file_test::WriteHostFile(m_sandbox.Assets() / "config.json", sText);
    }

    file_test::Sandbox m_sandbox;
    zR_NullPlatform m_platform;
};

TEST_F(BootstrapTest, EveryAccessorIsSetOnlyBetweenCreateAndDestroy)
{
    ExpectAll(Read(), false);
    Zerova* pEngine = CreateEngine(m_platform, "assets/config");
    ASSERT_NE(pEngine, nullptr);
    EXPECT_EQ(Zerova::GetInstance(), pEngine);
    ExpectAll(Read(), true);
    DestroyEngine();
    ExpectAll(Read(), false);
    // A second shutdown finds nothing to delete.
    DestroyEngine();
    ExpectAll(Read(), false);
}

TEST_F(BootstrapTest, TheEngineSeesWhatWasMadeBeforeIt)
{
    WriteConfig(R"({"Zerova": {"publisherName": "Acme", "gameName": "Quest"}})");
    Zerova* pEngine = CreateEngine(m_platform, "assets/config");
    ASSERT_NE(pEngine, nullptr);
    EXPECT_EQ(pEngine->GetPublisherName(), "Acme");
    EXPECT_EQ(pEngine->GetGameName(), "Quest");
    // The dot steps into the nested object: "Zerova.gameName" is the key gameName inside the
    // object Zerova.
    EXPECT_EQ(zR_Config::GetInstance()->GetString("Zerova.gameName"), "Quest");

    // Both roots, the message names as script globals and the engine's kinds.
    zR_ObjectHub* pObjects = zR_ObjectHub::GetInstance();
    // ASSERT, because the names are read through these pointers just below.
    ASSERT_NE(pObjects->GetOrigin(), nullptr);
    ASSERT_NE(pObjects->GetStorage(), nullptr);
    EXPECT_EQ(pObjects->GetOrigin()->GetName(), "zr_origin");
    EXPECT_EQ(pObjects->GetStorage()->GetName(), "zr_storage");
    // The caller owns what GetGlobal returns, hence the unique_ptr. The global is a string holding
    // its own name.
    std::unique_ptr<zR_Data> pGlobal(
        zR_ScriptHub::GetGlobal("Command_Application_SwitchLevel", zR_ScriptHub::GetInstance()->GetLuaState()));
    ASSERT_NE(pGlobal, nullptr);
    EXPECT_EQ(pGlobal->GetString(), "Command_Application_SwitchLevel");
    // The animation and particle groups come from the layer above the script library.
    for (const char* szFunction : {"ObjCreate", "AnimPlay", "PartSysRestart"}) {
        std::unique_ptr<zR_Data> pFunction(zR_ScriptHub::GetGlobal(szFunction, zR_ScriptHub::GetInstance()->GetLuaState()));
        ASSERT_NE(pFunction, nullptr) << szFunction;
        EXPECT_EQ(pFunction->GetType(), Data_ScriptFunction) << szFunction;
    }
    // Only checks that each kind can be made; the next test checks their order and type names.
    for (const char* szKind : {"obj", "spr", "text", "grid", "timer", "video", "partsys", "anim"}) {
        std::unique_ptr<zR_Object> pObject(zR_ObjectFactory::Create(szKind));
        EXPECT_NE(pObject, nullptr) << szKind;
    }
}

TEST_F(BootstrapTest, TheEngineKindsAreRegisteredInTheirFixedOrder)
{
    ASSERT_NE(CreateEngine(m_platform, "assets/config"), nullptr);
    const std::vector<std::string> vExpected = {"obj", "spr", "partsys", "text", "video", "grid", "timer", "anim"};
    const std::vector<std::string>& vOrder = zR_ObjectFactory::GetKindOrder();
    // Holds the index of the kind checked before. Only the relative order counts, so other kinds
    // may stand in between: indices 0, 2, 5 pass, while 0, 5, 2 fail at the third.
    size_t nLast = 0;
    for (const std::string& sKind : vExpected) {
        const auto it = std::find(vOrder.begin(), vOrder.end(), sKind);
        // Must stop here when the kind is missing, as the distance to end() would pass for a valid
        // index.
        ASSERT_NE(it, vOrder.end()) << sKind;
        const size_t nAt = static_cast<size_t>(it - vOrder.begin());
        // The first kind is exempt because nothing precedes it: at index 0 it could not be greater
        // than the starting value 0.
        EXPECT_TRUE(sKind == vExpected.front() || nAt > nLast) << sKind << " comes too early";
        nLast = nAt;
        std::unique_ptr<zR_Object> pObject(zR_ObjectFactory::Create(sKind));
        ASSERT_NE(pObject, nullptr) << sKind;
        EXPECT_EQ(pObject->GetTypeName(), sKind);
    }
    // Fonts are resources of the cache from the start.
    std::unique_ptr<zR_Resource> pFont(zR_ResHub::GetInstance()->CreateResource(ZR_RES_FONT));
    // A dynamic_cast of null gives null, so this one check covers both a missing resource and one
    // of the wrong type.
    EXPECT_NE(dynamic_cast<zR_Font*>(pFont.get()), nullptr);
}

TEST_F(BootstrapTest, AMissingConfigurationGivesAnEmptyOne)
{
    ASSERT_NE(CreateEngine(m_platform, "assets/config"), nullptr);
    ASSERT_NE(zR_Config::GetInstance(), nullptr);
    // The second argument is the fallback, returned because the key is absent.
    EXPECT_EQ(zR_Config::GetInstance()->GetString("Zerova.gameName", "none"), "none");
}

TEST_F(BootstrapTest, ADrawListenerLeftInStorageFindsNoEngineAtShutdown)
{
    ASSERT_NE(CreateEngine(m_platform, "assets/config"), nullptr);
    bool bDeleted = false;
    // Starts as the opposite of the expected result, so the final check passes only if the
    // destructor really wrote to it.
    bool bSawEngine = true;
    // The storage object takes over the raw pointer; the test never deletes it and relies on
    // DestroyEngine to do so.
    zR_ObjectHub::GetInstance()->GetStorage()->Attach(new ListeningObject(bDeleted, bSawEngine));
    DestroyEngine();
    EXPECT_TRUE(bDeleted);
    EXPECT_FALSE(bSawEngine);
}

// Records whether the platform was asked to enter the program's folder.
// A platform whose program folder the test names; it records the folders it
// is asked to enter and fails with the test's error code.
class FolderPlatform : public zR_NullPlatform {
public:
    std::string GetProgramFolder() override { return sProgramFolder; }
    // Only records the request and leaves the process's real working folder alone, so the folder
    // set for a row stays in place whatever is entered.
    int EnterFolder(const std::string& sFolder) override
    {
        vEntered.push_back(sFolder);
        return nError;
    }
    zR_MessageBox& GetMessageBox() override { return boxes; }

    std::string sProgramFolder;
    // 0 stands for success; any other value is returned from each EnterFolder call.
    int nError = 0;
    std::vector<std::string> vEntered;
    zR_RecordingMessageBox boxes;
};

TEST(WorkingDirectory, TheGamesFolderIsTheFirstThatHoldsTheAssets)
{
    // The working folder belongs to the whole process, so it is kept here and put back for the
    // tests that follow.
    const fs::path previous = fs::current_path();
    // A writable array, not a pointer to a literal: mkdtemp replaces the six X characters in
    // place.
    char pattern[] = "/tmp/zerova_start_XXXXXX";
    // Resolves symbolic links, so that the expected strings match what current_path() reports even
    // where /tmp is a link.
    const fs::path root = fs::canonical(mkdtemp(pattern));
    for (const char* folder : {"game/assets", "program/assets", "elsewhere", "bare"})
        fs::create_directories(root / folder);

    struct Row {
        const char* szName;
        fs::path working;
        const char* szProgram; // below root; "" for none
        const char* szGameRoot; // below root; null when unset
        int nError;
        std::vector<std::string> vEntered;
        // Every folder looked at for "assets", the one taken last.
        std::vector<std::string> vLookedIn;
    };
    const std::string game = (root / "game").string();
    const std::string program = (root / "program").string();
    const std::string elsewhere = (root / "elsewhere").string();
    const std::string bare = (root / "bare").string();
    // In the fourth row, work starts in elsewhere, which has no assets, and the game root has
    // them: both are looked in, only game is entered, and program is never reached. Rows starting
    // in "/" expect no look at "/" itself.
    const std::vector<Row> rows = {
        {"a working folder with assets is kept", root / "game", "program", nullptr, 0, {}, {game}},
        {"the root folder is left", "/", "program", nullptr, 0, {program}, {program}},
        {"a folder without assets is left", root / "elsewhere", "program", nullptr, 0, {program}, {elsewhere, program}},
        {"the game root comes first", root / "elsewhere", "program", "game", 0, {game}, {elsewhere, game}},
        {"a game root without assets is passed over", root / "elsewhere", "program", "bare", 0, {program},
         {elsewhere, bare, program}},
        {"a program folder without assets is not entered", root / "elsewhere", "bare", nullptr, 0, {},
         {elsewhere, bare}},
        {"no program folder", "/", "", nullptr, 0, {}, {}},
        {"a failed change is shown", root / "elsewhere", "program", nullptr, 13, {program}, {elsewhere, program}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        fs::current_path(row.working);
        // Lives for one pass of the loop. The variable is given a value in both branches, so one
        // set in the environment of the test run can't change a row's result.
        std::optional<file_test::ScopedEnv> gameRoot;
        if (row.szGameRoot)
            gameRoot.emplace("ZEROVA_GAME_ROOT", (root / row.szGameRoot).string());
        else
            gameRoot.emplace("ZEROVA_GAME_ROOT", "");
        FolderPlatform platform;
        // Without this check, joining an empty name to root would give root itself, a folder that
        // exists, instead of no program folder.
        if (*row.szProgram != 0)
            platform.sProgramFolder = (root / row.szProgram).string();
        platform.nError = row.nError;
        // Has to run before the checks below, which read what the call left in the platform.
        EXPECT_EQ(FixWorkingDirectory(platform), row.vLookedIn);
        EXPECT_EQ(platform.vEntered, row.vEntered);
        if (row.nError == 0) {
            EXPECT_TRUE(platform.boxes.vShown.empty());
        } else {
            // ASSERT guards the indexing below. The 13 in the expected text is the nError of the
            // one failing row, so a row with another code needs its own text.
            ASSERT_EQ(platform.boxes.vShown.size(), 1u);
            EXPECT_EQ(platform.boxes.vShown[0].sCaption, "Loading Error");
            EXPECT_EQ(platform.boxes.vShown[0].sText, "Error code: 13");
        }
    }
    fs::current_path(previous);

    // The platform's own change of folder answers the system's error code.
    zR_NullPlatform platform;
    EXPECT_EQ(platform.EnterFolder((root / "missing").string()), ENOENT);
    EXPECT_TRUE(platform.HasFolder((root / "game" / "assets").string()));
    EXPECT_FALSE(platform.HasFolder((root / "missing").string()));
    // Unlike FolderPlatform, this one really changes the process's folder, as the next line
    // confirms.
    EXPECT_EQ(platform.EnterFolder(game), 0);
    EXPECT_EQ(fs::current_path(), root / "game");
    // Step out of the tree before deleting it; otherwise the process would be left in a folder
    // that no longer exists.
    fs::current_path(previous);
    fs::remove_all(root);
}

} // namespace
