// The Ogg Theora decoder of video objects: name + ".ogg" is the colour video,
// name + ".zalpha" or else name + ".oggalpha" its alpha, all opened as
// streams through the file manager.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "scene/video/ogg_video_player.h"
#include "scene/video/video_clock.h"
#include "scene/video/video_impl.h"

class zR_Object;

class zR_VideoImpl_Ogg : public zR_VideoImpl {
public:
    zR_VideoImpl_Ogg() = default;
    ~zR_VideoImpl_Ogg() override;

    // Named in the log lines; not owned.
    void SetOwner(const zR_Object* pOwner) { m_pOwner = pOwner; }
    // What the players of the next Opens time their frames' work by: the
    // wall clock and a thread's processor seconds.
    void SetClock(zR_VideoClock clock) { m_wallClock = std::move(clock); }
    void SetCpuClock(zR_VideoClock clock) { m_cpuClock = std::move(clock); }

    // Without a colour video (missing, or no Theora) the decoder stays
    // without a player: every operation then does nothing and answers false or 0.
    void Open(const std::string& sName) override;
    void Close() override;
    bool SkipFrame() override;
    void SeekToFrame(int nFrame, bool bCatchUp = false) override;
    bool ContinueSeek(double fSeconds) override;
    void StartJudgingAfresh() override;
    bool DecodeFrame() override;
    void CopyFrame(std::uint8_t* pBgra) override;
    float GetFps() override;
    int GetWidth() override;
    int GetHeight() override;

    const zR_OggVideoPlayer* GetPlayer() const { return m_pPlayer.get(); }

private:
    std::string OwnerName() const;
    void LogUndecodable() const;
    // A clip whose frames cost far more than their time is given up:
    // logged, and the decoder is left without a player.
    bool GiveUpIfTooSlow();

    const zR_Object* m_pOwner = nullptr;
    zR_VideoClock m_wallClock = SteadyClockSeconds;
    zR_VideoClock m_cpuClock = GetThreadCpuSeconds;
    std::string m_sName;
    std::unique_ptr<zR_OggVideoPlayer> m_pPlayer;
};
