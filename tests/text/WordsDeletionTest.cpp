// Deleting from a horizontal box: Backspace, Delete and deleting a selection, where the cells and
// the caret end up, what the box asks of the overlay, what is rendered again, and the emptied box
// made fresh. Runs are written "ab|cd"; "red" runs have the default geometry in another colour.
#include <gtest/gtest.h>

#include <functional>

#include "tests/text/WordsEditFixture.h"

namespace text_test {
namespace {

class WordsDeletionTest : public EditTest {
public:
    struct Case {
        const char* name;
        std::function<void(WordsDeletionTest&, CWords&)> script;
        std::function<int(CWords&)> edit;
        int result;
        const char* runs;
        const char* layout;
        const char* caret;
        const char* box;
    };
    void Check(const Case& c)
    {
        host.Reset();
        auto box = NewBox();
        c.script(*this, *box);
        const std::u16string runsBefore = RunText(*box);
        const RECT boxBefore = box->BoxRect();
        EXPECT_EQ(c.edit(*box), c.result) << c.name;
        EXPECT_EQ(WideToUtf8(RunText(*box)), c.runs) << c.name;
        EXPECT_EQ(Layout(*box), c.layout) << c.name;
        EXPECT_EQ(Caret(*box), c.caret) << c.name;
        EXPECT_EQ(Str(box->BoxRect()), c.box) << c.name;
        EXPECT_EQ(StrayCaretFlags(*box), 0) << c.name;
        if (c.result == 0 && RunText(*box) != runsBefore) {
            EXPECT_EQ(Str(box->Pen()), Str(box->CaretPoint())) << c.name;
            EXPECT_EQ(Str(box->PrevBoxRect()), Str(boxBefore)) << c.name;
        }
        // Whatever happened, the box goes on taking text.
        if (c.result != 1 && box->GetCaretState() != kCaretNone) {
            EXPECT_EQ(Type(*box, u"z"), 0) << c.name;
        }
    }
};

using T = WordsDeletionTest;
int Backspace(CWords& b) { return b.Backspace(); }
int Delete(CWords& b) { return b.DeleteForward(); }
int DeleteSelection(CWords& b) { return b.DeleteSelection(); }

// Runs "ab", "cd" (red): a@10 b@22 c@34 d@46 on y 8.
void TwoRuns(T& t, CWords& b)
{
    t.Type(b, u"ab");
    t.TypeIn(b, T::Red(), u"cd");
}
// Runs "ab", "X" (red), "cd" in the format of the first.
void ThreeRuns(T& t, CWords& b)
{
    t.Type(b, u"ab");
    t.TypeIn(b, T::Red(), u"X");
    t.TypeIn(b, Format(), u"cd");
}

TEST_F(WordsDeletionTest, Backspace)
{
    const Case cases[] = {
        {"at the end", [](T& t, CWords& b) { t.Type(b, u"abc"); }, Backspace, 0, "ab", "a@10,8 b@22,8",
         "2 0:1 (34,8)", "(90,42)-(290,86)"},
        {"at the end, the last run's only cell",
         [](T& t, CWords& b) {
             t.Type(b, u"ab");
             t.TypeIn(b, T::Red(), u"c");
         },
         Backspace, 0, "ab", "a@10,8 b@22,8", "5 0:1 (34,8)", "(90,42)-(290,86)"},
        {"at the end, a final break", [](T& t, CWords& b) { t.Type(b, u"ab\r"); }, Backspace, 0, "ab",
         "a@10,8 b@22,8", "2 0:1 (34,8)", "(90,42)-(290,86)"},
        {"at the end, leaving a final break", [](T& t, CWords& b) { t.Type(b, u"ab\rc"); }, Backspace, 0,
         "ab\r", "a@10,8 b@22,8 \xC2\xB6@34,8", "2 0:2 (10,28)", "(90,42)-(290,106)"},
        {"after a key move",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Left(b);
         },
         Backspace, 0, "ac", "a@10,8 c@22,8", "1 0:0 after (22,8)", "(90,42)-(290,86)"},
        {"after the first cell of a later run",
         [](T& t, CWords& b) {
             TwoRuns(t, b);
             t.Click(b, 42, 10);   // after c
         },
         Backspace, 0, "ab|d", "a@10,8 b@22,8 d@34,8", "4 0:1 after (34,8)", "(90,42)-(290,86)"},
        {"after the box's first cell",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 18, 10);
         },
         Backspace, 0, "bc", "b@10,8 c@22,8", "3 0:0 before (10,8)", "(90,42)-(290,86)"},
        {"after a run of one cell: its neighbours stay two runs",
         [](T& t, CWords& b) {
             ThreeRuns(t, b);
             t.Click(b, 42, 10);   // after X
         },
         Backspace, 0, "ab|cd", "a@10,8 b@22,8 c@34,8 d@46,8", "4 0:1 after (34,8)", "(90,42)-(290,86)"},
        {"before a clicked cell, reaching the start",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 23, 10);   // before b
         },
         Backspace, 0, "bc", "b@10,8 c@22,8", "3 0:0 before (10,8)", "(90,42)-(290,86)"},
        {"before a clicked cell inside",
         [](T& t, CWords& b) {
             t.Type(b, u"abcd");
             t.Click(b, 35, 10);   // before c
         },
         Backspace, 0, "acd", "a@10,8 c@22,8 d@34,8", "4 0:1 before (22,8)", "(90,42)-(290,86)"},
        {"before the first cell of a later run",
         [](T& t, CWords& b) {
             TwoRuns(t, b);
             t.Click(b, 35, 10);   // before c
         },
         Backspace, 0, "a|cd", "a@10,8 c@22,8 d@34,8", "4 1:0 before (22,8)", "(90,42)-(290,86)"},
        {"before a run whose one-cell neighbour goes",
         [](T& t, CWords& b) {
             ThreeRuns(t, b);
             t.Click(b, 47, 10);   // before c
         },
         Backspace, 0, "ab|cd", "a@10,8 b@22,8 c@34,8 d@46,8", "4 1:0 before (34,8)", "(90,42)-(290,86)"},
        {"a break, joining two lines",
         [](T& t, CWords& b) {
             t.Type(b, u"ab\rcd");
             t.Click(b, 15, 30);   // before c
         },
         Backspace, 0, "abcd", "a@10,8 b@22,8 c@34,8 d@46,8", "4 0:2 before (34,8)", "(90,42)-(290,86)"},
        {"before the first cell: nothing to delete",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 11, 10);
         },
         Backspace, -1, "abc", "a@10,8 b@22,8 c@34,8", "3 0:0 before (10,8)", "(90,42)-(290,86)"},
        {"without a caret",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 5, 5);
         },
         Backspace, -1, "abc", "a@10,8 b@22,8 c@34,8", "6 0:2 (46,8)", "(90,42)-(290,86)"},
        {"in a new box", [](T&, CWords&) {}, Backspace, -1, "", "", "0 0:-1 (10,8)", "(90,42)-(290,86)"},
        {"of the only character", [](T& t, CWords& b) { t.Type(b, u"a"); }, Backspace, 1, "", "",
         "0 -1:-1 (10,8)", "(90,42)-(290,86)"},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(WordsDeletionTest, Delete)
{
    const Case cases[] = {
        {"after the last cell", [](T& t, CWords& b) { t.Type(b, u"abc"); }, Delete, -1, "abc",
         "a@10,8 b@22,8 c@34,8", "2 0:2 (46,8)", "(90,42)-(290,86)"},
        {"before a clicked cell",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 23, 10);   // before b
         },
         Delete, 0, "ac", "a@10,8 c@22,8", "1 0:0 after (22,8)", "(90,42)-(290,86)"},
        {"before the last cell",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 35, 10);   // before c
         },
         Delete, 0, "ab", "a@10,8 b@22,8", "5 0:1 (34,8)", "(90,42)-(290,86)"},
        {"before the last cell, the last run's only cell",
         [](T& t, CWords& b) {
             t.Type(b, u"ab");
             t.TypeIn(b, T::Red(), u"c");
             t.Click(b, 35, 10);
         },
         Delete, 0, "ab", "a@10,8 b@22,8", "5 0:1 (34,8)", "(90,42)-(290,86)"},
        {"at the start",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 11, 10);
         },
         Delete, 0, "bc", "b@10,8 c@22,8", "3 0:0 before (10,8)", "(90,42)-(290,86)"},
        {"at the start, the first run's only cell",
         [](T& t, CWords& b) {
             t.Type(b, u"a");
             t.TypeIn(b, T::Red(), u"bc");
             t.Click(b, 11, 10);
         },
         Delete, 0, "bc", "b@10,8 c@22,8", "3 0:0 before (10,8)", "(90,42)-(290,86)"},
        {"before the first cell of a later run",
         [](T& t, CWords& b) {
             TwoRuns(t, b);
             t.Click(b, 35, 10);   // before c
         },
         Delete, 0, "ab|d", "a@10,8 b@22,8 d@34,8", "4 0:1 after (34,8)", "(90,42)-(290,86)"},
        {"after a key move",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Left(b);
             t.Left(b);   // after a
         },
         Delete, 0, "ac", "a@10,8 c@22,8", "1 0:0 after (22,8)", "(90,42)-(290,86)"},
        {"the next run's only cell: its neighbours stay two runs",
         [](T& t, CWords& b) {
             ThreeRuns(t, b);
             t.Click(b, 30, 10);   // after b
         },
         Delete, 0, "ab|cd", "a@10,8 b@22,8 c@34,8 d@46,8", "4 0:1 after (34,8)", "(90,42)-(290,86)"},
        {"up to the end",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Left(b);   // after b
         },
         Delete, 0, "ab", "a@10,8 b@22,8", "2 0:1 after (34,8)", "(90,42)-(290,86)"},
        {"a break, joining two lines",
         [](T& t, CWords& b) {
             t.Type(b, u"ab\rcd");
             t.Click(b, 30, 10);   // after b
         },
         Delete, 0, "abcd", "a@10,8 b@22,8 c@34,8 d@46,8", "4 0:1 after (34,8)", "(90,42)-(290,86)"},
        {"without a caret",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 5, 5);
         },
         Delete, -1, "abc", "a@10,8 b@22,8 c@34,8", "6 0:2 (46,8)", "(90,42)-(290,86)"},
        {"of the only character",
         [](T& t, CWords& b) {
             t.Type(b, u"a");
             t.Click(b, 11, 10);
         },
         Delete, 1, "", "", "0 -1:-1 (10,8)", "(90,42)-(290,86)"},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(WordsDeletionTest, DeletingASelection)
{
    const Case cases[] = {
        {"from the middle of one run into the middle of another",
         [](T& t, CWords& b) {
             TwoRuns(t, b);
             t.TypeIn(b, Format(), u"ef");
             t.Click(b, 23, 10);   // b
             t.Drag(b, 60, 10);    // to e
         },
         DeleteSelection, 0, "a|f", "a@10,8 f@22,8", "4 0:0 after (22,8)", "(90,42)-(290,86)"},
        {"backwards inside one run",
         [](T& t, CWords& b) {
             t.Type(b, u"abcde");
             t.Click(b, 47, 10);   // d
             t.Drag(b, 23, 10);    // back to b
         },
         DeleteSelection, 0, "ae", "a@10,8 e@22,8", "4 0:0 after (22,8)", "(90,42)-(290,86)"},
        {"a whole run in the middle",
         [](T& t, CWords& b) {
             ThreeRuns(t, b);
             t.Click(b, 35, 10);   // X
         },
         [](CWords& b) { return b.DeleteRange(1, 0, 1, 0); }, 0, "ab|cd", "a@10,8 b@22,8 c@34,8 d@46,8",
         "4 0:1 after (34,8)", "(90,42)-(290,86)"},
        {"from the start through a run",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.TypeIn(b, T::Red(), u"de");
             t.Click(b, 11, 10);
             t.Drag(b, 35, 10);   // to c
         },
         DeleteSelection, 0, "de", "d@10,8 e@22,8", "3 0:0 before (10,8)", "(90,42)-(290,86)"},
        {"from the start into a run",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.TypeIn(b, T::Red(), u"de");
             t.Click(b, 11, 10);
             t.Drag(b, 47, 10);   // to d
         },
         DeleteSelection, 0, "e", "e@10,8", "3 0:0 before (10,8)", "(90,42)-(290,86)"},
        {"a whole run at the end",
         [](T& t, CWords& b) {
             TwoRuns(t, b);
             t.Click(b, 35, 10);   // c
             t.Drag(b, 47, 10);    // to d
         },
         DeleteSelection, 0, "ab", "a@10,8 b@22,8", "5 0:1 (34,8)", "(90,42)-(290,86)"},
        {"to the end from inside a run",
         [](T& t, CWords& b) {
             t.Type(b, u"abcd");
             t.Click(b, 23, 10);   // b
             t.Drag(b, 100, 10);   // past the end: d
         },
         DeleteSelection, 0, "a", "a@10,8", "5 0:0 (22,8)", "(90,42)-(290,86)"},
        {"across lines: the lines below move up",
         [](T& t, CWords& b) {
             t.Type(b, u"ab\rcd\ref");
             t.Click(b, 30, 10);   // b
             t.Drag(b, 23, 30);    // to d
         },
         DeleteSelection, 0, "a\ref", "a@10,8 \xC2\xB6@22,8 e@10,28 f@22,28", "4 0:0 after (22,8)",
         "(90,42)-(290,106)"},
        {"everything",
         [](T& t, CWords& b) {
             TwoRuns(t, b);
             t.Click(b, 11, 10);
             t.Drag(b, 100, 10);
         },
         DeleteSelection, 1, "", "", "0 -1:-1 (10,8)", "(90,42)-(290,86)"},
        {"without a selection",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 23, 10);
         },
         DeleteSelection, -1, "abc", "a@10,8 b@22,8 c@34,8", "4 0:1 before (22,8)", "(90,42)-(290,86)"},
        {"a first run after the last",
         [](T& t, CWords& b) { TwoRuns(t, b); },
         [](CWords& b) { return b.DeleteRange(1, 0, 0, 1); }, 0, "ab|cd", "a@10,8 b@22,8 c@34,8 d@46,8",
         "2 1:1 (58,8)", "(90,42)-(290,86)"},
        {"positions that do not exist",
         [](T& t, CWords& b) { TwoRuns(t, b); },
         [](CWords& b) { return b.DeleteRange(0, 1, 1, 2) == -1 && b.DeleteRange(0, 1, 0, 0) == -1 ? -1 : 0; }, -1,
         "ab|cd", "a@10,8 b@22,8 c@34,8 d@46,8", "2 1:1 (58,8)", "(90,42)-(290,86)"},
    };
    for (const Case& c : cases) Check(c);
}

