#include "platform/audio/vorbis_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The rate of an identification header at the start of an Ogg stream, or -1
// when the bytes hold none.
long IdentificationRate(const std::uint8_t* pBytes, size_t nBytes)
{
    if (nBytes < 27 || pBytes[0] != 'O' || pBytes[1] != 'g' || pBytes[2] != 'g' || pBytes[3] != 'S')
        return -1;
    const size_t nPacket = 27 + pBytes[26];
    if (nBytes < nPacket + 16 || pBytes[nPacket] != 1)
        return -1;
    static const char kVorbis[] = "vorbis";
    for (size_t i = 0; i < 6; ++i) {
        if (pBytes[nPacket + 1 + i] != static_cast<std::uint8_t>(kVorbis[i]))
            return -1;
    }
    std::uint32_t nRate = 0;
    for (size_t i = 0; i < 4; ++i)
        nRate |= static_cast<std::uint32_t>(pBytes[nPacket + 12 + i]) << (8 * i);
    return static_cast<long>(nRate);
}

} // namespace

size_t zR_VorbisDecoder::ReadUser(void* pBuffer, size_t nSize, size_t nCount, void* pSource)
{
    auto* pUser = static_cast<UserSource*>(pSource);
    if (nSize == 0 || !pUser->pProcs->read)
        return 0;
    const auto nWanted = static_cast<std::uint32_t>(std::min<size_t>(nSize * nCount, 0x7fffffff));
    const std::uint32_t nRead = pUser->pProcs->read(pBuffer, nWanted, pUser->user);
    if (pUser->pDecoder)
        pUser->pDecoder->KeepHead(pBuffer, nRead);
    return nRead / nSize;
}

void zR_VorbisDecoder::KeepHead(const void* pBytes, size_t nBytes)
{
    const size_t nTake = std::min(nBytes, sizeof(m_aHead) - m_nHead);
    std::memcpy(m_aHead + m_nHead, pBytes, nTake);
    m_nHead += nTake;
}

int zR_VorbisDecoder::Refusal() const
{
    // libvorbis refuses a zero rate as a bad header: say what it was.
    const long nRate = IdentificationRate(m_aHead, m_nHead);
    return nRate == 0 ? ZR_AUDIO_ERROR_FREQ : ZR_AUDIO_ERROR_FILEFORM;
}

int zR_VorbisDecoder::Accept()
{
    m_bOpen = true;
    const vorbis_info* pInfo = ov_info(&m_file, -1);
    m_nChannels = pInfo->channels;
    m_nRate = pInfo->rate;
    if (m_nRate < ZR_AUDIO_MIN_RATE || m_nRate > ZR_AUDIO_MAX_RATE) {
        Close();
        return ZR_AUDIO_ERROR_FREQ;
    }
    float** ppPcm = nullptr;
    long nRead = OV_HOLE;
    for (int nDamaged = 0; nRead < 0 && nDamaged <= kMaxDamagedReads; ++nDamaged) {
        int nSection = 0;
        nRead = ov_read_float(&m_file, &ppPcm, 4096, &nSection);
        if (nRead > 0 && ov_info(&m_file, nSection)->channels != m_nChannels)
            nRead = OV_EBADLINK;
    }
    if (nRead <= 0) {
        Close();
        return nRead == 0 ? ZR_AUDIO_ERROR_EMPTY : ZR_AUDIO_ERROR_FILEFORM;
    }
    // The decoder's buffers stay valid until its next call.
    for (int c = 0; c < m_nChannels; ++c)
        m_apPending[c] = ppPcm[c];
    m_nPending = nRead;
    return ZR_AUDIO_OK;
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
    m_nPending = 0;
}

int zR_VorbisDecoder::OpenFile(const std::string& sPath)
{
    Close();
    std::FILE* pFile = std::fopen(sPath.c_str(), "rb");
    if (!pFile)
        return ZR_AUDIO_ERROR_FILEOPEN;
    m_nHead = std::fread(m_aHead, 1, sizeof(m_aHead), pFile);
    std::rewind(pFile);
    // On failure vorbisfile leaves the file to us.
    if (ov_open_callbacks(pFile, &m_file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(pFile);
        return Refusal();
    }
    m_bUser = false;
    return Accept();
}

int zR_VorbisDecoder::OpenUser(const zR_AudioFileProcs& procs, void* user)
{
    Close();
    m_bUser = true;
    m_procs = procs;
    m_user = user;
    m_nHead = 0;
    return OpenUserDecoder();
}

int zR_VorbisDecoder::OpenUserDecoder()
{
    Close();
    // Only the first reading keeps the head, for the message of a refusal.
    m_source = {&m_procs, m_user, m_nHead == 0 ? this : nullptr};
    // No seek or tell: vorbisfile then reads the stream once, front to back.
    const ov_callbacks callbacks = {ReadUser, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&m_source, &m_file, nullptr, 0, callbacks) != 0)
        return Refusal();
    m_source.pDecoder = nullptr;
    return Accept();
}

long zR_VorbisDecoder::Read(float*** pppPcm, int nMaxFrames)
{
    if (!m_bOpen)
        return 0;
    if (m_nPending > 0 && nMaxFrames > 0) {
        // The samples decoded at open come first, in pieces as asked.
        const long nTake = std::min<long>(m_nPending, nMaxFrames);
        m_apHanded = m_apPending;
        for (int c = 0; c < m_nChannels; ++c)
            m_apPending[c] += nTake;
        m_nPending -= nTake;
        *pppPcm = m_apHanded.data();
        return nTake;
    }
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
    if (!m_bUser) {
        m_nPending = 0;
        return m_bOpen && ov_pcm_seek(&m_file, static_cast<ogg_int64_t>(nFrame)) == 0;
    }
    if (!m_procs.seek || !m_procs.seek(0, m_user) || OpenUserDecoder() != ZR_AUDIO_OK)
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
