// Hand-made glyphs on a text box, end to end: versions saved in a glyph database file (drawn
// bits, a JPEG picture, an imported fitted glyph), a horizontal box typed with a format that asks
// for glyphs, and the application's glyph cache in between. The box shows the glyphs in the
// run's colour and cell size and the font for other characters, and the database is read once
// per character.
//
// With QUORLEN_SNAPSHOT_DIR set, the rendered boxes are also written there as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphImport.h"
#include "glyphs/WordCache.h"
#include "text/WordsBase.h"
#include "platform/Files.h"
#include "tests/glyphs/GlyphTestSupport.h"
#include "tests/glyphs/QwordWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace glyph_test {
namespace {

constexpr ARGB kBlank = kBlankPixel;   // a text box bitmap before anything is drawn

// Where a glyph has no ink the box stays transparent (drawing may drop the colour of a pixel
// that has no alpha, which nothing can see).
bool Transparent(ARGB c) { return (c >> 24) == 0; }

// A colour within a few steps of another in every channel (JPEG is lossy).
testing::AssertionResult Near(ARGB actual, ARGB expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return testing::AssertionSuccess();
}

class GlyphTextBoxTest : public text_test::BoxTest {
protected:
    void SetUp() override
    {
        BoxTest::SetUp();
        SetGlyphSource(nullptr);   // the application's glyph cache, not the fake
        savedPath_ = TheGlyphDatabase().Path;
        TheGlyphDatabase().Path = dir_.File(u"glyphs.db");
        ASSERT_EQ(TheGlyphDatabase().EnsureCreated(), 0);
        TheWordCache().Clear();
        TheWordCache().SetStore(&counting_);

        const Bytes bits = MonoBits(64, 128, [](int32_t x, int32_t y) { return TopAndLeftQuarter(64, 128, x, y); });
        ASSERT_EQ(Save(u'a', kGlyphTypeBits, 64, 128, bits), 0);
        auto picture = Picture(64, 128, [](int32_t x, int32_t y) { return PictureColour(64, 128, x, y); });
        Bytes jpeg;
        ASSERT_EQ(ImageToJpegBytes(picture.get(), jpeg), 0);
        ASSERT_EQ(Save(u'b', kGlyphTypeJpeg, 64, 128, jpeg), 0);
        // An imported glyph file: one-bit, aspect kept, stored plain.
        const std::vector<uint8_t> file =
            MakeQwordFile({kGlyphImportMagic, kGlyphTypeFittedBits, 64, 128, 0, int32_t(bits.size()) + 1, u'中', 0, 0}, bits);
        GlyphImport import;
        ASSERT_EQ(ParseGlyphImport(file.data(), file.size(), import), 0);
        ASSERT_EQ(TheGlyphDatabase().InsertRecord(import.code, import.header, import.body.data(), import.body.size()), 0);
    }
    void TearDown() override
    {
        TheWordCache().Clear();
        TheWordCache().SetStore(nullptr);
        TheGlyphDatabase().Path = savedPath_;
        BoxTest::TearDown();
    }

    // Saves a version as the glyph editor does (scrambled with the key pads).
    int Save(char16_t code, int32_t type, int32_t w, int32_t h, const Bytes& payload)
    {
        return TheGlyphDatabase().InsertVersion(code, MakeGlyphHeader(type, w, h, 1, int32_t(payload.size()) + 9),
                                                payload.data(), payload.size());
    }

    static WordsFormat GlyphFormat(int32_t fontHeight, ARGB colour)
    {
        WordsFormat f = text_test::Format(fontHeight + 8, fontHeight, 2, colour);
        f.flags |= kFormatUseGlyphs;
        return f;
    }

    static ARGB At(const CWordsBase& box, const WordCell& cell, int32_t dx, int32_t dy)
    {
        ARGB c = 0;
        box.Bitmap()->GetPixel(cell.x + dx, cell.y + dy, &c);
        return c;
    }
    static bool HasInk(const CWordsBase& box, const WordCell& cell)
    {
        for (int32_t y = 0; y < cell.height; ++y)
            for (int32_t x = 0; x < cell.width; ++x)
                if (At(box, cell, x, y) != kBlank) return true;
        return false;
    }
    void Snapshot(const CWordsBase& box, const char* name)
    {
        const char* folder = std::getenv("QUORLEN_SNAPSHOT_DIR");
        if (!folder) return;
        gdip::CLSID png;
        if (FindEncoderClsid(u"image/png", &png))
            box.Bitmap()->SaveToFile(PathFromNative(std::string(folder) + "/" + name), png);
    }

