// The caret placed by clicks and moved by keys, selection by dragging, hit zones and dragging
// the right edge. Text "ab", break, "cd" in a box made at (100, 50): a@10,8 b@22,8 ¶@34,8
// c@10,28 d@22,28, steps of 12, lines of 20, box 200 × 64.
#include <gtest/gtest.h>

#include "tests/text/TextTestSupport.h"

namespace text_test {
namespace {

class WordsCaretTest : public BoxTest {
public:
    std::unique_ptr<CWords> TwoLines()
    {
        auto box = NewBox();
        Type(*box, u"ab\rcd");
        host.Reset();
        return box;
    }
    // The caret as "state run:cell flag (x,y)".
    static std::string Caret(const CWords& box) { return CaretString(box); }
    static std::string Highlighted(const CWords& box) { return HighlightedText(box); }
};

TEST_F(WordsCaretTest, ClicksBeforeInsideAndAfterTheText)
{
    struct Case {
        int32_t x, y;
        int result;
        const char* caret;
    };
    const Case cases[] = {
        {10, 8, 0, "3 0:0 before (10,8)"},
        {17, 10, 0, "3 0:0 before (10,8)"},    // exactly x + 0.6 × step: before
        {18, 10, 0, "4 0:0 after (22,8)"},     // one pixel further: after
        {30, 27, 0, "4 0:1 after (34,8)"},
        {100, 10, 0, "4 0:2 before (34,8)"},   // the break reaches the end of the line
        {187, 10, 0, "4 0:2 before (34,8)"},
        {15, 28, 0, "4 0:3 before (10,28)"},   // the first row of the second line
        {15, 47, 0, "4 0:3 before (10,28)"},
        {29, 30, 0, "4 0:4 before (22,28)"},
        {30, 30, 0, "5 0:4 after (34,28)"},
        {40, 30, 0, "5 0:4 (34,28)"},          // right of the last cell
        {5, 10, -1, nullptr},                  // left margin
        {188, 10, -1, nullptr},                // right margin
        {15, 5, -1, nullptr},                  // top margin
        {15, 48, -1, nullptr},                 // the bottom 16 pixels
    };
    for (const Case& c : cases) {
        auto box = TwoLines();
        EXPECT_EQ(box->PlaceCaretAt(c.x, c.y, false), c.result) << c.x << ',' << c.y;
        if (c.caret) {
            EXPECT_EQ(Caret(*box), c.caret) << c.x << ',' << c.y;
            EXPECT_EQ(Str(box->Pen()), Str(box->CaretPoint()));
            EXPECT_EQ(box->LineHeight(), 20);
            ASSERT_EQ(host.scrolls.size(), 1u);
        } else {
            EXPECT_EQ(box->GetCaretState(), kCaretNone) << c.x << ',' << c.y;
            EXPECT_TRUE(host.scrolls.empty());
        }
    }

    // Below the last line, the caret goes after the last cell; a sheet point is made box-relative.
    auto tall = NewBox();
    Type(*tall, u"ab\rcd\r\r");
    EXPECT_EQ(tall->PlaceCaretAt(90 + 15, 42 + 75, true), 0);
    EXPECT_EQ(Caret(*tall), "5 0:6 (10,68)");   // after the final break: the start of its empty line
}

TEST_F(WordsCaretTest, EveryCellCanBeClickedAcrossRunsAndWrappedLines)
{
    // Six runs of mixed widths, with breaks, wrapped at a 200-pixel edge.
    auto box = NewBox();
    measurer.widths = {{u'i', 4}, {u'W', 18}};
    const std::u16string pieces[] = {u"abWi", u"cdiiW\rx", u"WWWWWWWWWW", u"\r\rq", u"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", u"zWWWWWWWWWW"};
    for (size_t i = 0; i < std::size(pieces); ++i) {
        const auto codes = Codes(pieces[i]);
        if (i == 0) {
            box->InsertCodes(codes.data(), int32_t(codes.size()));
            continue;
        }
        box->BeginRunWithFormat(Format(20 + int32_t(i) * 2));
        box->InsertCodesAfterFormat(codes.data(), int32_t(codes.size()));
    }
    ASSERT_EQ(box->Runs().size(), std::size(pieces));
    ASSERT_EQ(box->DragEdge(kZoneRightEdge, box->BoxRect().left + 200, 0, &host), 0);
    int wrapped = 0;
    const WordCell* previous = nullptr;
    for (size_t r = 0; r < box->Runs().size(); ++r) {
        const WordsRun* run = box->Runs()[r];
        for (size_t c = 0; c < run->cells.size(); ++c) {
            const WordCell cell = *run->cells[c];
            if (cell.x == 10 && previous && !previous->IsBreak()) ++wrapped;
            previous = run->cells[c];
            const int32_t step = cell.IsBreak() ? 188 - cell.x : cell.width + run->Format().spacing;
            // Near the left edge the caret goes before the cell, near the right edge after it.
            EXPECT_EQ(box->PlaceCaretAt(cell.x, cell.y, false), 0);
            EXPECT_EQ(box->CurrentRunIndex(), int32_t(r));
            EXPECT_EQ(box->CurrentCellIndex(), int32_t(c)) << "run " << r << " cell " << c;
            EXPECT_TRUE(box->CurrentCell()->flags & kCellCaretBefore);
            if (!cell.IsBreak()) {
                EXPECT_EQ(box->PlaceCaretAt(cell.x + step - 1, cell.y + cell.lineHeight - 1, false), 0);
                EXPECT_EQ(box->CurrentCellIndex(), int32_t(c)) << "run " << r << " cell " << c;
                EXPECT_TRUE(box->CurrentCell()->flags & kCellCaretAfter);
            }
            int32_t lr, lc;
            EXPECT_EQ(box->LocateCell(POINT{cell.x, cell.y}, lr, lc), 0);
            EXPECT_EQ(lr * 100 + lc, int32_t(r) * 100 + int32_t(c));
        }
    }
    EXPECT_GT(wrapped, 2) << LayoutWithHeights(*box);

    // The first pixel row of a line that begins a new run belongs to that run.
    auto two = NewBox();
    Type(*two, u"ab\r");
    const auto codes = Codes(u"cd");
    two->BeginRunWithFormat(Format());
    two->InsertCodesAfterFormat(codes.data(), 2);
    EXPECT_EQ(two->PlaceCaretAt(15, 28, false), 0);
    EXPECT_EQ(Caret(*two), "4 1:0 before (10,28)");
    EXPECT_EQ(two->PlaceCaretAt(15, 27, false), 0);
    EXPECT_EQ(Caret(*two), "3 0:0 before (10,8)");
}

TEST_F(WordsCaretTest, ClickingABoxWithoutText)
{
    // The box the layer made for typing still has its one empty run.
    auto box = NewBox();
    EXPECT_EQ(box->PlaceCaretAt(50, 20, false), 0);
    EXPECT_EQ(Caret(*box), "0 0:-1 (10,8)");
    EXPECT_EQ(Type(*box, u"a"), 0);
    EXPECT_EQ(Layout(*box), "a@10,8");

    // A loaded box without any run takes the layer's format, made horizontal.
    host.format = Format(30);
    host.format.direction = kDirectionVertical;
    host.format.spacing = 40;
    BoxDescriptor d;
    d.box = RECT{0, 0, 200, 60};
    d.bitmapWidth = 800;
    d.bitmapHeight = 200;
    d.flags = kBoxHorizontal;
    CWords loaded(d, &host);
    EXPECT_EQ(loaded.PlaceCaretAt(5, 5, false), -1);   // still only inside the text area
    EXPECT_EQ(loaded.PlaceCaretAt(20, 20, false), 0);
    ASSERT_EQ(loaded.Runs().size(), 1u);
    EXPECT_EQ(loaded.Runs()[0]->Format().direction, kDirectionHorizontal);
    EXPECT_EQ(loaded.Runs()[0]->Format().spacing, 0);
    EXPECT_EQ(loaded.LineHeight(), 30);
    EXPECT_EQ(loaded.GetCaretState(), kCaretEmpty);
    EXPECT_EQ(Type(loaded, u"ab"), 0);
    EXPECT_EQ(Layout(loaded), "a@10,8 b@20,8");
}

TEST_F(WordsCaretTest, KeyMoves)
{
    auto box = TwoLines();   // state 2 after typing
    const char* left[] = {"1 0:3 after (22,28)", "1 0:2 after (10,28)", "1 0:1 after (34,8)", "1 0:0 after (22,8)",
                          "3 0:0 before (10,8)"};
    for (const char* expected : left) {
        EXPECT_EQ(box->CaretLeft(&overlay, false), 0);
        EXPECT_EQ(Caret(*box), expected);
        EXPECT_EQ(Str(box->Pen()), Str(box->CaretPoint()));
    }
    EXPECT_EQ(box->CaretLeft(&overlay, false), -1);
    const char* right[] = {"1 0:0 after (22,8)", "1 0:1 after (34,8)", "1 0:2 after (10,28)", "1 0:3 after (22,28)",
                           "2 0:4 after (34,28)"};
    for (const char* expected : right) {
        EXPECT_EQ(box->CaretRight(&overlay, false), 0);
        EXPECT_EQ(Caret(*box), expected);
    }
    EXPECT_EQ(box->CaretRight(&overlay, false), -1);
    EXPECT_EQ(host.caretMoves.size(), 10u);   // one run: the caret is moved, not made again
    EXPECT_EQ(host.scrolls.size(), 10u);

    // After a click before a cell, Left goes one position back: after the cell two before.
    box->PlaceCaretAt(23, 10, false);   // before b
    EXPECT_EQ(box->CaretLeft(&overlay, false), 0);
    EXPECT_EQ(Caret(*box), "3 0:0 before (10,8)");
    box->PlaceCaretAt(11, 30, false);   // before c
    EXPECT_EQ(box->CaretLeft(&overlay, false), 0);
    EXPECT_EQ(Caret(*box), "1 0:1 after (34,8)");
    box->PlaceCaretAt(11, 30, false);
    EXPECT_EQ(box->CaretRight(&overlay, false), 0);   // from before c: after c
    EXPECT_EQ(Caret(*box), "1 0:3 after (22,28)");

    // Across runs the caret is made again for the other run's font.
    auto runs = NewBox();
    Type(*runs, u"a");
    const auto codes = Codes(u"b");
    runs->BeginRunWithFormat(Format(20, 22));
    runs->InsertCodesAfterFormat(codes.data(), 1);
    host.Reset();
    EXPECT_EQ(runs->CaretLeft(&overlay, false), 0);
    EXPECT_EQ(Caret(*runs), "1 0:0 after (22,8)");
    ASSERT_EQ(host.caretHeights.size(), 1u);
    EXPECT_EQ(host.caretHeights[0], 16);
}

TEST_F(WordsCaretTest, DragSelection)
{
    auto box = NewBox();
    Type(*box, u"abcdef");
    box->PlaceCaretAt(42, 10, false);   // after c
    EXPECT_EQ(box->ExtendSelectionTo(&overlay, 11, 10), 0);   // back to a
    EXPECT_EQ(Highlighted(*box), "abc");
    EXPECT_EQ(box->SelectionCount(), -2);
    EXPECT_EQ(overlay.painted.size(), 3u);
    EXPECT_EQ(box->ExtendSelectionTo(&overlay, 12, 12), -1);   // the same cell again
    EXPECT_EQ(box->ExtendSelectionTo(&overlay, 60, 10), 0);    // past the caret to e
    EXPECT_EQ(Highlighted(*box), "cde");
    EXPECT_EQ(box->SelectionCount(), 2);
    EXPECT_EQ(box->ExtendSelectionTo(&overlay, 47, 10), 0);    // back to d
    EXPECT_EQ(Highlighted(*box), "cd");
    EXPECT_EQ(box->ExtendSelectionTo(&overlay, 5, 10), -1);    // outside the text area
    const auto& cell = overlay.painted.back();
    EXPECT_TRUE(cell.first);
    EXPECT_EQ(Str(cell.second), "(46,8)-(58,28)");   // the cell's step over its line height

    // Returning to the caret's cell leaves that one cell selected.
    EXPECT_EQ(box->ExtendSelectionTo(&overlay, 36, 10), 0);
    EXPECT_EQ(Highlighted(*box), "c");
    EXPECT_EQ(box->SelectionCount(), 0);
    EXPECT_TRUE(box->HasSelection());

    overlay.painted.clear();
    EXPECT_EQ(box->ClearSelection(&overlay), 0);
    EXPECT_EQ(Highlighted(*box), "");
    EXPECT_FALSE(box->HasSelection());
    EXPECT_EQ(overlay.snapshotsFreed, 1);
    ASSERT_EQ(overlay.painted.size(), 1u);   // one quiet repaint of the band
    EXPECT_FALSE(overlay.painted[0].first);
    EXPECT_EQ(Str(overlay.painted[0].second), "(0,8)-(200,28)");
}

TEST_F(WordsCaretTest, CollapsingASelection)
{
    auto box = NewBox();
    Type(*box, u"abcdef");
    box->PlaceCaretAt(36, 10, false);   // before c
    box->ExtendSelectionTo(&overlay, 60, 10);   // c to e
    EXPECT_EQ(Highlighted(*box), "cde");
    EXPECT_EQ(box->CaretLeft(&overlay, true), 0);
    EXPECT_EQ(Caret(*box), "1 0:1 after (34,8)");   // just before the selection
    EXPECT_EQ(Highlighted(*box), "");
    EXPECT_FALSE(box->HasSelection());

    box->PlaceCaretAt(42, 10, false);   // after c
    box->ExtendSelectionTo(&overlay, 11, 10);   // back to a
    EXPECT_EQ(box->CaretLeft(&overlay, true), 0);
    EXPECT_EQ(Caret(*box), "3 0:0 before (10,8)");

    box->PlaceCaretAt(42, 10, false);
    box->ExtendSelectionTo(&overlay, 71, 10);   // to f, the last cell
    EXPECT_EQ(box->CaretRight(&overlay, true), 0);
    EXPECT_EQ(Caret(*box), "2 0:5 after (82,8)");

    box->PlaceCaretAt(42, 10, false);
    box->ExtendSelectionTo(&overlay, 11, 10);
    EXPECT_EQ(box->CaretRight(&overlay, true), 0);   // the other end lies before: the caret cell's end
    EXPECT_EQ(Caret(*box), "1 0:2 after (46,8)");
}

TEST_F(WordsCaretTest, HitZonesAndDraggingTheRightEdge)
{
    auto box = TwoLines();   // (90,42)-(290,106)
    struct Zone {
        int32_t x, y, zone;
    };
    const Zone zones[] = {{287, 50, kZoneRightEdge}, {292, 105, kZoneRightEdge}, {293, 50, kZoneNone},
                          {290, 106, kZoneNone},      {70, 42, kZoneMoveHandle}, {89, 61, kZoneMoveHandle},
                          {89, 62, kZoneNone},        {90, 42, kZoneInside},     {286, 105, kZoneInside},
                          {69, 50, kZoneNone}};
    for (const Zone& z : zones) EXPECT_EQ(box->HitZone(z.x, z.y), z.zone) << z.x << ',' << z.y;

    EXPECT_EQ(box->DragEdge(kZoneRightEdge, 90 + 199, 50, &host), -1);   // narrower than 200
    EXPECT_EQ(box->DragEdge(kZoneMoveHandle, 90 + 500, 50, &host), -1);
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(290,106)");

    EXPECT_EQ(box->DragEdge(kZoneRightEdge, 90 + 500, 50, &host), 0);
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(590,106)");
    EXPECT_EQ(Str(box->BitmapRect()), "(90,42)-(890,242)");
    EXPECT_TRUE(box->IsFixed());
    EXPECT_EQ(box->GetCaretState(), kCaretNone);
    EXPECT_EQ(Str(box->PrevBoxRect()), "(90,42)-(290,106)");
    EXPECT_EQ(box->Runs()[0]->cells[2]->width, 500 - 34 - 12);   // the break fills the wider line

    // Narrow again: the text wraps at the new edge and the box grows down.
    auto line = NewBox();
    Type(*line, std::u16string(30, u'x'));
    EXPECT_EQ(line->DragEdge(kZoneRightEdge, 90 + 200, 50, &host), 0);
    EXPECT_EQ(line->Runs()[0]->cells[13]->y, 8);   // 14 steps fit before 200 - 12
    EXPECT_EQ(line->Runs()[0]->cells[14]->y, 28);
    EXPECT_EQ(line->BoxHeight(), 48 + 20 + 16);
    EXPECT_EQ(line->Bitmap()->GetWidth(), 400u);
    EXPECT_TRUE(HasInk(*line, RECT{10, 28, 190, 48}));
}

}   // namespace
}   // namespace text_test
