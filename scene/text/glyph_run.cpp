#include "scene/text/glyph_run.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "scene/text/text_style.h"

namespace {

// The entries of DecodeGlyphs, the end marker last, one at a time as the
// next step asks for them (Next is false once the last one was given). A
// copy reads on from where the original was.
class GlyphDecoder {
public:
    explicit GlyphDecoder(std::string_view sText) : m_sText(sText) {}

    bool Next(zR_GlyphEntry& entry)
    {
        if (m_bEnded)
            return false;
        entry = zR_GlyphEntry();
        if (m_nAt >= m_sText.size() || m_sText[m_nAt] == '\0') {
            m_bEnded = true;
            return true;
        }
        const auto nLead = static_cast<unsigned char>(m_sText[m_nAt]);
        std::size_t nCount = 0;
        std::uint32_t nCode = nLead;
        if ((nLead & 0xF8) == 0xF0) {
            nCount = 3;
            nCode = nLead & 0x07;
        } else if ((nLead & 0xF0) == 0xE0) {
            nCount = 2;
            nCode = nLead & 0x0F;
        } else if ((nLead & 0xE0) == 0xC0) {
            nCount = 1;
            nCode = nLead & 0x1F;
        }
        if (m_nAt + nCount >= m_sText.size()) {
            // The text ends inside the sequence.
            entry.nCode = nCount > 0 ? kReplacementCode : nCode;
            m_nAt = m_sText.size();
            return true;
        }
        for (std::size_t k = 1; k <= nCount; ++k)
            nCode = (nCode << 6) | (static_cast<unsigned char>(m_sText[m_nAt + k]) & 0x3F);
        entry.nCode = nCode;
        m_nAt += nCount + 1;
        return true;
    }

private:
    std::string_view m_sText;
    std::size_t m_nAt = 0;
    bool m_bEnded = false;
};

// The entries of a finished run, moved out of it.
class RunSource {
public:
    explicit RunSource(zR_GlyphRun& vRun) : m_pRun(&vRun) {}

    bool Next(zR_GlyphEntry& entry)
    {
        if (m_nAt >= m_pRun->size())
            return false;
        entry = std::move((*m_pRun)[m_nAt++]);
        return true;
    }

private:
    zR_GlyphRun* m_pRun;
    std::size_t m_nAt = 0;
};

} // namespace

zR_GlyphRun DecodeGlyphs(std::string_view sText)
{
    zR_GlyphRun vRun;
    vRun.reserve(sText.size() + 1);
    GlyphDecoder decoder(sText);
    zR_GlyphEntry entry;
    while (decoder.Next(entry))
        vRun.push_back(std::move(entry));
    return vRun;
}

namespace {

// The attribute's number in a colour tag: the letter, '=', and the number
// between double quotes; 0 when the attribute is missing or malformed, or
// is not a number.
float ReadColorAttribute(const std::string& sAttributes, char cLetter)
{
    const std::size_t nAt = sAttributes.find(cLetter);
    if (nAt == std::string::npos)
        return 0.0f;
    const std::size_t nEnd = sAttributes.find(' ', nAt);
    const std::string sPart = sAttributes.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt);
    if (sPart.size() < 4)
        return 0.0f;
    return zR_TextStyle::ColourFromData(std::strtof(sPart.substr(3, sPart.size() - 4).c_str(), nullptr));
}

struct MarkupState {
    int nStyle = -1;
    float fColorR = 1.0f;
    float fColorG = 1.0f;
    float fColorB = 1.0f;
    bool bColorSet = false;
    zR_PicturePtr pPicture;

    void ResetColor()
    {
        fColorR = fColorG = fColorB = 1.0f;
        bColorSet = false;
    }
    void Give(zR_GlyphEntry& entry) const
    {
        entry.nStyle = nStyle;
        entry.fColorR = fColorR;
        entry.fColorG = fColorG;
        entry.fColorB = fColorB;
        entry.bColorSet = bColorSet;
        if (pPicture) {
            entry.nCode = 0;
            entry.pPicture = pPicture;
        }
    }
};

