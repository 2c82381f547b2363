// Profiles, settings, sound categories and the configuration from scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/formats/config.h"
#include "game/state/profiles.h"
#include "game/state/settings.h"
#include "platform/null/null_audio_output.h"
#include "scene/sound/sound_hub_impl.h"
#include "support/game_script_api_support.h"
#include "support/game_state_support.h"
#include "support/log_support.h"

namespace {

using Texts = std::vector<std::string>;
using game_state_test::RecordingOutput;

// Turns each play request into one line of text instead of sound. As with the engine, constructing
// it is enough for the script functions to reach it.
class RecordingSoundHub : public zR_SoundHub {
public:
    void StartOutput(std::unique_ptr<zR_AudioOutput>) override {}
    void Play(const std::string& sName, const std::string& sCategory, bool bLoop, bool bFlag, float fFade) override
    {
        // std::to_string writes the booleans as 0 or 1 and the fade with six decimals, which is
        // the form the expected lines use.
        m_vPlays.push_back(sName + " " + sCategory + " loop=" + std::to_string(bLoop) + " flag=" +
                           std::to_string(bFlag) + " fade=" + std::to_string(fFade));
    }
    std::vector<std::string> m_vPlays;
};

// The configuration, the settings and the profiles as the application makes
// them, each registered as the instance while the test runs.
class StateScriptApiTest : public GameScriptApiTest {
protected:
    // The configuration text is a parameter so that a derived fixture can run the same set-up on
    // other contents.
    explicit StateScriptApiTest(const std::string& sConfig = kConfig)
        : m_config(game_state_test::JsonTable(sConfig))
    {
        // The output is connected before the settings become the shared instance, so a script call
        // that finds the settings finds their output too.
        m_settings.SetOutput(&m_output);
        zA_Settings::SetInstance(&m_settings);
    }
    // This body runs before the members are destroyed, so the shared instance pointers are cleared
    // while the objects they point to still exist.
    ~StateScriptApiTest() override
    {
        zA_Settings::SetInstance(nullptr);
        zA_Profiles::SetInstance(nullptr);
    }

    // Made on demand: the list is read when the profiles are made.
    zA_Profiles& Profiles()
    {
        // Later calls return the same object. A test that has not called this yet runs its scripts
        // with no profiles instance, which is a case of its own.
        if (!m_pProfiles) {
            m_pProfiles = std::make_unique<zA_Profiles>();
            zA_Profiles::SetInstance(m_pProfiles.get());
        }
        return *m_pProfiles;
    }
    std::string SaveFile(const std::string& sName) const
    {
        // Reads the file from disk, so a test sees what was really written and not what the
        // objects hold in memory.
        return file_test::ReadHostFile(m_sandbox.SaveFolder() / sName);
    }

    // Just one room has a hint time and one puzzle a skip time, which leaves other names free for
    // testing the defaults.
    static constexpr const char* kConfig =
        R"({"save_settings":{"folder":"Demo"},"version":{"currentVersion":"1.2.3"},)"
        R"("publisher_settings":{"url":"https://example.org","guide_url":"https://example.org/guide"},)"
        R"("interface_settings":{"hint_time":{"room1":30},"skip_time":{"puzzle":45},"inventory_size":7}})";

