/*
 * Keeps decoded glyph images in memory and draws them into text cells. Init stores the identity
 * and builds image_, from bits or from an encoded picture; Draw then recolours one-bit glyphs,
 * works out where the glyph sits in its cell and hands over to DrawImageInto. That method prefers
 * a rendition, a copy already scaled to the cell and cropped to its visible part, and otherwise
 * scales the full image. The rendition depends on both image and colour, so ReleaseImage and
 * Recolour drop it.
 */
#include "glyphs/MemWordBase.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "glyphs/GlyphPayload.h"

namespace {

// Only alpha 0 counts; a colour with alpha 1 is still drawn.
bool Transparent(ARGB colour) { return (colour >> 24) == 0; }

}   // namespace

// The ratio is height / width of the glyph and must be above zero. At ratio 1, a 100 x 50 cell has
// q = 0.5, so the glyph takes the full height, is 50 wide and starts 25 from the left; a 50 x 100
// cell has q = 2, so it takes the full width and starts 25 from the top. The min calls only absorb
// float rounding that could push the glyph past the cell.
gdip::RectF FittedGlyphRect(float ratio, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const float w = float(right - left), h = float(bottom - top);
    const float q = h / w;
    if (q <= ratio) {
        const float drawnWidth = std::min(w, h / ratio);
        return gdip::RectF(float(left) + (w - drawnWidth) * 0.5f, float(top), drawnWidth, h);
    }
    const float drawnHeight = std::min(h, w * ratio);
    return gdip::RectF(float(left), float(top) + (h - drawnHeight) * 0.5f, w, drawnHeight);
}

// ---- CMemWordBase ---------------------------------------------------------------------------------

CMemWordBase::~CMemWordBase() = default;

// Without image_ the Draw methods return -1 until an Init succeeds again.
void CMemWordBase::ReleaseImage()
{
    ForgetRendition();
    image_.reset();
}

// Counts 4 bytes per pixel for the image and the rendition: 64 x 64 with a 32 x 32 rendition gives
// 16384 + 4096 = 20480. An absent bitmap counts as 0.
size_t CMemWordBase::PixelBytes() const
{
    auto bytes = [](const gdip::Image* image) {
        return image ? size_t(image->GetWidth()) * size_t(image->GetHeight()) * 4 : size_t(0);
    };
    return bytes(image_.get()) + bytes(rendition_.get());
}

// Each Init calls this before decoding, so an entry whose image fails still carries its code and
// id. Passing inUse as false leaves the flag as it was.
void CMemWordBase::SetIdentity(uint32_t code, int32_t wordId, bool inUse)
{
    WordId = wordId;
    Code = code;
    if (inUse) Flags |= kInUse;
}

void CMemWordBase::ForgetRendition()
{
    rendition_.reset();
    // Kept apart from the pointer: ready with a null rendition_ means that the cell was rendered
    // and nothing in it shows.
    renditionReady_ = false;
    renditionWidth_ = renditionHeight_ = renditionX_ = renditionY_ = 0;
}

// Scales the image into a cell-sized bitmap and keeps the visible part; `placed` is relative to
// the cell's corner. On false no rendition is left, and the caller draws the full image instead.
bool CMemWordBase::Render(int32_t width, int32_t height, const gdip::RectF& placed, float srcWidth, float srcHeight)
{
    ForgetRendition();
    try {
        gdip::Bitmap cell(width, height);   // transparent
        if (cell.IsNull()) return false;
        {
            gdip::Graphics painter(&cell);
            painter.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
            painter.SetPixelOffsetMode(gdip::PixelOffsetModeHighQuality);
            painter.DrawImage(image_.get(), placed, 0, 0, srcWidth, srcHeight, gdip::UnitPixel);
        }
        // The bounds of what shows.
        const uint32_t* bits = cell.Bits();
        const size_t stride = size_t(cell.Stride());
        // Starts as an empty box, so x1 stays -1 when no pixel has alpha. Ink in columns 10 to 20
        // and rows 5 to 8 gives an 11 x 4 bitmap kept with the position 10, 5.
        int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* row = bits + size_t(y) * stride;
            for (int32_t x = 0; x < width; ++x) {
                if (!(row[x] >> 24)) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = y;
            }
        }
        if (x1 >= 0) {
            // Kept premultiplied, as the text bitmaps it is drawn on are, so that drawing it is
            // a plain blend with no conversion of its pixels at every draw. The colours are
            // premultiplied once here exactly as a draw of the straight ones would do it.
            auto ink = std::make_unique<gdip::Bitmap>(x1 - x0 + 1, y1 - y0 + 1, gdip::PixelFormat32bppPARGB);
            if (ink->IsNull()) return false;
            for (int32_t y = y0; y <= y1; ++y) {
                const uint32_t* row = bits + size_t(y) * stride;
                for (int32_t x = x0; x <= x1; ++x) ink->SetPixel(x - x0, y - y0, row[x]);
            }
            rendition_ = std::move(ink);
            renditionX_ = x0;
            renditionY_ = y0;
        }
        // Set for an empty result too, so that a blank glyph is not rendered again at every draw.
        renditionReady_ = true;
        renditionWidth_ = width;
        renditionHeight_ = height;
        return true;
    } catch (const std::bad_alloc&) {
        ForgetRendition();
        return false;
    }
}

