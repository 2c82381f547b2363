// The audio output the sound code plays through: an output device opened at
// 44100 Hz stereo, streams decoded from Ogg Vorbis files or from the engine's
// input streams, and the channel controls. The operations, their results and
// the error codes are those the sound hub relies on; every call comes from the
// main thread, while decoding and mixing run on the output's own thread.
#pragma once

#include <cstdint>
#include <string>

using zR_AudioHandle = std::uint32_t;

// Error codes of ErrorGetCode.
constexpr int ZR_AUDIO_OK = 0;
constexpr int ZR_AUDIO_ERROR_FILEOPEN = 2;
constexpr int ZR_AUDIO_ERROR_HANDLE = 5;
constexpr int ZR_AUDIO_ERROR_INIT = 8;
constexpr int ZR_AUDIO_ERROR_START = 9;
constexpr int ZR_AUDIO_ERROR_ALREADY = 14;
constexpr int ZR_AUDIO_ERROR_ILLPARAM = 20;
constexpr int ZR_AUDIO_ERROR_DEVICE = 23;
constexpr int ZR_AUDIO_ERROR_NOPLAY = 24;
// A sample rate outside ZR_AUDIO_MIN_RATE..ZR_AUDIO_MAX_RATE, 0 included.
constexpr int ZR_AUDIO_ERROR_FREQ = 25;
// A stream without a single sample: its headers alone.
constexpr int ZR_AUDIO_ERROR_EMPTY = 31;
constexpr int ZR_AUDIO_ERROR_FILEFORM = 41;

// Stream flags.
constexpr std::uint32_t ZR_AUDIO_SAMPLE_LOOP = 0x4;
constexpr std::uint32_t ZR_AUDIO_UNICODE = 0x80000000u;
// The only system of user streams: the callbacks are asked for exactly what is decoded.
constexpr std::uint32_t ZR_AUDIO_STREAMFILE_NOBUFFER = 0;

// Device flags of zR_AudioDeviceInfo.
constexpr std::uint32_t ZR_AUDIO_DEVICE_ENABLED = 0x1;
constexpr std::uint32_t ZR_AUDIO_DEVICE_DEFAULT = 0x2;
// Output flag of zR_AudioInfo: the output is emulated in software.
constexpr std::uint32_t ZR_AUDIO_DSCAPS_EMULDRIVER = 0x20;

// Answers of ChannelIsActive.
constexpr std::uint32_t ZR_AUDIO_ACTIVE_STOPPED = 0;
constexpr std::uint32_t ZR_AUDIO_ACTIVE_PLAYING = 1;
constexpr std::uint32_t ZR_AUDIO_ACTIVE_STALLED = 2;
constexpr std::uint32_t ZR_AUDIO_ACTIVE_PAUSED = 3;

constexpr std::uint32_t ZR_AUDIO_ATTRIB_VOL = 2;
constexpr std::uint32_t ZR_AUDIO_POS_BYTE = 0;
// What ChannelGetPosition answers on failure.
constexpr std::uint64_t ZR_AUDIO_POSITION_ERROR = ~std::uint64_t(0);

constexpr int ZR_AUDIO_OUTPUT_RATE = 44100;
constexpr int ZR_AUDIO_OUTPUT_CHANNELS = 2;
// The sample rates played; a stream outside them is refused at open. The
// resampler's output for one decoded chunk grows with 44100 / rate: a rate
// of 1 Hz would need hundreds of megabytes, 1000 Hz under half a one.
constexpr long ZR_AUDIO_MIN_RATE = 1000;
constexpr long ZR_AUDIO_MAX_RATE = 192000;

struct zR_AudioInfo {
    std::uint32_t flags = 0;
};

struct zR_AudioDeviceInfo {
    std::string name;
    // Empty: the entry has no driver (the "no sound" entry).
    std::string driver;
    std::uint32_t flags = 0;
};

// The callbacks of a user stream. They run on the output's thread; user is
// handed back unchanged. length may answer 0 (unknown); seek is absolute.
struct zR_AudioFileProcs {
    void (*close)(void* user) = nullptr;
    std::uint64_t (*length)(void* user) = nullptr;
    std::uint32_t (*read)(void* buffer, std::uint32_t nLength, void* user) = nullptr;
    bool (*seek)(std::uint64_t nOffset, void* user) = nullptr;
};

class zR_AudioOutput {
public:
    virtual ~zR_AudioOutput() = default;

    // Opens the output on a device (-1 the default) at the given rate. False
    // with an error code when it cannot; an output that found no device still
    // plays streams silently on the wall clock.
    virtual bool Init(int nDevice, std::uint32_t nFrequency, std::uint32_t nFlags) = 0;
    // Closes the output; every stream still open becomes invalid.
    virtual bool Free() = 0;
    virtual bool GetInfo(zR_AudioInfo& info) = 0;
    // Entry 0 is "no sound"; false past the last device.
    virtual bool GetDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info) = 0;
    // The calling thread's last error.
    virtual int ErrorGetCode() = 0;
    // The count of output devices the desktop offers, without the "no sound" entry.
    virtual int GetOutputDeviceCount() = 0;
    // True once the device the output opened has gone away; never for an
    // output that plays silently on the wall clock.
    virtual bool IsLost() = 0;

    // 0 with an error code when the file cannot be opened or is not Vorbis.
    virtual zR_AudioHandle StreamCreateFile(bool bMemory, const std::string& sPath, std::uint64_t nOffset,
                                            std::uint64_t nLength, std::uint32_t nFlags) = 0;
    virtual zR_AudioHandle StreamCreateFileUser(std::uint32_t nSystem, std::uint32_t nFlags,
                                                const zR_AudioFileProcs& procs, void* user) = 0;
    virtual bool StreamFree(zR_AudioHandle stream) = 0;

    // Restart plays from the start; otherwise it continues where the channel
    // stands (a paused channel resumes, a new one starts).
    virtual bool ChannelPlay(zR_AudioHandle channel, bool bRestart) = 0;
    virtual bool ChannelPause(zR_AudioHandle channel) = 0;
    virtual bool ChannelStop(zR_AudioHandle channel) = 0;
    // Linear gain 0..1 for ZR_AUDIO_ATTRIB_VOL, from the next mixed block on.
    virtual bool ChannelSetAttribute(zR_AudioHandle channel, std::uint32_t nAttribute, float fValue) = 0;
    // Stopped also for an ended, never started or invalid channel and after
    // the device was lost.
    virtual std::uint32_t ChannelIsActive(zR_AudioHandle channel) = 0;
    // -1 when the handle is bad or the device is gone.
    virtual int ChannelGetDevice(zR_AudioHandle channel) = 0;
    // Bytes of the stream's 16-bit PCM played so far, wrapping at a loop.
    virtual std::uint64_t ChannelGetPosition(zR_AudioHandle channel, std::uint32_t nMode) = 0;
    virtual bool ChannelSetPosition(zR_AudioHandle channel, std::uint64_t nPosition, std::uint32_t nMode) = 0;
};
