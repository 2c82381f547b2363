// The window procedure on the SDL window: SDL events pushed into the queue
// come out of the engine as input events with the virtual-key codes,
// characters, positions and wheel words of the desktop's window messages,
// and as activation changes, the Alt+Enter switch and close requests.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/messages/listener_base.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "support/engine_support.h"
#include "platform/null/null_device.h"
#include "platform/letterbox.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_window.h"

namespace {

using namespace engine_fakes;

// SDL windows without a device of their own: the input side alone.
class InputPlatform : public zR_SdlPlatform {
public:
    // The caller gets the ownership and the platform keeps only a bare pointer, through which the
    // tests pump the window. That pointer is good only while the owner keeps the window alive, and
    // each new window replaces it.
    std::unique_ptr<zR_Window> CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                               const std::string& sTitle) override
    {
        std::unique_ptr<zR_Window> pWindow = zR_SdlPlatform::CreateAppWindow(bFullscreen, nWidth, nHeight, sTitle);
        m_pWindow = pWindow.get();
        return pWindow;
    }
    std::unique_ptr<zR_Device> CreateDevice(zR_Window&, bool, int32_t, int32_t) override
    {
        return std::make_unique<zR_NullDevice>();
    }
    // The test program's working directory stays where it is.
    std::string GetProgramFolder() override { return {}; }

    zR_Window* m_pWindow = nullptr;
};

// The event starts zeroed, so fields not set here, such as the repeat count and the window id, are
// 0. The modifiers travel in the event itself: pushing it does not change SDL's own modifier
// state.
SDL_Event Key(Uint32 nType, SDL_Scancode scancode, SDL_Keycode sym, Uint16 nMod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = nType;
    event.key.type = nType;
    event.key.state = nType == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = nMod;
    return event;
}

SDL_Event Down(SDL_Scancode scancode, SDL_Keycode sym, Uint16 nMod = KMOD_NONE)
{
    return Key(SDL_KEYDOWN, scancode, sym, nMod);
}

SDL_Event Up(SDL_Scancode scancode, SDL_Keycode sym, Uint16 nMod = KMOD_NONE)
{
    return Key(SDL_KEYUP, scancode, sym, nMod);
}

// Copies at most one byte less than the array holds, and the zeroed event supplies the terminator;
// longer text would be cut. A text event has no modifier field, so a test that needs Ctrl held
// must set it with SDL_SetModState.
SDL_Event Text(const char* szText)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, szText, sizeof(event.text.text) - 1);
    return event;
}

SDL_Event Motion(Sint32 x, Sint32 y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event Button(Uint32 nType, Uint8 nButton, Sint32 x, Sint32 y)
{
    SDL_Event event{};
    event.type = nType;
    event.button.button = nButton;
    event.button.state = nType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// Positive steps turn the wheel away from the user. No position is set here, so the position a
// test expects comes from a Motion sent before it.
SDL_Event Wheel(Sint32 nSteps)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = nSteps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

SDL_Event WindowEvent(Uint8 nEvent)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = nEvent;
    return event;
}

SDL_Event Quit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

// "type key value (x, y)".
std::string Describe(const zR_InputEvent& event)
{
    // The tests compare this text. As the rows below show, type 0 is a key down, 1 a character, 2
    // a key up, 3 and 4 the left button down and up, 5 a move, 6 leaving the window and 7 the
    // wheel; the journals show 8 for activation and 9 for deactivation. Escape going down at the
    // origin reads "0 27 0 (0, 0)".
    return std::to_string(event.type) + " " + std::to_string(event.key) + " " + std::to_string(event.value) + " (" +
           std::to_string(static_cast<int>(event.x)) + ", " + std::to_string(static_cast<int>(event.y)) + ")";
}

// Builds the expected wheel value with the delta in the high 16 bits and zero in the low ones. One
// step gives 120 << 16 = 7864320; two steps back give -240, which is 0xFF10 as 16 bits, and so
// 0xFF100000 or -15728640. The unsigned casts keep the shift off a negative number.
std::string Wheel120(int nSteps)
{
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(nSteps * 120)) << 16));
}

class MessageCounter : public zR_Listener {
public:
    // A message counts only with a table that is present and empty, so a count of 1 checks the
    // payload as well as the sending.
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        if (id == Event_AltEnterToggled && pTable && pTable->GetSize() == 0)
            ++m_nCount;
    }
    int m_nCount = 0;
};

