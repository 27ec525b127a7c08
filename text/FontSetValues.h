// What the text format dialog edits, apart from its windows: the working format, the values its
// fields and buttons show, and how OK turns them into a format. The dialog reads its fields and
// hands the numbers over; everything it decides lives here, so it can be checked without windows.
#pragma once

#include <cstdint>
#include <optional>

#include "common/TextRecords.h"
#include "platform/Types.h"

struct FontSetValues {
    WordsFormat format;            // the working format
    bool fontChosen = false;       // a font was taken from the font dialog
    int32_t editMode = 0;          // 0 new preset, 1 editing one
    bool colourChosen = false;     // a colour was taken from the colour dialog
    uint16_t direction = kDirectionHorizontal;
    int32_t spacing = 0;           // the spacing field's value
    int32_t lineSpacing = 0;       // the line spacing field's value
    bool useGlyphs = true;
    uint8_t alpha = 255;
    bool valid = false;            // the result the caller reads after the dialog

    FontSetValues() { format.colour = 0; }   // the working format starts all zero

    // Edit mode: the working format becomes a copy and the shown values are derived from it.
    void LoadFromFormat(const WordsFormat& source);
    // The font dialog's choice, with the colour it reports (COLORREF).
    void TakeFont(const LOGFONTW& font, COLORREF fontColour);
    // The colour dialog's choice.
    void TakeColour(COLORREF colour);
    // OK: the three fields as numbers (none when a field holds no number).
    void ApplyInputs(std::optional<int32_t> spacingInput, std::optional<int32_t> lineInput,
                     std::optional<int32_t> alphaInput);
};
