// Getting text into a horizontal box: typed codes appended or inserted at the caret, a run begun
// with a pending format, pasted strings and pasted runs, and the first content of a box made for
// pasting. Every edit is recorded as it goes and taken back whole when its bitmap cannot be had.
#include <algorithm>
#include <climits>

#include "text/GlyphSource.h"
#include "text/RunHelpers.h"
#include "text/TextMeasurer.h"
#include "text/Words.h"

namespace {

// Besides negative values, codes above 0xFFFF are refused because cells are measured through a
// char16_t. Code 10, the line feed, is dropped too, so a string can yield fewer cells than it has
// characters, or none.
bool IsStorableCode(int32_t code) { return code >= 0 && code <= 0xFFFF && code != 10; }

// Pasted runs from a vertical box become horizontal (their spacing word was a column width).
void MakeHorizontal(std::vector<WordsRun*>& runs)
{
    // Only the first run's direction is tested, so a list is taken to have one direction
    // throughout. An empty list or a null first entry leaves everything as it is. The runs are
    // changed through the pointers given, so the caller sees the new format as well.
    if (runs.empty() || !runs.front() || runs.front()->Format().direction != kDirectionVertical) return;
    for (WordsRun* run : runs) {
        if (!run) continue;
        run->Format().direction = kDirectionHorizontal;
        run->Format().spacing = 0;
    }
}

// Callers take a null result to mean there is nothing to paste and stop before changing any run;
// otherwise the run found supplies the line height where the pasted text starts a line.
const WordsRun* FirstRunWithCells(const std::vector<WordsRun*>& runs)
{
    for (const WordsRun* run : runs)
        if (run && !run->cells.empty()) return run;
    return nullptr;
}

}   // namespace

// ---- Cells and runs -------------------------------------------------------------------------------

