// The engine's life: the singleton, the names read from the configuration,
// the string files of Init, the application's default display mode, Done, and
// a run on the null platform with its real clock.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/engine_support.h"
#include "platform/null/null_platform.h"

namespace {

using namespace engine_fakes;

// Checks what surrounds the frames: which engine the singleton names, what is read from the
// configuration, how the default application's display looks, and what Done and destruction do.
// Small fakes are handed to the engine as raw pointers in zR_EngineSeams, filled in before the
// engine is constructed and declared before it so that they outlive it. Most checks use a fake
// platform and compare recorded calls, while the last one runs real frames on the null platform
// and measures time.
class FakeConfig : public zR_ConfigSeam {
public:
    std::string GetString(const char* szPath, const char* szDefault) const override
    {
        auto it = m_mStrings.find(szPath);
        return it == m_mStrings.end() ? szDefault : it->second;
    }
    // On a missing path this returns false and leaves vOut as it was. Strings and arrays sit in
    // separate maps, so a path stored as a string is not found here.
    bool GetStringArray(const char* szPath, std::vector<std::string>& vOut) const override
    {
        auto it = m_mArrays.find(szPath);
        if (it == m_mArrays.end())
            return false;
        vOut = it->second;
        return true;
    }

    std::map<std::string, std::string> m_mStrings;
    std::map<std::string, std::vector<std::string>> m_mArrays;
};

class FakeStrings : public zR_StringTableSeam {
public:
    // Records the name and opens no file, so the paths in the tests need not exist.
    void Load(const std::string& sName) override { m_vLoaded.push_back(sName); }
    std::vector<std::string> m_vLoaded;
};

TEST(EngineLifecycle, SingletonLivesWithTheEngineAndALaterOneReplacesIt)
{
    FakePlatform platform;
    // Holds only if no earlier test in the process left an engine alive.
    EXPECT_EQ(Zerova::GetInstance(), nullptr);
    {
        // Held by pointer so that the first engine can be destroyed while the second, a local of
        // the same block, is still alive.
        auto pFirst = std::make_unique<Zerova_Impl>(platform);
        EXPECT_EQ(Zerova::GetInstance(), pFirst.get());
        Zerova_Impl second(platform);
        EXPECT_EQ(Zerova::GetInstance(), &second);
        // The replaced engine going away leaves the current one in place.
        pFirst.reset();
        EXPECT_EQ(Zerova::GetInstance(), &second);
    }
    // The current engine was destroyed at the end of the block, which clears the instance. It does
    // not fall back to an earlier engine.
    EXPECT_EQ(Zerova::GetInstance(), nullptr);
}

class CountingFontLibrary : public zR_FontLibrarySeam {
public:
    void ReleaseFontLibrary() override { ++m_nReleases; }
    int m_nReleases = 0;
};

TEST(EngineLifecycle, TheEngineGoingAwayReleasesTheFontLibrary)
{
    FakePlatform platform;
    CountingFontLibrary library;
    zR_EngineSeams seams;
    seams.pFontLibrary = &library;
    {
        // The inner block ends the engine's life while the library still exists to be counted.
        // Init is not called, so the release depends on destruction alone.
        Zerova_Impl engine(platform, seams);
        EXPECT_EQ(library.m_nReleases, 0);
    }
    EXPECT_EQ(library.m_nReleases, 1);
}

struct NamesRow {
    const char* szName;
    // Configuration path to value. A path left out here makes the engine use its default for that
    // name.
    std::map<std::string, std::string> mConfig;
    const char* szPublisher;
    const char* szGame;
};

void PrintTo(const NamesRow& row, std::ostream* os)
{
    *os << row.szName;
}

class EngineNamesTest : public ::testing::TestWithParam<NamesRow> {};

// The names are checked right after construction, without Init, so the configuration has to be
// filled before the engine is created.
TEST_P(EngineNamesTest, ReadsTheSaveFolderNamesFromTheConfiguration)
{
    FakePlatform platform;
    FakeConfig config;
    config.m_mStrings = GetParam().mConfig;
    zR_EngineSeams seams;
    seams.pConfig = &config;
    Zerova_Impl engine(platform, seams);
    EXPECT_EQ(engine.GetPublisherName(), GetParam().szPublisher);
    EXPECT_EQ(engine.GetGameName(), GetParam().szGame);
}

// Each name falls back separately: with only the game name set to "Quest", the publisher stays
// "Hollisk". The empty publisher has to come back as "" and not as the default.
INSTANTIATE_TEST_SUITE_P(
    Rows, EngineNamesTest,
    ::testing::Values(NamesRow{"Defaults", {}, "Hollisk", "Game"},
                      NamesRow{"Both", {{"Zerova.publisherName", "Acme"}, {"Zerova.gameName", "Quest"}}, "Acme",
                               "Quest"},
                      NamesRow{"OnlyGame", {{"Zerova.gameName", "Quest"}}, "Hollisk", "Quest"},
                      // An empty value is a value: the file manager then writes nothing.
                      NamesRow{"EmptyPublisher", {{"Zerova.publisherName", ""}}, "", "Game"}),
    [](const ::testing::TestParamInfo<NamesRow>& info) { return info.param.szName; });

TEST(EngineLifecycle, NamesWithoutAConfigurationAreTheDefaultsAndTheGameNameCanChange)
{
    FakePlatform platform;
    Zerova_Impl engine(platform);
    EXPECT_EQ(engine.GetPublisherName(), "Hollisk");
    engine.SetGameName("saves");
    EXPECT_EQ(engine.GetGameName(), "saves");
}

TEST(EngineLifecycle, InitLoadsTheListedStringFilesInOrder)
{
    FakePlatform platform;
    FakeConfig config;
    FakeStrings strings;
    // The last entry shows that text looking like a number is passed on as a name like the others.
    config.m_mArrays["Zerova.strings"] = {"assets/strings/en", "assets/strings/extra", "7"};
    zR_EngineSeams seams;
    seams.pConfig = &config;
    seams.pStrings = &strings;
    Zerova_Impl engine(platform, seams);
    // Without an application there is no display to make, and that is no failure.
    EXPECT_TRUE(engine.Init(nullptr));
    EXPECT_EQ(strings.m_vLoaded, (std::vector<std::string>{"assets/strings/en", "assets/strings/extra", "7"}));
    EXPECT_EQ(platform.m_journal, Journal{});
}

TEST(EngineLifecycle, InitWithoutAnArrayOfStringFilesLoadsNone)
{
    FakePlatform platform;
    FakeConfig config;
    FakeStrings strings;
    // The same path, but stored as a single string. The array lookup then fails, nothing is
    // loaded, and Init still succeeds.
    config.m_mStrings["Zerova.strings"] = "assets/strings/en";
    zR_EngineSeams seams;
    seams.pConfig = &config;
    seams.pStrings = &strings;
    Zerova_Impl engine(platform, seams);
    EXPECT_TRUE(engine.Init(nullptr));
    EXPECT_TRUE(strings.m_vLoaded.empty());
}

// Overrides only what it must.
class MinimalApplication : public zR_Application {
public:
    void PostProcess(const zR_FrameTime&) override {}
};

// Changes the switch mode only: the start mode must not follow it.
class WindowedSwitchApplication : public MinimalApplication {
public:
    // Ignores its argument and gives 640x480 for both directions, a size that would show up in the
    // "create window" line if the start mode were taken from here.
    zR_DisplayMode GetDisplayMode(bool) override
    {
        zR_DisplayMode mode;
        mode.width = 640;
        mode.height = 480;
        mode.title = "switched";
        return mode;
    }
};

TEST(EngineLifecycle, DefaultApplicationOpensAFullScreen1024x768DisplayWithoutTitle)
{
    // Both passes have to open the same window, with and without the override. The streamed flag
    // tells which pass failed.
    for (bool bOverrideSwitch : {false, true}) {
        EngineRig rig;
        Zerova_Impl engine(rig.platform, rig.Seams());
        MinimalApplication minimal;
        WindowedSwitchApplication windowed;
        zR_Application* pApp = bOverrideSwitch ? static_cast<zR_Application*>(&windowed) : &minimal;
        ASSERT_TRUE(engine.Init(pApp));
        ASSERT_FALSE(rig.journal().empty());
        EXPECT_EQ(rig.journal()[0], "create window 1 1024x768 ''") << bOverrideSwitch;
        EXPECT_TRUE(engine.IsFullscreen());
        engine.Done();
    }
    // Asked for windowed mode, the default application keeps the size and the empty title and
    // changes just the full screen flag.
    MinimalApplication app;
    const zR_DisplayMode windowed = app.GetDisplayMode(false);
    EXPECT_FALSE(windowed.fullscreen);
    EXPECT_EQ(windowed.width, 1024);
    EXPECT_EQ(windowed.height, 768);
    EXPECT_EQ(windowed.title, "");
}

TEST(EngineLifecycle, DoneTellsTheApplicationListenersBeforeTheRendererGoes)
{
    EngineRig rig;
    Zerova_Impl engine(rig.platform, rig.Seams());
    JournalApplication app(rig.journal(), "app");
    ASSERT_TRUE(engine.Init(&app));
    ASSERT_NE(engine.GetRender(), nullptr);
    // Drops what Init wrote, so that the comparison sees Done alone.
    rig.journal().clear();
    engine.Done();
    EXPECT_EQ(rig.journal(), Journal{"app before done"});
    EXPECT_EQ(engine.GetRender(), nullptr);
    // A listener that leaves is not told; a second Done finds no renderer.
    engine.RemoveApplicationListener(&app);
    rig.journal().clear();
    engine.Done();
    EXPECT_EQ(rig.journal(), Journal{});
}

// This test uses a real clock, so it checks lower bounds on time only. A slow machine makes the
// run longer without failing it.
TEST(EngineLifecycle, RunsFramesOnTheHeadlessPlatformUntilQuit)
{
    zR_NullPlatform platform;
    Zerova_Impl engine(platform);
    // 200 frames per second is a period of 5 ms, so five frames take at least 25 ms, the bound
    // used for the clock readings below.
    engine.SetMaxFPS(200);
    std::vector<zR_FrameTime> times;
    Journal journal;
    JournalApplication app(journal, "app");
    app.onPostProcess = [&](const zR_FrameTime& frameTime) {
        times.push_back(frameTime);
        // Quit is reached through the singleton, which is this engine as the latest one
        // constructed. No sixth frame follows.
        if (times.size() == 5)
            Zerova::GetInstance()->Quit();
    };
    const uint64_t nStart = platform.GetClock().GetMilliseconds();
    ASSERT_TRUE(engine.Run(&app));
    const uint64_t nEnd = platform.GetClock().GetMilliseconds();

    ASSERT_EQ(times.size(), 5u);
    // Frame k starts no sooner than k periods after Init; one frame may come
    // sooner than a period after a late one.
    float fSum = 0.0f;
    for (const zR_FrameTime& frameTime : times) {
        EXPECT_GT(frameTime.rawDt, 0.0f);
        fSum += frameTime.rawDt;
    }
    // Five periods of 0.005 s make 0.025 s. The bound is slightly lower to allow for rounding in
    // the float sum.
    EXPECT_GE(fSum, 0.0249f);
    EXPECT_GE(nEnd - nStart, 25u);
    EXPECT_EQ(journal.back(), "app before done");
}

} // namespace
