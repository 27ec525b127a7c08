#include "text/WordsToR.h"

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
    return Saturate((int64_t(v) + step - 1) / step * step);
}

int32_t FloorDiv(int32_t a, int32_t b)
{
    const int32_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}   // namespace

CWordsToR::IncrementalState& CWordsToR::LayoutState()
{
    static IncrementalState state;
    return state;
}

void CWordsToR::MakeVertical(WordsFormat& format)
{
    if (format.direction == kDirectionVertical) return;
    format.direction = kDirectionVertical;
    // In double precision and truncated, as stored formats expect; the height is kept in a sane
    // range first, so that the conversion is defined.
    const int32_t h = std::clamp(format.font.lfHeight < 0 ? -format.font.lfHeight : format.font.lfHeight,
                                 int32_t(0), int32_t(100000));
    format.spacing = int32_t(1.2 * double(h));
}

// ---- Construction ------------------------------------------------------------------------------

CWordsToR::CWordsToR(WordsFormat format, BoxHost* host, int32_t pressX, int32_t pressY)
    : CWordsBase(kBoxKindVertical, host)
{
    const int32_t c = format.spacing;
    boxRect_ = RECT{pressX - kMarginLeft, pressY - kMarginTop, Saturate(int64_t(pressX) + kMarginRight + c),
                    pressY + kNewBoxHeight - kMarginTop};
    bitmapRect_ = RECT{boxRect_.left, boxRect_.top, boxRect_.left + kWidthStep, boxRect_.top + kNewBitmapHeight};
    bitmap_ = MakeBlankBitmap(kWidthStep, kNewBitmapHeight);
    caretState_ = kCaretNone;
    selected_ = 1;
    fixed_ = 0;
    prevBoxRect_ = boxRect_;
    lineHeight_ = c;
    pen_ = caret_ = POINT{kMarginLeft, kMarginTop};
    if (host_) {
        host_->ShowOverlayForBox(2, this, boxRect_, bitmap_.get(), bitmapRect_, true);
        host_->ScrollCaretIntoView(caret_.x, caret_.y, format.lineWord, boxRect_, 1);
    }
}

CWordsToR::CWordsToR(const BoxDescriptor& descriptor, BoxHost* host) : CWordsBase(kBoxKindVertical, host)
{
    boxRect_ = descriptor.box;
    // A stored bitmap smaller than its box could not hold what the box shows: it is taken at
    // least as large as the box. One too large to be had leaves the box without a bitmap.
    const int32_t width = std::max(descriptor.bitmapWidth, BoxWidth());
    const int32_t height = std::max(descriptor.bitmapHeight, BoxHeight());
    bitmapRect_ = RECT{boxRect_.left, boxRect_.top, Saturate(int64_t(boxRect_.left) + width),
                       Saturate(int64_t(boxRect_.top) + height)};
    fixed_ = (descriptor.flags & kBoxFixed) ? 1 : 0;
    caretState_ = kCaretNone;
    selected_ = 0;
    prevBoxRect_ = boxRect_;
    // The bitmap is made and the runs rendered into it when it is first wanted.
    renderPending_ = true;
}

CWordsToR::~CWordsToR() = default;

// ---- Positions -----------------------------------------------------------------------------------

bool CWordsToR::InTextArea(POINT p) const
{
    return p.x >= kMarginLeft && p.x < TextRight() && p.y >= kMarginTop && p.y < TextBottom();
}

int32_t CWordsToR::ColumnLimit() const
{
    return (fixed_ ? BoxHeight() : bitmapRect_.bottom - bitmapRect_.top) - kMarginBottom;
}

void CWordsToR::ScrollToCaret()
{
    if (host_) host_->ScrollCaretIntoView(caret_.x, caret_.y, curRun_ ? curRun_->Format().lineWord : lineHeight_,
                                          boxRect_, 1);
}

int32_t CWordsToR::ColumnWidthAt(int32_t runIndex, int32_t cellIndex, bool breakFlag) const
{
    if (runIndex < 0 || runIndex >= int32_t(runs_.size())) return 0;
    const WordsRun* run = runs_[size_t(runIndex)];
    if (run->cells.empty()) return ColumnWord(runIndex);
    cellIndex = std::clamp(cellIndex, int32_t(0), run->CellCount() - 1);
    const WordCell* cell = run->cells[size_t(cellIndex)];
    if (!breakFlag && cell->IsBreak()) {
        // The column after the break starts with the run that follows it.
        if (cellIndex == run->CellCount() - 1 && runIndex + 1 < int32_t(runs_.size())) return ColumnWord(runIndex + 1);
        return ColumnWord(runIndex);
    }
    int32_t width = ColumnWord(runIndex);
    for (int32_t r = runIndex - 1; r >= 0; --r) {
        const WordsRun* earlier = runs_[size_t(r)];
        if (earlier->cells.empty()) continue;
        if (earlier->cells.back()->x != cell->x) break;
        width = std::max(width, earlier->Format().spacing);
    }
    return width;
}

int32_t CWordsToR::ColumnWidthBefore(int32_t runIndex, int32_t cellIndex) const
{
    if (cellIndex < 0) return ColumnWidthAt(0, 0, false);
    // A caret before a cell at the top of a column stands in that column, which begins with the
    // cell's own run.
    if (CellAt(runIndex, cellIndex)->y == kMarginTop) return ColumnWord(runIndex);
    int32_t r = runIndex, c = cellIndex;
    if (!PrevPosition(r, c)) return ColumnWidthAt(0, 0, false);
    return ColumnWidthAt(r, c, false);
}

int32_t CWordsToR::ColumnWidthAtCell(int32_t runIndex, int32_t cellIndex) const
{
    const WordsRun* run = runs_[size_t(runIndex)];
    const WordCell* cell = run->cells[size_t(cellIndex)];
    if (cell->y == kMarginTop) {
        if (cellIndex == run->CellCount() - 1) {
            int32_t nr = runIndex, nc = cellIndex;
            return NextPosition(nr, nc) ? ColumnWord(nr) : ColumnWord(runIndex);
        }
        return ColumnWord(runIndex);
    }
    int32_t r = runIndex, c = cellIndex;
    if (!PrevPosition(r, c)) return ColumnWord(runIndex);
    return ColumnWidthAt(r, c, false);
}

void CWordsToR::PointAfterCell(int32_t runIndex, int32_t cellIndex, POINT& point) const
{
    const WordCell* cell = CellAt(runIndex, cellIndex);
    if (cell->IsBreak())
        point = POINT{cell->x + cell->lineHeight, kMarginTop};
    else
        point = POINT{cell->x + cell->width, cell->y};
}

int CWordsToR::CaretPointAfterCell(int32_t runIndex, int32_t cellIndex, POINT& point) const
{
    const WordCell* cell = CellAt(runIndex, cellIndex);
    if (!(cell->flags & kCellCaretAfter) && caretState_ != kCaretAtEnd && caretState_ != kCaretAtEndClick) return -1;
    PointAfterCell(runIndex, cellIndex, point);
    return 0;
}

void CWordsToR::PenAfterCell(int32_t runIndex, int32_t cellIndex, POINT& pen, int32_t& columnWidth) const
{
    const WordCell* cell = CellAt(runIndex, cellIndex);
    if (cell->IsBreak()) {
        pen = POINT{cell->x + cell->lineHeight, kMarginTop};
        columnWidth = ColumnWidthAt(runIndex, cellIndex, false);
        return;
    }
    // A cell whose slot below could not hold another of its run closed its column when it was
    // laid out: what follows it begins the next column.
    const int64_t below = int64_t(cell->y) + Advance(runIndex);
    if (below + Advance(runIndex) > ColumnLimit()) {
        pen = POINT{Saturate(int64_t(cell->x) + cell->lineHeight), kMarginTop};
        columnWidth = ColumnWord(runIndex);
    } else {
        pen = POINT{cell->x, Saturate(below)};
    }
}

void CWordsToR::PenBefore(int32_t cellIndex, int32_t runIndex, POINT& pen) const
{
    int32_t r = runIndex, c = cellIndex;
    if (!PrevPosition(r, c)) {
        pen = POINT{kMarginLeft, kMarginTop};
        return;
    }
    int32_t unused = 0;
    PenAfterCell(r, c, pen, unused);
}