class WindowInputTest : public ::testing::Test {
protected:
    // One platform for the whole program: it keeps the video driver loaded
    // between the tests' windows.
    static void SetUpTestSuite()
    {
        // The derived parameterised fixtures are suites of their own and run this again, so the
        // guard keeps them all on one platform.
        if (s_pPlatform)
            return;
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        s_pPlatform = new InputPlatform();
        // SDL counts the loads of the GL library. This load is not undone between tests, so
        // closing one test's window does not drop the last reference.
        SDL_GL_LoadLibrary(nullptr);
    }

    WindowInputTest() : scene(journal), sound(journal), app(journal, "app"), listener(journal, "L") {}

    void Start(bool bFullscreen, int32_t nWidth, int32_t nHeight)
    {
        ASSERT_TRUE(s_pPlatform->IsVideoReady()) << SDL_GetError();
        // The engine works on the fixture's own fakes through these pointers, so it must be gone
        // before they are; TearDown sees to that.
        zR_EngineSeams seams;
        seams.pScene = &scene;
        seams.pSound = &sound;
        seams.pCursor = &cursor;
        m_pEngine = std::make_unique<Zerova_Impl>(*s_pPlatform, seams);
        app.m_startMode = JournalApplication::MakeMode(bFullscreen, nWidth, nHeight);
        app.m_switchMode = JournalApplication::MakeMode(false, nWidth, nHeight);
        ASSERT_TRUE(m_pEngine->Init(&app));
        m_pEngine->AddInputListener(&listener);
        m_pEngine->AddDrawListener(&listener);
        // What SDL reported about the new window is not under test.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Cleared last, so that nothing recorded during Init shows up in a test's expected events
        // or journal.
        scene.m_vEvents.clear();
        journal.clear();
    }
    void TearDown() override
    {
        // There is no engine when Start stopped at its video check, so the pointer has to be
        // tested. The listeners and the application are detached while the engine still exists,
        // and only then is it destroyed.
        if (m_pEngine) {
            m_pEngine->RemoveInputListener(&listener);
            m_pEngine->RemoveDrawListener(&listener);
            m_pEngine->SetApplication(nullptr);
        }
        m_pEngine.reset();
        // The SDL queue outlives the test, and an event left in it would reach the next test's
        // window.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Pushes the events and runs the message pump once; false when it saw the window close.
    bool Pump(std::vector<SDL_Event> vEvents)
    {
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on an error. An empty list pushes nothing and just runs the pump.
        for (SDL_Event& event : vEvents)
            EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        return s_pPlatform->m_pWindow->PumpMessages();
    }

    bool IsWindowFullscreen() const
    {
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the bit of SDL_WINDOW_FULLSCREEN, so the test
        // against zero accepts either kind of full screen. A window that is not a zR_SdlWindow
        // counts as not full screen.
        auto* pWindow = dynamic_cast<zR_SdlWindow*>(s_pPlatform->m_pWindow);
        return pWindow && (SDL_GetWindowFlags(pWindow->GetSdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }

    std::vector<std::string> Events() const
    {
        std::vector<std::string> vLines;
        for (const zR_InputEvent& event : scene.m_vEvents)
            vLines.push_back(Describe(event));
        return vLines;
    }

    static InputPlatform* s_pPlatform;
    // Declared before the fakes because members are built in order and the fakes are constructed
    // with it. They share this one journal, which is why a test can check the order of calls
    // across scene, sound, application and listener.
    Journal journal;
    FakeScene scene;
    FakeSound sound;
    FakeCursor cursor;
    JournalApplication app;
    JournalListener listener;
    std::unique_ptr<Zerova_Impl> m_pEngine;
};

InputPlatform* WindowInputTest::s_pPlatform = nullptr;

// One case: the events go in together, before a single pump, and the lines must match in number
// and order. The window is new for each row, so positions read (0, 0) until a Motion is sent.
struct InputRow {
    const char* szName;
    std::vector<SDL_Event> vEvents;
    std::vector<std::string> vExpected;
};

// GoogleTest finds this overload through the row's namespace and prints the name in its messages
// instead of the raw bytes.
void PrintTo(const InputRow& row, std::ostream* os)
{
    *os << row.szName;
}

class WindowInputRows : public WindowInputTest, public ::testing::WithParamInterface<InputRow> {};

TEST_P(WindowInputRows, SdlEventsBecomeTheEnginesInputEvents)
{
    Start(false, 800, 600);
    ASSERT_TRUE(Pump(GetParam().vEvents));
    EXPECT_EQ(Events(), GetParam().vExpected);
}

// Key codes and characters are separate events, so a key that types something gives two lines.
// Ctrl+C gives key 67 and then character 3, as C is the third letter; Ctrl+Backspace gives 127
// instead of 8. Insert still produces a key-down, but with key 0. The two UTF-8 sequences in the
// text row, of two and three bytes, become the characters 233 and 8364. Letters take their code
// from the keysym: SDLK_a on the Q position gives 65. Right and middle buttons add no line at all.
const std::vector<InputRow> kInputRows = {
    {"EscapeDownAndUp",
     {Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Up(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
     {"0 27 0 (0, 0)", "1 0 27 (0, 0)", "2 27 0 (0, 0)"}},
    {"InsertIsNotPassedOn", {Down(SDL_SCANCODE_INSERT, SDLK_INSERT)}, {"0 0 0 (0, 0)"}},
    {"ShiftedLetterArrivesOnceAsACharacter",
     {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), Down(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), Text("A"),
      Up(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), Up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
     {"0 16 0 (0, 0)", "0 65 0 (0, 0)", "1 0 65 (0, 0)", "2 65 0 (0, 0)", "2 16 0 (0, 0)"}},
    {"KeysWithoutTextGiveTheirControlCharacters",
     {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Down(SDL_SCANCODE_TAB, SDLK_TAB),
      Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
     {"0 8 0 (0, 0)", "1 0 8 (0, 0)", "0 9 0 (0, 0)", "1 0 9 (0, 0)", "0 13 0 (0, 0)", "1 0 13 (0, 0)",
      "0 13 0 (0, 0)", "1 0 13 (0, 0)"}},
    {"CtrlWithALetterGivesAControlCharacter",
     {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Down(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL)},
     {"0 17 0 (0, 0)", "0 67 0 (0, 0)", "1 0 3 (0, 0)"}},
    {"TextArrivesOneCodePointAtATime", {Text("\xC3\xA9\xE2\x82\xAC")}, {"1 0 233 (0, 0)", "1 0 8364 (0, 0)"}},
    {"AltAloneGivesAKeyDownAndNoKeyUp",
     {Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Up(SDL_SCANCODE_LALT, SDLK_LALT)},
     {"0 18 0 (0, 0)"}},
    {"F10GivesAKeyDownAndNoKeyUp", {Down(SDL_SCANCODE_F10, SDLK_F10), Up(SDL_SCANCODE_F10, SDLK_F10)},
     {"0 121 0 (0, 0)"}},
    {"KeysWithAltHeldAreSystemKeys",
     {Down(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), Up(SDL_SCANCODE_X, SDLK_x, KMOD_LALT)},
     {}},
    {"LettersFollowTheLayout", {Down(SDL_SCANCODE_Q, SDLK_a)}, {"0 65 0 (0, 0)"}},
    {"PunctuationAndKeypadByPosition",
     {Down(SDL_SCANCODE_SEMICOLON, SDLK_m), Down(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM),
      Down(SDL_SCANCODE_F12, SDLK_F12)},
     {"0 77 0 (0, 0)", "0 96 0 (0, 0)", "0 123 0 (0, 0)"}},
    // Insert (keypad 0) and Clear (keypad 5) are not passed on.
    {"KeypadWithoutNumLockGivesTheNavigationKeys",
     {Down(SDL_SCANCODE_KP_0, SDLK_KP_0), Down(SDL_SCANCODE_KP_1, SDLK_KP_1), Down(SDL_SCANCODE_KP_2, SDLK_KP_2),
      Down(SDL_SCANCODE_KP_3, SDLK_KP_3), Down(SDL_SCANCODE_KP_4, SDLK_KP_4), Down(SDL_SCANCODE_KP_5, SDLK_KP_5),
      Down(SDL_SCANCODE_KP_6, SDLK_KP_6), Down(SDL_SCANCODE_KP_7, SDLK_KP_7), Down(SDL_SCANCODE_KP_8, SDLK_KP_8),
      Down(SDL_SCANCODE_KP_9, SDLK_KP_9), Down(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD),
      Down(SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE)},
     {"0 0 0 (0, 0)", "0 35 0 (0, 0)", "0 40 0 (0, 0)", "0 34 0 (0, 0)", "0 37 0 (0, 0)", "0 0 0 (0, 0)",
      "0 39 0 (0, 0)", "0 36 0 (0, 0)", "0 38 0 (0, 0)", "0 33 0 (0, 0)", "0 46 0 (0, 0)", "0 111 0 (0, 0)"}},
    {"CtrlSpaceGivesASpaceAndCtrlTabNothing",
     {Down(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LCTRL), Down(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LCTRL)},
     {"0 32 0 (0, 0)", "1 0 32 (0, 0)", "0 9 0 (0, 0)"}},
    {"CtrlShiftGivesNoCharacterForBackspaceEnterOrEscape",
     {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL | KMOD_LSHIFT),
      Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL | KMOD_LSHIFT),
      Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LCTRL | KMOD_LSHIFT),
      Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL)},
     {"0 8 0 (0, 0)", "0 13 0 (0, 0)", "0 27 0 (0, 0)", "0 8 0 (0, 0)", "1 0 127 (0, 0)"}},
    {"LeftButtonAndMovesCarryThePosition",
     {Motion(10, 20), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 40),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 31, 41), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 5)},
     {"5 3840 0 (10, 20)", "3 3840 0 (30, 40)", "4 3840 0 (31, 41)"}},
    {"TheWheelWordCarriesTheDeltaAtTheCursor",
     {Motion(7, 9), Wheel(1), Wheel(-2)},
     {"5 3840 0 (7, 9)", "7 0 " + Wheel120(1) + " (7, 9)", "7 0 " + Wheel120(-2) + " (7, 9)"}},
    {"LeavingTheWindowReportsTheCursorPosition",
     {Motion(5, 6), WindowEvent(SDL_WINDOWEVENT_LEAVE)},
     {"5 3840 0 (5, 6)", "6 0 0 (5, 6)"}},
};

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, WindowInputRows, ::testing::ValuesIn(kInputRows),
                         [](const ::testing::TestParamInfo<InputRow>& info) { return info.param.szName; });

