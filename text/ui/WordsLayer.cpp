/*
 * Keeps the text boxes of a sheet: turns presses, drags and keys into selecting, moving, resizing
 * and editing, maintains the text area around the boxes, and draws them on the view's frame
 * buffer. boxes_ owns the boxes, while visible_, selected_ and the overlay hold plain pointers
 * that must go before a box does. A press sets state_ and marks the area's edges, moves act by
 * state_, and the release settles the area. While a box is edited the overlay shows its bitmap and
 * the frame only its outline and handle, so state_ is set before the frame is composed. Typed
 * codes wait in a buffer, so editing, formatting and saving flush it first.
 */
#include "text/ui/WordsLayer.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "common/Utilities.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "text/TextFile.h"
#include "text/Words.h"
#include "text/WordsToR.h"
#include "text/ui/DlgWorsTrans.h"

namespace {

// Margins of the text area around the boxes.
constexpr int32_t kAreaMarginLeft = 16;
constexpr int32_t kAreaMarginTop = 8;
constexpr int32_t kAreaMarginRight = 16;
constexpr int32_t kAreaMarginBottom = 20;
// The move handle's side.
constexpr int32_t kHandle = 20;

// The area computed by EdgeFromBoxes never gets smaller than this, even without a box.
constexpr RECT kDefaultArea{0, 0, 2400, 1600};

// The handle lies outside the box at its top-left corner. A horizontal box at (100, 50) has it at
// 80..100 by 50..70; a vertical box there has it at 100..120 by 30..50.
RECT HandleSquare(const CWordsBase& box)
{
    const RECT& r = box.BoxRect();
    if (box.Kind() == kBoxKindVertical) return RECT{r.left, r.top - kHandle, r.left + kHandle, r.top};
    return RECT{r.left - kHandle, r.top, r.left, r.top + kHandle};
}

// The box rectangle with the handle's side added (left of a horizontal box, above a vertical one).
RECT WithHandleSide(const CWordsBase& box, RECT r)
{
    if (box.Kind() == kBoxKindVertical) r.top -= kHandle;
    else r.left -= kHandle;
    return r;
}

bool Meets(const RECT& a, const RECT& b)
{
    RECT out;
    return IntersectRect(out, a, b);
}

// The pixels a box may touch on the frame: its bitmap, its frame line and its handle, with room
// for the smoothed frame's edge.
RECT DrawnArea(const CWordsBase& box)
{
    // A horizontal box of 100, 50, 300, 90 gives 78, 48, 302, 92: 20 for the handle on the left,
    // then 2 on each side.
    RECT r = WithHandleSide(box, box.BoxRect());
    InflateRect(r, 2, 2);
    return r;
}

// A drag may go up or left from the press point, so the corners are sorted to keep left <= right
// and top <= bottom.
RECT Normalised(POINT a, POINT b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}   // namespace

// ---- Construction --------------------------------------------------------------------------------

CWordsLayer::CWordsLayer()
{
    // currentFormat_ is what a new box starts with. pendingFormat_ is chosen while a caret stands
    // inside a box and waits there for the next typed codes.
    currentFormat_ = WordsFormat{};
    pendingFormat_ = WordsFormat{};
}

CWordsLayer::~CWordsLayer()
{
    // The typing thread goes first, so that it never posts to an overlay that is gone.
    StopTypingThread();
    // The overlay holds a plain pointer to its box, so it forgets the box before its window is
    // destroyed, and the window goes before the object. The boxes are freed last.
    if (overlay_) {
        overlay_->ForgetBox();
        if (overlay_->IsCreated()) overlay_->DestroyWindow();
        overlay_.reset();
    }
    selected_.clear();
    visible_.clear();
    boxes_.clear();
}

int CWordsLayer::CreateOverlay(CSheetView* view)
{
    view_ = view;
    // A second call only takes over the new view_; the existing overlay is not attached to it
    // here.
    if (overlay_) return 0;
    auto overlay = std::make_unique<CDlgWorsTrans>(view);
    if (!overlay->CreateHidden(this)) return -1;
    overlay->AttachView(view);
    // The typing thread posts its flush message to this handle, without going through overlay_.
    overlayHandle_ = overlay->GetSafeHwnd();
    overlay_ = std::move(overlay);
    return 0;
}

bool CWordsLayer::OverlayVisible() const { return overlay_ && overlay_->IsWindowVisible(); }

CWordsBase* CWordsLayer::EditedBox() const
{
    // state_ alone is not enough: it can say TextEditing while no overlay is there to edit in, for
    // instance after a press inside a box when CreateOverlay failed.
    if (!OverlayVisible() || (state_ != TextEditing && state_ != TextEditingPending)) return nullptr;
    return SoleSelected();
}

// The press point is where the text begins, not the box's corner: RemoveEmptiedBox adds the
// margins to the old corner to have the next box stand in the same place.
std::unique_ptr<CWordsBase> CWordsLayer::MakeBoxAtPressPoint(const WordsFormat& format)
{
    // A format of any other direction makes no box.
    if (format.direction == kDirectionVertical)
        return std::make_unique<CWordsToR>(format, this, pressPoint_.x, pressPoint_.y);
    if (format.direction != kDirectionHorizontal) return nullptr;
    return std::make_unique<CWords>(format, this, pressPoint_.x, pressPoint_.y);
}

int CWordsLayer::AppendBox(std::unique_ptr<CWordsBase> box)
{
    if (!box) return -1;
    boxes_.push_back(std::move(box));
    // The box is not put into visible_ here; the stale mark has the list collected anew by
    // RefreshVisible.
    if (view_) view_->TextListStale = 1;
    return 0;
}

// ---- Small helpers -----------------------------------------------------------------------------

void CWordsLayer::ShowSheetCaret()
{
    // The caret's height comes from currentFormat_, so SetFormat calls this again after changing
    // it.
    if (!view_) return;
    POINT p = pressPoint_;
    view_->SheetToDevice(p);
    view_->ShowZoomedCaret(currentFormat_.font.lfHeight, p.x, p.y);
}

RECT CWordsLayer::SheetToDeviceRect(const RECT& sheet) const
{
    RECT r = sheet;
    if (view_) view_->SheetToDeviceRect(r);
    return r;
}

void CWordsLayer::InvalidateSheetRect(const RECT& sheet, bool erase)
{
    if (Window* w = ViewWindow()) {
        const RECT r = SheetToDeviceRect(sheet);
        w->InvalidateRect(&r, erase);
    }
}

RECT CWordsLayer::Band() const { return Normalised(pressPoint_, dragPoint_); }

void CWordsLayer::DrawBandOnFrame(const RECT& band)
{
    // The frame buffer's top-left pixel is the back buffer's corner on the sheet: with that corner
    // at (100, 200), a band starting at (130, 240) is drawn at (30, 40). A focus rectangle is
    // drawn by XOR, so drawing the same one twice removes it; OnMouseMove relies on this.
    RECT r = band;
    OffsetRect(r, -view_->BackBufferRect.left, -view_->BackBufferRect.top);
    view_->FrameBuffer().DrawFocusRect(r);
}

void CWordsLayer::HandOverToOverlay()
{
    // The view captured the mouse at the press. The overlay must have the capture instead, or the
    // drag that follows would go on reaching the view and not select text. The caret is made last,
    // since it belongs to the window that has the focus.
    Window::ReleaseCapture();
    overlay_->SetFocus();
    overlay_->SetCapture();
    if (overlay_->EditState() == OverlayCaret) overlay_->CreateEditCaret();
}

// ---- Typing on the sheet ----------------------------------------------------------------------------

int CWordsLayer::OnViewChar(CSheetView* view, int32_t code)
{
    view_ = view;
    if (!overlay_) return -1;
    // Only an idle layer with no selection starts a new box. In every other case the code is meant
    // for the box already under the overlay.
    if (state_ == TextIdle && selected_.empty()) {
        // The first character on an empty spot makes a box where the sheet caret stands.
        std::unique_ptr<CWordsBase> made = MakeBoxAtPressPoint(currentFormat_);
        if (made) {
            CWordsBase* box = made.get();
            overlay_->CreateCaretAt(currentFormat_.font.lfHeight, CWords::kMarginLeft, CWords::kMarginTop);
            overlay_->SetEditState(OverlayCaret);
            overlay_->SetFocus();
            box->SetCaretState(kCaretEmpty);
            // Ownership goes to boxes_; the plain pointer joins visible_ directly, so no rebuild
            // of that list is needed for the new box to be drawn.
            boxes_.push_back(std::move(made));
            selected_.push_back(box);
            visible_.push_back(box);
            box->AddRun(currentFormat_, pressPoint_.x, pressPoint_.y);
            state_ = TextEditing;
            // The caret now stands in the box, no longer on the sheet.
            sheetCaretShown_ = 0;
            box->DrawMoveHandle();
        }
    }
    // Also reached when the current format made no box: with no overlay on the screen the code has
    // nowhere to go and is refused.
    if (!OverlayVisible()) return -1;
    overlay_->SetFocus();
    // Even the first character of a new box takes the way through the buffer, and is inserted by a
    // later flush.
    QueueChar(code);
    return 0;
}

// ---- Backspace, Delete, cut, copy and paste -------------------------------------------------------

int CWordsLayer::Backspace()
{
    // Codes typed before the key are inserted first, so that keys act in the order they came.
    FlushChars();
    return DeleteInEditedBox(EditKey::Backspace);
}

int CWordsLayer::DeleteForward()
{
    FlushChars();
    if (EditedBox()) return DeleteInEditedBox(EditKey::Delete);
    // A band that caught boxes leaves state_ at TextBand after the release, so here the key
    // deletes whole boxes instead of text.
    if (!OverlayVisible() && state_ == TextBand && !selected_.empty()) return DeleteBandSelected();
    return -1;
}

int CWordsLayer::Cut()
{
    FlushChars();
    return DeleteInEditedBox(EditKey::Cut);
}

int CWordsLayer::DeleteInEditedBox(EditKey key)
{
    CWordsBase* box = EditedBox();
    if (!box) return -1;
    // The result is -1 when nothing was done, and 1 when the box has no text left and was removed;
    // after a 1 the box pointer is dead, so callers must not keep it across this call.
    if (key != EditKey::Backspace) overlay_->SetFocus();
    const int32_t editState = overlay_->EditState();
    if (key == EditKey::Cut) {
        if (editState != OverlaySelection) return -1;
        // What did not reach the clipboard is not deleted.
        if (CopyFromBox(box) != 0) return -1;
    }
    int result = 0;
    if (editState == OverlayCaret && key != EditKey::Cut) {
        result = key == EditKey::Backspace ? box->Backspace() : box->DeleteForward();
    } else if (editState == OverlaySelection) {
        result = box->DeleteSelection();
        overlay_->SetEditState(OverlayCaret);
    }
    if (result != -1) Modified = 1;
    // This also drops a pending format: the next typed codes are inserted without it.
    state_ = TextEditing;
    if (result == 1) RemoveEmptiedBox(box);
    return result;
}

void CWordsLayer::RemoveEmptiedBox(CWordsBase* box)
{
    // The rectangle and the kind are copied first, because DestroyBox frees the box and both are
    // needed afterwards for the press point and the repaint.
    const RECT old = box->BoxRect();
    const int32_t kind = box->Kind();
    overlay_->Hide();
    DestroyBox(box);
    state_ = TextIdle;
    pressPoint_ = POINT{old.left + CWords::kMarginLeft, old.top + CWords::kMarginTop};
    view_->TextListStale = 1;
    view_->RedrawBuffers(0);
    RECT r = old;
    // The wider 25 lies on the handle's axis, so the handle's 20 pixels are repainted too. For a
    // horizontal box at left 100 the handle starts at 80 and the repaint at 75.
    if (kind == kBoxKindVertical) InflateRect(r, 10, 25);
    else InflateRect(r, 25, 10);
    InvalidateSheetRect(r, true);
    // The next character makes a new box exactly where this one stood.
    ShowSheetCaret();
    sheetCaretShown_ = 1;
}

void CWordsLayer::DestroyBox(CWordsBase* box)
{
    // The box is freed by the erase from boxes_ at the end, so the overlay, selected_ and visible_
    // let go of it before that.
    if (overlay_ && overlay_->Box() == box) overlay_->ForgetBox();
    selected_.erase(std::remove(selected_.begin(), selected_.end(), box), selected_.end());
    visible_.erase(std::remove(visible_.begin(), visible_.end(), box), visible_.end());
    auto it = std::find_if(boxes_.begin(), boxes_.end(), [box](const auto& b) { return b.get() == box; });
    if (it != boxes_.end()) boxes_.erase(it);
}

int CWordsLayer::DeleteBandSelected()
{
    // Marks the edges of the text area that the doomed boxes lie near. This has to happen while
    // they still exist, because RecomputeNearEdges later pulls back only marked edges. If a box
    // ending at 2500 held the right edge at 2516, the edge returns to 2400 when no other box
    // reaches further.
    SelectionBounds();
    // A copy, because DestroyBox erases from selected_ while the loop runs.
    const std::vector<CWordsBase*> doomed = selected_;
    for (CWordsBase* box : doomed) {
        box->InvalidateBox();
        DestroyBox(box);
    }
    selected_.clear();
    RecomputeNearEdges();
    EndAreaChange();
    view_->UnionContentArea(2, TextArea);
    Modified = 1;
    view_->RequestRedraw(0);   // the whole frame: the boxes went from anywhere in it
    return 0;
}

int CWordsLayer::CopyFromBox(CWordsBase* box) { return box->CopySelection(); }

int CWordsLayer::PasteIntoBox(CWordsBase* box)
{
    // A box without a caret (a press on its margin) has no place to take the text.
    if (box->GetCaretState() == kCaretNone) return -1;
    return box->Paste();
}

int CWordsLayer::Copy()
{
    FlushChars();
    if (!OverlayVisible()) return -1;
    overlay_->SetFocus();
    CWordsBase* box = EditedBox();
    if (!box || overlay_->EditState() != OverlaySelection) return -1;
    const int result = CopyFromBox(box);
    // As after a deletion, a format that was still pending is dropped.
    state_ = TextEditing;
    return result;
}

int CWordsLayer::Paste()
{
    FlushChars();
    // BitmapFits sets this flag while the paste is laid out. It is cleared before and read after,
    // so that only this paste's refusal is told.
    bitmapRefused_ = false;
    const int result = PasteAtCaret();
    TellIfBitmapRefused();
    return result;
}

void CWordsLayer::TellIfBitmapRefused()
{
    // The message box runs its own message loop, so a flush or paste can come in while it is open.
    // tellingRefusal_ keeps that one from opening a second box on top.
    if (!bitmapRefused_ || tellingRefusal_) return;
    bitmapRefused_ = false;
    tellingRefusal_ = true;
    MessageBox(ViewWindow(), u"文本框太大，无法继续输入！", u"", MB_OK | MB_ICONWARNING);
    tellingRefusal_ = false;
}

int CWordsLayer::PasteAtCaret()
{
    // A visible overlay wins over the sheet caret. In the box only a plain caret takes the text:
    // with a selection active the paste is refused and the selection stays.
    if (OverlayVisible() || !sheetCaretShown_) {
        if (!OverlayVisible()) return -1;
        overlay_->SetFocus();
        CWordsBase* box = EditedBox();
        if (!box || overlay_->EditState() != OverlayCaret) return -1;
        const int result = PasteIntoBox(box);
        if (result != -1) {
            Modified = 1;
            state_ = TextEditing;
        }
        return result;
    }
    // The sheet caret: the pasted text makes a new box there.
    if (!overlay_) return -1;
    std::unique_ptr<CWordsBase> made = MakeBoxAtPressPoint(currentFormat_);
    if (!made) return -1;
    CWordsBase* box = made.get();
    overlay_->SetEditState(OverlayCaret);
    box->SetCaretState(kCaretEmpty);
    // During the paste the box is already selected but still owned by the local pointer. Only a
    // paste that worked moves it into boxes_, so a refused one leaves no empty box on the sheet.
    selected_.push_back(box);
    const int result = PasteIntoBox(box);
    if (result == -1) {
        overlay_->Hide();
        // The overlay and selected_ drop their pointers before made.reset() frees the box.
        overlay_->ForgetBox();
        selected_.clear();
        made.reset();
        state_ = TextIdle;
        return -1;
    }
    boxes_.push_back(std::move(made));
    visible_.push_back(box);
    Modified = 1;
    state_ = TextEditing;
    sheetCaretShown_ = 0;
    box->DrawMoveHandle();
    overlay_->SetFocus();
    return result;
}

void CWordsLayer::DeleteMouseSelection(CWordsBase* box)
{
    // Unlike DeleteInEditedBox, this keeps a box that lost all its text, because FlushChars
    // inserts the waiting codes into it right afterwards.
    const int result = box->DeleteSelection();
    overlay_->SetEditState(OverlayCaret);
    if (result == 1) {
        // The selection was the whole text: the codes go into one fresh run of the current format.
        box->ResetToEmpty(currentFormat_);
        overlay_->CreateCaretAt(currentFormat_.font.lfHeight, CWords::kMarginLeft, CWords::kMarginTop);
        overlay_->SetEditState(OverlayCaret);
    }
}

// ---- The mouse ---------------------------------------------------------------------------------------

int CWordsLayer::OnLButtonDown(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy)
{
    view_ = view;
    // Waiting codes go into the box they were typed for before the press can select another one or
    // hide the overlay.
    FlushChars();
    Window* window = view->ViewWindow();
    window->SetFocus();
    window->SetCapture();
    DestroyCaret();
    // sx, sy are sheet coordinates and cx, cy the same point in the view's client area. The drag
    // point starts on the press point, so the first move measures its step from there and a band
    // starts with no size.
    pressPoint_ = dragPoint_ = POINT{sx, sy};
    const int32_t stateBefore = state_;
    CWordsBase* overlayBox = overlay_ ? overlay_->Box() : nullptr;
    if (state_ == TextEditing && overlayBox && overlay_->EditState() == OverlaySelection) {
        // ClearSelection is given the overlay, which holds the snapshot of the pixels as they were
        // before the highlight. The snapshot may therefore be freed only after it.
        overlayBox->ClearSelection(overlay_.get());
        overlay_->FreeSelectionSnapshot();
        overlay_->SetEditState(OverlayNone);
    }
    state_ = TextIdle;
    bandActive_ = 0;
    sheetCaretShown_ = 0;
    pressZone_ = 0;

    // A sole selected box is asked before all others, so its edges and handle take the press even
    // where another box comes earlier in paint order.
    if (CWordsBase* box = SoleSelected()) {
        pressZone_ = box->HitZone(sx, sy);
        switch (pressZone_) {
        case kZoneRightEdge:
        case kZoneBottomEdge:
            state_ = TextResizing;
            // state_ already says TextResizing here. While it says TextEditing, DrawVisibleBoxes
            // leaves out the bitmap of a selected box, and the box would vanish when the overlay
            // is hidden.
            if (OverlayVisible()) {
                overlay_->Hide();
                view->RedrawBuffers(0);
                box->InvalidateBox();
            }
            areaAtStart_ = TextArea;
            // In both masks 1 is the left edge, 2 the top, 4 the right and 8 the bottom.
            // nearEdges_ marks edges to work out again from the boxes, mustGrow_ those that a box
            // pushes outwards.
            nearEdges_ = mustGrow_ = 0;
            // A resize moves only the right or bottom edge, so only those are marked. 21 and 25
            // are the margins 16 and 20 plus 5 of slack: with the area ending at 2400, a box
            // ending at 2379 or beyond counts as near.
            if (box->BoxRect().right + 21 >= TextArea.right) nearEdges_ |= 4;
            if (box->BoxRect().bottom + 25 >= TextArea.bottom) nearEdges_ |= 8;
            SetSystemCursor(pressZone_ == kZoneRightEdge ? IDC_SIZEWE : IDC_SIZENS);
            return 0;
        case kZoneMoveHandle:
            state_ = TextMoving;
            if (OverlayVisible()) {
                view->RedrawBuffers(0);
                overlay_->Hide();
                box->InvalidateBox();
            }
            SelectionBounds();
            SetSystemCursor(IDC_SIZEALL);
            return 0;
        case kZoneInside:
            state_ = TextEditing;
            if (!overlay_) return 0;
            if (!OverlayVisible()) {
                view->RedrawBuffers(0);
                // When the box was already being edited, the view shows no bitmap of it that would
                // have to go.
                if (stateBefore != TextEditing) box->InvalidateBox();
                box->ShowInOverlay();
            }
            // PressAt comes before the hand-over, which makes the caret only if the edit state is
            // then OverlayCaret.
            overlay_->PressAt(POINT{cx, cy});
            HandOverToOverlay();
            return 0;
        default:
            break;
        }
    }

    // A press on a box's move handle or inside a box, the first in paint order that takes it.
    const POINT p{sx, sy};
    CWordsBase* hit = nullptr;
    // 1 and 2 are the handle and the inside of a selected box, 3 and 4 those of an unselected one.
    // 1 moves the selection as it stands, so a group stays together; the other three first make
    // the hit box the only selected one.
    int code = 0;
    for (CWordsBase* box : visible_) {
        if (HandleSquare(*box).Contains(p)) code = box->IsSelected() ? 1 : 3;
        else if (box->BoxRect().Contains(p)) code = box->IsSelected() ? 2 : 4;
        if (code) {
            hit = box;
            break;
        }
    }
    switch (code) {
    case 1:
        state_ = TextMoving;
        SelectionBounds();
        SetSystemCursor(IDC_SIZEALL);
        return 0;
    case 2:
    case 3:
    case 4: {
        if (overlay_) overlay_->Hide();
        // The boxes that lost their selection come back from the call, because their frames and
        // handles must be wiped from the screen once the buffers are composed anew.
        const std::vector<CWordsBase*> others = MakeOnlySelected(hit);
        if (code == 3) {
            state_ = TextMoving;
            view->RedrawBuffers(0);
            InvalidateBoxes(others);
            hit->InvalidateBox();
            SelectionBounds();
            SetSystemCursor(IDC_SIZEALL);
            return 0;
        }
        state_ = TextEditing;
        view->RedrawBuffers(0);
        if (code == 2) {
            hit->InvalidateBox();
            InvalidateBoxes(others);
        } else {
            // The overlay is about to cover the box itself, so only the handle, which lies outside
            // it, needs painting on the view.
            hit->InvalidateHandle();
            InvalidateBoxes(others);
        }
        if (!overlay_) return 0;
        hit->ShowInOverlay();
        overlay_->PressAt(POINT{cx, cy});
        HandOverToOverlay();
        return 0;
    }
    default:
        break;
    }

    // A press on the empty sheet may become a band or stay a click; OnLButtonUp decides by the
    // size dragged.
    DeselectAll();
    state_ = TextBand;
    bandActive_ = 1;
    return 0;
}

int CWordsLayer::OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy)
{
    view_ = view;
    Window* window = view->ViewWindow();
    POINT point{sx, sy};
    const POINT client{cx, cy};
    // Without the view's capture no drag is under way, and the move only picks the cursor for what
    // lies under it.
    if (Window::GetCapture() != window) {
        CWordsBase* box = SoleSelected();
        SetSystemCursor(box ? CursorForHandle(box->HitZone(sx, sy)) : IDC_ARROW);
        return 0;
    }

    if (state_ == TextBand) {
        bool scrolled = false;
        // After a scroll the same client point lies on another sheet point, so the point is worked
        // out again before the band uses it.
        if (view->AutoScrollToPoint(client) == 0) {
            point = client;
            view->DeviceToSheet(point);
            view->ShowCursorPosition(point.x, point.y);
            scrolled = true;
        }
        const RECT before = Band();
        const RECT after = Normalised(pressPoint_, point);
        // The first call removes the band drawn last time, the second draws the new one. Both are
        // needed on each move, or old outlines would stay on the frame.
        DrawBandOnFrame(before);
        DrawBandOnFrame(after);
        // The band on the frame is press point to drag point from here on, also for a paint
        // that composes the frame again.
        const POINT lastDrag = dragPoint_;
        dragPoint_ = point;
        if (!scrolled) {
            // The press point, the last drag point and the new one bound the old and the new band
            // together. With (0, 0), (50, 50) and (30, 80) that is 0, 0, 50, 80.
            RECT bounds = BoundsOfThreePoints(pressPoint_, lastDrag, point);
            NormalizeRect(bounds);
            bounds = SheetToDeviceRect(bounds);
            InflateRect(bounds, 10, 10);
            window->InvalidateRect(&bounds, true);
        } else {
            window->Invalidate(false);
            window->UpdateWindow();
        }
        SetSystemCursor(IDC_ARROW);
        return 0;
    }

    if (selected_.empty()) return 0;
    // The step since the last accepted move, not since the press; MoveBy is given such steps one
    // after another.
    const int32_t dx = point.x - dragPoint_.x, dy = point.y - dragPoint_.y;
    // Only where the changed boxes stood and now stand is the frame composed again.
    const RECT drawnBefore = SelectedDrawnArea();
    // The sheet point at the client's corner: when it stays, the sheet did not move on the
    // screen, and only where the boxes were and are is painted again.
    POINT cornerBefore{0, 0};
    view->DeviceToSheet(cornerBefore);
    bool changed = false;
    bool updateNow = false;
    int moveResult = 0;
    if (state_ == TextMoving) {
        uint8_t acted = 0;
        moveResult = view->DragRectGrowSheet(acted, selectionBounds_, client, dx, dy);
        // The view may have scrolled or grown under a resting mouse, so the client point is turned
        // into a sheet point again and the next step is measured from there.
        POINT now = client;
        view->DeviceToSheet(now);
        if (now.x != point.x || now.y != point.y) {
            point = now;
            view->ShowCursorPosition(point.x, point.y);
        }
        if (moveResult == 0) {
            for (CWordsBase* box : selected_) box->MoveBy(dx, dy);
            SetSystemCursor(IDC_SIZEALL);
            changed = true;
        }
        updateNow = acted != 0;
    } else if (state_ == TextResizing && pressZone_ != 0) {
        CWordsBase* box = selected_.front();
        if (view->AutoScrollToPoint(client) == 0) {
            point = client;
            view->DeviceToSheet(point);
            view->ShowCursorPosition(point.x, point.y);
            updateNow = true;
        }
        // Unlike a move, a resize passes the pointer's place itself and not a step, so nothing
        // adds up over the drag.
        if (box->DragEdge(pressZone_, point.x, point.y, this) == 0) changed = true;
    }
    if (changed) {
        RECT part;
        // The old area has to be composed as well, or the box would leave its former outline
        // behind on the frame.
        UnionRect(part, drawnBefore, SelectedDrawnArea());
        view->RequestComposeOf(part);   // which has the view paint where the part shows
        view->LayerRebuildPending = 0;
        Modified = 1;
    }
    POINT cornerNow{0, 0};
    view->DeviceToSheet(cornerNow);
    const bool sheetMoved = cornerNow.x != cornerBefore.x || cornerNow.y != cornerBefore.y;
    if (sheetMoved) window->Invalidate(false);
    if (updateNow) {
        // The view scrolled or grew: show it at once, moved boxes and all.
        window->UpdateWindow();
    }
    // A refused move keeps the old drag point, so its distance is not lost. With the drag point at
    // 100, a refused move to 130 followed by one to 140 gives a step of 40.
    if (!(state_ == TextMoving && moveResult != 0)) dragPoint_ = point;
    if (state_ == TextResizing) SetSystemCursor(CursorForHandle(pressZone_));
    return 0;
}

