// Deleting text from a vertical box, making an emptied box a fresh empty one, and giving the
// selected cells a new format. Deleting never merges runs: a run that loses its last cell goes,
// and its neighbours stay two runs even when their formats agree. Every edit is recorded as it
// goes (removed cells and runs are freed only when it is committed), so that an edit whose bitmap
// cannot be had is taken back whole and the box stays as it was.
#include <algorithm>
#include <climits>
#include <new>

#include "text/GlyphSource.h"
#include "text/RunHelpers.h"
#include "text/TextMeasurer.h"
#include "text/WordsToR.h"

namespace {

uint16_t WithCaretFlag(const WordCell* cell, uint16_t flag)
{
    return uint16_t((cell->flags & ~kCellCaretFlags) | flag);
}

}   // namespace

// ---- Helpers -------------------------------------------------------------------------------------

int CWordsToR::BecomeEmpty()
{
    prevBoxRect_ = boxRect_;
    ClearBitmapFrom(BoxWidth(), kMarginLeft, kMarginTop, 0);
    FreeRunList(runs_);
    SetCurrent(-1, -1);
    selRunIndex_ = -1;
    selCellIndex_ = -1;
    selCount_ = 0;
    caret_ = pen_ = POINT{kMarginLeft, kMarginTop};
    caretState_ = kCaretEmpty;
    fixed_ = 0;
    return 1;
}

int32_t CWordsToR::ColumnWidthAfter(int32_t runIndex, int32_t cellIndex) const
{
    return ColumnWidthAt(runIndex, cellIndex, false);
}

void CWordsToR::SetRestart(LocalEdit& edit, int32_t runIndex, int32_t cellIndex) const
{
    if (FirstCellFrom(runIndex, cellIndex)) {
        edit.relayRun = edit.firstRun = runIndex;
        edit.relayCell = edit.firstCell = cellIndex;
    } else {
        edit.relayRun = -1;
        edit.firstRun = int32_t(runs_.size());
        edit.firstCell = 0;
    }
}

int CWordsToR::FinishDeletionAtEnd(EditTxn& txn, POINT clearFrom, int32_t clearWidth, bool recreateCaret)
{
    // The box is fitted first: a bitmap that cannot be had then leaves every pixel as it was.
    const int32_t oldWidth = BoxWidth();
    bool remade = false;
    const int fit = FitWidthToText(remade);
    if (fit == -2) {
        txn.Rollback();
        return -1;
    }
    // Only pixels go: the freed cells are cleared and nothing is rendered.
    const int32_t right = std::max(oldWidth, BoxWidth());
    ClearBitmapFrom(right, clearFrom.x, clearFrom.y, clearWidth);
    RedrawSeams(ClearedEdges(clearFrom.x, clearFrom.y, clearWidth, INT32_MAX));
    txn.Commit();
    if (host_) {
        if (fit == 0) host_->ShowOverlayForBox(1, this, boxRect_, bitmap_.get(), bitmapRect_, remade);
        host_->InvalidateColumnAndRight(clearWidth, clearFrom.x - kInkLeft, clearFrom.y, right);
        InvalidateSeamLeftOf(clearFrom);
        if (recreateCaret && curRun_)
            host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
        else
            host_->SetOverlayCaretPos(caret_.x, caret_.y);
    }
    ScrollToCaret();
    return 0;
}

int CWordsToR::FinishDeletionInside(EditTxn& txn, LocalEdit& edit, bool recreateCaret, const POINT* caretAt)
{
    edit.overlayType = 1;
    const int32_t oldWidth = BoxWidth();
    if (RelayoutForEdit(edit) != 0) {
        txn.Rollback();
        return -1;
    }
    // Unless the columns to the right stayed where they were, the repaint reaches the old right
    // edge, where pixels may have gone.
    const IncrementalState& state = LayoutState();
    if (!(state.shiftMode && state.delta == 0)) edit.repaintRight = std::max(edit.repaintRight, oldWidth);
    const bool after = curCell_ && (curCell_->flags & kCellCaretAfter);
    if (caretAt)
        caret_ = *caretAt;
    else
        CaretPointOfCurrent();
    pen_ = caret_;
    if (curCell_)
        lineHeight_ = after ? ColumnWidthAfter(curRunIndex_, curCellIndex_) : ColumnWidthBefore(curRunIndex_, curCellIndex_);
    // A caret left after the last cell stands at the end.
    int32_t lr, lc;
    if (after && LastCell(lr, lc) && lr == curRunIndex_ && lc == curCellIndex_)
        caretState_ = caretState_ == kCaretInsideClick ? kCaretAtEndClick : kCaretAtEnd;
    txn.Commit();
    FinishEdit(edit, recreateCaret);
    return 0;
}

