/*
 * Checks the MD5, Base64, byte sum and scrambling functions in two ways. Known results fix the
 * exact output, and loops over many lengths check what must hold for any input, such as a round
 * trip or the independence from how the input is split. The random data comes from fixed seeds, so
 * a failure comes back with the same bytes on every run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "core/files/codec.h"
#include "core/files/md5_context.h"

namespace {

// An input with its expected output. Both are std::string, so a row can hold zero bytes as long as
// it gives the length.
struct CodecCase {
    std::string input;
    std::string output;
};

// The generator is taken by reference and moves on, so calls one after the other give different
// bytes.
std::string RandomBytes(std::mt19937& random, size_t nLength)
{
    std::string bytes(nLength, '\0');
    for (char& c : bytes)
        c = char(random() & 0xff);
    return bytes;
}

} // namespace

TEST(Md5, MatchesTheRfc1321TestSuite)
{
    const std::vector<CodecCase> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Multi-block input.
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        EXPECT_EQ(Md5Hex(c.input), c.output);
        // The overload that takes a pointer and a length must agree with the one for strings.
        EXPECT_EQ(Md5Hex(c.input.data(), c.input.size()), c.output);
    }
}

TEST(Md5, PiecewiseUpdatesMatchOneUpdate)
{
    // 150 bytes cross two block boundaries and the 56-byte padding limit.
    std::mt19937 random(7);
    const std::string text = RandomBytes(random, 150);
    const std::string whole = Md5Hex(text);
    // Splits the text into three pieces, the middle one around the 64-byte block size. With a
    // first piece of 10 and a second of 64 the last has 76 bytes; a first piece of 100 and a
    // second of 65 would pass the end and is skipped. Empty pieces occur at either end and in the
    // middle.
    for (size_t nFirst = 0; nFirst <= text.size(); ++nFirst) {
        for (size_t nSecond : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65)}) {
            if (nFirst + nSecond > text.size())
                continue;
            Md5Context context;
            context.Update(text.data(), nFirst);
            context.Update(text.data() + nFirst, nSecond);
            context.Update(text.data() + nFirst + nSecond, text.size() - nFirst - nSecond);
            context.Finalize();
            ASSERT_EQ(context.HexDigest(), whole) << "split at " << nFirst << " and " << nSecond;
        }
    }
}

// Padding adds one marker byte and an eight-byte length. 55 + 9 is exactly one block of 64, while
// 56 needs a second; in the same way 119 + 9 fills two blocks and 120 needs a third.
TEST(Md5, PadsCorrectlyAroundTheBlockBoundaries)
{
    // Lengths at which the length field no longer fits the last block.
    const std::vector<std::pair<size_t, std::string>> cases = {
        {55, "04364420e25c512fd958a70738aa8f72"},  {56, "668a72d5ba17f08e62dabcafad6db14b"},
        {57, "693037871c4a9d3d8685018905cb530a"},  {63, "7dc2ca208106a2f703567bdff99d8981"},
        {64, "c1bb4f81d892b2d57947682aeb252456"},  {65, "1bc932052302d074bdec39795fe00cf6"},
        {119, "ab347a5f68c8a443cfcddc633f12c24f"}, {120, "fb98667f98096de92620b64f46e1c5b5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Hex(std::string(c.first, 'x')), c.second) << "length " << c.first;
}

TEST(Md5, DigestExistsOnlyAfterFinalizeAndStaysFixed)
{
    Md5Context context;
    context.Update("abc", 3);
    EXPECT_EQ(context.HexDigest(), "");
    context.Finalize();
    EXPECT_EQ(context.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    // After the first Finalize neither another one nor more data may change the digest.
    context.Finalize();
    context.Update("more", 4);
    EXPECT_EQ(context.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");

    // Embedded zero bytes are data, not terminators.
    const char record[4] = {'a', '\0', 'b', '\0'};
    EXPECT_EQ(Md5Hex(record, sizeof record), Md5Hex(std::string(record, sizeof record)));
    EXPECT_NE(Md5Hex(record, sizeof record), Md5Hex("a"));
}

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors)
{
    // The last row has bytes above 0x7f and a zero byte, so it needs its length spelled out; its
    // output also uses '/'.
    const std::vector<CodecCase> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {std::string("\xff\xfe\xfd\x00\x3e\x3f", 6), "//79AD4/"},
    };
    // Every row is checked in both directions.
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(Base64Encode(c.input), c.output);
        EXPECT_EQ(Base64Decode(c.output), c.input);
    }
}

TEST(Base64, DecodeStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    // What was decoded before the stop is kept, and bits that do not fill a byte are dropped.
    // "YWI" lacks its padding but carries 18 bits, hence two bytes; "Y" has 6 bits and gives none.
    // "YW Jj" stops at the blank after 12 bits, which give "a". '-' and '_' of the URL alphabet
    // count as outside.
    const std::vector<CodecCase> cases = {
        {"YWI", "ab"},
        {"YWJ", "ab"},
        {"Y", ""},
        {"Zm9vY", "foo"},
        {"YW Jj", "a"},
        {"Zm9v\nYmFy", "foo"},
        {"YWJj=YWJj", "abc"},
        {"=YWJj", ""},
        {"-_-_", ""},
        {"Zm9v\xff\x80YmFy", "foo"},
        {std::string("Zm9v\0YmFy", 9), "foo"},
        {"\x80\x81\xfe\xff", ""},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Base64Decode(c.input), c.output);
    }
}

TEST(Base64, RoundTripsArbitraryBytesAtEveryLength)
{
    std::mt19937 random(11);
    for (size_t n = 0; n <= 300; ++n) {
        const std::string bytes = RandomBytes(random, n);
        const std::string text = Base64Encode(bytes);
        ASSERT_EQ(text.size() % 4, 0u);
        // Every started group of three bytes takes four characters: for n = 4 the integer division
        // gives 6 / 3 * 4 = 8.
        ASSERT_EQ(text.size(), (n + 2) / 3 * 4);
        ASSERT_EQ(Base64Decode(text), bytes) << "length " << n;
    }
    // Every byte value once, whatever the random texts happened to contain.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
}

TEST(ByteSumChecksum, SumsUnsignedBytesWrappingIn32Bits)
{
    // 97 + 98 + 99 is 294. The next line shows that a byte of 0xff counts as 255 and not as -1.
    EXPECT_EQ(ByteSumChecksum("abc", 3), 294);
    EXPECT_EQ(ByteSumChecksum("\xff", 1), 255);
    EXPECT_EQ(ByteSumChecksum(nullptr, 0), 0);
    EXPECT_EQ(ByteSumChecksum("abc", 0), 0);

    // 8421505 x 255 passes INT32_MAX; 16843010 x 255 passes 2^32.
    const std::vector<uint8_t> full(16843010, 0xff);
    // This sum still fits a signed 32-bit number. One byte more makes 2147483775, which wraps to
    // -2147483521, and the full buffer's 4294967550 leaves 254 after 2^32 is taken off.
    EXPECT_EQ(ByteSumChecksum(full.data(), 8421504), 2147483520);
    EXPECT_EQ(ByteSumChecksum(full.data(), 8421505), -2147483521);
    EXPECT_EQ(ByteSumChecksum(full.data(), full.size()), 254);
}

TEST(ScrambleSaveData, RemoveUndoesApplyAtAnyLength)
{
    std::mt19937 random(3);
    for (size_t n = 0; n <= 1100; ++n) {
        const std::string original = RandomBytes(random, n);
        std::string bytes = original;
        ScrambleSaveData(bytes.data(), bytes.size(), zR_ScrambleDirection::Apply);
        // An empty text cannot change and a very short one might scramble to itself by chance, so
        // a difference is only demanded from 16 bytes on.
        if (n >= 16) {
            ASSERT_NE(bytes, original) << "length " << n;
        }
        // Scrambling the same text a second time must give the same bytes, or a file could not be
        // read back by a later call.
        std::string again = original;
        ScrambleSaveData(again.data(), again.size(), zR_ScrambleDirection::Apply);
        ASSERT_EQ(again, bytes) << "no state may carry over between calls";
        ScrambleSaveData(bytes.data(), bytes.size(), zR_ScrambleDirection::Remove);
        ASSERT_EQ(bytes, original) << "length " << n;

        // The two directions also cancel out in the other order, starting with Remove on plain
        // data.
        ScrambleSaveData(bytes.data(), bytes.size(), zR_ScrambleDirection::Remove);
        ScrambleSaveData(bytes.data(), bytes.size(), zR_ScrambleDirection::Apply);
        ASSERT_EQ(bytes, original) << "length " << n;
    }
    // A null pointer is allowed when the length is zero.
    ScrambleSaveData(nullptr, 0, zR_ScrambleDirection::Apply);
}

TEST(ScrambleSaveData, EveryPassOverTheKeyUsesNewBytes)
{
    // sizeof counts the literal's terminator, which is taken off, and the length is capped at 512.
    const size_t nKeyLength = std::min<size_t>(sizeof(ZEROVA_SAVE_SCRAMBLE_KEY) - 1, 512);
    // The data is the same everywhere, so a difference between the three stretches can only come
    // from the scrambling.
    std::vector<uint8_t> zeros(3 * nKeyLength, 0);
    ScrambleSaveData(zeros.data(), zeros.size(), zR_ScrambleDirection::Apply);
    const std::vector<uint8_t> first(zeros.begin(), zeros.begin() + nKeyLength);
    const std::vector<uint8_t> second(zeros.begin() + nKeyLength, zeros.begin() + 2 * nKeyLength);
    const std::vector<uint8_t> third(zeros.begin() + 2 * nKeyLength, zeros.end());
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, std::vector<uint8_t>(nKeyLength, 0));
}
