/*
 * Turns a string and its style into a texture, fits that texture into a box and draws it.
 * RenderText is the centre: loading, new text and texture updates lead there, and it does nothing
 * until LoadGraphic has found a font. It first asks the resource hub for a texture under the key
 * of the current state, and otherwise renders one, which may change the font size and scale, and
 * stores it under the key of the changed state. A text too wide to squeeze can scroll instead:
 * StartTicker sets that up, Process moves it, and StopTicker puts back the offset and crop it
 * replaced.
 */
#include "scene/text/text.h"

#include <cmath>
#include <cstdio>

#include "core/data/data_table.h"
#include "core/files/codec.h"
#include "core/formats/string_table.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "scene/render/render.h"

namespace {

const char* const kParamKeys[5] = {"param0", "param1", "param2", "param3", "param4"};
const char kEllipsis[] = "...";

// The first bytes of the text, moved back so no character is split.
std::string Prefix(const std::string& sText, double dBytes)
{
    std::size_t n = dBytes <= 0.0 ? 0 : static_cast<std::size_t>(dBytes);
    if (n >= sText.size())
        return sText;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. In "aé" (61 C3 A9) a cut at 2 lands
    // on A9 and moves back to 1, which leaves "a".
    while (n > 0 && (static_cast<unsigned char>(sText[n]) & 0xC0) == 0x80)
        --n;
    return sText.substr(0, n);
}

} // namespace

zR_Rect zR_Text::TextBoxOf(const zR_TexturePtr& pTexture, int nFrame)
{
    if (!pTexture)
        return zR_Rect();
    // Fitting, alignment and the input rectangle measure a generated texture by its content
    // rectangle; other textures have just their frame to go by.
    if (const auto* pGenerated = dynamic_cast<const zR_GeneratedTexture*>(pTexture.get()))
        return pGenerated->GetContentRect(nFrame);
    return pTexture->GetFrameRect(nFrame);
}

zR_Text::zR_Text()
{
    Init();
}

zR_Text::zR_Text(const std::string& sName) : zR_Object(sName)
{
    Init();
}

zR_Text::~zR_Text()
{
    if (m_bGraphicLoaded) {
        m_pFont.reset();
        m_pTextTexture.reset();
        m_bGraphicLoaded = false;
    }
    m_bResourceLoaded = false;
}

zR_TexturePtr zR_Text::GetTexture()
{
    return m_pTextTexture;
}

void zR_Text::Init()
{
    // The size tests below ask for a value above 0, so -1 and 0 both mean no limit.
    m_nMaxWidth = -1;
    m_nMaxHeight = -1;
    m_bDispRawText = false;
    m_bDoNotCrop = false;
    m_nShortTextType = zR_TextFit_Plain;
    m_nMinFontSize = 16;
    m_nMaxFontSize = 20;
    m_fMinScaleX = 0.8f;
    m_fMinScaleY = 0.8f;
    m_style = zR_TextStyle();
    m_sText.clear();
    for (std::string& sParam : m_asParams)
        sParam.clear();
    m_fPixelDelay = 0.05f;
    m_bTickerRunning = false;
    m_fTickerExtent = 0.0f;
    m_fTickerTime = 0.0f;
    m_fTickerOffset = 0.0f;
    // The three fields after this one hold saved values only while it is true.
    m_bTickerShown = false;
    m_fOffsetXBeforeTicker = 0.0f;
    m_cropBeforeTicker = zR_Rect();
    m_bCropInitBeforeTicker = false;
}

