// The pictures of the program's buttons: toolbar, ribbon and pane images, drawn once.
#pragma once

#include "platform/Graphics.h"
#include "platform/Types.h"

// The image of a command at 16 or 32 pixels (null for a command without one).
const gdip::Image* CommandIcon(UINT id, int size);
// The application button (45 × 45) and the program's icon (32 × 32).
const gdip::Image* ApplicationButtonImage();
const gdip::Image* ProgramIcon();
