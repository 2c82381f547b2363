// The game's kinds as the application registers them: every name makes an
// object that reports that kind and saves and loads its own keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

TEST(GameKinds, RegisteredInTheApplicationsOrder)
{
    EXPECT_EQ(GetGameObjectKinds(), (std::vector<std::string>{"partsys_pm", "partsys_gm", "zoomview", "textedit", "textadapt",
                                                                "transparentobject", "scrollcontainer", "spr_gm",
                                                                "bakecontainer", "puzzle"}));
}

TEST(GameKinds, EveryKindIsMadeByItsNameAndRoundTripsItsProperties)
{
    KindsWorld world;
    for (const std::string& sKind : GetGameObjectKinds()) {
        SCOPED_TRACE(sKind);
        std::unique_ptr<zR_Object> pObject(zR_ObjectFactory::Create(sKind));
        ASSERT_TRUE(pObject);
        EXPECT_EQ(pObject->GetTypeName(), sKind);
        zR_DataTable saved;
        pObject->Save(saved, false);
        std::unique_ptr<zR_Object> pCopy(zR_ObjectFactory::Create(sKind));
        pCopy->Load(saved);
        zR_DataTable again;
        pCopy->Save(again, false);
        EXPECT_EQ(saved.GetSize(), again.GetSize());
    }
}

TEST(GameKinds, KindPropertiesSurviveSaveAndLoad)
{
    KindsWorld world;
    struct Case {
        const char* szKind;
        const char* szKey;
        float fValue;
    };
    const std::vector<Case> vCases = {
        {"zoomview", "max_scale", 3.0f},     {"zoomview", "min_scale", 0.5f},
        {"scrollcontainer", "cellsize", 80.0f}, {"puzzle", "mask_scale_x", 2.5f},
        {"puzzle", "offset_y", 12.0f},       {"bakecontainer", "bake", 1.0f},
        {"spr_gm", "bake", 1.0f},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(std::string(c.szKind) + " " + c.szKey);
        std::unique_ptr<zR_Object> pObject(zR_ObjectFactory::Create(c.szKind));
        zR_DataTable table;
        table.WriteFloat(c.szKey, c.fValue);
        pObject->Load(table);
        zR_DataTable saved;
        pObject->Save(saved, false);
        float fSaved = 0.0f;
        EXPECT_TRUE(saved.ReadFloat(c.szKey, fSaved));
        EXPECT_EQ(fSaved, c.fValue);
    }
}

} // namespace
