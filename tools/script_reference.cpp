// script_reference: writes the reference of every native script function as
// Markdown, at build time, from the registration tables themselves.
//
//   script_reference OUTPUT.md SOURCE.cpp [SOURCE.cpp ...]
//
// The names and aliases come from a script hub that has run every group's
// registration (what a game's scripts see), walked table by table; an alias
// is the same function value under another name. What each function does,
// takes and answers is the doc its row carries (script_function_doc.h). The
// build stops on a registered name that no table in the sources lists, on a
// listed name that is not registered, on a row without a doc or with a doc
// out of form, and where the doc lists fewer arguments than the handler's own
// source reads, or disagrees with it on whether it answers anything: the page
// can not drift from the code. The particle scripts' own functions and
// globals, which run in each particle system's state of their own, follow:
// what such a state has beyond the standard libraries, each with the doc its
// table gives, checked against the natives' sources the same way.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <lua.hpp>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/particle_limits.h"
#include "anim/script_api/anim_script_api.h"
#include "game/script/game_script_api.h"
#include "platform/call_watch.h"
#include "script/api/engine_script_api.h"
#include "script/lua_libraries.h"
#include "script/script_function_doc.h"
#include "script/script_hub.h"

namespace {

// One table row as the sources write it.
struct SourceRow {
    std::vector<std::string> vNames;
    std::string sHandler;
    std::string sFile;
    zR_ScriptFunctionDoc doc;
    // The other names that still give the first name's function: a later
    // registration may have taken one over.
    std::vector<std::string> vAlso;
};

// A registered function: its value's identity (aliases share one) and its
// row's doc.
struct Registered {
    const void* pValue = nullptr;
    const char* szDoc = nullptr;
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

// The rows of every table of a source that the table pattern opens, up to
// szEnd: a row begins with its name list and its handler; what follows (a
// shortcut, the doc) is the compiler's to read.
void ReadTableRows(const std::string& sText, const std::string& sFile, const std::regex& table, const std::regex& row,
                   const char* szEnd, std::vector<SourceRow>& vRows)
{
    for (auto it = std::sregex_iterator(sText.begin(), sText.end(), table); it != std::sregex_iterator(); ++it) {
        const size_t nBegin = static_cast<size_t>(it->position(0) + it->length(0));
        const size_t nEnd = sText.find(szEnd, nBegin);
        const std::string sTable = sText.substr(nBegin, nEnd == std::string::npos ? std::string::npos : nEnd - nBegin);
        for (auto r = std::sregex_iterator(sTable.begin(), sTable.end(), row); r != std::sregex_iterator(); ++r)
            vRows.push_back({SplitNames((*r)[1].str()), (*r)[2].str(), sFile, {}, {}});
    }
}

// The registration tables of a source.
void ReadRows(const std::string& sText, const std::string& sFile, std::vector<SourceRow>& vRows)
{
    ReadTableRows(sText, sFile, std::regex("zR_ScriptFunctionRow\\s+\\w+\\s*\\[\\s*\\]\\s*=\\s*\\{"),
                  std::regex("\\{\\s*\"([A-Za-z0-9_.; ]+)\"\\s*,\\s*&?([A-Za-z_][A-Za-z0-9_:]*)"), "\n};", vRows);
}

// The body of the function whose opening brace is at nOpen, braces matched.
std::string BodyAt(const std::string& sText, size_t nOpen)
{
    size_t nClose = nOpen;
    for (int nDepth = 0; nClose < sText.size(); ++nClose) {
        if (sText[nClose] == '{')
            ++nDepth;
        else if (sText[nClose] == '}' && --nDepth == 0)
            break;
    }
    return sText.substr(nOpen, nClose - nOpen + 1);
}

// What a handler's own source shows: the highest argument position it reads
// through the argument helpers (-1 for none) and whether it names its
// results. What it reads through helpers of its own is not seen.
struct HandlerReads {
    bool bFound = false;
    int nLastArgument = -1;
    bool bAnswers = false;
};

HandlerReads ReadsOf(const std::string& sText, const std::string& sHandler)
{
    HandlerReads reads;
    const std::regex definition("\\b" + sHandler +
                                "\\s*\\(\\s*zR_DataArray\\s*&\\s*\\w*\\s*,\\s*void\\s*\\*\\s*\\w*\\s*,\\s*"
                                "(?:zR_DataArray|zR_ScriptResultWriter)\\s*&\\s*(\\w*)\\s*\\)\\s*\\{");
    std::smatch match;
    if (!std::regex_search(sText, match, definition))
        return reads;
    reads.bFound = true;
    reads.bAnswers = match[1].length() > 0;
    const std::string sBody = BodyAt(sText, static_cast<size_t>(match.position(0) + match.length(0)) - 1);
    const std::regex call("\\b(?:Int|Float|Bool|String|Table|Array|Object|Function|IsIntOrFloat|At|Has)\\(\\s*args\\s*,"
                          "\\s*(\\d+)");
    for (auto it = std::sregex_iterator(sBody.begin(), sBody.end(), call); it != std::sregex_iterator(); ++it)
        reads.nLastArgument = std::max(reads.nLastArgument, std::stoi((*it)[1].str()));
    if (sBody.find("ObjectOfKind") != std::string::npos)
        reads.nLastArgument = std::max(reads.nLastArgument, 0);
    return reads;
}

// Where the doc and the handler's source disagree; empty when they do not.
std::string CompareWithHandler(const zR_ScriptFunctionDoc& doc, const HandlerReads& reads, const std::string& sHandler)
{
    if (!reads.bFound)
        return std::string();
    const int nListed = static_cast<int>(doc.vArguments.size());
    const bool bOpen = nListed > 0 && doc.vArguments.back().sName == "...";
    if (!bOpen && reads.nLastArgument >= nListed)
        return "its handler " + sHandler + " reads argument " + std::to_string(reads.nLastArgument + 1) +
               ", which its doc does not list";
    if (!reads.bAnswers && !doc.vResults.empty())
        return "its doc gives results, but its handler " + sHandler + " answers nothing";
    if (reads.bAnswers && doc.vResults.empty())
        return "its doc says it answers nothing, but its handler " + sHandler + " gives results";
    return std::string();
}

// Every native function reachable from the globals, by its full name.
void Walk(lua_State* L, const std::string& sPrefix, int nDepth, std::map<std::string, Registered>& mFound,
          std::set<const void*>& seen, lua_CFunction native)
{
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string sName = sPrefix + lua_tostring(L, -2);
            if (lua_tocfunction(L, -1) == native) {
                mFound[sName] = {lua_topointer(L, -1), zR_ScriptHub::GetFunctionDoc(L, -1)};
            } else if (lua_istable(L, -1) && nDepth < 4 && seen.insert(lua_topointer(L, -1)).second) {
                Walk(L, sName + ".", nDepth + 1, mFound, seen, native);
            }
        }
        lua_pop(L, 1);
    }
}

