// The engine's own object kinds, registered by the bootstrap after the
// script API; the game adds its kinds later in its AfterInit.
#pragma once

// "obj", "spr", "text", "grid", "timer" and "video" so far; "partsys" and
// "anim" join when their classes exist.
void RegisterEngineObjectKinds();
