// Any bytes as a ".zalpha" file of a small frame (its size from the first
// byte): decodes and skips run until the file ends, then again after a rewind.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scene/video/zalpha_reader.h"
#include "tests/fuzz/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize < 1)
        return 0;
    const int nSide = 1 + pData[0] % 32;
    zR_ZAlphaReader reader(std::make_shared<FuzzMemoryStream>(pData + 1, nSize - 1), nSide, nSide);
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (int nFrame = 0; nFrame < 64; ++nFrame) {
            const bool bOk = nFrame % 3 == 2 ? reader.Skip() : reader.Decode();
            if (!bOk)
                break;
            if (nFrame % 3 != 2 && !reader.GetPlane())
                __builtin_trap();
        }
        reader.Rewind();
    }
    return 0;
}
