/*
 * Fits text into a maximum width. RenderText restores full size and scale and calls Fit, which
 * squeezes the text horizontally if that is enough, otherwise lowers the font size step by step,
 * and at the smallest size cuts the end or starts a ticker. Process then drives the ticker by
 * rendering a moving window of the padded text. Widths are measured by rendering, so
 * m_pTextTexture holds the last attempt.
 */
#include "game/kinds/text_adapt.h"

#include <algorithm>

#include "core/data/data_table.h"
#include "core/formats/utf8_string.h"

namespace {

std::string Join(const std::vector<zR_Utf8Char>& vChars, size_t nFirst = 0, size_t nCount = std::string::npos)
{
    std::string sText;
    // Comparing the distance from nFirst avoids the sum nFirst + nCount, which would wrap around
    // with the default count.
    for (size_t i = nFirst; i < vChars.size() && i - nFirst < nCount; ++i)
        sText += vChars[i].sBytes;
    return sText;
}

} // namespace

zA_TextAdapt::zA_TextAdapt()
{
    Init();
}

zA_TextAdapt::~zA_TextAdapt() = default;

const zR_PropertyTable<zA_TextAdapt>& zA_TextAdapt::GetAdaptPropertyTable()
{
    using Field = zR_PropertyRow<zA_TextAdapt>::Field;
    // Load and Save share these rows, so a property added here is both read and written.
    static const zR_PropertyTable<zA_TextAdapt> kRows = {
        {"shorttext_type", [](zA_TextAdapt& o) -> Field { return &o.m_nShortTextType; }},
        {"min_fontsize", [](zA_TextAdapt& o) -> Field { return &o.m_nMinFontSize; }},
        {"max_fontsize", [](zA_TextAdapt& o) -> Field { return &o.m_nMaxFontSize; }},
        {"min_scale_x", [](zA_TextAdapt& o) -> Field { return &o.m_fMinScaleX; }},
        {"delay_letter", [](zA_TextAdapt& o) -> Field { return &o.m_fDelayLetter; }},
    };
    return kRows;
}

void zA_TextAdapt::Load(const zR_DataTable& table)
{
    // First, so that a render the text's Load causes already fits with them.
    LoadProperties(GetAdaptPropertyTable(), *this, table);
    zR_Text::Load(table);
}

void zA_TextAdapt::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Text::Save(table, bWithRuntime);
    SaveProperties(GetAdaptPropertyTable(), *this, table);
}

std::string zA_TextAdapt::GetTypeName() const
{
    return "textadapt";
}

void zA_TextAdapt::Init()
{
    zR_Text::Init();
    m_nShortTextType = zA_ShortText_Cut;
    m_nMinFontSize = 16;
    m_nMaxFontSize = 20;
    m_fMinScaleX = 0.8f;
    m_fDelayLetter = 0.2f;
    ResetTicker();
}

void zA_TextAdapt::ResetTicker()
{
    m_bTickerOn = false;
    m_fTickerTimer = 0.0f;
    m_nTickerPos = 0;
    m_nTickerPad = 0;
    m_sTickerText.clear();
}

float zA_TextAdapt::RenderTextTexture(const std::string& sText)
{
    m_pTextTexture.reset();
    m_pTextTexture = m_pFont->CreateTextTexture(sText, -1, m_style);
    // A failed render counts as width 0, which passes as fitting and ends the loops that shrink or
    // cut.
    return m_pTextTexture ? TextBoxOf(m_pTextTexture, 0).w : 0.0f;
}

void zA_TextAdapt::RenderText()
{
    if (!m_pFont)
        return;
    // An earlier fit may have left a narrower scale and a smaller font, so each render starts
    // again from the largest.
    SetScaleX(1.0f);
    m_style.m_nFontSize = m_nMaxFontSize;
    ResetTicker();
    const std::string sShown = GetShownText();
    if (m_nMaxWidth < 1) {
        m_pTextTexture.reset();
        m_pTextTexture = m_pFont->CreateTextTexture(sShown, m_nMaxWidth, m_style);
    } else {
        Fit(sShown);
    }
    if (m_pTextTexture && !m_bInputRectInit)
        SetInputRect(GetRect());
}