// Answers whether a '<' entry was inserted in place of the tag.
bool ApplyTag(const std::string& sTag, MarkupState& state, const zR_PictureLoader* pLoadPicture)
{
    if (sTag == "b" || sTag == "i" || sTag == "bi") {
        state.nStyle = sTag == "b" ? 1 : (sTag == "i" ? 2 : 3);
    } else if (!sTag.empty() && sTag[0] == '/') {
        if (sTag == "/color")
            state.ResetColor();
        else
            state.nStyle = -1;
        state.pPicture.reset();
    } else if (sTag.find("color") != std::string::npos) {
        state.bColorSet = true;
        const std::string sAttributes = sTag.substr(5);
        state.fColorR = ReadColorAttribute(sAttributes, 'r');
        state.fColorG = ReadColorAttribute(sAttributes, 'g');
        state.fColorB = ReadColorAttribute(sAttributes, 'b');
    } else if (sTag.find("sym") != std::string::npos) {
        if (zR_PicturePtr pPicture = pLoadPicture && *pLoadPicture ? (*pLoadPicture)(sTag) : nullptr)
            state.pPicture = std::move(pPicture);
    } else if (sTag == "<") {
        return true;
    }
    return false;
}

// The entries of another source with the markup applied. The source's last
// entry is the end marker, which keeps its place and its code; reading looks
// no further ahead than the tag and the two entries after it. A copy reads
// on from where the original was.
template <class Source>
class MarkupReader {
public:
    MarkupReader(Source source, const zR_PictureLoader* pLoadPicture)
        : m_source(std::move(source)), m_pLoadPicture(pLoadPicture)
    {
    }

    bool Next(zR_GlyphEntry& entry)
    {
        for (;;) {
            if (!Ahead(1))
                return false;
            if (!Ahead(2) || m_aAhead[0].nCode != '<')
                return Take(entry, Ahead(2));
            PopFront();
            std::string sTag;
            while (Ahead(2) && m_aAhead[0].nCode != '>') {
                sTag.push_back(static_cast<char>(m_aAhead[0].nCode & 0xFF));
                PopFront();
            }
            // Without a '>' the tag runs to the end marker, which stays.
            if (Ahead(2))
                PopFront();
            if (ApplyTag(sTag, m_state, m_pLoadPicture)) {
                entry = zR_GlyphEntry();
                entry.nCode = '<';
                m_state.Give(entry);
                return true;
            }
            // The entry after the tag, even the '<' of another tag, takes the state unexamined.
            if (Ahead(2))
                return Take(entry, true);
        }
    }

private:
    // Whether at least n (at most two) entries lie ahead.
    bool Ahead(std::size_t n)
    {
        while (m_nAhead < n) {
            if (!m_source.Next(m_aAhead[m_nAhead]))
                return false;
            ++m_nAhead;
        }
        return true;
    }

    void PopFront()
    {
        if (m_nAhead > 1)
            m_aAhead[0] = std::move(m_aAhead[1]);
        --m_nAhead;
    }

    bool Take(zR_GlyphEntry& entry, bool bMarked)
    {
        entry = std::move(m_aAhead[0]);
        PopFront();
        if (bMarked)
            m_state.Give(entry);
        return true;
    }

    Source m_source;
    const zR_PictureLoader* m_pLoadPicture;
    MarkupState m_state;
    zR_GlyphEntry m_aAhead[2];
    std::size_t m_nAhead = 0;
};

} // namespace

void ApplyMarkup(zR_GlyphRun& vRun, const zR_PictureLoader& loadPicture)
{
    // Entries are moved forward into a new run rather than erased in place,
    // which keeps a text of many tags linear.
    zR_GlyphRun vSource;
    vSource.swap(vRun);
    vRun.reserve(vSource.size());
    MarkupReader<RunSource> marked(RunSource(vSource), &loadPicture);
    zR_GlyphEntry entry;
    while (marked.Next(entry))
        vRun.push_back(std::move(entry));
}

bool IsBreakOpportunity(std::uint32_t nCode)
{
    switch (nCode) {
    case ' ':
    case '.':
    case ',':
    case '!':
    case '?':
    case ':':
    case ';':
        return true;
    default:
        return nCode >= 0x2E81 && nCode <= 0x9FFE;
    }
}

namespace {

// The run being laid out as a finished front (everything up to the last
// inserted line break) and the rest of the original run. Breaks are only
// inserted after the last one, so inserting moves each entry once and a
// wrapped text is laid out in linear time.
class SplitRun {
public:
    explicit SplitRun(zR_GlyphRun& vRun)
    {
        m_vRest.swap(vRun);
        m_vFront.reserve(m_vRest.size() + m_vRest.size() / 8 + 1);
    }

    bool Has(std::size_t nAt) const { return nAt < m_vFront.size() + (m_vRest.size() - m_nRestAt); }

