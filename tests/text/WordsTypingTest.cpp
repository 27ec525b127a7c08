// Typing into a horizontal box: where cells go, where the caret ends, how the box and its
// bitmap grow, and what is rendered again. Every character is 10 wide with spacing 2 (a step of
// 12), lines are 20 high, and the box was made for typing at (100, 50).
#include <gtest/gtest.h>

#include <functional>

#include "tests/text/TextTestSupport.h"

namespace text_test {
namespace {

class WordsTypingTest : public BoxTest {
public:
    int Click(CWords& box, int32_t x, int32_t y) { return box.PlaceCaretAt(x, y, false); }
};

TEST_F(WordsTypingTest, NewBoxStandsAtThePressPoint)
{
    auto box = std::make_unique<CWords>(Format(24), &host, 100, 50);
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(290,90)");
    EXPECT_EQ(Str(box->BitmapRect()), "(90,42)-(890,242)");
    ASSERT_NE(box->Bitmap(), nullptr);
    EXPECT_EQ(box->Bitmap()->GetWidth(), 800u);
    EXPECT_EQ(box->Bitmap()->GetHeight(), 200u);
    EXPECT_EQ(Pixel(*box, 799, 199), kBlankPixel);
    EXPECT_EQ(box->GetCaretState(), kCaretNone);
    EXPECT_TRUE(box->Runs().empty());
    EXPECT_TRUE(box->IsSelected());
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].type, 2);
    EXPECT_TRUE(host.shown[0].capture);
    ASSERT_EQ(host.scrolls.size(), 1u);
    EXPECT_EQ(host.scrolls[0], (std::vector<int32_t>{10, 8, 24, 0}));

    BoxDescriptor d;
    box->GetDescriptor(d);
    EXPECT_EQ(d.runCount, 0);
    EXPECT_EQ(Str(d.box), "(90,42)-(290,90)");
    EXPECT_EQ(d.bitmapWidth, 800);
    EXPECT_EQ(d.bitmapHeight, 200);
    EXPECT_EQ(d.flags, kBoxHorizontal);
}

TEST_F(WordsTypingTest, TypingSequences)
{
    struct Case {
        const char* name;
        std::function<void(WordsTypingTest&, CWords&)> script;
        const char* layout;
        int32_t state;
        const char* caret;
        const char* box;
    };
    using T = WordsTypingTest;
    const Case cases[] = {
        {"append", [](T& t, CWords& b) { t.Type(b, u"ab"); }, "a@10,8 b@22,8", kCaretAtEnd, "(34,8)", "(90,42)-(290,86)"},
        {"append key by key", [](T& t, CWords& b) { t.TypeEach(b, u"ab"); }, "a@10,8 b@22,8", kCaretAtEnd, "(34,8)",
         "(90,42)-(290,86)"},
        {"return then a character", [](T& t, CWords& b) { t.TypeEach(b, u"a\rc"); }, "a@10,8 \xC2\xB6@22,8 c@10,28",
         kCaretAtEnd, "(22,28)", "(90,42)-(290,106)"},
        {"a final break makes room for its empty line", [](T& t, CWords& b) { t.Type(b, u"a\r"); },
         "a@10,8 \xC2\xB6@22,8", kCaretAtEnd, "(10,28)", "(90,42)-(290,106)"},
        {"insert before the first cell",
         [](T& t, CWords& b) {
             t.Type(b, u"ab");
             t.Click(b, 11, 10);
             EXPECT_EQ(b.GetCaretState(), kCaretAtStart);
             t.Type(b, u"x");
         },
         "x@10,8 a@22,8 b@34,8", kCaretInside, "(22,8)", "(90,42)-(290,86)"},
        {"insert after a clicked cell",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 18, 10);
             EXPECT_EQ(b.GetCaretState(), kCaretInsideClick);
             t.Type(b, u"x");
         },
         "a@10,8 x@22,8 b@34,8 c@46,8", kCaretInside, "(34,8)", "(90,42)-(290,86)"},
        {"insert before a clicked cell",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 23, 10);
             t.Type(b, u"xy");
         },
         "a@10,8 x@22,8 y@34,8 b@46,8 c@58,8", kCaretInside, "(46,8)", "(90,42)-(290,86)"},
        {"append after a click past the end",
         [](T& t, CWords& b) {
             t.Type(b, u"ab");
             t.Click(b, 100, 10);
             EXPECT_EQ(b.GetCaretState(), kCaretAtEndClick);
             t.Type(b, u"c");
         },
         "a@10,8 b@22,8 c@34,8", kCaretAtEnd, "(46,8)", "(90,42)-(290,86)"},
        {"insert after a key move",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             b.CaretLeft(&t.overlay, false);
             t.Type(b, u"x");
         },
         "a@10,8 b@22,8 x@34,8 c@46,8", kCaretInside, "(46,8)", "(90,42)-(290,86)"},
        {"break inside the last line",
         [](T& t, CWords& b) {
             t.Type(b, u"abc");
             t.Click(b, 18, 10);
             t.Type(b, u"\r");
         },
         "a@10,8 \xC2\xB6@22,8 b@10,28 c@22,28", kCaretInside, "(10,28)", "(90,42)-(290,106)"},
        {"break inside a paragraph moves the lines below",
         [](T& t, CWords& b) {
             t.Type(b, u"ab\rcd");
             t.Click(b, 18, 10);
             t.Type(b, u"\r");
         },
         "a@10,8 \xC2\xB6@22,8 b@10,28 \xC2\xB6@22,28 c@10,48 d@22,48", kCaretInside, "(10,28)", "(90,42)-(290,126)"},
        {"the box widens with its text",
         [](T& t, CWords& b) { t.Type(b, u"abcdefghijklmnop"); },
         "a@10,8 b@22,8 c@34,8 d@46,8 e@58,8 f@70,8 g@82,8 h@94,8 i@106,8 j@118,8 k@130,8 l@142,8 m@154,8 n@166,8 "
         "o@178,8 p@190,8",
         kCaretAtEnd, "(202,8)", "(90,42)-(304,86)"},
    };
    for (const Case& c : cases) {
        host.Reset();
        auto box = NewBox();
        c.script(*this, *box);
        EXPECT_EQ(Layout(*box), c.layout) << c.name;
        EXPECT_EQ(box->GetCaretState(), c.state) << c.name;
        EXPECT_EQ(Str(box->CaretPoint()), c.caret) << c.name;
        EXPECT_EQ(Str(box->BoxRect()), c.box) << c.name;
        // The pen stands at the caret, ready for the next code.
        EXPECT_EQ(Str(box->Pen()), c.caret) << c.name;
    }
}

