// The player profiles: the list in "save/profile_list.json" (names in Base64)
// and one save per profile, "save/<id>.json" in file mode 2, holding the
// script global "za_global".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct zA_ProfileEntry {
    std::string sId;   // "p_" and six digits
    std::string sName; // UTF-8, as the player typed it
};

class zA_Profiles {
public:
    // The state codes that stand in the current index.
    static constexpr int32_t kNoProfile = -1;
    static constexpr int32_t kListUnreadable = -2;
    static constexpr int32_t kListUnusable = -3;
    // The most characters of a name, as many as a text edit takes by default.
    static constexpr int32_t kMaxNameCharacters = 40;
    // And at most this many bytes: four a character.
    static constexpr int32_t kMaxNameBytes = 4 * kMaxNameCharacters;

    // An empty list, then Load.
    zA_Profiles();

    static zA_Profiles* GetInstance();
    static void SetInstance(zA_Profiles* pInstance);

    // Reads the list file. A list that is there but can not be used is moved
    // aside to a numbered copy ("save/profile_list.json.bad-N"); one whose
    // entries are dropped or whose names are cut is copied there. Without
    // such a copy the list is never written again in this run. A list that
    // is there but can not be read at all stays as it is, unwritten too.
    void Load();
    int32_t GetCount() const { return static_cast<int32_t>(m_vEntries.size()); }
    int32_t GetCurrentIndex() const { return m_nCurrent; }
    const std::vector<zA_ProfileEntry>& GetEntries() const { return m_vEntries; }
    // The entry's name; "za_noprofiles" for -1, "za_error" for -2 and -3,
    // else empty.
    std::string GetProfileName(int32_t nIndex) const;
    std::string GetCurrentProfileName() const { return GetProfileName(m_nCurrent); }
    bool IsCheater() const;
    void SelectByName(const std::string& sName);
    // False for a name that is taken. The new id's number follows the largest
    // in the list and never names a save file that is already there.
    bool AddProfile(const std::string& sName);
    void DeleteProfile(const std::string& sName);
    // Sets "za_global" from the current profile's save. False for no current
    // profile or a missing save ("za_global" unchanged), and for a damaged or
    // malformed one: "za_global" is then an empty table, and the save is
    // moved aside to a numbered copy and the profile counts as loaded, like a
    // new one: its fresh game is saved. A save that is there but can not be
    // read at all stays as it is, and no profile's game counts as loaded.
    bool LoadCurrentProfile();
    // Writes the list, then the game state into the profile it was loaded
    // for (or that had no save yet when it was loaded) since the last
    // ForgetLoadedGame, whichever profile is current: another player's save
    // is never overwritten. False when a write failed or there was nothing to
    // save.
    bool SaveCurrentProfile();
    bool SaveList();
    // "za_global" was emptied (a level starts): no profile's game is loaded.
    void ForgetLoadedGame();

    // The id whose save "za_global" holds; empty when none.
    const std::string& GetLoadedId() const { return m_sLoadedId; }

private:
    int32_t FindByName(const std::string& sName) const;
    int32_t FindById(const std::string& sId) const;
    // Moves (or copies) the list aside; without a copy the list stays unwritten.
    void KeepDamagedList(bool bMove);

    std::vector<zA_ProfileEntry> m_vEntries;
    int32_t m_nCurrent = kNoProfile;
    std::string m_sLoadedId;
    bool m_bListWritable = true;
};

// Cuts the name after kMaxNameCharacters UTF-8 characters (a byte that
// starts no valid sequence counts as one), which keeps it within
// kMaxNameBytes bytes; true when it did.
bool CutProfileName(std::string& sName);

// "p_" followed by exactly six digits.
bool IsProfileId(const std::string& sId);