    zR_GlyphEntry& operator[](std::size_t nAt)
    {
        return nAt < m_vFront.size() ? m_vFront[nAt] : m_vRest[m_nRestAt + (nAt - m_vFront.size())];
    }

    void SetBreak(std::size_t nAt) { (*this)[nAt].nCode = 10; }

    // nAt is never before the front's end.
    void Insert(std::size_t nAt, zR_GlyphEntry entry)
    {
        while (m_vFront.size() < nAt)
            m_vFront.push_back(std::move(m_vRest[m_nRestAt++]));
        m_vFront.push_back(std::move(entry));
    }

    // Everything is held: there is nothing to let go of.
    void KeepFrom(std::size_t) {}

    void MoveTo(zR_GlyphRun& vRun)
    {
        for (; m_nRestAt < m_vRest.size(); ++m_nRestAt)
            m_vFront.push_back(std::move(m_vRest[m_nRestAt]));
        vRun.swap(m_vFront);
    }

private:
    zR_GlyphRun m_vFront;
    zR_GlyphRun m_vRest;
    std::size_t m_nRestAt = 0;
};

} // namespace

// The text decoded and marked up, with the breaks of a layout put in as it
// meets their places. A copy reads on from where the original was, so a
// saved copy is a place to read from again.
class zR_BrokenReading {
public:
    zR_BrokenReading(std::string_view sText, const zR_PictureLoader* pLoadPicture)
        : m_marked(GlyphDecoder(sText), pLoadPicture)
    {
    }

    bool Next(const std::vector<zR_LayoutBreak>& vBreaks, zR_GlyphEntry& entry)
    {
        if (m_nBreak < vBreaks.size() && vBreaks[m_nBreak].nAt == m_nNext) {
            const zR_LayoutBreak& lineBreak = vBreaks[m_nBreak++];
            if (lineBreak.bInserted) {
                entry = lineBreak.entry;
                ++m_nNext;
                return true;
            }
            if (!m_marked.Next(entry))
                return false;
            entry.nCode = 10;
            ++m_nNext;
            return true;
        }
        if (!m_marked.Next(entry))
            return false;
        ++m_nNext;
        return true;
    }

    // The place of the entry Next gives next.
    std::size_t NextAt() const { return m_nNext; }

    // A break was added after all the others: a reading already past its
    // place takes it as met.
    void Added(const zR_LayoutBreak& lineBreak)
    {
        if (lineBreak.nAt >= m_nNext)
            return;
        ++m_nBreak;
        if (lineBreak.bInserted)
            ++m_nNext;
    }

private:
    MarkupReader<GlyphDecoder> m_marked;
    std::size_t m_nNext = 0;
    std::size_t m_nBreak = 0;
};

namespace {

// The run of a layout straight from the text, holding two entries: the one
// the layout is at and the one at the last place it may go back to, with a
// saved reading from there. Going back reads the text again from that
// place; the breaks the layout makes are kept as a list, never as entries.
class TextRun {
public:
    TextRun(std::string_view sText, const zR_PictureLoader* pLoadPicture)
        : m_cursor(sText, pLoadPicture), m_saved(m_cursor)
    {
    }

    // nAt is never before the saved place.
    bool Has(std::size_t nAt)
    {
        if (m_bCurrent && m_nCurrent == nAt)
            return true;
        if (!m_bCurrent || m_nCurrent > nAt) {
            m_cursor = m_saved;
            m_bCurrent = m_bSavedEntry;
            m_nCurrent = m_nSaved;
            if (m_bSavedEntry)
                m_current = m_savedEntry;
        }
        while (!m_bCurrent || m_nCurrent < nAt) {
            if (!m_cursor.Next(m_vBreaks, m_current))
                return false;
            m_bCurrent = true;
            m_nCurrent = m_cursor.NextAt() - 1;
            m_nReached = std::max(m_nReached, m_cursor.NextAt());
        }
        return true;
    }

    zR_GlyphEntry& operator[](std::size_t nAt)
    {
        if (m_bSavedEntry && nAt == m_nSaved)
            return m_savedEntry;
        Has(nAt);
        return m_current;
    }

    void SetBreak(std::size_t nAt)
    {
        Add(zR_LayoutBreak{nAt, false, zR_GlyphEntry()});
        if (m_bCurrent && m_nCurrent == nAt)
            m_current.nCode = 10;
        if (m_bSavedEntry && m_nSaved == nAt)
            m_savedEntry.nCode = 10;
    }

