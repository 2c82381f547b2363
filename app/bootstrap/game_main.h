// The program's work between choosing the platform and ending: the engine,
// the game application with its start checks, the main loop, the shutdown.
#pragma once

class zR_InstanceLock;
class zR_Platform;

// Runs the game of the working folder's "assets" and answers the exit
// status: 0 after a game that ran, and for a second instance, which ends
// quietly; 1 when the start was refused (the player was told why) or the
// display could not be made. The lock is taken by the start checks and
// stays held while it lives.
int RunGame(zR_Platform& platform, zR_InstanceLock& lock);
