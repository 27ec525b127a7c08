/*
 * Checks the helpers for file names, folders, geometry, text conversion, image encoding and
 * cursors, largely through tables of inputs and expected results. Success is reported differently
 * from helper to helper: the folder calls give 0, the encoder lookup gives 1. Arrays handed out by
 * the converters and by ImageToBytes belong to the caller, who frees them with delete[].
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/Utilities.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

using quorlen_test::TempDir;

namespace {

TEST(Utilities, ClassifyByExtension)
{
    struct Case { const char16_t* name; int dropped; int format; };
    // Format 0 is also the answer for names with no known image format, so it can't tell a .jpg
    // from an .xml. The drop class is case-sensitive: a.JPG gets 0 where a.jpg gets 2. The last
    // extension decides, so a.xml.png is a picture.
    const Case cases[] = {
        {u"/pics/a.jpg", 2, 0},     {u"/pics/a.JPG", 0, 0},   {u"a.jpeg", 2, 0},
        {u"a.png", 2, 1},           {u"a.gif", 2, 0},         {u"a.bmp", 2, 4},
        {u"a.tif", 2, 3},           {u"a.tiff", 2, 3},        {u"a.ico", 2, 0},
        {u"a.jif", 0, 2},           {u"plan.xml", 1, 0},      {u"plan.XML", 0, 0},
        {u"/x.y/readme", 0, 0},     {u"readme", 0, 0},        {u"a.xml.png", 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyDroppedFile(c.name), c.dropped) << WideToUtf8(c.name);
        EXPECT_EQ(ImageFormatFromExtension(c.name), c.format) << WideToUtf8(c.name);
    }
}

TEST(Utilities, FolderChains)
{
    TempDir dir;
    const WString base = dir.Path();
    CreateFolderChain(base, u"/a/b/c");   // a path beginning with the separator below a base: nothing
    // This has to be checked before the next call, which makes /a itself.
    EXPECT_FALSE(IsFolderOnDisk(base + u"/a"));

    CreateFolderChainBelow(base, u"a/b/c");   // only pieces ending in a separator
    EXPECT_TRUE(IsFolderOnDisk(base + u"/a/b"));
    EXPECT_FALSE(PathExistsOnDisk(base + u"/a/b/c"));

    CreateFolderChain(u"", base + u"/x/y/");   // absolute path, walked from the root
    EXPECT_TRUE(IsFolderOnDisk(base + u"/x/y"));

    CreateFolderChainBelow(base, u"p//q/");    // a doubled separator stops the walk
    EXPECT_TRUE(IsFolderOnDisk(base + u"/p"));
    EXPECT_FALSE(IsFolderOnDisk(base + u"/p/q"));

    EXPECT_EQ(CreateFolderChain(base, u""), 0);
    // FolderExists answers 0 for a folder that is there and PathExists -1 for a missing path, so
    // neither result reads as a bool.
    EXPECT_EQ(FolderExists(base + u"/a"), 0);
    EXPECT_EQ(PathExists(base + u"/nothing"), -1);
}

TEST(Utilities, PointLineDistance)
{
    struct Case { int x1, y1, x2, y2, px, py; int32_t expected; };
    // Expected values are squared distances. For the 30000 case the cross product is 900000000 in
    // size; its square, 8.1e17, over the squared line length 1.8e9 gives 450000000.
    const Case cases[] = {
        {0, 0, 10, 0, 3, 4, 16},
        {0, 0, 10, 0, 3, -4, 16},
        {0, 0, 0, 10, 7, 3, 49},
        {5, 5, 5, 5, 8, 9, 25},                        // degenerate line: distance to the point
        {0, 0, 30000, 30000, 30000, 0, 450000000},     // would overflow 32 bits
        {-40000, 0, 40000, 0, 0, 10, 100},
        {0, 0, 3, 1, 1, 1, 0},                          // 4/10 truncates to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointLineDistanceSq(c.x1, c.y1, c.x2, c.y2, c.px, c.py), c.expected);
    // The squared distance is 8e18, far beyond the 32-bit result, so it is held at INT32_MAX
    // instead of wrapping.
    EXPECT_EQ(PointLineDistanceSq(0, 0, 0, 0, 2000000000, 2000000000), INT32_MAX);
}

TEST(Utilities, BoundsOfThreePoints)
{
    // Right and bottom are the largest coordinates themselves, 9 and 7, with no extra pixel added.
    EXPECT_EQ(BoundsOfThreePoints({5, 1}, {9, 7}, {2, 3}), (RECT{2, 1, 9, 7}));
}

TEST(Utilities, WideCharStringCuts)
{
    struct Case { int n; const char16_t* text; const char16_t* held; };
    // A negative n keeps the whole text, an n beyond the end stops at the end, and null text gives
    // an empty string, not a null buffer.
    const Case cases[] = {{3, u"abcdef", u"abc"}, {-1, u"abcdef", u"abcdef"}, {0, u"abc", u""},
                          {10, u"abc", u"abc"}, {5, nullptr, u""}};
    for (const Case& c : cases) {
        CWideCharString s(c.n, c.text);
        EXPECT_EQ(WString(s.Buffer()), c.held);
        EXPECT_EQ(s.Length(), int32_t(WStrLen(c.held)));
    }
}

TEST(Utilities, AnsiConversions)
{
    // The literal is split because the letter a would otherwise be read as part of the hex escape;
    // the length 5 brings the inner NUL into the string.
    EXPECT_EQ(AnsiToWide(std::string("\xC4\xE3" "a\0b", 5)), u"你a");   // kept up to the first NUL
    EXPECT_EQ(WideToAnsi(u"你a"), "\xC4\xE3" "a");
    EXPECT_EQ(AnsiToWide(""), u"");
    char16_t* w = AnsiToWideAlloc("\xC4\xE3");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WString(w), u"你");
    EXPECT_EQ(w[2], 0);   // the spare character is zeroed
    delete[] w;
    char* a = WideToAnsiAlloc(u"你");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "\xC4\xE3");
    delete[] a;
    EXPECT_EQ(AnsiToWideAlloc(nullptr), nullptr);
    EXPECT_EQ(WideToAnsiAlloc(nullptr), nullptr);
}

TEST(Utilities, SpecialFolders)
{
    WString docs = u"unchanged";
    ASSERT_EQ(GetMyDocumentsPath(docs), 0);
    EXPECT_NE(docs, u"unchanged");
    EXPECT_FALSE(GetDesktopPath().empty());
    EXPECT_FALSE(GetExeFolder().empty());
    EXPECT_EQ(GetExeFolder().back() == u'/', false);
}

}   // namespace

namespace {

TEST(Utilities, EncodersAndImageBytes)
{
    gdip::CLSID id;
    for (const char16_t* m : {u"image/png", u"image/jpeg", u"image/bmp", u"image/tiff"})
        EXPECT_EQ(FindEncoderClsid(m, &id), 1) << WideToUtf8(m);
    EXPECT_EQ(FindEncoderClsid(u"image/jif", &id), 0);

    gdip::Bitmap bmp(6, 5);
    struct Case { int code; int result; };
    // These are the codes ImageFormatFromExtension gives, with 5 and -1 outside their range. Code
    // 2, the one for .jif, fails, and image/jif has no encoder either.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, -1}, Case{3, 0}, Case{4, 0}, Case{5, -1}, Case{-1, -1}}) {
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(ImageToBytes(&bmp, &bytes, &length, c.code), c.result) << c.code;
        EXPECT_EQ(bytes == nullptr, c.result != 0);
        if (bytes) {
            auto back = gdip::Image::FromBytes(bytes, length);
            EXPECT_EQ(back->GetWidth(), 6u);
            delete[] bytes;
        }
    }
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    gdip::Bitmap empty(0, 0);
    EXPECT_EQ(ImageToBytes(&empty, &bytes, &length, 1), -1);
}

TEST(Utilities, RoundRectPath)
{
    struct Case { int rx, ry; RECT r; int points; };
    // An even width gives no separate top line; an odd one adds a line one pixel long.
    const Case cases[] = {{50, 5, {0, 0, 20, 10}, 0}, {50, 5, {0, 0, 21, 10}, 2}};
    int counts[2];
    // Radii of 50 are far over half the width, yet the bounds must stay those of the rectangle:
    // two corners of 10 fill a width of 20 and leave one pixel of 21.
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<gdip::GraphicsPath> p(CreateRoundRectPath(cases[i].rx, cases[i].ry, cases[i].r));
        counts[i] = p->GetPointCount();
        gdip::RectF b = p->GetBounds();
        EXPECT_NEAR(b.Width, float(cases[i].r.right), 0.01);
        EXPECT_NEAR(b.Height, 10, 0.01);
    }
    EXPECT_EQ(counts[1] - counts[0], 2);
    // Corners ordered from any two opposite points.
    std::unique_ptr<gdip::GraphicsPath> flipped(CreateRoundRectPath(3, 3, RECT{40, 30, 10, 0}));
    gdip::RectF b = flipped->GetBounds();
    EXPECT_NEAR(b.X, 10, 0.01);
    EXPECT_NEAR(b.Y, 0, 0.01);
    EXPECT_TRUE(flipped->IsVisible(25, 15));
    EXPECT_FALSE(flipped->IsVisible(10.2f, 0.2f));   // the corner is cut
}

TEST(Utilities, RegionsAndCursors)
{
    GdiRegion a, b;
    a.CreateRect({0, 0, 10, 10});
    b.CreateRect({5, 5, 15, 15});
    EXPECT_TRUE(RegionsIntersect(&a, &b));
    EXPECT_FALSE(RegionsIntersect(&a, nullptr));
    GdiRegion far;
    far.CreateRect({20, 20, 30, 30});
    EXPECT_FALSE(RegionsIntersect(&a, &far));
    // Among handles 1 to 8, a handle and the one four further on share a cursor, as 1 and 5 do.
    const SystemCursor expected[] = {IDC_ARROW,    IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW,
                                     IDC_SIZEWE,   IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW,
                                     IDC_SIZEWE,   IDC_CROSS,    IDC_SIZEALL, IDC_ARROW};
    for (int i = 0; i <= 11; ++i) EXPECT_EQ(CursorForHandle(i), expected[i]) << i;
}

}   // namespace
