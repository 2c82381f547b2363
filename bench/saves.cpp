// Saving and loading a profile whose "za_global" holds 10,000 entries (the
// script global converted, JSON written, the checksummed file replaced; and
// back), beside RapidJSON writing and parsing the same JSON text in memory,
// and reading a profile list whose one name is 10 MB long.
// Prints one figure per line.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/data/data_tree.h"
#include "core/engine/config_seam.h"
#include "core/engine/zerova.h"
#include "core/files/codec.h"
#include "core/files/file_manager.h"
#include "core/formats/json_reader.h"
#include "core/formats/json_writer.h"
#include "core/messages/mediator.h"
#include "game/state/profiles.h"
#include "script/script_hub.h"

namespace {

// Answers two settings with fixed names and gives the caller's default for the rest, so no
// configuration file is needed.
class NamesConfig : public zR_ConfigSeam {
public:
    std::string GetString(const char* szPath, const char* szDefault) const override
    {
        const std::string path = szPath;
        if (path == "Zerova.publisherName")
            return "Bench";
        if (path == "Zerova.gameName")
            return "Saves";
        return szDefault;
    }
    bool GetStringArray(const char*, std::vector<std::string>&) const override { return false; }
};

// An engine whose loop and render hooks do nothing, so that it can be constructed with its seams
// and no window is opened.
class NamingEngine : public Zerova {
public:
    explicit NamingEngine(const zR_EngineSeams& seams) : Zerova(seams) {}
    void RunMainLoop() override {}
    void CreateRender() override {}
    void OnReleaseRender() override {}
};

// Milliseconds per run, over at least half a second.
double Measure(const std::function<void()>& work)
{
    using Clock = std::chrono::steady_clock;
    // One run outside the clock takes the first-time costs. The loop then counts at least one run,
    // however slow: work of 200 ms stops after three runs at 0.6 s and yields 200.
    work();
    int runs = 0;
    const Clock::time_point start = Clock::now();
    double seconds = 0.0;
    do {
        work();
        ++runs;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } while (seconds < 0.5);
    return seconds * 1000.0 / runs;
}

} // namespace

int main()
{
    namespace fs = std::filesystem;
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zerova_bench_saves_XXXXXX";
    const fs::path root = mkdtemp(pattern);
    // Set before the engine and the file manager are built, so a lookup of the data folder during
    // their setup already finds the temporary one.
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    {
        NamesConfig names;
        zR_EngineSeams seams;
        // The seams hold a plain pointer, so names is declared before the engine and outlives it.
        seams.pConfig = &names;
        NamingEngine engine(seams);
        zR_FileManager files;
        files.Init();
        zR_Mediator bus;
        zR_ScriptHub hub;

        zA_Profiles profiles;
        profiles.AddProfile("Bench");
        profiles.SelectByName("Bench");
        profiles.LoadCurrentProfile();
        // Entry 10, for example, becomes room_10 with visited true, items 3, note 'entry 10' and x
        // 5.0: a boolean, numbers and a string in a nested table.
        const zR_DataScriptFunction fill = hub.CompileFunction(
            "za_global = {} for i = 1, 10000 do za_global['room_' .. i] = {visited = i % 2 == 0, items = i % 7, "
            "note = 'entry ' .. i, x = i * 0.5} end");
        // The table is filled after the profile is loaded, because a load sets za_global itself.
        // The first save below then writes the full table.
        hub.CallFunction(fill, nullptr);

        // Saving is measured before loading, so that the load reads back a file holding the 10,000
        // entries.
        const double saveMs = Measure([&] { profiles.SaveCurrentProfile(); });
        const double loadMs = Measure([&] { profiles.LoadCurrentProfile(); });

        // The same work without the file: most of a save's time is the disk
        // making the new file durable before it replaces the old one.
        lua_State* L = hub.GetLuaState();
        const double convertMs = Measure([&] {
            std::unique_ptr<zR_Data> pGlobal(zR_ScriptHub::GetGlobal("za_global", L));
            zR_DataTable save;
            // The tree from GetGlobal is owned here until release() passes it to the table. The
            // nesting, profile then game_data, is the one the parse below looks up.
            save.AddTable("profile")->Set("game_data", pGlobal.release());
            std::string json;
            ToJsonText(save, json, true);
        });

        // The same JSON text, without the header, for RapidJSON.
        std::vector<std::uint8_t> bytes;
        files.ReadFile("save/p_000000.json", bytes, 2);
        // The bytes are copied into a string because RapidJSON's Parse is given a null-terminated
        // text, while the engine's parser takes a begin and an end pointer.
        const std::string text(bytes.begin(), bytes.end());
        rapidjson::Document document;
        const double parseMs = Measure([&] {
            zR_JsonParser parser(text.data(), text.data() + text.size());
            std::unique_ptr<zR_Data> pData(parser.ReadValue());
            // Both keys are taken to be present, which holds because the text is a saved profile.
            // Freeing the parsed tree at the end of the lambda counts towards the time.
            zR_ScriptHub::SetGlobal(pData->AtKey("profile")->AtKey("game_data"), "za_global", L);
        });
        // This must come before the write measurement: the document left by the last parse is what
        // the writer then walks.
        const double rapidReadMs = Measure([&] { document.Parse(text.c_str()); });
        const double rapidWriteMs = Measure([&] {
            // A new buffer for each run, so the cost of growing it is part of the write figure, as
            // it is for the string in the engine's conversion.
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            document.Accept(writer);
        });

        // A list whose name grew to 10 MB: read once, as at a start.
        {
            // The name is stored as Base64, which turns three bytes into four characters, so the
            // 10 MB name takes up about 14 million characters of the list.
            const std::string list = "{\"current\":0,\"profiles\":[{\"id\":\"p_000000\",\"name\":\"" +
                                     Base64Encode(std::string(10 * 1024 * 1024, 'n')) + "\"}]}";
            std::vector<std::uint8_t> listBytes(list.begin(), list.end());
            files.WriteFile("save/profile_list.json", listBytes, 0, false);
            // The constructor does the reading, so the clock brackets nothing but the construction
            // of longName. The list is written before the clock starts.
            const auto start = std::chrono::steady_clock::now();
            const zA_Profiles longName;
            const double listMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            std::printf("profile list with a 10 MB name read (cut to %zu bytes, the list copied aside): %.1f ms\n",
                        longName.GetCurrentProfileName().size(), listMs);
        }
        std::printf("profile save text: %zu bytes\n", text.size());
        std::printf("save profile (script global to file): %.2f ms\n", saveMs);
        std::printf("load profile (file to script global): %.2f ms\n", loadMs);
        std::printf("save without the file (script global to JSON text): %.2f ms\n", convertMs);
        std::printf("load without the file (JSON text to script global): %.2f ms\n", parseMs);
        std::printf("rapidjson write same text in memory: %.2f ms\n", rapidWriteMs);
        std::printf("rapidjson parse same text in memory: %.2f ms\n", rapidReadMs);
        // Both ratios share a divisor, so the gap between them is the share of the file: 30 ms and
        // 12 ms against 3 ms print as 10.0x and 4.0x.
        std::printf("save / rapidjson write: %.1fx (without the file: %.1fx)\n", saveMs / rapidWriteMs,
                    convertMs / rapidWriteMs);
        std::printf("load / rapidjson parse: %.1fx (without the file: %.1fx)\n", loadMs / rapidReadMs,
                    parseMs / rapidReadMs);
    }
    // The folder is removed after the block above has closed, when the engine, the file manager
    // and the profiles are gone.
    fs::remove_all(root);
    return 0;
}
