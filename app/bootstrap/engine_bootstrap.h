// The process-wide objects of the engine, made in one fixed order and deleted
// in another. Each is reachable through its own accessor (zR_Mediator::
// GetInstance and so on) from its step in CreateEngine to its step in
// DestroyEngine, and null outside that time.
#pragma once

#include <string>

class Zerova;
class zR_Platform;

// Makes everything the engine runs on and then the engine itself, on the
// platform (which must outlive DestroyEngine). The configuration is the
// JSON file of that name + ".json", unless one already exists.
Zerova* CreateEngine(zR_Platform& platform, const std::string& sConfigName);
// Deletes what CreateEngine made; nothing happens when there is no engine.
void DestroyEngine();
