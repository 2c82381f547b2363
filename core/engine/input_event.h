// One key, character or pointer event on its way from the window to the scene.
#pragma once

#include <cstdint>

enum zR_InputEventType : int32_t {
    zR_Input_KeyDown = 0,
    zR_Input_Char = 1,
    zR_Input_KeyUp = 2,
    zR_Input_PointerDown = 3,
    zR_Input_PointerUp = 4,
    zR_Input_PointerMove = 5,
    zR_Input_PointerLeave = 6,
    zR_Input_Wheel = 7,
    zR_Input_Activate = 8,
    zR_Input_Deactivate = 9,
};

// The key code of every pointer event: there is only the one mouse pointer.
constexpr int32_t zR_PointerKey = 0xF00;

struct zR_InputEvent {
    zR_InputEvent() = default;
    zR_InputEvent(int32_t nType, int32_t nKey, int32_t nValue, float fX, float fY)
        : type(nType), key(nKey), value(nValue), x(fX), y(fY)
    {
    }

    int32_t type = 0;
    int32_t key = 0;   // key code for key events, zR_PointerKey for pointer events
    int32_t value = 0; // character code, or the wheel message's whole word parameter
    float x = 0.0f;
    float y = 0.0f;
    // Set only in the copy that a cropping object hands to its subtree when
    // the point lies outside its crop rectangle.
    bool clipped = false;
};
