// What hostile media headers cost before they are refused: a Theora header
// of a 65536 x 65536 frame (a 65535-pixel-square picture) through the video
// decoder, an Ogg Vorbis file whose header says 1 Hz through the sound hub,
// and a ".prst" effect whose every curve of every emitter holds as many keys
// as one curve may. Then what a small ".prst" within every file limit costs
// while it plays in a "partsys" object: an emitter at 20000 particles a
// second, each starting an instance of an emitter of 29 curves of 1024 keys.
// Each case prints the lines the engine logged and the peak resident memory
// it reached, the peak reset before each case (Linux's clear_refs).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_rnd.h"
#include "anim/particles/particle_limits.h"
#include "anim/particles/particle_system.h"
#include "bench/peak_memory.h"
#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "core/log.h"
#include "platform/null/null_audio_output.h"
#include "platform/recording/recording_device.h"
#include "scene/objects/object.h"
#include "scene/sound/sound_hub_impl.h"
#include "scene/video/video_impl_ogg.h"
#include "tools/fixtures/prst_writer.h"
#include "tools/fixtures/video_writer.h"
#include "tools/fixtures/vorbis_writer.h"

namespace {

namespace fs = std::filesystem;

// The folder must exist already, since ofstream creates none. The stream is a temporary, so the
// file is flushed and closed by the time this returns.
void Write(const fs::path& path, const std::vector<std::uint8_t>& vBytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(vBytes.data()),
                                                static_cast<std::streamsize>(vBytes.size()));
}

// Filled by the log sink that main sets; Report prints and empties it, so that each case shows
// only its own lines.
std::vector<std::string> g_vLines;

// Call it after the case has released its objects: the peak still includes them. With 20.0 MB
// before and a peak of 84.0 MB it reports 64.0 MB above.
void Report(const char* szCase, double fBefore)
{
    const double fPeak = PeakMegabytes();
    std::printf("%s: peak %.1f MB (%.1f MB above the %.1f MB before)\n", szCase, fPeak, fPeak - fBefore, fBefore);
    for (const std::string& sLine : g_vLines)
        std::printf("  logged: %s\n", sLine.c_str());
    g_vLines.clear();
}

// Emitters of the most a file may name, each curve of them with the most
// keys a curve may hold; every key an empty record (one byte).
std::vector<std::uint8_t> FullPrst()
{
    using namespace prst_writer;
    namespace L = zR_ParticleLimits;
    PrstWriter w;
    w.Text(SystemFields(), "name", "keys").Text(SystemFields(), "version", "1.3");
    // Emitters go out in batches of 128 because the count must fit in a byte, the "emitters" field
    // being written anew for each batch. A limit that is no multiple of 128 would be rounded up:
    // 200 would give 256.
    for (int nDone = 0; nDone < L::kMaxDefinitionEmitters; nDone += 128) {
        w.Array(SystemFields(), "emitters", 128);
        for (int e = 0; e < 128; ++e) {
            for (int c = 0; c < RndCurve_Count; ++c) {
                w.Open(EmitterFields(), kRndCurveNames[c]);
                // An array's count is one byte.
                for (int nKeys = 0; nKeys < L::kMaxCurveKeys; nKeys += 128) {
                    w.Array(CurveFields(), "points", 128);
                    // Nothing is written before each Close, so a key is only its end mark. The
                    // Close calls after this loop end the curve, then the emitter, and last the
                    // system itself.
                    for (int k = 0; k < 128; ++k)
                        w.Close();
                }
                w.Close();
            }
            w.Close();
        }
    }
    w.Close();
    return w.Bytes();
}

} // namespace

