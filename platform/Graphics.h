// Anti-aliased vector and image drawing: ARGB bitmaps, images decoded from files and memory,
// pens with dash styles and caps, brushes, paths, matrices, string drawing and image encoders.
// The model is that of a retained "graphics surface" bound to a bitmap or a device context.
// Colours are 0xAARRGGBB. Angles are in degrees, clockwise in y-down space.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Text.h"
#include "platform/Types.h"

namespace platform_detail {
struct GraphicsData;
struct PathData;
}

namespace gdip {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
};

struct PointF { float X = 0, Y = 0; };
struct Point { int32_t X = 0, Y = 0; };
struct SizeF { float Width = 0, Height = 0; };
struct RectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(float x, float y, float w, float h) : X(x), Y(y), Width(w), Height(h) {}
};
struct Rect {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(int32_t x, int32_t y, int32_t w, int32_t h) : X(x), Y(y), Width(w), Height(h) {}
};

enum InterpolationMode {
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};
enum SmoothingMode {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};
enum PixelOffsetMode {
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};
enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};
enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4, DashStyleCustom = 5 };
enum LineCap {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapNoAnchor = 0x10,
    LineCapSquareAnchor = 0x11,
    LineCapRoundAnchor = 0x12,
    LineCapDiamondAnchor = 0x13,
    LineCapArrowAnchor = 0x14,
    LineCapCustom = 0xFF,
};
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

// An encoder identifier; compared by value.
struct CLSID {
    uint8_t bytes[16] = {};
    friend bool operator==(const CLSID&, const CLSID&) = default;
};
struct ImageCodecInfo {
    CLSID Clsid;
    WString MimeType;
    WString FormatDescription;
};
// The image encoders the system has (JPEG, PNG, BMP, TIFF, and what else it knows).
std::vector<ImageCodecInfo> GetImageEncoders();

// What a decode of outside bytes may cost. The size a picture claims in its header is read
// before anything is decoded, and a picture over the limits is refused (status ValueOverflow)
// without allocating its pixels.
struct DecodeLimits {
    uint32_t maxSide = 0;     // the widest or highest picture accepted
    uint64_t maxPixels = 0;   // the most pixels accepted
    // When not 0, a picture larger than a square of this side is decoded scaled down to fit it,
    // aspect kept: straight at that size where the format can decode scaled (JPEG), else scaled
    // right after decoding.
    uint32_t fitSide = 0;
    // When both are not 0, a picture wider or higher than these is decoded scaled down to them,
    // each direction on its own and never up (a picture drawn smaller than it is needs no more
    // pixels than it shows): straight at that size where the format can decode scaled (JPEG),
    // else scaled right after decoding.
    uint32_t scaledWidth = 0;
    uint32_t scaledHeight = 0;
};
// Pictures of a sheet: a 100-megapixel photo passes. The image reader's allocation limit is set
// to match (4 bytes a pixel).
constexpr DecodeLimits kPictureDecodeLimits{32768, uint64_t(128) << 20, 0};

// An image: decoded from a file or from bytes (the format is recognised from the bytes), or an
// ARGB bitmap. A failed decode gives an image whose status is not Ok and whose size is 0.
class Image {
public:
    Image();
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static std::unique_ptr<Image> FromFile(const WString& path, const DecodeLimits& limits = kPictureDecodeLimits);
    static std::unique_ptr<Image> FromBytes(const void* data, size_t size,
                                            const DecodeLimits& limits = kPictureDecodeLimits);

    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    // The size the decoded picture declared (larger than the image when it was decoded scaled
    // down); the image's size for other images.
    uint32_t GetSourceWidth() const { return sourceWidth_ ? sourceWidth_ : GetWidth(); }
    uint32_t GetSourceHeight() const { return sourceHeight_ ? sourceHeight_ : GetHeight(); }
    Status GetLastStatus() const { return status_; }
    bool IsNull() const;

    // Encodes the image with an encoder from GetImageEncoders(), no parameters.
    Status SaveToBytes(std::string& out, const CLSID& encoder) const;
    Status SaveToFile(const WString& path, const CLSID& encoder) const;

    std::unique_ptr<Image> Clone() const;

