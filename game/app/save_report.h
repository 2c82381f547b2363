// Tells the player once a run that their progress is not being kept: at
// start when the save folder takes no files, else at the first save that
// fails (a disk that fills while they play). Either way they play on.
#pragma once

#include <string>

class zR_MessageBox;

class zA_SaveReport {
public:
    // Hears of every save that fails while it lives (the file manager must
    // outlive it).
    explicit zA_SaveReport(zR_MessageBox& messageBox);
    ~zA_SaveReport();
    zA_SaveReport(const zA_SaveReport&) = delete;
    zA_SaveReport& operator=(const zA_SaveReport&) = delete;

    // Probes the save folder once the run's log is started; a folder that
    // takes no files is logged and told. A save that failed before (the
    // settings are saved as the application is made) is told here, as the
    // folder's fault when the probe fails too; later ones are told at once.
    void ProbeSaveFolder();

private:
    void OnFailedSave(const std::string& sPath, const std::string& sReason);
    void TellFailedSave(const std::string& sPath, const std::string& sReason);
    // The one box of the run: later ones are not shown.
    void TellOnce(const char* szCaption, const std::string& sText);

    zR_MessageBox& m_messageBox;
    bool m_bProbed = false;
    bool m_bTold = false;
    // The first save that failed before the probe, and why.
    std::string m_sEarlyPath;
    std::string m_sEarlyReason;
};
