// Runs up to three inputs in lockstep: the colour video, and either the
// ".zalpha" alpha blocks or a second Theora video whose red channel is the
// alpha. Frames are decoded or skipped one at a time; a seek reads on (from
// the start when it goes back) and decodes from the last key frame before its
// target.
#pragma once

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
    bool SkipFrame();
    bool DecodeFrame();
    // The next decoded frame is then number nFrame, as if every frame before
    // it had been decoded in order; a frame that fails on the way sets the end
    // flag and stops there.
    void SeekToFrame(int nFrame);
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
    // A clip is given up, every step failing until the next Open, once it
    // falls behind its frames and its own work is what makes it late: within
    // a stretch of kStretchSeconds of the clip (kStretchFrames frames at the
    // least), one of the threads that work on its frames spends longer than
    // kLateMargin of the stretch's time on them by the wall clock, and their
    // processor time, summed over those threads, is over kCpuMargin of it.
    // Neither alone is a reason: a machine busy with other work makes every
    // step late without making the clip dearer, and a clip dearer than one
    // core whose helpers share its frames still shows them in time. Real
    // clips cost a fraction of a core; frames that make the decoder work far
    // past their coded picture cost all of it. A single dear frame (a key
    // frame) is no reason either.
    static constexpr double kLateMargin = 1.0;
    static constexpr double kCpuMargin = 0.75;
    static constexpr double kStretchSeconds = 1.0;
    static constexpr int kStretchFrames = 8;
    // A seek decodes from the last key frame at or before its target; when
    // that takes more than this much processor time (frames far dearer than
    // real ones, with few key frames), it stops and the clip is given up, so
    // that no seek holds the game much longer.
    static constexpr double kSeekCpuSeconds = 3.0;
    // The packets a seek keeps since the last key frame are decoded once
    // they hold this many bytes, so that a clip with few key frames cannot
    // fill the memory.
    static constexpr std::size_t kMostPassedBytes = 32u << 20;
    bool IsTooSlow() const { return m_bTooSlow; }
    // The wall clock, in seconds, and the calling thread's processor
    // seconds; both read on the player's thread and on its helpers, around
    // each piece of work on a frame.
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
    // What work on frames cost: processor seconds summed over the threads
    // that did it, and wall seconds on each of them.
    struct WorkCost {
        double fCpu = 0.0;
        double aWall[kThreads] = {};
        void Add(const WorkCost& other);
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
    void NoteStepCost(const WorkCost& step);
    void ForgetCosts();
    // The processor seconds fn takes on the calling thread.
    template <typename Fn> double CpuOf(Fn&& fn);
    // What fn costs on thread nThread (0 the player's, 1 + n helper n).
    template <typename Fn> WorkCost CostOf(int nThread, Fn&& fn);
    // A seek's part: reads the frames up to nFrame, passing their packets
    // over, until the packets kept reach their bound; false when a frame
    // fails (the end flag is then set).
    bool PassFrames(int nFrame);
    // Decodes what the streams kept of the packets passed over, within the
    // seek's processor budget; false when it ran out and the clip was given up.
    bool DecodePassed();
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
    // The stretch being judged: its steps' frame time and their cost. Work
    // done after a step (its conversion, the helpers' decoding of a frame
    // another step takes) is charged when it is known.
    double m_fStretchTime = 0.0;
    WorkCost m_stretch;
    WorkCost m_uncharged;
    bool m_bTooSlow = false;
    // The processor seconds the seek under way has spent.
    double m_fSeekCpu = 0.0;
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
