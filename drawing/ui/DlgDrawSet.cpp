/*
 * Hosts the style list under a fixed header strip and runs the strip's three buttons. A press
 * captures the mouse and is recorded in hot_; the release returns the button's index, which opens
 * the line or fill dialog or saves the list. Valid dialog results go to the palette as new rows.
 * The page owns the palette and fits its height to the client area when resized. palette_ is null
 * before CreatePage makes it, and again if its creation fails, so the code that uses it tests it
 * first.
 */
#include "drawing/ui/DlgDrawSet.h"

#include "common/PrivateMessages.h"
#include "common/Utilities.h"
#include "controls/PaletteItems.h"
#include "drawing/ui/DlgAddLine.h"
#include "drawing/ui/DlgDrawObj.h"
#include "drawing/ui/DlgFillColor.h"
#include "drawing/ui/DlgPalDrawSet.h"
#include "platform/Graphics.h"

namespace {


// The list sits below the strip, 10 pixels in, and leaves 10 pixels at the bottom.
constexpr int32_t kPaletteX = 10;
constexpr int32_t kPaletteY = 60;
constexpr int32_t kPaletteMargin = 70;

}   // namespace

namespace {

// The order fixes the meaning of the indexes in OnLButtonUp; button k also has the hot codes 2k +
// 1 and 2k + 2, so save, index 2, is 5 when hovered and 6 when pressed.
constexpr RECT kButtons[3] = {CDlgDrawSet::kAddLineRect, CDlgDrawSet::kAddFillRect, CDlgDrawSet::kSaveRect};

}   // namespace

CDlgDrawSet::CDlgDrawSet() : hot_(*this, watch_, kButtons, 3, SIZE{kStripWidth, kStripHeight}) {}

CDlgDrawSet::~CDlgDrawSet()
{
    watch_.Stop();
    if (GetCapture() == this) ReleaseCapture();
    // The child window goes before its object, so that no message can reach a deleted palette.
    if (palette_) {
        if (palette_->IsCreated()) palette_->DestroyWindow();
        delete palette_;
    }
}

const MessageTable* CDlgDrawSet::StaticMessageTable()
{
    using M = MessageMap<CDlgDrawSet>;
    static const M table(nullptr, {
        M::Message(WM_PAINT, &CDlgDrawSet::OnPaint),
        M::Message(WM_ERASEBKGND, &CDlgDrawSet::OnEraseBkgnd),
        M::Message(WM_SIZE, &CDlgDrawSet::OnSize),
        M::Message(WM_LBUTTONDOWN, &CDlgDrawSet::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CDlgDrawSet::OnLButtonDown),
        M::Message(WM_MOUSEMOVE, &CDlgDrawSet::OnMouseMove),
        M::Message(WM_LBUTTONUP, &CDlgDrawSet::OnLButtonUp),
        M::Message(WM_HOVER_CHECK, &CDlgDrawSet::OnHoverCheck),
    });
    return &table;
}

LRESULT CDlgDrawSet::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_TIMER && watch_.OnTimer(uintptr_t(w))) return 0;
    return Window::WindowProc(message, w, l);
}

bool CDlgDrawSet::CreatePage(Window* pane, const RECT& rect, const WString& lineColorPath)
{
    header_.LoadFromFile(GetExeFolder() + u"/res/LineColorBtn.bmp");
    if (!Create(pane, rect, WS_CHILD)) return false;
    palette_ = new CDlgPalDrawSet;
    const RECT client = GetClientRect();
    // A client height of 400 puts the bottom at 390: a list 330 high with 10 pixels left below it.
    // At 71 or less the list keeps a height of 1, the same rule as in PlacePalette.
    const RECT at{kPaletteX, kPaletteY, kPaletteX + kStyleCanvasWidth,
                  std::max(kPaletteY + 1, client.bottom - kPaletteMargin + kPaletteY)};
    if (!palette_->CreatePalette(this, at, lineColorPath)) {
        delete palette_;
        palette_ = nullptr;
        return true;   // the page still shows its header
    }
    palette_->ShowWindow(SW_SHOW);
    // The scroll range is set here, as CreatePalette fills the canvas before its window exists.
    palette_->SetPageSize(at.bottom - at.top, kStyleCanvasWidth);
    return true;
}

