/*
 * Checks how player profiles and their saved games are kept on disk, above all when files are
 * damaged, missing or cannot be moved. Constructing a zA_Profiles reads the list file, so tests
 * write that file first and then make the object, or make a second object to see what really
 * reached the disk. Selecting a profile and loading it are separate steps: the selection says who
 * is current, while the load decides whose save the script global za_global may be written to. A
 * save is therefore refused until a load has been tried for a profile, even if that load found no
 * file. Files that cannot be used are moved to numbered copies, and where that fails the original
 * is left alone and nothing is written over it.
 */
#include "game/state/profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/codec.h"
#include "support/game_state_support.h"
#include "support/log_support.h"

namespace {

using game_state_test::GameStateWorld;

// The ids come in list order, so comparing them also checks that order.
std::vector<std::string> Ids(const zA_Profiles& profiles)
{
    std::vector<std::string> ids;
    for (const zA_ProfileEntry& entry : profiles.GetEntries())
        ids.push_back(entry.sId);
    return ids;
}

// Builds the text of a list file by hand, which lets a test write states that the class itself
// would not, such as an index beyond the end. Names are stored in Base64, while ids go in as they
// are and must not need JSON escaping.
std::string ListFile(int current, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = "{\"current\":" + std::to_string(current) + ",\"profiles\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        // The comma goes in front of every entry but the first, so an empty list gives "[]".
        text += (i ? "," : "") + std::string("{\"id\":\"") + entries[i].first + "\",\"name\":\"" +
                Base64Encode(entries[i].second) + "\"}";
    }
    return text + "]}";
}

class ProfilesTest : public ::testing::Test {
protected:
    // Replaces the file alone: a zA_Profiles that already exists does not see the new list until
    // its Load() is called.
    void WriteList(const std::string& text) { file_test::WriteHostFile(m_world.SaveFile("profile_list.json"), text); }

    // gtest builds a new fixture for each test, so each test starts with a world of its own.
    GameStateWorld m_world;
};

TEST_F(ProfilesTest, FirstStartHasNoProfiles)
{
    // A missing list file is the normal first start and not an error: the index is -1 and the name
    // is za_noprofiles, not za_error.
    zA_Profiles profiles;
    EXPECT_EQ(profiles.GetCount(), 0);
    EXPECT_EQ(profiles.GetCurrentIndex(), -1);
    EXPECT_EQ(profiles.GetCurrentProfileName(), "za_noprofiles");
    EXPECT_FALSE(profiles.LoadCurrentProfile());
}

TEST_F(ProfilesTest, NewIdsFollowTheLargestNumber)
{
    zA_Profiles profiles;
    EXPECT_TRUE(profiles.AddProfile("Ann"));
    EXPECT_EQ(Ids(profiles), std::vector<std::string>{"p_000000"});
    // A refused duplicate must also leave the list unchanged; the id check after the reload would
    // not show it, so the return value is tested.
    EXPECT_FALSE(profiles.AddProfile("Ann"));
    // Adding selects nothing and writes nothing.
    EXPECT_EQ(profiles.GetCurrentIndex(), -1);
    EXPECT_FALSE(file_test::fs::exists(m_world.SaveFile("profile_list.json")));

    // The gap between 0 and 7 is left open: the next number is 7 + 1 = 8, not 1.
    WriteList(ListFile(0, {{"p_000000", "A"}, {"p_000007", "B"}}));
    // Loading replaces what is in memory, so the Ann added above, who was not written to the list,
    // is gone from the ids below.
    profiles.Load();
    EXPECT_TRUE(profiles.AddProfile("C"));
    EXPECT_EQ(Ids(profiles), (std::vector<std::string>{"p_000000", "p_000007", "p_000008"}));
}

TEST_F(ProfilesTest, ANewIdNeverTakesOverASaveLeftBehind)
{
    // The list alone would suggest number 4. Saves with the numbers 4 and 5 are on disk without an
    // entry, so the new profile must move on to 6 or it would inherit a stranger's game.
    WriteList(ListFile(0, {{"p_000003", "A"}}));
    file_test::WriteHostFile(m_world.SaveFile("p_000004.json"), "old");
    file_test::WriteHostFile(m_world.SaveFile("p_000005.json"), "old");
    zA_Profiles profiles;
    EXPECT_TRUE(profiles.AddProfile("B"));
    EXPECT_EQ(Ids(profiles), (std::vector<std::string>{"p_000003", "p_000006"}));
}