TEST_F(WindowInputTest, RightAndMiddleButtonsHideTheDesktopPointerOnlyForTheDrawnCursor)
{
    Start(false, 320, 200);
    ASSERT_TRUE(Pump({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 5, 5),
                      Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5)}));
    // One hide comes from the right press and one from the middle release; the left press adds
    // none.
    EXPECT_EQ(cursor.m_nHides, 2);
    // The count is not reset, so staying at 2 shows that the next right press hid nothing.
    cursor.m_bSystem = true;
    ASSERT_TRUE(Pump({Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5)}));
    EXPECT_EQ(cursor.m_nHides, 2);
}

TEST_F(WindowInputTest, LeavingTheWindowSetsTheCursorOutsideAfterTheEvent)
{
    Start(false, 320, 200);
    ASSERT_TRUE(Pump({Motion(5, 6)}));
    EXPECT_FALSE(cursor.m_bOutside);
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_LEAVE)}));
    EXPECT_TRUE(cursor.m_bOutside);
    // The leave event still carries the last position inside the window, although the cursor is
    // marked as outside by the end of the same pump.
    EXPECT_EQ(Events().back(), "6 0 0 (5, 6)");
}

TEST_F(WindowInputTest, PointerPositionsInFullScreenAreBackBufferPixels)
{
    Start(true, 640, 400);
    // The desktop's size is the driver's; the mapping must not depend on it.
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    // Whatever the desktop's size, its middle must give the middle of the 640 by 400 back buffer,
    // and its corners the first and last pixel. With another aspect ratio the corners can lie in
    // the bars, so they also need clamping to 0 and to 639, 399.
    ASSERT_TRUE(Pump({Motion(desktop.w / 2, desktop.h / 2), Motion(0, 0), Motion(desktop.w - 1, desktop.h - 1),
                      Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, desktop.w / 2, desktop.h / 2)}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"5 3840 0 (320, 200)", "5 3840 0 (0, 0)", "5 3840 0 (639, 399)",
                                                  "3 3840 0 (320, 200)"}));
}

