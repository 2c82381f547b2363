#include "scene/sound/sound_hub_impl.h"

#include <vector>

#include "core/engine/zerova.h"
#include "core/files/file_manager.h"
#include "core/log.h"
#include "scene/sound/sound_impl.h"

zR_SoundHub_Impl::zR_SoundHub_Impl() = default;

zR_SoundHub_Impl::~zR_SoundHub_Impl()
{
    // The sounds release their streams before the output closes under them.
    Clear();
    if (m_pOutput)
        m_pOutput->Free();
}

bool zR_SoundHub_Impl::InitOutput()
{
    if (m_pOutput->Init(-1, ZR_AUDIO_OUTPUT_RATE, 0))
        return true;
    LogPrintf("zR_Sound_Impl::Init error code = %d", m_pOutput->ErrorGetCode());
    return false;
}

void zR_SoundHub_Impl::StartOutput(std::unique_ptr<zR_AudioOutput> pOutput)
{
    if (m_pOutput || !pOutput)
        return;
    m_pOutput = std::move(pOutput);
    if (!InitOutput())
        LogPrintf("Warning: no sound device could be opened, sounds play silently");
}

void zR_SoundHub_Impl::Play(const std::string& sName, const std::string& sCategory, bool bLoop, bool bFlag,
                            float fFade)
{
    if (sName.empty())
        return;
    const Zerova* pEngine = Zerova::GetInstance();
    if (pEngine && pEngine->IsTestMode())
        return;
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles || pFiles->FindFile(sName + ".ogg") != 0) {
        LogPrintf("Error:: sound could not find \"%s\" file!", sName.c_str());
        return;
    }
    auto pSound = std::make_unique<zR_Sound_Impl>(m_pOutput.get(), sName, sCategory, bFlag);
    if (m_bClockKnown)
        pSound->SetClock(m_dClockMs);
    pSound->SetVolume(GetCategoryVolume(sCategory));
    pSound->Play(bLoop, CheckedFade(fFade, sName));
    if (m_bPausedAll)
        pSound->Pause(true);
    m_vSounds.push_back(std::move(pSound));
}

void zR_SoundHub_Impl::Update(const zR_FrameTime& frameTime)
{
    m_dClockMs = static_cast<double>(frameTime.time) * 1000.0;
    m_bClockKnown = true;
    zR_SoundHub::Update(frameTime);
    if (m_nSinceRestart < kDeviceCheckPeriod)
        ++m_nSinceRestart;
    // A lost device is not waited for: the check runs at once.
    if (m_pOutput && m_nSinceRestart >= kDeviceCheckPeriod && m_pOutput->IsLost())
        m_nUpdateCounter = kDeviceCheckPeriod;
    if (m_nUpdateCounter < kDeviceCheckPeriod) {
        ++m_nUpdateCounter;
        return;
    }
    m_nUpdateCounter = 0;
    if (m_pOutput)
        CheckDevices();
    ++m_nUpdateCounter;
}

void zR_SoundHub_Impl::CheckDevices()
{
    zR_AudioInfo info;
    if (m_pOutput->GetInfo(info) && (info.flags & ZR_AUDIO_DSCAPS_EMULDRIVER) != 0)
        LogPrintf("Error:: device does NOT have DirectSound support");

    int nCount = 0;
    zR_AudioDeviceInfo device;
    for (std::uint32_t n = 0; m_pOutput->GetDeviceInfo(n, device); ++n) {
        const bool bUsable = (device.flags & ZR_AUDIO_DEVICE_ENABLED) != 0 && !device.driver.empty();
        if (bUsable)
            ++nCount;
        if ((device.flags & ZR_AUDIO_DEVICE_DEFAULT) != 0)
            m_bDefaultUsable = bUsable;
    }

    // The open device went away, though another may still be listed (a
    // headset unplugged beside the built-in card): sounds would wait forever.
    const bool bLost = m_pOutput->IsLost();
    if (m_bHealthy) {
        if (bLost || !m_bDefaultUsable || nCount == 0) {
            m_nRecordedCount = nCount;
            m_bHealthy = false;
            LogPrintf("Device have DirectSound support: soundDevCount = %d", nCount);
        }
        if (!bLost)
            return;
    }
    if (bLost || (m_bDefaultUsable && nCount > m_nRecordedCount))
        RestartOutput(nCount, m_bDefaultUsable);
}

void zR_SoundHub_Impl::RestartOutput(int nDeviceCount, bool bDefaultUsable)
{
    m_bHealthy = true;
    m_nRecordedCount = nDeviceCount;
    m_nSinceRestart = 0;
    LogPrintf("DirectSound restart m_sounds.size() = %d", static_cast<int>(m_vSounds.size()));

    std::vector<std::uint64_t> vPositions;
    vPositions.reserve(m_vSounds.size());
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds) {
        auto* pImpl = static_cast<zR_Sound_Impl*>(pSound.get());
        vPositions.push_back(pImpl->GetPosition());
        pImpl->Release();
    }
    m_pOutput->Free();
    // Without a usable device the output plays silently on the wall clock, so
    // sounds end and leave the hub; the next device that comes is taken.
    if (!InitOutput() || !bDefaultUsable || nDeviceCount == 0)
        m_bHealthy = false;
    for (size_t i = 0; i < m_vSounds.size(); ++i) {
        auto* pImpl = static_cast<zR_Sound_Impl*>(m_vSounds[i].get());
        pImpl->Load(pImpl->IsLooping());
        pImpl->RestorePosition(vPositions[i]);
    }
    // Paused sounds stay paused and fading ones go on, instead of ending with
    // streams that were never started again.
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds)
        static_cast<zR_Sound_Impl*>(pSound.get())->Restart();
}
