// The program's entry point. No game runs yet: the engine opens its window
// and runs a few seconds of frames that the renderer clears and presents,
// then ends. Without a display the null platform runs the same frames.
#include <memory>

#include "app/bootstrap/engine_bootstrap.h"
#include "app/bootstrap/working_directory.h"
#include "core/engine/application.h"
#include "core/engine/zerova.h"
#include "platform/null/null_platform.h"
#include "platform/sdl/sdl_platform.h"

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
    FixWorkingDirectory(*pPlatform);
    Zerova* pEngine = CreateEngine(*pPlatform, "assets/config");
    {
        zA_StubApplication application;
        pEngine->Run(&application);
        pEngine->SetApplication(nullptr);
    }
    DestroyEngine();
    return 0;
}
