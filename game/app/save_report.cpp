#include "game/app/save_report.h"

#include "core/files/file_manager.h"
#include "core/log.h"
#include "game/app/start_checks.h"
#include "game/state/save_probe.h"
#include "platform/message_box.h"

zA_SaveReport::zA_SaveReport(zR_MessageBox& messageBox) : m_messageBox(messageBox)
{
    if (zR_FileManager* files = zR_FileManager::GetInstance()) {
        files->SetSaveFailureListener(
            [this](const std::string& sPath, const std::string& sReason) { OnFailedSave(sPath, sReason); });
    }
}

zA_SaveReport::~zA_SaveReport()
{
    if (zR_FileManager* files = zR_FileManager::GetInstance())
        files->SetSaveFailureListener(nullptr);
}

void zA_SaveReport::ProbeSaveFolder()
{
    m_bProbed = true;
    std::string sFolder;
    std::string sReason;
    if (zA_ProbeSaveFolder(sFolder, sReason)) {
        if (!m_sEarlyPath.empty())
            TellFailedSave(m_sEarlyPath, m_sEarlyReason);
        return;
    }
    LogPrintf("Error: the save folder \"%s\" can not be written (%s): nothing will be saved.", sFolder.c_str(),
              sReason.c_str());
    TellOnce(zA_StartTexts::kCaption, "The game can't save its progress and settings in \"" + sFolder + "\" (" +
                                          sReason + ").\nYou can play on, but nothing will be saved.");
}

void zA_SaveReport::OnFailedSave(const std::string& sPath, const std::string& sReason)
{
    // The file manager has logged the save and why it failed; past the run's
    // one box there is nothing more to do.
    if (m_bTold)
        return;
    if (m_bProbed) {
        TellFailedSave(sPath, sReason);
    } else if (m_sEarlyPath.empty()) {
        m_sEarlyPath = sPath;
        m_sEarlyReason = sReason;
    }
}

void zA_SaveReport::TellFailedSave(const std::string& sPath, const std::string& sReason)
{
    // The save folder as the player finds it; the logical path when it has no name.
    std::string sFolder = zA_SaveFolderPath();
    if (sFolder.empty())
        sFolder = sPath;
    // Captioned as the other box that lets the game go on.
    TellOnce("Error", "The game could not save its progress in \"" + sFolder + "\" (" +
                          (sReason.empty() ? std::string("the file was not written") : sReason) +
                          ").\nYou can play on, but what you do from now on may not be kept.");
}

void zA_SaveReport::TellOnce(const char* szCaption, const std::string& sText)
{
    if (m_bTold)
        return;
    m_bTold = true;
    m_messageBox.ShowError(szCaption, sText);
}
