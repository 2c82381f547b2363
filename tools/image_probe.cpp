// Reads pictures for the scripts that check screenshots and generated assets:
//
//   image_probe PICTURE x y [x y ...]          "x y rrggbb" for each point
//   image_probe --rgba PICTURE x y [x y ...]   "x y rrggbbaa" for each point
//   image_probe --changed A B x y w h          the number of pixels of the
//                                              rectangle whose colour differs
//                                              between the two pictures by
//                                              more than JPEG's error
//
// PICTURE is a ".png" or a JPEG file. Exits 1 when a file can not be read or
// a point is outside.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/textures/image_decode.h"

namespace {

bool Read(const char* szPath, zR_ImageHelper::SImageFile& image)
{
    std::ifstream in(szPath, std::ios::binary);
    const std::vector<std::uint8_t> vBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string sPath = szPath;
    const bool bPng = sPath.size() > 4 && sPath.compare(sPath.size() - 4, 4, ".png") == 0;
    const bool bRead = !vBytes.empty() && (bPng ? zR_ImageHelper::DecodePng(vBytes.data(), vBytes.size(), image)
                                                : zR_ImageHelper::DecodeJpeg(vBytes.data(), vBytes.size(), image));
    if (!bRead)
        std::fprintf(stderr, "image_probe: %s is no picture\n", szPath);
    return bRead;
}

// Blue, green, red, alpha in memory; null outside.
const std::uint8_t* Pixel(const zR_ImageHelper::SImageFile& image, int nX, int nY)
{
    if (nX < 0 || nY < 0 || nX >= image.m_nWidth || nY >= image.m_nHeight) {
        std::fprintf(stderr, "image_probe: %d %d is outside the %d x %d picture\n", nX, nY, image.m_nWidth,
                     image.m_nHeight);
        return nullptr;
    }
    return image.m_vPixels.data() + (static_cast<std::size_t>(nY) * image.m_nWidth + nX) * 4;
}

int Changed(char** argv)
{
    zR_ImageHelper::SImageFile a;
    zR_ImageHelper::SImageFile b;
    if (!Read(argv[2], a) || !Read(argv[3], b))
        return 1;
    const int nX = std::atoi(argv[4]);
    const int nY = std::atoi(argv[5]);
    const int nW = std::atoi(argv[6]);
    const int nH = std::atoi(argv[7]);
    int nChanged = 0;
    for (int y = nY; y < nY + nH; ++y) {
        for (int x = nX; x < nX + nW; ++x) {
            const std::uint8_t* pA = Pixel(a, x, y);
            const std::uint8_t* pB = Pixel(b, x, y);
            if (!pA || !pB)
                return 1;
            int nMost = 0;
            for (int c = 0; c < 3; ++c)
                nMost = std::max(nMost, std::abs(pA[c] - pB[c]));
            if (nMost > 24)
                ++nChanged;
        }
    }
    std::printf("%d\n", nChanged);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 8 && std::strcmp(argv[1], "--changed") == 0)
        return Changed(argv);
    const bool bRgba = argc > 1 && std::strcmp(argv[1], "--rgba") == 0;
    const int nFirst = bRgba ? 2 : 1;
    if (argc - nFirst < 3 || (argc - nFirst) % 2 != 1) {
        std::fprintf(stderr, "usage: image_probe [--rgba] <picture> x y [x y ...]\n"
                             "       image_probe --changed <a> <b> x y w h\n");
        return 2;
    }
    zR_ImageHelper::SImageFile image;
    if (!Read(argv[nFirst], image))
        return 1;
    for (int i = nFirst + 1; i + 1 < argc; i += 2) {
        const int nX = std::atoi(argv[i]);
        const int nY = std::atoi(argv[i + 1]);
        const std::uint8_t* p = Pixel(image, nX, nY);
        if (!p)
            return 1;
        if (bRgba)
            std::printf("%d %d %02x%02x%02x%02x\n", nX, nY, p[2], p[1], p[0], p[3]);
        else
            std::printf("%d %d %02x%02x%02x\n", nX, nY, p[2], p[1], p[0]);
    }
    return 0;
}
