// What a long text costs to render when it fits the texture: the peak
// resident memory of one RenderTextPixels call, the peak reset before each
// case (Linux's clear_refs). 10 MB of words at sizes 1 and 2 (where no
// glyph is more than a pixel wide) unwrapped and wrapped, 10 MB of one
// letter, 1 and 10 MB of tags each of a colour of its own, 4 MB of distinct
// code points (nearly all lacking from the font), 1 MB of picture tags each
// naming a file of its own, and 100 KB of words at size 20, plain and with
// shadow and outline. Each line gives the texture made (or the refusal
// logged) and the pixel block's own share, which the device's texture limit
// bounds. With a case name as its argument only that case runs.
//
// The font is the system's DejaVu Sans (found through fontconfig), packed at
// start-up, on the recording device (16384 pixels a side).

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/font_sandbox.h"
#include "bench/peak_memory.h"
#include "core/log.h"
#include "scene/text/font.h"

namespace {

// The first lines logged, and how many there were: keeping them all would
// count in the peak.
std::vector<std::string> g_vLines;
std::size_t g_nLines = 0;

std::string Words(std::size_t nBytes)
{
    std::string s;
    s.reserve(nBytes + 64);
    while (s.size() < nBytes)
        s += "lorem ipsum dolor sit amet, ";
    return s;
}

// Tags of as many colours as fit, each a colour no other tag has (a blank
// between them: the entry after a closing tag is never read as a tag).
std::string ColourTags(std::size_t nBytes)
{
    std::string s;
    s.reserve(nBytes + 64);
    for (int i = 0; s.size() < nBytes; ++i)
        s += "<color r=\"0." + std::to_string(i) + "\" g=\"0\" b=\"1\">a</color> ";
    return s;
}

// Every code point from U+00A0 on, up to the size, each once.
std::string DistinctCodes(std::size_t nBytes)
{
    std::string s;
    s.reserve(nBytes + 8);
    for (std::uint32_t nCode = 0xA0; s.size() < nBytes && nCode < 0x110000; ++nCode) {
        if (nCode >= 0xD800 && nCode < 0xE000)
            continue;
        if (nCode < 0x800) {
            s += static_cast<char>(0xC0 | (nCode >> 6));
        } else if (nCode < 0x10000) {
            s += static_cast<char>(0xE0 | (nCode >> 12));
            s += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (nCode >> 18));
            s += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        }
        s += static_cast<char>(0x80 | (nCode & 0x3F));
    }
    return s;
}

// Picture tags of as many names as fit, none of them a file.
std::string PictureTags(std::size_t nBytes)
{
    std::string s;
    s.reserve(nBytes + 32);
    for (int i = 0; s.size() < nBytes; ++i)
        s += "<sym" + std::to_string(i) + "> ";
    return s;
}

struct Case {
    const char* szName;
    std::string sText;
    int nSize;
    int nMaxWidth;
    bool bStyled = false;
};

} // namespace

int main(int argc, char** argv)
{
    const char* szOnly = argc > 1 ? argv[1] : nullptr;
    FontSandbox sandbox;
    if (!sandbox.Open("/tmp/zerova_bench_text_memory_XXXXXX"))
        return 1;
    SetLogSink([](std::string_view line) {
        if (g_nLines++ < 2)
            g_vLines.emplace_back(line);
    });
    {
        FontBenchEngine engine;
        if (!engine.pFont)
            return 1;
        const zR_FontPtr pFont = engine.pFont;
        const std::size_t nTen = 10u << 20;
        const std::vector<Case> vCases = {
            {"size1", Words(nTen), 1, -1},
            {"size1wrap", Words(nTen), 1, 16000},
            {"letters", std::string(nTen, 'a'), 1, 16000},
            {"size2wrap", Words(nTen), 2, 400},
            {"size2wide", Words(nTen), 2, 16000},
            {"colours", ColourTags(1u << 20), 1, -1},
            {"colours2", ColourTags(nTen), 2, 16000},
            {"codes", DistinctCodes(4u << 20), 1, -1},
            {"pictures", PictureTags(1u << 20), 1, -1},
            {"size20", Words(100u << 10), 20, 2000},
            {"size20styled", Words(100u << 10), 20, 2000, true},
        };
        for (const Case& c : vCases) {
            if (szOnly && std::strcmp(szOnly, c.szName) != 0)
                continue;
            zR_TextStyle style;
            style.m_nFontSize = c.nSize;
            style.m_bDisplayShadow = c.bStyled;
            style.m_fShadowPosX = style.m_fShadowPosY = 2.0f;
            style.m_bDisplayOutline = c.bStyled;
            style.m_nOutlineSize = 2;
            g_vLines.clear();
            g_nLines = 0;
            ResetPeak();
            const double fBefore = PeakMegabytes();
            const auto t0 = std::chrono::steady_clock::now();
            int nLines = 0;
            const auto pBlock = pFont->RenderTextPixels(c.sText, c.nMaxWidth, style, &nLines);
            const double dSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const double fPeak = PeakMegabytes();
            std::printf("%s: %.1f MB text at size %d, wrap %d: peak %.1f MB above the %.1f MB before, %.2f s",
                        c.szName, static_cast<double>(c.sText.size()) / (1 << 20), c.nSize, c.nMaxWidth,
                        fPeak - fBefore, fBefore, dSeconds);
            if (pBlock)
                std::printf(", %d x %d, %d lines (its pixels %.1f MB)\n", pBlock->nWidth, pBlock->nHeight, nLines,
                            static_cast<double>(pBlock->vPixels.size()) / (1 << 20));
            else
                std::printf(", refused\n");
            for (const std::string& sLine : g_vLines)
                std::printf("  logged: %s\n", sLine.c_str());
            if (g_nLines > g_vLines.size())
                std::printf("  logged: %zu lines more\n", g_nLines - g_vLines.size());
        }
    }
    SetLogSink(nullptr);
    return 0;
}
