/*
 * Tests reading from the zip archive data.pck, first through its provider alone and then through a
 * file manager that also sees loose files. Each test puts the archive in the sandbox's assets
 * folder before it makes the provider or initialises the manager. The provider has to find entries
 * by name, decrypt, inflate and check them, and leave the buffer empty when it refuses one. The
 * manager tests then show the order of the sources: a whole-file read takes the archive's copy and
 * falls back to the loose one, while opened files and streams pass the archive by.
 */
#include <gtest/gtest.h>

#include "build_settings.h"
#include "core/files/data_provider_archive.h"
#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "support/log_support.h"
#include "tools/fixtures/zip_writer.h"

using namespace file_test;

namespace {

const std::string kPassword = "vapOrchid";

// The number cycles through 0 to 16, so the text repeats itself and deflates well. It is 58,820
// bytes long: 2000 lines of 29 bytes, plus one more byte for each of the 820 lines with a
// two-digit number. That keeps it under the one-megabyte cap set in the size test.
std::string LongText()
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i % 17) + " of the deflated entry\n";
    return text;
}

// Leaves the descriptor and damage flags at their defaults; WithDescriptor and WithBadCrc turn
// them on afterwards.
zR_ZipWriterEntry Entry(const std::string& name, const std::string& text, bool bDeflate, bool bEncrypt)
{
    zR_ZipWriterEntry entry;
    entry.sName = name;
    entry.vData = Bytes(text);
    entry.bDeflate = bDeflate;
    entry.bEncrypt = bEncrypt;
    return entry;
}

// Holds the sandbox in which the archive lives. Open makes a new provider on each call, so a test
// can replace the file and open it again, or open the same file under another password.
class ArchiveTest : public ::testing::Test {
protected:
    // The archive is named without its extension, while Pack writes data.pck. A file that cannot
    // be used does not give a null pointer here: the provider exists and counts zero entries.
    std::unique_ptr<zR_DataProviderArchive> Open(const std::string& password)
    {
        const std::vector<zR_DataProviderPtr> vReaders{std::make_shared<zR_DataProviderBase>()};
        return std::make_unique<zR_DataProviderArchive>("assets/data", password, vReaders);
    }
    // A fatal assertion in a helper ends only the helper, so after a failed write the test itself
    // still runs on.
    void Pack(const zR_ZipWriter& writer) { ASSERT_TRUE(writer.WriteTo((m_sandbox.Assets() / "data.pck").string())); }

    Sandbox m_sandbox;
};

// One archive entry and the path it is asked for by, which may differ from the entry's name in
// case or in slashes. szWhat becomes part of the test's name, so it may hold only letters, digits
// and underscores and must be unique.
struct EntryCase {
    const char* szWhat;
    zR_ZipWriterEntry entry;
    const char* szRequest;
    bool bReadable;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const EntryCase& row, std::ostream* pOut)
{
    *pOut << row.szWhat;
}

class ArchiveEntries : public ArchiveTest, public ::testing::WithParamInterface<EntryCase> {};

// Packs the row's entry between two encrypted neighbours, one deflated and one stored. The entry
// must be listed even if it cannot be read, which is why IsExist is expected to be true for the
// damaged rows too.
TEST_P(ArchiveEntries, ReadWholeAndChecked)
{
    const EntryCase& row = GetParam();
    zR_ZipWriter writer(kPassword);
    writer.Add("assets/before.txt", "before", true, true);
    writer.Add(row.entry);
    writer.Add("assets/after.txt", "after", false, true);
    Pack(writer);
    auto archive = Open(kPassword);
    ASSERT_EQ(archive->GetEntryCount(), 3u);

    EXPECT_TRUE(archive->IsExist(row.szRequest));
    // Old content shows that a good read replaces the buffer instead of adding to it, and that a
    // failed one empties it.
    std::vector<std::uint8_t> vBytes = Bytes("stale");
    EXPECT_EQ(archive->ReadFile(row.szRequest, vBytes), row.bReadable);
    EXPECT_EQ(vBytes, row.bReadable ? row.entry.vData : std::vector<std::uint8_t>());
    // Its neighbours read whatever this entry did to the archive's cursor.
    EXPECT_TRUE(archive->ReadFile("assets/before.txt", vBytes));
    EXPECT_EQ(Text(vBytes), "before");
    EXPECT_TRUE(archive->ReadFile("assets/after.txt", vBytes));
    EXPECT_EQ(Text(vBytes), "after");
}

