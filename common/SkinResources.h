// The four skin images every dialog, pane and text box shares, loaded once at start-up from the
// res folder beside the executable. A missing or unreadable file leaves its image empty, and
// every user draws nothing in its place.
#pragma once

#include <memory>

#include "platform/Gdi.h"
#include "platform/Graphics.h"

class SkinResources {
public:
    SkinResources() = default;
    ~SkinResources() = default;
    SkinResources(const SkinResources&) = delete;
    SkinResources& operator=(const SkinResources&) = delete;

    int Load();   // always 0
    int Free();   // always 0

    // The move handle and frame of text boxes ("WordsFrame.jpg").
    const gdip::Image* BoxFrame() const { return boxFrame_.get(); }
    // The face of a format preset row ("FontSet.bmp").
    const GdiBitmap& PresetRowFace() const { return presetRowFace_; }
    // The background of a format preset row ("FontSetBk.bmp").
    const gdip::Image* PresetRowBackground() const { return presetRowBackground_.get(); }
    // The background of the style and shape palettes ("LineColorBk.bmp").
    const GdiBitmap& PaletteBackground() const { return paletteBackground_; }

private:
    std::unique_ptr<gdip::Image> boxFrame_;
    GdiBitmap presetRowFace_;
    std::unique_ptr<gdip::Image> presetRowBackground_;
    GdiBitmap paletteBackground_;
};

// The program's one set of skin images (owned by the application, which loads and frees it).
SkinResources& TheSkinResources();
