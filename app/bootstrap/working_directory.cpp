/*
 * Settles which folder the game runs from, and words the message for the case where no game is
 * found. The first function builds the list of folders it tries and stops at the first that holds
 * "assets"; the second turns such a list into one sentence.
 */
#include "app/bootstrap/working_directory.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "game/app/start_checks.h"
#include "platform/platform.h"

std::vector<std::string> FixWorkingDirectory(zR_Platform& platform)
{
    std::vector<std::string> vLookedIn;
    const std::string working = platform.GetDesktop().GetWorkingFolder();
    // A root working folder is neither tested nor listed, so it does not appear in the message
    // either.
    if (working != "/") {
        vLookedIn.push_back(working);
        if (platform.HasFolder(working + "/assets"))
            return vLookedIn;
    }
    std::vector<std::string> vCandidates;
    if (const char* szRoot = std::getenv("ZEROVA_GAME_ROOT"); szRoot && *szRoot)
        vCandidates.emplace_back(szRoot);
    vCandidates.push_back(platform.GetProgramFolder());
    for (const std::string& folder : vCandidates) {
        if (folder.empty())
            continue;
        vLookedIn.push_back(folder);
        if (!platform.HasFolder(folder + "/assets"))
            continue;
        const int nError = platform.EnterFolder(folder);
        // A failed change still ends the search: later candidates are not tried, and the folder
        // stays last in the list.
        if (nError != 0) {
            char szText[64];
            std::snprintf(szText, sizeof(szText), "Error code: %u", static_cast<unsigned>(nError));
            LogPrintf("Error: could not enter the game folder %s: %s", folder.c_str(), szText);
            platform.GetMessageBox().ShowError(zA_StartTexts::kCaption, szText);
        }
        return vLookedIn;
    }
    return vLookedIn;
}

std::string LookedInText(const std::vector<std::string>& vFolders)
{
    if (vFolders.empty())
        return "No folder was looked in for \"assets/config.json\".";
    std::string sText = "The game was looked for in ";
    for (size_t i = 0; i < vFolders.size(); ++i)
        sText += (i > 0 ? ", \"" : "\"") + vFolders[i] + "\"";
    // {"/a"} ends in "/a", which does not hold ...; {"/a", "/b"} ends in "/a", "/b"; none holds
    // ....
    return sText + (vFolders.size() > 1 ? "; none holds" : ", which does not hold") + " \"assets/config.json\".";
}