    platform_detail::ImageData* Data() const { return data_.get(); }

protected:
    std::shared_ptr<platform_detail::ImageData> data_;
    Status status_ = Ok;
    uint32_t sourceWidth_ = 0;
    uint32_t sourceHeight_ = 0;
};

enum PixelFormat {
    PixelFormat32bppARGB = 0x0026200A,    // colour and alpha as they are: a transparent white stays white
    PixelFormat32bppPARGB = 0x000E200B,   // colour premultiplied by alpha: faster to draw on and with
    // 16 bits a channel, premultiplied: blending on it keeps 8-bit colours exact, also where they
    // are half transparent. Only drawn on and copied out (CopyStraightFrom); Bits() is null.
    PixelFormat64bppPARGB = 0x001C400E,
};

// A 32-bit bitmap. Pixels read and written through GetPixel/SetPixel are always ARGB; Bits()
// gives the stored words, premultiplied in the PARGB format.
class Bitmap : public Image {
public:
    // All 0x00000000; status OutOfMemory when too large.
    Bitmap(int32_t width, int32_t height, PixelFormat format = PixelFormat32bppARGB);
    // A copy of a device bitmap's pixels, opaque (no palette).
    explicit Bitmap(const GdiBitmap& bitmap);
    // A copy of another image's pixels at its size.
    explicit Bitmap(const Image& image);

    PixelFormat GetPixelFormat() const;
    Status GetPixel(int32_t x, int32_t y, ARGB* color) const;
    Status SetPixel(int32_t x, int32_t y, ARGB color);
    // Puts this 32-bit ARGB bitmap over an opaque colour: every pixel becomes opaque, showing
    // what its own alpha lets through of the colour under it.
    Status FlattenOnto(ARGB background);
    // Changes how the pixels are kept (the same colours, to the new format's precision).
    Status ConvertFormat(PixelFormat format);
    // Writes a part of another bitmap, as straight ARGB, into this 32-bit ARGB bitmap with its
    // top-left corner at (x, y), clipped to both. A pixel that is wholly transparent there becomes
    // `transparent`: what a surface cleared to it shows where nothing visible was drawn.
    Status CopyStraightFrom(const Bitmap& from, const Rect& source, int32_t x, int32_t y, ARGB transparent);
    // A bitmap, all zero, whose pixels are memory of their own that only holds what has been
    // written: rows can be added at its bottom without copying the others (GrowRows), and rows
    // can be given back (ReleaseRows). Null when the memory cannot be had.
    // Its rows may have room for a width up to roomWidth (more than width), so that it can
    // widen without copying (SetColumns).
    static std::unique_ptr<Bitmap> MakeGrowable(int32_t width, int32_t height, PixelFormat format,
                                                int32_t roomWidth = 0);
    bool IsGrowable() const;
    // A growable bitmap this wide, within the room its rows have, its pixels where they are:
    // Ok, or OutOfMemory (the bitmap unchanged) or NotImplemented for other bitmaps. Columns it
    // gives up become zero. Nothing may be drawing on it, and no pointer to its pixels is kept
    // across the call.
    Status SetColumns(int32_t width);
    // A growable bitmap at least this high, its rows kept, the new ones zero: Ok, or
    // OutOfMemory (the bitmap unchanged) or NotImplemented for other bitmaps. Nothing may be
    // drawing on it, and no pointer to its pixels is kept across the call.
    Status GrowRows(int32_t height);
    // Rows top to bottom become zero words; in a growable bitmap their memory goes back to the
    // system until they are written again.
    void ReleaseRows(int32_t top, int32_t bottom);
    // The memory of a growable bitmap's columns left to right goes back to the system where it
    // fills whole pages of a row (those pixels read as zero afterwards); the other pixels of
    // those columns are left as they were. Nothing for other bitmaps.
    void GiveBackColumns(int32_t left, int32_t right);

    // Direct access to the pixels (rows top-down, Stride() words apart). No graphics surface
    // may be drawing on the bitmap while they are used.
    uint32_t* Bits();
    const uint32_t* Bits() const;
    int32_t Stride() const;
};

