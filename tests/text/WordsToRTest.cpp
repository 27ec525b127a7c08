// The vertical text box: columns laid out top to bottom and added to the right, the caret from
// clicks and keys, selection, typing, pasting, format changes and deleting. Every character is
// 10 wide and as high as its font; the usual format advances 30 pixels per character in columns
// 28 wide, so a new box for typing at (100, 50) is (90,42)-(140,242) and its first column holds
// cells at y 8, 38, 68, ... up to 548 (19 of them) before it wraps.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "platform/Text.h"
#include "tests/text/TextTestSupport.h"
#include "text/RunHelpers.h"
#include "text/Words.h"
#include "text/WordsToR.h"

namespace text_test {
namespace {

WordsFormat Vertical(int32_t columnWidth = 28, int32_t advance = 30, ARGB colour = 0xFF000000)
{
    WordsFormat f = Format(advance, 16, columnWidth, colour);
    f.direction = kDirectionVertical;
    return f;
}

// Records the column repaints of the overlay as well.
class ColumnHost : public RecordingHost {
public:
    void InvalidateColumnAndRight(int32_t w, int32_t x, int32_t y, int32_t right) override
    {
        columns.push_back({w, x, y, right});
    }
    std::vector<std::vector<int32_t>> columns;
};

class WordsToRTest : public BoxTest {
public:
    void SetUp() override
    {
        BoxTest::SetUp();
        CWordsToR::LayoutState() = CWordsToR::IncrementalState{};
        host.format = Vertical();
        vhost.format = Vertical();
    }

    std::unique_ptr<CWordsToR> NewBox(const WordsFormat& format = Vertical())
    {
        auto box = std::make_unique<CWordsToR>(format, &vhost, 100, 50);
        box->AddRun(format, 100, 50);
        box->SetCaretState(kCaretEmpty);
        return box;
    }
    static int Type(CWordsBase& box, const std::u16string& text)
    {
        const auto codes = Codes(text);
        return box.InsertCodes(codes.data(), int32_t(codes.size()));
    }
    static void TypeEach(CWordsBase& box, const std::u16string& text)
    {
        for (char16_t c : text) Type(box, std::u16string(1, c));
    }
    static int TypeIn(CWordsBase& box, const WordsFormat& format, const std::u16string& text)
    {
        const auto codes = Codes(text);
        box.BeginRunWithFormat(format);
        return box.InsertCodesAfterFormat(codes.data(), int32_t(codes.size()));
    }
    static int Click(CWordsBase& box, int32_t x, int32_t y) { return box.PlaceCaretAt(x, y, false); }
    int Drag(CWordsBase& box, int32_t x, int32_t y) { return box.ExtendSelectionTo(&overlay, x, y); }
    int Left(CWordsBase& box) { return box.CaretLeft(&overlay, false); }
    int Right(CWordsBase& box) { return box.CaretRight(&overlay, false); }
    static int StrayCaretFlags(const CWordsBase& box)
    {
        int n = 0;
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells)
                if (cell != box.CurrentCell() && (cell->flags & kCellCaretFlags)) ++n;
        return n;
    }
    static const WordCell* Cell(const CWordsBase& box, size_t run, size_t cell) { return box.Runs()[run]->cells[cell]; }

