// A new format for the selected cells of a horizontal box: the selection becomes one run of its
// own (split out of its run, or gathered from several), measured again and laid out again, and
// stays selected and highlighted with the caret on the same end.
#include <gtest/gtest.h>

#include <functional>

#include "tests/text/WordsEditFixture.h"

namespace text_test {
namespace {

class WordsFormatChangeTest : public EditTest {
public:
    // Boxes here talk to a host that records the selection snapshots.
    std::unique_ptr<CWords> Box(const WordsFormat& format = Format())
    {
        auto box = std::make_unique<CWords>(format, &shost, 100, 50);
        box->AddRun(format, 100, 50);
        box->SetCaretState(kCaretEmpty);
        return box;
    }
    static std::string Selection(const CWords& box)
    {
        return std::to_string(box.SelectionRunIndex()) + ":" + std::to_string(box.SelectionCellIndex()) + " " +
               std::to_string(box.SelectionCount());
    }
    static WordsFormat Green() { return Format(20, 16, 2, 0xFF00FF00); }

    SnapshotHost shost;
};

using T = WordsFormatChangeTest;

TEST_F(WordsFormatChangeTest, TheSelectionBecomesARunOfItsOwn)
{
    struct Case {
        const char* name;
        std::function<void(T&, CWords&)> select;
        WordsFormat format;
        int result;
        const char* runs;
        const char* layout;   // with line heights
        const char* caret;
        const char* selection;
        const char* highlighted;
        const char* box;
        int measured;         // cells measured again
    };
    const Case cases[] = {
        {"another colour for part of one run: three runs",
         [](T& t, CWords& b) {
             t.Type(b, u"abcde");
             t.Click(b, 23, 10);   // b
             t.Drag(b, 47, 10);    // to d
         },
         T::Red(), 0, "a|bcd|e", "a@10,8/20 b@22,8/20 c@34,8/20 d@46,8/20 e@58,8/20", "4 1:0 before (22,8)", "1:2 2",
         "bcd", "(90,42)-(290,86)", 3},
        {"a larger font in the middle of a paragraph",
         [](T& t, CWords& b) {
             t.Type(b, u"abcd\ref");
             t.Click(b, 23, 10);   // b
             t.Drag(b, 35, 10);    // to c
         },
         Format(30, 24), 0, "a|bc|d\ref",
         "a@10,8/30 b@22,8/30 c@34,8/30 d@46,8/30 \xC2\xB6@58,8/30 e@10,38/20 f@22,38/20", "4 1:0 before (22,8)",
         "1:1 1", "bc", "(90,42)-(290,116)", 2},
        {"across runs: one run in their place",
         [](T& t, CWords& b) {
             t.Type(b, u"ab");
             t.TypeIn(b, T::Red(), u"cd");
             t.TypeIn(b, Format(), u"ef");
             t.Click(b, 23, 10);   // b
             t.Drag(b, 60, 10);    // to e
         },
         T::Green(), 0, "a|bcde|f", "a@10,8/20 b@22,8/20 c@34,8/20 d@46,8/20 e@58,8/20 f@70,8/20",
         "4 1:0 before (22,8)", "1:3 3", "bcde", "(90,42)-(290,86)", 4},
        {"whole runs across lines, from the first cell",
         [](T& t, CWords& b) {
             t.Type(b, u"ab\r");
             t.TypeIn(b, T::Red(), u"cd");
             t.Click(b, 11, 10);
             t.Drag(b, 100, 30);   // past the end: d
         },
         Format(30, 24), 0, "ab\rcd", "a@10,8/30 b@22,8/30 \xC2\xB6@34,8/30 c@10,38/30 d@22,38/30",
         "3 0:0 before (10,8)", "0:4 4", "abcd", "(90,42)-(290,126)", 4},
        {"backwards: the caret on the new run's last cell",
         [](T& t, CWords& b) {
             t.Type(b, u"abcd");
             t.Click(b, 47, 10);   // d
             t.Drag(b, 23, 10);    // back to b
         },
         T::Red(), 0, "a|bcd", "a@10,8/20 b@22,8/20 c@34,8/20 d@46,8/20", "4 1:2 before (46,8)", "1:0 -2", "bcd",
         "(90,42)-(290,86)", 3},
        {"from a click past the end",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 100, 10);   // after c, state 5
             t.Drag(b, 23, 10);     // back to b
         },
         Format(30, 24), 0, "a|bc", "a@10,8/30 b@22,8/30 c@34,8/30", "5 1:1 (46,8)", "1:0 -1", "bc",
         "(90,42)-(290,96)", 2},
        {"another font height only",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 23, 10);
             t.Drag(b, 35, 10);
         },
         Format(20, 18), 0, "a|bc", "a@10,8/20 b@22,8/20 c@34,8/20", "4 1:0 before (22,8)", "1:1 1", "bc",
         "(90,42)-(290,86)", 2},
        {"the run's own format",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 23, 10);
             t.Drag(b, 35, 10);
         },
         Format(), -1, "abc", "a@10,8/20 b@22,8/20 c@34,8/20", "4 0:1 before (22,8)", "0:2 1", "bc",
         "(90,42)-(290,86)", 0},
        {"without a selection",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 23, 10);
         },
         T::Red(), -1, "abc", "a@10,8/20 b@22,8/20 c@34,8/20", "4 0:1 before (22,8)", "-1:-1 0", "",
         "(90,42)-(290,86)", 0},
    };
    for (const Case& c : cases) {
        auto box = Box();
        c.select(*this, *box);
        measurer.calls = 0;
        shost.Reset();
        shost.snapshots.clear();
        EXPECT_EQ(box->ApplyFormatToSelection(c.format), c.result) << c.name;
        EXPECT_EQ(WideToUtf8(RunText(*box)), c.runs) << c.name;
        EXPECT_EQ(LayoutWithHeights(*box), c.layout) << c.name;
        EXPECT_EQ(Caret(*box), c.caret) << c.name;
        EXPECT_EQ(Selection(*box), c.selection) << c.name;
        EXPECT_EQ(Highlighted(*box), c.highlighted) << c.name;
        EXPECT_EQ(Str(box->BoxRect()), c.box) << c.name;
        EXPECT_EQ(measurer.calls, c.measured) << c.name;
        EXPECT_EQ(StrayCaretFlags(*box), 0) << c.name;
        if (c.result != 0) {
            EXPECT_TRUE(shost.snapshots.empty() && shost.caretsMade.empty()) << c.name;
            continue;
        }
        // The new run carries the format, and its cells were measured in its font.
        const WordsRun* n = box->CurrentRun();
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_EQ(CompareFormats(n->Format(), c.format), 0) << c.name;
        for (const WordCell* cell : n->cells) {
            if (!cell->IsBreak()) {
                EXPECT_EQ(cell->height, c.format.font.lfHeight) << c.name;
            }
        }
        EXPECT_EQ(Str(box->Pen()), Str(box->CaretPoint())) << c.name;
        ASSERT_EQ(shost.snapshots.size(), 1u) << c.name;
        EXPECT_EQ(shost.snapshots[0].width, box->BoxWidth()) << c.name;
        EXPECT_EQ(shost.snapshots[0].height, box->BoxHeight()) << c.name;
        ASSERT_EQ(shost.caretHeights.size(), 1u) << c.name;
        EXPECT_EQ(shost.caretHeights[0], c.format.font.lfHeight) << c.name;
        EXPECT_EQ(shost.scrolls.size(), 1u) << c.name;
        // Typing goes on in the new run's format after collapsing the selection.
        box->ClearSelection(&overlay);
        EXPECT_EQ(Type(*box, u"z"), 0) << c.name;
    }
}

