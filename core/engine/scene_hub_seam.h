// What the engine asks of the object hub and its scene root "zr_origin".
#pragma once

#include "core/engine/frame_time.h"
#include "core/engine/input_event.h"

class zR_Render;

class zR_SceneHubSeam {
public:
    virtual ~zR_SceneHubSeam() = default;

    // Routes an event into the scene (hit tests, events of the objects).
    virtual void HandleInput(zR_InputEvent& event) = 0;
    virtual void UpdateScene(const zR_FrameTime& frameTime) = 0;
    // The scene root draws itself with the identity draw state.
    virtual void DrawScene(zR_Render* pRender) = 0;
    // UpdateTextures (true) on the scene root.
    virtual void UpdateSceneTextures() = 0;
};