    ColumnHost vhost;
};

using T = WordsToRTest;
using Script = std::function<void(T&, CWordsToR&)>;

TEST_F(WordsToRTest, NewBoxAndItsDescriptor)
{
    auto box = std::make_unique<CWordsToR>(Vertical(30), &vhost, 100, 50);
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(142,242)");
    EXPECT_EQ(Str(box->BitmapRect()), "(90,42)-(290,642)");
    ASSERT_NE(box->Bitmap(), nullptr);
    EXPECT_EQ(box->Bitmap()->GetWidth(), 200u);
    EXPECT_EQ(box->Bitmap()->GetHeight(), 600u);
    EXPECT_EQ(box->GetCaretState(), kCaretNone);
    EXPECT_EQ(box->LineHeight(), 30);
    ASSERT_EQ(vhost.shown.size(), 1u);
    EXPECT_EQ(vhost.shown[0].type, 2);
    EXPECT_TRUE(vhost.shown[0].capture);
    EXPECT_EQ(vhost.scrolls.at(0), (std::vector<int32_t>{10, 8, 30, 1}));
    BoxDescriptor d;
    box->GetDescriptor(d);
    EXPECT_EQ(d.flags, kBoxVertical);
    EXPECT_EQ(d.bitmapWidth, 200);
    EXPECT_EQ(d.bitmapHeight, 600);
}

TEST_F(WordsToRTest, TypingSequences)
{
    struct Case {
        const char* name;
        Script script;
        const char* layout;
        const char* caret;
        const char* box;
    };
    const Case cases[] = {
        {"two characters", [](T&, CWordsToR& b) { Type(b, u"ab"); }, "a@10,8 b@10,38", "2 0:1 (10,68)",
         "(90,42)-(140,242)"},
        {"key by key", [](T&, CWordsToR& b) { TypeEach(b, u"ab"); }, "a@10,8 b@10,38", "2 0:1 (10,68)",
         "(90,42)-(140,242)"},
        {"return starts a column", [](T&, CWordsToR& b) { TypeEach(b, u"a\rb"); },
         "a@10,8 \xC2\xB6@10,38 b@38,8", "2 0:2 (38,38)", "(90,42)-(168,242)"},
        {"a final break widens by a column", [](T&, CWordsToR& b) { TypeEach(b, u"a\r"); },
         "a@10,8 \xC2\xB6@10,38", "2 0:1 (38,8)", "(90,42)-(168,242)"},
        {"after a key move the character goes below the caret's cell",
         [](T& t, CWordsToR& b) {
             Type(b, u"abc");
             t.Left(b);
             Type(b, u"x");
         },
         "a@10,8 b@10,38 x@10,68 c@10,98", "1 0:2 after (10,98)", "(90,42)-(140,242)"},
        {"after a click on the last character's right part",
         [](T&, CWordsToR& b) {
             Type(b, u"ab");
             Click(b, 17, 40);
             Type(b, u"x");
         },
         "a@10,8 b@10,38 x@10,68", "2 0:2 (10,98)", "(90,42)-(140,242)"},
        {"before a clicked character",
         [](T&, CWordsToR& b) {
             Type(b, u"ab");
             Click(b, 12, 40);
             Type(b, u"x");
         },
         "a@10,8 x@10,38 b@10,68", "1 0:2 before (10,68)", "(90,42)-(140,242)"},
        {"plain text pasted at the end", [](T&, CWordsToR& b) {
             Type(b, u"a");
             b.InsertString(u"x\r\ny");
         },
         "a@10,8 x@10,38 \xC2\xB6@10,68 y@38,8", "2 0:3 (38,38)", "(90,42)-(168,242)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = NewBox();
        c.script(*this, *box);
        EXPECT_EQ(Layout(*box), c.layout);
        EXPECT_EQ(CaretString(*box), c.caret);
        EXPECT_EQ(Str(box->BoxRect()), c.box);
        EXPECT_EQ(StrayCaretFlags(*box), 0);
    }
}

TEST_F(WordsToRTest, BoxGrowsDownUntilTheBitmapThenWraps)
{
    auto box = NewBox();
    struct Step {
        int typed;
        int32_t height;
        bool fixed;
    };
    // The box keeps one free slot below the last character: after n characters it is
    // 8 + 30 (n + 1) + 16 high, at least 200, until the next slot would pass 600 - 16.
    const Step steps[] = {{1, 200, false}, {4, 200, false}, {5, 204, false}, {18, 594, false}, {19, 600, true}};
    int typed = 0;
    for (const Step& s : steps) {
        while (typed < s.typed) {
            Type(*box, u"a");
            ++typed;
        }
        SCOPED_TRACE(s.typed);
        EXPECT_EQ(box->BoxHeight(), s.height);
        EXPECT_EQ(box->IsFixed(), s.fixed);
    }
    EXPECT_EQ(Str(box->CaretPoint()), "(38,8)");
    Type(*box, u"b");
    const WordCell* b = Cell(*box, 0, 19);
    EXPECT_EQ(b->x, 38);
    EXPECT_EQ(b->y, 8);
    EXPECT_EQ(box->BoxWidth(), 78);
    EXPECT_EQ(box->BoxHeight(), 600);
    BoxDescriptor d;
    EXPECT_EQ(box->GetDescriptor(d).flags, kBoxVertical | kBoxFixed);
}

TEST_F(WordsToRTest, RunsOfTwoWidthsShareTheWidestColumn)
{
    auto box = NewBox(Vertical(30));
    Type(*box, u"ab");
    TypeIn(*box, Vertical(40), u"c\rd");
    EXPECT_EQ(LayoutWithHeights(*box), "a@10,8/40 b@10,38/40 c@10,68/40 \xC2\xB6@10,98/40 d@50,8/40");
    EXPECT_EQ(RunText(*box), u"ab|c\rd");
}

TEST_F(WordsToRTest, ClicksPlaceTheCaret)
{
    struct Case {
        const char* text;
        POINT click;
        int result;
        const char* caret;
        int32_t columnWidth;
    };
    const Case cases[] = {
        {"abc", {16, 10}, 0, "3 0:0 before (10,8)", 28},   // x + 0.6 width is still before
        {"abc", {17, 10}, 0, "4 0:0 after (20,8)", 28},    // one pixel further: beside it
        {"abc", {16, 70}, 0, "4 0:2 before (10,68)", 28},
        {"abc", {17, 70}, 0, "5 0:2 after (20,68)", 28},
        {"abc", {15, 120}, 0, "5 0:2 (10,98)", 28},        // below the last cell
        {"ab\r", {50, 10}, 0, "5 0:2 (38,8)", 28},         // right of the last column, after a break
        {"abc", {39, 10}, -1, "6", 0},                     // right margin
        {"abc", {15, 190}, -1, "6", 0},                    // bottom margin
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.click.x) + "," + std::to_string(c.click.y));
        auto box = NewBox();
        Type(*box, std::u16string(c.text, c.text + std::char_traits<char>::length(c.text)));
        EXPECT_EQ(Click(*box, c.click.x, c.click.y), c.result);
        if (c.result == 0) {
            EXPECT_EQ(CaretString(*box), c.caret);
            EXPECT_EQ(box->LineHeight(), c.columnWidth);
        } else {
            EXPECT_EQ(box->GetCaretState(), kCaretNone);
        }
    }
    // In sheet coordinates the box's corner is taken off first.
    auto box = NewBox();
    Type(*box, u"ab");
    EXPECT_EQ(box->PlaceCaretAt(90 + 17, 42 + 40, true), 0);
    EXPECT_EQ(CaretString(*box), "5 0:1 after (20,38)");
}

TEST_F(WordsToRTest, KeyMoves)
{
    auto box = NewBox();
    Type(*box, u"abcd");
    Click(*box, 12, 70);   // before c
    ASSERT_EQ(Left(*box), 0);
    EXPECT_EQ(CaretString(*box), "1 0:0 after (20,8)");
    ASSERT_EQ(Left(*box), 0);
    EXPECT_EQ(CaretString(*box), "3 0:0 before (10,8)");
    EXPECT_EQ(Left(*box), -1);
    ASSERT_EQ(Right(*box), 0);
    EXPECT_EQ(CaretString(*box), "1 0:0 after (20,8)");
    for (int i = 0; i < 3; ++i) Right(*box);
    EXPECT_EQ(CaretString(*box), "2 0:3 after (20,98)");
    EXPECT_EQ(Right(*box), -1);
    // Across a break the caret goes to the top of the next column.
    auto broken = NewBox();
    Type(*broken, u"a\rb");
    Left(*broken);
    EXPECT_EQ(CaretString(*broken), "1 0:1 after (38,8)");
    EXPECT_EQ(StrayCaretFlags(*broken), 0);
}

