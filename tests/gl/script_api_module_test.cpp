// A scene module whose script drives every group of the script API, run by the
// engine as the bootstrap makes it, on the OpenGL device, until the video's
// on-end script quits; the log must stay free of errors and warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/bootstrap/engine_bootstrap.h"
#include "core/data/data_tree.h"
#include "core/engine/application.h"
#include "core/engine/zerova.h"
#include "script/module_loader.h"
#include "script/script_hub.h"
#include "support/file_support.h"
#include "support/gl_support.h"
#include "support/log_support.h"
#include "support/sandbox_platform_support.h"
#include "support/video_support.h"
#include "tools/fixtures/image_writer.h"
#include "tools/fixtures/vorbis_writer.h"

namespace {

namespace fs = std::filesystem;

// Enough for the one-second clip at the script's fixed step of 0.25 s.
constexpr int kFrameLimit = 40;

// Application that sets a small window and limits how long the loop may run. Its frame count later
// tells whether the script ended the run or the limit did.
class QuitLaterApplication : public zR_Application {
public:
    zR_DisplayMode GetStartDisplayMode() override
    {
        zR_DisplayMode mode;
        mode.fullscreen = false;
        mode.width = 128;
        mode.height = 96;
        mode.title = "script api module test";
        return mode;
    }
    void PostProcess(const zR_FrameTime&) override
    {
        // The count is raised before the comparison, so Quit is requested once, on the 40th frame.
        // A script that quits earlier leaves m_nFrames below kFrameLimit.
        if (++m_nFrames == kFrameLimit)
            Zerova::GetInstance()->Quit();
    }

    int m_nFrames = 0;
};

// The object names must match the ones the script uses, and each res is the path of a file from
// WriteAssets without its extension, such as assets/api/red for red.png.
const char* const kModuleXml = R"(<?xml version="1.0"?>
<module name="api">
  <objs>
    <obj _name="api_objects">
      <spr _name="box" res="assets/api/red" pos_x="16" pos_y="16"/>
      <grid _name="mesh" res="assets/api/mesh" pos_x="64" pos_y="8"/>
      <video _name="clip" res="assets/api/clip" pos_x="80" pos_y="48"/>
      <partsys _name="fx" res="assets/api/fx" pos_x="32" pos_y="64"/>
      <anim _name="door" res="assets/api/door" pos_x="100" pos_y="16"/>
    </obj>
  </objs>
</module>
)";

// Each group's answers go into one summary line, checked after the run.
const char* const kModuleLua = R"(local r = {}
local function put(...) for _, v in ipairs({...}) do r[#r + 1] = tostring(v) end end

-- Objects.
for _, name in ipairs({'box', 'mesh', 'clip', 'fx', 'door'}) do ObjAttach(name, 'zr_origin') end
ObjCreate('label', 'obj')
ObjAttach('label', 'zr_origin')
ObjSet('box', {alpha = 0.5})
ObjMultiSet({{'label', {pos_x = 3}}})
ObjClone('box', '_copy', 1, 'zr_origin')
ObjAnimate('box', 'pos_x', 0, 0, '', {0, 16, 1, 20})
put(ObjGet('label').pos_x, ObjGetRelations('box_copy').parent)

-- Messages, modules, strings, configuration and files.
MsgSubscribe('Event_Api_Ping', function(name, t) put(name, t.n) end)
MsgSend('Event_Api_Ping', {n = 3})
StringLoad('assets/api/texts')
put(StringGet('greet', 'Ann'), zr.config.GetData('Zerova.gameName'))
put(zr.file.IsExist('assets/api/api.lua'), zr.file.GetFileText('assets/api/note.txt'), zr.file.HasFreeSpace('save/x', 10))

-- Sound, animations, grid, video and particles.
SndPlay('assets/api/tone', 'sfx', false, true)
SndStop('assets/api/tone', 0.5)
AnimPlay('door', 'blink', 'anim_ended = (anim_ended or 0) + 1')
AnimPause('door', 0)
AnimAttachChildToObj('door', 'label', 'hinge')
GridSet('mesh', 0, {1, {pos_x = 20}})
GridPlay('mesh', 'grid_ended = (grid_ended or 0) + 1')
VidPlay('clip', 'video_ended = (video_ended or 0) + 1 zr.dbg.Screenshot("save/api_shot") zr.dbg.Quit()')
PartSysStart('fx')
PartSysSetMaskObj('fx', 'box')
PartSysRestart('fx')

-- Cursor, text, platform and debugging.
CursorLoad('assets/api/red', 0)
SetCursor(0)
CursorSetSystem(false)
put(CursorGetSystem(), zr.utf8.Len('Länge'), zr.utf8.Sub('Länge', 2, 3), zr.utf8.Find('abcabc', 'b', 2))
put(GetEngineVersion(), GetPlatform(), GetInterfaceParadigm(), IsEditor(), zr.GetTestMode())
zr.dbg.FireInputEvent(10, 20, 3)
zr.dbg.SetFixedDT(0.25)
DbgTrace('api module 100%')
api_summary = table.concat(r, '|')
)";

