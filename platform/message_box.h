// Short messages to the player before or outside the game's own screens.
#pragma once

#include <string>
#include <vector>

class zR_MessageBox {
public:
    virtual ~zR_MessageBox() = default;

    // An error box with the caption and the text; it returns once the player
    // has closed it. The text also goes to the standard error stream.
    virtual void ShowError(const std::string& sCaption, const std::string& sText) = 0;
};

// No display to show a box on: the standard error stream only.
class zR_StderrMessageBox : public zR_MessageBox {
public:
    void ShowError(const std::string& sCaption, const std::string& sText) override;
};

// Keeps every box it is asked to show, for tests.
class zR_RecordingMessageBox : public zR_MessageBox {
public:
    struct Shown {
        std::string sCaption;
        std::string sText;
    };
    void ShowError(const std::string& sCaption, const std::string& sText) override
    {
        vShown.push_back({sCaption, sText});
    }

    std::vector<Shown> vShown;
};