TEST_F(WordsTypingTest, TextWrapsAtTheBitmapEdgeAndFixesTheBox)
{
    auto box = NewBox();
    for (int i = 0; i < 64; ++i) Type(*box, u"x");
    const auto& cells = box->Runs()[0]->cells;
    EXPECT_EQ(cells[63]->x, 766);
    EXPECT_EQ(cells[63]->y, 8);
    EXPECT_EQ(box->BoxWidth(), 790);   // pen 778 + the right margin
    EXPECT_FALSE(box->IsFixed());

    // The 65th would pass 800 - 12: it starts the next line, and the box stays 800 wide.
    host.Reset();
    Type(*box, u"x");
    EXPECT_EQ(cells[64]->x, 10);
    EXPECT_EQ(cells[64]->y, 28);
    EXPECT_TRUE(box->IsFixed());
    EXPECT_EQ(Str(box->BoxRect()), "(90,42)-(890,106)");
    EXPECT_EQ(Str(box->CaretPoint()), "(22,28)");
    // The grown box is shown again and the new band on the right is repainted.
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].type, 2);
    EXPECT_FALSE(host.shown[0].capture);
    ASSERT_EQ(host.overlayRects.size(), 1u);
    EXPECT_EQ(Str(host.overlayRects[0]), "(780,0)-(800,64)");

    for (int i = 0; i < 70; ++i) Type(*box, u"y");
    EXPECT_EQ(box->BoxWidth(), 800);
    EXPECT_EQ(cells.back()->y, 48);
    BoxDescriptor d;
    EXPECT_EQ(box->GetDescriptor(d).flags, kBoxHorizontal | kBoxFixed);
}

