/*
 * Exercises the resource hub without real files: fake resources look their path up in an in-memory
 * set and record what happened to them. The fixture registers a creator and a kind check for each
 * of three kinds, and the tests then request, add or drop resources and compare handles, loads and
 * destruction counts. A request that misses the cache goes from the hub to a creator, then to the
 * fake's Load, which writes to the shared Disk record. That record has to outlive the fakes,
 * because each keeps a reference to it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "support/log_support.h"

namespace {

// Stands in for the files behind the file manager.
struct Disk {
    std::set<std::string> files;
    // Attempted files in call order, failures included, so a test can tell a cache hit (no new
    // entry) from a reload.
    std::vector<std::string> loads;
    int destroyed = 0;
};

bool FilesAreQuiet()
{
    return zR_FileManager::GetInstance() && zR_FileManager::GetInstance()->IsQuiet();
}

class FakeResource : public zR_Resource {
public:
    FakeResource(Disk& disk, int kind, const char* extension) : m_disk(disk), m_nKind(kind), m_sExtension(extension) {}
    ~FakeResource() override
    {
        ++m_disk.destroyed;
        // The counter goes up before the callback, and the callback runs while the fake's members
        // still exist. It may call back into the hub, which the tests on dropping resources make
        // use of.
        if (m_fnOnDestroy)
            m_fnOnDestroy();
    }

    bool Load(const std::string& path) override
    {
        const std::string file = path + m_sExtension;
        m_disk.loads.push_back(file);
        // Sampled inside Load, so it shows the flag the hub had set by then, not one set later.
        m_bThreadLoadSeen = GetThreadLoad();
        if (!m_disk.files.count(file)) {
            if (!FilesAreQuiet())
                LogPrintf("Error: file '%s' not found", file.c_str());
            return false;
        }
        SetName(path);
        return true;
    }

    Disk& m_disk;
    int m_nKind;
    std::string m_sExtension;
    bool m_bThreadLoadSeen = false;
    std::function<void()> m_fnOnDestroy;
};

int KindOf(const std::shared_ptr<zR_Resource>& resource)
{
    auto* fake = dynamic_cast<FakeResource*>(resource.get());
    return fake ? fake->m_nKind : -1;
}

class ResHubTest : public ::testing::Test {
protected:
    ResHubTest()
    {
        Register(ZR_RES_IMAGE_TEXTURE, ".png");
        Register(ZR_RES_FRAME_TEXTURE, ".xml");
        Register(ZR_RES_FONT, ".zrfnt");
    }

    void Register(int kind, const char* extension)
    {
        // The creator returns a raw pointer that the hub takes over. The second callback answers
        // whether a cached resource is really of this kind, which a path lookup alone cannot tell.
        m_hub.RegisterKind(
            kind, [this, kind, extension] { return new FakeResource(m_disk, kind, extension); },
            [kind](const zR_Resource& resource) {
                auto* fake = dynamic_cast<const FakeResource*>(&resource);
                return fake && fake->m_nKind == kind;
            });
    }

    // Members are destroyed in reverse order, so the hub goes first and its last fakes can still
    // write to m_disk in their destructors. Moving m_disk below m_hub would leave them with a
    // dangling reference.
    zR_FileManager m_files;
    Disk m_disk;
    zR_ResHub m_hub;
};

} // namespace

TEST_F(ResHubTest, IsTheInstanceWhileItLives)
{
    EXPECT_EQ(zR_ResHub::GetInstance(), &m_hub);
    {
        // While the first hub lives, a second one neither takes over the instance when built nor
        // clears it when destroyed.
        zR_ResHub second;
        EXPECT_EQ(zR_ResHub::GetInstance(), &m_hub);
    }
    EXPECT_EQ(zR_ResHub::GetInstance(), &m_hub);
}

TEST_F(ResHubTest, SharesOneHandlePerNormalisedPath)
{
    m_disk.files = {"gfx/a/b.png", "gfx/A/b.png"};
    auto first = m_hub.GetImageTexture("gfx\\a\\b");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "gfx/a/b");
    EXPECT_EQ(m_hub.GetImageTexture("gfx/a/b"), first);
    EXPECT_EQ(m_hub.GetImageTexture("gfx\\a/b"), first);

    auto upper = m_hub.GetImageTexture("gfx/A/b");
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(upper, first);
    // Four requests, two loads: the three slash variants share one key, while the capital A makes
    // another, so case is significant.
    EXPECT_EQ(m_disk.loads, (std::vector<std::string>{"gfx/a/b.png", "gfx/A/b.png"}));
    EXPECT_EQ(m_hub.GetCount(), 2u);
}

TEST_F(ResHubTest, EmptyPathAndUnknownKindGiveNothing)
{
    m_disk.files = {"x.png"};
    EXPECT_EQ(m_hub.GetResource("", ZR_RES_IMAGE_TEXTURE), nullptr);
    EXPECT_EQ(m_hub.GetResource("x", 2), nullptr);
    EXPECT_EQ(m_hub.CreateResource(2), nullptr);
    EXPECT_TRUE(m_disk.loads.empty());
}

TEST_F(ResHubTest, FailedLoadCachesNothingAndIsTriedAgain)
{
    LogCapture log;
    EXPECT_EQ(m_hub.GetImageTexture("missing"), nullptr);
    EXPECT_EQ(m_hub.GetImageTexture("missing"), nullptr);
    EXPECT_EQ(m_hub.GetCount(), 0u);
    EXPECT_EQ(m_disk.loads.size(), 2u);
    // Each attempt creates its own fake, which is deleted when Load returns false.
    EXPECT_EQ(m_disk.destroyed, 2);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: file 'missing.png' not found",
                                                      "Error: file 'missing.png' not found"}));
}

// A cached resource of another kind is never handed out as the asked kind.
TEST_F(ResHubTest, HitOfAnotherKindIsAMissForTheAskedKind)
{
    m_disk.files = {"pic.png", "both.png", "both.xml"};
    auto picture = m_hub.GetImageTexture("pic");
    ASSERT_EQ(KindOf(picture), ZR_RES_IMAGE_TEXTURE);

    EXPECT_EQ(m_hub.GetFrameTexture("pic"), nullptr) << "no atlas file: nothing, not the picture";
    EXPECT_EQ(m_hub.GetFont("pic"), nullptr);
    EXPECT_EQ(m_hub.FindResource("pic"), picture) << "the picture stays cached";
    EXPECT_EQ(m_hub.GetImageTexture("pic"), picture);

    auto bothPicture = m_hub.GetImageTexture("both");
    // The cached picture fails the atlas kind check, so both.xml is loaded and takes over the
    // path's single entry.
    auto bothAtlas = m_hub.GetFrameTexture("both");
    ASSERT_EQ(KindOf(bothAtlas), ZR_RES_FRAME_TEXTURE);
    EXPECT_EQ(m_hub.FindResource("both"), bothAtlas) << "the loaded kind replaces the entry";
    EXPECT_EQ(KindOf(bothPicture), ZR_RES_IMAGE_TEXTURE) << "its holder keeps the picture";
    EXPECT_EQ(m_hub.GetFrameTexture("both"), bothAtlas);
}

TEST_F(ResHubTest, GetTextureTriesTheAtlasQuietlyThenThePicture)
{
    LogCapture log;
    m_disk.files = {"atlas.xml", "atlas.png", "plain.png"};
    EXPECT_EQ(KindOf(m_hub.GetTexture("atlas")), ZR_RES_FRAME_TEXTURE);
    EXPECT_EQ(KindOf(m_hub.GetTexture("plain")), ZR_RES_IMAGE_TEXTURE);
    EXPECT_TRUE(log.Lines().empty()) << "a missing atlas is not reported";
    EXPECT_FALSE(FilesAreQuiet());

    // Both none.xml and none.png are tried, yet one line is logged, because quiet mode has ended
    // before the picture is attempted.
    EXPECT_EQ(m_hub.GetTexture("none"), nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: file 'none.png' not found"}));
    EXPECT_FALSE(FilesAreQuiet());
}

TEST_F(ResHubTest, FindNeverLoadsAndAddStoresUnderTheNormalisedPath)
{
    EXPECT_EQ(m_hub.FindResource("text\\key"), nullptr);
    EXPECT_EQ(m_hub.AddResource("text\\key", static_cast<zR_Resource*>(nullptr)), nullptr);
    EXPECT_EQ(m_hub.AddResource("text\\key", std::shared_ptr<zR_Resource>()), nullptr);
    EXPECT_EQ(m_hub.GetCount(), 0u);

    auto added = m_hub.AddResource("text\\key", new FakeResource(m_disk, ZR_RES_IMAGE_TEXTURE, ".png"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(m_hub.FindResource("text/key"), added);
    // Added by hand, it still serves requests of its own kind only.
    EXPECT_EQ(m_hub.GetImageTexture("text/key"), added);
    // The path is occupied by a picture, so this goes on to Load for text/key.zrfnt, which fails
    // because the disk is empty.
    EXPECT_EQ(m_hub.GetFont("text/key"), nullptr);

    auto replacement = std::make_shared<FakeResource>(m_disk, ZR_RES_FONT, ".zrfnt");
    EXPECT_EQ(m_hub.AddResource("text/key", replacement), replacement);
    EXPECT_EQ(m_hub.FindResource("text\\key"), replacement);
    EXPECT_EQ(m_hub.GetFont("text/key"), replacement);
    EXPECT_EQ(m_disk.loads, (std::vector<std::string>{"text/key.zrfnt"})) << "only the font miss loaded";
}

TEST_F(ResHubTest, ClearUsedResDropsOnlyWhatNobodyElseHolds)
{
    m_disk.files = {"shown.png", "unused.png"};
    auto shown = m_hub.GetImageTexture("shown");
    // The returned handle dies at the end of this statement, leaving the hub as the sole owner.
    m_hub.GetImageTexture("unused");
    ASSERT_EQ(m_hub.GetCount(), 2u);

    m_hub.ClearUsedRes(false);
    EXPECT_EQ(m_hub.FindResource("shown"), shown);
    EXPECT_EQ(m_hub.FindResource("unused"), nullptr);
    EXPECT_EQ(m_disk.destroyed, 1);

    m_hub.ClearUsedRes(true);
    EXPECT_EQ(m_hub.GetCount(), 0u);
    EXPECT_EQ(m_disk.destroyed, 1) << "the holder keeps it alive";
    EXPECT_EQ(shown->GetName(), "shown");
    shown.reset();
    EXPECT_EQ(m_disk.destroyed, 2);
}

TEST_F(ResHubTest, ResourceThatCallsBackWhileBeingDroppedIsSafe)
{
    m_disk.files = {"a.png", "b.png", "c.png"};
    for (const char* name : {"a", "b", "c"}) {
        auto resource = m_hub.GetImageTexture(name);
        // Each callback re-enters the hub while it is dropping entries. The local handle ends with
        // the iteration, so the hub's clear is what triggers the destructors.
        static_cast<FakeResource*>(resource.get())->m_fnOnDestroy = [this] {
            m_hub.ClearUsedRes(true);
            m_hub.FindResource("b");
        };
    }
    m_hub.ClearUsedRes(false);
    EXPECT_EQ(m_hub.GetCount(), 0u);
    EXPECT_EQ(m_disk.destroyed, 3);
}

TEST_F(ResHubTest, ThreadLoadFlagIsCopiedBeforeLoading)
{
    m_disk.files = {"t.png", "u.png"};
    auto before = m_hub.GetImageTexture("t");
    m_hub.SetLoadInThread(true);
    auto after = m_hub.GetImageTexture("u");
    EXPECT_FALSE(static_cast<FakeResource*>(before.get())->m_bThreadLoadSeen);
    EXPECT_TRUE(static_cast<FakeResource*>(after.get())->m_bThreadLoadSeen);
}

// Uses no fixture, because the fixture's own hub would stay the instance and hide this one.
TEST(ResHub, DestructorReleasesTheCachedHandles)
{
    Disk disk;
    disk.files = {"kept.png", "dropped.png"};
    std::shared_ptr<zR_Resource> kept;
    {
        zR_ResHub hub;
        hub.RegisterKind(ZR_RES_IMAGE_TEXTURE, [&disk] { return new FakeResource(disk, 0, ".png"); });
        kept = hub.GetImageTexture("kept");
        auto dropped = hub.GetImageTexture("dropped");
        // Runs during the hub's destructor, since the local handle is released before the hub and
        // the cache holds the last one. The instance must still be set at that point.
        static_cast<FakeResource*>(dropped.get())->m_fnOnDestroy = [] {
            ASSERT_NE(zR_ResHub::GetInstance(), nullptr);
            zR_ResHub::GetInstance()->ClearUsedRes(true);
        };
    }
    EXPECT_EQ(zR_ResHub::GetInstance(), nullptr);
    EXPECT_EQ(disk.destroyed, 1);
    EXPECT_EQ(kept->GetName(), "kept");
}
