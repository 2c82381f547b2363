/*
 * Applies the zip stream cipher in place: the password stirs three keys, each key stream byte
 * comes from the third, and every plain byte moves the keys on. The state carries over between
 * calls, so one object must take the bytes of an entry in order, header first.
 */
#include "core/files/zip_crypto.h"

#include <zlib.h>

namespace {

std::uint32_t Crc32Step(std::uint32_t nCrc, std::uint8_t nByte)
{
    static const z_crc_t* s_pTable = get_crc_table();
    return static_cast<std::uint32_t>(s_pTable[(nCrc ^ nByte) & 0xffu]) ^ (nCrc >> 8);
}

} // namespace

zR_ZipCrypto::zR_ZipCrypto(std::string_view password)
{
    for (char c : password)
        UpdateKeys(static_cast<std::uint8_t>(c));
}

void zR_ZipCrypto::UpdateKeys(std::uint8_t nPlain)
{
    m_nKey0 = Crc32Step(m_nKey0, nPlain);
    m_nKey1 = (m_nKey1 + (m_nKey0 & 0xffu)) * 134775813u + 1u;
    m_nKey2 = Crc32Step(m_nKey2, static_cast<std::uint8_t>(m_nKey1 >> 24));
}

std::uint8_t zR_ZipCrypto::KeyStreamByte() const
{
    const std::uint32_t nTemp = (m_nKey2 | 2u) & 0xffffu;
    return static_cast<std::uint8_t>((nTemp * (nTemp ^ 1u)) >> 8);
}

void zR_ZipCrypto::Decrypt(std::uint8_t* pBytes, size_t nLength)
{
    for (size_t i = 0; i < nLength; ++i) {
        pBytes[i] ^= KeyStreamByte();
        // The byte is plain by now, and the keys must advance by plain bytes; Encrypt saves its
        // byte before the xor for the same reason.
        UpdateKeys(pBytes[i]);
    }
}

void zR_ZipCrypto::Encrypt(std::uint8_t* pBytes, size_t nLength)
{
    for (size_t i = 0; i < nLength; ++i) {
        const std::uint8_t nPlain = pBytes[i];
        pBytes[i] ^= KeyStreamByte();
        UpdateKeys(nPlain);
    }
}

std::uint8_t zR_ZipCrypto::CheckByte(std::uint32_t nCrc, std::uint32_t nDosDateTime, std::uint32_t nFlags)
{
    if (nFlags & 0x8u)
        return static_cast<std::uint8_t>((nDosDateTime >> 8) & 0xffu);
    return static_cast<std::uint8_t>(nCrc >> 24);
}
