// Glyph versions drawn into cells: golden pixels of every glyph type at two cell sizes and in two
// colours, the fitted placement, recolouring only when the colour changes, transparent colours,
// pictures that did not decode, and deletion through the base class.
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "glyphs/MemWordBase.h"
#include "tests/glyphs/GlyphTestSupport.h"

namespace glyph_test {
namespace {

// Every glyph below is 64 x 128 and drawn at (8, 6) on a white 60 x 120 surface.
constexpr int32_t kW = 64, kH = 128, kLeft = 8, kTop = 6;
constexpr ARGB kWhite = 0xFFFFFFFF;

std::unique_ptr<CMemWordBase> MakeVersion(int32_t type, ARGB colour)
{
    if (IsBitsGlyphType(type)) {
        const Bytes bits = MonoBits(kW, kH, [](int32_t x, int32_t y) { return TopAndLeftQuarter(kW, kH, x, y); });
        if (type == kGlyphTypeBits) {
            auto v = std::make_unique<CMemWordBitmap>();
            EXPECT_EQ(v->Init(u'永', 7, true, bits.data(), bits.size(), kW, kH, colour), 0);
            return v;
        }
        auto v = std::make_unique<CBmpNotNorm>();
        EXPECT_EQ(v->Init(u'永', 7, true, bits.data(), bits.size(), kW, kH, colour), 0);
        return v;
    }
    const Bytes png = PicturePng(kW, kH);
    if (type <= kGlyphTypeLastPicture) {
        auto v = std::make_unique<CMemWordPic>();
        EXPECT_EQ(v->Init(u'永', 7, png.data(), png.size(), true), 0);
        return v;
    }
    auto v = std::make_unique<CPicOrigin>();
    EXPECT_EQ(v->Init(u'永', 7, png.data(), png.size(), true), 0);
    return v;
}

// What a probe expects: the glyph's top half, its bottom-left quarter, the rest of it, or the
// surface untouched (outside the glyph or the cell).
enum Expect { Top, Stripe, Rest, Outside };

struct Probe {
    int32_t x, y;   // relative to the cell's top-left corner
    Expect expect;
};

struct GoldenCase {
    int32_t type;
    int32_t cellW, cellH;
    std::vector<Probe> probes;
};

ARGB Expected(Expect e, int32_t type, ARGB colour)
{
    if (e == Outside) return kWhite;
    if (IsBitsGlyphType(type)) return e == Rest ? kWhite : colour;   // background is transparent
    return e == Top ? kPicTop : e == Stripe ? kPicStripe : kPicRest;  // pictures keep their colours
}

TEST(MemWordTest, GoldenPixelsOfEveryTypeAtTwoSizesInTwoColours)
{
    // Stretched glyphs fill the cell; fitted ones (ratio 2) are centred across a square cell and
    // down a tall one: 40 x 40 -> 20 x 40 at x + 10, 40 x 100 -> 40 x 80 at y + 10.
    const std::vector<Probe> stretched40{{20, 5, Top},  {20, 18, Top}, {3, 35, Stripe}, {30, 35, Rest},
                                         {-1, 5, Outside}, {40, 5, Outside}, {20, 40, Outside}};
    const std::vector<Probe> stretched24x60{{12, 10, Top}, {2, 50, Stripe}, {18, 50, Rest},
                                            {-1, 10, Outside}, {24, 10, Outside}, {12, 60, Outside}};
    const std::vector<Probe> fitted40{{5, 10, Outside}, {11, 10, Top},  {20, 10, Top},     {28, 10, Top},
                                      {12, 30, Stripe}, {25, 30, Rest}, {35, 10, Outside}, {31, 30, Outside}};
    const std::vector<Probe> fitted40x100{{20, 5, Outside}, {20, 12, Top}, {20, 45, Top},    {3, 70, Stripe},
                                          {30, 70, Rest},   {20, 88, Rest}, {20, 95, Outside}};
    const GoldenCase cases[] = {
        {kGlyphTypeBits, 40, 40, stretched40},       {kGlyphTypeBits, 24, 60, stretched24x60},
        {kGlyphTypeFittedBits, 40, 40, fitted40},    {kGlyphTypeFittedBits, 40, 100, fitted40x100},
        {4, 40, 40, stretched40},                    {4, 24, 60, stretched24x60},
        {9, 40, 40, fitted40},                       {9, 40, 100, fitted40x100},
    };
    for (const GoldenCase& c : cases)
        for (ARGB colour : {0xFF000000u, 0xFFD02020u}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << ", cell " << c.cellW << "x" << c.cellH
                                            << ", colour " << std::hex << colour);
            // Built black, drawn in the colour: the first red draw recolours.
            auto version = MakeVersion(c.type, 0xFF000000);
            Surface s(60, 120);
            EXPECT_EQ(version->Draw(colour, kLeft, kTop, kLeft + c.cellW, kTop + c.cellH, *s.graphics), 0);
            for (const Probe& p : c.probes)
                EXPECT_EQ(s.At(kLeft + p.x, kTop + p.y), Expected(p.expect, c.type, colour))
                    << "at " << p.x << "," << p.y;
            EXPECT_EQ(version->UseCount, 1);
        }
}

TEST(MemWordTest, DrawingAgainAfterTheColourOrTheCellSizeChanged)
{
    // A version keeps what it drew last for reuse; every change of colour or size must show.
    for (int32_t type : {kGlyphTypeBits, kGlyphTypeFittedBits, 4}) {
        SCOPED_TRACE(type);
        auto version = MakeVersion(type, 0xFF000000);
        struct Step {
            ARGB colour;
            int32_t w, h;
        };
        for (const Step& step : {Step{0xFF000000, 40, 40}, Step{0xFF00A000, 40, 40}, Step{0xFF00A000, 24, 60},
                                 Step{0xFF0000C0, 40, 40}, Step{0xFF0000C0, 40, 40}}) {
            Surface s(60, 120);
            version->Draw(step.colour, kLeft, kTop, kLeft + step.w, kTop + step.h, *s.graphics);
            const bool fitted = type == kGlyphTypeFittedBits;
            const int32_t x = fitted && step.w == 40 && step.h == 40 ? 20 : step.w / 2;
            EXPECT_EQ(s.At(kLeft + x, kTop + 15), Expected(Top, type, step.colour)) << step.w << "x" << step.h;
            EXPECT_EQ(s.At(kLeft + step.w, kTop + 5), kWhite);
        }
    }
}

TEST(MemWordTest, FittedPlacement)
{
    struct Case {
        float ratio;
        int32_t l, t, r, b;
        float x, y, w, h;
    };
    const Case cases[] = {
        {2.0f, 0, 0, 40, 40, 10, 0, 20, 40},      // 64 x 128 into a square: height governs
        {2.0f, 0, 0, 40, 100, 0, 10, 40, 80},     // into a tall cell: width governs
        {2.0f, 5, 7, 45, 87, 5, 7, 40, 80},       // exactly the glyph's aspect
        {0.5f, 0, 0, 40, 40, 0, 10, 40, 20},      // a wide glyph
        {1.0f, 0, 0, 0, 40, 0, 20, 0, 0},         // a cell of no width draws nothing
    };
    for (const Case& c : cases) {
        const gdip::RectF r = FittedGlyphRect(c.ratio, c.l, c.t, c.r, c.b);
        EXPECT_FLOAT_EQ(r.X, c.x);
        EXPECT_FLOAT_EQ(r.Y, c.y);
        EXPECT_FLOAT_EQ(r.Width, c.w);
        EXPECT_FLOAT_EQ(r.Height, c.h);
    }
}

TEST(MemWordTest, RecoloursOnlyWhenTheColourChanges)
{
    for (int32_t type : {kGlyphTypeBits, kGlyphTypeFittedBits}) {
        auto version = MakeVersion(type, 0xFF000000);
        auto& bits = static_cast<CMemWordBits&>(*version);
        Surface s(60, 120);
        version->Draw(0xFF000000, 0, 0, 40, 40, *s.graphics);
        version->Draw(0xFF000000, 0, 0, 40, 40, *s.graphics);
        EXPECT_EQ(bits.RecolourCount(), 0);
        version->Draw(0xFFFF0000, 0, 0, 40, 40, *s.graphics);
        version->Draw(0xFF000000, 0, 0, 40, 40, *s.graphics);
        EXPECT_EQ(bits.RecolourCount(), 2);
        EXPECT_EQ(bits.Colour(), 0xFF000000u);
        EXPECT_EQ(version->UseCount, 4);
        // A colour differing in its alpha only is another colour.
        version->Draw(0x80000000, 0, 0, 40, 40, *s.graphics);
        EXPECT_EQ(bits.RecolourCount(), 3);
    }
}

TEST(MemWordTest, TransparentColourDrawsNothingAndKeepsTheInk)
{
    for (int32_t type : {kGlyphTypeBits, kGlyphTypeFittedBits, 4, 9}) {
        SCOPED_TRACE(type);
        auto version = MakeVersion(type, 0xFF0000FF);
        Surface s(60, 120);
        EXPECT_EQ(version->Draw(0x00FF0000, 0, 0, 40, 40, *s.graphics), 0);
        EXPECT_EQ(s.At(20, 5), kWhite);
        EXPECT_EQ(version->UseCount, 0);
        // The ink is still there and takes the next colour.
        version->Draw(0xFF00FF00, 0, 0, 40, 40, *s.graphics);
        EXPECT_EQ(s.At(20, 5), IsBitsGlyphType(type) ? 0xFF00FF00u : kPicTop);
    }
    // Built in a transparent colour (a run whose colour has alpha 0), the ink stays ink.
    auto version = MakeVersion(kGlyphTypeBits, 0x00123456);
    EXPECT_EQ(static_cast<CMemWordBits&>(*version).Colour(), 0xFF000000u);
    Surface s(60, 120);
    version->Draw(0xFF00FF00, 0, 0, 40, 40, *s.graphics);
    EXPECT_EQ(s.At(20, 5), 0xFF00FF00u);
}

TEST(MemWordTest, PicturesThatDoNotDecodeAreNoVersions)
{
    const Bytes junk(64, 0x42);
    CMemWordPic pic;
    CPicOrigin fitted;
    EXPECT_EQ(pic.Init(u'a', 1, junk.data(), junk.size(), false), -1);
    EXPECT_EQ(fitted.Init(u'a', 2, junk.data(), junk.size(), false), -1);
    EXPECT_EQ(pic.GetImage(), nullptr);
    EXPECT_EQ(fitted.Width(), 0);
    // A version without an image draws nothing and reports -1.
    Surface s(60, 120);
    EXPECT_EQ(pic.Draw(0xFF000000, 0, 0, 40, 40, *s.graphics), -1);
    EXPECT_EQ(fitted.Draw(0xFF000000, 0, 0, 40, 40, *s.graphics), -1);
    EXPECT_EQ(s.At(20, 20), kWhite);
}

TEST(MemWordTest, OneBitVersionsRefuseSizesTheirBitsDoNotHold)
{
    const Bytes bits(1024, 0xFF);   // 64 x 128
    CMemWordBitmap a;
    CBmpNotNorm b;
    EXPECT_EQ(a.Init(u'a', 1, true, bits.data(), bits.size(), 64, 129, 0xFF000000), -1);
    EXPECT_EQ(b.Init(u'a', 1, true, bits.data(), bits.size(), 0, 128, 0xFF000000), -1);
    EXPECT_EQ(a.GetImage(), nullptr);
    EXPECT_EQ(b.GetImage(), nullptr);
    ASSERT_EQ(b.Init(u'a', 1, true, bits.data(), bits.size(), 64, 128, 0xFF000000), 0);
    EXPECT_EQ(b.Width(), 64);
    EXPECT_EQ(b.Height(), 128);
    EXPECT_FLOAT_EQ(b.Ratio(), 2.0f);
    EXPECT_EQ(b.Code, uint32_t(u'a'));
    EXPECT_EQ(b.WordId, 1);
    EXPECT_TRUE(b.InUse());
}

// Counts destructions, to show that deleting through the base class reaches the derived class.
int g_destroyed = 0;
struct Probed : CMemWordBitmap {
    ~Probed() override { ++g_destroyed; }
};

TEST(MemWordTest, DeletingThroughTheBaseClassRunsTheDerivedDestructor)
{
    static_assert(std::has_virtual_destructor_v<CMemWordBase>);
    std::unique_ptr<CMemWordBase> version = std::make_unique<Probed>();
    version.reset();
    EXPECT_EQ(g_destroyed, 1);
}

}   // namespace
}   // namespace glyph_test

