// Pixels of the shapes: the five dash styles at two widths, the caps (drawn once at each end of
// a line, never on each dash), fills, and a golden picture of every kind with every dash style.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/Utilities.h"
#include "drawing/DrawObj.h"
#include "drawing/ShapeStroke.h"

namespace {

struct Canvas {
    gdip::Bitmap bitmap{200, 60};
    Canvas()
    {
        gdip::Graphics g(&bitmap);
        g.Clear(0xFFFFFFFFu);
    }
    bool Dark(int x, int y) const
    {
        ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        return ArgbRed(c) < 128;
    }
    ARGB At(int x, int y) const
    {
        ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        return c;
    }
};

LineStyle Style(uint16_t width, uint8_t dash, uint8_t startCap = 0, uint8_t endCap = 0)
{
    LineStyle s;
    s.width = width;
    s.dashStyle = dash;
    s.startCap = startCap;
    s.endCap = endCap;
    return s;
}

// A horizontal line drawn as a shape from (left, top) = (x0, y) to (right, bottom) = (x1, y).
void DrawLine(Canvas& c, const LineStyle& s, int x0, int x1, int y)
{
    CDrawRect line(RECT{x0, y, x1, y}, kShapeLine);
    line.SetLineStyle(s);
    gdip::Graphics g(&c.bitmap);
    line.PaintToGraphics(RECT{0, 0, 200, 60}, g);
}

TEST(ShapePaint, DashStylesRepeatTheirPatternInUnitsOfTheWidth)
{
    // Dash lengths in widths: on, off, on, off...
    struct Pattern {
        uint8_t dash;
        std::vector<int> units;
    } patterns[] = {
        {0, {}}, {1, {3, 1}}, {2, {1, 1}}, {3, {3, 1, 1, 1}}, {4, {3, 1, 1, 1, 1, 1}},
    };
    for (int width : {2, 6}) {
        for (const Pattern& p : patterns) {
            SCOPED_TRACE(testing::Message() << "width " << width << " dash " << int(p.dash));
            Canvas c;
            DrawLine(c, Style(uint16_t(width), p.dash), 10, 190, 30);
            if (p.units.empty()) {
                for (int x = 10; x < 190; ++x) ASSERT_TRUE(c.Dark(x, 30)) << x;
                continue;
            }
            // The middle of each dash and gap of the first two periods.
            double at = 10;
            for (int period = 0; period < 2; ++period)
                for (size_t k = 0; k < p.units.size(); ++k) {
                    const double len = p.units[k] * width;
                    const int px = int(at + len / 2 + 0.5);
                    EXPECT_EQ(c.Dark(px, 30), k % 2 == 0) << "dash or gap " << k << " at " << px;
                    at += len;
                }
        }
    }
    // Dash style 5 draws no line.
    Canvas c;
    DrawLine(c, Style(6, 5, kCapRound, kCapArrowAnchor), 10, 190, 30);
    for (int x = 0; x < 200; ++x) ASSERT_FALSE(c.Dark(x, 30)) << x;
}

TEST(ShapePaint, CapsAreDrawnOnceAtTheLineEnds)
{
    // The line is held as (left, top) = (80, 30), where the drag ended, and (right, bottom) =
    // (20, 30), where it began: the style's start cap lies at 20, its end cap at 80.
    struct Case {
        uint8_t cap;
        bool beyondOnAxis;   // a pixel 2 beyond the end, on the line's axis
        bool beyondAside;    // 2 beyond and 3 aside
        bool wideBehind;     // 10 back and 5 aside (an arrow is wider than the line)
    } cases[] = {
        {kCapFlat, false, false, false},
        {kCapCustom, false, false, false},
        {kCapRound, true, false, false},
        {kCapTriangle, true, false, false},
        {kCapArrowAnchor, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.cap));
        Canvas start, end;
        DrawLine(start, Style(6, 0, k.cap, kCapFlat), 80, 20, 30);
        DrawLine(end, Style(6, 0, kCapFlat, k.cap), 80, 20, 30);
        EXPECT_EQ(start.Dark(18, 30), k.beyondOnAxis);
        EXPECT_EQ(start.Dark(18, 27), k.beyondAside);
        EXPECT_EQ(start.Dark(30, 25), k.wideBehind);
        EXPECT_FALSE(start.Dark(83, 30));   // the other end stays flat
        EXPECT_EQ(end.Dark(82, 30), k.beyondOnAxis);
        EXPECT_EQ(end.Dark(70, 25), k.wideBehind);
        EXPECT_FALSE(end.Dark(17, 30));
    }
    // A dashed line with round caps: the caps sit at the ends, the dashes end flat.
    Canvas c;
    DrawLine(c, Style(6, 1, kCapRound, kCapRound), 190, 20, 30);
    EXPECT_TRUE(c.Dark(18, 30));
    EXPECT_TRUE(c.Dark(192, 30));
    // Drawn from (left, top): the first gap lies 18 to 24 before 190.
    EXPECT_FALSE(c.Dark(169, 30));
    EXPECT_FALSE(c.Dark(168, 30));
    EXPECT_TRUE(c.Dark(175, 30));
}

