// The "partsys" object: which definition file and player it picks, how it
// forwards its stages, and the play state in its properties.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/part_sys_rnd.h"
#include "anim/particles/part_sys_vell.h"
#include "anim/particles/particle_system.h"
#include "core/data/data_table.h"
#include "scene/objects/object_factory.h"
#include "support/file_support.h"
#include "support/particle_support.h"
#include "support/texture_support.h"
#include "tools/fixtures/prst_writer.h"

namespace {

using namespace particle_test;

// gtest builds a new fixture object for each test, so every test starts with its own m_sandbox and
// m_random and has to put the files it needs itself.
class ParticleSystemTest : public ::testing::Test {
protected:
    // A string literal picks this overload. A bare brace list of small numbers would fit both
    // overloads and not compile, which is why the byte cases below spell out
    // std::vector<std::uint8_t>.
    void Put(const std::string& sName, const std::string& sText) { m_sandbox.Put(sName, file_test::Bytes(sText)); }
    void Put(const std::string& sName, const std::vector<std::uint8_t>& vBytes) { m_sandbox.Put(sName, vBytes); }

    // sRes goes in without an extension; the object adds ".prst" or ".xml" itself. Load only hands
    // over the properties, and LoadResource then makes sure the player is made. Together the two
    // calls log a missing file once, which AMissingDefinitionLogsTheXmlPath relies on.
    std::unique_ptr<zR_ParticleSystem> Load(const std::string& sRes)
    {
        auto pObject = std::make_unique<zR_ParticleSystem>("fx");
        zR_DataTable table;
        table.SetString("res", sRes);
        pObject->Load(table);
        pObject->LoadResource();
        return pObject;
    }

    // Builds the smallest binary definition: the type, one name and no emitters. The check is an
    // EXPECT because a gtest ASSERT returns without a value and so cannot stand in a function that
    // returns bytes.
    static std::vector<std::uint8_t> Prst(const std::string& sType, const std::string& sName)
    {
        prst_writer::PrstWriter w(sType);
        w.Text(prst_writer::SystemFields(), "name", sName).Close();
        EXPECT_EQ(w.Errors(), "");
        return w.Bytes();
    }

