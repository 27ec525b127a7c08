// Getting text into a vertical box: typed codes appended or inserted at the caret, a run begun
// with a pending format, pasted strings and pasted runs, and the first content of a box made for
// pasting. Every edit is recorded as it goes and taken back whole when its bitmap cannot be had.
#include <algorithm>
#include <climits>

#include "text/GlyphSource.h"
#include "text/RunHelpers.h"
#include "text/TextMeasurer.h"
#include "text/WordsToR.h"

namespace {

// Negatives, codes above 16 bits and the line feed (10) have no cell. MakeCells skips them
// silently, so a string of line feeds alone yields no cells and the paste is refused.
bool IsStorableCode(int32_t code) { return code >= 0 && code <= 0xFFFF && code != 10; }

// Pasted runs from a horizontal box become vertical.
void MakeRunsVertical(std::vector<WordsRun*>& runs)
{
    // The first run decides for all: if it is null or not horizontal, no run is changed, even when
    // a later one is horizontal.
    if (runs.empty() || !runs.front() || runs.front()->Format().direction != kDirectionHorizontal) return;
    for (WordsRun* run : runs)
        if (run) CWordsToR::MakeVertical(run->Format());
}

// A null result means nothing to paste, and the callers refuse before copying. Empty runs are
// passed over because the run found here also sets the width of the first column through its
// spacing.
const WordsRun* FirstRunWithCells(const std::vector<WordsRun*>& runs)
{
    for (const WordsRun* run : runs)
        if (run && !run->cells.empty()) return run;
    return nullptr;
}

}   // namespace

// ---- Cells and runs -------------------------------------------------------------------------------