TEST_F(WordsFormatChangeTest, TheBitmapShowsTheNewRunHighlighted)
{
    // Glyph cells are solid blocks of ink, so what the bitmap holds is exact.
    WordsFormat plain = Format();
    plain.flags = kFormatUseGlyphs;
    glyphs.glyphs = u"abcdef";
    auto box = Box(plain);
    Type(*box, u"abcd\ref");
    box->PlaceCaretAt(23, 10, false);   // b
    box->ExtendSelectionTo(&overlay, 35, 10);   // to c
    WordsFormat tall = Format(30, 24, 2, 0xFFFF0000);
    tall.flags = kFormatUseGlyphs;
    glyphs.drawn.clear();
    shost.Reset();
    shost.probe = POINT{24, 10};   // inside b
    ASSERT_EQ(box->ApplyFormatToSelection(tall), 0);

    std::u16string drawn;
    for (const auto& d : glyphs.drawn) drawn += char16_t(d.code);
    // The changed line, with a before it clipped to the cleared part; e and f below moved as pixels.
    EXPECT_EQ(drawn, u"abcd");
    EXPECT_EQ(Str(glyphs.drawn[1].rect), "(22,8)-(32,32)");   // b in its new height
    ASSERT_EQ(shost.snapshots.size(), 1u);
    EXPECT_EQ(shost.snapshots[0].probed, glyphs.ink);   // taken before the highlight
    EXPECT_NE(Pixel(*box, 24, 10), glyphs.ink);         // then highlighted in the bitmap
    EXPECT_NE(Pixel(*box, 33, 10), kBlankPixel);        // over the cell's step, spacing included
    EXPECT_EQ(Pixel(*box, 12, 10), glyphs.ink);         // a is not selected
    EXPECT_EQ(Pixel(*box, 48, 10), glyphs.ink);         // nor d
    EXPECT_EQ(Pixel(*box, 12, 40), glyphs.ink);         // e moved down with its line
    EXPECT_EQ(Pixel(*box, 12, 30), kBlankPixel);
    // The taller box is shown again (as a box that may also have shrunk) and repainted from the
    // edit down; the caret is made for the new font.
    ASSERT_EQ(shost.shown.size(), 1u);
    EXPECT_EQ(shost.shown[0].type, 1);
    EXPECT_EQ(Str(shost.shown[0].boxRect), "(90,42)-(290,116)");
    ASSERT_EQ(shost.lineRepaints.size(), 1u);
    EXPECT_EQ(shost.lineRepaints[0], (std::vector<int32_t>{20, 22, 8, 74}));
    EXPECT_EQ(Str(shost.caretsMade.back()), "(22,8)");

    // Unmarking later finds the cells where they now stand.
    overlay.painted.clear();
    box->ClearSelection(&overlay);
    ASSERT_EQ(overlay.painted.size(), 1u);
    EXPECT_EQ(Str(overlay.painted[0].second), "(0,8)-(200,38)");
}

