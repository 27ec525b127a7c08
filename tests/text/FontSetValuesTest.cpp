// What the text format dialog makes of its inputs on OK, and what it shows for a preset.
#include <gtest/gtest.h>

#include <optional>

#include "text/FontSetValues.h"

namespace {

// Checks how the dialog's values become a text format. A test starts from a new set of values or
// loads a preset with LoadFromFormat, may then take a font or a colour, and lets ApplyInputs check
// the typed numbers and write the format. The order matters, because a picked colour is kept under
// a later font, and a new format is valid only once a font was taken. Missing numbers stand for
// input that could not be read.
LOGFONTW Font(int32_t height)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = 700;
    lf.lfFaceName[0] = u'黑';
    return lf;
}

// Stands for a new format whose font is chosen. The direction is set on the dialog's values and
// reaches the format only through ApplyInputs.
FontSetValues NewWithFont(int32_t height, uint16_t direction = kDirectionHorizontal)
{
    FontSetValues v;
    v.TakeFont(Font(height), RGB(1, 2, 3));
    v.direction = direction;
    return v;
}

TEST(FontSetValues, AlphaIsClampedAndANonNumberMakesTheResultInvalid)
{
    struct Case {
        std::optional<int32_t> alpha;
        int expected;   // -1: invalid
    };
    // Alpha is held between 50 and 255, so 10 and -5 both become 50 and 300 becomes 255.
    for (const Case& c : {Case{10, 50}, Case{300, 255}, Case{-5, 50}, Case{128, 128}, Case{std::nullopt, -1}}) {
        FontSetValues v = NewWithFont(20);
        v.ApplyInputs(0, 0, c.alpha);
        if (c.expected < 0) {
            EXPECT_FALSE(v.valid);
            // RGB(1, 2, 3) keeps red in its lowest byte, while the format keeps it above green and
            // blue, hence 0x010203 under a full alpha.
            EXPECT_EQ(v.format.colour, 0xFF010203u);   // nothing else changed
            continue;
        }
        EXPECT_TRUE(v.valid);
        EXPECT_EQ(v.format.colour >> 24, uint32_t(c.expected));
        EXPECT_EQ(v.format.colour & 0xFFFFFF, 0x010203u);
    }
}

TEST(FontSetValues, SpacingAndLineWordsFollowTheFontHeight)
{
    struct Case {
        int32_t height;
        uint16_t direction;
        int32_t spacingIn, lineIn;
        int32_t spacing, line;
    };
    // Spacing outside 0 to 99 counts as 0, and a line value is raised to 1.2 times the height when
    // it is lower: for height 12 that is 14.4, cut to 14. A line of 100 also falls back to that
    // minimum. In a vertical format the spacing is added to the height to give the column width,
    // with the same minimum: 20 + 3 = 23 becomes 24, while 20 + 10 stays 30. A negative height
    // counts by its size.
    const Case cases[] = {
        {20, 0, 0, 24, 0, 24},   {20, 0, 100, 30, 0, 30}, {20, 0, 5, 100, 5, 24}, {20, 0, 99, 0, 99, 24},
        {20, 0, -3, 25, 0, 25},  {20, 1, 3, 24, 24, 24},  {20, 1, 10, 24, 30, 24}, {20, 1, 100, 24, 24, 24},
        {20, 1, 4, 24, 24, 24},  {12, 0, 0, 15, 0, 15},   {12, 0, 0, 14, 0, 14},  {-20, 0, 0, 0, 0, 24},
    };
    for (const Case& c : cases) {
        FontSetValues v = NewWithFont(c.height, c.direction);
        v.ApplyInputs(c.spacingIn, c.lineIn, 255);
        ASSERT_TRUE(v.valid);
        EXPECT_EQ(v.format.spacing, c.spacing) << c.height << " " << c.direction << " " << c.spacingIn;
        EXPECT_EQ(v.format.lineWord, c.line) << c.height << " " << c.lineIn;
        EXPECT_EQ(v.format.direction, c.direction);
    }
}

