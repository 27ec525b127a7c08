/*
 * Lays out the cells of a horizontal text box in lines, keeps the box's bitmap in step with them
 * and turns points into caret positions. An edit goes through RelayoutForEdit: the changed cells
 * are placed from the pen, the rest of the paragraph follows up to its first break, and the cells
 * after that break are only moved up or down. The pixels then follow: rows are moved, cleared and
 * rendered, or noted in stale_ until the view shows them. FinishEdit comes last and tells the
 * host. The relayout leaves its result in LayoutState, which the pixel steps read before another
 * relayout replaces it.
 */
#include "text/Words.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "common/SkinResources.h"

namespace {

// v rounded up to a multiple of step, at least one step.
int32_t RoundUp(int32_t v, int32_t step)
{
    if (v <= 0) return step;
    // The sum is taken in 64 bits, so a v close to INT32_MAX cannot overflow. With a step of 100,
    // 200 stays 200 and 201 becomes 300.
    return Saturate((int64_t(v) + step - 1) / step * step);
}

// C++ division rounds toward zero. Here a remainder with unlike signs lowers the quotient by one,
// so -7 over 10 gives -1, not 0.
int32_t FloorDiv(int32_t a, int32_t b)
{
    const int32_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}   // namespace

// One state serves all boxes, as it is a static and not a field. RelayoutFrom resets and fills it,
// and ShiftBitmapBelow and RelayoutForEdit read it afterwards, so no other box may be laid out in
// between.
CWords::IncrementalState& CWords::LayoutState()
{
    static IncrementalState state;
    return state;
}

// ---- Construction ------------------------------------------------------------------------------

CWords::CWords(WordsFormat format, BoxHost* host, int32_t pressX, int32_t pressY)
    : CWordsBase(kBoxKindHorizontal, host)
{
    const int32_t h = format.lineWord;
    // The box is set back from the press point by the margins, so that the pen's first place, the
    // corner of the text area, lies exactly on the pressed point of the sheet.
    boxRect_ = RECT{pressX - kMarginLeft, pressY - kMarginTop, pressX + 190, Saturate(int64_t(pressY) + 16 + h)};
    bitmapRect_ = RECT{boxRect_.left, boxRect_.top, boxRect_.left + kNewBitmapWidth, boxRect_.top + kHeightStep};
    bitmap_ = MakeBlankBitmap(kNewBitmapWidth, kHeightStep);
    caretState_ = kCaretNone;
    selected_ = 1;
    fixed_ = 0;
    prevBoxRect_ = boxRect_;
    lineHeight_ = h;
    pen_ = caret_ = POINT{kMarginLeft, kMarginTop};
    if (host_) {
        host_->ShowOverlayForBox(2, this, boxRect_, bitmap_.get(), bitmapRect_, true);
        host_->ScrollCaretIntoView(caret_.x, caret_.y, lineHeight_, boxRect_, 0);
    }
}

CWords::CWords(const BoxDescriptor& descriptor, BoxHost* host) : CWordsBase(kBoxKindHorizontal, host)
{
    boxRect_ = descriptor.box;
    // The rectangle takes the stored size although no bitmap exists yet. WrapEdge reads this
    // rectangle, so a box that is not fixed can be laid out with the right edge before its bitmap
    // is made.
    bitmapRect_ = RECT{boxRect_.left, boxRect_.top, Saturate(int64_t(boxRect_.left) + descriptor.bitmapWidth),
                       Saturate(int64_t(boxRect_.top) + descriptor.bitmapHeight)};
    fixed_ = (descriptor.flags & kBoxFixed) ? 1 : 0;
    caretState_ = kCaretNone;
    selected_ = 0;
    prevBoxRect_ = boxRect_;
    // The bitmap is made and the runs rendered into it when it is first wanted.
    renderPending_ = true;
}

CWords::~CWords() = default;

// ---- Positions -----------------------------------------------------------------------------------

bool CWords::InTextArea(POINT p) const
{
    return p.x >= kMarginLeft && p.x < TextRight() && p.y >= kMarginTop && p.y < TextBottom();
}

// A fixed box wraps at its own width. One that is not fixed may still widen, so its limit is the
// bitmap's width, and PlaceCell makes it fixed once the text reaches that limit.
int32_t CWords::WrapEdge() const { return fixed_ ? BoxWidth() : bitmapRect_.right - bitmapRect_.left; }

// Gives the height of a line as far as the given cell: the run's own lineWord, raised by earlier
// runs that end on the same line. Runs of 20, 30 and 24 on one line give 30 when asked at the
// third and 20 at the first. Testing the last cell of an earlier run is enough, because lines go
// down in text order and a run that ends higher up closes the search.
int32_t CWords::LineHeightAt(int32_t cellIndex, int32_t runIndex) const
{
    if (runIndex < 0 || runIndex >= int32_t(runs_.size())) return 0;
    int32_t height = LineWord(runIndex);
    const WordsRun* run = runs_[size_t(runIndex)];
    if (run->cells.empty()) return height;
    // The index is clamped because a caret before the first cell comes with -1; it then takes the
    // line of the nearest cell.
    const int32_t y = run->cells[size_t(std::clamp(cellIndex, int32_t(0), run->CellCount() - 1))]->y;
    for (int32_t r = runIndex - 1; r >= 0; --r) {
        const WordsRun* earlier = runs_[size_t(r)];
        if (earlier->cells.empty()) continue;
        if (earlier->cells.back()->y != y) break;
        height = std::max(height, earlier->Format().lineWord);
    }
    return height;
}

// Gives the line height for a caret standing before a cell. A cell at the left margin starts its
// line, so its own run decides; otherwise the line is measured up to the cell before it.
int32_t CWords::LineHeightBefore(int32_t runIndex, int32_t cellIndex) const
{
    const WordCell* cell = CellAt(runIndex, cellIndex);
    if (cell->x == kMarginLeft) return LineWord(runIndex);
    int32_t r = runIndex, c = cellIndex;
    if (!PrevPosition(r, c)) return LineWord(runIndex);
    return LineHeightAt(c, r);
}

// Turns the caret flags of a cell into a point in box coordinates. The flag for before wins;
// without either flag the caret stands after the cell if caretState_ says it is at the end, so
// that state has to be set first. In other cases the result is -1 and the point is left as it was.
int CWords::CaretPointOfCell(const WordCell* cell, POINT& point, const WordsRun* run) const
{
    if (!cell || !run) return -1;
    if (cell->flags & kCellCaretBefore) {
        point = POINT{cell->x, cell->y};
        return 0;
    }
    if (!(cell->flags & kCellCaretAfter) && caretState_ != kCaretAtEnd && caretState_ != kCaretAtEndClick) return -1;
    if (cell->IsBreak())
        point = POINT{kMarginLeft, cell->y + cell->lineHeight};
    else
        point = POINT{cell->x + cell->width + run->Format().spacing, cell->y};
    return 0;
}

void CWords::PointAfterCell(int32_t cellIndex, int32_t runIndex, POINT& point) const
{
    const WordCell* cell = CellAt(runIndex, cellIndex);
    if (cell->IsBreak())
        point = POINT{kMarginLeft, cell->y + cell->height};
    else
        point = POINT{cell->x + cell->width + Spacing(runIndex), cell->y};
}

// Finds where a cell put at this position would go and how high its line is. With nothing before
// it that is the start of the text, after an ordinary cell its right end, and after a break the
// start of the next line. cellIndex may equal the run's cell count, which means the place behind
// its last cell.
int CWords::PenAtPosition(int32_t runIndex, int32_t cellIndex, POINT& pen, int32_t& lineHeight) const
{
    if (cellIndex < 0 || runIndex < 0 || runIndex >= int32_t(runs_.size())) return -1;
    const WordsRun* run = runs_[size_t(runIndex)];
    auto ownCell = [&](const WordCell* before) {
        // Where the cell itself stands, or the start of the line after a break with no cell yet.
        if (cellIndex < run->CellCount()) {
            const WordCell* c = run->cells[size_t(cellIndex)];
            pen = POINT{c->x, c->y};
        } else {
            pen = POINT{kMarginLeft, before->y + before->lineHeight};
        }
    };
    int32_t pr = runIndex, pc = cellIndex;
    const bool hasPrevious = PrevPosition(pr, pc);
    if (!hasPrevious) {
        pen = POINT{kMarginLeft, kMarginTop};
        lineHeight = LineWord(runIndex);
        if (run->CellCount() < 2 && runIndex + 1 < int32_t(runs_.size())) lineHeight = LineWord(runIndex + 1);
        return 0;
    }
    const WordCell* previous = CellAt(pr, pc);
    if (!previous->IsBreak()) {
        PointAfterCell(pc, pr, pen);
        lineHeight = LineHeightAt(pc, pr);
        return 0;
    }
    ownCell(previous);
    // After a break the new line takes its height from this run if the position is not its first,
    // or if the run has at least two cells. Otherwise the following run decides, and without one
    // the run that holds the break.
    if (cellIndex > 0 || pr == runIndex)
        lineHeight = LineWord(runIndex);
    else if (run->CellCount() >= 2)
        lineHeight = LineWord(runIndex);
    else if (runIndex + 1 < int32_t(runs_.size()))
        lineHeight = LineWord(runIndex + 1);
    else
        lineHeight = LineWord(pr);
    return 0;
}

// ---- Layout --------------------------------------------------------------------------------------

void CWords::RaiseLineHeight(int32_t cellIndex, int32_t runIndex, int32_t height, int32_t lineY)
{
    WordCell* cell = CellAt(runIndex, cellIndex);
    Touch(cell);
    cell->lineHeight = ToU16(height);
    int32_t r = runIndex, c = cellIndex;
    while (PrevPosition(r, c)) {
        WordCell* earlier = CellAt(r, c);
        if (earlier->y != lineY) break;
        // Both sides are compared as 16-bit values, as the field stores them. Cells that already
        // agree are passed over without Touch or a write.
        if (earlier->lineHeight == ToU16(height)) continue;
        Touch(earlier);
        earlier->lineHeight = ToU16(height);
    }
}

void CWords::EqualizeLineHeight(int32_t cellIndex, int32_t runIndex, int32_t height, int32_t lineY)
{
    const uint16_t h = ToU16(height);
    int32_t r = runIndex, c = cellIndex;
    bool differs = false;
    // The two nearest earlier cells stand for the rest of the line. If both hold the height
    // already, the full walk back is skipped, which keeps the cost small on a long line. This
    // relies on the cells of a line being levelled together.
    for (int looked = 0; looked < 2 && PrevPosition(r, c); ++looked) {
        const WordCell* earlier = CellAt(r, c);
        if (earlier->y != lineY) break;
        if (earlier->lineHeight != h) differs = true;
    }
    if (!differs) return;
    r = runIndex;
    c = cellIndex;
    while (PrevPosition(r, c)) {
        WordCell* earlier = CellAt(r, c);
        if (earlier->y != lineY) break;
        if (earlier->lineHeight == h) continue;
        Touch(earlier);
        earlier->lineHeight = h;
    }
}

// A line grows to the tallest run on it and does not shrink here. If a run of 30 joins a line of
// 20, the line and its earlier cells become 30; if a run of 16 joins it, the line stays 20 and the
// earlier cells are merely levelled.
void CWords::LineHeightRule(int32_t runIndex, int32_t cellIndex, int32_t& lineHeight, int32_t lineY)
{
    const int32_t word = LineWord(runIndex);
    if (lineHeight < word) {
        lineHeight = word;
        RaiseLineHeight(cellIndex, runIndex, lineHeight, lineY);
    } else {
        EqualizeLineHeight(cellIndex, runIndex, lineHeight, lineY);
    }
}

// Places one cell at the pen and moves the pen past it. There are three outcomes: a break closes
// the line, a cell that does not fit starts a new line, and any other cell joins the present one.
// The flag first marks the start of a stretch, where the run can differ from what stands before
// it, so the line height is settled there. grew is set but not cleared, so a caller can gather it
// over many cells.
void CWords::PlaceCell(int32_t runIndex, int32_t cellIndex, bool first, int32_t& lineHeight, POINT& pen, bool& grew)
{
    const WordsFormat& format = runs_[size_t(runIndex)]->Format();
    WordCell* cell = CellAt(runIndex, cellIndex);
    Touch(cell);
    if (cell->IsBreak()) {
        // A break takes what is left of its line.
        cell->x = pen.x;
        cell->y = pen.y;
        cell->width = ToU16(BoxWidth() - pen.x - kMarginRight);
        if (first) LineHeightRule(runIndex, cellIndex, lineHeight, pen.y);
        cell->height = ToU16(lineHeight);
        cell->lineHeight = ToU16(lineHeight);
        pen.y = Saturate(int64_t(pen.y) + lineHeight);
        pen.x = kMarginLeft;
        // The pen has already gone down by the full height of the closed line. The next line
        // starts with this run's height, and a taller run that joins it raises it through
        // LineHeightRule.
        lineHeight = format.lineWord;
        return;
    }
    const int32_t step = cell->width + format.spacing;
    // A cell may end exactly on the limit. With a wrap edge of 400 and a right margin of 10, a
    // step of 20 still fits at pen.x 370 and wraps at 371.
    if (pen.x + step > WrapEdge() - kMarginRight) {
        // The line being left is levelled without this run's height, since the cell goes to the
        // next line and must not raise the old one.
        if (first) EqualizeLineHeight(cellIndex, runIndex, lineHeight, pen.y);
        if (!fixed_) {
            // The text reached the bitmap's edge: from now on the box wraps there.
            fixed_ = 1;
            boxRect_.right = bitmapRect_.right;
            grew = true;
        }
        pen.y = Saturate(int64_t(pen.y) + lineHeight);
        lineHeight = format.lineWord;
        // The wrapped cell is placed without a second width test, so a cell wider than the whole
        // line sticks out instead of wrapping without end.
        cell->x = kMarginLeft;
        cell->y = pen.y;
        cell->lineHeight = ToU16(lineHeight);
        pen.x = kMarginLeft + step;
        return;
    }
    cell->x = pen.x;
    cell->y = pen.y;
    pen.x += step;
    // The box follows the text to the right. The wrap test above has already made sure that the
    // new edge does not pass the bitmap's edge.
    if (!fixed_ && BoxWidth() < pen.x + kMarginRight) {
        boxRect_.right = boxRect_.left + pen.x + kMarginRight;
        grew = true;
    }
    if (first) LineHeightRule(runIndex, cellIndex, lineHeight, pen.y);
    cell->lineHeight = ToU16(lineHeight);
}

// Lays out a range of one run's cells, with the bounds cut to the cells that exist, so INT32_MAX
// means up to the end. Pen, line height and grew carry over from call to call, and ranges have to
// be given in text order. The result is -1 in each case and tells nothing.
int CWords::LayoutRunPart(int32_t& lineHeight, POINT& pen, int32_t runIndex, bool& grew, int32_t firstCell,
                          int32_t lastCell)
{
    if (runIndex < 0 || runIndex >= int32_t(runs_.size())) return -1;
    firstCell = std::max(firstCell, int32_t(0));
    lastCell = std::min(lastCell, runs_[size_t(runIndex)]->CellCount() - 1);
    for (int32_t c = firstCell; c <= lastCell; ++c) PlaceCell(runIndex, c, c == firstCell, lineHeight, pen, grew);
    return -1;
}

int CWords::LayoutRuns(int32_t count, int32_t& lineHeight, POINT& pen, int32_t firstRun, bool& grew)
{
    for (int32_t r = firstRun; r < firstRun + count && r < int32_t(runs_.size()); ++r)
        LayoutRunPart(lineHeight, pen, r, grew, 0, INT32_MAX);
    return 0;
}

int CWords::LayoutAll(int32_t& lineHeight, POINT& pen, bool& grew)
{
    return LayoutRuns(int32_t(runs_.size()), lineHeight, pen, 0, grew);
}

// Works in two modes. Up to the first break the cells are placed afresh; from there on they are
// only shifted by the distance the break moved the next line. Say a break stood at y 60 with
// height 20, so the next line began at 80. If it now stands at 80, the pen goes to 100 and later
// cells move down by 20. A result of 0 means the distance is zero and the caller can stop; -1
// means go on.
int CWords::RelayoutRunPart(int32_t& lineHeight, int32_t runIndex, POINT& pen, int32_t firstCell, bool& grew)
{
    IncrementalState& state = LayoutState();
    WordsRun* run = runs_[size_t(runIndex)];
    firstCell = std::max(firstCell, int32_t(0));
    for (int32_t c = firstCell; c < run->CellCount(); ++c) {
        WordCell* cell = run->cells[size_t(c)];
        if (state.shiftMode) {
            Touch(cell);
            // x and lineHeight stay as they are, because each paragraph wraps from the left margin
            // independently of the one before it.
            cell->y += state.delta;
            continue;
        }
        if (cell->IsBreak()) {
            // This has to be read before PlaceCell, which overwrites the break's y and height.
            const int32_t oldNextLineY = cell->y + cell->lineHeight;
            PlaceCell(runIndex, c, c == firstCell, lineHeight, pen, grew);
            state.shiftMode = 1;
            state.oldNextLineY = oldNextLineY;
            state.breakRun = runIndex;
            state.breakCell = c;
            // The pen now stands where the line after the break starts.
            state.delta = pen.y - oldNextLineY;
            if (state.delta == 0) return 0;
            continue;
        }
        PlaceCell(runIndex, c, c == firstCell, lineHeight, pen, grew);
    }
    return -1;
}

int CWords::RelayoutFrom(int32_t lineHeight, int32_t runIndex, int32_t penX, int32_t penY, int32_t firstCell,
                         bool& grew)
{
    // The state of the last relayout has to go first. With shiftMode left over, cells would be
    // shifted by an old distance instead of being placed.
    LayoutState() = IncrementalState{};
    POINT pen{penX, penY};
    for (int32_t r = std::max(runIndex, int32_t(0)); r < int32_t(runs_.size()); ++r) {
        if (RelayoutRunPart(lineHeight, r, pen, r == runIndex ? firstCell : 0, grew) == 0) break;
    }
    return 0;
}

// ---- Growth and the bitmap --------------------------------------------------------------------------

int32_t CWords::TextBoxHeight() const
{
    int32_t r, c;
    // Without a cell there is nothing to measure, so the box keeps its present height.
    if (!LastCell(r, c)) return BoxHeight();
    const WordCell* last = CellAt(r, c);
    int64_t height = int64_t(last->y) + last->lineHeight + kMarginBottom;
    if (last->IsBreak()) height += LineWord(r);   // room for the empty line after it
    return Saturate(height);
}

namespace {
// Below this size a bitmap is made and freed in well under a key's time.
constexpr int64_t kReleaseFromBytes = int64_t(4) << 20;
}   // namespace

void CWords::RetireBitmap(std::unique_ptr<gdip::Bitmap> bitmap)
{
    // Giving a large bitmap's memory back takes as long as touching it; the helper does it.
    if (!bitmap || int64_t(bitmap->GetWidth()) * bitmap->GetHeight() * 4 < kReleaseFromBytes) return;
    try {
        // Assigning over a future made by std::async waits for its task, so a helper still at work
        // on an earlier bitmap is finished before this returns.
        retired_ = std::async(std::launch::async, [old = std::shared_ptr<gdip::Bitmap>(std::move(bitmap))]() mutable {
            old.reset();
        });
    } catch (const std::exception&) {
        // No thread: it was freed here.
    }
}

bool CWords::GrowBitmapInPlace(int32_t rows)
{
    // A growable bitmap takes its new rows below the others without copying them.
    const int32_t width = bitmapRect_.right - bitmapRect_.left;
    if (!bitmap_ || !bitmap_->IsGrowable() || int32_t(bitmap_->GetWidth()) != width) return false;
    // Both limits are asked before the bitmap is touched, and without a host the size limit alone
    // counts. On a refusal the callers try a fresh bitmap.
    if (!BitmapSizeAllowed(width, rows) || (host_ && !host_->BitmapFits(this, width, rows, true))) return false;
    return bitmap_->GrowRows(rows) == gdip::Ok;
}

// Changes the rows of the rectangle, not necessarily those of the allocation, which may be taller.
// The allocation is reused if it is large enough, grown in place if it can be, and otherwise
// replaced by a copy. The result is 0 when the height changed, -1 when there was nothing to do,
// and -2 when no bitmap could be had, with the old bitmap and rectangle still in place.
int CWords::SetBitmapHeight(int32_t height)
{
    const int32_t width = bitmapRect_.right - bitmapRect_.left;
    const int32_t oldRows = bitmapRect_.bottom - bitmapRect_.top;
    if (bitmap_ && height == oldRows) return -1;
    // A large allocation that the box has shrunk far below is given back (a growable bitmap
    // gives back the rows themselves).
    const bool oversized = bitmap_ && !bitmap_->IsGrowable() && int32_t(bitmap_->GetHeight()) / 4 > height &&
                           int64_t(bitmap_->GetWidth()) * bitmap_->GetHeight() * 4 >= kReleaseFromBytes;
    if (bitmap_ && !oversized && int32_t(bitmap_->GetWidth()) == width &&
        (int32_t(bitmap_->GetHeight()) >= height || GrowBitmapInPlace(height))) {
        // The allocation holds it; rows the rectangle lets go of are blank when it takes them again.
        if (height < oldRows) BlankBitmapRows(height, oldRows);
        bitmapRect_.bottom = bitmapRect_.top + height;
        ClampStale(height);
        return 0;
    }
    std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(width, height);
    if (!fresh) return -2;
    if (bitmap_ && int32_t(bitmap_->GetWidth()) == width) {
        // Going from 300 to 400 rows copies 300 and leaves the last 100 blank. Rows of the old
        // allocation beyond the rectangle hold nothing and are not copied.
        const int32_t rows = std::min({int32_t(bitmap_->GetHeight()), oldRows, height});
        std::memcpy(fresh->Bits(), bitmap_->Bits(), size_t(rows) * size_t(fresh->Stride()) * 4);
    }
    RetireBitmap(std::exchange(bitmap_, std::move(fresh)));
    bitmapRect_.bottom = bitmapRect_.top + height;
    ClampStale(height);
    return 0;
}

// Unlike SetBitmapHeight this carries no pixel over. The new bitmap is blank and stale_ is
// emptied, so nothing remembers that the text is absent: the caller has to render it.
int CWords::SetBitmapWidth(int32_t width)
{
    if (bitmap_ && width == bitmapRect_.right - bitmapRect_.left) return -1;
    std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(width, bitmapRect_.bottom - bitmapRect_.top);
    if (!fresh) return -2;
    bitmap_ = std::move(fresh);
    bitmapRect_.right = bitmapRect_.left + width;
    stale_.clear();
    return 0;
}

int CWords::FitHeightToText(bool& changed)
{
    changed = false;
    const int32_t height = TextBoxHeight();
    if (height == BoxHeight()) return -1;
    // The box takes the exact height while the bitmap goes in steps. With a step of 100, a box
    // growing from 230 to 250 keeps its 300 rows. A result of -1 only says that the rows already
    // fit; on -2 the box's height has not been changed yet.
    const int result = SetBitmapHeight(RoundUp(height, kHeightStep));
    if (result == -2) return -2;
    changed = result == 0;
    boxRect_.bottom = boxRect_.top + height;
    return 0;
}

int32_t CWords::ClearLimit(int32_t boxHeight) const
{
    // Below the box the bitmap is blank, but for the highlight of a last line that reaches below
    // a box fitted by dragging its edge.
    return std::max(boxHeight, bitmapRect_.bottom - bitmapRect_.top);
}

void CWords::ClearBitmapFrom(int32_t limit, int32_t x, int32_t y, int32_t lineHeight)
{
    const int32_t lineBottom = Saturate(int64_t(y) + lineHeight);
    // The cleared area has the shape of an edit: on its own line from x to the right, below that
    // line the full width down to the limit.
    FillBitmapRect(x, y, BoxWidth(), lineBottom, kBlankPixel);
    if (lineBottom < limit) FillBitmapRect(0, lineBottom, BoxWidth(), limit, kBlankPixel);
}

// Moves the finished pixels of the lines below an edited paragraph instead of rendering them
// again, using the distance the last relayout left in LayoutState. If the next line began at row
// 80 and the distance is 20, row 80 lands on row 100. It returns -2 when no bitmap can be had,
// with box and rectangles unchanged.
int CWords::ShiftBitmapBelow(int32_t x, int32_t y, int32_t lineHeight, bool& changed)
{
    changed = false;
    const IncrementalState& state = LayoutState();
    const int32_t delta = state.delta;
    const int32_t oldBoxHeight = BoxHeight();
    const int32_t newBoxHeight = Saturate(int64_t(oldBoxHeight) + delta);
    const int32_t bitmapHeight = RoundUp(newBoxHeight, kHeightStep);
    const int32_t width = bitmapRect_.right - bitmapRect_.left;
    const int32_t oldRows = bitmapRect_.bottom - bitmapRect_.top;

    // The only step that can fail comes first, before any pixel moves.
    std::unique_ptr<gdip::Bitmap> fresh;
    if ((!bitmap_ || int32_t(bitmap_->GetWidth()) != width || int32_t(bitmap_->GetHeight()) < bitmapHeight) &&
        !GrowBitmapInPlace(bitmapHeight)) {
        fresh = MakeBlankBitmap(width, bitmapHeight);
        if (!fresh) return -2;
    }
    changed = bitmapHeight != oldRows;
    gdip::Bitmap* source = bitmap_.get();
    gdip::Bitmap* target = fresh ? fresh.get() : source;
    if (source && int32_t(source->GetWidth()) == width) {
        const size_t rowBytes = size_t(target->Stride()) * 4;
        const int32_t sourceRows = std::min(int32_t(source->GetHeight()), oldRows);
        auto* from = reinterpret_cast<uint8_t*>(source->Bits());
        auto* to = reinterpret_cast<uint8_t*>(target->Bits());
        // The rows above the paragraph do not move, so a new bitmap needs them copied before the
        // lower block is put in its place.
        if (fresh) std::memcpy(to, from, size_t(std::min(sourceRows, bitmapHeight)) * rowBytes);
        // Everything below the paragraph moves, down to the bitmap's bottom: a box fitted by
        // dragging its edge can be shorter than its last line, whose highlight reaches below it.
        const int32_t oldBottom = std::max(oldBoxHeight, oldRows);
        int32_t first = std::max(state.oldNextLineY, int32_t(0));
        int32_t last = std::min(oldBottom, sourceRows);   // exclusive
        // These bounds keep the target inside the bitmap. With a distance of -30 and 300 rows,
        // source rows from 30 up to 330 would land on rows 0 to 300; others would fall outside.
        first = std::max(first, -delta);
        last = std::min(last, bitmapHeight - delta);
        // Within one bitmap the source and target rows usually overlap, which memmove allows and
        // memcpy does not.
        if (first < last)
            std::memmove(to + size_t(first + delta) * rowBytes, from + size_t(first) * rowBytes,
                         size_t(last - first) * rowBytes);
        // What the edit uncovered becomes blank, except where the moved block now lies.
        const int32_t movedTop = first < last ? first + delta : 0, movedBottom = first < last ? last + delta : 0;
        std::unique_ptr<gdip::Bitmap> keep;
        // FillBitmapRect paints into bitmap_, so the new bitmap has to be installed before the
        // clearing. The old one is held until the end, then handed to RetireBitmap.
        if (fresh) keep = std::exchange(bitmap_, std::move(fresh));
        auto clearRows = [&](int32_t left, int32_t top, int32_t bottom) {
            FillBitmapRect(left, top, BoxWidth(), std::min(bottom, movedTop), kBlankPixel);
            FillBitmapRect(left, std::max(top, movedBottom), BoxWidth(), bottom, kBlankPixel);
        };
        const int32_t lineBottom = Saturate(int64_t(y) + lineHeight);
        clearRows(x, y, lineBottom);
        if (lineBottom < oldBottom) clearRows(0, lineBottom, oldBottom);
        // Rows the rectangle lets go of are blank when it takes them again.
        if (bitmapHeight < oldRows) BlankBitmapRows(bitmapHeight, oldRows);
        RetireBitmap(std::move(keep));
    } else if (fresh) {
        bitmap_ = std::move(fresh);
    }
    // Spans of out-of-date rows travel with the pixels they describe; left where they were, the
    // wrong rows would be rendered later.
    ShiftStale(state.oldNextLineY, delta);
    ClampStale(bitmapHeight);
    boxRect_.bottom = boxRect_.top + newBoxHeight;
    bitmapRect_.bottom = bitmapRect_.top + bitmapHeight;
    return 0;
}

// ---- Rendering bounded by what the view shows -------------------------------------------------------

CWords::RowSpan CWords::DrawnRows() const
{
    // The halved limits leave room to add or subtract a distance without overflow.
    constexpr RowSpan everything{INT32_MIN / 2, INT32_MAX / 2};
    if (!host_) return everything;
    const RECT back = host_->BackBufferRect();
    if (back.right <= back.left || back.bottom <= back.top) return everything;   // no view yet
    if (back.right <= boxRect_.left || back.left >= boxRect_.right) return RowSpan{0, 0};
    // The view's rows are turned into rows of the box. A back buffer from 500 to 1100 and a box
    // top of 300 give rows 200 to 800, which may lie partly or wholly outside the box.
    return RowSpan{Saturate(int64_t(back.top) - boxRect_.top), Saturate(int64_t(back.bottom) - boxRect_.top)};
}

void CWords::MarkStale(int32_t top, int32_t bottom) const
{
    MarkStaleSpan<&RowSpan::top, &RowSpan::bottom>(stale_, top, bottom, bitmapRect_.bottom - bitmapRect_.top);
}

void CWords::ShiftStale(int32_t from, int32_t delta)
{
    ShiftStaleSpans<&RowSpan::top, &RowSpan::bottom>(stale_, from, delta, bitmapRect_.bottom - bitmapRect_.top);
}

// Cuts the out-of-date spans to the given number of rows. Looking at the back is enough as long as
// the spans lie in ascending order without overlap, so code that adds to stale_ has to keep that
// order.
void CWords::ClampStale(int32_t rows)
{
    while (!stale_.empty() && stale_.back().top >= rows) stale_.pop_back();
    if (!stale_.empty()) stale_.back().bottom = std::min(stale_.back().bottom, rows);
}

bool CWords::FirstCellReaching(int32_t row, int32_t& runIndex, int32_t& cellIndex) const
{
    // Lines go down in text order: the first cell at or below the row, found by halving over the
    // runs and then over the cells, and from there back over the cells that still reach the row.
    const int32_t runCount = int32_t(runs_.size());
    // An empty run has no y of its own and answers with that of the next run that has cells, or
    // INT32_MAX after the last. This keeps the values ascending, which the halving needs.
    auto lastY = [&](int32_t r) {
        for (; r < runCount; ++r)
            if (!runs_[size_t(r)]->cells.empty()) return runs_[size_t(r)]->cells.back()->y;
        return INT32_MAX;
    };
    int32_t low = 0, high = runCount;   // the first run whose last cell stands at or below the row
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (lastY(middle) >= row)
            high = middle;
        else
            low = middle + 1;
    }
    int32_t r = low, c = 0;
    if (r < runCount) {
        const std::vector<WordCell*>& cells = runs_[size_t(r)]->cells;
        c = int32_t(std::lower_bound(cells.begin(), cells.end(), row,
                                     [](const WordCell* cell, int32_t y) { return cell->y < y; }) -
                    cells.begin());
    }
    bool found = FirstCellFrom(r, c);
    if (!found) {
        if (!LastCell(r, c)) return false;
        ++c;   // past the last cell: walk back from there
    }
    int32_t lineY = INT32_MIN;
    int32_t pr = r, pc = c;
    while (PrevPosition(pr, pc)) {
        const WordCell* cell = CellAt(pr, pc);
        const bool reaches = int64_t(cell->y) + std::max(cell->height, cell->lineHeight) > row;
        // A line is taken whole. Once one of its cells reaches the row, the cells before it at the
        // same y are walked over too, even if they are shorter. For row 95, a line at y 80 with
        // height 20 reaches down to 100 and is included from its first cell.
        if (!reaches && cell->y != lineY) break;
        lineY = cell->y;
        r = pr;
        c = pc;
        found = true;
    }
    runIndex = r;
    cellIndex = c;
    return found;
}