// With a data descriptor the zip format puts the checksum and sizes after the entry's data. The
// entry is taken by value, so the caller's own stays as it was.
zR_ZipWriterEntry WithDescriptor(zR_ZipWriterEntry entry)
{
    entry.bDataDescriptor = true;
    return entry;
}

// Damages only the recorded checksum. The data still unpacks, so the comparison at the end is what
// has to refuse the entry.
zR_ZipWriterEntry WithBadCrc(zR_ZipWriterEntry entry)
{
    entry.bDamageCrc = true;
    return entry;
}

// The rows cover stored and deflated data with and without encryption, then the spelling of names:
// case is ignored whether the capitals are in the request or in the entry, and backslashes match
// slashes. The two damaged rows show that the checksum is compared for stored and for deflated
// data.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ArchiveEntries,
    ::testing::Values(
        EntryCase{"stored", Entry("assets/a.png", "png bytes", false, false), "assets/a.png", true},
        EntryCase{"deflated", Entry("assets/a.xml", LongText(), true, false), "assets/a.xml", true},
        EntryCase{"stored_encrypted", Entry("assets/a.png", "png bytes", false, true), "assets/a.png", true},
        EntryCase{"deflated_encrypted", Entry("assets/a.xml", LongText(), true, true), "assets/a.xml", true},
        EntryCase{"descriptor_encrypted", WithDescriptor(Entry("assets/d.xml", LongText(), true, true)),
                  "assets/d.xml", true},
        EntryCase{"empty", Entry("assets/empty.txt", "", false, true), "assets/empty.txt", true},
        EntryCase{"upper_case_request", Entry("assets/a.png", "png", false, true), "assets/A.PNG", true},
        EntryCase{"upper_case_entry", Entry("assets/UPPER.TXT", "up", true, true), "assets/upper.txt", true},
        EntryCase{"backslash_request", Entry("assets/sub/a.png", "png", false, true), "assets\\sub\\a.png", true},
        EntryCase{"damaged_crc_stored", WithBadCrc(Entry("assets/c.txt", "crc", false, true)), "assets/c.txt", false},
        EntryCase{"damaged_crc_deflated", WithBadCrc(Entry("assets/c.xml", LongText(), true, false)),
                  "assets/c.xml", false}),
    [](const auto& info) { return std::string(info.param.szWhat); });

TEST_F(ArchiveTest, PasswordsDecideWhatIsReadable)
{
    zR_ZipWriter writer(kPassword);
    writer.Add("assets/secret.xml", LongText(), true, true);
    writer.Add("assets/secret.png", "stored secret", false, true);
    writer.Add("assets/open.txt", "open", false, false);
    Pack(writer);
    // The first password differs from the right one only in the case of one letter.
    for (const std::string& password : {std::string("vaporchid"), std::string()}) {
        SCOPED_TRACE(password);
        auto archive = Open(password);
        std::vector<std::uint8_t> vBytes;
        // The names in a zip directory are not encrypted, so the entry is found under any password
        // and only reading it fails.
        EXPECT_TRUE(archive->IsExist("assets/secret.xml"));
        EXPECT_FALSE(archive->ReadFile("assets/secret.xml", vBytes));
        EXPECT_FALSE(archive->ReadFile("assets/secret.png", vBytes));
        EXPECT_TRUE(vBytes.empty());
        // An entry that was packed without encryption does not depend on the password.
        EXPECT_TRUE(archive->ReadFile("assets/open.txt", vBytes));
        EXPECT_EQ(Text(vBytes), "open");
    }
}