int CWordsToR::PenAtPosition(int32_t runIndex, int32_t cellIndex, POINT& pen, int32_t& columnWidth) const
{
    if (cellIndex < 0 || runIndex < 0 || runIndex >= int32_t(runs_.size())) return -1;
    const WordsRun* run = runs_[size_t(runIndex)];
    int32_t pr = runIndex, pc = cellIndex;
    if (!PrevPosition(pr, pc)) {
        pen = POINT{kMarginLeft, kMarginTop};
        columnWidth = ColumnWord(runIndex);
        if (run->CellCount() < 2 && runIndex + 1 < int32_t(runs_.size())) columnWidth = ColumnWord(runIndex + 1);
        return 0;
    }
    if (cellIndex >= run->CellCount()) return -1;
    const WordCell* cell = run->cells[size_t(cellIndex)];
    pen = POINT{cell->x, cell->y};
    columnWidth = ColumnWidthAtCell(runIndex, cellIndex);
    return 0;
}

int CWordsToR::PenForInsert(bool& grew)
{
    if (!curCell_ || !(curCell_->flags & kCellCaretAfter) || (curCell_->flags & kCellCaretBefore)) return 0;
    const int32_t r = curRunIndex_;
    if (curCell_->IsBreak()) {
        pen_ = POINT{curCell_->x + curCell_->lineHeight, kMarginTop};
        lineHeight_ = ColumnWord(r);
        return 0;
    }
    // The slot below the cell, in its column with the width that column has so far (the current
    // column width may already be the next column's, when typing closed this one).
    lineHeight_ = ColumnWidthAt(r, curCellIndex_, false);
    PenAfterCell(r, curCellIndex_, pen_, lineHeight_);
    const int64_t nextBottom = int64_t(curCell_->y) + 2 * int64_t(Advance(r));
    if (!fixed_ && TextBottom() < nextBottom) grew = true;
    return 0;
}

// ---- Layout --------------------------------------------------------------------------------------

void CWordsToR::RaiseColumnWidth(int32_t runIndex, int32_t cellIndex, int32_t width)
{
    WordCell* cell = CellAt(runIndex, cellIndex);
    const int32_t x = cell->x;
    const uint16_t w = ToU16(width);
    Touch(cell);
    cell->lineHeight = w;
    int32_t r = runIndex, c = cellIndex;
    while (PrevPosition(r, c)) {
        WordCell* earlier = CellAt(r, c);
        if (earlier->x != x) break;
        if (earlier->lineHeight == w) continue;
        Touch(earlier);
        earlier->lineHeight = w;
    }
}

void CWordsToR::EqualizeColumnWidth(int32_t cellIndex, int32_t runIndex, int32_t width)
{
    EqualizeColumn(cellIndex, runIndex, width, CellAt(runIndex, cellIndex)->x);
}

void CWordsToR::EqualizeColumn(int32_t cellIndex, int32_t runIndex, int32_t width, int32_t x)
{
    const uint16_t w = ToU16(width);
    int32_t r = runIndex, c = cellIndex;
    bool differs = false;
    for (int looked = 0; looked < 2 && PrevPosition(r, c); ++looked) {
        const WordCell* earlier = CellAt(r, c);
        if (earlier->x != x) break;
        if (earlier->lineHeight != w) differs = true;
    }
    if (!differs) return;
    r = runIndex;
    c = cellIndex;
    while (PrevPosition(r, c)) {
        WordCell* earlier = CellAt(r, c);
        if (earlier->x != x) break;
        if (earlier->lineHeight == w) continue;
        Touch(earlier);
        earlier->lineHeight = w;
    }
}

void CWordsToR::ColumnWidthRule(int32_t runIndex, int32_t cellIndex, int32_t& columnWidth)
{
    const int32_t word = ColumnWord(runIndex);
    if (columnWidth < word) {
        columnWidth = word;
        RaiseColumnWidth(runIndex, cellIndex, columnWidth);
    } else {
        EqualizeColumnWidth(cellIndex, runIndex, columnWidth);
    }
}

void CWordsToR::CloseColumn(int32_t& columnWidth, POINT& pen, int32_t runIndex, bool& grew)
{
    if (!fixed_) {
        // The text reached the bitmap's bottom: from now on the columns wrap there.
        fixed_ = 1;
        boxRect_.bottom = bitmapRect_.bottom;
        grew = true;
    }
    pen.x = Saturate(int64_t(pen.x) + columnWidth);
    columnWidth = ColumnWord(runIndex);
}

void CWordsToR::PlaceCell(int32_t runIndex, int32_t cellIndex, bool first, int32_t& columnWidth, POINT& pen,
                          bool& grew)
{
    const int32_t advance = Advance(runIndex);
    WordCell* cell = CellAt(runIndex, cellIndex);
    Touch(cell);
    if (cell->IsBreak()) {
        cell->x = pen.x;
        cell->y = pen.y;
        if (first) ColumnWidthRule(runIndex, cellIndex, columnWidth);
        cell->width = ToU16(columnWidth);
        cell->lineHeight = ToU16(columnWidth);
        pen.x = Saturate(int64_t(pen.x) + columnWidth);
        pen.y = kMarginTop;
        columnWidth = ColumnWord(runIndex);
        return;
    }
    const int32_t limit = ColumnLimit();
    if (int64_t(pen.y) + advance > limit) {
        // The cell starts the next column.
        // (The cell has no place yet: the column being left is the pen's.)
        if (first) EqualizeColumn(cellIndex, runIndex, columnWidth, pen.x);
        CloseColumn(columnWidth, pen, runIndex, grew);
        cell->x = pen.x;
        cell->y = kMarginTop;
        cell->lineHeight = ToU16(columnWidth);
        pen.y = Saturate(int64_t(kMarginTop) + advance);
        return;
    }
    cell->x = pen.x;
    cell->y = pen.y;
    if (first) ColumnWidthRule(runIndex, cellIndex, columnWidth);
    cell->lineHeight = ToU16(columnWidth);
    pen.y = Saturate(int64_t(pen.y) + advance);
    const int64_t nextBottom = int64_t(pen.y) + advance;
    if (!fixed_ && TextBottom() < nextBottom) {
        // Room for one more slot below the last character.
        boxRect_.bottom = Saturate(int64_t(boxRect_.top) + nextBottom + kMarginBottom);
        grew = true;
    }
    if (nextBottom > limit) {
        // The next slot would not fit: the column closes at once.
        CloseColumn(columnWidth, pen, runIndex, grew);
        pen.y = kMarginTop;
    }
}

int CWordsToR::LayoutRunPart(int32_t firstCell, POINT& pen, int32_t& columnWidth, int32_t runIndex, bool& grew,
                             int32_t lastCell)
{
    if (runIndex < 0 || runIndex >= int32_t(runs_.size())) return -1;
    firstCell = std::max(firstCell, int32_t(0));
    lastCell = std::min(lastCell, runs_[size_t(runIndex)]->CellCount() - 1);
    if (firstCell > lastCell) return -1;
    for (int32_t c = firstCell; c <= lastCell; ++c) PlaceCell(runIndex, c, c == firstCell, columnWidth, pen, grew);
    return 0;
}

int CWordsToR::LayoutRuns(int32_t firstRun, POINT& pen, int32_t count, int32_t& columnWidth, bool& grew)
{
    for (int32_t r = std::max(firstRun, int32_t(0)); r < firstRun + count && r < int32_t(runs_.size()); ++r)
        LayoutRunPart(0, pen, columnWidth, r, grew, INT32_MAX);
    return 0;
}

int CWordsToR::LayoutAll(POINT& pen, int32_t& columnWidth, bool& grew)
{
    return LayoutRuns(0, pen, int32_t(runs_.size()), columnWidth, grew);
}