    // nAt is never before the last break.
    void Insert(std::size_t nAt, zR_GlyphEntry entry)
    {
        Add(zR_LayoutBreak{nAt, true, std::move(entry)});
        if (m_bCurrent && m_nCurrent >= nAt)
            ++m_nCurrent;
        if (m_bSavedEntry && m_nSaved >= nAt)
            ++m_nSaved;
        if (m_nReached > nAt)
            ++m_nReached;
    }

    // The layout never looks before nAt again.
    void KeepFrom(std::size_t nAt)
    {
        if (!Has(nAt))
            return;
        m_saved = m_cursor;
        m_savedEntry = m_current;
        m_nSaved = nAt;
        m_bSavedEntry = true;
    }

    std::size_t Reached() const { return m_nReached; }
    std::vector<zR_LayoutBreak>& Breaks() { return m_vBreaks; }

private:
    void Add(zR_LayoutBreak lineBreak)
    {
        m_cursor.Added(lineBreak);
        m_saved.Added(lineBreak);
        m_vBreaks.push_back(std::move(lineBreak));
    }

    std::vector<zR_LayoutBreak> m_vBreaks;
    zR_BrokenReading m_cursor;
    zR_GlyphEntry m_current;
    bool m_bCurrent = false;
    std::size_t m_nCurrent = 0;
    zR_BrokenReading m_saved;
    zR_GlyphEntry m_savedEntry;
    bool m_bSavedEntry = false;
    std::size_t m_nSaved = 0;
    std::size_t m_nReached = 0;
};

// The layout of LayoutGlyphs; a stop at a bound leaves the rest of the
// source unread.
template <class Run>
zR_GlyphLayout LayoutRun(Run& vRun, int nMaxWidth, int nDefaultStyle, bool bBreakWords,
                         const zR_GlyphMeasure& measure, const zR_LayoutBounds& bounds)
{
    const long long nLimit = nMaxWidth < 1 ? LLONG_MAX : nMaxWidth;
    zR_GlyphLayout layout;
    long long nLines = 1;
    long long nLine = 0; // W: the line up to and including the last break opportunity
    long long nWord = 0; // w: the glyphs since
    long long nWidest = 0;
    std::size_t nLastBreak = 0;
    bool bHasBreak = false;
    // A text that begins in a face the font lacks measures with the default face.
    int nCurrentStyle = measure.HasFace(nDefaultStyle) ? nDefaultStyle : -1;

    const auto insertBreak = [&](std::size_t nAt, const zR_GlyphEntry& colourFrom) {
        zR_GlyphEntry lineBreak;
        lineBreak.nCode = 10;
        lineBreak.nStyle = nCurrentStyle;
        lineBreak.fColorR = colourFrom.fColorR;
        lineBreak.fColorG = colourFrom.fColorG;
        lineBreak.fColorB = colourFrom.fColorB;
        lineBreak.bColorSet = colourFrom.bColorSet;
        vRun.Insert(nAt, std::move(lineBreak));
    };

    std::size_t i = 0;
    while (vRun.Has(i)) {
        const zR_GlyphEntry& entry = vRun[i];
        if (entry.nCode == 10) {
            vRun.KeepFrom(i);
            nWidest = std::max(nWidest, nLine + nWord);
            nLine = nWord = 0;
            if (vRun.Has(i + 1)) {
                if (++nLines > bounds.nMaxLines) {
                    layout.bOverBounds = true;
                    break;
                }
                nLastBreak = i;
                bHasBreak = true;
            }
            ++i;
            continue;
        }
        const int nStyle = entry.nStyle == -1 ? nDefaultStyle : entry.nStyle;
        if (nStyle != nCurrentStyle && measure.HasFace(nStyle))
            nCurrentStyle = nStyle;
        nWord += measure.Advance(entry, nCurrentStyle);
        // Nothing past here could be shown.
        if (nLine + nWord > bounds.nMaxLineWidth) {
            layout.bOverBounds = true;
            break;
        }

        const bool bOver = nLine + nWord > nLimit;
        if (!IsBreakOpportunity(entry.nCode) && !(bOver && bBreakWords)) {
            ++i;
            continue;
        }
        if (!bOver) {
            vRun.KeepFrom(i);
            nLine += nWord;
            nWord = 0;
            nLastBreak = i;
            bHasBreak = true;
            ++i;
            continue;
        }
        std::size_t nBreakAt = 0;
        if (nLine > 0) {
            // The line holds a break opportunity: the line ends there.
            nBreakAt = nLastBreak;
            if (vRun[nBreakAt].nCode == ' ') {
                vRun.SetBreak(nBreakAt);
            } else {
                ++nBreakAt;
                insertBreak(nBreakAt, vRun[i]);
            }
            nWord = 0;
        } else {
            // The line's first word is too long: it is broken before this
            // glyph, or after it when it is the first glyph of the line.
            const bool bBetween = i > 0 && (!bHasBreak || i - 1 > nLastBreak);
            nBreakAt = bBetween ? i : i + 1;
            if (entry.nCode == ' ') {
                nBreakAt = i;
                vRun.SetBreak(i);
            } else {
                insertBreak(nBreakAt, vRun[i]);
            }
        }
        nLastBreak = nBreakAt;
        bHasBreak = true;
        i = nBreakAt;
    }
    layout.nLines = static_cast<int>(std::min<long long>(nLines, INT_MAX));
    layout.nWidth = static_cast<int>(std::min<long long>(std::max(nWidest, nLine + nWord), INT_MAX));
    return layout;
}

// The picture of each tag asked for once: a layout straight from the text
// may read a tag again.
class RememberingLoader {
public:
    explicit RememberingLoader(const zR_PictureLoader& loadPicture)
        : m_load([&loadPicture, this](const std::string& sTag) {
              const auto found = m_mPictures.find(sTag);
              if (found != m_mPictures.end())
                  return found->second;
              zR_PicturePtr pPicture = loadPicture ? loadPicture(sTag) : nullptr;
              m_mPictures.emplace(sTag, pPicture);
              return pPicture;
          })
    {
    }
    RememberingLoader(const RememberingLoader&) = delete;
    RememberingLoader& operator=(const RememberingLoader&) = delete;