// One deletion from a list of new profiles, with the selection expected afterwards.
struct DeleteCase {
    const char* name;
    std::vector<std::string> profiles;
    std::string current;
    std::string deleted;
    // An index into the shortened list, or -1 when no profile remains.
    int currentAfter;
    std::string currentNameAfter;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const DeleteCase& row, std::ostream* pOut)
{
    *pOut << row.name;
}

class ProfilesDeleteTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(ProfilesDeleteTest, TheSameProfileStaysCurrentWhereItCan)
{
    GameStateWorld world;
    zA_Profiles profiles;
    // Stops at a refused name, since the indices expected in the row count on all of them being
    // added.
    for (const std::string& name : GetParam().profiles)
        ASSERT_TRUE(profiles.AddProfile(name));
    profiles.SelectByName(GetParam().current);
    profiles.DeleteProfile(GetParam().deleted);
    EXPECT_EQ(profiles.GetCurrentIndex(), GetParam().currentAfter);
    EXPECT_EQ(profiles.GetCurrentProfileName(), GetParam().currentNameAfter);
    // The list is written at once.
    zA_Profiles reread;
    // A second object reads the list from disk. One entry fewer is expected, so each row must
    // delete a name that is in its list.
    EXPECT_EQ(reread.GetCount(), static_cast<int>(GetParam().profiles.size()) - 1);
    EXPECT_EQ(reread.GetCurrentProfileName(), GetParam().currentNameAfter);
}

