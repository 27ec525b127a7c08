// Device contexts, bitmaps, fonts, pens, brushes and regions: the small raster drawing model the
// program is written against. A bitmap holds 32-bit pixels; a memory DC draws into the bitmap
// selected into it; window DCs come from the window layer. Coordinates are integers with
// exclusive right and bottom edges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Text.h"
#include "platform/Types.h"

namespace platform_detail {
struct ImageData;
struct DCData;
struct RegionData;
struct FontData;
}   // namespace platform_detail

// Raster operations of BitBlt.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD DSTINVERT = 0x00550009;

// Line raster operations (SetROP2).
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// A 32-bit bitmap. Pixels are 0xAARRGGBB words, rows top-down. A device-dependent bitmap ignores
// alpha (it reads as opaque); a DIB section keeps it. Copies share the pixels.
class GdiBitmap {
public:
    GdiBitmap();
    ~GdiBitmap();
    GdiBitmap(const GdiBitmap&);
    GdiBitmap& operator=(const GdiBitmap&);

    // A new bitmap, black, as a compatible bitmap starts. False (and a null bitmap) when the
    // size is not positive or the memory cannot be had.
    bool Create(int32_t width, int32_t height);
    bool CreateWithAlpha(int32_t width, int32_t height);   // a DIB section, all zero
    // A device bitmap whose pixels are zero words (black) and take no memory until they are
    // written: for large bitmaps of which only parts are ever used.
    // Its memory may have room for a larger size (roomWidth × roomHeight), which
    // ResizeUntouched can then take without new memory.
    bool CreateUntouched(int32_t width, int32_t height, int32_t roomWidth = 0, int32_t roomHeight = 0);
    // A bitmap made by CreateUntouched takes another size within its room, in place: true, its
    // pixels then as they lie in memory (undefined for the caller), or false (unchanged).
    bool ResizeUntouched(int32_t width, int32_t height);
    // A new bitmap of one colour whose pixels are written only when something first draws on it
    // or reads them (a large one on several threads): one that is filled and then only compared
    // by its stamp or replaced takes no memory.
    bool CreateFilled(int32_t width, int32_t height, COLORREF colour);
    // Every pixel becomes the colour, written as CreateFilled's are.
    void FillLater(COLORREF colour);
    // A large filled bitmap's memory, once written, is kept for a few seconds after the bitmap
    // goes, for the next one made at about its size; this gives it back at once.
    static void ReleaseSpareMemory();
    // A bitmap file (BMP, or any format the image decoder knows) at its natural size.
    bool LoadFromFile(const WString& path);
    void Delete();

    bool IsNull() const;
    int32_t Width() const;
    int32_t Height() const;
    bool HasAlpha() const;

    // Direct pixel access; null for a null bitmap. Stride is in 32-bit words.
    uint32_t* Bits();
    const uint32_t* Bits() const;
    int32_t Stride() const;

    // Changes whenever the pixels may have changed (a drawing on a DC it is selected into, a
    // write through Bits or SetPixel); no two bitmaps share a stamp. 0 for a null bitmap.
    uint64_t ChangeStamp() const;

    COLORREF GetPixel(int32_t x, int32_t y) const;   // CLR_INVALID outside
    void SetPixel(int32_t x, int32_t y, COLORREF color);