class Brush {
public:
    virtual ~Brush() = default;
    enum Kind { Solid, Texture };
    virtual Kind GetKind() const = 0;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(ARGB color) : color_(color) {}
    Kind GetKind() const override { return Solid; }
    ARGB GetColor() const { return color_; }
    void SetColor(ARGB c) { color_ = c; }

private:
    ARGB color_;
};

// Tiles an image from the origin of the surface.
class TextureBrush : public Brush {
public:
    explicit TextureBrush(const Image* image);
    explicit TextureBrush(const GdiBitmap& bitmap);
    Kind GetKind() const override { return Texture; }
    platform_detail::ImageData* Data() const { return data_.get(); }

private:
    std::shared_ptr<platform_detail::ImageData> data_;
};

class Pen {
public:
    Pen(ARGB color, float width = 1.0f) : color_(color), width_(width) {}
    ARGB GetColor() const { return color_; }
    float GetWidth() const { return width_; }
    void SetColor(ARGB c) { color_ = c; }
    void SetWidth(float w) { width_ = w; }
    void SetDashStyle(DashStyle s) { dash_ = s; }
    DashStyle GetDashStyle() const { return dash_; }
    void SetStartCap(LineCap c) { startCap_ = c; }
    void SetEndCap(LineCap c) { endCap_ = c; }
    LineCap GetStartCap() const { return startCap_; }
    LineCap GetEndCap() const { return endCap_; }

private:
    ARGB color_;
    float width_;
    DashStyle dash_ = DashStyleSolid;
    LineCap startCap_ = LineCapFlat;
    LineCap endCap_ = LineCapFlat;
};

// A font for string drawing, made from a font description (a positive height is the cell height).
class Font {
public:
    explicit Font(const LOGFONTW& lf);
    bool IsAvailable() const { return font_.Data() != nullptr; }
    Status GetLastStatus() const { return Ok; }
    const GdiFont& Gdi() const { return font_; }
    // The em size in pixels.
    float GetSize() const { return font_.EmPixels(); }

private:
    GdiFont font_;
};

class GraphicsPath {
public:
    explicit GraphicsPath(FillMode mode = FillModeAlternate);
    ~GraphicsPath();
    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;

    // Arcs join the previous point of the figure with a straight line.
    Status AddArc(int32_t x, int32_t y, int32_t width, int32_t height, float startAngle, float sweepAngle);
    Status AddArc(const RectF& r, float startAngle, float sweepAngle);
    Status AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    Status AddLine(float x1, float y1, float x2, float y2);
    Status AddLines(const PointF* points, int count);
    Status AddRectangle(const RectF& r);
    Status AddEllipse(const RectF& r);
    Status AddPolygon(const PointF* points, int count);
    Status AddPolygon(const Point* points, int count);
    Status StartFigure();
    Status CloseFigure();
    FillMode GetFillMode() const;
    void SetFillMode(FillMode m);
    int GetPointCount() const;
    RectF GetBounds() const;
    bool IsVisible(float x, float y) const;   // inside by the fill rule

    platform_detail::PathData* Data() const { return data_.get(); }

private:
    std::unique_ptr<platform_detail::PathData> data_;
};

