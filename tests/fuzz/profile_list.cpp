// Any bytes as the profile list, read as the game reads it at start: every
// entry kept has an id of our form and a name of at most the capped length,
// the current index fits, the bytes stay in the file or in a numbered copy,
// and the list written back reads as the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/files/codec.h"
#include "game/state/profiles.h"
#include "tests/fuzz/memory_stream.h"
#include "tests/fuzz/save_support.h"

namespace {

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeSeeds()
{
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const std::string ann = Base64Encode("Ann");
    const std::string long_name = Base64Encode(std::string(60, 'n') + "\xC3\xA9");
    return {
        {"two", bytes("{\"current\":1,\"profiles\":[{\"id\":\"p_000000\",\"name\":\"" + ann +
                      "\"},{\"id\":\"p_000007\",\"name\":\"" + Base64Encode("Zo\xC3\xAB") + "\"}]}")},
        {"crafted", bytes("{\"current\":5,\"profiles\":[null,{\"id\":\"../x\",\"name\":\"" + ann +
                          "\"},{\"id\":\"p_000001\",\"name\":\"" + long_name + "\"},7]}")},
        {"codes", bytes("{\"current\":-2,\"profiles\":[]}")},
        {"cut", bytes("{\"current\":0,\"profiles\":[{\"id\":")},
    };
}

size_t Characters(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    SeedEmptyCorpus(*pArgc, *pArgv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    EmptySaveFolder();
    PutSave("profile_list.json", pData, nSize);
    zA_Profiles profiles;
    for (const zA_ProfileEntry& entry : profiles.GetEntries()) {
        if (!IsProfileId(entry.sId) || Characters(entry.sName) > zA_Profiles::kMaxNameCharacters)
            __builtin_trap();
    }
    if (profiles.GetCurrentIndex() >= profiles.GetCount())
        __builtin_trap();
    if (!BytesAreKept("profile_list.json", pData, nSize))
        __builtin_trap();
    if (!profiles.SaveList())
        __builtin_trap();
    const zA_Profiles again;
    if (again.GetCurrentIndex() != profiles.GetCurrentIndex() || again.GetCount() != profiles.GetCount())
        __builtin_trap();
    for (int32_t i = 0; i < profiles.GetCount(); ++i) {
        const zA_ProfileEntry& a = profiles.GetEntries()[static_cast<size_t>(i)];
        const zA_ProfileEntry& b = again.GetEntries()[static_cast<size_t>(i)];
        if (a.sId != b.sId || a.sName != b.sName)
            __builtin_trap();
    }
    return 0;
}
