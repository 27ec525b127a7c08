// The records every piece of typed text is made of: the text format block, the format run and
// the character cell. Text boxes, the skinned edit field, the glyph cache, the text file and the
// clipboard all share them, and the stored forms (text file, clipboard stream, Font.xml) are
// these very bytes, so every size and offset is pinned here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

// ---- WordsFormat: 124 bytes --------------------------------------------------------------------

// Flags of WordsFormat::flags.
constexpr uint32_t kFormatDialogBit = 0x01;     // no meaning in the boxes; the format dialog clears it
constexpr uint32_t kFormatUseGlyphs = 0x02;     // draw with hand-made glyphs
constexpr uint32_t kFormatDialogColour = 0x04;  // the colour came from the colour dialog
constexpr uint32_t kFormatLightTested = 0x08;   // the light-colour test has been made
constexpr uint32_t kFormatLightColour = 0x10;   // light colour: drawn as light grey on screen

// Text directions of WordsFormat::direction.
constexpr uint16_t kDirectionHorizontal = 0;
constexpr uint16_t kDirectionVertical = 1;

struct WordsFormat {
    LOGFONTW font;                  // 0: lfHeight positive, the character height in pixels
    uint32_t colour = 0xFF000000;   // 92: ARGB
    int32_t spacing = 0;            // 96: horizontal: extra pixels after each cell; vertical: column width
    int32_t lineWord = 0;           // 100: horizontal: line height; vertical: advance per character
    uint16_t reserved104 = 0;
    uint16_t direction = 0;         // 106
    uint16_t tag = 0;               // 108: carried and compared, never interpreted
    uint16_t reserved110 = 0;
    uint32_t flags = 0;             // 112
    int32_t reserved116[2] = {};    // 116, 120: carried unchanged
};
static_assert(sizeof(WordsFormat) == 124);
static_assert(offsetof(WordsFormat, colour) == 92);
static_assert(offsetof(WordsFormat, spacing) == 96);
static_assert(offsetof(WordsFormat, lineWord) == 100);
static_assert(offsetof(WordsFormat, direction) == 106);
static_assert(offsetof(WordsFormat, tag) == 108);
static_assert(offsetof(WordsFormat, flags) == 112);
static_assert(offsetof(WordsFormat, reserved116) == 116);

// ---- WordCell: 36 bytes ----------------------------------------------------------------------

// Drawing kinds of WordCell::kind.
constexpr uint16_t kCellFont = 0;
constexpr uint16_t kCellGlyph = 1;

// Flags of WordCell::flags. They describe the caret and the selection of a live box only; every
// reader of stored cells clears them.
constexpr uint16_t kCellCaretBefore = 0x01;
constexpr uint16_t kCellCaretAfter = 0x02;
constexpr uint16_t kCellHighlighted = 0x04;
constexpr uint16_t kCellCaretFlags = kCellCaretBefore | kCellCaretAfter;

// The code of a line break (horizontal box) or column break (vertical box). A line feed (10) is
// never stored.
constexpr int32_t kBreakCode = 13;

struct WordCell {
    int32_t x = -1;            // 0: top-left corner in box coordinates, set by layout
    int32_t y = -1;            // 4
    uint16_t kind = kCellFont; // 8
    uint16_t width = 0;        // 10: measured width; a break's width comes from layout
    uint16_t height = 0;       // 12: measured height
    uint16_t flags = 0;        // 14
    int32_t code = 0;          // 16: one UTF-16 unit
    uint16_t lineHeight = 0;   // 20: line height (horizontal) or column width (vertical)
    uint8_t reserved22[6] = {};
    int32_t glyphId = -1;      // 28: the glyph version drawn, for kind 1
    uint8_t reserved32[4] = {};

    bool IsBreak() const { return code == kBreakCode; }
};
static_assert(sizeof(WordCell) == 36);
static_assert(offsetof(WordCell, kind) == 8);
static_assert(offsetof(WordCell, flags) == 14);
static_assert(offsetof(WordCell, code) == 16);
static_assert(offsetof(WordCell, lineHeight) == 20);
static_assert(offsetof(WordCell, glyphId) == 28);

// ---- WordsRun: a 156-byte record and the run's cells --------------------------------------------

struct WordsRunRecord {
    int32_t startX = 0;          // 0: start point in sheet coordinates, carried but never read
    int32_t startY = 0;          // 4
    int32_t reserved8 = 0;
    int32_t cellCount = 0;       // 12: valid only just before the record is written
    uint8_t reserved16[16] = {};
    WordsFormat format;          // 32
};
static_assert(sizeof(WordsRunRecord) == 156);
static_assert(offsetof(WordsRunRecord, cellCount) == 12);
static_assert(offsetof(WordsRunRecord, format) == 32);

// One format run. The run owns the cells its list points to and is itself owned by its box (or
// by whoever holds a list of runs); both are freed with the run helpers of text/RunHelpers.h,
// which also serve lists that only borrow cells (clipboard pieces).
struct WordsRun {
    WordsRunRecord rec;
    std::vector<WordCell*> cells;

    WordsFormat& Format() { return rec.format; }
    const WordsFormat& Format() const { return rec.format; }
    int32_t CellCount() const { return int32_t(cells.size()); }
};