TEST_F(WordsDeletionTest, AnEmptiedBoxIsUnfixedAndWithoutRuns)
{
    // A box fixed by its text and emptied by Backspace keeps its bitmap, cleared.
    auto box = NewBox();
    for (int i = 0; i < 65; ++i) Type(*box, u"x");
    ASSERT_TRUE(box->IsFixed());
    for (int i = 0; i < 64; ++i) ASSERT_EQ(box->Backspace(), 0);
    host.Reset();
    EXPECT_EQ(box->Backspace(), 1);
    EXPECT_TRUE(box->Runs().empty());
    EXPECT_FALSE(box->IsFixed());
    EXPECT_EQ(box->GetCaretState(), kCaretEmpty);
    EXPECT_EQ(Str(box->CaretPoint()), "(10,8)");
    EXPECT_EQ(Str(box->Pen()), "(10,8)");
    EXPECT_EQ(box->CurrentRun(), nullptr);
    ASSERT_NE(box->Bitmap(), nullptr);
    EXPECT_FALSE(HasInk(*box, RECT{0, 0, box->BoxWidth(), box->BoxHeight()}));
    // Nothing more can be deleted, and the box draws nothing.
    EXPECT_EQ(box->Backspace(), -1);
    EXPECT_EQ(box->DeleteForward(), -1);
    EXPECT_EQ(box->DeleteRange(0, 0, 0, 0), -1);

    // Deleting everything as a range also lets the bitmap go.
    auto all = NewBox();
    Type(*all, u"ab\rcd");
    EXPECT_EQ(all->DeleteRange(0, 0, 0, 4), 1);
    EXPECT_TRUE(all->Runs().empty());
    EXPECT_EQ(all->Bitmap(), nullptr);
    EXPECT_EQ(all->GetCaretState(), kCaretEmpty);
    EXPECT_FALSE(all->IsFixed());
}

