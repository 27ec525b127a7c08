/*
 * Converts one-bit glyph payloads between packed bits, editor pixels and ARGB bitmaps, encodes
 * images as JPEG and turns stored records into previews. DecodeGlyphImage finds the payload in a
 * record and picks the decoder by type; one-bit payloads go through DecodeMonoPreview, which
 * compares the sizes with the payload length before DrawMonoBits reads a bit. The bit loops take
 * no length, so that check has to come first.
 */
#include "glyphs/GlyphPayload.h"

#include <algorithm>
#include <new>

#include "common/Utilities.h"
#include "glyphs/MemWordBase.h"

size_t MonoBitsLength(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return 0;
    // Adding 7 rounds up to whole bytes: 5 x 3 pixels are 15 bits, and (15 + 7) / 8 gives 2.
    return (size_t(width) * size_t(height) + 7) / 8;
}

// The side limit caps a glyph at 4096 x 4096 bits, 2 MiB, so a header with absurd sizes is refused
// before a bitmap is made for it.
bool MonoBitsFit(int32_t width, int32_t height, size_t length)
{
    if (width <= 0 || height <= 0 || width > kMaxMonoGlyphSide || height > kMaxMonoGlyphSide) return false;
    return MonoBitsLength(width, height) <= length;
}

void PackMonoBits(int32_t width, int32_t height, const uint8_t* pixels, uint8_t* bits)
{
    const size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    // The loop sets bits and clears none, hence the zeroed buffer. Pixel 10, if black, sets 0x80
    // >> 2 = 0x20 in byte 1.
    for (size_t i = 0; i < count; ++i)
        if (pixels[3 * i] == 0) bits[i / 8] |= uint8_t(0x80u >> (i % 8));
}

void UnpackMonoBits(int32_t width, const uint8_t* bits, int32_t height, uint8_t* pixels)
{
    const size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t v = (bits[i / 8] & (0x80u >> (i % 8))) ? 0 : 255;
        pixels[3 * i] = pixels[3 * i + 1] = pixels[3 * i + 2] = v;
    }
}

int DrawMonoBits(int32_t height, const uint8_t* bits, int32_t width, ARGB colour, gdip::Bitmap& bitmap)
{
    if (width <= 0 || height <= 0 || bitmap.IsNull() || int32_t(bitmap.GetWidth()) != width ||
        int32_t(bitmap.GetHeight()) != height)
        return -1;
    constexpr ARGB kBackground = 0x00FFFFFF;
    uint32_t* base = bitmap.Bits();
    const size_t stride = size_t(bitmap.Stride());
    // The bit index runs on from row to row because rows are not padded to bytes: at width 10,
    // stored row 1 starts in byte 1 at mask 0x20.
    size_t i = 0;
    for (int32_t r = 0; r < height; ++r) {
        uint32_t* row = base + size_t(height - 1 - r) * stride;
        for (int32_t x = 0; x < width; ++x, ++i) row[x] = (bits[i / 8] & (0x80u >> (i % 8))) ? colour : kBackground;
    }
    return 0;
}

int ImageToJpegBytes(const gdip::Image* image, std::vector<uint8_t>& bytes)
{
    if (!image) return -1;
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (ImageToBytes(image, &data, &length, 0) != 0) return -1;
    std::unique_ptr<uint8_t[]> owned(data);
    try {
        bytes.assign(owned.get(), owned.get() + length);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

namespace {

// A one-bit record as black ink on opaque white, upright. Null when the payload does not hold
// the header's pixels.
std::unique_ptr<gdip::Image> DecodeMonoPreview(const GlyphRecordHeader& header, const uint8_t* bits, size_t length)
{
    if (!MonoBitsFit(header.width, header.height, length)) return nullptr;
    auto bitmap = std::make_unique<gdip::Bitmap>(header.width, header.height);
    if (bitmap->IsNull()) return nullptr;
    if (DrawMonoBits(header.height, bits, header.width, 0xFF000000u, *bitmap) != 0) return nullptr;
    // The background becomes opaque white, as a device bitmap shows it.
    uint32_t* base = bitmap->Bits();
    const size_t stride = size_t(bitmap->Stride());
    for (int32_t y = 0; y < header.height; ++y) {
        uint32_t* row = base + size_t(y) * stride;
        // Setting the alpha turns 0x00FFFFFF into 0xFFFFFFFF and leaves the ink, already
        // 0xFF000000, as it is.
        for (int32_t x = 0; x < header.width; ++x) row[x] |= 0xFF000000u;
    }
    return bitmap;
}

}   // namespace

int DecodeGlyphImage(std::unique_ptr<GlyphRecord> record, std::unique_ptr<gdip::Image>& image)
{
    if (!record) return -1;
    image.reset();
    try {
        const uint8_t* payload = nullptr;
        size_t length = 0;
        // The payload pointer leads into *record, so the record has to live until decoding is
        // done; it is freed on return.
        if (record->size() < size_t(kGlyphHeaderSize) || !GlyphRecordPayload(*record, payload, length)) return 0;
        const GlyphRecordHeader header = ReadGlyphHeader(record->data());
        if (IsBitsGlyphType(header.type)) {
            image = DecodeMonoPreview(header, payload, length);
        } else if (IsPictureGlyphType(header.type)) {
            // A picture that does not decode still gives an image object, one without a picture.
            image = gdip::Image::FromBytes(payload, length, kGlyphPictureDecodeLimits);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as having no preview, so the result is still 0.
        image.reset();
    }
    return 0;
}
