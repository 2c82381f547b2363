#include "scene/textures/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <png.h>

#include "core/files/file_manager.h"
#include "core/log.h"
#include "platform/files.h"

// libpng and libjpeg report errors by longjmp. Each setjmp below sits in a
// function whose locals are all trivial, and everything that changes after
// it is reached through a pointer, so the jump skips no destructor and reads
// no indeterminate local.

namespace {

using SImageFile = zR_ImageHelper::SImageFile;

constexpr std::size_t kPngSignatureSize = 8;

enum class DecodeStep { Ok, Failed, NotSupported, Cmyk, TooLarge, ReadFailed, NoReadStruct, NoInfoStruct };

struct PngJob {
    const std::uint8_t* pData = nullptr;
    std::size_t nSize = 0;
    std::size_t nPos = 0;
    SImageFile* pImage = nullptr;
    std::vector<png_bytep>* pRows = nullptr;
    // Set for the first pass, which reads one row into this and no more.
    std::vector<std::uint8_t>* pProbeRow = nullptr;
    bool bReadingImage = false;
};

void PngReadFromMemory(png_structp png, png_bytep pOut, png_size_t nCount)
{
    auto* pJob = static_cast<PngJob*>(png_get_io_ptr(png));
    if (nCount > pJob->nSize - pJob->nPos)
        png_error(png, "read past the end of the data");
    std::memcpy(pOut, pJob->pData + pJob->nPos, nCount);
    pJob->nPos += nCount;
}

// The messages of the callers say what failed; libpng's own go nowhere.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

DecodeStep RunPngDecode(png_structp png, png_infop info, PngJob* pJob)
{
    if (setjmp(png_jmpbuf(png)))
        return pJob->bReadingImage ? DecodeStep::ReadFailed : DecodeStep::Failed;
    png_set_read_fn(png, pJob, PngReadFromMemory);
    png_set_sig_bytes(png, static_cast<int>(kPngSignatureSize));
    png_read_info(png, info);

    SImageFile& image = *pJob->pImage;
    image.m_nWidth = static_cast<int>(png_get_image_width(png, info));
    image.m_nHeight = static_cast<int>(png_get_image_height(png, info));
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8)
        return DecodeStep::NotSupported;
    if (image.m_nWidth > zR_ImageHelper::kMaxImageSide || image.m_nHeight > zR_ImageHelper::kMaxImageSide)
        return DecodeStep::TooLarge;

    pJob->bReadingImage = true;
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA)
        png_set_bgr(png);
    // Transformations must be requested before the update.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const std::size_t nRowBytes = static_cast<std::size_t>(image.m_nWidth) * 4;
    if (pJob->pProbeRow) {
        pJob->pProbeRow->assign(nRowBytes, 0);
        png_read_row(png, pJob->pProbeRow->data(), nullptr);
        return DecodeStep::Ok;
    }
    const std::size_t nBytes = nRowBytes * static_cast<std::size_t>(image.m_nHeight);
    image.m_vPixels.assign(nBytes + 1, 0);
    image.m_nSize = static_cast<int>(nBytes);
    pJob->pRows->resize(static_cast<std::size_t>(image.m_nHeight));
    for (std::size_t y = 0; y < pJob->pRows->size(); ++y)
        (*pJob->pRows)[y] = image.m_vPixels.data() + y * nRowBytes;
    png_read_image(png, pJob->pRows->data());
    png_read_end(png, nullptr);
    return DecodeStep::Ok;
}

// One decode with its own libpng structures; with pProbeRow, only the header
// and the first row.
DecodeStep DecodePngPass(const std::uint8_t* pData, std::size_t nSize, SImageFile& image,
                         std::vector<std::uint8_t>* pProbeRow)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return DecodeStep::NoReadStruct;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return DecodeStep::NoInfoStruct;
    }
    std::vector<png_bytep> vRows;
    PngJob job;
    job.pData = pData + kPngSignatureSize;
    job.nSize = nSize - kPngSignatureSize;
    job.pImage = &image;
    job.pRows = &vRows;
    job.pProbeRow = pProbeRow;
    DecodeStep step = DecodeStep::Failed;
    try {
        step = RunPngDecode(png, info, &job);
    } catch (const std::bad_alloc&) {
        step = DecodeStep::ReadFailed;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return step;
}