std::vector<std::unique_ptr<WordCell>> CWordsToR::MakeCells(const WordsRun& run, const int32_t* codes, int32_t count,
                                                            bool typedBreaks) const
{
    // The result can be shorter than count, since codes that cannot be stored are skipped: {65,
    // 10, 66} gives two cells. Callers therefore test for an empty result and derive their indexes
    // from cells.size(), not from count.
    std::vector<std::unique_ptr<WordCell>> cells;
    if (!codes || count <= 0) return cells;
    cells.reserve(size_t(count));
    TextMeasurer& measurer = CurrentTextMeasurer();
    GlyphSource& glyphs = CurrentGlyphSource();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t code = codes[i];
        if (!IsStorableCode(code)) continue;
        auto cell = std::make_unique<WordCell>();
        cell->code = code;
        if (code == kBreakCode) {
            // A typed break is as wide as the caret's column; layout gives every break its width.
            if (typedBreaks) cell->width = cell->lineHeight = ToU16(lineHeight_);
        } else {
            // A result of 0 makes this a glyph cell; otherwise the cell keeps its default kind.
            // Either way its size is that of the character in the run's font.
            int32_t wordId = -1;
            if (glyphs.FindGlyph(wordId, uint32_t(code), run) == 0) {
                cell->kind = kCellGlyph;
                cell->glyphId = wordId;
            }
            const SIZE extent = measurer.MeasureChar(run.Format().font, char16_t(code));
            cell->width = ToU16(extent.cx);
            cell->height = ToU16(extent.cy);
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<std::unique_ptr<WordCell>> CWordsToR::MakeCells(const WordsRun& run, const WString& text) const
{
    std::vector<int32_t> codes(text.begin(), text.end());
    return MakeCells(run, codes.data(), int32_t(codes.size()), false);
}

// Finishes SetString and SetRuns once their runs are in runs_. At least one run must be there, and
// lineHeight_ must already hold the spacing of the first text, because it is the starting width of
// the first column. Lays everything out from the top margin, puts the caret at the end and commits
// txn itself; -1 means it left before the commit.
int CWordsToR::FillEmptyBox(EditTxn& txn)
{
    const RECT before = boxRect_;
    POINT pen{kMarginLeft, kMarginTop};
    int32_t columnWidth = lineHeight_;
    bool grew = false;
    LayoutAll(pen, columnWidth, grew);
    pen_ = caret_ = pen;
    lineHeight_ = columnWidth;
    const int32_t lastRun = int32_t(runs_.size()) - 1;
    SetCurrent(lastRun, runs_[size_t(lastRun)]->CellCount() - 1);
    caretState_ = kCaretAtEnd;
    bool remade = false;
    if (FitWidthToText(remade) == -2) return -1;
    // Blanking and drawing follow the fit, because the fit can remake the bitmap they draw into.
    FillBitmapRect(0, 0, INT32_MAX, INT32_MAX, kBlankPixel);
    RenderFrom(0, 0);
    txn.Commit();
    if (host_) {
        if (grew || BoxWidth() != before.right - before.left)
            host_->ShowOverlayForBox(2, this, boxRect_, bitmap_.get(), bitmapRect_, remade);
        host_->InvalidateOverlayRect(RECT{0, 0, BoxWidth(), BoxHeight()});
        host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
    }
    ScrollToCaret();
    return 0;
}

// ---- Typed codes ---------------------------------------------------------------------------------

int CWordsToR::AppendCodes(const int32_t* codes, int32_t count, bool afterFormat, std::unique_ptr<EditTxn> txn)
{
    // A transaction handed in already holds the run begun by BeginRunWithFormat, so that run and
    // these codes are committed or taken back together.
    if (!txn) txn = std::make_unique<EditTxn>(*this);
    try {
        WordsRun* run = curRun_;
        if (!run) return -1;
        prevBoxRect_ = boxRect_;
        // A caret after the last character (a click on its right part, a key move): the new
        // text goes into the slot below it, not beside it.
        if (curCell_ && (curCell_->flags & kCellCaretAfter)) {
            bool grew = false;
            PenForInsert(grew);
            ClearCaretFlags(curCell_);
        }
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*run, codes, count, true);
        if (cells.empty()) return -1;
        // New codes go behind the last cell of the current run. With 5 cells there and 3 codes,
        // first is 5, the edit covers cells 5 to 7 and cell 7 becomes current. A freshly begun run
        // starts at 0.
        const int32_t first = run->CellCount();
        const int32_t added = int32_t(cells.size());
        InsertNewCells(*txn, run, first, cells);
        LocalEdit edit;
        edit.p0 = pen_;
        edit.w0 = lineHeight_;
        edit.fullFirstRun = edit.fullLastRun = curRunIndex_;
        edit.fullFirstCell = first;
        edit.fullLastCell = first + added - 1;
        edit.firstRun = curRunIndex_;
        edit.firstCell = first;
        edit.blankAfterPen = true;
        if (RelayoutForEdit(edit) != 0) return -1;
        pen_ = edit.pen;
        lineHeight_ = edit.columnWidth;
        // Must come before SetCurrent, while curCell_ is still the old cell; afterwards the old
        // cell would keep its flag.
        ClearCaretFlags(curCell_);
        SetCurrent(curRunIndex_, first + added - 1);
        caret_ = pen_;
        caretState_ = kCaretAtEnd;
        txn->Commit();
        FinishEdit(edit, afterFormat);
        return 0;
    } catch (const std::bad_alloc&) {
        txn->Rollback();
        return -1;
    }
}

// The flags of the caret's cell, not caretState_, say on which side the codes go: "after" wins if
// both are set, and with neither the codes are refused with -1.
int CWordsToR::InsertCodesInside(const int32_t* codes, int32_t count)
{
    SettlePending();
    RenderIfPending();   // a loaded box is drawn before its first edit
    if (!codes || count <= 0 || !curCell_) return -1;
    const bool after = (curCell_->flags & kCellCaretAfter) != 0;
    const bool before = !after && (curCell_->flags & kCellCaretBefore) != 0;
    if (!after && !before) return -1;
    EditTxn txn(*this);
    try {
        prevBoxRect_ = boxRect_;
        WordsRun* run = curRun_;
        const int32_t r = curRunIndex_, c = curCellIndex_;
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*run, codes, count, false);
        if (cells.empty()) return -1;
        // After a cell the text goes into the slot below it, whatever moved the caret there.
        bool grew = false;
        if (after) PenForInsert(grew);
        // With the caret at cell 2 and three codes, "after" puts them at 3 to 5 and makes 5
        // current. "Before" puts them at 2 to 4; the caret's cell is the same object pushed to
        // index 5, so just curCellIndex_ changes and the flag stays.
        const int32_t index = after ? c + 1 : c;
        const int32_t added = int32_t(cells.size());
        WordCell* lastNew = cells.back().get();
        InsertNewCells(txn, run, index, cells);
        if (after) {
            ClearCaretFlags(curCell_);
            lastNew->flags = kCellCaretAfter;
            SetCurrent(r, index + added - 1);
        } else {
            curCellIndex_ = c + added;
        }
        LocalEdit edit;
        edit.p0 = pen_;
        edit.w0 = lineHeight_;
        edit.fullFirstRun = edit.fullLastRun = r;
        edit.fullFirstCell = index;
        edit.fullLastCell = index + added - 1;
        // Steps from the last new cell to the one behind it, where the old text must be laid out
        // again. Without such a cell, relayRun and relayCell keep their defaults.
        int32_t nr = r, nc = index + added - 1;
        if (NextPosition(nr, nc)) {
            edit.relayRun = nr;
            edit.relayCell = nc;
        }
        edit.firstRun = r;
        edit.firstCell = index;
        if (RelayoutForEdit(edit) != 0) return -1;
        lineHeight_ = edit.columnWidth;
        // After a cell, the caret goes where the new text ended. Before a cell, it follows that
        // cell to the place the relayout gave it. If that is the top margin, the cell opens a
        // column, so the width comes from ColumnWord and not from the edit.
        if (after) {
            caret_ = edit.pen;
        } else {
            caret_ = POINT{curCell_->x, curCell_->y};
            if (curCell_->y == kMarginTop) lineHeight_ = ColumnWord(r);
        }
        pen_ = caret_;
        caretState_ = kCaretInside;
        txn.Commit();
        FinishEdit(edit, false);
        return 0;
    } catch (const std::bad_alloc&) {
        txn.Rollback();
        return -1;
    }
}

