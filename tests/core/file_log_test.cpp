/*
 * Checks where a log line ends up: in the save folder's log file, on stderr, or in a test sink
 * that takes the place of both. SetLogFileReady switches between the early state, in which
 * LogPrintf echoes its lines to stderr, and the ready state, in which it echoes only problem
 * lines. The tests read the log back from disk and compare it with what StderrCapture caught, so a
 * line that is lost, doubled or sent to the wrong place fails.
 */
#include <gtest/gtest.h>

#include "core/files/file_manager.h"
#include "core/log.h"
#include "support/file_support.h"
#include "support/log_support.h"

using namespace file_test;

namespace {

class FileLogTest : public ::testing::Test {
protected:
    void SetUp() override { m_files.Init(); }
    // The ready flag is not part of the fixture, so without this a later test would start in the
    // ready state.
    void TearDown() override { SetLogFileReady(false); }
    fs::path LogFile() const { return m_sandbox.SaveFolder() / "logfile.txt"; }

    // Declared before the manager, so the sandbox is built first and torn down last.
    Sandbox m_sandbox;
    zR_FileManager m_files;
};

TEST_F(FileLogTest, LinesAreAppendedToTheSaveFolderLogAndProblemsAlsoToStderr)
{
    SetLogFileReady(true);
    StderrCapture err;
    LogPrintf("Error: first %d", 1);
    LogPrintf("plain line");
    LogPrintf("Warning: second");
    // This line and the next pin down the prefix match: "Errors:" and an indented "Warning:" are
    // plain, while "Error." and "Error while" further down count as problems.
    LogPrintf("Errors: not a prefix");
    LogPrintf(" Warning: indented");
    LogPrintf("Error. older form");
    LogPrintf("Error while saving");
    EXPECT_EQ(ReadHostFile(LogFile()), "Error: first 1\nplain line\nWarning: second\nErrors: not a prefix\n"
                                       " Warning: indented\nError. older form\nError while saving\n");
    EXPECT_EQ(err.Text(), "Error: first 1\nWarning: second\nError. older form\nError while saving\n");
}

TEST_F(FileLogTest, UntilTheLogIsReadyLinesAlsoGoToStderr)
{
    StderrCapture err;
    LogPrintf("early line");
    EXPECT_EQ(ReadHostFile(LogFile()), "early line\n");
    EXPECT_EQ(err.Text(), "early line\n");
}

TEST_F(FileLogTest, WithoutEngineOrNamesOnlyStderrGetsTheLine)
{
    SetLogFileReady(true);
    // Taken before the engine is dropped and remade under other names, so the last check looks at
    // the first engine's folder.
    const fs::path logFile = LogFile();
    StderrCapture err;
    m_sandbox.DropEngine();
    LogPrintf("before the engine");
    m_sandbox.MakeEngine("Pub", "");
    LogPrintf("no game name");
    EXPECT_EQ(err.Text(), "before the engine\nno game name\n");
    EXPECT_FALSE(fs::exists(logFile));
}

TEST_F(FileLogTest, AFailingLogFileIsNotReportedThroughItself)
{
    SetLogFileReady(true);
    // A folder where the log file belongs makes every attempt to open it fail. Stderr must then
    // hold the one line and no second one about the failure.
    fs::create_directories(LogFile());
    StderrCapture err;
    LogPrintf("Error: cannot be filed");
    EXPECT_EQ(err.Text(), "Error: cannot be filed\n");
}

// What is read before the run's file starts is kept, and written into the
// run's file later without showing it on stderr a second time.
TEST_F(FileLogTest, KeptLinesGoToTheRunsFileAlone)
{
    StderrCapture err;
    std::vector<std::string> vKept;
    {
        const zR_LogKeeper keeper;
        LogPrintf("Error: early %d", 1);
        LogPrintf("early plain");
        // Copied out while the keeper still lives, so the lines can be used after its scope ends.
        vKept = keeper.GetLines();
    }
    LogPrintf("not kept");
    EXPECT_EQ(vKept, (std::vector<std::string>{"Error: early 1", "early plain"}));

    // The engine's Init starts the run's file.
    fs::remove(LogFile());
    SetLogFileReady(true);
    LogKeptLines(vKept);
    LogPrintf("Error: later");
    // The earlier file was removed above, so "not kept" is missing here although stderr still has
    // it.
    EXPECT_EQ(ReadHostFile(LogFile()), "Error: early 1\nearly plain\nError: later\n");
    EXPECT_EQ(err.Text(), "Error: early 1\nearly plain\nnot kept\nError: later\n");
}

// A detail whose summary another line shows in the terminal goes to the file
// alone, before the file is ready too, and comes back with the kept lines.
TEST_F(FileLogTest, FileOnlyLinesNeverReachStderr)
{
    StderrCapture err;
    std::vector<std::string> vKept;
    {
        const zR_LogKeeper keeper;
        LogFilePrintf("Error. early detail %d", 1);
        LogPrintf("Error: early summary");
        vKept = keeper.GetLines();
    }
    // The keeper also holds the line that stderr never showed, in the order in which both were
    // logged.
    EXPECT_EQ(vKept, (std::vector<std::string>{"Error. early detail 1", "Error: early summary"}));
    fs::remove(LogFile());
    SetLogFileReady(true);
    LogKeptLines(vKept);
    LogFilePrintf("Warning: later detail");
    LogPrintf("Warning: later summary");
    EXPECT_EQ(ReadHostFile(LogFile()),
              "Error. early detail 1\nError: early summary\nWarning: later detail\nWarning: later summary\n");
    EXPECT_EQ(err.Text(), "Error: early summary\nWarning: later summary\n");
}

TEST_F(FileLogTest, ATestSinkReplacesFileAndStderr)
{
    StderrCapture err;
    {
        // The log is still in its early state, where stderr would normally get the line, so its
        // silence is the sink's doing.
        LogCapture log;
        LogPrintf("captured");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"captured"});
    }
    EXPECT_EQ(err.Text(), "");
    EXPECT_FALSE(fs::exists(LogFile()));
}

} // namespace
