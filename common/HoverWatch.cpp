/*
 * Arms a timer on the owner's window and, while it runs, turns its ticks into posted messages.
 */
#include "common/HoverWatch.h"

#include "common/PrivateMessages.h"

void HoverWatch::Start()
{
    if (running_ || !owner_.IsCreated()) return;
    owner_.SetTimer(kTimerId, kIntervalMs);
    running_ = true;
}

void HoverWatch::Stop()
{
    if (!running_) return;
    running_ = false;
    if (owner_.IsCreated()) owner_.KillTimer(kTimerId);
}

bool HoverWatch::OnTimer(uintptr_t id)
{
    if (id != kTimerId) return false;
    // A tick after Stop is still claimed but posts nothing.
    if (running_) owner_.PostMessage(WM_HOVER_CHECK, 0, 0);
    return true;
}

bool IsCursorOverWindow(const Window& window)
{
    const POINT p = GetCursorPos();
    const RECT r = window.GetWindowRect();
    // The right and bottom edges count as outside.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
