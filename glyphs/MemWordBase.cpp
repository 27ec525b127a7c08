#include "glyphs/MemWordBase.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "glyphs/GlyphPayload.h"

namespace {

bool Transparent(ARGB colour) { return (colour >> 24) == 0; }

}   // namespace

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

void CMemWordBase::ReleaseImage() { image_.reset(); }

void CMemWordBase::SetIdentity(uint32_t code, int32_t wordId, bool inUse)
{
    WordId = wordId;
    Code = code;
    if (inUse) Flags |= kInUse;
}

void CMemWordBase::DrawImageInto(gdip::Graphics& graphics, const gdip::RectF& dest, float srcWidth, float srcHeight)
{
    graphics.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
    graphics.SetPixelOffsetMode(gdip::PixelOffsetModeHighQuality);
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
    image_ = std::move(bitmap);
    colour_ = colour;
    return 0;
}

void CMemWordBits::Recolour(ARGB colour)
{
    if (colour == colour_) return;
    colour_ = colour;
    ++recolours_;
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
    if (Transparent(colour)) return 0;
    Recolour(colour);
    DrawImageInto(graphics, gdip::RectF(float(left), float(top), float(right - left), float(bottom - top)),
                  float(image_->GetWidth()), float(image_->GetHeight()));
    ++UseCount;
    return 0;
}

int CBmpNotNorm::Init(uint32_t code, int32_t wordId, bool inUse, const uint8_t* bits, size_t length,
                      int32_t width, int32_t height, ARGB colour)
{
    SetIdentity(code, wordId, inUse);
    if (BuildBitmap(bits, length, width, height, colour) != 0) return -1;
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
    DrawImageInto(graphics, FittedGlyphRect(ratio_, left, top, right, bottom), float(width_), float(height_));
    ++UseCount;
    return 0;
}

// ---- Picture versions ---------------------------------------------------------------------------------

int CMemWordPic::Init(uint32_t code, int32_t wordId, const uint8_t* bytes, size_t length, bool inUse)
{
    SetIdentity(code, wordId, inUse);
    try {
        image_ = gdip::Image::FromBytes(bytes, length);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return image_ ? 0 : -1;
}

int CMemWordPic::Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      gdip::Graphics& graphics)
{
    if (!image_) return -1;
    if (Transparent(colour)) return 0;
    if (!image_->IsNull())
        DrawImageInto(graphics, gdip::RectF(float(left), float(top), float(right - left), float(bottom - top)),
                      float(image_->GetWidth()), float(image_->GetHeight()));
    ++UseCount;
    return 0;
}

int CPicOrigin::Init(uint32_t code, int32_t wordId, const uint8_t* bytes, size_t length, bool inUse)
{
    SetIdentity(code, wordId, inUse);
    try {
        image_ = gdip::Image::FromBytes(bytes, length);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (!image_) return -1;
    width_ = uint16_t(std::min<uint32_t>(image_->GetWidth(), 0xFFFF));
    height_ = uint16_t(std::min<uint32_t>(image_->GetHeight(), 0xFFFF));
    // A picture that did not decode has no size and so no aspect: it draws nothing.
    ratio_ = width_ ? float(height_) / float(width_) : 0.0f;
    return 0;
}

int CPicOrigin::Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     gdip::Graphics& graphics)
{
    if (!image_) return -1;
    if (Transparent(colour)) return 0;
    if (width_ && height_ && !image_->IsNull())
        DrawImageInto(graphics, FittedGlyphRect(ratio_, left, top, right, bottom), float(width_), float(height_));
    ++UseCount;
    return 0;
}
