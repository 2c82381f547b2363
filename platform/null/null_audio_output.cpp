/*
 * Simulates up to two output devices whose presence the owner switches, while Pump pulls mixed
 * samples on the caller's thread. Passing a wall clock starts it with no device present, so
 * OpenDevice fails.
 */
#include "platform/null/null_audio_output.h"

zR_NullAudioOutput::zR_NullAudioOutput(zR_Clock* pWallClock)
    : zR_AudioMixer(pWallClock), m_bPresent(pWallClock == nullptr)
{
}

zR_NullAudioOutput::~zR_NullAudioOutput()
{
    // Freed here because this class's overrides can no longer be reached once the base destructor
    // runs.
    if (IsInitialised())
        Free();
}

bool zR_NullAudioOutput::GetOutputDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info)
{
    // The list holds what is present, in order: the synthetic device, then the second.
    const std::uint32_t nSecond = m_bPresent ? 2 : 1;
    // Device numbers start at 1 and follow the list, so the second device is number 2, or 1 while
    // the first is gone.
    if (m_bPresent && nDevice == 1) {
        info = {"Null output", "null", ZR_AUDIO_DEVICE_DEFAULT | (m_bEnabled ? ZR_AUDIO_DEVICE_ENABLED : 0u)};
        return true;
    }
    if (m_bSecond && nDevice == nSecond) {
        info = {"Null second output", "null", ZR_AUDIO_DEVICE_ENABLED | (m_bPresent ? 0u : ZR_AUDIO_DEVICE_DEFAULT)};
        return true;
    }
    return false;
}

int zR_NullAudioOutput::GetOutputDeviceCount()
{
    return (m_bPresent ? 1 : 0) + (m_bSecond ? 1 : 0);
}

std::vector<float> zR_NullAudioOutput::Pump(int nFrames)
{
    std::vector<float> vSamples(static_cast<size_t>(nFrames) * ZR_AUDIO_OUTPUT_CHANNELS);
    Mix(vSamples.data(), nFrames);
    return vSamples;
}

bool zR_NullAudioOutput::OpenDevice()
{
    // The default device: the synthetic one while present, else the second.
    if (m_bPresent)
        m_nOpen = m_bEnabled ? 1 : 0;
    else
        m_nOpen = m_bSecond ? 2 : 0;
    if (m_nOpen == 0)
        return false;
    m_bLost = false;
    ++m_nOpenCount;
    return true;
}

void zR_NullAudioOutput::CloseDevice()
{
    m_nOpen = 0;
}

bool zR_NullAudioOutput::IsDeviceLost()
{
    return m_bLost;
}

int zR_NullAudioOutput::GetOpenDeviceNumber()
{
    // m_nOpen names the device itself, while this returns its place in the current list, and 1
    // when none is open.
    return m_nOpen == 2 && m_bPresent ? 2 : 1;
}