// Reads the settings over the present ones and renders once at the end rather than per key. A
// table with none of these keys leaves the texture as it is.
void zR_Text::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    bool bAny = false;
    // Each read is an argument, so it runs before the call; writing bAny || table.Read... instead
    // would skip the reads after the first hit.
    const auto flag = [&bAny](bool bApplied) { bAny = bAny || bApplied; };
    flag(table.ReadBool("disprawtext", m_bDispRawText));
    flag(table.ReadInt("maxwidth", m_nMaxWidth));
    flag(table.ReadInt("maxheight", m_nMaxHeight));
    flag(table.ReadString("text", m_sText));
    for (int i = 0; i < 5; ++i)
        flag(table.ReadString(kParamKeys[i], m_asParams[i]));
    flag(table.ReadInt("align", m_style.m_nAlign));
    flag(table.ReadInt("align_v", m_style.m_nAlignV));
    flag(table.ReadInt("fontsize", m_style.m_nFontSize));
    flag(table.ReadInt("fonttype", m_style.m_nFontType));
    flag(table.ReadFloat("linespacing", m_style.m_fLineSpacing));
    flag(table.ReadFloat("fontcolor_r", m_style.m_fFontColorR));
    flag(table.ReadFloat("fontcolor_g", m_style.m_fFontColorG));
    flag(table.ReadFloat("fontcolor_b", m_style.m_fFontColorB));
    flag(table.ReadBool("display_shadow", m_style.m_bDisplayShadow));
    flag(table.ReadFloat("shadow_pos_x", m_style.m_fShadowPosX));
    flag(table.ReadFloat("shadow_pos_y", m_style.m_fShadowPosY));
    flag(table.ReadFloat("shadow_color_r", m_style.m_fShadowColorR));
    flag(table.ReadFloat("shadow_color_g", m_style.m_fShadowColorG));
    flag(table.ReadFloat("shadow_color_b", m_style.m_fShadowColorB));
    // Save writes the key with this same spelling. The two must change together, or a saved value
    // is no longer found.
    flag(table.ReadFloat("shadow_aplha", m_style.m_fShadowAlpha));
    flag(table.ReadBool("display_outline", m_style.m_bDisplayOutline));
    flag(table.ReadFloat("outline_color_r", m_style.m_fOutlineColorR));
    flag(table.ReadFloat("outline_color_g", m_style.m_fOutlineColorG));
    flag(table.ReadFloat("outline_color_b", m_style.m_fOutlineColorB));
    flag(table.ReadInt("outline_size", m_style.m_nOutlineSize));
    flag(table.ReadFloat("outline_alpha", m_style.m_fOutlineAlpha));
    flag(table.ReadInt("shorttext_type", m_nShortTextType));
    flag(table.ReadInt("min_fontsize", m_nMinFontSize));
    flag(table.ReadInt("max_fontsize", m_nMaxFontSize));
    flag(table.ReadFloat("min_scale_x", m_fMinScaleX));
    flag(table.ReadFloat("min_scale_y", m_fMinScaleY));
    flag(table.ReadBool("do_not_crop", m_bDoNotCrop));
    flag(table.ReadFloat("pixel_delay", m_fPixelDelay));
    flag(table.ReadBool("break_words", m_style.m_bBreakWords));
    // Comes after the last colour read and before the render, because both the texture and its
    // cache key are made from the style.
    m_style.SanitiseColours();
    if (bAny)
        RenderText();
}

void zR_Text::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteString("text", m_sText);
    for (int i = 0; i < 5; ++i)
        table.WriteString(kParamKeys[i], m_asParams[i]);
    table.WriteBool("disprawtext", m_bDispRawText);
    table.WriteInt("maxwidth", m_nMaxWidth);
    table.WriteInt("maxheight", m_nMaxHeight);
    table.WriteFloat("linespacing", m_style.m_fLineSpacing);
    // After a fit this is the size the fit ended with, not the one that was loaded. A new fit
    // starts from max_fontsize again.
    table.WriteInt("fontsize", m_style.m_nFontSize);
    table.WriteInt("fonttype", m_style.m_nFontType);
    table.WriteInt("align", m_style.m_nAlign);
    table.WriteInt("align_v", m_style.m_nAlignV);
    table.WriteFloat("fontcolor_r", m_style.m_fFontColorR);
    table.WriteFloat("fontcolor_g", m_style.m_fFontColorG);
    table.WriteFloat("fontcolor_b", m_style.m_fFontColorB);
    table.WriteBool("display_shadow", m_style.m_bDisplayShadow);
    table.WriteFloat("shadow_pos_x", m_style.m_fShadowPosX);
    table.WriteFloat("shadow_pos_y", m_style.m_fShadowPosY);
    table.WriteFloat("shadow_color_r", m_style.m_fShadowColorR);
    table.WriteFloat("shadow_color_g", m_style.m_fShadowColorG);
    table.WriteFloat("shadow_color_b", m_style.m_fShadowColorB);
    table.WriteFloat("shadow_aplha", m_style.m_fShadowAlpha);
    table.WriteBool("display_outline", m_style.m_bDisplayOutline);
    table.WriteFloat("outline_color_r", m_style.m_fOutlineColorR);
    table.WriteFloat("outline_color_g", m_style.m_fOutlineColorG);
    table.WriteFloat("outline_color_b", m_style.m_fOutlineColorB);
    table.WriteInt("outline_size", m_style.m_nOutlineSize);
    table.WriteFloat("outline_alpha", m_style.m_fOutlineAlpha);
    table.WriteInt("shorttext_type", m_nShortTextType);
    table.WriteInt("min_fontsize", m_nMinFontSize);
    table.WriteBool("do_not_crop", m_bDoNotCrop);
    table.WriteInt("max_fontsize", m_nMaxFontSize);
    table.WriteFloat("min_scale_x", m_fMinScaleX);
    table.WriteFloat("min_scale_y", m_fMinScaleY);
    table.WriteFloat("pixel_delay", m_fPixelDelay);
    table.WriteBool("break_words", m_style.m_bBreakWords);
}

