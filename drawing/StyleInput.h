// What the line and fill dialogs make of their fields: the checks of the typed values and the
// records they give. A field that does not hold an integer is given as no value.
#pragma once

#include <cstdint>
#include <optional>

#include "common/ShapeStyles.h"
#include "platform/Types.h"

// The cap each entry of the cap boxes stands for: "通用" 255 (a custom cap, drawn flat), "圆滑" 2
// (round), "三角形" 3 (triangle), "箭头" 20 (arrow anchor).
constexpr uint8_t kCapTable[4] = {255, 2, 3, 20};
constexpr int kDashEntries = 6;   // "实线" … "空笔", dash styles 0 to 5
// A line less opaque than this is made invisible (dash 5).
constexpr int32_t kMinVisibleLineOpacity = 50;

// ARGB from an opacity and a COLORREF (0x00BBGGRR).
uint32_t ArgbFromOpacity(int32_t opacity, COLORREF colour);

struct LineInput {
    bool colourChosen = false;
    COLORREF colour = 0;
    std::optional<int32_t> opacity;
    std::optional<int32_t> width;
    int32_t dashIndex = 0;
    int32_t startCapIndex = 0;
    int32_t endCapIndex = 0;
};

struct FillInput {
    bool colourChosen = false;
    COLORREF colour = 0;
    std::optional<int32_t> opacity;
};

// The line style, or none when the input is invalid: a colour chosen, an opacity of 0 to 255, a
// width of 1 to 18 and entries the boxes have.
std::optional<LineStyle> ValidateLineInput(const LineInput& input);
// The fill style, or none: a colour chosen and an opacity of 0 to 255; opacity 0 fills nothing.
std::optional<FillStyle> ValidateFillInput(const FillInput& input);
