// Deleting text from a horizontal box, making an emptied box a fresh empty one, and giving the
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
#include "text/Words.h"

namespace {

uint16_t WithCaretFlag(const WordCell* cell, uint16_t flag)
{
    return uint16_t((cell->flags & ~kCellCaretFlags) | flag);
}

}   // namespace

// ---- Helpers -------------------------------------------------------------------------------------

int CWords::BecomeEmpty()
{
    prevBoxRect_ = boxRect_;
    ClearBitmapFrom(ClearLimit(BoxHeight()), kMarginLeft, kMarginTop, 0);
    stale_.clear();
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

int32_t CWords::LineHeightAfter(int32_t runIndex, int32_t cellIndex) const
{
    if (CellAt(runIndex, cellIndex)->IsBreak()) return LineWord(runIndex);
    return LineHeightAt(cellIndex, runIndex);
}

void CWords::SetRestart(LocalEdit& edit, int32_t runIndex, int32_t cellIndex) const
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

int CWords::FinishDeletionAtEnd(EditTxn& txn, POINT clearFrom, int32_t clearLineHeight, bool recreateCaret,
                                bool scroll)
{
    // The box is fitted first: a bitmap that cannot be had then leaves every pixel as it was.
    const int32_t oldHeight = BoxHeight();
    bool remade = false;
    const int fit = FitHeightToText(remade);
    if (fit == -2) {
        txn.Rollback();
        return -1;
    }
    // Only pixels go: the freed cells are cleared and nothing is rendered.
    const int32_t bottom = std::max(oldHeight, BoxHeight());
    clearLineHeight = LaidOutLineHeight(int32_t(runs_.size()), 0, clearFrom, clearLineHeight);
    ClearBitmapFrom(ClearLimit(bottom), clearFrom.x, clearFrom.y, clearLineHeight);
    ClearLineFrom(int32_t(runs_.size()), 0, clearFrom.x, clearFrom.y, Saturate(int64_t(clearFrom.y) + clearLineHeight));
    txn.Commit();
    if (host_) {
        if (fit == 0) host_->ShowOverlayForBox(1, this, boxRect_, bitmap_.get(), bitmapRect_, remade);
        host_->InvalidateLineAndBelow(lineHeight_, caret_.x, caret_.y, bottom);
        InvalidateInkLeftOf(clearFrom, clearLineHeight);
        if (recreateCaret && curRun_)
            host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
        else
            host_->SetOverlayCaretPos(caret_.x, caret_.y);
    }
    if (scroll) ScrollCaretIntoView();
    return 0;
}

int CWords::FinishDeletionInside(EditTxn& txn, LocalEdit& edit, bool recreateCaret, const POINT* caretAt)
{
    edit.overlayType = 1;
    const int32_t oldHeight = BoxHeight();
    if (RelayoutForEdit(edit) != 0) {
        txn.Rollback();
        return -1;
    }
    // Unless the text below stayed where it was, the repaint reaches down to the old bottom,
    // where pixels may have gone.
    const IncrementalState& state = LayoutState();
    if (!(state.shiftMode && state.delta == 0)) edit.repaintBottom = std::max(edit.repaintBottom, oldHeight);
    if (caretAt)
        caret_ = *caretAt;
    else
        CaretPointOfCell(curCell_, caret_, curRun_);
    pen_ = caret_;
    // A caret left after the last cell stands at the end.
    int32_t lr, lc;
    if (curCell_ && (curCell_->flags & kCellCaretAfter) && LastCell(lr, lc) && lr == curRunIndex_ &&
        lc == curCellIndex_)
        caretState_ = caretState_ == kCaretInsideClick ? kCaretAtEndClick : kCaretAtEnd;
    txn.Commit();
    FinishEdit(edit, recreateCaret);
    return 0;
}

// ---- Backspace -----------------------------------------------------------------------------------

int CWords::BackspaceAtEnd()
{
    int32_t lr, lc;
    if (!LastCell(lr, lc)) return -1;
    int32_t pr = lr, pc = lc;
    if (!PrevPosition(pr, pc)) return BecomeEmpty();
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    const bool runGone = RemoveCells(txn, lr, lc, lc);
    // The cell before lies in an earlier run or earlier in the same one: its place is unchanged.
    SetCurrent(pr, pc);
    ClearCaretFlags(curCell_);
    PointAfterCell(pc, pr, caret_);
    pen_ = caret_;
    lineHeight_ = LineHeightAfter(pr, pc);
    if (runGone) caretState_ = kCaretAtEndClick;
    return FinishDeletionAtEnd(txn, caret_, lineHeight_, runGone, !runGone);
}

int CWords::BackspaceAfterCaretCell()
{
    // The caret cell itself goes.
    const int32_t r = curRunIndex_, k = curCellIndex_;
    int32_t pr = r, pc = k, nr = r, nc = k;
    const bool hasPrevious = PrevPosition(pr, pc);
    if (!hasPrevious && !NextPosition(nr, nc)) return BecomeEmpty();
    LocalEdit edit;
    PenAtPosition(r, k, edit.p0, edit.h0);
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    const WordsRun* runBefore = curRun_;
    if (k > 0) {
        RemoveCells(txn, r, k, k);
        SetCurrent(r, k - 1);
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
        SetRestart(edit, r, k);
        caretState_ = kCaretInside;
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
        edit.h0 = LineWord(0);
        SetRestart(edit, 0, 0);
        caretState_ = kCaretAtStart;
    }
    lineHeight_ = edit.h0;
    return FinishDeletionInside(txn, edit, curRun_ != runBefore, nullptr);
}

int CWords::BackspaceBeforeCaretCell()
{
    // The cell before the caret cell goes; the caret stays before its cell.
    const int32_t r = curRunIndex_, k = curCellIndex_;
    int32_t pr = r, pc = k;
    if (!PrevPosition(pr, pc)) {
        // Nothing before the caret.
        prevBoxRect_ = boxRect_;
        lineHeight_ = LineWord(0);
        caretState_ = kCaretAtStart;
        return 0;
    }
    LocalEdit edit;
    PenAtPosition(pr, pc, edit.p0, edit.h0);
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
        edit.h0 = LineWord(cr);
        caretState_ = kCaretAtStart;
    } else {
        caretState_ = kCaretInsideClick;
    }
    lineHeight_ = edit.h0;
    SetRestart(edit, cr, cc);
    return FinishDeletionInside(txn, edit, curRun_ != runBefore, nullptr);
}