std::string zR_Text::GetTypeName() const
{
    return "text";
}

zR_Rect zR_Text::GetRect()
{
    return m_pTextTexture ? TextBoxOf(m_pTextTexture, m_drawState.m_nFrame) : zR_Rect();
}

// Renders again because the shown text may have changed with the string table. The key is built
// anew, so an unchanged text can find its old texture in the hub.
void zR_Text::UpdateTextures(bool bRecursive)
{
    zR_Object::UpdateTextures(bRecursive);
    RenderText();
}

void zR_Text::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    // Set before the lookups, so a missing hub or font is not tried again until UnloadGraphic
    // clears the flag.
    m_bGraphicLoaded = true;
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    if (!pHub)
        return;
    // The cast gives null when the resource is of another kind, and the text then stays without a
    // texture.
    m_pFont = std::dynamic_pointer_cast<zR_Font>(pHub->GetFont(m_sRes));
    if (m_pFont)
        RenderText();
}

void zR_Text::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    m_pFont.reset();
    m_pTextTexture.reset();
    m_bGraphicLoaded = false;
}

void zR_Text::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    if (m_nShortTextType != zR_TextFit_Ticker || !m_bTickerRunning)
        return;
    m_fTickerTime += frameTime.dt;
    // With a delay of 0.05 and frames of 0.02 the timer reads 0.02, 0.04, 0.06, and the third
    // frame moves the text. The timer restarts from zero instead of keeping the rest, so a long
    // frame still moves it by one pixel.
    if (m_fPixelDelay > m_fTickerTime)
        return;
    m_fTickerTime = 0.0f;
    // The offset falls from the extent to its negative and then starts over: with 400 it runs 400,
    // 399, down to -400, and back to 400.
    m_fTickerOffset = m_fTickerOffset > -m_fTickerExtent ? m_fTickerOffset - 1.0f : m_fTickerExtent;
    m_drawState.m_fOffsetX = m_fTickerOffset;
}

void zR_Text::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (!pRender)
        return;
    // The alignment shift goes into a copy. Added to the object's own offset, which the ticker
    // writes, it would grow with each draw.
    zR_DrawState shifted = state;
    const zR_Rect rect = GetRect();
    // Alignment 0 moves the texture by plus half its text box, 2 by minus half, and other values
    // leave it in place; a box 200 wide moves by 100. The vertical alignment works the same way.
    if (m_style.m_nAlign == 0)
        shifted.m_fOffsetX += rect.w / 2.0f;
    else if (m_style.m_nAlign == 2)
        shifted.m_fOffsetX -= rect.w / 2.0f;
    if (m_style.m_nAlignV == 0)
        shifted.m_fOffsetY += rect.h / 2.0f;
    else if (m_style.m_nAlignV == 2)
        shifted.m_fOffsetY -= rect.h / 2.0f;
    pRender->DrawSprite(m_pTextTexture, shifted);
}

void zR_Text::TraceInfo(int nMode, const std::string& sPrefix)
{
    zR_Object::TraceInfo(nMode, sPrefix);
    LogPrintf("%s  - ; text=%s", sPrefix.c_str(), m_sText.c_str());
}