// ---- A run begun with a format -------------------------------------------------------------------------

int CWordsToR::BeginRunWithFormat(WordsFormat format)
{
    // An edit still pending is settled first, so that this transaction does not start on top of
    // it. The result is 0 even when no run was begun, so it says nothing about success.
    SettlePending();
    RenderIfPending();   // a loaded box is drawn before its first edit
    if (caretState_ < kCaretInside || caretState_ > kCaretAtEndClick) return 0;
    auto txn = std::make_unique<EditTxn>(*this);
    try {
        prevBoxRect_ = boxRect_;
        WordCell* cell = curCell_;
        const int32_t r = curRunIndex_, c = curCellIndex_;
        int32_t at;
        switch (caretState_) {
        case kCaretInside:
        case kCaretInsideClick: {
            if (!cell) return 0;
            const bool after = (cell->flags & kCellCaretAfter) != 0;
            const bool before = !after && (cell->flags & kCellCaretBefore) != 0;
            if (!after && !before) return 0;
            // A run starting at the top margin opens the column, which then takes the new format's
            // spacing. Further down, the column keeps the width it already has.
            if (before) {
                lineHeight_ = cell->y == kMarginTop ? format.spacing : ColumnWidthBefore(r, c);
            } else {
                PenAfterCell(r, c, pen_, lineHeight_);
                lineHeight_ = pen_.y == kMarginTop ? format.spacing : ColumnWidthAt(r, c, false);
            }
            // In run 3 with 5 cells, a caret before cell 0 gives at = 3 and one after cell 4 gives
            // at = 4, both without a split. A caret before cell 2 splits there: cells 0 and 1 stay
            // in run 3, the new run becomes 4 and the tail 5.
            if (before && c == 0) {
                at = r;
            } else if (after && c == curRun_->CellCount() - 1) {
                at = r + 1;
            } else {
                // The run is split in three: head, the new run, tail.
                SplitRunAt(*txn, r, before ? c : c + 1);
                at = r + 1;
            }
            break;
        }
        case kCaretAtStart:
            lineHeight_ = format.spacing;
            at = 0;
            break;
        default:   // at the end
            if (cell) {
                PenAfterCell(r, c, pen_, lineHeight_);
                lineHeight_ = pen_.y == kMarginTop ? format.spacing : ColumnWidthAt(r, c, false);
            }
            at = int32_t(runs_.size());
            break;
        }
        ClearCaretFlags(cell);
        auto run = std::make_unique<WordsRun>();
        run->rec.startX = boxRect_.left + pen_.x;
        run->rec.startY = boxRect_.top + pen_.y;
        run->rec.format = format;
        InsertNewRun(*txn, at, std::move(run));
        // No cell is current in the empty run; AppendCodes and InsertCodesAfterFormatInside both
        // put its first codes at index 0.
        SetCurrent(at, -1);
        // The run stays empty until the codes typed in its format arrive; the two are one edit.
        KeepPending(std::move(txn), kPendingBegunRun);
        return 0;
    } catch (const std::bad_alloc&) {
        txn->Rollback();
        return 0;
    }
}