// Two frames of the same three vertices, joined by one triangle. The second frame moves the right
// vertex from 16 to 24, so the grid has something to play before its on-end script runs.
const char* const kGridXml = R"(<grid texture="red" fps="10"><frames>
<frame><vertex pos_x="0" pos_y="0" tu="0" tv="0"/><vertex pos_x="16" pos_y="0" tu="1" tv="0"/>
<vertex pos_x="0" pos_y="16" tu="0" tv="1"/></frame>
<frame><vertex pos_x="0" pos_y="0" tu="0" tv="0"/><vertex pos_x="24" pos_y="0" tu="1" tv="0"/>
<vertex pos_x="0" pos_y="16" tu="0" tv="1"/></frame></frames>
<triangles><triangle vertex_0="0" vertex_1="1" vertex_2="2"/></triangles></grid>
)";

// Both steps of blink show frame 0, the only frame in atlas.xml. The script starts the function by
// this name and counts its end in anim_ended.
const char* const kDoorXml = R"(<animation type="frame" frame_texture="atlas">
<function name="blink" frametime="100"><frame idx="0"/><frame idx="0"/></function></animation>)";

// ps_state guards the emitter: the process script creates it while the state is 0 and then sets 1,
// so later steps do not create another.
const char* const kEffectXml =
    "<ps><emit><spark res=\"assets/api/red\"><bornpart>DieAfter(1)</bornpart><diepart></diepart>"
    "<process>CreateParticles(1)</process><processpart></processpart></spark></emit>"
    "<process>if ps_state == 0 then CreateEmitter('spark', 0, 0) ps_state = 1 end</process></ps>";