// Answers whether anything changed. The comparison comes first so that callers may set the same
// text every frame without a render. Before the font is loaded the text is just kept, and
// LoadGraphic renders it.
bool zR_Text::SetText(const std::string& sText, const std::string& sParam0, const std::string& sParam1,
                      const std::string& sParam2, const std::string& sParam3, const std::string& sParam4)
{
    const std::string* apNew[5] = {&sParam0, &sParam1, &sParam2, &sParam3, &sParam4};
    bool bSame = sText == m_sText;
    for (int i = 0; i < 5 && bSame; ++i)
        bSame = *apNew[i] == m_asParams[i];
    if (bSame)
        return false;
    m_sText = sText;
    for (int i = 0; i < 5; ++i)
        m_asParams[i] = *apNew[i];
    RenderText();
    return true;
}

std::string zR_Text::GetText() const { return m_sText; }
// The size counts directly in the plain mode. The fitting modes replace it with the clamped
// m_nMaxFontSize before their first render.
void zR_Text::SetFontSize(int nSize)
{
    m_style.m_nFontSize = nSize;
    RenderText();
}
int zR_Text::GetFontSize() const { return m_style.m_nFontSize; }
void zR_Text::SetMaxWidth(int nWidth)
{
    m_nMaxWidth = nWidth;
    RenderText();
}
int zR_Text::GetMaxWidth() const { return m_nMaxWidth; }
bool zR_Text::GetDispRawText() const { return m_bDispRawText; }
// The setters from here to SetTextStyle store their value without rendering, so several can be
// changed before one RenderText brings the texture up to date.
void zR_Text::SetDispRawText(bool bRaw) { m_bDispRawText = bRaw; }
int zR_Text::GetAlign() const { return m_style.m_nAlign; }
// DrawSelf reads the alignment on each draw, so the shift follows at once, ahead of the next
// render.
void zR_Text::SetAlign(int nAlign) { m_style.m_nAlign = nAlign; }
void zR_Text::SetMinFontSize(int nSize) { m_nMinFontSize = nSize; }
int zR_Text::GetMinFontSize() const { return m_nMinFontSize; }
void zR_Text::SetMaxFontSize(int nSize) { m_nMaxFontSize = nSize; }
int zR_Text::GetMaxFontSize() const { return m_nMaxFontSize; }
void zR_Text::SetMinScaleX(float fScale) { m_fMinScaleX = fScale; }
float zR_Text::GetMinScaleX() const { return m_fMinScaleX; }
void zR_Text::SetMinScaleY(float fScale) { m_fMinScaleY = fScale; }
float zR_Text::GetMinScaleY() const { return m_fMinScaleY; }
void zR_Text::SetShortTextType(int nType) { m_nShortTextType = nType; }
int zR_Text::GetShortTextType() const { return m_nShortTextType; }
bool zR_Text::GetDoNotCrop() const { return m_bDoNotCrop; }
void zR_Text::SetDoNotCrop(bool bDoNotCrop) { m_bDoNotCrop = bDoNotCrop; }
void zR_Text::SetTextStyle(const zR_TextStyle& style) { m_style = style; }

std::string zR_Text::GetShownText() const
{
    const zR_StringTable* pStrings = zR_StringTable::GetInstance();
    if (m_bDispRawText || !pStrings)
        return m_sText;
    return pStrings->Format(m_sText, m_asParams[0], m_asParams[1], m_asParams[2], m_asParams[3], m_asParams[4]);
}

// Names a texture by the state it was made from. Font size (through the style) and scale are part
// of it, so the key changes during a fit: Store must run after the fit, and a later RenderText,
// starting from the fitted values, then finds the texture. A new setting that alters the picture
// must be added here.
std::string zR_Text::BuildCacheKey() const
{
    // The shown text, so that a switch of the string table's language or of
    // a parameter's meaning renders anew; the font, so that two fonts never
    // share a texture.
    const std::string sTextHash = Md5Hex(GetShownText());
    const std::string sStyleHash = Md5Hex(m_style.Serialise());
    char szKey[256];
    std::snprintf(szKey, sizeof szKey, "%s_%s_%d_%d_%.2f_%.2f_%d_%d_%d_%.2f_%.2f_%d", sTextHash.c_str(),
                  sStyleHash.c_str(), m_nMaxWidth, m_nMaxHeight, static_cast<double>(m_fScaleX),
                  static_cast<double>(m_fScaleY), m_bDoNotCrop ? 1 : 0, m_nShortTextType, m_nMinFontSize,
                  static_cast<double>(m_fMinScaleX), static_cast<double>(m_fMinScaleY), m_bDispRawText ? 1 : 0);
    // The font's hash is joined on outside the fixed buffer, so it is never cut off by the
    // buffer's size.
    return std::string(szKey) + "_" + Md5Hex(m_pFont ? m_pFont->GetName() : m_sRes);
}

