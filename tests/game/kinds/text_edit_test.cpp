// The text edit on the real mono font in the live scene: the keys it answers,
// the characters it lets in, where its caret stands and blinks, and typed
// markup, which shows as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kinds/text_edit.h"
#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

// At size 17 every mono glyph is 10 wide and a line's texture adds 8.
constexpr int kSize = 17;
// A float because texture widths are floats: n characters on one line give n * 10 + 8.
constexpr float kGlyph = 10.0f;

// One event to send: nCode is a character code or a key code depending on nType, and Arrive puts
// it into the matching field of the event.
struct Press {
    int nType;
    int nCode;
};
// Takes a whole character code, not a byte of its encoding: an e with an acute accent is 0xE9,
// although its UTF-8 form has two bytes.
Press Char(int c) { return {zR_Input_Char, c}; }
Press Key(int k) { return {zR_Input_KeyDown, k}; }
const Press kLeft = Key(zA_Key_Left);
const Press kRight = Key(zA_Key_Right);
const Press kBack = Key(zA_Key_Backspace);
const Press kDelete = Key(zA_Key_Delete);

// Goes byte by byte, so it suits ASCII text; other characters have to be given through Char. The
// unsigned type keeps bytes above 127 from turning negative.
std::vector<Press> Typing(const std::string& sText)
{
    std::vector<Press> vPresses;
    for (unsigned char c : sText)
        vPresses.push_back(Char(c));
    return vPresses;
}

// Lets a test write typing and single keys as one sequence. A bare brace list cannot be an
// operand, which is why the cases spell out std::vector<Press>.
std::vector<Press> operator+(std::vector<Press> vFirst, const std::vector<Press>& vThen)
{
    vFirst.insert(vFirst.end(), vThen.begin(), vThen.end());
    return vFirst;
}

// The fixture makes edits at (200, 100) and sends its events to the same point. Send runs a frame
// after the events, while Arrive leaves them waiting, and the difference matters to the tests of
// what a script reads between input and update.
class TextEditTest : public ::testing::Test {
protected:
    TextEditTest() { m_world.UseMonoFont(); }

    // The table comes by value, so callers add their own keys and the ones below override them.
    // The running number keeps names apart, so a test can make several edits without deleting any.
    zA_TextEdit* Make(zR_DataTable table = zR_DataTable())
    {
        table.SetString("res", "assets/fonts/mono");
        table.SetInt("fontsize", kSize);
        table.SetString("trg_enter", "enter");
        table.SetFloat("pos_x", 200.0f);
        table.SetFloat("pos_y", 100.0f);
        return m_world.Make<zA_TextEdit>("textedit", "edit" + std::to_string(m_nMade++), table);
    }

    // The presses, as they arrive at the start of a frame.
    void Arrive(const std::vector<Press>& vPresses)
    {
        // A character event carries its code in the value field and leaves the key at 0; a key
        // event does the reverse.
        for (const Press& press : vPresses)
            m_world.Input(zR_InputEvent(press.nType, press.nType == zR_Input_Char ? 0 : press.nCode,
                                        press.nType == zR_Input_Char ? press.nCode : 0, 200.0f, 100.0f));
    }
    void Send(const std::vector<Press>& vPresses)
    {
        Arrive(vPresses);
        m_world.Frame();
    }

    // The text as a script reads it.
    static std::string ReadText(zA_TextEdit* pEdit)
    {
        zR_DataTable table;
        pEdit->Save(table, false);
        const zR_Data* pText = table.AtKey("text");
        // A missing key reads as "(none)", so it cannot be mistaken for an empty text.
        return pText ? pText->GetString() : "(none)";
    }

    // The caret is drawn as a line strip and the text is not, so this count tells whether the
    // caret was drawn. Calls add up until they are cleared, so a test clears them before the frame
    // it looks at.
    int LineDraws() const
    {
        int nLines = 0;
        for (const zR_RecordedCall& call : m_world.Device().GetCalls()) {
            if (call.sName == "DrawPrimitive" && !call.vArgs.empty() &&
                call.vArgs[0] == static_cast<std::int64_t>(zR_DevPrimitive::LineStrip))
                ++nLines;
        }
        return nLines;
    }

    // Without a texture the width is -1, which no rendered text can have.
    static float Shown(zA_TextEdit* pEdit) { return pEdit->GetTexture() ? pEdit->GetTexture()->GetWidth() : -1.0f; }

    KindsWorld m_world;
    int m_nMade = 0;
};

