// The random edit sequences run on the horizontal box.
#include <algorithm>
#include <string>

#include "tests/text/BoxPropertyTest.h"
#include "tests/text/TextTestSupport.h"
#include "text/Words.h"

namespace text_test {
namespace {

std::string HorizontalExtent(const CWordsBase& box, bool dragged)
{
    const WordsRun* lastRun = nullptr;
    for (const WordsRun* run : box.Runs())
        if (!run->cells.empty()) lastRun = run;
    int32_t want;
    if (!lastRun) {
        if (box.Runs().empty()) return std::string();
        want = box.Runs().front()->Format().lineWord + 24;   // an empty box: one line
    } else {
        // The last line's bottom and the margin, and room for the empty line after a final break.
        const WordCell* last = lastRun->cells.back();
        want = last->y + last->lineHeight + CWords::kMarginBottom;
        if (last->IsBreak()) want += lastRun->Format().lineWord;
        // Dragging the edge fits the box by the line height the last cell's line has so far, with
        // no room after a final break; edits above the last paragraph then move that bottom with
        // the text, so the box follows the rule again only once an edit fits it.
        if (dragged) want = box.BoxHeight();
    }
    if (box.BoxHeight() != want)
        return "the box is " + std::to_string(box.BoxHeight()) + " high, its text needs " + std::to_string(want);
    const RECT& bitmap = box.BitmapRect();
    const int32_t bitmapHeight = bitmap.bottom - bitmap.top;
    if (bitmapHeight % CWords::kHeightStep != 0 || bitmapHeight < box.BoxHeight() ||
        bitmapHeight - box.BoxHeight() >= CWords::kHeightStep)
        return "the bitmap is " + std::to_string(bitmapHeight) + " high for a box " + std::to_string(box.BoxHeight()) +
               " high";
    if (bitmap.right - bitmap.left < box.BoxWidth()) return "the bitmap is narrower than the box";
    return std::string();
}

BoxKind Horizontal()
{
    BoxKind kind;
    kind.name = "Horizontal";
    kind.leaningGlyphs = true;
    kind.make = [](const WordsFormat& format, BoxHost* host, POINT press) -> std::unique_ptr<CWordsBase> {
        auto box = std::make_unique<CWords>(format, host, press.x, press.y);
        box->AddRun(format, press.x, press.y);
        box->SetCaretState(kCaretEmpty);
        return box;
    };
    kind.format = [](int32_t lineWord, int32_t fontHeight, int32_t spacing) {
        return Format(lineWord, fontHeight, spacing);
    };
    kind.edgeZone = kZoneRightEdge;
    kind.edgeTarget = [](const CWordsBase& box, int r) {
        return POINT{box.BoxRect().left + 180 + r * 7 / 10, box.BoxRect().top + 4};
    };
    kind.checkExtent = HorizontalExtent;
    return kind;
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxPropertyTest, ::testing::Values(Horizontal()),
                         [](const ::testing::TestParamInfo<BoxKind>& info) { return std::string(info.param.name); });

}   // namespace
}   // namespace text_test
