// Reads what the program played, for the scripts that check the game's sound:
//
//   sound_probe CAPTURE SOUND.ogg
//
// CAPTURE is the output as SDL's disk audio driver writes it (the mixer's
// 32-bit floats in the machine's byte order, stereo at the output rate). For
// every start of sound after at least 0.1 s of silence it prints a line
// "seconds level match": where the sound starts in the capture, and its
// first 100 ms against the first 100 ms of SOUND.ogg: the level the file is
// heard at (1 the file's own, 0.5 half as loud) and how alike the two are in
// shape (1 the file's waveform, near 0 another sound). Exits 1 when a file
// can not be read.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audio/vorbis_decoder.h"

namespace {

constexpr int kChannels = ZR_AUDIO_OUTPUT_CHANNELS;
constexpr long kWindowFrames = ZR_AUDIO_OUTPUT_RATE / 10;
constexpr long kQuietFrames = ZR_AUDIO_OUTPUT_RATE / 10;
// A mix of muted sounds is exactly 0; a sound's first samples are far above this.
constexpr float kSilent = 1e-6f;
// The capture's first loud sample may come a few frames after the file's
// first sample (a sine starts near 0): the best fit within this many frames
// either way is taken.
constexpr long kLagFrames = 32;

bool ReadCapture(const char* szPath, std::vector<float>& vSamples)
{
    std::ifstream in(szPath, std::ios::binary);
    const std::vector<char> vBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (vBytes.empty()) {
        std::fprintf(stderr, "sound_probe: %s holds no sound\n", szPath);
        return false;
    }
    const size_t nFrameBytes = sizeof(float) * kChannels;
    vSamples.resize(vBytes.size() / nFrameBytes * kChannels);
    std::copy(vBytes.begin(), vBytes.begin() + static_cast<std::ptrdiff_t>(vSamples.size() * sizeof(float)),
              reinterpret_cast<char*>(vSamples.data()));
    return true;
}

// The file's first window, as the mixer plays it: a mono file on both sides.
bool ReadHead(const char* szPath, std::vector<float>& vSamples)
{
    zR_VorbisDecoder decoder;
    if (decoder.OpenFile(szPath) != ZR_AUDIO_OK || decoder.GetRate() != ZR_AUDIO_OUTPUT_RATE) {
        std::fprintf(stderr, "sound_probe: %s is no Ogg Vorbis sound at %d Hz\n", szPath, ZR_AUDIO_OUTPUT_RATE);
        return false;
    }
    const int nChannels = decoder.GetChannels();
    while (static_cast<long>(vSamples.size()) < kWindowFrames * kChannels) {
        float** ppPcm = nullptr;
        const long nRead = decoder.Read(&ppPcm, static_cast<int>(kWindowFrames));
        if (nRead == 0)
            break;
        for (long i = 0; i < nRead; ++i) {
            vSamples.push_back(ppPcm[0][i]);
            vSamples.push_back(ppPcm[nChannels > 1 ? 1 : 0][i]);
        }
    }
    vSamples.resize(static_cast<size_t>(kWindowFrames) * kChannels, 0.0f);
    return true;
}

bool IsSilent(const std::vector<float>& vCapture, long nFrame)
{
    for (int c = 0; c < kChannels; ++c) {
        if (std::fabs(vCapture[static_cast<size_t>(nFrame) * kChannels + c]) > kSilent)
            return false;
    }
    return true;
}

// The least-squares level of the file in the capture from nOnset on, and the
// normalised correlation, at the best lag.
void Compare(const std::vector<float>& vCapture, long nFrames, long nOnset, const std::vector<float>& vHead,
             double& dLevel, double& dMatch)
{
    dLevel = 0.0;
    dMatch = 0.0;
    double dHead = 0.0;
    for (float f : vHead)
        dHead += static_cast<double>(f) * f;
    if (dHead <= 0.0)
        return;
    for (long nLag = -kLagFrames; nLag <= kLagFrames; ++nLag) {
        const long nStart = nOnset + nLag;
        if (nStart < 0 || nStart + kWindowFrames > nFrames)
            continue;
        double dDot = 0.0;
        double dCapture = 0.0;
        const float* pCapture = vCapture.data() + static_cast<size_t>(nStart) * kChannels;
        for (size_t i = 0; i < vHead.size(); ++i) {
            dDot += static_cast<double>(pCapture[i]) * vHead[i];
            dCapture += static_cast<double>(pCapture[i]) * pCapture[i];
        }
        const double dMatchHere = dCapture > 0.0 ? dDot / std::sqrt(dCapture * dHead) : 0.0;
        if (dMatchHere > dMatch) {
            dMatch = dMatchHere;
            dLevel = dDot / dHead;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_probe <capture> <sound.ogg>\n");
        return 2;
    }
    std::vector<float> vCapture;
    std::vector<float> vHead;
    if (!ReadCapture(argv[1], vCapture) || !ReadHead(argv[2], vHead))
        return 1;
    const long nFrames = static_cast<long>(vCapture.size() / kChannels);
    long nQuiet = 0;
    for (long nFrame = 0; nFrame < nFrames; ++nFrame) {
        if (IsSilent(vCapture, nFrame)) {
            ++nQuiet;
            continue;
        }
        if (nQuiet >= kQuietFrames) {
            double dLevel = 0.0;
            double dMatch = 0.0;
            Compare(vCapture, nFrames, nFrame, vHead, dLevel, dMatch);
            std::printf("%.3f %.3f %.3f\n", static_cast<double>(nFrame) / ZR_AUDIO_OUTPUT_RATE, dLevel, dMatch);
        }
        nQuiet = 0;
    }
    return 0;
}
