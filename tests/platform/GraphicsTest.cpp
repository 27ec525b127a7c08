#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Graphics.h"

using namespace gdip;

namespace {

bool FindEncoder(const char16_t* mime, CLSID* out)
{
    for (const ImageCodecInfo& e : GetImageEncoders())
        if (e.MimeType == mime) {
            *out = e.Clsid;
            return true;
        }
    return false;
}

TEST(Graphics, EncodersByMime)
{
    CLSID id;
    for (const char16_t* m : {u"image/png", u"image/jpeg", u"image/bmp", u"image/tiff"})
        EXPECT_TRUE(FindEncoder(m, &id)) << WideToUtf8(m);
    EXPECT_FALSE(FindEncoder(u"image/jif", &id));
    EXPECT_FALSE(FindEncoder(u"IMAGE/PNG", &id));
}

TEST(Graphics, ClearKeepsTransparentWhiteAndEncodersSeeIt)
{
    Bitmap bmp(8, 8);
    {
        Graphics g(&bmp);
        ASSERT_EQ(g.Clear(0x00FFFFFF), Ok);
        SolidBrush red(0xFFFF0000);
        g.FillRectangle(&red, 0, 0, 4, 8);
    }
    ARGB px = 0;
    bmp.GetPixel(6, 6, &px);
    EXPECT_EQ(px, 0x00FFFFFFu);
    bmp.GetPixel(1, 1, &px);
    EXPECT_EQ(px, 0xFFFF0000u);

    CLSID jpeg, png;
    ASSERT_TRUE(FindEncoder(u"image/jpeg", &jpeg));
    ASSERT_TRUE(FindEncoder(u"image/png", &png));
    std::string bytes;
    ASSERT_EQ(bmp.SaveToBytes(bytes, jpeg), Ok);
    auto decoded = Image::FromBytes(bytes.data(), bytes.size());
    ASSERT_EQ(decoded->GetLastStatus(), Ok);
    Bitmap copy(*decoded);
    copy.GetPixel(7, 7, &px);
    EXPECT_GE(ArgbRed(px), 240);   // transparent white is white in a format without alpha
    EXPECT_GE(ArgbBlue(px), 240);

    ASSERT_EQ(bmp.SaveToBytes(bytes, png), Ok);
    auto pngBack = Image::FromBytes(bytes.data(), bytes.size());
    Bitmap pngCopy(*pngBack);
    pngCopy.GetPixel(7, 7, &px);
    EXPECT_EQ(ArgbAlpha(px), 0);
    EXPECT_EQ(pngBack->GetWidth(), 8u);
}

TEST(Graphics, UndecodableBytesFail)
{
    const char junk[] = "not an image at all";
    auto img = Image::FromBytes(junk, sizeof junk);
    EXPECT_NE(img->GetLastStatus(), Ok);
    EXPECT_EQ(img->GetWidth(), 0u);
    Bitmap target(4, 4);
    Graphics g(&target);
    EXPECT_NE(g.DrawImage(img.get(), RectF(0, 0, 4, 4)), Ok);
    auto missing = Image::FromFile(u"/nonexistent/x.png");
    EXPECT_EQ(missing->GetLastStatus(), FileNotFound);
}

TEST(Graphics, SourceCopyFillWritesTransparentColour)
{
    Bitmap bmp(10, 4);
    Graphics g(&bmp);
    SolidBrush black(0xFF000000);
    g.FillRectangle(&black, 0, 0, 10, 4);
    g.SetCompositingMode(CompositingModeSourceCopy);
    SolidBrush clear(0x00FFFFFF);
    g.FillRectangle(&clear, 5, 0, 5, 4);
    ARGB px;
    bmp.GetPixel(7, 2, &px);
    EXPECT_EQ(px, 0x00FFFFFFu);
    bmp.GetPixel(4, 2, &px);
    EXPECT_EQ(px, 0xFF000000u);
}

TEST(Graphics, ArcsRunClockwise)
{
    // The top-right corner of a rounded rectangle: from the top middle of the box to its right middle.
    GraphicsPath path;
    path.AddArc(0, 0, 10, 10, 270, 90);
    RectF b = path.GetBounds();
    EXPECT_NEAR(b.X, 5, 0.01);
    EXPECT_NEAR(b.Y, 0, 0.01);
    EXPECT_NEAR(b.X + b.Width, 10, 0.01);
    EXPECT_NEAR(b.Y + b.Height, 5, 0.01);
}

TEST(Graphics, MatrixRotatesClockwiseAndRounds)
{
    Matrix m;
    m.Rotate(90);
    Point p{10, 0};
    m.TransformPoints(&p, 1);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 10);
    Matrix t;
    t.Translate(100, 50);
    t.Rotate(180);
    Point q{3, 4};
    t.TransformPoints(&q, 1);   // rotated first, then moved
    EXPECT_EQ(q.X, 97);
    EXPECT_EQ(q.Y, 46);
}