std::string Call(const SourceRow& row)
{
    std::string sArgs;
    for (const zR_ScriptFunctionDoc::Item& argument : row.doc.vArguments)
        sArgs += (sArgs.empty() ? "" : ", ") + argument.sName;
    return row.vNames.front() + "(" + sArgs + ")";
}

void WriteEntry(std::ostream& out, const SourceRow& row)
{
    out << "\n### `" << row.vNames.front() << "`\n\n";
    if (!row.vAlso.empty()) {
        out << "Also";
        for (size_t i = 0; i < row.vAlso.size(); ++i)
            out << (i == 0 ? " `" : ", `") << row.vAlso[i] << "`";
        out << ". ";
    }
    out << row.doc.sSummary << "\n\n    " << Call(row) << "\n\n";
    for (const zR_ScriptFunctionDoc::Item& argument : row.doc.vArguments)
        out << "- `" << argument.sName << "` (" << argument.sType << "): " << argument.sMeaning << "\n";
    if (!row.doc.vArguments.empty())
        out << "\n";
    if (row.doc.vResults.empty()) {
        out << "Answers nothing.";
    } else if (row.doc.vResults.size() == 1) {
        out << "Answers " << row.doc.vResults.front().sType << ": " << row.doc.vResults.front().sMeaning << ".";
    } else {
        out << "Answers, in order:\n";
        for (const zR_ScriptFunctionDoc::Item& result : row.doc.vResults)
            out << "\n- " << result.sType << ": " << result.sMeaning;
    }
    out << "\n\nSource: " << ShortFile(row.sFile) << "\n";
}

