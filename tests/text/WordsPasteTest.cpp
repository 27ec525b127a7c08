// Pasting into a horizontal box: plain strings at the caret, the first content of a box made for
// pasting, and formatted runs inserted at a split of the caret's run.
#include <gtest/gtest.h>

#include <functional>

#include "text/RunHelpers.h"
#include "tests/text/TextTestSupport.h"

namespace text_test {
namespace {

// Checks two ways of pasting, plain strings and formatted runs, by comparing cell positions, run
// boundaries, caret and host calls after each paste. A box with text takes InsertString at its
// caret, or SplitRunAtCaret and then InsertRuns, in that order, because the runs go in at the
// split. A box without text takes SetString or SetRuns; these refuse a box that has text, and
// InsertString refuses one that has none. The host keeps a record of its calls, so the tests reset
// it just before a paste whose calls they count.
class WordsPasteTest : public BoxTest {
public:
    // A box as the text layer makes it for pasting: no run yet, state 0.
    std::unique_ptr<CWords> PasteBox()
    {
        // No AddRun follows, so the list of runs stays empty and SetString or SetRuns has to
        // supply the first one.
        auto box = std::make_unique<CWords>(Format(), &host, 100, 50);
        box->SetCaretState(kCaretEmpty);
        host.Reset();
        return box;
    }
    // A clipboard run: cells 10 wide and 16 high, positions left from where they were copied.
    static WordsRun* ClipRun(const std::u16string& text, const WordsFormat& format)
    {
        // The caller owns the run and its cells and has to free them; the tests do so through
        // RunList, because the box does not take them over.
        auto* run = new WordsRun;
        run->rec.format = format;
        for (char16_t c : text) {
            auto* cell = new WordCell;
            cell->code = c;
            cell->width = 10;
            cell->height = 16;
            // Expected positions start at x 10 and y 8, so a cell that kept its copied position
            // would show at once in the layout string.
            cell->x = 500;
            cell->y = 500;
            run->cells.push_back(cell);
        }
        return run;
    }
    // Frees the clipboard runs when it goes out of scope, which also covers an ASSERT that leaves
    // the test early.
    struct RunList {
        std::vector<WordsRun*> runs;
        ~RunList() { FreeRunList(runs); }
    };
};

TEST_F(WordsPasteTest, StringsGoInAtTheCaret)
{
    struct Case {
        const char* name;
        std::u16string typed;
        POINT click;   // (0, 0): no click
        std::u16string pasted;
        const char* layout;
        int32_t state;
        const char* caret;
    };
    // Typed cells step by 12: 10 wide plus a spacing of 2, so a starts at 10, b at 22 and c at 34.
    // A click at 18 falls in the right half of a and one at 23 in the left half of b; both mean
    // the gap between a and b, which is why the second and third cases expect the same result. The
    // pair \r\n becomes one break cell, not two.
    const Case cases[] = {
        {"at the end", u"ab", {0, 0}, u"c\r\nd", "a@10,8 b@22,8 c@34,8 \xC2\xB6@46,8 d@10,28", kCaretAtEnd, "(22,28)"},
        {"after a clicked cell", u"abc", {18, 10}, u"xy", "a@10,8 x@22,8 y@34,8 b@46,8 c@58,8", kCaretInside,
         "(46,8)"},
        {"before a clicked cell", u"abc", {23, 10}, u"xy", "a@10,8 x@22,8 y@34,8 b@46,8 c@58,8", kCaretInside,
         "(46,8)"},
        {"a break inside", u"abc", {18, 10}, u"\r\n", "a@10,8 \xC2\xB6@22,8 b@10,28 c@22,28", kCaretInside, "(10,28)"},
    };
    for (const Case& c : cases) {
        auto box = NewBox();
        Type(*box, c.typed);
        if (c.click.x) box->PlaceCaretAt(c.click.x, c.click.y, false);
        host.Reset();
        EXPECT_EQ(box->InsertString(c.pasted), 0) << c.name;
        EXPECT_EQ(Layout(*box), c.layout) << c.name;
        EXPECT_EQ(box->GetCaretState(), c.state) << c.name;
        // With text behind the paste, the caret stands at the left edge of the cell that was
        // pushed on: x at 22 and y at 34 put b, and the caret, at 46. After a pasted break that
        // cell starts the next line, hence (10,28).
        EXPECT_EQ(Str(box->CaretPoint()), c.caret) << c.name;
        EXPECT_EQ(host.caretsMade.size(), 1u) << c.name;   // the overlay caret is made again
    }

    auto box = NewBox();
    EXPECT_EQ(box->InsertString(u"x"), -1);   // state 0: that is SetString's case
    Type(*box, u"ab");
    EXPECT_EQ(box->InsertString(u""), -1);
    // A lone line feed makes no cell, so this string counts as empty and is refused in the same
    // way.
    EXPECT_EQ(box->InsertString(u"\n"), -1);
    // The point (5,5) lies in the margin, left of and above the first cell at (10,8), so the click
    // leaves the box without a caret and the next insert has no place to go.
    box->PlaceCaretAt(5, 5, false);
    EXPECT_EQ(box->InsertString(u"x"), -1);   // no caret
    EXPECT_EQ(Text(*box), u"ab");
}

TEST_F(WordsPasteTest, SetStringFillsABoxWithoutText)
{
    auto box = PasteBox();
    EXPECT_EQ(box->SetString(u"a\r\nb"), 0);
    EXPECT_EQ(Layout(*box), "a@10,8 \xC2\xB6@22,8 b@10,28");
    ASSERT_EQ(box->Runs().size(), 1u);
    EXPECT_EQ(box->GetCaretState(), kCaretAtEnd);
    EXPECT_EQ(Str(box->CaretPoint()), "(22,28)");
    // Two lines of 20 with the margins of 8 above and 16 below give the height of 64, from 42 to
    // 106. The left and top edges lie 10 and 8 before the press point (100,50), so that the text
    // starts exactly there.
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(290,106)");
    EXPECT_EQ(Str(box->PrevBoxRect()), "(100,50)-(100,50)");   // the empty text start
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].type, 2);
    ASSERT_EQ(host.overlayRects.size(), 1u);
    // The overlay gets the rectangle in the box's own coordinates: the same 200 by 64, moved to
    // the origin.
    EXPECT_EQ(Str(host.overlayRects[0]), "(0,0)-(200,64)");
    ASSERT_EQ(host.caretsMade.size(), 1u);
    EXPECT_EQ(Str(host.caretsMade[0]), "(22,28)");
    EXPECT_EQ(box->SetString(u"c"), -1);   // the box has text now

