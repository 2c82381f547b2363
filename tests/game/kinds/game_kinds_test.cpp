// The game's kinds as the application registers them: every name makes an
// object that reports that kind and saves and loads its own keys.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/game_kinds_support.h"
#include "support/script_hub_support.h"

namespace {

using namespace kinds_test;

// Checks the list of registered kinds, then makes objects through the factory by name and sends
// their properties through Load and Save. The list is compared as a vector, so a changed order
// fails just as a missing name does. It also drives the round trip test, so a newly registered
// kind is tried there without further work, at first with the shared values only. Both factory
// tests keep a KindsWorld alive for their whole body and put it up before the first Create.
TEST(GameKinds, RegisteredInTheApplicationsOrder)
{
    EXPECT_EQ(GetGameObjectKinds(), (std::vector<std::string>{"partsys_pm", "partsys_gm", "zoomview", "textedit", "textadapt",
                                                                "transparentobject", "scrollcontainer", "spr_gm",
                                                                "bakecontainer", "puzzle"}));
}

TEST(GameKinds, EveryKindIsMadeByItsNameAndRoundTripsItsProperties)
{
    KindsWorld world;
    // Values away from the defaults, which Save leaves out: the shared ones
    // of every object and each kind's own.
    const std::vector<std::pair<std::string, std::string>> vShared = {
        {"pos_x", "float:12.5"}, {"pos_y", "float:-3"}, {"scale_x", "float:0.75"}, {"visible", "bool:false"}};
    // A kind without an entry here, such as "textedit", is tested with the shared values and its
    // name alone.
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>> kOwn = {
        {"partsys_gm", {{"game_mode", "int:1"}}},
        {"zoomview",
         {{"candrag", "bool:false"}, {"canzoom", "bool:false"}, {"max_scale", "float:3"}, {"min_scale", "float:0.5"}}},
        {"scrollcontainer",
         {{"cellsize", "float:80"}, {"horizontal", "bool:false"}, {"dragenabled", "bool:false"}}},
        {"spr_gm", {{"bake", "int:1"}}},
        {"bakecontainer", {{"bake", "int:1"}}},
        {"puzzle",
         {{"mask", "str:pieces/m"}, {"offset_x", "int:3"}, {"offset_y", "int:4"}, {"mask_scale_x", "float:2.5"},
          {"mask_scale_y", "float:1.5"}}},
    };
    for (const std::string& sKind : GetGameObjectKinds()) {
        SCOPED_TRACE(sKind);
        // The object is never attached to a scene, so the test owns it.
        std::unique_ptr<zR_Object> pObject(zR_ObjectFactory::Create(sKind));
        ASSERT_TRUE(pObject);
        EXPECT_EQ(pObject->GetTypeName(), sKind);
        std::vector<std::pair<std::string, std::string>> vValues = vShared;
        if (const auto it = kOwn.find(sKind); it != kOwn.end())
            vValues.insert(vValues.end(), it->second.begin(), it->second.end());
        zR_DataTable given;
        given.SetString("name", sKind + "_piece");
        for (const auto& [sKey, sValue] : vValues) {
            // For "float:12.5" the colon is at 5, and the text from 6 on is "12.5".
            const std::string sText = sValue.substr(sValue.find(':') + 1);
            // rfind with position 0 can match only at the start, so this is a prefix test. What
            // matches none of the three prefixes is stored as a string.
            if (sValue.rfind("float:", 0) == 0)
                given.SetFloat(sKey, std::stof(sText));
            else if (sValue.rfind("int:", 0) == 0)
                given.SetInt(sKey, std::stoi(sText));
            else if (sValue.rfind("bool:", 0) == 0)
                given.SetBool(sKey, sText == "true");
            else
                given.SetString(sKey, sText);
        }
        pObject->Load(given);
        zR_DataTable saved;
        pObject->Save(saved, false);
        // The description carries the type, so a value that comes back as "int:80" instead of
        // "float:80" fails although the number is right.
        for (const auto& [sKey, sValue] : vValues)
            EXPECT_EQ(DescribeData(saved.AtKey(sKey)), sValue) << sKey;
        EXPECT_EQ(DescribeData(saved.AtKey("name")), "str:" + sKind + "_piece");
        // A copy loaded from what was saved saves the same, key for key.
        std::unique_ptr<zR_Object> pCopy(zR_ObjectFactory::Create(sKind));
        // Loads what was saved, not the given table, so a key that Save writes in a form Load
        // cannot read shows up as a difference.
        pCopy->Load(saved);
        zR_DataTable again;
        pCopy->Save(again, false);
        // Compares the whole tables, including keys the test did not set itself.
        EXPECT_EQ(DescribeData(&again), DescribeData(&saved));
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
        // Every value goes in as a float, also for "offset_y" and "bake", which the round trip
        // test expects as integers. Load has to accept a number of the other type.
        table.WriteFloat(c.szKey, c.fValue);
        pObject->Load(table);
        zR_DataTable saved;
        pObject->Save(saved, false);
        float fSaved = 0.0f;
        EXPECT_TRUE(saved.ReadFloat(c.szKey, fSaved));
        // Exact comparison works because each value in the table, such as 0.5 or 2.5, has an exact
        // binary form.
        EXPECT_EQ(fSaved, c.fValue);
    }
}

} // namespace