// Fills the run that BeginRunWithFormat left empty in the middle of the text. txn must not be
// null: it is used without a test, and it already holds the new run and any split, so a rollback
// here undoes those as well.
int CWordsToR::InsertCodesAfterFormatInside(const int32_t* codes, int32_t count, std::unique_ptr<EditTxn> txn)
{
    try {
        prevBoxRect_ = boxRect_;
        WordsRun* run = curRun_;
        const int32_t r = curRunIndex_;
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*run, codes, count, false);
        if (cells.empty()) return -1;
        const int32_t added = int32_t(cells.size());
        cells.back()->flags = kCellCaretAfter;
        InsertNewCells(*txn, run, 0, cells);
        SetCurrent(r, added - 1);
        LocalEdit edit;
        edit.p0 = pen_;
        edit.w0 = lineHeight_;
        edit.fullFirstRun = edit.fullLastRun = r;
        edit.fullFirstCell = 0;
        edit.fullLastCell = added - 1;
        edit.relayRun = r + 1;
        edit.relayCell = 0;
        edit.firstRun = r;
        edit.firstCell = 0;
        if (RelayoutForEdit(edit) != 0) return -1;
        lineHeight_ = edit.columnWidth;
        pen_ = caret_ = edit.pen;
        caretState_ = kCaretInside;
        txn->Commit();
        FinishEdit(edit, true);
        return 0;
    } catch (const std::bad_alloc&) {
        txn->Rollback();
        return -1;
    }
}

// ---- Pasted text ---------------------------------------------------------------------------------

int CWordsToR::InsertString(const WString& text)
{
    SettlePending();
    RenderIfPending();   // a loaded box is drawn before its first edit
    if (caretState_ < kCaretInside || caretState_ > kCaretAtEndClick || !curRun_) return -1;
    // The end states count as "after" whatever the flags say, and they work without a current
    // cell: in an empty run c is -1 and the text goes in at index 0. In the other states a flag
    // must name the side.
    const bool atEnd = caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick;
    const uint16_t flags = curCell_ ? curCell_->flags : 0;
    const bool after = atEnd || (flags & kCellCaretAfter) != 0;
    const bool before = !after && (flags & kCellCaretBefore) != 0;
    if (!after && !before) return -1;
    EditTxn txn(*this);
    try {
        prevBoxRect_ = boxRect_;
        WordsRun* run = curRun_;
        const int32_t r = curRunIndex_, c = curCellIndex_;
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*run, text);
        if (cells.empty()) return -1;
        // The pen is worked out again just for a caret flagged as after its cell; otherwise the
        // text starts at pen_ as it stands.
        if (curCell_ && (flags & kCellCaretAfter)) {
            lineHeight_ = ColumnWidthAt(r, c, false);
            PenAfterCell(r, c, pen_, lineHeight_);
        }
        const int32_t index = after ? std::max(c + 1, int32_t(0)) : c;
        const int32_t added = int32_t(cells.size());
        WordCell* lastNew = cells.back().get();
        InsertNewCells(txn, run, index, cells);
        if (after) {
            ClearCaretFlags(curCell_);
            // At the end the caret state alone places the caret; an inside caret needs the flag on
            // the last new cell.
            if (!atEnd) lastNew->flags = kCellCaretAfter;
            SetCurrent(r, index + added - 1);
        } else {
            curCellIndex_ = c + added;
        }
        LocalEdit edit;
        edit.p0 = pen_;
        edit.w0 = lineHeight_;
        edit.fullFirstRun = edit.fullLastRun = r;
        edit.fullFirstCell = index;
        edit.fullLastCell = index + added - 1;
        int32_t nr = r, nc = index + added - 1;
        if (!atEnd && NextPosition(nr, nc)) {
            edit.relayRun = nr;
            edit.relayCell = nc;
        }
        edit.firstRun = r;
        edit.firstCell = index;
        if (RelayoutForEdit(edit) != 0) return -1;
        pen_ = caret_ = edit.pen;
        lineHeight_ = edit.columnWidth;
        caretState_ = atEnd ? kCaretAtEnd : kCaretInside;
        // Replaces the values just taken from the edit: a caret before a cell follows that cell,
        // not the end of the pasted text.
        if (before) {
            pen_ = caret_ = POINT{curCell_->x, curCell_->y};
            if (curCell_->y == kMarginTop) lineHeight_ = ColumnWord(r);
        }
        txn.Commit();
        FinishEdit(edit, false);
        return 0;
    } catch (const std::bad_alloc&) {
        txn.Rollback();
        return -1;
    }
}