TEST(Graphics, DrawStringLeavesThePad)
{
    LOGFONTW lf;
    lf.lfHeight = 40;
    SetFaceName(lf, u"Times New Roman");
    Font font(lf);
    Bitmap bmp(100, 50);
    {
        Graphics g(&bmp);
        g.Clear(0xFFFFFFFF);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        SolidBrush black(0xFF000000);
        ASSERT_EQ(g.DrawString(u"l", 1, &font, PointF{0, 0}, &black), Ok);
    }
    int firstInk = -1;
    for (int x = 0; x < 100 && firstInk < 0; ++x)
        for (int y = 0; y < 50; ++y) {
            ARGB px;
            bmp.GetPixel(x, y, &px);
            if (ArgbRed(px) < 128) {
                firstInk = x;
                break;
            }
        }
    ASSERT_GE(firstInk, 0);
    EXPECT_GE(firstInk, int(font.GetSize() / 6) - 1);
}

// A character drawn alone sits on the same baseline as in a string of the font, whichever face
// draws it: Latin letters from the named face, Chinese ones from a fallback face with other
// metrics. Compared by the rows that hold ink.
TEST(Graphics, OneCharacterSharesTheBaselineOfTheFontsLine)
{
    LOGFONTW lf;
    lf.lfHeight = 32;
    lf.lfWeight = 700;
    lf.lfCharSet = 134;
    SetFaceName(lf, u"Times New Roman");
    Font font(lf);
    auto inkRows = [&](const char16_t* text, int length) {
        Bitmap bmp(160, 80);
        {
            Graphics g(&bmp);
            g.Clear(0xFFFFFFFF);
            g.SetTextRenderingHint(TextRenderingHintAntiAlias);
            SolidBrush black(0xFF000000);
            EXPECT_EQ(g.DrawString(text, length, &font, PointF{4, 10}, &black), Ok);
        }
        std::pair<int, int> rows{-1, -1};
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 160; ++x) {
                ARGB px;
                bmp.GetPixel(x, y, &px);
                if (ArgbRed(px) < 128) {
                    if (rows.first < 0) rows.first = y;
                    rows.second = y;
                    break;
                }
            }
        return rows;
    };
    for (const char16_t* twice : {u"XX", u"QQ", u"\u6587\u6587", u"\u4E16\u4E16", u"\u3002\u3002", u"HH"}) {
        const auto alone = inkRows(twice, 1);
        const auto inString = inkRows(twice, 2);
        ASSERT_GE(alone.first, 0) << WideToUtf8(twice);
        EXPECT_EQ(alone, inString) << WideToUtf8(twice);
    }
    // And Latin capitals and Chinese characters end at about the same row, as a line of text
    // shows them.
    const int latinBottom = inkRows(u"X", 1).second;
    const int chineseBottom = inkRows(u"\u6587", 1).second;
    EXPECT_NEAR(chineseBottom, latinBottom, 4);
}