// Made once with Info-ZIP ("zip -X -P vapOrchid", one entry stored and one
// deflated, both with data descriptors): an encoder that is not ours, so a
// mistake shared by our writer and our reader cannot hide.
const char kForeignArchive[] =
    "\x50\x4b\x03\x04\x0a\x00\x09\x00\x00\x00\xca\x4a\x92\x5d\x75\x83\xf1\x06\x1a\x00\x00\x00\x0e\x00"
    "\x00\x00\x0d\x00\x00\x00\x61\x73\x73\x65\x74\x73\x2f\x68\x69\x2e\x74\x78\x74\xb7\xfd\x6e\x1f\x6f"
    "\xf0\x0f\xa5\xa4\x31\x62\xf5\xd1\xd8\xdf\xe8\xb1\x66\x7b\x25\x41\xd1\xc3\x27\xe9\x98\x50\x4b\x07"
    "\x08\x75\x83\xf1\x06\x1a\x00\x00\x00\x0e\x00\x00\x00\x50\x4b\x03\x04\x14\x00\x0b\x00\x08\x00\xca"
    "\x4a\x92\x5d\x8d\xd3\xc5\x16\x1a\x00\x00\x00\x28\x00\x00\x00\x0d\x00\x00\x00\x61\x73\x73\x65\x74"
    "\x73\x2f\x64\x65\x2e\x74\x78\x74\x54\x26\x57\x1e\xe9\x6e\x9d\x0c\x82\xb7\x5d\x7d\x65\x77\x52\xfd"
    "\x5b\x96\xb0\xfc\xab\x1e\xf9\xec\x02\xcc\x50\x4b\x07\x08\x8d\xd3\xc5\x16\x1a\x00\x00\x00\x28\x00"
    "\x00\x00\x50\x4b\x01\x02\x1e\x03\x0a\x00\x09\x00\x00\x00\xca\x4a\x92\x5d\x75\x83\xf1\x06\x1a\x00"
    "\x00\x00\x0e\x00\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xa4\x81\x00\x00\x00\x00"
    "\x61\x73\x73\x65\x74\x73\x2f\x68\x69\x2e\x74\x78\x74\x50\x4b\x01\x02\x1e\x03\x14\x00\x0b\x00\x08"
    "\x00\xca\x4a\x92\x5d\x8d\xd3\xc5\x16\x1a\x00\x00\x00\x28\x00\x00\x00\x0d\x00\x00\x00\x00\x00\x00"
    "\x00\x01\x00\x00\x00\xa4\x81\x55\x00\x00\x00\x61\x73\x73\x65\x74\x73\x2f\x64\x65\x2e\x74\x78\x74"
    "\x50\x4b\x05\x06\x00\x00\x00\x00\x02\x00\x02\x00\x76\x00\x00\x00\xaa\x00\x00\x00\x00\x00";

TEST_F(ArchiveTest, EntriesOverTheSizeCapAreRefusedWithALine)
{
    // Two megabytes of zeros deflate to a few kilobytes: a small archive can
    // claim and inflate to far more than it holds.
    const std::string zeros(2 << 20, '\0');
    zR_ZipWriter writer(kPassword);
    writer.Add("assets/bomb.bin", zeros, true, true);
    writer.Add("assets/big.bin", zeros, false, false);
    writer.Add("assets/small.txt", LongText(), true, true);
    Pack(writer);
    auto archive = Open(kPassword);
    // The default cap is 536,870,912 bytes, far above the 2,097,152 bytes of zeros, so the first
    // read of the bomb succeeds.
    EXPECT_EQ(archive->GetMaxEntrySize(), 512ull << 20);
    std::vector<std::uint8_t> vBytes;
    EXPECT_TRUE(archive->ReadFile("assets/bomb.bin", vBytes));
    EXPECT_EQ(vBytes.size(), zeros.size());

    // The cap is now 1,048,576 bytes: both entries of zeros are over it, the deflated and the
    // stored one, while the 58,820 bytes of LongText pass.
    archive->SetMaxEntrySize(1 << 20);
    LogCapture log;
    // vBytes still holds the two megabytes of the read before, so the empty buffer afterwards is
    // the work of the refusal.
    EXPECT_FALSE(archive->ReadFile("assets/bomb.bin", vBytes));
    EXPECT_TRUE(vBytes.empty());
    EXPECT_FALSE(archive->ReadFile("assets/big.bin", vBytes));
    EXPECT_TRUE(archive->ReadFile("assets/small.txt", vBytes));
    EXPECT_EQ(Text(vBytes), LongText());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error: archive entry assets/bomb.bin is larger than 1048576 bytes.",
                               "Error: archive entry assets/big.bin is larger than 1048576 bytes.",
                           }));
}