// The rows of the particle natives' table: a name and its native.
void ReadParticleRows(const std::string& sText, const std::string& sFile, std::vector<SourceRow>& vRows)
{
    ReadTableRows(sText, sFile, std::regex("SScriptFunction>\\s+\\w+\\s*=\\s*\\{"),
                  std::regex("\\{\\s*\"(\\w+)\"\\s*,\\s*&(?:\\w+::)?(\\w+)"), "\n    };", vRows);
}

// What a particle native's source shows: the highest stack index it reads
// its arguments from and whether it returns values.
HandlerReads ParticleReadsOf(const std::string& sText, const std::string& sHandler)
{
    HandlerReads reads;
    const std::regex definition("\\bint\\s+\\w+::" + sHandler + "\\s*\\(\\s*lua_State\\s*\\*\\s*L\\s*\\)\\s*\\{");
    std::smatch match;
    if (!std::regex_search(sText, match, definition))
        return reads;
    reads.bFound = true;
    const std::string sBody = BodyAt(sText, static_cast<size_t>(match.position(0) + match.length(0)) - 1);
    const std::regex read(
        "\\b(?:NumberArg|IndexArg|lua_type|lua_istable|lua_tostring|lua_rawgeti)\\(\\s*L\\s*,\\s*(\\d+)");
    for (auto it = std::sregex_iterator(sBody.begin(), sBody.end(), read); it != std::sregex_iterator(); ++it)
        reads.nLastArgument = std::max(reads.nLastArgument, std::stoi((*it)[1].str()) - 1);
    reads.bAnswers = std::regex_search(sBody, std::regex("\\breturn\\s+[1-9]\\d*\\s*;"));
    return reads;
}

// What the particle state has beyond the standard libraries, kept so that
// the page can list it.
struct ParticleScripts {
    std::vector<SourceRow> vRows;
    std::vector<const zR_PartSysImpl_Complex::SScriptGlobal*> vGlobals;
};

std::set<std::string> GlobalNames(lua_State* L)
{
    std::set<std::string> names;
    lua_pushglobaltable(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING)
            names.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return names;
}