    texture_test::TextureSandbox m_sandbox;
    FixedRandom m_random;
};

TEST_F(ParticleSystemTest, TheFileAndTheTypePickThePlayer)
{
    // Both forms of the same resource exist here, and only the names differ, so GetName tells
    // which file was read. The binary one wins.
    Put("assets/both.prst", Prst("rnd", "from prst"));
    Put("assets/both.xml", R"(<ps type="rnd" name="from xml"/>)");
    // A missing type and an empty type are different cases: without the attribute the text goes to
    // the script player, while type="" on the next line gives no player.
    Put("assets/plain.xml", "<ps><emit/></ps>");
    Put("assets/empty_type.xml", R"(<ps type=""/>)");
    Put("assets/curves.xml", R"(<ps type="rnd" name="curves"/>)");
    Put("assets/attributes.xml", R"(<ps type="vell"/>)");
    Put("assets/unknown.xml", R"(<ps type="sparkle"/>)");
    Put("assets/not_ps.xml", R"(<effect type="rnd"/>)");
    Put("assets/broken.xml", R"(<ps type="rnd")");
    // The binary file has a type that gives no player here, although a good XML file lies beside
    // it. The object must not fall back to that XML, or the case would end with a curve player.
    Put("assets/other.prst", Prst("anm", "x"));
    Put("assets/other.xml", R"(<ps type="rnd"/>)");
    // Unreadable binary data beside a good XML file: once the ".prst" exists it decides alone, so
    // the result is no player.
    Put("assets/cut.prst", std::vector<std::uint8_t>{1, 1, 3, 'r', 'n', 'd', 1, 9});
    Put("assets/cut.xml", R"(<ps type="rnd"/>)");
    Put("assets/header.prst", std::vector<std::uint8_t>{0, 1, 3, 'r', 'n', 'd', 0});

    // Each kind stands for one player class in the switch below: Curves for zR_PartSysImpl_Rnd,
    // Script for zR_PartSysImpl_Complex, Attributes for zR_PartSysImpl_Vell, and None for a null
    // player.
    enum Kind { None, Curves, Script, Attributes };
    struct Case {
        const char* szRes;
        Kind kind;
        const char* szName;
    };
    const std::vector<Case> vCases = {
        {"assets/both", Curves, "from prst"},
        {"assets/plain", Script, ""},
        {"assets/empty_type", None, ""},
        {"assets/curves", Curves, "curves"},
        {"assets/attributes", Attributes, ""},
        {"assets/unknown", None, ""},
        {"assets/not_ps", None, ""},
        {"assets/broken", None, ""},
        {"assets/other", None, ""},
        {"assets/cut", None, ""},
        {"assets/header", None, ""},
    };
    for (const Case& c : vCases) {
        // The log is compared as a whole at the end of each pass, so lines left by the case before
        // would fail this one.
        m_sandbox.Log().Clear();
        auto pObject = Load(c.szRes);
        zR_PartSysImpl* pPlayer = pObject->GetPlayer();
        switch (c.kind) {
        case None: EXPECT_FALSE(pPlayer) << c.szRes; break;
        case Script: EXPECT_TRUE(dynamic_cast<zR_PartSysImpl_Complex*>(pPlayer)) << c.szRes; break;
        case Attributes: EXPECT_TRUE(dynamic_cast<zR_PartSysImpl_Vell*>(pPlayer)) << c.szRes; break;
        case Curves: {
            auto* pCurves = dynamic_cast<zR_PartSysImpl_Rnd*>(pPlayer);
            // The checks after this use the pointer, so a wrong player has to end the test here;
            // the cases that follow are then not run.
            ASSERT_TRUE(pCurves) << c.szRes;
            EXPECT_EQ(pCurves->GetName(), c.szName);
            EXPECT_FALSE(pCurves->IsEmbedded());
            EXPECT_EQ(pCurves->GetOwner(), pObject.get());
            break;
        }
        }
        if (pPlayer) {
            EXPECT_TRUE(pPlayer->IsPlaying()) << c.szRes << " plays once loaded";
        }
        // Only XML that does not parse is worth a line; the rest is no player.
        if (std::string(c.szRes) == "assets/broken") {
            EXPECT_EQ(m_sandbox.Log().Lines(),
                      std::vector<std::string>{"Error: assets/broken.xml does not parse: line 1, XML_ERROR_PARSING_ELEMENT."});
        } else {
            EXPECT_TRUE(m_sandbox.Log().Lines().empty()) << c.szRes;
        }
    }
}

// With neither form present the log names only the XML path, in a single line. The calls after
// that check that an object without a player still gets through its stages.
TEST_F(ParticleSystemTest, AMissingDefinitionLogsTheXmlPath)
{
    auto pObject = Load("assets/none");
    EXPECT_FALSE(pObject->GetPlayer());
    EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{"Error: file not found assets/none.xml."});
    m_sandbox.Log().Clear();
    pObject->TraceInfo(0, "> ");
    // TraceInfo puts the play state in its second line, after the given prefix. An object without
    // a player reports playing=0, the same as one whose player is stopped.
    ASSERT_EQ(m_sandbox.Log().Lines().size(), 2u);
    EXPECT_EQ(m_sandbox.Log().Lines()[1], ">   - ; playing=0");
    // Nothing is compared for these three calls: they pass by returning without a player to
    // forward to.
    pObject->Process(zR_FrameTime(0.1f, 0.1f, 0.0f));
    pObject->LoadGraphic();
    pObject->Draw(nullptr, zR_DrawState());
}

// The order of the Load calls is the subject here: play state first, then the resource, then the
// same play state again.
TEST_F(ParticleSystemTest, PropertiesReachThePlayerOnlyOnceItExists)
{
    Put("assets/fx.xml", R"(<ps type="rnd"/>)");
    zR_ParticleSystem object("fx");
    zR_DataTable table;
    table.SetBool("playing", false);
    // This table has no res, so there is nothing to apply "playing" to. The value is not kept for
    // later either: the player made below starts out playing.
    object.Load(table);
    EXPECT_FALSE(object.GetPlayer());
    zR_DataTable res;
    res.SetString("res", "assets/fx");
    // No LoadResource call is needed here, since reading a changed res makes the player within
    // Load.
    object.Load(res);
    ASSERT_TRUE(object.GetPlayer()) << "a new res loads the resource";
    EXPECT_TRUE(object.GetPlayer()->IsPlaying()) << "the earlier properties found no player";
    object.Load(table);
    EXPECT_FALSE(object.GetPlayer()->IsPlaying());
    m_sandbox.Log().Clear();
    object.TraceInfo(0, "");
    EXPECT_EQ(m_sandbox.Log().Lines().back(), "  - ; playing=0");

    object.UnloadResource();
    EXPECT_FALSE(object.GetPlayer());
    // The object still knows its res after unloading, so it can build a new player. The stop from
    // the last table belonged to the old player and is gone.
    object.LoadResource();
    ASSERT_TRUE(object.GetPlayer());
    EXPECT_TRUE(object.GetPlayer()->IsPlaying()) << "a reload plays as its loading gives";
}

