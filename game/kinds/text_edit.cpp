/*
 * Keeps the typed text as a list of measured characters with a caret index, and derives the shown
 * string from that list. Input handlers only change the list or the caret and set a pending flag;
 * the next Process rebuilds and renders the string, then places the caret, and DrawSelf draws it
 * while the blink timer allows. Characters are measured with the font, so a preset text becomes
 * entries only once the graphic is loaded. Every change of the entries has to set both pending
 * flags, or the picture and the caret fall behind the list.
 */
#include "game/kinds/text_edit.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/data/data_table.h"
#include "core/formats/utf8_string.h"
#include "scene/objects/script_event_queue.h"
#include "scene/render/render.h"
#include "scene/text/glyph_run.h"

namespace {

bool IsWordEnd(uint32_t nCode)
{
    return nCode == 10 || IsBreakOpportunity(nCode);
}

// The font reads "<<>" as a plain '<'.
std::string EscapeMarkup(const std::string& sText)
{
    // For example, "a<b" becomes "a<<>b".
    std::string sEscaped;
    sEscaped.reserve(sText.size());
    for (char c : sText) {
        sEscaped += c;
        if (c == '<')
            sEscaped += "<>";
    }
    return sEscaped;
}

} // namespace

zA_TextEdit::zA_TextEdit()
{
    Init();
}

zA_TextEdit::~zA_TextEdit() = default;

const zR_PropertyTable<zA_TextEdit>& zA_TextEdit::GetEditPropertyTable()
{
    using Field = zR_PropertyRow<zA_TextEdit>::Field;
    static const zR_PropertyTable<zA_TextEdit> kRows = {
        {"maxchars", [](zA_TextEdit& o) -> Field { return &o.m_nMaxChars; }},
        {"clearonfirstinput", [](zA_TextEdit& o) -> Field { return &o.m_bClearOnFirstInput; }},
        {"allowed_characters", [](zA_TextEdit& o) -> Field { return &o.m_sAllowed; }},
        {"trg_enter", [](zA_TextEdit& o) -> Field { return &o.m_enterTrigger; }},
    };
    return kRows;
}

void zA_TextEdit::Init()
{
    zR_Text::Init();
    m_nMaxChars = 40;
    m_bClearOnFirstInput = false;
    m_bFirstInputDone = false;
    m_sAllowed.clear();
    m_enterTrigger = zR_DataScriptFunction();
    m_vEntries.clear();
    m_nCaret = 0;
    m_caretPos = zR_Vector3();
    m_bLayoutPending = true;
    m_bRenderPending = false;
    m_fBlinkTimer = 0.0f;
    SetDispRawText(true);
}

void zA_TextEdit::Load(const zR_DataTable& table)
{
    // A preset text becomes entries here only when the graphic is already loaded, because
    // InsertChar drops everything without a font. Before that, the text waits in m_sText for
    // LoadGraphic.
    LoadProperties(GetEditPropertyTable(), *this, table);
    zR_Text::Load(table);
    if (m_bGraphicLoaded && table.HasKey("text"))
        SetEntriesFrom(m_sText);
    // A reload arms the clearing again: with "clearonfirstinput" set, the next accepted character
    // or Backspace empties the text.
    m_bFirstInputDone = false;
}

void zA_TextEdit::Save(zR_DataTable& table, bool bWithRuntime)
{
    // Keys typed, or a text set, since the last Process are in the entries
    // only; a script reading the text before then (an Enter typed in the
    // same frame as the last letters, whose trigger runs first) gets them.
    if (m_bRenderPending)
        m_sText = EntriesText();
    zR_Text::Save(table, bWithRuntime);
    SaveProperties(GetEditPropertyTable(), *this, table);
}

std::string zA_TextEdit::GetTypeName() const
{
    return "textedit";
}

void zA_TextEdit::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    // Renders the text anew when there is a font.
    zR_Text::LoadGraphic();
    if (!m_pFont)
        return;
    // Entries that outlived an unload win over m_sText, so typed text is not built a second time.
    // Only the clearing at the first input is armed again.
    if (!m_vEntries.empty() || m_sText.empty()) {
        if (m_bClearOnFirstInput)
            m_bFirstInputDone = false;
        return;
    }
    // The first load of a preset text: it becomes the entries.
    SetEntriesFrom(m_sText);
}