    // A box made by typing still holds its first empty run: the pasted text replaces it.
    host.format = Format(30);
    auto typed = NewBox();
    ASSERT_EQ(typed->Runs().size(), 1u);
    EXPECT_EQ(typed->SetString(u"xy"), 0);
    ASSERT_EQ(typed->Runs().size(), 1u);
    EXPECT_EQ(RunText(*typed), u"xy");
    // The index has to name the run that replaced the empty one; with a single run in the list, 0
    // is the only valid value.
    EXPECT_EQ(typed->CurrentRunIndex(), 0);
    EXPECT_EQ(typed->Runs()[0]->Format().lineWord, 30);
    EXPECT_EQ(LayoutWithHeights(*typed), "x@10,8/30 y@22,8/30");
}

TEST_F(WordsPasteTest, RunsGoInAtASplitOfTheCaretsRun)
{
    // Direction and spacing are deliberately wrong for a horizontal box, so that the case loop can
    // see InsertRuns convert them.
    WordsFormat vertical = Format(24);
    vertical.direction = kDirectionVertical;
    vertical.spacing = 40;   // a column width in the vertical box
    struct Case {
        const char* name;
        std::function<void(WordsPasteTest&, CWords&)> setup;
        const char* runs;
        const char* layout;
        int32_t state;
        const char* caret;
    };
    using T = WordsPasteTest;
    // Pasted cells step by 10, not 12, because their spacing is set to 0. In the first case X
    // lands at 34, Y at 44 and c at 54, where the caret then stands. A paste at either end of a
    // run must not leave an empty run beside it: the expected strings show XY|ab and ab|XY with no
    // extra separator.
    const Case cases[] = {
        {"inside a run",
         [](T& t, CWords& b) {
             t.Type(b, u"abcd");
             b.PlaceCaretAt(30, 10, false);
         },
         "ab|XY|cd", "a@10,8 b@22,8 X@34,8 Y@44,8 c@54,8 d@66,8", kCaretInside, "(54,8)"},
        {"at the end", [](T& t, CWords& b) { t.Type(b, u"ab"); }, "ab|XY", "a@10,8 b@22,8 X@34,8 Y@44,8", kCaretAtEnd,
         "(54,8)"},
        {"before the first cell",
         [](T& t, CWords& b) {
             t.Type(b, u"ab");
             b.PlaceCaretAt(11, 10, false);
         },
         "XY|ab", "X@10,8 Y@20,8 a@30,8 b@42,8", kCaretInside, "(30,8)"},
        {"before a cell inside",
         [](T& t, CWords& b) {
             t.Type(b, u"abcd");
             b.PlaceCaretAt(23, 10, false);
         },
         "a|XY|bcd", "a@10,8 X@22,8 Y@32,8 b@42,8 c@54,8 d@66,8", kCaretInside, "(42,8)"},
        {"after a run's last cell",
         [](T& t, CWords& b) {
             t.Type(b, u"a");
             const auto codes = Codes(u"b");
             // Gives b a run of its own although the format is the same, so the caret after a sits
             // on an existing run boundary and the split has no cells to move.
             b.BeginRunWithFormat(Format());
             b.InsertCodesAfterFormat(codes.data(), 1);
             b.PlaceCaretAt(18, 10, false);
         },
         "a|XY|b", "a@10,8 X@22,8 Y@32,8 b@42,8", kCaretInside, "(42,8)"},
    };
    for (const Case& c : cases) {
        auto box = NewBox();
        c.setup(*this, *box);
        EXPECT_EQ(box->SplitRunAtCaret(), 0) << c.name;
        RunList list;
        list.runs.push_back(ClipRun(u"XY", vertical));
        host.Reset();
        EXPECT_EQ(box->InsertRuns(list.runs), 0) << c.name;
        EXPECT_EQ(RunText(*box), Utf8ToWide(c.runs)) << c.name;
        EXPECT_EQ(Layout(*box), c.layout) << c.name;
        EXPECT_EQ(box->GetCaretState(), c.state) << c.name;
        EXPECT_EQ(Str(box->CaretPoint()), c.caret) << c.name;
        // Runs from a vertical box become horizontal, without the column width; the caller's
        // list is changed, and the box holds copies.
        EXPECT_EQ(list.runs[0]->Format().direction, kDirectionHorizontal) << c.name;
        EXPECT_EQ(list.runs[0]->Format().spacing, 0) << c.name;
        // The current cell is the last one pasted, even where the caret is drawn at the left edge
        // of the cell after it.
        EXPECT_EQ(box->CurrentCell()->code, 'Y') << c.name;
        EXPECT_NE(list.runs[0]->cells[1], box->CurrentCell()) << c.name;
        EXPECT_EQ(host.caretsMade.size(), 1u) << c.name;
    }

    // Nothing to insert: the split is taken back.
    auto box = NewBox();
    Type(*box, u"abcd");
    box->PlaceCaretAt(30, 10, false);
    box->SplitRunAtCaret();
    RunList none;
    // A run without cells counts as nothing, so a list that is not empty can still be refused.
    none.runs.push_back(ClipRun(u"", Format()));
    EXPECT_EQ(box->InsertRuns(none.runs), -1);
    EXPECT_EQ(RunText(*box), u"abcd");
    // The caret is also back as the click left it: x 30 is in the right half of b, which spans 22
    // to 34, so b is current again.
    EXPECT_EQ(box->GetCaretState(), kCaretInsideClick);
    EXPECT_EQ(box->CurrentCell()->code, 'b');
}