TEST_F(WordsTypingTest, BitmapGrowsAndShrinksInStepsOf200)
{
    auto box = NewBox();
    Type(*box, u"\r\r\r\r\r\r\ra");   // 8 lines: 8 + 160 + 16 = 184
    EXPECT_EQ(box->BoxHeight(), 184);
    EXPECT_EQ(box->BitmapRect().bottom - box->BitmapRect().top, 200);
    Type(*box, u"\rb");   // 9 lines: 204
    EXPECT_EQ(box->BoxHeight(), 204);
    EXPECT_EQ(box->BitmapRect().bottom - box->BitmapRect().top, 400);
    EXPECT_EQ(box->Bitmap()->GetHeight(), 400u);

    // Seven hundred cells wrap into eleven lines at 800 wide; dragged to 1600 they need six.
    auto wide = NewBox();
    for (int i = 0; i < 700; i += 25) Type(*wide, std::u16string(size_t(std::min(25, 700 - i)), u'x'));
    EXPECT_EQ(wide->BoxHeight(), 8 + 10 * 20 + 20 + 16);
    EXPECT_EQ(wide->Bitmap()->GetHeight(), 400u);
    EXPECT_EQ(wide->DragEdge(kZoneRightEdge, wide->BoxRect().left + 1600, 0, &host), 0);
    EXPECT_EQ(wide->BoxHeight(), 8 + 5 * 20 + 20 + 16);
    EXPECT_EQ(wide->Bitmap()->GetHeight(), 200u);
    EXPECT_EQ(wide->Bitmap()->GetWidth(), 1600u);
    EXPECT_EQ(wide->Runs()[0]->cells[131]->y, 28);   // 131 cells a line now
}

TEST_F(WordsTypingTest, TypingRendersOnlyTheEditedLineAndMovesThePixelsBelow)
{
    // Glyph cells make every render visible: the fake records each cell it draws.
    WordsFormat f = Format();
    f.flags = kFormatUseGlyphs;
    glyphs.glyphs = u"abcdefgxyzX";
    auto box = NewBox(f);
    Type(*box, u"abcd\ref\rg");
    EXPECT_EQ(Layout(*box), "a@10,8 b@22,8 c@34,8 d@46,8 \xC2\xB6@58,8 e@10,28 f@22,28 \xC2\xB6@34,28 g@10,48");
    EXPECT_EQ(box->Runs()[0]->cells[0]->kind, kCellGlyph);
    EXPECT_EQ(box->Runs()[0]->cells[0]->glyphId, 'a' + 1000);
    EXPECT_EQ(Pixel(*box, 12, 30), glyphs.ink);   // e

    // Typing inside the first line: nothing below moved, so only that line is drawn again.
    box->PlaceCaretAt(30, 10, false);   // after b
    glyphs.drawn.clear();
    host.Reset();
    Type(*box, u"x");
    std::u16string drawn;
    for (const auto& d : glyphs.drawn) drawn += char16_t(d.code);
    EXPECT_EQ(drawn, u"bxcd");   // b, whose ink can reach the cleared part, clipped to it
    ASSERT_EQ(host.lineRepaints.size(), 1u);
    EXPECT_EQ(host.lineRepaints[0], (std::vector<int32_t>{20, 34, 8, 28}));   // down to the old next line
    EXPECT_TRUE(host.shown.empty());

    // A run in a taller format raises the line; the lines below move down as pixels.
    WordsFormat tall = Format(30, 24);
    tall.flags = kFormatUseGlyphs;
    box->PlaceCaretAt(30, 10, false);   // after b again
    glyphs.drawn.clear();
    host.Reset();
    const auto codes = Codes(u"X");
    ASSERT_EQ(box->BeginRunWithFormat(tall), 0);
    ASSERT_EQ(box->InsertCodesAfterFormat(codes.data(), 1), 0);
    EXPECT_EQ(RunText(*box), u"ab|X|xcd\ref\rg");
    EXPECT_EQ(LayoutWithHeights(*box),
              "a@10,8/30 b@22,8/30 X@34,8/30 x@46,8/30 c@58,8/30 d@70,8/30 \xC2\xB6@82,8/30 e@10,38/20 f@22,38/20 "
              "\xC2\xB6@34,38/20 g@10,58/20");
    drawn.clear();
    for (const auto& d : glyphs.drawn) drawn += char16_t(d.code);
    EXPECT_EQ(drawn, u"abXxcd");   // e, f and g were moved, not drawn
    EXPECT_EQ(Pixel(*box, 12, 40), glyphs.ink);      // e at its new place
    EXPECT_EQ(Pixel(*box, 12, 30), kBlankPixel);     // and gone from the old one
    EXPECT_EQ(Pixel(*box, 12, 60), glyphs.ink);      // g
    EXPECT_EQ(box->BoxHeight(), 58 + 20 + 16);
    EXPECT_EQ(box->GetCaretState(), kCaretInside);
    EXPECT_EQ(Str(box->CaretPoint()), "(46,8)");
    ASSERT_EQ(host.shown.size(), 1u);   // the box grew taller
    EXPECT_EQ(host.shown[0].type, 2);
    ASSERT_EQ(host.caretHeights.size(), 1u);   // a caret for the new run's font
    EXPECT_EQ(host.caretHeights[0], 24);
}