void zA_TextEdit::RenderText()
{
    if (m_sText.find('<') == std::string::npos) {
        zR_Text::RenderText();
        return;
    }
    // m_sText holds the escaped form only during the base class's render and gets the typed form
    // back afterwards; otherwise Save would write the escapes out, and the next render would
    // escape them again.
    const std::string sTyped = m_sText;
    m_sText = EscapeMarkup(sTyped);
    zR_Text::RenderText();
    m_sText = sTyped;
}

std::string zA_TextEdit::EntriesText() const
{
    std::string sText;
    for (const zA_TextEditChar& entry : m_vEntries)
        sText += entry.sText;
    return sText;
}

void zA_TextEdit::SetEntriesFrom(std::string sText)
{
    // The caret must be 0 before the loop, since InsertChar inserts at the caret and moves it on.
    // Starting from the empty list, each character lands behind the one before.
    m_nCaret = 0;
    m_vEntries.clear();
    m_sText.clear();
    // Decoded as UTF-8, so preset texts outside ASCII keep their characters.
    for (const zR_Utf8Char& c : Utf8Characters(sText))
        InsertChar(c.nCode);
    // An empty text inserts nothing, and the caret still has to move back.
    m_bLayoutPending = true;
    m_bRenderPending = true;
}

// Measuring goes through SetText, which overwrites the shown text, its texture and the input
// rectangle. All three are kept and put back, so the old picture stays until Process renders the
// new one. The caret must lie between 0 and the number of entries, as it is the insert position.
void zA_TextEdit::InsertChar(uint32_t nCode)
{
    const std::string s = Utf8FromCodePoint(nCode);
    if (s.empty() || !m_pFont)
        return;
    // Two in a row and halved, less the texture's margin of half the size.
    const std::string sKeptText = m_sText;
    const zR_TexturePtr pKeptTexture = m_pTextTexture;
    const zR_Rect keptInputRect = m_inputRect;
    SetText(s + s);
    const float fPair = GetRect().w;
    m_sText = sKeptText;
    m_pTextTexture = pKeptTexture;
    m_inputRect = keptInputRect;
    // With font size 20 and a pair 34 wide, the margin is 10 and the advance (34 - 10) / 2 = 12.
    // The cast drops any fraction.
    const int nWidth = static_cast<int>((fPair - static_cast<float>(m_style.m_nFontSize / 2)) / 2.0f);
    if (nWidth <= 0)
        return;
    zA_TextEditChar entry;
    entry.sText = s;
    entry.nCode = nCode;
    entry.nWidth = nWidth;
    m_vEntries.insert(m_vEntries.begin() + m_nCaret, entry);
    ++m_nCaret;
    m_bRenderPending = true;
    m_bLayoutPending = true;
}

void zA_TextEdit::Clear()
{
    m_sText.clear();
    m_vEntries.clear();
    m_nCaret = 0;
    m_bLayoutPending = true;
    m_bRenderPending = true;
}

bool zA_TextEdit::IsAllowed(uint32_t nCode) const
{
    if (m_sAllowed.empty())
        return true;
    // The whole UTF-8 form is looked for: a lone byte of 128 and up would
    // match inside another character's sequence.
    const std::string s = Utf8FromCodePoint(nCode);
    return !s.empty() && m_sAllowed.find(s) != std::string::npos;
}

// Clears at most once until Load or LoadGraphic arms it again; later calls return at the first
// test.
void zA_TextEdit::ClearOnFirstInput()
{
    if (!m_bClearOnFirstInput || m_bFirstInputDone)
        return;
    Clear();
    m_bFirstInputDone = true;
}

// Takes the index as it is, so the caller has to keep it between 0 and the number of entries.
void zA_TextEdit::MoveCaret(int nCaret)
{
    m_nCaret = nCaret;
    // Moving shows the caret at once.
    m_bLayoutPending = true;
    m_fBlinkTimer = 0.0f;
}

// Leaves the caret index alone: Backspace steps it back itself, while for Delete the following
// character moves up to the caret. The index must name an existing entry, because erase does not
// check it.
void zA_TextEdit::RemoveEntry(size_t nIndex)
{
    m_vEntries.erase(m_vEntries.begin() + static_cast<std::ptrdiff_t>(nIndex));
    m_bLayoutPending = true;
    m_bRenderPending = true;
}

