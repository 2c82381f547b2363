// Sees every input event before and after the scene; hears about the focus.
#pragma once

#include "core/engine/input_event.h"

class zR_InputListener {
public:
    virtual ~zR_InputListener() = default;

    // False keeps the event from the scene.
    virtual bool PreInput(zR_InputEvent& event)
    {
        (void)event;
        return true;
    }
    virtual void PostInput(zR_InputEvent& event) { (void)event; }
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // No platform of ours raises it.
    virtual void OnBackPressed() {}
};
