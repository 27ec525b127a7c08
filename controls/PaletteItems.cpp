#include "controls/PaletteItems.h"

#include <memory>

#include "common/SkinResources.h"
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
    if (tile.IsNull()) {
        gdip::SolidBrush plain(0xFFF3F6FA);
        g.FillRectangle(&plain, r.left, r.top, r.right - r.left, r.bottom - r.top);
        return;
    }
    gdip::TextureBrush brush(tile);
    g.FillRectangle(&brush, r.left, r.top, r.right - r.left, r.bottom - r.top);
}
