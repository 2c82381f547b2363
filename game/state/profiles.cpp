/*
 * Keeps the list of player profiles and moves the script global "za_global" between the script
 * state and one save file per profile. Load fills the entries and the current index from the list
 * file, and negative index values stand for having no usable profile. LoadCurrentProfile puts a
 * save into the scripts and remembers its id in m_sLoadedId; SaveCurrentProfile writes only to
 * that id, so it must follow a load. Files that can't be used are set aside as a copy or left
 * alone, and saving over them is then blocked through m_bListWritable or an empty m_sLoadedId.
 */
#include "game/state/profiles.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "core/data/data_tree.h"
#include "core/files/codec.h"
#include "core/files/file_manager.h"
#include "core/formats/data_file.h"
#include "core/formats/json_reader.h"
#include "core/formats/utf8_string.h"
#include "core/log.h"
#include "game/state/unreadable_save.h"
#include "script/script_hub.h"
#include "script/script_values.h"

namespace {

zA_Profiles* g_pInstance = nullptr;
const char* const kListFile = "save/profile_list.json";
// The largest number that fits six digits. 1000000 would make a nine-character id, which
// IsProfileId refuses.
constexpr int32_t kLargestNumber = 999999;

// A save holds "za_global" inside {"profile": {"game_data": ...}}: the
// deepest value a script converts must read back with them, and nothing the
// reader takes may be deeper than a script converts.
static_assert(kMaxScriptTableDepth + 2 == static_cast<size_t>(zR_JsonParser::kMaxDepth),
              "a profile save must read back as deep as it was written");

std::string SavePath(const std::string& sId)
{
    return "save/" + sId + ".json";
}

// Pads to six digits, so 12 becomes "p_000012", the form IsProfileId accepts.
std::string IdOf(int32_t nNumber)
{
    char id[16];
    std::snprintf(id, sizeof id, "p_%06d", static_cast<int>(nNumber));
    return id;
}

// A missing file is not worth a log line for the callers here.
bool Exists(const std::string& sPath)
{
    zR_FileManager* files = zR_FileManager::GetInstance();
    return files && files->FindFile(sPath) == 0;
}

// Reads with the manager's log lines switched off, as the callers write their own warnings. The
// mode has to match the one used for writing: 0 for the list, 2 for a profile save.
std::unique_ptr<zR_Data> LoadQuietly(const std::string& sPath, int nMode)
{
    zR_FileManager* files = zR_FileManager::GetInstance();
    if (!files)
        return nullptr;
    files->SetQuiet(true);
    std::unique_ptr<zR_Data> pData(LoadDataFromFile(sPath, nMode));
    files->SetQuiet(false);
    return pData;
}

} // namespace

// Limits a name by characters, not bytes, so a multi-byte character is never split. Returns true
// if something was cut off.
bool CutProfileName(std::string& sName)
{
    // A byte that starts no valid sequence (a stray continuation byte among
    // them) is a character of its own, so no character is longer than four
    // bytes and no name can hide its length in such bytes.
    zR_Utf8String name(std::move(sName));
    size_t nEnd = 0;
    for (int32_t n = 0; n < zA_Profiles::kMaxNameCharacters && nEnd < name.size(); ++n) {
        const int nLength = name.DecodeAt(nEnd);
        // A length of zero or less still moves on by one byte; otherwise the loop would count
        // characters without advancing.
        nEnd += nLength > 0 ? static_cast<size_t>(nLength) : 1;
    }
    const bool bCut = nEnd < name.size();
    if (bCut)
        name.resize(nEnd);
    sName = std::move(name);
    return bCut;
}

// Accepts exactly "p_" and six digits: "p_000012" passes, "p_12" and "p_00001a" do not. AddProfile
// relies on this form when it reads the number behind the prefix.
bool IsProfileId(const std::string& sId)
{
    if (sId.size() != 8 || sId.compare(0, 2, "p_") != 0)
        return false;
    for (size_t i = 2; i < sId.size(); ++i) {
        // The cast is needed because isdigit is undefined for negative char values, which bytes
        // above 127 can be.
        if (!std::isdigit(static_cast<unsigned char>(sId[i])))
            return false;
    }
    return true;
}

// The file manager must exist before this object: without it Exists answers false and Load takes
// the list for a missing one.
zA_Profiles::zA_Profiles()
{
    Load();
}

zA_Profiles* zA_Profiles::GetInstance()
{
    return g_pInstance;
}

void zA_Profiles::SetInstance(zA_Profiles* pInstance)
{
    g_pInstance = pInstance;
}