void zA_TextAdapt::Fit(const std::string& sShown)
{
    const float fMaxWidth = static_cast<float>(m_nMaxWidth);
    float fWidth = RenderTextTexture(sShown);
    while (fWidth > fMaxWidth) {
        const float fRatio = fMaxWidth / fWidth;
        // With a maximum of 100 and a smallest scale of 0.8, a width of 120 gives 0.83 and is
        // squeezed; 150 gives 0.67, so the font goes down one size and is measured again.
        if (fRatio >= m_fMinScaleX) {
            SetScaleX(fRatio);
            return;
        }
        // One size down stays at or above the smallest (written so no size from data overflows).
        if (m_style.m_nFontSize > m_nMinFontSize) {
            --m_style.m_nFontSize;
            fWidth = RenderTextTexture(sShown);
            continue;
        }
        SetScaleX(m_fMinScaleX);
        // A single character can be neither shortened nor scrolled.
        if (Utf8Characters(sShown).size() < 2)
            return;
        // The width the text may take at the narrowest scale.
        const float fAvailable = fMaxWidth / m_fMinScaleX;
        // At a maximum of 100 and scale 0.8, the text may be 125 wide before scaling. With any
        // other type it stays too wide.
        if (m_nShortTextType == zA_ShortText_Cut)
            Cut(sShown, fWidth, fAvailable);
        else if (m_nShortTextType == zA_ShortText_Ticker)
            StartTicker(sShown, fAvailable);
        return;
    }
}

void zA_TextAdapt::Cut(const std::string& sShown, float fWidth, float fAvailable)
{
    std::vector<zR_Utf8Char> vChars = Utf8Characters(sShown);
    // The first cut takes one character, every later one the dots and one more.
    size_t nRemove = 1;
    while (fWidth > fAvailable && vChars.size() > 1) {
        // "abcdef" first becomes "abcde..."; the next round takes the three dots and the "e",
        // giving "abcd...".
        const size_t nKeep = vChars.size() - std::min(nRemove, vChars.size());
        vChars.resize(nKeep);
        for (int i = 0; i < 3; ++i)
            vChars.push_back(zR_Utf8Char{".", '.'});
        nRemove = 4;
        fWidth = RenderTextTexture(Join(vChars));
        // The dots alone: nothing is left to take.
        if (nKeep == 0)
            break;
    }
}

void zA_TextAdapt::StartTicker(const std::string& sShown, float fAvailable)
{
    m_bTickerOn = true;
    const std::vector<zR_Utf8Char> vChars = Utf8Characters(sShown);
    std::string sSpaces;
    // Fit has turned back texts of fewer than two characters, so there is a first one.
    float fWidth = RenderTextTexture(vChars.front().sBytes);
    // Adds spaces until they and the first character fill the available width, so the text enters
    // from the far side.
    while (fAvailable > fWidth && vChars.size() > 1) {
        const float fPadded = RenderTextTexture(" " + sSpaces + vChars.front().sBytes);
        // A space the font gives no width would pad for ever.
        if (fPadded <= fWidth)
            break;
        sSpaces += ' ';
        fWidth = fPadded;
    }
    m_nTickerPad = static_cast<int>(sSpaces.size()) + 1;
    // The trailing spaces let the text run out on the other side before it starts over.
    m_sTickerText = sSpaces + sShown + sSpaces;
    m_nTickerPos = 0;
}

void zA_TextAdapt::Process(const zR_FrameTime& frameTime)
{
    if (!m_bTickerOn || m_nShortTextType != zA_ShortText_Ticker || !m_pFont)
        return;
    m_fTickerTimer += frameTime.rawDt;
    if (m_fTickerTimer < m_fDelayLetter)
        return;
    // Time beyond the delay is dropped, so a long frame still moves the text by one character
    // only.
    m_fTickerTimer = 0.0f;

    const float fAvailable = static_cast<float>(m_nMaxWidth) / m_fMinScaleX;
    const std::vector<zR_Utf8Char> vChars = Utf8Characters(m_sTickerText);
    const size_t nFirst = static_cast<size_t>(m_nTickerPos);
    size_t nCount = vChars.size() - std::min(nFirst, vChars.size());
    float fWidth = RenderTextTexture(Join(vChars, nFirst, nCount));
    // Characters are taken off the end until the window fits, but at least one stays.
    while (fWidth > fAvailable && nCount > 1) {
        --nCount;
        fWidth = RenderTextTexture(Join(vChars, nFirst, nCount));
    }
    ++m_nTickerPos;
    // Starts over once only trailing spaces would be left: 4 spaces around 10 characters make 18
    // with a pad of 5, so position 13, the last character, is still shown and 14 becomes 0.
    if (static_cast<int>(vChars.size()) - m_nTickerPad < m_nTickerPos)
        m_nTickerPos = 0;
}