// ---- Delete ---------------------------------------------------------------------------------------

int CWords::DeleteCaretCell()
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
        const POINT oldCaret = caret_;
        const int32_t oldLineHeight = lineHeight_;
        const bool runGone = RemoveCells(txn, r, k, k);
        SetCurrent(pr, pc);
        ClearCaretFlags(curCell_);
        PointAfterCell(pc, pr, caret_);
        pen_ = caret_;
        lineHeight_ = LineHeightAfter(pr, pc);
        caretState_ = kCaretAtEndClick;
        return FinishDeletionAtEnd(txn, oldCaret, oldLineHeight, runGone, !runGone);
    }
    LocalEdit edit;
    if (!hasPrevious) {
        // The box's first cell: the caret stands before the new first cell.
        RemoveCells(txn, r, k, k);
        SetCurrent(0, 0);
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretBefore));
        edit.p0 = POINT{kMarginLeft, kMarginTop};
        edit.h0 = LineWord(0);
        lineHeight_ = edit.h0;
        SetRestart(edit, 0, 0);
        caretState_ = kCaretAtStart;
        return FinishDeletionInside(txn, edit, curRun_ != runBefore, nullptr);
    }
    RemoveCells(txn, r, k, k);
    SetCurrent(pr, pc);
    SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
    // Not the first cell of its run: layout goes on with the cell that followed it (in the next
    // run when it was the run's last); the first: with what follows the previous run.
    SetRestart(edit, k > 0 ? r : pr + 1, k > 0 ? k : 0);
    caretState_ = k > 0 ? kCaretInside : kCaretInsideClick;
    lineHeight_ = LineHeightAfter(pr, pc);
    PointAfterCell(pc, pr, caret_);
    pen_ = caret_;
    edit.p0 = caret_;
    edit.h0 = lineHeight_;
    return FinishDeletionInside(txn, edit, k == 0, nullptr);
}

int CWords::DeleteCellAfterCaret()
{
    // The cell after the caret goes; the caret stays.
    const int32_t r = curRunIndex_, k = curCellIndex_;
    int32_t nr = r, nc = k;
    if (!NextPosition(nr, nc)) return -1;
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    RemoveCells(txn, nr, nc, nc);
    int32_t ar = r, ac = k;
    if (!NextPosition(ar, ac)) {
        caretState_ = kCaretAtEnd;
        return FinishDeletionAtEnd(txn, caret_, lineHeight_, false, false);
    }
    LocalEdit edit;
    edit.p0 = caret_;
    edit.h0 = lineHeight_;
    SetRestart(edit, ar, ac);
    const POINT caret = caret_;
    return FinishDeletionInside(txn, edit, false, &caret);
}

