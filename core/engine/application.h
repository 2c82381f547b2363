// The base of the game's application object: the four listener parts together,
// plus the engine's two questions about the display mode.
#pragma once

#include "core/engine/application_listener.h"
#include "core/engine/display_mode.h"
#include "core/engine/draw_listener.h"
#include "core/engine/input_listener.h"
#include "core/engine/process_listener.h"

class zR_Application : public zR_ApplicationListener,
                       public zR_DrawListener,
                       public zR_InputListener,
                       public zR_ProcessListener {
public:
    // Asked once by the engine's Init, for the first window and device.
    virtual zR_DisplayMode GetStartDisplayMode();
    // Asked at every switch between full screen and window.
    virtual zR_DisplayMode GetDisplayMode(bool bFullscreen);
};
