#include <gtest/gtest.h>

#include <cstring>

#include "common/Utilities.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

using quorlen_test::TempDir;

namespace {

TEST(Utilities, ClassifyByExtension)
{
    struct Case { const char16_t* name; int dropped; int format; };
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
    EXPECT_EQ(FolderExists(base + u"/a"), 0);
    EXPECT_EQ(PathExists(base + u"/nothing"), -1);
}

TEST(Utilities, PointLineDistance)
{
    struct Case { int x1, y1, x2, y2, px, py; int32_t expected; };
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
    EXPECT_EQ(PointLineDistanceSq(0, 0, 0, 0, 2000000000, 2000000000), INT32_MAX);
}

TEST(Utilities, BoundsOfThreePoints)
{
    EXPECT_EQ(BoundsOfThreePoints({5, 1}, {9, 7}, {2, 3}), (RECT{2, 1, 9, 7}));
}

TEST(Utilities, WideCharStringCuts)
{
    struct Case { int n; const char16_t* text; const char16_t* held; };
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