int CWordsToR::RelayoutRunPart(int32_t& columnWidth, int32_t runIndex, POINT& pen, int32_t firstCell, bool& grew)
{
    IncrementalState& state = LayoutState();
    WordsRun* run = runs_[size_t(runIndex)];
    firstCell = std::max(firstCell, int32_t(0));
    for (int32_t c = firstCell; c < run->CellCount(); ++c) {
        WordCell* cell = run->cells[size_t(c)];
        if (state.shiftMode) {
            Touch(cell);
            cell->x += state.delta;
            continue;
        }
        if (trackMoves_ && !cell->IsBreak()) moves_.push_back(CellMove{cell, runIndex, cell->x, cell->y, cell->lineHeight});
        if (cell->IsBreak()) {
            const int32_t oldNext = cell->x + cell->lineHeight;
            breakOldY_ = cell->y;
            PlaceCell(runIndex, c, c == firstCell, columnWidth, pen, grew);
            state.shiftMode = 1;
            state.oldNextColumnX = oldNext;
            state.breakRun = runIndex;
            state.breakCell = c;
            // The pen now stands where the column after the break starts.
            state.delta = pen.x - oldNext;
            if (state.delta == 0) return 0;
            continue;
        }
        PlaceCell(runIndex, c, c == firstCell, columnWidth, pen, grew);
    }
    return -1;
}

int CWordsToR::RelayoutFrom(int32_t columnWidth, int32_t runIndex, int32_t penX, int32_t penY, int32_t firstCell,
                            bool& grew)
{
    LayoutState() = IncrementalState{};
    POINT pen{penX, penY};
    for (int32_t r = std::max(runIndex, int32_t(0)); r < int32_t(runs_.size()); ++r) {
        if (RelayoutRunPart(columnWidth, r, pen, r == runIndex ? firstCell : 0, grew) == 0) break;
    }
    return 0;
}

// ---- Growth and the bitmap ------------------------------------------------------------------------

int32_t CWordsToR::TextBoxWidth() const
{
    int32_t r, c;
    if (!LastCell(r, c)) return BoxWidth();
    const WordCell* last = CellAt(r, c);
    int64_t width = int64_t(last->x) + last->lineHeight + kMarginRight;
    if (last->IsBreak()) width += ColumnWord(r);   // room for the empty column after it
    return Saturate(width);
}

int CWordsToR::SetBitmapWidth(int32_t width)
{
    const int32_t rounded = RoundUp(width, kWidthStep);
    const int32_t height = bitmapRect_.bottom - bitmapRect_.top;
    if (bitmap_ && rounded == bitmapRect_.right - bitmapRect_.left) return -1;
    if (bitmap_ && bitmap_->IsGrowable() && int32_t(bitmap_->GetHeight()) == height && BitmapSizeAllowed(rounded, height) &&
        (!host_ || host_->BitmapFits(this, rounded, height, true)) && bitmap_->SetColumns(rounded) == gdip::Ok) {
        // Its rows have room: the bitmap takes the width where it is, every pixel kept.
        bitmapRect_.right = bitmapRect_.left + rounded;
        return 0;
    }
    // Rows with room for as much again, so that a box that keeps growing rarely copies.
    std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(rounded, height, Saturate(int64_t(rounded) * 2));
    if (!fresh) return -2;
    if (bitmap_ && int32_t(bitmap_->GetHeight()) == height) {
        // The columns already rendered are kept. Right of the box the bitmap is blank. Without a
        // highlight painted in, only the columns the view shows are copied and the others are
        // left out of date, to be rendered when they are wanted: a long box would otherwise
        // copy all of its pixels at every step of growth.
        const int32_t columns = std::min({int32_t(bitmap_->GetWidth()), rounded, BoxWidth()});
        int32_t left = 0, right = columns;
        if (!HasSelection()) {
            const ColumnSpan drawn = DrawnColumns();
            left = std::clamp(drawn.left, int32_t(0), columns);
            right = std::clamp(drawn.right, left, columns);
            MarkStale(0, left);
            MarkStale(right, columns);
        }
        const size_t from = size_t(bitmap_->Stride()), to = size_t(fresh->Stride());
        const uint32_t* source = bitmap_->Bits();
        uint32_t* target = fresh->Bits();
        if (left < right) {
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(target + size_t(y) * to + size_t(left), source + size_t(y) * from + size_t(left),
                            size_t(right - left) * 4);
        }
    }
    bitmap_ = std::move(fresh);
    bitmapRect_.right = bitmapRect_.left + rounded;
    return 0;
}

int CWordsToR::SetBitmapHeight(int32_t height)
{
    if (bitmap_ && height == bitmapRect_.bottom - bitmapRect_.top) return -1;
    std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(bitmapRect_.right - bitmapRect_.left, height);
    if (!fresh) return -2;
    bitmap_ = std::move(fresh);   // the content is rendered again by the caller
    bitmapRect_.bottom = bitmapRect_.top + height;
    return 0;
}

int CWordsToR::FitWidthToText(bool& changed) { return FitWidthTo(TextBoxWidth(), changed); }

int CWordsToR::FitWidthTo(int32_t width, bool& changed)
{
    changed = false;
    if (width == BoxWidth()) return -1;
    const int result = SetBitmapWidth(width);
    if (result == -2) return -2;
    changed = result == 0;
    boxRect_.right = Saturate(int64_t(boxRect_.left) + width);
    return 0;
}

void CWordsToR::ClearBitmapFrom(int32_t limit, int32_t x, int32_t y, int32_t columnWidth)
{
    const int32_t columnRight = Saturate(int64_t(x) + columnWidth);
    FillBitmapRect(x - kInkLeft, y, columnRight - kInkLeft, BoxHeight(), kBlankPixel);
    if (columnRight < limit) FillBitmapRect(columnRight - kInkLeft, 0, limit - kInkLeft, BoxHeight(), kBlankPixel);
}

void CWordsToR::AddSeam(std::vector<RECT>& seams, int32_t x, int32_t top) const
{
    const int32_t reach = InkReach(), edge = x - kInkLeft;
    RECT seam{Saturate(int64_t(edge) - reach), top, Saturate(int64_t(edge) + reach), BoxHeight()};
    auto it = std::partition_point(seams.begin(), seams.end(), [&](const RECT& s) { return s.right < seam.left; });
    // Seams of columns narrower than the reach meet: one seam then.
    while (it != seams.end() && it->left <= seam.right) {
        seam = RECT{std::min(seam.left, it->left), std::min(seam.top, it->top), std::max(seam.right, it->right), seam.bottom};
        it = seams.erase(it);
    }
    seams.insert(it, seam);
}

std::vector<RECT> CWordsToR::ClearedEdges(int32_t x, int32_t y, int32_t columnWidth, int32_t untouchedX) const
{
    // Inside what was cleared every cell was rendered again in order; only at its edges do
    // cleared and kept pixels meet: left of the column from the point down, right of the column
    // above the point, and left of the first column left as it was.
    std::vector<RECT> seams;
    AddSeam(seams, x, y);
    AddSeam(seams, Saturate(int64_t(x) + columnWidth), 0);
    if (untouchedX != INT32_MAX) AddSeam(seams, untouchedX, 0);
    return seams;
}

std::vector<RECT> CWordsToR::SeamsBetweenSlots(std::vector<SlotPixels> slots, int32_t w) const
{
    std::sort(slots.begin(), slots.end(),
              [](const SlotPixels& a, const SlotPixels& b) { return a.x != b.x ? a.x < b.x : a.top < b.top; });
    auto together = [](const SlotPixels& a, const SlotPixels& b) {
        if (a.how != b.how || a.how == SlotPixels::kDrawnAgain) return false;
        return a.how == SlotPixels::kBlank || (a.dx == b.dx && a.dy == b.dy);
    };
    const SlotPixels kept{0, 0, 0, SlotPixels::kMoved};
    std::vector<RECT> pieces;   // edge x, rows
    auto differ = [&](int32_t edge, int32_t top, int32_t bottom) {
        if (top < bottom) pieces.push_back(RECT{edge, top, 0, bottom});
    };
    for (const SlotPixels& s : slots) {
        // A slot left as it was meets a changed one only where that one sees it.
        if (together(s, kept)) continue;
        for (const int32_t nx : {s.x - w, s.x + w}) {
            const int32_t edge = std::max(s.x, nx);
            auto n = std::partition_point(slots.begin(), slots.end(), [&](const SlotPixels& o) {
                return o.x != nx ? o.x < nx : o.bottom <= s.top;
            });
            int32_t y = s.top;
            for (; n != slots.end() && n->x == nx && n->top < s.bottom && y < s.bottom; ++n) {
                differ(edge, y, std::min(n->top, s.bottom));   // rows beside left as they were
                const int32_t from = std::max(y, n->top), to = std::min(n->bottom, s.bottom);
                if (!together(s, *n)) differ(edge, from, to);
                y = std::max(y, to);
            }
            differ(edge, y, s.bottom);
        }
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const RECT& a, const RECT& b) { return a.left != b.left ? a.left < b.left : a.top < b.top; });
    const int32_t reach = InkReach();
    std::vector<RECT> seams;
    for (const RECT& p : pieces) {
        const int32_t centre = p.left - kInkLeft;
        if (!seams.empty() && seams.back().left == centre - reach && seams.back().bottom >= p.top) {
            seams.back().bottom = std::max(seams.back().bottom, p.bottom);
            continue;
        }
        seams.push_back(RECT{centre - reach, p.top, centre + reach, p.bottom});
    }
    return seams;
}