// ---- Backspace -----------------------------------------------------------------------------------

int CWordsToR::BackspaceAtEnd()
{
    int32_t lr, lc;
    if (!LastCell(lr, lc)) return -1;
    int32_t pr = lr, pc = lc;
    if (!PrevPosition(pr, pc)) return BecomeEmpty();
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    const WordCell* last = CellAt(lr, lc);
    const POINT p0{last->x, last->y};
    const int32_t w0 = lineHeight_;
    ClearCaretFlags(curCell_);
    const bool runGone = RemoveCells(txn, lr, lc, lc);
    // The cell before lies in an earlier run or earlier in the same one: its place is unchanged.
    SetCurrent(pr, pc);
    SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
    PointAfterCell(pr, pc, caret_);
    pen_ = caret_;
    lineHeight_ = ColumnWidthAfter(pr, pc);
    if (runGone) caretState_ = kCaretAtEndClick;
    return FinishDeletionAtEnd(txn, p0, w0, runGone);
}

int CWordsToR::BackspaceAfterCaretCell()
{
    // The caret cell itself goes.
    const int32_t r = curRunIndex_, k = curCellIndex_;
    int32_t pr = r, pc = k, nr = r, nc = k;
    const bool hasPrevious = PrevPosition(pr, pc);
    if (!hasPrevious && !NextPosition(nr, nc)) return BecomeEmpty();
    LocalEdit edit;
    PenAtPosition(r, k, edit.p0, edit.w0);
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    const WordsRun* runBefore = curRun_;
    if (k > 0) {
        RemoveCells(txn, r, k, k);
        SetCurrent(r, k - 1);
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
        SetRestart(edit, r, k);
        caretState_ = kCaretInsideClick;
    } else if (hasPrevious) {
        // The first cell of a later run: the caret goes after the previous run's last cell.
        RemoveCells(txn, r, 0, 0);
        SetCurrent(pr, pc);
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
        SetRestart(edit, pr + 1, 0);
        caretState_ = kCaretInsideClick;
    } else {
        // The box's first cell: the caret stands before the new first cell.
        RemoveCells(txn, r, 0, 0);
        SetCurrent(0, 0);
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretBefore));
        edit.p0 = POINT{kMarginLeft, kMarginTop};
        edit.w0 = ColumnWord(0);
        SetRestart(edit, 0, 0);
        caretState_ = kCaretAtStart;
    }
    return FinishDeletionInside(txn, edit, curRun_ != runBefore, nullptr);
}

int CWordsToR::BackspaceBeforeCaretCell()
{
    // The cell before the caret cell goes; the caret stays before its cell.
    const int32_t r = curRunIndex_, k = curCellIndex_;
    int32_t pr = r, pc = k;
    if (!PrevPosition(pr, pc)) {
        // Nothing before the caret.
        prevBoxRect_ = boxRect_;
        lineHeight_ = ColumnWord(0);
        caretState_ = kCaretAtStart;
        return 0;
    }
    LocalEdit edit;
    PenAtPosition(pr, pc, edit.p0, edit.w0);
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    const WordsRun* runBefore = curRun_;
    const bool runGone = RemoveCells(txn, pr, pc, pc);
    const int32_t cr = runGone ? r - 1 : r;
    const int32_t cc = pr == r ? k - 1 : k;
    SetCurrent(cr, cc);
    int32_t br = cr, bc = cc;
    if (!PrevPosition(br, bc)) {
        // The caret reached the start of the text.
        edit.p0 = POINT{kMarginLeft, kMarginTop};
        edit.w0 = ColumnWord(cr);
        caretState_ = kCaretAtStart;
    } else {
        caretState_ = kCaretInsideClick;
    }
    SetRestart(edit, cr, cc);
    return FinishDeletionInside(txn, edit, curRun_ != runBefore, nullptr);
}

