/*
 * Keeps two columns of line and fill styles and draws them into an off-screen canvas, of which the
 * window shows the part at the scroll position. CreatePalette loads and renders the whole list;
 * later changes redraw only the rows they touch, so list and canvas must be changed together.
 * Selection frames are painted in the window over the copied canvas and are never part of it. A
 * left click sends a style to the active sheet view, a right click offers to delete a user's row.
 * SaveLineColorXml writes the list back to the file it was loaded from.
 */
#include "drawing/ui/DlgPalDrawSet.h"

#include <algorithm>

#include "common/PrivateMessages.h"
#include "common/Resources.h"
#include "common/ScrollShift.h"
#include "common/SheetView.h"
#include "drawing/ShapeStroke.h"
#include "platform/Graphics.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr UINT kDeleteMenu = 326;

}   // namespace

CDlgPalDrawSet::CDlgPalDrawSet() = default;

CDlgPalDrawSet::~CDlgPalDrawSet() = default;

const MessageTable* CDlgPalDrawSet::StaticMessageTable()
{
    using M = MessageMap<CDlgPalDrawSet>;
    static const M table(nullptr, {
        M::Message(WM_PAINT, &CDlgPalDrawSet::OnPaint),
        M::Message(WM_ERASEBKGND, &CDlgPalDrawSet::OnEraseBkgnd),
        M::Message(WM_VSCROLL, &CDlgPalDrawSet::OnVScroll),
        M::Message(WM_MOUSEWHEEL, &CDlgPalDrawSet::OnMouseWheel),
        M::Message(WM_LBUTTONDOWN, &CDlgPalDrawSet::OnLButtonDown),
        M::Message(WM_RBUTTONUP, &CDlgPalDrawSet::OnRButtonUp),
        M::Command(cmd::DeleteStyle, &CDlgPalDrawSet::OnDeleteStyle),
    });
    return &table;
}

bool CDlgPalDrawSet::CreatePalette(Window* page, const RECT& rect, const WString& lineColorPath)
{
    path_ = lineColorPath;
    list_.ResetBuiltins();
    list_.LoadFile(path_);
    RenderPalette();
    return Create(page, rect, WS_CHILD | WS_VSCROLL);
}

// ---- The canvas ----------------------------------------------------------------------------------

void CDlgPalDrawSet::RenderPalette()
{
    canvas_.Delete();
    canvasHeight_ = list_.CanvasHeight();
    if (!canvas_.Create(kStyleCanvasWidth, canvasHeight_)) return;
    canvasDC_.SelectBitmap(canvas_);
    canvasDC_.FillSolidRect(RECT{0, 0, kStyleCanvasWidth, canvasHeight_}, kWhite);
    DrawRows(kLineColumn, 0, list_.Lines().size());
    DrawRows(kFillColumn, 0, list_.Fills().size());
}

bool CDlgPalDrawSet::ResizeCanvas(int32_t height)
{
    GdiBitmap bigger;
    // Nothing has been changed yet, so a failure leaves the old canvas in use.
    if (!bigger.Create(kStyleCanvasWidth, height)) return false;
    MemoryDC dc;
    dc.SelectBitmap(bigger);
    dc.FillSolidRect(RECT{0, 0, kStyleCanvasWidth, height}, kWhite);
    // The height may also shrink, after a deletion, so only the part both canvases share is
    // copied; the white fill covers any added part.
    if (!canvas_.IsNull()) dc.BitBlt(0, 0, kStyleCanvasWidth, std::min(height, canvasHeight_), &canvasDC_, 0, 0, SRCCOPY);
    canvas_ = bigger;
    canvasDC_.SelectBitmap(canvas_);
    canvasHeight_ = height;
    return true;
}

void CDlgPalDrawSet::DrawRows(StyleColumn column, size_t from, size_t to)
{
    if (canvas_.IsNull() || from >= to) return;
    // The cell frames are whole pixels, set straight into the canvas; then one painter draws
    // every row's sample (opening a long list draws a thousand of them).
    canvasDC_.Flush();
    // The flush must come first: GDI may batch its calls, and a white fill still waiting, as after
    // EraseColumnFrom, would land on top of the frames. From here the canvas is treated as 32-bit
    // pixels, top row first, with the stride counted in pixels.
    uint32_t* bits = canvas_.Bits();
    const size_t stride = size_t(canvas_.Stride());
    // A COLORREF holds red in its low byte, a canvas pixel in bits 16 to 23, hence the swap.
    const uint32_t grey = 0xFF000000u | uint32_t(GetRValue(kStyleFrameColour)) << 16 |
                          uint32_t(GetGValue(kStyleFrameColour)) << 8 | GetBValue(kStyleFrameColour);
    for (size_t r = from; r < to; ++r) {
        const RECT c = column == kLineColumn ? LineCell(int32_t(r)) : FillCell(int32_t(r));
        // Pixels are written without clipping, so a row past the canvas must stop the loop; the
        // rows after it lie lower still.
        if (c.bottom > canvasHeight_) break;
        uint32_t* top = bits + size_t(c.top) * stride;
        uint32_t* bottom = bits + size_t(c.bottom - 1) * stride;
        for (int32_t x = c.left; x < c.right; ++x) top[x] = bottom[x] = grey;
        for (int32_t y = c.top; y < c.bottom; ++y) {
            uint32_t* line = bits + size_t(y) * stride;
            line[c.left] = line[c.right - 1] = grey;
        }
    }
    gdip::Graphics g(&canvasDC_);
    for (size_t r = from; r < to; ++r) {
        const int32_t top = kStyleRowHeight * int32_t(r);
        // Drawn the way a shape draws its outline and its inside.
        if (column == kLineColumn)
            DrawLineStyleSample(g, list_.Lines()[r], gdip::PointF{10, float(top + 11)}, gdip::PointF{140, float(top + 11)});
        else
            DrawFillStyleSwatch(g, list_.Fills()[r], gdip::RectF(160, float(top + 1), 20, 20));
    }
}

