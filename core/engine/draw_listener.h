// Runs before and after the scene is drawn; hears about display modes and device resets.
#pragma once

#include "core/engine/display_mode.h"

class zR_Render;

class zR_DrawListener {
public:
    virtual ~zR_DrawListener() = default;

    // False keeps the scene from being drawn this frame.
    virtual bool PreDraw(zR_Render* pRender)
    {
        (void)pRender;
        return true;
    }
    virtual void PostDraw(zR_Render* pRender) { (void)pRender; }
    // After a device reset or an applied mode: re-create what lived in device memory.
    virtual void UpdateTextures() {}
    // False vetoes a switch between full screen and window.
    virtual bool CanChangeDisplayMode(bool bFullscreen)
    {
        (void)bFullscreen;
        return true;
    }
    virtual void OnDisplayModeChanged(bool bFullscreen) { (void)bFullscreen; }
    virtual void OnDisplayModeSet(const zR_DisplayMode& mode) { (void)mode; }
};
