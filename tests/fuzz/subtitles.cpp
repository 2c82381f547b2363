// Any bytes as a ".srt" file: no cue text is longer than a line may be, and
// the cues can be stepped through from start to end and reset.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scene/video/subtitle_track.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    zR_SubtitleTrack track;
    track.Parse(std::string(reinterpret_cast<const char*>(pData), nSize));
    for (const zR_SubtitleCue& cue : track.GetCues()) {
        if (cue.sTextId.size() > 1023)
            __builtin_trap();
    }
    for (float fTime = -1.0f; fTime < 400000.0f; fTime = fTime * 2.0f + 1.5f)
        track.Update(fTime);
    track.Reset();
    track.Update(1.0f);
    return 0;
}