// A key at the start of a long paragraph draws at once only the lines the view shows; the rest
// are drawn when the box is first drawn.
TEST_F(WordsTypingTest, AnEditRendersOnlyTheLinesInViewAndTheRestWhenDrawn)
{
    WordsFormat f = Format();
    f.flags = kFormatUseGlyphs;
    glyphs.glyphs = u"ax";
    auto box = NewBox(f);   // its top at sheet row 42
    for (int i = 0; i < 780; i += 60) Type(*box, std::u16string(60, u'a'));   // 64 a line: 13 lines
    ASSERT_EQ(box->Runs()[0]->cells[779]->y, 8 + 12 * 20);
    host.back = RECT{0, 0, 2400, 42 + 68};   // the view shows box rows 0 to 67: three lines
    box->PlaceCaretAt(11, 10, false);
    glyphs.drawn.clear();
    Type(*box, u"x");
    EXPECT_EQ(glyphs.drawn.size(), 3u * 64u);
    for (const auto& d : glyphs.drawn) ASSERT_LT(d.rect.top, 68);
    EXPECT_EQ(Pixel(*box, 160, 250), kBlankPixel);   // the 13th cell of the last line is not drawn yet

    // Drawing the box (or copying it for a screenshot) renders the rest.
    auto frame = std::make_unique<gdip::Bitmap>(1, 1, gdip::PixelFormat32bppPARGB);
    {
        gdip::Graphics graphics(frame.get());
        box->DrawBitmap(graphics, 0, 0);
    }
    EXPECT_EQ(glyphs.drawn.size(), 781u);
    EXPECT_EQ(Pixel(*box, 160, 250), glyphs.ink);
    EXPECT_EQ(Pixel(*box, 12, 10), glyphs.ink);

    // Neither a press nor a drag renders what the view does not show: the overlay has the box
    // render the parts it paints on as it first copies them, and those alone.
    box->PlaceCaretAt(23, 10, false);
    Type(*box, u"x");
    glyphs.drawn.clear();
    box->PlaceCaretAt(11, 10, false);
    EXPECT_TRUE(glyphs.drawn.empty());
    EXPECT_EQ(box->ExtendSelectionTo(&overlay, 200, 30), 0);
    EXPECT_TRUE(glyphs.drawn.empty());
    box->RenderStaleIn(RECT{0, 250, 800, 260});   // rows of the last line
    EXPECT_EQ(glyphs.drawn.size(), 782u - 12u * 64u);
    for (const auto& d : glyphs.drawn) ASSERT_EQ(d.rect.top, 248);
}

TEST_F(WordsTypingTest, ARunStartingWithABreakRaisesTheLineItEnds)
{
    auto box = NewBox();
    Type(*box, u"ab");
    const auto codes = Codes(u"\rc");
    ASSERT_EQ(box->BeginRunWithFormat(Format(30)), 0);
    ASSERT_EQ(box->InsertCodesAfterFormat(codes.data(), 2), 0);
    const char* expected = "a@10,8/30 b@22,8/30 \xC2\xB6@34,8/30 c@10,38/30";
    EXPECT_EQ(LayoutWithHeights(*box), expected);
    EXPECT_EQ(box->GetCaretState(), kCaretAtEnd);

    // The incremental pass keeps the raised line when the line is typed into again.
    box->PlaceCaretAt(18, 10, false);
    Type(*box, u"x");
    EXPECT_EQ(LayoutWithHeights(*box), "a@10,8/30 x@22,8/30 b@34,8/30 \xC2\xB6@46,8/30 c@10,38/30");
}

