// The engine's desktop services on the recording desktop: real copies into a
// temporary home's Documents, recorded programs, modes fed by the test.
#include "core/engine/desktop_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "platform/null/null_platform.h"
#include "platform/recording/recording_desktop.h"
#include "support/file_support.h"
#include "support/log_support.h"

namespace {

using namespace file_test;

// A platform whose desktop records the programs it is asked to run, so the tests can read back the
// exact arguments without changing the real desktop.
class DesktopPlatform : public zR_NullPlatform {
public:
    zR_Desktop& GetDesktop() override { return m_desktop; }
    zR_RecordingDesktop m_desktop;
};

// Builds an engine on the recording desktop, with the home folder moved into a temporary sandbox.
// Tests fill the assets folder, call the engine, and then look at the files copied and the
// programs recorded.
class DesktopServicesTest : public ::testing::Test {
protected:
    DesktopServicesTest()
        : m_home("HOME", (m_sandbox.Root() / "home").string()),
          m_configHome("XDG_CONFIG_HOME", (m_sandbox.Root() / "home" / ".config").string())
    {
        m_sandbox.DropEngine();
        // Carries a bare pointer to m_names, so that member has to outlive the engine.
        zR_EngineSeams seams;
        seams.pConfig = &m_names;
        m_pEngine = std::make_unique<Zerova_Impl>(m_platform, seams);
        m_files.Init();
    }

    // The folder used when no user-dirs.dirs file names another one.
    std::string Documents() const { return (m_sandbox.Root() / "home" / "Documents").string(); }
    const std::vector<zR_RecordingDesktop::Run>& Runs() const { return m_platform.m_desktop.GetRuns(); }