struct JpegErrorManager {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr pInfo)
{
    auto* pError = reinterpret_cast<JpegErrorManager*>(pInfo->err);
    std::longjmp(pError->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// A warning is libjpeg carrying on over damage (a truncated file ends in grey
// rows): for a picture that is a failure too. Trace messages (level 1 and
// up) are not warnings.
void JpegFailOnWarning(j_common_ptr pInfo, int nLevel)
{
    if (nLevel < 0)
        JpegErrorExit(pInfo);
}

JpegErrorManager* InitJpegErrors(JpegErrorManager& error)
{
    jpeg_std_error(&error.mgr);
    error.mgr.error_exit = JpegErrorExit;
    error.mgr.output_message = JpegSilent;
    return &error;
}

// The decoder's own memory (a progressive picture keeps every coefficient):
// past this it fails instead of allocating gigabytes.
constexpr long kMaxJpegDecoderMemory = 256L * 1024 * 1024;

DecodeStep RunJpegDecode(jpeg_decompress_struct* pInfo, JpegErrorManager* pError, const std::uint8_t* pData,
                         std::size_t nSize, SImageFile* pImage)
{
    if (setjmp(pError->jump))
        return DecodeStep::Failed;
    jpeg_create_decompress(pInfo);
    pInfo->err->emit_message = JpegFailOnWarning;
    pInfo->mem->max_memory_to_use = kMaxJpegDecoderMemory;
    jpeg_mem_src(pInfo, pData, static_cast<unsigned long>(nSize));
    jpeg_read_header(pInfo, TRUE);
    if (pInfo->image_width > static_cast<unsigned>(zR_ImageHelper::kMaxImageSide) ||
        pInfo->image_height > static_cast<unsigned>(zR_ImageHelper::kMaxImageSide)) {
        pImage->m_nWidth = static_cast<int>(pInfo->image_width);
        pImage->m_nHeight = static_cast<int>(pInfo->image_height);
        return DecodeStep::TooLarge;
    }
    // libjpeg has no conversion from CMYK to RGB: said here before it fails.
    if (pInfo->jpeg_color_space == JCS_CMYK || pInfo->jpeg_color_space == JCS_YCCK)
        return DecodeStep::Cmyk;
    pInfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(pInfo);
    if (pInfo->output_components != 3)
        return DecodeStep::NotSupported;

    pImage->m_nWidth = static_cast<int>(pInfo->output_width);
    pImage->m_nHeight = static_cast<int>(pInfo->output_height);
    const std::size_t nWidth = pInfo->output_width;
    // Freed with the decompressor, so a jump cannot leak it.
    JSAMPARRAY pLine = (*pInfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(pInfo), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(nWidth * 3), 1);
    while (pInfo->output_scanline < pInfo->output_height) {
        const std::size_t nRow = pInfo->output_scanline;
        if (jpeg_read_scanlines(pInfo, pLine, 1) != 1)
            return DecodeStep::Failed;
        // Allocated once the first row decoded: a header alone costs nothing.
        if (pImage->m_vPixels.empty()) {
            pImage->m_vPixels.assign(nWidth * pInfo->output_height * 4, 0);
            pImage->m_nSize = static_cast<int>(pImage->m_vPixels.size());
        }
        std::uint8_t* pOut = pImage->m_vPixels.data() + nRow * nWidth * 4;
        const JSAMPLE* pIn = pLine[0];
        for (std::size_t x = 0; x < nWidth; ++x) {
            pOut[x * 4 + 0] = pIn[x * 3 + 2];
            pOut[x * 4 + 1] = pIn[x * 3 + 1];
            pOut[x * 4 + 2] = pIn[x * 3 + 0];
            pOut[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(pInfo);
    return DecodeStep::Ok;
}

// The compressor's output buffer is its own (malloc'd): the caller frees it,
// also after a failure.
struct JpegOutput {
    unsigned char* pBuffer = nullptr;
    unsigned long nSize = 0;
};

bool RunJpegEncode(jpeg_compress_struct* pInfo, JpegErrorManager* pError, JpegOutput* pOut,
                   const std::uint8_t* pRgb, int nWidth, int nHeight)
{
    if (setjmp(pError->jump))
        return false;
    jpeg_create_compress(pInfo);
    jpeg_mem_dest(pInfo, &pOut->pBuffer, &pOut->nSize);
    pInfo->image_width = static_cast<JDIMENSION>(nWidth);
    pInfo->image_height = static_cast<JDIMENSION>(nHeight);
    pInfo->input_components = 3;
    pInfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(pInfo);
    // The standard luminance and chrominance tables at scale 6 %, not forced
    // to baseline values: what quality 97 gives.
    jpeg_set_quality(pInfo, 97, FALSE);
    jpeg_start_compress(pInfo, TRUE);
    const std::size_t nRowBytes = static_cast<std::size_t>(nWidth) * 3;
    while (pInfo->next_scanline < pInfo->image_height) {
        JSAMPROW pRow = const_cast<JSAMPROW>(pRgb + pInfo->next_scanline * nRowBytes);
        jpeg_write_scanlines(pInfo, &pRow, 1);
    }
    jpeg_finish_compress(pInfo);
    return true;
}

} // namespace

void zR_ImageHelper::SImageFile::Free()
{
    m_nWidth = 0;
    m_nHeight = 0;
    std::vector<std::uint8_t>().swap(m_vPixels);
    m_nSize = 0;
}

bool zR_ImageHelper::DecodePng(const std::uint8_t* pData, std::size_t nSize, SImageFile& image)
{
    const char* szFile = image.m_sFileName.c_str();
    if (!pData || nSize < kPngSignatureSize || png_sig_cmp(pData, 0, kPngSignatureSize) != 0) {
        LogPrintf("Error: File %s is not recognized as a PNG file", szFile);
        return false;
    }
    // A header can promise a picture of a gigabyte with no data behind it:
    // a first pass reads the header and one row, and only then is the
    // picture allocated and read from the start.
    std::vector<std::uint8_t> vProbeRow;
    DecodeStep step = DecodePngPass(pData, nSize, image, &vProbeRow);
    if (step == DecodeStep::Ok) {
        std::vector<std::uint8_t>().swap(vProbeRow);
        step = DecodePngPass(pData, nSize, image, nullptr);
    }
    switch (step) {
    case DecodeStep::Ok:
        return true;
    case DecodeStep::NoReadStruct:
        LogPrintf("Error: png_create_read_struct failed");
        break;
    case DecodeStep::NoInfoStruct:
        LogPrintf("Error: png_create_info_struct failed");
        break;
    case DecodeStep::Failed:
        LogPrintf("Error: Error during init_io. File %s", szFile);
        break;
    case DecodeStep::NotSupported:
    case DecodeStep::Cmyk:
        LogPrintf("Error: PNG image is not 32 bit format. File %s", szFile);
        break;
    case DecodeStep::TooLarge:
        LogPrintf("Error: PNG image is too large (%d x %d). File %s", image.m_nWidth, image.m_nHeight, szFile);
        break;
    case DecodeStep::ReadFailed:
        LogPrintf("Error: Error during read_image. File %s", szFile);
        break;
    }
    image.Free();
    return false;
}

bool zR_ImageHelper::DecodeJpeg(const std::uint8_t* pData, std::size_t nSize, SImageFile& image)
{
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    JpegErrorManager error;
    info.err = &InitJpegErrors(error)->mgr;

    DecodeStep step = DecodeStep::Failed;
    try {
        step = RunJpegDecode(&info, &error, pData, nSize, &image);
    } catch (const std::bad_alloc&) {
        step = DecodeStep::Failed;
    }
    jpeg_destroy_decompress(&info);

    const char* szFile = image.m_sFileName.c_str();
    switch (step) {
    case DecodeStep::Ok:
        return true;
    case DecodeStep::Failed:
    case DecodeStep::ReadFailed:
    case DecodeStep::NoReadStruct:
    case DecodeStep::NoInfoStruct:
        LogPrintf("Error: JPEG code has signaled an error. File %s", szFile);
        break;
    case DecodeStep::NotSupported:
        LogPrintf("Error: JPEG image is not 24 bit format. File %s", szFile);
        break;
    case DecodeStep::Cmyk:
        LogPrintf("Error: JPEG image is CMYK; CMYK JPEGs are not read. File %s", szFile);
        break;
    case DecodeStep::TooLarge:
        LogPrintf("Error: JPEG image is too large (%d x %d). File %s", image.m_nWidth, image.m_nHeight, szFile);
        break;
    }
    image.Free();
    return false;
}

namespace {

// Reads one candidate file; false when it is absent or unreadable.
bool ReadCandidate(const std::string& fileName, std::vector<std::uint8_t>& vBytes)
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles || pFiles->FindFile(fileName) != 0)
        return false;
    return pFiles->ReadFile(fileName, vBytes, zR_FileMode_Plain) == zR_FileManager::Read_Ok;
}

} // namespace

bool zR_ImageHelper::ReadPngOrJpeg(const std::string& path, SImageFile& image, bool* pFromJpeg)
{
    std::vector<std::uint8_t> vBytes;
    const std::string pngName = path + ".png";
    if (ReadCandidate(pngName, vBytes)) {
        image.m_sFileName = pngName;
        DecodePng(vBytes.data(), vBytes.size(), image);
    }
    if (pFromJpeg)
        *pFromJpeg = false;
    const std::string jpgName = path + ".jpg";
    if (image.m_vPixels.empty() && ReadCandidate(jpgName, vBytes)) {
        image.m_sFileName = jpgName;
        DecodeJpeg(vBytes.data(), vBytes.size(), image);
        if (pFromJpeg)
            *pFromJpeg = true;
    }
    return !image.m_vPixels.empty();
}

bool zR_ImageHelper::EncodeJpeg(const std::uint8_t* pPixels, int nWidth, int nHeight, std::vector<std::uint8_t>& vOut)
{
    vOut.clear();
    if (!pPixels || nWidth <= 0 || nHeight <= 0)
        return false;
    const std::size_t nPixels = static_cast<std::size_t>(nWidth) * static_cast<std::size_t>(nHeight);
    std::vector<std::uint8_t> vRgb(nPixels * 3);
    for (std::size_t i = 0; i < nPixels; ++i) {
        vRgb[i * 3 + 0] = pPixels[i * 4 + 2];
        vRgb[i * 3 + 1] = pPixels[i * 4 + 1];
        vRgb[i * 3 + 2] = pPixels[i * 4 + 0];
    }

    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    JpegErrorManager error;
    info.err = &InitJpegErrors(error)->mgr;
    JpegOutput output;
    const bool bEncoded = RunJpegEncode(&info, &error, &output, vRgb.data(), nWidth, nHeight);
    jpeg_destroy_compress(&info);
    if (bEncoded && output.pBuffer)
        vOut.assign(output.pBuffer, output.pBuffer + output.nSize);
    std::free(output.pBuffer);
    return bEncoded && !vOut.empty();
}

bool zR_ImageHelper::WriteJpeg(const std::uint8_t* pPixels, int nWidth, int nHeight, const std::string& path)
{
    std::vector<std::uint8_t> vJpeg;
    if (!EncodeJpeg(pPixels, nWidth, nHeight, vJpeg)) {
        LogPrintf("Error: could not write JPEG file %s", path.c_str());
        return false;
    }
    // A full disk or a crash leaves the old file (or none), never a torn one.
    zR_PlatformFiles& files = zR_PlatformFiles::Get();
    if (!files.ReplaceFile(path, vJpeg)) {
        LogPrintf("Error: could not write JPEG file %s: %s", path.c_str(), files.GetLastFailure().c_str());
        return false;
    }
    return true;
}
