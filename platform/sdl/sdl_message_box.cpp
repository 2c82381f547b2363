#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>

#include <cstdio>

void zR_SdlMessageBox::ShowError(const std::string& sCaption, const std::string& sText)
{
    zR_StderrMessageBox().ShowError(sCaption, sText);
    // The offscreen driver has nothing to show it on; stderr then is all.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, sCaption.c_str(), sText.c_str(), nullptr) != 0)
        std::fprintf(stderr, "No message box: %s\n", SDL_GetError());
}
