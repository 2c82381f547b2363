// An input byte stream that media code reads piece by piece. Held by shared
// handles: the audio callbacks each keep a reference for the length of a call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class zR_InStreamInterface {
public:
    // 0 when the stream cannot tell; users then read without a length.
    virtual std::uint32_t GetSize() = 0;
    virtual int GetPosition() = 0;
    // Set once a read has tried to go past the end.
    virtual bool IsEof() = 0;
    // Absolute position from the start; a position past the end is allowed.
    virtual bool Seek(std::uint32_t nPosition) = 0;
    // Up to nSize bytes; answers the count read, 0 at the end.
    virtual int Read(int nSize, void* pDestination) = 0;
    // The vector ends up holding what was read; true when that is at least one byte.
    virtual bool ReadToBuffer(int nSize, std::vector<std::uint8_t>& vBytes) = 0;
    virtual ~zR_InStreamInterface() = default;
};

using zR_InStreamPtr = std::shared_ptr<zR_InStreamInterface>;
