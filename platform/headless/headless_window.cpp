/*
 * Keeps a single closed flag: Close sets it, and PumpMessages returns false from then on.
 */
#include "platform/headless/headless_window.h"

bool zR_HeadlessWindow::PumpMessages()
{
    return !m_bClosed;
}

bool zR_HeadlessWindow::IsForeground()
{
    return true;
}

void zR_HeadlessWindow::ApplyMode(bool, int32_t, int32_t) {}

void zR_HeadlessWindow::Close()
{
    m_bClosed = true;
}