void CWords::RenderCellsInRows(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell, int32_t top,
                               int32_t bottom)
{
    if (!bitmap_ || top >= bottom) return;
    int32_t r = firstRun, c = firstCell;
    if (!FirstCellFrom(r, c)) return;
    int32_t sr, sc;
    // Painting starts at the later of two places: the first cell asked for and the first one that
    // reaches the top row. Lines wholly above the band cost nothing.
    if (FirstCellReaching(top, sr, sc) && (sr > r || (sr == r && sc > c))) {
        r = sr;
        c = sc;
    }
    gdip::Graphics graphics(bitmap_.get());
    // The first and last lines can stick out of the band. Without the clip their ink would be
    // drawn a second time over rows that were not cleared.
    graphics.SetClip(gdip::RectF(0.0f, float(top), float(bitmap_->GetWidth()), float(bottom - top)));
    for (; r <= lastRun && r < int32_t(runs_.size()); ++r, c = 0) {
        WordsRun* run = runs_[size_t(r)];
        const int32_t to = r == lastRun ? std::min(lastCell, run->CellCount() - 1) : run->CellCount() - 1;
        int32_t end = c;
        while (end <= to && run->cells[size_t(end)]->y < bottom) ++end;
        if (end > c) PaintRunCells(graphics, *run, c, end - 1, true, 0, 0, nullptr);
        // Lines go down in text order, so the first cell at or below the bottom row ends the work
        // for the later runs as well.
        if (end <= to) break;   // the rest lies below
    }
}

