// Text rendering: the time to make the texture of a 200-character paragraph
// (colour and bold tags, wrapped at 400 pixels), styled (outline 2 and a
// shadow) and plain, each beside bare FreeType doing the same work for the
// same glyphs: the plain side loads and renders each glyph and copies its
// coverage into one buffer; the styled side also strokes each glyph (one
// stroker, as FT_Glyph_Stroke on a copy of the outline) and copies the
// stroked coverage twice and the rendered one twice, as the shadow, outline
// and glyph passes draw them. Each comparison is one line ending in
// "ratio R", ours / bare. Then wrapping a 1 MB text, and the per-frame cost
// of a text object whose texture is cached, and of a cache hit when its text
// is set again.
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
#include FT_GLYPH_H
#include FT_STROKER_H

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
        // copied into a buffer the size of our texture; the styled side also
        // strokes it and copies the stroked coverage.
        const std::vector<std::uint32_t> vCodes = ShownCodes(sText);
        FT_Library pLibrary = nullptr;
        FT_Face pFace = nullptr;
        FT_Init_FreeType(&pLibrary);
        FT_New_Memory_Face(pLibrary, vFont.data(), static_cast<FT_Long>(vFont.size()), 0, &pFace);
        FT_Set_Char_Size(pFace, 0, 20 * 64, 72, 72);
        FT_Stroker pStroker = nullptr;
        FT_Stroker_New(pLibrary, &pStroker);
        FT_Stroker_Set(pStroker, 2 * 32, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        const int nPitch = 440;
        std::vector<std::uint8_t> vBuffer(static_cast<std::size_t>(nPitch) * 200, 0);
        const auto copy = [&](const FT_Bitmap& bitmap, int nX, int nLine) {
            for (unsigned y = 0; y < bitmap.rows && y < 36; ++y)
                std::copy_n(bitmap.buffer + y * bitmap.pitch, std::min<unsigned>(bitmap.width, 24),
                            vBuffer.data() + (static_cast<std::size_t>(nLine) * 36 + y) * nPitch + nX);
        };
        const auto bare = [&](bool bStroke, const std::vector<std::uint32_t>& vCodes) {
            int nPen = 0;
            int nLine = 0;
            for (const std::uint32_t nCode : vCodes) {
                if (FT_Load_Char(pFace, nCode, FT_LOAD_NO_HINTING) != 0)
                    continue;
                FT_Glyph pGlyph = nullptr;
                if (bStroke && FT_Get_Glyph(pFace->glyph, &pGlyph) == 0) {
                    if (FT_Glyph_Stroke(&pGlyph, pStroker, 1) == 0 &&
                        FT_Glyph_To_Bitmap(&pGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                        const FT_Bitmap& stroked = reinterpret_cast<FT_BitmapGlyph>(pGlyph)->bitmap;
                        copy(stroked, nPen + 2, nLine);
                        copy(stroked, nPen, nLine);
                    }
                    FT_Done_Glyph(pGlyph);
                }
                if (FT_Render_Glyph(pFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
                    continue;
                const FT_Bitmap& bitmap = pFace->glyph->bitmap;
                if (nPen + static_cast<int>(bitmap.width) > 400) {
                    nPen = 0;
                    nLine = (nLine + 1) % 5;
                }
                if (bStroke)
                    copy(bitmap, nPen + 2, nLine);
                copy(bitmap, nPen, nLine);
                nPen += static_cast<int>(pFace->glyph->advance.x >> 6);
            }
        };
        const double dBare = MedianMicros([&] { bare(false, vCodes); });
        const double dBareStyled = MedianMicros([&] { bare(true, vCodes); });
        // The same count of glyphs, none of them twice: what the glyph cache
        // cannot save.
        std::string sDistinct;
        std::vector<std::uint32_t> vDistinct;
        for (std::uint32_t nCode = 0x21; vDistinct.size() < vCodes.size(); ++nCode) {
            if (nCode == '<' || (nCode >= 0x7F && nCode < 0xC0))
                continue;
            vDistinct.push_back(nCode);
            if (nCode < 0x80) {
                sDistinct += static_cast<char>(nCode);
            } else {
                sDistinct += static_cast<char>(0xC0 | (nCode >> 6));
                sDistinct += static_cast<char>(0x80 | (nCode & 0x3F));
            }
            if (vDistinct.size() % 9 == 0)
                sDistinct += ' ';
        }
        const double dOursDistinct = MedianMicros([&] { pFont->CreateTextTexture(sDistinct, 400, style); });
        const double dBareDistinct = MedianMicros([&] { bare(true, vDistinct); });
        FT_Stroker_Done(pStroker);
        FT_Done_Face(pFace);
        FT_Done_FreeType(pLibrary);

        // Wrapping a text of 1 MB: refused past the texture limit once the
        // layout passes it.
        std::string sLong;
        while (sLong.size() < (1u << 20))
            sLong += "lorem ipsum dolor sit amet, ";
        const auto tLong0 = Clock::now();
        const auto pLong = pFont->RenderTextPixels(sLong, 400, plain);
        const double dLongMs = std::chrono::duration<double, std::milli>(Clock::now() - tLong0).count();

        std::printf("paragraph: %zu bytes, %zu glyphs, wrapped at 400 px, size 20\n", sText.size(), vCodes.size());
        std::printf("%-52s %10.1f us\n", "  of which the pixels alone (styled)", dPixels);
        std::printf("styled text texture, outline 2 + shadow: ours %.1f us, bare FreeType load + stroke + render + "
                    "copy %.1f us, ratio %.2f\n",
                    dOurs, dBareStyled, dOurs / dBareStyled);
        std::printf("styled text texture, %zu distinct glyphs: ours %.1f us, bare FreeType load + stroke + render + "
                    "copy %.1f us, ratio %.2f\n",
                    vDistinct.size(), dOursDistinct, dBareDistinct, dOursDistinct / dBareDistinct);
        std::printf("plain text texture: ours %.1f us, bare FreeType load + render + copy %.1f us, ratio %.2f\n",
                    dPlain, dBare, dPlain / dBare);
        std::printf("%-52s %10.1f ms (%s)\n", "a 1 MB text wrapped at 400 px, rendered", dLongMs,
                    pLong ? "made" : "refused past the texture limit");
        // The line breaking alone, unbounded, on the same 1 MB.
        {
            class Tens : public zR_GlyphMeasure {
            public:
                bool HasFace(int) const override { return true; }
                int Advance(const zR_GlyphEntry&, int) const override { return 10; }
            };
            zR_GlyphRun vRun = DecodeGlyphs(sLong);
            const auto tWrap0 = Clock::now();
            const zR_GlyphLayout layout = LayoutGlyphs(vRun, 400, 0, true, Tens());
            const double dWrapMs = std::chrono::duration<double, std::milli>(Clock::now() - tWrap0).count();
            std::printf("%-52s %10.1f ms (%d lines)\n", "a 1 MB text: line breaking alone at 400 px", dWrapMs,
                        layout.nLines);
        }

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
