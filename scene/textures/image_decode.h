// PNG and JPEG decoding from memory into 32-bit pixels, and JPEG writing.
// Pixels are bytes blue, green, red, alpha; rows top to bottom without gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class zR_ImageHelper {
public:
    // Larger pictures are refused before anything is allocated for them.
    static constexpr int kMaxImageSide = 16384;

    struct SImageFile {
        int m_nWidth = 0;
        int m_nHeight = 0;
        // Zero-filled; a PNG gets one byte beyond m_nSize.
        std::vector<std::uint8_t> m_vPixels;
        int m_nSize = 0; // width x height x 4
        std::string m_sFileName; // for messages only

        void Free();
    };

    // Only 8-bit RGBA PNGs are accepted.
    static bool DecodePng(const std::uint8_t* pData, std::size_t nSize, SImageFile& image);
    // Any JPEG libjpeg can turn into RGB; every pixel gets alpha 255.
    static bool DecodeJpeg(const std::uint8_t* pData, std::size_t nSize, SImageFile& image);
    // path + ".png" decoded as PNG, else path + ".jpg" as JPEG, read through
    // the file manager; false, with nothing logged, when neither gave a picture.
    static bool ReadPngOrJpeg(const std::string& path, SImageFile& image, bool* pFromJpeg = nullptr);
    // Quality 97; alpha is dropped. False, with an error line, on any failure.
    // Written through a temporary beside the file and renamed over it, so a
    // failed write keeps the old file.
    static bool WriteJpeg(const std::uint8_t* pPixels, int nWidth, int nHeight, const std::string& path);
    // The JPEG file's bytes, in memory; false when the pixels can not be encoded.
    static bool EncodeJpeg(const std::uint8_t* pPixels, int nWidth, int nHeight, std::vector<std::uint8_t>& vOut);
};
