// The sandbox of the sound tests: a temporary install folder as the working
// directory with a file manager over it, Vorbis fixtures written into its
// "assets", the log captured, and helpers that read mixed samples.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "support/log_support.h"
#include "tools/fixtures/vorbis_writer.h"

namespace sound_test {

namespace fs = std::filesystem;

// The working directory belongs to the whole process, so two sandboxes alive at once must nest,
// the inner one ending first.
class SoundSandbox {
public:
    SoundSandbox()
    {
        char pattern[] = "/tmp/zerova_sound_XXXXXX";
        m_root = mkdtemp(pattern);
        fs::create_directories(m_root / "assets");
        // Kept before the switch, as the destructor has to go back there. The file manager is
        // started only after the switch, so that it finds the temporary folder as its working
        // directory.
        m_previousDirectory = fs::current_path();
        fs::current_path(m_root);
        m_pFiles = std::make_unique<zR_FileManager>();
        m_pFiles->Init();
    }
    ~SoundSandbox()
    {
        // The file manager goes first, while its folder still exists, and the folder is left
        // before it is removed. The error code keeps remove_all from throwing out of a destructor
        // when a file can't be deleted.
        m_pFiles.reset();
        fs::current_path(m_previousDirectory);
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    SoundSandbox(const SoundSandbox&) = delete;
    SoundSandbox& operator=(const SoundSandbox&) = delete;

    // Writes "assets/<name>.ogg" and answers the sound name "assets/<name>".
    std::string PutTone(const std::string& sName, const zR_FixtureTone& tone)
    {
        const fs::path path = m_root / "assets" / (sName + ".ogg");
        // A name such as "a/b" gets its subfolder made here; PutBytes makes none, so there the
        // folder must exist beforehand.
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(zR_VorbisWriter::WriteTone(path.string(), tone)) << sName;
        return "assets/" + sName;
    }
    std::string PutBytes(const std::string& sName, const std::string& sBytes)
    {
        const fs::path path = m_root / "assets" / (sName + ".ogg");
        std::ofstream(path, std::ios::binary) << sBytes;
        return "assets/" + sName;
    }
    std::string FullPath(const std::string& sSoundName) const { return (m_root / (sSoundName + ".ogg")).string(); }

    LogCapture& Log() { return m_log; }

private:
    fs::path m_root;
    fs::path m_previousDirectory;
    std::unique_ptr<zR_FileManager> m_pFiles;
    LogCapture m_log;
};

// The default frequency and rate give exactly 100 samples a period, 44100 / 441.
inline zR_FixtureTone Tone(float fSeconds, float fFrequency = 441.0f, int nRate = 44100, int nChannels = 1)
{
    zR_FixtureTone tone;
    tone.fSeconds = fSeconds;
    tone.fFrequency = fFrequency;
    tone.nRate = nRate;
    tone.nChannels = nChannels;
    return tone;
}

// One channel of interleaved stereo samples.
inline std::vector<float> Channel(const std::vector<float>& vStereo, int nChannel)
{
    std::vector<float> vOut;
    vOut.reserve(vStereo.size() / 2);
    // nChannel must be 0 or 1: from {1, 2, 3, 4}, channel 1 takes {2, 4}.
    for (size_t i = static_cast<size_t>(nChannel); i < vStereo.size(); i += 2)
        vOut.push_back(vStereo[i]);
    return vOut;
}

// The frequency of a tone, from its upward zero crossings at 44100 Hz.
inline double FrequencyOf(const std::vector<float>& vSamples)
{
    int nFirst = -1;
    int nLast = -1;
    int nCrossings = 0;
    for (size_t i = 1; i < vSamples.size(); ++i) {
        if (vSamples[i - 1] < 0.0f && vSamples[i] >= 0.0f) {
            if (nFirst < 0)
                nFirst = static_cast<int>(i);
            nLast = static_cast<int>(i);
            ++nCrossings;
        }
    }
    // One crossing spans no period, and its distance of 0 would be the divisor below.
    if (nCrossings < 2)
        return 0.0;
    // Crossings at samples 100, 200 and 300 are two periods over 200 samples: 2 * 44100 / 200 =
    // 441 Hz.
    return (nCrossings - 1) * 44100.0 / (nLast - nFirst);
}

inline double RmsOf(const std::vector<float>& vSamples)
{
    double dSum = 0.0;
    for (float f : vSamples)
        dSum += static_cast<double>(f) * f;
    return vSamples.empty() ? 0.0 : std::sqrt(dSum / static_cast<double>(vSamples.size()));
}

} // namespace sound_test