// P2 starts at index 1. Deleting P1 before it moves it to 0, and deleting P3 after it leaves it at
// 1. Deleting P2 itself makes its predecessor P1 current, and deleting the only profile leaves
// nobody.
INSTANTIATE_TEST_SUITE_P(Rows, ProfilesDeleteTest,
                         ::testing::Values(DeleteCase{"Earlier", {"P1", "P2", "P3"}, "P2", "P1", 0, "P2"},
                                           DeleteCase{"Current", {"P1", "P2", "P3"}, "P2", "P2", 0, "P1"},
                                           DeleteCase{"Later", {"P1", "P2", "P3"}, "P2", "P3", 1, "P2"},
                                           DeleteCase{"Only", {"P1"}, "P1", "P1", -1, "za_noprofiles"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfilesTest, DeletingRemovesTheSave)
{
    zA_Profiles profiles;
    ASSERT_TRUE(m_world.SaveNewPlayersGame(profiles, "A", "za_global = {level = 3}"));
    // Confirms that the save exists, since its absence after the deletion would otherwise prove
    // nothing.
    ASSERT_TRUE(file_test::fs::exists(m_world.SaveFile("p_000000.json")));
    profiles.DeleteProfile("A");
    EXPECT_FALSE(file_test::fs::exists(m_world.SaveFile("p_000000.json")));
}

TEST_F(ProfilesTest, ListFilesAreReadAsWritten)
{
    struct Case {
        std::string file;
        int current;
        std::string currentName;
        int count;
    };
    // An index past the end, 5 with two entries, falls back to 0, but with no entries to fall back
    // on the result is -3. That is also the result when the profiles are missing, while a top
    // level that is no object gives -2. Both negative states read as za_error, unlike -1, which
    // means nobody is selected. In the last row the null entry is skipped, so index 0 is Z.
    const std::vector<Case> cases = {
        {ListFile(5, {{"p_000000", "A"}, {"p_000001", "B"}}), 0, "A", 2},
        {ListFile(1, {{"p_000000", "A"}, {"p_000001", "B"}}), 1, "B", 2},
        {ListFile(-1, {{"p_000000", "A"}}), -1, "za_noprofiles", 1},
        {ListFile(3, {}), -3, "za_error", 0},
        {"[1,2]", -2, "za_error", 0},
        {"{\"current\":0}", -3, "za_error", 0},
        {"{\"profiles\":[]}", -1, "za_noprofiles", 0},
        {"{\"current\":0,\"profiles\":[null,{\"id\":\"p_000002\",\"name\":\"" + Base64Encode("Z") + "\"}]}", 0, "Z",
         1},
    };
    for (const Case& c : cases) {
        WriteList(c.file);
        zA_Profiles profiles;
        EXPECT_EQ(profiles.GetCurrentIndex(), c.current) << c.file;
        EXPECT_EQ(profiles.GetCurrentProfileName(), c.currentName) << c.file;
        EXPECT_EQ(profiles.GetCount(), c.count) << c.file;
    }
}

TEST_F(ProfilesTest, NamesSurviveTheListFile)
{
    // The name mixes characters of one, two and three bytes in UTF-8.
    const std::string name = "Zoë Ørsted 名前";
    {
        // This object is gone before the list is read again, so the name found later can come from
        // the file alone.
        zA_Profiles profiles;
        profiles.AddProfile(name);
        profiles.SelectByName(name);
        ASSERT_TRUE(profiles.SaveList());
    }
    // Compares the whole file, which fixes the order of the keys, the absence of blanks and the
    // encoding of the name for lists that players already have.
    EXPECT_EQ(m_world.ReadSave("profile_list.json"),
              "{\"current\":0,\"profiles\":[{\"id\":\"p_000000\",\"name\":\"" + Base64Encode(name) + "\"}]}");
    zA_Profiles profiles;
    EXPECT_EQ(profiles.GetCurrentProfileName(), name);
}

TEST_F(ProfilesTest, CheaterInAnyCase)
{
    for (const char* name : {"Cheater", "cheater", "CHEATER", "cHeAtEr"}) {
        zA_Profiles profiles;
        profiles.AddProfile(name);
        profiles.SelectByName(name);
        EXPECT_TRUE(profiles.IsCheater()) << name;
    }
    // The whole name has to match, so one extra letter is enough to make it an ordinary player.
    zA_Profiles profiles;
    profiles.AddProfile("Cheaters");
    profiles.SelectByName("Cheaters");
    EXPECT_FALSE(profiles.IsCheater());
}

TEST_F(ProfilesTest, TheGameStateRoundTripsThroughTheSave)
{
    zA_Profiles profiles;
    profiles.AddProfile("A");
    profiles.SelectByName("A");
    // The call is needed although it returns false: it ties the script's state to this profile,
    // and without it the save below would be refused.
    EXPECT_FALSE(profiles.LoadCurrentProfile()); // a new profile has no save yet
    ASSERT_TRUE(m_world.Run("za_global = {level = 3, items = {'key', 'lamp'}, name = 'x'}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
    // Removes the state from the script, so that what is compared at the end was read from the
    // file.
    ASSERT_TRUE(m_world.Run("za_global = nil"));
    EXPECT_TRUE(profiles.LoadCurrentProfile());
    // The keys appear in alphabetical order, not in the order in which the script wrote them.
    EXPECT_EQ(m_world.Global(), "{\"items\":[\"key\",\"lamp\"],\"level\":3,\"name\":\"x\"}");
}

// A game state as deep as a script table converts is saved and read back
// whole; a deeper one is saved as deep as it converts, and that reads back too.
TEST_F(ProfilesTest, TheDeepestGameStateIsReadBackFromItsSave)
{
    struct Row {
        int nLinks;  // tables in the list "za_global" is
        int nKept;   // of them in the save
        bool bWarned; // the conversion says it cut the list
    };
    // The rows lie one below, exactly at and one above the limit of 1000 nested tables.
    for (const Row& row : {Row{999, 999, false}, Row{1000, 1000, false}, Row{1001, 1000, true}}) {
        SCOPED_TRACE(row.nLinks);
        // A save left by the previous row would push the new profile on to the id p_000001, and
        // the file name checked below would no longer be this profile's.
        file_test::fs::remove_all(m_world.Sandbox().SaveFolder());
        zA_Profiles profiles;
        profiles.AddProfile("A");
        profiles.SelectByName("A");
        profiles.LoadCurrentProfile();
        // A history list, each step linking to the one before.
        ASSERT_TRUE(m_world.Run("local h = nil for i = 1, " + std::to_string(row.nLinks) +
                                " do h = {prev = h, step = i} end za_global = h"));
        // Starts after the script has built the list, so the lines counted at the end come from
        // saving and loading.
        LogCapture log;
        ASSERT_TRUE(profiles.SaveCurrentProfile());
        ASSERT_TRUE(m_world.Run("za_global = nil"));
        EXPECT_TRUE(profiles.LoadCurrentProfile());
        // A numbered copy would mean that the profile could not read back what it had just
        // written.
        EXPECT_FALSE(file_test::fs::exists(m_world.SaveFile("p_000000.json.bad-1")));
        // Walks from the newest link to the oldest one kept and remembers its step. With 1001
        // links and 1000 kept the last step is 1001 - 1000 + 1 = 2, so the oldest link was cut.
        // With nothing cut the last step is 1.
        EXPECT_TRUE(m_world.Run("local n, h, last = 0, za_global, nil\n"
                                "while type(h) == 'table' do n = n + 1 last = h.step h = h.prev end\n"
                                "assert(n == " + std::to_string(row.nKept) + ", 'links: ' .. n)\n"
                                "assert(last == " + std::to_string(row.nLinks - row.nKept + 1) +
                                ", 'last step: ' .. tostring(last))"));
        // The one line expected for the last row is the warning about the cut; the two rows within
        // the limit must stay silent.
        EXPECT_EQ(log.Lines().size(), row.bWarned ? 1u : 0u);
    }
}

// A save that can not be read is moved to a numbered copy that nothing
// overwrites, and the player's fresh game is saved from then on.
TEST_F(ProfilesTest, DamagedOrMalformedSavesAreRefused)
{
    {
        // The scope ends this object's life, so the rounds below start from the files alone.
        zA_Profiles profiles;
        ASSERT_TRUE(m_world.SaveNewPlayersGame(profiles, "A", "za_global = {level = 3}"));
    }
    const std::string good = m_world.ReadSave("p_000000.json");
    // Searching from the word "level" onwards finds the digit of the value and not a 3 that may
    // stand earlier in the file.
    const size_t digit = good.find('3', good.find("level"));
    ASSERT_NE(digit, std::string::npos);

    std::string changed = good;
    // The file stays well-formed JSON with a plausible level. That it is refused all the same
    // shows that the contents are checked beyond their syntax.
    changed[digit] = '4';
    // The other three are an object without the expected contents, a file that ends two characters
    // early, and an array at the top level.
    const std::vector<std::string> saves = {changed, "{\"profile\":{}}", good.substr(0, good.size() - 2),
                                            "[\"profile\"]"};
    for (size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(saves[i]);
        // The copies of earlier rounds stay in the folder, so round i finds i of them and must use
        // the number i + 1.
        const std::string copy = "p_000000.json.bad-" + std::to_string(i + 1);
        file_test::WriteHostFile(m_world.SaveFile("p_000000.json"), saves[i]);
        // A value that is easy to recognize: if the refused load left the old state in place, this
        // string would still be there afterwards.
        ASSERT_TRUE(m_world.Run("za_global = 'untouched'"));
        LogCapture log;
        // As at the next start: nothing was loaded before.
        zA_Profiles profiles;
        // The selection comes from the list file, which the helper's save must have written with A
        // as current.
        ASSERT_EQ(profiles.GetCurrentProfileName(), "A");
        EXPECT_FALSE(profiles.LoadCurrentProfile());
        // The player's fresh game starts empty, as a level's does.
        EXPECT_EQ(m_world.Global(), "{}");
        EXPECT_EQ(m_world.ReadSave(copy), saves[i]);
        // The damaged file is moved, not copied, which leaves the save's own name free for the new
        // game.
        EXPECT_FALSE(file_test::fs::exists(m_world.SaveFile("p_000000.json")));
        EXPECT_TRUE(log.Contains("Warning: zA_Profiles: the save of 'A' (save/p_000000.json) can not be loaded; it "
                                 "is kept as save/" +
                                 copy + "."));

        // The player goes on with a fresh game, and it is saved.
        ASSERT_TRUE(m_world.Run("za_global = {fresh = " + std::to_string(i) + "}"));
        // Saving is allowed again because the damaged file has been brought out of the way first.
        EXPECT_TRUE(profiles.SaveCurrentProfile());
        ASSERT_TRUE(m_world.Run("za_global = nil"));
        EXPECT_TRUE(profiles.LoadCurrentProfile());
        EXPECT_EQ(m_world.Global(), "{\"fresh\":" + std::to_string(i) + "}");
        EXPECT_EQ(m_world.ReadSave(copy), saves[i]) << "a copy is never written again";
    }
}

TEST_F(ProfilesTest, DamagedCopiesAreNumberedNeverOverwrittenAndTheLastFiveKept)
{
    zA_Profiles profiles;
    profiles.AddProfile("A");
    profiles.SelectByName("A");
    // A copy that is there already is not replaced: the next number is taken.
    file_test::WriteHostFile(m_world.SaveFile("p_000000.json.bad-2"), "older copy");
    // The number used is one above the highest present and not the lowest free one, so the first
    // damage goes to copy 3 although copy 1 is free.
    for (int n = 1; n <= 7; ++n) {
        file_test::WriteHostFile(m_world.SaveFile("p_000000.json"), "damaged " + std::to_string(n));
        EXPECT_FALSE(profiles.LoadCurrentProfile());
        // Checked in the first round, while fewer than five copies exist. Later rounds push this
        // copy out as the oldest, so it can no longer be looked at in the end.
        if (n == 1) {
            EXPECT_EQ(m_world.ReadSave("p_000000.json.bad-2"), "older copy");
        }
    }
    // Damage n went to copy n + 2; copies 5 to 9 are the last five.
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        const std::string copy = "p_000000.json.bad-" + std::to_string(n);
        // The other numbers must be absent: 1 was not used, 2 to 4 have been dropped as the
        // oldest, and 10 has not been reached.
        if (n >= 5 && n <= 9) {
            EXPECT_EQ(m_world.ReadSave(copy), "damaged " + std::to_string(n - 2));
        } else {
            EXPECT_FALSE(file_test::fs::exists(m_world.SaveFile(copy)));
        }
    }
}

TEST_F(ProfilesTest, ASaveThatCanNotBeKeptAsideIsNeverOverwritten)
{
    zA_Profiles profiles;
    profiles.AddProfile("A");
    profiles.SelectByName("A");
    // No regular file: it can be neither read nor moved.
    file_test::WriteHostFile(m_world.SaveFile("p_000000.json") / "inside", "kept");
    LogCapture log;
    // Writing a file below the save's name made that name a directory, so both reading it and
    // setting it aside fail.
    EXPECT_FALSE(profiles.LoadCurrentProfile());
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: the save of 'A' (save/p_000000.json) can not be loaded and no copy "
                             "of it could be kept; this player's game is not saved."));
    ASSERT_TRUE(m_world.Run("za_global = {fresh = 1}"));
    // The refusal lasts beyond the failed load. Otherwise this save would try to replace something
    // that could not be preserved.
    EXPECT_FALSE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json/inside"), "kept");
}

// The ways the game state could land in the wrong profile's save.
TEST_F(ProfilesTest, TheGameStateIsOnlySavedIntoTheProfileItWasLoadedFor)
{
    zA_Profiles profiles;
    profiles.AddProfile("Ann");
    profiles.AddProfile("Bob");
    // The steps below build on one another, and each begins by selecting and loading to set who
    // owns the script's state. A step moved or removed can change what the next one proves.
    profiles.SelectByName("Ann");
    profiles.LoadCurrentProfile();
    ASSERT_TRUE(m_world.Run("za_global = {who = 'ann'}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
    profiles.SelectByName("Bob");
    profiles.LoadCurrentProfile();
    ASSERT_TRUE(m_world.Run("za_global = {who = 'bob'}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
    // Ann's file must keep exactly these contents through the cases that compare with it below,
    // while Bob's is rewritten and read again.
    const std::string annSave = m_world.ReadSave("p_000000.json");
    std::string bobSave = m_world.ReadSave("p_000001.json");

    // Selected without loading: Bob's state goes to Bob, not to Ann.
    profiles.SelectByName("Ann");
    LogCapture log;
    ASSERT_TRUE(m_world.Run("za_global = {who = 'bob', later = true}"));
    // The call succeeds although it does not save into the current profile: the state goes to Bob,
    // for whom it was loaded, and a warning tells of it.
    EXPECT_TRUE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);
    EXPECT_NE(m_world.ReadSave("p_000001.json"), bobSave);
    bobSave = m_world.ReadSave("p_000001.json");
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: the game state was loaded for 'Bob'; it is saved there, not into "
                             "'Ann'."));

    // Ann loaded, then Bob's save, which is no file and can be neither read
    // nor kept aside: Bob's game is saved nowhere, least of all into Ann's.
    profiles.SelectByName("Ann");
    // Loading Ann makes her the owner of the state. The failed load for Bob must end that, or the
    // next save would go into her file.
    ASSERT_TRUE(profiles.LoadCurrentProfile());
    file_test::fs::remove(m_world.SaveFile("p_000001.json"));
    file_test::WriteHostFile(m_world.SaveFile("p_000001.json") / "inside", "kept");
    profiles.SelectByName("Bob");
    EXPECT_FALSE(profiles.LoadCurrentProfile());
    ASSERT_TRUE(m_world.Run("za_global = {who = 'bob', fresh = true}"));
    // Bob has no place to save to and Ann is no longer the owner, so the save has to fail
    // altogether.
    EXPECT_FALSE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);
    EXPECT_EQ(m_world.ReadSave("p_000001.json/inside"), "kept");
    // The directory has a file in it, so it takes remove_all; a plain remove would fail. Bob's
    // name must be free for the damaged file written next.
    file_test::fs::remove_all(m_world.SaveFile("p_000001.json"));

    // Ann loaded, then Bob's damaged save tried, and no script resets the
    // state: Bob goes on with an empty game, not with Ann's.
    profiles.SelectByName("Ann");
    ASSERT_TRUE(profiles.LoadCurrentProfile());
    // Makes sure that Ann's state really is in the script before the load for Bob, or the empty
    // table afterwards would prove nothing.
    ASSERT_EQ(m_world.Global(), "{\"who\":\"ann\"}");
    file_test::WriteHostFile(m_world.SaveFile("p_000001.json"), "{damaged");
    profiles.SelectByName("Bob");
    EXPECT_FALSE(profiles.LoadCurrentProfile());
    EXPECT_EQ(m_world.Global(), "{}");
    // The damaged file was set aside, so Bob can save again, and what he saves is the empty game.
    // The load that follows reads it back.
    EXPECT_TRUE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);
    ASSERT_TRUE(m_world.Run("za_global = nil"));
    EXPECT_TRUE(profiles.LoadCurrentProfile());
    EXPECT_EQ(m_world.Global(), "{}");

    // Ann loaded, then Bob's damaged save tried: Ann's game is not Bob's, and
    // what is saved next goes to Bob alone.
    profiles.SelectByName("Ann");
    ASSERT_TRUE(profiles.LoadCurrentProfile());
    file_test::WriteHostFile(m_world.SaveFile("p_000001.json"), "{damaged");
    profiles.SelectByName("Bob");
    EXPECT_FALSE(profiles.LoadCurrentProfile());
    // Here a script does reset the state after the refused load, which must not change to whom it
    // belongs.
    ASSERT_TRUE(m_world.Run("za_global = {}"));
    EXPECT_TRUE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);
    ASSERT_TRUE(m_world.Run("za_global = nil"));
    EXPECT_TRUE(profiles.LoadCurrentProfile());
    EXPECT_EQ(m_world.Global(), "{}");

    // A level boundary: the emptied state belongs to nobody until loaded.
    profiles.SelectByName("Ann");
    ASSERT_TRUE(profiles.LoadCurrentProfile());
    // Ann stays selected, but the state no longer counts as hers, so the save below is refused and
    // her file keeps its game instead of receiving an empty one.
    profiles.ForgetLoadedGame();
    ASSERT_TRUE(m_world.Run("za_global = {}"));
    // Removes earlier lines, so the warning looked for must come from the save that follows.
    log.Clear();
    EXPECT_FALSE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: no profile's game was loaded; no profile save is written."));

    // A load that finds no current profile leaves nothing loaded either.
    profiles.SelectByName("Bob");
    ASSERT_TRUE(profiles.LoadCurrentProfile());
    profiles.DeleteProfile("Ann");
    profiles.DeleteProfile("Bob");
    EXPECT_FALSE(profiles.LoadCurrentProfile());
    // The new Bob has the name of the one whose game was loaded last. The name alone must not give
    // him that game.
    EXPECT_TRUE(profiles.AddProfile("Bob"));
    profiles.SelectByName("Bob");
    EXPECT_FALSE(profiles.SaveCurrentProfile());

    // The loaded profile deleted: nothing is saved into the current one.
    zA_Profiles again;
    again.AddProfile("Ann");
    again.AddProfile("Cid");
    again.SelectByName("Cid");
    again.LoadCurrentProfile();
    again.SelectByName("Ann");
    // Cid owns the loaded state while Ann is current. Once he is gone the state has no owner left,
    // and it must not pass to Ann just because she is selected.
    again.DeleteProfile("Cid");
    ASSERT_EQ(again.GetCurrentProfileName(), "Ann");
    EXPECT_FALSE(again.SaveCurrentProfile());

    // A fresh start that never loaded a profile writes no save at all.
    zA_Profiles restarted;
    ASSERT_EQ(restarted.GetCurrentProfileName(), "Ann");
    // The same warning was logged earlier in this test, so the log is emptied to make sure that it
    // is logged again.
    log.Clear();
    EXPECT_FALSE(restarted.SaveCurrentProfile());
    EXPECT_FALSE(file_test::fs::exists(m_world.SaveFile("p_000000.json")));
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: no profile's game was loaded; no profile save is written."));
}