void CDlgPalDrawSet::EraseColumnFrom(StyleColumn column, int32_t row)
{
    if (canvas_.IsNull()) return;
    // Lines own x 0 to 150 and fills 159 to 180, so erasing one column leaves the other as it is.
    const int32_t left = column == kLineColumn ? 0 : 159, right = column == kLineColumn ? 151 : 181;
    canvasDC_.FillSolidRect(RECT{left, kStyleRowHeight * row, right, canvasHeight_}, kWhite);
}

// ---- Scrolling -----------------------------------------------------------------------------------

void CDlgPalDrawSet::SetPageSize(int32_t pageHeight, int32_t pageWidth)
{
    pageHeight_ = pageHeight;
    pageWidth_ = pageWidth;
    // A page set again (the pane was resized) keeps the place as far as it can.
    ResetScrollBar(IsCreated() ? GetScrollPos(SB_VERT) : 0);
    Invalidate(false);
}

void CDlgPalDrawSet::ResetScrollBar(int32_t position)
{
    if (!IsCreated()) return;
    SetScrollInfo(SB_VERT, 0, canvasHeight_, std::max(1, pageHeight_), position, true);
}

LRESULT CDlgPalDrawSet::OnVScroll(WPARAM w, LPARAM)
{
    int minPos = 0, maxPos = 0;
    GetScrollRange(SB_VERT, &minPos, &maxPos);
    const int page = GetScrollPage(SB_VERT);
    const int position = GetScrollPos(SB_VERT);
    const UINT code = LOWORD(w);
    // The last position is the canvas height less a page: 1000 and 330 give 670. The thumb's place
    // is asked of the scroll bar, since the message has only 16 bits for it.
    const int d = CanvasScrollShift(code, position, maxPos - page, page,
                                    code == SB_THUMBTRACK ? GetScrollTrackPos(SB_VERT) : position);
    if (d != 0) {
        // The shift is the movement of the picture, opposite in sign to the position: -20 at
        // position 100 gives 120.
        SetScrollPos(SB_VERT, position - d);
        Invalidate(false);
    }
    return 0;
}

LRESULT CDlgPalDrawSet::OnMouseWheel(WPARAM w, LPARAM)
{
    // Three line steps a notch, as lists scroll.
    const int notches = int16_t(HIWORD(w)) / 120;
    // The int16_t cast keeps the sign: a high word of 0xFF88 is -120, one notch back, and gives
    // three SB_LINEDOWN steps.
    const UINT code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < 3 * std::abs(notches); ++i) OnVScroll(code, 0);
    return 0;
}

// ---- Painting ------------------------------------------------------------------------------------

LRESULT CDlgPalDrawSet::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CDlgPalDrawSet::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    PaintInto(dc);
    return 0;
}

void CDlgPalDrawSet::PaintInto(DC& dc)
{
    dc.FillSolidRect(GetClientRect(), kWhite);
    if (pageHeight_ < 0 || canvas_.IsNull()) return;
    // Canvas y becomes window y by taking off the scroll position; CellAt adds it back for clicks.
    const int32_t pos = GetScrollPos(SB_VERT);
    dc.BitBlt(0, -pos, kStyleCanvasWidth, canvasHeight_, &canvasDC_, 0, 0, SRCCOPY);
    auto frame = [&](RECT r) {
        r.top -= pos;
        r.bottom -= pos;
        dc.FrameRect(r, kStyleSelectionColour);
    };
    if (list_.SelectedRow(kLineColumn) >= 0) frame(LineCell(list_.SelectedRow(kLineColumn)));
    if (list_.SelectedRow(kFillColumn) >= 0) frame(FillCell(list_.SelectedRow(kFillColumn)));
}

// ---- Adding and deleting -------------------------------------------------------------------------