void CWords::RenderStaleRows(int32_t top, int32_t bottom) const
{
    if (stale_.empty() || !bitmap_) return;
    // Filling the cache of pixels changes no content.
    auto* self = const_cast<CWords*>(this);
    std::vector<RowSpan> spans;
    // The list is taken out and rebuilt from what stays out of date. A span from 100 to 400 with a
    // band from 200 to 300 is rendered in the middle and leaves 100 to 200 and 300 to 400. Pushing
    // the pieces in this sequence keeps the list ascending.
    spans.swap(stale_);
    for (const RowSpan& span : spans) {
        const int32_t a = std::max(span.top, top), b = std::min(span.bottom, bottom);
        if (a >= b) {
            stale_.push_back(span);
            continue;
        }
        if (span.top < a) stale_.push_back(RowSpan{span.top, a});
        self->FillBitmapRect(0, a, int32_t(bitmap_->GetWidth()), b, kBlankPixel);
        self->RenderCellsInRows(0, 0, INT32_MAX, INT32_MAX, a, b);
        if (b < span.bottom) stale_.push_back(RowSpan{b, span.bottom});
    }
}

void CWords::RenderStale(bool everything) const
{
    if (stale_.empty()) return;
    if (everything) {
        RenderStaleRows(INT32_MIN, INT32_MAX);
    } else {
        // Without the flag only the rows in the view are brought up to date; the rest stay in
        // stale_.
        const RowSpan drawn = DrawnRows();
        RenderStaleRows(drawn.top, drawn.bottom);
    }
}

