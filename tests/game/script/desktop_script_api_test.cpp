// The desktop functions on the recording desktop: real copies into a
// temporary home's Documents, programs only recorded, nothing run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/desktop_services.h"
#include "core/engine/zerova_impl.h"
#include "core/formats/config.h"
#include "platform/null/null_platform.h"
#include "platform/recording/recording_desktop.h"
#include "support/file_support.h"
#include "support/game_script_api_support.h"
#include "support/game_state_support.h"
#include "support/log_support.h"

namespace {

using Texts = std::vector<std::string>;
using file_test::ReadHostFile;
using file_test::WriteHostFile;
namespace fs = std::filesystem;

class DesktopPlatform : public zR_NullPlatform {
public:
    zR_Desktop& GetDesktop() override { return m_desktop; }
    zR_RecordingDesktop m_desktop;
};

class DesktopScriptApiTest : public GameScriptApiTest {
protected:
    explicit DesktopScriptApiTest(const std::string& sConfig = R"({"save_settings":{"folder":"QuestSaves"}})")
        : m_home("HOME", (m_sandbox.Root() / "home").string()),
          m_configHome("XDG_CONFIG_HOME", (m_sandbox.Root() / "home" / ".config").string()),
          m_config(game_state_test::JsonTable(sConfig))
    {
        m_sandbox.DropEngine();
        m_pEngine = std::make_unique<Zerova_Impl>(m_platform);
    }

    std::string Copies() const { return (m_sandbox.Root() / "home" / "Documents" / "QuestSaves").string(); }
    const std::vector<zR_RecordingDesktop::Run>& Runs() const { return m_platform.m_desktop.GetRuns(); }

