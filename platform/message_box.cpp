/*
 * Prints the caption and text to standard error without waiting for the player.
 */
#include "platform/message_box.h"

#include <cstdio>

void zR_StderrMessageBox::ShowError(const std::string& sCaption, const std::string& sText)
{
    std::fprintf(stderr, "%s: %s\n", sCaption.c_str(), sText.c_str());
}