// Blanks what the edit replaces, but only in the rows on view. The others are left to
// RenderChanged, which notes them as out of date, and RenderStaleRows blanks them before painting.
// This has to run before the new cells are rendered.
void CWords::ClearChanged(const LocalEdit& edit, int32_t limit, RowSpan drawn)
{
    const int32_t lineBottom = Saturate(int64_t(edit.p0.y) + edit.lineClear);
    ClearLineFrom(edit.firstRun, edit.firstCell, edit.p0.x, std::max(edit.p0.y, drawn.top), std::min(lineBottom, drawn.bottom));
    if (lineBottom < limit)
        FillBitmapRect(0, std::max(lineBottom, drawn.top), BoxWidth(), std::min(limit, drawn.bottom), kBlankPixel);
}

void CWords::ClearLineFrom(int32_t runIndex, int32_t cellIndex, int32_t x, int32_t top, int32_t bottom)
{
    // The old ink of the cells from x reaches a little left of it, and the ink of the cells
    // before it a little right of it.
    ClearAndRedrawInkBefore(runIndex, cellIndex, RECT{Saturate(int64_t(x) - InkReach()), top, BoxWidth(), bottom});
}

void CWords::InvalidateInkLeftOf(POINT p, int32_t lineHeight)
{
    if (host_) host_->InvalidateOverlayRect(RECT{Saturate(int64_t(p.x) - InkReach()), p.y, p.x, Saturate(int64_t(p.y) + lineHeight)});
}

