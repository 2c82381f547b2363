// Runs up to three inputs in lockstep: the colour video, and either the
// ".zalpha" alpha blocks or a second Theora video whose red channel is the
// alpha. Frames are decoded or skipped one at a time; a seek reads on (from
// the start when it goes back) and decodes from the last key frame before its
// target.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/files/in_stream_interface.h"
#include "scene/video/theora_stream.h"
#include "scene/video/video_clock.h"
#include "scene/video/video_workers.h"
#include "scene/video/zalpha_reader.h"

class zR_OggVideoPlayer {
public:
    zR_OggVideoPlayer();
    ~zR_OggVideoPlayer();
    zR_OggVideoPlayer(const zR_OggVideoPlayer&) = delete;
    zR_OggVideoPlayer& operator=(const zR_OggVideoPlayer&) = delete;

    // Closes what it had. False when the colour input is no Theora video;
    // an alpha video that is none, or whose coded size differs from the
    // colour video's, is left out (see HasAlphaVideo).
    // Coded frame sides longer than nMaxSide are refused as no Theora video.
    // The alpha file's name only names it in the log. pSeveralStreams as
    // zR_TheoraStream::Open sets it for the colour input.
    bool Open(const zR_InStreamPtr& pColour, const zR_InStreamPtr& pAlphaBlocks, const zR_InStreamPtr& pAlphaVideo,
              std::uint32_t nMaxSide = zR_TheoraStream::kDefaultMaxSide,
              const std::string& sAlphaName = std::string(), bool* pSeveralStreams = nullptr);
    void Close();
    // A seek under way is finished first.
    bool SkipFrame();
    bool DecodeFrame();
    // The next decoded frame is then number nFrame, as if every frame before
    // it had been decoded in order; a frame that fails on the way sets the end
    // flag and stops there. The whole seek is done before it returns.
    void SeekToFrame(int nFrame);
    // The same seek, worked on by ContinueSeek a slice at a time. It starts
    // from where the player is (from the start when it goes back), replacing
    // a seek under way. With bCatchUp the frames passed over are the clip's
    // own, gone by while it was behind its clock, and are judged as skipped
    // frames; the frames any seek decodes are judged as unshown.
    void BeginSeek(int nFrame, bool bCatchUp = false);
    // Works on the seek under way until fSeconds have passed on the wall
    // clock, one piece of work at the least; true when no seek is left. The
    // last decoded picture is no frame's until then. With helpers, what is
    // left after the first slice goes on on helper 0 while the caller goes
    // on, and the calls after it only ask whether it is done: the frame
    // count, the end flag and the verdict are the seek's own until then.
    bool ContinueSeek(double fSeconds);
    bool IsSeeking() const { return m_bSeekOnHelper || m_nSeekTarget >= 0; }
    // nStride in pixels; 0 means the coded width.
    void CopyFrame(std::uint8_t* pBgra, int nStride);

    // Null when closed.
    const th_info* GetInfo() const;
    bool IsEnded() const { return m_bEnd; }
    int GetFrameCount() const { return m_nFrameCount; }
    bool HasAlphaBlocks() const { return m_pAlphaReader != nullptr; }
    bool HasAlphaVideo() const { return m_pAlphaStream != nullptr; }

