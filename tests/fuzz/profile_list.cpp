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
#include "core/formats/utf8_string.h"
#include "game/state/profiles.h"
#include "tests/fuzz/memory_stream.h"
#include "tests/fuzz/save_support.h"

namespace {

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeSeeds()
{
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const std::string ann = Base64Encode("Ann");
    const std::string long_name = Base64Encode(std::string(60, 'n') + "\xC3\xA9");
    const std::string stray = Base64Encode("\xC3\xA9" + std::string(60, '\x80') + "\xF0\x9F\x98");
    return {
        {"two", bytes("{\"current\":1,\"profiles\":[{\"id\":\"p_000000\",\"name\":\"" + ann +
                      "\"},{\"id\":\"p_000007\",\"name\":\"" + Base64Encode("Zo\xC3\xAB") + "\"}]}")},
        {"crafted", bytes("{\"current\":5,\"profiles\":[null,{\"id\":\"../x\",\"name\":\"" + ann +
                          "\"},{\"id\":\"p_000001\",\"name\":\"" + long_name + "\"},7]}")},
        {"stray", bytes("{\"current\":0,\"profiles\":[{\"id\":\"p_000003\",\"name\":\"" + stray + "\"}]}")},
        {"codes", bytes("{\"current\":-2,\"profiles\":[]}")},
        {"cut", bytes("{\"current\":0,\"profiles\":[{\"id\":")},
    };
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
        // A byte that starts no valid sequence is a character of its own.
        if (!IsProfileId(entry.sId) || Utf8Characters(entry.sName).size() > zA_Profiles::kMaxNameCharacters ||
            entry.sName.size() > zA_Profiles::kMaxNameBytes)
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