TEST_F(WordsPasteTest, SetRunsFillsABoxWithoutText)
{
    auto box = PasteBox();
    RunList list;
    list.runs.push_back(ClipRun(u"ab", Format(20)));
    list.runs.push_back(ClipRun(u"c", Format(30)));
    EXPECT_EQ(box->SetRuns(list.runs), 0);
    EXPECT_EQ(RunText(*box), u"ab|c");
    // The runs share one line, and the tallest line word sets its height, so a and b report 30
    // although their own format says 20. The step is 12 here because these formats keep their
    // spacing of 2.
    EXPECT_EQ(LayoutWithHeights(*box), "a@10,8/30 b@22,8/30 c@34,8/30");
    EXPECT_EQ(box->GetCaretState(), kCaretAtEnd);
    EXPECT_EQ(box->CurrentRunIndex(), 1);
    EXPECT_EQ(box->CurrentCellIndex(), 0);
    EXPECT_EQ(Str(box->CaretPoint()), "(46,8)");
    EXPECT_EQ(box->BoxHeight(), 8 + 30 + 16);
    EXPECT_TRUE(HasInk(*box, RECT{10, 8, 46, 38}));
    EXPECT_EQ(box->SetRuns(list.runs), -1);   // the box has text now

    RunList empty;
    auto other = PasteBox();
    EXPECT_EQ(other->SetRuns(empty.runs), -1);
    empty.runs.push_back(ClipRun(u"", Format()));
    EXPECT_EQ(other->SetRuns(empty.runs), -1);
    // A refused paste must not leave an empty run behind, or the box would no longer be in the
    // state it was made in.
    EXPECT_TRUE(other->Runs().empty());
}

TEST_F(WordsPasteTest, ASplitWithoutRunsPastedIntoItIsTakenBack)
{
    auto box = NewBox();
    Type(*box, u"abcd");
    box->PlaceCaretAt(30, 10, false);
    box->SplitRunAtCaret();
    EXPECT_EQ(RunText(*box), u"ab|cd");
    EXPECT_EQ(box->GetCaretState(), kCaretInsideClick);
    // The split is undone before the click takes effect. In the joined text d spans 46 to 58, so x
    // 50 is in its left half and the caret goes before d, which is where the x is typed
    // afterwards.
    box->PlaceCaretAt(50, 10, false);   // anything else comes first
    EXPECT_EQ(RunText(*box), u"abcd");
    EXPECT_EQ(Type(*box, u"x"), 0);
    EXPECT_EQ(Text(*box), u"abcxd");
}

}   // namespace
}   // namespace text_test
