// The scrolling of the canvases that keep their content in one tall bitmap (the glyph editor's
// canvas, the style palette): how far one scroll-bar message moves the content. A positive shift
// moves the content down; the new position is position − shift. Line steps are 8 pixels, page
// steps one page, and neither runs past either end.
#pragma once

#include <algorithm>

#include "platform/Messages.h"

// last is the bar's maximum − page.
inline int CanvasScrollShift(UINT code, int position, int last, int page, int trackPosition)
{
    switch (code) {
    case SB_LINEUP: return position <= 0 ? 0 : std::min(position, 8);
    case SB_LINEDOWN: return position >= last ? 0 : -std::min(last - position, 8);
    case SB_PAGEUP: return position <= 0 ? 0 : std::min(position, page);
    case SB_PAGEDOWN: return position >= last ? 0 : -std::min(last - position, page);
    case SB_THUMBTRACK: return position - trackPosition;
    default: return 0;
    }
}
