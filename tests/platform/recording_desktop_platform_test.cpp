// The unattended run's platform: the real platform's display modes, and a
// desktop that reports programs instead of starting them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/desktop_services.h"
#include "platform/null/null_platform.h"
#include "platform/recording/recording_desktop_platform.h"
#include "support/file_support.h"

namespace {

// A real platform stand-in whose desktop has display modes and no programs.
class ModesPlatform : public zR_NullPlatform {
public:
    ModesPlatform()
    {
        m_desktop.SetDesktopMode({1920, 1080, 0});
        m_desktop.SetScreenModes({{1920, 1080, 0}, {1280, 720, 0}});
    }
    zR_Desktop& GetDesktop() override { return m_desktop; }

    zR_RecordingDesktop m_desktop;
};

TEST(RecordingDesktopPlatformTest, KeepsTheDisplayModesAndStartsNoProgram)
{
    auto pInner = std::make_unique<ModesPlatform>();
    ModesPlatform* pModes = pInner.get();
    zR_RecordingDesktopPlatform platform(std::move(pInner));

    zR_Desktop& desktop = platform.GetDesktop();
    EXPECT_NE(&desktop, &pModes->GetDesktop());
    EXPECT_EQ(desktop.GetDesktopMode().nWidth, 1920);
    EXPECT_EQ(desktop.GetDesktopMode().nHeight, 1080);
    EXPECT_EQ(desktop.GetScreenModes().size(), 2u);

    file_test::StderrCapture capture;
    OpenWebPage(desktop, "https://example.org/guide");
    const std::string sReport = capture.Text();
    EXPECT_NE(sReport.find("Desktop request not run: xdg-open https://example.org/guide"), std::string::npos)
        << sReport;
    const auto& vRuns = static_cast<zR_RecordingDesktop&>(desktop).GetRuns();
    ASSERT_EQ(vRuns.size(), 1u);
    EXPECT_EQ(vRuns[0].vArgs, (std::vector<std::string>{"xdg-open", "https://example.org/guide"}));
    // Nothing reached the real platform's desktop.
    EXPECT_TRUE(pModes->m_desktop.GetRuns().empty());
}

} // namespace