void CWordsToR::InvalidateSeamLeftOf(POINT p)
{
    if (host_) host_->InvalidateOverlayRect(RECT{Saturate(int64_t(p.x) - kInkLeft - InkReach()), p.y, p.x, BoxHeight()});
}

void CWordsToR::RedrawSeams(std::vector<RECT> seams)
{
    // Seams apart from each other are drawn each with the cells around it, so that the walk back
    // for their ink passes none of the columns between them.
    std::sort(seams.begin(), seams.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    for (size_t from = 0, to = 0; from < seams.size(); from = to) {
        int32_t right = seams[from].right;
        for (to = from + 1; to < seams.size() && seams[to].left < right; ++to) right = std::max(right, seams[to].right);
        RedrawSeamsTogether(std::vector<RECT>(seams.begin() + std::ptrdiff_t(from), seams.begin() + std::ptrdiff_t(to)));
    }
}

void CWordsToR::RedrawSeamsTogether(std::vector<RECT> seams)
{
    if (seams.empty()) return;
    // From the first cell whose ink lies wholly right of every seam, back.
    const int32_t reach = InkReach();
    int32_t right = INT32_MIN;
    for (const RECT& seam : seams) right = std::max(right, seam.right);
    // Columns go right in text order: the first cell of a column past the seams, by halving.
    int32_t low = 0, high = int32_t(runs_.size());
    auto firstX = [&](int32_t run) {
        for (; run < int32_t(runs_.size()); ++run)
            if (!runs_[size_t(run)]->cells.empty()) return runs_[size_t(run)]->cells.front()->x;
        return INT32_MAX;
    };
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (int64_t(firstX(middle)) - reach >= right)
            high = middle;
        else
            low = middle + 1;
    }
    // Run low begins past the seams (or is the end); the run before may reach into them.
    int32_t r = std::max(low - 1, int32_t(0)), first = 0;
    if (r < int32_t(runs_.size())) {
        const std::vector<WordCell*>& cells = runs_[size_t(r)]->cells;
        first = int32_t(std::partition_point(cells.begin(), cells.end(),
                                             [&](const WordCell* cell) { return int64_t(cell->x) - reach < right; }) -
                        cells.begin());
        if (first >= int32_t(cells.size())) {
            r = low;
            first = 0;
        }
    }
    ClearAndRedrawInkBefore(r, first, std::move(seams));
}

int CWordsToR::ShiftBitmapRight(int32_t x, int32_t y, int32_t columnWidth, bool& changed)
{
    changed = false;
    const IncrementalState& state = LayoutState();
    const int32_t delta = state.delta;
    const int32_t oldBoxWidth = BoxWidth();
    const int32_t newBoxWidth = Saturate(int64_t(oldBoxWidth) + delta);
    const int32_t bitmapWidth = RoundUp(newBoxWidth, kWidthStep);
    const int32_t height = bitmapRect_.bottom - bitmapRect_.top;

    // The only step that can fail comes first, before any pixel moves.
    std::unique_ptr<gdip::Bitmap> fresh;
    if (!bitmap_ || bitmapWidth != bitmapRect_.right - bitmapRect_.left) {
        fresh = MakeBlankBitmap(bitmapWidth, height);
        if (!fresh) return -2;
        changed = true;
    }
    gdip::Bitmap* source = bitmap_.get();
    gdip::Bitmap* target = fresh ? fresh.get() : source;
    if (source && int32_t(source->GetHeight()) == height) {
        const int32_t sourceWidth = int32_t(source->GetWidth()), targetWidth = int32_t(target->GetWidth());
        const size_t fromStride = size_t(source->Stride()), toStride = size_t(target->Stride());
        auto* from = source->Bits();
        auto* to = target->Bits();
        const int32_t rows = std::min(BoxHeight(), height);
        if (fresh) {
            const int32_t keep = std::min(sourceWidth, targetWidth);
            for (int32_t row = 0; row < height; ++row)
                std::memcpy(to + size_t(row) * toStride, from + size_t(row) * fromStride, size_t(keep) * 4);
        }
        // The columns right of the edited one move by delta as a block.
        int32_t first = std::max(state.oldNextColumnX - kInkLeft, int32_t(0));
        int32_t last = std::min(oldBoxWidth, sourceWidth);   // exclusive
        first = std::max(first, -delta);
        last = std::min(last, targetWidth - delta);
        if (first < last) {
            for (int32_t row = 0; row < rows; ++row)
                std::memmove(to + size_t(row) * toStride + size_t(first + delta),
                             from + size_t(row) * fromStride + size_t(first), size_t(last - first) * 4);
        }
        const int32_t movedLeft = first < last ? first + delta : 0, movedRight = first < last ? last + delta : 0;
        if (fresh) bitmap_ = std::move(fresh);
        // What the edit uncovered becomes blank, except where the moved block now lies.
        auto clearColumns = [&](int32_t left, int32_t right, int32_t top) {
            FillBitmapRect(left, top, std::min(right, movedLeft), BoxHeight(), kBlankPixel);
            FillBitmapRect(std::max(left, movedRight), top, right, BoxHeight(), kBlankPixel);
        };
        const int32_t columnRight = Saturate(int64_t(x) + columnWidth);
        clearColumns(x - kInkLeft, columnRight - kInkLeft, y);
        const int32_t limit = std::max(oldBoxWidth, newBoxWidth);
        if (columnRight < limit) clearColumns(columnRight - kInkLeft, limit, 0);
    } else if (fresh) {
        bitmap_ = std::move(fresh);
    }
    boxRect_.right = boxRect_.left + newBoxWidth;
    bitmapRect_.right = bitmapRect_.left + bitmapWidth;
    return 0;
}

// ---- The edit update ----------------------------------------------------------------------------------