// Starts from an empty, writable list with no game loaded, which is also the result when there is
// no list file. Each later failure sets its own index value and decides whether the list may still
// be written.
void zA_Profiles::Load()
{
    m_vEntries.clear();
    m_nCurrent = kNoProfile;
    m_sLoadedId.clear();
    m_bListWritable = true;
    if (!Exists(kListFile))
        return;
    std::unique_ptr<zR_Data> pData = LoadQuietly(kListFile, 0);
    const zR_DataTable* pTable = pData ? pData->AsTable() : nullptr;
    if (!pTable) {
        m_nCurrent = kListUnreadable;
        std::string full;
        std::string reason;
        // Only a failed load is looked into here. Data that loaded but is no table goes on to
        // KeepDamagedList.
        if (!pData && zA_FindUnreadableSave(kListFile, full, reason)) {
            // It may be whole: it stays where it is and is not written over.
            m_bListWritable = false;
            LogPrintf("Warning: zA_Profiles: %s can not be read from \"%s\" (%s); it is left as it is and the "
                      "profile list is not saved.",
                      kListFile, full.c_str(), reason.c_str());
            return;
        }
        KeepDamagedList(true);
        return;
    }
    const zR_Data* pCurrent = pTable->AtKey("current");
    if (!pCurrent) {
        KeepDamagedList(true);
        return;
    }
    // Taken as stored for now; it can only be checked against the count once the entries are read.
    // A negative value, as SaveList writes with no profile selected, stays as it is.
    m_nCurrent = pCurrent->GetInt();
    const zR_Data* pProfiles = pTable->AtKey("profiles");
    const zR_DataArray* pArray = pProfiles ? pProfiles->AsArray() : nullptr;
    if (!pArray) {
        m_nCurrent = kListUnusable;
        KeepDamagedList(true);
        return;
    }
    bool bChanged = false;
    for (size_t i = 0; i < pArray->GetSize(); ++i) {
        const zR_Data* pElement = pArray->AtIndex(i);
        if (!pElement || pElement->GetType() == Data_Null)
            continue;
        // An element that is no table leaves the id empty, so the id check below drops it.
        zA_ProfileEntry entry;
        if (const zR_DataTable* pEntry = pElement->AsTable()) {
            if (const zR_Data* pId = pEntry->AtKey("id"))
                entry.sId = pId->GetString();
            if (const zR_Data* pName = pEntry->AtKey("name"))
                entry.sName = Base64Decode(pName->GetString());
        }
        // The id is joined into a file path: nothing else than our own form.
        if (!IsProfileId(entry.sId)) {
            LogPrintf("Warning: zA_Profiles: the profile entry %u with the id '%s' is skipped: ids are 'p_' and six "
                      "digits.",
                      static_cast<unsigned>(i), entry.sId.c_str());
            bChanged = true;
            continue;
        }
        // Every screen that lists the profiles lays the names out.
        if (CutProfileName(entry.sName)) {
            LogPrintf("Warning: zA_Profiles: the name of the profile entry %u is cut to %d characters.",
                      static_cast<unsigned>(i), static_cast<int>(kMaxNameCharacters));
            bChanged = true;
        }
        m_vEntries.push_back(entry);
    }
    // With two entries read, a stored index of 3 becomes 0. With none read, even 0 is out of range
    // and the list counts as unusable.
    if (m_nCurrent >= GetCount())
        m_nCurrent = m_vEntries.empty() ? kListUnusable : 0;
    // What the next SaveList would drop stays in a copy.
    if (bChanged)
        KeepDamagedList(false);
}

// bMove is true where Load took no entries from the file and false where it goes on with the ones
// it read. If no copy can be made, the list stays unwritable until the next Load.
void zA_Profiles::KeepDamagedList(bool bMove)
{
    zR_FileManager* files = zR_FileManager::GetInstance();
    const std::string copy = files ? files->KeepDamagedCopy(kListFile, bMove) : std::string();
    if (!copy.empty()) {
        LogPrintf("Warning: zA_Profiles: %s can not be used as it is; it is kept as %s.", kListFile, copy.c_str());
        return;
    }
    // Overwriting it would lose what it holds.
    m_bListWritable = false;
    LogPrintf("Warning: zA_Profiles: %s can not be used as it is and no copy of it could be kept; the profile list "
              "is not saved.",
              kListFile);
}

// Also answers for the special index values, with fixed markers in place of a name. Any other
// index out of range gives an empty string.
std::string zA_Profiles::GetProfileName(int32_t nIndex) const
{
    if (nIndex >= 0 && nIndex < GetCount())
        return m_vEntries[static_cast<size_t>(nIndex)].sName;
    if (nIndex == kNoProfile)
        return "za_noprofiles";
    if (nIndex == kListUnreadable || nIndex == kListUnusable)
        return "za_error";
    return {};
}

