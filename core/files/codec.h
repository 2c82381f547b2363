// Byte codecs without shared state: MD5 as hex text, base64, the checksum of
// file modes 2 and 3 and the save scrambler of file modes 1 and 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// 32 lower-case hexadecimal digits. The byte form serves fixed-layout records
// such as the text style: Md5Hex(&style, sizeof style).
std::string Md5Hex(std::string_view text);
std::string Md5Hex(const void* pBytes, size_t nLength);

// RFC 4648 with padding.
std::string Base64Encode(std::string_view bytes);
// Decodes up to the first '=' or the first character outside the alphabet
// (whitespace included) and ignores the rest; a lone trailing character of a
// group gives nothing. Never fails.
std::string Base64Decode(std::string_view text);

// Sum of the bytes taken unsigned, wrapping in 32 bits.
int32_t ByteSumChecksum(const void* pBytes, size_t nLength);

enum class zR_ScrambleDirection { Apply, Remove };

// Scrambles or unscrambles in place with the build's save key. Remove undoes
// Apply at any length; no state is kept between calls.
void ScrambleSaveData(void* pBytes, size_t nLength, zR_ScrambleDirection direction);