TEST_F(ProfilesTest, AnUnusableListIsMovedAside)
{
    // The list may be cut off in the middle, lack its profiles, hold an object where the array
    // belongs, or be an array as a whole.
    const std::vector<std::string> texts = {"{\"current\":0,\"profiles\":[{\"id\":", "{\"current\":0}",
                                            "{\"current\":0,\"profiles\":{}}", "[1]"};
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const std::string copy = "profile_list.json.bad-" + std::to_string(i + 1);
        WriteList(texts[i]);
        LogCapture log;
        zA_Profiles profiles;
        // The constructor alone has moved the file, before any profile is added.
        EXPECT_EQ(m_world.ReadSave(copy), texts[i]);
        EXPECT_TRUE(log.Contains("Warning: zA_Profiles: save/profile_list.json can not be used as it is; it is kept "
                                 "as save/" +
                                 copy + "."));
        profiles.AddProfile("New");
        profiles.SelectByName("New");
        // With the old file set aside the name is free, so a new list may be written, and the copy
        // must come through that unchanged.
        EXPECT_TRUE(profiles.SaveList());
        EXPECT_EQ(m_world.ReadSave(copy), texts[i]);
        zA_Profiles reread;
        EXPECT_EQ(reread.GetCurrentProfileName(), "New");
    }
}