    // The order of the members matters. The environment is set from the sandbox's root, so the
    // sandbox comes first, and the engine stands after the names and the platform it uses, so that
    // it is destroyed before them.
    Sandbox m_sandbox;
    ScopedEnv m_home;
    ScopedEnv m_configHome;
    NamesConfig m_names{"Pub", "Quest"};
    DesktopPlatform m_platform;
    std::unique_ptr<Zerova_Impl> m_pEngine;
    zR_FileManager m_files;
};

TEST_F(DesktopServicesTest, CopiesIntoDocumentsAndOverwritesTheCopy)
{
    WriteHostFile(m_sandbox.Assets() / "extras" / "pic.jpg", "one");
    // Backslashes are taken as separators, and only the file name is kept: "extras" does not show
    // up below the game's folder.
    EXPECT_EQ(m_pEngine->CopyFileToMyDocs("assets\\extras\\pic.jpg"), Documents() + "/Quest/pic.jpg");
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/pic.jpg"), "one");
    WriteHostFile(m_sandbox.Assets() / "extras" / "pic.jpg", "two");
    EXPECT_EQ(m_pEngine->CopyFileToMyDocs("assets/extras/pic.jpg"), Documents() + "/Quest/pic.jpg");
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/pic.jpg"), "two");
}

TEST_F(DesktopServicesTest, DocumentsFolderComesFromUserDirs)
{
    // Lies in the folder that XDG_CONFIG_HOME was set to. The comment and the desktop entry have
    // to be skipped on the way to the documents entry.
    WriteHostFile(m_sandbox.Root() / "home" / ".config" / "user-dirs.dirs",
                  "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    WriteHostFile(m_sandbox.Assets() / "a.txt", "a");
    EXPECT_EQ(m_pEngine->CopyFileToMyDocs("assets/a.txt"),
              (m_sandbox.Root() / "home" / "Dokumente" / "Quest" / "a.txt").string());
    EXPECT_EQ(ReadHostFile(m_sandbox.Root() / "home" / "Dokumente" / "Quest" / "a.txt"), "a");
}

TEST(DocumentsFolderTest, UserDirsLines)
{
    // Leading blanks are allowed and a trailing slash is cut. A value that is just the home
    // folder, is relative or lacks quotes falls back to Documents below the home, here "/h".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "/h/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "/h/Docs"},
        {"  XDG_DOCUMENTS_DIR=\"/data/docs/\"", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"", "/h/Documents"},
        {"XDG_DOCUMENTS_DIR=\"relative\"", "/h/Documents"},
        {"XDG_DOCUMENTS_DIR=$HOME/NoQuotes", "/h/Documents"},
    };
    for (const auto& [text, folder] : cases)
        EXPECT_EQ(FindDocumentsFolder("/h", text), folder) << text;
}

TEST_F(DesktopServicesTest, PathsOutsideTheAssetsAreRefused)
{
    // A real file just outside the assets, so that a refusal can not be mistaken for a missing
    // file.
    WriteHostFile(m_sandbox.Install() / "secret.txt", "s");
    LogCapture log;
    // Climbs out by "..", absolute and drive paths, a file beside the assets, the assets folder
    // itself with and without a slash, and an empty path.
    for (const char* path : {"assets/../secret.txt", "..\\secret.txt", "/etc/passwd", "c:/x.txt", "secret.txt",
                             "assets", "assets/", ""}) {
        EXPECT_EQ(m_pEngine->CopyFileToMyDocs(path), "") << path;
        m_pEngine->SetWallpaper(path);
        m_pEngine->SetScreensaver(path);
    }
    // A refused path must not even create the target folder.
    EXPECT_FALSE(fs::exists(Documents()));
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(log.Contains("Error: CopyFileToMyDocs: refused path assets/../secret.txt: only files below the "
                             "assets folder are copied."));
}

TEST_F(DesktopServicesTest, NoGameNameCopiesNothing)
{
    NamesConfig noGame{"Pub", ""};
    // Destroys the first engine before the second is built; a plain assignment would have both
    // alive for a moment.
    m_pEngine.reset();
    zR_EngineSeams seams;
    seams.pConfig = &noGame;
    m_pEngine = std::make_unique<Zerova_Impl>(m_platform, seams);
    WriteHostFile(m_sandbox.Assets() / "a.txt", "a");
    WriteHostFile(m_sandbox.Assets() / "saver" / "fish.scr", "v1");
    // With the program available, an empty run list can only come from the missing game name.
    m_platform.m_desktop.AddProgram("gsettings");
    // The engine falls back to its default game name only when the key is
    // absent: an empty value stays empty.
    ASSERT_EQ(m_pEngine->GetGameName(), "");
    EXPECT_EQ(m_pEngine->CopyFileToMyDocs("assets/a.txt"), "");
    m_pEngine->SetWallpaper("assets/a.txt");
    m_pEngine->SetScreensaver("assets/saver/fish.scr");
    EXPECT_FALSE(fs::exists(Documents()));
    EXPECT_TRUE(Runs().empty());
}

TEST_F(DesktopServicesTest, LinksOutOfTheAssetsAreRefused)
{
    WriteHostFile(m_sandbox.Root() / "outside" / "passwd", "secret");
    // Both paths look as if they lie below the assets, so only resolving the links shows that they
    // lead out.
    fs::create_directory_symlink(m_sandbox.Root() / "outside", m_sandbox.Assets() / "link_dir");
    fs::create_symlink(m_sandbox.Root() / "outside" / "passwd", m_sandbox.Assets() / "link_file");
    WriteHostFile(m_sandbox.Assets() / "extras" / "pic.jpg", "pic");
    fs::create_symlink(m_sandbox.Assets() / "extras" / "pic.jpg", m_sandbox.Assets() / "alias.jpg");
    // Makes the wallpaper call depend on the path check alone and not on a missing program.
    m_platform.m_desktop.AddProgram("gsettings");

    LogCapture log;
    for (const char* path : {"assets/link_dir/passwd", "assets/link_file"}) {
        EXPECT_EQ(m_pEngine->CopyFileToMyDocs(path), "") << path;
        EXPECT_TRUE(log.Contains(std::string("Error: CopyFileToMyDocs: refused path ") + path +
                                 ": it leads out of the assets folder."))
            << path;
        m_pEngine->SetWallpaper(path);
    }
    EXPECT_FALSE(fs::exists(Documents() + "/Quest/passwd"));
    // symlink_status looks at the entry itself, so a link that had been copied as a link would be
    // found as well.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Documents() + "/Quest/link_file")));
    EXPECT_TRUE(Runs().empty());

    // A link that stays inside the assets is copied as the file it names.
    EXPECT_EQ(m_pEngine->CopyFileToMyDocs("assets/alias.jpg"), Documents() + "/Quest/alias.jpg");
    // The copy has to be a file of its own and not a link back into the assets.
    EXPECT_FALSE(fs::is_symlink(Documents() + "/Quest/alias.jpg"));
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/alias.jpg"), "pic");
}

TEST_F(DesktopServicesTest, AFolderIsCopiedWithoutItsLinks)
{
    WriteHostFile(m_sandbox.Root() / "outside" / "passwd", "secret");
    // Stands for a file that a copy writing through the marker link would change.
    WriteHostFile(m_sandbox.Root() / "outside" / "victim", "keep");
    WriteHostFile(m_sandbox.Assets() / "saver" / "fish.scr", "v1");
    WriteHostFile(m_sandbox.Assets() / "saver" / "sub" / "fish.dat", "data");
    fs::create_directory_symlink(m_sandbox.Root() / "outside", m_sandbox.Assets() / "saver" / "outside_dir");
    fs::create_symlink(m_sandbox.Root() / "outside" / "passwd", m_sandbox.Assets() / "saver" / "secret");
    // Stays inside the folder, yet it is left out too: a folder copy skips links, unlike the copy
    // of a single file.
    fs::create_symlink("fish.scr", m_sandbox.Assets() / "saver" / "alias.scr");
    // A marker of that name that points out would have the copy write there.
    fs::create_symlink(m_sandbox.Root() / "outside" / "victim", m_sandbox.Assets() / "saver" / g_szDesktopCopyMarker);

    m_pEngine->SetScreensaver("assets/saver/fish.scr");
    const std::string copy = Documents() + "/Quest/saver";
    EXPECT_EQ(ReadHostFile(copy + "/fish.scr"), "v1");
    EXPECT_EQ(ReadHostFile(copy + "/sub/fish.dat"), "data");
    for (const char* link : {"outside_dir", "secret", "alias.scr"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/" + link))) << link;
    // The marker is made anew as a regular file; the link of the same name was not carried over.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy + "/" + g_szDesktopCopyMarker)));
    EXPECT_EQ(ReadHostFile(m_sandbox.Root() / "outside" / "victim"), "keep");
    // The marker made the folder the game's: a second install replaces it.
    WriteHostFile(m_sandbox.Assets() / "saver" / "fish.scr", "v2");
    // Works only because the marker is there: a folder without it counts as the player's.
    m_pEngine->SetScreensaver("assets/saver/fish.scr");
    EXPECT_EQ(ReadHostFile(copy + "/fish.scr"), "v2");
}

TEST_F(DesktopServicesTest, TheScreensaverFolderIsCopiedAndNothingIsRun)
{
    WriteHostFile(m_sandbox.Assets() / "saver" / "fish.scr", "v1");
    WriteHostFile(m_sandbox.Assets() / "saver" / "fish.dat", "data");
    LogCapture log;
    m_pEngine->SetScreensaver("assets\\saver\\fish.scr");
    // The whole folder around the named file is copied, so fish.dat comes along though only
    // fish.scr was asked for.
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/saver/fish.scr"), "v1");
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/saver/fish.dat"), "data");
    EXPECT_TRUE(log.Contains("Warning: SetScreensaver: screensavers can not be installed on this desktop; fish.scr "
                             "is copied to " +
                             Documents() + "/Quest/saver and nothing is run."));
    // A second install replaces the folder the game made.
    fs::remove(m_sandbox.Assets() / "saver" / "fish.dat");
    WriteHostFile(m_sandbox.Assets() / "saver" / "fish.scr", "v2");
    m_pEngine->SetScreensaver("assets/saver/fish.scr");
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/saver/fish.scr"), "v2");
    EXPECT_FALSE(fs::exists(Documents() + "/Quest/saver/fish.dat"));
    EXPECT_TRUE(Runs().empty());
}

TEST_F(DesktopServicesTest, AFolderThePlayerMadeIsNeverReplaced)
{
    // The target folder exists but has no marker, so the install must leave it alone and add
    // nothing to it.
    WriteHostFile(Documents() + "/Quest/saver/mine.txt", "player's own");
    WriteHostFile(m_sandbox.Assets() / "saver" / "fish.scr", "v1");
    m_pEngine->SetScreensaver("assets/saver/fish.scr");
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/saver/mine.txt"), "player's own");
    EXPECT_FALSE(fs::exists(Documents() + "/Quest/saver/fish.scr"));
}

TEST_F(DesktopServicesTest, TheWallpaperIsSetThroughGsettingsWithArguments)
{
    WriteHostFile(m_sandbox.Assets() / "walls" / "my pic.jpg", "jpg");
    // A file that does not exist starts no program.
    m_pEngine->SetWallpaper("assets/walls/missing.jpg");
    EXPECT_TRUE(Runs().empty());

    LogCapture log;
    // No program is registered yet, so the picture is copied and a warning names the copy.
    m_pEngine->SetWallpaper("assets/walls/my pic.jpg");
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(log.Contains("Warning: SetWallpaper: this desktop has no gsettings; " + Documents() +
                             "/Quest/my pic.jpg is not set as the wallpaper."));

    m_platform.m_desktop.AddProgram("gsettings");
    m_pEngine->SetWallpaper("assets/walls/my pic.jpg");
    const std::string uri = FileUri(Documents() + "/Quest/my pic.jpg");
    // The space in the file name has to be encoded, since the setting takes an address and not a
    // path.
    EXPECT_NE(uri.find("my%20pic.jpg"), std::string::npos);
    // One run for the normal picture and one for the dark style.
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[0].vArgs,
              (std::vector<std::string>{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri}));
    EXPECT_EQ(Runs()[1].vArgs[3], "picture-uri-dark");
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/my pic.jpg"), "jpg");
}

TEST_F(DesktopServicesTest, AFailedCopyAnswersNoPathAndSetsNoWallpaper)
{
    // The copy's target is a folder, so the copy is refused.
    WriteHostFile(m_sandbox.Assets() / "walls" / "pic.jpg", "jpg");
    // Writing a file below "pic.jpg" makes that name a folder, which blocks the copy's target.
    WriteHostFile(Documents() + "/Quest/pic.jpg/mine.txt", "player's own");
    m_platform.m_desktop.AddProgram("gsettings");
    LogCapture log;
    EXPECT_EQ(m_pEngine->CopyFileToMyDocs("assets/walls/pic.jpg"), "");
    m_pEngine->SetWallpaper("assets/walls/pic.jpg");
    EXPECT_TRUE(Runs().empty());
    const std::string line = "Warning: CopyFileToMyDocs: " + Documents() + "/Quest/pic.jpg is a folder and is left as it is.";
    // The same line twice, one from each call, and nothing else: the wallpaper call makes the same
    // copy and stops when it fails.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{line, line}));
    EXPECT_EQ(ReadHostFile(Documents() + "/Quest/pic.jpg/mine.txt"), "player's own");
}

TEST_F(DesktopServicesTest, OnlyWebPagesAreOpened)
{
    m_platform.m_desktop.AddProgram("xdg-open");
    LogCapture log;
    // Other schemes, an address with no host, one starting with a dash that a program could take
    // for an option, a plain path, and one with a line break.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "http://", "ftp://x", "-http://x",
                            "assets/readme.txt", "https://a.example/\nrm"})
        m_pEngine->OpenBrowser(url);
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(log.Contains("Error: OpenBrowser: refused file:///etc/passwd: only http and https addresses are "
                             "opened."));
    // The scheme is matched without regard to case and kept as written. The space and the
    // semicolon are encoded, while "$", "(" and ")" pass unchanged, which does no harm as the
    // address is one argument and no shell reads it.
    m_pEngine->OpenBrowser("HTTPS://Example.org/a b;$(x)");
    ASSERT_EQ(Runs().size(), 1u);
    EXPECT_EQ(Runs()[0].vArgs, (std::vector<std::string>{"xdg-open", "HTTPS://Example.org/a%20b%3B$(x)"}));
    // The game does not wait for the browser to end.
    EXPECT_FALSE(Runs()[0].bWait);
}