// Needs a font, which RenderText checks before anything reaches this. The style is read at each
// call, so a size changed by ShrinkFont takes effect in the next render.
zR_GeneratedTexturePtr zR_Text::Render(const std::string& sText, int nMaxWidth)
{
    return m_pFont->CreateTextTexture(sText, nMaxWidth, m_style);
}

// Call it once size and scale are final, since both go into the key. A null texture clears the
// shown one and is not put in the hub.
void zR_Text::Store(const zR_TexturePtr& pTexture)
{
    m_pTextTexture = pTexture;
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    if (pTexture && pHub)
        pHub->AddResource(BuildCacheKey(), pTexture);
}

void zR_Text::RenderText()
{
    if (!m_pFont)
        return;
    const std::string sShown = GetShownText();
    // Whatever comes now, an earlier ticker's scrolling and crop belong to
    // the old text; the same texture found again scrolls on where it was.
    const zR_TexturePtr pBefore = m_pTextTexture;
    // StopTicker clears these values, so they are copied out first.
    const bool bWasRunning = m_bTickerRunning;
    const float fOffsetBefore = m_fTickerOffset;
    const float fTimeBefore = m_fTickerTime;
    const float fDrawOffsetBefore = m_drawState.m_fOffsetX;
    StopTicker();
    // From here a fit that gives up, or a fitting mode with an empty text or no limit, leaves the
    // object with nothing to draw instead of the old text.
    m_pTextTexture.reset();
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    if (pHub)
        m_pTextTexture = std::dynamic_pointer_cast<zR_Texture>(pHub->FindResource(BuildCacheKey()));
    if (m_pTextTexture) {
        // A found ticker texture skips the fitting, which is what starts the
        // scrolling: a texture too wide for the box at min_scale_x scrolls.
        if (m_nShortTextType == zR_TextFit_Ticker && m_nMaxWidth > 0 && !m_bDoNotCrop) {
            const float fWidth = TextBoxOf(m_pTextTexture, 0).w;
            const float fRatio = static_cast<float>(m_nMaxWidth) / fWidth;
            // The same test by which FitWidth turns to cutting or scrolling. With a width limit of
            // 100 and min_scale_x 0.8, a texture 120 wide has the ratio 0.83 and is squeezed,
            // while one 200 wide has 0.5 and scrolls.
            if (fWidth > static_cast<float>(m_nMaxWidth) && !(m_fMinScaleX <= fRatio && fRatio <= 1.0f)) {
                StartTicker(m_pTextTexture);
                if (bWasRunning && m_pTextTexture == pBefore) {
                    m_fTickerOffset = fOffsetBefore;
                    m_fTickerTime = fTimeBefore;
                    // StopTicker has put the resting offset back, and Process writes a new one
                    // only at its next step; without this line the text would jump until then.
                    m_drawState.m_fOffsetX = fDrawOffsetBefore;
                }
            }
        }
    } else {
        switch (m_nShortTextType) {
        case zR_TextFit_Plain:
            // No fitting here: the texture is as large as the text needs within the width limit.
            Store(Render(sShown, m_nMaxWidth));
            break;
        case zR_TextFit_Height:
            if (m_nMaxHeight > 0 && !sShown.empty()) {
                // An earlier fit may have left a reduced height scale and font size. Both start
                // over, so that a shorter text can become large again; the width scale is kept.
                SetScale(m_fScaleX, 1.0f);
                m_style.m_nFontSize = zR_Font::ClampFontSize(m_nMaxFontSize);
                FitHeight(sShown);
            }
            break;
        case zR_TextFit_Width:
        case zR_TextFit_Ticker:
            if (m_nMaxWidth > 0 && !sShown.empty()) {
                // The mirror of the height case: the width scale starts over and the height scale
                // is kept.
                SetScale(1.0f, m_fScaleY);
                m_style.m_nFontSize = zR_Font::ClampFontSize(m_nMaxFontSize);
                FitWidth(sShown);
            }
            break;
        default:
            break;
        }
    }
    // An input rectangle that is already set stays as it is, even when the text's size changes.
    if (m_pTextTexture && !m_bInputRectInit)
        SetInputRect(GetRect());
}