TEST_F(WordsTypingTest, WhereLayoutRestartsForAPosition)
{
    // "ab¶" in line word 20, "c" in 30, "d" in 40: the second line is raised to 40.
    auto box = NewBox();
    Type(*box, u"ab\r");
    for (auto [text, word] : {std::pair{u"c", 30}, std::pair{u"d", 40}}) {
        const auto codes = Codes(text);
        box->BeginRunWithFormat(Format(word));
        box->InsertCodesAfterFormat(codes.data(), 1);
    }
    EXPECT_EQ(LayoutWithHeights(*box), "a@10,8/20 b@22,8/20 \xC2\xB6@34,8/20 c@10,28/40 d@22,28/40");
    struct Case {
        int32_t run, cell;
        const char* pen;
        int32_t lineHeight;
    };
    const Case cases[] = {
        {0, 0, "(10,8)", 20},    // the start
        {0, 1, "(22,8)", 20},    // after a
        {1, 0, "(10,28)", 40},   // after a break, a run of one cell: the next run's line word
        {2, 0, "(22,28)", 30},   // after c
    };
    for (const Case& c : cases) {
        POINT pen{};
        int32_t height = 0;
        EXPECT_EQ(box->PenAtPosition(c.run, c.cell, pen, height), 0);
        EXPECT_EQ(Str(pen), c.pen) << c.run << ':' << c.cell;
        EXPECT_EQ(height, c.lineHeight) << c.run << ':' << c.cell;
    }
    POINT pen{};
    int32_t height = 0;
    EXPECT_EQ(box->PenAtPosition(0, -1, pen, height), -1);
    EXPECT_EQ(box->LineHeightAt(0, 2), 40);      // d's line: its own word and c's run
    EXPECT_EQ(box->LineHeightAt(0, 1), 30);
    EXPECT_EQ(box->LineHeightBefore(2, 0), 30);  // before d: the height after c
    EXPECT_EQ(box->LineHeightBefore(1, 0), 30);  // c begins its line: its own word

    auto inRun = NewBox();
    Type(*inRun, u"ab\rc");
    EXPECT_EQ(inRun->PenAtPosition(0, 3, pen, height), 0);   // after a break inside a run
    EXPECT_EQ(Str(pen), "(10,28)");
    EXPECT_EQ(height, 20);

    auto single = NewBox();
    Type(*single, u"a");
    const auto codes = Codes(u"b");
    single->BeginRunWithFormat(Format(30));
    single->InsertCodesAfterFormat(codes.data(), 1);
    EXPECT_EQ(single->PenAtPosition(0, 0, pen, height), 0);   // run 0 of one cell: run 1's word
    EXPECT_EQ(height, 30);
}

// A caret before the first cell of a taller run, moved on by a key, stands on a line that is
// taller than the caret's own line height: typing there must keep what stands before it whole.
TEST_F(WordsTypingTest, TypingAfterAKeyMoveKeepsTheTallerCellsBeforeTheCaret)
{
    glyphs.glyphs = u"cghb";
    WordsFormat normal = Format();
    normal.flags |= kFormatUseGlyphs;
    WordsFormat tall = Format(30, 24);
    tall.flags |= kFormatUseGlyphs;
    auto box = NewBox(normal);
    Type(*box, u"c");
    const auto gh = Codes(u"gh");
    box->BeginRunWithFormat(tall);
    box->InsertCodesAfterFormat(gh.data(), 2);
    ASSERT_EQ(Layout(*box), "c@10,8 g@22,8 h@34,8");
    ASSERT_TRUE(HasInk(*box, RECT{22, 28, 32, 32}));   // g is 24 high
    Click(*box, 23, 10);                               // before g
    box->CaretRight(&overlay, false);
    Type(*box, u"b");
    EXPECT_EQ(Layout(*box), "c@10,8 g@22,8 b@34,8 h@46,8");
    for (int32_t y = 8; y < 32; ++y) EXPECT_EQ(Pixel(*box, 22, y), glyphs.ink) << "row " << y << " of g";
    EXPECT_EQ(Pixel(*box, 40, 31), glyphs.ink);   // b
    EXPECT_EQ(Pixel(*box, 22, 32), kBlankPixel);
}

TEST_F(WordsTypingTest, CodesWithoutACaretOrWithoutCountAreRefused)
{
    auto box = NewBox();
    Type(*box, u"ab");
    box->PlaceCaretAt(5, 5, false);   // the margin: no caret
    EXPECT_EQ(box->GetCaretState(), kCaretNone);
    EXPECT_EQ(Type(*box, u"c"), -1);
    EXPECT_EQ(Text(*box), u"ab");
    const int32_t code = 'x';
    EXPECT_EQ(box->InsertCodes(&code, 256), -1);   // the count is taken as 8 bits
    EXPECT_EQ(box->InsertCodes(&code, 0), -1);

    // Line feeds are never stored.
    auto other = NewBox();
    EXPECT_EQ(Type(*other, u"\n"), -1);
    EXPECT_EQ(Type(*other, u"a\nb"), 0);
    EXPECT_EQ(Text(*other), u"ab");
}

}   // namespace
}   // namespace text_test
