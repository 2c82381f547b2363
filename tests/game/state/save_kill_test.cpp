// Two players take turns while the game saves their profiles and the
// settings, and the game is killed at random moments; now and then a file is
// damaged behind its back, and for a while a player's save is a folder that
// can be neither read nor kept aside. After every kill each file is whole
// (its old or its new version), no player's save holds the other's game, and
// every damaged file the game found is kept in a numbered copy.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/files/codec.h"
#include "core/formats/data_file.h"
#include "core/log.h"
#include "game/state/profiles.h"
#include "game/state/settings.h"
#include "support/game_state_support.h"
#include "support/log_support.h"

namespace {

using game_state_test::GameStateWorld;

constexpr int kKills = 300;
// One file damaged every this many kills, the four files in turn: three
// damages each stay within the five copies kept.
constexpr int kDamageEvery = 25;
// Between two damages, a player's save is a folder for these kills.
constexpr int kBlockFrom = 8;
constexpr int kBlockTo = 16;

const char* const kPlayers[2] = {"Ann", "Bob"};

std::unique_ptr<zR_Data> ReadQuietly(const std::string& path, int nMode)
{
    zR_FileManager* files = zR_FileManager::GetInstance();
    files->SetQuiet(true);
    std::unique_ptr<zR_Data> pData(LoadDataFromFile(path, nMode));
    files->SetQuiet(false);
    return pData;
}

class SaveKillTest : public ::testing::Test {
protected:
    // The scripted session: each round is a player who loads the game, plays
    // a step, and saves it and the settings. Every other round starts a
    // level; the others load their player within the last round's level, as
    // a menu does that switches players.
    [[noreturn]] void PlaySession(int nFirst, int nRounds)
    {
        SetLogSink([](std::string_view) {});
        zA_Profiles profiles;
        zA_Settings settings;
        settings.Load();
        for (int nRound = 0; nRounds < 0 || nRound < nRounds; ++nRound) {
            const std::string name = kPlayers[(nFirst + nRound) % 2];
            const std::string who = name == "Ann" ? "ann" : "bob";
            if (nRound % 2 == 0) {
                // A level starts: its state is empty and belongs to nobody.
                profiles.ForgetLoadedGame();
                m_world.Run("za_global = {}");
            }
            // A player the list lost comes back as a new profile.
            profiles.AddProfile(name);
            profiles.SelectByName(name);
            if (!profiles.LoadCurrentProfile())
                m_world.Run("za_global = {who = '" + who + "', n = 0, pad = string.rep('x', 20000)}");
            if (!m_world.Run("assert(za_global.who == '" + who + "')"))
                _exit(3);
            m_world.Run("za_global.n = za_global.n + 1");
            profiles.SaveCurrentProfile();
            settings.SetVolume("sfx", static_cast<float>(nRound % 100) / 100.0f);
            settings.Save();
        }
        _exit(0);
    }

    pid_t StartSession(int nFirst, int nRounds)
    {
        const pid_t child = fork();
        if (child == 0)
            PlaySession(nFirst, nRounds);
        return child;
    }

    struct Damage {
        std::string sFile; // in the save folder
        std::string sBytes;
    };

    // In turn: the profile list, Ann's save, the settings, Bob's save. A
    // damaged list loses its players, who come back under new ids: the saves
    // damaged before it are then met no more.
    void DamageOneFile(int nCount)
    {
        std::string file;
        switch (nCount % 4) {
        case 0:
            file = "profile_list.json";
            break;
        case 2:
            file = "settings.json";
            break;
        default:
            for (const zA_ProfileEntry& entry : m_vEntries) {
                if (entry.sName == kPlayers[nCount % 4 / 2])
                    file = entry.sId + ".json";
            }
        }
        if (file.empty() || !file_test::fs::exists(m_world.SaveFile(file)))
            return;
        const std::string whole = m_world.ReadSave(file);
        const std::string cut = whole.substr(0, whole.size() / 2) + "#";
        file_test::WriteHostFile(m_world.SaveFile(file), cut);
        m_vDamages.push_back({file, cut});
        // A player whose save is damaged starts afresh.
        m_mLastStep.erase(file);
    }

