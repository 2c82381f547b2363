// The program's entry point. No game runs yet: the engine opens its window
// and runs a few seconds of frames that the renderer clears and presents,
// then ends. Without a display the null platform runs the same frames.
#include <memory>

#include "core/engine/application.h"
#include "core/engine/zerova_impl.h"
#include "platform/null/null_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "scene/cursor/cursor_impl.h"
#include "scene/render/render_impl.h"
#include "scene/sound/sound_hub_impl.h"
#include "scene/text/font_library.h"

namespace {

class zA_StubApplication : public zR_Application {
public:
    void PostProcess(const zR_FrameTime&) override
    {
        if (++m_nFrames == kFrames)
            Zerova::GetInstance()->Quit();
    }

private:
    static constexpr int kFrames = 180; // three seconds at the default 60 frames per second
    int m_nFrames = 0;
};

} // namespace

int main()
{
    std::unique_ptr<zR_Platform> pPlatform = std::make_unique<zR_SdlPlatform>();
    if (!static_cast<zR_SdlPlatform*>(pPlatform.get())->IsVideoReady())
        pPlatform = std::make_unique<zR_NullPlatform>();
    zR_Render_Impl::Factory renderFactory;
    zR_Cursor_Impl::Factory cursorFactory;
    zR_SoundHub_Impl soundHub;
    zR_FontLibraryOwner fontLibrary;
    zR_EngineSeams seams;
    seams.pRenderFactory = &renderFactory;
    seams.pCursorFactory = &cursorFactory;
    seams.pSound = &soundHub;
    seams.pFontLibrary = &fontLibrary;
    Zerova_Impl engine(*pPlatform, seams);
    zA_StubApplication application;
    engine.Run(&application);
    engine.SetApplication(nullptr);
    return 0;
}