int CWordsToR::RelayoutForEdit(LocalEdit& edit)
{
    bool grew = false;
    POINT pen = edit.p0;
    int32_t columnWidth = edit.w0;
    if (edit.fullFirstRun >= 0) {
        for (int32_t r = edit.fullFirstRun; r <= edit.fullLastRun && r < int32_t(runs_.size()); ++r)
            LayoutRunPart(r == edit.fullFirstRun ? edit.fullFirstCell : 0, pen, columnWidth, r, grew,
                          r == edit.fullLastRun ? edit.fullLastCell : INT32_MAX);
    }
    edit.pen = pen;
    edit.columnWidth = columnWidth;
    LayoutState() = IncrementalState{};
    int32_t relayRun = edit.relayRun, relayCell = edit.relayCell;
    moves_.clear();
    if (relayRun >= 0 && FirstCellFrom(relayRun, relayCell)) {
        trackMoves_ = true;
        RelayoutFrom(columnWidth, relayRun, pen.x, pen.y, relayCell, grew);
        trackMoves_ = false;
    }

    const IncrementalState& state = LayoutState();
    const int32_t oldBoxWidth = BoxWidth();
    // Only the slots down to a break that stayed put changed: those few are drawn at once.
    const bool local = state.shiftMode && state.delta == 0;
    if (!local && DefersColumns(edit, oldBoxWidth)) return RelayoutDeferred(edit, oldBoxWidth);
    if (state.shiftMode) {
        if (state.delta != 0) {
            if (ShiftBitmapRight(edit.p0.x, edit.p0.y, edit.w0, edit.bitmapRemade) == -2) return -1;
            edit.repaintRight = std::max(oldBoxWidth, BoxWidth());
        } else {
            ClearBitmapFrom(state.oldNextColumnX, edit.p0.x, edit.p0.y, edit.w0);
            edit.repaintRight = state.oldNextColumnX;
            // Within one column only the slots down to the break changed, old place or new.
            const WordCell* brk = CellAt(state.breakRun, state.breakCell);
            if (brk->x == edit.p0.x && brk->y >= edit.p0.y) {
                // With the ink either side of the column's slot.
                const int32_t reach = InkReach();
                edit.changed = RECT{Saturate(int64_t(edit.p0.x) - kInkLeft - reach), edit.p0.y,
                                    Saturate(int64_t(edit.p0.x) + edit.w0 - kInkLeft + reach), std::max(brk->y, breakOldY_)};
                edit.changedKnown = true;
            }
        }
        RenderRunRange(edit.firstRun, edit.firstCell, state.breakRun, state.breakCell);
        RedrawSeams(ClearedEdges(edit.p0.x, edit.p0.y, edit.w0, Saturate(int64_t(state.oldNextColumnX) + state.delta)));
    } else if (MoveRelaidPixels(edit, oldBoxWidth) == 0) {
        edit.repaintRight = std::max(oldBoxWidth, BoxWidth());
    } else {
        // The width is fitted before the old pixels are cleared, so that a bitmap that cannot be
        // had leaves everything as it was; the clearing covers the old width either way.
        if (FitWidthToText(edit.bitmapRemade) == -2) return -1;
        if (!edit.blankAfterPen) ClearBitmapFrom(std::max(oldBoxWidth, BoxWidth()), edit.p0.x, edit.p0.y, edit.w0);
        RenderFrom(edit.firstCell, edit.firstRun);
        if (!edit.blankAfterPen)
            RedrawSeams(ClearedEdges(edit.p0.x, edit.p0.y, edit.w0, INT32_MAX));
        edit.repaintRight = std::max(oldBoxWidth, BoxWidth());
        // Characters appended in the column of the start point change only their own slots.
        int32_t lr, lc;
        if (edit.blankAfterPen && BoxWidth() == oldBoxWidth && LastCell(lr, lc)) {
            const WordCell* last = CellAt(lr, lc);
            if (last->x == edit.p0.x && last->y >= edit.p0.y) {
                edit.changed = RECT{edit.p0.x - kInkLeft, edit.p0.y, edit.p0.x + edit.w0,
                                    Saturate(int64_t(last->y) + Advance(lr))};
                edit.changedKnown = true;
            }
        }
    }
    return 0;
}

bool CWordsToR::DefersColumns(const LocalEdit& edit, int32_t oldBoxWidth) const
{
    // A highlight painted into the bitmap would be lost by rendering columns again.
    if (!bitmap_ || HasSelection()) return false;
    if (edit.blankAfterPen) return false;   // appending draws only the new cells, moving none
    // Columns already out of date cannot be moved as pixels.
    if (!stale_.empty()) return true;
    const ColumnSpan drawn = DrawnColumns();
    return oldBoxWidth > drawn.right || edit.p0.x - kInkLeft < drawn.left;
}

int CWordsToR::RelayoutDeferred(LocalEdit& edit, int32_t oldBoxWidth)
{
    const IncrementalState& state = LayoutState();
    // After a break that moved, every column moved by the same amount; otherwise the pass
    // reached the last cell.
    const int32_t width = state.shiftMode ? Saturate(int64_t(oldBoxWidth) + state.delta) : TextBoxWidth();
    if (FitWidthTo(width, edit.bitmapRemade) == -2) return -1;
    const int32_t right = std::max(oldBoxWidth, BoxWidth());
    // From where the old ink of the cells at the point reaches.
    const int32_t inkFrom = Saturate(int64_t(edit.p0.x) - kInkLeft - InkReach());
    const ColumnSpan drawn = DrawnColumns();
    if (state.shiftMode && state.delta != 0) {
        // The columns after the break moved as a block: what the view shows of them is moved
        // along, and only the edited columns and what the move could not bring are rendered.
        const int32_t from = state.oldNextColumnX - kInkLeft, delta = state.delta;
        ShiftStale(from, delta);
        MoveColumns(from, oldBoxWidth, delta, drawn);
        // The moved block's left edge held ink of the columns before it, which changed.
        MarkStale(inkFrom, Saturate(int64_t(from) + delta + InkReach()));
        if (delta < 0) MarkStale(Saturate(int64_t(oldBoxWidth) + delta), oldBoxWidth);   // left behind: blank
    } else {
        MarkStale(inkFrom, right);
    }
    RenderStaleColumns(drawn.left, drawn.right);
    edit.repaintRight = right;
    return 0;
}

void CWordsToR::ShiftStale(int32_t from, int32_t delta) const
{
    ShiftStaleSpans<&ColumnSpan::left, &ColumnSpan::right>(stale_, from, delta, bitmapRect_.right - bitmapRect_.left);
}

void CWordsToR::MoveColumns(int32_t left, int32_t right, int32_t delta, ColumnSpan drawn)
{
    if (!bitmap_ || left >= right) return;
    const int32_t bw = int32_t(bitmap_->GetWidth()), bh = int32_t(bitmap_->GetHeight());
    const int64_t toLeft = int64_t(left) + delta, toRight = int64_t(right) + delta;
    // Moved: where the view shows the block's new place and its old pixels are at hand.
    const int32_t a = int32_t(std::max({toLeft, int64_t(drawn.left), int64_t(0), int64_t(delta)}));
    const int32_t b = int32_t(std::min({toRight, int64_t(drawn.right), int64_t(bw), int64_t(bw) + delta}));
    if (a < b) {
        uint32_t* bits = bitmap_->Bits();
        const size_t stride = size_t(bitmap_->Stride());
        for (int32_t y = 0; y < bh; ++y)
            std::memmove(bits + size_t(y) * stride + size_t(a), bits + size_t(y) * stride + size_t(a - delta),
                         size_t(b - a) * 4);
    }
    // The rest of the new place is out of date.
    const int32_t lo = Saturate(toLeft), hi = Saturate(toRight);
    if (a < b) {
        MarkStale(lo, a);
        MarkStale(b, hi);
    } else {
        MarkStale(lo, hi);
    }
}

