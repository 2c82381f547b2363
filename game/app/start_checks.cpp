#include "game/app/start_checks.h"

#include "core/log.h"
#include "platform/instance_channel.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"

namespace zA_StartTexts {
const char* const kCaption = "Loading Error";
const char* const kConfigMissing = "Game assets is corrupted.\nPlease reinstall the game to fix the problem.";
const char* const kPortrait = "The game can't be launched at portrait screen orientation. Change the desktop "
                              "orientation to Landscape or Landscape (flipped)";
const char* const kNoDisplay = "The game can't be launched without a display.";
} // namespace zA_StartTexts

namespace {

bool Refuse(zR_MessageBox& messageBox, const char* szText)
{
    // The box says it on stderr too: once there.
    LogFilePrintf("Error: %s", szText);
    messageBox.ShowError(zA_StartTexts::kCaption, szText);
    return false;
}

} // namespace

bool zA_CheckRunningInstance(const zA_StartCheck& check, zR_MessageBox& messageBox)
{
    if (!check.pLock || check.pLock->Acquire(check.sGameName, check.sLockFallbackFolder))
        return true;
    // Two games on one save folder are worse than none: a lock that could not
    // be taken at all refuses, and the player is told which file.
    if (check.pLock->HasFailed())
        return Refuse(messageBox, check.pLock->GetFailure().c_str());
    // The game already runs for this player: that one comes to the front and
    // goes on, this one ends quietly.
    if (check.pChannel)
        check.pChannel->RequestFront(zR_InstanceLock::ChannelPath(check.sGameName, check.sLockFallbackFolder));
    return false;
}

bool zA_CheckDisplay(const zR_DesktopMode& desktop, zR_MessageBox& messageBox)
{
    // Nothing to size a window by, and no aspect to divide by.
    if (desktop.nWidth > 0 && desktop.nHeight > 0)
        return true;
    messageBox.ShowError(zA_StartTexts::kCaption, zA_StartTexts::kNoDisplay);
    return false;
}

bool zA_CheckStartConditions(const zA_StartCheck& check, zR_MessageBox& messageBox)
{
    if (!zA_CheckRunningInstance(check, messageBox))
        return false;
    if (!check.bConfigPresent)
        return Refuse(messageBox, zA_StartTexts::kConfigMissing);
    if (!zA_CheckDisplay(check.desktop, messageBox))
        return false;
    if (check.desktop.nWidth < check.desktop.nHeight)
        return Refuse(messageBox, zA_StartTexts::kPortrait);
    if (check.pLock && check.pChannel)
        check.pChannel->Listen(zR_InstanceLock::ChannelPath(check.sGameName, check.sLockFallbackFolder));
    return true;
}