std::vector<std::unique_ptr<WordCell>> CWords::MakeCells(const WordsRun& run, const int32_t* codes, int32_t count,
                                                         bool typedBreaks) const
{
    // The cells stay owned by this vector until they are put into a run, so an allocation failure
    // halfway frees them. Refused codes leave no gap, so callers must count the result and not use
    // the count they passed in.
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
            // A typed break is as high as the caret's line; other breaks are left for layout.
            if (typedBreaks) cell->height = ToU16(lineHeight_);
        } else {
            int32_t wordId = -1;
            // A result of 0 means a glyph was found for this code and run. The cell is then marked
            // as a glyph, but its size still comes from measuring the character in the run's font.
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

std::vector<std::unique_ptr<WordCell>> CWords::MakeCells(const WordsRun& run, const WString& text) const
{
    // Widens the string to the int32_t codes the other overload takes. Pasted breaks pass false
    // there, so their height is left for layout.
    std::vector<int32_t> codes(text.begin(), text.end());
    return MakeCells(run, codes.data(), int32_t(codes.size()), false);
}

// Moves the cells from fromCell on into a new run right after the current one, with the same
// format. With 5 cells and fromCell 2, the current run keeps cells 0 and 1 and the new run gets 2,
// 3 and 4. The current run, run index and cell index are read here but not set, so callers move
// the caret themselves.
void CWords::SplitCurrentRunAt(EditTxn& txn, int32_t fromCell)
{
    WordsRun* run = curRun_;
    auto tail = std::make_unique<WordsRun>();
    tail->rec = run->rec;
    tail->rec.cellCount = 0;
    // The cell pointers stand in both runs from here until the erase at the end, which drops them
    // from the old run without deleting them. The transaction is told of the move before that
    // erase.
    tail->cells.assign(run->cells.begin() + fromCell, run->cells.end());
    WordsRun* tailRun = tail.get();
    InsertNewRun(txn, curRunIndex_ + 1, std::move(tail));
    txn.CellsSplitOff(run, tailRun);
    run->cells.erase(run->cells.begin() + fromCell, run->cells.end());
}

// ---- Typed codes ---------------------------------------------------------------------------------

int CWords::AppendCodes(const int32_t* codes, int32_t count, bool afterFormat, std::unique_ptr<EditTxn> txn)
{
    // A transaction handed in is carried on, so these cells and the changes it already records are
    // taken back together. Without one, the cells form an edit of their own.
    if (!txn) txn = std::make_unique<EditTxn>(*this);
    try {
        WordsRun* run = curRun_;
        if (!run) return -1;
        prevBoxRect_ = boxRect_;
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*run, codes, count, true);
        if (cells.empty()) return -1;
        // New cells go behind the last one. If the run holds 4 cells and 3 codes are storable,
        // first is 4, the full range is cells 4 to 6, and the caret ends on cell 6. No relay
        // position is set, since this path expects no text behind the caret.
        const int32_t first = run->CellCount();
        const int32_t added = int32_t(cells.size());
        InsertNewCells(*txn, run, first, cells);
        LocalEdit edit;
        edit.p0 = pen_;
        edit.h0 = lineHeight_;
        edit.fullFirstRun = edit.fullLastRun = curRunIndex_;
        edit.fullFirstCell = first;
        edit.fullLastCell = first + added - 1;
        edit.firstRun = curRunIndex_;
        edit.firstCell = first;
        edit.blankAfterPen = true;
        // Pen, line height and caret take their new values only after the layout has succeeded; a
        // failure returns with the transaction uncommitted.
        if (RelayoutForEdit(edit) != 0) return -1;
        pen_ = edit.pen;
        lineHeight_ = edit.lineHeight;
        // The flags must go while curCell_ is still the old cell, because SetCurrent moves on to
        // the new one. At the end of the text kCaretAtEnd gives the caret's place, so the new cell
        // needs no caret flag here.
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

// Shared by typing inside the text and by pasted strings. It inserts the cells, moves the caret
// indices and describes the edit, leaving the layout to the caller. The cells must not be empty,
// since the last one is looked at without a check.
CWords::LocalEdit CWords::PutCellsAtCaret(EditTxn& txn, std::vector<std::unique_ptr<WordCell>>& cells, bool after,
                                         bool relayFollowing)
{
    WordsRun* run = curRun_;
    const int32_t r = curRunIndex_, c = curCellIndex_;
    // After cell 3, two new cells take indices 4 and 5 and the caret moves to 5. Before cell 3,
    // they take 3 and 4, and the caret's cell is found at 5. With no current cell, index -1 gives
    // 0, the start of the run.
    const int32_t index = after ? std::max(c + 1, int32_t(0)) : c;
    const int32_t added = int32_t(cells.size());
    // Taken before the insertion, because InsertNewCells gets the vector to change and its last
    // entry may not be there afterwards.
    WordCell* lastNew = cells.back().get();
    InsertNewCells(txn, run, index, cells);
    if (after) {
        // The caret moves on with the text: after the last new cell.
        ClearCaretFlags(curCell_);
        lastNew->flags = kCellCaretAfter;
        SetCurrent(r, index + added - 1);
    } else {
        // It stays before the cell it stood before.
        curCellIndex_ = c + added;
    }
    LocalEdit edit;
    edit.p0 = pen_;
    edit.h0 = lineHeight_;
    edit.fullFirstRun = edit.fullLastRun = r;
    edit.fullFirstCell = index;
    edit.fullLastCell = index + added - 1;
    // NextPosition starts from the last new cell and moves nr and nc to the one after it. When
    // there is none, the relay fields keep their defaults.
    int32_t nr = r, nc = index + added - 1;
    if (relayFollowing && NextPosition(nr, nc)) {
        edit.relayRun = nr;
        edit.relayCell = nc;
    }
    edit.firstRun = r;
    edit.firstCell = index;
    return edit;
}

int CWords::InsertCodesInside(const int32_t* codes, int32_t count)
{
    SettlePending();
    if (!codes || count <= 0 || !curCell_) return -1;
    // The caret's side is read from the cell's flags, and "after" wins if both are set. With
    // neither flag there is no known place to insert, so nothing is changed.
    const bool after = (curCell_->flags & kCellCaretAfter) != 0;
    const bool before = !after && (curCell_->flags & kCellCaretBefore) != 0;
    if (!after && !before) return -1;
    EditTxn txn(*this);
    try {
        prevBoxRect_ = boxRect_;
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*curRun_, codes, count, false);
        if (cells.empty()) return -1;
        LocalEdit edit = PutCellsAtCaret(txn, cells, after, true);
        if (RelayoutForEdit(edit) != 0) return -1;
        lineHeight_ = edit.lineHeight;
        // The caret is taken from its cell and not from the edit's pen: when it stands before a
        // cell, the new text pushes that cell on, perhaps to another line.
        CaretPointOfCell(curCell_, caret_, curRun_);
        pen_ = caret_;
        // When the caret's cell now starts a line, the line height comes from that cell's run and
        // not from the layout's result.
        if (before && curCell_->x == kMarginLeft) lineHeight_ = LineWord(curRunIndex_);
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

int CWords::BeginRunWithFormat(WordsFormat format)
{
    SettlePending();
    // This range test relies on the order of the caret states: each state handled below must lie
    // between kCaretInside and kCaretAtEndClick.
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
            // At the left margin the new run will lead the line, so its own format gives the
            // height. Elsewhere the height comes from the text already on the line.
            if (before && cell->x == kMarginLeft)
                lineHeight_ = format.lineWord;
            else if (before)
                lineHeight_ = LineHeightBefore(r, c);
            else
                lineHeight_ = LineHeightAt(c, r);
            // At either edge of a run no split is needed. Otherwise, with the caret after cell 3
            // of a 6-cell run 2, the split is at 4: run 2 keeps cells 0 to 3, the rest becomes run
            // 3, and the new run then goes in at 3 and pushes that rest to 4.
            if (before && c == 0) {
                at = r;
            } else if (after && c == curRun_->CellCount() - 1) {
                at = r + 1;
            } else {
                SplitCurrentRunAt(*txn, before ? c : c + 1);
                at = r + 1;
            }
            break;
        }
        case kCaretAtStart:
            lineHeight_ = format.lineWord;
            at = 0;
            break;
        default:   // at the end
            // With no cell, or a break as the last one, the caret stands on a line without text,
            // so the new format alone decides its height.
            lineHeight_ = cell && !cell->IsBreak() ? LineHeightAt(c, r) : format.lineWord;
            at = int32_t(runs_.size());
            break;
        }
        ClearCaretFlags(cell);
        auto run = std::make_unique<WordsRun>();
        // The caret is relative to the box, while a run's start includes the box's own position.
        run->rec.startX = boxRect_.left + caret_.x;
        run->rec.startY = boxRect_.top + caret_.y;
        run->rec.format = format;
        InsertNewRun(*txn, at, std::move(run));
        // Cell index -1 means the run has no current cell yet.
        SetCurrent(at, -1);
        // The run stays empty until the codes typed in its format arrive; the two are one edit.
        KeepPending(std::move(txn), kPendingBegunRun);
        return 0;
    } catch (const std::bad_alloc&) {
        txn->Rollback();
        return 0;
    }
}

