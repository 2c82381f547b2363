// Any bytes as a player's save, loaded as the game loads it: the first byte
// says whether the rest is the file as it is or a payload given a matching
// checksum header. A save that loads saves and loads back to the same game;
// one that does not empties "za_global" and stays in a numbered copy.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/data/data.h"
#include "core/files/file_manager.h"
#include "core/formats/json_writer.h"
#include "core/messages/mediator.h"
#include "game/state/profiles.h"
#include "script/script_hub.h"
#include "tests/fuzz/memory_stream.h"
#include "tests/fuzz/save_support.h"

namespace {

const char kList[] = "{\"current\":0,\"profiles\":[{\"id\":\"p_000000\",\"name\":\"QW5u\"}]}";

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeSeeds()
{
    const auto payload = [](const std::string& text) {
        std::vector<std::uint8_t> vBytes = {1};
        vBytes.insert(vBytes.end(), text.begin(), text.end());
        return vBytes;
    };
    return {
        {"game", payload("{\"profile\":{\"game_data\":{\"progress\":{\"key\":1,\"gem\":1},\"room\":3,"
                         "\"items\":[\"lamp\",\"rope\"],\"x\":0.25,\"name\":\"Zo\xC3\xAB\"}}}")},
        {"no_game_data", payload("{\"profile\":{}}")},
        {"plain", payload("{\"profile\":{\"game_data\":\"text\"}}")},
        {"unchecked", {0, '0', '0', '0', '{', '}'}},
    };
}

struct World {
    World()
    {
        FuzzFiles::Get();
        SetLogSink([](std::string_view) {});
    }
    zR_Mediator mediator;
    zR_ScriptHub hub;
};

std::string Global(zR_ScriptHub& hub)
{
    std::unique_ptr<zR_Data> pValue(zR_ScriptHub::GetGlobal("za_global", hub.GetLuaState()));
    std::string text;
    ToJsonText(*pValue, text, true);
    return text;
}

bool Run(zR_ScriptHub& hub, const std::string& code)
{
    const zR_DataScriptFunction function = hub.CompileFunction(code);
    return !function.IsEmpty() && hub.CallFunction(function, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    SeedEmptyCorpus(*pArgc, *pArgv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static World s_world;
    FuzzBytes bytes(pData, nSize);
    const bool bChecked = (bytes.Byte() & 1) != 0;
    EmptySaveFolder();
    PutSave("profile_list.json", reinterpret_cast<const std::uint8_t*>(kList), sizeof kList - 1);
    if (bChecked) {
        std::vector<std::uint8_t> vBytes(bytes.Rest(), bytes.Rest() + bytes.RestSize());
        if (!vBytes.empty() && !zR_FileManager::GetInstance()->WriteFile("save/p_000000.json", vBytes, 2, false))
            __builtin_trap();
    } else {
        PutSave("p_000000.json", bytes.Rest(), bytes.RestSize());
    }
    const std::string stored = file_test::ReadHostFile(FuzzFiles::Get().Sandbox().SaveFolder() / "p_000000.json");
    const bool bNoSave = !file_test::fs::exists(FuzzFiles::Get().Sandbox().SaveFolder() / "p_000000.json");

    zA_Profiles profiles;
    if (profiles.GetCurrentProfileName() != "Ann" || !Run(s_world.hub, "za_global = 'before'"))
        __builtin_trap();
    if (!profiles.LoadCurrentProfile()) {
        // A player whose save is damaged goes on with an empty game.
        if (Global(s_world.hub) != (bNoSave ? "\"before\"" : "{}"))
            __builtin_trap();
        if (!bNoSave && !BytesAreKept("p_000000.json.bad-1", reinterpret_cast<const std::uint8_t*>(stored.data()),
                                      stored.size()))
            __builtin_trap();
        return 0;
    }
    const std::string loaded = Global(s_world.hub);
    if (!profiles.SaveCurrentProfile() || !Run(s_world.hub, "za_global = nil") || !profiles.LoadCurrentProfile())
        __builtin_trap();
    if (Global(s_world.hub) != loaded)
        __builtin_trap();
    return 0;
}
