// The decoder behind a video object: opens a clip by its name without
// extension, steps through it frame by frame and converts the last decoded
// frame into 32-bit pixels (B, G, R, A).
#pragma once

#include <cstdint>
#include <string>

class zR_VideoImpl {
public:
    virtual ~zR_VideoImpl() = default;
    virtual void Open(const std::string& sName) = 0;
    virtual void Close() = 0;
    // Advances one frame without producing a picture.
    virtual bool SkipFrame() = 0;
    // The next decoded frame is then number nFrame (0-based). The work may
    // be left to ContinueSeek, a slice at a time; the next skip or decode
    // does what is left of it first. With bCatchUp the frames passed over
    // are the clip's own, gone by while it was behind its clock.
    virtual void SeekToFrame(int nFrame, bool bCatchUp = false) = 0;
    // Works on the seek under way for about fSeconds; true when none is left.
    // Until then the last decoded frame is no frame's: nothing is copied.
    virtual bool ContinueSeek(double fSeconds) = 0;
    // What the clip's frames cost so far is forgotten: after a stall of the
    // whole game, whose frames went by unshown for no fault of the clip.
    virtual void StartJudgingAfresh() = 0;
    virtual bool DecodeFrame() = 0;
    // Coded width x height x 4 bytes.
    virtual void CopyFrame(std::uint8_t* pBgra) = 0;
    // 0 without an open clip.
    virtual float GetFps() = 0;
    // The coded frame size (multiples of 16), not the picture size; 0 without a clip.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};