TEST_F(WordsFormatChangeTest, AnotherColourIsDrawnInThatColour)
{
    // Large characters in cells wide enough to hold them, so that each cell holds its own ink.
    measurer.widths[u'M'] = 44;
    auto box = Box(Format(60, 48, 0));
    Type(*box, u"MMM");   // at x 10, 54 and 98
    box->PlaceCaretAt(60, 20, false);
    box->ExtendSelectionTo(&overlay, 60, 20);   // the middle one
    ASSERT_EQ(box->ApplyFormatToSelection(Format(60, 48, 0, 0xFFFF0000)), 0);
    EXPECT_EQ(WideToUtf8(RunText(*box)), "M|M|M");
    // Red ink shows through the highlight as red well above green; black ink and the highlight
    // over blank pixels do not.
    auto redPixels = [&](int32_t left, int32_t right) {
        int n = 0;
        for (int32_t y = 8; y < 68; ++y)
            for (int32_t x = left; x < right; ++x) {
                const ARGB p = Pixel(*box, x, y);
                if (ArgbAlpha(p) != 0 && int((p >> 16) & 0xFF) > int((p >> 8) & 0xFF) + 60) ++n;
            }
        return n;
    };
    EXPECT_GT(redPixels(54, 98), 20);
    EXPECT_EQ(redPixels(10, 54), 0);
    EXPECT_EQ(redPixels(98, 142), 0);
    EXPECT_TRUE(HasInk(*box, RECT{10, 8, 54, 68}));
}

TEST_F(WordsFormatChangeTest, TheGlyphFlagOfTheNewFormatDecidesHowCellsAreDrawn)
{
    glyphs.glyphs = u"ab";
    auto box = Box();
    Type(*box, u"abc");
    for (const WordCell* cell : box->Runs()[0]->cells) EXPECT_EQ(cell->kind, kCellFont);
    box->PlaceCaretAt(11, 10, false);
    box->ExtendSelectionTo(&overlay, 100, 10);

    WordsFormat mine = Format();
    mine.flags = kFormatUseGlyphs;
    ASSERT_EQ(box->ApplyFormatToSelection(mine), 0);
    const auto& cells = box->CurrentRun()->cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]->kind, kCellGlyph);
    EXPECT_EQ(cells[0]->glyphId, 'a' + 1000);
    EXPECT_EQ(cells[1]->kind, kCellGlyph);
    EXPECT_EQ(cells[2]->kind, kCellFont);   // no glyph was made for c
    EXPECT_EQ(cells[2]->glyphId, -1);

    // Turning the flag off draws them with the font again.
    ASSERT_EQ(box->ApplyFormatToSelection(Format()), 0);
    for (const WordCell* cell : box->CurrentRun()->cells) {
        EXPECT_EQ(cell->kind, kCellFont);
        EXPECT_EQ(cell->glyphId, -1);
    }
}

TEST_F(WordsFormatChangeTest, AChangeThatCannotGetItsBitmapChangesNothing)
{
    // "ab" and eight breaks: 204 pixels in a 400-pixel bitmap. A line word of 220 for "a" would
    // need 600 pixels.
    auto box = Box();
    Type(*box, u"ab" + std::u16string(8, u'\r'));
    box->PlaceCaretAt(11, 10, false);
    box->ExtendSelectionTo(&overlay, 11, 10);
    const std::string layout = LayoutWithHeights(*box), caret = Caret(*box), selection = Selection(*box);
    const gdip::Bitmap* bitmap = box->Bitmap();
    const ARGB corner = Pixel(*box, 12, 10);
    CWordsBase::SetBitmapLimitForTest(int64_t(800) * 400 * 4);
    shost.Reset();
    EXPECT_EQ(box->ApplyFormatToSelection(Format(220)), -1);
    EXPECT_EQ(WideToUtf8(RunText(*box)), "ab" + std::string(8, '\r'));
    EXPECT_EQ(LayoutWithHeights(*box), layout);
    EXPECT_EQ(Caret(*box), caret);
    EXPECT_EQ(Selection(*box), selection);
    EXPECT_EQ(Highlighted(*box), "a");
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(290,246)");
    EXPECT_EQ(box->Bitmap(), bitmap);
    EXPECT_EQ(Pixel(*box, 12, 10), corner);
    EXPECT_TRUE(shost.snapshots.empty() && shost.shown.empty() && shost.lineRepaints.empty());

    CWordsBase::SetBitmapLimitForTest(0);
    EXPECT_EQ(box->ApplyFormatToSelection(Format(220)), 0);
    EXPECT_EQ(box->BoxHeight(), 404);
    EXPECT_EQ(WideToUtf8(RunText(*box)), "a|b" + std::string(8, '\r'));
}

}   // namespace
}   // namespace text_test