TEST_F(WordsDeletionTest, ResetToEmptyMakesAFreshBox)
{
    auto box = NewBox();
    Type(*box, u"ab\rcd");
    box->PlaceCaretAt(11, 10, false);
    box->ExtendSelectionTo(&overlay, 100, 30);
    ASSERT_EQ(box->DeleteSelection(), 1);
    EXPECT_FALSE(box->HasSelection());

    host.Reset();
    EXPECT_EQ(box->ResetToEmpty(Format(30)), 0);
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(290,96)");   // 200 wide, line word + 24 high
    EXPECT_EQ(Str(box->BitmapRect()), "(90,42)-(890,242)");
    ASSERT_NE(box->Bitmap(), nullptr);
    EXPECT_EQ(box->Bitmap()->GetWidth(), 800u);
    EXPECT_EQ(box->Bitmap()->GetHeight(), 200u);
    EXPECT_EQ(Str(box->PrevBoxRect()), "(90,42)-(290,106)");
    ASSERT_EQ(box->Runs().size(), 1u);
    EXPECT_TRUE(box->Runs()[0]->cells.empty());
    EXPECT_EQ(box->Runs()[0]->rec.startX, 100);
    EXPECT_EQ(box->Runs()[0]->rec.startY, 50);
    EXPECT_EQ(Caret(*box), "0 0:-1 (10,8)");
    EXPECT_EQ(box->LineHeight(), 30);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].type, 1);
    EXPECT_FALSE(host.shown[0].capture);   // the bitmap keeps its size: no new background
    ASSERT_EQ(host.scrolls.size(), 1u);
    EXPECT_EQ(host.scrolls[0], (std::vector<int32_t>{10, 8, 30, 0}));
    EXPECT_EQ(Type(*box, u"x"), 0);
    EXPECT_EQ(Layout(*box), "x@10,8");
    EXPECT_EQ(box->GetCaretState(), kCaretAtEnd);

    // A box with text is not reset.
    EXPECT_EQ(box->ResetToEmpty(Format()), -1);
    EXPECT_EQ(Text(*box), u"x");

    // A vertical format becomes horizontal without its column width; a bitmap of another size
    // means the overlay takes its background again.
    auto wide = NewBox();
    Type(*wide, u"ab");
    ASSERT_EQ(wide->DragEdge(kZoneRightEdge, wide->BoxRect().left + 900, 0, &host), 0);
    wide->PlaceCaretAt(11, 10, false);
    wide->ExtendSelectionTo(&overlay, 100, 10);
    ASSERT_EQ(wide->DeleteSelection(), 1);
    WordsFormat vertical = Format(24);
    vertical.direction = kDirectionVertical;
    vertical.spacing = 40;
    host.Reset();
    EXPECT_EQ(wide->ResetToEmpty(vertical), 0);
    ASSERT_EQ(wide->Runs().size(), 1u);
    EXPECT_EQ(wide->Runs()[0]->Format().direction, kDirectionHorizontal);
    EXPECT_EQ(wide->Runs()[0]->Format().spacing, 0);
    EXPECT_EQ(wide->Runs()[0]->Format().lineWord, 24);
    EXPECT_FALSE(wide->IsFixed());
    EXPECT_EQ(Str(wide->BoxRect()), "(90,42)-(290,90)");
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_TRUE(host.shown[0].capture);
}

