/*
 * Connects the audio mixer to SDL: opens the default output and lets SDL's callback pull mixed
 * float samples from Mix. The constructor starts SDL's audio subsystem, and if that fails the
 * device count is 0 and OpenDevice refuses. Device numbers here start at 1, SDL's indices at 0.
 * The callback runs on SDL's own audio thread while a device is open.
 */
#include "platform/sdl/sdl_audio_output.h"

#include <cstring>

#include <SDL2/SDL.h>

namespace {

constexpr Uint16 kCallbackFrames = 1024;

} // namespace

// The base gets the address of m_clock before that member is constructed, so its constructor must
// not read the clock.
zR_SdlAudioOutput::zR_SdlAudioOutput() : zR_AudioMixer(&m_clock)
{
    m_bAudio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

zR_SdlAudioOutput::~zR_SdlAudioOutput()
{
    // Must happen here: in the base destructor this class's overrides are no longer reachable and
    // m_clock is already destroyed.
    if (IsInitialised())
        Free();
    if (m_bAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool zR_SdlAudioOutput::GetOutputDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info)
{
    if (static_cast<int>(nDevice) > GetOutputDeviceCount())
        return false;
    // Device 3 is SDL's index 2. SDL may return null for a name, which becomes an empty string.
    const char* szName = SDL_GetAudioDeviceName(static_cast<int>(nDevice) - 1, 0);
    const char* szDriver = SDL_GetCurrentAudioDriver();
    info.name = szName ? szName : "";
    info.driver = szDriver ? szDriver : "";
    info.flags = ZR_AUDIO_DEVICE_ENABLED;
    if (static_cast<int>(nDevice) == GetDefaultDeviceNumber())
        info.flags |= ZR_AUDIO_DEVICE_DEFAULT;
    return true;
}

int zR_SdlAudioOutput::GetOutputDeviceCount()
{
    if (!m_bAudio)
        return 0;
    const int nCount = SDL_GetNumAudioDevices(0);
    return nCount > 0 ? nCount : 0;
}

int zR_SdlAudioOutput::GetDefaultDeviceNumber()
{
    char* szDefault = nullptr;
    SDL_AudioSpec spec;
    if (SDL_GetDefaultAudioInfo(&szDefault, &spec, 0) != 0 || !szDefault)
        return 1;
    int nNumber = 1;
    const int nCount = GetOutputDeviceCount();
    for (int i = 0; i < nCount; ++i) {
        const char* szName = SDL_GetAudioDeviceName(i, 0);
        // SDL gives the default only by name, so it is matched against the list; of two devices
        // with equal names the first wins.
        if (szName && std::strcmp(szName, szDefault) == 0) {
            nNumber = i + 1;
            break;
        }
    }
    // SDL allocated the name for the caller.
    SDL_free(szDefault);
    return nNumber;
}

bool zR_SdlAudioOutput::OpenDevice()
{
    if (!m_bAudio)
        return false;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = ZR_AUDIO_OUTPUT_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = ZR_AUDIO_OUTPUT_CHANNELS;
    want.samples = kCallbackFrames;
    want.callback = Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the device takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0)
        return false;
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void zR_SdlAudioOutput::CloseDevice()
{
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    // Zero marks no open device, so closing twice does nothing and IsDeviceLost returns true.
    m_device = 0;
}

bool zR_SdlAudioOutput::IsDeviceLost()
{
    return m_device == 0 || SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
}

int zR_SdlAudioOutput::GetOpenDeviceNumber()
{
    return GetDefaultDeviceNumber();
}

void zR_SdlAudioOutput::Callback(void* pUser, std::uint8_t* pStream, int nBytes)
{
    auto* pOutput = static_cast<zR_SdlAudioOutput*>(pUser);
    // Mix counts frames, not bytes: in stereo, 8192 bytes / (4 x 2) is 1024 frames.
    pOutput->Mix(reinterpret_cast<float*>(pStream), nBytes / static_cast<int>(sizeof(float) * ZR_AUDIO_OUTPUT_CHANNELS));
}
