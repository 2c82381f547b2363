// Prints the colour of a picture at the given points, one "x y rrggbb" line
// each, for scripts that check a screenshot: image_probe <file.jpg|file.png>
// x y [x y ...]. Exits 1 when the file can not be read or a point is outside.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/textures/image_decode.h"

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: image_probe <picture> x y [x y ...]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> vBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zR_ImageHelper::SImageFile image;
    const std::string sPath = argv[1];
    const bool bPng = sPath.size() > 4 && sPath.compare(sPath.size() - 4, 4, ".png") == 0;
    const bool bRead = bPng ? zR_ImageHelper::DecodePng(vBytes.data(), vBytes.size(), image)
                            : zR_ImageHelper::DecodeJpeg(vBytes.data(), vBytes.size(), image);
    if (vBytes.empty() || !bRead) {
        std::fprintf(stderr, "image_probe: %s is no picture\n", argv[1]);
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const int nX = std::atoi(argv[i]);
        const int nY = std::atoi(argv[i + 1]);
        if (nX < 0 || nY < 0 || nX >= image.m_nWidth || nY >= image.m_nHeight) {
            std::fprintf(stderr, "image_probe: %d %d is outside the %d x %d picture\n", nX, nY, image.m_nWidth,
                         image.m_nHeight);
            return 1;
        }
        // Blue, green, red, alpha in memory.
        const std::uint8_t* p = image.m_vPixels.data() + (static_cast<std::size_t>(nY) * image.m_nWidth + nX) * 4;
        std::printf("%d %d %02x%02x%02x\n", nX, nY, p[2], p[1], p[0]);
    }
    return 0;
}
