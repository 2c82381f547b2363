// The byte scrambling of ".zrfnt" font files, shared by the font loader and
// tools/pack_font. It only keeps font files from being plain TrueType files
// in the game folder; it protects nothing, since the key ships in the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The key's text is a build setting (ZEROVA_FONT_SCRAMBLE_KEY).
std::string_view FontScrambleKey();

// What every key byte becomes before each pass over the key.
std::uint8_t NextFontKeyByte(std::uint8_t nKeyByte);

// Each byte plus the current key byte; after every full pass over the key
// one filler byte follows, which unscrambling skips.
std::vector<std::uint8_t> ScrambleFontBytes(const std::uint8_t* pData, std::size_t nSize);
// The reverse of ScrambleFontBytes.
std::vector<std::uint8_t> UnscrambleFontBytes(const std::uint8_t* pData, std::size_t nSize);