TEST_F(ParticleSystemTest, PlayStateRoundTripsThroughProperties)
{
    Put("assets/fx.xml", R"(<ps type="rnd"/>)");
    auto pObject = Load("assets/fx");
    zR_PartSysImpl* pPlayer = pObject->GetPlayer();
    ASSERT_TRUE(pPlayer);
    pPlayer->Stop(false);
    pPlayer->SetPause(true);
    zR_DataTable saved;
    pObject->Save(saved, false);
    ASSERT_TRUE(saved.AtKey("playing"));
    EXPECT_FALSE(saved.AtKey("playing")->GetBool());
    EXPECT_TRUE(saved.AtKey("pause")->GetBool());
    // Reading such a saved table back therefore also drops the particles of a stopped effect,
    // because a missing "clear" counts as true, as the next test shows.
    EXPECT_FALSE(saved.AtKey("clear")) << "clear is never written";

    // Both states are set to the opposite of what was saved, so the values checked after Load can
    // only come from the table.
    pPlayer->Start();
    pPlayer->SetPause(false);
    pObject->Load(saved);
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_TRUE(pPlayer->IsPaused());
    pPlayer->Start();
    EXPECT_TRUE(pPlayer->IsPaused()) << "a pause survives a start";
}

TEST_F(ParticleSystemTest, PlayingFalseClearsUnlessToldNotTo)
{
    // With ver 1.3 the count of 100 is taken as written. Without ver the old format would apply
    // and multiply it by the lifetime of 10, giving 1000.
    Put("assets/fx.xml", std::string(R"(<ps type="rnd" ver="1.3"><emit playing="1" lifetime="10">)") +
                             Constant("part_count", 100.0f) + Constant("part_lifetime", 10.0f) + "</emit></ps>");
    struct Case {
        const char* szName;
        std::function<void(zR_DataTable&)> fill;
        bool bPlaying;
        bool bParticles;
        // Stopped (keeping the particles) before the table is read, so that a
        // start must come from the table itself.
        bool bStoppedFirst = false;
    };
    // The two rows with a table as the value belong together: it cannot become a bool, so a
    // playing effect goes on playing and a stopped one stays stopped, both with their particles.
    const std::vector<Case> vCases = {
        {"playing 0, no clear", [](zR_DataTable& t) { t.SetInt("playing", 0); }, false, false},
        {"playing 0, clear 0",
         [](zR_DataTable& t) {
             t.SetInt("playing", 0);
             t.SetInt("clear", 0);
         },
         false, true},
        // A start clears what a stop kept: this effect has no warm-up.
        {"playing as text", [](zR_DataTable& t) { t.SetString("playing", "1"); }, true, false, true},
        {"playing 1 as a number", [](zR_DataTable& t) { t.SetInt("playing", 1); }, true, false, true},
        {"playing as a table", [](zR_DataTable& t) { t.AddTable("playing"); }, true, true},
        {"playing as a table, stopped", [](zR_DataTable& t) { t.AddTable("playing"); }, false, true, true},
    };
    for (const Case& c : vCases) {
        auto pObject = Load("assets/fx");
        ASSERT_TRUE(pObject->GetPlayer());
        // The effect needs live particles before the table is read; otherwise the rows that expect
        // none would pass without anything being cleared.
        RunFrames(*pObject->GetPlayer(), 10);
        ASSERT_GT(pObject->GetPlayer()->GetParticleCount(), 0);
        if (c.bStoppedFirst) {
            pObject->GetPlayer()->Stop(false);
            ASSERT_FALSE(pObject->GetPlayer()->IsPlaying());
        }
        zR_DataTable table;
        c.fill(table);
        // The log is emptied in each pass, so the check after the loop sees only what the last row
        // logged. Keep a row with a table as its value at the end of vCases.
        m_sandbox.Log().Clear();
        pObject->Load(table);
        EXPECT_EQ(pObject->GetPlayer()->IsPlaying(), c.bPlaying) << c.szName;
        EXPECT_EQ(pObject->GetPlayer()->GetParticleCount() > 0, c.bParticles) << c.szName;
    }
    EXPECT_TRUE(m_sandbox.Log().Contains("Error: Can not convert a value of 'playing' (Data_Table) to Data_Bool"));
}

TEST(ParticleObjectKind, IsRegisteredAsPartsys)
{
    // The factory has to know the kind before Create is asked for it, so the registration comes
    // first.
    RegisterParticleObjectKinds();
    std::unique_ptr<zR_Object> pObject(zR_ObjectFactory::Create("partsys"));
    ASSERT_TRUE(pObject);
    EXPECT_EQ(pObject->GetTypeName(), "partsys");
    // The type name is only text; the cast proves that the factory made the right class.
    EXPECT_TRUE(dynamic_cast<zR_ParticleSystem*>(pObject.get()));
}

} // namespace
