// pack_font: turns a TrueType or OpenType file into the engine's scrambled
// ".zrfnt" form, and back for a check.
//
//   pack_font pack   FONT.ttf   OUT.zrfnt
//   pack_font unpack FONT.zrfnt OUT.ttf
//
// The scrambling only keeps the fonts from lying in the game folder as plain
// font files; it protects nothing.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/text/font_scramble.h"

namespace {

bool ReadAll(const char* szPath, std::vector<std::uint8_t>& vBytes)
{
    std::ifstream in(szPath, std::ios::binary);
    if (!in)
        return false;
    vBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const char* szPath, const std::vector<std::uint8_t>& vBytes)
{
    std::ofstream out(szPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(vBytes.data()), static_cast<std::streamsize>(vBytes.size()));
    return static_cast<bool>(out);
}

int Usage()
{
    std::fprintf(stderr, "usage: pack_font pack FONT.ttf OUT.zrfnt\n       pack_font unpack FONT.zrfnt OUT.ttf\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    const bool bPack = std::strcmp(argv[1], "pack") == 0;
    if (!bPack && std::strcmp(argv[1], "unpack") != 0)
        return Usage();
    std::vector<std::uint8_t> vIn;
    if (!ReadAll(argv[2], vIn)) {
        std::fprintf(stderr, "pack_font: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::vector<std::uint8_t> vOut =
        bPack ? ScrambleFontBytes(vIn.data(), vIn.size()) : UnscrambleFontBytes(vIn.data(), vIn.size());
    if (!WriteAll(argv[3], vOut)) {
        std::fprintf(stderr, "pack_font: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
