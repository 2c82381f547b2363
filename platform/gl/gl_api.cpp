/*
 * Fills the GL function pointers by name through SDL; the lookup goes through the whole list even
 * when one is missing.
 */
#include "platform/gl/gl_api.h"

#include <SDL2/SDL_video.h>

bool zR_GlApi::Load()
{
    bool bAll = true;
#define ZR_GL_LOAD(name)                                                                                          \
    name = reinterpret_cast<decltype(name)>(SDL_GL_GetProcAddress("gl" #name));                                   \
    bAll = bAll && name != nullptr;
    ZR_GL_FUNCTIONS(ZR_GL_LOAD)
#undef ZR_GL_LOAD
    return bAll;
}