    file_test::ScopedEnv m_home;
    file_test::ScopedEnv m_configHome;
    zR_Config m_config;
    DesktopPlatform m_platform;
    std::unique_ptr<Zerova_Impl> m_pEngine;
};

TEST_F(DesktopScriptApiTest, CopiesIntoTheSaveFolderOfDocumentsAndOverwrites)
{
    WriteHostFile(m_sandbox.Assets() / "extras" / "art.png", "one");
    EXPECT_EQ(Eval("Capture(CopyFileToMyDocs('assets/extras/art.png'))"), Texts{"[]"});
    EXPECT_EQ(ReadHostFile(Copies() + "/art.png"), "one");
    WriteHostFile(m_sandbox.Assets() / "extras" / "art.png", "two");
    Run("CopyFileToMyDocs('assets\\\\extras\\\\art.png')");
    EXPECT_EQ(ReadHostFile(Copies() + "/art.png"), "two");
    EXPECT_TRUE(Runs().empty());
}

TEST_F(DesktopScriptApiTest, OnlyLooseFilesBelowTheAssetsAreUsed)
{
    WriteHostFile(m_sandbox.Install() / "secret.txt", "s");
    WriteHostFile(m_sandbox.Assets() / "extras" / "pics" / "a.png", "a");
    m_platform.m_desktop.AddProgram("gsettings");
    LogCapture log;
    for (const char* szPath : {"assets/../secret.txt", "../secret.txt", "/etc/passwd", "secret.txt", "assets",
                               "assets/extras/missing.png", "assets/extras/pics", ""}) {
        const std::string sPath = std::string("'") + szPath + "'";
        Run("CopyFileToMyDocs(" + sPath + ") SetWallpaper(" + sPath + ")");
    }
    EXPECT_FALSE(fs::exists(Copies()));
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(log.Contains("Error: CopyFileToMyDocs: refused path assets/../secret.txt: only files below the "
                             "assets folder are used."));
    EXPECT_TRUE(log.Contains("Error: SetWallpaper: refused path /etc/passwd: only files below the assets folder "
                             "are used."));
}

TEST_F(DesktopScriptApiTest, TheWallpaperIsTheCopySetThroughGsettings)
{
    WriteHostFile(m_sandbox.Assets() / "walls" / "sea view.jpg", "jpg");
    LogCapture log;
    Run("SetWallpaper('assets/walls/sea view.jpg')");
    EXPECT_TRUE(log.Contains("Warning: SetWallpaper: this desktop has no gsettings; " + Copies() +
                             "/sea view.jpg is not set as the wallpaper."));
    EXPECT_TRUE(Runs().empty());

    m_platform.m_desktop.AddProgram("gsettings");
    Run("SetWallpaper('assets/walls/sea view.jpg')");
    const std::string sUri = FileUri(Copies() + "/sea view.jpg");
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[0].vArgs, (Texts{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", sUri}));
    EXPECT_EQ(Runs()[1].vArgs, (Texts{"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", sUri}));
    EXPECT_EQ(ReadHostFile(Copies() + "/sea view.jpg"), "jpg");
}

TEST_F(DesktopScriptApiTest, TheScreensaverFolderReplacesItsCopyAndNothingRuns)
{
    WriteHostFile(m_sandbox.Assets() / "extras" / "screensaver" / "saver.scr", "v1");
    WriteHostFile(m_sandbox.Assets() / "extras" / "screensaver" / "fish.dat", "data");
    // The line names the folder that was copied, whichever of its files is named.
    const std::string sCopied = "Warning: SetScreensaver: screensavers can not be installed on this desktop; "
                                "assets/extras/screensaver is copied to " +
                                Copies() + "/screensaver and nothing is run.";
    for (const char* szNamed : {"fish.dat", "saver.scr"}) {
        LogCapture log;
        Run(std::string("SetScreensaver('assets/extras/screensaver/") + szNamed + "')");
        EXPECT_EQ(log.Lines(), Texts{sCopied}) << szNamed;
    }
    EXPECT_EQ(ReadHostFile(Copies() + "/screensaver/saver.scr"), "v1");
    EXPECT_EQ(ReadHostFile(Copies() + "/screensaver/fish.dat"), "data");

    fs::remove(m_sandbox.Assets() / "extras" / "screensaver" / "fish.dat");
    WriteHostFile(m_sandbox.Assets() / "extras" / "screensaver" / "saver.scr", "v2");
    Run("SetScreensaver('assets\\\\extras\\\\screensaver\\\\saver.scr')");
    EXPECT_EQ(ReadHostFile(Copies() + "/screensaver/saver.scr"), "v2");
    EXPECT_FALSE(fs::exists(Copies() + "/screensaver/fish.dat"));
    EXPECT_TRUE(Runs().empty());
}

TEST_F(DesktopScriptApiTest, TheScreensaverNeedsAFolderOfItsOwn)
{
    WriteHostFile(Copies() + "/mine/notes.txt", "player's own");
    WriteHostFile(m_sandbox.Assets() / "mine" / "saver.scr", "v1");
    WriteHostFile(m_sandbox.Assets() / "saver.scr", "v1");
    LogCapture log;
    Run("SetScreensaver('assets/mine/saver.scr') SetScreensaver('assets/saver.scr') SetScreensaver('saver.scr')");
    EXPECT_EQ(ReadHostFile(Copies() + "/mine/notes.txt"), "player's own");
    EXPECT_FALSE(fs::exists(Copies() + "/mine/saver.scr"));
    EXPECT_EQ(log.Lines(),
              (Texts{"Warning: SetScreensaver: " + Copies() + "/mine was not made by the game and is left as it is.",
                     "Error: SetScreensaver: refused path assets: only files below the assets folder are used.",
                     "Error: SetScreensaver: refused path saver.scr: only files below the assets folder are used."}));
}

TEST_F(DesktopScriptApiTest, OpenBrowserHandsOnlyWebAddressesToXdgOpen)
{
    m_platform.m_desktop.AddProgram("xdg-open");
    LogCapture log;
    Run("OpenBrowser('') OpenBrowser() OpenBrowser('file:///etc/passwd') OpenBrowser('javascript:alert(1)') "
        "OpenBrowser('--help') OpenBrowser('https://a.example/\\nx')");
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(log.Lines(),
              (Texts{"Error: OpenBrowser: refused file:///etc/passwd: only http and https addresses are opened.",
                     "Error: OpenBrowser: refused javascript:alert(1): only http and https addresses are opened.",
                     "Error: OpenBrowser: refused --help: only http and https addresses are opened.",
                     "Error: OpenBrowser: refused https://a.example/\nx: only http and https addresses are opened."}));
    Run("OpenBrowser('https://example.org/guide?a=1&b=$(x) y')");
    ASSERT_EQ(Runs().size(), 1u);
    // The space is encoded; no shell ever sees the rest.
    EXPECT_EQ(Runs()[0].vArgs, (Texts{"xdg-open", "https://example.org/guide?a=1&b=$(x)%20y"}));
    EXPECT_FALSE(Runs()[0].bWait);
}

class NoSaveFolderDesktopTest : public DesktopScriptApiTest {
protected:
    NoSaveFolderDesktopTest() : DesktopScriptApiTest("{}") {}
};

TEST_F(NoSaveFolderDesktopTest, NothingIsCopiedWithoutTheSaveFolderName)
{
    WriteHostFile(m_sandbox.Assets() / "a.png", "a");
    LogCapture log;
    Run("CopyFileToMyDocs('assets/a.png')");
    EXPECT_FALSE(fs::exists(m_sandbox.Root() / "home" / "Documents"));
    EXPECT_TRUE(log.Contains("Error: The option 'save_settings.folder' is not found."));
}

} // namespace