TEST_F(DesktopServicesTest, WebAddressesAreEncodedAndBounded)
{
    // Characters with a meaning in an address stay, including the brackets of an IPv6 host. An
    // existing "%25" is not encoded twice, but a percent sign without two hex digits after it
    // becomes "%25", so "50%/" gives "50%25/". Bytes beyond ASCII are encoded one by one, which
    // makes the invisible text-direction mark visible.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://a.example/p?q=1&r=a+b#top", "https://a.example/p?q=1&r=a+b#top"},
        {"http://a.example/it's \"x\"", "http://a.example/it%27s%20%22x%22"},
        {"https://a.example/a;b<c>{d}|e^`f\\", "https://a.example/a%3Bb%3Cc%3E%7Bd%7D%7Ce%5E%60f%5C"},
        {"https://a.example/\xE2\x80\xAEtxt.exe", "https://a.example/%E2%80%AEtxt.exe"},
        {"https://a.example/100%25/50%/%zz", "https://a.example/100%25/50%25/%25zz"},
        {"https://[::1]:8080/~u/_x-y.z", "https://[::1]:8080/~u/_x-y.z"},
    };
    m_platform.m_desktop.AddProgram("xdg-open");
    for (const auto& [url, encoded] : cases) {
        EXPECT_EQ(EncodeWebAddress(url), encoded) << url;
        m_pEngine->OpenBrowser(url);
        ASSERT_FALSE(Runs().empty()) << url;
        EXPECT_EQ(Runs().back().vArgs, (std::vector<std::string>{"xdg-open", encoded})) << url;
    }

    const std::string prefix = "https://a.example/";
    // Exactly at the limit: the prefix has 18 bytes, so 8174 letters fill it up to 8192.
    const std::string longest = prefix + std::string(kMaxWebAddressBytes - prefix.size(), 'a');
    const size_t nRuns = Runs().size();
    m_pEngine->OpenBrowser(longest);
    ASSERT_EQ(Runs().size(), nRuns + 1);
    EXPECT_EQ(Runs().back().vArgs[1], longest);

    LogCapture log;
    m_pEngine->OpenBrowser(longest + "a");
    // Short enough as given, too long once its spaces are encoded.
    m_pEngine->OpenBrowser(prefix + std::string(3000, ' '));
    EXPECT_EQ(Runs().size(), nRuns + 1);
    // The first address is one byte over the limit. In the second each space grows to three bytes,
    // 18 + 3000 * 3 = 9018, so the limit is applied to the encoded length.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error: OpenBrowser: refused an address of 8193 bytes: at most 8192 are opened.",
                               "Error: OpenBrowser: refused an address of 9018 bytes: at most 8192 are opened."}));
}