namespace glyph_test {
namespace {

// Every pixel of glyph cells drawn onto a text box's premultiplied bitmap, of every kind, at sizes
// below and above the glyph's own and in opaque and translucent colours, twice each (the second
// draw reuses what the first kept). The hash was taken from the drawings as the program made them
// when the cache kept straight colours; the cells must look exactly the same.
TEST(MemWordTest, CellsLookExactlyAsTheyAlwaysHave)
{
    uint64_t hash = 1469598103934665603ull;
    for (int32_t type : {kGlyphTypeBits, kGlyphTypeFittedBits, 4, 9}) {
        auto version = MakeVersion(type, 0xFF000000);
        for (ARGB colour : {0xFF000000u, 0xFFD02020u, 0x8020A0FFu}) {
            gdip::Bitmap target(200, 160, gdip::PixelFormat32bppPARGB);
            {
                gdip::Graphics g(&target);
                g.Clear(0xFFFFFFFF);
                int32_t x = 1;
                for (const auto& [w, h] : {std::pair{16, 16}, {24, 32}, {40, 40}, {40, 100}, {70, 140}}) {
                    for (int pass = 0; pass < 2; ++pass) version->Draw(colour, x, 3 + pass * 7, x + w, 3 + pass * 7 + h, g);
                    x += w / 2 + 3;
                }
            }
            const uint32_t* bits = target.Bits();
            for (int32_t y = 0; y < 160; ++y)
                for (int32_t x = 0; x < 200; ++x) {
                    hash ^= bits[size_t(y) * size_t(target.Stride()) + size_t(x)];
                    hash *= 1099511628211ull;
                }
        }
    }
    EXPECT_EQ(hash, 14121787237309045719ull);
}

}   // namespace
}   // namespace glyph_test