TEST_F(TextEditTest, TheKeyTable)
{
    // The strings and numbers go into the edit's table before it is made; nCaret is the number of
    // characters in front of the caret at the end.
    struct Case {
        const char* szWhat;
        std::vector<std::pair<const char*, const char*>> vStrings;
        std::vector<std::pair<const char*, int>> vInts;
        std::vector<Press> vPresses;
        const char* szWant;
        int nCaret;
    };
    // In the backspace and delete row, two lefts put the caret at 2 in "abcd"; Backspace takes "b"
    // and moves it to 1, Delete takes "c" and leaves it there: "ad", 1. In the non-ASCII row the
    // set is compared by whole characters, so 0xC3, the first byte of the allowed one, is refused.
    const std::vector<Case> vCases = {
        {"maxchars 3 refuses the fourth", {}, {{"maxchars", 3}}, Typing("abcd"), "abc", 3},
        {"only the allowed set", {{"allowed_characters", "0123456789"}}, {}, Typing("a1b2"), "12", 2},
        {"an empty set takes all", {}, {}, Typing("a1 ?"), "a1 ?", 4},
        {"a non-ASCII character in the set", {{"allowed_characters", "\xC3\xA9"}}, {}, {Char(0xE9), Char(0xC3)},
         "\xC3\xA9", 1},
        {"arrows keep the preset text", {{"text", "name"}}, {{"clearonfirstinput", 1}}, {kLeft, kRight, kLeft},
         "name", 3},
        {"the first character clears the preset", {{"text", "name"}}, {{"clearonfirstinput", 1}},
         std::vector<Press>{kLeft} + Typing("xy"), "xy", 2},
        {"so does the first backspace", {{"text", "name"}}, {{"clearonfirstinput", 1}}, {kBack}, "", 0},
        {"a refused character clears nothing", {{"text", "name"}, {"allowed_characters", "abc"}},
         {{"clearonfirstinput", 1}}, Typing("x"), "name", 4},
        {"without the flag the preset stays", {{"text", "name"}}, {}, Typing("s"), "names", 5},
        {"backspace and delete around the caret", {}, {}, Typing("abcd") + std::vector<Press>{kLeft, kLeft, kBack, kDelete},
         "ad", 1},
        {"typing at the caret", {}, {}, Typing("ad") + std::vector<Press>{kLeft} + Typing("bc"), "abcd", 3},
        {"backspace at the start", {}, {}, Typing("ab") + std::vector<Press>{kLeft, kLeft, kLeft, kBack}, "ab", 0},
        {"delete at the end", {}, {}, Typing("ab") + std::vector<Press>{kRight, kDelete}, "ab", 2},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        zR_DataTable table;
        for (const auto& [szKey, szValue] : c.vStrings)
            table.SetString(szKey, szValue);
        for (const auto& [szKey, nValue] : c.vInts)
            table.SetInt(szKey, nValue);
        zA_TextEdit* pEdit = Make(table);
        Send(c.vPresses);
        EXPECT_EQ(pEdit->GetText(), c.szWant);
        EXPECT_EQ(pEdit->GetCaret(), c.nCaret);
        // Holds for the empty text as well: no entries still give a texture 8 wide.
        EXPECT_EQ(Shown(pEdit), kGlyph * static_cast<float>(pEdit->GetEntries().size()) + 8.0f);
    }
}

TEST_F(TextEditTest, EveryCharacterIsMeasuredByTheFont)
{
    zA_TextEdit* pEdit = Make();
    Send(Typing("Wi."));
    ASSERT_EQ(pEdit->GetEntries().size(), 3u);
    for (const zA_TextEditChar& entry : pEdit->GetEntries())
        EXPECT_EQ(entry.nWidth, 10) << entry.sText;
    // Characters the font gives no width are not taken in: Tab, Escape,
    // and the characters that Backspace and Enter also send.
    Send({Char(9), Char(27), Char(8), Char(13)});
    // Character 8 must not delete the last letter: erasing belongs to the key event, and acting on
    // both would remove two characters for one press.
    EXPECT_EQ(pEdit->GetText(), "Wi.");
    // A preset text outside ASCII keeps its characters.
    zR_DataTable table;
    table.SetString("text", "n\xC3\xA9");
    zA_TextEdit* pPreset = Make(table);
    // Three bytes, two characters: the text is split by character, so the caret and Backspace
    // cannot land inside one.
    ASSERT_EQ(pPreset->GetEntries().size(), 2u);
    // An entry keeps both forms: the code, and the UTF-8 bytes that make up the text.
    EXPECT_EQ(pPreset->GetEntries()[1].nCode, 0xE9u);
    EXPECT_EQ(pPreset->GetEntries()[1].sText, "\xC3\xA9");
}

