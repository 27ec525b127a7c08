// What every skinned control shares: its images, loaded from the executable's folder, and the
// two surfaces it keeps (the copy of the dialog background under it and the face it shows),
// plus the text format and the character drawing of the controls that show text.
#pragma once

#include <cstdint>
#include <memory>

#include "common/TextRecords.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Text.h"
#include "platform/Window.h"

// An image of folder + path, where path is written as the skins name it ("\res\X.png"); null
// when the file is missing or does not decode, and the control then draws nothing in its place.
std::unique_ptr<gdip::Image> LoadSkinImage(const WString& folder, const WString& path);
// A skin image path of a dialog's folder: folder + prefix + state + ".png", for example
// "\res\DlgEditWord\" + "BtnEditWord" + "Norm".
inline WString SkinImagePath(const char16_t* folder, const char16_t* prefix, const char16_t* state)
{
    return WString(folder) + prefix + state + u".png";
}

// One control surface: a bitmap of the control's size selected into a memory DC.
class SkinSurface {
public:
    // A new bitmap of w x h filled with a copy of `source` from (sx, sy). False (and no surface)
    // when the size is not positive or the memory cannot be had.
    bool Make(int32_t w, int32_t h, const DC* source, int32_t sx, int32_t sy);
    // Copies a rectangle of another surface over the same place of this one.
    void CopyFrom(const SkinSurface& other, int32_t x, int32_t y, int32_t w, int32_t h);
    // Draws an image at its natural size with its top-left corner at (x, y); nothing for null.
    void DrawImage(const gdip::Image* image, int32_t x, int32_t y);
    // Copies the whole surface into a DC at (x, y).
    void BlitTo(DC& target, int32_t x, int32_t y) const;
    void Free();

    bool Exists() const { return !bitmap_.IsNull(); }
    MemoryDC& Dc() { return dc_; }
    const MemoryDC& Dc() const { return dc_; }
    const GdiBitmap& Bitmap() const { return bitmap_; }
    int32_t Width() const { return bitmap_.Width(); }
    int32_t Height() const { return bitmap_.Height(); }
    COLORREF Pixel(int32_t x, int32_t y) const;

private:
    MemoryDC dc_;
    GdiBitmap bitmap_;
};

// True when (x, y) lies in r, the left and top edges included, the right and bottom excluded.
inline bool InRect(const RECT& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The format of text in the skinned controls: Times New Roman 16 pixels high, weight 700, black,
// no spacing, horizontal, drawn with hand-made glyphs; the line word is the caller's.
WordsFormat ControlTextFormat(int32_t lineWord);

// Draws one character as a one-character string in a run's font and colour, the way text cells
// are drawn: at (x - 3, y), which cancels the string drawing's leading pad.
void DrawFontChar(gdip::Graphics& graphics, const gdip::Font& font, ARGB colour, char16_t code, int32_t x, int32_t y);

// Releases the mouse capture, if any window holds it, so that a message box about to open can be
// clicked; then shows the box.
int SkinMessageBox(Window* owner, const WString& text, const WString& caption, UINT type);