TEST(ShapePaint, FillsComeUnderTheOutlineAndNoFillLeavesTheInside)
{
    for (int32_t kind : {kShapeRectangle, kShapeRoundRect, kShapeEllipse}) {
        SCOPED_TRACE(kind);
        Canvas c;
        auto s = MakeDrawObj(kind, RECT{110, 50, 10, 10});   // held reversed
        s->SetLineStyle(Style(2, 0));
        s->SetFillStyle(FillStyle{0xFFFF0000u, 0, 0});
        gdip::Graphics g(&c.bitmap);
        EXPECT_EQ(s->PaintToGraphics(RECT{0, 0, 200, 60}, g), 0);
        EXPECT_EQ(c.At(60, 30), 0xFFFF0000u);
        EXPECT_TRUE(c.Dark(60, 10));          // the outline on the top side
        EXPECT_EQ(c.At(150, 30), 0xFFFFFFFFu);
        Canvas empty;
        s->SetFillStyle(FillStyle{});
        gdip::Graphics h(&empty.bitmap);
        s->PaintToGraphics(RECT{0, 0, 200, 60}, h);
        EXPECT_EQ(empty.At(60, 30), 0xFFFFFFFFu);
    }
    // A polygon of one vertex draws nothing; of three, its fill and outline.
    Canvas c;
    CDrawPoly p;
    p.SetFillStyle(FillStyle{0xFF00FF00u, 0, 0});
    p.AppendPoint(POINT{10, 10});
    gdip::Graphics g(&c.bitmap);
    EXPECT_EQ(p.PaintToGraphics(RECT{0, 0, 200, 60}, g), -1);
    p.AppendPoint(POINT{100, 10});
    p.AppendPoint(POINT{100, 55});
    EXPECT_EQ(p.PaintToGraphics(RECT{0, 0, 200, 60}, g), 0);
    EXPECT_EQ(c.At(90, 20), 0xFF00FF00u);
    EXPECT_EQ(c.At(20, 40), 0xFFFFFFFFu);
}

// Every kind with every dash style, at widths 1 and 6, and the line with each cap, against a
// golden picture (QUORLEN_WRITE_GOLDEN=1 writes it anew).
TEST(ShapePaint, EveryKindWithEveryDashStyleMatchesItsGoldenPicture)
{
    gdip::Bitmap sheet(720, 520);
    {
        gdip::Graphics g(&sheet);
        g.Clear(0xFFFFFFFFu);
        int row = 0;
        for (uint16_t width : {1, 6}) {
            for (uint8_t dash = 0; dash <= 5; ++dash, ++row) {
                const int y = 10 + row * 42;
                int col = 0;
                for (int32_t kind : {kShapeRectangle, kShapeRoundRect, kShapeEllipse, kShapeLine, kShapePolygon}) {
                    const int x = 10 + col++ * 110;
                    std::unique_ptr<CDrawObj> s;
                    if (kind == kShapePolygon) {
                        auto p = std::make_unique<CDrawPoly>();
                        for (POINT v : {POINT{x, y + 30}, POINT{x + 45, y}, POINT{x + 90, y + 30}, POINT{x + 45, y + 18}})
                            p->AppendPoint(v);
                        s = std::move(p);
                    } else {
                        s = MakeDrawObj(kind, RECT{x, y, x + 90, y + 30});
                    }
                    s->SetLineStyle(Style(width, dash, kCapRound, kCapArrowAnchor));
                    s->SetFillStyle(kind == kShapeLine ? FillStyle{} : FillStyle{0x6040A0FFu, 0, 0});
                    s->PaintToGraphics(RECT{0, 0, 720, 520}, g);
                }
                // The caps on their own line.
                const uint8_t caps[] = {kCapFlat, kCapRound, kCapTriangle, kCapArrowAnchor, kCapCustom};
                ShapeStroke(Style(width, dash)).Line(g, gdip::PointF{570, float(y + 5)}, gdip::PointF{700, float(y + 5)},
                                                     caps[dash % 5], caps[(dash + 3) % 5]);
                DrawLineStyleSample(g, Style(width, dash, caps[(dash + 1) % 5], caps[(dash + 2) % 5]),
                                    gdip::PointF{580, float(y + 25)}, gdip::PointF{690, float(y + 25)});
            }
        }
    }
    const WString path = AnsiToWide(std::string(QUORLEN_TEST_DATA) + "/shapes-golden.png");
    if (std::getenv("QUORLEN_WRITE_GOLDEN")) {
        gdip::CLSID png;
        ASSERT_EQ(FindEncoderClsid(u"image/png", &png), 1);
        ASSERT_EQ(sheet.SaveToFile(path, png), gdip::Ok);
    }
    std::unique_ptr<gdip::Image> golden = gdip::Image::FromFile(path);
    ASSERT_TRUE(golden && golden->GetLastStatus() == gdip::Ok);
    gdip::Bitmap expected(*golden);
    ASSERT_EQ(expected.GetWidth(), sheet.GetWidth());
    ASSERT_EQ(expected.GetHeight(), sheet.GetHeight());
    int differ = 0;
    for (int y = 0; y < 520; ++y)
        for (int x = 0; x < 720; ++x) {
            ARGB a = 0, b = 0;
            sheet.GetPixel(x, y, &a);
            expected.GetPixel(x, y, &b);
            for (int shift : {0, 8, 16, 24})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) {
                    ++differ;
                    break;
                }
        }
    EXPECT_EQ(differ, 0);
}

}   // namespace