TEST_F(WindowInputTest, ActivationFollowsFocusAndChangesOnlyOnARealChange)
{
    Start(false, 800, 600);
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}));
    // The listener hears of the activation first, then input event 8 passes the application, the
    // listener, the scene and the listener again, and the sounds resume last. The second focus
    // event adds nothing.
    EXPECT_EQ(journal, (Journal{"L activate", "app pre input 8", "L pre input 8", "scene input 8", "L post input 8", "resume sounds"}));

    journal.clear();
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}));
    // The mirror image of activation: sounds pause first and the listener's deactivate comes last,
    // after input event 9 has gone round.
    EXPECT_EQ(journal, (Journal{"pause sounds", "app pre input 9", "L pre input 9", "scene input 9", "L post input 9", "L deactivate"}));
}

TEST_F(WindowInputTest, MinimisingDeactivates)
{
    Start(false, 800, 600);
    // A newly started window is not active yet, so without this there would be no change for the
    // minimising to report.
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}));
    journal.clear();
    // Not every desktop takes the focus away from a window it minimises.
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}));
    EXPECT_EQ(journal, (Journal{"pause sounds", "app pre input 9", "L pre input 9", "scene input 9", "L post input 9", "L deactivate"}));
}

TEST_F(WindowInputTest, RestoringAMinimisedWindowActivatesItOnlyWithTheFocus)
{
    Start(false, 800, 600);
    const Journal activate = {"L activate", "app pre input 8", "L pre input 8", "scene input 8", "L post input 8",
                              "resume sounds"};
    const Journal deactivate = {"pause sounds", "app pre input 9", "L pre input 9", "scene input 9",
                                "L post input 9", "L deactivate"};
    // No focus loss is sent, so the window turns inactive while still holding the focus. That is
    // the state in which a restore alone must activate it.
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}));
    journal.clear();
    // The desktop kept the focus on the minimised window: restoring it activates it again.
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_RESTORED)}));
    EXPECT_EQ(journal, activate);

    // The restore above made the window active again, so this pump records a deactivation, which
    // the next line clears away. This time the focus goes too.
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}));
    journal.clear();
    // Restored without the focus: it stays inactive until the focus comes back.
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_RESTORED)}));
    EXPECT_EQ(journal, Journal{});
    ASSERT_TRUE(Pump({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}));
    EXPECT_EQ(journal, activate);
}

