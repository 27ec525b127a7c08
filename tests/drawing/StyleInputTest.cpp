// What the line and fill dialogs make of their fields.
#include <gtest/gtest.h>

#include "drawing/StyleInput.h"

namespace {

// The baseline that the line tests alter. Dash and cap indexes keep the defaults of LineInput,
// which LineFromValidFields expects to come out as dash 0 and caps 255.
LineInput Valid()
{
    LineInput in;
    in.colourChosen = true;
    in.colour = RGB(255, 0, 0);
    in.opacity = 128;
    in.width = 3;
    return in;
}

TEST(StyleInput, LineFromValidFields)
{
    const auto s = ValidateLineInput(Valid());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->width, 3);
    // COLORREF keeps red in its low byte while the result is ARGB, so the bytes are reordered:
    // opacity 128 becomes 0x80 on top, then FF, 00, 00.
    EXPECT_EQ(s->color, 0x80FF0000u);
    EXPECT_EQ(s->dashStyle, 0);
    EXPECT_EQ(s->startCap, 255);   // "通用"
    EXPECT_EQ(s->endCap, 255);
    EXPECT_EQ(s->reserved0 | s->reserved1[0] | s->reserved1[1] | s->reserved2, 0u);

    // Cap indexes are list positions, not stored values: 1 is stored as 2, 2 as 3, and 3 as 20.
    // The three unequal colour bytes would show a swapped channel.
    LineInput arrow = Valid();
    arrow.dashIndex = 1;
    arrow.startCapIndex = 1;
    arrow.endCapIndex = 3;
    arrow.colour = RGB(0x12, 0x34, 0x56);
    const auto a = ValidateLineInput(arrow);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->dashStyle, 1);
    EXPECT_EQ(a->startCap, 2);
    EXPECT_EQ(a->endCap, 20);   // "箭头"
    EXPECT_EQ(a->color, 0x80123456u);
    arrow.startCapIndex = 2;
    EXPECT_EQ(ValidateLineInput(arrow)->startCap, 3);
}

TEST(StyleInput, InvalidLineFieldsMakeNothing)
{
    // Each case spoils one field of a valid input, so a refusal can only come from that field.
    struct Case {
        const char* what;
        void (*change)(LineInput&);
    } cases[] = {
        {"no colour chosen", [](LineInput& i) { i.colourChosen = false; }},
        {"width 0", [](LineInput& i) { i.width = 0; }},
        {"width 19", [](LineInput& i) { i.width = 19; }},
        {"width empty", [](LineInput& i) { i.width.reset(); }},
        {"opacity 256", [](LineInput& i) { i.opacity = 256; }},
        {"opacity -1", [](LineInput& i) { i.opacity = -1; }},
        {"opacity not a number", [](LineInput& i) { i.opacity.reset(); }},
        {"no dash entry", [](LineInput& i) { i.dashIndex = -1; }},
        {"no cap entry", [](LineInput& i) { i.endCapIndex = 4; }},
    };
    for (const Case& c : cases) {
        LineInput in = Valid();
        c.change(in);
        EXPECT_FALSE(ValidateLineInput(in)) << c.what;
    }
    // Both ends of the accepted width range; 0 and 19 above lie just outside it.
    for (int32_t width : {1, 18}) {
        LineInput in = Valid();
        in.width = width;
        EXPECT_TRUE(ValidateLineInput(in)) << width;
    }
}

TEST(StyleInput, AFaintLineIsNotDrawn)
{
    LineInput in = Valid();
    // The limit is 50: at 49 dash style 5 replaces the chosen dash, at 50 the choice is kept.
    in.opacity = 49;
    EXPECT_EQ(ValidateLineInput(in)->dashStyle, 5);
    in.opacity = 50;
    EXPECT_EQ(ValidateLineInput(in)->dashStyle, 0);
    in.opacity = 0;
    EXPECT_EQ(ValidateLineInput(in)->dashStyle, 5);
}

TEST(StyleInput, Fills)
{
    const auto half = ValidateFillInput(FillInput{true, RGB(0, 0, 255), 128});
    ASSERT_TRUE(half);
    EXPECT_EQ(half->color, 0x800000FFu);
    EXPECT_EQ(half->flags, 0u);
    // Opacity 0 is valid for a fill: it yields a style flagged kFillNone, not an empty result.
    const auto none = ValidateFillInput(FillInput{true, RGB(9, 9, 9), 0});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->flags, kFillNone);
    EXPECT_FALSE(ValidateFillInput(FillInput{false, RGB(0, 0, 255), 128}));
    EXPECT_FALSE(ValidateFillInput(FillInput{true, RGB(0, 0, 255), 256}));
    EXPECT_FALSE(ValidateFillInput(FillInput{true, RGB(0, 0, 255), std::nullopt}));
}

}   // namespace