TEST_F(WordsDeletionTest, WhatTheOverlayIsAsked)
{
    // At the end: the overlay repaints from the caret down; a box that shrank is shown again.
    auto box = NewBox();
    Type(*box, u"ab\rc");
    host.Reset();
    ASSERT_EQ(box->Backspace(), 0);   // c
    EXPECT_TRUE(host.shown.empty());  // a final break keeps the height
    ASSERT_EQ(host.lineRepaints.size(), 1u);
    EXPECT_EQ(host.lineRepaints[0], (std::vector<int32_t>{20, 10, 28, 64}));
    ASSERT_EQ(host.caretMoves.size(), 1u);
    EXPECT_EQ(Str(host.caretMoves[0]), "(10,28)");
    EXPECT_EQ(host.scrolls.size(), 1u);
    host.Reset();
    ASSERT_EQ(box->Backspace(), 0);   // the break
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].type, 1);
    EXPECT_EQ(Str(host.shown[0].boxRect), "(90,42)-(290,86)");
    EXPECT_EQ(host.lineRepaints[0], (std::vector<int32_t>{20, 34, 8, 64}));

    // Removing the last run's only cell makes the caret again for the run before, and the view
    // is not asked to scroll.
    auto runs = NewBox();
    Type(*runs, u"ab");
    TypeIn(*runs, Format(20, 22), u"c");
    host.Reset();
    ASSERT_EQ(runs->Backspace(), 0);
    ASSERT_EQ(host.caretHeights.size(), 1u);
    EXPECT_EQ(host.caretHeights[0], 16);
    EXPECT_TRUE(host.caretMoves.empty());
    EXPECT_TRUE(host.scrolls.empty());

    // Inside: the edit update with the overlay shown as for a box that may have shrunk.
    auto lines = NewBox();
    Type(*lines, u"ab\rcd");
    lines->PlaceCaretAt(15, 30, false);   // before c
    host.Reset();
    ASSERT_EQ(lines->Backspace(), 0);     // the break
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].type, 1);
    ASSERT_EQ(host.lineRepaints.size(), 1u);
    EXPECT_EQ(host.lineRepaints[0], (std::vector<int32_t>{20, 34, 8, 64}));   // down to the old bottom
    EXPECT_EQ(host.caretMoves.size(), 1u);
    EXPECT_EQ(host.scrolls.size(), 1u);

    // A deleted selection makes the caret again, for the font of the run it stands in.
    auto sel = NewBox();
    Type(*sel, u"ab");
    TypeIn(*sel, Format(20, 22), u"cd");
    sel->PlaceCaretAt(35, 10, false);   // c
    sel->ExtendSelectionTo(&overlay, 47, 10);
    host.Reset();
    ASSERT_EQ(sel->DeleteSelection(), 0);
    ASSERT_EQ(host.caretHeights.size(), 1u);
    EXPECT_EQ(host.caretHeights[0], 16);
    EXPECT_EQ(host.scrolls.size(), 1u);
}

