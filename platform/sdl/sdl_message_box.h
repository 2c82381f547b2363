// SDL's simple message box, with the text on the standard error stream too.
#pragma once

#include "platform/message_box.h"

class zR_SdlMessageBox : public zR_MessageBox {
public:
    void ShowError(const std::string& sCaption, const std::string& sText) override;
};