    platform_detail::ImageData* Data() const { return data_.get(); }

private:
    std::shared_ptr<platform_detail::ImageData> data_;
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A font made from a font description. A positive height is the cell height in pixels (ascent
// plus descent), a negative one the em height; 0 is the default 16-pixel cell.
class GdiFont {
public:
    GdiFont();
    explicit GdiFont(const LOGFONTW& lf);
    ~GdiFont();
    GdiFont(const GdiFont&);
    GdiFont& operator=(const GdiFont&);

    bool Create(const LOGFONTW& lf);
    const LOGFONTW& Description() const { return lf_; }

    // Width (advance) and height of a text drawn in this font.
    SIZE Extent(const char16_t* text, size_t length) const;
    SIZE CharExtent(char16_t code) const;
    int32_t Ascent() const;
    int32_t CellHeight() const;
    float EmPixels() const;

    platform_detail::FontData* Data() const { return data_.get(); }

private:
    LOGFONTW lf_{};
    std::shared_ptr<platform_detail::FontData> data_;
};

// The font a new device context has selected: the system font. Fixed here as height 16,
// width 0, weight 700, charset 134 and every other byte 0.
LOGFONTW GetDefaultDCFont();

// A region: rectangles, ellipses, rounded rectangles and polygons (alternate fill), combined.
class GdiRegion {
public:
    GdiRegion();
    ~GdiRegion();
    GdiRegion(const GdiRegion&);
    GdiRegion& operator=(const GdiRegion&);

    bool CreateRect(const RECT& r);
    bool CreateEllipse(const RECT& r);
    bool CreateRoundRect(const RECT& r, int32_t ellipseWidth, int32_t ellipseHeight);
    bool CreatePolygon(const POINT* points, size_t count);
    bool IsCreated() const { return data_ != nullptr; }
    void Delete();

    // Region combination modes.
    enum Combine { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };
    // Result kinds, as the combine call reports them.
    enum Kind { Error = 0, NullRegion = 1, SimpleRegion = 2, ComplexRegion = 3 };
    // this := a (mode) b. Error when either is not created.
    Kind CombineFrom(const GdiRegion& a, const GdiRegion& b, Combine mode);
    Kind GetKind() const;
    bool Contains(POINT p) const;
    RECT Bounds() const;

    platform_detail::RegionData* Data() const { return data_.get(); }

private:
    std::shared_ptr<platform_detail::RegionData> data_;
};

// A device context. Drawing goes to the selected bitmap (memory DC) or the window (paint DC).
// A DC has a current font, pen, brush, text colour, line raster operation and an optional
// anisotropic mapping from logical to device coordinates.
class DC {
public:
    virtual ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // The font used by text output and extents; a new DC has GetDefaultDCFont().
    LOGFONTW SelectFont(const LOGFONTW& lf);   // returns the previous one
    const LOGFONTW& CurrentFont() const;
    SIZE GetTextExtent(const char16_t* text, size_t length) const;

    void SetTextColor(COLORREF c);
    void SetBkColor(COLORREF c);
    void SetBkTransparent(bool transparent);
    void TextOut(int32_t x, int32_t y, const char16_t* text, size_t length);

    // Pen and brush for the outline shapes below. A null brush leaves the inside alone.
    void SetPen(int style, int32_t width, COLORREF color);
    void SetBrush(COLORREF color);
    void SetNullBrush();
    void SetROP2(int rop);
    int GetROP2() const;

    void FillSolidRect(const RECT& r, COLORREF color);
    void FrameRect(const RECT& r, COLORREF color);   // one-pixel frame inside r
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);   // the end pixel is not drawn
    void Rectangle(const RECT& r);
    void Ellipse(const RECT& r);
    void SetPixel(int32_t x, int32_t y, COLORREF color);
    // Inverts the dotted border of r; drawing the same rectangle twice restores the pixels.
    void DrawFocusRect(const RECT& r);
    // Inverts every pixel of r.
    void InvertRect(const RECT& r);

    // Copies pixels from another DC (SRCCOPY, SRCINVERT, SRCAND, SRCPAINT, DSTINVERT).
    bool BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DC* src, int32_t sx, int32_t sy,
                DWORD rop);
    bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DC* src, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, DWORD rop);
    // Draws a bitmap (its alpha honoured when it has one) at (x, y) from a source rectangle.
    void DrawBitmap(int32_t x, int32_t y, const GdiBitmap& bmp, int32_t sx, int32_t sy, int32_t w,
                    int32_t h);

    // Anisotropic mapping: device = (logical − windowOrg) · viewportExt / windowExt + viewportOrg.
    void SetAnisotropicMapping(POINT windowOrg, SIZE windowExt, POINT viewportOrg, SIZE viewportExt);
    void ResetMapping();
    POINT LogicalToDevice(POINT p) const;
    POINT DeviceToLogical(POINT p) const;

    void SetClipRect(const RECT& r);   // in logical coordinates
    void ResetClip();

    // The size of what the DC draws on (the selected bitmap or the window's client area).
    SIZE SurfaceSize() const;

    platform_detail::DCData* Data() const { return data_.get(); }

protected:
    DC();
    std::unique_ptr<platform_detail::DCData> data_;
};

// A memory device context: draws into the bitmap selected into it.
class MemoryDC : public DC {
public:
    MemoryDC();
    ~MemoryDC() override;
    // Selects a bitmap (the DC keeps a shared reference); returns the previous one.
    GdiBitmap SelectBitmap(const GdiBitmap& bmp);
    const GdiBitmap& SelectedBitmap() const;
    // Ends any drawing in progress, so the selected bitmap's pixels can be read directly.
    void Flush();
};

// MulDiv: a · b / c rounded half away from zero, in 64 bits; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
