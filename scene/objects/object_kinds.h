// The engine's own object kinds, registered by the bootstrap after the
// script API; the game adds its kinds later in its AfterInit.
#pragma once

// "obj", "spr", "text", "grid", "timer" and "video". "partsys" and "anim"
// live above the scene: RegisterParticleObjectKinds
// (anim/particles/particle_system.h) and RegisterAnimationObjectKinds
// (anim/animation/animation.h) register them.
void RegisterEngineObjectKinds();