void zR_Text::StartTicker(const zR_TexturePtr& pTexture)
{
    // Saved once per ticker. A second start without StopTicker between would otherwise save the
    // ticker's own offset and crop as the ones to return to.
    if (!m_bTickerShown) {
        m_bTickerShown = true;
        m_fOffsetXBeforeTicker = m_drawState.m_fOffsetX;
        m_cropBeforeTicker = GetCropRect();
        m_bCropInitBeforeTicker = HasCropRect();
    }
    const zR_Rect box = TextBoxOf(pTexture, 0);
    const float fWidth = box.w;
    const float fHeight = box.h;
    // The crop is in unscaled texture pixels: a limit of 200 at scale 0.8 gives 250, which covers
    // 200 once scaled.
    const float fAllowed = static_cast<float>(m_nMaxWidth) / m_fMinScaleX;
    m_bTickerRunning = true;
    m_fTickerTime = 0.0f;
    // The width as scaled: 500 at 0.8 gives 400, so the text travels from 400 to -400. Being wider
    // than the limit, that distance exceeds half the text plus half the box.
    m_fTickerExtent = m_fTickerOffset = m_fMinScaleX * fWidth;
    SetCropRect(zR_Rect(-fAllowed / 2.0f, -fHeight / 2.0f, fAllowed, fHeight));
    SetCropRectInit(true);
}

// May be called with no ticker shown; then it clears the counters and leaves offset and crop
// alone.
void zR_Text::StopTicker()
{
    m_bTickerRunning = false;
    m_fTickerExtent = 0.0f;
    m_fTickerTime = 0.0f;
    m_fTickerOffset = 0.0f;
    if (!m_bTickerShown)
        return;
    m_bTickerShown = false;
    m_drawState.m_fOffsetX = m_fOffsetXBeforeTicker;
    SetCropRect(m_cropBeforeTicker);
    SetCropRectInit(m_bCropInitBeforeTicker);
}

// Takes one step down in size and tells the fit what to do next. With a minimum of 16, going from
// 17 to 16 answers Again. From 16 it tries 15, which is too small: the size returns to 16 and the
// answer is Cut, or, with m_bDoNotCrop, shrinking goes on below the minimum until size 1 answers
// Floor.
zR_Text::ShrinkResult zR_Text::ShrinkFont()
{
    --m_style.m_nFontSize;
    if (m_style.m_nFontSize >= m_nMinFontSize)
        return ShrinkResult::Again;
    if (m_bDoNotCrop) {
        // Without cutting, shrinking stops at size 1: a text that cannot fit ends there.
        if (m_style.m_nFontSize >= 1)
            return ShrinkResult::Again;
        m_style.m_nFontSize = 1;
        return ShrinkResult::Floor;
    }
    // Back to the size of the last render, so the cut texts are measured at the same size as the
    // whole one.
    ++m_style.m_nFontSize;
    return ShrinkResult::Cut;
}

// Tries the cheapest change first at each size: the text as it is, then squeezed down to
// m_fMinScaleX, then one size smaller. When the sizes run out it is cut with an ellipsis or, in
// the ticker mode, scrolled whole.
void zR_Text::FitWidth(const std::string& sShown)
{
    float fAllowed = static_cast<float>(m_nMaxWidth);
    zR_GeneratedTexturePtr pTexture;
    for (;;) {
        pTexture = Render(sShown, -1);
        if (!pTexture)
            return;
        const float fWidth = TextBoxOf(pTexture, 0).w;
        if (fWidth <= fAllowed)
            break;
        const float fRatio = static_cast<float>(m_nMaxWidth) / fWidth;
        // For a limit of 200 and a smallest scale of 0.8, a width of 240 gives 0.83 and is
        // squeezed; 300 gives 0.67 and needs a smaller font.
        if (m_fMinScaleX <= fRatio && fRatio <= 1.0f) {
            SetScaleX(fRatio);
            break;
        }
        const ShrinkResult shrink = ShrinkFont();
        if (shrink == ShrinkResult::Again)
            continue;
        // Even size 1 was too wide and cutting is off: the texture is kept as it is, unscaled.
        if (shrink == ShrinkResult::Floor)
            break;
        SetScaleX(m_fMinScaleX);
        // The smallest scale now applies in any case, so the unscaled text may be wider than the
        // box: 200 / 0.8 allows 250.
        fAllowed = static_cast<float>(m_nMaxWidth) / m_fMinScaleX;
        if (m_nShortTextType == zR_TextFit_Width) {
            float fLastWidth = fWidth;
            // Halves the step over the byte count. The whole text is too wide, so 64 bytes are
            // first cut to 32, then to 48 if that fitted or 16 if not. The search ends within 5
            // pixels below the limit, or once the step is under one byte.
            double dStep = static_cast<double>(sShown.size());
            double dPos = dStep;
            for (;;) {
                dStep /= 2.0;
                dPos += fLastWidth > fAllowed ? -dStep : dStep;
                zR_GeneratedTexturePtr pCandidate = Render(Prefix(sShown, dPos) + kEllipsis, -1);
                // The last texture that did render is kept.
                if (!pCandidate)
                    break;
                pTexture = pCandidate;
                fLastWidth = TextBoxOf(pTexture, 0).w;
                if (fLastWidth <= fAllowed && std::fabs(fLastWidth - fAllowed) <= 5.0f)
                    break;
                if (dStep < 1.0)
                    break;
            }
        } else {
            StartTicker(pTexture);
        }
        break;
    }
    // Scale and font size are settled by now, as the cache key needs.
    Store(pTexture);
}