    // A player's save becomes a folder, the file kept out of the game's way
    // until UnblockSave puts it back.
    void BlockSave(int nCount)
    {
        for (const zA_ProfileEntry& entry : m_vEntries) {
            const std::string file = entry.sId + ".json";
            if (entry.sName != kPlayers[nCount % 2] || !file_test::fs::is_regular_file(m_world.SaveFile(file)))
                continue;
            file_test::fs::rename(m_world.SaveFile(file), m_world.SaveFile(file + ".held"));
            file_test::WriteHostFile(m_world.SaveFile(file) / "inside", "a folder");
            m_sBlocked = file;
        }
    }

    void UnblockSave()
    {
        if (m_sBlocked.empty())
            return;
        EXPECT_EQ(m_world.ReadSave(m_sBlocked + "/inside"), "a folder");
        file_test::fs::remove_all(m_world.SaveFile(m_sBlocked));
        file_test::fs::rename(m_world.SaveFile(m_sBlocked + ".held"), m_world.SaveFile(m_sBlocked));
        m_sBlocked.clear();
    }

    bool IsInjectedDamage(const std::string& file, const std::string& bytes) const
    {
        for (const Damage& damage : m_vDamages) {
            if (damage.sFile == file && damage.sBytes == bytes)
                return true;
        }
        return false;
    }

    // Each file is whole, or is a damage of ours that the game did not get to yet.
    void ExpectWholeFiles(int nKill)
    {
        SCOPED_TRACE("kill " + std::to_string(nKill));
        std::vector<zA_ProfileEntry>& entries = m_vEntries;
        entries.clear();
        const std::unique_ptr<zR_Data> pList = ReadQuietly("save/profile_list.json", 0);
        if (pList && pList->AsTable() && pList->AsTable()->AtKey("profiles")) {
            const zR_DataArray* pArray = pList->AsTable()->AtKey("profiles")->AsArray();
            ASSERT_NE(pArray, nullptr);
            for (size_t i = 0; i < pArray->GetSize(); ++i) {
                const zR_DataTable* pEntry = pArray->AtIndex(i)->AsTable();
                ASSERT_NE(pEntry, nullptr);
                entries.push_back(
                    {pEntry->AtKey("id")->GetString(), Base64Decode(pEntry->AtKey("name")->GetString())});
            }
        } else if (file_test::fs::exists(m_world.SaveFile("profile_list.json"))) {
            ASSERT_TRUE(IsInjectedDamage("profile_list.json", m_world.ReadSave("profile_list.json")))
                << "a torn profile list";
        }
        // An id names one player for good.
        for (const zA_ProfileEntry& entry : entries) {
            auto it = m_mOwners.emplace(entry.sId, entry.sName).first;
            ASSERT_EQ(it->second, entry.sName) << entry.sId;
        }
        for (const auto& [id, name] : m_mOwners) {
            const std::string file = id + ".json";
            if (!file_test::fs::exists(m_world.SaveFile(file)) || file == m_sBlocked)
                continue;
            const std::unique_ptr<zR_Data> pSave = ReadQuietly("save/" + file, 2);
            if (!pSave) {
                ASSERT_TRUE(IsInjectedDamage(file, m_world.ReadSave(file))) << "a torn save " << file;
                continue;
            }
            const zR_Data* pGame = pSave->AsTable()->AtKey("profile")->AsTable()->AtKey("game_data");
            ASSERT_NE(pGame, nullptr);
            const std::string who = pGame->AsTable()->AtKey("who")->GetString();
            EXPECT_EQ(who, name == "Ann" ? "ann" : "bob") << file << " holds another player's game";
            EXPECT_EQ(pGame->AsTable()->AtKey("pad")->GetString().size(), 20000u);
            // The step only grows: the file is the old version or a newer one.
            const int nStep = pGame->AsTable()->AtKey("n")->GetInt();
            auto last = m_mLastStep.find(file);
            if (last != m_mLastStep.end()) {
                EXPECT_GE(nStep, last->second) << file;
            }
            m_mLastStep[file] = nStep;
        }
        if (file_test::fs::exists(m_world.SaveFile("settings.json"))) {
            const std::unique_ptr<zR_Data> pSettings = ReadQuietly("save/settings.json", 0);
            if (!pSettings || !pSettings->AsTable()) {
                ASSERT_TRUE(IsInjectedDamage("settings.json", m_world.ReadSave("settings.json")))
                    << "torn settings";
            } else {
                EXPECT_EQ(pSettings->AsTable()->GetSize(), 9u);
            }
        }
    }

