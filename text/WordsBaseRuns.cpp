// Walking and changing a box's run list: what both box kinds do the same way.
#include <algorithm>
#include <climits>
#include <memory>

#include "text/GlyphSource.h"
#include "text/RunHelpers.h"
#include "text/TextMeasurer.h"
#include "text/WordsBase.h"

// Walks a box's run list cell by cell and makes the edits that insert, split and remove runs and
// cells. A position is a run index and a cell index; runs without cells can stand in the list, so
// the walking methods step over them. The editing methods tell the EditTxn of each change, which
// is what lets a caller take an edit back. Edits shift indexes and can leave curRun_ and curCell_
// pointing at removed objects, so SetCurrent has to follow them.
bool CWordsBase::LastCell(int32_t& runIndex, int32_t& cellIndex) const
{
    for (int32_t r = int32_t(runs_.size()) - 1; r >= 0; --r) {
        if (runs_[size_t(r)]->cells.empty()) continue;
        runIndex = r;
        cellIndex = runs_[size_t(r)]->CellCount() - 1;
        return true;
    }
    return false;
}

// A cell index past the run's end is pulled back first: in a run of 3 cells, index 10 becomes 2.
// On false, cellIndex may have become -1, so the position is usable only after true.
bool CWordsBase::PrevPosition(int32_t& runIndex, int32_t& cellIndex) const
{
    if (cellIndex > 0 && runIndex >= 0 && runIndex < int32_t(runs_.size())) {
        cellIndex = std::min(cellIndex, runs_[size_t(runIndex)]->CellCount()) - 1;
        if (cellIndex >= 0) return true;
    }
    // The clamp lets a run index at or past the end of the list start from the last run.
    for (int32_t r = std::min(runIndex, int32_t(runs_.size())) - 1; r >= 0; --r) {
        if (runs_[size_t(r)]->cells.empty()) continue;
        runIndex = r;
        cellIndex = runs_[size_t(r)]->CellCount() - 1;
        return true;
    }
    return false;
}

// Run index -1 gives the first cell of the text, as the search starts at run 0. On false both
// indexes are unchanged.
bool CWordsBase::NextPosition(int32_t& runIndex, int32_t& cellIndex) const
{
    if (runIndex >= 0 && runIndex < int32_t(runs_.size()) && cellIndex + 1 < runs_[size_t(runIndex)]->CellCount()) {
        ++cellIndex;
        return true;
    }
    for (int32_t r = runIndex + 1; r < int32_t(runs_.size()); ++r) {
        if (runs_[size_t(r)]->cells.empty()) continue;
        runIndex = r;
        cellIndex = 0;
        return true;
    }
    return false;
}

bool CWordsBase::FirstCellFrom(int32_t& runIndex, int32_t& cellIndex) const
{
    if (runIndex < 0) return false;
    if (runIndex < int32_t(runs_.size()) && cellIndex >= 0 && cellIndex < runs_[size_t(runIndex)]->CellCount())
        return true;
    // No run has a cell this far on, so NextPosition goes to the next run that has cells. One less
    // than INT32_MAX, because NextPosition adds 1 and must not overflow.
    cellIndex = runs_.empty() ? 0 : INT32_MAX - 1;
    return NextPosition(runIndex, cellIndex);
}

// Out-of-range indexes are stored as given and the matching pointer becomes null, so
// SetCurrent(-1, -1) means no caret cell.
void CWordsBase::SetCurrent(int32_t runIndex, int32_t cellIndex)
{
    curRunIndex_ = runIndex;
    curRun_ = runIndex >= 0 && runIndex < int32_t(runs_.size()) ? runs_[size_t(runIndex)] : nullptr;
    curCellIndex_ = cellIndex;
    curCell_ = curRun_ && cellIndex >= 0 && cellIndex < curRun_->CellCount() ? curRun_->cells[size_t(cellIndex)] : nullptr;
}