    // Frames of at least this many pixels are worked on by helper threads:
    // while a decoded frame is converted (and whatever else the game does
    // until the next), the next frame is decoded, its alpha block inflating
    // beside its colour; an alpha video decodes beside the colour in each
    // step. The results are the same as on one thread.
    static constexpr int kThreadedPixels = 256 * 256;
    static constexpr int kHelperThreads = 2;
    // A clip is given up, every step failing until the next Open, when its
    // frames cost far more than their time: in kDearStretches stretches in a
    // row, each of kStretchSeconds of the clip (kStretchFrames frames at the
    // least), fewer than kShownMargin of the stretch's frames were shown, the
    // processor time its work took, summed over the threads that did it, is
    // over kCpuMargin of the stretch's time, and one of those threads spent
    // more than kFrameCostMargin of a frame's time on each frame it worked
    // on. A machine busy with other work, or a stall of the whole game, makes
    // a clip late without making its frames dearer; a clip dearer than one
    // core whose helpers share its frames shows them in time; one dense
    // second is no run of stretches. A seek is judged alike by the frames it
    // decodes, none of them shown, the colour's and the alpha video's each as
    // one thread's: they could decode side by side.
    static constexpr double kShownMargin = 0.75;
    static constexpr double kCpuMargin = 0.5;
    static constexpr double kFrameCostMargin = 1.5;
    static constexpr double kStretchSeconds = 1.0;
    static constexpr int kStretchFrames = 8;
    static constexpr int kDearStretches = 3;
    // A seek keeps the packets since the last key frame it met; past this
    // much memory the oldest of them are decoded on the way, so that a clip
    // with few key frames cannot fill the memory.
    static constexpr std::size_t kMostPassedBytes = 32u << 20;
    bool IsTooSlow() const { return !m_bSeekOnHelper && m_bTooSlow; }
    // Forgets what the clip's frames have cost so far: after a stall of the
    // whole game, whose frames went by unshown for no fault of the clip.
    void StartJudgingAfresh();
    // The wall clock, in seconds, which bounds a slice of a seek, and the
    // calling thread's processor seconds, read on the player's thread and on
    // its helpers around each piece of work on a frame.
    void SetClock(zR_VideoClock clock) { m_wallClock = std::move(clock); }
    void SetCpuClock(zR_VideoClock clock) { m_cpuClock = std::move(clock); }

    // Tests choose: -1 as the frame size says, 0 none, else that many helpers.
    void SetHelperThreads(int nThreads) { m_nHelperThreads = nThreads; }
    // Tests: each colour frame decoded ahead waits to start until the step
    // that takes it, so that the step always finds it decoding and asks for
    // the frame after it to follow on at once.
    void SetHoldAhead(bool bHold) { m_bHoldAhead = bHold; }
    // Tests: another bound than kMostPassedBytes.
    void SetMostPassedBytes(std::size_t nBytes) { m_nMostPassedBytes = nBytes; }

private:
    // The player's thread, then each helper.
    static constexpr int kThreads = 1 + kHelperThreads;
    // What work on frames cost: processor seconds on each thread, and the
    // frames each thread worked on.
    struct WorkCost {
        double aCpu[kThreads] = {};
        int aFrames[kThreads] = {};
        void Add(const WorkCost& other);
        double Total() const;
    };
    // The stretch being judged.
    struct Stretch {
        // Frames the clip went through, by steps or passed over in a catch-up.
        int nDue = 0;
        int nShown = 0;
        WorkCost cost;
    };

    // A colour frame decoded on a helper, waiting for the step that takes it.
    struct AheadFrame {
        bool bDone = false;
        bool bOk = false;
        th_ycbcr_buffer picture = {};
        // The helper's work on it.
        WorkCost cost;
    };

