// The scene kind "video": plays the Ogg Theora clip named by "res" in real
// time, shows its current frame as the object's picture, queues the end
// trigger when the clip ends (and starts again when looped), and drives the
// subtitles of res + ".srt".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/data_script_function.h"
#include "scene/objects/object.h"
#include "scene/textures/generated_texture.h"
#include "scene/video/subtitle_track.h"
#include "scene/video/video_clock.h"
#include "scene/video/video_impl.h"

class zR_Video : public zR_Object {
public:
    zR_Video();
    explicit zR_Video(const std::string& sName);
    ~zR_Video() override;

    zR_TexturePtr GetTexture() override;
    // The object's keys, then "playing", "looped", "endtrig" and "frame".
    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    zR_Rect GetRect() override;
    void UpdateTextures(bool bRecursive) override;
    void Init() override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    // Steps by the unscaled measured time, showing at most one frame.
    void Process(const zR_FrameTime& frameTime) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;
    void TraceInfo(int nMode, const std::string& sPrefix) override;

    // Nothing while playing; otherwise from frame 0.
    virtual void Play(const zR_DataScriptFunction& endTrigger);
    // Back to frame 0, which becomes the picture.
    virtual void Stop();
    // Pause (false) also starts a stopped video, where it is.
    virtual void Pause(bool bPause);
    // Stops and shows that frame, once a seek that does not fit in one update
    // has gone on in the next ones; nothing when it is the current one.
    virtual void SetFrame(int nFrame);
    virtual bool IsPlaying() const;
    virtual bool IsLooped() const;
    virtual void SetLooped(bool bLooped);

    // The decoder's next frame becomes the picture, a new texture each time.
    bool ShowNextFrame();
    // The wall clock, which bounds one update's seeking and catching up, and
    // a thread's processor seconds, which time the frames' work: the decoder
    // made at the next graphic load reads both.
    void SetClock(zR_VideoClock clock) { m_clock = std::move(clock); }
    void SetCpuClock(zR_VideoClock clock) { m_cpuClock = std::move(clock); }

    int GetCurrentFrame() const { return m_nCurrentFrame; }
    float GetElapsed() const { return m_fElapsed; }
    float GetFramePeriod() const { return m_fFramePeriod; }
    const zR_DataScriptFunction& GetEndTrigger() const { return m_endTrigger; }
    zR_VideoImpl* GetDecoder() const { return m_pDecoder.get(); }
    const zR_SubtitleTrack* GetSubtitles() const { return m_pSubtitles.get(); }
    const zR_GeneratedTexturePtr& GetFrameTexture() const { return m_pFrameTexture; }

private:
    // Playback stops and the end trigger is queued; a looped video starts again.
    void OnEnded();
    // Frame 0 next, the time and the subtitles from the start.
    void Rewind();
    // The decoder seeks to nFrame and that frame becomes the picture, at once
    // when the seek fits in one update's hold, else in a later update.
    void SeekAndShow(int nFrame);
    // Works on the seek for fSeconds at the most; true when no picture is
    // owed any more.
    bool ShowWhenSought(double fSeconds);
    // What is left of the update's hold, at fNow, after the seeks made in it.
    double HoldLeft(double fNow);

    std::unique_ptr<zR_VideoImpl> m_pDecoder;
    std::unique_ptr<zR_SubtitleTrack> m_pSubtitles;
    float m_fElapsed = 0.0f;
    // 0 while the decoder has no clip.
    float m_fFramePeriod = 0.0f;
    int m_nCurrentFrame = 0;
    bool m_bPlaying = false;
    bool m_bLooped = false;
    // A seek's frame is still to be shown; the clip's time waits for it.
    bool m_bShowOwed = false;
    // The clip fell behind its clock and passes over the frames in between.
    bool m_bCatchingUp = false;
    // The input rectangle is the first picture's, once there is one.
    bool m_bRectOwed = false;
    // Wall seconds of the hold that seeks outside an update took, as of the
    // time they last worked; and how long the last frame shown took.
    double m_fHoldUsed = 0.0;
    double m_fHoldUsedAt = 0.0;
    double m_fShowSeconds = 0.0;
    zR_GeneratedTexturePtr m_pFrameTexture;
    std::vector<std::uint8_t> m_vPixels;
    zR_DataScriptFunction m_endTrigger;
    zR_VideoClock m_clock = SteadyClockSeconds;
    zR_VideoClock m_cpuClock = GetThreadCpuSeconds;
};
