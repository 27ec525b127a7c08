/*
 * Answers a character's size from a short list of fonts, with the font used last in front, or
 * hands the question to a measurer put in its place.
 */
#include "text/TextMeasurer.h"

#include <cstring>

SIZE GdiTextMeasurer::MeasureChar(const LOGFONTW& font, char16_t code)
{
    for (size_t i = 0; i < fonts_.size(); ++i) {
        // The descriptions are compared byte for byte, so a difference in any byte, even behind
        // the face name's terminator, gets a font of its own.
        if (std::memcmp(&fonts_[i]->Description(), &font, sizeof font) != 0) continue;
        if (i > 0) std::swap(fonts_[0], fonts_[i]);
        return fonts_[0]->CharExtent(code);
    }
    if (fonts_.size() >= kKeptFonts) fonts_.pop_back();
    fonts_.insert(fonts_.begin(), std::make_unique<GdiFont>(font));
    return fonts_[0]->CharExtent(code);
}

namespace {
TextMeasurer* g_measurer = nullptr;
}

TextMeasurer& CurrentTextMeasurer()
{
    if (g_measurer) return *g_measurer;
    // Never freed: its fonts must not outlive the application object that made them.
    static auto& fonts = *new GdiTextMeasurer;
    return fonts;
}

void SetTextMeasurer(TextMeasurer* measurer) { g_measurer = measurer; }
