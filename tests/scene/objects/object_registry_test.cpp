/*
 * Checks which object zR_NameRegistry gives for a name while objects are built, renamed, attached
 * and deleted. Objects register themselves, and lookups through the registry's static Find and
 * through a hub see the same names. A name leads to one object, the one that claimed it last, and
 * the tests follow how that claim moves.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/object_support.h"

namespace {

using ObjectRegistryTest = SceneTest;

TEST_F(ObjectRegistryTest, NamedConstructionAndRenamingRegister)
{
    zR_Object unnamed;
    EXPECT_EQ(zR_NameRegistry::Find("door"), nullptr);

    zR_Object door("door");
    EXPECT_EQ(zR_NameRegistry::Find("door"), &door);

    door.SetName("gate");
    EXPECT_EQ(zR_NameRegistry::Find("door"), nullptr);
    EXPECT_EQ(zR_NameRegistry::Find("gate"), &door);
}

TEST_F(ObjectRegistryTest, NewestAttachedObjectOfANameWins)
{
    zR_Object root("root");
    auto* pFirst = new zR_Object("twin");
    auto* pSecond = new zR_Object("twin");
    EXPECT_EQ(zR_NameRegistry::Find("twin"), pSecond);

    root.Attach(pSecond);
    // Attaching claims the name again. pSecond held it as the newer object, and attaching pFirst
    // last hands it over.
    root.Attach(pFirst);
    EXPECT_EQ(zR_NameRegistry::Find("twin"), pFirst);
}

// Renaming or deleting one of two objects of a name must not hide the other.
TEST_F(ObjectRegistryTest, ReleasingANameKeepsALaterOwnerFindable)
{
    auto pOld = std::make_unique<zR_Object>("key");
    auto pNew = std::make_unique<zR_Object>("key");
    ASSERT_EQ(zR_NameRegistry::Find("key"), pNew.get());

    pOld->SetName("old_key");
    EXPECT_EQ(zR_NameRegistry::Find("key"), pNew.get());
    EXPECT_EQ(zR_NameRegistry::Find("old_key"), pOld.get());

    pOld->SetName("key");
    EXPECT_EQ(zR_NameRegistry::Find("key"), pOld.get());
    pOld.reset();
    // The name does not fall back to pNew, although pNew still bears it; it stays free until an
    // object claims it again.
    EXPECT_EQ(zR_NameRegistry::Find("key"), nullptr);

    auto pThird = std::make_unique<zR_Object>("key");
    // The entry now belongs to pThird, so deleting pNew must not clear it.
    pNew.reset();
    EXPECT_EQ(zR_NameRegistry::Find("key"), pThird.get());
}

TEST_F(ObjectRegistryTest, DeletingASubtreeReleasesEveryName)
{
    auto pRoot = std::make_unique<zR_Object>("room");
    auto* pTable = new zR_Object("table");
    pTable->Attach(new zR_Object("cup"));
    pRoot->Attach(pTable);
    ASSERT_EQ(zR_NameRegistry::Find("cup"), pTable->GetChild(0));

    pRoot.reset();
    EXPECT_EQ(zR_NameRegistry::Find("room"), nullptr);
    EXPECT_EQ(zR_NameRegistry::Find("table"), nullptr);
    EXPECT_EQ(zR_NameRegistry::Find("cup"), nullptr);
    // Also catches entries left under names that are not looked up above.
    EXPECT_EQ(zR_NameRegistry::GetSize(), 0u);
}

TEST_F(ObjectRegistryTest, HubFindsItsRootsAndRegisteredObjects)
{
    zR_ObjectHub hub;
    EXPECT_EQ(hub.FindObject("zr_origin"), hub.GetOrigin());
    EXPECT_EQ(hub.FindObject("zr_storage"), hub.GetStorage());
    EXPECT_EQ(hub.FindObject("never"), nullptr);

    auto* pLamp = new zR_Object("lamp");
    hub.AttachToOrigin(pLamp);
    EXPECT_EQ(hub.FindObject("lamp"), pLamp);
    pLamp->SetName("bulb");
    EXPECT_EQ(hub.FindObject("lamp"), nullptr);
    EXPECT_EQ(hub.FindObject("bulb"), pLamp);
}

} // namespace
