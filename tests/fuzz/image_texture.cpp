// Any bytes as a picture, decoded into a texture on the recording device:
// the same bytes are the PNG and the JPEG, so a file that fails as PNG falls
// back to the JPEG decoder as a texture load does.
#include <cstddef>
#include <cstdint>

#include "scene/textures/image_decode.h"
#include "scene/textures/texture_impl.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzFiles& files = FuzzFiles::Get();
    zR_ImageHelper::SImageFile image;
    for (const bool bPng : {true, false}) {
        const bool bDecoded = bPng ? zR_ImageHelper::DecodePng(pData, nSize, image)
                                   : zR_ImageHelper::DecodeJpeg(pData, nSize, image);
        const std::size_t nExpected = static_cast<std::size_t>(image.m_nWidth) * image.m_nHeight * 4;
        if (bDecoded && (image.m_nSize < 0 || static_cast<std::size_t>(image.m_nSize) != nExpected ||
                         image.m_vPixels.size() < nExpected))
            __builtin_trap();
        image.Free();
    }
    files.Put("assets/pic.png", pData, nSize);
    files.Put("assets/pic.jpg", pData, nSize);
    zR_Texture_Impl texture;
    if (texture.Load("assets/pic"))
        texture.HitTest(texture.GetWidth() / 2, 1.0f, zR_DrawState());
    return 0;
}
