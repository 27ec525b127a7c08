/*
 * Converts a text format into the values the dialog shows and back. LoadFromFormat fills them for
 * editing, TakeFont and TakeColour change the working format as choices are made, and ApplyInputs
 * finally merges in the typed numbers. For vertical text the format stores font height plus gap
 * while the field shows the gap alone: with height 20, a stored 26 is shown as 6 and stored as 26
 * again.
 */
#include "text/FontSetValues.h"

#include <algorithm>
#include <climits>

#include "text/FontPresetList.h"

namespace {

// 0.2 × h and 1.2 × h in double precision, truncated. The height is bounded first so that the
// conversion back to an integer is always defined.
int32_t ScaledHeight(int32_t h, double factor)
{
    return int32_t(factor * double(std::clamp(h, 0, 100000)));
}

// The font dialog and stored formats may give a negative height; the dialog works with its size.
int32_t PositiveHeight(int32_t h) { return h == INT32_MIN ? INT32_MAX : (h < 0 ? -h : h); }

}   // namespace

void FontSetValues::LoadFromFormat(const WordsFormat& source)
{
    format = source;
    format.font.lfHeight = PositiveHeight(format.font.lfHeight);
    direction = format.direction;
    alpha = uint8_t(format.colour >> 24);
    if (direction == kDirectionHorizontal) spacing = format.spacing;
    else if (direction == kDirectionVertical) spacing = int32_t(int64_t(format.spacing) - format.font.lfHeight);
    else spacing = 0;
    lineSpacing = format.lineWord;
    useGlyphs = (format.flags & kFormatUseGlyphs) != 0;
    colourChosen = (format.flags & kFormatDialogColour) != 0;
    editMode = 1;
}

void FontSetValues::TakeFont(const LOGFONTW& font, COLORREF fontColour)
{
    format.font = font;
    format.font.lfHeight = PositiveHeight(format.font.lfHeight);
    // A colour from the colour dialog, or a loaded format flagged as having one, outranks the font
    // dialog's.
    if (!colourChosen) format.colour = ColorRefToArgb(fontColour, 255);
    fontChosen = true;
}

void FontSetValues::TakeColour(COLORREF colour)
{
    format.flags |= kFormatDialogColour;
    format.colour = ColorRefToArgb(colour, 255);
    colourChosen = true;
}

void FontSetValues::ApplyInputs(std::optional<int32_t> spacingInput, std::optional<int32_t> lineInput,
                                std::optional<int32_t> alphaInput)
{
    if (!spacingInput || !lineInput || !alphaInput) {
        valid = false;
        return;
    }
    alpha = uint8_t(std::clamp(*alphaInput, 50, 255));
    // A new preset without a chosen font has no format to complete; only alpha has been taken
    // over.
    if (editMode == 0 && !fontChosen) return;

    const int32_t h = std::clamp(format.font.lfHeight, 0, 100000);
    const int32_t s = *spacingInput;
    const int32_t l = *lineInput;
    format.flags &= ~kFormatDialogBit;
    if (direction == kDirectionVertical) {
        const int32_t t = ScaledHeight(h, 0.2);
        // The gap must exceed a fifth of the height and stay below 100. At height 24 the fifth is
        // 4, so an entry of 5 gives 29, while 4 or 120 gives 28.
        format.spacing = h + ((t < s && s < 100) ? s : t);
    } else {
        format.spacing = (s >= 1 && s <= 99) ? s : 0;
    }
    const int32_t line = ScaledHeight(h, 1.2);
    // At height 24 an entry of 29 is kept and 28 or less becomes 28. From height 83 on no entry
    // passes both tests, so the computed line is used.
    format.lineWord = (double(l) > 1.2 * double(h) && l < 100) ? l : line;
    if (useGlyphs) format.flags |= kFormatUseGlyphs;
    else format.flags &= ~kFormatUseGlyphs;
    format.direction = direction;
    UpdateLightFlag(format);
    // TakeFont and TakeColour store alpha 255, so the dialog's value goes in here; the light flag
    // ignores alpha and stays right.
    format.colour = (format.colour & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
    if (editMode == 0) valid = true;
}