TEST_F(DesktopServicesTest, ModesAndOrientation)
{
    // Before any mode is fed in, the answers are zero.
    EXPECT_EQ(m_pEngine->GetDesktopMode().width, 0.0f);
    EXPECT_EQ(m_pEngine->GetMaxScreenMode().width, 0.0f);
    // Two modes share the greatest width. The first of them wins, so the height is 1080 although
    // 1200 comes later.
    m_platform.m_desktop.SetScreenModes({{1280, 1024, 0}, {1920, 1080, 0}, {1920, 1200, 0}, {1600, 900, 0}});
    const zR_ScreenMode widest = m_pEngine->GetMaxScreenMode();
    EXPECT_EQ(widest.width, 1920.0f);
    EXPECT_EQ(widest.height, 1080.0f);
    // Only turn 1 counts as portrait. Each mode below is 1080 by 1920, so the answer comes from
    // the turn and not from the shape.
    const std::vector<std::pair<int, std::string>> turns = {
        {0, "landscape"}, {1, "portrait"}, {2, "landscape"}, {3, "landscape"}};
    for (const auto& [turn, text] : turns) {
        m_platform.m_desktop.SetDesktopMode({1080, 1920, turn});
        EXPECT_EQ(m_pEngine->GetInterfaceOrientation(), text) << turn;
        EXPECT_EQ(m_pEngine->GetDesktopMode().orientation, static_cast<float>(turn));
    }
    EXPECT_EQ(m_pEngine->GetInterfaceParadigm(), "large");
}

