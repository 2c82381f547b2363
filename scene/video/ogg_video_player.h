// Runs up to three inputs in lockstep: the colour video, and either the
// ".zalpha" alpha blocks or a second Theora video whose red channel is the
// alpha. Frames are decoded or skipped one at a time; a seek rewinds and skips.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/files/in_stream_interface.h"
#include "scene/video/theora_stream.h"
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
    // The alpha file's name only names it in the log.
    bool Open(const zR_InStreamPtr& pColour, const zR_InStreamPtr& pAlphaBlocks, const zR_InStreamPtr& pAlphaVideo,
              std::uint32_t nMaxSide = zR_TheoraStream::kDefaultMaxSide,
              const std::string& sAlphaName = std::string());
    void Close();
    bool SkipFrame();
    bool DecodeFrame();
    // The next decoded frame is then number nFrame; a failing step on the
    // way sets the end flag and stops there.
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
    // beside its colour. The results are the same as on one thread.
    static constexpr int kThreadedPixels = 256 * 256;
    static constexpr int kHelperThreads = 2;
    // Tests choose: -1 as the frame size says, 0 none, else that many helpers.
    void SetHelperThreads(int nThreads) { m_nHelperThreads = nThreads; }

private:
    bool Step(bool bDecode);
    // The colour and the alpha block of one frame side by side.
    bool DecodeBeside();
    zR_VideoWorkers* Workers();
    // The next frame, decoded on the helpers from now on; only without an
    // alpha video, whose decoder cannot be put back.
    void StartAhead();
    // Waits for the frame decoded ahead; false when there is none. bColour
    // and bAlpha then say what it gave; the alpha is not yet committed.
    bool JoinAhead(bool& bColour, bool& bAlpha);
    // The picture of the colour stream's last decode, kept for CopyFrame.
    void TakePicture();

    std::unique_ptr<zR_TheoraStream> m_pColourStream;
    std::unique_ptr<zR_ZAlphaReader> m_pAlphaReader;
    std::unique_ptr<zR_TheoraStream> m_pAlphaStream;
    bool m_bEnd = false;
    int m_nFrameCount = 0;
    int m_nHelperThreads = -1;
    std::unique_ptr<zR_VideoWorkers> m_pWorkers;
    // The planes of the last decoded colour picture. The decoder writes a
    // new frame into another of its buffers, so these stay whole while the
    // next frame is decoded ahead.
    th_ycbcr_buffer m_picture = {};
    bool m_bAhead = false;
    bool m_bAheadColour = false;
    bool m_bAheadAlpha = false;
    int m_nAlphaBefore = 0;
};