TEST_F(TextEditTest, ATextSetLaterReplacesTheEntriesAndReArmsTheClearing)
{
    zR_DataTable table;
    table.SetString("text", "name");
    table.SetInt("clearonfirstinput", 1);
    zA_TextEdit* pEdit = Make(table);
    // The first letter clears "name" and uses up the clearing, so "b" is added to "a".
    Send(Typing("ab"));
    EXPECT_EQ(pEdit->GetText(), "ab");

    // As a script sets it: the shown edit takes the new text as its entries.
    zR_DataTable set;
    set.SetString("text", "xyz");
    pEdit->Load(set);
    // Read right after the load, with no frame between: the entries are already the new ones, and
    // the caret stands behind them.
    EXPECT_EQ(pEdit->GetEntries().size(), 3u);
    EXPECT_EQ(pEdit->GetCaret(), 3);
    Send(Typing("q"));
    // "q" replaces "xyz" instead of following it, because loading a text makes the next input
    // clear it again.
    EXPECT_EQ(pEdit->GetText(), "q");
}

TEST_F(TextEditTest, WhatIsTypedReadsBackBeforeTheNextFrame)
{
    // The Enter trigger runs in the frame's script calls, before the field's
    // own update: what it reads must already hold the keys of that frame.
    struct Case {
        const char* szWhat;
        const char* szPreset;
        std::vector<Press> vBefore;
        std::vector<Press> vThisFrame;
        const char* szRead;
    };
    const std::vector<Case> vCases = {
        {"a name and Enter", "", {}, Typing("Ann") + std::vector<Press>{Key(zA_Key_Enter)}, "Ann"},
        {"over a hint the first key clears", "Type a name", {},
         Typing("Cy") + std::vector<Press>{Key(zA_Key_Enter)}, "Cy"},
        {"the last letters of a name", "", Typing("Be"), Typing("a"), "Bea"},
        {"a backspace", "", Typing("abc"), {kBack}, "ab"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        zR_DataTable table;
        table.SetString("text", c.szPreset);
        table.SetInt("clearonfirstinput", 1);
        zA_TextEdit* pEdit = Make(table);
        // These keys get a frame of their own and are part of the text before the next ones
        // arrive.
        Send(c.vBefore);
        Arrive(c.vThisFrame);
        // No frame has run since the keys arrived, so saving has to count the waiting keys too,
        // including the clearing of the hint: "Cy", not "Type a nameCy".
        EXPECT_EQ(ReadText(pEdit), c.szRead);
        m_world.Frame();
        // The frame must not apply the same keys a second time: "Be" and "a" still read "Bea"
        // after it.
        EXPECT_EQ(ReadText(pEdit), c.szRead);
        EXPECT_EQ(pEdit->GetText(), c.szRead);
    }

    // A text a script sets reads back at once, too.
    zA_TextEdit* pEdit = Make();
    zR_DataTable set;
    set.SetString("text", "xyz");
    pEdit->Load(set);
    // No frame here either: the loaded text itself is read back.
    EXPECT_EQ(ReadText(pEdit), "xyz");
}

TEST_F(TextEditTest, ARefusedCharacterGoesNoFurther)
{
    zR_DataTable table;
    table.SetInt("maxchars", 1);
    zA_TextEdit* pEdit = Make(table);
    zR_DrawState state;
    // The event goes straight to the edit and not through the scene, so the draw state for the hit
    // test has to be computed here.
    pEdit->ComputeDrawState(state, zR_DrawState(), 0);
    const zR_InputEvent typed(zR_Input_Char, 0, 'a', 200.0f, 100.0f);
    // Over the text, the first character counts as a hit like any event.
    EXPECT_TRUE(pEdit->OnInput(typed, nullptr, state));
    // The update takes in the waiting character. From here on the edit holds the one character
    // that maxchars allows.
    pEdit->Process(zR_FrameTime());
    // The same event at the same point now reports no hit: the refusal comes before the test of
    // the position.
    EXPECT_FALSE(pEdit->OnInput(typed, nullptr, state));
    EXPECT_EQ(pEdit->GetEntries().size(), 1u);
}

TEST_F(TextEditTest, EnterQueuesItsTriggerWithTheEditAsSender)
{
    zA_TextEdit* pEdit = Make();
    // Drops whatever making the edit has queued, so the list below holds the Enter key's trigger
    // alone.
    m_world.Events().Take();
    Send({Key(zA_Key_Enter)});
    EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"enter@" + pEdit->GetName()}));
}

