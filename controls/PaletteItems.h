// What the skinned palettes with hot items share (the format preset rows, the shape palette, the
// style palette's header): the overlays of a chosen, a hovered and a pressed item, and the
// background the palettes are drawn on.
#pragma once

#include "platform/Gdi.h"
#include "platform/Graphics.h"

// ARGB, alpha 100 each: chosen red, hovered green, pressed blue.
constexpr ARGB kPaletteSelectedFill = 0x64C80000;
constexpr ARGB kPaletteHoverFill = 0x6400C800;
constexpr ARGB kPalettePressedFill = 0x640000C8;

// An anti-aliased rounded rectangle of radius 3 over r, in one of those colours.
void FillPaletteItem(gdip::Graphics& g, const RECT& r, ARGB colour);
// The hover or pressed overlay of a hot state (odd: hovered, even: pressed) over r.
inline void FillPaletteHotItem(gdip::Graphics& g, const RECT& r, int hot)
{
    FillPaletteItem(g, r, hot % 2 == 1 ? kPaletteHoverFill : kPalettePressedFill);
}
// A rectangle grown by `by` on every side (an item is repainted grown by 3, a page's background
// is filled grown by 8).
inline RECT InflatedRect(RECT r, int32_t by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }
// The palette background: the skin tile "LineColorBk.bmp" repeated over r.
void FillPaletteBackground(DC& dc, const RECT& r);
