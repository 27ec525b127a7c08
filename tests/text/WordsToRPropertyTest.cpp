// The random edit sequences run on the vertical box.
#include <string>

#include "tests/text/BoxPropertyTest.h"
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

BoxKind Vertical()
{
    BoxKind kind;
    kind.name = "Vertical";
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