int CWordsLayer::OnLButtonUp(CSheetView* view)
{
    view_ = view;
    Window::ReleaseCapture();
    switch (state_) {
    case TextBand: {
        // Cleared before the frame is composed, so that DrawRubberBand does not put the band back
        // on it.
        bandActive_ = 0;
        view->RedrawBuffers(0);
        const RECT band = Band();
        RECT r = SheetToDeviceRect(band);
        InflateRect(r, 10, 10);
        if (Window* w = ViewWindow()) w->InvalidateRect(&r, true);
        // Both sides must reach 12 sheet units, so a drag of 200 by 8 still counts as a click. A
        // click leaves the caret on the sheet at the press point, where the next character or
        // paste makes a box.
        if (band.Width() >= 12 && band.Height() >= 12) {
            SelectInBand(band);
        } else {
            sheetCaretShown_ = 1;
            state_ = TextIdle;
            ShowSheetCaret();
        }
        break;
    }
    case TextMoving:
        AreaAfterMove();
        break;
    case TextResizing:
        if (CWordsBase* box = SoleSelected()) AreaAfterResize(box->BoxRect().right, box->BoxRect().bottom);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Selection ------------------------------------------------------------------------------------

void CWordsLayer::DeselectAll()
{
    if (selected_.empty()) return;
    std::vector<CWordsBase*> was;
    // selected_ is emptied before the boxes are told and the frame is composed, so code running
    // meanwhile sees no selection. The local list keeps the pointers for the repaint at the end.
    was.swap(selected_);
    for (CWordsBase* box : was) box->SetSelected(false);
    if (overlay_) overlay_->Hide();
    if (view_) view_->RedrawBuffers(0);
    InvalidateBoxes(was);
}

std::vector<CWordsBase*> CWordsLayer::MakeOnlySelected(CWordsBase* box)
{
    std::vector<CWordsBase*> others;
    // The box may already be part of the selection; it is then left out of the result, since only
    // the others lose their frame.
    for (CWordsBase* b : selected_) {
        if (b == box) continue;
        b->SetSelected(false);
        others.push_back(b);
    }
    box->SetSelected(true);
    selected_.assign(1, box);
    // A selected box may be edited, resized or shown in the overlay: its bitmap must be there.
    box->Bitmap();
    return others;
}

void CWordsLayer::InvalidateBoxes(const std::vector<CWordsBase*>& boxes)
{
    for (CWordsBase* box : boxes) box->InvalidateBox();
}

void CWordsLayer::SelectInBand(const RECT& band)
{
    DeselectAll();
    // visible_ holds the boxes that meet the rectangle painted last. A band lying wholly inside
    // that rectangle can catch no box outside the list; for a band that reaches beyond it, all
    // boxes have to be tried.
    const bool inPainted = lastPainted_.Contains(POINT{band.left, band.top}) &&
                           lastPainted_.Contains(POINT{band.right, band.bottom});
    if (inPainted) {
        for (CWordsBase* box : visible_)
            if (Meets(box->BoxRect(), band)) selected_.push_back(box);
    } else {
        for (const auto& box : boxes_)
            if (Meets(box->BoxRect(), band)) selected_.push_back(box.get());
    }
    // With nothing caught, state_ stays TextBand, and the Delete key finds no selection to act on.
    if (selected_.empty()) return;
    for (CWordsBase* box : selected_) {
        box->SetSelected(true);
        box->Bitmap();
    }
    view_->RedrawBuffers(0);
    InvalidateBoxes(selected_);
}

int CWordsLayer::SelectionBounds()
{
    if (selected_.empty()) return -1;
    // The handle counts as part of the box here, so the room kept beside the area's edge is
    // measured from the handle. With no selection the bounds and marks stay as they were.
    RECT u = WithHandleSide(*selected_.front(), selected_.front()->BoxRect());
    for (CWordsBase* box : selected_) {
        const RECT r = WithHandleSide(*box, box->BoxRect());
        u = RECT{std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
    }
    selectionBounds_ = u;
    areaAtStart_ = TextArea;
    nearEdges_ = mustGrow_ = 0;
    // Each number is the margin of that side plus 5 of slack: 16, 8, 16 and 20 become 21, 13, 21
    // and 25. With the area's left at -50, bounds starting at -30 count as near, since -51 <= -50.
    if (u.left - 21 <= TextArea.left) nearEdges_ |= 1;
    if (u.top - 13 <= TextArea.top) nearEdges_ |= 2;
    if (u.right + 21 >= TextArea.right) nearEdges_ |= 4;
    if (u.bottom + 25 >= TextArea.bottom) nearEdges_ |= 8;
    return 0;
}

// ---- The text area ----------------------------------------------------------------------------------

int32_t CWordsLayer::EdgeFromBoxes(int edge) const
{
    // Each edge starts from the default area and moves only outwards. A horizontal box at left 10
    // has its handle at -10, which gives a left edge of -26; without boxes the result is 0. On the
    // right, a box ending at 2390 gives 2406, and anything up to 2384 gives 2400.
    switch (edge) {
    case 1: {
        int32_t v = kAreaMarginLeft;
        for (const auto& b : boxes_) v = std::min(v, b->BoxRect().left - (b->Kind() == kBoxKindHorizontal ? kHandle : 0));
        return v - kAreaMarginLeft;
    }
    case 2: {
        int32_t v = kAreaMarginTop;
        for (const auto& b : boxes_) v = std::min(v, b->BoxRect().top - (b->Kind() == kBoxKindVertical ? kHandle : 0));
        return v - kAreaMarginTop;
    }
    case 4: {
        int32_t v = kDefaultArea.right - kAreaMarginRight;
        for (const auto& b : boxes_) v = std::max(v, b->BoxRect().right);
        return v + kAreaMarginRight;
    }
    default: {
        int32_t v = kDefaultArea.bottom - kAreaMarginBottom;
        for (const auto& b : boxes_) v = std::max(v, b->BoxRect().bottom);
        return v + kAreaMarginBottom;
    }
    }
}

void CWordsLayer::RecomputeNearEdges()
{
    // Going through all the boxes is done only for marked edges. EndAreaChange clears the marks,
    // so it must follow this call and not precede it.
    if (nearEdges_ & 1) TextArea.left = EdgeFromBoxes(1);
    if (nearEdges_ & 2) TextArea.top = EdgeFromBoxes(2);
    if (nearEdges_ & 4) TextArea.right = EdgeFromBoxes(4);
    if (nearEdges_ & 8) TextArea.bottom = EdgeFromBoxes(8);
}

void CWordsLayer::EndAreaChange()
{
    areaAtStart_ = TextArea;
    nearEdges_ = mustGrow_ = 0;
}

void CWordsLayer::AreaAfterMove()
{
    const RECT& b = selectionBounds_;
    // An edge that the moved boxes reach with their margin is set straight from their bounds: a
    // right side at 2500 puts the area's at 2516. An edge they were near at the start but no
    // longer reach is worked out from all boxes, so it can come back.
    mustGrow_ = 0;
    if (TextArea.left >= b.left - kAreaMarginLeft) mustGrow_ |= 1;
    if (TextArea.top >= b.top - kAreaMarginTop) mustGrow_ |= 2;
    if (b.right + kAreaMarginRight >= TextArea.right) mustGrow_ |= 4;
    if (b.bottom + kAreaMarginBottom >= TextArea.bottom) mustGrow_ |= 8;
    if (!(mustGrow_ | nearEdges_)) return;
    // An edge just pushed out already has its value and needs no search through the boxes.
    nearEdges_ &= uint8_t(~mustGrow_);
    if (mustGrow_ & 1) TextArea.left = b.left - kAreaMarginLeft;
    if (mustGrow_ & 2) TextArea.top = b.top - kAreaMarginTop;
    if (mustGrow_ & 4) TextArea.right = b.right + kAreaMarginRight;
    if (mustGrow_ & 8) TextArea.bottom = b.bottom + kAreaMarginBottom;
    RecomputeNearEdges();
    EndAreaChange();
    view_->UnionContentArea(2, TextArea);
}

void CWordsLayer::AreaAfterResize(int32_t right, int32_t bottom)
{
    // The marks set at the press let the area shrink. If a box is dragged from 2500 to 2000 with
    // the area at 2516, nothing must grow, but the marked right edge is recomputed and ends at
    // 2400 when no other box goes further.
    mustGrow_ = 0;
    if (TextArea.right < right + kAreaMarginRight) mustGrow_ |= 4;
    if (TextArea.bottom < bottom + kAreaMarginBottom) mustGrow_ |= 8;
    if (!(mustGrow_ | nearEdges_)) return;
    nearEdges_ &= uint8_t(~mustGrow_);
    if (mustGrow_ & 4) TextArea.right = right + kAreaMarginRight;
    if (mustGrow_ & 8) TextArea.bottom = bottom + kAreaMarginBottom;
    RecomputeNearEdges();
    EndAreaChange();
    view_->UnionContentArea(2, TextArea);
}

void CWordsLayer::AreaWhileEditing(int type, CWordsBase* box, const RECT& r)
{
    areaAtStart_ = TextArea;
    nearEdges_ = mustGrow_ = 0;
    if (type == 1 && box) {
        // The box may have shrunk or moved: an edge it held up may come back.
        RECT prev = WithHandleSide(*box, box->PrevBoxRect());
        prev.left -= kAreaMarginLeft;
        prev.top -= kAreaMarginTop;
        prev.right += kAreaMarginRight;
        prev.bottom += kAreaMarginBottom;
        // The margins plus 5 of slack decide whether the former rectangle held an edge up. A box
        // that ended at 2500 reaches 2521 and so marks an area edge at 2516; if it now ends at
        // 2450, the edge comes back to 2466, unless another box reaches further.
        InflateRect(prev, 5, 5);
        const RECT& a = areaAtStart_;
        if (!(a.Contains(POINT{prev.left, prev.top}) && a.Contains(POINT{prev.right, prev.bottom}))) {
            if (prev.left < a.left) nearEdges_ |= 1;
            if (prev.top < a.top) nearEdges_ |= 2;
            if (prev.right >= a.right) nearEdges_ |= 4;
            if (prev.bottom >= a.bottom) nearEdges_ |= 8;
        }
    }
    if (r.left - kAreaMarginLeft < TextArea.left) mustGrow_ |= 1;
    if (r.top - kAreaMarginTop < TextArea.top) mustGrow_ |= 2;
    if (r.right + kAreaMarginRight > TextArea.right) mustGrow_ |= 4;
    if (r.bottom + kAreaMarginBottom > TextArea.bottom) mustGrow_ |= 8;
    if (!(mustGrow_ | nearEdges_)) return;
    nearEdges_ &= uint8_t(~mustGrow_);
    if (mustGrow_ & 1) TextArea.left = r.left - kAreaMarginLeft;
    if (mustGrow_ & 2) TextArea.top = r.top - kAreaMarginTop;
    if (mustGrow_ & 4) TextArea.right = r.right + kAreaMarginRight;
    if (mustGrow_ & 8) TextArea.bottom = r.bottom + kAreaMarginBottom;
    RecomputeNearEdges();
    EndAreaChange();
    // On 0 the view is painted at once, before ShowOverlay goes on to capture the background and
    // place the window.
    if (view_ && view_->UnionContentAreaAndGrow(2, TextArea) == 0) {
        if (Window* w = ViewWindow()) {
            w->Invalidate(false);
            w->UpdateWindow();
        }
    }
}

int CWordsLayer::RecomputeExtent(RECT& out)
{
    // All four edges are taken from the boxes, marked or not, so the area may shrink on any side
    // down to the default one.
    TextArea = RECT{EdgeFromBoxes(1), EdgeFromBoxes(2), EdgeFromBoxes(4), EdgeFromBoxes(8)};
    out = TextArea;
    EndAreaChange();
    return 0;
}

void CWordsLayer::SetTextArea(const RECT& area)
{
    TextArea = area;
    // Marks left by an earlier drag belong to the old area and must not act on the new one.
    EndAreaChange();
}

// ---- Formats, zoom and leaving text mode -------------------------------------------------------------

int CWordsLayer::SetFormat(WordsFormat format)
{
    // What was typed before the format was chosen keeps the format it was typed in.
    FlushChars();
    const int32_t direction = format.direction;
    if ((state_ == TextEditing || state_ == TextEditingPending) && OverlayVisible()) {
        CWordsBase* box = SoleSelected();
        const int32_t editState = overlay_->EditState();
        // Selected text takes the format at once. A box cannot change its direction, so a format
        // of another direction is refused with -1, here and at a caret.
        if (box && editState == OverlaySelection) {
            overlay_->SetFocus();
            if (direction != box->Kind()) return -1;
            box->ApplyFormatToSelection(format);
            Modified = 1;
            return 0;
        }
        if (box && editState == OverlayCaret) {
            const int32_t caret = box->GetCaretState();
            // At these caret places the format only waits: FlushChars starts a new run with it
            // when the next codes arrive, and 1 tells the caller so. With any other caret state,
            // as in an empty box, the format becomes the current one below.
            if (caret >= kCaretInside && caret <= kCaretAtEndClick) {
                overlay_->SetFocus();
                if (direction != box->Kind()) return -1;
                pendingFormat_ = format;
                overlay_->CreateCaretAt(pendingFormat_.font.lfHeight, box->CaretPoint().x, box->CaretPoint().y);
                state_ = TextEditingPending;
                return 1;
            }
        } else {
            return -1;
        }
    }
    currentFormat_ = format;
    // A coordinate of -1 stands for no press yet, and then there is no place to show a caret.
    if (pressPoint_.x != -1 && pressPoint_.y != -1 && view_) {
        if (Window* w = ViewWindow()) w->SetFocus();
        ShowSheetCaret();
    }
    return 0;
}

int CWordsLayer::SetZoom(int32_t percent)
{
    // Only one caret can be showing, in the box or on the sheet. The overlay makes its own again
    // for the new zoom; the sheet caret is made again here, and -1 says that no overlay was
    // involved.
    if (OverlayVisible()) {
        overlay_->SetZoom(percent);
        return 0;
    }
    if (sheetCaretShown_) ShowSheetCaret();
    return -1;
}

int CWordsLayer::EndEditing()
{
    FlushChars();
    CWordsBase* box = overlay_ ? overlay_->Box() : nullptr;
    // The highlight must be taken off before DeselectAll, or the frame would go on showing it in
    // the box's bitmap after editing has ended.
    if ((state_ == TextEditing || state_ == TextResizing) && box && overlay_->EditState() == OverlaySelection) {
        box->ClearSelection(overlay_.get());
        overlay_->FreeSelectionSnapshot();
        overlay_->SetEditState(OverlayNone);
        overlay_->Invalidate(true);
    }
    state_ = TextIdle;
    DeselectAll();
    if (sheetCaretShown_) {
        DestroyCaret();
        sheetCaretShown_ = 0;
    }
    bandActive_ = 0;
    return 0;
}

int CWordsLayer::DeleteAllBoxes()
{
    // Repainting, the text area and the Modified flag are left to the caller.
    if (overlay_) {
        overlay_->Hide();
        overlay_->ForgetBox();
    }
    selected_.clear();
    visible_.clear();
    boxes_.clear();
    state_ = TextIdle;
    return 0;
}

bool CWordsLayer::BitmapFits(const CWordsBase* box, int32_t width, int32_t height, bool growable) const
{
    // Adds the wanted size to what the other boxes hold. The asking box's present bitmap is left
    // out, because the new size stands in for it.
    CWordsBase::SheetBitmapBytes sum;
    sum.Add(width, height, growable, box->RendersRowsOnDemand());
    for (const auto& other : boxes_)
        if (other.get() != box) other->CountBitmapHeld(sum);
    if (sum.WithinLimits()) return true;
    // Only noted here, in the middle of a layout; TellIfBitmapRefused shows the message when the
    // edit is over.
    bitmapRefused_ = true;
    return false;
}

// ---- The text file ----------------------------------------------------------------------------------

int CWordsLayer::SaveText(const WString& basePath)
{
    AtomicFileWriter file;
    // Modified is cleared only once the commit has worked, so a failed save leaves the text marked
    // as changed.
    if (PrepareText(basePath, file) != 0 || !file.Commit()) return -1;
    Modified = 0;
    return 0;
}

int CWordsLayer::PrepareText(const WString& basePath, AtomicFileWriter& file)
{
    // What was typed just before the save belongs in it.
    FlushChars();
    // The writer is handed back uncommitted, and Modified is untouched: a caller of PrepareText
    // has to see to both.
    std::vector<CWordsBase*> boxes;
    boxes.reserve(boxes_.size());
    for (const auto& box : boxes_) boxes.push_back(box.get());
    return PrepareTextFile(basePath + u".qtxt", boxes, file);
}

int CWordsLayer::LoadText(const WString& basePath, int32_t documentVersion)
{
    if (documentVersion < 5101) {
        MessageBox(ViewWindow(), u"请使用5.1.0.1以下版本打开文件！", u"提示", MB_OK);
        return -1;
    }
    const WString path = basePath + u".qtxt";
    // Every failure up to here and in the reading below returns before the present boxes are
    // touched.
    if (!PathExistsOnDisk(path)) return -1;
    // The whole file is read and checked before the boxes on screen go.
    std::vector<std::unique_ptr<CWordsBase>> loaded;
    if (ReadTextFile(path, this, loaded) != 0) return -1;
    if (!boxes_.empty()) DeleteAllBoxes();
    // The text area is not adapted to the loaded boxes here; that takes a call of RecomputeExtent
    // or SetTextArea.
    for (auto& box : loaded) boxes_.push_back(std::move(box));
    // The next paint finds the visible ones.
    if (view_) view_->TextListStale = 1;
    Modified = 0;
    return 0;
}

// ---- Painting ---------------------------------------------------------------------------------------

RECT CWordsLayer::SelectedDrawnArea() const
{
    // Starts empty, and a union with an empty rectangle gives the other one, so the first box
    // needs no special case. Without a selection the result stays empty.
    RECT area{};
    for (const CWordsBase* box : selected_) {
        RECT joined;
        UnionRect(joined, area, DrawnArea(*box));
        area = joined;
    }
    return area;
}

void CWordsLayer::RefreshVisible(uint8_t& stale, const RECT& paintRect)
{
    // The list is rebuilt only when boxes changed or the painted rectangle did. It keeps the order
    // of boxes_, which is the order they are drawn in and tried for a press.
    if (stale || paintRect != lastPainted_) {
        visible_.clear();
        for (const auto& box : boxes_) {
            if (Meets(box->BoxRect(), paintRect)) visible_.push_back(box.get());
            // The frame moved or the boxes changed: pixels far from it need not be held.
            box->KeepPixelsNear(paintRect);
        }
        stale = 0;
    }
    lastPainted_ = paintRect;
}

RECT CWordsLayer::VisibleDrawnIn(uint8_t& stale, const RECT& paintRect, const RECT& part)
{
    RefreshVisible(stale, paintRect);
    RECT bounds{};
    for (CWordsBase* box : visible_) {
        RECT r;
        if (!IntersectRect(r, DrawnArea(*box), part)) continue;
        // The result stays empty when no visible box draws in the part.
        if (bounds.IsEmpty()) bounds = r;
        else UnionRect(bounds, bounds, r);
    }
    return bounds;
}

int CWordsLayer::DrawVisibleBoxes(DC* frame, uint8_t& stale, const RECT& paintRect, const RECT* part,
                                  const POINT* origin)
{
    RefreshVisible(stale, paintRect);
    if (visible_.empty() || !frame) return 0;
    // The sheet point that falls on the frame's pixel (0, 0); without an origin it is the corner
    // of the painted rectangle.
    const int32_t ox = origin ? origin->x : paintRect.left, oy = origin ? origin->y : paintRect.top;
    std::optional<gdip::Graphics> graphics;
    int drawn = 0;
    for (CWordsBase* box : visible_) {
        if (part && !Meets(DrawnArea(*box), *part)) continue;
        // Made for the first box that is really drawn, so a part without boxes costs no graphics
        // object.
        if (!graphics) {
            graphics.emplace(frame);
            if (part) {
                // The clip is in frame pixels: with the origin at (100, 100), a part of 150, 120,
                // 250, 160 becomes 50, 20 with a size of 100 by 40. Boxes reaching out of the part
                // thus leave the rest of the frame alone.
                graphics->SetClip(gdip::RectF(float(part->left - ox), float(part->top - oy),
                                              float(part->right - part->left), float(part->bottom - part->top)));
            }
        }
        ++drawn;
        if (!box->IsSelected()) {
            box->DrawBitmapSeen(*graphics, ox, oy);
        } else if (state_ == TextEditing) {
            // The overlay shows the box itself.
            box->DrawFrameAndHandle(*graphics, true, ox, oy);
        } else {
            box->DrawBitmapSeen(*graphics, ox, oy);
            box->DrawFrameAndHandle(*graphics, false, ox, oy);
        }
    }
    return drawn;
}

int CWordsLayer::DrawBoxesToGraphics(int mode, gdip::Graphics& graphics, const RECT& rect)
{
    // Mode 0 draws the boxes' bitmaps, mode 1 has each box draw itself into the rectangle, and
    // other modes draw nothing. -1 means there are no boxes at all; 0 is returned even if none
    // meets the rectangle.
    if (boxes_.empty()) return -1;
    for (const auto& box : boxes_) {
        if (!Meets(box->BoxRect(), rect)) continue;
        if (mode == 0) box->DrawBitmap(graphics, rect.left, rect.top);
        else if (mode == 1) box->DrawToGraphics(rect.left, rect.top, rect.right, rect.bottom, graphics);
    }
    return 0;
}

int CWordsLayer::DrawRubberBand(CSheetView* view)
{
    view_ = view;
    // Puts the band on a newly composed frame. OnMouseMove expects it there, since its first XOR
    // has to remove it.
    if (bandActive_ && state_ == TextBand) DrawBandOnFrame(Band());
    return 0;
}

int CWordsLayer::PaintOverlayBackground(const RECT& backBuffer)
{
    if (!OverlayVisible()) return -1;
    overlay_->UpdateBackground(backBuffer);
    return 0;
}

int CWordsLayer::PlaceOverlayOverBox()
{
    if (!OverlayVisible()) return -1;
    return overlay_->PlaceOverBox();
}

// ---- What the boxes call back -----------------------------------------------------------------------

void CWordsLayer::ShowOverlayForBox(int type, CWordsBase* box, const RECT& boxRect, gdip::Bitmap*,
                                    const RECT& bitmapRect, bool captureBackground)
{
    // The bitmap argument goes unused, because the overlay reads the bitmap through the box. The
    // two entry points differ only in the last flag, which keeps the pixels already shown in
    // place.
    ShowOverlay(type, box, boxRect, bitmapRect, captureBackground, false);
}

void CWordsLayer::ShowOverlayForEditedBox(int type, CWordsBase* box, const RECT& boxRect, gdip::Bitmap*,
                                          const RECT& bitmapRect, bool captureBackground)
{
    ShowOverlay(type, box, boxRect, bitmapRect, captureBackground, true);
}

void CWordsLayer::ShowOverlay(int type, CWordsBase* box, const RECT& boxRect, const RECT& bitmapRect,
                              bool captureBackground, bool keepShown)
{
    // The overlay knows the box as it now is before anything can repaint: growing the area may
    // update the view at once, and the overlay with it.
    if (overlay_ && view_)
        overlay_->SetBox(box, boxRect, bitmapRect, view_->GetZoomPercent(), float(view_->GetZoomPercent()) / 100.0f);
    // Types 1 and 2 adapt the text area, and only type 1 also lets it shrink. This happens even
    // without an overlay.
    if (type == 1 || type == 2) AreaWhileEditing(type, box, boxRect);
    if (!overlay_ || !view_) return;
    if (captureBackground) {
        // Only what lies both under the bitmap and in the back buffer can be copied, so the frame
        // is asked for no more than that.
        RECT held{};
        IntersectRect(held, bitmapRect, view_->BackBufferRect);
        overlay_->CaptureBackground(&view_->FrameBufferOver(held), view_->BackBufferRect);
    }
    // Placed before it is shown, so that it does not appear for a moment over the box it stood on
    // last.
    overlay_->PlaceOverBox(keepShown);
    overlay_->ShowWindow(SW_SHOW);
    overlay_->EnableWindow(true);
}

void CWordsLayer::SetOverlayCaretPos(int32_t x, int32_t y)
{
    // A box may call back while there is no overlay, as when its creation failed. This call and
    // the next ones then do nothing.
    if (overlay_) overlay_->SetEditCaretPos(x, y);
}

void CWordsLayer::CreateOverlayCaret(int32_t height, int32_t x, int32_t y)
{
    if (overlay_) overlay_->CreateCaretAt(height, x, y);
}

void CWordsLayer::InvalidateOverlayRect(const RECT& rect)
{
    if (overlay_) overlay_->InvalidateBoxRect(rect);
}

void CWordsLayer::InvalidateLineAndBelow(int32_t lineHeight, int32_t x, int32_t y, int32_t bottom)
{
    if (overlay_) overlay_->InvalidateLineAndBelow(lineHeight, x, y, bottom);
}

void CWordsLayer::InvalidateColumnAndRight(int32_t columnWidth, int32_t x, int32_t y, int32_t right)
{
    if (overlay_) overlay_->InvalidateColumnAndRight(columnWidth, x, y, right);
}

void CWordsLayer::ReplaceSelectionSnapshot(const gdip::Bitmap* bitmap, int32_t width, int32_t height)
{
    if (overlay_) overlay_->TakeSnapshot(bitmap, width, height);
}

void CWordsLayer::ScrollCaretIntoView(int32_t x, int32_t y, int32_t lineHeight, const RECT& box, int mode)
{
    if (view_) view_->ScrollCaretIntoView(x, y, lineHeight, box, mode);
}

POINT CWordsLayer::SheetOrigin() const
{
    return view_ ? POINT{view_->SheetExtent.left, view_->SheetExtent.top} : POINT{0, 0};
}

void CWordsLayer::LogicalToDeviceRect(RECT& rect) const
{
    if (view_) view_->LogicalToDeviceRect(rect);
}

void CWordsLayer::InvalidateView(const RECT& deviceRect, bool erase)
{
    if (Window* w = ViewWindow()) w->InvalidateRect(&deviceRect, erase);
}

// Null without a view; DrawVisibleBoxes accepts that and draws nothing.
DC* CWordsLayer::FrameBufferDC() { return view_ ? &view_->FrameBuffer() : nullptr; }

RECT CWordsLayer::BackBufferRect() const { return view_ ? view_->BackBufferRect : RECT{}; }