// Text typed while Ctrl is held without Alt: the key's own control
// character stands for it, so the text itself is not typed again.
TEST_F(WindowInputTest, TextWithCtrlHeldIsNotTypedButAltGrTextIs)
{
    struct Row {
        SDL_Keymod mod;
        const char* szText;
        std::vector<std::string> vExpected;
    };
    // AltGr shows up as left Ctrl together with right Alt, so the last row must type its character
    // although Ctrl is held: "@" arrives as 64.
    const std::vector<Row> vRows = {
        {KMOD_NONE, "1", {"1 0 49 (0, 0)"}},
        {KMOD_LCTRL, "1", {}},
        {KMOD_RCTRL, " ", {}},
        {static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_RALT), "@", {"1 0 64 (0, 0)"}},
    };
    Start(false, 320, 200);
    for (const Row& row : vRows) {
        scene.m_vEvents.clear();
        // The modifiers have to be in SDL's global state while the pump runs. They are reset
        // before the assertion, because a failing ASSERT_TRUE leaves the test and would pass them
        // on to later ones.
        SDL_SetModState(row.mod);
        const bool bOpen = Pump({Text(row.szText)});
        SDL_SetModState(KMOD_NONE);
        ASSERT_TRUE(bOpen);
        EXPECT_EQ(Events(), row.vExpected) << "mod " << row.mod << " text " << row.szText;
    }
}

TEST_F(WindowInputTest, ActivationOfAMinimisedWindowChangesNothing)
{
    Start(false, 800, 600);
    zR_WindowMessage message;
    message.type = zR_WindowMessageType::Activate;
    // A client width of 0 marks the window as minimised. The second call sends the same message
    // with only the width changed to 800, so the width alone decides whether the activation goes
    // through.
    message.nClientWidth = 0;
    m_pEngine->OnWindowMessage(message);
    EXPECT_EQ(journal, Journal{});

    message.nClientWidth = 800;
    m_pEngine->OnWindowMessage(message);
    EXPECT_EQ(journal.front(), "L activate");
}

// bVeto makes the draw listener refuse the switch, and bFullscreenAfter is the state expected of
// both the engine and the SDL window.
struct AltEnterRow {
    const char* szName;
    bool bVeto;
    bool bFullscreenAfter;
};

void PrintTo(const AltEnterRow& row, std::ostream* os)
{
    *os << row.szName;
}

