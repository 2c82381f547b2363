// The subsystems the engine reaches without depending on them: the bootstrap
// fills in those that exist. Every one may be null, and the engine then skips
// that step. None is owned by the engine.
#pragma once

#include "core/engine/config_seam.h"
#include "core/engine/cursor_factory_seam.h"
#include "core/engine/cursor_seam.h"
#include "core/engine/font_library_seam.h"
#include "core/engine/render_factory_seam.h"
#include "core/engine/resource_cache_seam.h"
#include "core/engine/scene_hub_seam.h"
#include "core/engine/script_queue_seam.h"
#include "core/engine/sound_hub_seam.h"
#include "core/engine/string_table_seam.h"

struct zR_EngineSeams {
    const zR_ConfigSeam* pConfig = nullptr;
    zR_StringTableSeam* pStrings = nullptr;
    zR_SceneHubSeam* pScene = nullptr;
    zR_ScriptQueueSeam* pScripts = nullptr;
    zR_SoundHubSeam* pSound = nullptr;
    // Without a cursor, the engine makes its own with the factory.
    zR_CursorSeam* pCursor = nullptr;
    zR_CursorFactorySeam* pCursorFactory = nullptr;
    zR_ResourceCacheSeam* pResources = nullptr;
    zR_RenderFactorySeam* pRenderFactory = nullptr;
    zR_FontLibrarySeam* pFontLibrary = nullptr;
};
