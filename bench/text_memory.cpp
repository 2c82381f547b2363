// What a long text costs to render when it fits the texture: the peak
// resident memory of one RenderTextPixels call, the peak reset before each
// case (Linux's clear_refs). 10 MB of words at sizes 1 and 2 (where no
// glyph is more than a pixel wide) unwrapped and wrapped, 10 MB of one
// letter, 1 and 10 MB of tags each of a colour of its own, 4 MB of distinct
// code points (nearly all lacking from the font), 1 MB of picture tags each
// naming a file of its own, 100 KB and 16 KB of words at size 20, plain and
// with shadow and outline, and 1.1 MB of words at size 20 wrapped at 16000 (a
// block far taller than any page). Each line gives the texture made (or the
// refusal logged) and the pixel block's own share, which the texture limits
// bound. With a case name as its argument only that case runs.
//
// The font is the system's DejaVu Sans (found through fontconfig), packed at
// start-up, on the recording device (16384 pixels a side).
//
// The case "level" runs a game whose one level holds a text object, on the
// offscreen driver: its Start() sets the same 1.1 MB at size 20 and wrap
// 16000 on the text object, and the run ends a few frames later. It prints
// the run's peak beside the peak of the same level whose Start() sets an
// empty text, and the same for the largest text up to 1.1 MB that the
// texture limits let through at that size and wrap.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine_bench_support.h"
#include "bench/font_sandbox.h"
#include "bench/game_run.h"
#include "bench/peak_memory.h"
#include "core/engine/draw_listener.h"
#include "core/engine/zerova.h"
#include "core/log.h"
#include "game/app/application.h"
#include "scene/text/font.h"
#include "scene/text/font_scramble.h"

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

// The repeated words of Words, as the level's script builds them.
const char* const kPhrase = "lorem ipsum dolor sit amet, ";

// 1.1 MB: at size 20 and wrap 16000, a block of some 16000 x 14550 pixels.
constexpr std::size_t kLongPageBytes = 1100u << 10;

// Ends the run once a level has drawn a few frames.
class FramesInLevel : public zR_DrawListener {
public:
    void PostDraw(zR_Render*) override
    {
        const zA_Application* pApplication = zA_Application::GetInstance();
        if (!pApplication || !pApplication->GetLevel())
            return;
        if (++nFrames >= 10)
            Zerova::GetInstance()->Quit();
    }

    int nFrames = 0;
};

void WriteFile(const std::filesystem::path& path, const std::string& sText)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << sText;
}

// One run of a game whose level's Start() sets a text of nBytes of words (a
// whole number of phrases) on its text object; the peak of the run in MB, -1
// when no level was drawn.
double PeakOfLevel(const std::vector<std::uint8_t>& vFont, std::size_t nBytes)
{
    EngineBenchSandbox sandbox("text_memory");
    if (!sandbox.IsReady())
        return -1.0;
    // Only the refusals: the engine logs every level's start as well.
    SetLogSink([](std::string_view line) {
        if (line.rfind("Error: ", 0) == 0 || line.rfind("Warning: ", 0) == 0) {
            if (g_nLines++ < 2)
                g_vLines.emplace_back(line);
        }
    });
    const std::filesystem::path assets = sandbox.Assets();
    const std::vector<std::uint8_t> vPacked = ScrambleFontBytes(vFont.data(), vFont.size());
    WriteFile(assets / "fonts/sans.zrfnt", std::string(vPacked.begin(), vPacked.end()));
    WriteFile(assets / "config.json",
              R"json({"Zerova": {"publisherName": "Zerova", "gameName": "TextMemory"},
 "save_settings": {"folder": "TextMemory"},
 "start_point": {"module": "assets/levels/page", "func": "page.Start()"},
 "default_settings": {"fullscreen": false, "widescreen": false, "syscursor": true}})json");
    WriteFile(assets / "shared/interface/int_loading.xml",
              "<module name=\"int_loading\"><objs><obj _name=\"int_loading_module\">"
              "<obj _name=\"int_loading\" input=\"0\"/></obj></objs></module>");
    WriteFile(assets / "shared/interface/int_loading.lua", "-- name=int_loading\nfunction public.Init() end\n");
    WriteFile(assets / "levels/page.xml",
              "<module name=\"page\"><objs><obj _name=\"page_module\"><obj _name=\"page_scene\">"
              "<text _name=\"page_text\" res=\"assets/fonts/sans\" fontsize=\"20\" maxwidth=\"16000\"/>"
              "</obj></obj></objs></module>");
    const std::size_t nRepeats = (nBytes + std::strlen(kPhrase) - 1) / std::strlen(kPhrase);
    WriteFile(assets / "levels/page.lua",
              "-- name=page\nfunction public.Start()\n"
              "  zr.obj.Attach('page_scene', 'za_level_internal')\n"
              "  zr.obj.Set('page_text', {text = string.rep('" +
                  std::string(kPhrase) + "', " + std::to_string(nRepeats) + ")})\nend\n");

    FramesInLevel frames;
    ResetPeak();
    if (!RunGame(frames)) {
        std::fprintf(stderr, "text_memory: no video driver\n");
        return -1.0;
    }
    const double fPeak = PeakMegabytes();
    SetLogSink(nullptr);
    return frames.nFrames > 0 ? fPeak : -1.0;
}

