#include "app/bootstrap/working_directory.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "game/app/start_checks.h"
#include "platform/platform.h"

void FixWorkingDirectory(zR_Platform& platform)
{
    const std::string working = platform.GetDesktop().GetWorkingFolder();
    if (working != "/" && platform.HasFolder(working + "/assets"))
        return;
    std::vector<std::string> vCandidates;
    if (const char* szRoot = std::getenv("ZEROVA_GAME_ROOT"); szRoot && *szRoot)
        vCandidates.emplace_back(szRoot);
    vCandidates.push_back(platform.GetProgramFolder());
    for (const std::string& folder : vCandidates) {
        if (folder.empty() || !platform.HasFolder(folder + "/assets"))
            continue;
        const int nError = platform.EnterFolder(folder);
        if (nError != 0) {
            char szText[64];
            std::snprintf(szText, sizeof(szText), "Error code: %u", static_cast<unsigned>(nError));
            LogPrintf("Error: could not enter the game folder %s: %s", folder.c_str(), szText);
            platform.GetMessageBox().ShowError(zA_StartTexts::kCaption, szText);
        }
        return;
    }
}
