// Runs up to three inputs in lockstep: the colour video, and either the
// ".zalpha" alpha blocks or a second Theora video whose red channel is the
// alpha. Frames are decoded or skipped one at a time; a seek rewinds and skips.
#pragma once

#include <cstdint>
#include <memory>

#include "core/files/in_stream_interface.h"
#include "scene/video/theora_stream.h"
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
    bool Open(const zR_InStreamPtr& pColour, const zR_InStreamPtr& pAlphaBlocks, const zR_InStreamPtr& pAlphaVideo,
              std::uint32_t nMaxSide = zR_TheoraStream::kDefaultMaxSide);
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

private:
    bool Step(bool bDecode);

    std::unique_ptr<zR_TheoraStream> m_pColourStream;
    std::unique_ptr<zR_ZAlphaReader> m_pAlphaReader;
    std::unique_ptr<zR_TheoraStream> m_pAlphaStream;
    bool m_bEnd = false;
    int m_nFrameCount = 0;
};
