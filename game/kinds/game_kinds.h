// The game's own object kinds; the game application registers them in its
// AfterInit, after the engine's kinds.
#pragma once

#include <string>
#include <vector>

// The kind names in the order they are registered.
const std::vector<std::string>& GetGameObjectKinds();
void RegisterGameObjectKinds();