// ---- Delete ---------------------------------------------------------------------------------------

int CWordsToR::DeleteCaretCell()
{
    const int32_t r = curRunIndex_, k = curCellIndex_;
    int32_t lr = -1, lc = -1;
    LastCell(lr, lc);
    const bool isLast = r == lr && k == lc;
    int32_t pr = r, pc = k;
    const bool hasPrevious = PrevPosition(pr, pc);
    if (isLast && !hasPrevious) return BecomeEmpty();
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    const WordsRun* runBefore = curRun_;
    if (isLast) {
        // The last cell: the caret goes after the new last one.
        const POINT p0 = pen_;
        const int32_t w0 = lineHeight_;
        const bool runGone = RemoveCells(txn, r, k, k);
        SetCurrent(pr, pc);
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
        PointAfterCell(pr, pc, caret_);
        pen_ = caret_;
        lineHeight_ = ColumnWidthAfter(pr, pc);
        caretState_ = kCaretAtEndClick;
        return FinishDeletionAtEnd(txn, p0, w0, runGone);
    }
    LocalEdit edit;
    if (!hasPrevious) {
        // The box's first cell: the caret stands before the new first cell.
        RemoveCells(txn, r, k, k);
        SetCurrent(0, 0);
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretBefore));
        edit.p0 = POINT{kMarginLeft, kMarginTop};
        edit.w0 = ColumnWord(0);
        SetRestart(edit, 0, 0);
        caretState_ = kCaretAtStart;
        return FinishDeletionInside(txn, edit, curRun_ != runBefore, nullptr);
    }
    PenAtPosition(r, k, edit.p0, edit.w0);
    RemoveCells(txn, r, k, k);
    SetCurrent(pr, pc);
    SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
    // Not the first cell of its run: layout goes on with the cell that followed it (in the next
    // run when it was the run's last); the first: with what follows the previous run.
    SetRestart(edit, k > 0 ? r : pr + 1, k > 0 ? k : 0);
    caretState_ = kCaretInsideClick;
    return FinishDeletionInside(txn, edit, k == 0, nullptr);
}

int CWordsToR::DeleteCellAfterCaret()
{
    // The cell after the caret goes; the caret stays.
    const int32_t r = curRunIndex_, k = curCellIndex_;
    int32_t nr = r, nc = k;
    if (!NextPosition(nr, nc)) return -1;
    // Layout goes on below the caret's cell, in its column (or at the top of the next one).
    LocalEdit edit;
    edit.w0 = ColumnWidthAt(r, k, false);
    PenAfterCell(r, k, edit.p0, edit.w0);
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    RemoveCells(txn, nr, nc, nc);
    int32_t ar = r, ac = k;
    const POINT caret = caret_;
    if (!NextPosition(ar, ac)) {
        caretState_ = kCaretAtEndClick;
        return FinishDeletionAtEnd(txn, edit.p0, edit.w0, false);
    }
    SetRestart(edit, ar, ac);
    return FinishDeletionInside(txn, edit, false, &caret);
}

// ---- Deleting a range -----------------------------------------------------------------------------------