int CWordsToR::MoveRelaidPixels(LocalEdit& edit, int32_t oldBoxWidth)
{
    const int32_t w = edit.w0;
    if (!bitmap_ || HasSelection() || moves_.empty() || w <= 0 || edit.blankAfterPen) return -1;
    // Every cell involved stands in a column of the same width, and all moved the same way in
    // reading order: then old and new slots lie on one grid and the moves can be ordered.
    int direction = 0;
    for (const CellMove& m : moves_) {
        const WordCell* c = m.cell;
        if (c->lineHeight != w || m.oldColumnWidth != w) return -1;
        const bool still = c->x == m.oldX && c->y == m.oldY;
        if (still) continue;
        const int d = (c->x > m.oldX || (c->x == m.oldX && c->y > m.oldY)) ? 1 : -1;
        if (direction != 0 && d != direction) return -1;
        direction = d;
    }
    std::vector<std::pair<int32_t, int32_t>> added;   // the edit's own cells, laid out in full
    if (edit.fullFirstRun >= 0) {
        for (int32_t r = edit.fullFirstRun; r <= edit.fullLastRun && r < int32_t(runs_.size()); ++r) {
            const WordsRun* run = runs_[size_t(r)];
            const int32_t from = std::max(r == edit.fullFirstRun ? edit.fullFirstCell : 0, int32_t(0));
            const int32_t to = std::min(r == edit.fullLastRun ? edit.fullLastCell : INT32_MAX, run->CellCount() - 1);
            for (int32_t c = from; c <= to; ++c) {
                if (run->cells[size_t(c)]->lineHeight != w) return -1;
                added.emplace_back(r, c);
            }
        }
    }
    // A wider bitmap is had first (the only step that can fail); a box that would get a
    // narrower one is left to the full repaint.
    const int32_t newWidth = TextBoxWidth();
    if (newWidth < oldBoxWidth && RoundUp(newWidth, kWidthStep) != bitmapRect_.right - bitmapRect_.left) return -1;
    if (FitWidthToText(edit.bitmapRemade) == -2) return -1;

    // Cells that were one block in an old column and moved by the same offset.
    struct Block {
        int32_t x, top, bottom, dx, dy;
    };
    std::vector<Block> blocks;
    for (const CellMove& m : moves_) {
        const WordCell* c = m.cell;
        const int32_t dx = c->x - m.oldX, dy = c->y - m.oldY;
        if (dx == 0 && dy == 0) continue;
        const int32_t bottom = Saturate(int64_t(m.oldY) + Advance(m.runIndex));
        if (!blocks.empty()) {
            Block& b = blocks.back();
            if (b.x == m.oldX && b.bottom == m.oldY && b.dx == dx && b.dy == dy) {
                b.bottom = bottom;
                continue;
            }
        }
        blocks.push_back(Block{m.oldX, m.oldY, bottom, dx, dy});
    }
    // Forward moves go last block first, backward ones first block first, so that no block is
    // overwritten before it has moved.
    if (direction > 0) std::reverse(blocks.begin(), blocks.end());
    uint32_t* bits = bitmap_->Bits();
    const size_t stride = size_t(bitmap_->Stride());
    const int32_t bw = int32_t(bitmap_->GetWidth()), bh = int32_t(bitmap_->GetHeight());
    for (const Block& b : blocks) {
        const int32_t left = std::max({b.x - kInkLeft, int32_t(0), -b.dx});
        const int32_t right = std::min({b.x + w - kInkLeft, bw, bw - b.dx});
        const int32_t top = std::max({b.top, int32_t(0), -b.dy});
        const int32_t bottom = std::min({b.bottom, bh, bh - b.dy});
        if (left >= right || top >= bottom) continue;
        const size_t bytes = size_t(right - left) * 4;
        auto row = [&](int32_t y) {
            std::memmove(bits + size_t(y + b.dy) * stride + size_t(left + b.dx), bits + size_t(y) * stride + size_t(left),
                         bytes);
        };
        if (b.dy > 0) {
            for (int32_t y = bottom - 1; y >= top; --y) row(y);
        } else {
            for (int32_t y = top; y < bottom; ++y) row(y);
        }
    }

    // What no cell covers now is blank: below the last slot of each column, and right of the
    // last column. The edit's own slots are cleared and drawn.
    // The column of the start point is blank below it unless cells stand there now.
    int32_t columnX = edit.p0.x, columnBottom = edit.p0.y;
    std::vector<SlotPixels> slotPixels;
    auto closeColumn = [&] {
        FillBitmapRect(columnX - kInkLeft, columnBottom, columnX + w - kInkLeft, BoxHeight(), kBlankPixel);
        slotPixels.push_back(SlotPixels{columnX, columnBottom, BoxHeight(), SlotPixels::kBlank});
    };
    auto visit = [&](const WordCell* c, int32_t runIndex) {
        if (c->x != columnX) {
            closeColumn();
            columnX = c->x;
            columnBottom = c->y;
        }
        // A break has no ink: a column that holds only a break is blank from it down.
        if (!c->IsBreak()) columnBottom = std::max(columnBottom, Saturate(int64_t(c->y) + Advance(runIndex)));
    };
    for (const auto& [r, c] : added) {
        const WordCell* cell = CellAt(r, c);
        visit(cell, r);
        if (!cell->IsBreak())
            FillBitmapRect(cell->x - kInkLeft, cell->y, cell->x + w - kInkLeft, cell->y + Advance(r), kBlankPixel);
    }
    for (const CellMove& m : moves_) visit(m.cell, m.runIndex);
    closeColumn();
    FillBitmapRect(columnX + w - kInkLeft, 0, std::max(oldBoxWidth, BoxWidth()), BoxHeight(), kBlankPixel);
    if (!added.empty()) RenderRunRange(added.front().first, added.front().second, added.back().first, added.back().second);

    // Ink leans out of the slots that changed.
    if (2 * int64_t(InkReach()) <= w) {
        slotPixels.push_back(SlotPixels{Saturate(int64_t(columnX) + w), 0, BoxHeight(), SlotPixels::kBlank});
        for (const auto& [r, c] : added) {
            const WordCell* cell = CellAt(r, c);
            if (!cell->IsBreak())
                slotPixels.push_back(SlotPixels{cell->x, cell->y, Saturate(int64_t(cell->y) + Advance(r)), SlotPixels::kDrawnAgain});
        }
        for (const CellMove& m : moves_) {
            const WordCell* c = m.cell;
            if (!c->IsBreak())
                slotPixels.push_back(SlotPixels{c->x, c->y, Saturate(int64_t(c->y) + Advance(m.runIndex)), SlotPixels::kMoved,
                                                c->x - m.oldX, c->y - m.oldY});
        }
        RedrawSeams(SeamsBetweenSlots(std::move(slotPixels), w));
        return 0;
    }
    // Columns narrower than the ink's reach: the seams of every slot whose cells changed.
    std::vector<RECT> seams;
    auto slot = [&](int32_t x, int32_t top) {
        AddSeam(seams, x, top);
        AddSeam(seams, Saturate(int64_t(x) + w), top);
    };
    slot(edit.p0.x, edit.p0.y);
    for (const auto& [r, c] : added) slot(CellAt(r, c)->x, CellAt(r, c)->y);
    for (const CellMove& m : moves_) {
        if (m.cell->x == m.oldX && m.cell->y == m.oldY) continue;
        slot(m.oldX, m.oldY);
        slot(m.cell->x, m.cell->y);
    }
    RedrawSeams(std::move(seams));
    return 0;
}

void CWordsToR::FinishEdit(const LocalEdit& edit, bool recreateCaret)
{
    if (!host_) return;
    const int32_t oldHeight = prevBoxRect_.bottom - prevBoxRect_.top;
    const bool taller = BoxHeight() > oldHeight;
    const int32_t oldWidth = prevBoxRect_.right - prevBoxRect_.left;
    if (taller || BoxWidth() != oldWidth || edit.bitmapRemade) {
        // What is invalidated below covers every change when the box kept its height and it
        // reaches the right edge of the box, old and new: then the overlay keeps what it shows of
        // the rest.
        if (BoxHeight() == oldHeight && !edit.changedKnown && edit.repaintRight >= std::max(oldWidth, BoxWidth()))
            host_->ShowOverlayForEditedBox(edit.overlayType, this, boxRect_, bitmap_.get(), bitmapRect_,
                                           edit.bitmapRemade);
        else
            host_->ShowOverlayForBox(edit.overlayType, this, boxRect_, bitmap_.get(), bitmapRect_, edit.bitmapRemade);
    }
    if (taller && oldHeight - 10 < BoxHeight()) host_->InvalidateOverlayRect(RECT{0, oldHeight - 10, BoxWidth(), BoxHeight()});
    if (edit.changedKnown)
        host_->InvalidateOverlayRect(edit.changed);
    else   // a column's pixels start kInkLeft left of its cells
        host_->InvalidateColumnAndRight(edit.w0, edit.p0.x - kInkLeft, edit.p0.y, edit.repaintRight);
    if (!edit.changedKnown && !edit.blankAfterPen) InvalidateSeamLeftOf(edit.p0);
    if (recreateCaret && curRun_)
        host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
    else
        host_->SetOverlayCaretPos(caret_.x, caret_.y);
    ScrollToCaret();
}

// ---- Caret from a point ----------------------------------------------------------------------------------

int CWordsToR::PlaceCaretAt(int32_t x, int32_t y, bool sheetPoint)
{
    SettlePending();
    if (runs_.empty() && !host_) return -1;
    POINT p{x, y};
    if (sheetPoint) {
        p.x -= boxRect_.left;
        p.y -= boxRect_.top;
    }
    return PlaceCaret(p);
}

int CWordsToR::PlaceCaretInEmptyBox()
{
    // A box without a cell (just made, emptied, or loaded without text): the caret goes to the
    // start of the text area, and a box without any run is given one to type into.
    if (runs_.empty()) {
        if (!host_) {
            caretState_ = kCaretNone;
            return -1;
        }
        WordsFormat format = host_->CurrentFormat();
        MakeVertical(format);
        AddRun(format, boxRect_.left + kMarginLeft, boxRect_.top + kMarginTop);
    }
    SetCurrent(int32_t(runs_.size()) - 1, -1);
    caret_ = pen_ = POINT{kMarginLeft, kMarginTop};
    lineHeight_ = ColumnWord(curRunIndex_);
    caretState_ = kCaretEmpty;
    ScrollToCaret();
    return 0;
}