void CWordsBase::InsertNewCells(EditTxn& txn, WordsRun* run, int32_t index, std::vector<std::unique_ptr<WordCell>>& cells)
{
    // Room is made before the change is recorded, so a failed allocation here leaves neither a
    // record nor a half-done insertion.
    ReserveAhead(run->cells, run->cells.size() + cells.size());
    txn.CellsInserted(run, index, int32_t(cells.size()));
    run->cells.insert(run->cells.begin() + index, cells.size(), nullptr);
    for (size_t i = 0; i < cells.size(); ++i) run->cells[size_t(index) + i] = cells[i].release();
    cells.clear();
}

void CWordsBase::InsertNewRun(EditTxn& txn, int32_t index, std::unique_ptr<WordsRun> run)
{
    ReserveAhead(runs_, runs_.size() + 1);
    txn.RunInserted(index);
    runs_.insert(runs_.begin() + index, run.release());
}

// With 5 cells and fromCell 3, the run keeps cells 0 to 2 and a new run at runIndex + 1 takes 3
// and 4. Only pointers move, and both runs list the tail cells until the final erase.
void CWordsBase::SplitRunAt(EditTxn& txn, int32_t runIndex, int32_t fromCell)
{
    WordsRun* run = runs_[size_t(runIndex)];
    auto tail = std::make_unique<WordsRun>();
    tail->rec = run->rec;
    tail->rec.cellCount = 0;
    tail->cells.assign(run->cells.begin() + fromCell, run->cells.end());
    WordsRun* tailRun = tail.get();
    InsertNewRun(txn, runIndex + 1, std::move(tail));
    txn.CellsSplitOff(run, tailRun);
    run->cells.erase(run->cells.begin() + fromCell, run->cells.end());
}

// Acts only when no run in the list holds a cell, and then removes them all, from the back so that
// each recorded index is valid.
bool CWordsBase::DropLoneEmptyRun(EditTxn& txn)
{
    for (const WordsRun* run : runs_)
        if (!run->cells.empty()) return false;
    if (runs_.empty()) return false;
    while (!runs_.empty()) {
        const int32_t last = int32_t(runs_.size()) - 1;
        txn.RunRemoved(last, runs_.back());
        runs_.pop_back();
    }
    SetCurrent(-1, -1);
    return true;
}

// Null and empty sources are skipped and not counted: with at = 4 and the second of three sources
// empty, the copies land at 4 and 5 and the result is 2. The sources stay the caller's.
int CWordsBase::CopyRunsIn(EditTxn& txn, std::vector<WordsRun*>& runs, int32_t at)
{
    int32_t inserted = 0;
    for (const WordsRun* source : runs) {
        if (!source || source->cells.empty()) continue;
        // The copy takes the record and the cells exactly as they are: no measuring, no lookup.
        auto copy = std::make_unique<WordsRun>();
        copy->rec = source->rec;
        std::vector<std::unique_ptr<WordCell>> cells;
        cells.reserve(source->cells.size());
        for (const WordCell* cell : source->cells) cells.push_back(std::make_unique<WordCell>(*cell));
        copy->cells.reserve(cells.size());
        for (auto& cell : cells) copy->cells.push_back(cell.release());
        ReserveAhead(runs_, runs_.size() + 1);
        txn.RunWithCellsInserted(at + inserted);
        runs_.insert(runs_.begin() + at + inserted, copy.release());
        ++inserted;
    }
    return inserted;
}

void CWordsBase::RemoveRun(EditTxn& txn, int32_t index)
{
    // Recorded first: a record that cannot be made leaves the list as it was.
    txn.RunRemoved(index, runs_[size_t(index)]);
    runs_.erase(runs_.begin() + index);
}

// The range is inclusive and clamped, so INT32_MAX as last means to the run's end. True means the
// run itself went, and later runs moved down by one.
bool CWordsBase::RemoveCells(EditTxn& txn, int32_t runIndex, int32_t first, int32_t last)
{
    WordsRun* run = runs_[size_t(runIndex)];
    first = std::max(first, int32_t(0));
    last = std::min(last, run->CellCount() - 1);
    // Tested before the empty-range check, so that a run without cells (first 0, last -1) is
    // removed too.
    if (first == 0 && last == run->CellCount() - 1) {
        RemoveRun(txn, runIndex);
        return true;
    }
    if (first > last) return false;
    txn.CellsRemoving(run, first, last - first + 1);
    run->cells.erase(run->cells.begin() + first, run->cells.begin() + last + 1);
    return false;
}