TEST_F(WordsDeletionTest, DeletingRendersOnlyWhatMoved)
{
    // Glyph cells make every render visible: the fake records each cell it draws.
    WordsFormat f = Format();
    f.flags = kFormatUseGlyphs;
    glyphs.glyphs = u"abcdefgh";
    auto box = NewBox(f);
    Type(*box, u"abcd\ref\rg");
    auto drawn = [this] {
        std::u16string s;
        for (const auto& d : glyphs.drawn) s += char16_t(d.code);
        glyphs.drawn.clear();
        return s;
    };
    drawn();

    // At the end nothing is drawn: the pixels of g go.
    host.Reset();
    ASSERT_EQ(box->Backspace(), 0);
    EXPECT_EQ(drawn(), u"");
    EXPECT_EQ(Pixel(*box, 12, 50), kBlankPixel);
    EXPECT_EQ(Pixel(*box, 12, 30), glyphs.ink);   // e stays

    // Inside a line that keeps its height, only that line is drawn again.
    Type(*box, u"g");
    drawn();
    box->PlaceCaretAt(18, 10, false);   // after a
    host.Reset();
    ASSERT_EQ(box->Backspace(), 0);
    EXPECT_EQ(drawn(), u"bcd");
    EXPECT_EQ(Layout(*box), "b@10,8 c@22,8 d@34,8 \xC2\xB6@46,8 e@10,28 f@22,28 \xC2\xB6@34,28 g@10,48");
    EXPECT_EQ(Pixel(*box, 50, 10), kBlankPixel);   // where d stood
    EXPECT_EQ(Pixel(*box, 36, 10), glyphs.ink);    // d now
    ASSERT_EQ(host.lineRepaints.size(), 1u);
    EXPECT_EQ(host.lineRepaints[0], (std::vector<int32_t>{20, 10, 8, 28}));   // down to the old next line

    // Deleting a break moves the lines below up as pixels.
    box->PlaceCaretAt(15, 30, false);   // before e
    ASSERT_EQ(box->Backspace(), 0);
    EXPECT_EQ(drawn(), u"def");   // d, whose ink can reach the cleared part, clipped to it
    EXPECT_EQ(Layout(*box), "b@10,8 c@22,8 d@34,8 e@46,8 f@58,8 \xC2\xB6@70,8 g@10,28");
    EXPECT_EQ(Pixel(*box, 12, 30), glyphs.ink);    // g at its new place
    EXPECT_EQ(Pixel(*box, 12, 50), kBlankPixel);   // and gone from the old one
    EXPECT_EQ(Pixel(*box, 48, 10), glyphs.ink);    // e
    EXPECT_EQ(box->BoxHeight(), 64);
    EXPECT_EQ(Caret(*box), "4 0:3 before (46,8)");
}