// Uses the real desktop, so programs are started here and leave files behind.
TEST(PosixDesktopTest, RunsProgramsWithArgumentsAndNoShell)
{
    zR_PosixDesktop desktop;
    EXPECT_TRUE(desktop.HasProgram("sh"));
    EXPECT_FALSE(desktop.HasProgram("no-such-program-zerova"));
    // A name with a slash in it is not a program name, even if a file stands there.
    EXPECT_FALSE(desktop.HasProgram("../bin/sh"));
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/zerova_spawn_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // The argument reaches the program as one word: ";" and "$(...)" run nothing.
    EXPECT_TRUE(desktop.RunProgram({"touch", folder + "/a;touch b$(touch c)"}, true));
    EXPECT_TRUE(fs::exists(folder + "/a;touch b$(touch c)"));
    // A shell would have made these in the working folder, which is where the relative names look.
    EXPECT_FALSE(fs::exists("b"));
    EXPECT_FALSE(fs::exists("c"));
    // When waiting, the program's failing exit status turns into false.
    EXPECT_FALSE(desktop.RunProgram({"false"}, true));
    // A program that can not be found is reported even without waiting.
    EXPECT_FALSE(desktop.RunProgram({"no-such-program-zerova"}, false));
    EXPECT_TRUE(desktop.RunProgram({"true"}, false));
    fs::remove_all(folder);
}

