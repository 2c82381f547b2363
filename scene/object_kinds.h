// The engine's own object kinds, registered by the bootstrap after the
// script API; the game adds its kinds later in its AfterInit.
#pragma once

// "obj", "spr", "grid" and "timer". The kinds of the text, video, particle
// and animation classes are registered where those classes are built.
void RegisterEngineObjectKinds();