void CWordsToR::CaretPointOfCurrent()
{
    if (!curCell_) return;
    if (curCell_->flags & kCellCaretBefore)
        caret_ = POINT{curCell_->x, curCell_->y};
    else
        CaretPointAfterCell(curRunIndex_, curCellIndex_, caret_);
}

int CWordsToR::ClassifyRun(int32_t runIndex, POINT p) const
{
    const WordsRun* run = runs_[size_t(runIndex)];
    const WordCell* first = run->cells.front();
    const WordCell* last = run->cells.back();
    if (p.x < first->x) return -1;
    if (first->y > kMarginTop && p.x < first->x + first->lineHeight && p.y < first->y) return -1;
    if (p.x >= last->x + last->lineHeight) return 1;
    int32_t reach = last->y + Advance(runIndex);
    int32_t nr = runIndex, nc = run->CellCount() - 1;
    if (last->IsBreak() || (NextPosition(nr, nc) && CellAt(nr, nc)->y == kMarginTop)) reach = TextBottom();
    if (p.x >= last->x && p.y >= reach) return 1;
    return 0;
}

int CWordsToR::FindRunAtPoint(POINT p) const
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

int CWordsToR::AnswerCell(int32_t runIndex, int32_t cellIndex, POINT p, bool setFlags)
{
    if (!setFlags) return cellIndex;
    WordCell* cell = CellAt(runIndex, cellIndex);
    uint16_t flag = kCellCaretBefore;
    if (!cell->IsBreak() && p.x > cell->x + FloorDiv(6 * int32_t(cell->width), 10)) flag = kCellCaretAfter;
    SetCellFlags(cell, uint16_t((cell->flags & ~kCellCaretFlags) | flag));
    return cellIndex;
}

int CWordsToR::ScanColumn(int32_t runIndex, int32_t middle, POINT p, bool down, bool setFlags)
{
    const WordsRun* run = runs_[size_t(runIndex)];
    const int32_t x = run->cells[size_t(middle)]->x;
    const int32_t advance = Advance(runIndex);
    auto holds = [&](const WordCell* c) {
        const int32_t bottom = c->IsBreak() ? TextBottom() : c->y + advance;
        return p.x >= c->x && p.x < c->x + c->lineHeight && p.y >= c->y && p.y < bottom;
    };
    if (!down) {
        for (int32_t c = middle - 1; c >= 0 && run->cells[size_t(c)]->x == x; --c)
            if (holds(run->cells[size_t(c)])) return AnswerCell(runIndex, c, p, setFlags);
        return -1;
    }
    int32_t c = middle + 1;
    for (; c < run->CellCount() && run->cells[size_t(c)]->x == x; ++c)
        if (holds(run->cells[size_t(c)])) return AnswerCell(runIndex, c, p, setFlags);
    // Below the column's last cell in this run: that cell, by the same rule.
    return AnswerCell(runIndex, c - 1, p, setFlags);
}

int CWordsToR::FindCellInRun(int32_t runIndex, POINT p, bool setFlags)
{
    const WordsRun* run = runs_[size_t(runIndex)];
    const int32_t advance = Advance(runIndex);
    int32_t low = 0, high = run->CellCount() - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const WordCell* cell = run->cells[size_t(middle)];
        if (p.x < cell->x) {
            high = middle - 1;
            continue;
        }
        if (p.x >= cell->x + cell->lineHeight) {
            low = middle + 1;
            continue;
        }
        if (p.y < cell->y) return ScanColumn(runIndex, middle, p, false, setFlags);
        const int32_t slotBottom = cell->IsBreak() ? TextBottom() : cell->y + advance;
        if (p.y >= slotBottom) return ScanColumn(runIndex, middle, p, true, setFlags);
        return AnswerCell(runIndex, middle, p, setFlags);
    }
    return -1;
}