TEST_F(ArchiveTest, ReadsAnArchiveMadeByAnotherZipTool)
{
    // The bytes contain zeros, so the length must be given: without it the string would end at the
    // first one. The subtracted byte is the terminator that the compiler adds to the literal.
    WriteHostFile(m_sandbox.Assets() / "data.pck", std::string(kForeignArchive, sizeof kForeignArchive - 1));
    auto archive = Open(kPassword);
    ASSERT_EQ(archive->GetEntryCount(), 2u);
    std::vector<std::uint8_t> vBytes;
    EXPECT_TRUE(archive->ReadFile("assets/hi.txt", vBytes));
    EXPECT_EQ(Text(vBytes), "hello archive\n");
    EXPECT_TRUE(archive->ReadFile("assets/de.txt", vBytes));
    EXPECT_EQ(Text(vBytes), "deflate deflate deflate deflate deflate\n");
    // Again only the case of one letter is wrong, this time against data that our writer did not
    // encrypt.
    EXPECT_FALSE(Open("vapOrchiD")->ReadFile("assets/hi.txt", vBytes));
}

TEST_F(ArchiveTest, AFileThatIsNoZipServesNothing)
{
    zR_ZipWriter writer(kPassword);
    writer.Add("assets/a.txt", "a", false, true);
    const std::vector<std::uint8_t> vArchive = writer.Finish();
    // Finish gives the archive as bytes in memory, from which the damaged variant is cut. A zip
    // keeps its directory and end record at the end, so the first half has lost what a reader
    // starts from.
    const std::vector<std::string> vContents{
        "this is not a zip archive at all",
        std::string(vArchive.begin(), vArchive.begin() + static_cast<std::ptrdiff_t>(vArchive.size() / 2)),
        std::string(),
    };
    // Every round overwrites data.pck and opens a new provider, so nothing carries over from the
    // content before.
    for (const std::string& content : vContents) {
        WriteHostFile(m_sandbox.Assets() / "data.pck", content);
        auto archive = Open(kPassword);
        EXPECT_EQ(archive->GetEntryCount(), 0u);
        std::vector<std::uint8_t> vBytes;
        EXPECT_FALSE(archive->IsExist("assets/a.txt"));
        EXPECT_FALSE(archive->ReadFile("assets/a.txt", vBytes));
    }
    // With no file at all the provider can still be made and is simply empty.
    fs::remove(m_sandbox.Assets() / "data.pck");
    EXPECT_EQ(Open(kPassword)->GetEntryCount(), 0u);
}

// Adds a file manager that finds the archive by itself, together with loose files that share some
// of the entries' names.
class ArchiveManagerTest : public ArchiveTest {
protected:
    // The manager opens the archive with the build's own password, so the writer must use the same
    // one. "both" and "broken" exist in the archive and as loose files with other texts, which
    // shows who answered; "only" has no loose copy.
    void SetUp() override
    {
        zR_ZipWriter writer(ZEROVA_ARCHIVE_PASSWORD);
        writer.Add("assets/both.txt", "from the archive", true, true);
        writer.Add("assets/only.txt", "archive only", false, true);
        writer.Add(WithBadCrc(Entry("assets/broken.txt", "broken", false, true)));
        Pack(writer);
        WriteHostFile(m_sandbox.Assets() / "both.txt", "loose");
        WriteHostFile(m_sandbox.Assets() / "broken.txt", "loose broken");
        // Must come after packing: Init adds the archive to the readers when it is there, which
        // makes three of them instead of two.
        m_files.Init();
    }
    std::string Read(const std::string& path)
    {
        std::vector<std::uint8_t> vBytes;
        return m_files.ReadFile(path, vBytes, zR_FileMode_Plain) == 0 ? Text(vBytes) : "<none>";
    }

    zR_FileManager m_files;
};