TEST(FontSetValues, FlagsAndLightColour)
{
    FontSetValues v = NewWithFont(20);
    v.format.flags = kFormatDialogBit;
    v.useGlyphs = false;
    v.TakeColour(RGB(211, 211, 211));
    v.ApplyInputs(0, 0, 255);
    // The bit set beforehand is absent from the result, so old flags are not simply carried over.
    EXPECT_EQ(v.format.flags, kFormatDialogColour | kFormatLightTested | kFormatLightColour);

    FontSetValues w = NewWithFont(20);
    w.TakeColour(RGB(210, 255, 255));
    w.ApplyInputs(0, 0, 255);
    // Glyphs are on unless switched off, and a red of 210 is one short of light.
    EXPECT_EQ(w.format.flags, kFormatUseGlyphs | kFormatDialogColour | kFormatLightTested);
}

TEST(FontSetValues, NewModeNeedsAFont)
{
    FontSetValues v;
    v.ApplyInputs(0, 0, 255);
    EXPECT_FALSE(v.valid);
    // The format stays at zero, so a refused OK leaves no half-filled result.
    EXPECT_EQ(v.format.font.lfHeight, 0);
    EXPECT_EQ(v.format.lineWord, 0);
}

TEST(FontSetValues, FontColourOnlyWhileNoColourWasPicked)
{
    FontSetValues v;
    v.TakeFont(Font(-18), RGB(10, 20, 30));
    EXPECT_EQ(v.format.font.lfHeight, 18);
    EXPECT_EQ(v.format.colour, 0xFF0A141Eu);
    EXPECT_TRUE(v.fontChosen);
    v.TakeColour(RGB(200, 0, 0));
    v.TakeFont(Font(22), RGB(1, 1, 1));
    // The red of 200 (0xC8) survives the second font, whose own colour is ignored.
    EXPECT_EQ(v.format.colour, 0xFFC80000u);

    // A preset whose colour came from the colour dialog keeps it under a new font.
    WordsFormat preset;
    preset.font = Font(20);
    preset.colour = 0x8000FF00u;
    // This flag is what makes the loaded colour count as picked.
    preset.flags = kFormatDialogColour;
    FontSetValues e;
    e.LoadFromFormat(preset);
    e.TakeFont(Font(30), RGB(9, 9, 9));
    EXPECT_EQ(e.format.colour, 0x8000FF00u);
}

TEST(FontSetValues, EditModeShowsThePresetAndKeepsTheCallersValidity)
{
    WordsFormat preset;
    preset.font = Font(-20);
    preset.colour = 0x7F112233u;
    preset.spacing = 26;
    preset.lineWord = 22;
    preset.direction = kDirectionVertical;
    preset.tag = 0x55AA;
    preset.flags = kFormatUseGlyphs;
    FontSetValues v;
    // Set before loading to show that LoadFromFormat leaves it alone.
    v.valid = true;
    v.LoadFromFormat(preset);
    EXPECT_EQ(v.editMode, 1);
    EXPECT_EQ(v.direction, kDirectionVertical);
    EXPECT_EQ(v.alpha, 0x7F);
    EXPECT_EQ(v.spacing, 6);   // column width less the height
    EXPECT_EQ(v.lineSpacing, 22);
    EXPECT_TRUE(v.useGlyphs);
    EXPECT_FALSE(v.colourChosen);
    EXPECT_EQ(v.format.font.lfHeight, 20);

    // The shown values go back in unchanged: 6 + 20 gives the column width 26 again, and an alpha
    // of 127 is within range.
    v.ApplyInputs(v.spacing, v.lineSpacing, v.alpha);   // no font chosen: fine when editing
    EXPECT_TRUE(v.valid);
    EXPECT_EQ(v.format.spacing, 26);
    EXPECT_EQ(v.format.lineWord, 24);   // 22 is not above 1.2 × 20
    EXPECT_EQ(v.format.tag, 0x55AA);
    EXPECT_EQ(v.format.colour, 0x7F112233u);

    // The missing spacing alone makes this invalid; an alpha of 0 would only be raised to 50.
    v.ApplyInputs(std::nullopt, 0, 0);
    EXPECT_FALSE(v.valid);

    FontSetValues odd;
    WordsFormat bad = preset;
    bad.direction = 7;
    odd.LoadFromFormat(bad);
    // A direction that is neither horizontal nor vertical shows 0, not the stored 26 or a value
    // worked out from it.
    EXPECT_EQ(odd.spacing, 0);
}

}   // namespace