// FitWidth's order of steps applied to the height, with the lines wrapped at m_nMaxWidth. A
// smaller font can therefore also save lines. The height search has no early end, and its cut text
// is chosen after the last candidate.
void zR_Text::FitHeight(const std::string& sShown)
{
    float fAllowed = static_cast<float>(m_nMaxHeight);
    zR_GeneratedTexturePtr pTexture;
    bool bCut = false;
    std::string sChosen;
    for (;;) {
        pTexture = Render(sShown, m_nMaxWidth);
        if (!pTexture)
            return;
        const float fHeight = TextBoxOf(pTexture, 0).h;
        if (fHeight <= fAllowed)
            break;
        const float fRatio = static_cast<float>(m_nMaxHeight) / fHeight;
        if (m_fMinScaleY <= fRatio && fRatio <= 1.0f) {
            SetScale(m_fScaleX, fRatio);
            break;
        }
        const ShrinkResult shrink = ShrinkFont();
        if (shrink == ShrinkResult::Again)
            continue;
        if (shrink == ShrinkResult::Floor)
            break;
        SetScale(m_fScaleX, m_fMinScaleY);
        fAllowed = static_cast<float>(m_nMaxHeight) / m_fMinScaleY;
        float fLastHeight = fHeight;
        double dStep = static_cast<double>(sShown.size());
        double dPos = dStep;
        std::string sCandidate;
        // Runs until the step is below one byte: 8 bytes give the steps 4, 2, 1 and 0.5, so four
        // renders. The shown text is not empty here, so at least one candidate is made.
        while (dStep >= 1.0) {
            dStep /= 2.0;
            dPos += fLastHeight > fAllowed ? -dStep : dStep;
            sCandidate = Prefix(sShown, dPos) + kEllipsis;
            zR_GeneratedTexturePtr pCandidate = Render(sCandidate, m_nMaxWidth);
            // Nothing is stored, so the object is left without a texture, unlike in FitWidth.
            if (!pCandidate)
                return;
            pTexture = pCandidate;
            fLastHeight = TextBoxOf(pTexture, 0).h;
        }
        // A last candidate that is too high gives way to a shorter cut two steps back. For 6
        // bytes, if the cuts at 3 and 4.5 fit and the one at 5.25 does not, the last step is 0.75
        // and the cut moves to 3.75, which keeps 3 bytes.
        sChosen = fLastHeight <= fAllowed ? sCandidate : Prefix(sShown, dPos - 2.0 * dStep) + kEllipsis;
        bCut = true;
        break;
    }
    const float fWidth = TextBoxOf(pTexture, 0).w;
    // Without breaking inside words, one long word can still pass the width limit. It is squeezed
    // by whatever it takes, m_fMinScaleX not being a bound here: 250 in a box of 200 gives 0.8.
    if (!m_style.m_bBreakWords && m_nMaxWidth > 0 && fWidth > static_cast<float>(m_nMaxWidth))
        SetScaleX(static_cast<float>(m_nMaxWidth) / fWidth);
    // pTexture holds the last candidate, which need not be the chosen text, so the choice is
    // rendered again.
    if (bCut)
        pTexture = Render(sChosen, m_nMaxWidth);
    Store(pTexture);
}