void PrintLines()
{
    for (const std::string& sLine : g_vLines)
        std::printf("  logged: %s\n", sLine.c_str());
    if (g_nLines > g_vLines.size())
        std::printf("  logged: %zu lines more\n", g_nLines - g_vLines.size());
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
            {"size20page", Words(16u << 10), 20, 2000},
            {"size20pagestyled", Words(16u << 10), 20, 2000, true},
            {"size20long", Words(kLongPageBytes), 20, 16000},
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
            PrintLines();
        }
    }
    SetLogSink(nullptr);

    if (!szOnly || std::strcmp(szOnly, "level") == 0) {
        const std::size_t nPhrase = std::strlen(kPhrase);
        // Each text's run right after a run with an empty text, so that
        // both start from what the process holds by then.
        const auto runBeside = [&](const char* szWhat, std::size_t nBytes) {
            g_vLines.clear();
            g_nLines = 0;
            const double fEmpty = PeakOfLevel(sandbox.GetFontBytes(), 0);
            g_vLines.clear();
            g_nLines = 0;
            const double fPeak = PeakOfLevel(sandbox.GetFontBytes(), nBytes);
            if (fEmpty < 0.0 || fPeak < 0.0) {
                std::printf("level: no level was drawn\n");
                return false;
            }
            std::printf("level, %s (%zu bytes) at size 20, wrap 16000, set on a text object by the level's script: "
                        "peak %.1f MB, %.1f MB above the %.1f MB of the same level with an empty text\n",
                        szWhat, nBytes, fPeak, fPeak - fEmpty, fEmpty);
            PrintLines();
            return true;
        };
        if (!runBeside("1.1 MB of words", (kLongPageBytes + nPhrase - 1) / nPhrase * nPhrase))
            return 1;
        // The most words whose texture the limits let through, found on the
        // recording device: the largest such text a level can be made to hold.
        std::size_t nLargest = 0;
        {
            FontBenchEngine engine;
            if (!engine.pFont)
                return 1;
            zR_TextStyle style;
            style.m_nFontSize = 20;
            SetLogSink([](std::string_view) {});
            std::size_t nLow = 0;
            std::size_t nHigh = kLongPageBytes / nPhrase + 1;
            while (nHigh - nLow > 1) {
                const std::size_t nMiddle = nLow + (nHigh - nLow) / 2;
                const bool bMade = engine.pFont->RenderTextPixels(Words(nMiddle * nPhrase), 16000, style) != nullptr;
                (bMade ? nLow : nHigh) = nMiddle;
            }
            SetLogSink(nullptr);
            nLargest = nLow * nPhrase;
        }
        if (!runBeside("the most words up to 1.1 MB the limits let through", nLargest))
            return 1;
    }
    return 0;
}
