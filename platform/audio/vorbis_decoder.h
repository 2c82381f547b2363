// One Ogg Vorbis stream decoded with libvorbisfile, from a file path or from
// user callbacks. User streams are read front to back only (their length is
// unknown), so rewinding them opens the decoder again on the same stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <vorbis/vorbisfile.h>

#include "platform/audio.h"

class zR_VorbisDecoder {
public:
    // Damaged stretches skipped in a row before a stream counts as broken.
    static constexpr int kMaxDamagedReads = 8;

    zR_VorbisDecoder() = default;
    ~zR_VorbisDecoder();
    zR_VorbisDecoder(const zR_VorbisDecoder&) = delete;
    zR_VorbisDecoder& operator=(const zR_VorbisDecoder&) = delete;

    // ZR_AUDIO_OK, ZR_AUDIO_ERROR_FILEOPEN, ZR_AUDIO_ERROR_FILEFORM,
    // ZR_AUDIO_ERROR_FREQ (a rate outside ZR_AUDIO_MIN_RATE..ZR_AUDIO_MAX_RATE) or
    // ZR_AUDIO_ERROR_EMPTY (headers without audio).
    int OpenFile(const std::string& sPath);
    int OpenUser(const zR_AudioFileProcs& procs, void* user);

    int GetChannels() const { return m_nChannels; }
    long GetRate() const { return m_nRate; }

    // Up to nMaxFrames frames, one float array per channel. 0 at the end,
    // negative for a damaged stretch that the next call skips.
    long Read(float*** pppPcm, int nMaxFrames);
    bool Rewind();
    // Where the next Read starts, in frames from the start.
    bool SeekFrame(std::uint64_t nFrame);

private:
    static size_t ReadUser(void* pBuffer, size_t nSize, size_t nCount, void* pSource);
    int OpenUserDecoder();
    // After ov_open: the rate checked and the first samples decoded, so that
    // a stream of headers alone is known at once.
    int Accept();
    // What ov_open's failure means, told from the first bytes read.
    int Refusal() const;
    void KeepHead(const void* pBytes, size_t nBytes);
    void Close();

    OggVorbis_File m_file{};
    bool m_bOpen = false;
    bool m_bUser = false;
    zR_AudioFileProcs m_procs;
    void* m_user = nullptr;
    // What vorbisfile hands back to the read callback.
    struct UserSource {
        const zR_AudioFileProcs* pProcs;
        void* user;
        // Set while the head is kept.
        zR_VorbisDecoder* pDecoder;
    } m_source{};
    int m_nChannels = 0;
    long m_nRate = 0;
    // The first bytes of the input, where the identification header lies.
    std::uint8_t m_aHead[512] = {};
    size_t m_nHead = 0;
    // Samples decoded at open and not yet handed out.
    std::array<float*, 256> m_apPending{};
    std::array<float*, 256> m_apHanded{};
    long m_nPending = 0;
};