// Checks the particle state's own names against its tables and the
// natives' sources; the number of problems, each on stderr.
int CheckParticleScripts(const std::map<std::string, std::string>& mTexts, ParticleScripts& scripts)
{
    int nErrors = 0;
    auto fail = [&nErrors](const std::string& sLine) {
        std::fprintf(stderr, "script_reference: %s\n", sLine.c_str());
        ++nErrors;
    };
    std::vector<SourceRow> vSourceRows;
    for (const auto& [sPath, sText] : mTexts)
        ReadParticleRows(sText, sPath, vSourceRows);

    // A player's state after a frame: the frame's globals are set by then.
    zR_PartSysImpl_Complex player;
    player.Update(zR_FrameTime(1.0f / 60.0f, 1.0f / 60.0f, 0.0f));
    lua_State* L = player.GetLuaState();
    lua_State* pBare = luaL_newstate();
    OpenLuaLibraries(pBare);
    const std::set<std::string> bare = GlobalNames(pBare);
    lua_close(pBare);
    if (!L) {
        fail("no particle state could be made");
        return nErrors;
    }

    std::map<std::string, const zR_PartSysImpl_Complex::SScriptFunction*> mFunctions;
    for (const auto& function : zR_PartSysImpl_Complex::GetScriptFunctions())
        mFunctions[function.szName] = &function;
    std::map<std::string, const zR_PartSysImpl_Complex::SScriptGlobal*> mGlobals;
    for (const auto& global : zR_PartSysImpl_Complex::GetScriptGlobals())
        mGlobals[global.szName] = &global;
    std::set<std::string> own;
    for (const std::string& sName : GlobalNames(L)) {
        if (bare.count(sName))
            continue;
        own.insert(sName);
        lua_getglobal(L, sName.c_str());
        const lua_CFunction pfnNative = lua_tocfunction(L, -1);
        const bool bFunction = lua_isfunction(L, -1);
        lua_pop(L, 1);
        if (bFunction) {
            const auto it = mFunctions.find(sName);
            if (it == mFunctions.end() || it->second->pfnNative != pfnNative)
                fail(sName + " is a function of particle scripts that no table with docs lists");
        } else if (!mGlobals.count(sName)) {
            fail(sName + " is a global of particle scripts that no table with docs lists");
        }
    }
    for (const auto& global : zR_PartSysImpl_Complex::GetScriptGlobals()) {
        const std::string sName = global.szName;
        const auto* pGlobal = &global;
        if (!own.count(sName))
            fail(sName + " is documented as a global of particle scripts but not set");
        zR_ScriptFunctionDoc doc;
        const std::string sDoc = std::string("A global.|-> ") + pGlobal->szType + ", " + pGlobal->szDoc;
        if (const std::string sProblem = ParseScriptFunctionDoc(sDoc.c_str(), doc); !sProblem.empty())
            fail(sName + " (a global of particle scripts): " + sProblem);
        scripts.vGlobals.push_back(pGlobal);
    }

    std::set<std::string> listed;
    for (SourceRow& row : vSourceRows) {
        const std::string& sName = row.vNames.front();
        const std::string sFile = ShortFile(row.sFile);
        listed.insert(sName);
        const auto it = mFunctions.find(sName);
        if (it == mFunctions.end() || !own.count(sName)) {
            fail(sName + " (" + sFile + ") is in a table but not registered");
            continue;
        }
        std::string sProblem = ParseScriptFunctionDoc(it->second->szDoc, row.doc);
        if (sProblem.empty()) {
            const auto text = mTexts.find(row.sFile);
            sProblem = CompareWithHandler(row.doc, ParticleReadsOf(text->second, row.sHandler), row.sHandler);
        }
        if (!sProblem.empty())
            fail(sName + " (" + sFile + "): " + sProblem);
        scripts.vRows.push_back(row);
    }
    for (const auto& [sName, pFunction] : mFunctions) {
        if (own.count(sName) && !listed.count(sName))
            fail(sName + " is registered in particle scripts but no table in the sources lists it");
    }
    std::sort(scripts.vRows.begin(), scripts.vRows.end(),
              [](const SourceRow& a, const SourceRow& b) { return a.vNames.front() < b.vNames.front(); });
    return nErrors;
}

