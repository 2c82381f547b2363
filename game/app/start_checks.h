// Whether the game may start at all: not while it already runs for this
// player, not without its configuration, not on a portrait desktop.
#pragma once

#include <string>

#include "platform/desktop.h"

class zR_InstanceChannel;
class zR_InstanceLock;
class zR_MessageBox;

struct zA_StartCheck {
    // Taken by the first check and held by the caller for the process's life.
    zR_InstanceLock* pLock = nullptr;
    // A second start asks the running game through it to come to the front;
    // a start that passed every check listens on it. Null: neither.
    zR_InstanceChannel* pChannel = nullptr;
    std::string sGameName;
    // Where the lock file goes when there is no runtime folder.
    std::string sLockFallbackFolder;
    bool bConfigPresent = false;
    zR_DesktopMode desktop;
};

// The checks in order; the first that fails shows its box (none for a running
// instance) and answers false.
bool zA_CheckStartConditions(const zA_StartCheck& check, zR_MessageBox& messageBox);

namespace zA_StartTexts {
extern const char* const kCaption;
extern const char* const kConfigMissing;
extern const char* const kPortrait;
extern const char* const kNoDisplay;
} // namespace zA_StartTexts
