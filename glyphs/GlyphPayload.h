// What a stored glyph record carries after its header, by the record's type: one-bit pixels drawn
// by the pixel editor, or the bytes of an encoded picture. The helpers here turn the editor's
// drawing into bits and back, fill ARGB bitmaps from bits, encode pictures as JPEG for storing and
// decode any record into a preview image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "glyphs/GlyphRecord.h"
#include "platform/Graphics.h"

// ---- GlyphType: the type word of a record header ----------------------------------------------
//   0       one-bit pixels, drawn stretched to the cell and recoloured
//   25      one-bit pixels, drawn with the aspect kept and centred, recoloured
//   1 to 4  an encoded picture, drawn stretched in its own colours (the editor writes 4, JPEG)
//   5 to 9  an encoded picture, drawn with the aspect kept and centred
//   other   no glyph
constexpr int32_t kGlyphTypeBits = 0;
constexpr int32_t kGlyphTypeFittedBits = 25;
constexpr int32_t kGlyphTypeFirstPicture = 1;
constexpr int32_t kGlyphTypeLastPicture = 4;
constexpr int32_t kGlyphTypeJpeg = 4;
constexpr int32_t kGlyphTypeFirstFittedPicture = 5;
constexpr int32_t kGlyphTypeLastFittedPicture = 9;

inline bool IsPictureGlyphType(int32_t type)
{
    return type >= kGlyphTypeFirstPicture && type <= kGlyphTypeLastFittedPicture;
}
inline bool IsBitsGlyphType(int32_t type) { return type == kGlyphTypeBits || type == kGlyphTypeFittedBits; }
inline bool GlyphTypeHasGlyph(int32_t type) { return IsBitsGlyphType(type) || IsPictureGlyphType(type); }

// One-bit payload: width x height bits, most significant bit of each byte first, rows following
// each other with no gap, the bottom row first (the row order of a bottom-up bitmap); 1 = ink.
//
// The widest or highest one-bit glyph accepted from a record (the editor makes 64 to 256).
constexpr int32_t kMaxMonoGlyphSide = 4096;
// Bytes that width x height bits take (rounded up).
size_t MonoBitsLength(int32_t width, int32_t height);
// True when the sizes are 1 to kMaxMonoGlyphSide and `length` bytes hold all the bits.
bool MonoBitsFit(int32_t width, int32_t height, size_t length);

// Packs the editor's drawing (bottom-up rows of 3-byte pixels, blue first, no gap bytes) into
// bits: pixel i sets bit 7 - i mod 8 of byte i / 8 when its blue byte is 0, so only black becomes
// ink. `bits` holds MonoBitsLength(width, height) bytes that the caller has zeroed.
void PackMonoBits(int32_t width, int32_t height, const uint8_t* pixels, uint8_t* bits);
// The reverse: 3 bytes per pixel, width x height pixels, 0,0,0 for ink and 255,255,255 for
// background, in payload order.
void UnpackMonoBits(int32_t width, const uint8_t* bits, int32_t height, uint8_t* pixels);
// Sets every pixel of a width x height ARGB bitmap: bit i is column i mod width of stored row
// i / width, stored row r is bitmap row height - 1 - r (so the glyph stands upright); ink takes
// `colour`, background 0x00FFFFFF (transparent white). -1 (nothing drawn) when the bitmap is not
// width x height.
int DrawMonoBits(int32_t height, const uint8_t* bits, int32_t width, ARGB colour, gdip::Bitmap& bitmap);

// Encodes an image as JPEG at the encoder's default settings. 0 with the bytes, or -1 (bytes
// untouched) when there is no JPEG encoder or encoding failed.
int ImageToJpegBytes(const gdip::Image* image, std::vector<uint8_t>& bytes);

// A preview of a stored record for the word management list. Takes the record and frees it;
// whatever `image` held is deleted first. One-bit records give black ink on opaque white,
// upright, whatever colour the glyph is drawn in later; pictures decode from their bytes within
// the glyph picture limits (bytes that do not decode, or claim too large a picture, give an image
// that holds no picture); any other type, or a record that
// fails its checks, gives no image (image null). 0 in all these cases; -1 only when there is no
// record, and `image` is then left as it was.
int DecodeGlyphImage(std::unique_ptr<GlyphRecord> record, std::unique_ptr<gdip::Image>& image);