// Sounds go to SDL's dummy driver: a real output with no device behind it.
class AudioSandboxPlatform : public SandboxPlatform {
public:
    explicit AudioSandboxPlatform(zR_SdlPlatform& sdl) : SandboxPlatform(sdl), m_sdl(sdl)
    {
        // The hint has to be in place before SDL opens its audio. Override priority makes it win
        // over a driver named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    std::unique_ptr<zR_AudioOutput> CreateAudioOutput() override { return m_sdl.CreateAudioOutput(); }

private:
    // Borrowed, not owned: the SDL platform must outlive this object.
    zR_SdlPlatform& m_sdl;
};

// The whole engine run happens in SetUp. The test body only looks at what the run left behind: Lua
// globals, the screenshot file, the frame count and the log.
class ScriptApiModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zR_SdlPlatform& sdl = gl_test::Platform();
        ASSERT_TRUE(sdl.IsVideoReady()) << SDL_GetError();
        m_pPlatform = std::make_unique<AudioSandboxPlatform>(sdl);
        // The sandbox's engine goes first, because the engine is reached through one global
        // instance and CreateEngine is about to make the one under test.
        m_sandbox.DropEngine();
        // The files must exist before the engine is created from assets/config and before the
        // module is loaded.
        WriteAssets();
        m_pEngine = CreateEngine(*m_pPlatform, "assets/config");
        ASSERT_NE(m_pEngine, nullptr);
        ASSERT_TRUE(m_pEngine->Init(&m_application));
        LoadModule("assets/api/api");
        // Returns only after a quit, which comes from the clip's on-end script or, failing that,
        // from the frame limit.
        m_pEngine->RunMainLoop();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed, so there may be no engine yet. The
        // application stays set during Done and is detached afterwards, as it belongs to the
        // fixture.
        if (m_pEngine) {
            m_pEngine->Done();
            m_pEngine->SetApplication(nullptr);
        }
        DestroyEngine();
    }

    void WriteAssets()
    {
        const fs::path folder = m_sandbox.Assets() / "api";
        fs::create_directories(folder);
        // These two names become the folders of the save path, where the test looks for the
        // screenshot.
        file_test::WriteHostFile(m_sandbox.Assets() / "config.json",
                                 std::string(R"({"Zerova": {"publisherName": "Pub", "gameName": "Game"}})"));
        file_test::WriteHostFile(folder / "api.xml", std::string(kModuleXml));
        file_test::WriteHostFile(folder / "api.lua", std::string(kModuleLua));
        file_test::WriteHostFile(folder / "mesh.xml", std::string(kGridXml));
        file_test::WriteHostFile(folder / "fx.xml", std::string(kEffectXml));
        file_test::WriteHostFile(folder / "door.xml", std::string(kDoorXml));
        file_test::WriteHostFile(folder / "atlas.xml",
                                 std::string(R"(<frametexture><frame texture="red" left="0" top="0" widht="16" )"
                                             R"(height="16" x="0" y="0"/></frametexture>)"));
        file_test::WriteHostFile(folder / "note.txt", std::string("note"));
        // StringGet puts its argument in place of %1%, so greet with Ann gives "Hi Ann".
        file_test::WriteHostFile(folder / "texts.xml",
                                 std::string("<strings><table><row><id>greet</id><text>Hi %1%</text></row></table>"
                                             "</strings>"));
        file_test::WriteHostFile(folder / "clip.ogg", video_test::StepClip());
        ASSERT_TRUE(zR_ImageWriter::WriteFile((folder / "red.png").string(),
                                              zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(16, 16, 0xFF0000))));
        zR_FixtureTone tone;
        tone.fSeconds = 0.5f;
        ASSERT_TRUE(zR_VorbisWriter::WriteTone((folder / "tone.ogg").string(), tone));
    }

    std::string Global(const std::string& sName) const
    {
        // GetGlobal hands over a new value that the caller must delete, hence the unique_ptr.
        const std::unique_ptr<zR_Data> pValue(
            zR_ScriptHub::GetGlobal(sName, zR_ScriptHub::GetInstance()->GetLuaState()));
        // A global that was never set reads as "nil", so a callback that did not run fails its
        // check with a readable value.
        return pValue->GetType() == Data_Null ? "nil" : pValue->GetString();
    }

    LogCapture m_log;
    file_test::Sandbox m_sandbox;
    std::unique_ptr<AudioSandboxPlatform> m_pPlatform;
    QuitLaterApplication m_application;
    // Not owned by a smart pointer: CreateEngine makes it and DestroyEngine removes it in
    // TearDown, while the platform and application it uses still exist.
    Zerova* m_pEngine = nullptr;
};

TEST_F(ScriptApiModuleTest, EveryGroupRunsInTheEngineWithoutAnError)
{
    // The values stand in the order of the script's put calls. The position prints as the float
    // 3.0, while the message's n stays the integer 3. Länge has 5 characters though it takes 6
    // bytes in UTF-8, and the second b of abcabc is at 5, counted from one.
    EXPECT_EQ(Global("api_summary"), "3.0|zr_origin|Event_Api_Ping|3|Hi Ann|Game|true|note|true|"
                                     "false|5|än|5|1.4.295.Jul 21 2016|pc|large|false|0");
    EXPECT_EQ(Global("video_ended"), "1") << "the clip's on-end script quit the loop, once";
    // Fewer frames than the limit proves that the script's own Quit ended the loop, not
    // PostProcess.
    EXPECT_LT(m_application.m_nFrames, kFrameLimit);
    EXPECT_EQ(Global("grid_ended"), "1");
    EXPECT_EQ(Global("anim_ended"), "1");
    // The script's save/ prefix leads to the publisher and game folders from config.json.
    EXPECT_TRUE(fs::exists(m_sandbox.DataHome() / "Pub" / "Game" / "api_shot.jpg"));
    // The percent sign must reach the log as written, not be taken as a format.
    EXPECT_TRUE(m_log.Contains("api module 100%"));
    for (const std::string& sLine : m_log.Lines()) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. A line with the word further along passes.
        EXPECT_NE(sLine.rfind("Error", 0), 0u) << sLine;
        EXPECT_NE(sLine.rfind("Warning", 0), 0u) << sLine;
    }
}

} // namespace