TEST_F(TextEditTest, TheCaretStandsAfterTheCharacterBeforeIt)
{
    // nLefts moves the caret back from the end of the typed text; fX and fY are relative to the
    // edit's origin.
    struct Case {
        const char* szWhat;
        int nAlign;
        int nAlignV;
        int nMaxWidth;
        const char* szText;
        int nLefts;
        float fX;
        float fY; // kCentre: the centred form, from the texture's height
    };
    // A marker, not a position: none of the heights written out below equals -1.
    const float kCentre = -1.0f;
    // From the left, x is a quarter of the font size, 10 for each character before the caret on
    // its line, and 1: 4.25 + 40 + 1 = 45.25 for "abcd". Centred lines start at minus half their
    // width, right ones at minus the whole width and the quarter. From the top, y is 21.25 and
    // grows by 17 a line. A space that breaks a line adds no width, so four characters of "abc def
    // ghi" still give 30.
    const std::vector<Case> vCases = {
        {"left, end", 0, 0, -1, "abcd", 0, 17 / 4.0f + 40 + 1, 17 * 1.25f},
        {"left, middle", 0, 0, -1, "abcd", 2, 17 / 4.0f + 20 + 1, 17 * 1.25f},
        {"left, start", 0, 0, -1, "abcd", 4, 17 / 4.0f + 1, 17 * 1.25f},
        {"centred", 1, 1, -1, "abcd", 2, -20 + 20 + 1, kCentre},
        {"right, bottom", 2, 2, -1, "abcd", 2, -40 + 20 - 17 / 4.0f + 1, -17 * 0.25f},
        // Words "abc ", "def ", "ghi" on three lines of 45.
        {"wrapped, last line", 0, 0, 45, "abc def ghi", 0, 17 / 4.0f + 30 + 1, 17 * 1.25f + 17 * 2},
        {"wrapped, after a space that broke", 0, 0, 45, "abc def ghi", 7, 17 / 4.0f + 30 + 1, 17 * 1.25f},
        {"wrapped, bottom", 2, 2, 45, "abc def ghi", 0, -30 + 30 - 17 / 4.0f + 1, -17 * 0.25f},
        {"a long word stands alone", 0, 0, 45, "abcdefgh ij", 0, 17 / 4.0f + 20 + 1, 17 * 1.25f + 17},
        {"no width: one line", 0, 0, 0, "abc def ghi", 0, 17 / 4.0f + 110 + 1, 17 * 1.25f},
        {"negative width: one line", 0, 0, -5, "abc def ghi", 0, 17 / 4.0f + 110 + 1, 17 * 1.25f},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        zR_DataTable table;
        table.SetInt("align", c.nAlign);
        table.SetInt("align_v", c.nAlignV);
        table.SetInt("maxwidth", c.nMaxWidth);
        zA_TextEdit* pEdit = Make(table);
        // The round brackets matter: they give nLefts copies of the key, and none for 0.
        Send(Typing(c.szText) + std::vector<Press>(static_cast<size_t>(c.nLefts), kLeft));
        // The centred text starts half its height above the origin, and the first line's 21.25
        // counts from there.
        const float fWantY = c.fY == kCentre ? -pEdit->GetRect().h / 2.0f + 17 * 1.25f : c.fY;
        EXPECT_FLOAT_EQ(pEdit->GetCaretPos().x, c.fX);
        EXPECT_FLOAT_EQ(pEdit->GetCaretPos().y, fWantY);
    }
}

