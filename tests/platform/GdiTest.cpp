#include <gtest/gtest.h>

#include "platform/Gdi.h"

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
    da.FillSolidRect({2, 3, 5, 6}, RGB(10, 20, 30));
    ASSERT_TRUE(db.BitBlt(0, 0, 20, 10, &da, 0, 0, SRCCOPY));
    db.Flush();
    EXPECT_EQ(b.GetPixel(2, 3), RGB(10, 20, 30));
    EXPECT_EQ(b.GetPixel(4, 5), RGB(10, 20, 30));
    EXPECT_EQ(b.GetPixel(5, 5), RGB(255, 255, 255));   // right edge exclusive
    EXPECT_EQ(b.GetPixel(4, 6), RGB(255, 255, 255));   // bottom edge exclusive

    // A copy within one bitmap moves the pixels as if through a buffer.
    ASSERT_TRUE(da.BitBlt(0, 1, 20, 9, &da, 0, 0, SRCCOPY));
    da.Flush();
    EXPECT_EQ(a.GetPixel(2, 4), RGB(10, 20, 30));
    EXPECT_EQ(a.GetPixel(2, 6), RGB(10, 20, 30));
    EXPECT_EQ(a.GetPixel(2, 3), RGB(255, 255, 255));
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
    dc.DrawFocusRect({5, 5, 25, 18});
    dc.Flush();
    EXPECT_EQ(bmp.GetPixel(5, 5), RGB(55, 155, 205));   // inverted
    EXPECT_EQ(bmp.GetPixel(6, 5), RGB(200, 100, 50));   // dotted
    EXPECT_EQ(bmp.GetPixel(15, 15), RGB(1, 2, 3));      // the inside is untouched
    dc.DrawFocusRect({5, 5, 25, 18});
    dc.Flush();
    std::vector<uint32_t> after(bmp.Bits(), bmp.Bits() + 30 * bmp.Stride());
    EXPECT_EQ(before, after);
}

TEST(Gdi, FontCellHeightAndExtents)
{
    LOGFONTW lf;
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
    const Case cases[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 2, 4, 4}, {10, 3, 4, 8}, {1, 1, 3, 0},
                          {2, 1, 3, 1}, {-2, 1, 3, -1}, {100, 200, 100, 200}, {3, 4, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Gdi, MappingRoundTrip)
{
    MemoryDC dc;
    for (int zoom = 25; zoom <= 400; zoom += 25) {
        dc.SetAnisotropicMapping({0, 0}, {2400, 1600}, {-37, -11}, {2400 * zoom / 100, 1600 * zoom / 100});
        for (int x : {0, 1, 13, 999, 2399}) {
            POINT d = dc.LogicalToDevice({x, x / 2});
            POINT back = dc.DeviceToLogical(d);
            if (zoom >= 100) {
                EXPECT_EQ(back.x, x) << zoom;
                EXPECT_EQ(back.y, x / 2) << zoom;
            } else {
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
    EXPECT_EQ(r.CombineFrom(a, missing, GdiRegion::And), GdiRegion::Error);
    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    GdiRegion poly;
    poly.CreatePolygon(tri, 3);
    EXPECT_TRUE(poly.Contains({2, 2}));
    EXPECT_FALSE(poly.Contains({15, 15}));
}

}   // namespace

TEST(GdiBitmapTest, AnUntouchedBitmapTakesAnotherSizeWithinItsRoom)
{
    GdiBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateUntouched(10, 4, 20, 8));
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_TRUE(bitmap.ResizeUntouched(20, 8));
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Height(), 8);
    EXPECT_FALSE(bitmap.ResizeUntouched(21, 8));   // wider than its rows
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_TRUE(bitmap.ResizeUntouched(5, 2));
    EXPECT_EQ(bitmap.Width(), 5);
    GdiBitmap made;
    ASSERT_TRUE(made.Create(10, 4));
    EXPECT_FALSE(made.ResizeUntouched(5, 2));   // not made untouched
    EXPECT_EQ(made.Width(), 10);
}