TEST_F(WordsToRTest, InsertingIntoAFullColumn)
{
    glyphs.glyphs = u"c";
    WordsFormat f = Vertical();
    f.flags |= kFormatUseGlyphs;
    vhost.format = f;
    struct Case {
        const char* name;
        int secondColumn;   // characters typed into column 1 before the break
        const char* breakAndAfter;
        int32_t right;      // right limit of the overlay repaint
    };
    // The last character of column 0 moves to the top of column 1; a break that stays in its
    // column ends the pass there, one pushed into the next column moves everything after it.
    const Case cases[] = {
        {"break keeps its column", 1, "\xC2\xB6@38,68 c@66,8", 66},
        {"break changes column", 18, "\xC2\xB6@66,8 c@94,8", 134},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = NewBox(f);
        Type(*box, std::u16string(19, u'a'));
        Type(*box, std::u16string(size_t(c.secondColumn), u'b'));
        Type(*box, u"\rc");
        ASSERT_EQ(Click(*box, 12, 10), 0);
        vhost.columns.clear();
        ASSERT_EQ(Type(*box, u"x"), 0);
        const WordsRun* run = box->Runs()[0];
        EXPECT_EQ(run->cells[19]->x, 38);   // the old last character of column 0
        EXPECT_EQ(run->cells[19]->y, 8);
        const size_t n = run->cells.size();
        EXPECT_EQ(Layout(*box).substr(Layout(*box).rfind("\xC2\xB6")), c.breakAndAfter);
        EXPECT_EQ(CaretString(*box), "1 0:1 before (10,38)");
        ASSERT_FALSE(vhost.columns.empty());
        EXPECT_EQ(vhost.columns.back()[3], c.right);
        // c stands rendered where it is now.
        const WordCell* last = run->cells[n - 1];
        EXPECT_TRUE(HasInk(*box, RECT{last->x, last->y, last->x + 10, last->y + 16}));
        EXPECT_EQ(box->BoxWidth(), last->x + 28 + 12);
    }
}

