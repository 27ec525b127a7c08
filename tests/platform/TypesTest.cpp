/*
 * Pins the byte layout of LOGFONTW and the results of the rectangle, colour and LPARAM helpers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Types.h"

namespace {

TEST(Types, LogFontBytes)
{
    LOGFONTW lf;
    lf.lfHeight = 16;
    lf.lfWeight = 700;
    lf.lfCharSet = 134;
    SetFaceName(lf, u"Times New Roman");
    unsigned char bytes[92];
    std::memcpy(bytes, &lf, sizeof bytes);
    EXPECT_EQ(bytes[0], 16);
    // 700 is 0x02BC, stored low byte first.
    EXPECT_EQ(bytes[16], 0xBC);
    EXPECT_EQ(bytes[17], 0x02);
    EXPECT_EQ(bytes[23], 134);
    EXPECT_EQ(bytes[28], 'T');
    EXPECT_EQ(bytes[29], 0);
    EXPECT_EQ(bytes[30], 'i');
    // The name has 15 two-byte characters from offset 28, so its terminator is at 58.
    EXPECT_EQ(bytes[28 + 2 * 15], 0);

    // The name field holds 32 units, so a name of 40 is cut to 31 and a terminator.
    std::u16string longName(40, u'x');
    SetFaceName(lf, longName.c_str());
    EXPECT_EQ(lf.lfFaceName[30], u'x');
    EXPECT_EQ(lf.lfFaceName[31], 0);
}

TEST(Types, RectangleOperations)
{
    RECT out;
    EXPECT_TRUE(IntersectRect(out, {0, 0, 10, 10}, {5, 5, 20, 20}));
    EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
    EXPECT_FALSE(IntersectRect(out, {0, 0, 10, 10}, {10, 0, 20, 10}));   // right edge exclusive
    // An empty rectangle adds nothing: the union does not stretch to the origin.
    EXPECT_TRUE(UnionRect(out, {}, {1, 2, 3, 4}));
    EXPECT_EQ(out, (RECT{1, 2, 3, 4}));
    RECT r{10, 20, 0, 5};
    NormalizeRect(r);
    EXPECT_EQ(r, (RECT{0, 5, 10, 20}));
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(ColorRefToArgb(RGB(1, 2, 3)), 0xFF010203u);
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
    EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, 7)), 7);
    // Neither value fits in 16 bits, so both halves must be wider.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(70000, -40000)), 70000);
    EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(70000, -40000)), -40000);
}

}   // namespace
