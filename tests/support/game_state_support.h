// The game state's world for tests: a sandboxed install and save folder with
// an engine naming it, the file manager, the bus, the script host and a
// configuration made from JSON text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/files/file_manager.h"
#include "core/formats/config.h"
#include "core/formats/json_reader.h"
#include "core/formats/json_writer.h"
#include "core/messages/mediator.h"
#include "game/state/profiles.h"
#include "game/state/settings.h"
#include "script/script_hub.h"
#include "support/file_support.h"

namespace game_state_test {

inline std::shared_ptr<zR_DataTable> JsonTable(const std::string& json)
{
    zR_JsonParser parser(json.data(), json.data() + json.size());
    zR_Data* pData = parser.ReadValue();
    if (pData && pData->AsTable())
        return std::shared_ptr<zR_DataTable>(static_cast<zR_DataTable*>(pData));
    delete pData;
    ADD_FAILURE() << "not a JSON table: " << json;
    return std::make_shared<zR_DataTable>();
}

class GameStateWorld {
public:
    explicit GameStateWorld(const std::string& configJson = "{}")
    {
        m_files.Init();
        UseConfig(configJson);
    }

    void UseConfig(const std::string& configJson)
    {
        m_pConfig.reset();
        m_pConfig = std::make_unique<zR_Config>(JsonTable(configJson));
    }

    file_test::Sandbox& Sandbox() { return m_sandbox; }
    file_test::fs::path SaveFile(const std::string& name) const { return m_sandbox.SaveFolder() / name; }
    std::string ReadSave(const std::string& name) const { return file_test::ReadHostFile(SaveFile(name)); }
    lua_State* L() const { return m_pHub->GetLuaState(); }
    zR_ScriptHub& Hub() { return *m_pHub; }

    // Runs Lua text in the host; false when it fails.
    bool Run(const std::string& code)
    {
        const zR_DataScriptFunction function = m_pHub->CompileFunction(code);
        return !function.IsEmpty() && m_pHub->CallFunction(function, nullptr);
    }
    // A new player made current and loaded, then the game the Lua text sets
    // saved for them; false when the text or the save failed.
    bool SaveNewPlayersGame(zA_Profiles& profiles, const std::string& name, const std::string& game)
    {
        profiles.AddProfile(name);
        profiles.SelectByName(name);
        profiles.LoadCurrentProfile();
        return Run(game) && profiles.SaveCurrentProfile();
    }
    // "za_global" as compact JSON.
    std::string Global()
    {
        std::unique_ptr<zR_Data> pValue(zR_ScriptHub::GetGlobal("za_global", L()));
        std::string text;
        ToJsonText(*pValue, text, true);
        return text;
    }

private:
    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    zR_Mediator m_mediator;
    std::unique_ptr<zR_ScriptHub> m_pHub = std::make_unique<zR_ScriptHub>();
    std::unique_ptr<zR_Config> m_pConfig;
};

// Records what the settings hand to the sound hub and the cursor.
class RecordingOutput : public zA_SettingsOutput {
public:
    void SetCategoryVolume(const std::string& sCategory, float fVolume) override
    {
        m_vCalls.push_back(sCategory + "=" + std::to_string(fVolume));
    }
    void SetSystemCursor(bool bSystem) override { m_vCalls.push_back(bSystem ? "cursor=system" : "cursor=game"); }
    std::vector<std::string> m_vCalls;
};

} // namespace game_state_test
