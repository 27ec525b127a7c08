/*
 * Shows the tool picture with marks for the chosen and the hot item, and turns mouse clicks into a
 * shape kind for the active sheet view. A press takes the mouse capture and is recorded in hot_;
 * the release ends the capture, stores the item in selected_ and posts its index as the kind. The
 * hover check clears the highlight once the pointer has left. Drawing code resets the selection
 * through a global hook, which finds the palette through g_live.
 */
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

// watch_ is declared before hot_, so it is already built when hot_ receives it.
CDlgDrawObj::CDlgDrawObj()
    : hot_(*this, watch_, kItemRects, kShapeItemCount, SIZE{kShapePictureWidth, kShapePictureHeight})
{
    // The tools put the palette back to its select item through this hook.
    g_live = this;
    ShapePaletteResetHook = ShapePaletteClearSelection;
}

CDlgDrawObj::~CDlgDrawObj()
{
    // A newer palette may have taken over g_live and the hook; an older one then leaves both
    // alone.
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
    // The second press of a quick pair can arrive as WM_LBUTTONDBLCLK; sharing the press handler
    // lets it choose an item like any other.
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
    // An index outside 0 to 5 gives an empty rectangle instead of a read past the table.
    return item >= 0 && item < kShapeItemCount ? kItemRects[item] : RECT{};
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
    hot_.Paint(g);
    return 0;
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

LRESULT CDlgDrawObj::OnLButtonDown(WPARAM, LPARAM l)
{
    SetFocus();
    SetCapture();
    hot_.Press(PointFromLParam(l));
    return 0;
}

LRESULT CDlgDrawObj::OnMouseMove(WPARAM, LPARAM l)
{
    // Hovering is frozen during a press, so the pressed item remains the one that Release reports.
    if (GetCapture() != this) hot_.Move(PointFromLParam(l));
    return 0;
}

LRESULT CDlgDrawObj::OnLButtonUp(WPARAM, LPARAM l)
{
    if (GetCapture() == this) ReleaseCapture();
    // The press decides, wherever the release is.
    const int32_t pressed = hot_.Release(PointFromLParam(l));
    // A negative result means the press hit no item; the selection then stays and nothing is
    // posted.
    if (pressed >= 0) {
        selected_ = uint8_t(pressed);
        InvalidatePicture();
        PostShapeKind(pressed);
    }
    return 0;
}

LRESULT CDlgDrawObj::OnHoverCheck(WPARAM, LPARAM)
{
    // While a press holds the mouse, the pressed item stays hot wherever the pointer goes, so that
    // the release still chooses it.
    if (GetCapture() == this || (IsWindowVisible() && IsCursorOverWindow(*this))) return 0;
    hot_.Set(0);
    watch_.Stop();
    return 0;
}

void CDlgDrawObj::PostShapeKind(int32_t kind)
{
    if (CSheetView* view = ActiveSheetView()) view->ViewWindow()->PostMessage(WM_SELECT_SHAPE_KIND, WPARAM(kind), 0);
}
