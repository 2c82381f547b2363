#include "app/bootstrap/engine_bootstrap.h"

#include <memory>
#include <vector>

#include "anim/animation/animation.h"
#include "anim/complex/anim_impl_complex.h"
#include "anim/particles/particle_system.h"
#include "anim/script_api/anim_script_api.h"
#include "core/data/data_array.h"
#include "core/data/data_path.h"
#include "core/data/data_table.h"
#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "core/formats/config.h"
#include "core/formats/string_table.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/messages/message_id.h"
#include "core/res_hub.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "scene/cursor/cursor_impl.h"
#include "scene/render/render_impl.h"
#include "scene/sound/sound_hub_impl.h"
#include "scene/text/font.h"
#include "scene/text/font_library.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "script/api/engine_script_api.h"
#include "script/script_hub.h"

namespace {

// The engine reads the configuration through its own narrow interface.
class ConfigReader : public zR_ConfigSeam {
public:
    std::string GetString(const char* szPath, const char* szDefault) const override
    {
        const zR_Config* pConfig = zR_Config::GetInstance();
        return pConfig ? pConfig->GetString(szPath, szDefault) : std::string(szDefault);
    }
    bool GetStringArray(const char* szPath, std::vector<std::string>& vOut) const override
    {
        const zR_Config* pConfig = zR_Config::GetInstance();
        if (!pConfig)
            return false;
        const zR_Data* pNode = FindDataByPath(pConfig->GetRoot().get(), szPath);
        const zR_DataArray* pArray = pNode ? pNode->AsArray() : nullptr;
        if (!pArray)
            return false;
        vOut.clear();
        for (size_t i = 0; i < pArray->GetSize(); ++i)
            vOut.push_back(pArray->AtIndex(i)->GetString());
        return true;
    }
};

class StringFiles : public zR_StringTableSeam {
public:
    void Load(const std::string& sName) override
    {
        if (zR_StringTable* pTable = zR_StringTable::GetInstance())
            pTable->Load(sName);
    }
};

class CacheCleaner : public zR_ResourceCacheSeam {
public:
    void ClearUsedRes(bool bAll) override
    {
        if (zR_ResHub* pHub = zR_ResHub::GetInstance())
            pHub->ClearUsedRes(bAll);
    }
};

// Everything CreateEngine made, in the order it made it.
struct Bootstrap {
    std::shared_ptr<zR_FontLibrary> pFreeType;
    std::unique_ptr<zR_Mediator> pMediator;
    std::unique_ptr<zR_StringTable> pStrings;
    std::unique_ptr<zR_SoundHub_Impl> pSound;
    std::unique_ptr<zR_FileManager> pFiles;
    std::unique_ptr<zR_ResHub> pResources;
    std::unique_ptr<zR_Config> pConfig;
    std::unique_ptr<zR_ObjectHub> pObjects;
    std::unique_ptr<zR_ScriptHub> pScripts;
    std::unique_ptr<Zerova_Impl> pEngine;

    ConfigReader configReader;
    StringFiles stringFiles;
    CacheCleaner cacheCleaner;
    zR_Render_Impl::Factory renderFactory;
    zR_Cursor_Impl::Factory cursorFactory;
    zR_FontLibraryOwner fontLibraryOwner;
};

// Not a static owner: exit() from a script (os.exit) runs the statics'
// destructors while the engine is live, in an order no teardown can follow.
// Only DestroyEngine frees it; a process that ends without it leaves it to the
// system.
Bootstrap* g_pBootstrap = nullptr;

} // namespace

Zerova* CreateEngine(zR_Platform& platform, const std::string& sConfigName)
{
    if (g_pBootstrap)
        return g_pBootstrap->pEngine.get();
    g_pBootstrap = new Bootstrap();
    Bootstrap& b = *g_pBootstrap;

    // Its result is not checked: a font that finds no library logs that itself.
    b.pFreeType = zR_FontLibrary::Get();
    b.pMediator = std::make_unique<zR_Mediator>();
    b.pStrings = std::make_unique<zR_StringTable>();
    // Silent until the engine's window starts the audio output.
    b.pSound = std::make_unique<zR_SoundHub_Impl>();
    b.pFiles = std::make_unique<zR_FileManager>();
    b.pFiles->Init();
    b.pResources = std::make_unique<zR_ResHub>();
    zR_Texture_Impl::RegisterKind(*b.pResources);
    zR_FrameTexture::RegisterKind(*b.pResources);
    zR_Font::RegisterKind(*b.pResources);
    if (!zR_Config::GetInstance())
        b.pConfig = zR_Config::Read(sConfigName);
    b.pObjects = std::make_unique<zR_ObjectHub>();
    b.pScripts = std::make_unique<zR_ScriptHub>();
    RegisterEngineScriptFunctions(*b.pScripts);
    RegisterAnimScriptFunctions(*b.pScripts);
    ExportMessageIdsToScript();
    // "anim" comes last, after the kinds of the scene and the particle system.
    RegisterEngineObjectKinds(ParticleObjectMaker());
    RegisterAnimationObjectKinds();
    zR_AnimImpl_Complex::Register();

    zR_EngineSeams seams;
    seams.pConfig = &b.configReader;
    seams.pStrings = &b.stringFiles;
    seams.pScene = b.pObjects.get();
    seams.pScripts = b.pScripts.get();
    seams.pSound = b.pSound.get();
    seams.pCursorFactory = &b.cursorFactory;
    seams.pFontLibrary = &b.fontLibraryOwner;
    seams.pResources = &b.cacheCleaner;
    seams.pRenderFactory = &b.renderFactory;
    b.pEngine = std::make_unique<Zerova_Impl>(platform, seams);
    // The configuration's lines were logged before the engine named the log's
    // folder. Until Init starts the run's file they go into the last one, as
    // every line does: a start that fails before Init leaves them there.
    if (b.pConfig)
        LogKeptLines(b.pConfig->GetLoadLines());
    return b.pEngine.get();
}

void DestroyEngine()
{
    if (!g_pBootstrap)
        return;
    Bootstrap& b = *g_pBootstrap;

    // From here on objects that leave the engine's listener lists find no engine.
    b.pEngine.reset();
    b.pMediator->RemoveScriptListeners();
    b.pObjects.reset();
    b.pScripts.reset();
    b.pSound->StopAll(0.0f);
    b.pResources->ClearUsedRes(true);
    b.pStrings->Clear();
    b.pConfig.reset();
    b.pMediator.reset();
    b.pStrings.reset();
    b.pSound.reset();
    b.pFiles.reset();
    b.pResources.reset();
    // FreeType stops once the last font made with it is gone too.
    b.pFreeType.reset();
    zR_FontLibrary::Release();
    delete g_pBootstrap;
    g_pBootstrap = nullptr;
}