TEST(Graphics, AntialiasedOnePixelLineIsCrisp)
{
    Bitmap bmp(20, 10);
    Graphics g(&bmp);
    g.Clear(0xFFFFFFFF);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen pen(0xFF000000, 1);
    g.DrawLine(&pen, 2, 5, 18, 5);
    ARGB on, above;
    bmp.GetPixel(10, 5, &on);
    bmp.GetPixel(10, 4, &above);
    EXPECT_LT(ArgbRed(on), 30);
    EXPECT_GT(ArgbRed(above), 225);
}

TEST(Graphics, TurnedImagesDrawnOneAfterAnotherEachLandOnTheirOwnPoints)
{
    // On a bitmap a surface keeps its state between operations: a turned image must not leave
    // its turn to the next one.
    Bitmap red(10, 10), blue(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            red.SetPixel(x, y, 0xFFFF0000u);
            blue.SetPixel(x, y, 0xFF0000FFu);
        }
    for (PixelFormat format : {PixelFormat32bppARGB, PixelFormat32bppPARGB}) {
        Bitmap target(100, 100, format);
        {
            Graphics g(&target);
            const Point quarter[3] = {{30, 10}, {30, 20}, {20, 10}};   // a quarter turn onto (20..30, 10..20)
            const Point half[3] = {{80, 80}, {70, 80}, {80, 70}};      // a half turn onto (70..80, 70..80)
            g.DrawImage(&red, quarter, 3);
            g.DrawImage(&blue, half, 3);
            g.DrawImage(&red, RectF(40, 40, 10, 10));
        }
        ARGB p = 0;
        target.GetPixel(25, 15, &p);
        EXPECT_EQ(p, 0xFFFF0000u);
        target.GetPixel(75, 75, &p);
        EXPECT_EQ(p, 0xFF0000FFu);
        target.GetPixel(45, 45, &p);
        EXPECT_EQ(p, 0xFFFF0000u);
    }
}

}   // namespace

TEST(Graphics, AGrowableBitmapWithRoomWidensAndNarrowsInPlace)
{
    auto bitmap = Bitmap::MakeGrowable(10, 4, PixelFormat32bppPARGB, 20);
    ASSERT_TRUE(bitmap);
    ASSERT_GE(bitmap->Stride(), 20);
    auto at = [&](int32_t x, int32_t y) { return bitmap->Bits()[size_t(y) * size_t(bitmap->Stride()) + size_t(x)]; };
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 10; ++x) bitmap->Bits()[size_t(y) * size_t(bitmap->Stride()) + size_t(x)] = 0xFF000000u + uint32_t(y * 10 + x);
    // Wider: every pixel stays, the new columns are zero.
    ASSERT_EQ(bitmap->SetColumns(16), Ok);
    EXPECT_EQ(bitmap->GetWidth(), 16u);
    EXPECT_EQ(at(9, 3), 0xFF000000u + 39);
    EXPECT_EQ(at(12, 2), 0u);
    // Narrower and wider again: the columns given up come back zero.
    ASSERT_EQ(bitmap->SetColumns(5), Ok);
    ASSERT_EQ(bitmap->SetColumns(12), Ok);
    EXPECT_EQ(at(4, 1), 0xFF000000u + 14);
    EXPECT_EQ(at(5, 1), 0u);
    // Beyond the room, and for a bitmap held whole, nothing changes.
    EXPECT_EQ(bitmap->SetColumns(bitmap->Stride() + 1), OutOfMemory);
    EXPECT_EQ(bitmap->GetWidth(), 12u);
    Bitmap whole(10, 4, PixelFormat32bppPARGB);
    EXPECT_EQ(whole.SetColumns(8), NotImplemented);
    EXPECT_EQ(whole.GetWidth(), 10u);
}

