#include "platform/null/null_audio_output.h"

zR_NullAudioOutput::zR_NullAudioOutput(zR_Clock* pWallClock)
    : zR_AudioMixer(pWallClock), m_bPresent(pWallClock == nullptr)
{
}

zR_NullAudioOutput::~zR_NullAudioOutput()
{
    if (IsInitialised())
        Free();
}

bool zR_NullAudioOutput::GetOutputDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info)
{
    if (nDevice > 1 || !m_bPresent)
        return false;
    info = {"Null output", "null", ZR_AUDIO_DEVICE_DEFAULT | (m_bEnabled ? ZR_AUDIO_DEVICE_ENABLED : 0u)};
    return true;
}

int zR_NullAudioOutput::GetOutputDeviceCount()
{
    return m_bPresent ? 1 : 0;
}

std::vector<float> zR_NullAudioOutput::Pump(int nFrames)
{
    std::vector<float> vSamples(static_cast<size_t>(nFrames) * ZR_AUDIO_OUTPUT_CHANNELS);
    Mix(vSamples.data(), nFrames);
    return vSamples;
}

bool zR_NullAudioOutput::OpenDevice()
{
    if (!m_bPresent || !m_bEnabled)
        return false;
    m_bLost = false;
    ++m_nOpenCount;
    return true;
}

void zR_NullAudioOutput::CloseDevice() {}

bool zR_NullAudioOutput::IsDeviceLost()
{
    return m_bLost;
}

int zR_NullAudioOutput::GetOpenDeviceNumber()
{
    return 1;
}
