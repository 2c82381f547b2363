// A script that ends the process with os.exit: exit() runs the statics'
// destructors while the whole engine is live, so the run goes on in a child
// process and must end with the script's status, not a sanitizer's (which
// exits with 1, so no case here expects 1).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/bootstrap/game_main.h"
#include "platform/instance_lock.h"
#include "support/file_support.h"
#include "support/game_app_support.h"

namespace {

namespace fs = std::filesystem;

struct ExitCase {
    const char* szName;
    const char* szCall;
    int nStatus;
};

class ScriptExitTest : public ::testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override
    {
        m_sandbox.DropEngine();
        game_app_test::ResetProcessState();
        fs::create_directories(m_sandbox.Root() / "runtime");
        setenv("XDG_RUNTIME_DIR", (m_sandbox.Root() / "runtime").c_str(), 1);
        file_test::WriteHostFile(m_sandbox.Assets() / "config.json", game_app_test::kDefaultConfig);
        game_app_test::WriteStandardModules(m_sandbox);
        // The exit comes from a timer's trigger: from inside the scene's update.
        game_app_test::WriteModule(m_sandbox, "assets/levels/first", "first",
                                   std::string("<timer _name=\"first_timer\" time=\"0.05\" playing=\"0\" endtrig=\"") +
                                       GetParam().szCall + "\"/>",
                                   "function public.Start() zr.obj.Attach('first_timer', 'za_level_internal') "
                                   "zr.obj.Set('first_timer', {playing = true}) end\n");
    }

    file_test::Sandbox m_sandbox;
    game_app_test::GamePlatform m_platform;
};

void RunTheGame(zR_Platform& platform)
{
    zR_InstanceLock lock;
    RunGame(platform, lock);
    // Reached only when the script's exit did not end the process.
    std::_Exit(99);
}

TEST_P(ScriptExitTest, TheProcessEndsWithTheScriptsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunTheGame(m_platform), ::testing::ExitedWithCode(GetParam().nStatus), "");
}

INSTANTIATE_TEST_SUITE_P(EveryForm, ScriptExitTest,
                         ::testing::Values(ExitCase{"Status", "os.exit(3)", 3},
                                           ExitCase{"ClosingTheState", "os.exit(4, true)", 4},
                                           ExitCase{"Success", "os.exit(true)", 0}),
                         [](const ::testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.szName);
                         });

} // namespace
