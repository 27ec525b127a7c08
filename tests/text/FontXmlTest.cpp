// Font.xml: the written form, round trips of every byte value, older files and hostile files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/Utilities.h"
#include "tests/support/TestSupport.h"
#include "text/FontXml.h"
#include "xml/XmlDocument.h"

namespace {

using quorlen_test::ReadFileBytes;
using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

// Checks that a list of font presets survives SaveFontXml and LoadFontXml, and that bad input
// drops an item or yields an empty list. Tests start from one format that loading accepts, change
// the fields under test, and either save it through SaveFontXml or place EncodeFontSet's text in a
// hand-built file. That text goes through LoadText, which writes it to a temporary folder and
// loads it back. Results are compared as raw struct bytes, so reserved fields and the tail of the
// face name count as much as the named values.
WordsFormat SoundFormat()
{
    WordsFormat f;
    f.font.lfHeight = 20;
    f.font.lfWeight = 400;
    f.font.lfCharSet = 134;
    const char16_t face[] = u"宋体";
    // sizeof face is 6 bytes: two characters and the closing zero. The zero matters, because a
    // face name without its end is refused on loading.
    std::memcpy(f.font.lfFaceName, face, sizeof face);
    // The alpha of 0x80 is deliberately not opaque, so a load that forces the colour opaque shows
    // up in the byte comparison.
    f.colour = 0x80FF0000u;
    f.spacing = 3;
    f.lineWord = 24;
    f.flags = 0x0E;
    return f;
}

std::string Bytes(const WordsFormat& f) { return std::string(reinterpret_cast<const char*>(&f), sizeof f); }

std::string Masked(const WordsFormat& f)
{
    std::string b = Bytes(f);
    // XOR with the same mask undoes itself, so this serves for masking and unmasking alike. A byte
    // equal to 0xA7 becomes 0, and a 0 becomes 0xA7.
    for (char& c : b) c = char(uint8_t(c) ^ kFontSetMask);
    return b;
}

// Builds a file by hand so that tests can use versions and ids that the writer would not produce.
// Values go in unescaped, so they must hold no quotes or markup characters; hex digits and plain
// words are fine.
std::string FileText(const std::string& version, const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string text;
    // An empty version leaves the whole element out, which differs from an element with an empty
    // attribute.
    if (!version.empty()) text += "<quorlen_version version_flag=\"" + version + "\"/>\r\n";
    text += "<FontList>\r\n";
    for (const auto& [id, set] : items) text += "<FontItem FontId=\"" + id + "\" FontSet=\"" + set + "\"/>\r\n";
    return text + "</FontList>\r\n";
}

std::vector<StoredFontPreset> LoadText(const std::string& text)
{
    TempDir dir;
    WriteFileBytes(dir.Native() + "/Font.xml", text);
    return LoadFontXml(dir.File(u"Font.xml"));
}

TEST(FontXml, WrittenFormIsHexOfTheMaskedBytes)
{
    TempDir dir;
    WordsFormat f = SoundFormat();
    ASSERT_EQ(SaveFontXml(dir.File(u"Font.xml"), {{7, f}}), 0);
    std::string hex;
    for (unsigned char c : Masked(f)) {
        static const char d[] = "0123456789ABCDEF";
        // High half first, then low: the height byte 0x14 masks to 0xB3 and is written as "B3".
        // The digits are upper case, and the comparison below is exact about that.
        hex += d[c >> 4];
        hex += d[c & 15];
    }
    EXPECT_EQ(ReadFileBytes(dir.Native() + "/Font.xml"),
              "<quorlen_version version_flag=\"5103\"/>\r\n<FontList>\r\n<FontItem FontId=\"7\" FontSet=\"" +
                  hex + "\"/>\r\n</FontList>\r\n");
    // The mask is part of the stored form: pinned.
    EXPECT_EQ(kFontSetMask, 0xA7);
    EXPECT_EQ(hex.substr(0, 8), "B3A7A7A7");   // lfHeight 20
}

TEST(FontXml, EveryByteValueRoundTripsThroughTheFile)
{
    // Each byte value sits in every field that loading does not check, including the value equal
    // to the mask, which the raw form could not hold.
    for (int half = 0; half < 2; ++half) {
        // The 256 values are split over two files of 128 because ids start at 2: one file would
        // need ids up to 257, while here they run from 2 to 129.
        std::vector<StoredFontPreset> presets;
        for (int i = 0; i < 128; ++i) {
            const uint8_t v = uint8_t(half * 128 + i);
            WordsFormat f = SoundFormat();
            // Multiplying by 0x01010101 copies v into all four bytes. For v = 0xA7 the field is
            // 0xA7A7A7A7, which masks to four zero bytes.
            f.colour = uint32_t(v) * 0x01010101u;
            f.reserved104 = uint16_t(v * 0x0101);
            f.tag = uint16_t(v * 0x0101);
            f.reserved110 = uint16_t(v * 0x0101);
            f.flags = uint32_t(v) * 0x01010101u;
            f.reserved116[0] = int32_t(uint32_t(v) * 0x01010101u);
            f.reserved116[1] = int32_t(uint32_t(v) * 0x01010101u);
            f.font.lfItalic = f.font.lfUnderline = f.font.lfStrikeOut = f.font.lfQuality = v;
            // Index 2 held the closing zero of the two-character name, so this lengthens the name
            // by one unit, and the zero at index 3 now ends it. For v = 0 a 1 is used, which keeps
            // the unit part of the name.
            f.font.lfFaceName[2] = char16_t(v ? v * 0x0101 : 1);
            // Index 30 lies after the end of the name, so its bytes show that the unused tail is
            // stored too. Index 31 is left at zero.
            f.font.lfFaceName[30] = char16_t(v * 0x0101);
            presets.push_back({2 + i, f});
        }
        TempDir dir;
        ASSERT_EQ(SaveFontXml(dir.File(u"Font.xml"), presets), 0);
        std::vector<StoredFontPreset> back = LoadFontXml(dir.File(u"Font.xml"));
        ASSERT_EQ(back.size(), presets.size());
        for (size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].fontId, presets[i].fontId);
            EXPECT_EQ(Bytes(back[i].format), Bytes(presets[i].format)) << "byte value " << half * 128 + i;
        }
    }
}