void CWords::RenderChanged(const LocalEdit& edit, int32_t lastRun, int32_t lastCell, int32_t bottom, RowSpan drawn)
{
    // What the view does not show waits until it is drawn.
    const int32_t top = edit.p0.y;
    // For a change from row 100 to 900 with rows 300 to 600 on view, the spans 100 to 300 and 600
    // to 900 are noted and the middle is rendered at once.
    MarkStale(top, std::min(bottom, drawn.top));
    MarkStale(std::max(top, drawn.bottom), bottom);
    RenderCellsInRows(edit.firstRun, edit.firstCell, lastRun, lastCell, std::max(top, drawn.top),
                      std::min(bottom, drawn.bottom));
    // Rows that were out of date before and are shown now.
    RenderStaleRows(drawn.top, drawn.bottom);
}

void CWords::KeepPixelsNear(const RECT& area)
{
    // The rows within the area's height above and below it stay; the others become out of date
    // and give their memory back, to be rendered again when they are wanted.
    if (!bitmap_ || !bitmap_->IsGrowable()) return;
    const int32_t rows = bitmapRect_.bottom - bitmapRect_.top;
    const int64_t reach = int64_t(area.bottom) - area.top;
    // An area from 1000 to 1600 is 600 high, so sheet rows from 400 to 2200 stay; subtracting the
    // box's top turns them into bitmap rows.
    const int32_t keepTop = Saturate(int64_t(area.top) - reach - boxRect_.top);
    const int32_t keepBottom = Saturate(int64_t(area.bottom) + reach - boxRect_.top);
    // A selection's highlight is painted into the bitmap, which rendering rows again would lose:
    // the rows of the selected lines stay too.
    RowSpan selected{0, 0};
    if (HasSelection()) {
        int32_t r1 = curRunIndex_, c1 = curCellIndex_, r2 = selRunIndex_, c2 = selCellIndex_;
        // The caret can stand before or behind the other end of the selection, so the two ends are
        // put in text order first.
        if (CountBetween(r1, c1, r2, c2) < 0) {
            std::swap(r1, r2);
            std::swap(c1, c2);
        }
        if (FirstCellFrom(r1, c1) && r2 < int32_t(runs_.size()) && c2 >= 0 && c2 < runs_[size_t(r2)]->CellCount()) {
            const WordCell* first = CellAt(r1, c1);
            const WordCell* last = CellAt(r2, c2);
            selected = RowSpan{first->y, Saturate(int64_t(last->y) + last->lineHeight)};
        } else {
            // If the ends do not name existing cells, the selected lines cannot be told, and the
            // whole bitmap counts as selected so that no highlight is lost.
            selected = RowSpan{0, rows};
        }
    }
    auto release = [&](int32_t top, int32_t bottom) {
        top = std::max(top, int32_t(0));
        bottom = std::min(bottom, rows);
        if (top >= bottom) return;
        BlankBitmapRows(top, bottom);
        // Blanking and marking belong together: rows that were blanked but not noted would stay
        // empty when they come into view.
        MarkStale(top, bottom);
    };
    auto releaseOutsideSelection = [&](int32_t top, int32_t bottom) {
        if (selected.top >= selected.bottom) return release(top, bottom);
        release(top, std::min(bottom, selected.top));
        release(std::max(top, selected.bottom), bottom);
    };
    releaseOutsideSelection(0, keepTop);
    releaseOutsideSelection(keepBottom, rows);
}