// Fills the empty run that BeginRunWithFormat made current, which is why the cells go in at index
// 0. Unlike AppendCodes it makes no transaction of its own, so it must be given one.
int CWords::InsertCodesAfterFormatInside(const int32_t* codes, int32_t count, std::unique_ptr<EditTxn> txn)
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
        edit.h0 = lineHeight_;
        edit.fullFirstRun = edit.fullLastRun = r;
        edit.fullFirstCell = 0;
        edit.fullLastCell = added - 1;
        // Following text begins with the next run; where a run was split to make room, that is its
        // second half.
        edit.relayRun = r + 1;
        edit.relayCell = 0;
        edit.firstRun = r;
        edit.firstCell = 0;
        if (RelayoutForEdit(edit) != 0) return -1;
        lineHeight_ = edit.lineHeight;
        CaretPointOfCell(curCell_, caret_, curRun_);
        pen_ = caret_;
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

int CWords::InsertString(const WString& text)
{
    SettlePending();
    if (caretState_ < kCaretInside || caretState_ > kCaretAtEndClick || !curRun_) return -1;
    // At the end of the text the state alone decides: cells go after the current one whatever its
    // flags say, and nothing behind them needs laying out again.
    const bool atEnd = caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick;
    const uint16_t flags = curCell_ ? curCell_->flags : 0;
    const bool after = atEnd || (flags & kCellCaretAfter) != 0;
    const bool before = !after && (flags & kCellCaretBefore) != 0;
    if (!after && !before) return -1;
    EditTxn txn(*this);
    try {
        prevBoxRect_ = boxRect_;
        const int32_t r = curRunIndex_;
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*curRun_, text);
        if (cells.empty()) return -1;
        LocalEdit edit = PutCellsAtCaret(txn, cells, after, !atEnd);
        if (RelayoutForEdit(edit) != 0) return -1;
        pen_ = caret_ = edit.pen;
        lineHeight_ = edit.lineHeight;
        caretState_ = atEnd ? kCaretAtEnd : kCaretInside;
        // A caret standing before a cell that has landed at the left margin belongs at the start
        // of that line, so the cell's own position replaces the edit's pen.
        if (before && curCell_->x == kMarginLeft) {
            lineHeight_ = LineWord(r);
            pen_ = caret_ = POINT{curCell_->x, curCell_->y};
        }
        txn.Commit();
        FinishEdit(edit, true);
        return 0;
    } catch (const std::bad_alloc&) {
        txn.Rollback();
        return -1;
    }
}

