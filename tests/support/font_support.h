// What the text tests share: system fonts found through fontconfig and packed
// into ".zrfnt" files in a texture sandbox at test time, a resource cache that
// knows fonts, and read-back of rendered text pixels.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/res_hub.h"
#include "scene/text/font.h"
#include "scene/text/font_scramble.h"
#include "scene/text/text_blend.h"
#include "scene/textures/texture_impl.h"
#include "support/texture_support.h"

namespace font_test {

// The file fontconfig picks for a pattern such as "DejaVu Sans:bold"; empty
// when fontconfig is missing.
inline std::string SystemFontFile(const std::string& sPattern)
{
    const std::string sCommand = "fc-match -f '%{file}' '" + sPattern + "' 2>/dev/null";
    std::string sPath;
    if (FILE* pPipe = popen(sCommand.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pPipe))
            sPath += buffer;
        pclose(pPipe);
    }
    return sPath;
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system font of the pattern, scrambled as tools/pack_font writes it.
inline std::vector<std::uint8_t> PackedSystemFont(const std::string& sPattern)
{
    const std::vector<std::uint8_t> vFont = ReadFileBytes(SystemFontFile(sPattern));
    EXPECT_GT(vFont.size(), 1000u) << "no system font for " << sPattern << " (tools/setup installs fonts-dejavu-core)";
    return ScrambleFontBytes(vFont.data(), vFont.size());
}

// The packed system font of the pattern, read and packed once per test program.
inline const std::vector<std::uint8_t>& PackedFont(const std::string& sPattern)
{
    static std::map<std::string, std::vector<std::uint8_t>> s_mPacked;
    auto it = s_mPacked.find(sPattern);
    if (it == s_mPacked.end())
        it = s_mPacked.emplace(sPattern, PackedSystemFont(sPattern)).first;
    return it->second;
}

// Fonts under "assets/fonts": "sans" (regular and bold, no italic) and
// "mono" (regular only), with the resource cache that loads them.
class FontSandbox {
public:
    FontSandbox()
    {
        zR_Texture_Impl::RegisterKind(m_hub);
        zR_Font::RegisterKind(m_hub);
        m_sandbox.Put("assets/fonts/sans.zrfnt", PackedFont("DejaVu Sans"));
        m_sandbox.Put("assets/fonts/sans_b.zrfnt", PackedFont("DejaVu Sans:bold"));
        m_sandbox.Put("assets/fonts/mono.zrfnt", PackedFont("DejaVu Sans Mono"));
    }

    zR_FontPtr Font(const std::string& sName)
    {
        return std::dynamic_pointer_cast<zR_Font>(m_hub.GetFont("assets/fonts/" + sName));
    }

    texture_test::TextureSandbox& Sandbox() { return m_sandbox; }
    zR_ResHub& Hub() { return m_hub; }
    LogCapture& Log() { return m_sandbox.Log(); }

private:
    texture_test::TextureSandbox m_sandbox;
    zR_ResHub m_hub;
};

// One pixel of a block as bytes blue, green, red, alpha.
inline std::vector<std::uint8_t> PixelAt(const zR_PixelBlock& block, int nX, int nY)
{
    const std::size_t nAt = (static_cast<std::size_t>(nY) * block.nWidth + nX) * 4u;
    return std::vector<std::uint8_t>(block.vPixels.begin() + nAt, block.vPixels.begin() + nAt + 4);
}

inline std::uint8_t AlphaAt(const zR_PixelBlock& block, int nX, int nY)
{
    return block.vPixels[(static_cast<std::size_t>(nY) * block.nWidth + nX) * 4u + 3];
}

// The bounding box of the pixels with any alpha; all -1 when there are none.
struct InkBox {
    int nLeft = -1;
    int nTop = -1;
    int nRight = -1;
    int nBottom = -1;
};

inline InkBox FindInk(const zR_PixelBlock& block)
{
    InkBox box;
    for (int y = 0; y < block.nHeight; ++y) {
        for (int x = 0; x < block.nWidth; ++x) {
            if (AlphaAt(block, x, y) == 0)
                continue;
            if (box.nLeft < 0 || x < box.nLeft)
                box.nLeft = x;
            if (box.nTop < 0)
                box.nTop = y;
            box.nRight = std::max(box.nRight, x);
            box.nBottom = y;
        }
    }
    return box;
}

} // namespace font_test
