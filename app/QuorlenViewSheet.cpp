// The sheet's coordinates and its growing extent.
#include "app/QuorlenView.h"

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

int CQuorlenView::AutoScrollToPoint(POINT) { return -1; }
int CQuorlenView::KeepEdgeVisible(int, uint8_t&, int32_t, int32_t) { return -1; }
int CQuorlenView::KeepRectVisible(int, uint8_t&, int32_t, int32_t, int32_t, int32_t) { return -1; }
int CQuorlenView::DragRectGrowSheet(uint8_t&, RECT&, POINT, int32_t, int32_t) { return -1; }
void CQuorlenView::ExtendContentArea(const RECT&) {}
int CQuorlenView::GrowSheetToRect(const RECT&) { return -1; }
void CQuorlenView::UnionContentArea(int, const RECT&) {}
int CQuorlenView::UnionContentAreaAndGrow(int, const RECT&) { return -1; }
int CQuorlenView::ScrollCaretIntoView(int32_t, int32_t, int32_t, const RECT&, int) { return -1; }
int CQuorlenView::AutoScrollWhileDragging(POINT, const RECT&) { return -1; }
int CQuorlenView::ExtendContentAreaToPoint(POINT) { return 0; }
int CQuorlenView::ExtendContentAreaInDirection(int, POINT) { return 0; }
int CQuorlenView::ExtendSheetToRect(const RECT&) { return -1; }

LRESULT CQuorlenView::OnVScroll(WPARAM w, LPARAM)
{
    VerticallyScrolled = 1;
    return OnScrollBase(SB_VERT, LOWORD(w), HIWORD(w));
}

LRESULT CQuorlenView::OnHScroll(WPARAM w, LPARAM)
{
    HorizontallyScrolled = 1;
    return OnScrollBase(SB_HORZ, LOWORD(w), HIWORD(w));
}

LRESULT CQuorlenView::OnMouseWheel(WPARAM w, LPARAM l)
{
    VerticallyScrolled = 1;
    return OnMouseWheelBase(w, l);
}