int main()
{
    // A writable array, because mkdtemp puts the folder's real name into it; szFolder points to
    // the same characters.
    char pattern[] = "/tmp/zerova_bench_media_XXXXXX";
    const char* szFolder = mkdtemp(pattern);
    if (!szFolder) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const fs::path folder = szFolder;
    fs::create_directories(folder / "assets");
    // Kept so that the run can step out of the temporary folder before deleting it. The cases name
    // their files relative to the working directory, as "assets/huge".
    const fs::path previous = fs::current_path();
    fs::current_path(folder);

    zR_FixtureVideoFormat format;
    // Only the size in the header is made huge; the stream carries a single flat frame. 65536 x
    // 65536 is 4,294,967,296 pixels, 4 GiB for a plane of one byte each, and one more than an
    // unsigned 32-bit number can hold.
    format.nHeaderCodedWidth = 65536;
    format.nHeaderCodedHeight = 65536;
    Write(folder / "assets/huge.ogg",
          zR_VideoWriter::Theora(format, {zR_VideoWriter::MakeFlat(format, {128, 128, 128})}));
    zR_FixtureTone tone;
    tone.fSeconds = 1.0f;
    // At 1 Hz, a length worked out from the header comes to one second for every sample.
    tone.nHeaderRate = 1;
    Write(folder / "assets/rate1.ogg", zR_VorbisWriter::Tone(tone));

    // Each line is copied into a string, as the view is only good for the duration of the call.
    SetLogSink([](std::string_view line) { g_vLines.emplace_back(line); });
    {
        // The engine pieces live in this block, so they are gone before the sink is removed and
        // the folder deleted.
        zR_FileManager files;
        files.Init();
        zR_RecordingDevice device(64, 48);
        zR_RenderDevice::SetCurrent(&device);
        zR_SoundHub_Impl hub;
        hub.StartOutput(std::make_unique<zR_NullAudioOutput>());
        // Drops what starting up logged, which would otherwise be printed with the first case.
        g_vLines.clear();

        // Reset first, then read: fBefore is then about what the process holds as the case starts,
        // including memory kept from earlier cases. Each case repeats this order.
        ResetPeak();
        double fBefore = PeakMegabytes();
        {
            // Declared before the decoder, which is given its address, so that it is destroyed
            // after it.
            zR_Object owner("vid");
            zR_VideoImpl_Ogg decoder;
            decoder.SetOwner(&owner);
            decoder.Open("assets/huge");
        }
        Report("Theora header of a 65536 x 65536 frame", fBefore);

        ResetPeak();
        fBefore = PeakMegabytes();
        hub.Play("assets/rate1", "sfx", false, false, 0.0f);
        hub.Clear();
        Report("Vorbis file of 1 Hz", fBefore);

        // Built before the reset, so the file's own bytes count in fBefore and not as a cost of
        // loading it.
        const std::vector<std::uint8_t> vPrst = FullPrst();
        const std::string sPrstCase = "prst of " + std::to_string(zR_ParticleLimits::kMaxDefinitionEmitters) +
                                      " emitters x " + std::to_string(RndCurve_Count) + " curves x " +
                                      std::to_string(zR_ParticleLimits::kMaxCurveKeys) + " keys";
        ResetPeak();
        fBefore = PeakMegabytes();
        {
            zR_ByteBuffer buffer(vPrst.data(), static_cast<int>(vPrst.size()));
            zR_ByteReader reader(&buffer);
            std::string sType;
            zR_PartSysImpl_Rnd system(false);
            // The type string leads the file and must be read first to bring the reader to the
            // body; if that fails, LoadBinary is not called.
            const bool bRead = reader.ReadHeaderString(&sType) && system.LoadBinary(&reader);
            // Counts the keys that the system really holds after the load, whether the file was
            // read or refused.
            std::size_t nKeys = 0;
            for (const SEmitter& emitter : system.GetEmitters()) {
                for (const SParam& curve : emitter.m_aCurves)
                    nKeys += curve.m_vPoints.size();
            }
            std::printf("prst of %.1f MB: %s, %zu keys held\n", static_cast<double>(vPrst.size()) / 1e6,
                        bRead ? "read" : "refused", nKeys);
        }
        Report(sPrstCase.c_str(), fBefore);

        const int nFloodRate = 20000;
        const prst_writer::PrstWriter flood =
            prst_writer::LinkedToKeyedEmitter(static_cast<float>(nFloodRate), zR_ParticleLimits::kMaxCurveKeys);
        const std::string sFloodCase = "prst of an emitter of " + std::to_string(nFloodRate) +
                                       " particles a second, each starting an emitter of " +
                                       std::to_string(RndCurve_Count) + " curves x " +
                                       std::to_string(zR_ParticleLimits::kMaxCurveKeys) + " keys";
        Write(folder / "assets/flood.prst", flood.Bytes());
        ResetPeak();
        fBefore = PeakMegabytes();
        {
            RegisterParticleObjectKinds();
            zR_ParticleSystem system("flood");
            zR_DataTable table;
            table.SetString("res", "assets/flood");
            system.Load(table);
            system.LoadGraphicTree();
            const float fStep = 1.0f / 60.0f;
            const zR_FrameTime frameTime(fStep, fStep, 0.0f);
            std::printf("prst of %.1f KB playing at 60 frames a second:\n",
                        static_cast<double>(flood.Bytes().size()) / 1e3);
            // Four seconds of game time in steps of 1/60 s, run without waiting for a real clock.
            // At 20000 particles a second the first emitter is asked for about 333 a step.
            for (int nSecond = 1; nSecond <= 4; ++nSecond) {
                for (int i = 0; i < 60; ++i)
                    system.Update(frameTime);
                std::size_t nEmitters = 0;
                std::size_t nParticles = 0;
                // If there is no player, or one of another class, the cast gives null and both
                // counts stay at zero.
                if (const auto* pPlayer = dynamic_cast<const zR_PartSysImpl_Rnd*>(system.GetPlayer())) {
                    for (const std::list<SEmitter*>* pList : {&pPlayer->GetActive(), &pPlayer->GetPending()}) {
                        nEmitters += pList->size();
                        for (const SEmitter* pEmitter : *pList)
                            nParticles += pEmitter->m_vParticles.size();
                    }
                }
                // The peak is not reset between seconds, so these figures can only stay level or
                // rise.
                std::printf("  after %d s: peak %.1f MB, %zu emitters, %zu particles\n", nSecond, PeakMegabytes(),
                            nEmitters, nParticles);
                // Flushed each second, so the figures so far are out even if the process is killed
                // for its memory use.
                std::fflush(stdout);
            }
        }
        Report(sFloodCase.c_str(), fBefore);
        // The device is about to go out of scope, so it must not remain the current one.
        zR_RenderDevice::SetCurrent(nullptr);
    }
    SetLogSink(nullptr);
    // The working directory must be outside the folder before it is removed. The removal reports
    // through the error code instead of throwing, and a failure does not change the exit status.
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(folder, error);
    return 0;
}
