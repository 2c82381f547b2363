// Working state of one MD5 computation (RFC 1321).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Md5Context {
public:
    Md5Context();

    // Ignored once the context is finalized.
    void Update(const void* pBytes, size_t nLength);
    // Pads, appends the bit count and fixes the digest; a second call does nothing.
    void Finalize();
    // 32 lower-case hexadecimal digits, or "" while not finalized.
    std::string HexDigest() const;

private:
    void Transform(const uint8_t block[64]);

    bool m_bFinalized = false;
    uint8_t m_aBuffer[64] = {};
    // Number of input bits modulo 2^64, low word first.
    uint32_t m_aCount[2] = {0, 0};
    uint32_t m_aState[4];
    uint8_t m_aDigest[16] = {};
};
