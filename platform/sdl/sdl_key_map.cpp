/*
 * Translates SDL key events into Windows virtual-key codes, and into the control characters that
 * some keys type. The first translation tries the keypad without Num Lock, then the symbol the
 * layout gives, then the physical position, and last a table. The second builds on the first, so
 * it follows the same layout rules. Both keep no state and return 0 when there is nothing to
 * report.
 */
#include "platform/sdl/sdl_key_map.h"

#include "platform/window.h"

namespace {

// One physical key and its code. Several rows may share a code: left and right Shift both give
// ZR_VK_SHIFT, so the side is lost.
struct KeyRow {
    SDL_Scancode scancode;
    int32_t nVirtualKey;
};

// Positions on a US keyboard, which the punctuation virtual keys are named after.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, ZR_VK_BACK},
    {SDL_SCANCODE_TAB, ZR_VK_TAB},
    {SDL_SCANCODE_RETURN, ZR_VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, ZR_VK_RETURN},
    {SDL_SCANCODE_LSHIFT, ZR_VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, ZR_VK_SHIFT},
    {SDL_SCANCODE_LCTRL, ZR_VK_CONTROL},
    {SDL_SCANCODE_RCTRL, ZR_VK_CONTROL},
    {SDL_SCANCODE_LALT, ZR_VK_MENU},
    {SDL_SCANCODE_RALT, ZR_VK_MENU},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, ZR_VK_ESCAPE},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},
    {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_F1, 112},
    {SDL_SCANCODE_F2, 113},
    {SDL_SCANCODE_F3, 114},
    {SDL_SCANCODE_F4, ZR_VK_F4},
    {SDL_SCANCODE_F5, 116},
    {SDL_SCANCODE_F6, 117},
    {SDL_SCANCODE_F7, 118},
    {SDL_SCANCODE_F8, 119},
    {SDL_SCANCODE_F9, 120},
    {SDL_SCANCODE_F10, ZR_VK_F10},
    {SDL_SCANCODE_F11, 122},
    {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// Without Num Lock the keypad's digits and point are the navigation keys;
// keypad 5 is Clear.
constexpr KeyRow kKeypadNavigation[] = {
    {SDL_SCANCODE_KP_0, 45}, {SDL_SCANCODE_KP_1, 35}, {SDL_SCANCODE_KP_2, 40}, {SDL_SCANCODE_KP_3, 34},
    {SDL_SCANCODE_KP_4, 37}, {SDL_SCANCODE_KP_5, 12}, {SDL_SCANCODE_KP_6, 39}, {SDL_SCANCODE_KP_7, 36},
    {SDL_SCANCODE_KP_8, 38}, {SDL_SCANCODE_KP_9, 33}, {SDL_SCANCODE_KP_PERIOD, 46},
};

} // namespace

int32_t SdlKeyToVirtualKey(const SDL_Keysym& keysym)
{
    // Has to come before the main table, which also lists these keys: keypad 1 is 35 (End) here
    // but 97 with Num Lock on. Keypad keys without a navigation meaning, such as plus, fall
    // through.
    if ((keysym.mod & KMOD_NUM) == 0) {
        for (const KeyRow& row : kKeypadNavigation) {
            if (row.scancode == keysym.scancode)
                return row.nVirtualKey;
        }
    }
    // The symbol goes before the position so that letters follow the layout: on a French keyboard
    // the key at the US Q position types a and gives 'A'. SDL's letter symbols are the lowercase
    // ASCII codes, the virtual keys the uppercase ones.
    if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
        return 'A' + (keysym.sym - SDLK_a);
    if (keysym.sym >= SDLK_0 && keysym.sym <= SDLK_9)
        return '0' + (keysym.sym - SDLK_0);
    // Letter and digit positions that the layout gives another symbol.
    if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z)
        return 'A' + (keysym.scancode - SDL_SCANCODE_A);
    // A French digit row gives symbols such as & unshifted, so its first key is recognised as '1'
    // by position.
    if (keysym.scancode >= SDL_SCANCODE_1 && keysym.scancode <= SDL_SCANCODE_9)
        return '1' + (keysym.scancode - SDL_SCANCODE_1);
    // SDL numbers the 0 key after 9, so it cannot join the range above.
    if (keysym.scancode == SDL_SCANCODE_0)
        return '0';
    for (const KeyRow& row : kKeys) {
        if (row.scancode == keysym.scancode)
            return row.nVirtualKey;
    }
    // No virtual key has the value 0, so it can stand for an unknown key.
    return 0;
}

int32_t SdlKeyToControlChar(const SDL_Keysym& keysym)
{
    const bool bCtrl = (keysym.mod & KMOD_CTRL) != 0;
    // Ctrl with Shift has no character for these keys, Ctrl with Tab none at all.
    const bool bCtrlShift = bCtrl && (keysym.mod & KMOD_SHIFT) != 0;
    // Switching on the virtual key gives keypad Enter the same characters as Return.
    switch (SdlKeyToVirtualKey(keysym)) {
    case ZR_VK_BACK:
        // Backspace is 8, with Ctrl 127 (DEL), with Ctrl and Shift nothing.
        return bCtrlShift ? 0 : bCtrl ? 127 : 8;
    case ZR_VK_TAB:
        return bCtrl ? 0 : 9;
    case ZR_VK_RETURN:
        // Enter is a carriage return, Ctrl+Enter a line feed.
        return bCtrlShift ? 0 : bCtrl ? 10 : 13;
    case ZR_VK_ESCAPE:
        return bCtrlShift ? 0 : 27;
    // Plain Space returns 0 here, since its character arrives as text and would otherwise be typed
    // twice.
    case 32:
        // Text typed with Ctrl is dropped, so Ctrl+Space types its space here.
        return bCtrl && !bCtrlShift && (keysym.mod & KMOD_ALT) == 0 ? 32 : 0;
    default:
        break;
    }
    // Ctrl+A is 1, Ctrl+Z is 26; Ctrl with Alt is AltGr, which types text instead.
    const int32_t nKey = SdlKeyToVirtualKey(keysym);
    // Ctrl+C gives 67 - 65 + 1 = 3. Shift is not tested, so Ctrl+Shift+C gives 3 as well.
    if (bCtrl && (keysym.mod & KMOD_ALT) == 0 && nKey >= 'A' && nKey <= 'Z')
        return nKey - 'A' + 1;
    return 0;
}
