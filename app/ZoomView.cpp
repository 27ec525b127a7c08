/*
 * Keeps a surface's unscaled size and a zoom percentage, and derives from them the scale, the
 * device size and the scroll steps. Each zoom change recomputes the device size from the unscaled
 * size, so rounding does not build up, and then restores the scroll position from a copy held at
 * 100 %. Point conversions go through a device context prepared with the same mapping as painting,
 * so they follow the current scroll position and zoom.
 */
#include "app/ZoomView.h"

namespace {
int32_t Round(float v) { return int32_t(v + 0.5f); }
}

CZoomView::CZoomView() = default;

void CZoomView::DerivePageAndLine()
{
    logicalPage_ = SIZE{};
    logicalLine_ = SIZE{};
    pageDev_ = SIZE{totalDev_.cx / 10, totalDev_.cy / 10};
    // Integer division twice: a total of 1234 gives a page of 123 and a line of 12, and a total
    // below 100 gives a line of 0.
    lineDev_ = SIZE{pageDev_.cx / 10, pageDev_.cy / 10};
}

void CZoomView::SetSheetSize(int32_t cx, int32_t cy)
{
    totalLog_ = SIZE{cx, cy};
    mapMode_ = MM_ANISOTROPIC;
    scale_ = float(zoomPercent_) / 100.0f;
    totalDev_ = SIZE{Round(scale_ * float(cx)), Round(scale_ * float(cy))};
    baseSize_ = SIZE{cx, cy};
    DerivePageAndLine();
    UpdateBars();
}

void CZoomView::OnPrepareDC(DC* dc)
{
    POINT pos = GetDeviceScrollPosition();
    // A zero extent would leave the mapping without a ratio, so an empty surface counts as 1.
    SIZE windowExt{totalLog_.cx ? totalLog_.cx : 1, totalLog_.cy ? totalLog_.cy : 1};
    SIZE viewportExt{totalDev_.cx ? totalDev_.cx : 1, totalDev_.cy ? totalDev_.cy : 1};
    dc->SetAnisotropicMapping(POINT{0, 0}, windowExt, POINT{-pos.x, -pos.y}, viewportExt);
}

int CZoomView::ZoomStepIn()
{
    if (!CanZoomIn()) return -1;
    RecheckCounter = 0;
    int32_t old = zoomPercent_;
    zoomPercent_ = old + 25;
    scale_ = float(zoomPercent_) / 100.0f;
    totalDev_ = SIZE{Round(scale_ * float(baseSize_.cx)), Round(scale_ * float(baseSize_.cy))};
    ApplyZoomChange(old);
    return 0;
}

int CZoomView::ZoomStepOut()
{
    if (!CanZoomOut()) return -1;
    RecheckCounter = 0;
    int32_t old = zoomPercent_;
    zoomPercent_ = old - 25;
    scale_ = float(zoomPercent_) / 100.0f;
    totalDev_ = SIZE{Round(scale_ * float(baseSize_.cx)), Round(scale_ * float(baseSize_.cy))};
    ApplyZoomChange(old);
    return 0;
}

int CZoomView::SetZoomPercent(int32_t percent)
{
    // Outside 25 to 400 % the sizes and the kept 100 % position make no sense (0 would divide
    // by zero at the next change).
    if (percent == zoomPercent_ || percent < kMinZoomPercent || percent > kMaxZoomPercent) return -1;
    int32_t old = zoomPercent_;
    zoomPercent_ = percent;
    scale_ = float(zoomPercent_) / 100.0f;
    totalDev_ = SIZE{Round(scale_ * float(baseSize_.cx)), Round(scale_ * float(baseSize_.cy))};
    ApplyZoomChange(old);
    return 0;
}

void CZoomView::ApplyZoomChange(int32_t oldZoom)
{
    // Must run with the zoom the position was scrolled at: 300 at 150 % is stored as 200 and
    // becomes 350 at 175 %. Without a flag the stored value is reused, so repeated zooming adds no
    // truncation, but a scroll that set no flag is lost.
    if (HorizontallyScrolled || VerticallyScrolled) {
        POINT pos = GetDeviceScrollPosition();
        if (HorizontallyScrolled) hPos100_ = pos.x * 100 / oldZoom;
        if (VerticallyScrolled) vPos100_ = pos.y * 100 / oldZoom;
        HorizontallyScrolled = VerticallyScrolled = 0;
    }
    DerivePageAndLine();
    if (!IsCreated()) return;
    // The bars take the new range first, so that the new position is not cut to the old one.
    UpdateBars();
    SetScrollPos(SB_HORZ, hPos100_ * zoomPercent_ / 100, false);
    SetScrollPos(SB_VERT, vPos100_ * zoomPercent_ / 100, false);
    UpdateBars();
    Invalidate(true);
}

void CZoomView::DeviceToLogicalPoint(POINT& p)
{
    ClientDC dc(this);
    OnPrepareDC(&dc);
    p = dc.DeviceToLogical(p);
}

POINT CZoomView::LogicalToDevicePoint(POINT p)
{
    ClientDC dc(this);
    OnPrepareDC(&dc);
    return dc.LogicalToDevice(p);
}

void CZoomView::LogicalToDeviceRect(RECT& r)
{
    ClientDC dc(this);
    OnPrepareDC(&dc);
    POINT a = dc.LogicalToDevice(POINT{r.left, r.top});
    POINT b = dc.LogicalToDevice(POINT{r.right, r.bottom});
    r = RECT{a.x, a.y, b.x, b.y};
}