bool zA_TextEdit::OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state)
{
    const int nCount = static_cast<int>(m_vEntries.size());
    if (event.type == zR_Input_Char) {
        const uint32_t nCode = static_cast<uint32_t>(event.value);
        if (IsAllowed(nCode)) {
            // The clearing comes before the length test, so a preset text that already fills
            // "maxchars" can still be replaced by the first key. A character that is not allowed
            // clears nothing.
            ClearOnFirstInput();
            // A full text ends the call here, and the base class does not see the character.
            if (static_cast<int>(m_vEntries.size()) >= m_nMaxChars)
                return false;
            InsertChar(nCode);
        }
    } else if (event.type == zR_Input_KeyDown) {
        switch (event.key) {
        case zA_Key_Enter:
            // The script is only queued here, not run within this call.
            QueueScriptEvent(m_enterTrigger, m_sName);
            break;
        case zA_Key_Left:
            MoveCaret(std::max(m_nCaret - 1, 0));
            break;
        case zA_Key_Right:
            MoveCaret(std::min(m_nCaret + 1, nCount));
            break;
        case zA_Key_Backspace:
            // As the first input, Backspace empties the whole text. The caret is then 0, so the
            // test below removes nothing more.
            ClearOnFirstInput();
            if (m_nCaret > 0) {
                RemoveEntry(static_cast<size_t>(m_nCaret - 1));
                --m_nCaret;
            }
            break;
        case zA_Key_Delete:
            // The size is read afresh; at the end of the text there is nothing behind the caret to
            // delete.
            if (m_nCaret < static_cast<int>(m_vEntries.size()))
                RemoveEntry(static_cast<size_t>(m_nCaret));
            break;
        default:
            break;
        }
    }
    return zR_Text::OnInput(event, pCurrentHit, state);
}

void zA_TextEdit::Process(const zR_FrameTime& frameTime)
{
    // Rendering goes before the caret layout, because LayoutCaret reads the height of the rendered
    // text when it is centred vertically.
    if (m_bRenderPending) {
        m_sText = EntriesText();
        RenderText();
        m_bRenderPending = false;
    }
    if (m_bLayoutPending) {
        m_bLayoutPending = false;
        LayoutCaret();
    }
    zR_Text::Process(frameTime);
    m_fBlinkTimer += frameTime.dt;
    // Keeps the remainder instead of restarting at 0, so the blink holds its rhythm: 1.25 becomes
    // 0.25.
    if (m_fBlinkTimer > 1.0f)
        m_fBlinkTimer = std::fmod(m_fBlinkTimer, 1.0f);
}

