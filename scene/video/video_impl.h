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
    // The next decoded frame is then number nFrame (0-based).
    virtual void SeekToFrame(int nFrame) = 0;
    virtual bool DecodeFrame() = 0;
    // Coded width x height x 4 bytes.
    virtual void CopyFrame(std::uint8_t* pBgra) = 0;
    // 0 without an open clip.
    virtual float GetFps() = 0;
    // The coded frame size (multiples of 16), not the picture size; 0 without a clip.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};