    const zR_PictureLoader& Loader() const { return m_load; }

private:
    std::map<std::string, zR_PicturePtr> m_mPictures;
    zR_PictureLoader m_load;
};

} // namespace

zR_GlyphLayout LayoutGlyphs(zR_GlyphRun& vGlyphs, int nMaxWidth, int nDefaultStyle, bool bBreakWords,
                            const zR_GlyphMeasure& measure, const zR_LayoutBounds& bounds)
{
    SplitRun vRun(vGlyphs);
    const zR_GlyphLayout layout = LayoutRun(vRun, nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    vRun.MoveTo(vGlyphs);
    return layout;
}

zR_LaidOutText::zR_LaidOutText(std::string_view sText, const zR_PictureLoader& loadPicture)
    : m_sText(sText), m_pLoadPicture(&loadPicture)
{
}

zR_GlyphLayout zR_LaidOutText::Layout(int nMaxWidth, int nDefaultStyle, bool bBreakWords,
                                      const zR_GlyphMeasure& measure, const zR_LayoutBounds& bounds)
{
    TextRun vRun(m_sText, m_pLoadPicture);
    const zR_GlyphLayout layout = LayoutRun(vRun, nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    m_vBreaks.swap(vRun.Breaks());
    m_nReached = vRun.Reached();
    return layout;
}

zR_LaidOutReader::zR_LaidOutReader(const zR_LaidOutText& text)
    : m_text(text), m_pReading(std::make_unique<zR_BrokenReading>(text.m_sText, text.m_pLoadPicture))
{
}

zR_LaidOutReader::~zR_LaidOutReader() = default;

bool zR_LaidOutReader::Next(zR_GlyphEntry& entry)
{
    return m_pReading->Next(m_text.m_vBreaks, entry);
}

zR_GlyphLayout LayoutText(std::string_view sText, const zR_PictureLoader& loadPicture, zR_GlyphRun& vGlyphs,
                          int nMaxWidth, int nDefaultStyle, bool bBreakWords, const zR_GlyphMeasure& measure,
                          const zR_LayoutBounds& bounds)
{
    const RememberingLoader loader(loadPicture);
    zR_LaidOutText text(sText, loader.Loader());
    const zR_GlyphLayout layout = text.Layout(nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    vGlyphs.clear();
    zR_LaidOutReader reader(text);
    zR_GlyphEntry entry;
    while (vGlyphs.size() < text.Reached() && reader.Next(entry))
        vGlyphs.push_back(std::move(entry));
    return layout;
}