int CWordsToR::PlaceCaret(POINT point)
{
    if (!InTextArea(point)) {
        caretState_ = kCaretNone;
        return -1;
    }
    int32_t lastRun, lastCell;
    if (!LastCell(lastRun, lastCell)) return PlaceCaretInEmptyBox();
    ClearCaretFlags(curCell_);
    WordCell* last = CellAt(lastRun, lastCell);
    const bool rightOfLast = point.x >= last->x + last->lineHeight;
    const bool belowLast = !last->IsBreak() && point.x >= last->x && point.y >= last->y + Advance(lastRun);
    if (rightOfLast || belowLast) {
        ClearCaretFlags(last);
        if (last->IsBreak()) {
            caret_ = POINT{last->x + last->lineHeight, kMarginTop};
            lineHeight_ = ColumnWord(lastRun);
        } else {
            caret_ = POINT{last->x, last->y + Advance(lastRun)};
            lineHeight_ = last->lineHeight;
        }
        pen_ = caret_;
        // Text typed here goes into the slot after the last character, which is the next
        // column's top when that character closed its column.
        if (!last->IsBreak()) PenAfterCell(lastRun, lastCell, pen_, lineHeight_);
        SetCurrent(lastRun, lastCell);
        caretState_ = kCaretAtEndClick;
        ScrollToCaret();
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
    if (before && r == 0 && c == 0) caretState_ = kCaretAtStart;
    if (!before && r == lastRun && c == lastCell) caretState_ = kCaretAtEndClick;
    CaretPointOfCurrent();
    pen_ = caret_;
    lineHeight_ = before ? ColumnWidthBefore(r, c) : ColumnWidthAt(r, c, true);
    ScrollToCaret();
    return 0;
}

int CWordsToR::LocateCell(POINT point, int32_t& runIndex, int32_t& cellIndex)
{
    if (!InTextArea(point)) return -1;
    int32_t lastRun, lastCell;
    if (!LastCell(lastRun, lastCell)) return -1;
    const WordCell* last = CellAt(lastRun, lastCell);
    const bool rightOfLast = point.x >= last->x + last->lineHeight;
    const bool belowLast = !last->IsBreak() && point.x >= last->x && point.y >= last->y + Advance(lastRun);
    if (rightOfLast || belowLast) {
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

// ---- Selection -----------------------------------------------------------------------------------------

// ---- Caret moves by keys --------------------------------------------------------------------------------

void CWordsToR::AfterCaretMove(int32_t oldRun, POINT oldCaret)
{
    CaretPointOfCurrent();
    pen_ = caret_;
    if (caret_.x != oldCaret.x || curRunIndex_ != oldRun) lineHeight_ = ColumnWidthAt(curRunIndex_, curCellIndex_, false);
    if (host_) {
        if (curRunIndex_ == oldRun)
            host_->SetOverlayCaretPos(caret_.x, caret_.y);
        else
            host_->CreateOverlayCaret(curRun_->Format().font.lfHeight, caret_.x, caret_.y);
    }
    ScrollToCaret();
}

// ---- Hit zones and the bottom edge -------------------------------------------------------------------------

int CWordsToR::HitZone(int32_t x, int32_t y)
{
    const POINT p{x, y};
    if (RECT{boxRect_.left, boxRect_.bottom - 3, boxRect_.right, boxRect_.bottom + 3}.Contains(p)) return kZoneBottomEdge;
    if (MoveHandleRect().Contains(p)) return kZoneMoveHandle;
    if (boxRect_.Contains(p)) return kZoneInside;
    return kZoneNone;
}

int CWordsToR::DragEdge(int zone, int32_t x, int32_t y, BoxHost*)
{
    (void)x;
    SettlePending();
    if (zone != kZoneBottomEdge || int64_t(y) < int64_t(boxRect_.top) + 200) return -1;
    const int32_t height = RoundUp(Saturate(int64_t(y) - boxRect_.top), kHeightStep);
    EditTxn txn(*this);
    prevBoxRect_ = boxRect_;
    boxRect_.bottom = y;
    caretState_ = kCaretNone;
    fixed_ = 1;
    POINT pen{kMarginLeft, kMarginTop};
    int32_t columnWidth = runs_.empty() ? lineHeight_ : ColumnWord(0);
    bool grew = false;
    LayoutAll(pen, columnWidth, grew);
    const int32_t width = Saturate(int64_t(pen.x) + columnWidth + kMarginRight);
    const int32_t bitmapWidth = RoundUp(width, kWidthStep);
    if (!bitmap_ || bitmapWidth != bitmapRect_.right - bitmapRect_.left || height != bitmapRect_.bottom - bitmapRect_.top) {
        std::unique_ptr<gdip::Bitmap> fresh = MakeBlankBitmap(bitmapWidth, height);
        if (!fresh) return -1;   // the edge stays where it was
        bitmap_ = std::move(fresh);
    } else {
        FillBitmapRect(0, 0, bitmapWidth, height, kBlankPixel);
    }
    txn.Commit();
    boxRect_.right = Saturate(int64_t(boxRect_.left) + width);
    bitmapRect_.right = bitmapRect_.left + bitmapWidth;
    bitmapRect_.bottom = bitmapRect_.top + height;
    stale_.clear();
    RenderFrom(0, 0);
    return 0;
}

// ---- Columns left out of date ------------------------------------------------------------------------------

CWordsToR::ColumnSpan CWordsToR::DrawnColumns() const
{
    constexpr ColumnSpan everything{INT32_MIN / 2, INT32_MAX / 2};
    if (!host_) return everything;
    const RECT back = host_->BackBufferRect();
    if (back.right <= back.left || back.bottom <= back.top) return everything;   // no view yet
    if (back.bottom <= boxRect_.top || back.top >= boxRect_.bottom) return ColumnSpan{0, 0};
    return ColumnSpan{Saturate(int64_t(back.left) - boxRect_.left), Saturate(int64_t(back.right) - boxRect_.left)};
}

void CWordsToR::KeepPixelsNear(const RECT& area)
{
    // The columns within the area's width left and right of it stay; the others become out of
    // date and give their memory back, to be rendered again when they are wanted. While text is
    // selected they all stay: the highlight is painted into the bitmap. Giving columns back costs
    // a call a row, so it is done when the area has moved.
    if (!bitmap_ || !bitmap_->IsGrowable() || HasSelection() || area == keptNear_) return;
    keptNear_ = area;
    const int32_t columns = std::min(bitmapRect_.right - bitmapRect_.left, int32_t(bitmap_->GetWidth()));
    const int64_t reach = int64_t(area.right) - area.left;
    const int32_t keepLeft = Saturate(int64_t(area.left) - reach - boxRect_.left);
    const int32_t keepRight = Saturate(int64_t(area.right) + reach - boxRect_.left);
    auto release = [&](int32_t left, int32_t right) {
        left = std::max(left, int32_t(0));
        right = std::min(right, columns);
        if (left >= right) return;
        bitmap_->GiveBackColumns(left, right);
        MarkStale(left, right);
    };
    release(0, keepLeft);
    release(keepRight, columns);
}

void CWordsToR::MarkStale(int32_t left, int32_t right) const
{
    MarkStaleSpan<&ColumnSpan::left, &ColumnSpan::right>(stale_, left, right, bitmapRect_.right - bitmapRect_.left);
}

void CWordsToR::RenderStaleColumns(int32_t left, int32_t right) const
{
    if (stale_.empty() || !bitmap_) return;
    // Filling the cache of pixels changes no content.
    auto* self = const_cast<CWordsToR*>(this);
    const int32_t width = int32_t(bitmap_->GetWidth());
    std::vector<ColumnSpan> spans;
    spans.swap(stale_);
    for (const ColumnSpan& span : spans) {
        const int32_t a = std::max({span.left, left, int32_t(0)}), b = std::min({span.right, right, width});
        if (a >= b) {
            if (span.left < width) stale_.push_back(ColumnSpan{span.left, std::min(span.right, width)});
            continue;
        }
        if (span.left < a) stale_.push_back(ColumnSpan{span.left, a});
        self->RenderCellsInColumns(a, b);
        if (b < span.right && b < width) stale_.push_back(ColumnSpan{b, std::min(span.right, width)});
    }
}

void CWordsToR::RenderCellsInColumns(int32_t left, int32_t right)
{
    if (!bitmap_ || left >= right) return;
    FillBitmapRect(left, 0, right, int32_t(bitmap_->GetHeight()), kBlankPixel);
    // A character is drawn a little left of its slot and may be wider than its column: cells
    // from well left of the band are looked at, each drawn when its ink can reach the band.
    constexpr int32_t kReach = 512, kInkSlack = 4;
    const int32_t from = Saturate(int64_t(left) - kReach);
    const int32_t runCount = int32_t(runs_.size());
    // Columns go right in text order: the first run whose last cell stands at or right of from.
    auto lastX = [&](int32_t r) {
        for (; r < runCount; ++r)
            if (!runs_[size_t(r)]->cells.empty()) return runs_[size_t(r)]->cells.back()->x;
        return INT32_MAX;
    };
    int32_t low = 0, high = runCount;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (lastX(middle) >= from)
            high = middle;
        else
            low = middle + 1;
    }
    gdip::Graphics graphics(bitmap_.get());
    graphics.SetClip(gdip::RectF(float(left), 0.0f, float(right - left), float(bitmap_->GetHeight())));
    for (int32_t r = low; r < runCount; ++r) {
        WordsRun* run = runs_[size_t(r)];
        const std::vector<WordCell*>& cells = run->cells;
        int32_t c = r == low ? int32_t(std::lower_bound(cells.begin(), cells.end(), from,
                                                        [](const WordCell* cell, int32_t x) { return cell->x < x; }) -
                                       cells.begin())
                             : 0;
        const int32_t count = int32_t(cells.size());
        while (c < count) {
            // A stretch of cells whose ink reaches the band is drawn in one go.
            while (c < count && int64_t(cells[size_t(c)]->x) + std::max(cells[size_t(c)]->width, cells[size_t(c)]->lineHeight) +
                                        kInkSlack <= left)
                ++c;
            if (c >= count || int64_t(cells[size_t(c)]->x) - kInkSlack >= right) break;
            int32_t end = c;
            while (end < count && int64_t(cells[size_t(end)]->x) - kInkSlack < right &&
                   int64_t(cells[size_t(end)]->x) + std::max(cells[size_t(end)]->width, cells[size_t(end)]->lineHeight) +
                           kInkSlack > left)
                ++end;
            PaintRunCells(graphics, *run, c, end - 1, true, 0, 0, nullptr);
            c = end;
        }
        if (c < count) break;   // the rest lies right of the band
    }
}

void CWordsToR::RenderStale(bool everything) const
{
    if (stale_.empty()) return;
    if (everything) {
        RenderStaleColumns(INT32_MIN, INT32_MAX);
    } else {
        const ColumnSpan drawn = DrawnColumns();
        RenderStaleColumns(drawn.left, drawn.right);
    }
}

void CWordsToR::RenderStaleIn(const RECT& part) const
{
    if (part.left < part.right && part.top < part.bottom) RenderStaleColumns(part.left, part.right);
}

// ---- Drawing onto other surfaces ---------------------------------------------------------------------------

int CWordsToR::DrawRunToGraphics(WordsRun& run, gdip::Graphics& graphics, const RECT& area)
{
    const int32_t dx = boxRect_.left - area.left, dy = boxRect_.top - area.top;
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    // Columns run downwards and then to the right: a cell below the area may be followed by
    // visible ones at the top of the next column, but a cell right of the area ends the box.
    int32_t from = -1;
    for (int32_t i = 0; i < run.CellCount(); ++i) {
        const WordCell* cell = run.cells[size_t(i)];
        const int32_t left = cell->x + dx, top = cell->y + dy;
        if (!cell->IsBreak() && left > areaWidth) {
            if (from >= 0) PaintRunCells(graphics, run, from, i - 1, false, dx, dy, nullptr);
            return -1;
        }
        const bool visible = cell->IsBreak() ||
                             (top + cell->height >= 0 && left + cell->width >= 0 && top <= areaHeight);
        if (visible && from < 0) from = i;
        if (!visible && from >= 0) {
            PaintRunCells(graphics, run, from, i - 1, false, dx, dy, nullptr);
            from = -1;
        }
    }
    if (from >= 0) PaintRunCells(graphics, run, from, run.CellCount() - 1, false, dx, dy, nullptr);
    return 0;
}