// Whatever an edit moved, rendered again, or left alone, the bitmap ends as a fresh rendering
// of the text would be.
void ExpectPixelsAsRenderedAfresh(CWordsToR& box)
{
    gdip::Bitmap* bitmap = box.Bitmap();
    ASSERT_NE(bitmap, nullptr);
    const size_t words = size_t(bitmap->Stride()) * bitmap->GetHeight();
    const std::vector<uint32_t> edited(bitmap->Bits(), bitmap->Bits() + words);
    std::fill(bitmap->Bits(), bitmap->Bits() + words, kBlankPixel);
    box.RenderFrom(0, 0);
    size_t differing = 0;
    for (size_t i = 0; i < words; ++i) differing += edited[i] != bitmap->Bits()[i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(WordsToRTest, EditsInsideTheTextLeaveTheBitmapAsAFreshRendering)
{
    struct Case {
        const char* name;
        Script script;
    };
    const Case cases[] = {
        {"characters typed at the start of a long paragraph",
         [](T&, CWordsToR& b) {
             Type(b, std::u16string(70, u'\u5b57'));
             Click(b, 12, 10);
             TypeEach(b, u"xyz");
         }},
        {"characters deleted at the start of a long paragraph",
         [](T&, CWordsToR& b) {
             Type(b, std::u16string(70, u'\u5b57') + u"abc");
             Click(b, 12, 40);
             b.Backspace();
             b.DeleteForward();
             b.DeleteForward();
         }},
        {"a return typed inside",
         [](T&, CWordsToR& b) {
             Type(b, std::u16string(45, u'm'));
             Click(b, 12, 130);
             Type(b, u"\r");
         }},
        {"a wider format begun inside", [](T&, CWordsToR& b) {
             Type(b, std::u16string(30, u'w') + u"\rxy");
             Click(b, 12, 70);
             TypeIn(b, Vertical(40), u"k");
         }},
        {"a break pushed into the next column",
         [](T&, CWordsToR& b) {
             Type(b, std::u16string(37, u'a') + u"\rc");
             Click(b, 12, 10);
             Type(b, u"x");
         }},
        {"a selection deleted", [](T& t, CWordsToR& b) {
             Type(b, std::u16string(50, u'q') + u"\rrs");
             Click(b, 12, 40);
             t.Drag(b, 45, 100);
             b.DeleteSelection();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = NewBox();
        c.script(*this, *box);
        ExpectPixelsAsRenderedAfresh(*box);
    }
}

TEST_F(WordsToRTest, TypingAtTheStartOfAParagraphDrawsNoColumnThatMovedWithItsNeighbours)
{
    glyphs.glyphs = u"gx";
    WordsFormat f = Vertical();
    f.flags |= kFormatUseGlyphs;
    vhost.format = f;
    auto box = NewBox(f);
    Type(*box, std::u16string(90, u'g'));   // five columns, at x 10, 38, 66, 94 and 122
    ASSERT_EQ(Click(*box, 12, 10), 0);
    glyphs.drawn.clear();
    ASSERT_EQ(Type(*box, u"x"), 0);
    // Every cell moved one slot on; the middle column moved as one with both its neighbours, so
    // the ink leaning over its edges moved with them and none of it is drawn again.
    EXPECT_EQ(Cell(*box, 0, 90)->x, 122);
    size_t middle = 0;
    for (const FakeGlyphs::Drawn& d : glyphs.drawn) middle += d.rect.left == 66;
    EXPECT_EQ(middle, 0u);
    EXPECT_FALSE(glyphs.drawn.empty());
    ExpectPixelsAsRenderedAfresh(*box);
}

// The program's resident memory, in pages.
long ResidentPages()
{
    long size = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident;
}

TEST_F(WordsToRTest, ColumnsFarFromTheViewGiveTheirMemoryBackAndComeBackAsTheyWere)
{
    // A box of 600 short columns, every one of them rendered (the view holds it all), in memory
    // of its own as a long box's is.
    CWordsBase::SetGrowableFromForTest(1);
    struct Reset {
        ~Reset() { CWordsBase::SetGrowableFromForTest(0); }
    } reset;
    vhost.back = RECT{0, 0, 40000, 2000};
    auto box = NewBox();
    for (int i = 0; i < 600; ++i) ASSERT_EQ(Type(*box, i % 2 ? u"\u5b57ab\r" : u"xy\u5b57\u5b57\r"), 0);
    gdip::Bitmap* bitmap = box->Bitmap();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(bitmap->IsGrowable());
    const int32_t width = std::min(box->BoxWidth(), int32_t(bitmap->GetWidth()));
    ASSERT_GT(width, 16000);
    const size_t words = size_t(bitmap->Stride()) * bitmap->GetHeight();
    const std::vector<uint32_t> fresh(bitmap->Bits(), bitmap->Bits() + words);
    const long resident = ResidentPages();

    // The view over the box's last 1,000 columns: the columns more than a view's width from it
    // go back to the system.
    const RECT r = box->BoxRect();
    vhost.back = RECT{r.right - 1000, r.top - 100, r.right, r.bottom + 100};
    box->KeepPixelsNear(vhost.back);
    // Most of the columns hold ink: more than 8 MB of them go back.
    EXPECT_LT(ResidentPages(), resident - 2000);

    // Seen again where they are, they are as they were; so is everything once drawn.
    vhost.back = RECT{r.left, r.top - 100, r.left + 1000, r.bottom + 100};
    {
        gdip::Bitmap frame(1000, r.bottom - r.top + 200, gdip::PixelFormat32bppPARGB);
        gdip::Graphics graphics(&frame);
        box->DrawBitmapSeen(graphics, vhost.back.left, vhost.back.top);
    }
    ASSERT_EQ(box->Bitmap(), bitmap);
    size_t differing = 0;
    for (uint32_t y = 0; y < bitmap->GetHeight(); ++y)
        for (int32_t x = 0; x < 1000; ++x) {
            const size_t at = size_t(y) * size_t(bitmap->Stride()) + size_t(x);
            differing += bitmap->Bits()[at] != fresh[at];
        }
    EXPECT_EQ(differing, 0u) << "in the columns the view shows";
    box->RenderStale(true);
    differing = 0;
    for (uint32_t y = 0; y < bitmap->GetHeight(); ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(bitmap->Stride()) + size_t(x);
            differing += bitmap->Bits()[at] != fresh[at];
        }
    EXPECT_EQ(differing, 0u) << "in every column";
}

TEST_F(WordsToRTest, WiderFormatBegunMidColumnSplitsTheRunInThree)
{
    auto box = NewBox();
    Type(*box, u"abc\rd");
    ASSERT_EQ(Click(*box, 12, 40), 0);   // before b
    ASSERT_EQ(TypeIn(*box, Vertical(40), u"x"), 0);
    EXPECT_EQ(RunText(*box), u"a|x|bc\rd");
    EXPECT_EQ(LayoutWithHeights(*box),
              "a@10,8/40 x@10,38/40 b@10,68/40 c@10,98/40 \xC2\xB6@10,128/40 d@50,8/28");
    EXPECT_EQ(CaretString(*box), "1 1:0 after (10,68)");
    EXPECT_EQ(box->BoxWidth(), 50 + 28 + 12);
    EXPECT_EQ(StrayCaretFlags(*box), 0);
}

TEST_F(WordsToRTest, PastedHorizontalRunsTurnVertical)
{
    // Runs copied from a horizontal box with a 20-pixel font.
    auto source = std::make_unique<CWords>(Format(20, 20), &host, 100, 50);
    source->AddRun(Format(20, 20), 100, 50);
    source->SetCaretState(kCaretEmpty);
    const auto codes = Codes(u"hi");
    source->InsertCodes(codes.data(), 2);
    std::vector<WordsRun*> pasted = source->Runs();

    auto box = NewBox(Vertical(20));
    Type(*box, u"a");
    ASSERT_EQ(box->SplitRunAtCaret(), 0);
    ASSERT_EQ(box->InsertRuns(pasted), 0);
    EXPECT_EQ(RunText(*box), u"a|hi");
    const WordsFormat& f = box->Runs()[1]->Format();
    EXPECT_EQ(f.direction, kDirectionVertical);
    EXPECT_EQ(f.spacing, 24);   // 1.2 x 20, truncated
    EXPECT_EQ(LayoutWithHeights(*box), "a@10,8/24 h@10,38/24 i@10,58/24");
    EXPECT_EQ(CaretString(*box), "2 1:1 (10,78)");

    // Into a box made for pasting, too.
    auto empty = NewBox();
    ASSERT_EQ(empty->SetRuns(pasted), 0);
    EXPECT_EQ(Layout(*empty), "h@10,8 i@10,28");
    EXPECT_EQ(empty->GetCaretState(), kCaretAtEnd);
    auto text = NewBox();
    ASSERT_EQ(text->SetString(u"ab"), 0);
    EXPECT_EQ(Layout(*text), "a@10,8 b@10,38");
}

TEST_F(WordsToRTest, CopyAndPasteBetweenVerticalAndHorizontalBoxes)
{
    // A horizontal box with a red second run, its whole text selected and copied.
    WordsFormat red = Format(20, 20, 2, 0xFFFF0000);
    auto flat = std::make_unique<CWords>(Format(20, 20), &host, 100, 50);
    flat->AddRun(Format(20, 20), 100, 50);
    flat->SetCaretState(kCaretEmpty);
    Type(*flat, u"ab");
    TypeIn(*flat, red, u"字");
    ASSERT_EQ(flat->PlaceCaretAt(12, 10, false), 0);   // before a
    ASSERT_EQ(flat->ExtendSelectionTo(&overlay, 40, 10), 0);
    ASSERT_EQ(flat->CopySelection(), 0);

    auto box = NewBox();
    Type(*box, u"x");
    ASSERT_EQ(box->Paste(), 0);
    EXPECT_EQ(RunText(*box), u"x|ab|字");
    for (size_t r = 1; r < 3; ++r) {
        const WordsFormat& f = box->Runs()[r]->Format();
        EXPECT_EQ(f.direction, kDirectionVertical);
        EXPECT_EQ(f.spacing, 24);
        EXPECT_EQ(f.font.lfHeight, 20);
    }
    EXPECT_EQ(box->Runs()[2]->Format().colour, 0xFFFF0000u);
    EXPECT_EQ(Layout(*box), "x@10,8 a@10,38 b@10,58 \xE5\xAD\x97@10,78");

    // And back: the vertical selection pasted into a new horizontal box.
    ASSERT_EQ(Click(*box, 12, 40), 0);   // before a
    ASSERT_EQ(Drag(*box, 15, 80), 0);
    ASSERT_EQ(box->CopySelection(), 0);
    auto other = std::make_unique<CWords>(Format(20, 20), &host, 100, 300);
    other->AddRun(Format(20, 20), 100, 300);
    other->SetCaretState(kCaretEmpty);
    ASSERT_EQ(other->Paste(), 0);
    EXPECT_EQ(RunText(*other), u"ab|字");
    EXPECT_EQ(other->Runs()[0]->Format().direction, kDirectionHorizontal);
    EXPECT_EQ(other->Runs()[1]->Format().colour, 0xFFFF0000u);
    EXPECT_EQ(other->Runs()[1]->Format().font.lfHeight, 20);
    EXPECT_EQ(Layout(*other), "a@10,8 b@20,8 \xE5\xAD\x97@30,8");
}

TEST_F(WordsToRTest, FormatChangesOfASelection)
{
    glyphs.glyphs = u"b";
    WordsFormat red = Vertical(28, 30, 0xFFFF0000);
    red.flags |= kFormatUseGlyphs;
    {
        auto box = NewBox();
        Type(*box, u"abcd");
        Click(*box, 12, 40);   // before b
        ASSERT_EQ(Drag(*box, 15, 70), 0);
        EXPECT_EQ(HighlightedText(*box), "bc");
        ASSERT_EQ(box->ApplyFormatToSelection(red), 0);
        EXPECT_EQ(RunText(*box), u"a|bc|d");
        EXPECT_EQ(box->Runs()[1]->Format().colour, 0xFFFF0000u);
        EXPECT_EQ(HighlightedText(*box), "bc");
        EXPECT_EQ(Layout(*box), "a@10,8 b@10,38 c@10,68 d@10,98");
        // The glyph flag of the new format is honoured: b has a glyph, c has none.
        EXPECT_EQ(Cell(*box, 1, 0)->kind, kCellGlyph);
        EXPECT_EQ(Cell(*box, 1, 1)->kind, kCellFont);
        EXPECT_TRUE(box->HasSelection());
        EXPECT_EQ(box->ApplyFormatToSelection(red), -1);   // nothing would change
    }
    {
        auto box = NewBox();
        Type(*box, u"abcd");
        Click(*box, 12, 10);   // before a
        ASSERT_EQ(Drag(*box, 15, 40), 0);
        ASSERT_EQ(box->ApplyFormatToSelection(red), 0);
        EXPECT_EQ(RunText(*box), u"ab|cd");
    }
}

// After a selection took a new format, what comes next at the caret begins in the caret's slot:
// below the caret's character (or at the next column's top when it does not fit there), or in
// the place of the character the caret stands before. The box's format advances 25 in columns 30
// wide; the selection gets advance 20 in columns 36 wide.
TEST_F(WordsToRTest, AfterAFormatChangeNewTextLandsInTheCaretSlot)
{
    const WordsFormat narrow = Vertical(30, 25), wide = Vertical(36, 20);
    // The caret states a selection begins in, each with its drag.
    const std::vector<std::pair<const char*, Script>> selections = {
        {"state 5 (a click below the last character), b selected upward",
         [](T& t, CWordsToR& b) {
             Type(b, u"ab");
             Click(b, 15, 70);
             t.Drag(b, 15, 40);
         }},
        {"state 4 after a (a click on its right part), a and b selected",
         [](T& t, CWordsToR& b) {
             Type(b, u"abc");
             Click(b, 18, 10);
             t.Drag(b, 15, 40);
         }},
        {"state 4 before b, b and c selected",
         [](T& t, CWordsToR& b) {
             Type(b, u"abc");
             Click(b, 12, 35);
             t.Drag(b, 15, 60);
         }},
        {"state 3 before a, a and b selected",
         [](T& t, CWordsToR& b) {
             Type(b, u"abc");
             Click(b, 12, 10);
             t.Drag(b, 15, 40);
         }},
        {"state 5 in a full column, its last character selected",
         [](T& t, CWordsToR& b) {
             // 23 characters fill the first column (y 8 to 558; the next slot would pass 584).
             Type(b, u"abcdefghijklmnopqrstuvw");
             Click(b, 15, 583);
             t.Drag(b, 15, 560);
         }},
    };
    // How the selection ends before the text comes.
    const std::vector<std::pair<const char*, Script>> endings = {
        {"dropped", [](T& t, CWordsToR& b) { b.ClearSelection(&t.overlay); }},
        {"collapsed by Right", [](T& t, CWordsToR& b) { b.CaretRight(&t.overlay, true); }},
    };
    // What comes, always beginning with x (a break for Return).
    const std::vector<std::pair<const char*, Script>> edits = {
        {"typing", [](T&, CWordsToR& b) { Type(b, u"xy"); }},
        {"Return", [](T&, CWordsToR& b) { Type(b, u"\r"); }},
        {"pasting text", [](T&, CWordsToR& b) { b.InsertString(u"xy"); }},
        {"pasting runs",
         [](T&, CWordsToR& b) {
             std::vector<WordsRun*> runs;
             auto* run = new WordsRun;
             run->rec.format = Vertical(30, 25);
             for (char16_t code : std::u16string(u"xy")) {
                 auto* cell = new WordCell;
                 cell->code = code;
                 cell->width = 10;
                 cell->height = 16;
                 run->cells.push_back(cell);
             }
             runs.push_back(run);
             b.SplitRunAtCaret();
             b.InsertRuns(runs);
             FreeRunList(runs);
         }},
    };
    // Where the first new character lands, for each selection, ending and edit in that order.
    const char* const landings[] = {
        // state 5, b selected: below b, whose slot is now 20 high
        "10,53", "10,53", "10,53", "10,53", "10,53", "10,53", "10,53", "10,53",
        // state 4 after a: below a
        "10,28", "10,28", "10,28", "10,28", "10,48", "10,48", "10,48", "10,48",
        // state 4 before b: in b's place; collapsed to the right, below c
        "10,33", "10,33", "10,33", "10,33", "10,73", "10,73", "10,73", "10,73",
        // state 3: in a's place; collapsed to the right, below b
        "10,8", "10,8", "10,8", "10,8", "10,48", "10,48", "10,48", "10,48",
        // state 5 in a full column: w closed it (558 + 2 x 20 passes 584): the next column, 36
        // to the right of the column w widened
        "46,8", "46,8", "46,8", "46,8", "46,8", "46,8", "46,8", "46,8",
    };
    size_t i = 0;
    for (const auto& [selectionName, select] : selections)
        for (const auto& [endingName, end] : endings)
            for (const auto& [editName, edit] : edits) {
                SCOPED_TRACE(std::string(selectionName) + ", " + endingName + ", then " + editName);
                auto box = NewBox(narrow);
                select(*this, *box);
                ASSERT_TRUE(box->HasSelection());
                ASSERT_EQ(box->ApplyFormatToSelection(wide), 0);
                end(*this, *box);
                edit(*this, *box);
                const int32_t first = editName == std::string("Return") ? kBreakCode : u'x';
                std::string landed = "nowhere";
                for (const WordsRun* run : box->Runs())
                    for (const WordCell* cell : run->cells)
                        if (cell->code == first && landed == "nowhere")
                            landed = std::to_string(cell->x) + "," + std::to_string(cell->y);
                EXPECT_EQ(landed, landings[i]) << Layout(*box);
                EXPECT_EQ(StrayCaretFlags(*box), 0);
                ++i;
            }
    EXPECT_EQ(i, std::size(landings));
}

TEST_F(WordsToRTest, SelectingUpAndBackDown)
{
    auto box = NewBox();
    Type(*box, u"abcde");
    Click(*box, 12, 70);   // before c
    ASSERT_EQ(Drag(*box, 15, 10), 0);
    EXPECT_EQ(HighlightedText(*box), "abc");
    ASSERT_EQ(Drag(*box, 15, 130), 0);
    EXPECT_EQ(HighlightedText(*box), "cde");
    EXPECT_EQ(Drag(*box, 15, 130), -1);   // the same other end
    box->ClearSelection(&overlay);
    EXPECT_EQ(HighlightedText(*box), "");
    EXPECT_FALSE(box->HasSelection());
}

TEST_F(WordsToRTest, Deleting)
{
    struct Case {
        const char* name;
        Script script;
        int result;
        const char* runs;
        const char* layout;
        const char* caret;
    };
    const Case cases[] = {
        {"backspace empties a one-character box", [](T&, CWordsToR& b) { Type(b, u"a"); }, 1, "", "", "0 -1:-1 (10,8)"},
        {"backspace at the start changes nothing",
         [](T&, CWordsToR& b) {
             Type(b, u"ab");
             Click(b, 12, 10);
         },
         -1, "ab", "a@10,8 b@10,38", "3 0:0 before (10,8)"},
        {"backspace at the end", [](T&, CWordsToR& b) { Type(b, u"abc"); }, 0, "ab", "a@10,8 b@10,38",
         "2 0:1 after (20,38)"},
        {"backspace before a later run removes a run of one",
         [](T&, CWordsToR& b) {
             Type(b, u"a");
             TypeIn(b, Vertical(28, 30, 0xFFFF0000), u"b");
             TypeIn(b, Vertical(28, 30, 0xFF0000FF), u"c");
             Click(b, 12, 70);
         },
         0, "a|c", "a@10,8 c@10,38", "4 1:0 before (10,38)"},
        {"backspace after a clicked character",
         [](T&, CWordsToR& b) {
             Type(b, u"abc");
             Click(b, 17, 40);
         },
         0, "ac", "a@10,8 c@10,38", "4 0:0 after (20,8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = NewBox();
        c.script(*this, *box);
        EXPECT_EQ(box->Backspace(), c.result);
        EXPECT_EQ(WideToUtf8(RunText(*box)), c.runs);
        EXPECT_EQ(Layout(*box), c.layout);
        EXPECT_EQ(CaretString(*box), c.caret);
        EXPECT_EQ(StrayCaretFlags(*box), 0);
        if (c.result == 1) {
            EXPECT_FALSE(box->IsFixed());
        }
    }
    // The neighbours of a removed run keep their own formats.
    auto box = NewBox();
    Type(*box, u"a");
    TypeIn(*box, Vertical(28, 30, 0xFFFF0000), u"b");
    TypeIn(*box, Vertical(28, 30, 0xFF0000FF), u"c");
    Click(*box, 12, 70);
    box->Backspace();
    EXPECT_EQ(box->Runs()[0]->Format().colour, 0xFF000000u);
    EXPECT_EQ(box->Runs()[1]->Format().colour, 0xFF0000FFu);
}

TEST_F(WordsToRTest, DeletingForward)
{
    {
        auto box = NewBox();
        Type(*box, u"abc");
        EXPECT_EQ(box->DeleteForward(), -1);   // after the last character
        Click(*box, 12, 70);                   // before c
        ASSERT_EQ(box->DeleteForward(), 0);
        EXPECT_EQ(Layout(*box), "a@10,8 b@10,38");
        EXPECT_EQ(CaretString(*box), "5 0:1 after (20,38)");
    }
    {
        // One character out of a column: the rest moves up, the break keeps its column and
        // nothing right of it is repainted.
        auto box = NewBox();
        Type(*box, u"abc\rd");
        Click(*box, 12, 40);   // before b
        vhost.columns.clear();
        vhost.overlayRects.clear();
        ASSERT_EQ(box->DeleteForward(), 0);
        EXPECT_EQ(Layout(*box), "a@10,8 c@10,38 \xC2\xB6@10,68 d@38,8");
        EXPECT_EQ(CaretString(*box), "4 0:0 after (20,8)");
        // Only the column down to where the break stood is repainted (and the ink either side
        // of it, 3 + 16 / 4 pixels).
        EXPECT_TRUE(vhost.columns.empty());
        ASSERT_EQ(vhost.overlayRects.size(), 1u);
        EXPECT_EQ(Str(vhost.overlayRects[0]), "(2,38)-(44,98)");
        ExpectPixelsAsRenderedAfresh(*box);
    }
    {
        // After a clicked character: the one below it goes, the caret stays.
        auto box = NewBox();
        Type(*box, u"abc");
        Click(*box, 17, 10);
        ASSERT_EQ(box->DeleteForward(), 0);
        EXPECT_EQ(Layout(*box), "a@10,8 c@10,38");
        EXPECT_EQ(CaretString(*box), "4 0:0 after (20,8)");
    }
}

TEST_F(WordsToRTest, DeletingRangesAndResetting)
{
    {
        auto box = NewBox();
        Type(*box, u"ab\rcd\ref");
        EXPECT_EQ(box->BoxWidth(), 106);
        ASSERT_EQ(box->DeleteRange(0, 3, 0, 7), 0);
        EXPECT_EQ(Layout(*box), "a@10,8 b@10,38 \xC2\xB6@10,68");
        EXPECT_EQ(box->GetCaretState(), kCaretAtEnd);
        EXPECT_EQ(Str(box->CaretPoint()), "(38,8)");
        EXPECT_EQ(box->BoxWidth(), 78);
        Type(*box, u"x");
        EXPECT_EQ(Layout(*box), "a@10,8 b@10,38 \xC2\xB6@10,68 x@38,8");
    }
    {
        auto box = NewBox();
        Type(*box, u"ab\rcd");
        ASSERT_EQ(box->DeleteRange(0, 0, 0, 2), 0);   // from the start
        EXPECT_EQ(Layout(*box), "c@10,8 d@10,38");
        EXPECT_EQ(CaretString(*box), "3 0:0 before (10,8)");
        ASSERT_EQ(box->DeleteRange(0, 0, 0, 0), 0);
        EXPECT_EQ(Layout(*box), "d@10,8");
    }
    {
        auto box = NewBox();
        Type(*box, u"abcd");
        ASSERT_EQ(box->DeleteRange(0, 1, 0, 2), 0);   // inside
        EXPECT_EQ(Layout(*box), "a@10,8 d@10,38");
        EXPECT_EQ(CaretString(*box), "4 0:0 after (20,8)");
    }
    {
        auto box = NewBox();
        Type(*box, std::u16string(25, u'a'));
        ASSERT_TRUE(box->IsFixed());
        ASSERT_EQ(box->DeleteRange(0, 0, 0, 24), 1);
        EXPECT_TRUE(box->Runs().empty());
        EXPECT_EQ(box->GetCaretState(), kCaretEmpty);
        EXPECT_FALSE(box->IsFixed());
        ASSERT_EQ(box->ResetToEmpty(Format(20, 20)), 0);   // a horizontal format
        EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(136,242)");
        ASSERT_EQ(box->Runs().size(), 1u);
        EXPECT_EQ(box->Runs()[0]->Format().spacing, 24);
        EXPECT_EQ(box->Runs()[0]->Format().direction, kDirectionVertical);
        EXPECT_EQ(box->LineHeight(), 24);
        EXPECT_EQ(Str(box->BitmapRect()), "(90,42)-(290,642)");
        EXPECT_EQ(box->ResetToEmpty(Vertical()), -1);   // only an emptied box
        Type(*box, u"x");
        EXPECT_EQ(Layout(*box), "x@10,8");
    }
}

TEST_F(WordsToRTest, DraggingTheBottomEdge)
{
    auto box = NewBox();
    Type(*box, std::u16string(19, u'a'));
    const int32_t top = box->BoxRect().top;
    EXPECT_EQ(box->HitZone(95, box->BoxRect().bottom + 2), kZoneBottomEdge);
    EXPECT_EQ(box->DragEdge(kZoneBottomEdge, 95, top + 199, &vhost), -1);
    EXPECT_EQ(box->DragEdge(kZoneInside, 95, top + 500, &vhost), -1);
    ASSERT_EQ(box->DragEdge(kZoneBottomEdge, 95, top + 500, &vhost), 0);
    EXPECT_EQ(box->BoxHeight(), 500);
    EXPECT_EQ(Str(box->BitmapRect()), "(90,42)-(290,842)");
    EXPECT_TRUE(box->IsFixed());
    // Columns now end at 500 - 16: fifteen characters in the first one.
    EXPECT_EQ(Cell(*box, 0, 14)->x, 10);
    EXPECT_EQ(Cell(*box, 0, 15)->x, 38);
    EXPECT_EQ(Cell(*box, 0, 15)->y, 8);
    EXPECT_EQ(box->BoxWidth(), 78);
}

TEST_F(WordsToRTest, HitZones)
{
    auto box = NewBox();   // (90,42)-(140,242)
    struct Case {
        POINT p;
        int zone;
    };
    const Case cases[] = {{{95, 239}, kZoneBottomEdge}, {{95, 244}, kZoneBottomEdge}, {{95, 245}, kZoneNone},
                          {{90, 22}, kZoneMoveHandle},  {{109, 41}, kZoneMoveHandle}, {{110, 41}, kZoneNone},
                          {{100, 100}, kZoneInside},    {{140, 100}, kZoneNone}};
    for (const Case& c : cases) EXPECT_EQ(box->HitZone(c.p.x, c.p.y), c.zone) << Str(c.p);
}

TEST_F(WordsToRTest, BitmapFollowsTheWidthInStepsKeepingColumns)
{
    glyphs.glyphs = u"a";
    WordsFormat f = Vertical();
    f.flags |= kFormatUseGlyphs;
    auto box = NewBox(f);
    Type(*box, u"a");
    for (int i = 0; i < 6; ++i) TypeEach(*box, u"\rb");
    EXPECT_EQ(box->BoxWidth(), 10 + 6 * 28 + 40);
    EXPECT_EQ(box->Bitmap()->GetWidth(), 400u);
    for (int i = 0; i < 6; ++i) box->Backspace();
    EXPECT_EQ(box->BoxWidth(), 10 + 3 * 28 + 40);
    EXPECT_EQ(box->Bitmap()->GetWidth(), 200u);
    EXPECT_TRUE(HasInk(*box, RECT{10, 8, 20, 24}));   // a, rendered before the bitmap changed
}

TEST_F(WordsToRTest, BitmapThatCannotBeHadLeavesTheBoxAsItWas)
{
    CWordsBase::SetBitmapLimitForTest(int64_t(200) * 600 * 4);
    auto box = NewBox();
    Type(*box, u"a");
    for (int i = 0; i < 5; ++i) TypeEach(*box, u"\rb");
    const std::string before = Layout(*box);
    const RECT rect = box->BoxRect();
    EXPECT_EQ(Type(*box, u"\r"), -1);   // the box would need a bitmap 400 wide
    EXPECT_EQ(Layout(*box), before);
    EXPECT_EQ(Str(box->BoxRect()), Str(rect));
    EXPECT_EQ(CaretString(*box), "2 0:10 (150,38)");
    EXPECT_EQ(box->Bitmap()->GetWidth(), 200u);
}

TEST_F(WordsToRTest, LoadedBoxes)
{
    BoxDescriptor d;
    d.box = RECT{0, 0, 100, 300};
    d.bitmapWidth = 200;
    d.bitmapHeight = 600;
    d.flags = kBoxVertical | kBoxFixed;
    CWordsToR box(d, &vhost);
    EXPECT_TRUE(box.IsFixed());
    EXPECT_FALSE(box.IsSelected());
    EXPECT_EQ(box.GetCaretState(), kCaretNone);
    BoxDescriptor out;
    EXPECT_EQ(box.GetDescriptor(out).flags, kBoxVertical | kBoxFixed);
    EXPECT_EQ(out.bitmapHeight, 600);

    // A stored bitmap smaller than its box is taken as large as the box; one too large to be
    // had leaves the box without a bitmap.
    d.bitmapWidth = 10;
    d.bitmapHeight = 10;
    CWordsToR small(d, &vhost);
    ASSERT_NE(small.Bitmap(), nullptr);
    EXPECT_EQ(small.Bitmap()->GetWidth(), 100u);
    EXPECT_EQ(small.Bitmap()->GetHeight(), 300u);
    d.bitmapWidth = 1 << 30;
    d.bitmapHeight = 1 << 30;
    CWordsToR huge(d, &vhost);
    EXPECT_EQ(huge.Bitmap(), nullptr);
    EXPECT_EQ(huge.RenderFrom(0, 0), 0);
}

TEST_F(WordsToRTest, DrawingOntoAnotherSurface)
{
    glyphs.glyphs = u"ab";
    WordsFormat f = Vertical();
    f.flags |= kFormatUseGlyphs;
    auto box = NewBox(f);
    Type(*box, u"a\rb");
    glyphs.drawn.clear();
    gdip::Bitmap target(100, 100);
    gdip::Graphics graphics(&target);
    // An area whose right edge ends before column 1: only a is drawn.
    const RECT r = box->BoxRect();
    ASSERT_EQ(box->DrawToGraphics(r.left, r.top, r.left + 30, r.top + 100, graphics), 0);
    ASSERT_EQ(glyphs.drawn.size(), 1u);
    EXPECT_EQ(glyphs.drawn[0].code, 'a');
    EXPECT_EQ(Str(glyphs.drawn[0].rect), "(10,8)-(20,24)");
    glyphs.drawn.clear();
    ASSERT_EQ(box->DrawToGraphics(r.left, r.top, r.left + 100, r.top + 100, graphics), 0);
    EXPECT_EQ(glyphs.drawn.size(), 2u);
}

}   // namespace
}   // namespace text_test