// Needs a non-null image_, which the Draw methods check first. An empty cell draws nothing.
void CMemWordBase::DrawImageInto(gdip::Graphics& graphics, int32_t left, int32_t top, int32_t width, int32_t height,
                                 const gdip::RectF& placed, float srcWidth, float srcHeight)
{
    if (width <= 0 || height <= 0) return;
    graphics.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
    graphics.SetPixelOffsetMode(gdip::PixelOffsetModeHighQuality);
    // Widened to 64 bits before multiplying, since the product of two 32-bit sides can overflow.
    const uint64_t cellPixels = uint64_t(width) * uint64_t(height);
    const uint64_t imagePixels = uint64_t(image_->GetWidth()) * uint64_t(image_->GetHeight());
    // Comparing the cell size is enough because each class derives `placed` from that size and its
    // own ratio, and a colour change drops the rendition beforehand.
    const bool reuse = renditionReady_ && renditionWidth_ == width && renditionHeight_ == height;
    // A rendition is made only when the cell has no more pixels than the image, so it never takes
    // more pixels than the image itself. A 64 x 64 image (4096) is rendered for a 32 x 32 cell
    // (1024) but drawn directly into a 100 x 100 one (10000).
    if (reuse || (cellPixels <= imagePixels && Render(width, height, placed, srcWidth, srcHeight))) {
        if (!rendition_) return;   // nothing shows
        const float w = float(rendition_->GetWidth()), h = float(rendition_->GetHeight());
        // Source and destination have the same size, so nothing is scaled here. With the cell at
        // left 200 and renditionX_ 10, drawing starts at 210.
        graphics.DrawImage(rendition_.get(), gdip::RectF(float(left + renditionX_), float(top + renditionY_), w, h), 0,
                           0, w, h, gdip::UnitPixel);
        return;
    }
    const gdip::RectF dest(float(left) + placed.X, float(top) + placed.Y, placed.Width, placed.Height);
    graphics.DrawImage(image_.get(), dest, 0, 0, srcWidth, srcHeight, gdip::UnitPixel);
}

// ---- One-bit versions -------------------------------------------------------------------------------

int CMemWordBits::BuildBitmap(const uint8_t* bits, size_t length, int32_t width, int32_t height, ARGB colour)
{
    if (!bits || !MonoBitsFit(width, height, length)) return -1;
    // Ink drawn in a transparent colour could never be told from the background again.
    if (Transparent(colour)) colour = 0xFF000000u;
    std::unique_ptr<gdip::Bitmap> bitmap;
    try {
        bitmap = std::make_unique<gdip::Bitmap>(width, height);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (bitmap->IsNull() || DrawMonoBits(height, bits, width, colour, *bitmap) != 0) return -1;
    // Image and colour are replaced together, and only once everything has worked; Recolour relies
    // on colour_ matching the pixels.
    image_ = std::move(bitmap);
    colour_ = colour;
    return 0;
}

// Rewrites the ink in place, telling it from the background by its non-zero alpha. The caller must
// have ruled out a null image and a transparent colour, as one pass with alpha 0 would erase that
// distinction for good. An unchanged colour returns early and so keeps the rendition.
void CMemWordBits::Recolour(ARGB colour)
{
    if (colour == colour_) return;
    colour_ = colour;
    ++recolours_;
    ForgetRendition();
    // The cast holds because BuildBitmap stores a gdip::Bitmap in image_.
    auto* bitmap = static_cast<gdip::Bitmap*>(image_.get());
    uint32_t* base = bitmap->Bits();
    if (!base) return;
    const size_t stride = size_t(bitmap->Stride());
    const int32_t w = int32_t(bitmap->GetWidth()), h = int32_t(bitmap->GetHeight());
    for (int32_t y = 0; y < h; ++y) {
        uint32_t* row = base + size_t(y) * stride;
        for (int32_t x = 0; x < w; ++x)
            if (row[x] >> 24) row[x] = colour;
    }
}

int CMemWordBitmap::Init(uint32_t code, int32_t wordId, bool inUse, const uint8_t* bits, size_t length,
                         int32_t width, int32_t height, ARGB colour)
{
    SetIdentity(code, wordId, inUse);
    return BuildBitmap(bits, length, width, height, colour);
}

int CMemWordBitmap::Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         gdip::Graphics& graphics)
{
    if (!image_) return -1;
    // A transparent colour is a success with nothing to draw; it has to leave before Recolour and
    // does not count as a use.
    if (Transparent(colour)) return 0;
    Recolour(colour);
    DrawImageInto(graphics, left, top, right - left, bottom - top,
                  gdip::RectF(0, 0, float(right - left), float(bottom - top)), float(image_->GetWidth()),
                  float(image_->GetHeight()));
    ++UseCount;
    return 0;
}

