/*
 * Checks where a label lays out its characters and how it paints them over the dialog background,
 * with a fixed-width measurer giving the exact positions.
 */
#include "controls/TextLabel.h"
#include "tests/controls/ControlTestSupport.h"

namespace {

using namespace control_test;

class Label : public ::testing::Test {
protected:
    // The measurer is handed over by address, so TearDown must clear it before the fixture's
    // member is destroyed.
    void SetUp() override { SetTextMeasurer(&measurer); }
    void TearDown() override { SetTextMeasurer(nullptr); }
    FixedMeasurer measurer;
    Host host;
};

TEST_F(Label, OneLineIsCentredAndLinesBreakOnlyAtCarriageReturns)
{
    CTextLabel label;
    ASSERT_EQ(label.Create(&host.dc, &host.window, RECT{465, 285, 525, 310}, 2, 7), 0);
    ASSERT_EQ(label.SetText(u"abcd"), 0);   // 40 pixels of text
    EXPECT_EQ(label.ExtentRight(), 43);
    EXPECT_EQ(label.ExtentBottom(), 22);
    // Centred in the 60 × 25 label: (60 - 43) / 2 = 8 and (25 - 22) / 2 = 1.
    EXPECT_EQ(label.TextOrigin().x, 8);
    EXPECT_EQ(label.TextOrigin().y, 1);

    ASSERT_EQ(label.SetText(u"12\r"), 0);
    EXPECT_EQ(label.ExtentBottom(), 22);

    ASSERT_EQ(label.SetText(u"a\t\nb\rcd"), 0);
    ASSERT_EQ(label.Cells().size(), 5u);   // tab and line feed dropped
    EXPECT_EQ(label.Cells()[3].x, 3);
    EXPECT_EQ(label.Cells()[3].y, 22);
    EXPECT_EQ(label.ExtentRight(), 23);
    EXPECT_EQ(label.ExtentBottom(), 41);
    EXPECT_EQ(label.TextBitmap()->GetHeight(), 64u);

    EXPECT_EQ(label.SetText(u""), -1);
    EXPECT_EQ(label.Cells().size(), 5u);
}

TEST_F(Label, TextIsDrawnOverTheBackgroundPiece)
{
    SetTextMeasurer(nullptr);
    CTextLabel label;
    ASSERT_EQ(label.Create(&host.dc, &host.window, RECT{100, 100, 160, 125}, 2, 7), 0);
    ASSERT_EQ(label.SetText(u"1"), 0);
    // The piece starts at the label's corner plus the last two Create arguments: 100 + 2 and 100 +
    // 7.
    EXPECT_EQ(label.Face().Pixel(0, 0), BackgroundAt(102, 107));
    int dark = 0;
    for (int32_t y = 0; y < 25; ++y)
        for (int32_t x = 0; x < 60; ++x)
            if (GetRValue(label.Face().Pixel(x, y)) < 60 && GetBValue(label.Face().Pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 5);
}

}   // namespace
