/*
 * Flattens a box's runs and cells into short strings and samples its bitmap, so that a test can
 * check a whole layout, caret or drawing in one comparison. The text helpers walk the runs in
 * order and the cells inside each run, so their output follows text order, not screen position.
 * They read the box through a const reference, so they can be called between edits.
 */
#include "tests/text/TextTestSupport.h"

#include <sstream>

#include "platform/Text.h"

namespace text_test {

namespace {
std::string CodeText(int32_t code)
{
    if (code == kBreakCode) return "\xC2\xB6";
    return WideToUtf8(std::u16string(1, char16_t(code)));
}

std::string Describe(const CWordsBase& box, bool heights)
{
    std::ostringstream out;
    bool first = true;
    for (const WordsRun* run : box.Runs()) {
        for (const WordCell* cell : run->cells) {
            if (!first) out << ' ';
            first = false;
            out << CodeText(cell->code) << '@' << cell->x << ',' << cell->y;
            if (heights) out << '/' << cell->lineHeight;
        }
    }
    return out.str();
}
}   // namespace

std::string Layout(const CWordsBase& box) { return Describe(box, false); }
std::string LayoutWithHeights(const CWordsBase& box) { return Describe(box, true); }

std::u16string Text(const CWordsBase& box)
{
    std::u16string text;
    for (const WordsRun* run : box.Runs())
        for (const WordCell* cell : run->cells) text += char16_t(cell->code);
    return text;
}

std::u16string RunText(const CWordsBase& box)
{
    std::u16string text;
    for (size_t r = 0; r < box.Runs().size(); ++r) {
        // The bar depends on the run's index, not on its cells, so an empty run still shows: "ab",
        // nothing, "cd" gives "ab||cd".
        if (r > 0) text += u'|';
        for (const WordCell* cell : box.Runs()[r]->cells) text += char16_t(cell->code);
    }
    return text;
}

std::string Str(const RECT& r)
{
    std::ostringstream out;
    out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
    return out.str();
}

std::string Str(POINT p)
{
    std::ostringstream out;
    out << '(' << p.x << ',' << p.y << ')';
    return out.str();
}

ARGB Pixel(const CWordsBase& box, int32_t x, int32_t y)
{
    ARGB colour = 0;
    // A failed read gives a marker value, so a probe that misses the bitmap does not pass for a
    // blank pixel.
    if (!box.Bitmap() || box.Bitmap()->GetPixel(x, y, &colour) != gdip::Ok) return 0xDEADBEEF;
    return colour;
}

bool HasInk(const CWordsBase& box, const RECT& r)
{
    // Right and bottom are exclusive, and an empty rectangle has no ink.
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if (Pixel(box, x, y) != kBlankPixel) return true;
    return false;
}

std::string CaretString(const CWordsBase& box)
{
    std::string s = std::to_string(box.GetCaretState()) + " " + std::to_string(box.CurrentRunIndex()) + ":" +
                    std::to_string(box.CurrentCellIndex());
    // Without a current cell only the flag words are left out: an empty box gives "0 0:-1 (10,8)".
    if (const WordCell* cell = box.CurrentCell()) {
        if (cell->flags & kCellCaretBefore) s += " before";
        if (cell->flags & kCellCaretAfter) s += " after";
    }
    return s + " " + Str(box.CaretPoint());
}

std::string HighlightedText(const CWordsBase& box)
{
    // Codes are narrowed to one char each, so the result is meant for ASCII text.
    std::string s;
    for (const WordsRun* run : box.Runs())
        for (const WordCell* cell : run->cells)
            if (cell->flags & kCellHighlighted) s += char(cell->code);
    return s;
}

}   // namespace text_test
