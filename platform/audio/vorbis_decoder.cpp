#include "platform/audio/vorbis_decoder.h"

#include <algorithm>
#include <cstdio>

size_t zR_VorbisDecoder::ReadUser(void* pBuffer, size_t nSize, size_t nCount, void* pSource)
{
    const auto* pUser = static_cast<const UserSource*>(pSource);
    if (nSize == 0 || !pUser->pProcs->read)
        return 0;
    const auto nWanted = static_cast<std::uint32_t>(std::min<size_t>(nSize * nCount, 0x7fffffff));
    return pUser->pProcs->read(pBuffer, nWanted, pUser->user) / nSize;
}

zR_VorbisDecoder::~zR_VorbisDecoder()
{
    Close();
}

void zR_VorbisDecoder::Close()
{
    if (m_bOpen)
        ov_clear(&m_file);
    m_bOpen = false;
}

int zR_VorbisDecoder::OpenFile(const std::string& sPath)
{
    Close();
    std::FILE* pFile = std::fopen(sPath.c_str(), "rb");
    if (!pFile)
        return ZR_AUDIO_ERROR_FILEOPEN;
    // On failure vorbisfile leaves the file to us.
    if (ov_open_callbacks(pFile, &m_file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(pFile);
        return ZR_AUDIO_ERROR_FILEFORM;
    }
    m_bOpen = true;
    m_bUser = false;
    const vorbis_info* pInfo = ov_info(&m_file, -1);
    m_nChannels = pInfo->channels;
    m_nRate = pInfo->rate;
    return ZR_AUDIO_OK;
}

int zR_VorbisDecoder::OpenUser(const zR_AudioFileProcs& procs, void* user)
{
    Close();
    m_bUser = true;
    m_procs = procs;
    m_user = user;
    return OpenUserDecoder() ? ZR_AUDIO_OK : ZR_AUDIO_ERROR_FILEFORM;
}

bool zR_VorbisDecoder::OpenUserDecoder()
{
    Close();
    m_source = {&m_procs, m_user};
    // No seek or tell: vorbisfile then reads the stream once, front to back.
    const ov_callbacks callbacks = {ReadUser, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&m_source, &m_file, nullptr, 0, callbacks) != 0)
        return false;
    m_bOpen = true;
    const vorbis_info* pInfo = ov_info(&m_file, -1);
    m_nChannels = pInfo->channels;
    m_nRate = pInfo->rate;
    return true;
}

long zR_VorbisDecoder::Read(float*** pppPcm, int nMaxFrames)
{
    if (!m_bOpen)
        return 0;
    int nSection = 0;
    const long nFrames = ov_read_float(&m_file, pppPcm, nMaxFrames, &nSection);
    if (nFrames > 0 && ov_info(&m_file, nSection)->channels != m_nChannels)
        return OV_EBADLINK; // a chained stream that changes its layout is not played on
    return nFrames;
}

bool zR_VorbisDecoder::Rewind()
{
    return SeekFrame(0);
}

bool zR_VorbisDecoder::SeekFrame(std::uint64_t nFrame)
{
    if (!m_bUser)
        return m_bOpen && ov_pcm_seek(&m_file, static_cast<ogg_int64_t>(nFrame)) == 0;
    if (!m_procs.seek || !m_procs.seek(0, m_user) || !OpenUserDecoder())
        return false;
    // Decode and drop up to the frame: the stream cannot be seeked by time.
    std::uint64_t nLeft = nFrame;
    int nDamaged = 0;
    while (nLeft > 0) {
        float** ppPcm = nullptr;
        const long nRead = Read(&ppPcm, static_cast<int>(std::min<std::uint64_t>(nLeft, 4096)));
        if (nRead == 0 || (nRead < 0 && ++nDamaged > kMaxDamagedReads))
            return false;
        if (nRead > 0)
            nLeft -= static_cast<std::uint64_t>(nRead);
    }
    return true;
}