    // Members are constructed in the order of declaration, so the configuration is in place before
    // the settings are made, and it is destroyed after them.
    zR_Config m_config;
    RecordingOutput m_output;
    zA_Settings m_settings;
    // Null until Profiles() is first called.
    std::unique_ptr<zA_Profiles> m_pProfiles;
};

TEST_F(StateScriptApiTest, CurrentProfileNamesTheStateOfTheList)
{
    // With no profiles instance the state is za_error and adding is refused; the script itself
    // runs on.
    EXPECT_EQ(Eval("Capture(GetCurrentProfile(), AddProfile('x'))"), Texts{"[str:za_error,bool:false]"});

    Profiles();
    EXPECT_EQ(Eval("Capture(GetCurrentProfile(), GetProfileList())"), Texts{"[str:za_noprofiles,{}]"});
    // Names are unique: the second Ann is refused and the list keeps one of her.
    EXPECT_EQ(Eval("Capture(AddProfile('Ann'), AddProfile('Bob'), AddProfile('Ann'))"),
              Texts{"[bool:true,bool:true,bool:false]"});
    // Adding does not select, so za_noprofiles here means that nobody is current although the list
    // has two names.
    EXPECT_EQ(Eval("Capture(GetProfileList(), GetCurrentProfile())"), Texts{"[[str:Ann,str:Bob],str:za_noprofiles]"});
    // Selecting an unknown name leaves the selection as it was, so Bob is reported twice.
    EXPECT_EQ(Eval("SetCurrentProfile('Bob') Capture(GetCurrentProfile()) SetCurrentProfile('Nobody') "
                   "Capture(GetCurrentProfile())"),
              (Texts{"[str:Bob]", "[str:Bob]"}));

    // A list that is there but is no table.
    file_test::WriteHostFile(m_sandbox.SaveFolder() / "profile_list.json", "[1, 2]");
    // Load() reads the file again into the existing object. An array at the top level is
    // well-formed JSON but not a list of profiles, hence za_error and not za_noprofiles.
    m_pProfiles->Load();
    EXPECT_EQ(Eval("Capture(GetCurrentProfile())"), Texts{"[str:za_error]"});
}

TEST_F(StateScriptApiTest, ProfilesKeepTheGameStateOfTheCurrentOne)
{
    Profiles();
    // Nobody is selected yet, so there is nothing to load.
    EXPECT_EQ(Eval("Capture(LoadCurrentProfile())"), Texts{"[bool:false]"});
    // A profile without a save yet starts its game when it is loaded.
    Run("AddProfile('Ann') SetCurrentProfile('Ann') LoadCurrentProfile() za_global = {room = 2, found = {'key'}} "
        "SaveProfiles()");
    // SaveProfiles() writes two files: the list, with the current profile as an index, and the
    // game state under the id of that profile.
    EXPECT_NE(SaveFile("profile_list.json").find("\"current\":0"), std::string::npos);
    EXPECT_NE(SaveFile("p_000000.json").find("\"room\":2"), std::string::npos);

    // Clearing the global first means its contents can come from the save alone. The load is the
    // first argument of Capture, so it has run by the time the global is read as the second.
    EXPECT_EQ(Eval("za_global = nil Capture(LoadCurrentProfile(), za_global)"),
              Texts{"[bool:true,{found=[str:key],room=int:2}]"});

    Run("DeleteProfile('Ann')");
    // Deleting the current and last profile returns the list to its first state, and its save file
    // goes with it.
    EXPECT_EQ(Eval("Capture(GetProfileList(), GetCurrentProfile(), LoadCurrentProfile())"),
              Texts{"[{},str:za_noprofiles,bool:false]"});
    EXPECT_FALSE(file_test::fs::exists(m_sandbox.SaveFolder() / "p_000000.json"));
}

TEST_F(StateScriptApiTest, SoundVolumesAreClampedAndOnlyTheGamesCategoriesStored)
{
    // The values lie above and below the range and one is a string: 1.5 is cut to 1, -1 is raised
    // to 0, and '0.25' is converted to a number.
    Run("SetSoundVolume('sfx', 1.5) SetSoundVolume('voice', -1) SetSoundVolume('env', '0.25') "
        "SetSoundVolume('menu', 0.5)");
    // The output hears about the menu category as well; that it is not stored shows in the next
    // check.
    EXPECT_EQ(m_output.m_vCalls,
              (Texts{"sfx=1.000000", "voice=0.000000", "env=0.250000", "menu=0.500000"}));
    // The menu volume reads back as 0 although 0.5 was sent to the output. The soundtrack was not
    // set and gives its default, the float nearest to 0.7, which Capture prints as 0.699999988.
    EXPECT_EQ(Eval("Capture(GetSoundVolume('sfx'), GetSoundVolume('voice'), GetSoundVolume('env'), "
                   "GetSoundVolume('soundtrack'), GetSoundVolume('menu'), GetSoundVolume())"),
              Texts{"[int:1,int:0,float:0.25,float:0.699999988,int:0,int:0]"});
}

TEST_F(StateScriptApiTest, DisplayAndCursorSettings)
{
    // Unchanged values answer true; a change asks the engine, which has no
    // application here and refuses, and the setting waits for the new mode.
    EXPECT_EQ(Eval("Capture(SetFullScreen(true), SetWideScreen(1), SetFullScreen(false), GetFullScreen(), "
                   "GetWideScreen())"),
              Texts{"[bool:true,bool:true,bool:false,bool:true,bool:true]"});
    Run("SetGamma(1.5) SetPerformanceMode('0') SetSysCursor(1)");
    // The performance mode comes back as an integer while the cursor setting, also given as a
    // number, comes back as a boolean.
    EXPECT_EQ(Eval("Capture(GetGamma(), GetPerformanceMode(), GetSysCursor())"),
              Texts{"[float:1.5,int:0,bool:true]"});
    // The gamma is applied to the engine at once, without waiting for the settings to be saved.
    EXPECT_FLOAT_EQ(Zerova::GetInstance()->GetGamma(), 1.5f);
    EXPECT_EQ(m_output.m_vCalls, Texts{"cursor=system"});

    // The searched texts include the blanks around the colon, so they depend on this file's
    // layout; the profile files above are written without blanks.
    Run("SaveSettings()");
    const std::string sSaved = SaveFile("settings.json");
    EXPECT_NE(sSaved.find("\"gamma\" : 1.5"), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find("\"syscursor\" : true"), std::string::npos) << sSaved;
    EXPECT_NE(sSaved.find("\"performance\" : 0"), std::string::npos) << sSaved;
}

TEST_F(StateScriptApiTest, EachPlayFunctionPlaysInItsCategory)
{
    RecordingSoundHub hub;
    // The last call has no arguments and is still passed on, with an empty name. Across the calls
    // the flag is 1 for sfx and 0 for the other categories, whatever the script passes. The loop
    // argument accepts a boolean or a number, and the fade a number or a numeric string.
    Run("PlaySfx('assets/sfx/click', true) PlayEnv('assets/env/wind', false, 2) "
        "PlaySoundtrack('assets/music/theme', 1, '0.5') PlayVoice('assets/voice/hello', false, 0.5) PlaySfx()");
    EXPECT_EQ(hub.m_vPlays, (Texts{"assets/sfx/click sfx loop=1 flag=1 fade=0.000000",
                                   "assets/env/wind env loop=0 flag=0 fade=2.000000",
                                   "assets/music/theme soundtrack loop=1 flag=0 fade=0.500000",
                                   "assets/voice/hello voice loop=0 flag=0 fade=0.500000",
                                   " sfx loop=0 flag=1 fade=0.000000"}));
}

TEST_F(StateScriptApiTest, NoSoundDeviceFollowsTheOutputsDeviceCount)
{
    // Three steps lead to a device: no hub, a hub without an output, and a hub with one. The first
    // two count as having no device.
    EXPECT_EQ(Eval("Capture(IsNoSoundDevice())"), Texts{"[bool:true]"});
    zR_SoundHub_Impl hub;
    EXPECT_EQ(Eval("Capture(IsNoSoundDevice())"), Texts{"[bool:true]"});
    auto pOutput = std::make_unique<zR_NullAudioOutput>();
    // The plain pointer is taken before ownership moves to the hub, because the test has to change
    // the output afterwards.
    zR_NullAudioOutput* pNull = pOutput.get();
    hub.StartOutput(std::move(pOutput));
    EXPECT_EQ(Eval("Capture(IsNoSoundDevice())"), Texts{"[bool:false]"});
    // The device disappears while the output is running. The changed answer shows that the state
    // is asked for again with each call, not remembered.
    pNull->SetDevicePresent(false);
    EXPECT_EQ(Eval("Capture(IsNoSoundDevice())"), Texts{"[bool:true]"});
}

TEST_F(StateScriptApiTest, ConfigurationValuesWithTheirDefaults)
{
    LogCapture log;
    // A configured value wins over the default passed in: 45 over 3 and 7 over 4. For room2 the
    // default of 12 applies, and without one the answer is 0. An unknown key gives an empty string
    // and, as the next check shows, no log line.
    EXPECT_EQ(Eval("Capture(ConfigGetHintTime('room1'), ConfigGetHintTime('room2'), ConfigGetHintTime('room2', 12), "
                   "ConfigGetSkipTime('puzzle', 3), ConfigGetSkipTime('other'), ConfigGetInventorySize(4), "
                   "ConfigGetProjectVersion(), GetUrl(), GetGuideUrl(), za.GetConfigInfo('save_settings.folder'), "
                   "za.GetConfigInfo('no.such.key'))"),
              Texts{"[int:30,int:0,int:12,int:45,int:0,int:7,str:1.2.3,str:https://example.org,"
                    "str:https://example.org/guide,str:Demo,str:]"});
    EXPECT_EQ(log.Lines(), Texts{});
    // A missing key argument is an error and returns no value, unlike an unknown key, which
    // returns an empty string.
    EXPECT_EQ(Eval("Capture(za.GetConfigInfo())"), Texts{"[]"});
    EXPECT_EQ(log.Lines(), Texts{"Error: za.GetConfigInfo must be args"});
}

class EmptyConfigScriptApiTest : public StateScriptApiTest {
protected:
    // An empty configuration makes every lookup miss, while the rest of the set-up stays the same.
    EmptyConfigScriptApiTest() : StateScriptApiTest("{}") {}
};

TEST_F(EmptyConfigScriptApiTest, AbsentConfigurationValuesAreEmptyOrTheDefault)
{
    // Numbers fall back to the default given, or to 0 without one, and the texts become empty
    // strings.
    EXPECT_EQ(Eval("Capture(ConfigGetInventorySize(), ConfigGetInventorySize(5), ConfigGetProjectVersion(), "
                   "GetUrl(), GetGuideUrl())"),
              Texts{"[int:0,int:5,str:,str:,str:]"});
}

} // namespace
