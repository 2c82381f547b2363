// The program's entry point. No game runs yet: the engine runs a few seconds
// of frames on the headless platform and ends.
#include "core/application.h"
#include "core/zerova_impl.h"
#include "platform/headless/headless_platform.h"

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
    zR_HeadlessPlatform platform;
    Zerova_Impl engine(platform);
    zA_StubApplication application;
    engine.Run(&application);
    engine.SetApplication(nullptr);
    return 0;
}