// Puts off the first rendering of a loaded box. True means that all rows are noted as out of date
// and will be painted when shown; false means nothing was done and the caller has to render. The
// bitmap must exist before the call.
bool CWords::LeaveLoadedRowsStale()
{
    if (!bitmap_->IsGrowable()) return false;
    stale_.clear();
    MarkStale(0, bitmapRect_.bottom - bitmapRect_.top);
    return true;
}

void CWords::RenderEverything()
{
    // The open bottom also covers rows of the allocation below the rectangle, which a later growth
    // would take over as blank.
    BlankBitmapRows(0, INT32_MAX);
    stale_.clear();
    MarkStale(0, bitmapRect_.bottom - bitmapRect_.top);
    RenderStale(false);
}

// ---- The local edit update ----------------------------------------------------------------------------

int32_t CWords::LaidOutLineHeight(int32_t runIndex, int32_t cellIndex, POINT p0, int32_t fallback) const
{
    // The caret's line height can be short of the line's (a caret before the first cell of a
    // taller run, moved on by a key): the cells that stay are what the line really holds.
    int32_t height = -1;
    int32_t r = runIndex, c = cellIndex;
    while (PrevPosition(r, c)) {
        const WordCell* cell = CellAt(r, c);
        // Cells from the pen's place onward are about to be laid out again, so only those to its
        // left on the same line tell how high the line really is.
        if (cell->y != p0.y || cell->x >= p0.x) break;
        height = std::max({height, int32_t(cell->lineHeight), cell->IsBreak() ? 0 : int32_t(cell->height)});
    }
    return height < 0 ? fallback : height;
}

// Carries one edit through layout and pixels. The old line height is taken first, then the changed
// cells are placed, then the cells after them, and only then are pixels moved, cleared and
// rendered. It returns -1 when the bitmap cannot be had; by then the cells have been laid out
// anew, so the caller has to deal with that.
int CWords::RelayoutForEdit(LocalEdit& edit)
{
    // This has to come before the layout, which overwrites the heights it reads. The clearing
    // needs the old height, or the lower part of taller old ink would stay.
    edit.lineClear = LaidOutLineHeight(edit.firstRun, edit.firstCell, edit.p0, edit.h0);
    bool grew = false;
    POINT pen = edit.p0;
    int32_t lineHeight = edit.h0;
    if (edit.fullFirstRun >= 0) {
        for (int32_t r = edit.fullFirstRun; r <= edit.fullLastRun && r < int32_t(runs_.size()); ++r) {
            LayoutRunPart(lineHeight, pen, r, grew, r == edit.fullFirstRun ? edit.fullFirstCell : 0,
                          r == edit.fullLastRun ? edit.fullLastCell : INT32_MAX);
        }
    }
    // This is the pen right behind the changed cells, before the cells that follow move it on.
    edit.pen = pen;
    edit.lineHeight = lineHeight;
    // RelayoutFrom is not called when no cell follows. Without this reset the test of shiftMode
    // below would then see the result of an earlier edit.
    LayoutState() = IncrementalState{};
    int32_t relayRun = edit.relayRun, relayCell = edit.relayCell;
    if (relayRun >= 0 && FirstCellFrom(relayRun, relayCell))
        RelayoutFrom(lineHeight, relayRun, pen.x, pen.y, relayCell, grew);

    const IncrementalState& state = LayoutState();
    const int32_t oldBoxHeight = BoxHeight();
    const RowSpan drawn = DrawnRows();
    // A break was met, so the change ends with its paragraph. If the next line stayed where it
    // was, only the paragraph's rows are repainted; otherwise the rows below it are moved first.
    // Without a break the text changed down to its end, and the box height is fitted anew.
    if (state.shiftMode) {
        int32_t changedBottom = state.oldNextLineY;
        if (state.delta != 0) {
            if (ShiftBitmapBelow(edit.p0.x, edit.p0.y, edit.lineClear, edit.bitmapRemade) == -2) return -1;
            edit.repaintBottom = BoxHeight();
            changedBottom = Saturate(int64_t(state.oldNextLineY) + state.delta);
            // Above the lines that moved.
            ClearLineFrom(edit.firstRun, edit.firstCell, edit.p0.x, edit.p0.y,
                          std::min(Saturate(int64_t(edit.p0.y) + edit.lineClear), changedBottom));
        } else {
            ClearChanged(edit, state.oldNextLineY, drawn);
            edit.repaintBottom = state.oldNextLineY;
        }
        RenderChanged(edit, state.breakRun, state.breakCell, changedBottom, drawn);
    } else {
        // The height is fitted before the old pixels are cleared, so that a bitmap that cannot
        // be had leaves everything as it was; the clearing covers the old height either way.
        if (FitHeightToText(edit.bitmapRemade) == -2) return -1;
        const int32_t limit = ClearLimit(oldBoxHeight);
        // With blankAfterPen set nothing is cleared, so the caller may set it only where no ink
        // stands behind the pen.
        if (!edit.blankAfterPen) ClearChanged(edit, limit, drawn);
        RenderChanged(edit, INT32_MAX, INT32_MAX, std::max(limit, ClearLimit(BoxHeight())), drawn);
        edit.repaintBottom = BoxHeight();
    }
    return 0;
}

