/*
 * Draws into bitmaps in memory and checks the result pixel by pixel, with no window or screen. A
 * MemoryDC draws into the GdiBitmap selected into it, and the pixels are then read from the bitmap
 * itself. Much of the code concerns bitmaps whose fill colour is only noted at first: they must be
 * indistinguishable from ones filled at once, whatever touches them first. The remaining tests
 * check values alone: font sizes, rounding, coordinate mapping, regions and resizing within
 * reserved room.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Graphics.h"

namespace {

TEST(Gdi, MemoryDcFillAndBlit)
{
    GdiBitmap a, b;
    ASSERT_TRUE(a.Create(20, 10));
    ASSERT_TRUE(b.Create(20, 10));
    EXPECT_EQ(a.GetPixel(0, 0), RGB(0, 0, 0));   // a new compatible bitmap is black
    MemoryDC da, db;
    da.SelectBitmap(a);
    db.SelectBitmap(b);
    da.FillSolidRect({0, 0, 20, 10}, RGB(255, 255, 255));
    // The rectangle is left, top, right, bottom, so it covers x 2 to 4 and y 3 to 5.
    da.FillSolidRect({2, 3, 5, 6}, RGB(10, 20, 30));
    // da has not been flushed, so the copy must take its pending drawing along.
    ASSERT_TRUE(db.BitBlt(0, 0, 20, 10, &da, 0, 0, SRCCOPY));
    db.Flush();
    EXPECT_EQ(b.GetPixel(2, 3), RGB(10, 20, 30));
    EXPECT_EQ(b.GetPixel(4, 5), RGB(10, 20, 30));
    EXPECT_EQ(b.GetPixel(5, 5), RGB(255, 255, 255));   // right edge exclusive
    EXPECT_EQ(b.GetPixel(4, 6), RGB(255, 255, 255));   // bottom edge exclusive

    // A copy within one bitmap moves the pixels as if through a buffer.
    ASSERT_TRUE(da.BitBlt(0, 1, 20, 9, &da, 0, 0, SRCCOPY));
    da.Flush();
    // The block moved from rows 3 to 5 to rows 4 to 6. A plain copy from the top down would read
    // rows it had just overwritten and spread the white first row over the whole bitmap.
    EXPECT_EQ(a.GetPixel(2, 4), RGB(10, 20, 30));
    EXPECT_EQ(a.GetPixel(2, 6), RGB(10, 20, 30));
    EXPECT_EQ(a.GetPixel(2, 3), RGB(255, 255, 255));
}

// The pixels row by row without the padding at the row ends. Stride counts 32-bit words, not
// bytes, and may exceed the width, so two bitmaps are compared by content alone.
std::vector<uint32_t> Words(const GdiBitmap& b)
{
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < b.Height(); ++y) out.insert(out.end(), b.Bits() + size_t(y) * b.Stride(), b.Bits() + size_t(y) * b.Stride() + b.Width());
    return out;
}

// Each way of use runs on two bitmaps of equal size, one filled through a DC and flushed, the
// other made by CreateFilled. The outputs must be identical.
TEST(Gdi, ABitmapFilledLaterMeetsEveryUseAsOneFilledAtOnce)
{
    // Whatever first reads or draws on it sees the colour everywhere; large ones are written in
    // bands on several threads, whose edges must not show.
    struct Way {
        const char* name;
        // Does something with the bitmap (selected into dc) and gives the pixels it yields.
        std::function<std::vector<uint32_t>(GdiBitmap&, MemoryDC&)> use;
    };
    // The target starts black, so a part copied before the source's colour was in place would
    // stand out.
    auto other = [](const GdiBitmap& like) {
        GdiBitmap b;
        b.Create(like.Width(), like.Height());
        return b;
    };
    const Way ways[] = {
        {"read", [](GdiBitmap& b, MemoryDC&) { return Words(b); }},
        {"drawn on",
         [](GdiBitmap& b, MemoryDC& dc) {
             // Covers only a part, so the noted colour has to be written first. Written
             // afterwards, it would wipe out this rectangle; not written, it would be absent
             // around it.
             dc.FillSolidRect({3, 2, 9, 7}, RGB(1, 2, 3));
             dc.Flush();
             return Words(b);
         }},
        {"set pixel",
         [](GdiBitmap& b, MemoryDC&) {
             // Writes to the bitmap without going through a DC, so the fill must be settled on
             // this path as well.
             b.SetPixel(4, 4, RGB(9, 8, 7));
             return Words(b);
         }},
        {"copied from",
         [&](GdiBitmap& b, MemoryDC& dc) {
             GdiBitmap to = other(b);
             MemoryDC tdc;
             tdc.SelectBitmap(to);
             // Here the source is reached through its DC; the next way hands over the bitmap
             // itself.
             tdc.BitBlt(0, 0, b.Width(), b.Height(), &dc, 0, 0, SRCCOPY);
             tdc.Flush();
             return Words(to);
         }},
        {"drawn from",
         [&](GdiBitmap& b, MemoryDC&) {
             GdiBitmap to = other(b);
             MemoryDC tdc;
             tdc.SelectBitmap(to);
             tdc.DrawBitmap(0, 0, b, 0, 0, b.Width(), b.Height());
             tdc.Flush();
             return Words(to);
         }},
        {"scaled from",
         [&](GdiBitmap& b, MemoryDC&) {
             GdiBitmap to = other(b);
             MemoryDC tdc;
             tdc.SelectBitmap(to);
             {
                 // The block ends the Graphics object before tdc is flushed and the pixels are
                 // read.
                 gdip::Graphics g(&tdc);
                 g.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
                 // Bilinear scaling mixes neighbouring pixels, so a wrong one at a band's edge
                 // would also tint those around it. Outside the scaled third both targets stay
                 // black.
                 g.DrawBitmap(b, gdip::RectF(0, 0, float(b.Width()) / 3, float(b.Height()) / 3), 0, 0,
                              float(b.Width()), float(b.Height()));
             }
             tdc.Flush();
             return Words(to);
         }},
    };
    const COLORREF colour = RGB(250, 240, 230);
    // The second size has about nine million pixels, the first only 600.
    for (const SIZE size : {SIZE{30, 20}, SIZE{4100, 2200}}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(size.cx));
            GdiBitmap now, later;
            ASSERT_TRUE(now.Create(size.cx, size.cy));
            MemoryDC nowDC, laterDC;
            nowDC.SelectBitmap(now);
            nowDC.FillSolidRect({0, 0, size.cx, size.cy}, colour);
            nowDC.Flush();
            ASSERT_TRUE(later.CreateFilled(size.cx, size.cy, colour));
            laterDC.SelectBitmap(later);
            // Nothing has read or drawn on later up to here, so this use is the first to meet its
            // noted colour.
            EXPECT_TRUE(way.use(later, laterDC) == way.use(now, nowDC));
            // None of the ways draws on this corner of the source, so it must still hold the fill
            // colour.
            EXPECT_EQ(later.GetPixel(size.cx - 1, size.cy - 1), colour);
        }
    }
    // Filled again later: the stamp changes at once, reading leaves it, drawing changes it.
    GdiBitmap b;
    ASSERT_TRUE(b.Create(8, 8));
    MemoryDC dc;
    dc.SelectBitmap(b);
    dc.FillSolidRect({0, 0, 8, 8}, RGB(1, 1, 1));
    const uint64_t drawn = b.ChangeStamp();
    b.FillLater(colour);
    const uint64_t filled = b.ChangeStamp();
    EXPECT_NE(filled, drawn);
    EXPECT_EQ(b.GetPixel(7, 7), colour);
    // The read may have written the colour into memory, but the content is the same. A new stamp
    // would report a change that did not happen.
    EXPECT_EQ(b.ChangeStamp(), filled);
    dc.FillSolidRect({0, 0, 1, 1}, RGB(1, 1, 1));
    // No flush stands between the fill and these reads, so the stamp and GetPixel must both take
    // account of drawing just issued.
    EXPECT_NE(b.ChangeStamp(), filled);
    EXPECT_EQ(b.GetPixel(0, 0), RGB(1, 1, 1));
    EXPECT_EQ(b.GetPixel(1, 0), colour);
}

TEST(Gdi, TheMemoryOfALargeFilledBitmapLetGoServesTheNextWithItsOwnColour)
{
    const int32_t w = 2100, h = 2100;   // above the size whose memory is kept
    // Kept only to compare addresses; the memory is no longer first's after the block, so it must
    // not be read through this pointer.
    const uint32_t* had = nullptr;
    {
        GdiBitmap first;
        ASSERT_TRUE(first.CreateFilled(w, h, RGB(1, 2, 3)));
        MemoryDC dc;
        dc.SelectBitmap(first);
        dc.FillSolidRect({100, 100, 2000, 2000}, RGB(200, 0, 0));
        dc.Flush();
        had = first.Bits();
    }
    GdiBitmap next;
    // Ten pixels narrower than the last one: the kept memory has to be large enough, not of equal
    // size.
    ASSERT_TRUE(next.CreateFilled(w - 10, h, RGB(40, 50, 60)));
    const GdiBitmap& seen = next;
    EXPECT_EQ(seen.Bits(), had) << "the memory was not taken over";
    const std::vector<uint32_t> words = Words(next);
    // A word is FF, then red, green and blue: 200 is C8, giving FFC80000, and 40, 50, 60 are 28,
    // 32, 3C.
    EXPECT_EQ(std::count(words.begin(), words.end(), 0xFFC80000u), 0);   // none of what the last one held
    EXPECT_EQ(std::count(words.begin(), words.end(), 0xFF28323Cu), ptrdiff_t(words.size()));
    // Given back, it serves no one.
    GdiBitmap::ReleaseSpareMemory();
    GdiBitmap later;
    ASSERT_TRUE(later.CreateFilled(w - 10, h, RGB(40, 50, 60)));
    // Only the colour is checked, as a new allocation may happen to land at the old address.
    EXPECT_EQ(later.GetPixel(5, 5), RGB(40, 50, 60));
}

TEST(Gdi, FocusRectTwiceRestores)
{
    GdiBitmap bmp;
    ASSERT_TRUE(bmp.Create(30, 30));
    MemoryDC dc;
    dc.SelectBitmap(bmp);
    dc.FillSolidRect({0, 0, 30, 30}, RGB(200, 100, 50));
    dc.FillSolidRect({10, 10, 20, 20}, RGB(1, 2, 3));
    dc.Flush();
    std::vector<uint32_t> before(bmp.Bits(), bmp.Bits() + 30 * bmp.Stride());
    // The bottom edge crosses the inner rectangle, so the restoring is checked over both colours.
    dc.DrawFocusRect({5, 5, 25, 18});
    dc.Flush();
    // Each component becomes 255 less itself: 200, 100, 50 turn into 55, 155, 205.
    EXPECT_EQ(bmp.GetPixel(5, 5), RGB(55, 155, 205));   // inverted
    EXPECT_EQ(bmp.GetPixel(6, 5), RGB(200, 100, 50));   // dotted
    EXPECT_EQ(bmp.GetPixel(15, 15), RGB(1, 2, 3));      // the inside is untouched
    // Inverting twice gives the old value, 255 - 55 = 200, provided that the dots fall on the same
    // pixels both times.
    dc.DrawFocusRect({5, 5, 25, 18});
    dc.Flush();
    std::vector<uint32_t> after(bmp.Bits(), bmp.Bits() + 30 * bmp.Stride());
    EXPECT_EQ(before, after);
}

TEST(Gdi, FontCellHeightAndExtents)
{
    LOGFONTW lf;
    // A positive height asks for the whole cell; a negative one would mean the character height
    // without internal leading.
    lf.lfHeight = 16;
    lf.lfWeight = FW_BOLD;
    SetFaceName(lf, u"Times New Roman");
    GdiFont font(lf);
    EXPECT_EQ(font.CellHeight(), 16);
    SIZE a = font.CharExtent(u'a');
    SIZE w = font.CharExtent(u'W');
    SIZE zh = font.CharExtent(u'你');
    EXPECT_EQ(a.cy, 16);
    EXPECT_GT(a.cx, 0);
    EXPECT_GT(w.cx, a.cx);
    EXPECT_GE(zh.cx, w.cx);   // a Chinese character takes about a full em
    MemoryDC dc;
    dc.SelectFont(lf);
    // The DC and a GdiFont made from the same LOGFONTW must measure alike, or text laid out with
    // one would not fit when drawn with the other.
    EXPECT_EQ(dc.GetTextExtent(u"a", 1).cx, a.cx);

    LOGFONTW def = GetDefaultDCFont();
    EXPECT_EQ(def.lfHeight, 16);
    EXPECT_EQ(def.lfWeight, 700);
    EXPECT_EQ(def.lfCharSet, 134);
    EXPECT_EQ(def.lfFaceName[0], 0);
}

TEST(Gdi, MulDivRounding)
{
    struct Case { int a, b, c, r; };
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A zero divisor gives -1, which
    // is also a valid result, as -2 * 1 / 3 shows, so -1 alone does not prove an error.
    const Case cases[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 2, 4, 4}, {10, 3, 4, 8}, {1, 1, 3, 0},
                          {2, 1, 3, 1}, {-2, 1, 3, -1}, {100, 200, 100, 200}, {3, 4, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Gdi, MappingRoundTrip)
{
    MemoryDC dc;
    for (int zoom = 25; zoom <= 400; zoom += 25) {
        // The logical area is 2400 by 1600, its origin lies at device point -37, -11, and zoom is
        // in percent: at 25 the area takes 600 by 400 pixels.
        dc.SetAnisotropicMapping({0, 0}, {2400, 1600}, {-37, -11}, {2400 * zoom / 100, 1600 * zoom / 100});
        for (int x : {0, 1, 13, 999, 2399}) {
            POINT d = dc.LogicalToDevice({x, x / 2});
            POINT back = dc.DeviceToLogical(d);
            if (zoom >= 100) {
                // From 100 percent up a logical unit is at least one pixel, so nothing is lost. At
                // 150, x = 13 falls on 19.5; pixel 19 maps back to 12.67 and pixel 20 to 13.33,
                // and both round to 13.
                EXPECT_EQ(back.x, x) << zoom;
                EXPECT_EQ(back.y, x / 2) << zoom;
            } else {
                // Below 100 percent several units share a pixel, so the way back is inexact. The
                // bound in whole units is 4 at 25 percent, 2 at 50 and 1 at 75.
                EXPECT_LE(std::abs(back.x - x), 100 / zoom) << zoom;
            }
        }
    }
}

TEST(Gdi, Regions)
{
    GdiRegion a, b, c, r;
    a.CreateRect({0, 0, 10, 10});
    b.CreateEllipse({5, 5, 30, 30});
    c.CreateRect({10, 0, 20, 10});
    EXPECT_EQ(r.CombineFrom(a, b, GdiRegion::And), GdiRegion::SimpleRegion);
    EXPECT_EQ(r.CombineFrom(a, c, GdiRegion::And), GdiRegion::NullRegion);   // touching edges only
    GdiRegion missing;
    // A region that was never created is an error, not an empty region.
    EXPECT_EQ(r.CombineFrom(a, missing, GdiRegion::And), GdiRegion::Error);
    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    GdiRegion poly;
    poly.CreatePolygon(tri, 3);
    EXPECT_TRUE(poly.Contains({2, 2}));
    // The slanted side is x + y = 20, so this point lies beyond it, though within the triangle's
    // bounding box.
    EXPECT_FALSE(poly.Contains({15, 15}));
}

}   // namespace

TEST(GdiBitmapTest, AnUntouchedBitmapTakesAnotherSizeWithinItsRoom)
{
    GdiBitmap bitmap;
    // Shows 10 by 4 pixels, with room reserved for 20 by 8.
    ASSERT_TRUE(bitmap.CreateUntouched(10, 4, 20, 8));
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_TRUE(bitmap.ResizeUntouched(20, 8));
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Height(), 8);
    EXPECT_FALSE(bitmap.ResizeUntouched(21, 8));   // wider than its rows
    // A refused resize leaves the size as it was.
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_TRUE(bitmap.ResizeUntouched(5, 2));
    EXPECT_EQ(bitmap.Width(), 5);
    GdiBitmap made;
    ASSERT_TRUE(made.Create(10, 4));
    // 5 by 2 would fit into 10 by 4, so the refusal comes from how the bitmap was made, not from
    // its size.
    EXPECT_FALSE(made.ResizeUntouched(5, 2));   // not made untouched
    EXPECT_EQ(made.Width(), 10);
}
