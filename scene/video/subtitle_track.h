// The subtitles of a video from name + ".srt": cues of four lines (a number,
// "HH:MM:SS,mmm --> HH:MM:SS,mmm", one text id, an empty line), announced on
// the bus with "Command_ShowSubtitles" as the playing time reaches them.
#pragma once

#include <string>
#include <vector>

struct zR_SubtitleCue {
    float fStart = 0.0f;
    float fEnd = 0.0f;
    std::string sTextId;
};

class zR_SubtitleTrack {
public:
    // Reads through the file manager ("Error: file not found" when missing
    // and the manager is not quiet); the cues are replaced either way.
    void Load(const std::string& sName);
    // Bytes as stored, CR ignored; a line counts once its LF arrives, and
    // lines are cut to 1023 characters.
    void Parse(const std::string& sText);
    // {"show": 1, "text_id": id} when a cue starts, {"show": 0} when it ends;
    // cues that ended before their turn are passed over without a message.
    void Update(float fTime);
    // {"show": 0} when a cue is showing; back to the first cue.
    void Reset();

    const std::vector<zR_SubtitleCue>& GetCues() const { return m_vCues; }
    int GetCurrentCue() const { return m_nCurrentCue; }
    bool IsShowing() const { return m_bShowing; }

private:
    int m_nCurrentCue = 0;
    bool m_bShowing = false;
    std::vector<zR_SubtitleCue> m_vCues;
};
