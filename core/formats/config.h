// The configuration tree read at start-up from "assets/config.json". Inside
// tables a string "@a.b" stands for a copy of the value at that path, and
// "{@a.b}" inside a longer string for that value's text; references inside
// arrays stay as written.
//
// The top-level table "environment" lists the process environment variables
// the game may see, each with its default value: a variable that is set
// replaces the default with its text. No other variable reaches the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class zR_DataTable;

// The JSON file name + ".json" read in file mode 0; a new empty table when it
// is missing, broken or not an object at the top level. *pUnparsable, when
// given, tells whether the file is there but does not parse.
std::shared_ptr<zR_DataTable> LoadJsonTable(const std::string& sName, bool* pUnparsable = nullptr);

class zR_Config {
public:
    // Keeps the root, resolves its references and becomes the configuration
    // of the process until it is destroyed.
    explicit zR_Config(std::shared_ptr<zR_DataTable> pRoot);
    virtual ~zR_Config();
    zR_Config(const zR_Config&) = delete;
    zR_Config& operator=(const zR_Config&) = delete;

    // Null outside the configuration's lifetime.
    static zR_Config* GetInstance();

    // The configuration of the file name + ".json" (LoadJsonTable). It is
    // read before the engine starts its log file: the lines the reading and
    // the references log are kept (GetLoadLines).
    static std::unique_ptr<zR_Config> Read(const std::string& sName);
    const std::vector<std::string>& GetLoadLines() const { return m_vLoadLines; }

    const std::shared_ptr<zR_DataTable>& GetRoot() const { return m_pRoot; }

    // The text at the dotted path (numbers and bools as text), else the default.
    std::string GetString(const std::string& sKey, const std::string& sDefault = std::string()) const;
    // A Data_Int, or a Data_Float truncated toward zero; else the default.
    int32_t GetInt(const std::string& sKey, int32_t nDefault) const;
    // A Data_Float or a Data_Int; else the default.
    float GetFloat(const std::string& sKey, float fDefault) const;
    // Only a Data_Bool counts: an int 0 or 1 gives the default.
    bool GetBool(const std::string& sKey, bool bDefault) const;
    // Logs and throws zR_Exception when there is no text at the path and the
    // value there is not a string; an empty string is returned as it is. The
    // message names the file when it was there but did not parse, and says
    // so when the value, or one on its path, is there with another kind.
    std::string GetRequiredString(const std::string& sKey) const;

    static constexpr const char* kEnvironmentKey = "environment";

    // Replaces the defaults of the root's "environment" table with the
    // variables that are set (before references resolve, so "@environment.X"
    // sees them).
    static void TakeEnvironment(zR_DataTable& root);

    // Resolves the references of the table and of every table inside it,
    // depth first, against the configuration's root.
    static void ResolveReferences(zR_DataTable& table, const zR_DataTable& root);

private:
    std::shared_ptr<zR_DataTable> m_pRoot;
    std::vector<std::string> m_vLoadLines;
    // The file that should have held the configuration, when it did not parse.
    std::string m_sUnparsedFile;
    // The file the configuration was read from (Read), empty for a tree handed in.
    std::string m_sFile;
};