TEST_F(ArchiveManagerTest, TheArchiveIsAskedFirstForWholeFiles)
{
    ASSERT_EQ(m_files.GetReaders().size(), 3u);
    // The archive's provider stands last in the list, yet the next check shows its text winning
    // over the loose file's.
    EXPECT_NE(dynamic_cast<zR_DataProviderArchive*>(m_files.GetReaders()[2].get()), nullptr);
    EXPECT_EQ(Read("assets/both.txt"), "from the archive");
    EXPECT_EQ(Read("assets/only.txt"), "archive only");
    // A damaged entry fails like a missing one: the loose file answers.
    EXPECT_EQ(Read("assets/broken.txt"), "loose broken");
    EXPECT_EQ(m_files.FindFile("assets/only.txt"), 0);
    // The case of the name is ignored for a lookup through the manager as well.
    EXPECT_EQ(m_files.FindFile("assets/ONLY.txt"), 0);
}

TEST_F(ArchiveManagerTest, ARefusedEntryIsReportedOnceAndNotAsMissing)
{
    zR_ZipWriter writer(ZEROVA_ARCHIVE_PASSWORD);
    writer.Add("assets/big.bin", std::string(4096, 'z'), true, true);
    writer.Add(WithBadCrc(Entry("assets/crc.txt", "checked", false, true)));
    Pack(writer);
    // m_files was set up with the first archive, so the new one gets a manager of its own.
    zR_FileManager files;
    files.Init();
    auto* pArchive = dynamic_cast<zR_DataProviderArchive*>(files.GetReaders().back().get());
    ASSERT_NE(pArchive, nullptr);
    // The 4096 bytes of big.bin are over this cap, while crc.txt passes it and fails on its
    // checksum.
    pArchive->SetMaxEntrySize(1024);
    struct Case {
        const char* szPath;
        std::vector<std::string> vLines;
    };
    const Case kCases[] = {
        {"assets/big.bin", {"Error: archive entry assets/big.bin is larger than 1024 bytes."}},
        {"assets/crc.txt", {"Error: archive entry assets/crc.txt could not be read: its checksum does not match."}},
        {"assets/absent.txt", {"Error: file not found assets/absent.txt."}},
    };
    // No path here has a loose file to fall back on. All three give the same result code, so only
    // the log tells a refused entry from a missing one, and each read must leave exactly one line.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.szPath);
        LogCapture log;
        std::vector<std::uint8_t> vBytes;
        EXPECT_EQ(files.ReadFile(c.szPath, vBytes, zR_FileMode_Plain), zR_FileManager::Read_NotFound);
        EXPECT_EQ(log.Lines(), c.vLines);
    }
}

TEST_F(ArchiveManagerTest, FilesAndStreamsComeFromTheInstallFolderOnly)
{
    zR_FilePtr file;
    ASSERT_EQ(m_files.OpenFile("assets/both.txt", file), 0);
    // Zero filled and larger than the five bytes of "loose", so what is read ends in a zero and
    // can be compared as a string.
    char buffer[16] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file.get()), 5u);
    EXPECT_STREQ(buffer, "loose");
    zR_InStreamPtr stream;
    // OpenStream returns false when it succeeds and true when it fails, as the second call below
    // shows.
    ASSERT_FALSE(m_files.OpenStream("assets/both.txt", stream));
    std::vector<std::uint8_t> vBytes;
    EXPECT_TRUE(stream->ReadToBuffer(64, vBytes));
    EXPECT_EQ(Text(vBytes), "loose");

    // file and stream still hold the loose file from above, so the null checks prove that a failed
    // open resets them.
    EXPECT_EQ(m_files.OpenFile("assets/only.txt", file), 1);
    EXPECT_EQ(file, nullptr);
    EXPECT_TRUE(m_files.OpenStream("assets/only.txt", stream));
    EXPECT_EQ(stream, nullptr);
    std::string fullPath;
    // The path is built under the install folder even though no loose file exists there.
    EXPECT_EQ(m_files.GetFullPath("assets/only.txt", fullPath), 0);
    EXPECT_EQ(fullPath, m_sandbox.Install().string() + "/assets/only.txt");
}

TEST_F(ArchiveManagerTest, RefusedEntryPathsAreReported)
{
    LogCapture log;
    // The path would lead back into the assets folder and to an existing entry, but the ".." alone
    // is enough to refuse it.
    EXPECT_EQ(Read("assets/../assets/only.txt"), "<none>");
    EXPECT_EQ(log.Lines().front(), "Error: refused path assets/../assets/only.txt outside the assets and save folders.");
    EXPECT_EQ(log.Lines().size(), 2u);
}

} // namespace
