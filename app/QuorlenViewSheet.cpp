// The sheet's coordinates and its growing extent.
//
// The scroll bars cover `SheetExtent`; its top-left corner is the zoom view's logical origin.
// The extent grows when the user works near or beyond its edges, and gives the extra space back
// (never more than down to `ContentArea`) when the user scrolls towards the content. Every
// change of the extent is followed by a resize, and where the origin moves the scroll position
// moves with it, so that what is on screen stays put.
//
// Distances in sheet units become device pixels by R(distance × scale) in single precision,
// R being truncation of v + 0.5 (also below zero); the keep-visible rules use sheet units as
// pixel deltas. The layers' dragging and nudging are tuned to exactly these numbers.
#include "app/QuorlenView.h"

#include <algorithm>

namespace {

// Truncation toward zero of v + 0.5.
int32_t R(float v) { return int32_t(v + 0.5f); }

// Edge-by-edge union: the smallest rectangle that holds both, empty ones included.
RECT EdgeUnion(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}   // namespace

// ---- Client ↔ sheet -------------------------------------------------------------------------------

void CQuorlenView::DeviceToSheet(POINT& p)
{
    CZoomView::DeviceToLogicalPoint(p);
    p.x += SheetExtent.left;
    p.y += SheetExtent.top;
}

void CQuorlenView::DeviceToSheetRect(RECT& r)
{
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    DeviceToSheet(a);
    DeviceToSheet(b);
    r = RECT{a.x, a.y, b.x, b.y};
}

void CQuorlenView::SheetToDevice(POINT& p)
{
    p = LogicalToDevicePoint(POINT{p.x - SheetExtent.left, p.y - SheetExtent.top});
}

void CQuorlenView::SheetToDeviceRect(RECT& r)
{
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    SheetToDevice(a);
    SheetToDevice(b);
    r = RECT{a.x, a.y, b.x, b.y};
}

// ---- Helpers --------------------------------------------------------------------------------------

void CQuorlenView::ResizeToExtent() { SetSheetSize(SheetExtent.Width(), SheetExtent.Height()); }

void CQuorlenView::ScrollHorizontallyTo(int32_t pos)
{
    SetScrollPos(SB_HORZ, pos, false);
    HorizontallyScrolled = 1;
}

void CQuorlenView::ScrollVerticallyTo(int32_t pos)
{
    SetScrollPos(SB_VERT, pos, false);
    VerticallyScrolled = 1;
}

void CQuorlenView::ScrollBarTo(int bar, int32_t pos)
{
    if (bar == SB_HORZ) ScrollHorizontallyTo(pos);
    else ScrollVerticallyTo(pos);
}

// ---- Auto-scroll and keep-visible ------------------------------------------------------------------

int CQuorlenView::AutoScrollToPoint(POINT client)
{
    const RECT w = GetClientRect();
    if (w.Contains(client)) return -1;
    const float s = Scale();
    const POINT pos = GetDeviceScrollPosition();
    bool scrolled = false;

    // The view moves 16 sheet units towards the pointer; the extent grows just enough to leave a
    // margin beyond it (32 across, 36 below, 24 above).
    if (client.x > w.right) {
        const int32_t need = R(32 * s) + (client.x - w.right);
        const int32_t room = totalDev_.cx - pos.x - w.Width();
        if (need <= room) {
            ScrollHorizontallyTo(pos.x + R(16 * s));
        } else {
            SheetExtent.right += R(float(need - room) / s);
            ResizeToExtent();
            ScrollHorizontallyTo(totalDev_.cx - R(float(need) - 16 * s) - w.Width());
        }
        scrolled = true;
    } else if (client.x < w.left) {
        const int32_t d = w.left - client.x;
        const int32_t need = R(32 * s) + d;
        if (need <= pos.x) {
            ScrollHorizontallyTo(pos.x - R(16 * s));
        } else {
            SheetExtent.left -= R(float(need - pos.x) / s);
            ResizeToExtent();
            ScrollHorizontallyTo(R(16 * s + float(d)));
        }
        scrolled = true;
    }

    if (client.y > w.bottom) {
        const int32_t need = R(36 * s) + (client.y - w.bottom);
        const int32_t room = totalDev_.cy - pos.y - w.Height();
        if (need <= room) {
            ScrollVerticallyTo(pos.y + R(16 * s));
        } else {
            SheetExtent.bottom += R(float(need - room) / s);
            ResizeToExtent();
            ScrollVerticallyTo(totalDev_.cy - R(float(need) - 16 * s) - w.Height());
        }
        scrolled = true;
    } else if (client.y < w.top) {
        const int32_t d = w.top - client.y;
        const int32_t need = R(24 * s) + d;
        if (need <= pos.y) {
            ScrollVerticallyTo(pos.y - R(16 * s));
        } else {
            SheetExtent.top -= R(float(need - pos.y) / s);
            ResizeToExtent();
            ScrollVerticallyTo(R(16 * s + float(d)));
        }
        scrolled = true;
    }
    return scrolled ? 0 : -1;
}

int CQuorlenView::KeepEdgeVisible(int direction, uint8_t& scrolled, int32_t x, int32_t y)
{
    // The visible rectangle and the position as they were before any growth.
    const RECT v = VisibleSheetRect();
    const POINT pos = GetDeviceScrollPosition();
    switch (direction) {
    case kEdgeLeft: {
        int32_t delta = 0;
        if (x - 16 < SheetExtent.left) {
            delta = SheetExtent.left - x + 16;
            SheetExtent.left = x - 16;
            ResizeToExtent();
        }
        if (x < v.left) delta += x - v.left - 16;
        else if (x > v.right) delta += x - v.right + 16;
        if (delta != 0) {
            ScrollHorizontallyTo(pos.x + delta);
            scrolled = 1;
        }
        return 0;
    }
    case kEdgeRight:
        if (x + 16 > SheetExtent.right) {
            SheetExtent.right = x + 16;
            ResizeToExtent();
        }
        if (x < v.left) {
            ScrollHorizontallyTo(pos.x + x - v.left - 16);
            scrolled = 1;
        } else if (x > v.right) {
            ScrollHorizontallyTo(pos.x + x - v.right + 16);
            scrolled = 1;
        }
        return 0;
    case kEdgeUp: {
        int32_t delta = 0;
        if (y - 8 < SheetExtent.top) {
            delta = SheetExtent.top - y + 8;
            SheetExtent.top = y - 8;
            ResizeToExtent();
        }
        if (y < v.top) delta += y - v.top - 8;
        else if (y > v.bottom) delta += y - v.bottom + 20;
        if (delta != 0) {
            ScrollVerticallyTo(pos.y + delta);
            scrolled = 1;
        }
        return 0;
    }
    case kEdgeDown:
        if (y + 20 > SheetExtent.bottom) {
            SheetExtent.bottom = y + 20;
            ResizeToExtent();
        }
        if (y < v.top) {
            ScrollVerticallyTo(pos.y + y - v.top - 8);
            scrolled = 1;
        } else if (y > v.bottom) {
            ScrollVerticallyTo(pos.y + y - v.bottom + 20);
            scrolled = 1;
        }
        return 0;
    default:
        return -1;
    }
}

int CQuorlenView::KeepRectVisible(int direction, uint8_t& scrolled, int32_t l, int32_t t, int32_t r, int32_t b)
{
    RECT rect{l, t, r, b};
    NormalizeRect(rect);
    switch (direction) {
    case kEdgeLeft: return KeepEdgeVisible(kEdgeLeft, scrolled, rect.left, rect.top);
    case kEdgeUp: return KeepEdgeVisible(kEdgeUp, scrolled, rect.left, rect.top);
    case kEdgeDown: return KeepEdgeVisible(kEdgeDown, scrolled, rect.left, rect.bottom);
    case kEdgeRight: {
        const RECT v = VisibleSheetRect();
        const POINT pos = GetDeviceScrollPosition();
        if (rect.right + 16 > SheetExtent.right) {
            SheetExtent.right = rect.right + 16;
            ResizeToExtent();
        }
        // A rectangle leaving on the right is followed 16 units per step.
        if (rect.right < v.left) {
            ScrollHorizontallyTo(pos.x + rect.right - v.left - 16);
            scrolled = 1;
        } else if (rect.right > v.right) {
            ScrollHorizontallyTo(pos.x + 16);
            scrolled = 1;
        }
        return 0;
    }
    default:
        return -1;
    }
}

int CQuorlenView::DragRectGrowSheet(uint8_t& inside, RECT& rect, POINT client, int32_t dx, int32_t dy)
{
    const RECT w = GetClientRect();
    const float s = Scale();
    const POINT pos = GetDeviceScrollPosition();
    if (w.Contains(client)) {
        inside = 1;
        OffsetRect(rect, dx, dy);
        if (rect.right + 16 > SheetExtent.right) {
            SheetExtent.right = rect.right + 16;
            ResizeToExtent();
            ScrollHorizontallyTo(pos.x);
        }
        if (rect.left - 16 < SheetExtent.left) {
            const int32_t grow = SheetExtent.left - (rect.left - 16);
            SheetExtent.left = rect.left - 16;
            ResizeToExtent();
            ScrollHorizontallyTo(pos.x + R(float(grow) * s));
        }
        if (rect.bottom + 20 > SheetExtent.bottom) {
            SheetExtent.bottom = rect.bottom + 20;
            ResizeToExtent();
            ScrollVerticallyTo(pos.y);
        }
        if (rect.top - 8 < SheetExtent.top) {
            const int32_t grow = SheetExtent.top - (rect.top - 8);
            SheetExtent.top = rect.top - 8;
            ResizeToExtent();
            ScrollVerticallyTo(pos.y + R(float(grow) * s));
        }
        return 0;
    }
    // The pointer is outside: the selection waits while the sheet grows 16 units towards it.
    if (client.x > w.right) {
        SheetExtent.right += 16;
        ResizeToExtent();
        ScrollHorizontallyTo(pos.x + R(16 * s));
        inside = 1;
    } else if (client.x < w.left) {
        SheetExtent.left -= 16;
        ResizeToExtent();
        ScrollHorizontallyTo(pos.x);
        inside = 1;
    }
    if (client.y > w.bottom) {
        SheetExtent.bottom += 16;
        ResizeToExtent();
        ScrollVerticallyTo(pos.y + R(16 * s));
        inside = 1;
    } else if (client.y < w.top) {
        SheetExtent.top -= 16;
        ResizeToExtent();
        ScrollVerticallyTo(pos.y);
        inside = 1;
    }
    return -1;
}

// ---- Content area and extent -----------------------------------------------------------------------

void CQuorlenView::ExtendContentArea(const RECT& r) { ContentArea = EdgeUnion(ContentArea, r); }

// Moves the extent's edges by the amounts the content area's edges moved (outwards positive),
// resizes, and keeps the view where it was when the origin moved: by the scaled amount when it
// is not zero, or (scrollOnEdgeMove) whenever that edge moved. False when nothing moved.
bool CQuorlenView::MoveExtentWithContent(const RECT& before, bool scrollOnEdgeMove)
{
    const int32_t dl = before.left - ContentArea.left, dt = before.top - ContentArea.top;
    const int32_t dr = ContentArea.right - before.right, db = ContentArea.bottom - before.bottom;
    if (dl == 0 && dt == 0 && dr == 0 && db == 0) return false;
    const POINT pos = GetDeviceScrollPosition();
    const float s = Scale();
    SheetExtent.left -= dl;
    SheetExtent.top -= dt;
    SheetExtent.right += dr;
    SheetExtent.bottom += db;
    ResizeToExtent();
    const int32_t sx = R(float(dl) * s), sy = R(float(dt) * s);
    if (scrollOnEdgeMove ? dl != 0 : sx != 0) ScrollHorizontallyTo(pos.x + sx);
    if (scrollOnEdgeMove ? dt != 0 : sy != 0) ScrollVerticallyTo(pos.y + sy);
    return true;
}

int CQuorlenView::GrowSheetToRect(const RECT& r)
{
    const RECT before = ContentArea;
    if (r.left < ContentArea.left) ContentArea.left = r.left;
    if (r.top < ContentArea.top) ContentArea.top = r.top;
    if (r.right > ContentArea.right) ContentArea.right = r.right;
    if (r.bottom > ContentArea.bottom) ContentArea.bottom = r.bottom;
    return MoveExtentWithContent(before, false) ? 0 : -1;
}

bool CQuorlenView::LayerUnion(int layer, const RECT& area, RECT& out) const
{
    switch (layer) {
    case 0: out = EdgeUnion(EdgeUnion(area, pictureLayer_.PictureArea), textLayer_.TextArea); return true;
    case 1: out = EdgeUnion(EdgeUnion(area, drawLayer_.DrawArea), textLayer_.TextArea); return true;
    case 2: out = EdgeUnion(EdgeUnion(area, drawLayer_.DrawArea), pictureLayer_.PictureArea); return true;
    default: return false;
    }
}

void CQuorlenView::UnionContentArea(int layer, const RECT& area)
{
    RECT u;
    if (LayerUnion(layer, area, u)) ContentArea = u;
}

int CQuorlenView::UnionContentAreaAndGrow(int layer, const RECT& area)
{
    RECT u;
    if ((layer != 1 && layer != 2) || !LayerUnion(layer, area, u)) return -1;
    // The content may also shrink here; the extent follows it edge by edge either way.
    const RECT before = ContentArea;
    ContentArea = u;
    return MoveExtentWithContent(before, false) ? 0 : -1;
}

int CQuorlenView::ExtendContentAreaToPoint(POINT p)
{
    if (ContentArea.Contains(p)) return 0;
    ExtendContentAreaAxes(p, true, true);
    return 0;
}

void CQuorlenView::ExtendContentAreaAxes(POINT p, bool horizontal, bool vertical)
{
    if (horizontal) {
        if (p.x < ContentArea.left) ContentArea.left = p.x - 16;
        if (p.x > ContentArea.right) ContentArea.right = p.x + 16;
    }
    if (vertical) {
        if (p.y < ContentArea.top) ContentArea.top = p.y - 8;
        if (p.y > ContentArea.bottom) ContentArea.bottom = p.y + 20;
    }
}

int CQuorlenView::ExtendContentAreaInDirection(int grip, POINT p)
{
    if (ContentArea.Contains(p)) return 0;
    switch (grip) {
    case 1: case 3: case 5: case 7: ExtendContentAreaAxes(p, true, true); break;   // corners
    case 2: case 6: ExtendContentAreaAxes(p, false, true); break;                 // top and bottom middle
    case 4: case 8: ExtendContentAreaAxes(p, true, false); break;                 // right and left middle
    default: break;
    }
    return 0;
}

int CQuorlenView::ExtendSheetToRect(const RECT& r)
{
    RECT rect = r;
    NormalizeRect(rect);
    const RECT before = ContentArea;
    ExtendContentAreaToPoint(POINT{rect.left, rect.top});
    ExtendContentAreaToPoint(POINT{rect.right, rect.bottom});
    const bool leftOrTop = ContentArea.left != before.left || ContentArea.top != before.top;
    if (!MoveExtentWithContent(before, true)) return -1;
    return leftOrTop ? 0 : 1;
}

// ---- Following the caret and a text selection ---------------------------------------------------

int CQuorlenView::ScrollCaretIntoView(int32_t x, int32_t y, int32_t height, const RECT& box, int mode)
{
    const int32_t cx = box.left + x, cy = box.top + y, cy2 = cy + height;
    const RECT v = VisibleSheetRect();
    if (v.Contains(POINT{cx, cy}) && v.Contains(POINT{cx, cy2})) return -1;
    const float s = Scale();
    const POINT pos = GetDeviceScrollPosition();
    const bool left = cx < v.left, up = cy < v.top, right = cx > v.right, down = cy2 > v.bottom;

    // Margins left, above, right and below the caret: a horizontal box reads on to the right and
    // downwards, a vertical one (columns from right to left) downwards and to the left.
    struct Margins {
        int32_t left, top, right, bottom;
    };
    const Margins m = mode == 0 ? Margins{30, 30, 160, height + 50} : Margins{10, 40, 50, 200};
    if (mode == 0 || mode == 1) {
        // Above, to the right and below, the view stops at the content's edge. A view that already
        // lies beyond that edge is not moved away from the caret.
        if (left) ScrollHorizontallyTo(pos.x - R(float(v.left - cx + m.left) * s));
        if (up) {
            const int32_t d = std::min(v.top - cy + m.top, v.top - ContentArea.top);
            if (d > 0) ScrollVerticallyTo(pos.y - R(float(d) * s));
        }
        if (right) {
            const int32_t d = std::min(cx - v.right + m.right, ContentArea.right - v.right);
            if (d > 0) ScrollHorizontallyTo(pos.x + R(float(d) * s));
        }
        if (down) {
            const int32_t d = std::min(cy2 - v.bottom + m.bottom, ContentArea.bottom - v.bottom);
            if (d > 0) ScrollVerticallyTo(pos.y + R(float(d) * s));
        }
    }
    Invalidate(false);
    if (textLayer_.OverlayVisible()) textLayer_.PlaceOverlayOverBox();
    return 0;
}

int CQuorlenView::AutoScrollWhileDragging(POINT inBox, const RECT& box)
{
    const POINT p{box.left + inBox.x, box.top + inBox.y};
    const RECT v = VisibleSheetRect();
    if (v.Contains(p)) return -1;
    const float s = Scale();
    const POINT pos = GetDeviceScrollPosition();
    // At most 16 units a step, and never beyond the box (plus a small margin).
    auto step = [](int32_t d) { return std::min(d, 16); };
    bool scrolled = false;
    auto scroll = [&](int bar, int32_t d, int sign) {
        if (d <= 0) return;
        ScrollBarTo(bar, (bar == SB_HORZ ? pos.x : pos.y) + sign * R(float(d) * s));
        scrolled = true;
    };
    if (p.y < v.top) scroll(SB_VERT, step(v.top - box.top + 8), -1);
    else if (p.y > v.bottom) scroll(SB_VERT, step(box.bottom - v.bottom + 20), 1);
    if (p.x < v.left) scroll(SB_HORZ, step(v.left - box.left + 16), -1);
    else if (p.x > v.right) scroll(SB_HORZ, step(box.right - v.right + 16), 1);
    if (!scrolled) return -1;
    Invalidate(false);
    UpdateBars();
    return 0;
}

// ---- Shrink-back scrolling --------------------------------------------------------------------------

void CQuorlenView::KeptRange(int32_t contentLo, int32_t contentHi, int32_t extentLo, int32_t extentHi,
                             bool caretOutside, int32_t caret, int32_t capLo, int32_t capHi, int32_t& keptLo,
                             int32_t& keptHi)
{
    keptLo = contentLo;
    keptHi = contentHi;
    if (!caretOutside) return;
    // A sheet caret outside the content keeps some room around it, so that it stays reachable.
    if (caret < contentLo) keptLo = caret - std::min(caret - extentLo, capLo);
    else if (caret > contentHi) keptHi = caret + std::min(extentHi - caret, capHi);
}

void CQuorlenView::KeptRangeOfAxis(int bar, int32_t& keptLo, int32_t& keptHi) const
{
    const bool caretOutside = CurrentToolMode == ToolText && textLayer_.SheetCaretShown() &&
                              !ContentArea.Contains(textLayer_.PressPoint());
    const POINT caret = textLayer_.PressPoint();
    if (bar == SB_VERT)
        KeptRange(ContentArea.top, ContentArea.bottom, SheetExtent.top, SheetExtent.bottom, caretOutside, caret.y,
                  50, 100, keptLo, keptHi);
    else
        KeptRange(ContentArea.left, ContentArea.right, SheetExtent.left, SheetExtent.right, caretOutside, caret.x,
                  50, 200, keptLo, keptHi);
}

void CQuorlenView::AfterShrinkBack()
{
    Invalidate(false);
    UpdateBars();
}

LRESULT CQuorlenView::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    const LRESULT r = CZoomView::WindowProc(message, w, l);
    if (message == WM_SIZE) FollowEditedBox();
    return r;
}