TEST(PosixDesktopTest, TheWorkingFolderIsNeverSearched)
{
    Sandbox sandbox;
    const fs::path probe = sandbox.Install() / "zerova_probe";
    // An executable in the working folder that leaves the file "ran" if it is ever started.
    WriteHostFile(probe, "#!/bin/sh\ntouch ran\n");
    fs::permissions(probe, fs::perms::owner_all);
    // The empty entry between the colons means the working folder by POSIX custom, and
    // "zerova_rel" is a relative one. The former PATH is read before the variable is replaced, so
    // that sh can still be found.
    ScopedEnv path("PATH", "/no-such-folder::zerova_rel:" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/bin"));
    EXPECT_EQ(FindProgram("zerova_probe", "/x::/bin"), "");
    EXPECT_EQ(FindProgram("zerova_probe", "."), "");
    // The empty entry is passed over and the search goes on to /bin.
    EXPECT_EQ(FindProgram("sh", "/x::/bin"), "/bin/sh");
    EXPECT_EQ(FindProgram("bin/sh", "/"), "");

    zR_PosixDesktop desktop;
    EXPECT_FALSE(desktop.HasProgram("zerova_probe"));
    EXPECT_FALSE(desktop.RunProgram({"zerova_probe"}, true));
    EXPECT_FALSE(fs::exists(sandbox.Install() / "ran"));
    // Shows that programs do run with this PATH and in this working folder, so the missing "ran"
    // above has a meaning.
    EXPECT_TRUE(desktop.RunProgram({"sh", "-c", "touch ran_sh"}, true));
    EXPECT_TRUE(fs::exists(sandbox.Install() / "ran_sh"));
}

TEST(PosixDesktopTest, AnEmptyFileIsNeverMadeThroughALink)
{
    Sandbox sandbox;
    const fs::path root = sandbox.Root();
    WriteHostFile(root / "victim", "keep");
    // Has content, so that emptying an existing file would be noticed.
    WriteHostFile(root / "kept", "mine");
    fs::create_symlink(root / "victim", root / "link");
    fs::create_symlink(root / "nowhere", root / "dangling");
    fs::create_directory(root / "folder");

    zR_PosixDesktop desktop;
    EXPECT_TRUE(desktop.MakeEmptyFile((root / "new").string()));
    EXPECT_EQ(ReadHostFile(root / "new"), "");
    // An existing regular file counts as success and keeps its content.
    EXPECT_TRUE(desktop.MakeEmptyFile((root / "kept").string()));
    EXPECT_EQ(ReadHostFile(root / "kept"), "mine");
    // Following the first link would reach the victim, and following the second would create
    // "nowhere"; the checks below rule out both.
    for (const char* name : {"link", "dangling", "folder"})
        EXPECT_FALSE(desktop.MakeEmptyFile((root / name).string())) << name;
    EXPECT_EQ(ReadHostFile(root / "victim"), "keep");
    EXPECT_FALSE(fs::exists(root / "nowhere"));

    // Resolving does follow links. The expected path is made canonical too, as the temporary root
    // may itself lie behind a link.
    EXPECT_EQ(desktop.ResolvePath((root / "link").string()), fs::canonical(root / "victim").string());
    // A link to nothing has no real path and gives an empty text.
    EXPECT_EQ(desktop.ResolvePath((root / "dangling").string()), "");
}

} // namespace