void CDlgPalDrawSet::GrowFor(size_t row)
{
    // row is the index about to be added, so this must run before DrawRows, which draws no frame
    // for a row the canvas cannot hold.
    if (!StyleRowNeedsGrowth(row, canvasHeight_)) return;
    if (!ResizeCanvas(canvasHeight_ + kStyleCanvasStep)) return;
    const int32_t bottom = int32_t(kStyleRowHeight * row + kStyleRowHeight);
    // A row ending at 1100 in a page of 330 scrolls to 870, 100 pixels further than needed to show
    // it; the scroll bar limits this to its range.
    ResetScrollBar(pageHeight_ < bottom ? bottom - pageHeight_ + 100 : 0);
}

int CDlgPalDrawSet::AddLineStyle(int32_t width, uint32_t argb, uint8_t dash, uint8_t startCap, uint8_t endCap)
{
    // The row count before adding is the new row's index. The limit holds for each column by
    // itself, and success returns 0, not the index.
    const size_t row = list_.Lines().size();
    if (row >= kMaxStyleRows) return -1;
    GrowFor(row);
    list_.AddLine(MakeLineStyle(width, argb, dash, startCap, endCap));
    DrawRows(kLineColumn, row, row + 1);
    if (IsCreated()) Invalidate(false);
    return 0;
}

int CDlgPalDrawSet::AddFillStyle(uint32_t argb, bool filled)
{
    const size_t row = list_.Fills().size();
    if (row >= kMaxStyleRows) return -1;
    GrowFor(row);
    list_.AddFill(MakeFillStyle(argb, filled));
    DrawRows(kFillColumn, row, row + 1);
    if (IsCreated()) Invalidate(false);
    return 0;
}

int CDlgPalDrawSet::DeleteStyleItem(StyleColumn column, int32_t row)
{
    if (!list_.IsUserRow(column, row)) return -1;
    // The rows below move up by one, so everything from the deleted row down is wiped first, then
    // redrawn from the shortened list.
    EraseColumnFrom(column, row);
    list_.Delete(column, row);
    DrawRows(column, size_t(row), list_.RowCount(column));
    const int32_t height = list_.CanvasHeight();
    if (height != canvasHeight_ && ResizeCanvas(height)) ResetScrollBar(0);
    if (IsCreated()) Invalidate(false);
    return 0;
}

int CDlgPalDrawSet::SaveLineColorXml() { return list_.SaveFile(path_); }

// ---- Mouse ---------------------------------------------------------------------------------------

bool CDlgPalDrawSet::CellAt(POINT client, StyleColumn& column, int32_t& row) const
{
    const int32_t y = client.y + GetScrollPos(SB_VERT);
    if (y < 0) return false;
    // This is geometry alone: the row may lie past the end of the list, so the callers check it.
    row = y / kStyleRowHeight;
    auto in = [&](const RECT& r) { return client.x >= r.left && client.x < r.right && y >= r.top && y < r.bottom; };
    if (in(LineCell(row))) {
        column = kLineColumn;
        return true;
    }
    if (in(FillCell(row))) {
        column = kFillColumn;
        return true;
    }
    return false;
}

LRESULT CDlgPalDrawSet::OnLButtonDown(WPARAM, LPARAM l)
{
    StyleColumn column;
    int32_t row = 0;
    if (!CellAt(PointFromLParam(l), column, row) || size_t(row) >= list_.RowCount(column)) return 0;
    CSheetView* view = ActiveSheetView();
    if (!view) return 0;
    // The view gets its own copy: the row may be deleted before the message arrives.
    const HWND target = view->ViewWindow()->GetSafeHwnd();
    // The last argument tells the view which record the bytes hold, 0 for a line and 1 for a fill.
    // Both types must stay plain data to be copied by size.
    if (column == kLineColumn) {
        const LineStyle style = list_.Lines()[size_t(row)];
        Window::PostMessageCopy(target, WM_SET_SHAPE_STYLE, &style, sizeof style, 0);
    } else {
        const FillStyle style = list_.Fills()[size_t(row)];
        Window::PostMessageCopy(target, WM_SET_SHAPE_STYLE, &style, sizeof style, 1);
    }
    list_.Select(column, row);
    Invalidate(false);
    return 0;
}

LRESULT CDlgPalDrawSet::OnRButtonUp(WPARAM, LPARAM l)
{
    StyleColumn column;
    int32_t row = 0;
    const POINT p = PointFromLParam(l);
    if (!CellAt(p, column, row) || !list_.IsUserRow(column, row)) return 0;
    // The delete command carries no position, so the cell is remembered until it arrives.
    contextRow_ = row;
    contextColumn_ = column;
    POINT screen = p;
    ClientToScreen(screen);
    TheContextMenuManager().ShowPopupMenu(kDeleteMenu, screen.x, screen.y, this);
    return 0;
}

void CDlgPalDrawSet::OnDeleteStyle()
{
    if (contextColumn_ != kLineColumn && contextColumn_ != kFillColumn) return;
    DeleteStyleItem(StyleColumn(contextColumn_), contextRow_);
    // With -1 in the column, a second command without a new right click is turned away by the
    // check above.
    contextRow_ = contextColumn_ = -1;
}