// A 3x2 affine matrix (m11 m12 m21 m22 dx dy), single precision, points as row vectors.
class Matrix {
public:
    Matrix() = default;
    Matrix(float m11, float m12, float m21, float m22, float dx, float dy)
        : m_{m11, m12, m21, m22, dx, dy} {}
    Status Translate(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status Rotate(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(float angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status Multiply(const Matrix& other, MatrixOrder order = MatrixOrderPrepend);
    Status Reset();
    Status Invert();
    // Integer points are rounded to the nearest integer after the transformation.
    Status TransformPoints(Point* points, int count) const;
    Status TransformPoints(PointF* points, int count) const;
    void GetElements(float out[6]) const;

private:
    float m_[6] = {1, 0, 0, 1, 0, 0};
};

// A drawing surface bound to an image (a Bitmap) or to a device context. While a surface draws
// on a DC, the DC is not used for anything else.
class Graphics {
public:
    explicit Graphics(Image* image);
    explicit Graphics(DC* dc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status GetLastStatus() const;
    // Records a status as the last one (what a failing operation does).
    void SetLastStatus(Status s);

    Status Clear(ARGB color);
    Status SetSmoothingMode(SmoothingMode m);
    Status SetInterpolationMode(InterpolationMode m);
    Status SetPixelOffsetMode(PixelOffsetMode m);
    Status SetTextRenderingHint(TextRenderingHint h);
    Status SetCompositingMode(CompositingMode m);
    SmoothingMode GetSmoothingMode() const;

    Status SetTransform(const Matrix* m);
    Status ResetTransform();
    Status TranslateTransform(float dx, float dy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(float angle, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = MatrixOrderPrepend);
    Status SetClip(const RectF& r);
    Status ResetClip();
    // The part of the surface that drawing can still reach (inside the clip), in the surface's
    // world coordinates; InvalidParameter when there is no surface.
    Status GetVisibleClipBounds(RectF* bounds) const;

    Status DrawImage(const Image* image, float x, float y);
    Status DrawImage(const Image* image, const RectF& dest);
    Status DrawImage(const Image* image, const Rect& dest);
    Status DrawImage(const Image* image, const RectF& dest, float srcX, float srcY, float srcWidth,
                     float srcHeight, Unit unit);
    Status DrawImage(const Image* image, const Rect& dest, int32_t srcX, int32_t srcY,
                     int32_t srcWidth, int32_t srcHeight, Unit unit);
    // Onto the parallelogram of three points: top-left, top-right, bottom-left.
    Status DrawImage(const Image* image, const PointF* points, int count);
    Status DrawImage(const Image* image, const Point* points, int count);
    // A device bitmap drawn from a source rectangle (a GDI bitmap wrapped without a copy).
    Status DrawBitmap(const GdiBitmap& bitmap, const RectF& dest, float srcX, float srcY,
                      float srcWidth, float srcHeight);
    // Draws what DrawBitmap(frame, dest, src…) draws, for a frame of frameWidth × frameHeight
    // that is not held: it is made a band at a time. `drawnIn(part)` gives the bounds, within a
    // rectangle of the frame, of every pixel that is not the frame's plain colour `plain` (empty
    // when there is none); `compose(band, part)` draws what the frame holds in its rectangle
    // `part` onto `band`, whose pixel (0, 0) stands at the part's top-left and which holds the
    // plain colour over the part (the band may be larger than the part).
    // NotImplemented, with nothing drawn, where the drawing cannot be split so that every pixel
    // comes out as in the whole drawing. A band holds about bandBytes of the frame (0: 1 MB).
    Status DrawBitmapInBands(const RectF& dest, float srcX, float srcY, float srcWidth, float srcHeight,
                             int32_t frameWidth, int32_t frameHeight, COLORREF plain,
                             const std::function<RECT(const RECT& part)>& drawnIn,
                             const std::function<void(MemoryDC& band, const RECT& part)>& compose,
                             size_t bandBytes = 0);

    Status FillRectangle(const Brush* brush, const RectF& r);
    Status FillRectangle(const Brush* brush, int32_t x, int32_t y, int32_t w, int32_t h);
    Status DrawRectangle(const Pen* pen, const RectF& r);
    Status DrawRectangle(const Pen* pen, int32_t x, int32_t y, int32_t w, int32_t h);
    Status FillEllipse(const Brush* brush, const RectF& r);
    Status DrawEllipse(const Pen* pen, const RectF& r);
    Status DrawLine(const Pen* pen, float x1, float y1, float x2, float y2);
    Status DrawLines(const Pen* pen, const PointF* points, int count);
    Status DrawLines(const Pen* pen, const Point* points, int count);
    Status DrawPolygon(const Pen* pen, const PointF* points, int count);
    Status DrawPolygon(const Pen* pen, const Point* points, int count);
    Status FillPolygon(const Brush* brush, const PointF* points, int count, FillMode mode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, int count, FillMode mode = FillModeAlternate);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status FillPath(const Brush* brush, const GraphicsPath* path);

    // Draws a text from a point, as a layout box of no size and no string format: the text
    // starts one sixth of an em to the right of the point, its cell top at the point.
    Status DrawString(const char16_t* text, int length, const Font* font, const PointF& origin,
                      const Brush* brush);

    platform_detail::GraphicsData* Data() const { return data_.get(); }

private:
    std::unique_ptr<platform_detail::GraphicsData> data_;
};

}   // namespace gdip