class AltEnterRows : public WindowInputTest, public ::testing::WithParamInterface<AltEnterRow> {};

TEST_P(AltEnterRows, AltEnterSwitchesTheModeAndAlwaysTellsTheBus)
{
    zR_Mediator bus;
    MessageCounter counter;
    bus.Subscribe(Event_AltEnterToggled, &counter);
    Start(false, 640, 480);
    // Set after Start, so the engine starts with the listener's default answer and the veto meets
    // only the switch.
    listener.m_bAnswer = !GetParam().bVeto;

    ASSERT_TRUE(Pump({Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}));
    // Exactly one message is expected in both rows, even when the veto leaves the window as it
    // was.
    EXPECT_EQ(counter.m_nCount, 1);
    EXPECT_EQ(m_pEngine->IsFullscreen(), GetParam().bFullscreenAfter);
    EXPECT_EQ(IsWindowFullscreen(), GetParam().bFullscreenAfter);
    // No key event reaches the scene for Enter with Alt.
    EXPECT_EQ(Events(), std::vector<std::string>{});
    bus.UnsubscribeAll(&counter);
}

INSTANTIATE_TEST_SUITE_P(Rows, AltEnterRows,
                         ::testing::Values(AltEnterRow{"Switches", false, true},
                                           AltEnterRow{"VetoedByADrawListener", true, false}),
                         [](const ::testing::TestParamInfo<AltEnterRow>& info) { return info.param.szName; });

struct CloseRow {
    const char* szName;
    std::vector<SDL_Event> vEvents;
};

void PrintTo(const CloseRow& row, std::ostream* os)
{
    *os << row.szName;
}

class CloseRows : public WindowInputTest, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(CloseRows, TheCloseRequestEndsThePump)
{
    Start(false, 320, 200);
    EXPECT_FALSE(Pump(GetParam().vEvents));
    // Nothing new is in the queue, yet the pump must still report the window as closed: the
    // request sticks once it has been seen.
    EXPECT_FALSE(s_pPlatform->m_pWindow->PumpMessages());
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseRows,
                         ::testing::Values(CloseRow{"AltF4", {Down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)}},
                                           CloseRow{"QuitEvent", {Quit()}},
                                           CloseRow{"WindowClose", {WindowEvent(SDL_WINDOWEVENT_CLOSE)}}),
                         [](const ::testing::TestParamInfo<CloseRow>& info) { return info.param.szName; });

TEST_F(WindowInputTest, QuitClosesTheWindowAtTheNextPump)
{
    Start(false, 320, 200);
    // Shows that the window was open before Quit, so the false below can come only from that call.
    ASSERT_TRUE(Pump({}));
    m_pEngine->Quit();
    EXPECT_FALSE(Pump({}));
}

TEST_F(WindowInputTest, F4WithoutAltIsAKeyAndKeepsTheWindow)
{
    Start(false, 320, 200);
    EXPECT_TRUE(Pump({Down(SDL_SCANCODE_F4, SDLK_F4)}));
    EXPECT_EQ(Events(), std::vector<std::string>{"0 115 0 (0, 0)"});
}

// The working directory belongs to the whole process, so the test notes it first and puts it back
// at the end for the tests that follow.
TEST(WindowProgramFolder, TheProgramsFolderBecomesTheWorkingDirectory)
{
    char szBefore[PATH_MAX] = {};
    ASSERT_NE(getcwd(szBefore, sizeof(szBefore)), nullptr);
    char szExe[PATH_MAX] = {};
    // readlink adds no terminator and returns the length, which is why the string is built from
    // that length. Cutting at the last slash turns a path like /opt/game/tests into /opt/game.
    const ssize_t nLength = readlink("/proc/self/exe", szExe, sizeof(szExe) - 1);
    ASSERT_GT(nLength, 0);
    std::string sFolder(szExe, static_cast<size_t>(nLength));
    sFolder.erase(sFolder.rfind('/'));
    // Moves away first, so that a run started from the program's own folder cannot pass without
    // EnterFolder doing its work.
    ASSERT_EQ(chdir("/"), 0);

    zR_SdlPlatform platform;
    EXPECT_EQ(platform.GetProgramFolder(), sFolder);
    EXPECT_EQ(platform.EnterFolder(platform.GetProgramFolder()), 0);
    char szAfter[PATH_MAX] = {};
    ASSERT_NE(getcwd(szAfter, sizeof(szAfter)), nullptr);
    EXPECT_EQ(std::string(szAfter), sFolder);
    ASSERT_EQ(chdir(szBefore), 0);
}

