/*
 * Computes an MD5 digest over input handed over in pieces of any size. Update keeps a running bit
 * count, gathers bytes in a 64-byte buffer and passes full blocks to Transform, which folds them
 * into four state words. Finalize sends the padding and the bit count through the same Update,
 * then writes the state out as the digest. HexDigest has text to give only after that.
 */
#include "core/files/md5_context.h"

#include <cstdio>
#include <cstring>

namespace {

uint32_t RotateLeft(uint32_t nValue, int nBits)
{
    // nBits must stay within 1 to 31: with 0 the right shift would be by 32, which is undefined
    // for a 32-bit value.
    return (nValue << nBits) | (nValue >> (32 - nBits));
}

uint32_t ReadLittleEndian(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLittleEndian(uint32_t nValue, uint8_t* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(nValue >> (8 * i));
}

const int kShifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// floor(abs(sin(i + 1)) * 2^32), the table T of RFC 1321.
const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

} // namespace

Md5Context::Md5Context() : m_aState{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}
{
}

void Md5Context::Transform(const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = ReadLittleEndian(block + 4 * i);

    uint32_t a = m_aState[0], b = m_aState[1], c = m_aState[2], d = m_aState[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // Rounds after the first read the 16 words in another order. The factors 5, 3 and 7
            // are odd, so each word is still used once per round; here the order starts 1, 6, 11.
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        const uint32_t nRotated = b + RotateLeft(a + f + kSines[i] + x[g], kShifts[i]);
        a = d;
        d = c;
        c = b;
        b = nRotated;
    }
    m_aState[0] += a;
    m_aState[1] += b;
    m_aState[2] += c;
    m_aState[3] += d;
}

void Md5Context::Update(const void* pBytes, size_t nLength)
{
    if (m_bFinalized || nLength == 0)
        return;
    const uint8_t* pInput = static_cast<const uint8_t*>(pBytes);
    // Bytes waiting in the buffer, taken before the count moves on: after 70 bytes the count is
    // 560, 560 >> 3 is 70, and 70 & 0x3f is 6.
    size_t nIndex = (m_aCount[0] >> 3) & 0x3f;

    const uint64_t nBits = (uint64_t(m_aCount[1]) << 32 | m_aCount[0]) + uint64_t(nLength) * 8;
    m_aCount[0] = uint32_t(nBits);
    m_aCount[1] = uint32_t(nBits >> 32);

    const size_t nFree = 64 - nIndex;
    size_t i = 0;
    // With 6 bytes waiting and 130 new ones, 58 complete the buffer, the next 64 are transformed
    // straight from the input, and the last 8 start the buffer again.
    if (nLength >= nFree) {
        std::memcpy(m_aBuffer + nIndex, pInput, nFree);
        Transform(m_aBuffer);
        for (i = nFree; i + 64 <= nLength; i += 64)
            Transform(pInput + i);
        nIndex = 0;
    }
    std::memcpy(m_aBuffer + nIndex, pInput + i, nLength - i);
}

void Md5Context::Finalize()
{
    if (m_bFinalized)
        return;
    // Saved first, because the padding goes through Update too and would change the count.
    uint8_t bits[8];
    WriteLittleEndian(m_aCount[0], bits);
    WriteLittleEndian(m_aCount[1], bits + 4);

    // One 0x80 byte, then zeros up to 56 bytes modulo 64.
    static const uint8_t kPadding[64] = {0x80};
    const size_t nIndex = (m_aCount[0] >> 3) & 0x3f;
    // Gives 1 to 64 bytes: 53 when 3 are waiting, and 60 when 60 are, of which 4 end that block
    // and 56 open the next.
    const size_t nPadding = nIndex < 56 ? 56 - nIndex : 120 - nIndex;
    Update(kPadding, nPadding);
    Update(bits, 8);

    for (int i = 0; i < 4; ++i)
        WriteLittleEndian(m_aState[i], m_aDigest + 4 * i);
    std::memset(m_aBuffer, 0, sizeof m_aBuffer);
    // Set last, since Update drops all input once the flag is on.
    m_bFinalized = true;
}

std::string Md5Context::HexDigest() const
{
    if (!m_bFinalized)
        return std::string();
    char text[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", m_aDigest[i]);
    return std::string(text, 32);
}
