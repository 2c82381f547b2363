// Text rendering: the time to make the texture of a 200-character paragraph
// (colour and bold tags, wrapped at 400 pixels), styled (outline 2 and a
// shadow) and plain, each beside bare FreeType doing the same work for the
// same glyphs with the same glyph cache as ours: each distinct glyph is
// loaded and rendered once per texture and its coverage kept (the styled
// side also strokes it, one stroker for the texture, as FT_Glyph_Stroke on
// a copy of the outline), then every glyph of the text is copied from the
// cache into one buffer: once plain; styled, the stroked coverage twice and
// the rendered one twice, as the shadow, outline and glyph passes draw
// them. Each comparison is one line ending in "ratio R", ours / bare. The
// older reference without a cache, which renders every one of the glyphs
// where ours renders each distinct one once, stays on a line of its own
// labelled as the unlike work it is. Then wrapping a 1 MB text, and the
// per-frame cost of a text object whose texture is cached, and of a cache
// hit when its text is set again.
//
// The font is the system's DejaVu Sans (found through fontconfig), packed at
// start-up. Textures are made on the recording device, which keeps a CPU copy
// of their pixels as a managed texture would.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "bench/font_sandbox.h"
#include "bench/percentile.h"
#include "core/data/data_table.h"
#include "core/log.h"
#include "scene/objects/name_registry.h"
#include "scene/render/render_impl.h"
#include "scene/text/font.h"
#include "scene/text/glyph_run.h"
#include "scene/text/text.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kParagraph =
    "The <b>old lighthouse</b> keeper left a note: <color r=\"1\" g=\"0.8\" b=\"0.2\">follow the gulls</color>, "
    "count the steps to the cellar, and never, ever, open the blue door before the tide has turned. Good luck!";