TEST_F(ProfilesTest, CraftedIdsAreSkippedAndKeptInTheCopy)
{
    // An id is also the name of the save file, so it has to match the pattern exactly. The
    // rejected ones contain a path, have five digits instead of six, or end in a letter.
    const std::string list =
        ListFile(0, {{"../../evil", "E"}, {"p_12345", "Short"}, {"p_000001", "Good"}, {"p_00000a", "Hex"}});
    WriteList(list);
    LogCapture log;
    zA_Profiles profiles;
    // One bad entry does not cost the player the others: the valid profile is still there.
    EXPECT_EQ(Ids(profiles), std::vector<std::string>{"p_000001"});
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: the profile entry 0 with the id '../../evil' is skipped: ids are "
                             "'p_' and six digits."));
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: save/profile_list.json can not be used as it is; it is kept as "
                             "save/profile_list.json.bad-1."));
    // Three skipped entries and one line about the copy.
    EXPECT_EQ(log.Lines().size(), 4u);
    // The list as it was stays in the copy, also once the list is written.
    EXPECT_EQ(m_world.ReadSave("profile_list.json.bad-1"), list);
    EXPECT_TRUE(profiles.SaveList());
    EXPECT_EQ(m_world.ReadSave("profile_list.json.bad-1"), list);
    // The list written anew no longer has the skipped entries, which is why the copy has to be
    // made before.
    EXPECT_NE(m_world.ReadSave("profile_list.json"), list);
}

