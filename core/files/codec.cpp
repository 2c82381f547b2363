/*
 * Hashes, encodes, sums and scrambles byte ranges, each function working from its arguments alone
 * apart from the build's save key. Base64 encoding reads its alphabet from a table and decoding
 * tests character ranges, so a change to one must be matched in the other. The scrambler builds
 * its keystream afresh in each call and renews it through Stir, in the same way for both
 * directions.
 */
#include "core/files/codec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "build_settings.h"
#include "core/files/md5_context.h"

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of a base64 character, or -1 outside the alphabet.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

const size_t kKeystreamWords = 512;

static_assert(sizeof(ZEROVA_SAVE_SCRAMBLE_KEY) > 1, "ZEROVA_SAVE_SCRAMBLE_KEY must not be empty");

// Replaces every used word by a hash of its index and old value, so that
// each pass over the keystream uses fresh bytes.
void Stir(std::vector<uint32_t>& keystream, size_t nLength)
{
    for (size_t i = 0; i < nLength; ++i) {
        // Adding the index makes equal words at different places diverge, so a key with repeated
        // letters does not give repeated bytes. The arithmetic is unsigned and wraps at 32 bits by
        // design.
        uint32_t v = keystream[i] * 0x9e3779b1u + uint32_t(i) * 0x85ebca77u + 0x165667b1u;
        v ^= v >> 15;
        v *= 0x2c1b3c6du;
        v ^= v >> 13;
        keystream[i] = v;
    }
}

} // namespace

std::string Md5Hex(std::string_view text)
{
    return Md5Hex(text.data(), text.size());
}

std::string Md5Hex(const void* pBytes, size_t nLength)
{
    Md5Context context;
    context.Update(pBytes, nLength);
    context.Finalize();
    return context.HexDigest();
}

std::string Base64Encode(std::string_view bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8
                         | uint8_t(bytes[i + 2]);
        text += kBase64Alphabet[n >> 18];
        text += kBase64Alphabet[(n >> 12) & 0x3f];
        text += kBase64Alphabet[(n >> 6) & 0x3f];
        text += kBase64Alphabet[n & 0x3f];
    }
    const size_t nRest = bytes.size() - i;
    if (nRest > 0) {
        // The missing bytes count as zero bits: "M" (77) gives n = 0x4d0000, so the indexes are 19
        // and 16 and the text is "TQ==".
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (nRest == 2)
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        text += kBase64Alphabet[n >> 18];
        text += kBase64Alphabet[(n >> 12) & 0x3f];
        text += nRest == 2 ? kBase64Alphabet[(n >> 6) & 0x3f] : '=';
        text += '=';
    }
    return text;
}

std::string Base64Decode(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t nGroup = 0;
    int nCount = 0;
    for (const char c : text) {
        const int nValue = Base64Value(static_cast<unsigned char>(c));
        if (nValue < 0)
            break;
        nGroup = nGroup << 6 | uint32_t(nValue);
        if (++nCount == 4) {
            bytes += char(nGroup >> 16);
            bytes += char((nGroup >> 8) & 0xff);
            bytes += char(nGroup & 0xff);
            nGroup = 0;
            nCount = 0;
        }
    }
    if (nCount == 2) {
        // Two characters carry 12 bits, the low 4 of them padding: "TQ" is 19 * 64 + 16 = 1232,
        // and 1232 >> 4 is 77, "M" again. Three characters carry 18 bits, with 2 to drop.
        bytes += char(nGroup >> 4);
    } else if (nCount == 3) {
        bytes += char(nGroup >> 10);
        bytes += char((nGroup >> 2) & 0xff);
    }
    return bytes;
}

int32_t ByteSumChecksum(const void* pBytes, size_t nLength)
{
    const uint8_t* p = static_cast<const uint8_t*>(pBytes);
    uint32_t nSum = 0;
    for (size_t i = 0; i < nLength; ++i)
        nSum += p[i];
    return static_cast<int32_t>(nSum);
}

void ScrambleSaveData(void* pBytes, size_t nLength, zR_ScrambleDirection direction)
{
    std::vector<uint32_t> keystream(kKeystreamWords, 0);
    const char* pKey = ZEROVA_SAVE_SCRAMBLE_KEY;
    const size_t nKeyLength = std::min(std::strlen(pKey), kKeystreamWords);
    for (size_t i = 0; i < nKeyLength; ++i)
        keystream[i] = static_cast<unsigned char>(pKey[i]);
    // A key of only NUL characters would leave nothing to cycle over.
    const size_t nUsed = nKeyLength > 0 ? nKeyLength : 1;
    Stir(keystream, nUsed);
    Stir(keystream, nUsed);

    uint8_t* p = static_cast<uint8_t*>(pBytes);
    size_t nWord = 0;
    for (size_t i = 0; i < nLength; ++i) {
        const uint8_t nKeyByte = uint8_t(keystream[nWord]);
        // Both directions wrap modulo 256, which is what makes them inverse: 250 + 10 is stored as
        // 4, and 4 - 10 comes back as 250.
        p[i] = direction == zR_ScrambleDirection::Apply ? uint8_t(p[i] + nKeyByte) : uint8_t(p[i] - nKeyByte);
        if (++nWord == nUsed) {
            // The next pass depends on the keystream and never on the data, so Remove meets the
            // same key bytes as Apply. Saves already written can be read only while this order and
            // the constants in Stir stay as they are.
            Stir(keystream, nUsed);
            nWord = 0;
        }
    }
}