    // Every damage of ours that the game met is in one of its file's
    // numbered copies; one it never met is a save no profile names any more.
    void ExpectEveryDamageKept()
    {
        int nMet = 0;
        for (const Damage& damage : m_vDamages) {
            SCOPED_TRACE(damage.sFile);
            const bool bStillThere = file_test::fs::exists(m_world.SaveFile(damage.sFile)) &&
                                     m_world.ReadSave(damage.sFile) == damage.sBytes;
            if (bStillThere) {
                bool bListed = damage.sFile == "settings.json" || damage.sFile == "profile_list.json";
                for (const zA_ProfileEntry& entry : m_vEntries)
                    bListed = bListed || entry.sId + ".json" == damage.sFile;
                EXPECT_FALSE(bListed) << "left damaged";
                continue;
            }
            ++nMet;
            bool bFound = false;
            for (int n = 1; n <= 20 && !bFound; ++n) {
                const auto copy = m_world.SaveFile(damage.sFile + ".bad-" + std::to_string(n));
                bFound = file_test::fs::exists(copy) && file_test::ReadHostFile(copy) == damage.sBytes;
            }
            EXPECT_TRUE(bFound) << "no copy of the damaged file";
        }
        // The settings and the list are met by every start.
        EXPECT_GE(nMet, static_cast<int>(m_vDamages.size()) / 2);
    }

    GameStateWorld m_world;
    // The game's lines and the reader's, about the damages, stay out of the output.
    LogCapture m_log;
    std::vector<zA_ProfileEntry> m_vEntries;
    std::vector<Damage> m_vDamages;
    std::map<std::string, std::string> m_mOwners;
    std::map<std::string, int> m_mLastStep;
    std::string m_sBlocked; // the save that is a folder now
};

TEST_F(SaveKillTest, KilledAtRandomMomentsEveryFileStaysWholeAndEveryPlayerKeepsOnlyTheirOwnGame)
{
    // Both players and the settings are on disk before the first kill.
    pid_t first = StartSession(0, 2);
    ASSERT_GE(first, 0);
    int status = 0;
    waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectWholeFiles(-1);
    ASSERT_EQ(m_mOwners.size(), 2u);

    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> delay(0, 60000);
    int nDamages = 0;
    int nBlocks = 0;
    for (int nKill = 0; nKill < kKills; ++nKill) {
        if (nKill % kDamageEvery == kDamageEvery - 1)
            DamageOneFile(nDamages++);
        if (nKill % kDamageEvery == kBlockFrom)
            BlockSave(nBlocks++);
        if (nKill % kDamageEvery == kBlockTo)
            UnblockSave();
        const pid_t child = StartSession(nKill, -1);
        ASSERT_GE(child, 0);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        // A session that found another player's game in a save stops itself.
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << nKill << ": the session ended with " << WEXITSTATUS(status);
        ExpectWholeFiles(nKill);
        if (HasFatalFailure())
            return;
    }
    // A last session, not killed, meets whatever damage is still there.
    const pid_t last = StartSession(0, 2);
    ASSERT_GE(last, 0);
    waitpid(last, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ExpectWholeFiles(kKills);
    EXPECT_EQ(nDamages, kKills / kDamageEvery);
    ExpectEveryDamageKept();
}

} // namespace
