// Glyph payloads: the editor's pixels packed into bits and back, bits drawn into ARGB bitmaps,
// JPEG bytes, and the previews of stored records.
#include <gtest/gtest.h>

#include "glyphs/GlyphPayload.h"
#include "tests/glyphs/GlyphTestSupport.h"

namespace glyph_test {
namespace {

TEST(GlyphPayloadTest, PackingTakesBlackPixelsMostSignificantBitFirst)
{
    // 8 x 2 pixels in buffer order (blue first): only a blue byte of 0 is ink.
    const uint8_t blues[16] = {0, 255, 0, 0, 1, 255, 255, 0, /* second row */ 255, 255, 255, 255, 255, 255, 255, 0};
    Bytes pixels;
    for (uint8_t b : blues) pixels.insert(pixels.end(), {b, 0, 0});
    Bytes bits(2, 0);
    PackMonoBits(8, 2, pixels.data(), bits.data());
    EXPECT_EQ(bits, (Bytes{0xB1, 0x01}));

    Bytes back(48);
    UnpackMonoBits(8, bits.data(), 2, back.data());
    for (size_t i = 0; i < 16; ++i) {
        const uint8_t v = blues[i] == 0 ? 0 : 255;
        EXPECT_EQ(back[3 * i], v) << i;
        EXPECT_EQ(back[3 * i + 1], v) << i;
        EXPECT_EQ(back[3 * i + 2], v) << i;
    }
}

TEST(GlyphPayloadTest, BitsStandUprightWithTransparentWhiteBackground)
{
    // 8 x 3: stored row 0 (the bottom) all ink, stored row 2 (the top) only its first pixel.
    const Bytes bits{0xFF, 0x00, 0x80};
    gdip::Bitmap bitmap(8, 3);
    ASSERT_EQ(DrawMonoBits(3, bits.data(), 8, 0xFF112233, bitmap), 0);
    ARGB c = 0;
    for (int32_t x = 0; x < 8; ++x) {
        bitmap.GetPixel(x, 2, &c);
        EXPECT_EQ(c, 0xFF112233u) << x;   // bottom row: the first stored row
        bitmap.GetPixel(x, 1, &c);
        EXPECT_EQ(c, 0x00FFFFFFu) << x;
        bitmap.GetPixel(x, 0, &c);
        EXPECT_EQ(c, x == 0 ? 0xFF112233u : 0x00FFFFFFu) << x;   // top row: the last stored row
    }
    gdip::Bitmap wrongSize(8, 4);
    EXPECT_EQ(DrawMonoBits(3, bits.data(), 8, 0xFF000000, wrongSize), -1);
}

TEST(GlyphPayloadTest, MonoSizesAreCheckedAgainstThePayload)
{
    EXPECT_TRUE(MonoBitsFit(64, 128, 1024));
    EXPECT_FALSE(MonoBitsFit(64, 128, 1023));
    EXPECT_TRUE(MonoBitsFit(3, 3, 2));   // 9 bits round up to 2 bytes
    for (auto [w, h] : {std::pair{0, 8}, {8, 0}, {-8, 8}, {kMaxMonoGlyphSide + 8, 8}})
        EXPECT_FALSE(MonoBitsFit(w, h, 1u << 24)) << w << "x" << h;
}

TEST(GlyphPayloadTest, JpegBytesDecodeToThePicture)
{
    auto picture = Picture(64, 128, [](int32_t, int32_t y) { return y < 64 ? 0xFF000000u : 0xFFFFFFFFu; });
    Bytes jpeg;
    ASSERT_EQ(ImageToJpegBytes(picture.get(), jpeg), 0);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);   // a JPEG start-of-image marker
    auto back = gdip::Image::FromBytes(jpeg.data(), jpeg.size());
    EXPECT_EQ(back->GetWidth(), 64u);
    EXPECT_EQ(back->GetHeight(), 128u);

    Bytes untouched{1, 2, 3};
    EXPECT_EQ(ImageToJpegBytes(nullptr, untouched), -1);
    EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
}

// Preview pixels: black ink on opaque white, upright.
void ExpectMonoPreview(const gdip::Image* image, int32_t w, int32_t h)
{
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetWidth(), uint32_t(w));
    ASSERT_EQ(image->GetHeight(), uint32_t(h));
    gdip::Bitmap pixels(*image);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            ARGB c = 0;
            pixels.GetPixel(x, y, &c);
            ASSERT_EQ(c, TopAndLeftQuarter(w, h, x, y) ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
        }
}

TEST(GlyphPayloadTest, PreviewsOfEveryKindOfRecord)
{
    const auto ink = [](int32_t x, int32_t y) { return TopAndLeftQuarter(16, 24, x, y); };
    const Bytes bits = MonoBits(16, 24, ink);
    for (int32_t type : {kGlyphTypeBits, kGlyphTypeFittedBits})
        for (int32_t mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " mode " << mode);
            std::unique_ptr<gdip::Image> image;
            EXPECT_EQ(DecodeGlyphImage(std::make_unique<GlyphRecord>(MakeRecord(type, 16, 24, bits, mode)), image), 0);
            ExpectMonoPreview(image.get(), 16, 24);
        }

    const Bytes png = PicturePng(20, 10);
    std::unique_ptr<gdip::Image> image;
    EXPECT_EQ(DecodeGlyphImage(std::make_unique<GlyphRecord>(MakeRecord(7, 0, 0, png)), image), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 20u);
    EXPECT_EQ(image->GetHeight(), 10u);

    // A type without a glyph, and one-bit sizes the payload does not hold, give no image; what
    // the slot held is gone either way.
    EXPECT_EQ(DecodeGlyphImage(std::make_unique<GlyphRecord>(MakeRecord(12, 16, 24, bits)), image), 0);
    EXPECT_EQ(image, nullptr);
    image = gdip::Image::FromBytes(png.data(), png.size());
    EXPECT_EQ(DecodeGlyphImage(std::make_unique<GlyphRecord>(MakeRecord(0, 16, 48, bits)), image), 0);
    EXPECT_EQ(image, nullptr);
    // A picture that does not decode gives an image without a picture.
    EXPECT_EQ(DecodeGlyphImage(std::make_unique<GlyphRecord>(MakeRecord(4, 0, 0, Bytes(40, 0x77))), image), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsNull());

    // No record: -1 and the slot keeps its image.
    image = gdip::Image::FromBytes(png.data(), png.size());
    const gdip::Image* kept = image.get();
    EXPECT_EQ(DecodeGlyphImage(nullptr, image), -1);
    EXPECT_EQ(image.get(), kept);
}

}   // namespace
}   // namespace glyph_test
