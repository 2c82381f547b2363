// script_reference: writes the reference of every native script function as
// Markdown, at build time, from the registration tables themselves.
//
//   script_reference OUTPUT.md SOURCE.cpp [SOURCE.cpp ...]
//
// The names and aliases come from a script hub that has run every group's
// registration (what a game's scripts see), walked table by table; an alias
// is the same function value under another name. The arguments come from the
// sources of the handlers the tables name: the positions each handler reads
// through the argument helpers (Int, Float, String, ...). A registered name
// that no table in the sources lists stops the build, and so does a listed
// name that is not registered, so the page can not drift from the code.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <lua.hpp>

#include "anim/script_api/anim_script_api.h"
#include "game/script/game_script_api.h"
#include "script/api/engine_script_api.h"
#include "script/script_hub.h"

namespace {

// One table row as the sources write it.
struct SourceRow {
    std::vector<std::string> vNames;
    std::string sHandler;
    std::string sFile;
};

std::string ReadText(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SplitNames(const std::string& sNames)
{
    std::vector<std::string> vNames;
    std::string sName;
    for (char c : sNames + ";") {
        if (c == ';' || c == ' ') {
            if (!sName.empty())
                vNames.push_back(sName);
            sName.clear();
        } else {
            sName += c;
        }
    }
    return vNames;
}

// The source's last three path components ("game/script/level_script_api.cpp").
std::string ShortFile(const std::string& sPath)
{
    size_t nAt = sPath.size();
    for (int i = 0; i < 3 && nAt != std::string::npos && nAt > 0; ++i)
        nAt = sPath.rfind('/', nAt - 1);
    return nAt == std::string::npos ? sPath : sPath.substr(nAt + 1);
}

// The body of the first definition of a function of that name taking the
// handler's arguments, braces matched; empty when there is none.
std::string HandlerBody(const std::string& sText, const std::string& sHandler)
{
    const std::regex definition("\\b" + sHandler + "\\s*\\(\\s*zR_DataArray\\s*&");
    std::smatch match;
    if (!std::regex_search(sText, match, definition))
        return std::string();
    size_t nOpen = sText.find('{', static_cast<size_t>(match.position(0)));
    if (nOpen == std::string::npos)
        return std::string();
    int nDepth = 0;
    for (size_t i = nOpen; i < sText.size(); ++i) {
        if (sText[i] == '{')
            ++nDepth;
        else if (sText[i] == '}' && --nDepth == 0)
            return sText.substr(nOpen, i - nOpen + 1);
    }
    return std::string();
}

// "1: string, 2: number" from the helper calls in the body; what a handler
// reads by other means (a table's fields, a count) is not listed.
std::string Arguments(const std::string& sBody)
{
    static const std::map<std::string, std::string> kKinds = {
        {"Int", "integer"},   {"Float", "number"},        {"Bool", "boolean"}, {"String", "string"},
        {"Table", "table"},   {"Array", "list"},          {"Object", "object name"},
        {"Function", "function or script text"},          {"IsIntOrFloat", "number"},
        {"At", "value"},      {"Has", "value"},
    };
    std::map<int, std::set<std::string>> mArgs;
    const std::regex call("\\b(Int|Float|Bool|String|Table|Array|Object|Function|IsIntOrFloat|At|Has)\\(\\s*args\\s*,"
                          "\\s*(\\d+)");
    for (auto it = std::sregex_iterator(sBody.begin(), sBody.end(), call); it != std::sregex_iterator(); ++it)
        mArgs[std::stoi((*it)[2].str())].insert(kKinds.at((*it)[1].str()));
    if (sBody.find("ObjectOfKind") != std::string::npos)
        mArgs[0].insert("object name");
    std::string sOut;
    for (const auto& [nIndex, kinds] : mArgs) {
        std::string sKinds;
        // A typed read names the argument better than a bare presence test.
        for (const std::string& sKind : kinds) {
            if (kinds.size() > 1 && sKind == "value")
                continue;
            sKinds += (sKinds.empty() ? "" : " or ") + sKind;
        }
        sOut += (sOut.empty() ? "" : ", ") + std::to_string(nIndex + 1) + ": " + sKinds;
    }
    return sOut;
}

// Every native function reachable from the globals, by its full name, and
// the identity of its function value (aliases share one).
void Walk(lua_State* L, const std::string& sPrefix, int nDepth, std::map<std::string, const void*>& mFound,
          std::set<const void*>& seen, lua_CFunction native)
{
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string sName = sPrefix + lua_tostring(L, -2);
            if (lua_tocfunction(L, -1) == native) {
                mFound[sName] = lua_topointer(L, -1);
            } else if (lua_istable(L, -1) && nDepth < 4 && seen.insert(lua_topointer(L, -1)).second) {
                Walk(L, sName + ".", nDepth + 1, mFound, seen, native);
            }
        }
        lua_pop(L, 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: script_reference OUTPUT.md SOURCE.cpp [SOURCE.cpp ...]\n");
        return 2;
    }
    std::vector<SourceRow> vRows;
    std::map<std::string, std::string> mTexts;
    // A row may name a shortcut after its handler.
    const std::regex row("\\{\\s*\"([A-Za-z0-9_.; ]+)\"\\s*,\\s*&?([A-Za-z_][A-Za-z0-9_:]*)"
                         "(?:\\s*,\\s*&?[A-Za-z_][A-Za-z0-9_:]*)?\\s*\\}");
    for (int i = 2; i < argc; ++i) {
        const std::string sText = ReadText(argv[i]);
        mTexts[argv[i]] = sText;
        if (sText.find("zR_ScriptFunctionRow") == std::string::npos)
            continue;
        for (auto it = std::sregex_iterator(sText.begin(), sText.end(), row); it != std::sregex_iterator(); ++it)
            vRows.push_back({SplitNames((*it)[1].str()), (*it)[2].str(), argv[i]});
    }

    zR_ScriptHub hub;
    RegisterEngineScriptFunctions(hub);
    RegisterAnimScriptFunctions(hub);
    RegisterGameScriptFunctions(hub);
    lua_State* L = hub.GetLuaState();
    // The native entry point, from a function every build registers.
    lua_getglobal(L, "DbgTrace");
    const lua_CFunction native = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (!native) {
        std::fprintf(stderr, "script_reference: DbgTrace is not registered\n");
        return 1;
    }
    std::map<std::string, const void*> mFound;
    std::set<const void*> seen;
    lua_pushglobaltable(L);
    seen.insert(lua_topointer(L, -1));
    Walk(L, "", 0, mFound, seen, native);
    lua_pop(L, 1);

    // Both sides must agree name for name.
    std::set<std::string> listed;
    int nErrors = 0;
    for (const SourceRow& source : vRows) {
        for (const std::string& sName : source.vNames) {
            listed.insert(sName);
            if (!mFound.count(sName)) {
                std::fprintf(stderr, "script_reference: %s (%s) is in a table but not registered\n", sName.c_str(),
                             ShortFile(source.sFile).c_str());
                ++nErrors;
            }
        }
    }
    for (const auto& [sName, pValue] : mFound) {
        if (!listed.count(sName)) {
            std::fprintf(stderr, "script_reference: %s is registered but no table in the sources lists it\n",
                         sName.c_str());
            ++nErrors;
        }
    }
    if (nErrors != 0)
        return 1;

    // One entry per row, grouped by the dotted name's table.
    std::map<std::string, std::vector<const SourceRow*>> mGroups;
    for (const SourceRow& source : vRows) {
        const std::string& sFirst = source.vNames.front();
        const size_t nDot = sFirst.rfind('.');
        mGroups[nDot == std::string::npos ? std::string("(global)") : sFirst.substr(0, nDot)].push_back(&source);
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "# Script functions\n\n"
        << "Generated at build time from the registration tables (" << vRows.size() << " functions, "
        << mFound.size() << " names). Each row: the name, the other names of the same function, and the "
        << "arguments by position as the handler reads them (a missing or nil argument reads as its default). "
        << "Arguments a handler reads in other ways (a table's fields, a variable count) are not listed; the "
        << "source file says more.\n";
    for (auto& [sGroup, vGroup] : mGroups) {
        std::sort(vGroup.begin(), vGroup.end(),
                  [](const SourceRow* a, const SourceRow* b) { return a->vNames.front() < b->vNames.front(); });
        out << "\n## " << sGroup << "\n\n| name | also | arguments | source |\n|---|---|---|---|\n";
        for (const SourceRow* pRow : vGroup) {
            std::string sAlso;
            for (size_t i = 1; i < pRow->vNames.size(); ++i)
                sAlso += (sAlso.empty() ? "" : ", ") + ("`" + pRow->vNames[i] + "`");
            std::string sArgs = Arguments(HandlerBody(mTexts[pRow->sFile], pRow->sHandler));
            out << "| `" << pRow->vNames.front() << "` | " << sAlso << " | " << (sArgs.empty() ? "-" : sArgs)
                << " | " << ShortFile(pRow->sFile) << " |\n";
        }
    }
    if (!out) {
        std::fprintf(stderr, "script_reference: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
