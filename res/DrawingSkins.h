// The skins of the drawing pane and its dialogs, drawn with the generator's shared pieces.
#pragma once

#include <memory>
#include <string>

#include "platform/Graphics.h"

struct SkinKit {
    bool (*save)(const gdip::Image& image, const std::string& folder, const char* name, const char16_t* mime);
    void (*gradient)(gdip::Graphics& g, int w, int h, ARGB top, ARGB bottom);
    void (*label)(gdip::Graphics& g, const char16_t* text, float x, float y, int height, ARGB colour);
    // A push button face with its text centred; state 0 normal, 1 pressed, 2 hover.
    std::unique_ptr<gdip::Bitmap> (*button)(const char16_t* text, int state, int w, int h);
};

// The shape palette's picture, the style palette's header, and the line and fill dialogs'
// backgrounds and colour buttons.
bool DrawDrawingSkins(const std::string& out, const SkinKit& kit);