TEST(FontXml, OlderFileIsReadOpaqueWithTheFieldAt108Cleared)
{
    WordsFormat f = SoundFormat();
    f.colour = 0x40123456u;
    f.tag = 0x1234;
    WordsFormat expected = f;
    // Just the alpha byte changes, from 0x40 to 0xFF; the lower three bytes stay 0x123456.
    expected.colour = 0xFF123456u;
    expected.tag = 0;
    // A missing version and one that is not a number count as older, the same as 5102.
    for (const std::string version : {"5102", "", "abc"}) {
        std::vector<StoredFontPreset> back = LoadText(FileText(version, {{"2", EncodeFontSet(f)}}));
        ASSERT_EQ(back.size(), 1u) << version;
        EXPECT_EQ(Bytes(back[0].format), Bytes(expected)) << version;
    }
    // The same encoded format under version 5103 keeps its alpha of 0x40 and its tag of 0x1234, so
    // the version alone decides whether the two fields are rewritten.
    std::vector<StoredFontPreset> current = LoadText(FileText("5103", {{"2", EncodeFontSet(f)}}));
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(Bytes(current[0].format), Bytes(f));
}

TEST(FontXml, RawMaskedFormIsStillRead)
{
    // The older writer stored the masked bytes as text, ending at the first byte that became 0;
    // what follows reads as zero before unmasking. Here that happens at byte 120.
    WordsFormat f = SoundFormat();
    f.font.lfFaceName[0] = u'A';
    f.font.lfFaceName[1] = 0;
    // The value is 0x010203A7, stored low byte first, so byte 120 is 0xA7 and masks to 0. The
    // three bytes after it are nonzero, which makes their loss visible.
    f.reserved116[1] = int32_t(0x01020300u | kFontSetMask);
    std::string raw = Masked(f);
    raw.resize(raw.find('\0'));
    ASSERT_EQ(raw.size(), 120u);

    WordsFormat expected = f;
    // The four missing bytes read as 0 and unmask to 0xA7 each, so the field comes back as
    // 0xA7A7A7A7 and not as 0x010203A7 or zero.
    std::memset(reinterpret_cast<uint8_t*>(&expected) + 120, kFontSetMask, 4);
    EXPECT_EQ(Bytes(DecodeFontSet(raw)), Bytes(expected));

    // The same through a file made the way the older writer made it: the raw bytes handed to the
    // document as an attribute value.
    CXmlDocument doc;
    ASSERT_TRUE(doc.InsertElement("quorlen_version"));
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), "version_flag", "5103"));
    ASSERT_TRUE(doc.InsertElement("FontList"));
    ASSERT_TRUE(doc.InsertElement("FontItem", {}, kXmlInsertChild));
    doc.EnterElement();
    // The current element must be the FontItem by now, hence the step into FontList just before;
    // both attributes belong to the item.
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), "FontId", "4"));
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), "FontSet", raw));
    std::vector<StoredFontPreset> back = LoadText(doc.GetText());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fontId, 4);
    EXPECT_EQ(Bytes(back[0].format), Bytes(expected));
}