TEST_F(WordsDeletionTest, ACaretAfterABreakTakesTheLineWordOfTheNextLine)
{
    // "a", a taller "B", then "c¶d": the first line is raised to 40 and the second is 20 high.
    auto box = NewBox();
    Type(*box, u"a");
    TypeIn(*box, Format(40), u"B");
    TypeIn(*box, Format(), u"c\rd");
    EXPECT_EQ(LayoutWithHeights(*box), "a@10,8/40 B@22,8/40 c@34,8/40 \xC2\xB6@46,8/40 d@10,48/20");
    ASSERT_EQ(box->Backspace(), 0);
    EXPECT_EQ(box->LineHeight(), 20);
    Type(*box, u"x");
    EXPECT_EQ(LayoutWithHeights(*box), "a@10,8/40 B@22,8/40 c@34,8/40 \xC2\xB6@46,8/40 x@10,48/20");

    // The same after Delete takes the break's line's last cell.
    box->PlaceCaretAt(15, 50, false);   // before x
    ASSERT_EQ(box->DeleteForward(), 0);
    EXPECT_EQ(box->LineHeight(), 20);
}

TEST_F(WordsDeletionTest, DeletionsShrinkTheBitmapWithinItsAllocation)
{
    struct Case {
        const char* name;
        std::function<void(T&, CWords&)> prepare;
        std::function<int(CWords&)> edit;
    };
    // "ab" and eight breaks: nine lines and room for one more (204 pixels, a 400-pixel bitmap);
    // one line less needs a 200-pixel bitmap rectangle, which the allocation already holds: the
    // deletion goes through even when no other bitmap could be had.
    const Case cases[] = {
        {"backspace at the end", [](T&, CWords&) {}, Backspace},
        {"delete at the end", [](T&, CWords& b) { b.PlaceCaretAt(11, 150, false); }, Delete},
        {"backspace of a break inside", [](T&, CWords& b) { b.PlaceCaretAt(11, 30, false); }, Backspace},
        {"a selection across lines",
         [](T& t, CWords& b) {
             b.PlaceCaretAt(11, 30, false);
             t.Drag(b, 11, 50);
         },
         DeleteSelection},
    };
    for (const Case& c : cases) {
        CWordsBase::SetBitmapLimitForTest(0);
        auto box = NewBox();
        Type(*box, u"ab" + std::u16string(8, u'\r'));
        ASSERT_EQ(box->BoxHeight(), 204) << c.name;
        c.prepare(*this, *box);
        const gdip::Bitmap* bitmap = box->Bitmap();
        const ARGB corner = Pixel(*box, 12, 10);
        CWordsBase::SetBitmapLimitForTest(int64_t(800) * 100 * 4);
        EXPECT_EQ(c.edit(*box), 0) << c.name;
        EXPECT_LT(box->BoxHeight(), 204) << c.name;
        EXPECT_EQ(box->BitmapRect().bottom - box->BitmapRect().top, 200) << c.name;
        EXPECT_EQ(box->Bitmap(), bitmap) << c.name;
        EXPECT_EQ(Pixel(*box, 12, 10), corner) << c.name;   // the rendered text is untouched
        EXPECT_FALSE(HasInk(*box, RECT{0, 190, 800, 400})) << c.name;
    }
}

}   // namespace
}   // namespace text_test