void CDlgDrawSet::PlacePalette()
{
    // WM_SIZE can arrive while the page itself is being created, before there is a list to place.
    if (!palette_ || !palette_->IsCreated()) return;
    const RECT client = GetClientRect();
    const int32_t height = std::max<int32_t>(1, client.bottom - kPaletteMargin);
    if (height == palette_->PageHeight()) return;
    palette_->MoveWindow(RECT{kPaletteX, kPaletteY, kPaletteX + kStyleCanvasWidth, kPaletteY + height});
    palette_->SetPageSize(height, kStyleCanvasWidth);
}

LRESULT CDlgDrawSet::OnSize(WPARAM, LPARAM)
{
    PlacePalette();
    return 0;
}

// ---- Painting ------------------------------------------------------------------------------------

LRESULT CDlgDrawSet::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CDlgDrawSet::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    FillPaletteBackground(dc, InflatedRect(GetClientRect(), 8));
    if (!header_.IsNull()) dc.DrawBitmap(0, 0, header_, 0, 0, kStripWidth, kStripHeight);
    gdip::Graphics g(&dc);
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    hot_.Paint(g);
    return 0;
}

// ---- Mouse ---------------------------------------------------------------------------------------

LRESULT CDlgDrawSet::OnLButtonDown(WPARAM, LPARAM l)
{
    SetFocus();
    SetCapture();
    hot_.Press(PointFromLParam(l));
    return 0;
}

LRESULT CDlgDrawSet::OnMouseMove(WPARAM, LPARAM l)
{
    if (GetCapture() != this) hot_.Move(PointFromLParam(l));
    return 0;
}

LRESULT CDlgDrawSet::OnLButtonUp(WPARAM, LPARAM l)
{
    if (GetCapture() == this) ReleaseCapture();
    // The press decides, wherever the release is.
    switch (hot_.Release(PointFromLParam(l))) {
    case 0: OnAddLineStyle(); break;
    case 1: OnAddFillStyle(); break;
    case 2:
        if (palette_) palette_->SaveLineColorXml();
        break;
    default: break;
    }
    return 0;
}

LRESULT CDlgDrawSet::OnHoverCheck(WPARAM, LPARAM)
{
    // The strip, measured from the window's top-left corner on screen.
    if (GetCapture() == this) return 0;
    // Only the strip counts: with the pointer over the list below it, the highlight goes out
    // although the pointer is still inside the page.
    if (IsWindowVisible()) {
        const POINT p = GetCursorPos();
        const RECT w = GetWindowRect();
        if (p.x >= w.left && p.x < w.left + kStripWidth && p.y >= w.top && p.y < w.top + kStripHeight) return 0;
    }
    hot_.Set(kHeaderHotNone);
    watch_.Stop();
    return 0;
}

// ---- Actions -------------------------------------------------------------------------------------

int CDlgDrawSet::OnAddLineStyle()
{
    CDlgAddLine dialog;
    // Cancel, invalid input and a missing palette all give -1, as does a column that is already
    // full.
    if (dialog.DoModal(this) != IDOK || !dialog.Result() || !palette_) return -1;
    const LineStyle& s = *dialog.Result();
    return palette_->AddLineStyle(s.width, s.color, s.dashStyle, s.startCap, s.endCap);
}

int CDlgDrawSet::OnAddFillStyle()
{
    CDlgFillColor dialog;
    if (dialog.DoModal(this) != IDOK || !dialog.Result() || !palette_) return -1;
    const FillStyle& s = *dialog.Result();
    // The flags shrink to filled or not, and AddFillStyle builds the record anew from that and the
    // colour.
    return palette_->AddFillStyle(s.color, s.flags != kFillNone);
}