// Needs a host, because the format comes from it, and a box without text. A lone empty run does
// not count as text and is dropped first, within the transaction.
int CWordsToR::SetString(const WString& text)
{
    SettlePending();
    if (!host_) return -1;
    EditTxn txn(*this);
    try {
        DropLoneEmptyRun(txn);
        if (!runs_.empty()) return -1;   // the box already holds text
        auto run = std::make_unique<WordsRun>();
        run->rec.startX = boxRect_.left + kMarginLeft;
        run->rec.startY = boxRect_.top + kMarginTop;
        run->rec.format = host_->CurrentFormat();
        MakeVertical(run->Format());
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*run, text);
        if (cells.empty()) return -1;
        prevBoxRect_ = RECT{boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop, boxRect_.left + kMarginLeft,
                            boxRect_.top + kMarginTop};
        lineHeight_ = run->Format().spacing;
        // With room reserved, push_back cannot throw, so no cell is lost between release() and its
        // place in the run. The same holds for runs_ below: once the insertion is recorded,
        // nothing can throw before the run is in place.
        run->cells.reserve(cells.size());
        for (auto& cell : cells) run->cells.push_back(cell.release());
        runs_.reserve(1);
        txn.RunWithCellsInserted(0);
        runs_.push_back(run.release());
        return FillEmptyBox(txn);
    } catch (const std::bad_alloc&) {
        txn.Rollback();
        return -1;
    }
}

// ---- Pasted runs -----------------------------------------------------------------------------------------

int CWordsToR::SplitRunAtCaret()
{
    // First half of pasting runs: leaves in curRunIndex_ the place where InsertRuns will put them.
    // The result is 0 in each case, also when nothing was prepared.
    SettlePending();
    RenderIfPending();   // a loaded box is drawn before its first edit
    auto txn = std::make_unique<EditTxn>(*this);
    try {
        prevBoxRect_ = boxRect_;
        WordCell* cell = curCell_;
        const int32_t r = curRunIndex_, c = curCellIndex_;
        const bool after = cell && (cell->flags & kCellCaretAfter) != 0;
        const bool before = cell && !after && (cell->flags & kCellCaretBefore) != 0;
        auto penAfter = [&] {
            PenAfterCell(r, c, pen_, lineHeight_);
            // At the top margin the width can stay 0, because InsertRuns replaces it there with
            // the spacing of the first pasted run.
            lineHeight_ = pen_.y == kMarginTop ? 0 : ColumnWidthAt(r, c, false);
        };
        switch (caretState_) {
        case kCaretAtEnd:
        case kCaretAtEndClick:
            if (after) {
                penAfter();
                ClearCaretFlags(cell);
            }
            curRunIndex_ = int32_t(runs_.size());   // paste at the end
            break;
        case kCaretInside:
        case kCaretAtStart:
        case kCaretInsideClick: {
            if (!after && !before) return 0;
            if (before && c == 0) {
                // The pasted runs go before the current run.
                ClearCaretFlags(cell);
                caretState_ = kCaretInsideClick;
                break;
            }
            if (after) penAfter();
            // In run 2 with 4 cells and the caret after cell 1, the split is at 2 and the paste
            // goes to index 3, ahead of the tail. After cell 3 there is nothing to split, and
            // index 3 is the place behind the run.
            if (after && c < curRun_->CellCount() - 1)
                SplitRunAt(*txn, r, c + 1);
            else if (before)
                SplitRunAt(*txn, r, c);
            ClearCaretFlags(cell);
            SetCurrent(r + 1, -1);
            // Until the paste arrives no run is current, so AppendCodes would refuse codes instead
            // of adding them to the tail.
            curRun_ = nullptr;
            caretState_ = kCaretInsideClick;
            break;
        }
        default:
            return 0;
        }
        // The split and the runs pasted into it are one edit.
        KeepPending(std::move(txn), kPendingSplit);
        return 0;
    } catch (const std::bad_alloc&) {
        txn->Rollback();
        return 0;
    }
}