bool zA_Profiles::IsCheater() const
{
    std::string name = GetCurrentProfileName();
    // Lowers only A to Z and works on a local copy, so "CHEATER" matches and the stored name keeps
    // its case.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return name == "cheater";
}

// Compares bytes exactly, so "Anna" and "anna" are two names. The first match wins, and -1 means
// none.
int32_t zA_Profiles::FindByName(const std::string& sName) const
{
    for (size_t i = 0; i < m_vEntries.size(); ++i) {
        if (m_vEntries[i].sName == sName)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t zA_Profiles::FindById(const std::string& sId) const
{
    for (size_t i = 0; i < m_vEntries.size(); ++i) {
        if (m_vEntries[i].sId == sId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Changes only the selection. The scripts still hold the game of m_sLoadedId until
// LoadCurrentProfile runs, and an unknown name changes nothing.
void zA_Profiles::SelectByName(const std::string& sName)
{
    const int32_t nIndex = FindByName(sName);
    if (nIndex >= 0)
        m_nCurrent = nIndex;
}

// Adds the entry in memory only: it is neither selected nor written to the list file here. Returns
// false for a name already in use or when the numbers run out.
bool zA_Profiles::AddProfile(const std::string& sName)
{
    if (FindByName(sName) >= 0)
        return false;
    int32_t nNumber = 0;
    if (!m_vEntries.empty()) {
        int32_t nLargest = 0;
        for (const zA_ProfileEntry& entry : m_vEntries) {
            // Skipping two characters is valid because entries come only from Load, which checks
            // the id, or from IdOf.
            const long value = std::strtol(entry.sId.c_str() + 2, nullptr, 10);
            if (value > nLargest)
                nLargest = static_cast<int32_t>(value);
        }
        // One above the largest, so gaps are not filled: "p_000003" and "p_000007" give 8, or 9 if
        // a save file for 8 exists. An empty list starts at 0.
        nNumber = nLargest + 1;
    }
    // A save left behind by a profile that is no longer listed is not taken over.
    while (nNumber <= kLargestNumber && Exists(SavePath(IdOf(nNumber))))
        ++nNumber;
    if (nNumber > kLargestNumber) {
        LogPrintf("Error: zA_Profiles: no profile id is left for '%s'.", sName.c_str());
        return false;
    }
    m_vEntries.push_back({IdOf(nNumber), sName});
    return true;
}

void zA_Profiles::DeleteProfile(const std::string& sName)
{
    const int32_t nIndex = FindByName(sName);
    if (nIndex < 0)
        return;
    // Copied before the erase, which would leave a reference into the vector invalid.
    const std::string id = m_vEntries[static_cast<size_t>(nIndex)].sId;
    m_vEntries.erase(m_vEntries.begin() + nIndex);
    // The index has to follow the shift: with 3 selected, deleting 1 makes it 2. Deleting the
    // selected entry selects the first one left.
    if (nIndex == m_nCurrent)
        m_nCurrent = m_vEntries.empty() ? kNoProfile : 0;
    else if (nIndex < m_nCurrent)
        --m_nCurrent;
    // AddProfile can hand out the same id again, and a stale match would then save the deleted
    // player's game into the new profile.
    if (id == m_sLoadedId)
        m_sLoadedId.clear();
    // The list goes first: if the program stops before the file is deleted, only an unlisted save
    // remains, and AddProfile steps over its number.
    SaveList();
    if (zR_FileManager* files = zR_FileManager::GetInstance()) {
        files->SetQuiet(true);
        files->DeleteFile(SavePath(id));
        files->SetQuiet(false);
    }
}

// Returns true only if saved game data reached the scripts. After false, m_sLoadedId tells the
// cases apart: it is set if this profile may be saved later, and empty if saving must be refused.
bool zA_Profiles::LoadCurrentProfile()
{
    // Whatever was loaded before is no longer what "za_global" will hold.
    m_sLoadedId.clear();
    // Also catches the negative special values.
    if (m_nCurrent < 0 || m_nCurrent >= GetCount())
        return false;
    const zA_ProfileEntry& entry = m_vEntries[static_cast<size_t>(m_nCurrent)];
    const std::string path = SavePath(entry.sId);
    if (!Exists(path)) {
        // A new profile: the game state the scripts start it with is its own.
        m_sLoadedId = entry.sId;
        return false;
    }
    zR_ScriptHub* hub = zR_ScriptHub::GetInstance();
    if (!hub)
        return false;
    std::unique_ptr<zR_Data> pData = LoadQuietly(path, 2);
    std::string full;
    std::string reason;
    const bool bUnreadable = !pData && zA_FindUnreadableSave(path, full, reason);
    const zR_DataTable* pTable = pData ? pData->AsTable() : nullptr;
    const zR_Data* pProfile = pTable ? pTable->AtKey("profile") : nullptr;
    const zR_DataTable* pProfileTable = pProfile ? pProfile->AsTable() : nullptr;
    // Each step passes null on, so a failed load, a wrong type or a missing key all end in the one
    // recovery branch below.
    const zR_Data* pGameData = pProfileTable ? pProfileTable->AtKey("game_data") : nullptr;
    if (!pGameData) {
        // The player goes on like a new one, with an empty state as a level
        // starts with (not the last player's); the old save stays in its copy.
        const zR_DataTable empty;
        zR_ScriptHub::SetGlobal(&empty, "za_global", hub->GetLuaState());
        if (bUnreadable) {
            // It may be whole: it stays where it is and nothing is saved over it.
            LogPrintf("Warning: zA_Profiles: the save of '%s' (%s) can not be read from \"%s\" (%s); it is left as "
                      "it is and this player's game is not saved.",
                      entry.sName.c_str(), path.c_str(), full.c_str(), reason.c_str());
            return false;
        }
        zR_FileManager* files = zR_FileManager::GetInstance();
        const std::string copy = files ? files->KeepDamagedCopy(path, true) : std::string();
        if (copy.empty()) {
            LogPrintf("Warning: zA_Profiles: the save of '%s' (%s) can not be loaded and no copy of it could be "
                      "kept; this player's game is not saved.",
                      entry.sName.c_str(), path.c_str());
            return false;
        }
        LogPrintf("Warning: zA_Profiles: the save of '%s' (%s) can not be loaded; it is kept as %s.",
                  entry.sName.c_str(), path.c_str(), copy.c_str());
        // The old save is kept under another name, so later saves may use this path again.
        m_sLoadedId = entry.sId;
        return false;
    }
    zR_ScriptHub::SetGlobal(pGameData, "za_global", hub->GetLuaState());
    m_sLoadedId = entry.sId;
    return true;
}

// Afterwards SaveCurrentProfile still writes the list but no game, until LoadCurrentProfile sets
// an id again.
void zA_Profiles::ForgetLoadedGame()
{
    m_sLoadedId.clear();
}

// Writes the list first, then the game under the id it was loaded for, which need not be the
// selected profile. True means both files were written.
bool zA_Profiles::SaveCurrentProfile()
{
    bool bOk = SaveList();
    if (m_nCurrent < 0)
        return false;
    if (m_sLoadedId.empty()) {
        LogPrintf("Warning: zA_Profiles: no profile's game was loaded; no profile save is written.");
        return false;
    }
    const int32_t nOwner = FindById(m_sLoadedId);
    if (nOwner < 0)
        return false;
    if (nOwner != m_nCurrent)
        LogPrintf("Warning: zA_Profiles: the game state was loaded for '%s'; it is saved there, not into '%s'.",
                  m_vEntries[static_cast<size_t>(nOwner)].sName.c_str(), GetCurrentProfileName().c_str());
    zR_ScriptHub* hub = zR_ScriptHub::GetInstance();
    std::unique_ptr<zR_Data> pGlobal(hub ? zR_ScriptHub::GetGlobal("za_global", hub->GetLuaState())
                                         : new zR_Data());
    zR_DataTable save;
    // release() hands the value over to the table, so it must not be freed here as well.
    save.AddTable("profile")->Set("game_data", pGlobal.release());
    // The file call stands before bOk so that the game is still written when saving the list
    // failed.
    return SaveDataToFile(save, SavePath(m_sLoadedId), 2, true) && bOk;
}

// Does nothing and returns false while the file on disk holds data that could not be set aside.
bool zA_Profiles::SaveList()
{
    if (!m_bListWritable)
        return false;
    zR_DataTable list;
    list.SetInt("current", m_nCurrent);
    zR_DataArray* pArray = list.AddArray("profiles");
    for (const zA_ProfileEntry& entry : m_vEntries) {
        zR_DataTable* pEntry = pArray->AddTable();
        pEntry->SetString("id", entry.sId);
        // Base64 turns any name bytes into plain ASCII for the JSON file; Load decodes them again.
        pEntry->SetString("name", Base64Encode(entry.sName));
    }
    return SaveDataToFile(list, kListFile, 0, true);
}