// ---- Deleting a range -----------------------------------------------------------------------------------

int CWords::DeleteRange(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell)
{
    SettlePending();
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
        ClearContent();
        stale_.clear();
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
            lineHeight_ = LineWord(0);
            LocalEdit edit;
            edit.p0 = POINT{kMarginLeft, kMarginTop};
            edit.h0 = lineHeight_;
            SetRestart(edit, 0, 0);
            return FinishDeletionInside(txn, edit, true, nullptr);
        }

        POINT p0;
        int32_t h0;
        PenAtPosition(r1, c1, p0, h0);
        lineHeight_ = h0;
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
            caretState_ = kCaretAtEndClick;
            caret_ = pen_ = p0;
            return FinishDeletionAtEnd(txn, p0, h0, true, true);
        }
        SetCellFlags(curCell_, WithCaretFlag(curCell_, kCellCaretAfter));
        caretState_ = kCaretInsideClick;
        LocalEdit edit;
        edit.p0 = p0;
        edit.h0 = h0;
        int32_t nr = pr, nc = pc;
        NextPosition(nr, nc);
        SetRestart(edit, nr, nc);
        return FinishDeletionInside(txn, edit, true, &p0);
    } catch (const std::bad_alloc&) {
        return -1;   // the edit record took everything back
    }
}

// ---- A fresh empty box ------------------------------------------------------------------------------------

int CWords::ResetToEmpty(WordsFormat format)
{
    SettlePending();
    // Only a box that a deletion emptied is made fresh; one with text keeps it.
    if (!runs_.empty()) return -1;
    if (format.direction == kDirectionVertical) {
        format.direction = kDirectionHorizontal;
        format.spacing = 0;
    }
    std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(kNewBitmapWidth, kHeightStep);
    if (!fresh) return -1;
    try {
        ReserveAhead(runs_, runs_.size() + 1);
        AddRun(format, boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const bool sameBitmap = bitmapRect_.right - bitmapRect_.left == kNewBitmapWidth &&
                            bitmapRect_.bottom - bitmapRect_.top == kHeightStep;
    prevBoxRect_ = boxRect_;
    bitmap_ = std::move(fresh);
    stale_.clear();
    boxRect_.right = Saturate(int64_t(boxRect_.left) + 200);
    boxRect_.bottom = Saturate(int64_t(boxRect_.top) + format.lineWord + 24);
    bitmapRect_ = RECT{boxRect_.left, boxRect_.top, Saturate(int64_t(boxRect_.left) + kNewBitmapWidth),
                       Saturate(int64_t(boxRect_.top) + kHeightStep)};
    fixed_ = 0;
    caretState_ = kCaretEmpty;
    caret_ = pen_ = POINT{kMarginLeft, kMarginTop};
    selRunIndex_ = -1;
    selCellIndex_ = -1;
    selCount_ = 0;
    lineHeight_ = format.lineWord;
    if (host_) host_->ShowOverlayForBox(1, this, boxRect_, bitmap_.get(), bitmapRect_, !sameBitmap);
    ScrollCaretIntoView();
    return 0;
}

// ---- A new format for the selection --------------------------------------------------------------------------

int CWords::ApplyFormatToSelection(WordsFormat format)
{
    SettlePending();
    if (!HasSelection() || !curCell_) return -1;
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

    LocalEdit edit;
    int32_t pr = r1, pc = c1;
    if (PrevPosition(pr, pc)) {
        PenAtPosition(r1, c1, edit.p0, edit.h0);
    } else {
        edit.p0 = POINT{kMarginLeft, kMarginTop};
        edit.h0 = format.lineWord;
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
        POINT point;
        if (CaretPointOfCell(curCell_, point, curRun_) == 0) caret_ = point;
        pen_ = caret_;
        const bool after = !before && ((curCell_->flags & kCellCaretAfter) || atEnd);
        lineHeight_ = after ? LineHeightAfter(curRunIndex_, curCellIndex_) : LineHeightBefore(curRunIndex_, curCellIndex_);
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