// Second half of the paste. A split kept by SplitRunAtCaret is continued in its own transaction,
// so a rollback here takes the split back too. Without one, the runs go in at the current run
// index as an edit of their own.
int CWordsToR::InsertRuns(std::vector<WordsRun*>& runs)
{
    std::unique_ptr<EditTxn> txn = TakePending(kPendingSplit);
    if (txn)
        txn->Attach();
    else
        txn = std::make_unique<EditTxn>(*this);
    try {
        if (caretState_ < kCaretInside || caretState_ > kCaretAtEndClick) return -1;
        MakeRunsVertical(runs);
        const WordsRun* firstGiven = FirstRunWithCells(runs);
        if (!firstGiven) return -1;
        prevBoxRect_ = boxRect_;
        // Runs pasted at the top of a column begin it.
        if (pen_.y == kMarginTop) lineHeight_ = firstGiven->Format().spacing;
        const int32_t at = std::clamp(curRunIndex_, int32_t(0), int32_t(runs_.size()));
        const int32_t added = CopyRunsIn(*txn, runs, at);
        const int32_t lastRun = at + added - 1;
        LocalEdit edit;
        edit.p0 = pen_;
        edit.w0 = lineHeight_;
        edit.fullFirstRun = at;
        edit.fullFirstCell = 0;
        edit.fullLastRun = lastRun;
        // Stands for the end of the last run, whatever its length. With at = 3 and two runs added,
        // runs 3 and 4 are covered in full and the search for following text starts at run 5.
        edit.fullLastCell = INT32_MAX;
        int32_t nr = lastRun + 1, nc = 0;
        const bool atEnd = !FirstCellFrom(nr, nc);
        if (!atEnd) {
            edit.relayRun = nr;
            edit.relayCell = nc;
        }
        edit.firstRun = at;
        edit.firstCell = 0;
        if (RelayoutForEdit(edit) != 0) return -1;
        pen_ = caret_ = edit.pen;
        lineHeight_ = edit.columnWidth;
        SetCurrent(lastRun, runs_[size_t(lastRun)]->CellCount() - 1);
        if (atEnd) {
            caretState_ = kCaretAtEnd;
        } else {
            caretState_ = kCaretInside;
            // Just the caret bits are replaced, since a copied cell may carry other flags. Cells
            // freshly made from codes have theirs overwritten whole.
            SetCellFlags(curCell_, uint16_t((curCell_->flags & ~kCellCaretFlags) | kCellCaretAfter));
        }
        txn->Commit();
        FinishEdit(edit, true);
        return 0;
    } catch (const std::bad_alloc&) {
        txn->Rollback();
        return -1;
    }
}

// Like SetString, but the format comes with the runs, so no host is tested for. Finding a run with
// cells before the copy ensures that FillEmptyBox has text to put the caret behind.
int CWordsToR::SetRuns(std::vector<WordsRun*>& runs)
{
    SettlePending();
    EditTxn txn(*this);
    try {
        DropLoneEmptyRun(txn);
        if (!runs_.empty()) return -1;   // the box already holds text
        MakeRunsVertical(runs);
        const WordsRun* firstGiven = FirstRunWithCells(runs);
        if (!firstGiven) return -1;
        lineHeight_ = firstGiven->Format().spacing;
        prevBoxRect_ = RECT{boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop, boxRect_.left + kMarginLeft,
                            boxRect_.top + kMarginTop};
        CopyRunsIn(txn, runs, 0);
        return FillEmptyBox(txn);
    } catch (const std::bad_alloc&) {
        txn.Rollback();
        return -1;
    }
}