void CQuorlenView::FollowEditedBox()
{
    // The overlay is a window of its own: nothing moves it with the sheet but this.
    if (CurrentToolMode == ToolText && textLayer_.OverlayVisible()) textLayer_.PlaceOverlayOverBox();
}

LRESULT CQuorlenView::ShrinkBackScroll(int bar, UINT code, int thumbPos)
{
    const bool vert = bar == SB_VERT;
    int32_t& extLo = vert ? SheetExtent.top : SheetExtent.left;
    int32_t& extHi = vert ? SheetExtent.bottom : SheetExtent.right;
    if (extLo == (vert ? ContentArea.top : ContentArea.left) && extHi == (vert ? ContentArea.bottom : ContentArea.right))
        return OnScrollBase(bar, code, thumbPos);
    int32_t keptLo, keptHi;
    KeptRangeOfAxis(bar, keptLo, keptHi);

    const RECT w = GetClientRect();
    const int32_t clientSize = vert ? w.Height() : w.Width();
    const int32_t line = vert ? lineDev_.cy : lineDev_.cx;
    const int32_t page = vert ? pageDev_.cy : pageDev_.cx;
    const int32_t pos = GetScrollPos(bar);
    int32_t next = pos;
    switch (code) {
    case SB_LINEUP: next = pos - line; break;
    case SB_LINEDOWN: next = pos + line; break;
    case SB_PAGEUP: next = pos - page; break;
    case SB_PAGEDOWN: next = pos + page; break;
    case SB_THUMBTRACK: next = thumbPos; break;
    case SB_TOP: next = 0; break;
    case SB_BOTTOM: next = GetScrollLimit(bar) - line; break;   // one line short of the end
    default: break;                                             // thumb position, end scroll
    }
    next = std::max(0, std::min(next, (vert ? totalDev_.cy : totalDev_.cx) - clientSize));
    const int32_t delta = next - pos;
    const float s = Scale();

    if (keptLo > extLo && delta >= 0) {
        // Moving away from extra space before the content: give it back first.
        const int32_t extra = R(float(keptLo - extLo) * s);
        if (delta >= extra) {
            extLo = keptLo;
            ResizeToExtent();
            ScrollBarTo(bar, next - extra);
        } else {
            // The shrinking itself moves the view; the position stays.
            extLo = std::min(extLo + R(float(delta) / s), keptLo);
            ResizeToExtent();
            ScrollBarTo(bar, pos);
        }
    } else if (keptHi < extHi && delta < 0) {
        const int32_t up = -delta;
        const int32_t extra = R(float(extHi - keptHi) * s);
        if (up >= extra) extHi = keptHi;
        else extHi = std::max(extHi - R(float(up) / s), keptHi);
        ResizeToExtent();
        ScrollBarTo(bar, std::min(next, (vert ? totalDev_.cy : totalDev_.cx) - clientSize));
    } else {
        return OnScrollBase(bar, code, thumbPos);
    }
    AfterShrinkBack();
    return 0;
}