TEST_F(ProfilesTest, LongNamesAreCutWhenTheListIsRead)
{
    struct Case {
        const char* name;
        std::string stored;
        std::string read;
        // Cutting a name loses data, so the list as it was must be kept aside just when a cut took
        // place.
        bool copied;
    };
    const std::string e = "\xC3\xA9"; // two bytes, one character
    // The string constructor can repeat a single byte only, and these pieces are longer.
    auto Repeat = [](const std::string& piece, size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    // The limit is 40 characters, not bytes: 41 two-byte characters keep 40, which is 80 bytes.
    // Bytes that form no valid sequence count one each. The five-byte pieces therefore count five
    // and 8 of them fit, the two-byte cut sequences count two and 20 fit, and one valid character
    // leaves room for 39 stray bytes.
    const std::vector<Case> cases = {
        {"forty", std::string(40, 'a'), std::string(40, 'a'), false},
        {"forty-one", std::string(41, 'a'), std::string(40, 'a'), true},
        {"two-byte characters", Repeat(e, 41), Repeat(e, 40), true},
        {"ten megabytes", std::string(10 * 1024 * 1024, 'x'), std::string(40, 'x'), true},
        // Bytes that continue no lead byte count one each.
        {"ten megabytes of continuation bytes", std::string(10 * 1024 * 1024, '\x80'), std::string(40, '\x80'),
         true},
        {"continuation bytes after a character", e + std::string(50, '\xBF'), e + std::string(39, '\xBF'), true},
        {"four-byte characters", Repeat("\xF0\x9F\x98\x80", 41), Repeat("\xF0\x9F\x98\x80", 40), true},
        {"no lead byte of a valid form", Repeat("\xF8\x88\x80\x80\x80", 10), Repeat("\xF8\x88\x80\x80\x80", 8),
         true},
        {"a cut sequence", Repeat("\xE2\x82", 30), Repeat("\xE2\x82", 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the number 1 again, so each case can look for its copy under the same name.
        file_test::fs::remove(m_world.SaveFile("profile_list.json.bad-1"));
        WriteList(ListFile(0, {{"p_000000", c.stored}}));
        LogCapture log;
        zA_Profiles profiles;
        EXPECT_EQ(profiles.GetCurrentProfileName(), c.read);
        // Forty characters of at most four bytes each bound the size of a name at 160 bytes, even
        // for the stored ten megabytes.
        EXPECT_LE(profiles.GetCurrentProfileName().size(), 160u);
        EXPECT_EQ(file_test::fs::exists(m_world.SaveFile("profile_list.json.bad-1")), c.copied);
        // Works in both directions: the warning must appear for a name that was cut and must be
        // absent for one of exactly forty characters.
        EXPECT_EQ(log.Contains("Warning: zA_Profiles: the name of the profile entry 0 is cut to 40 characters."),
                  c.copied);
    }
}

TEST_F(ProfilesTest, AListThatCanNotBeKeptAsideIsNeverWritten)
{
    // No regular file: it can be neither read nor moved.
    file_test::WriteHostFile(m_world.SaveFile("profile_list.json") / "inside", "kept");
    LogCapture log;
    // The constructor finds a directory where the list should be, reports it and goes on with an
    // object that can still be used in memory.
    zA_Profiles profiles;
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: save/profile_list.json can not be used as it is and no copy of it "
                             "could be kept; the profile list is not saved."));
    profiles.AddProfile("New");
    // Adding still works, but writing stays refused for this object, because the list found at the
    // start could not be preserved.
    EXPECT_FALSE(profiles.SaveList());
    EXPECT_EQ(m_world.ReadSave("profile_list.json/inside"), "kept");
}

} // namespace
