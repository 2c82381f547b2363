// za.textedit.Length on a real text edit, typed into with the mono font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kinds/text_edit.h"
#include "game/script/game_script_api.h"
#include "support/game_kinds_support.h"
#include "support/script_hub_support.h"

namespace {

using Texts = std::vector<std::string>;

class TextEditLengthTest : public ScriptHubTest {
protected:
    // The script functions must be registered before a test runs any code, and the font must be
    // usable before a text edit is made.
    TextEditLengthTest()
    {
        RegisterGameScriptFunctions(*m_pHub);
        m_world.UseMonoFont();
    }

    std::vector<std::string> Eval(const std::string& sCode)
    {
        // Captured values add up in the fixture, so they are cleared to return just those of this
        // piece of code.
        m_vCaptured.clear();
        // gtest's ASSERT macros work only in functions returning void, so a failed script is
        // reported here and the helper still returns.
        EXPECT_TRUE(Run(sCode)) << sCode;
        return Captured();
    }

    kinds_test::KindsWorld m_world;
};

TEST_F(TextEditLengthTest, CountsTheCharactersAndNamesWhatIsWrong)
{
    zR_DataTable table;
    table.SetString("res", "assets/fonts/mono");
    table.SetInt("fontsize", 17);
    table.SetString("text", "Ann");
    zA_TextEdit* pEdit = m_world.Make<zA_TextEdit>("textedit", "name_edit", table);
    ASSERT_NE(pEdit, nullptr);
    m_world.Make<zR_Object>("obj", "plain");
    // Making the objects may log too; clearing keeps the later comparison to the lines that Length
    // itself writes.
    m_world.Log().Clear();
    EXPECT_EQ(Eval("Capture(za.textedit.Length('name_edit'))"), Texts{"[int:3]"});
    // 0xE9 lies outside ASCII and takes two bytes in UTF-8, yet the length grows by one, from 3 to
    // 4.
    pEdit->InsertChar(0xE9);
    EXPECT_EQ(Eval("Capture(za.textedit.Length('name_edit'))"), Texts{"[int:4]"});
    EXPECT_EQ(m_world.Log().Lines(), Texts{});

    // A failed call returns no value instead of 0, so a script can tell it from an empty edit.
    // Each of the three causes logs its own line, in the order of the calls.
    for (const char* szCall : {"za.textedit.Length()", "za.textedit.Length('nobody')", "za.textedit.Length('plain')"})
        EXPECT_EQ(Eval(std::string("Capture(") + szCall + ")"), Texts{"[]"}) << szCall;
    EXPECT_EQ(m_world.Log().Lines(),
              (Texts{"Error: za.textedit.Length must be args",
                     "za.textedit.Length object have name \"nobody\" is not existed",
                     "Error: za.textedit.Length object \"plain\" must have type textedit"}));
}

} // namespace
