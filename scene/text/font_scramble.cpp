/*
 * Adds a cycling key to font bytes and takes it away again. Both directions walk their own
 * FontKeyStream in step: the key changes after each full pass, at the filler byte, so a change to
 * one loop must be made in the other.
 */
#include "scene/text/font_scramble.h"

#include <cstring>
#include <string>

#include "build_settings.h"

// sizeof counts the closing NUL. An empty key would make nSize / key.Size() divide by zero.
static_assert(sizeof(ZEROVA_FONT_SCRAMBLE_KEY) > 1, "ZEROVA_FONT_SCRAMBLE_KEY must not be empty");

namespace {

// The key bytes cycled over the file, refreshed before each pass.
class FontKeyStream {
public:
    FontKeyStream()
    {
        const std::string_view key = FontScrambleKey();
        m_vKey.assign(key.begin(), key.end());
        // The first pass already uses changed bytes, not the key text itself.
        Refresh();
    }

    std::size_t Size() const { return m_vKey.size(); }
    std::uint8_t At(std::size_t nIndex) const { return m_vKey[nIndex]; }

    void Refresh()
    {
        for (std::uint8_t& nByte : m_vKey)
            nByte = NextFontKeyByte(nByte);
    }

private:
    std::vector<std::uint8_t> m_vKey;
};

} // namespace

std::string_view FontScrambleKey()
{
    return std::string_view(ZEROVA_FONT_SCRAMBLE_KEY, sizeof(ZEROVA_FONT_SCRAMBLE_KEY) - 1);
}

std::uint8_t NextFontKeyByte(std::uint8_t nKeyByte)
{
    const std::uint32_t n = nKeyByte;
    // With 10: 1683 ^ 1 is 1682, whose low byte is 146.
    return static_cast<std::uint8_t>((n * 167u + 13u) ^ (n >> 3));
}

std::vector<std::uint8_t> ScrambleFontBytes(const std::uint8_t* pData, std::size_t nSize)
{
    FontKeyStream key;
    std::vector<std::uint8_t> vOut;
    vOut.reserve(nSize + nSize / key.Size() + 1);
    std::size_t nAt = 0;
    for (std::size_t i = 0; i < nSize; ++i) {
        vOut.push_back(static_cast<std::uint8_t>(pData[i] + key.At(nAt)));
        // A key of 3 bytes turns 6 bytes into 8, with fillers at 3 and 7.
        if (++nAt == key.Size()) {
            // The filler carries no data; any value does.
            vOut.push_back(key.At(0));
            key.Refresh();
            nAt = 0;
        }
    }
    return vOut;
}

std::vector<std::uint8_t> UnscrambleFontBytes(const std::uint8_t* pData, std::size_t nSize)
{
    FontKeyStream key;
    std::vector<std::uint8_t> vOut;
    vOut.reserve(nSize);
    std::size_t nAt = 0;
    for (std::size_t i = 0; i < nSize; ++i) {
        if (nAt == key.Size()) {
            key.Refresh();
            nAt = 0;
            continue;
        }
        vOut.push_back(static_cast<std::uint8_t>(pData[i] - key.At(nAt)));
        ++nAt;
    }
    return vOut;
}