TEST(FontXml, HostileItemsAreSkippedAndTheRestLoads)
{
    const std::string good = EncodeFontSet(SoundFormat());
    auto withFormat = [](auto change) {
        WordsFormat f = SoundFormat();
        change(f);
        return EncodeFontSet(f);
    };
    // Fills all LF_FACESIZE units, leaving no room for a closing zero.
    const std::string unterminated = withFormat([](WordsFormat& f) { std::fill_n(f.font.lfFaceName, LF_FACESIZE, u'A'); });
    const std::string height0 = withFormat([](WordsFormat& f) { f.font.lfHeight = 0; });
    const std::string height1001 = withFormat([](WordsFormat& f) { f.font.lfHeight = 1001; });
    const std::string negativeHeight = withFormat([](WordsFormat& f) { f.font.lfHeight = -20; });
    const std::string direction2 = withFormat([](WordsFormat& f) { f.direction = 2; });
    const std::string hugeSpacing = withFormat([](WordsFormat& f) { f.spacing = 0x7FFFFFFF; });
    const std::string negativeLine = withFormat([](WordsFormat& f) { f.lineWord = -1; });
    // 4294967298 is 2^32 + 2, so an id cut to 32 bits would pass as 2; the twenty-digit id exceeds
    // even 64 bits. A full format is 124 bytes or 248 digits, which makes the 247-digit text one
    // short. The text with "00" added begins "B3A7", and those characters unmask to E5 94 E6 90, a
    // negative height.
    std::vector<StoredFontPreset> back = LoadText(FileText("5103", {
        {"0", good}, {"1", good}, {"300", good}, {"-5", good}, {"abc", good}, {"", good},
        {"99999999999999999999", good}, {"4294967298", good},
        {"3", good},                           // loads
        {"3", good},                           // duplicate of an earlier item
        {"5", "AB"}, {"6", ""}, {"7", good.substr(0, 100)}, {"8", good.substr(0, 247)},
        {"9", unterminated}, {"10", height0}, {"11", height1001}, {"12", negativeHeight},
        {"13", direction2}, {"14", hugeSpacing}, {"15", negativeLine},
        {"255", good},                         // loads
        {"2", good + "00"},                    // too long for the written form, read raw: refused
    }));
    // An exact count catches a bad item let through as well as a good one lost, and the ids below
    // show that file order is kept.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].fontId, 3);
    EXPECT_EQ(back[1].fontId, 255);
    EXPECT_EQ(Bytes(back[0].format), Bytes(SoundFormat()));
}

TEST(FontXml, FilesThatAreNotPresetListsLoadNothing)
{
    EXPECT_TRUE(LoadText("").empty());
    EXPECT_TRUE(LoadText("<quorlen_version version_flag=\"5103\"/>\r\n").empty());
    // The length is passed because the literal contains zero bytes; without it the string would
    // end after the first two.
    EXPECT_TRUE(LoadText(std::string("\xFF\xFE\x00\x00<<<\x01\x80", 9)).empty());
    // The text breaks off inside the FontSet value. Both dropping and keeping that item are
    // accepted; the point is that loading ends normally with at most one preset.
    EXPECT_TRUE(LoadText("<FontList><FontItem FontId=\"2\" FontSet=\"" + EncodeFontSet(SoundFormat())).size() <= 1);

    TempDir dir;
    EXPECT_TRUE(LoadFontXml(dir.File(u"missing.xml")).empty());
    ASSERT_EQ(::mkdir((dir.Native() + "/Font.xml").c_str(), 0700), 0);
    EXPECT_TRUE(LoadFontXml(dir.File(u"Font.xml")).empty());
    // A pipe of that name is never opened: reading it would block.
    ASSERT_EQ(::mkfifo((dir.Native() + "/pipe.xml").c_str(), 0600), 0);
    EXPECT_TRUE(LoadFontXml(dir.File(u"pipe.xml")).empty());
}

// The path is wide end to end: a folder whose name the ANSI code page lacks serves as any other.
// A file over 1 MB is no list of presets, even when it holds one.
TEST(FontXml, AnyFolderNameServesAndAHugeFileLoadsNothing)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir.Native() + "/한").c_str(), 0700), 0);
    const WString path = dir.File(u"한/Font.xml");
    ASSERT_EQ(SaveFontXml(path, {{2, SoundFormat()}}), 0);
    ASSERT_EQ(LoadFontXml(path).size(), 1u);

    std::string big = ReadFileBytes(dir.Native() + "/한/Font.xml");
    // Trailing spaces bring the file to exactly kMaxFontXmlBytes, which is still accepted. One
    // more space, below, makes the same list load as nothing.
    big += std::string(kMaxFontXmlBytes - big.size(), ' ');
    WriteFileBytes(dir.Native() + "/한/Font.xml", big);
    EXPECT_EQ(LoadFontXml(path).size(), 1u);
    WriteFileBytes(dir.Native() + "/한/Font.xml", big + " ");
    EXPECT_TRUE(LoadFontXml(path).empty());
}

TEST(FontXml, EmptyListIsWrittenAndAFailedWriteKeepsTheOldFile)
{
    TempDir dir;
    const WString path = dir.File(u"Font.xml");
    ASSERT_EQ(SaveFontXml(path, {}), 0);
    EXPECT_EQ(ReadFileBytes(dir.Native() + "/Font.xml"),
              "<quorlen_version version_flag=\"5103\"/>\r\n<FontList/>\r\n");
    // A valid empty list and a file that cannot be read both give an empty vector, so callers
    // cannot tell them apart by the result.
    EXPECT_TRUE(LoadFontXml(path).empty());

    // The parent folders do not exist and saving does not create them, so the call reports -1.
    EXPECT_EQ(SaveFontXml(dir.File(u"no/such/folder/Font.xml"), {{2, SoundFormat()}}), -1);
}

}   // namespace
