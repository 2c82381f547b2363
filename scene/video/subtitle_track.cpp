/*
 * Turns subtitle text into a list of timed cues and announces their start and end as the playing
 * time moves on. Parse fills the list; Update then walks it with one index that only moves
 * forward, so a jump back in time needs Reset first. The index and the showing flag are the whole
 * playing state, and messages go out only when that flag changes.
 */
#include "scene/video/subtitle_track.h"

#include <cstdint>
#include <cstdlib>

#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"

namespace {

constexpr std::size_t kMaxLine = 1023;
constexpr int kLinesPerCue = 4;

// The decimal number in nCount characters at nOffset; what is missing or not
// a digit ends it, as a C string conversion would.
int NumberAt(const std::string& sText, std::size_t nOffset, std::size_t nCount)
{
    // substr throws when the offset lies past the end, so a short line gives 0 instead.
    if (nOffset >= sText.size())
        return 0;
    return std::atoi(sText.substr(nOffset, nCount).c_str());
}

// Fields are taken by column and the separators are not checked: "00:01:02,500" gives 62 + 0.5 =
// 62.5 seconds.
float TimeOf(const std::string& sText)
{
    const int nHours = NumberAt(sText, 0, 2);
    const int nMinutes = NumberAt(sText, 3, 2);
    const int nSeconds = NumberAt(sText, 6, 2);
    const int nMilliseconds = NumberAt(sText, 9, 3);
    return static_cast<float>(nHours * 3600 + nMinutes * 60 + nSeconds) + static_cast<float>(nMilliseconds) / 1000.0f;
}

void SendShow(const zR_SubtitleCue* pCue)
{
    zR_Mediator* pBus = zR_Mediator::GetInstance();
    if (!pBus)
        return;
    zR_DataTable table;
    table.SetInt("show", pCue ? 1 : 0);
    if (pCue)
        table.SetString("text_id", pCue->sTextId);
    pBus->Send(Command_ShowSubtitles, &table);
}

} // namespace

void zR_SubtitleTrack::Load(const std::string& sName)
{
    std::vector<std::uint8_t> vBytes;
    // Without a file manager the bytes stay empty, and Parse then just clears the list.
    if (zR_FileManager* pFiles = zR_FileManager::GetInstance())
        pFiles->ReadFile(sName + ".srt", vBytes, zR_FileMode_Plain);
    Parse(std::string(vBytes.begin(), vBytes.end()));
}

void zR_SubtitleTrack::Parse(const std::string& sText)
{
    m_vCues.clear();
    m_nCurrentCue = 0;
    m_bShowing = false;

    zR_SubtitleCue cue;
    int nLine = 0;
    std::string sLine;
    for (const char c : sText) {
        if (c == '\r')
            continue;
        if (c != '\n') {
            if (sLine.size() < kMaxLine)
                sLine += c;
            continue;
        }
        if (nLine == 1) {
            const std::size_t nArrow = sLine.find(" --> ");
            cue.fStart = TimeOf(sLine.substr(0, nArrow));
            // Without an arrow the whole line is read as the start and the end is 0.
            cue.fEnd = nArrow == std::string::npos ? 0.0f : TimeOf(sLine.substr(nArrow + 5));
        } else if (nLine == 2) {
            cue.sTextId = sLine;
        } else if (nLine == 3) {
            // The fourth line's end stores the cue, whatever that line holds.
            m_vCues.push_back(cue);
            cue = zR_SubtitleCue();
        }
        nLine = (nLine + 1) % kLinesPerCue;
        sLine.clear();
    }
}

void zR_SubtitleTrack::Update(float fTime)
{
    const int nCount = static_cast<int>(m_vCues.size());
    if (m_nCurrentCue >= nCount)
        return;
    if (!m_bShowing) {
        // Stopping at the last cue keeps the index valid for the lookup below.
        while (fTime > m_vCues[static_cast<std::size_t>(m_nCurrentCue)].fEnd && m_nCurrentCue + 1 < nCount)
            ++m_nCurrentCue;
        const zR_SubtitleCue& cue = m_vCues[static_cast<std::size_t>(m_nCurrentCue)];
        if (fTime >= cue.fStart) {
            SendShow(&cue);
            m_bShowing = true;
        }
    }
    // Tested after the start, so one call can both show and hide a cue: with 1 to 2 seconds and a
    // first call at 2.0, both messages go out.
    if (m_bShowing && fTime >= m_vCues[static_cast<std::size_t>(m_nCurrentCue)].fEnd) {
        SendShow(nullptr);
        ++m_nCurrentCue;
        m_bShowing = false;
    }
}

void zR_SubtitleTrack::Reset()
{
    if (m_bShowing)
        SendShow(nullptr);
    m_nCurrentCue = 0;
    m_bShowing = false;
}
