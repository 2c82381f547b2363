// Text rendering: the time to make the texture of a 200-character styled
// paragraph (colour and bold tags, outline and shadow, wrapped at 400 pixels)
// beside the same glyphs rendered with bare FreeType calls (FT_Load_Char and
// FT_Render_Glyph, the coverage copied into one buffer), as a ratio; then the
// per-frame cost of a text object whose texture is cached, and of a cache hit
// when its text is set again.
//
// The font is the system's DejaVu Sans (found through fontconfig), packed at
// start-up. Textures are made on the recording device, which keeps a CPU copy
// of their pixels as a managed texture would.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "platform/recording/recording_device.h"
#include "scene/objects/name_registry.h"
#include "scene/render/render_impl.h"
#include "scene/text/font.h"
#include "scene/text/font_library.h"
#include "scene/text/font_scramble.h"
#include "scene/text/glyph_run.h"
#include "scene/text/text.h"
#include "scene/textures/texture_impl.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kParagraph =
    "The <b>old lighthouse</b> keeper left a note: <color r=\"1\" g=\"0.8\" b=\"0.2\">follow the gulls</color>, "
    "count the steps to the cellar, and never, ever, open the blue door before the tide has turned. Good luck!";

std::string SystemFontFile()
{
    std::string sPath;
    if (FILE* pPipe = popen("fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null", "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pPipe))
            sPath += buffer;
        pclose(pPipe);
    }
    return sPath;
}

// Median microseconds of one call, over runs that together take about 1.5 s.
double MedianMicros(const std::function<void()>& call)
{
    call();
    std::vector<double> vTimes;
    const auto start = Clock::now();
    while (vTimes.size() < 20 || (Clock::now() - start < std::chrono::milliseconds(1500) && vTimes.size() < 100000)) {
        const auto t0 = Clock::now();
        call();
        vTimes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::nth_element(vTimes.begin(), vTimes.begin() + static_cast<long>(vTimes.size() / 2), vTimes.end());
    return vTimes[vTimes.size() / 2];
}

// The paragraph's code points without its tags, as bare FreeType sees them.
std::vector<std::uint32_t> ShownCodes(const std::string& sText)
{
    zR_GlyphRun vRun = DecodeGlyphs(sText);
    ApplyMarkup(vRun, nullptr);
    std::vector<std::uint32_t> vCodes;
    for (const zR_GlyphEntry& entry : vRun) {
        if (entry.nCode != 0)
            vCodes.push_back(entry.nCode);
    }
    return vCodes;
}

} // namespace

int main()
{
    const std::vector<std::uint8_t> vFont = [] {
        std::ifstream in(SystemFontFile(), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    if (vFont.empty()) {
        std::fprintf(stderr, "no DejaVu Sans (tools/setup installs fonts-dejavu-core)\n");
        return 1;
    }
    char szPattern[] = "/tmp/zerova_bench_text_XXXXXX";
    const char* szRoot = mkdtemp(szPattern);
    if (!szRoot) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const fs::path root = szRoot;
    const fs::path previous = fs::current_path();
    fs::create_directories(root / "assets" / "fonts");
    {
        const std::vector<std::uint8_t> vPacked = ScrambleFontBytes(vFont.data(), vFont.size());
        std::ofstream out(root / "assets" / "fonts" / "sans.zrfnt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(vPacked.data()), static_cast<std::streamsize>(vPacked.size()));
    }
    fs::current_path(root);
    SetLogSink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });

    {
        zR_RecordingDevice device(1024, 768);
        zR_RenderDevice::SetCurrent(&device);
        zR_FileManager files;
        files.Init();
        zR_ResHub hub;
        zR_Texture_Impl::RegisterKind(hub);
        zR_Font::RegisterKind(hub);
        const zR_FontPtr pFont = std::dynamic_pointer_cast<zR_Font>(hub.GetFont("assets/fonts/sans"));
        if (!pFont) {
            std::fprintf(stderr, "the packed font did not load\n");
            return 1;
        }

        zR_TextStyle style;
        style.m_bDisplayShadow = true;
        style.m_fShadowPosX = 2.0f;
        style.m_fShadowPosY = 2.0f;
        style.m_bDisplayOutline = true;
        style.m_nOutlineSize = 2;
        const std::string sText = kParagraph;
        const double dOurs = MedianMicros([&] { pFont->CreateTextTexture(sText, 400, style); });
        const double dPixels = MedianMicros([&] { pFont->RenderTextPixels(sText, 400, style); });
        zR_TextStyle plain;
        const double dPlain = MedianMicros([&] { pFont->CreateTextTexture(sText, 400, plain); });

        // Bare FreeType: each glyph loaded and rendered once, its coverage
        // copied into a buffer the size of our texture.
        const std::vector<std::uint32_t> vCodes = ShownCodes(sText);
        FT_Library pLibrary = nullptr;
        FT_Face pFace = nullptr;
        FT_Init_FreeType(&pLibrary);
        FT_New_Memory_Face(pLibrary, vFont.data(), static_cast<FT_Long>(vFont.size()), 0, &pFace);
        FT_Set_Char_Size(pFace, 0, 20 * 64, 72, 72);
        std::vector<std::uint8_t> vBuffer(static_cast<std::size_t>(420) * 160, 0);
        const double dBare = MedianMicros([&] {
            int nPen = 0;
            int nLine = 0;
            for (const std::uint32_t nCode : vCodes) {
                if (FT_Load_Char(pFace, nCode, FT_LOAD_NO_HINTING) != 0 ||
                    FT_Render_Glyph(pFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
                    continue;
                const FT_Bitmap& bitmap = pFace->glyph->bitmap;
                if (nPen + static_cast<int>(bitmap.width) > 420) {
                    nPen = 0;
                    nLine = (nLine + 1) % 5;
                }
                for (unsigned y = 0; y < bitmap.rows && y < 32; ++y)
                    std::copy_n(bitmap.buffer + y * bitmap.pitch, bitmap.width,
                                vBuffer.data() + (static_cast<std::size_t>(nLine) * 32 + y) * 420 + nPen);
                nPen += static_cast<int>(pFace->glyph->advance.x >> 6);
            }
        });
        FT_Done_Face(pFace);
        FT_Done_FreeType(pLibrary);

        std::printf("paragraph: %zu bytes, %zu glyphs, wrapped at 400 px, size 20\n", sText.size(), vCodes.size());
        std::printf("%-52s %10.1f us\n", "text texture, outline + shadow (ours)", dOurs);
        std::printf("%-52s %10.1f us\n", "  of which the pixels alone", dPixels);
        std::printf("%-52s %10.1f us\n", "text texture, plain (ours)", dPlain);
        std::printf("%-52s %10.1f us\n", "same glyphs, bare FT_Load_Char + FT_Render_Glyph", dBare);
        std::printf("%-52s %10.2f\n", "ratio ours (outline + shadow) / bare", dOurs / dBare);
        std::printf("%-52s %10.2f\n", "ratio ours (plain) / bare", dPlain / dBare);

        // A text object whose texture is cached: one frame's update and draw.
        zR_Render_Impl render(device);
        render.Init(1024.0f, 768.0f);
        zR_Text text;
        zR_DataTable table;
        table.SetString("res", "assets/fonts/sans");
        table.SetString("text", sText);
        table.SetBool("disprawtext", true);
        table.SetInt("maxwidth", 400);
        table.SetBool("display_outline", true);
        table.SetBool("display_shadow", true);
        text.Load(table);
        text.LoadGraphic();
        const zR_FrameTime frame(1.0f / 60.0f, 1.0f / 60.0f, 0.0f);
        // Only the text's part of a frame: the renderer's clear and present
        // and the batch flush stay outside the timing.
        std::vector<double> vFrames;
        render.BeginFrame();
        render.BeginDraw();
        for (int i = 0; i < 2000; ++i) {
            const auto t0 = Clock::now();
            text.Update(frame);
            text.Draw(&render, zR_DrawState());
            vFrames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            render.FlushBatch();
            device.ClearCalls();
        }
        render.EndDraw();
        render.EndFrame();
        std::nth_element(vFrames.begin(), vFrames.begin() + static_cast<long>(vFrames.size() / 2), vFrames.end());
        const double dFrame = vFrames[vFrames.size() / 2];
        const double dHit = MedianMicros([&] { text.RenderText(); });
        std::printf("%-52s %10.2f us\n", "cached text: update + draw, one frame", dFrame);
        std::printf("%-52s %10.2f us\n", "cached text: RenderText found in the cache", dHit);
        zR_RenderDevice::SetCurrent(nullptr);
    }
    zR_NameRegistry::Clear();
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(root, error);
    return 0;
}
