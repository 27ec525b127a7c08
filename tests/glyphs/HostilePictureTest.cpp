// Pictures from other people's files: a truncated JPEG and a PNG whose headers claim a huge size,
// read by every reader of glyph pictures and of sheet pictures, within a memory bound; large
// pictures decoded small; the glyph cache's byte budget.
#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <fstream>
#include <string>

#include "glyphs/MemWordBase.h"
#include "glyphs/WordCache.h"
#include "tests/glyphs/GlyphTestSupport.h"

namespace glyph_test {
namespace {

// ---- Memory ---------------------------------------------------------------------------------

int64_t StatusKilobytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

// How far the peak resident memory rose while `work` ran, in megabytes. The peak is reset to
// the current size first where the system allows it.
double PeakGrowthMegabytes(const std::function<void()>& work)
{
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const int64_t before = std::max(StatusKilobytes("VmHWM:"), StatusKilobytes("VmRSS:"));
    work();
    return double(StatusKilobytes("VmHWM:") - before) / 1024.0;
}

// ---- The two bombs --------------------------------------------------------------------------

void PutBE32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void PngChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutBE32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBE32(out, Crc32(out.data() + start, out.size() - start));
}

// A PNG whose header claims side x side RGBA pixels over a compressed stream of a few hundred
// kilobytes (zero rows: it would inflate to gigabytes).
Bytes PngBomb(uint32_t side)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBE32(ihdr, side);
    PutBE32(ihdr, side);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    PngChunk(png, "IHDR", ihdr);
    const QByteArray zeros(64 << 20, '\0');
    const QByteArray packed = qCompress(zeros, 9).mid(4);   // the zlib stream without Qt's length
    PngChunk(png, "IDAT", Bytes(packed.begin(), packed.end()));
    PngChunk(png, "IEND", {});
    return png;
}

// A real JPEG's first bytes with the frame header's size set to side x side: it stops right after
// the start of its scan, and a decoder that fills in the missing data makes a huge image.
Bytes TruncatedJpeg(uint16_t side)
{
    Bytes jpeg = Encoded(*Picture(8, 8, [](int32_t, int32_t) { return ARGB(0xFF808080); }), 0);
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = uint8_t(side >> 8);
            jpeg[i + 6] = jpeg[i + 8] = uint8_t(side);
        }
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            jpeg.resize(std::min(jpeg.size(), i + 2 + ((jpeg[i + 2] << 8) | jpeg[i + 3]) + 4));
            break;
        }
    return jpeg;
}

TEST(HostilePictures, EveryReaderRefusesTheBombsWithinAHundredMegabytes)
{
    const Bytes jpeg = TruncatedJpeg(23000), png = PngBomb(30000);
    ASSERT_LT(jpeg.size(), 700u);
    ASSERT_LT(png.size(), 400u << 10);
    struct Reader {
        const char* name;
        std::function<bool(const Bytes&)> refuses;
    };
    const Reader readers[] = {
        {"sheet picture", [](const Bytes& b) { return gdip::Image::FromBytes(b.data(), b.size())->IsNull(); }},
        {"stretched glyph", [](const Bytes& b) { CMemWordPic v; return v.Init(u'R', 1, b.data(), b.size(), true) == -1; }},
        {"fitted glyph", [](const Bytes& b) { CPicOrigin v; return v.Init(u'R', 1, b.data(), b.size(), true) == -1; }},
        {"preview",
         [](const Bytes& b) {
             std::unique_ptr<gdip::Image> image;
             DecodeGlyphImage(std::make_unique<GlyphRecord>(MakeRecord(4, 0, 0, b)), image);
             return !image || image->IsNull();
         }},
        {"cache",
         [](const Bytes& b) {
             FakeStore store;
             CWordCache cache(&store);
             const int32_t id = store.Add(u'R', MakeRecord(4, 0, 0, b));
             Surface s(16, 16);
             WordCell cell = GlyphCell(u'R', id);
             int32_t found = -1;
             return cache.FindGlyph(found, u'R', GlyphRun()) == -1 &&
                    cache.DrawGlyph(GlyphRun(), cell, *s.graphics, 0, 0, 16, 16) == -1 && cache.VersionCount() == 0;
         }},
    };
    for (const Reader& r : readers)
        for (const Bytes* bomb : {&jpeg, &png}) {
            SCOPED_TRACE(testing::Message() << r.name << (bomb == &jpeg ? ", jpeg" : ", png"));
            bool refused = false;
            const double grew = PeakGrowthMegabytes([&] { refused = r.refuses(*bomb); });
            EXPECT_TRUE(refused);
            EXPECT_LT(grew, 100.0);
        }
}

// A glyph picture larger than a cell can use is kept at 512 pixels a side, with the aspect of
// the picture as made; a small one as it is.
TEST(HostilePictures, LargeGlyphPicturesAreDecodedSmall)
{
    const Bytes large = Encoded(*Picture(2000, 1000, [](int32_t x, int32_t) { return x < 1000 ? kPicTop : kPicRest; }), 1);
    CPicOrigin fitted;
    ASSERT_EQ(fitted.Init(u'宽', 1, large.data(), large.size(), true), 0);
    EXPECT_EQ(fitted.Width(), 512);
    EXPECT_EQ(fitted.Height(), 256);
    EXPECT_FLOAT_EQ(fitted.Ratio(), 0.5f);
    EXPECT_LE(fitted.PixelBytes(), size_t(512 * 256 * 4));
    Surface s(40, 40);
    fitted.Draw(0xFF000000, 0, 0, 40, 40, *s.graphics);
    EXPECT_EQ(s.At(5, 20), kPicTop);
    EXPECT_EQ(s.At(35, 20), kPicRest);
    EXPECT_EQ(s.At(20, 5), 0xFFFFFFFFu);   // above the fitted picture

    const Bytes over = Encoded(*Picture(4097, 8, [](int32_t, int32_t) { return kPicTop; }), 1);
    CMemWordPic pic;
    EXPECT_EQ(pic.Init(u'长', 2, over.data(), over.size(), true), -1);
}

// The cache keeps the bytes of its pixels within its budget by dropping the versions drawn
// longest ago; the one just loaded always stays.
TEST(HostilePictures, TheCacheStaysWithinItsByteBudget)
{
    FakeStore store;
    CWordCache cache(&store);
    const int32_t side = 2048;   // 16 MB a version
    const GlyphRecord big = MakeRecord(kGlyphTypeBits, side, side, Bytes(MonoBitsLength(side, side), 0xF0));
    Surface s(16, 16);
    const WordsRun run = GlyphRun();
    std::vector<WordCell> cells;
    for (int i = 0; i < 6; ++i) {
        const char16_t code = char16_t(u'一' + i);
        cells.push_back(GlyphCell(code, store.Add(code, big)));
        ASSERT_EQ(cache.DrawGlyph(run, cells.back(), *s.graphics, 0, 0, 16, 16), 0);
        // The first one is drawn again each time, so it is never the oldest.
        ASSERT_EQ(cache.DrawGlyph(run, cells.front(), *s.graphics, 0, 0, 16, 16), 0);
        EXPECT_LE(cache.PixelBytes(), CWordCache::kByteBudget);
    }
    EXPECT_EQ(cache.VersionCount(), 3);
    int32_t index = -1;
    EXPECT_EQ(cache.FindVersion(u'一', cells[0].glyphId, index), 0);
    EXPECT_EQ(cache.FindVersion(u'一' + 5, cells[5].glyphId, index), 0);
    EXPECT_EQ(cache.FindVersion(u'一' + 1, cells[1].glyphId, index), -1);
}

}   // namespace
}   // namespace glyph_test
