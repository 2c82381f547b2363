// Any bytes as a data file read in each of the four file modes, and whatever
// parses saved and read back in every mode through the save folder; the
// codec's reversible pieces must give the bytes back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/data/data.h"
#include "core/files/codec.h"
#include "core/formats/data_file.h"
#include "core/formats/json_writer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Json(const zR_Data& data)
{
    std::string text;
    ToJsonText(data, text, true);
    return text;
}

// Saved and read back in the mode: what was written must read as itself.
void RoundTrip(const zR_Data& data, int nMode)
{
    SaveDataToFile(data, "save/round.json", nMode, nMode != 0);
    std::unique_ptr<zR_Data> pBack(LoadDataFromFile("save/round.json", nMode));
    if (!pBack)
        __builtin_trap();
    SaveDataToFile(*pBack, "save/round.json", nMode, true);
    std::unique_ptr<zR_Data> pAgain(LoadDataFromFile("save/round.json", nMode));
    if (!pAgain || Json(*pAgain) != Json(*pBack))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzFiles& files = FuzzFiles::Get();
    const std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    if (Base64Decode(Base64Encode(bytes)) != bytes || Md5Hex(bytes).size() != 32)
        __builtin_trap();
    std::string scrambled(bytes);
    ScrambleSaveData(scrambled.data(), scrambled.size(), zR_ScrambleDirection::Apply);
    ScrambleSaveData(scrambled.data(), scrambled.size(), zR_ScrambleDirection::Remove);
    if (scrambled != bytes)
        __builtin_trap();

    files.Put("assets/d.json", pData, nSize);
    std::unique_ptr<zR_Data> pFirst;
    for (int nMode = 0; nMode < 4; ++nMode) {
        std::unique_ptr<zR_Data> pTree(LoadDataFromFile("assets/d.json", nMode));
        if (pTree && !pFirst)
            pFirst = std::move(pTree);
    }
    // Saves are synced to the disk: one tree an input is enough.
    if (pFirst) {
        for (int nMode = 0; nMode < 4; ++nMode)
            RoundTrip(*pFirst, nMode);
    }
    return 0;
}
