/*
 * Shows the desktop pointer in a requested shape, or hides it. Setting a shape records it first,
 * then, if SDL's video runs, takes the cursor from a cache with one slot per shape and fills an
 * empty slot through the mapping. The destructor gives the cached cursors back only while video
 * still runs.
 */
#include "platform/sdl/sdl_system_cursor.h"

#include <SDL2/SDL.h>

zR_SdlSystemCursor::~zR_SdlSystemCursor()
{
    // Stopping SDL's video frees every cursor it made.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    for (SDL_Cursor* pCursor : m_apCursors) {
        if (pCursor)
            SDL_FreeCursor(pCursor);
    }
}

SDL_SystemCursor zR_SdlSystemCursor::MapShape(zR_CursorShape shape)
{
    switch (shape) {
    case zR_CursorShape::AppStarting:
        return SDL_SYSTEM_CURSOR_WAITARROW;
    case zR_CursorShape::Cross:
        return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case zR_CursorShape::Hand:
        return SDL_SYSTEM_CURSOR_HAND;
    case zR_CursorShape::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case zR_CursorShape::No:
        return SDL_SYSTEM_CURSOR_NO;
    case zR_CursorShape::Size:
    case zR_CursorShape::SizeAll:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case zR_CursorShape::SizeNesw:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case zR_CursorShape::SizeNs:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case zR_CursorShape::SizeWe:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case zR_CursorShape::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case zR_CursorShape::None:
    case zR_CursorShape::Arrow:
    case zR_CursorShape::Help:
    case zR_CursorShape::Icon:
    case zR_CursorShape::UpArrow:
        break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

void zR_SdlSystemCursor::SetCursor(zR_CursorShape shape)
{
    m_shape = shape;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    // Hiding leaves SDL's active cursor and the cache alone, so the slot for None stays empty.
    if (shape == zR_CursorShape::None) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // A reference, so that a new cursor lands in the cache. After a failed creation the slot stays
    // null: the former shape is shown and the next call tries again.
    SDL_Cursor*& pCursor = m_apCursors[static_cast<size_t>(shape)];
    if (!pCursor)
        pCursor = SDL_CreateSystemCursor(MapShape(shape));
    if (pCursor)
        SDL_SetCursor(pCursor);
    SDL_ShowCursor(SDL_ENABLE);
}