TEST(WindowKeyMap, PassesTheNinetySevenKeysOfItsListAndNothingElse)
{
    int nPassed = 0;
    // The range starts below zero and runs past 255, so codes outside a byte are covered too. Each
    // code must come back unchanged or as 0, which leaves the count to show how many pass.
    for (int nCode = -1; nCode <= 300; ++nCode) {
        const int nKey = Zerova_Impl::TranslateVirtualKey(nCode);
        EXPECT_TRUE(nKey == 0 || nKey == nCode) << nCode;
        if (nKey != 0)
            ++nPassed;
    }
    EXPECT_EQ(nPassed, 97);
    struct Row {
        int nCode;
        int nExpected;
    };
    // Many of these sit at the edge of a range: 93 passes and 94 does not, 222 passes and 223 does
    // not. Insert (45) gives 0, matching its input row. Alt (18) gives 0 as well, although the Alt
    // row expects a key-down with 18, so that event does not take its code from this map.
    const std::vector<Row> vRows = {{8, 8},     {7, 0},     {18, 0},    {45, 0},  {46, 46},  {93, 93}, {94, 0},
                                    {108, 0},   {121, 121}, {124, 0},   {145, 145}, {186, 186}, {193, 0},
                                    {222, 222}, {223, 0}};
    for (const Row& row : vRows)
        EXPECT_EQ(Zerova_Impl::TranslateVirtualKey(row.nCode), row.nExpected) << row.nCode;
}

} // namespace

namespace {

// The outer size is the area to fill, and the second size is the back buffer to fit into it.
struct LetterboxRow {
    int32_t nOuterWidth;
    int32_t nOuterHeight;
    int32_t nWidth;
    int32_t nHeight;
    zR_Letterbox expected;
};

TEST(WindowLetterbox, FitsTheBackBufferCentredWithItsAspectRatio)
{
    // The smaller of the two scales wins. For 640x400 in 1024x768 they are 1.6 and 1.92, so the
    // box is 1024x640 with (768 - 640) / 2 = 64 above it. For 1366x768 the height comes to 575.7
    // and is expected as 576, so sizes are rounded, not cut. A zero outer width must give an empty
    // box.
    const std::vector<LetterboxRow> vRows = {
        {1024, 768, 640, 400, {0, 64, 1024, 640}},  // bars above and below
        {1920, 1080, 800, 600, {240, 0, 1440, 1080}}, // bars left and right
        {800, 600, 800, 600, {0, 0, 800, 600}},
        {1024, 768, 1366, 768, {0, 96, 1024, 576}},   // shrunk
        {0, 768, 640, 400, {0, 0, 0, 0}},             // minimised
    };
    for (const LetterboxRow& row : vRows) {
        const zR_Letterbox box = zR_Letterbox::Fit(row.nOuterWidth, row.nOuterHeight, row.nWidth, row.nHeight);
        EXPECT_EQ(box.nX, row.expected.nX) << row.nOuterWidth << "x" << row.nOuterHeight;
        EXPECT_EQ(box.nY, row.expected.nY) << row.nOuterWidth << "x" << row.nOuterHeight;
        EXPECT_EQ(box.nWidth, row.expected.nWidth) << row.nOuterWidth << "x" << row.nOuterHeight;
        EXPECT_EQ(box.nHeight, row.expected.nHeight) << row.nOuterWidth << "x" << row.nOuterHeight;
    }

    // Points in the bars land on the nearest edge pixel.
    const zR_Letterbox box = zR_Letterbox::Fit(1024, 768, 640, 400);
    // -1 is no valid pixel, so an output that was never written would fail the checks.
    int32_t x = -1;
    int32_t y = -1;
    // x is 100 * 640 / 1024 = 62.5, cut to 62. y = 10 lies in the upper bar, above the box's top
    // at 64, and becomes 0.
    box.ToLogical(100, 10, 640, 400, x, y);
    EXPECT_EQ(x, 62);
    EXPECT_EQ(y, 0);
    // x is 1023 * 640 / 1024 = 639.4, cut to 639. The box ends at 64 + 640 = 704, so y = 767 is in
    // the lower bar and lands on the last row, 399.
    box.ToLogical(1023, 767, 640, 400, x, y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 399);
}

} // namespace
