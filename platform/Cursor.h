// System cursor shapes, numbered as the program knows them.
#pragma once

#include <optional>

#include "platform/Types.h"

enum SystemCursor {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_HAND = 32649,
};

// Shows a cursor over the program's windows until the next change (the window under the
// pointer shows it).
void SetSystemCursor(SystemCursor cursor);
SystemCursor GetCurrentCursor();

// Where the pointer is, in screen coordinates. Tests put it where they need it (nullopt gives the
// real pointer back).
POINT GetCursorPos();
void SetCursorPosForTest(std::optional<POINT> point);