int CWords::SetString(const WString& text)
{
    SettlePending();
    if (!host_) return -1;
    EditTxn txn(*this);
    try {
        // A box holding just an empty run counts as empty. The removal goes through the
        // transaction, like the other changes to the runs.
        DropLoneEmptyRun(txn);
        if (!runs_.empty()) return -1;   // the box already holds text
        auto run = std::make_unique<WordsRun>();
        run->rec.startX = boxRect_.left + kMarginLeft;
        run->rec.startY = boxRect_.top + kMarginTop;
        run->rec.format = host_->CurrentFormat();
        lineHeight_ = run->Format().lineWord;
        std::vector<std::unique_ptr<WordCell>> cells = MakeCells(*run, text);
        if (cells.empty()) return -1;
        const RECT before = boxRect_;
        // The previous rectangle is set to zero width and height at the text's starting corner, as
        // no text was there before.
        prevBoxRect_ = RECT{boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop, boxRect_.left + kMarginLeft,
                            boxRect_.top + kMarginTop};
        // Space is reserved first because release() gives up ownership before push_back runs; if
        // push_back had to allocate and failed, the cell would be lost. The same holds for runs_
        // below, where it also keeps the insertion from failing once it is recorded.
        run->cells.reserve(cells.size());
        for (auto& cell : cells) run->cells.push_back(cell.release());
        runs_.reserve(1);
        txn.RunWithCellsInserted(0);
        runs_.push_back(run.release());
        SetCurrent(0, runs_[0]->CellCount() - 1);
        caretState_ = kCaretAtEnd;
        POINT pen{kMarginLeft, kMarginTop};
        int32_t lineHeight = lineHeight_;
        bool grew = false;
        // INT32_MAX as the last cell stands for the whole run, whatever its length.
        LayoutRunPart(lineHeight, pen, 0, grew, 0, INT32_MAX);
        pen_ = caret_ = pen;
        lineHeight_ = lineHeight;
        bool remade = false;
        // Only -2 stops the edit here; other results go on to drawing. The host is told after the
        // commit, so it is not shown text that is then taken back.
        if (FitHeightToText(remade) == -2) return -1;
        RenderEverything();
        txn.Commit();
        // The overlay is shown anew if the height changed either way or the width grew. A box that
        // only became narrower is just invalidated.
        if (BoxHeight() != before.bottom - before.top || BoxWidth() > before.right - before.left)
            host_->ShowOverlayForBox(2, this, boxRect_, bitmap_.get(), bitmapRect_, remade);
        host_->InvalidateOverlayRect(RECT{0, 0, BoxWidth(), BoxHeight()});
        host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
        return 0;
    } catch (const std::bad_alloc&) {
        txn.Rollback();
        return -1;
    }
}

// ---- Pasted runs -----------------------------------------------------------------------------------------

