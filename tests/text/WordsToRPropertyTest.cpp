// The random edit sequences run on the vertical box.
#include <algorithm>
#include <string>

#include "tests/text/BoxPropertyTest.h"
#include "platform/Text.h"
#include "tests/text/TextTestSupport.h"
#include "text/WordsToR.h"

namespace text_test {
namespace {

std::string VerticalExtent(const CWordsBase& box, bool dragged)
{
    const WordsRun* lastRun = nullptr;
    for (const WordsRun* run : box.Runs())
        if (!run->cells.empty()) lastRun = run;
    const RECT& bitmap = box.BitmapRect();
    const int32_t bitmapWidth = bitmap.right - bitmap.left, bitmapHeight = bitmap.bottom - bitmap.top;
    if (lastRun && !dragged) {
        // The last column's right edge and the margin, and room for the empty column after a
        // final break. (Dragging the edge fits the box by the pen's column instead.)
        const WordCell* last = lastRun->cells.back();
        int32_t want = last->x + last->lineHeight + CWordsToR::kMarginRight;
        if (last->IsBreak()) want += lastRun->Format().spacing;
        if (box.BoxWidth() != want)
            return "the box is " + std::to_string(box.BoxWidth()) + " wide, its text needs " + std::to_string(want);
        // Every cell's slot lies inside the text area's column limit.
        const int32_t limit = (box.IsFixed() ? box.BoxHeight() : bitmapHeight) - CWordsToR::kMarginBottom;
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells)
                if (!cell->IsBreak() && cell->y + run->Format().lineWord > limit && cell->y != CWordsToR::kMarginTop)
                    return "a cell at y " + std::to_string(cell->y) + " passes the column limit " + std::to_string(limit);
    }
    // Each column starts where the one before it ends, and all cells of a column share its width.
    const WordCell* previous = nullptr;
    for (const WordsRun* run : box.Runs())
        for (const WordCell* cell : run->cells) {
            if (previous && cell->x != previous->x && cell->x != previous->x + previous->lineHeight)
                return "a column at x " + std::to_string(cell->x) + " follows one at " + std::to_string(previous->x) +
                       " " + std::to_string(previous->lineHeight) + " wide";
            if (previous && cell->x == previous->x && cell->lineHeight != previous->lineHeight)
                return "the column at x " + std::to_string(cell->x) + " has cells of two widths";
            previous = cell;
        }
    if (bitmapWidth % CWordsToR::kWidthStep != 0 || bitmapWidth < box.BoxWidth() ||
        bitmapWidth - box.BoxWidth() >= CWordsToR::kWidthStep)
        return "the bitmap is " + std::to_string(bitmapWidth) + " wide for a box " + std::to_string(box.BoxWidth()) +
               " wide";
    if (bitmapHeight < box.BoxHeight()) return "the bitmap is lower than the box";
    if (box.IsFixed() == false && box.BoxHeight() > bitmapHeight) return "an unfixed box passes its bitmap";
    return std::string();
}

// The cell at a position in text order, counted over all runs, with its run.
const WordCell* CellInTextOrder(const CWordsBase& box, int64_t index, const WordsRun** runOut = nullptr)
{
    for (const WordsRun* run : box.Runs()) {
        if (index < int64_t(run->cells.size())) {
            if (runOut) *runOut = run;
            return run->cells[size_t(index)];
        }
        index -= int64_t(run->cells.size());
    }
    return nullptr;
}

std::string Shown(int32_t code)
{
    return code == kBreakCode ? std::string("\\r") : WideToUtf8(std::u16string(1, char16_t(code)));
}

const WordsRun* RunOf(const CWordsBase& box, const WordCell* cell)
{
    for (const WordsRun* run : box.Runs())
        for (const WordCell* c : run->cells)
            if (c == cell) return run;
    return nullptr;
}

// The slot rule: text typed before a cell goes into that cell's place, text typed after a cell
// into the slot below it (as high as the cell's own advance); when the cell closed its column, or
// the first new character does not fit in that slot above the column limit, the text begins the
// next column instead; after a break, the column the break begins.
BoxKind::LandingCheck VerticalLanding(const CWordsBase& box)
{
    const int32_t state = box.GetCaretState();
    if (state == kCaretNone) return nullptr;
    int64_t total = 0;
    for (const WordsRun* run : box.Runs()) total += int64_t(run->cells.size());
    const WordCell* anchor = nullptr;
    bool after = false;
    int64_t index = 0;
    if (total == 0) {
        index = 0;   // an empty box: the text begins the first column
    } else if (state == kCaretAtStart) {
        anchor = CellInTextOrder(box, 0);
    } else {
        anchor = box.CurrentCell();
        if (!anchor) return nullptr;
        const bool atEnd = state == kCaretAtEnd || state == kCaretAtEndClick;
        after = (anchor->flags & kCellCaretAfter) || (atEnd && !(anchor->flags & kCellCaretBefore));
        if (!after && !(anchor->flags & kCellCaretBefore)) return nullptr;   // no place: nothing goes in
        for (const WordsRun* run : box.Runs()) {
            const auto it = std::find(run->cells.begin(), run->cells.end(), anchor);
            if (it != run->cells.end()) {
                index += int64_t(it - run->cells.begin());
                break;
            }
            index += int64_t(run->cells.size());
        }
        if (after) ++index;
    }
    const POINT old = anchor ? POINT{anchor->x, anchor->y} : POINT{CWordsToR::kMarginLeft, CWordsToR::kMarginTop};
    return [anchor, after, index, old](const CWordsBase& box, int32_t code) -> std::string {
        const WordsRun* run = nullptr;
        const WordCell* cell = CellInTextOrder(box, index, &run);
        if (!cell || cell->code != code)
            return "the text did not go in at text position " + std::to_string(index);
        const int32_t limit =
            (box.IsFixed() ? box.BoxHeight() : box.BitmapRect().bottom - box.BitmapRect().top) - CWordsToR::kMarginBottom;
        // The slot, the column it lies in (the cell before it stands there) and whether that
        // column is closed already.
        POINT slot = old;
        const WordCell* inColumn = index > 0 ? CellInTextOrder(box, index - 1) : nullptr;
        bool closed = false;
        if (after) {
            const WordsRun* anchorRun = RunOf(box, anchor);
            if (!anchorRun) return "the cell before the caret went away";
            const int64_t below = int64_t(anchor->y) + anchorRun->Format().lineWord;
            slot = POINT{anchor->x, int32_t(below)};
            inColumn = anchor;
            // A character closes its column when the slot below could not hold another of its run.
            closed = anchor->IsBreak() || below + anchorRun->Format().lineWord > limit;
        }
        // A break takes any slot, any other character one it fits in.
        POINT want = slot;
        if (inColumn && (closed || (!cell->IsBreak() && int64_t(slot.y) + run->Format().lineWord > limit)))
            want = POINT{inColumn->x + inColumn->lineHeight, CWordsToR::kMarginTop};
        if (cell->x != want.x || cell->y != want.y)
            return "\"" + Shown(code) + "\" landed at " + Str(POINT{cell->x, cell->y}) + ", its slot is " + Str(want) +
                   " (column limit " + std::to_string(limit) + ")";
        return std::string();
    };
}

BoxKind Vertical()
{
    BoxKind kind;
    kind.name = "Vertical";
    kind.leaningGlyphs = true;
    kind.make = [](const WordsFormat& format, BoxHost* host, POINT press) -> std::unique_ptr<CWordsBase> {
        auto box = std::make_unique<CWordsToR>(format, host, press.x, press.y);
        box->AddRun(format, press.x, press.y);
        box->SetCaretState(kCaretEmpty);
        return box;
    };
    // The horizontal table's line words become advances and its font heights set the column
    // widths, so that columns of several widths and advances meet. A column is always wider than
    // its widest character by more than a pixel: the box clears and moves columns in bands one
    // pixel to the left, for the ink that fonts draw there.
    kind.format = [](int32_t lineWord, int32_t fontHeight, int32_t spacing) {
        WordsFormat f = Format(lineWord, fontHeight, fontHeight + 10 + spacing);
        f.direction = kDirectionVertical;
        return f;
    };
    kind.edgeZone = kZoneBottomEdge;
    kind.edgeTarget = [](const CWordsBase& box, int r) {
        return POINT{box.BoxRect().left + 4, box.BoxRect().top + 180 + r * 6 / 10};
    };
    kind.checkExtent = VerticalExtent;
    kind.landing = VerticalLanding;
    kind.highlightRect = [](const WordsRun& run, const WordCell& cell) {
        return RECT{cell.x - CWordsToR::kInkLeft, cell.y, cell.x + cell.lineHeight - CWordsToR::kInkLeft,
                    cell.y + run.Format().lineWord};
    };
    return kind;
}

INSTANTIATE_TEST_SUITE_P(VerticalBoxes, BoxPropertyTest, ::testing::Values(Vertical()),
                         [](const ::testing::TestParamInfo<BoxKind>& info) { return std::string(info.param.name); });

}   // namespace
}   // namespace text_test
