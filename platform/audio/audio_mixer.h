// The part of an audio output that every backend shares: the streams with
// their decoders, the channel controls and the mix of all playing streams into
// 44100 Hz stereo floats. A backend opens and watches the device and calls Mix
// from its own thread; Mix and every call from the main thread share one lock.
// Streams are opened, and their buffers made, before they join the mix, so
// the mixing thread neither opens files nor makes streams.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

class zR_Clock;

class zR_AudioMixer : public zR_AudioOutput {
public:
    // Frames mixed per step when the mixer is driven by the wall clock.
    static constexpr int kChunkFrames = 1024;

    // With a wall clock, an output that opened no device still lets its
    // streams play (silently) at real time, advanced on each call.
    explicit zR_AudioMixer(zR_Clock* pWallClock = nullptr);
    ~zR_AudioMixer() override;
    zR_AudioMixer(const zR_AudioMixer&) = delete;
    zR_AudioMixer& operator=(const zR_AudioMixer&) = delete;

    bool Init(int nDevice, std::uint32_t nFrequency, std::uint32_t nFlags) override;
    bool Free() override;
    // No output is emulated in software.
    bool GetInfo(zR_AudioInfo& info) override;
    // Entry 0, "no sound", then the backend's devices.
    bool GetDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info) override;
    int ErrorGetCode() override;
    bool IsLost() override;

    zR_AudioHandle StreamCreateFile(bool bMemory, const std::string& sPath, std::uint64_t nOffset,
                                    std::uint64_t nLength, std::uint32_t nFlags) override;
    zR_AudioHandle StreamCreateFileUser(std::uint32_t nSystem, std::uint32_t nFlags,
                                        const zR_AudioFileProcs& procs, void* user) override;
    bool StreamFree(zR_AudioHandle stream) override;

    bool ChannelPlay(zR_AudioHandle channel, bool bRestart) override;
    bool ChannelPause(zR_AudioHandle channel) override;
    bool ChannelStop(zR_AudioHandle channel) override;
    bool ChannelSetAttribute(zR_AudioHandle channel, std::uint32_t nAttribute, float fValue) override;
    std::uint32_t ChannelIsActive(zR_AudioHandle channel) override;
    int ChannelGetDevice(zR_AudioHandle channel) override;
    std::uint64_t ChannelGetPosition(zR_AudioHandle channel, std::uint32_t nMode) override;
    bool ChannelSetPosition(zR_AudioHandle channel, std::uint64_t nPosition, std::uint32_t nMode) override;

    // Writes nFrames interleaved stereo frames: the sum of every playing
    // stream at its gain. Silence while no stream plays or the device is lost.
    void Mix(float* pOut, int nFrames);

    bool IsInitialised() const { return m_bInit; }
    // True while no device is open and the wall clock drives the streams.
    bool IsSilent() const { return m_bClockDriven; }

protected:
    // Opens the default device; false when there is none. Called without the lock.
    virtual bool OpenDevice() = 0;
    // Closes it; the mixing thread has ended when this returns. Called without the lock.
    virtual void CloseDevice() = 0;
    // True once the open device has gone away.
    virtual bool IsDeviceLost() = 0;
    // The device number of the open device, as GetDeviceInfo counts.
    virtual int GetOpenDeviceNumber() = 0;
    // Device 1 and up; false past the last one.
    virtual bool GetOutputDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info) = 0;

    static void SetError(int nCode);

private:
    struct Stream;

    // Null, with the handle error, for an unknown handle. Under the lock.
    Stream* Find(zR_AudioHandle handle);
    zR_AudioHandle AddStream(std::unique_ptr<Stream> pStream, std::uint32_t nFlags);
    static void MixStream(Stream& stream, float* pOut, int nFrames);
    static void MixDirect(Stream& stream, float* pOut, int nFrames);
    static void MixResampled(Stream& stream, float* pOut, int nFrames);
    // At the end of the stream: true when a looping one started again.
    static bool LoopOrEnd(Stream& stream);
    static bool Seek(Stream& stream, std::uint64_t nFrame);
    // Plays the time passed since the last call when the wall clock drives the streams.
    void AdvanceByClock();

    std::mutex m_mutex;
    std::vector<std::unique_ptr<Stream>> m_vStreams;
    zR_AudioHandle m_nNextHandle = 1;
    bool m_bInit = false;
    bool m_bClockDriven = false;
    int m_nDevice = -1;
    zR_Clock* m_pWallClock;
    std::uint64_t m_nClockStartMs = 0;
    std::uint64_t m_nClockFrames = 0;
    std::vector<float> m_vDiscard;
};
