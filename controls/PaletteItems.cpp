/*
 * Draws the translucent overlays and the tiled background of the palettes, and keeps the one-byte
 * code that tells which item is hot. A pointer position goes through ItemAt to an item index,
 * Press and Move turn the index into a code, and Set stores it, repaints and starts the hover
 * watch. Paint later turns the code back into an item. The item rectangles are held by pointer, so
 * the caller's array must outlive the object.
 */
#include "controls/PaletteItems.h"

#include <memory>

#include "common/SkinResources.h"
#include "common/HoverWatch.h"
#include "common/Utilities.h"

void FillPaletteItem(gdip::Graphics& g, const RECT& r, ARGB colour)
{
    std::unique_ptr<gdip::GraphicsPath> path(CreateRoundRectPath(3, 3, r));
    if (!path) return;
    gdip::SolidBrush brush(colour);
    g.FillPath(&brush, path.get());
}

void FillPaletteBackground(DC& dc, const RECT& r)
{
    const GdiBitmap& tile = TheSkinResources().PaletteBackground();
    gdip::Graphics g(&dc);
    // Without the tile the area gets a plain opaque fill, so the palette still covers what was
    // there.
    if (tile.IsNull()) {
        gdip::SolidBrush plain(0xFFF3F6FA);
        g.FillRectangle(&plain, r.left, r.top, r.right - r.left, r.bottom - r.top);
        return;
    }
    gdip::TextureBrush brush(tile);
    g.FillRectangle(&brush, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

PaletteHotItems::PaletteHotItems(Window& owner, HoverWatch& watch, const RECT* items, int32_t count, SIZE area)
    : owner_(owner), watch_(watch), items_(items), count_(count), area_(area)
{
}

int32_t PaletteHotItems::ItemAt(POINT p) const
{
    if (p.x < 0 || p.y < 0 || p.x >= area_.cx || p.y >= area_.cy) return -1;
    for (int32_t k = 0; k < count_; ++k) {
        const RECT& r = items_[k];
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return k;
    }
    return -1;
}

RECT PaletteHotItems::ItemRect(int32_t item) const { return item >= 0 && item < count_ ? items_[item] : RECT{}; }

int32_t PaletteHotItems::ItemOf(uint8_t code) const
{
    // Integer division undoes both codings: for codes 3 and 4, (3 - 1) / 2 and (4 - 1) / 2 are
    // both item 1.
    return code >= 1 && code <= 2 * count_ ? (code - 1) / 2 : -1;
}

void PaletteHotItems::InvalidateItem(uint8_t code)
{
    const int32_t item = ItemOf(code);
    if (item < 0 || !owner_.IsCreated()) return;
    const RECT r = InflatedRect(items_[item], 3);
    owner_.InvalidateRect(&r, true);
}

void PaletteHotItems::Set(uint8_t code)
{
    if (code == code_) return;
    const uint8_t old = code_;
    code_ = code;
    InvalidateItem(old);
    InvalidateItem(code_);
    watch_.Start();
}

void PaletteHotItems::Press(POINT p)
{
    const int32_t item = ItemAt(p);
    // The code has to fit a byte: item 126 gives 254, the highest pressed code.
    Set(item >= 0 ? uint8_t(2 * item + 2) : 0);
}

void PaletteHotItems::Move(POINT p)
{
    const int32_t item = ItemAt(p);
    Set(item >= 0 ? uint8_t(2 * item + 1) : 0);
}

int32_t PaletteHotItems::Release(POINT p)
{
    // Read before Move, which overwrites the pressed code with a hover code or 0.
    const int32_t pressed = code_ != 0 && code_ % 2 == 0 ? ItemOf(code_) : -1;
    Move(p);
    return pressed;
}

void PaletteHotItems::Paint(gdip::Graphics& g) const
{
    const int32_t item = ItemOf(code_);
    if (item >= 0) FillPaletteHotItem(g, items_[item], code_);
}
