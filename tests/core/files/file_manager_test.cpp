/*
 * Checks the file manager's reads and writes, the stored form of each mode and what is logged when
 * something fails. Write and Read in the fixture go through the manager, while ReadHostFile and
 * WriteHostFile go round it, to look at the bytes on disk or to plant damaged ones. Reads answer 0
 * for success, 1 for a file that is missing or empty and 2 for a header that does not fit its
 * payload. Further tests cover failed saves, the numbered copies of damaged files and which
 * folders may be written. Quiet mode stays on until it is switched off, so tests that use it reset
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/streams/byte_buffer.h"
#include "core/files/data_provider_archive.h"
#include "core/files/data_provider_save.h"
#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "support/log_support.h"
#include "support/player_rights_support.h"
#include "tools/fixtures/zip_writer.h"

using namespace file_test;

namespace {

// No archive is packed here, so after Init the manager serves loose files only.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_files.Init(); }

    // WriteFile gets a vector of its own, so the caller's text stays the same whatever happens to
    // the bytes on the way.
    bool Write(const std::string& path, const std::string& text, int nMode, bool bAppend = false)
    {
        std::vector<std::uint8_t> vBytes = Bytes(text);
        return m_files.WriteFile(path, vBytes, nMode, bAppend);
    }
    // The text is replaced after a failed read too, so look at the result code first.
    int Read(const std::string& path, std::string* text, int nMode)
    {
        std::vector<std::uint8_t> vBytes;
        const int nResult = m_files.ReadFile(path, vBytes, nMode);
        *text = Text(vBytes);
        return nResult;
    }

    Sandbox m_sandbox;
    zR_FileManager m_files;
};

TEST_F(FileManagerTest, ModeTwoStoresTheByteSumInFrontOfThePayload)
{
    // 97 + 98 + 99 is 294, written as 16 decimal digits with leading zeros.
    ASSERT_TRUE(Write("save/slot.json", "abc", zR_FileMode_Checked));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "slot.json"), "0000000000000294abc");

    std::string text;
    EXPECT_EQ(Read("save/slot.json", &text, zR_FileMode_Checked), 0);
    EXPECT_EQ(text, "abc");
    // A plain read returns the header as part of the data, so a file has to be read in the mode it
    // was written in.
    EXPECT_EQ(Read("save/slot.json", &text, zR_FileMode_Plain), 0);
    EXPECT_EQ(text, "0000000000000294abc");
}

// The raw content of a stored file and how a checked read must answer it. szPayload counts only
// where success is expected.
struct DamageCase {
    const char* szWhat;
    std::string stored;
    int nExpected;
    const char* szPayload;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const DamageCase& row, std::ostream* pOut)
{
    *pOut << row.szWhat;
}

class FileManagerDamage : public FileManagerTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(FileManagerDamage, HeaderDecides)
{
    const DamageCase& row = GetParam();
    // The content is planted on disk directly, because WriteFile would give it a matching header.
    WriteHostFile(m_sandbox.SaveFolder() / "slot.json", row.stored);
    std::string text;
    EXPECT_EQ(Read("save/slot.json", &text, zR_FileMode_Checked), row.nExpected) << row.szWhat;
    if (row.nExpected == 0) {
        EXPECT_EQ(text, row.szPayload) << row.szWhat;
    }
}

// "abd" adds up to 295 and fails against 294, while "bac" has the same sum as "abc" and passes.
// Sixteen zeros alone are a valid empty payload, and a file shorter than the header is damaged.
// The descriptions contain blanks, which gtest does not accept in test names, so CaseName makes
// the names.
INSTANTIATE_TEST_SUITE_P(
    Stored, FileManagerDamage,
    ::testing::Values(DamageCase{"intact", "0000000000000294abc", 0, "abc"},
                      DamageCase{"payload byte changed", "0000000000000294abd", 2, ""},
                      // The sum does not see the order of the bytes.
                      DamageCase{"payload bytes swapped", "0000000000000294bac", 0, "bac"},
                      DamageCase{"header digit changed", "0000000000000295abc", 2, ""},
                      DamageCase{"header cut short", "000000000294", 2, ""},
                      DamageCase{"empty payload", "0000000000000000", 0, ""},
                      DamageCase{"header alone with a sum", "0000000000000294", 2, ""},
                      DamageCase{"no digits", "xxxxxxxxxxxxxxxxabc", 2, ""},
                      // Blanks and a sign are read the way the header is parsed.
                      DamageCase{"blank padded header", "             294abc", 0, "abc"},
                      DamageCase{"signed header", "+000000000000294abc", 0, "abc"},
                      DamageCase{"negative header", "-000000000000294abc", 2, ""}),
    [](const auto& info) { return CaseName(info.param.szWhat, info.index); });

// In checked mode an empty payload still leaves a header of 16 bytes on disk. The file is
// therefore not empty and reads back, while the same write in plain mode fails.
TEST_F(FileManagerTest, EmptyPayloadInModeTwoReadsBackEmpty)
{
    ASSERT_TRUE(Write("save/empty.json", "", zR_FileMode_Checked));
    std::string text = "not cleared";
    EXPECT_EQ(Read("save/empty.json", &text, zR_FileMode_Checked), 0);
    EXPECT_EQ(text, "");
}

// Past 2^31 the sum is kept as an unsigned 32-bit number: still 16 digits,
// never a sign that would push the payload out of place.
TEST_F(FileManagerTest, ModeTwoCopesWithSumsBeyondTheSignedRange)
{
    // 8,500,000 x 255 is 2,167,500,000, just past the signed limit of 2,147,483,647. As a signed
    // number it would be -2,127,467,296.
    const std::string payload(8500000, '\xff');
    ASSERT_TRUE(Write("save/big.bin", payload, zR_FileMode_Checked));
    const std::string stored = ReadHostFile(m_sandbox.SaveFolder() / "big.bin");
    EXPECT_EQ(stored.substr(0, 16), "0000002167500000");
    EXPECT_EQ(stored.size(), payload.size() + 16);
    std::string text;
    EXPECT_EQ(Read("save/big.bin", &text, zR_FileMode_Checked), 0);
    EXPECT_EQ(text.size(), payload.size());
}

TEST_F(FileManagerTest, AppendInModeTwoRewritesOneHeaderOverBothParts)
{
    LogCapture log;
    ASSERT_TRUE(Write("save/new.json", "abc", zR_FileMode_Checked, true));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "new.json"), "0000000000000294abc");
    // The header covers the whole payload, so it cannot simply be added to: the old part is read,
    // joined with the new one and written again. 294 + 100 for the "d" is 394.
    ASSERT_TRUE(Write("save/new.json", "d", zR_FileMode_Checked, true));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "new.json"), "0000000000000394abcd");
    // The first part is read like any file: missing, it is reported unless quiet.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: file not found save/new.json."});
    log.Clear();
    m_files.SetQuiet(true);
    ASSERT_TRUE(Write("save/other.json", "abc", zR_FileMode_Checked, true));
    m_files.SetQuiet(false);
    EXPECT_TRUE(log.Lines().empty());

    // A damaged file is replaced by the new part alone.
    WriteHostFile(m_sandbox.SaveFolder() / "new.json", "0000000000000001abc");
    // The planted header says 1 where "abc" adds up to 294, so the old part is dropped; 122 is the
    // value of "z" alone.
    ASSERT_TRUE(Write("save/new.json", "z", zR_FileMode_Checked, true));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "new.json"), "0000000000000122z");
}

TEST_F(FileManagerTest, AppendInModeZeroAddsToTheEnd)
{
    // The first append finds no file and creates it.
    ASSERT_TRUE(Write("save/log.txt", "one\n", zR_FileMode_Plain, true));
    ASSERT_TRUE(Write("save/log.txt", "two\n", zR_FileMode_Plain, true));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "log.txt"), "one\ntwo\n");
}

TEST_F(FileManagerTest, ScrambledModesRoundTripAndHideThePayload)
{
    // A long run of one letter makes it easy to see payload showing through: eight of them in a
    // row must not occur in the stored bytes.
    const std::string payload = std::string(3000, 'q') + "tail";
    for (int nMode : {zR_FileMode_Scrambled, zR_FileMode_CheckedScrambled}) {
        SCOPED_TRACE(nMode);
        ASSERT_TRUE(Write("save/s.bin", payload, nMode));
        const std::string stored = ReadHostFile(m_sandbox.SaveFolder() / "s.bin");
        // Scrambling keeps the length; only the checked mode adds its 16 header bytes.
        EXPECT_EQ(stored.size(), payload.size() + (nMode == zR_FileMode_CheckedScrambled ? 16 : 0));
        EXPECT_EQ(stored.find("qqqqqqqq"), std::string::npos);
        std::string text;
        EXPECT_EQ(Read("save/s.bin", &text, nMode), 0);
        EXPECT_EQ(text, payload);
    }
    // Mode 3's header is scrambled with the rest, so mode 2 cannot read it.
    std::string text;
    // The file is the one from the loop's last round, so this check relies on the checked and
    // scrambled mode coming second there.
    EXPECT_EQ(Read("save/s.bin", &text, zR_FileMode_Checked), 2);
}

TEST_F(FileManagerTest, QuietSilencesTheTwoFailureLines)
{
    LogCapture log;
    std::string text;
    EXPECT_EQ(Read("save/missing.json", &text, zR_FileMode_Plain), 1);
    // The path is in neither the save nor the assets folder, so nothing is written.
    EXPECT_FALSE(Write("elsewhere/x.json", "abc", zR_FileMode_Plain));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: file not found save/missing.json.",
                                                     "Error while saving data to file elsewhere/x.json."}));

    log.Clear();
    m_files.SetQuiet(true);
    // Quiet changes only the log; the results stay the same.
    EXPECT_EQ(Read("save/missing.json", &text, zR_FileMode_Plain), 1);
    EXPECT_FALSE(Write("elsewhere/x.json", "abc", zR_FileMode_Plain));
    EXPECT_TRUE(log.Lines().empty());
    m_files.SetQuiet(false);
}

// The providers read an empty file as none; the line says it is there but
// empty, whatever kind of file it is, and quiet still silences it. A read
// through the buffer says the same.
TEST_F(FileManagerTest, AnEmptyFileIsToldAsEmptyNotAsMissing)
{
    const std::vector<std::string> vPaths = {"assets/levels/first.xml", "assets/strings/en.xml",
                                             "assets/anim/walk.xml",    "assets/ps/smoke.prst",
                                             "assets/config.json",      "save/settings.json"};
    for (const std::string& path : vPaths) {
        SCOPED_TRACE(path);
        // rfind from position 0 tests whether the path starts with "save/". Those five characters
        // are cut off below, because the save folder lies outside the install folder.
        const bool bSave = path.rfind("save/", 0) == 0;
        WriteHostFile((bSave ? m_sandbox.SaveFolder() / path.substr(5) : m_sandbox.Install() / path), "");
        LogCapture log;
        std::string text;
        EXPECT_EQ(Read(path, &text, zR_FileMode_Plain), zR_FileManager::Read_NotFound);
        zR_ByteBuffer buffer;
        EXPECT_EQ(m_files.ReadToBuffer(path, buffer), zR_FileManager::Read_NotFound);
        const std::string sLine = "Error: the file " + path + " is empty.";
        // One line from each of the two reads above.
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{sLine, sLine}));

        log.Clear();
        m_files.SetQuiet(true);
        EXPECT_EQ(Read(path, &text, zR_FileMode_Plain), zR_FileManager::Read_NotFound);
        m_files.SetQuiet(false);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{});
        // A missing file is still missing, also after an empty one.
        EXPECT_EQ(Read(path + ".gone", &text, zR_FileMode_Plain), zR_FileManager::Read_NotFound);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: file not found " + path + ".gone."});
    }
}

TEST_F(FileManagerTest, NothingIsWrittenWithoutEngineOrNames)
{
    LogCapture log;
    // Taken while the first engine lives, because the engine is dropped and remade under other
    // names below.
    const fs::path target = m_sandbox.SaveFolder() / "settings.json";
    m_sandbox.DropEngine();
    EXPECT_FALSE(Write("save/settings.json", "{}", zR_FileMode_Plain));

    m_sandbox.MakeEngine("Pub", "");
    EXPECT_FALSE(Write("save/settings.json", "{}", zR_FileMode_Plain));
    m_sandbox.MakeEngine("", "Game");
    EXPECT_FALSE(Write("save/settings.json", "{}", zR_FileMode_Plain));

    EXPECT_FALSE(fs::exists(target));
    // Unlike other failed writes, these leave no line in the log.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(FileManagerTest, AFailedWriteKeepsTheOldFile)
{
    const fs::path target = m_sandbox.SaveFolder() / "settings.json";
    ASSERT_TRUE(Write("save/settings.json", "old", zR_FileMode_Plain));

    LogCapture log;
    // Writing nothing in plain mode counts as a failure and must not empty the file that is there.
    EXPECT_FALSE(Write("save/settings.json", "", zR_FileMode_Plain));
    EXPECT_TRUE(log.Contains("Error while saving data to file save/settings.json."));
    EXPECT_EQ(ReadHostFile(target), "old");

    // A folder in the way of the rename: the write fails and leaves no temporary.
    fs::create_directories(m_sandbox.SaveFolder() / "busy" / "inside");
    EXPECT_FALSE(Write("save/busy", "new", zR_FileMode_Plain));
    EXPECT_TRUE(fs::is_directory(m_sandbox.SaveFolder() / "busy" / "inside"));
    // Lists the folder to show that no temporary file stayed behind. The order of a directory
    // listing is not specified, hence the sort.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_sandbox.SaveFolder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"busy", "settings.json"}));
}

// A failed save says why, in the same line.
TEST_F(FileManagerTest, AFailedSaveIsLoggedOnceWithItsReason)
{
    // block puts the obstacle in place when the row's turn comes, so the rows do not disturb each
    // other's setup.
    struct Row {
        const char* szName;
        std::function<void()> block;
        std::string sPath;
        std::string sLine;
    };
    // The reason after the path is the system's own text for the error. In the first row the
    // parent folder cannot be made because a file has its name; in the second the target itself is
    // a folder.
    const std::vector<Row> rows = {
        {"a file in the way of a folder", [&] { WriteHostFile(m_sandbox.SaveFolder() / "sub", "file"); },
         "save/sub/x.json", "Error while saving data to file save/sub/x.json. Not a directory."},
        {"a folder in the way of the file", [&] { fs::create_directories(m_sandbox.SaveFolder() / "dir" / "in"); },
         "save/dir", "Error while saving data to file save/dir. Is a directory."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        row.block();
        LogCapture log;
        EXPECT_FALSE(Write(row.sPath, "new", zR_FileMode_Plain));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{row.sLine});
    }
}

// A read that fails says why only when the file is there and could not be
// read: a missing or empty file, or a folder, is no such failure.
TEST_F(FileManagerTest, AFailedReadSaysWhyOnlyWhenTheFileWasThere)
{
    // make brings f.json into the row's state. An empty sReason means that no failure may be
    // recorded.
    struct Row {
        const char* szName;
        std::function<void()> make;
        std::string sReason;
    };
    const fs::path file = m_sandbox.SaveFolder() / "f.json";
    const std::vector<Row> rows = {
        {"a file that reads", [&] { WriteHostFile(file, "x"); }, ""},
        {"no file", [] {}, ""},
        {"an empty file", [&] { WriteHostFile(file, ""); }, ""},
        {"a folder", [&] { fs::create_directories(file / "in"); }, ""},
        {"a file that may not be read",
         [&] {
             WriteHostFile(file, "x");
             fs::permissions(file, fs::perms::none);
         },
         "Permission denied"},
    };
    // A file that can never be read, used to leave a failure behind before each row's own read.
    const fs::path shut = m_sandbox.SaveFolder() / "shut.json";
    WriteHostFile(shut, "x");
    fs::permissions(shut, fs::perms::none);
    // The child reaches the save folder, as a player does.
    fs::permissions(m_sandbox.Root(), fs::perms::owner_all | fs::perms::others_exec);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // The row before may have left a folder or a locked file under this name.
        fs::remove_all(file);
        row.make();
        // Permission bits do not hold back root, so the reads are done with a player's rights. The
        // reason is asked for in the same place, since the failure is recorded where the read took
        // place. A missing answer equals no string and fails the row.
        const std::optional<std::string> reason = AnswerWithPlayerRights([this] {
            // The failure of a read before is not this read's.
            std::string text;
            Read("save/shut.json", &text, zR_FileMode_Plain);
            Read("save/f.json", &text, zR_FileMode_Plain);
            return zR_FileManager::GetLastReadFailure();
        });
        EXPECT_EQ(reason, row.sReason);
    }
    // The last row left the file without any rights.
    fs::permissions(file, fs::perms::owner_all);
}

TEST_F(FileManagerTest, DamagedCopiesAreNumberedMovedOrCopied)
{
    const fs::path save = m_sandbox.SaveFolder() / "s.json";
    WriteHostFile(save, "first");
    // false copies and true moves. The name returned is a path for the manager, not one on the
    // host.
    EXPECT_EQ(m_files.KeepDamagedCopy("save/s.json", false), "save/s.json.bad-1");
    EXPECT_EQ(ReadHostFile(save), "first") << "a copy leaves the file";
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "s.json.bad-1"), "first");
    // Two names that must not influence the numbering: one does not end in a number, the other
    // belongs to t.json. The next copy is therefore 2 and not 8.
    WriteHostFile(m_sandbox.SaveFolder() / "s.json.bad-x", "not a number");
    WriteHostFile(m_sandbox.SaveFolder() / "t.json.bad-7", "another file's");
    EXPECT_EQ(m_files.KeepDamagedCopy("save/s.json", true), "save/s.json.bad-2");
    EXPECT_FALSE(fs::exists(save)) << "a move takes it away";
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "s.json.bad-2"), "first");
    // Nothing to keep, or a path outside the save folder.
    EXPECT_EQ(m_files.KeepDamagedCopy("save/s.json", true), "");
    WriteHostFile(m_sandbox.Assets() / "a.json", "asset");
    // A path in the assets folder is refused, and the file stays even though a move was asked for.
    EXPECT_EQ(m_files.KeepDamagedCopy("assets/a.json", true), "");
    EXPECT_EQ(ReadHostFile(m_sandbox.Assets() / "a.json"), "asset");
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "s.json.bad-x"), "not a number");
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "t.json.bad-7"), "another file's");
}

// The next copy is one past the highest there, whatever its length, and the
// five highest files stay: the new one always among them.
TEST_F(FileManagerTest, DamagedCopiesGoOnPastAnyNumberAndTheFiveHighestStay)
{
    struct Row {
        const char* szName;
        std::vector<std::string> there; // the copies' N before; "/N" a folder of that name
        std::string sCopy;
        std::vector<std::string> kept; // every file's N after, the shorter first
    };
    // The second row starts at 2^64 - 1, so the next number no longer fits a 64-bit integer. With
    // six copies there the new one is the seventh, and the two lowest, 1 and 100, are removed. The
    // folder 50 pushes the next number to 51 but is not one of the five. In the last row nothing
    // counts as a copy, so numbering starts at 1 and all eight files stay.
    const std::vector<Row> rows = {
        {"ten digits", {"999999999", "1000000000"}, "1000000001", {"999999999", "1000000000", "1000000001"}},
        {"past 64 bits", {"18446744073709551615"}, "18446744073709551616",
         {"18446744073709551615", "18446744073709551616"}},
        {"a gap", {"1", "100"}, "101", {"1", "100", "101"}},
        {"six there", {"1", "100", "101", "102", "103", "104"}, "105", {"101", "102", "103", "104", "105"}},
        {"a folder is no copy", {"1", "2", "3", "4", "/50"}, "51", {"1", "2", "3", "4", "51"}},
        // Names the game never writes are no copies of its own: none is removed.
        {"not the game's form", {"007", "0", "5x", "1x", "2x", "3x", "4x"}, "1",
         {"0", "1", "1x", "2x", "3x", "4x", "5x", "007"}},
    };
    const fs::path folder = m_sandbox.SaveFolder();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // Every row starts from an empty save folder, since copies left over would change both the
        // next number and what is removed.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& n : row.there) {
            // A leading '/' asks for a folder; it is cut off before the name is built.
            if (n[0] == '/')
                fs::create_directories(folder / ("s.json.bad-" + n.substr(1)));
            else
                WriteHostFile(folder / ("s.json.bad-" + n), "copy " + n);
        }
        WriteHostFile(folder / "s.json", "newest");
        EXPECT_EQ(m_files.KeepDamagedCopy("save/s.json", true), "save/s.json.bad-" + row.sCopy);
        EXPECT_EQ(ReadHostFile(folder / ("s.json.bad-" + row.sCopy)), "newest");
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // Folders are left out, so 50 is missing from the list although it is still there. 11
            // is the length of "s.json.bad-".
            if (entry.is_regular_file() && name.rfind("s.json.bad-", 0) == 0)
                kept.push_back(name.substr(11));
        }
        // Shorter names first and then by text: for numbers without leading zeros this is their
        // numeric order, at any length. It also puts "007" after "5x".
        std::sort(kept.begin(), kept.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        EXPECT_EQ(kept, row.kept);
    }
}

TEST_F(FileManagerTest, ReadToBufferHandsTheBytesToTheBuffer)
{
    // The escape ends before the 'x', which is no hex digit, so the file has four bytes.
    WriteHostFile(m_sandbox.Assets() / "anim.anm", "\x01xyz");
    zR_ByteBuffer buffer;
    ASSERT_EQ(m_files.ReadToBuffer("assets/anim.anm", buffer), 0);
    ASSERT_EQ(buffer.GetSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), 4), "\x01xyz");
    // The cursor stands at the start, ready for the first read.
    EXPECT_EQ(buffer.GetCursor(), 0);

    LogCapture log;
    m_files.SetQuiet(true);
    EXPECT_EQ(m_files.ReadToBuffer("assets/none.anm", buffer), 1);
    m_files.SetQuiet(false);
}

TEST_F(FileManagerTest, LooseFilesOnlyWithoutAnArchive)
{
    // The save folder's provider comes second among the readers. The only writer is an object of
    // its own and not that reader.
    ASSERT_EQ(m_files.GetReaders().size(), 2u);
    EXPECT_EQ(dynamic_cast<zR_DataProviderSave*>(m_files.GetReaders()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<zR_DataProviderSave*>(m_files.GetReaders()[1].get()), nullptr);
    ASSERT_EQ(m_files.GetWriters().size(), 1u);
    EXPECT_NE(m_files.GetWriters()[0], m_files.GetReaders()[1]);

    WriteHostFile(m_sandbox.Assets() / "config.json", "{}");
    std::string text;
    EXPECT_EQ(Read("assets/config.json", &text, zR_FileMode_Plain), 0);
    EXPECT_EQ(text, "{}");
    EXPECT_EQ(m_files.FindFile("assets/config.json"), 0);
    EXPECT_EQ(m_files.FindFile("assets/other.json"), 1);
}

TEST_F(FileManagerTest, DeleteAndFreeSpaceGoToTheSaveFolder)
{
    ASSERT_TRUE(Write("save/old.json", "x", zR_FileMode_Plain));
    EXPECT_TRUE(m_files.DeleteFile("save/old.json"));
    EXPECT_FALSE(fs::exists(m_sandbox.SaveFolder() / "old.json"));
    // Deleting a file that is already gone is a failure.
    EXPECT_FALSE(m_files.DeleteFile("save/old.json"));

    WriteHostFile(m_sandbox.Assets() / "keep.txt", "x");
    EXPECT_FALSE(m_files.DeleteFile("assets/keep.txt"));
    EXPECT_TRUE(fs::exists(m_sandbox.Assets() / "keep.txt"));

    EXPECT_TRUE(m_files.HasFreeSpace("save/profile.json", 0));
    // The folders in the path do not exist yet, which must not stop the question from being
    // answered.
    EXPECT_TRUE(m_files.HasFreeSpace("save/deeper/folder/profile.json", 1));
    EXPECT_FALSE(m_files.HasFreeSpace("assets/profile.json", 0));
    // "savegame/" begins with the same letters as "save/", but the whole folder name has to match.
    EXPECT_FALSE(m_files.HasFreeSpace("savegame/profile.json", 0));
}

// Uses no fixture: FileManagerTest has a manager of its own, and with it the first check for null
// would fail. The instance is set when an object is made and cleared when it is destroyed.
TEST(FileManagerInstance, LivesWithTheObject)
{
    EXPECT_EQ(zR_FileManager::GetInstance(), nullptr);
    {
        zR_FileManager files;
        EXPECT_EQ(zR_FileManager::GetInstance(), &files);
    }
    EXPECT_EQ(zR_FileManager::GetInstance(), nullptr);
}

} // namespace
