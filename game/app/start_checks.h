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

// The first check alone, which the entry point runs before the settings load:
// false for a game already running for this player (asked to the front,
// nothing shown) and for a lock file that cannot be made (logged and shown).
// Once the lock is held it passes again.
bool zA_CheckRunningInstance(const zA_StartCheck& check, zR_MessageBox& messageBox);

// Whether there is a desktop to size a window by; the box when not. Nothing is
// logged: the entry point asks before anything may be written, and the box
// goes to stderr too, which makes it the one line a terminal shows.
bool zA_CheckDisplay(const zR_DesktopMode& desktop, zR_MessageBox& messageBox);

namespace zA_StartTexts {
extern const char* const kCaption;
extern const char* const kConfigMissing;
extern const char* const kPortrait;
extern const char* const kNoDisplay;
} // namespace zA_StartTexts
