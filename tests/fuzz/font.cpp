// Any bytes as a ".zrfnt" font, loaded as the resource cache loads one and
// then rendering texts of its glyphs with styles steered by the first
// bytes: sizes, outline, shadow, wrapping and markup. The first byte says
// whether the rest is the scrambled file itself or a font that is scrambled
// first, so that mutations reach FreeType's readers. An empty corpus folder
// is seeded with small fonts of our own writer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/text/font.h"
#include "scene/text/font_scramble.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/fixtures/font_writer.h"

namespace {

void WriteSeed(const std::filesystem::path& file, std::uint8_t nMode, const std::vector<std::uint8_t>& vBytes)
{
    std::ofstream out(file, std::ios::binary);
    out.put(static_cast<char>(nMode));
    out.write(reinterpret_cast<const char*>(vBytes.data()), static_cast<std::streamsize>(vBytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    for (int i = 1; i < *pArgc; ++i) {
        const char* szArg = (*pArgv)[i];
        std::error_code error;
        if (szArg[0] == '-' || !std::filesystem::is_directory(szArg, error))
            continue;
        if (!std::filesystem::is_empty(szArg, error))
            break;
        const std::filesystem::path folder = szArg;
        const std::vector<std::uint8_t> vSmall = zR_FontWriter::TrueType(12);
        const std::vector<std::uint8_t> vFull = zR_FontWriter::TrueType();
        WriteSeed(folder / "plain_small", 1, vSmall);
        WriteSeed(folder / "plain_full", 1, vFull);
        WriteSeed(folder / "scrambled_full", 0, ScrambleFontBytes(vFull.data(), vFull.size()));
        break;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzFiles& files = FuzzFiles::Get();
    FuzzBytes bytes(pData, nSize);
    const std::uint8_t nMode = bytes.Byte();
    const std::uint8_t nStyleBits = bytes.Byte();
    const int nFontSize = 1 + bytes.Byte() % 64;
    const int nOutline = bytes.SignedByte() % 16;
    const int nShadow = bytes.SignedByte() % 24;
    const int nMaxWidth = bytes.SignedByte() * 2;
    std::vector<std::uint8_t> vFile(bytes.Rest(), bytes.Rest() + bytes.RestSize());
    if (nMode % 2 == 1)
        vFile = ScrambleFontBytes(vFile.data(), vFile.size());
    files.Put("assets/fonts/f.zrfnt", vFile.data(), vFile.size());
    // Now and then the same file is the bold face too.
    if ((nMode & 2) != 0)
        files.Put("assets/fonts/f_b.zrfnt", vFile.data(), vFile.size());
    else
        std::filesystem::remove(files.Sandbox().Install() / "assets/fonts/f_b.zrfnt");

    zR_Font font;
    if (!font.Load("assets/fonts/f"))
        return 0;
    zR_TextStyle style;
    style.m_nFontSize = nFontSize;
    style.m_nAlign = nStyleBits % 3;
    style.m_bBreakWords = (nStyleBits & 4) != 0;
    style.m_bDisplayOutline = (nStyleBits & 8) != 0;
    style.m_nOutlineSize = nOutline;
    style.m_bDisplayShadow = (nStyleBits & 16) != 0;
    style.m_fShadowPosX = static_cast<float>(nShadow);
    style.m_fShadowPosY = static_cast<float>(-nShadow / 2);
    style.m_fLineSpacing = (nStyleBits & 32) != 0 ? 1.5f : 1.0f;
    for (const char* szText : {"AB yz", "Hello, <b>bold</b> and <color r=\"1\" g=\"0\" b=\"0\">red</color>\nnext line",
                               "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 ~}|{"}) {
        int nLines = 0;
        const auto pBlock = font.RenderTextPixels(szText, nMaxWidth, style, &nLines);
        if (pBlock && (nLines < 1 || pBlock->vPixels.size() !=
                                         static_cast<std::size_t>(pBlock->nWidth) * pBlock->nHeight * 4u))
            __builtin_trap();
    }
    return 0;
}
