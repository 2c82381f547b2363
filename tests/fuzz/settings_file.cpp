// Any bytes as the settings file, loaded as the game loads it at start: the
// values stay in their ranges, the bytes stay in the file or in a numbered
// copy, and what is saved loads back to the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/state/settings.h"
#include "tests/fuzz/memory_stream.h"
#include "tests/fuzz/save_support.h"

namespace {

// Gives starting inputs for the target, which puts each input in an emptied save folder, loads it,
// checks ranges and kept bytes, then saves and loads again. The seeds are a complete file, one
// with wrong kinds and out-of-range numbers such as a volume of 3, and one that ends before its
// value.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeSeeds()
{
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    return {
        {"written", bytes("\n{\n\t\"env_volume\" : 0.7,\n\t\"fullscreen\" : true,\n\t\"gamma\" : 1,\n\t\"performance\" : "
                          "1,\n\t\"sfx_volume\" : 0.7,\n\t\"soundtrack_volume\" : 0.7,\n\t\"syscursor\" : false,\n\t"
                          "\"voice_volume\" : 0.7,\n\t\"widescreen\" : true\n}")},
        {"odd_kinds", bytes("{\"sfx_volume\":3,\"voice_volume\":-1,\"gamma\":\"1e9\",\"fullscreen\":0,\"performance\":"
                            "\"2\",\"syscursor\":[1]}")},
        {"cut", bytes("{\"gamma\": ")},
    };
}

bool Near(float a, float b)
{
    // The allowance grows with the value: about 0.00017 at 0.7, and still 0.0001 at zero. A NaN on
    // either side is never near.
    return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(b));
}

bool Same(const zA_Settings& a, const zA_Settings& b)
{
    for (const char* category : {"sfx", "env", "soundtrack", "voice"}) {
        if (!Near(a.GetVolume(category), b.GetVolume(category)))
            return false;
    }
    return a.GetFullscreen() == b.GetFullscreen() && a.GetWidescreen() == b.GetWidescreen() &&
           a.GetSysCursor() == b.GetSysCursor() && a.GetPerformance() == b.GetPerformance() &&
           Near(a.GetGamma(), b.GetGamma());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    SeedEmptyCorpus(*pArgc, *pArgv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzFiles::Get();
    // Copies left by an earlier input could otherwise satisfy BytesAreKept for this one.
    EmptySaveFolder();
    PutSave("settings.json", pData, nSize);
    zA_Settings settings;
    settings.Load();
    for (const char* category : {"sfx", "env", "soundtrack", "voice"}) {
        const float fVolume = settings.GetVolume(category);
        // Written as a negated range so that NaN, which fails both comparisons, traps too.
        if (!(fVolume >= 0.0f && fVolume <= 1.0f))
            __builtin_trap();
    }
    if (!(settings.GetGamma() >= zA_Settings::kMinGamma && settings.GetGamma() <= zA_Settings::kMaxGamma))
        __builtin_trap();
    // Must come before Save, which writes the settings file anew.
    if (!BytesAreKept("settings.json", pData, nSize))
        __builtin_trap();
    if (!settings.Save())
        __builtin_trap();
    // A fresh object, so that its values cannot be left over from the first load.
    zA_Settings again;
    again.Load();
    if (!Same(settings, again))
        __builtin_trap();
    return 0;
}
