// The skins of the drawing pane and its dialogs, drawn with the generator's shared pieces.
#pragma once

#include <initializer_list>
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

// A dialog background of w × h client pixels shown from (offset, offset): a gradient, rules (a
// line from x1 to x2 at y), the captions of its fields at the given client points and white field
// frames; saved as folder/name.
struct SkinCaption {
    const char16_t* text;
    float x, y;
    int height = 16;
};
struct SkinRule {
    float x1, x2, y;
};
bool DrawDialogBackground(const std::string& folder, const char* name, int w, int h, const SkinKit& kit,
                          std::initializer_list<SkinCaption> captions, std::initializer_list<gdip::RectF> fields,
                          std::initializer_list<SkinRule> rules = {}, int offset = 2);
