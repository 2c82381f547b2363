#include "game/state/profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/codec.h"
#include "support/game_state_support.h"
#include "support/log_support.h"

namespace {

using game_state_test::GameStateWorld;

std::vector<std::string> Ids(const zA_Profiles& profiles)
{
    std::vector<std::string> ids;
    for (const zA_ProfileEntry& entry : profiles.GetEntries())
        ids.push_back(entry.sId);
    return ids;
}

std::string ListFile(int current, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string text = "{\"current\":" + std::to_string(current) + ",\"profiles\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        text += (i ? "," : "") + std::string("{\"id\":\"") + entries[i].first + "\",\"name\":\"" +
                Base64Encode(entries[i].second) + "\"}";
    }
    return text + "]}";
}

class ProfilesTest : public ::testing::Test {
protected:
    void WriteList(const std::string& text) { file_test::WriteHostFile(m_world.SaveFile("profile_list.json"), text); }

    GameStateWorld m_world;
};

TEST_F(ProfilesTest, FirstStartHasNoProfiles)
{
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
    EXPECT_FALSE(profiles.AddProfile("Ann"));
    // Adding selects nothing and writes nothing.
    EXPECT_EQ(profiles.GetCurrentIndex(), -1);
    EXPECT_FALSE(file_test::fs::exists(m_world.SaveFile("profile_list.json")));

    WriteList(ListFile(0, {{"p_000000", "A"}, {"p_000007", "B"}}));
    profiles.Load();
    EXPECT_TRUE(profiles.AddProfile("C"));
    EXPECT_EQ(Ids(profiles), (std::vector<std::string>{"p_000000", "p_000007", "p_000008"}));
}

TEST_F(ProfilesTest, ANewIdNeverTakesOverASaveLeftBehind)
{
    WriteList(ListFile(0, {{"p_000003", "A"}}));
    file_test::WriteHostFile(m_world.SaveFile("p_000004.json"), "old");
    file_test::WriteHostFile(m_world.SaveFile("p_000005.json"), "old");
    zA_Profiles profiles;
    EXPECT_TRUE(profiles.AddProfile("B"));
    EXPECT_EQ(Ids(profiles), (std::vector<std::string>{"p_000003", "p_000006"}));
}

