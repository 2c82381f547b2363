// One run of the game in the working directory ("assets/config") on the SDL
// platform, as the program runs it, with a draw listener that watches the
// frames and ends the run.
#pragma once

#include "app/bootstrap/engine_bootstrap.h"
#include "core/engine/draw_listener.h"
#include "core/engine/zerova.h"
#include "game/app/application.h"
#include "platform/sdl/sdl_platform.h"

// False when there is no video driver.
inline bool RunGame(zR_DrawListener& listener)
{
    zR_SdlPlatform platform;
    if (!platform.IsVideoReady())
        return false;
    Zerova* pEngine = CreateEngine(platform, "assets/config");
    {
        zA_Application application(1024, 768);
        pEngine->AddDrawListener(&listener);
        pEngine->Run(&application);
        pEngine->RemoveDrawListener(&listener);
        pEngine->SetApplication(nullptr);
    }
    DestroyEngine();
    return true;
}