// Tells the host what an edit changed. prevBoxRect_ has to hold the rectangle from before the
// edit, because growth is found by comparing with it.
void CWords::FinishEdit(const LocalEdit& edit, bool recreateCaret)
{
    if (!host_) return;
    const int32_t oldWidth = prevBoxRect_.right - prevBoxRect_.left;
    const bool wider = BoxWidth() > oldWidth;
    if (wider || BoxHeight() != prevBoxRect_.bottom - prevBoxRect_.top)
        host_->ShowOverlayForBox(edit.overlayType, this, boxRect_, bitmap_.get(), bitmapRect_, edit.bitmapRemade);
    // The repainted strip begins 10 units inside the old right edge, so that what was drawn along
    // that edge is renewed together with the gained width.
    if (wider) host_->InvalidateOverlayRect(RECT{oldWidth - 10, 0, BoxWidth(), BoxHeight()});
    host_->InvalidateLineAndBelow(edit.lineClear, edit.p0.x, edit.p0.y, edit.repaintBottom);
    if (!edit.blankAfterPen) InvalidateInkLeftOf(edit.p0, edit.lineClear);
    // A new caret takes its height from the current run's font; otherwise the present caret is
    // just moved.
    if (recreateCaret && curRun_)
        host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
    else
        host_->SetOverlayCaretPos(caret_.x, caret_.y);
    ScrollCaretIntoView();
}

// ---- Caret from a point ----------------------------------------------------------------------------------

int CWords::PlaceCaretAt(int32_t x, int32_t y, bool sheetPoint)
{
    SettlePending();
    POINT p{x, y};
    // Cells are stored relative to the box's corner, so a sheet point has to be brought into the
    // same coordinates.
    if (sheetPoint) {
        p.x -= boxRect_.left;
        p.y -= boxRect_.top;
    }
    return PlaceCaret(p);
}

int CWords::PlaceCaretInEmptyBox()
{
    // A box without a cell (just made, emptied, or loaded without text): the caret goes to the
    // start of the text area, and a box without any run is given one to type into.
    if (runs_.empty()) {
        if (!host_) {
            caretState_ = kCaretNone;
            return -1;
        }
        WordsFormat format = host_->CurrentFormat();
        // The current format may come from vertical text. This box lays its cells out in
        // horizontal lines, so the direction is changed and the spacing that came with it is
        // dropped.
        if (format.direction == kDirectionVertical) {
            format.direction = kDirectionHorizontal;
            format.spacing = 0;
        }
        AddRun(format, boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop);
    }
    // The cell index -1 stands for a caret in a run before any cell.
    SetCurrent(int32_t(runs_.size()) - 1, -1);
    caret_ = pen_ = POINT{kMarginLeft, kMarginTop};
    lineHeight_ = LineWord(curRunIndex_);
    caretState_ = kCaretEmpty;
    ScrollCaretIntoView();
    return 0;
}

// Tells the halving in FindRunAtPoint which way to go: -1 if the point lies before the run in text
// order, 1 if behind it, 0 if within. The run must have cells, since its first and last are read
// without a test.
int CWords::ClassifyRun(int32_t runIndex, POINT p) const
{
    const WordsRun* run = runs_[size_t(runIndex)];
    const WordCell* first = run->cells.front();
    const WordCell* last = run->cells.back();
    if (p.y < first->y || (p.y < first->y + first->lineHeight && p.x < first->x)) return -1;
    if (p.y >= last->y + last->lineHeight) return 1;
    int32_t reach = last->x + last->width + run->Format().spacing;
    int32_t nr = runIndex, nc = run->CellCount() - 1;
    // If the run's last cell ends its line, the empty space up to the right margin belongs to the
    // run too, so a click there finds it.
    if (last->IsBreak() || (NextPosition(nr, nc) && CellAt(nr, nc)->x == kMarginLeft)) reach = TextRight();
    if (p.y >= last->y && p.x >= reach) return 1;
    return 0;
}

