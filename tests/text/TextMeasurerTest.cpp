// The font measurer: a character's advance in its run's font, and the cell height it was asked for.
#include <gtest/gtest.h>

#include "common/TextRecords.h"
#include "text/TextMeasurer.h"

namespace {

TEST(TextMeasurer, MeasuresInTheRunsFont)
{
    GdiTextMeasurer measurer;
    LOGFONTW small;
    small.lfHeight = 20;
    SetFaceName(small, u"Liberation Serif");
    LOGFONTW big = small;
    big.lfHeight = 40;

    const SIZE i = measurer.MeasureChar(small, u'i');
    const SIZE w = measurer.MeasureChar(small, u'W');
    const SIZE han = measurer.MeasureChar(small, u'\u4E2D');
    EXPECT_EQ(i.cy, 20);   // a positive height is the cell height
    EXPECT_GT(i.cx, 0);
    EXPECT_GT(w.cx, i.cx);
    EXPECT_GE(han.cx, w.cx * 3 / 4);   // a Chinese character is about an em wide

    const SIZE bigW = measurer.MeasureChar(big, u'W');
    EXPECT_EQ(bigW.cy, 40);
    EXPECT_NEAR(bigW.cx, 2 * w.cx, 2);
    // Fonts are kept per format: asking again gives the same answer.
    EXPECT_EQ(measurer.MeasureChar(small, u'W').cx, w.cx);

    // The boxes use the font measurer unless told otherwise.
    EXPECT_EQ(CurrentTextMeasurer().MeasureChar(small, u'W').cx, w.cx);
}

}   // namespace
