// Line and fill styles of drawing objects, kept by the sheet view for new shapes, stored in
// drawing-object records and in LineColor.xml. Both are byte-exact little-endian records.
#pragma once

#include <cstddef>
#include <cstdint>

struct LineStyle {
    uint16_t width = 1;        // pixels
    uint8_t reserved0 = 0;
    uint8_t dashStyle = 0;     // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 not drawn
    uint8_t startCap = 0;      // line caps: 0 flat, 2 round, 3 triangle, 20 arrow anchor, 255 custom
    uint8_t endCap = 0;
    uint8_t reserved1[2] = {0, 0};
    uint32_t color = 0xFF000000u;   // ARGB
    uint32_t reserved2 = 0;
};
static_assert(sizeof(LineStyle) == 16);
static_assert(offsetof(LineStyle, dashStyle) == 3);
static_assert(offsetof(LineStyle, startCap) == 4);
static_assert(offsetof(LineStyle, color) == 8);

constexpr uint32_t kFillNone = 2;   // flag: the shape is not filled

struct FillStyle {
    uint32_t color = 0xFFFFFFFFu;   // ARGB
    uint32_t flags = kFillNone;
    uint32_t reserved = 0;
};
static_assert(sizeof(FillStyle) == 12);