int CWords::SplitRunAtCaret()
{
    SettlePending();
    auto txn = std::make_unique<EditTxn>(*this);
    try {
        prevBoxRect_ = boxRect_;
        switch (caretState_) {
        case kCaretAtEnd:
        case kCaretAtEndClick:
            // One past the last run, so this index is not valid for reading a run until something
            // has been inserted there.
            curRunIndex_ = int32_t(runs_.size());   // paste at the end
            break;
        case kCaretInside:
        case kCaretAtStart:
        case kCaretInsideClick: {
            WordCell* cell = curCell_;
            if (!cell) return 0;
            const int32_t c = curCellIndex_;
            const bool after = (cell->flags & kCellCaretAfter) != 0;
            const bool before = !after && (cell->flags & kCellCaretBefore) != 0;
            if (!after && !before) return 0;
            if (before && c == 0) {
                // The pasted runs go before the current run.
                ClearCaretFlags(cell);
                caretState_ = kCaretInsideClick;
                break;
            }
            // A caret after the last cell needs no split. In the other cases, with the caret
            // before cell 2 of run 1, that run keeps cells 0 and 1, the rest becomes run 2, and
            // the pasted runs go in at 2, ahead of it.
            if (after && c < curRun_->CellCount() - 1)
                SplitCurrentRunAt(*txn, c + 1);
            else if (before)
                SplitCurrentRunAt(*txn, c);
            ClearCaretFlags(cell);
            SetCurrent(curRunIndex_ + 1, -1);
            // The position is now only a place between runs, so no run is current until InsertRuns
            // sets one.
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

int CWords::InsertRuns(std::vector<WordsRun*>& runs)
{
    // The pending split is taken over and not settled, so that undoing a failed paste also joins
    // the split run again. Without one, the paste is an edit of its own.
    std::unique_ptr<EditTxn> txn = TakePending(kPendingSplit);
    if (txn)
        txn->Attach();
    else
        txn = std::make_unique<EditTxn>(*this);
    try {
        if (caretState_ < kCaretInside || caretState_ > kCaretAtEndClick) return -1;
        const WordsRun* firstGiven = FirstRunWithCells(runs);
        if (!firstGiven) return -1;
        prevBoxRect_ = boxRect_;
        MakeHorizontal(runs);
        // At the end of the text with the pen at the left margin, the pasted text starts the line,
        // so its first run with cells sets the height.
        if (caretState_ == kCaretAtEnd && pen_.x == kMarginLeft) lineHeight_ = firstGiven->Format().lineWord;
        // The clamp allows runs_.size(), which appends, and turns a negative index into 0.
        const int32_t at = std::clamp(curRunIndex_, int32_t(0), int32_t(runs_.size()));
        const int32_t added = CopyRunsIn(*txn, runs, at);
        // Uses the number of runs really added, not the length of the list given. With at 2 and 3
        // added, the new runs are 2 to 4 and following text is looked for from run 5.
        const int32_t lastRun = at + added - 1;
        LocalEdit edit;
        edit.p0 = pen_;
        edit.h0 = lineHeight_;
        edit.fullFirstRun = at;
        edit.fullFirstCell = 0;
        edit.fullLastRun = lastRun;
        edit.fullLastCell = INT32_MAX;
        int32_t nr = lastRun + 1, nc = 0;
        // FirstCellFrom updates nr and nc to the first cell found from there on; false means no
        // text follows. The same answer later decides whether the caret is at the end or inside.
        const bool atEnd = !FirstCellFrom(nr, nc);
        if (!atEnd) {
            edit.relayRun = nr;
            edit.relayCell = nc;
        }
        edit.firstRun = at;
        edit.firstCell = 0;
        if (RelayoutForEdit(edit) != 0) return -1;
        pen_ = caret_ = edit.pen;
        lineHeight_ = edit.lineHeight;
        SetCurrent(lastRun, runs_[size_t(lastRun)]->CellCount() - 1);
        if (atEnd) {
            caretState_ = kCaretAtEnd;
        } else {
            caretState_ = kCaretInside;
            // Replaces just the caret bits and keeps the cell's other flags.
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

int CWords::SetRuns(std::vector<WordsRun*>& runs)
{
    SettlePending();
    EditTxn txn(*this);
    try {
        DropLoneEmptyRun(txn);
        if (!runs_.empty()) return -1;   // the box already holds text
        const WordsRun* firstGiven = FirstRunWithCells(runs);
        if (!firstGiven) return -1;
        MakeHorizontal(runs);
        const RECT before = boxRect_;
        // Pen, line height and state are set for an empty box before the runs are copied in. The
        // layout then works on local copies, which are stored back when it is done.
        pen_ = POINT{kMarginLeft, kMarginTop};
        lineHeight_ = firstGiven->Format().lineWord;
        prevBoxRect_ = RECT{boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop, boxRect_.left + kMarginLeft,
                            boxRect_.top + kMarginTop};
        caretState_ = kCaretAtEnd;
        CopyRunsIn(txn, runs, 0);
        POINT pen = pen_;
        int32_t lineHeight = lineHeight_;
        bool grew = false;
        LayoutAll(lineHeight, pen, grew);
        pen_ = caret_ = pen;
        lineHeight_ = lineHeight;
        const int32_t lastRun = int32_t(runs_.size()) - 1;
        SetCurrent(lastRun, runs_[size_t(lastRun)]->CellCount() - 1);
        bool remade = false;
        if (FitHeightToText(remade) == -2) return -1;
        RenderEverything();
        txn.Commit();
        // A host is optional here, since the format comes with the runs; SetString needs one to
        // ask for the current format.
        if (host_) {
            if (BoxHeight() != before.bottom - before.top || BoxWidth() > before.right - before.left)
                host_->ShowOverlayForBox(2, this, boxRect_, bitmap_.get(), bitmapRect_, remade);
            host_->InvalidateOverlayRect(RECT{0, 0, BoxWidth(), BoxHeight()});
            host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        txn.Rollback();
        return -1;
    }
}