int CWordsToR::DeleteRange(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell)
{
    SettlePending();
    RenderIfPending();   // a loaded box is drawn before its first edit
    if (firstRun > lastRun) return 0;
    const int32_t runCount = int32_t(runs_.size());
    if (firstRun < 0 || lastRun >= runCount || firstCell < 0 || lastCell < 0 ||
        firstCell >= runs_[size_t(firstRun)]->CellCount() || lastCell >= runs_[size_t(lastRun)]->CellCount() ||
        (firstRun == lastRun && firstCell > lastCell))
        return -1;
    const int32_t r1 = firstRun, c1 = firstCell, r2 = lastRun, c2 = lastCell;
    int32_t lr = -1, lc = -1;
    LastCell(lr, lc);
    const bool toEnd = r2 == lr && c2 == lc;
    int32_t pr = r1, pc = c1;
    const bool fromStart = !PrevPosition(pr, pc);

    if (fromStart && toEnd) {
        // The whole text: the box keeps neither runs nor bitmap.
        prevBoxRect_ = boxRect_;
        ClearBitmapFrom(BoxWidth(), kMarginLeft, kMarginTop, 0);
        ClearContent();
        SetCurrent(-1, -1);
        selRunIndex_ = -1;
        selCellIndex_ = -1;
        selCount_ = 0;
        caret_ = pen_ = POINT{kMarginLeft, kMarginTop};
        caretState_ = kCaretEmpty;
        fixed_ = 0;
        return 1;
    }

    try {
        EditTxn txn(*this);
        prevBoxRect_ = boxRect_;
        ClearCaretFlags(curCell_);
        if (fromStart) {
            // From the start: what is left begins the text, with the caret before it.
            RemoveCells(txn, r2, 0, c2);
            for (int32_t r = r2 - 1; r >= 0; --r) RemoveRun(txn, r);
            SetCurrent(0, 0);
            SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretBefore));
            caretState_ = kCaretAtStart;
            LocalEdit edit;
            edit.p0 = POINT{kMarginLeft, kMarginTop};
            edit.w0 = 0;
            SetRestart(edit, 0, 0);
            return FinishDeletionInside(txn, edit, true, nullptr);
        }

        POINT p0;
        int32_t w0;
        PenAtPosition(r1, c1, p0, w0);
        lineHeight_ = w0;
        // The last run first, so that the indexes of the runs before it stay as they are.
        if (r1 == r2) {
            RemoveCells(txn, r1, c1, c2);
        } else {
            RemoveCells(txn, r2, 0, c2);
            for (int32_t r = r2 - 1; r > r1; --r) RemoveRun(txn, r);
            RemoveCells(txn, r1, c1, INT32_MAX);
        }
        // The cell before the range keeps its place in the list.
        SetCurrent(pr, pc);
        if (toEnd) {
            ClearCaretFlags(curCell_);
            caretState_ = kCaretAtEnd;
            caret_ = pen_ = p0;
            return FinishDeletionAtEnd(txn, p0, w0, true);
        }
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
        caretState_ = kCaretInsideClick;
        LocalEdit edit;
        edit.p0 = p0;
        edit.w0 = w0;
        int32_t nr = pr, nc = pc;
        NextPosition(nr, nc);
        SetRestart(edit, nr, nc);
        return FinishDeletionInside(txn, edit, true, nullptr);
    } catch (const std::bad_alloc&) {
        return -1;   // the edit record took everything back
    }
}

// ---- A fresh empty box ------------------------------------------------------------------------------------

