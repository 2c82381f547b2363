/*
 * Stays open and in the foreground until Close makes PumpMessages return false.
 */
#include "platform/null/null_window.h"

bool zR_NullWindow::PumpMessages()
{
    return !m_bClosed;
}

bool zR_NullWindow::IsForeground()
{
    return true;
}

void zR_NullWindow::ApplyMode(bool, int32_t, int32_t) {}

void zR_NullWindow::Close()
{
    m_bClosed = true;
}
