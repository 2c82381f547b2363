// The engine's own object kinds, registered by the bootstrap after the
// script API; the game adds its kinds later in its AfterInit.
#pragma once

// "obj", "spr", "grid" and "timer" so far; "text", "video", "partsys" and
// "anim" join when their classes exist.
void RegisterEngineObjectKinds();
