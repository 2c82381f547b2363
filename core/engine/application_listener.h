// Hears that the engine has started and that it is shutting down.
#pragma once

class zR_ApplicationListener {
public:
    virtual ~zR_ApplicationListener() = default;

    // Once, after the display and the renderer exist and the application is registered.
    virtual void AfterInit() {}
    // Once, before the renderer is deleted.
    virtual void BeforeDone() {}
};
