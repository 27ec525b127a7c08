// What both box kinds share: counting cells between positions, rendering runs into the box
// bitmap, drawing that bitmap onto the sheet, and invalidating the box on the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/Utilities.h"

#include "tests/text/TextTestSupport.h"

namespace text_test {
namespace {

// Builds boxes from descriptors and fills them with hand-placed cells. Nothing is typed or
// measured, so the coordinates in each test are exactly the ones rendering gets.
class WordsBaseTest : public BoxTest {
public:
    // The bitmap size is independent of the box rectangle, and by default larger than the boxes
    // used here.
    std::unique_ptr<CWords> LoadedBox(RECT box, int32_t bitmapWidth = 800, int32_t bitmapHeight = 200)
    {
        BoxDescriptor d;
        d.box = box;
        d.bitmapWidth = bitmapWidth;
        d.bitmapHeight = bitmapHeight;
        d.flags = kBoxHorizontal;
        return std::make_unique<CWords>(d, &host);
    }
    static WordCell Cell(int32_t code, int32_t x, int32_t y, uint16_t w, uint16_t h, uint16_t kind = kCellFont)
    {
        WordCell c;
        c.code = code;
        c.x = x;
        c.y = y;
        c.width = w;
        c.height = h;
        c.lineHeight = h;
        c.kind = kind;
        // Glyph cells get the same code + 1000 id that FakeGlyphs hands out; -1 marks a cell
        // without a glyph.
        c.glyphId = kind == kCellGlyph ? code + 1000 : -1;
        return c;
    }
    // The run stores cell pointers, so each cell is copied to the heap; the list's own cells are
    // gone after the call. Adding a run draws nothing: the bitmap stays blank until RenderFrom.
    static void AddRunWith(CWords& box, const WordsFormat& format, std::initializer_list<WordCell> cells)
    {
        auto* run = new WordsRun;
        run->rec.format = format;
        for (const WordCell& c : cells) run->cells.push_back(new WordCell(c));
        box.GetRuns().push_back(run);
    }
};

TEST_F(WordsBaseTest, ALoadedBoxGivesBackItsDescriptor)
{
    BoxDescriptor d;
    d.box = RECT{-40, 300, 400, 372};
    d.bitmapWidth = 1200;
    d.bitmapHeight = 400;
    d.flags = kBoxHorizontal | kBoxFixed;
    CWords box(d, &host);
    EXPECT_TRUE(box.IsFixed());
    EXPECT_FALSE(box.IsSelected());
    EXPECT_EQ(box.GetCaretState(), kCaretNone);
    EXPECT_EQ(box.CurrentRunIndex(), -1);
    EXPECT_FALSE(box.HasSelection());
    // The bitmap shares only the top left corner with the box: -40 + 1200 = 1160 and 300 + 400 =
    // 700, whatever the box's right and bottom are.
    EXPECT_EQ(Str(box.BitmapRect()), "(-40,300)-(1160,700)");
    ASSERT_NE(box.Bitmap(), nullptr);
    EXPECT_EQ(box.Bitmap()->GetWidth(), 1200u);
    EXPECT_EQ(Pixel(box, 1199, 399), kBlankPixel);
    EXPECT_TRUE(host.shown.empty());   // a loaded box does not show the overlay
    BoxDescriptor back;
    box.GetDescriptor(back);
    // A byte comparison covers the whole record, so a field that GetDescriptor left out or changed
    // would show here.
    EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
    gdip::Bitmap target(10, 10);
    gdip::Graphics g(&target);
    EXPECT_EQ(box.DrawToGraphics(0, 0, 10, 10, g), -1);   // no run to draw
}

TEST_F(WordsBaseTest, CountBetweenFollowsTheOrderOfPositions)
{
    auto box = LoadedBox(RECT{0, 0, 400, 100});
    // All cells sit at (0,0), so the counts can come only from run and cell indices, not from
    // coordinates.
    AddRunWith(*box, Format(), {Cell('a', 0, 0, 1, 1), Cell('b', 0, 0, 1, 1), Cell('c', 0, 0, 1, 1), Cell('d', 0, 0, 1, 1)});
    AddRunWith(*box, Format(), {Cell('e', 0, 0, 1, 1), Cell('f', 0, 0, 1, 1), Cell('g', 0, 0, 1, 1),
                                Cell('h', 0, 0, 1, 1), Cell('i', 0, 0, 1, 1), Cell('j', 0, 0, 1, 1)});
    AddRunWith(*box, Format(), {Cell('k', 0, 0, 1, 1), Cell('l', 0, 0, 1, 1), Cell('m', 0, 0, 1, 1)});
    struct Case {
        int32_t ra, ca, rb, cb, expected;
    };
    // The runs hold 4, 6 and 3 cells, so they start at 0, 4 and 10 in the whole text. From 0,3 to
    // 2,1 is 11 - 3 = 8, and swapping the ends flips the sign. In the first case index 5 lies past
    // the end of run 0, yet the result is still the plain difference 2 - 5.
    const Case cases[] = {
        {0, 5, 0, 2, -3}, {0, 3, 2, 1, 8}, {2, 1, 0, 3, -8}, {1, 2, 1, 2, 0}, {2, 0, 0, 3, -7}, {1, 0, 2, 0, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(box->CountBetween(c.ra, c.ca, c.rb, c.cb), c.expected) << c.ra << ',' << c.ca << " to " << c.rb << ',' << c.cb;
    EXPECT_EQ(box->DeleteSelection(), -1);   // no selection: nothing happens
}

TEST_F(WordsBaseTest, RenderingSkipsBreaksAndFallsBackToTheFont)
{
    auto box = LoadedBox(RECT{0, 0, 400, 100});
    WordsFormat glyphFormat = Format(40, 32, 0);
    glyphFormat.flags = kFormatUseGlyphs;
    // The break is given a glyph kind and a width of 300, so only its code can keep it from being
    // drawn. The last cell is one line word lower: 8 + 40 = 48.
    AddRunWith(*box, glyphFormat,
               {Cell('a', 10, 8, 20, 32, kCellGlyph), Cell(kBreakCode, 30, 8, 300, 32, kCellGlyph),
                Cell('b', 10, 48, 20, 32, kCellGlyph)});
    box->RenderFrom(0, 0);
    ASSERT_EQ(glyphs.drawn.size(), 2u);   // the break is never drawn
    EXPECT_EQ(glyphs.drawn[0].code, 'a');
    EXPECT_EQ(Str(glyphs.drawn[1].rect), "(10,48)-(30,80)");
    // (15,20) lies inside the first cell, which spans (10,8)-(30,40), so the fake's solid block
    // must cover it.
    EXPECT_EQ(Pixel(*box, 15, 20), glyphs.ink);

    // A glyph that cannot be drawn shows the character in the run's font instead.
    auto second = LoadedBox(RECT{0, 0, 400, 100});
    AddRunWith(*second, glyphFormat, {Cell('M', 10, 8, 30, 32, kCellGlyph)});
    glyphs.canDraw = false;
    second->RenderFrom(0, 0);
    // The searched area starts at 0 because text is drawn from a little left of the cell, and ends
    // 5 pixels past the cell's right edge at 40.
    EXPECT_TRUE(HasInk(*second, RECT{0, 8, 45, 40}));
    EXPECT_FALSE(HasInk(*second, RECT{45, 0, 400, 100}));
}

TEST_F(WordsBaseTest, LightColoursRenderInLightGreyWithTheirAlpha)
{
    // The same character drawn straight with a given brush, from the cell's x − 3, on a bitmap
    // of the box bitmap's kind.
    auto reference = [](const WordsFormat& f, ARGB brushColour, ARGB background) {
        // The images are compared pixel for pixel, so the pixel format, background, rendering hint
        // and font must all match the box's own drawing. The cell is at x 10, hence the 7.0f
        // below.
        auto bitmap = std::make_unique<gdip::Bitmap>(400, 100, gdip::PixelFormat32bppPARGB);
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 400; ++x) bitmap->SetPixel(x, y, background);
        gdip::Graphics g(bitmap.get());
        g.SetTextRenderingHint(gdip::TextRenderingHintAntiAlias);
        const gdip::Font font(f.font);
        const gdip::SolidBrush brush(brushColour);
        DrawTextGdiPlus(u"M", &g, &font, &brush, 7.0f, 8.0f);
        return bitmap;
    };
    // Gives -1 at the first differing pixel, otherwise the number of pixels with some alpha.
    // Expecting more than 0 therefore rejects a mismatch and also two fully transparent images.
    auto same = [](const gdip::Bitmap& a, const gdip::Bitmap& b) {
        int inked = 0;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                ARGB pa = 0, pb = 0;
                a.GetPixel(x, y, &pa);
                b.GetPixel(x, y, &pb);
                if (pa != pb) return -1;
                if (ArgbAlpha(pa) != 0) ++inked;
            }
        return inked;
    };

    WordsFormat light = Format(60, 48, 0, 0x80FFFFFF);
    // With both flags set the colour channels become D2 while the alpha of 0x80 is kept.
    light.flags = kFormatLightTested | kFormatLightColour;
    auto box = LoadedBox(RECT{0, 0, 400, 100}, 400, 100);
    AddRunWith(*box, light, {Cell('M', 10, 8, 40, 48)});
    box->RenderFrom(0, 0);
    EXPECT_GT(same(*box->Bitmap(), *reference(light, 0x80D2D2D2, kBlankPixel)), 0);

    WordsFormat plain = light;
    // The colour is still white, so this shows that the flag decides, not the colour value.
    plain.flags = kFormatLightTested;   // tested, not light: the colour itself
    auto other = LoadedBox(RECT{0, 0, 400, 100}, 400, 100);
    AddRunWith(*other, plain, {Cell('M', 10, 8, 40, 48)});
    other->RenderFrom(0, 0);
    EXPECT_GT(same(*other->Bitmap(), *reference(plain, 0x80FFFFFF, kBlankPixel)), 0);

    // Drawn anew onto another surface (screenshots), a light colour is used as it is.
    gdip::Bitmap target(400, 100, gdip::PixelFormat32bppPARGB);
    {
        // The inner scope ends the Graphics before the target's pixels are read.
        gdip::Graphics g(&target);
        EXPECT_EQ(box->DrawToGraphics(0, 0, 400, 100, g), 0);
    }
    // The background is 0 here because the target starts out transparent instead of being filled
    // with the blank pixel.
    EXPECT_GT(same(target, *reference(light, 0x80FFFFFF, 0)), 0);
}

TEST_F(WordsBaseTest, DrawBitmapDrawsOnlyTheBoxPart)
{
    auto box = LoadedBox(RECT{10, 20, 210, 60});   // 200 × 40 over an 800 × 200 bitmap
    gdip::Bitmap* bitmap = box->Bitmap();
    // The whole bitmap is made red, beyond the box part too, so anything drawn outside the box
    // would show.
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 800; ++x) bitmap->SetPixel(x, y, 0xFFFF0000);
    gdip::Bitmap target(1000, 300);
    {
        gdip::Graphics g(&target);
        EXPECT_EQ(box->DrawBitmap(g, 0, 0), 0);
    }
    auto at = [&](int32_t x, int32_t y) {
        ARGB p = 0;
        target.GetPixel(x, y, &p);
        return p;
    };
    EXPECT_EQ(at(10, 20), 0xFFFF0000u);
    // Right and bottom are exclusive: (209,59) is the last pixel drawn. Uncut, the bitmap would
    // reach (809,219), so the two transparent probes below prove the clipping.
    EXPECT_EQ(at(209, 59), 0xFFFF0000u);
    EXPECT_EQ(ArgbAlpha(at(210, 20)), 0);
    EXPECT_EQ(ArgbAlpha(at(10, 60)), 0);
}

TEST_F(WordsBaseTest, InvalidationInflatesTheBoxAndFollowsTheSheetOrigin)
{
    host.origin = POINT{50, 30};
    auto box = LoadedBox(RECT{100, 100, 300, 140});
    // The order of the two calls matters, since the rectangles are checked by index. The box grows
    // by 25 sideways and 10 up and down before the origin is subtracted.
    box->InvalidateBox();
    box->InvalidateHandle();
    ASSERT_EQ(host.viewRects.size(), 2u);
    EXPECT_EQ(Str(host.viewRects[0]), "(25,60)-(275,120)");   // (75,90)-(325,150) minus the origin
    EXPECT_TRUE(host.viewErase[0]);
    // The handle is the 20 × 20 square left of the box's top corner. Inflated it is
    // (70,90)-(110,130), and taking off (50,30) gives the expected rectangle.
    EXPECT_EQ(Str(host.viewRects[1]), "(20,60)-(60,100)");    // handle (80,100)-(100,120) inflated by 10

    host.viewRects.clear();
    box->DrawMoveHandle();   // no frame buffer here: only the invalidation shows
    ASSERT_EQ(host.viewRects.size(), 1u);
    EXPECT_EQ(Str(host.viewRects[0]), "(20,60)-(60,100)");

    box->MoveBy(5, -7);
    EXPECT_EQ(Str(box->BoxRect()), "(105,93)-(305,133)");
    // The box and its bitmap move together and keep their sizes: 105 + 800 = 905 and 93 + 200 =
    // 293.
    EXPECT_EQ(Str(box->BitmapRect()), "(105,93)-(905,293)");
}

}   // namespace
}   // namespace text_test