int CWordsToR::ResetToEmpty(WordsFormat format)
{
    SettlePending();
    // Only a box that a deletion emptied is made fresh; one with text keeps it.
    if (!runs_.empty()) return -1;
    MakeVertical(format);
    std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(kWidthStep, kNewBitmapHeight);
    if (!fresh) return -1;
    try {
        runs_.reserve(runs_.size() + 1);
        AddRun(format, boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const bool sameBitmap = bitmapRect_.right - bitmapRect_.left == kWidthStep &&
                            bitmapRect_.bottom - bitmapRect_.top == kNewBitmapHeight;
    prevBoxRect_ = boxRect_;
    bitmap_ = std::move(fresh);
    stale_.clear();
    boxRect_.right = Saturate(int64_t(boxRect_.left) + format.spacing + kMarginLeft + kMarginRight);
    boxRect_.bottom = Saturate(int64_t(boxRect_.top) + kNewBoxHeight);
    bitmapRect_ = RECT{boxRect_.left, boxRect_.top, Saturate(int64_t(boxRect_.left) + kWidthStep),
                       Saturate(int64_t(boxRect_.top) + kNewBitmapHeight)};
    fixed_ = 0;
    caretState_ = kCaretEmpty;
    caret_ = pen_ = POINT{kMarginLeft, kMarginTop};
    selRunIndex_ = -1;
    selCellIndex_ = -1;
    selCount_ = 0;
    lineHeight_ = format.spacing;
    if (host_) host_->ShowOverlayForBox(1, this, boxRect_, bitmap_.get(), bitmapRect_, !sameBitmap);
    ScrollToCaret();
    return 0;
}

// ---- A new format for the selection --------------------------------------------------------------------------

int CWordsToR::ApplyFormatToSelection(WordsFormat format)
{
    SettlePending();
    RenderIfPending();   // a loaded box is drawn before its first edit
    if (!HasSelection() || !curCell_) return -1;
    MakeVertical(format);
    const bool caretFirst = selCount_ >= 0;
    const int32_t r1 = caretFirst ? curRunIndex_ : selRunIndex_, c1 = caretFirst ? curCellIndex_ : selCellIndex_;
    const int32_t r2 = caretFirst ? selRunIndex_ : curRunIndex_, c2 = caretFirst ? selCellIndex_ : curCellIndex_;
    const int32_t runCount = int32_t(runs_.size());
    if (r1 < 0 || r2 >= runCount || r1 > r2 || c1 < 0 || c2 < 0 || c1 >= runs_[size_t(r1)]->CellCount() ||
        c2 >= runs_[size_t(r2)]->CellCount() || (r1 == r2 && c1 > c2))
        return -1;
    if (r1 == r2) {
        const WordsFormat& own = runs_[size_t(r1)]->Format();
        if (own.font.lfHeight == format.font.lfHeight && CompareFormats(format, own) == 0) return -1;
    }

    // Layout restarts where the cell before the selection leaves the pen, with the width of the
    // column that pen stands in.
    LocalEdit edit;
    int32_t pr = r1, pc = c1;
    if (PrevPosition(pr, pc)) {
        PenBefore(c1, r1, edit.p0);
        edit.w0 = ColumnWidthAt(pr, pc, false);
    } else {
        edit.p0 = POINT{kMarginLeft, kMarginTop};
        edit.w0 = format.spacing;
    }

    try {
        EditTxn txn(*this);
        prevBoxRect_ = boxRect_;
        const int32_t n = ReplaceWithReformattedRun(txn, format, r1, c1, r2, c2, caretFirst);
        const int32_t last = runs_[size_t(n)]->CellCount() - 1;

        edit.overlayType = 1;
        edit.fullFirstRun = edit.fullLastRun = n;
        edit.fullFirstCell = 0;
        edit.fullLastCell = INT32_MAX;
        if (n + 1 < int32_t(runs_.size())) {
            edit.relayRun = n + 1;
            edit.relayCell = 0;
        }
        edit.firstRun = n;
        edit.firstCell = 0;
        if (RelayoutForEdit(edit) != 0) return -1;

        const bool atEnd = caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick;
        const bool before = (curCell_->flags & kCellCaretBefore) != 0;
        const bool after = !before && ((curCell_->flags & kCellCaretAfter) || atEnd);
        if (before)
            caret_ = POINT{curCell_->x, curCell_->y};
        else if (after)
            PointAfterCell(curRunIndex_, curCellIndex_, caret_);
        pen_ = caret_;
        lineHeight_ = after ? ColumnWidthAfter(curRunIndex_, curCellIndex_) : ColumnWidthBefore(curRunIndex_, curCellIndex_);
        // A caret at the end with no flag of its own (a click below or right of the last
        // character) appends from the pen as it stands: the slot after that character, as the
        // click left it, not the point beside it.
        if (atEnd && !(curCell_->flags & kCellCaretAfter)) PenAfterCell(curRunIndex_, curCellIndex_, pen_, lineHeight_);
        txn.Commit();

        // The overlay restores unselected pixels from its snapshot, which must show the cells
        // where they stand now, without the highlight that is painted next.
        RenderStale(true);
        if (host_) host_->ReplaceSelectionSnapshot(bitmap_.get(), BoxWidth(), BoxHeight());
        PaintSelection(n, n, last);
        FinishEdit(edit, true);
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;   // the edit record took everything back
    }
}
