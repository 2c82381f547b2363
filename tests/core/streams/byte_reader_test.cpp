/*
 * Checks the byte buffer and the reader that sits on top of it. The buffer holds the bytes and the
 * cursor; a reader built on one takes the first byte as its header flag straight away, so later
 * reads start at cursor 1. Both report bad lengths or short data by returning false, and several
 * tests pin down where the cursor stands afterwards. That position matters, because the next read
 * continues from it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "tools/fixtures/object_stream_writer.h"

namespace {

std::unique_ptr<zR_ByteBuffer> BufferOf(const std::vector<std::uint8_t>& bytes)
{
    auto buffer = std::make_unique<zR_ByteBuffer>();
    buffer->Assign(bytes.data(), static_cast<int>(bytes.size()));
    return buffer;
}

} // namespace

TEST(ByteBuffer, ResetKeepsOneReadableByteWhenEmpty)
{
    zR_ByteBuffer buffer;
    EXPECT_EQ(buffer.GetSize(), 0);
    // Size 0 still comes with one byte of storage, so GetData can be non-null on an empty buffer.
    EXPECT_EQ(buffer.GetCapacity(), 1);
    ASSERT_NE(buffer.GetData(), nullptr);

    buffer.Reset(5);
    EXPECT_EQ(buffer.GetSize(), 5);
    EXPECT_EQ(buffer.GetCursor(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(buffer.GetData()[i], 0);

    buffer.Reset(-3);
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 1);
}

TEST(ByteBuffer, ReadBytesCopiesAndMovesOnlyOnSuccess)
{
    auto buffer = BufferOf({1, 2, 3});
    std::uint8_t* block = nullptr;

    EXPECT_TRUE(buffer->ReadBytes(&block, 0));
    EXPECT_EQ(block, nullptr);
    EXPECT_FALSE(buffer->ReadBytes(&block, -1));
    EXPECT_FALSE(buffer->ReadBytes(&block, 4));
    EXPECT_EQ(buffer->GetCursor(), 0);

    // On success the block is a fresh array owned by the caller, which has to release it with
    // delete[].
    ASSERT_TRUE(buffer->ReadBytes(&block, 2));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], 2);
    delete[] block;
    EXPECT_EQ(buffer->GetCursor(), 2);
    EXPECT_FALSE(buffer->ReadBytes(&block, 2));
    EXPECT_EQ(buffer->GetRemaining(), 1);
}

TEST(ByteBuffer, ReadStringRejectsZeroLengthAfterConsumingIt)
{
    // The bytes are 00, then 02 'o' 'k', then 05 'x': each string is a length byte followed by its
    // characters.
    auto buffer = BufferOf(ObjectStreamWriter().U8(0).Str("ok").U8(5).U8('x').Bytes());
    std::string text = "before";

    EXPECT_FALSE(buffer->ReadString(&text));
    EXPECT_EQ(buffer->GetCursor(), 1);
    EXPECT_EQ(text, "before");

    ASSERT_TRUE(buffer->ReadString(&text));
    EXPECT_EQ(text, "ok");

    // Length 5 with one byte behind it: the string fails, the text stays.
    EXPECT_FALSE(buffer->ReadString(&text));
    EXPECT_EQ(text, "ok");
    // Fails whether the cursor is back at the 5, on the 'x' (120 as a length) or at the end.
    EXPECT_FALSE(buffer->ReadString(&text));
}

TEST(ByteBuffer, BorrowedBytesAreReadInPlaceAndNeverReplaced)
{
    const std::uint8_t bytes[] = {7, 8};
    zR_ByteBuffer buffer(bytes, 2);
    EXPECT_TRUE(buffer.IsBorrowed());
    // Reset and Assign leave a borrowed buffer untouched, as the bytes belong to the caller.
    buffer.Reset(10);
    buffer.Assign("abc", 3);
    EXPECT_EQ(buffer.GetData(), bytes);
    EXPECT_EQ(buffer.GetSize(), 2);
}

TEST(ByteBuffer, AdoptStorageFollowsWhatALoaderFilledIn)
{
    zR_ByteBuffer buffer;
    buffer.GetStorage() = {4, 5, 6};
    // Filling the storage directly does not go through Assign, so the size is brought into line by
    // this call.
    buffer.AdoptStorage();
    EXPECT_EQ(buffer.GetSize(), 3);
    EXPECT_EQ(buffer.GetData()[2], 6);
    buffer.GetStorage().clear();
    buffer.AdoptStorage();
    EXPECT_EQ(buffer.GetSize(), 0);
    EXPECT_EQ(buffer.GetCapacity() >= 1, true);
}

TEST(ByteReader, ReadsLittleEndianScalarsAndFailsWithoutMovingWhenShort)
{
    // After the flag 0x11 come 80, EF BE, EF BE AD DE, four float bytes and then 01 02 03.
    auto buffer = BufferOf(ObjectStreamWriter().U8(0x11).U8(0x80).U16(0xBEEF).U32(0xDEADBEEF).Float(-2.5f)
                               .U8(1).U8(2).U8(3).Bytes());
    zR_ByteReader reader(buffer.get());
    EXPECT_EQ(reader.GetHeaderFlag(), 0x11);

    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    float f = 0;
    ASSERT_TRUE(reader.ReadU8(&u8));
    EXPECT_EQ(u8, 0x80);
    ASSERT_TRUE(reader.ReadU16(&u16));
    EXPECT_EQ(u16, 0xBEEF);
    ASSERT_TRUE(reader.ReadU32(&u32));
    EXPECT_EQ(u32, 0xDEADBEEFu);
    ASSERT_TRUE(reader.ReadFloat(&f));
    EXPECT_EQ(f, -2.5f);

    const int cursor = buffer->GetCursor();
    // Three bytes remain, too few for four. The cursor stays, so the next two form 0x0201 and the
    // last is left for ReadU8.
    EXPECT_FALSE(reader.ReadU32(&u32));
    EXPECT_EQ(buffer->GetCursor(), cursor);
    ASSERT_TRUE(reader.ReadU16(&u16));
    EXPECT_EQ(u16, 0x0201);
    EXPECT_FALSE(reader.ReadU16(&u16));
    ASSERT_TRUE(reader.ReadU8(&u8));
    EXPECT_FALSE(reader.ReadU8(&u8));
}

TEST(ByteReader, NegativeHeaderFlagIsKept)
{
    auto buffer = BufferOf({0xFF});
    zR_ByteReader reader(buffer.get());
    EXPECT_EQ(reader.GetHeaderFlag(), -1);
}

TEST(ByteReader, CountsByWidthCode)
{
    struct Row {
        int widthCode;
        std::vector<std::uint8_t> bytes;
        bool ok;
        int count;
    };
    // Width codes 1, 2 and 3 mean one, two and four bytes. The first two are unsigned, so FF FF is
    // 65535, while the four-byte form is signed, so FF FF FF FF is -1. Codes 0 and 4 fail.
    const std::vector<Row> rows = {
        {1, {0xFF}, true, 255},
        {2, {0x02, 0x00}, true, 2},
        {2, {0xFF, 0xFF}, true, 65535},
        {3, {0xFF, 0xFF, 0xFF, 0xFF}, true, -1},
        {3, {0x00, 0x00, 0x00, 0x80}, true, INT32_MIN},
        {3, {0x01, 0x02, 0x03}, false, 0},
        {2, {0x01}, false, 0},
        {1, {}, false, 0},
        {0, {0x01}, false, 0},
        {4, {0x01, 0x00, 0x00, 0x00}, false, 0},
    };
    for (const Row& row : rows) {
        // The leading 1 is eaten by the constructor as the flag, which is why a failed count
        // leaves the cursor at 1.
        std::vector<std::uint8_t> bytes = {1};
        bytes.insert(bytes.end(), row.bytes.begin(), row.bytes.end());
        auto buffer = BufferOf(bytes);
        zR_ByteReader reader(buffer.get());
        int count = 0;
        EXPECT_EQ(reader.ReadCount(&count, row.widthCode), row.ok) << "width code " << row.widthCode;
        if (row.ok) {
            EXPECT_EQ(count, row.count) << "width code " << row.widthCode;
        } else {
            EXPECT_EQ(buffer->GetCursor(), 1) << "width code " << row.widthCode;
        }
    }
}

TEST(ByteReader, HeaderString)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool ok;
        std::string type;
    };
    // The layout is flag, presence byte, name length, name. A flag of 0x80 is negative as a signed
    // byte and still passes, so the condition is non-zero, not positive.
    const std::vector<Row> rows = {
        {"typed file", {0x01, 0x01, 0x03, 'r', 'n', 'd', 0x00}, true, "rnd"},
        {"any non-zero flag and presence", {0x80, 0x07, 0x01, 'c'}, true, "c"},
        {"empty stream", {}, false, ""},
        {"flag 0", {0x00, 0x01, 0x03, 'r', 'n', 'd'}, false, ""},
        {"presence 0", {0x01, 0x00, 0x03, 'r', 'n', 'd'}, false, ""},
        {"presence missing", {0x01}, false, ""},
        {"name length 0", {0x01, 0x01, 0x00}, false, ""},
        {"name cut short", {0x01, 0x01, 0x03, 'r', 'n'}, false, ""},
    };
    for (const Row& row : rows) {
        auto buffer = BufferOf(row.bytes);
        zR_ByteReader reader(buffer.get());
        std::string type;
        EXPECT_EQ(reader.ReadHeaderString(&type), row.ok) << row.name;
        if (row.ok) {
            EXPECT_EQ(type, row.type) << row.name;
        }
    }
}

TEST(ByteReader, OwnsOrBorrowsItsBuffer)
{
    auto owned = BufferOf({1, 2});
    {
        zR_ByteReader reader(std::move(owned));
        std::uint8_t value = 0;
        ASSERT_TRUE(reader.ReadU8(&value));
        EXPECT_EQ(value, 2);
    }
    // The borrowed buffer outlives its reader and keeps the cursor it left.
    auto borrowed = BufferOf({1, 2});
    {
        zR_ByteReader reader(borrowed.get());
    }
    EXPECT_EQ(borrowed->GetCursor(), 1);
}