    CountingStore counting_{GlyphDatabaseStore()};
    quorlen_test::TempDir dir_;
    WString savedPath_;
};

TEST_F(GlyphTextBoxTest, BoxShowsGlyphsInTheRunsColourAndSizeAndTheFontElsewhere)
{
    struct Size {
        int32_t fontHeight, glyphWidth;
        ARGB colour;
        const char* snapshot;
    };
    // Cells of 32 x 64 (half the glyph) and 20 x 40, in red and in blue.
    const Size sizes[] = {{64, 32, 0xFFD02020, "glyph-box-64.png"}, {40, 20, 0xFF2040C0, "glyph-box-40.png"}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.fontHeight);
        for (char16_t c : {u'a', u'b', u'中'}) measurer.widths[c] = s.glyphWidth;
        const int readsBefore = counting_.reads;
        auto box = NewBox(GlyphFormat(s.fontHeight, s.colour));
        ASSERT_EQ(Type(*box, u"ab中c"), 0);
        const std::vector<WordCell*>& cells = box->Runs()[0]->cells;
        ASSERT_EQ(cells.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cells[size_t(i)]->kind, kCellGlyph) << i;
            EXPECT_GT(cells[size_t(i)]->glyphId, 0) << i;
        }
        EXPECT_EQ(cells[3]->kind, kCellFont);
        const WordCell& a = *cells[0];
        const WordCell& b = *cells[1];
        const WordCell& zhong = *cells[2];
        const WordCell& c = *cells[3];
        ASSERT_EQ(a.width, s.glyphWidth);
        ASSERT_EQ(a.height, s.fontHeight);
        const int32_t w = s.glyphWidth, h = s.fontHeight;

        // Drawn bits: the top half and the bottom-left quarter in the run's colour.
        EXPECT_EQ(At(*box, a, w / 2, h / 4), s.colour);
        EXPECT_EQ(At(*box, a, w / 8, h * 3 / 4), s.colour);
        EXPECT_TRUE(Transparent(At(*box, a, w * 3 / 4, h * 3 / 4)));
        // The picture keeps its own colours.
        EXPECT_TRUE(Near(At(*box, b, w / 2, h / 4), kPicTop, 24));
        EXPECT_TRUE(Near(At(*box, b, w / 8, h * 3 / 4), kPicStripe, 24));
        EXPECT_TRUE(Near(At(*box, b, w * 3 / 4, h * 3 / 4), kPicRest, 24));
        // The imported glyph fits its cell exactly (the same aspect) and takes the colour too.
        EXPECT_EQ(At(*box, zhong, w / 2, h / 4), s.colour);
        EXPECT_TRUE(Transparent(At(*box, zhong, w * 3 / 4, h * 3 / 4)));
        // The character without a glyph is drawn with the font.
        EXPECT_TRUE(HasInk(*box, c));

        // The first box reads each of the four characters once; the second finds them all cached.
        EXPECT_EQ(counting_.reads - readsBefore, s.fontHeight == 64 ? 4 : 0);
        Snapshot(*box, s.snapshot);
    }

    // More typing and a full re-render ask the database nothing.
    const int reads = counting_.reads;
    auto box = NewBox(GlyphFormat(64, 0xFF000000));
    Type(*box, u"cabcab中中c");
    box->RenderFrom(0, 0);
    EXPECT_EQ(counting_.reads, reads);
}

TEST_F(GlyphTextBoxTest, AFormatWithoutGlyphsUsesTheFont)
{
    WordsFormat plain = GlyphFormat(64, 0xFF000000);
    plain.flags &= ~kFormatUseGlyphs;
    auto box = NewBox(plain);
    ASSERT_EQ(Type(*box, u"ab"), 0);
    for (const WordCell* cell : box->Runs()[0]->cells) EXPECT_EQ(cell->kind, kCellFont);
    EXPECT_EQ(counting_.reads, 0);
}

}   // namespace
}   // namespace glyph_test