LRESULT CQuorlenView::OnVScroll(WPARAM w, LPARAM)
{
    VerticallyScrolled = 1;
    const LRESULT r = ShrinkBackScroll(SB_VERT, LOWORD(w), ThumbPosition(SB_VERT, w));
    FollowEditedBox();
    return r;
}

LRESULT CQuorlenView::OnHScroll(WPARAM w, LPARAM)
{
    HorizontallyScrolled = 1;
    const LRESULT r = ShrinkBackScroll(SB_HORZ, LOWORD(w), ThumbPosition(SB_HORZ, w));
    FollowEditedBox();
    return r;
}

LRESULT CQuorlenView::BaseWheel(WPARAM w, LPARAM l)
{
    // Without a vertical bar the base wheel scrolls sideways; the zoom must then keep that
    // position too.
    const int32_t x = GetScrollPos(SB_HORZ);
    const LRESULT r = OnMouseWheelBase(w, l);
    if (GetScrollPos(SB_HORZ) != x) HorizontallyScrolled = 1;
    return r;
}

LRESULT CQuorlenView::OnMouseWheel(WPARAM w, LPARAM l)
{
    const LRESULT r = WheelScroll(w, l);
    FollowEditedBox();
    return r;
}

LRESULT CQuorlenView::WheelScroll(WPARAM w, LPARAM l)
{
    VerticallyScrolled = 1;
    if (SheetExtent.top == ContentArea.top && SheetExtent.bottom == ContentArea.bottom) return BaseWheel(w, l);
    int32_t keptTop, keptBottom;
    KeptRangeOfAxis(SB_VERT, keptTop, keptBottom);
    // The wheel's delta counts as device pixels; negative turns towards the user (down the sheet).
    const int32_t delta = int16_t(HIWORD(w));
    const int32_t pos = GetScrollPos(SB_VERT);
    const int32_t clientHeight = GetClientRect().Height();
    const float s = Scale();
    if (delta < 0 && keptTop > SheetExtent.top) {
        const int32_t step = -delta;
        const int32_t extra = R(float(keptTop - SheetExtent.top) * s);
        if (step >= extra) {
            SheetExtent.top = keptTop;
            ResizeToExtent();
            ScrollVerticallyTo(pos - extra + step);
        } else {
            SheetExtent.top = std::min(SheetExtent.top + R(float(step) / s), keptTop);
            ResizeToExtent();
            ScrollVerticallyTo(pos);
        }
    } else if (delta > 0 && keptBottom < SheetExtent.bottom) {
        const int32_t extra = R(float(SheetExtent.bottom - keptBottom) * s);
        if (delta >= extra) SheetExtent.bottom = keptBottom;
        else SheetExtent.bottom = std::max(SheetExtent.bottom - R(float(delta) / s), keptBottom);
        ResizeToExtent();
        ScrollVerticallyTo(std::min(pos - delta, totalDev_.cy - clientHeight));
    } else {
        return BaseWheel(w, l);
    }
    AfterShrinkBack();
    return TRUE;
}
