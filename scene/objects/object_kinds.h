// The engine's own object kinds, registered by the bootstrap after the
// script API; the game adds its kinds later in its AfterInit.
#pragma once

// "obj", "spr", "text", "grid", "timer" and "video" so far; "anim" joins
// when its class exists. "partsys" lives above the scene: its kind is
// registered by RegisterParticleObjectKinds (anim/particles/particle_system.h).
void RegisterEngineObjectKinds();
