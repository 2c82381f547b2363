// One Ogg Vorbis stream decoded with libvorbisfile, from a file path or from
// user callbacks. User streams are read front to back only (their length is
// unknown), so rewinding them opens the decoder again on the same stream.
#pragma once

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

    // ZR_AUDIO_OK, ZR_AUDIO_ERROR_FILEOPEN or ZR_AUDIO_ERROR_FILEFORM.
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
    bool OpenUserDecoder();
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
    } m_source{};
    int m_nChannels = 0;
    long m_nRate = 0;
};
