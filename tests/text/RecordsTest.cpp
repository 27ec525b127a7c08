// Stored layouts of the text records, pinned byte for byte, and the format comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/TextRecords.h"
#include "text/BoxDescriptor.h"
#include "text/WordsBase.h"

namespace {

// Turns each record into hex text in memory order and compares it with literal strings, so a
// moved, resized or reordered field fails a test. One sample format with distinct field values
// serves the format test, is embedded in the run record, and is the base that the comparison test
// alters one field at a time. Default-made records are pinned as well, since their starting values
// are part of the layout. The literals assume little-endian storage.
template <typename T>
std::string Hex(const T& record)
{
    static const char digits[] = "0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    std::string out;
    // Runs over sizeof(T), so padding and reserved bytes are included and must have settled values
    // for the strings to match.
    for (size_t i = 0; i < sizeof(T); ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Takes a count of bytes, not digits: Zeros(4) gives eight characters.
std::string Zeros(size_t bytes) { return std::string(bytes * 2, '0'); }

// Neighbouring fields get different values so that two swapped ones cannot cancel out. Negative
// numbers and multi-byte values such as 0x0A0B also pin sign and byte order. The field reserved110
// keeps its default of zero.
WordsFormat SampleFormat()
{
    WordsFormat f;
    f.font.lfHeight = 20;
    f.font.lfWidth = -1;
    f.font.lfEscapement = 0x100;
    f.font.lfOrientation = 2;
    f.font.lfWeight = 700;
    f.font.lfItalic = 1;
    f.font.lfUnderline = 2;
    f.font.lfStrikeOut = 3;
    f.font.lfCharSet = 134;
    f.font.lfOutPrecision = 5;
    f.font.lfClipPrecision = 6;
    f.font.lfQuality = 7;
    f.font.lfPitchAndFamily = 8;
    f.font.lfFaceName[0] = u'A';
    f.font.lfFaceName[1] = u'b';
    f.colour = 0xFF112233;
    f.spacing = 3;
    f.lineWord = 24;
    f.reserved104 = 0x0A0B;
    f.direction = kDirectionVertical;
    f.tag = 0x1234;
    f.flags = kFormatUseGlyphs | kFormatLightColour;
    f.reserved116[0] = 7;
    f.reserved116[1] = -2;
    return f;
}

// The font part takes 92 bytes: five 4-byte numbers, eight single bytes and 64 bytes of face name,
// of which "Ab" fills four and Zeros(60) the rest. Colour therefore starts at 92, and the fields
// up to reserved116 bring the total to 124. Weight 700 is 0x2BC and appears as bc020000.
const std::string kSampleFormatBytes = "14000000" "ffffffff" "00010000" "02000000" "bc020000" "0102038605060708"
                                       "41006200" + Zeros(60) +
                                       "332211ff" "03000000" "18000000" "0b0a" "0100" "3412" "0000" "12000000"
                                       "07000000" "feffffff";

TEST(TextRecords, FormatBytes)
{
    EXPECT_EQ(Hex(SampleFormat()), kSampleFormatBytes);
    // A format made from nothing is zero but for its opaque black colour.
    EXPECT_EQ(Hex(WordsFormat{}), Zeros(92) + "000000ff" + Zeros(28));
}

TEST(TextRecords, RunRecordBytes)
{
    WordsRunRecord rec;
    rec.startX = 100;
    rec.startY = -5;
    rec.cellCount = 3;
    rec.format = SampleFormat();
    // The format starts at byte 32, after four 4-byte values and 16 zero bytes, which makes the
    // record 32 + 124 = 156 bytes. The third value is left at its default of zero.
    EXPECT_EQ(Hex(rec), "64000000" "fbffffff" "00000000" "03000000" + Zeros(16) + kSampleFormatBytes);
    // The opaque black of the embedded format sits at 32 + 92 = 124, hence the 124 zero bytes
    // before it.
    EXPECT_EQ(Hex(WordsRunRecord{}), Zeros(124) + "000000ff" + Zeros(28));
}

TEST(TextRecords, CellBytes)
{
    WordCell cell;
    cell.x = 10;
    cell.y = 28;
    cell.kind = kCellGlyph;
    cell.width = 12;
    cell.height = 16;
    cell.flags = kCellCaretAfter | kCellHighlighted;
    cell.code = 0x4E2D;
    cell.lineHeight = 20;
    cell.glyphId = 1234;
    // The glyph id starts at byte 28, after the two-byte line height and six zero bytes, and the
    // cell ends at 36 bytes. The two flags combine to 6.
    EXPECT_EQ(Hex(cell), "0a000000" "1c000000" "0100" "0c00" "1000" "0600" "2d4e0000" "1400" + Zeros(6) + "d2040000" +
                             Zeros(4));
    // A new cell: unplaced, a font cell without a glyph, no flags.
    EXPECT_EQ(Hex(WordCell{}), "ffffffff" "ffffffff" "0000" "0000" "0000" "0000" "00000000" "0000" + Zeros(6) +
                                   "ffffffff" + Zeros(4));
}

TEST(TextRecords, BoxDescriptorBytes)
{
    BoxDescriptor d;
    d.runCount = 2;
    d.box = RECT{90, 42, 290, 86};
    d.bitmapWidth = 800;
    d.bitmapHeight = 200;
    d.flags = kBoxHorizontal | kBoxFixed;
    // The rectangle is stored as four edges, not as a size: right is 290, or 0x122, written
    // 22010000. The flags follow at byte 28, and the zeros after them fill the descriptor to 56
    // bytes.
    EXPECT_EQ(Hex(d), "02000000" "5a000000" "2a000000" "22010000" "56000000" "20030000" "c8000000" "03" + Zeros(27));
}

TEST(TextRecords, CompareFormatsIgnoresHeightAndReservedFields)
{
    struct Case {
        const char* name;
        std::function<void(WordsFormat&)> change;
        int expected;
    };
    // Each change must give a value that SampleFormat does not already have, or the row would
    // prove nothing. The sample name "Ab" ends at index 2, so index 10 is beyond the compared
    // text, while changing index 1 makes it "Ac".
    const Case cases[] = {
        {"nothing", [](WordsFormat&) {}, 0},
        {"lfHeight", [](WordsFormat& f) { f.font.lfHeight = 99; }, 0},
        {"reserved 104", [](WordsFormat& f) { f.reserved104 = 1; }, 0},
        {"reserved 110", [](WordsFormat& f) { f.reserved110 = 1; }, 0},
        {"reserved 116", [](WordsFormat& f) { f.reserved116[1] = 5; }, 0},
        {"face bytes after its end", [](WordsFormat& f) { f.font.lfFaceName[10] = u'x'; }, 0},
        {"colour", [](WordsFormat& f) { f.colour ^= 1; }, -1},
        {"lfWidth", [](WordsFormat& f) { f.font.lfWidth = 3; }, -1},
        {"lfWeight", [](WordsFormat& f) { f.font.lfWeight = 400; }, -1},
        {"lfItalic", [](WordsFormat& f) { f.font.lfItalic = 0; }, -1},
        {"lfPitchAndFamily", [](WordsFormat& f) { f.font.lfPitchAndFamily = 0; }, -1},
        {"face name", [](WordsFormat& f) { f.font.lfFaceName[1] = u'c'; }, -1},
        {"spacing", [](WordsFormat& f) { f.spacing = 4; }, -1},
        {"line word", [](WordsFormat& f) { f.lineWord = 25; }, -1},
        {"direction", [](WordsFormat& f) { f.direction = 0; }, -1},
        {"value at 108", [](WordsFormat& f) { f.tag = 0; }, -1},
        {"flags", [](WordsFormat& f) { f.flags = 0; }, -1},
    };
    for (const Case& c : cases) {
        // Both formats are made afresh for each row, so one row's change cannot leak into the
        // next.
        WordsFormat a = SampleFormat(), b = SampleFormat();
        c.change(b);
        EXPECT_EQ(CompareFormats(a, b), c.expected) << c.name;
        // Swapping the arguments gives the same result. The -1 therefore means different, not
        // less, and the function cannot serve as a sort order.
        EXPECT_EQ(CompareFormats(b, a), c.expected) << c.name;
    }
}

}   // namespace