int CBmpNotNorm::Init(uint32_t code, int32_t wordId, bool inUse, const uint8_t* bits, size_t length,
                      int32_t width, int32_t height, ARGB colour)
{
    SetIdentity(code, wordId, inUse);
    if (BuildBitmap(bits, length, width, height, colour) != 0) return -1;
    // BuildBitmap has limited both sides to 1 to 4096, so they fit in 16 bits and the ratio never
    // divides by zero.
    width_ = uint16_t(width);
    height_ = uint16_t(height);
    ratio_ = float(height) / float(width);
    return 0;
}

int CBmpNotNorm::Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      gdip::Graphics& graphics)
{
    if (!image_) return -1;
    if (Transparent(colour)) return 0;
    Recolour(colour);
    // The rectangle is computed from 0, 0 because DrawImageInto adds left and top itself.
    DrawImageInto(graphics, left, top, right - left, bottom - top, FittedGlyphRect(ratio_, 0, 0, right - left, bottom - top),
                  float(width_), float(height_));
    ++UseCount;
    return 0;
}

// ---- Picture versions ---------------------------------------------------------------------------------

int CMemWordPic::Init(uint32_t code, int32_t wordId, const uint8_t* bytes, size_t length, bool inUse)
{
    SetIdentity(code, wordId, inUse);
    try {
        image_ = gdip::Image::FromBytes(bytes, length, kGlyphPictureDecodeLimits);
    } catch (const std::bad_alloc&) {
        image_.reset();
    }
    // An image object without a picture is treated like a failed decode and dropped, so image_ is
    // either usable or null.
    if (image_ && !image_->IsNull()) return 0;
    image_.reset();
    return -1;
}

int CMemWordPic::Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      gdip::Graphics& graphics)
{
    if (!image_) return -1;
    // Only the alpha of the colour matters here; the picture keeps its own colours.
    if (Transparent(colour)) return 0;
    if (!image_->IsNull())
        DrawImageInto(graphics, left, top, right - left, bottom - top,
                      gdip::RectF(0, 0, float(right - left), float(bottom - top)), float(image_->GetWidth()),
                      float(image_->GetHeight()));
    ++UseCount;
    return 0;
}

int CPicOrigin::Init(uint32_t code, int32_t wordId, const uint8_t* bytes, size_t length, bool inUse)
{
    SetIdentity(code, wordId, inUse);
    try {
        image_ = gdip::Image::FromBytes(bytes, length, kGlyphPictureDecodeLimits);
    } catch (const std::bad_alloc&) {
        image_.reset();
    }
    if (!image_ || image_->IsNull()) {
        image_.reset();
        return -1;
    }
    // Clamped before narrowing, as a side of 65536 would otherwise wrap to 0 and Draw would skip
    // the picture.
    width_ = uint16_t(std::min<uint32_t>(image_->GetWidth(), 0xFFFF));
    height_ = uint16_t(std::min<uint32_t>(image_->GetHeight(), 0xFFFF));
    // The aspect of the picture as made, not of its scaled-down decoding.
    ratio_ = float(image_->GetSourceHeight()) / float(image_->GetSourceWidth());
    return 0;
}

int CPicOrigin::Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     gdip::Graphics& graphics)
{
    if (!image_) return -1;
    if (Transparent(colour)) return 0;
    if (width_ && height_ && !image_->IsNull())
        DrawImageInto(graphics, left, top, right - left, bottom - top, FittedGlyphRect(ratio_, 0, 0, right - left, bottom - top),
                  float(width_), float(height_));
    // Counted even when the condition above skipped the drawing.
    ++UseCount;
    return 0;
}