int CWords::FindRunAtPoint(POINT p) const
{
    int32_t low = 0, high = int32_t(runs_.size()) - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        if (runs_[size_t(middle)]->cells.empty()) {
            // Only a run just begun can be empty; search the runs one by one.
            for (int32_t r = 0; r < int32_t(runs_.size()); ++r)
                if (!runs_[size_t(r)]->cells.empty() && ClassifyRun(r, p) == 0) return r;
            return -1;
        }
        const int side = ClassifyRun(middle, p);
        if (side == 0) return middle;
        if (side < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

int CWords::AnswerCell(int32_t runIndex, int32_t cellIndex, POINT p, bool setFlags)
{
    if (!setFlags) return cellIndex;
    WordCell* cell = CellAt(runIndex, cellIndex);
    uint16_t flag = kCellCaretBefore;
    if (!cell->IsBreak()) {
        const int32_t step = cell->width + Spacing(runIndex);
        // The caret goes behind a cell once the point is past six tenths of its step. For a cell
        // at x 100 with a step of 20 the border is 112: 112 still means before, 113 after. A break
        // always gets the caret before it.
        if (p.x > cell->x + FloorDiv(6 * step, 10)) flag = kCellCaretAfter;
    }
    SetCellFlags(cell, uint16_t((cell->flags & ~kCellCaretFlags) | flag));
    return cellIndex;
}

// Handles a point on the line of the cell at middle but beside that cell. It walks outward over
// cells with the same y until one holds the point. To the left, finding none gives -1; to the
// right, the last cell of the line in this run is the answer, with the caret after it.
int CWords::SnapToLineEdge(int32_t runIndex, int32_t middle, POINT p, bool right, bool setFlags)
{
    const WordsRun* run = runs_[size_t(runIndex)];
    const int32_t lineY = run->cells[size_t(middle)]->y;
    const int32_t spacing = run->Format().spacing;
    auto holds = [&](const WordCell* c) {
        if (p.y < c->y || p.y >= c->y + c->lineHeight) return false;
        const int32_t end = c->IsBreak() ? TextRight() : c->x + c->width + spacing;
        return p.x >= c->x && p.x < end;
    };
    if (!right) {
        for (int32_t c = middle - 1; c >= 0 && run->cells[size_t(c)]->y == lineY; --c)
            if (holds(run->cells[size_t(c)])) return AnswerCell(runIndex, c, p, setFlags);
        return -1;
    }
    int32_t c = middle + 1;
    for (; c < run->CellCount() && run->cells[size_t(c)]->y == lineY; ++c)
        if (holds(run->cells[size_t(c)])) return AnswerCell(runIndex, c, p, setFlags);
    // Past the line's last cell in this run: the caret goes after it.
    WordCell* lastOnLine = run->cells[size_t(c - 1)];
    if (setFlags) SetCellFlags(lastOnLine, uint16_t((lastOnLine->flags & ~kCellCaretFlags) | kCellCaretAfter));
    return c - 1;
}

// Halves over the cells by line: a point above a cell goes left, one below its line goes right.
// When the line is found, x decides between this cell and a walk along the line. With setFlags
// false the cells are not changed, so the search can serve a mere lookup.
int CWords::FindCellInRun(int32_t runIndex, POINT p, bool setFlags)
{
    const WordsRun* run = runs_[size_t(runIndex)];
    const int32_t spacing = run->Format().spacing;
    int32_t low = 0, high = run->CellCount() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const WordCell* cell = run->cells[size_t(middle)];
        if (p.y < cell->y) {
            high = middle - 1;
            continue;
        }
        if (p.y >= cell->y + cell->lineHeight) {
            low = middle + 1;
            continue;
        }
        if (p.x < cell->x) return SnapToLineEdge(runIndex, middle, p, false, setFlags);
        const int32_t stepEnd = cell->IsBreak() ? TextRight() : cell->x + cell->width + spacing;
        if (p.x >= stepEnd) return SnapToLineEdge(runIndex, middle, p, true, setFlags);
        return AnswerCell(runIndex, middle, p, setFlags);
    }
    return -1;
}

// Sets the caret, the current cell and the line height from a point in box coordinates. Points
// outside the text area are refused, a box without cells has its own way, and points behind the
// text go to its end. The rest are found by run, then by cell, and the flag FindCellInRun leaves
// on the cell tells on which side the caret stands.
int CWords::PlaceCaret(POINT point)
{
    if (!InTextArea(point)) {
        caretState_ = kCaretNone;
        return -1;
    }
    int32_t lastRun, lastCell;
    if (!LastCell(lastRun, lastCell)) return PlaceCaretInEmptyBox();
    // The old current cell has to lose its caret flags before another cell gets them, or two cells
    // would claim the caret.
    ClearCaretFlags(curCell_);
    WordCell* last = CellAt(lastRun, lastCell);
    const int32_t lastStepEnd = last->x + last->width + Spacing(lastRun);
    const bool below = point.y >= last->y + last->lineHeight;
    const bool rightOfLast =
        !last->IsBreak() && point.y >= last->y && point.y < last->y + last->lineHeight && point.x >= lastStepEnd;
    if (below || rightOfLast) {
        ClearCaretFlags(last);
        if (last->IsBreak()) {
            // After a closing break the caret belongs on the empty line below it, which has the
            // height of the break's run.
            caret_ = POINT{kMarginLeft, last->y + last->lineHeight};
            lineHeight_ = LineWord(lastRun);
        } else {
            caret_ = POINT{lastStepEnd, last->y};
            lineHeight_ = last->lineHeight;
        }
        pen_ = caret_;
        SetCurrent(lastRun, lastCell);
        caretState_ = kCaretAtEndClick;
        ScrollCaretIntoView();
        return 0;
    }
    const int32_t r = FindRunAtPoint(point);
    const int32_t c = r < 0 ? -1 : FindCellInRun(r, point, true);
    if (c < 0) {
        caretState_ = kCaretNone;
        return -1;
    }
    SetCurrent(r, c);
    const bool before = (curCell_->flags & kCellCaretBefore) != 0;
    caretState_ = kCaretInsideClick;
    // Start and end are set apart from the inside only for the outer sides of the text: before its
    // very first cell or behind its last.
    if (before && r == 0 && c == 0) caretState_ = kCaretAtStart;
    if (!before && r == lastRun && c == lastCell) caretState_ = kCaretAtEndClick;
    CaretPointOfCell(curCell_, caret_, curRun_);
    pen_ = caret_;
    // The side decides the line: a caret before a cell takes its height from what stands ahead of
    // it, one behind a cell from the line up to that cell.
    lineHeight_ = before ? LineHeightBefore(r, c) : LineHeightAt(c, r);
    ScrollCaretIntoView();
    return 0;
}

// Makes the same search as PlaceCaret without moving the caret or changing cell flags. Points
// behind the text give the last cell. On -1 the two indexes are not written; if a run was found
// but no cell in it, caretState_ is dropped as well.
int CWords::LocateCell(POINT point, int32_t& runIndex, int32_t& cellIndex)
{
    if (!InTextArea(point)) return -1;
    int32_t lastRun, lastCell;
    if (!LastCell(lastRun, lastCell)) return -1;
    const WordCell* last = CellAt(lastRun, lastCell);
    const bool below = point.y >= last->y + last->lineHeight;
    const bool rightOfLast = !last->IsBreak() && point.y >= last->y && point.y < last->y + last->lineHeight &&
                             point.x >= last->x + last->width + Spacing(lastRun);
    if (below || rightOfLast) {
        runIndex = lastRun;
        cellIndex = lastCell;
        return 0;
    }
    const int32_t r = FindRunAtPoint(point);
    if (r < 0) return -1;
    const int32_t c = FindCellInRun(r, point, false);
    if (c < 0) {
        caretState_ = kCaretNone;
        return -1;
    }
    runIndex = r;
    cellIndex = c;
    return 0;
}

// ---- Caret moves by keys --------------------------------------------------------------------------------

void CWords::AfterCaretMove(int32_t oldRun, POINT oldCaret)
{
    CaretPointOfCell(curCell_, caret_, curRun_);
    pen_ = caret_;
    // The height is measured again only if the caret came to another line or run; a step within
    // the same line and run keeps it.
    if (caret_.y != oldCaret.y || curRunIndex_ != oldRun) lineHeight_ = LineHeightAt(curCellIndex_, curRunIndex_);
    if (host_) {
        // Another run can have another font height, which needs a new caret; within one run moving
        // it is enough.
        if (curRunIndex_ == oldRun)
            host_->SetOverlayCaretPos(caret_.x, caret_.y);
        else
            host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
    }
    ScrollCaretIntoView();
}

// ---- Hit zones and the right edge -------------------------------------------------------------------------

int CWords::HitZone(int32_t x, int32_t y)
{
    const POINT p{x, y};
    // The edge is tested first, so where its strip overlaps the move handle or the inside of the
    // box, the edge wins.
    if (RECT{boxRect_.right - 3, boxRect_.top, boxRect_.right + 3, boxRect_.bottom}.Contains(p)) return kZoneRightEdge;
    if (MoveHandleRect().Contains(p)) return kZoneMoveHandle;
    if (boxRect_.Contains(p)) return kZoneInside;
    return kZoneNone;
}

int CWords::DragEdge(int zone, int32_t x, int32_t y, BoxHost*)
{
    SettlePending();
    // The box cannot be dragged narrower than 200. The sum is made in 64 bits so that a box far to
    // the right does not overflow it.
    if (zone != kZoneRightEdge || int64_t(x) < int64_t(boxRect_.left) + 200) return -1;
    // The return without a bitmap leaves before Commit, so a step that can fail belongs ahead of
    // that call and the final rectangles behind it.
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    boxRect_.right = x;
    caretState_ = kCaretNone;
    // This and the new right edge have to be in place before LayoutAll, because WrapEdge reads
    // both.
    fixed_ = 1;
    const int32_t width = RoundUp(Saturate(int64_t(x) - boxRect_.left), kWidthStep);
    POINT pen{kMarginLeft, kMarginTop};
    int32_t lineHeight = runs_.empty() ? lineHeight_ : LineWord(0);
    bool grew = false;
    LayoutAll(lineHeight, pen, grew);
    int32_t height = BoxHeight();
    int32_t lr, lc;
    // Unlike TextBoxHeight this adds no room for an empty line after a closing break. The box can
    // therefore end above its last line, which is why ClearLimit and ShiftBitmapBelow look down to
    // the bitmap's bottom.
    if (LastCell(lr, lc)) height = Saturate(int64_t(CellAt(lr, lc)->y) + LineHeightAt(lc, lr) + kMarginBottom);
    const int32_t bitmapHeight = RoundUp(height, kHeightStep);
    if (!bitmap_ || width != int32_t(bitmap_->GetWidth()) || bitmapHeight > int32_t(bitmap_->GetHeight())) {
        std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(width, bitmapHeight);
        if (!fresh) return -1;   // the edge stays where it was
        bitmap_ = std::move(fresh);
    }
    txn.Commit();
    boxRect_.bottom = boxRect_.top + height;
    bitmapRect_.right = bitmapRect_.left + width;
    bitmapRect_.bottom = bitmapRect_.top + bitmapHeight;
    // Any line may have wrapped anew, so no old pixel can be kept. The rectangles are set before
    // this, since the rows to render are counted from them.
    RenderEverything();
    return 0;
}

// ---- Drawing onto other surfaces ---------------------------------------------------------------------------

int CWords::DrawRunToGraphics(WordsRun& run, gdip::Graphics& graphics, const RECT& area)
{
    // The visible part is given in the surface's own coordinates, starting at 0. A box at left 300
    // drawn for an area from left 200 gets an offset of 100. The cells are painted directly,
    // without the box's bitmap.
    const RECT visible{0, 0, area.right - area.left, area.bottom - area.top};
    return PaintRunCells(graphics, run, 0, run.CellCount() - 1, false, boxRect_.left - area.left,
                         boxRect_.top - area.top, &visible);
}