    // A frame step charged its cost; none once the clip is too slow.
    bool Step(bool bDecode);
    bool StepFrame(bool bDecode);
    void NoteStep(const WorkCost& step, bool bShown);
    // Closes the stretch once it is long enough, and gives the clip up after
    // a run of stretches late and dear.
    void JudgeStretch();
    void ForgetCosts();
    double GetFramePeriod() const;
    // The processor seconds fn takes on the calling thread.
    template <typename Fn> double CpuOf(Fn&& fn);
    // What fn, the work of thread nThread (0 the player's, 1 + n helper n)
    // on one frame, costs.
    template <typename Fn> WorkCost CostOf(int nThread, Fn&& fn);
    // One piece of the seek under way: a frame passed over, or a packet kept
    // decoded (true); the seek ends once nothing is left.
    bool SeekStep();
    void FinishSeek();
    // The seek's work on helper 0: done, or left where it is.
    void SeekOnHelper();
    bool IsSeekOnHelperDone();
    void StopSeekOnHelper();
    void WaitForSeekOnHelper();
    // Ends the seek when its target is reached and nothing kept is left,
    // dropping what a stream kept before a key frame at the target.
    void SettleSeek();
    void EndSeek();
    void PassFrame();
    void DecodePassed(zR_TheoraStream& stream, int nThread);
    std::size_t GetPassedBytes() const;
    // The colour and the alpha block of one frame side by side.
    bool DecodeBeside();
    // The colour and the alpha video of one frame side by side, once the
    // colour is known to have its frame: a colour frame that fails leaves the
    // alpha video unread, as one thread leaves it.
    bool StepVideosBeside(bool bDecode);
    zR_VideoWorkers* Workers();
    // The next frame, decoded on the helpers from now on; only without an
    // alpha video, whose decoder cannot be put back. A colour frame already
    // following on from the last one gets only its alpha block started.
    void StartAhead();
    void StartColourAhead();
    // Runs on helper 0: decodes the colour frame of nSlot, then, if the
    // step that takes it has already asked and it decoded, the next one into
    // the other slot, and so on, without waiting for the player's thread.
    void DecodeColourAhead(int nSlot, unsigned nJoinsBefore);
    // Waits for the frame decoded ahead; false when there is none. bColour
    // and bAlpha then say what it gave; the alpha is not yet committed.
    // bWantNext asks for the frame after it to be decoded on at once;
    // bFollows then says whether that happened.
    bool JoinAhead(bool bWantNext, bool& bColour, bool& bAlpha, bool& bFollows);
    void JoinAhead();
    // The planes of a decoded colour picture, kept for CopyFrame.
    void TakePicture(const th_img_plane* pPicture);

    std::unique_ptr<zR_TheoraStream> m_pColourStream;
    std::unique_ptr<zR_ZAlphaReader> m_pAlphaReader;
    std::unique_ptr<zR_TheoraStream> m_pAlphaStream;
    bool m_bEnd = false;
    int m_nFrameCount = 0;
    int m_nHelperThreads = -1;
    bool m_bHoldAhead = false;
    zR_VideoClock m_wallClock = SteadyClockSeconds;
    zR_VideoClock m_cpuClock = GetThreadCpuSeconds;
    // Work done after a step (its conversion, the helpers' decoding of a
    // frame another step takes) is charged when it is known.
    Stretch m_stretch;
    WorkCost m_uncharged;
    int m_nDearStretches = 0;
    bool m_bTooSlow = false;
    // The seek under way: its target, -1 for none, and whether it catches up.
    int m_nSeekTarget = -1;
    bool m_bCatchUp = false;
    // A frame failed on the way: the seek stops there.
    bool m_bSeekFailed = false;
    // Wall seconds the last packet a seek kept took to decode.
    double m_fDecodeSeconds = 0.0;
    // The seek goes on on helper 0, which owns the inputs, the frame count,
    // the end flag and the judgement until it is done; set and read on the
    // player's thread only. The helper stops between two pieces when asked.
    bool m_bSeekOnHelper = false;
    std::atomic<bool> m_bStopSeek{false};
    // A fresh start of the judgement asked for while the helper had it.
    bool m_bJudgeAfresh = false;
    std::size_t m_nMostPassedBytes = kMostPassedBytes;
    std::unique_ptr<zR_VideoWorkers> m_pWorkers;
    // The planes of the last decoded colour picture. The decoder writes a
    // new frame into another of its buffers, so these stay whole while the
    // next frame is decoded ahead.
    th_ycbcr_buffer m_picture = {};
    // A colour frame is decoding ahead or waits to be taken.
    bool m_bAhead = false;
    // Its alpha block is being read beside it; a colour frame that followed
    // on from a step whose alpha failed has none started.
    bool m_bAheadAlphaStarted = false;
    bool m_bAheadAlpha = false;
    WorkCost m_aheadAlphaCost;
    int m_nAlphaBefore = 0;
    // Shared with helper 0, under m_aheadMutex.
    std::mutex m_aheadMutex;
    std::condition_variable m_aheadChanged;
    AheadFrame m_aAhead[2];
    int m_nAheadSlot = 0;
    bool m_bWantNext = false;
    bool m_bFollowed = false;
    unsigned m_nJoins = 0;
};
