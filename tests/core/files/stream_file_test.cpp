#include <gtest/gtest.h>

#include "core/files/file_manager.h"
#include "support/file_support.h"

using namespace file_test;

namespace {

const std::string kContent = "0123456789abcdefghij";

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteHostFile(m_sandbox.Assets() / "sound.ogg", kContent);
        m_files.Init();
        ASSERT_FALSE(m_files.OpenStream("assets/sound.ogg", m_stream));
        ASSERT_NE(m_stream, nullptr);
    }

    Sandbox m_sandbox;
    zR_FileManager m_files;
    zR_InStreamPtr m_stream;
};

TEST_F(StreamTest, PiecewiseReadsGiveTheFileInOrder)
{
    const std::vector<int> vPieces{1, 0, 3, 7, 4, 64};
    std::string joined;
    for (int nPiece : vPieces) {
        std::vector<char> buffer(static_cast<size_t>(nPiece) + 1, '#');
        const int nRead = m_stream->Read(nPiece, buffer.data());
        joined.append(buffer.data(), static_cast<size_t>(nRead));
    }
    EXPECT_EQ(joined, kContent);
    EXPECT_EQ(m_stream->GetSize(), 0u);
}

TEST_F(StreamTest, ReadingPastTheEndSetsEof)
{
    char buffer[64];
    ASSERT_TRUE(m_stream->Seek(15));
    EXPECT_FALSE(m_stream->IsEof());
    EXPECT_EQ(m_stream->Read(sizeof buffer, buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "fghij");
    EXPECT_EQ(m_stream->Read(sizeof buffer, buffer), 0);
    EXPECT_TRUE(m_stream->IsEof());

    std::vector<std::uint8_t> vBytes = Bytes("stale");
    EXPECT_FALSE(m_stream->ReadToBuffer(8, vBytes));
    EXPECT_TRUE(vBytes.empty());

    // Seeking clears the end and reads again from there.
    ASSERT_TRUE(m_stream->Seek(2));
    EXPECT_FALSE(m_stream->IsEof());
    EXPECT_EQ(m_stream->GetPosition(), 2);
    EXPECT_TRUE(m_stream->ReadToBuffer(3, vBytes));
    EXPECT_EQ(Text(vBytes), "234");
    EXPECT_EQ(m_stream->GetPosition(), 5);
    EXPECT_TRUE(m_stream->ReadToBuffer(100, vBytes));
    EXPECT_EQ(Text(vBytes), kContent.substr(5));
}

TEST_F(StreamTest, SeekingBeyondTheEndSucceedsAndReadsNothing)
{
    char buffer[4];
    EXPECT_TRUE(m_stream->Seek(1000));
    EXPECT_EQ(m_stream->Read(sizeof buffer, buffer), 0);
    EXPECT_EQ(m_stream->Read(-1, buffer), 0);
    std::vector<std::uint8_t> vBytes;
    EXPECT_FALSE(m_stream->ReadToBuffer(-5, vBytes));
}

size_t OpenDescriptors()
{
    size_t nCount = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++nCount;
    return nCount;
}

TEST_F(StreamTest, TheLastHandleClosesTheFile)
{
    m_stream.reset();
    const size_t nBefore = OpenDescriptors();
    ASSERT_FALSE(m_files.OpenStream("assets/sound.ogg", m_stream));
    EXPECT_EQ(OpenDescriptors(), nBefore + 1);
    zR_InStreamPtr second = m_stream;
    m_stream.reset();
    char c;
    EXPECT_EQ(second->Read(1, &c), 1);
    EXPECT_EQ(OpenDescriptors(), nBefore + 1);
    second.reset();
    EXPECT_EQ(OpenDescriptors(), nBefore);
}

TEST_F(StreamTest, StreamsOpenLooseFilesOfBothFolders)
{
    WriteHostFile(m_sandbox.SaveFolder() / "voice.ogg", "voice");
    zR_InStreamPtr stream;
    ASSERT_FALSE(m_files.OpenStream("save/voice.ogg", stream));
    std::vector<std::uint8_t> vBytes;
    EXPECT_TRUE(stream->ReadToBuffer(10, vBytes));
    EXPECT_EQ(Text(vBytes), "voice");
    EXPECT_TRUE(m_files.OpenStream("assets/missing.ogg", stream));
    EXPECT_EQ(stream, nullptr);
}

} // namespace
