// An atlas description from arbitrary bytes: frames, pivots and aliases are
// read (pages are not loaded) and every frame number the input names is
// looked up.
#include <cstddef>
#include <cstdint>

#include "core/maths/draw_state.h"
#include "scene/textures/frame_texture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzFiles& files = FuzzFiles::Get();
    FuzzBytes bytes(pData, nSize);
    const int aFrames[3] = {bytes.SignedByte(), bytes.SignedByte(), bytes.SignedByte()};
    files.Put("assets/atlas.xml", bytes.Rest(), bytes.RestSize());
    zR_FrameTexture atlas;
    if (!atlas.Load("assets/atlas"))
        return 0;
    for (const int nFrame : aFrames) {
        const zR_FrameTexture::Frame* pFrame = atlas.SelectFrame(nFrame);
        if (pFrame && pFrame != atlas.SelectFrame(nFrame))
            __builtin_trap();
        atlas.GetFrameRect(nFrame);
        atlas.GetUVRect(nFrame);
        atlas.GetDeviceTexture(nFrame);
        zR_DrawState state;
        state.m_nFrame = nFrame;
        atlas.HitTest(1.0f, 1.0f, state);
    }
    return 0;
}