void zA_TextEdit::LayoutCaret()
{
    // The caret mark and the line feeds added by wrapping go into this copy only; the entries stay
    // as typed.
    std::vector<zA_TextEditChar> vChars = m_vEntries;
    if (m_nCaret > 0 && m_nCaret <= static_cast<int>(vChars.size()))
        vChars[static_cast<size_t>(m_nCaret - 1)].bCaret = true;
    // Zero or less: no limit.
    const long long nLimit = m_nMaxWidth > 0 ? m_nMaxWidth : LLONG_MAX;

    // Line and word as runs of the copy: the line ends where the word begins.
    std::vector<zA_TextEditChar> vLaid;
    std::vector<zA_TextEditChar> vLine;
    std::vector<zA_TextEditChar> vWord;
    long long nLineWidth = 0;
    long long nWordWidth = 0;
    for (size_t i = 0; i < vChars.size(); ++i) {
        vWord.push_back(vChars[i]);
        nWordWidth += vChars[i].nWidth;
        const bool bLast = i + 1 == vChars.size();
        // Characters gather in the word until one that ends it, which belongs to the word too. The
        // last character closes the word in any case, so no rest is left over.
        if (!IsWordEnd(vChars[i].nCode) && !bLast)
            continue;
        if (vChars[i].nCode == 10) {
            vLaid.insert(vLaid.end(), vLine.begin(), vLine.end());
            vLaid.insert(vLaid.end(), vWord.begin(), vWord.end());
            vLine.clear();
            vWord.clear();
            nLineWidth = nWordWidth = 0;
            continue;
        }
        // The test is strict: with a limit of 100, a line of 60 and a word of 40 do not fit
        // together, and the word moves to the next line.
        if (nLineWidth + nWordWidth < nLimit) {
            vLine.insert(vLine.end(), vWord.begin(), vWord.end());
            nLineWidth += nWordWidth;
            vWord.clear();
            nWordWidth = 0;
            continue;
        }
        // The line breaks before the word; a word wider than the limit
        // stands alone on its line.
        if (vLine.empty()) {
            vLine.swap(vWord);
            nLineWidth = nWordWidth;
            nWordWidth = 0;
        }
        // True when the final word has itself just become the line. Nothing follows it, so a line
        // feed would add an empty line and push bottom-aligned text up.
        const bool bBreakAtEnd = bLast && vWord.empty();
        zA_TextEditChar lineFeed;
        lineFeed.nCode = 10;
        // The line feed takes the place of the space at the break and inherits its caret mark.
        // With characters 10 wide and a limit of 45, "ab cd" is laid out as "ab", line feed, "cd";
        // a caret behind the space then stands at x 20 on the first line, since the line feed has
        // no width.
        if (!bBreakAtEnd && vLine.back().nCode == ' ') {
            lineFeed.bCaret = vLine.back().bCaret;
            vLine.pop_back();
        }
        vLaid.insert(vLaid.end(), vLine.begin(), vLine.end());
        if (!bBreakAtEnd)
            vLaid.push_back(lineFeed);
        // The word that did not fit starts the next line. If it was already moved into the line
        // above, the next line starts empty with width 0.
        vLine.swap(vWord);
        vWord.clear();
        nLineWidth = nWordWidth;
        nWordWidth = 0;
    }
    vLaid.insert(vLaid.end(), vLine.begin(), vLine.end());

    // The caret's line, its x in that line and the line's width.
    int nLine = 0;
    int nLines = 1;
    long long nRunning = 0;
    long long nCaretX = 0;
    int nCaretLine = 0;
    std::vector<long long> vLineWidths;
    for (size_t i = 0; i < vLaid.size(); ++i) {
        // The width is added before the mark is tested, so the caret stands behind its character.
        nRunning += vLaid[i].nWidth;
        if (vLaid[i].bCaret) {
            nCaretX = nRunning;
            nCaretLine = nLine;
        }
        // A line is closed by its line feed or by the end of the text, so the last line gets a
        // width as well.
        if (vLaid[i].nCode == 10 || i + 1 == vLaid.size()) {
            vLineWidths.push_back(nRunning);
            nRunning = 0;
            if (vLaid[i].nCode == 10) {
                ++nLine;
                ++nLines;
            }
        }
    }
    // Without entries there are no line widths, and 0 is used.
    const float fLineWidth =
        static_cast<size_t>(nCaretLine) < vLineWidths.size() ? static_cast<float>(vLineWidths[nCaretLine]) : 0.0f;

    const float fSize = static_cast<float>(m_style.m_nFontSize);
    const float fSpacing = m_style.m_fLineSpacing;
    const float fX = static_cast<float>(nCaretX);
    const float fLine = static_cast<float>(nCaretLine);
    // The x origin is the text's left edge, middle or right edge, with a quarter of the font size
    // as margin at the edges. For size 20, line width 100 and caret x 30 this gives 36, -19 and
    // -74.
    switch (m_style.m_nAlign) {
    case 0:
        m_caretPos.x = fSize / 4.0f + fX + 1.0f;
        break;
    case 1:
        m_caretPos.x = -fLineWidth / 2.0f + fX + 1.0f;
        break;
    case 2:
        m_caretPos.x = -fLineWidth + fX - fSize / 4.0f + 1.0f;
        break;
    default:
        break;
    }
    // The foot of the first line lies 1.25 font sizes below the top. Bottom alignment counts lines
    // from the end instead: size 20, spacing 1 and the second of three lines give -5 - 20 = -25.
    switch (m_style.m_nAlignV) {
    case 0:
        m_caretPos.y = fSize * 1.25f + fSize * fSpacing * fLine;
        break;
    case 1:
        m_caretPos.y = -GetRect().h / 2.0f + fSize * 1.25f + fSize * fSpacing * fLine;
        break;
    case 2:
        m_caretPos.y = -fSize * 0.25f - fSize * fSpacing * static_cast<float>(nLines - nCaretLine - 1);
        break;
    default:
        break;
    }
}

void zA_TextEdit::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    zR_Text::DrawSelf(pRender, state);
    // The text is drawn in any case; the caret needs an active object and the shown part of the
    // blink period.
    if (!pRender || !m_bActive || m_fBlinkTimer >= kCaretShown)
        return;
    const float afRgb[3] = {state.m_fColorR, state.m_fColorG, state.m_fColorB};
    // Opaque however faded the text is.
    zR_DrawState caretState = state;
    caretState.m_fAlpha = 1.0f;
    const zR_Vector3& p = m_caretPos;
    // The line runs from the foot towards smaller y, 22 long for font size 20.
    pRender->DrawLine(p.x, p.y, p.z, p.x, p.y - 1.1f * static_cast<float>(m_style.m_nFontSize), p.z, afRgb,
                      caretState);
}
