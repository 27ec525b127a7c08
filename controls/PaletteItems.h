// What the skinned palettes with hot items share (the format preset rows, the shape palette, the
// style palette's header): the overlays of a chosen, a hovered and a pressed item, and the
// background the palettes are drawn on.
#pragma once

#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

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

class HoverWatch;
class Window;

// The hot state of a palette's items: 0 none, 2k + 1 while item k is hovered, 2k + 2 while it
// is pressed. Items are hit inside their rectangles (left and top edges in) within the palette's
// hot area, tested in order. A change repaints the old and the new item, each grown by 3, and
// starts the palette's hover watch.
class PaletteHotItems {
public:
    PaletteHotItems(Window& owner, HoverWatch& watch, const RECT* items, int32_t count, SIZE area);

    int32_t ItemAt(POINT p) const;
    RECT ItemRect(int32_t item) const;
    // The item a hot code names, or -1.
    int32_t ItemOf(uint8_t code) const;
    uint8_t Code() const { return code_; }

    void Set(uint8_t code);
    void Press(POINT p);
    void Move(POINT p);
    // The item the press was on (or -1), wherever the release is; afterwards the code is the
    // hover code of the release point.
    int32_t Release(POINT p);
    // The hover or pressed overlay of the hot item.
    void Paint(gdip::Graphics& g) const;

private:
    void InvalidateItem(uint8_t code);

    Window& owner_;
    HoverWatch& watch_;
    const RECT* items_;
    int32_t count_;
    SIZE area_;
    uint8_t code_ = 0;
};
