// Glyph versions in memory: one stored version of a character's hand-made glyph, decoded once
// into an image that is drawn into character cells, stretched or with its aspect kept, in any
// colour. The glyph cache builds them from database records, owns them and deletes them through
// the base class.
//
//   CMemWordBitmap  type 0        one-bit pixels, stretched, recoloured
//   CBmpNotNorm     type 25       one-bit pixels, aspect kept and centred, recoloured
//   CMemWordPic     types 1 to 4  a decoded picture, stretched, in its own colours
//   CPicOrigin      types 5 to 9  a decoded picture, aspect kept and centred
//
// Drawing uses high-quality bilinear filtering with the half-pixel offset. User-interface thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Graphics.h"

class CMemWordBase {
public:
    // Flags: bit 0 = this version is the one in use for its character.
    static constexpr uint16_t kInUse = 0x0001;

    CMemWordBase() = default;
    virtual ~CMemWordBase();
    CMemWordBase(const CMemWordBase&) = delete;
    CMemWordBase& operator=(const CMemWordBase&) = delete;

    int32_t WordId = -1;    // the row id in the glyph database, the glyph id cells keep
    uint32_t Code = 0;      // the UTF-16 code of the character
    uint16_t Flags = 0;
    int32_t UseCount = 0;   // +1 per draw; halved by the cache's ageing

    bool InUse() const { return (Flags & kInUse) != 0; }

    // Deletes the image and forgets it (before the version goes).
    virtual void ReleaseImage();
    // Draws into (left, top)-(right, bottom) in `colour` (one-bit versions; pictures keep their
    // own colours). 0, or -1 when the version has no image at all. A colour with alpha 0 draws
    // nothing and leaves the image as it is.
    virtual int Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     gdip::Graphics& graphics) = 0;

    const gdip::Image* GetImage() const { return image_.get(); }
    // The bytes of pixels the version holds (its image and what it keeps of its last drawing).
    size_t PixelBytes() const;
    // Set by the glyph cache when it adds or draws the version: the oldest goes first when the
    // cache holds too many bytes.
    uint64_t LastUse = 0;

protected:
    void SetIdentity(uint32_t code, int32_t wordId, bool inUse);
    // Draws the whole image (srcWidth x srcHeight) at `placed`, given relative to the cell
    // (left, top, width, height), with the glyph drawing modes.
    void DrawImageInto(gdip::Graphics& graphics, int32_t left, int32_t top, int32_t width, int32_t height,
                       const gdip::RectF& placed, float srcWidth, float srcHeight);
    // The image changed: what was drawn from it before no longer holds.
    void ForgetRendition();

    std::unique_ptr<gdip::Image> image_;

private:
    // Makes the rendition for a cell of this size; false when it cannot be had.
    bool Render(int32_t width, int32_t height, const gdip::RectF& placed, float srcWidth, float srcHeight);

    // The image as last drawn into a cell of this size, scaled and placed already and cut to
    // the part that is not fully transparent, so that text drawn again in one size costs one
    // plain copy of its ink per cell and not a filtered reduction of the whole image; its colours
    // are premultiplied, as those of the bitmaps it is drawn on. Kept only
    // for cells no larger than the image; empty (with renditionReady_) when nothing shows.
    std::unique_ptr<gdip::Bitmap> rendition_;
    bool renditionReady_ = false;
    int32_t renditionWidth_ = 0;    // the cell size it was made for
    int32_t renditionHeight_ = 0;
    int32_t renditionX_ = 0;        // where its top-left pixel lies in the cell
    int32_t renditionY_ = 0;
};

// The part both one-bit classes share: an ARGB bitmap whose ink holds the colour last drawn in.
class CMemWordBits : public CMemWordBase {
public:
    ARGB Colour() const { return colour_; }
    // How often the ink was given a new colour (each costs a pass over every pixel).
    int32_t RecolourCount() const { return recolours_; }

protected:
    // Builds the bitmap from the bits (MonoBitsFit must hold); -1 when it cannot be had.
    int BuildBitmap(const uint8_t* bits, size_t length, int32_t width, int32_t height, ARGB colour);
    // Gives the ink the colour when it holds another one.
    void Recolour(ARGB colour);

    ARGB colour_ = 0xFF000000;

private:
    int32_t recolours_ = 0;
};

class CMemWordBitmap : public CMemWordBits {
public:
    // A width x height bitmap of the bits in `colour`. -1 when the bits do not hold the pixels or
    // the bitmap cannot be had.
    int Init(uint32_t code, int32_t wordId, bool inUse, const uint8_t* bits, size_t length, int32_t width,
             int32_t height, ARGB colour);
    int Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
             gdip::Graphics& graphics) override;
};

class CBmpNotNorm : public CMemWordBits {
public:
    int Init(uint32_t code, int32_t wordId, bool inUse, const uint8_t* bits, size_t length, int32_t width,
             int32_t height, ARGB colour);
    int Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
             gdip::Graphics& graphics) override;

    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
    float Ratio() const { return ratio_; }

private:
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    float ratio_ = 0;   // height / width
};

// Glyph pictures come from other people's files: one claiming more than 4096 pixels a side is
// refused before it is decoded, and a larger one than a cell can use is decoded scaled down to
// 512 pixels a side, so that a version never holds more than 1 MB of pixels.
constexpr gdip::DecodeLimits kGlyphPictureDecodeLimits{4096, uint64_t(4096) * 4096, 512};

class CMemWordPic : public CMemWordBase {
public:
    // Decodes the picture bytes (the format is recognised from them). -1 when they do not decode
    // within kGlyphPictureDecodeLimits or memory runs out: such a picture is no glyph, and the
    // character is drawn with the font.
    int Init(uint32_t code, int32_t wordId, const uint8_t* bytes, size_t length, bool inUse);
    int Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
             gdip::Graphics& graphics) override;
};

class CPicOrigin : public CMemWordBase {
public:
    int Init(uint32_t code, int32_t wordId, const uint8_t* bytes, size_t length, bool inUse);
    int Draw(ARGB colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
             gdip::Graphics& graphics) override;

    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
    float Ratio() const { return ratio_; }

private:
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    float ratio_ = 0;   // height / width
};

// Where an image of aspect `ratio` (height / width) lands in the cell (left, top)-(right, bottom)
// when its aspect is kept: as high as the cell and centred across it when the cell is relatively
// wider, else as wide and centred down it.
gdip::RectF FittedGlyphRect(float ratio, int32_t left, int32_t top, int32_t right, int32_t bottom);
