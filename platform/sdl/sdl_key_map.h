// SDL keys as the desktop's virtual-key codes.
#pragma once

#include <cstdint>

#include <SDL2/SDL_keyboard.h>

// Letters and digits follow the keyboard layout, as virtual keys do; every
// other key goes by its position, the keypad by Num Lock too. Keys without a
// virtual key give 0.
int32_t SdlKeyToVirtualKey(const SDL_Keysym& keysym);

// The control character a key gives without text input (Backspace, Tab,
// Enter, Escape, Ctrl with a letter or Space), or 0.
int32_t SdlKeyToControlChar(const SDL_Keysym& keysym);