int32_t CWordsBase::ReplaceWithReformattedRun(EditTxn& txn, const WordsFormat& format, int32_t r1, int32_t c1,
                                              int32_t r2, int32_t c2, bool caretFirst)
{
    auto fresh = std::make_unique<WordsRun>();
    // Until the run joins the list it owns its cells here.
    struct RunGuard {
        std::unique_ptr<WordsRun>& run;
        ~RunGuard()
        {
            // Null once the run has been released into the list.
            if (!run) return;
            WordsRun* r = run.release();
            DeleteRunCells(r, 0, r->CellCount() - 1);
        }
    } guard{fresh};
    // Cell positions are relative to the box and the record's start is not. The sum is made in 64
    // bits so it cannot overflow before Saturate.
    fresh->rec.startX = Saturate(int64_t(boxRect_.left) + CellAt(r1, c1)->x);
    fresh->rec.startY = Saturate(int64_t(boxRect_.top) + CellAt(r1, c1)->y);
    fresh->rec.format = format;
    size_t total = 0;
    for (int32_t r = r1; r <= r2; ++r)
        total += size_t((r == r2 ? c2 : runs_[size_t(r)]->CellCount() - 1) - (r == r1 ? c1 : 0) + 1);
    fresh->cells.reserve(total);
    TextMeasurer& measurer = CurrentTextMeasurer();
    GlyphSource& glyphs = CurrentGlyphSource();
    for (int32_t r = r1; r <= r2; ++r) {
        const WordsRun* run = runs_[size_t(r)];
        const int32_t from = r == r1 ? c1 : 0, to = r == r2 ? c2 : run->CellCount() - 1;
        for (int32_t c = from; c <= to; ++c) {
            auto cell = std::make_unique<WordCell>(*run->cells[size_t(c)]);
            // Breaks keep the size and kind they were copied with.
            if (!cell->IsBreak()) {
                const SIZE extent = measurer.MeasureChar(format.font, char16_t(cell->code));
                cell->width = ToU16(extent.cx);
                cell->height = ToU16(extent.cy);
                int32_t wordId = -1;
                // The lookup is given the new run, so its format must already be set.
                if (glyphs.FindGlyph(wordId, uint32_t(cell->code), *fresh) == 0) {
                    cell->kind = kCellGlyph;
                    cell->glyphId = wordId;
                } else {
                    cell->kind = kCellFont;
                    cell->glyphId = -1;
                }
            }
            fresh->cells.push_back(cell.release());   // room was reserved
        }
    }

    if (r1 == r2) {
        // The cells after the range are split off first. For cells 3 to 6 of 10, the tail 7 to 9
        // becomes run r1 + 1, and the removal then leaves 0 to 2 in r1.
        if (c2 < runs_[size_t(r1)]->CellCount() - 1) SplitRunAt(txn, r1, c2 + 1);
        RemoveCells(txn, r1, c1, c2);
    } else {
        // Working from the last run back keeps the earlier indexes valid.
        RemoveCells(txn, r2, 0, c2);
        for (int32_t r = r2 - 1; r > r1; --r) RemoveRun(txn, r);
        RemoveCells(txn, r1, c1, INT32_MAX);
    }
    // With c1 above 0 the head of run r1 survives and the new run follows it; otherwise r1 is gone
    // and its index is free.
    const int32_t n = c1 > 0 ? r1 + 1 : r1;
    ReserveAhead(runs_, runs_.size() + 1);
    txn.RunWithCellsInserted(n);
    runs_.insert(runs_.begin() + n, fresh.release());

    // The caret and the other end stand on the new run's ends; the count is unchanged.
    const int32_t last = runs_[size_t(n)]->CellCount() - 1;
    SetCurrent(n, caretFirst ? 0 : last);
    selRunIndex_ = n;
    selCellIndex_ = caretFirst ? last : 0;
    return n;
}