void WriteParticleScripts(std::ostream& out, const ParticleScripts& scripts)
{
    out << "\n## Particle scripts\n\n"
        << "A particle system whose file has no \"type\", or \"complex\", is driven by scripts in its XML file. They "
        << "run in the system's own Lua state, which has the standard libraries and the functions and globals "
        << "below, not the ones above. There setmetatable and debug.setmetatable refuse a metatable with __gc, "
        << "there is no debug.sethook, a call from the engine that runs longer than "
        << std::chrono::duration_cast<std::chrono::milliseconds>(zR_CallWatch::kDefaultDelay).count()
        << " ms may run " << zR_ParticleLimits::kMaxScriptInstructions << " instructions from then on, string.find, "
        << "match, gmatch and gsub count the most their pattern could take on their text as instructions, and the "
        << "system's scripts may hold " << (zR_ParticleLimits::kMaxScriptBytes >> 20) << " MB. Past a limit the "
        << "system stops with an \"Error:\" line; a script that fails says so once, and the system runs on.\n\n"
        << "### Elements\n\n";
    for (const auto& element : zR_PartSysImpl_Complex::GetScriptElements())
        out << "- `" << element.sPath << "`: " << element.szDoc << ".\n";
    out << "\n### Globals\n\n";
    for (const auto* pGlobal : scripts.vGlobals)
        out << "- `" << pGlobal->szName << "` (" << pGlobal->szType << "): " << pGlobal->szDoc << ".\n";
    out << "\n### Functions\n\n"
        << "The current particle is the one whose bornpart or processpart script runs; functions that act on it "
        << "do nothing (GetProperty answers 0) in other scripts.\n";
    for (const SourceRow& row : scripts.vRows)
        WriteEntry(out, row);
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
    for (int i = 2; i < argc; ++i) {
        mTexts[argv[i]] = ReadText(argv[i]);
        ReadRows(mTexts[argv[i]], argv[i], vRows);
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
    std::map<std::string, Registered> mFound;
    std::set<const void*> seen;
    lua_pushglobaltable(L);
    seen.insert(lua_topointer(L, -1));
    Walk(L, "", 0, mFound, seen, native);
    lua_pop(L, 1);

    // Both sides must agree name for name, and every row must say what its
    // function does, takes and answers.
    std::set<std::string> listed;
    int nErrors = 0;
    for (SourceRow& source : vRows) {
        const std::string sFile = ShortFile(source.sFile);
        bool bRegistered = true;
        for (const std::string& sName : source.vNames) {
            listed.insert(sName);
            if (!mFound.count(sName)) {
                std::fprintf(stderr, "script_reference: %s (%s) is in a table but not registered\n", sName.c_str(),
                             sFile.c_str());
                ++nErrors;
                bRegistered = false;
            }
        }
        if (!bRegistered)
            continue;
        const std::string& sFirst = source.vNames.front();
        for (size_t i = 1; i < source.vNames.size(); ++i) {
            if (mFound[source.vNames[i]].pValue == mFound[sFirst].pValue)
                source.vAlso.push_back(source.vNames[i]);
        }
        std::string sProblem = ParseScriptFunctionDoc(mFound[sFirst].szDoc, source.doc);
        if (sProblem.empty())
            sProblem = CompareWithHandler(source.doc, ReadsOf(mTexts[source.sFile], source.sHandler), source.sHandler);
        if (!sProblem.empty()) {
            std::fprintf(stderr, "script_reference: %s (%s): %s\n", sFirst.c_str(), sFile.c_str(), sProblem.c_str());
            ++nErrors;
        }
    }
    for (const auto& [sName, registered] : mFound) {
        if (!listed.count(sName)) {
            std::fprintf(stderr, "script_reference: %s is registered but no table in the sources lists it\n",
                         sName.c_str());
            ++nErrors;
        }
    }
    ParticleScripts particles;
    nErrors += CheckParticleScripts(mTexts, particles);
    if (nErrors != 0)
        return 1;

    // One entry per row, grouped by the dotted name's table.
    std::map<std::string, std::vector<const SourceRow*>> mGroups;
    for (const SourceRow& source : vRows) {
        const std::string& sFirst = source.vNames.front();
        const size_t nDot = sFirst.rfind('.');
        mGroups[nDot == std::string::npos ? std::string("(global)") : sFirst.substr(0, nDot)].push_back(&source);
    }
    for (auto& [sGroup, vGroup] : mGroups) {
        std::sort(vGroup.begin(), vGroup.end(),
                  [](const SourceRow* a, const SourceRow* b) { return a->vNames.front() < b->vNames.front(); });
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << "# Script functions\n\n"
        << "Generated at build time from the registration tables (" << vRows.size() << " functions, "
        << mFound.size() << " names, and the " << particles.vRows.size()
        << " functions of particle scripts at the end). Each entry: the name, the other names of the same function, "
        << "what it does, a call with its arguments in order, what each argument means and what the function "
        << "answers.\n\n"
        << "Arguments are read by position. A missing or nil argument reads as its default (0, false or an empty "
        << "text) unless the entry says otherwise, and values convert where they can: a number given as text "
        << "counts as that number, and a number counts as a boolean that is true unless it is 0. An object name "
        << "is looked up among the objects; when no object has it, the call does nothing. A function argument "
        << "(type function) also takes a text, which is compiled into a small script when the entry says so.\n\n"
        << "## Contents\n\n";
    for (const auto& [sGroup, vGroup] : mGroups) {
        out << "- " << sGroup << ":";
        for (size_t i = 0; i < vGroup.size(); ++i) {
            const std::string& sName = vGroup[i]->vNames.front();
            out << (i == 0 ? " " : ", ") << sName.substr(sGroup == "(global)" ? 0 : sGroup.size() + 1);
        }
        out << "\n";
    }
    out << "- particle scripts:";
    for (size_t i = 0; i < particles.vRows.size(); ++i)
        out << (i == 0 ? " " : ", ") << particles.vRows[i].vNames.front();
    out << "\n";
    for (const auto& [sGroup, vGroup] : mGroups) {
        out << "\n## " << sGroup << "\n";
        for (const SourceRow* pRow : vGroup)
            WriteEntry(out, *pRow);
    }
    WriteParticleScripts(out, particles);
    if (!out) {
        std::fprintf(stderr, "script_reference: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
