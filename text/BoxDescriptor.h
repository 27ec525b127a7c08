// The per-box record: what a text box fills in for saving and what its loading constructor is
// built from. The same 56 bytes are the box record of the text file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

// Flags of BoxDescriptor::flags. A box sets exactly one of horizontal and vertical.
constexpr uint8_t kBoxFixed = 0x01;        // the wrapping edge no longer follows the text
constexpr uint8_t kBoxHorizontal = 0x02;
constexpr uint8_t kBoxVertical = 0x04;

struct BoxDescriptor {
    int32_t runCount = 0;       // 0
    RECT box;                   // 4: box rectangle, sheet coordinates
    int32_t bitmapWidth = 0;    // 20
    int32_t bitmapHeight = 0;   // 24
    uint8_t flags = 0;          // 28
    uint8_t reserved29[27] = {};
};
static_assert(sizeof(BoxDescriptor) == 56);
static_assert(offsetof(BoxDescriptor, box) == 4);
static_assert(offsetof(BoxDescriptor, bitmapWidth) == 20);
static_assert(offsetof(BoxDescriptor, bitmapHeight) == 24);
static_assert(offsetof(BoxDescriptor, flags) == 28);
