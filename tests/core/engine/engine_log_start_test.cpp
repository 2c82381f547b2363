// The run's log file starts at the engine's Init: the previous run's file is
// deleted, and from then on lines go to the file alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/files/file_manager.h"
#include "core/log.h"
#include "support/engine_support.h"
#include "support/file_support.h"

namespace {

using namespace file_test;

class EngineLogStartTest : public ::testing::Test {
protected:
    EngineLogStartTest() : m_logFile(m_sandbox.SaveFolder() / "logfile.txt"), m_config("Pub", "Game")
    {
        // The engine under test names the save folder from here on.
        m_sandbox.DropEngine();
        m_seams.pConfig = &m_config;
    }
    ~EngineLogStartTest() override { SetLogFileReady(false); }

    Sandbox m_sandbox;
    fs::path m_logFile;
    NamesConfig m_config;
    zR_EngineSeams m_seams;
    engine_fakes::FakePlatform m_platform;
};

TEST_F(EngineLogStartTest, InitDeletesThePreviousRunAndLaterLinesGoOnlyToTheFile)
{
    zR_FileManager files;
    files.Init();
    WriteHostFile(m_logFile, "Error: from the last run\n");
    Zerova_Impl engine(m_platform, m_seams);
    StderrCapture err;
    LogPrintf("made before Init");
    EXPECT_EQ(ReadHostFile(m_logFile), "Error: from the last run\nmade before Init\n");

    ASSERT_TRUE(engine.Init(nullptr));
    EXPECT_FALSE(fs::exists(m_logFile)) << "the file holds only this run from Init on";
    LogPrintf("after Init %d", 1);
    LogPrintf("Warning: after Init %d", 2);
    EXPECT_EQ(ReadHostFile(m_logFile), "after Init 1\nWarning: after Init 2\n");
    EXPECT_EQ(err.Text(), "made before Init\nWarning: after Init 2\n")
        << "after the lines that the deletion took, only warnings and errors are copied to stderr";
}

TEST_F(EngineLogStartTest, WithoutAFileManagerAtInitLinesStillReachStderr)
{
    Zerova_Impl engine(m_platform, m_seams);
    ASSERT_TRUE(engine.Init(nullptr));
    zR_FileManager files;
    files.Init();
    StderrCapture err;
    LogPrintf("no fresh file yet");
    EXPECT_EQ(err.Text(), "no fresh file yet\n");
    EXPECT_EQ(ReadHostFile(m_logFile), "no fresh file yet\n");
}

TEST_F(EngineLogStartTest, AfterTheEngineGoesLinesReachStderrAgain)
{
    zR_FileManager files;
    files.Init();
    {
        Zerova_Impl engine(m_platform, m_seams);
        ASSERT_TRUE(engine.Init(nullptr));
    }
    // A later engine that never ran Init writes the file, but its lines are not safe there yet.
    m_sandbox.MakeEngine("Pub", "Game");
    StderrCapture err;
    LogPrintf("between engines");
    EXPECT_EQ(err.Text(), "between engines\n");
    EXPECT_EQ(ReadHostFile(m_logFile), "between engines\n");
}

} // namespace
