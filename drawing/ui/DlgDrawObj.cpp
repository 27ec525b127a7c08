#include "drawing/ui/DlgDrawObj.h"

#include "common/PrivateMessages.h"
#include "common/SheetView.h"
#include "common/Utilities.h"
#include "controls/PaletteItems.h"
#include "drawing/ui/DrawTools.h"

namespace {

constexpr RECT kItemRects[kShapeItemCount] = {
    {18, 19, 64, 44}, {82, 19, 128, 44}, {18, 49, 64, 74}, {82, 49, 172, 74}, {18, 79, 64, 104}, {82, 79, 149, 104},
};

CDlgDrawObj* g_live = nullptr;


}   // namespace

CDlgDrawObj::CDlgDrawObj()
{
    // The tools put the palette back to its select item through this hook.
    g_live = this;
    ShapePaletteResetHook = ShapePaletteClearSelection;
}

CDlgDrawObj::~CDlgDrawObj()
{
    if (g_live == this) {
        g_live = nullptr;
        ShapePaletteResetHook = nullptr;
    }
    watch_.Stop();
    if (GetCapture() == this) ReleaseCapture();
}

CDlgDrawObj* CDlgDrawObj::Live() { return g_live; }

void ShapePaletteClearSelection()
{
    if (CDlgDrawObj* palette = CDlgDrawObj::Live()) palette->ClearSelection();
}

const MessageTable* CDlgDrawObj::StaticMessageTable()
{
    using M = MessageMap<CDlgDrawObj>;
    static const M table(nullptr, {
        M::Message(WM_PAINT, &CDlgDrawObj::OnPaint),
        M::Message(WM_ERASEBKGND, &CDlgDrawObj::OnEraseBkgnd),
        M::Message(WM_LBUTTONDOWN, &CDlgDrawObj::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CDlgDrawObj::OnLButtonDown),
        M::Message(WM_MOUSEMOVE, &CDlgDrawObj::OnMouseMove),
        M::Message(WM_LBUTTONUP, &CDlgDrawObj::OnLButtonUp),
        M::Message(WM_HOVER_CHECK, &CDlgDrawObj::OnHoverCheck),
    });
    return &table;
}

LRESULT CDlgDrawObj::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_TIMER && watch_.OnTimer(uintptr_t(w))) return 0;
    return Window::WindowProc(message, w, l);
}

bool CDlgDrawObj::CreatePage(Window* pane, const RECT& rect)
{
    picture_.LoadFromFile(GetExeFolder() + u"/res/DrawSel.bmp");
    return Create(pane, rect, WS_CHILD);
}

RECT CDlgDrawObj::ItemRect(int32_t item)
{
    return item >= 0 && item < kShapeItemCount ? kItemRects[item] : RECT{};
}

int32_t CDlgDrawObj::ItemAt(POINT p)
{
    if (p.x < 0 || p.y < 0 || p.x >= kShapePictureWidth || p.y >= kShapePictureHeight) return -1;
    for (int32_t k = 0; k < kShapeItemCount; ++k)
        if (p.x >= kItemRects[k].left && p.x < kItemRects[k].right && p.y >= kItemRects[k].top &&
            p.y < kItemRects[k].bottom)
            return k;
    return -1;
}

// ---- Painting ------------------------------------------------------------------------------------

LRESULT CDlgDrawObj::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CDlgDrawObj::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    FillPaletteBackground(dc, InflatedRect(GetClientRect(), 8));
    if (!picture_.IsNull()) dc.DrawBitmap(0, 0, picture_, 0, 0, kShapePictureWidth, kShapePictureHeight);
    gdip::Graphics g(&dc);
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    // The chosen item is always marked, the select item too.
    FillPaletteItem(g, ItemRect(selected_), kPaletteSelectedFill);
    if (hot_ >= 1 && hot_ <= 2 * kShapeItemCount)
        FillPaletteHotItem(g, ItemRect((hot_ - 1) / 2), hot_);
    return 0;
}

void CDlgDrawObj::InvalidateItem(uint8_t hot)
{
    if (hot == 0 || hot > 2 * kShapeItemCount || !IsCreated()) return;
    const RECT r = InflatedRect(ItemRect((hot - 1) / 2), 3);
    InvalidateRect(&r, true);
}

void CDlgDrawObj::InvalidatePicture()
{
    if (!IsCreated()) return;
    const RECT r{0, 0, kShapePictureWidth, kShapePictureHeight};
    InvalidateRect(&r, true);
}

void CDlgDrawObj::ClearSelection()
{
    if (selected_ == 0) return;
    selected_ = 0;
    InvalidatePicture();
}

// ---- Mouse ---------------------------------------------------------------------------------------

void CDlgDrawObj::SetHot(uint8_t hot)
{
    if (hot == hot_) return;
    const uint8_t old = hot_;
    hot_ = hot;
    InvalidateItem(old);
    InvalidateItem(hot_);
    watch_.Start();
}

LRESULT CDlgDrawObj::OnLButtonDown(WPARAM, LPARAM l)
{
    SetFocus();
    SetCapture();
    const int32_t item = ItemAt(PointFromLParam(l));
    SetHot(item >= 0 ? uint8_t(2 * item + 2) : 0);
    return 0;
}

LRESULT CDlgDrawObj::OnMouseMove(WPARAM, LPARAM l)
{
    if (GetCapture() == this) return 0;
    const int32_t item = ItemAt(PointFromLParam(l));
    SetHot(item >= 0 ? uint8_t(2 * item + 1) : 0);
    return 0;
}

LRESULT CDlgDrawObj::OnLButtonUp(WPARAM, LPARAM l)
{
    if (GetCapture() == this) ReleaseCapture();
    const int32_t over = ItemAt(PointFromLParam(l));
    const uint8_t hover = over >= 0 ? uint8_t(2 * over + 1) : 0;
    // The press decides, wherever the release is.
    if (hot_ >= 2 && hot_ <= 2 * kShapeItemCount && hot_ % 2 == 0) {
        selected_ = uint8_t((hot_ - 2) / 2);
        PostShapeKind(selected_);
    }
    if (hover != hot_) {
        hot_ = hover;
        InvalidatePicture();
    }
    return 0;
}

LRESULT CDlgDrawObj::OnHoverCheck(WPARAM, LPARAM)
{
    // While a press holds the mouse, the pressed item stays hot wherever the pointer goes, so that
    // the release still chooses it.
    if (GetCapture() == this || (IsWindowVisible() && IsCursorOverWindow(*this))) return 0;
    watch_.Stop();
    if (hot_ != 0) {
        InvalidateItem(hot_);
        hot_ = 0;
    }
    return 0;
}

void CDlgDrawObj::PostShapeKind(int32_t kind)
{
    if (CSheetView* view = ActiveSheetView()) view->ViewWindow()->PostMessage(WM_SELECT_SHAPE_KIND, WPARAM(kind), 0);
}
