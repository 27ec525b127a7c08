// How text boxes measure a character: the width and height of the one-character string in a
// run's font. Boxes ask the current measurer, which is the font measurer unless a test has put a
// fixed-width one in its place (so that expected positions are exact numbers).
#pragma once

#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Types.h"

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual SIZE MeasureChar(const LOGFONTW& font, char16_t code) = 0;
};

// Measures with the fonts themselves. Cells of one run share a font, so the fonts of the last few
// formats are kept (each with its own per-character cache) instead of one font per cell.
class GdiTextMeasurer final : public TextMeasurer {
public:
    SIZE MeasureChar(const LOGFONTW& font, char16_t code) override;

private:
    static constexpr size_t kKeptFonts = 16;
    std::vector<std::unique_ptr<GdiFont>> fonts_;   // most recently used first
};

// The measurer boxes use now (user-interface thread only).
TextMeasurer& CurrentTextMeasurer();
// Puts another measurer in place (not owned); null restores the font measurer.
void SetTextMeasurer(TextMeasurer* measurer);
