// The traditional zip encryption: three 32-bit keys stirred with CRC-32 by
// every plain byte, and a 12-byte header in front of each encrypted entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class zR_ZipCrypto {
public:
    static constexpr size_t kHeaderSize = 12;

    // Keys set from the password.
    explicit zR_ZipCrypto(std::string_view password);

    void Decrypt(std::uint8_t* pBytes, size_t nLength);
    void Encrypt(std::uint8_t* pBytes, size_t nLength);

    // The byte that the last header byte must decrypt to: the high byte of the
    // CRC, or of the DOS time when the sizes follow the data (flag bit 3).
    static std::uint8_t CheckByte(std::uint32_t nCrc, std::uint32_t nDosDateTime, std::uint32_t nFlags);

private:
    void UpdateKeys(std::uint8_t nPlain);
    std::uint8_t KeyStreamByte() const;

    std::uint32_t m_nKey0 = 0x12345678u;
    std::uint32_t m_nKey1 = 0x23456789u;
    std::uint32_t m_nKey2 = 0x34567890u;
};
