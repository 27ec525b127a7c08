/*
 * Turns the raw values of the line and fill dialogs into style records, or into no record as soon
 * as one value fails its check, so the code that builds a record sees only values in range.
 */
#include "drawing/StyleInput.h"

#include "drawing/LineColorXml.h"
#include "drawing/ShapeStyleList.h"

uint32_t ArgbFromOpacity(int32_t opacity, COLORREF colour)
{
    // Opacity 255 with RGB(1, 2, 3), stored as 0x00030201, gives 0xFF010203; the mask keeps only
    // the low byte of the opacity.
    return uint32_t(opacity & 0xFF) << 24 | uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 |
           uint32_t(GetBValue(colour));
}

namespace {

bool InRange(const std::optional<int32_t>& v, int32_t low, int32_t high) { return v && *v >= low && *v <= high; }

}   // namespace

std::optional<LineStyle> ValidateLineInput(const LineInput& input)
{
    if (!input.colourChosen) return std::nullopt;
    if (!InRange(input.opacity, 0, 255)) return std::nullopt;
    if (!InRange(input.width, kMinLineWidth, kMaxLineWidth)) return std::nullopt;
    if (input.dashIndex < 0 || input.dashIndex >= kDashEntries) return std::nullopt;
    for (int32_t cap : {input.startCapIndex, input.endCapIndex})
        if (cap < 0 || cap >= 4) return std::nullopt;
    // Opacity 49 gives dash 5 whatever entry was chosen; 50 keeps the entry.
    const uint8_t dash = *input.opacity < kMinVisibleLineOpacity ? 5 : uint8_t(input.dashIndex);
    return MakeLineStyle(*input.width, ArgbFromOpacity(*input.opacity, input.colour), dash,
                         kCapTable[input.startCapIndex], kCapTable[input.endCapIndex]);
}

std::optional<FillStyle> ValidateFillInput(const FillInput& input)
{
    if (!input.colourChosen || !InRange(input.opacity, 0, 255)) return std::nullopt;
    return MakeFillStyle(ArgbFromOpacity(*input.opacity, input.colour), *input.opacity != 0);
}