TEST_F(TextEditTest, TheCaretShowsSevenTenthsOfEverySecondAndAMoveRestartsIt)
{
    zA_TextEdit* pEdit = Make();
    Send(Typing("ab"));
    // The blink timer has 1/60 s from the typing frame: 0.27, 0.52, 0.77,
    // 1.02 (taken back to 0.02) and 0.27.
    std::vector<bool> vShown;
    // The caret shows while the timer is below 0.7, so the third frame, at 0.77, is the one
    // without it. The timer keeps the rest when it passes 1, which is why 1.02 goes on as 0.02 and
    // not as 0.
    for (float fDt : {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}) {
        // Cleared before each frame, so an earlier caret is not counted again.
        m_world.Device().ClearCalls();
        m_world.Frame(fDt);
        vShown.push_back(LineDraws() == 1);
    }
    EXPECT_EQ(vShown, (std::vector<bool>{true, true, false, true, true}));
    // Five steps of 0.25 and the first 1/60 make 1.267, less the one second taken back.
    EXPECT_NEAR(pEdit->GetBlinkTimer(), 1.0f / 60.0f + 0.25f, 1e-5f);

    // At the end the right arrow moves nothing but shows the caret again.
    m_world.Frame(0.5f);
    // 0.267 + 0.5 = 0.767, in the hidden part, so the caret seen below can come just from the key.
    EXPECT_GT(pEdit->GetBlinkTimer(), 0.7f);
    // The key is sent to (0, 0), away from the edit: keys reach it without the pointer over it.
    m_world.Input(zR_InputEvent(zR_Input_KeyDown, zA_Key_Right, 0, 0.0f, 0.0f));
    EXPECT_EQ(pEdit->GetCaret(), 2);
    // Checked before a frame runs: the key resets the timer when it arrives.
    EXPECT_EQ(pEdit->GetBlinkTimer(), 0.0f);
    m_world.Device().ClearCalls();
    // A frame of no length draws without moving the timer on.
    m_world.Frame(0.0f);
    EXPECT_EQ(LineDraws(), 1);

    // An inactive edit still draws its text, but no caret.
    pEdit->SetActive(false);
    m_world.Device().ClearCalls();
    m_world.Frame(0.0f);
    // The timer still stands at 0, where an active edit shows its caret, so its absence comes from
    // the edit being inactive.
    EXPECT_EQ(LineDraws(), 0);
    EXPECT_EQ(m_world.WindowDraws().size(), 1u);
}

TEST_F(TextEditTest, TypedMarkupIsShownAsTyped)
{
    zA_TextEdit* pEdit = Make();
    Send(Typing("<b>x</b> <<>"));
    EXPECT_EQ(pEdit->GetText(), "<b>x</b> <<>");
    // Eight characters for the tagged "x", one space and three brackets.
    ASSERT_EQ(pEdit->GetEntries().size(), 12u);
    for (const zA_TextEditChar& entry : pEdit->GetEntries())
        EXPECT_EQ(entry.nWidth, 10) << entry.sText;
    // Twelve glyphs, not the "x" that the markup would leave.
    EXPECT_EQ(Shown(pEdit), 12 * kGlyph + 8.0f);

    // Saved and loaded again, the text is still what was typed.
    zR_DataTable saved;
    pEdit->Save(saved, false);
    // The saved table holds the first edit's name, which the copy must not take over.
    saved.Set("name", nullptr);
    zA_TextEdit* pCopy = m_world.Make<zA_TextEdit>("textedit", "copy", saved);
    m_world.Frame();
    // If saving changed the brackets to protect them from the markup, loading has to undo it, or
    // the copy would show more characters than were typed.
    EXPECT_EQ(pCopy->GetText(), "<b>x</b> <<>");
    EXPECT_EQ(Shown(pCopy), 12 * kGlyph + 8.0f);
}

TEST_F(TextEditTest, TheCaretGoesBackToTheStartWhenTheFieldIsCleared)
{
    // fX follows the same rule as for typed text with a line width of 0, leaving the quarter of
    // the font size, where the alignment has one, and the 1.
    struct Case {
        const char* szWhat;
        int nAlign;
        float fX;
    };
    // An empty field: the caret stands where the first character will.
    for (const Case& c : std::vector<Case>{{"left", 0, 17 / 4.0f + 1}, {"centred", 1, 1.0f}, {"right", 2, -17 / 4.0f + 1}}) {
        SCOPED_TRACE(c.szWhat);
        zR_DataTable table;
        table.SetInt("align", c.nAlign);
        zA_TextEdit* pEdit = Make(table);
        Send(Typing("abcdefgh") + std::vector<Press>{kLeft, kLeft, kLeft});
        // With five characters before it the caret is at 55.25, 11 or -33.25, so the check after
        // the clearing cannot pass by the caret having stood there all along.
        ASSERT_NE(pEdit->GetCaretPos().x, c.fX);
        // As a script clears it.
        zR_DataTable cleared;
        cleared.SetString("text", "");
        pEdit->Load(cleared);
        // The caret's place is read after an update, run here directly instead of through a whole
        // frame.
        pEdit->Process(zR_FrameTime());
        // The old index was 5; kept, it would point past the end of the empty text.
        EXPECT_EQ(pEdit->GetCaret(), 0);
        EXPECT_TRUE(pEdit->GetEntries().empty());
        EXPECT_FLOAT_EQ(pEdit->GetCaretPos().x, c.fX);
    }
}

} // namespace