struct DeleteCase {
    const char* name;
    std::vector<std::string> profiles;
    std::string current;
    std::string deleted;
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
    for (const std::string& name : GetParam().profiles)
        ASSERT_TRUE(profiles.AddProfile(name));
    profiles.SelectByName(GetParam().current);
    profiles.DeleteProfile(GetParam().deleted);
    EXPECT_EQ(profiles.GetCurrentIndex(), GetParam().currentAfter);
    EXPECT_EQ(profiles.GetCurrentProfileName(), GetParam().currentNameAfter);
    // The list is written at once.
    zA_Profiles reread;
    EXPECT_EQ(reread.GetCount(), static_cast<int>(GetParam().profiles.size()) - 1);
    EXPECT_EQ(reread.GetCurrentProfileName(), GetParam().currentNameAfter);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfilesDeleteTest,
                         ::testing::Values(DeleteCase{"Earlier", {"P1", "P2", "P3"}, "P2", "P1", 0, "P2"},
                                           DeleteCase{"Current", {"P1", "P2", "P3"}, "P2", "P2", 0, "P1"},
                                           DeleteCase{"Later", {"P1", "P2", "P3"}, "P2", "P3", 1, "P2"},
                                           DeleteCase{"Only", {"P1"}, "P1", "P1", -1, "za_noprofiles"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfilesTest, DeletingRemovesTheSave)
{
    zA_Profiles profiles;
    profiles.AddProfile("A");
    profiles.SelectByName("A");
    profiles.LoadCurrentProfile();
    ASSERT_TRUE(m_world.Run("za_global = {level = 3}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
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
    const std::string name = "Zoë Ørsted 名前";
    {
        zA_Profiles profiles;
        profiles.AddProfile(name);
        profiles.SelectByName(name);
        ASSERT_TRUE(profiles.SaveList());
    }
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
    EXPECT_FALSE(profiles.LoadCurrentProfile()); // a new profile has no save yet
    ASSERT_TRUE(m_world.Run("za_global = {level = 3, items = {'key', 'lamp'}, name = 'x'}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
    ASSERT_TRUE(m_world.Run("za_global = nil"));
    EXPECT_TRUE(profiles.LoadCurrentProfile());
    EXPECT_EQ(m_world.Global(), "{\"items\":[\"key\",\"lamp\"],\"level\":3,\"name\":\"x\"}");
}

TEST_F(ProfilesTest, DamagedOrMalformedSavesAreRefused)
{
    zA_Profiles profiles;
    profiles.AddProfile("A");
    profiles.SelectByName("A");
    profiles.LoadCurrentProfile();
    ASSERT_TRUE(m_world.Run("za_global = {level = 3}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
    const std::string good = m_world.ReadSave("p_000000.json");
    const size_t digit = good.find('3', good.find("level"));
    ASSERT_NE(digit, std::string::npos);

    std::string changed = good;
    changed[digit] = '4';
    for (const std::string& save : {changed, std::string("{\"profile\":{}}"), good.substr(0, good.size() - 2)}) {
        file_test::WriteHostFile(m_world.SaveFile("p_000000.json"), save);
        ASSERT_TRUE(m_world.Run("za_global = 'untouched'"));
        EXPECT_FALSE(profiles.LoadCurrentProfile());
        EXPECT_EQ(m_world.Global(), "\"untouched\"");
    }
}

// The three ways the game state could land in the wrong profile's save.
TEST_F(ProfilesTest, TheGameStateIsOnlySavedIntoTheProfileItWasLoadedFor)
{
    zA_Profiles profiles;
    profiles.AddProfile("Ann");
    profiles.AddProfile("Bob");
    profiles.SelectByName("Ann");
    profiles.LoadCurrentProfile();
    ASSERT_TRUE(m_world.Run("za_global = {who = 'ann'}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
    profiles.SelectByName("Bob");
    profiles.LoadCurrentProfile();
    ASSERT_TRUE(m_world.Run("za_global = {who = 'bob'}"));
    ASSERT_TRUE(profiles.SaveCurrentProfile());
    const std::string annSave = m_world.ReadSave("p_000000.json");
    const std::string bobSave = m_world.ReadSave("p_000001.json");

    // Selected without loading: Bob's state goes to Bob, not to Ann.
    profiles.SelectByName("Ann");
    LogCapture log;
    ASSERT_TRUE(m_world.Run("za_global = {who = 'bob', later = true}"));
    EXPECT_TRUE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);
    EXPECT_NE(m_world.ReadSave("p_000001.json"), bobSave);
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: the game state was loaded for 'Bob'; it is saved there, not into "
                             "'Ann'."));

    // The loaded profile deleted: nothing is saved into the current one.
    profiles.DeleteProfile("Bob");
    ASSERT_EQ(profiles.GetCurrentProfileName(), "Ann");
    EXPECT_FALSE(profiles.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);

    // A fresh start that never loaded a profile writes no save at all.
    zA_Profiles restarted;
    ASSERT_EQ(restarted.GetCurrentProfileName(), "Ann");
    log.Clear();
    EXPECT_FALSE(restarted.SaveCurrentProfile());
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), annSave);
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: no profile's game was loaded; no profile save is written."));
}

TEST_F(ProfilesTest, AnUnusableListIsKeptAside)
{
    for (const std::string& text : {std::string("{\"current\":0,\"profiles\":[{\"id\":"), std::string("{\"current\":0}")}) {
        WriteList(text);
        LogCapture log;
        zA_Profiles profiles;
        EXPECT_EQ(m_world.ReadSave("profile_list.json.bad"), text);
        EXPECT_TRUE(log.Contains("Warning: zA_Profiles: save/profile_list.json can not be used; it is kept as "
                                 "save/profile_list.json.bad."));
        profiles.AddProfile("New");
        profiles.SaveList();
        EXPECT_EQ(m_world.ReadSave("profile_list.json.bad"), text);
    }
}

TEST_F(ProfilesTest, CraftedIdsAreSkipped)
{
    WriteList(ListFile(0, {{"../../evil", "E"}, {"p_12345", "Short"}, {"p_000001", "Good"}, {"p_00000a", "Hex"}}));
    LogCapture log;
    zA_Profiles profiles;
    EXPECT_EQ(Ids(profiles), std::vector<std::string>{"p_000001"});
    EXPECT_TRUE(log.Contains("Warning: zA_Profiles: the profile entry 0 with the id '../../evil' is skipped: ids are "
                             "'p_' and six digits."));
    EXPECT_EQ(log.Lines().size(), 3u);
}

} // namespace
