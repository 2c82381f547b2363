// A sound played as a stream of the audio output: straight from its file
// when the file lies loose in a folder, otherwise through the file manager's
// input stream, which the output reads through four callbacks on its own
// thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/files/in_stream_interface.h"
#include "platform/audio.h"
#include "scene/sound/sound.h"

class zR_Sound_Impl : public zR_Sound {
public:
    // The output may be null (none was started): the sound then has no stream.
    zR_Sound_Impl(zR_AudioOutput* pOutput, const std::string& sName, const std::string& sCategory, bool bFlag);
    ~zR_Sound_Impl() override;

    void Play(bool bLoop, float fFade) override;
    void Pause(bool bPause) override;
    // The fade step, then the stream watch: the end of the stream, the seek
    // after a restart and the position poll every 500 ms.
    void Process(const zR_FrameTime& frameTime) override;
    void Release() override;
    void UpdateVolume(float fVolume) override;

    // Opens the stream; it stays 0 when the file cannot be played.
    void Load(bool bLoop);

    // For the device restart: the position to seek to once the stream runs again.
    std::uint64_t GetPosition() const { return m_nPosition; }
    void RestorePosition(std::uint64_t nPosition);
    // After a restart: the stream starts again and, when the sound is
    // paused, is paused at once, so that it waits without ending.
    void Restart();

    // The clock of the frames, as the hub saw it last; without it the first
    // frame the sound sees starts the count to its first position poll.
    void SetClock(double dNowMs);

    zR_AudioHandle GetStream() const { return m_stream; }
    bool GetFlag() const { return m_bFlag; }

private:
    double NowMs() const;

    zR_AudioOutput* m_pOutput;
    bool m_bFlag;
    zR_AudioHandle m_stream = 0;
    zR_InStreamPtr m_pInStream;
    std::uint64_t m_nPosition = 0;
    bool m_bSeekPending = false;
    double m_dLastPollMs = 0.0;
    // The clock as the last frame gave it; Play and Pause count from there.
    double m_dFrameMs = 0.0;
    bool m_bClockKnown = false;
};