// Median microseconds of one call of each, over runs that together take
// about 1.5 s a call; the calls take turns, so that a busy machine slows
// every side alike.
std::vector<double> MedianMicros(const std::vector<std::function<void()>>& vCalls)
{
    std::vector<std::vector<double>> vTimes(vCalls.size());
    for (const std::function<void()>& call : vCalls)
        call();
    const auto tBudget = std::chrono::milliseconds(1500) * static_cast<long>(vCalls.size());
    const auto start = Clock::now();
    while (vTimes[0].size() < 20 || (Clock::now() - start < tBudget && vTimes[0].size() < 100000)) {
        for (std::size_t i = 0; i < vCalls.size(); ++i) {
            const auto t0 = Clock::now();
            vCalls[i]();
            vTimes[i].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    std::vector<double> vMedians;
    for (const std::vector<double>& v : vTimes)
        vMedians.push_back(Percentile(v, 0.5));
    return vMedians;
}

double MedianMicros(const std::function<void()>& call)
{
    return MedianMicros(std::vector<std::function<void()>>{call})[0];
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
    FontSandbox sandbox;
    if (!sandbox.Open("/tmp/zerova_bench_text_XXXXXX"))
        return 1;
    const std::vector<std::uint8_t>& vFont = sandbox.GetFontBytes();
    SetLogSink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });

    {
        FontBenchEngine engine;
        if (!engine.pFont)
            return 1;
        const zR_FontPtr pFont = engine.pFont;

        zR_TextStyle style;
        style.m_bDisplayShadow = true;
        style.m_fShadowPosX = 2.0f;
        style.m_fShadowPosY = 2.0f;
        style.m_bDisplayOutline = true;
        style.m_nOutlineSize = 2;
        const std::string sText = kParagraph;
        zR_TextStyle plain;

        // Bare FreeType into a buffer the size of our texture, its glyphs
        // either taken from a cache made for the texture as ours is, or (the
        // older reference) loaded and rendered again for every glyph.
        const std::vector<std::uint32_t> vCodes = ShownCodes(sText);
        const std::size_t nDistinctCodes = std::unordered_set<std::uint32_t>(vCodes.begin(), vCodes.end()).size();
        FT_Library pLibrary = nullptr;
        FT_Face pFace = nullptr;
        FT_Init_FreeType(&pLibrary);
        FT_New_Memory_Face(pLibrary, vFont.data(), static_cast<FT_Long>(vFont.size()), 0, &pFace);
        FT_Set_Char_Size(pFace, 0, 20 * 64, 72, 72);
        const int nPitch = 440;
        std::vector<std::uint8_t> vBuffer(static_cast<std::size_t>(nPitch) * 200, 0);
        const auto copyRows = [&](const std::uint8_t* pRows, int nRowPitch, unsigned nColumns, unsigned nRows, int nX,
                                  int nLine) {
            for (unsigned y = 0; y < nRows && y < 36; ++y)
                std::copy_n(pRows + static_cast<std::ptrdiff_t>(y) * nRowPitch, std::min<unsigned>(nColumns, 24),
                            vBuffer.data() + (static_cast<std::size_t>(nLine) * 36 + y) * nPitch + nX);
        };
        const auto copy = [&](const FT_Bitmap& bitmap, int nX, int nLine) {
            copyRows(bitmap.buffer, bitmap.pitch, bitmap.width, bitmap.rows, nX, nLine);
        };
        FT_Stroker pStroker = nullptr;
        FT_Stroker_New(pLibrary, &pStroker);
        FT_Stroker_Set(pStroker, 2 * 32, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        const auto bareUncached = [&](bool bStroke, const std::vector<std::uint32_t>& vCodes) {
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
        // A glyph's coverage kept out of FreeType's slot, rows top first.
        struct Coverage {
            unsigned nColumns = 0;
            unsigned nRows = 0;
            std::vector<std::uint8_t> vBytes;
        };
        struct BareGlyph {
            bool bLoaded = false;
            int nAdvance = 0;
            bool bRendered = false;
            Coverage rendered;
            bool bStroked = false;
            Coverage stroked;
        };
        const auto keep = [](const FT_Bitmap& bitmap, Coverage& out) {
            if (!bitmap.buffer || bitmap.pitch < 0)
                return false;
            out.nColumns = bitmap.width;
            out.nRows = bitmap.rows;
            out.vBytes.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
            for (unsigned y = 0; y < bitmap.rows; ++y)
                std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, bitmap.width,
                            out.vBytes.data() + static_cast<std::size_t>(y) * bitmap.width);
            return true;
        };
        const auto place = [&](const Coverage& coverage, int nX, int nLine) {
            copyRows(coverage.vBytes.data(), static_cast<int>(coverage.nColumns), coverage.nColumns, coverage.nRows, nX,
                     nLine);
        };
        // As ours: the size set, the cache and its stroker made afresh for
        // every texture.
        const auto bareCached = [&](bool bStroke, const std::vector<std::uint32_t>& vCodes) {
            FT_Set_Char_Size(pFace, 0, 20 * 64, 72, 72);
            FT_Stroker pCacheStroker = nullptr;
            std::unordered_map<std::uint32_t, BareGlyph> mGlyphs;
            const auto get = [&](std::uint32_t nCode) -> const BareGlyph& {
                const auto found = mGlyphs.try_emplace(nCode);
                BareGlyph& glyph = found.first->second;
                if (!found.second || FT_Load_Char(pFace, nCode, FT_LOAD_NO_HINTING) != 0)
                    return glyph;
                glyph.bLoaded = true;
                glyph.nAdvance = static_cast<int>(pFace->glyph->metrics.horiAdvance / 64);
                if (bStroke && !pCacheStroker && FT_Stroker_New(pLibrary, &pCacheStroker) == 0)
                    FT_Stroker_Set(pCacheStroker, 2 * 32, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
                FT_Glyph pGlyph = nullptr;
                if (bStroke && pCacheStroker && FT_Get_Glyph(pFace->glyph, &pGlyph) == 0) {
                    if (FT_Glyph_Stroke(&pGlyph, pCacheStroker, 1) == 0 &&
                        FT_Glyph_To_Bitmap(&pGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0)
                        glyph.bStroked = keep(reinterpret_cast<FT_BitmapGlyph>(pGlyph)->bitmap, glyph.stroked);
                    FT_Done_Glyph(pGlyph);
                }
                if (FT_Render_Glyph(pFace->glyph, FT_RENDER_MODE_NORMAL) == 0)
                    glyph.bRendered = keep(pFace->glyph->bitmap, glyph.rendered);
                return glyph;
            };
            int nPen = 0;
            int nLine = 0;
            for (const std::uint32_t nCode : vCodes) {
                const BareGlyph& glyph = get(nCode);
                if (!glyph.bLoaded)
                    continue;
                if (glyph.bRendered && nPen + static_cast<int>(glyph.rendered.nColumns) > 400) {
                    nPen = 0;
                    nLine = (nLine + 1) % 5;
                }
                if (glyph.bStroked) {
                    place(glyph.stroked, nPen + 2, nLine);
                    place(glyph.stroked, nPen, nLine);
                }
                if (glyph.bRendered) {
                    if (bStroke)
                        place(glyph.rendered, nPen + 2, nLine);
                    place(glyph.rendered, nPen, nLine);
                }
                nPen += glyph.nAdvance;
            }
            if (pCacheStroker)
                FT_Stroker_Done(pCacheStroker);
        };
        const std::vector<double> vStyled = MedianMicros({[&] { pFont->CreateTextTexture(sText, 400, style); },
                                                          [&] { pFont->RenderTextPixels(sText, 400, style); },
                                                          [&] { bareCached(true, vCodes); },
                                                          [&] { bareUncached(true, vCodes); }});
        const std::vector<double> vPlain = MedianMicros({[&] { pFont->CreateTextTexture(sText, 400, plain); },
                                                         [&] { bareCached(false, vCodes); },
                                                         [&] { bareUncached(false, vCodes); }});
        const double dOurs = vStyled[0];
        const double dPixels = vStyled[1];
        const double dBareStyled = vStyled[2];
        const double dUncachedStyled = vStyled[3];
        const double dPlain = vPlain[0];
        const double dBare = vPlain[1];
        const double dUncached = vPlain[2];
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
        const std::vector<double> vDistinctTimes = MedianMicros(
            {[&] { pFont->CreateTextTexture(sDistinct, 400, style); }, [&] { bareCached(true, vDistinct); }});
        const double dOursDistinct = vDistinctTimes[0];
        const double dBareDistinct = vDistinctTimes[1];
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

        std::printf("paragraph: %zu bytes, %zu glyphs (%zu distinct), wrapped at 400 px, size 20\n", sText.size(),
                    vCodes.size(), nDistinctCodes);
        std::printf("%-52s %10.1f us\n", "  of which the pixels alone (styled)", dPixels);
        std::printf("styled text texture, outline 2 + shadow: ours %.1f us, bare FreeType with the same glyph cache "
                    "(load + stroke + render + keep each distinct glyph once, copy every glyph) %.1f us, ratio %.2f\n",
                    dOurs, dBareStyled, dOurs / dBareStyled);
        std::printf("styled text texture, %zu distinct glyphs: ours %.1f us, bare FreeType with the same glyph cache "
                    "%.1f us, ratio %.2f\n",
                    vDistinct.size(), dOursDistinct, dBareDistinct, dOursDistinct / dBareDistinct);
        std::printf("plain text texture: ours %.1f us, bare FreeType with the same glyph cache (load + render + keep "
                    "each distinct glyph once, copy every glyph) %.1f us, ratio %.2f\n",
                    dPlain, dBare, dPlain / dBare);
        // What this program printed before, bare FreeType then rendering
        // every glyph of the paragraph where ours renders each distinct one
        // once: what the cache saves, not ours against the same work.
        std::printf("unlike work, bare FreeType with no glyph cache (all %zu glyphs loaded and rendered, ours %zu): "
                    "styled %.1f us, ours / bare %.2f; plain %.1f us, ours / bare %.2f\n",
                    vCodes.size(), nDistinctCodes, dUncachedStyled, dOurs / dUncachedStyled, dUncached,
                    dPlain / dUncached);
        std::printf("%-52s %10.1f ms (%s)\n", "a 1 MB text wrapped at 400 px, rendered", dLongMs,
                    pLong ? "made" : "refused past the texture limit");
        // The font's layout alone, unbounded, on the same 1 MB: read
        // straight from the text as the font lays it out.
        {
            class Tens : public zR_GlyphMeasure {
            public:
                bool HasFace(int) const override { return true; }
                int Advance(const zR_GlyphEntry&, int) const override { return 10; }
            };
            const zR_PictureLoader noPictures;
            zR_LaidOutText laidOut(sLong, noPictures);
            const auto tWrap0 = Clock::now();
            const zR_GlyphLayout layout = laidOut.Layout(400, 0, true, Tens());
            const double dWrapMs = std::chrono::duration<double, std::milli>(Clock::now() - tWrap0).count();
            std::printf("%-52s %10.1f ms (%d lines)\n", "a 1 MB text: the font's layout alone at 400 px", dWrapMs,
                        layout.nLines);
        }

        // A text object whose texture is cached: one frame's update and draw.
        zR_Render_Impl render(engine.device);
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
            engine.device.ClearCalls();
        }
        render.EndDraw();
        render.EndFrame();
        std::nth_element(vFrames.begin(), vFrames.begin() + static_cast<long>(vFrames.size() / 2), vFrames.end());
        const double dFrame = vFrames[vFrames.size() / 2];
        const double dHit = MedianMicros([&] { text.RenderText(); });
        std::printf("%-52s %10.2f us\n", "cached text: update + draw, one frame", dFrame);
        std::printf("%-52s %10.2f us\n", "cached text: RenderText found in the cache", dHit);
    }
    zR_NameRegistry::Clear();
    return 0;
}
