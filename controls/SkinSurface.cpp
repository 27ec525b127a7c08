/*
 * Loads skin images and manages the off-screen surfaces that controls compose their faces on. Make
 * must succeed before a surface is drawn on; until then, and again after Free, copying, drawing
 * and blitting do nothing and Pixel gives CLR_INVALID. The free functions supply the shared text
 * format, single-character drawing and message box.
 */
#include "controls/SkinSurface.h"

#include "common/Utilities.h"
#include "platform/Dialogs.h"

std::unique_ptr<gdip::Image> LoadSkinImage(const WString& folder, const WString& path)
{
    WString full = folder + path;
    for (char16_t& c : full)
        if (c == u'\\') c = u'/';
    std::unique_ptr<gdip::Image> image = gdip::Image::FromFile(full);
    if (!image || image->IsNull() || image->GetLastStatus() != gdip::Ok) return nullptr;
    return image;
}

bool SkinSurface::Make(int32_t w, int32_t h, const DC* source, int32_t sx, int32_t sy)
{
    // Freeing first means that a failed Make leaves no surface, not the old one.
    Free();
    GdiBitmap bitmap;
    if (!bitmap.Create(w, h)) return false;
    bitmap_ = bitmap;
    dc_.SelectBitmap(bitmap_);
    // White gives every pixel a defined value when there is no source or the copy does not cover
    // the whole bitmap.
    dc_.FillSolidRect(RECT{0, 0, w, h}, RGB(255, 255, 255));
    if (source) dc_.BitBlt(0, 0, w, h, source, sx, sy, SRCCOPY);
    return true;
}

void SkinSurface::CopyFrom(const SkinSurface& other, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Exists() || !other.Exists()) return;
    dc_.BitBlt(x, y, w, h, &other.dc_, x, y, SRCCOPY);
}

void SkinSurface::DrawImage(const gdip::Image* image, int32_t x, int32_t y)
{
    if (!image || !Exists()) return;
    gdip::Graphics g(&dc_);
    // The explicit pixel size keeps GDI+ from scaling the image by the resolution stored in its
    // file.
    g.DrawImage(image, gdip::RectF(float(x), float(y), float(image->GetWidth()), float(image->GetHeight())));
}

void SkinSurface::BlitTo(DC& target, int32_t x, int32_t y) const
{
    if (!Exists()) return;
    target.BitBlt(x, y, Width(), Height(), &dc_, 0, 0, SRCCOPY);
}

void SkinSurface::Free()
{
    if (bitmap_.IsNull()) return;
    // GDI does not delete a bitmap that is still selected into a DC, so it is deselected first.
    dc_.SelectBitmap(GdiBitmap());
    bitmap_.Delete();
    bitmap_ = GdiBitmap();
}

COLORREF SkinSurface::Pixel(int32_t x, int32_t y) const
{
    if (!Exists()) return CLR_INVALID;
    // GDI may batch drawing calls; flushing lets the pixel read see them. Flush is not const,
    // hence the cast.
    const_cast<MemoryDC&>(dc_).Flush();
    return bitmap_.GetPixel(x, y);
}

WordsFormat ControlTextFormat(int32_t lineWord)
{
    WordsFormat f;
    // A positive height asks for the cell height, a negative one would mean the character height.
    f.font.lfHeight = 16;
    f.font.lfWeight = FW_BOLD;
    f.font.lfCharSet = 0;
    f.font.lfOutPrecision = 4;        // TrueType
    f.font.lfPitchAndFamily = 0x22;   // variable pitch, Swiss family
    SetFaceName(f.font, u"Times New Roman");
    f.colour = 0xFF000000;
    f.spacing = 0;
    f.lineWord = lineWord;
    f.direction = kDirectionHorizontal;
    f.flags = kFormatUseGlyphs;
    return f;
}

void DrawFontChar(gdip::Graphics& graphics, const gdip::Font& font, ARGB colour, char16_t code, int32_t x, int32_t y)
{
    gdip::SolidBrush brush(colour);
    DrawTextGdiPlus(WString(1, code), &graphics, &font, &brush, float(x - 3), float(y));
}

int SkinMessageBox(Window* owner, const WString& text, const WString& caption, UINT type)
{
    if (Window::GetCapture()) Window::ReleaseCapture();
    return MessageBox(owner, text, caption, type);
}