TEST(Graphics, AFrameDrawnInBandsGivesEveryPixelOfTheWholeDrawing)
{
    // A frame of the plain colour with patches of noise, drawn onto a small client the way a
    // zoomed view draws it (its sheet rectangle through the DC's mapping), once whole and once in
    // bands made from the frame's parts. Where bands are drawn they must give the same pixels;
    // a reduction whose blocks would reach past the frame is not drawn in bands.
    constexpr int32_t kW = 1400, kH = 1100, kClientW = 300, kClientH = 200;
    const COLORREF plain = RGB(250, 248, 240);
    GdiBitmap frame;
    ASSERT_TRUE(frame.Create(kW, kH));
    std::vector<RECT> patches = {{40, 30, 90, 61}, {300, 200, 520, 260}, {700, 640, 705, 1000}, {0, 1080, kW, kH},
                                 {1390, 0, kW, 400}};
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            bool in = false;
            for (const RECT& r : patches) in = in || r.Contains(POINT{x, y});
            seed = seed * 1103515245u + 12345u;
            frame.Bits()[size_t(y) * size_t(frame.Stride()) + size_t(x)] =
                in ? 0xFF000000u | (seed >> 8) : 0xFF000000u | (250u << 16) | (248u << 8) | 240u;
        }
    MemoryDC frameDC;
    frameDC.SelectBitmap(frame);
    struct Case {
        int32_t zoom;
        double x, y;   // the client's top-left on the frame
        bool inBands;
    };
    const Case cases[] = {{25, 0, 0, true},    {25, 36, 8, true},    {50, 37, 19, true},  {50, 301, 151, true},
                          {75, 37, 19, true},  {90, 41.5, 23, true}, {150, 301, 151, true}, {200, 0.5, 0.25, true},
                          {400, 1203, 601, true}, {150, 200, 180, true}, {200, 20, 10, true}, {400, 60, 40, true},
                          {300, 280, 190, true}, {25, 37, 19, true}, {33, 0, 0, true}, {25, 2.5, 1.25, true},
                          {30, 13, 7, true}, {25, 201.5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + "% at " + std::to_string(c.x) + "," + std::to_string(c.y));
        const double k = 100.0 / c.zoom;
        size_t bandBytes = 0;
        auto draw = [&](bool bands, Status* status) {
            GdiBitmap client;
            EXPECT_TRUE(client.Create(kClientW, kClientH));
            MemoryDC dc;
            dc.SelectBitmap(client);
            dc.FillSolidRect(RECT{0, 0, kClientW, kClientH}, RGB(255, 0, 255));
            dc.SetAnisotropicMapping(POINT{0, 0}, SIZE{100, 100}, POINT{0, 0}, SIZE{c.zoom, c.zoom});
            Graphics g(&dc);
            g.SetInterpolationMode(InterpolationModeHighQualityBilinear);
            const RectF dest(float(c.x), float(c.y), float(kClientW * k), float(kClientH * k));
            if (!bands) {
                *status = g.DrawBitmap(frame, dest, dest.X, dest.Y, dest.Width, dest.Height);
            } else {
                *status = g.DrawBitmapInBands(
                    dest, dest.X, dest.Y, dest.Width, dest.Height, kW, kH, plain,
                    [&](const RECT& part) {
                        RECT bounds{};
                        for (const RECT& r : patches) {
                            RECT in;
                            if (!IntersectRect(in, r, part)) continue;
                            if (bounds.IsEmpty()) bounds = in;
                            else UnionRect(bounds, bounds, in);
                        }
                        return bounds;
                    },
                    [&](MemoryDC& band, const RECT& part) {
                        band.BitBlt(0, 0, part.Width(), part.Height(), &frameDC, part.left, part.top, SRCCOPY);
                    },
                    bandBytes);
            }
            return client;
        };
        Status whole = Ok, banded = Ok;
        const GdiBitmap expected = draw(false, &whole);
        ASSERT_EQ(whole, Ok);
        // Bands of the program's size, and small ones, so that many band edges cross the patches.
        for (size_t bytes : {size_t(0), size_t(40000)}) {
            SCOPED_TRACE("bands of " + std::to_string(bytes) + " bytes");
            bandBytes = bytes;
            const GdiBitmap got = draw(true, &banded);
            if (!c.inBands) {
                EXPECT_EQ(banded, NotImplemented);
                continue;
            }
            ASSERT_EQ(banded, Ok);
            int differing = 0;
            for (int32_t y = 0; y < kClientH; ++y)
                for (int32_t x = 0; x < kClientW; ++x) differing += expected.GetPixel(x, y) != got.GetPixel(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}
