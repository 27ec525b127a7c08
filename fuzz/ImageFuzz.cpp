// libFuzzer target for image decoding: the bytes are decoded as a sheet picture and as a glyph
// picture, within their limits, and what decodes is drawn scaled down and up.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "glyphs/MemWordBase.h"
#include "platform/Graphics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::StartGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_support::Check;
    for (const gdip::DecodeLimits& limits : {gdip::kPictureDecodeLimits, kGlyphPictureDecodeLimits}) {
        auto image = gdip::Image::FromBytes(data, size, limits);
        if (image->IsNull()) continue;
        Check(image->GetWidth() <= limits.maxSide && image->GetHeight() <= limits.maxSide, "within the side limit");
        Check(uint64_t(image->GetWidth()) * image->GetHeight() <= limits.maxPixels, "within the pixel limit");
        if (limits.fitSide)
            Check(image->GetWidth() <= limits.fitSide && image->GetHeight() <= limits.fitSide, "decoded small");
        gdip::Bitmap target(48, 48, gdip::PixelFormat32bppPARGB);
        gdip::Graphics graphics(&target);
        graphics.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
        graphics.DrawImage(image.get(), gdip::RectF(0, 0, 16, 16));
        graphics.DrawImage(image.get(), gdip::RectF(8, 8, 40, 40), 0, 0, float(image->GetWidth()) / 2,
                           float(image->GetHeight()) / 2, gdip::UnitPixel);
    }
    return 0;
}
