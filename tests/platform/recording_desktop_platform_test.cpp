// The unattended run's platform: the real platform's display modes, and a
// desktop that reports programs instead of starting them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/desktop_services.h"
#include "platform/null/null_platform.h"
#include "platform/recording/recording_desktop_platform.h"
#include "support/file_support.h"

namespace fs = std::filesystem;

namespace {

// A real platform stand-in whose desktop has display modes and no programs.
class ModesPlatform : public zR_NullPlatform {
public:
    // The inner desktop gets modes of its own, so a test can tell whether the outer platform
    // passes them on.
    ModesPlatform()
    {
        m_desktop.SetDesktopMode({1920, 1080, 0});
        m_desktop.SetScreenModes({{1920, 1080, 0}, {1280, 720, 0}});
    }
    zR_Desktop& GetDesktop() override { return m_desktop; }

    // Public, so that a test can look at its runs after the platform has been moved into another
    // one.
    zR_RecordingDesktop m_desktop;
};

TEST(RecordingDesktopPlatformTest, KeepsTheDisplayModesAndStartsNoProgram)
{
    auto pInner = std::make_unique<ModesPlatform>();
    // Taken before the move, which leaves pInner null. It may be used only while the outer
    // platform keeps the object alive.
    ModesPlatform* pModes = pInner.get();
    zR_RecordingDesktopPlatform platform(std::move(pInner));

    zR_Desktop& desktop = platform.GetDesktop();
    // The desktop handed out is a different object, yet it answers with the inner desktop's modes.
    EXPECT_NE(&desktop, &pModes->GetDesktop());
    EXPECT_EQ(desktop.GetDesktopMode().nWidth, 1920);
    EXPECT_EQ(desktop.GetDesktopMode().nHeight, 1080);
    EXPECT_EQ(desktop.GetScreenModes().size(), 2u);

    // The report goes to stderr, so the capture has to start before the request.
    file_test::StderrCapture capture;
    OpenWebPage(desktop, "https://example.org/guide");
    const std::string sReport = capture.Text();
    EXPECT_NE(sReport.find("Desktop request not run: xdg-open https://example.org/guide"), std::string::npos)
        << sReport;
    // The cast is unchecked: it holds only as long as the platform hands out a
    // zR_RecordingDesktop.
    const auto& vRuns = static_cast<zR_RecordingDesktop&>(desktop).GetRuns();
    ASSERT_EQ(vRuns.size(), 1u);
    EXPECT_EQ(vRuns[0].vArgs, (std::vector<std::string>{"xdg-open", "https://example.org/guide"}));
    // Nothing reached the real platform's desktop.
    EXPECT_TRUE(pModes->m_desktop.GetRuns().empty());
}

TEST(RecordingDesktopPlatformTest, ReportsCopiesIntoThePlayersFoldersWithoutMakingThem)
{
    file_test::Sandbox sandbox;
    // Below the sandbox, so a folder made by mistake would not land in the real home.
    const fs::path target = sandbox.Root() / "home" / "Documents" / "Game";
    zR_RecordingDesktopPlatform platform(std::make_unique<zR_NullPlatform>());
    zR_Desktop& desktop = platform.GetDesktop();

    file_test::StderrCapture capture;
    // Each request answers true though nothing is done, so a caller carries on as if it had
    // worked.
    EXPECT_TRUE(desktop.MakeFolders(target.string()));
    EXPECT_TRUE(desktop.CopyPath("assets/background.png", (target / "background.png").string()));
    EXPECT_TRUE(desktop.MakeEmptyFile((target / ".mark").string()));
    EXPECT_TRUE(desktop.RemovePath(target.string()));
    const std::string sReport = capture.Text();
    // Compared whole, which fixes the order of the reports and allows no other output on stderr.
    EXPECT_EQ(sReport, "Desktop request not run: make " + target.string() + "\n" +
                           "Desktop request not run: copy assets/background.png to " +
                           (target / "background.png").string() + "\n" +
                           "Desktop request not run: make the file " + (target / ".mark").string() + "\n" +
                           "Desktop request not run: remove " + target.string() + "\n");
    // Looks at the parent, since the removal requested last could have taken away the target
    // itself but would have left the folders above it.
    EXPECT_FALSE(fs::exists(target.parent_path()));
}

TEST(RecordingDesktopPlatformTest, AnUnattendedRunLeavesThePlayersDesktopAloneUnlessTold)
{
    // A null pointer stands for a variable that is not set.
    struct Case {
        const char* szDesktop;
        const char* szAutoplay;
        bool bRecording;
    };
    // "recording" and "system" decide alone, whatever the autoplay value. With an unset, empty or
    // unknown desktop value, autoplay decides: "1" records, "0" or unset does not.
    const Case kCases[] = {
        {nullptr, nullptr, false},   {nullptr, "0", false},          {nullptr, "1", true},
        {"", "1", true},             {"recording", nullptr, true},   {"recording", "0", true},
        {"system", "1", false},      {"system", nullptr, false},     {"unknown", "1", true},
        {"unknown", nullptr, false},
    };
    for (const Case& c : kCases) {
        // The null checks in the message are needed because a null char pointer must not be
        // streamed.
        EXPECT_EQ(UsesRecordingDesktop(c.szDesktop, c.szAutoplay), c.bRecording)
            << "ZEROVA_DESKTOP=" << (c.szDesktop ? c.szDesktop : "(unset)")
            << " ZEROVA_AUTOPLAY=" << (c.szAutoplay ? c.szAutoplay : "(unset)");
    }
}

} // namespace
