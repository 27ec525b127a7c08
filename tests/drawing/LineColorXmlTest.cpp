// LineColor.xml: the written form, round trips of every byte value, older files and hostile files.
#include <gtest/gtest.h>


#include <cstring>
#include <string>
#include <vector>

#include "common/ScrollShift.h"
#include "drawing/LineColorXml.h"
#include "drawing/ShapeStyleList.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "xml/XmlDocument.h"

namespace {

using quorlen_test::ReadFileBytes;
using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

template <class T>
std::string Bytes(const T& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

template <class T>
std::string Masked(const T& r)
{
    std::string b = Bytes(r);
    for (char& c : b) c = char(uint8_t(c) ^ kLineColorMask);
    return b;
}

std::string Hex(const std::string& bytes)
{
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

LineStyle RedDashedArrow() { return MakeLineStyle(5, 0xFFFF0000u, 1, 255, 20); }
FillStyle HalfBlue() { return MakeFillStyle(0x800000FFu, true); }

std::string FileText(const std::vector<std::string>& lineSets, const std::vector<std::string>& colorSets)
{
    std::string text;
    if (!lineSets.empty()) {
        text += "<LineList>\r\n";
        for (const std::string& s : lineSets) text += "<LineItem LineSet=\"" + s + "\"/>\r\n";
        text += "</LineList>\r\n";
    }
    if (!colorSets.empty()) {
        text += "<ColorList>\r\n";
        for (const std::string& s : colorSets) text += "<ColorItem ColorSet=\"" + s + "\"/>\r\n";
        text += "</ColorList>\r\n";
    }
    return text;
}

StoredShapeStyles LoadText(const std::string& text, size_t maxLines = 1000, size_t maxFills = 1000)
{
    TempDir dir;
    WriteFileBytes(dir.Native() + "/LineColor.xml", text);
    StoredShapeStyles out;
    EXPECT_TRUE(LoadLineColorXml(dir.File(u"LineColor.xml"), out, maxLines, maxFills));
    return out;
}

TEST(LineColorXml, WrittenFormIsHexOfTheMaskedBytes)
{
    TempDir dir;
    ASSERT_EQ(SaveLineColorXml(dir.File(u"LineColor.xml"), {RedDashedArrow()}, {HalfBlue()}), 0);
    EXPECT_EQ(ReadFileBytes(dir.Native() + "/LineColor.xml"),
              "<LineList>\r\n<LineItem LineSet=\"" + Hex(Masked(RedDashedArrow())) +
                  "\"/>\r\n</LineList>\r\n<ColorList>\r\n<ColorItem ColorSet=\"" + Hex(Masked(HalfBlue())) +
                  "\"/>\r\n</ColorList>\r\n");
    // The mask is part of the stored form: pinned, with the first bytes of the line (width 5).
    EXPECT_EQ(kLineColorMask, 0x5C);
    EXPECT_EQ(EncodeLineSet(RedDashedArrow()).substr(0, 12), "595C5C5DA348");
}

TEST(LineColorXml, AListIsWrittenOnlyWithItems)
{
    TempDir dir;
    ASSERT_EQ(SaveLineColorXml(dir.File(u"a.xml"), {RedDashedArrow()}, {}), 0);
    EXPECT_EQ(ReadFileBytes(dir.Native() + "/a.xml").find("ColorList"), std::string::npos);
    ASSERT_EQ(SaveLineColorXml(dir.File(u"b.xml"), {}, {HalfBlue()}), 0);
    const std::string b = ReadFileBytes(dir.Native() + "/b.xml");
    EXPECT_EQ(b.find("LineList"), std::string::npos);
    StoredShapeStyles back;
    ASSERT_TRUE(LoadLineColorXml(dir.File(u"b.xml"), back, 10, 10));
    EXPECT_TRUE(back.lines.empty());
    ASSERT_EQ(back.fills.size(), 1u);
    EXPECT_EQ(Bytes(back.fills[0]), Bytes(HalfBlue()));
}

TEST(LineColorXml, EveryByteValueRoundTripsThroughTheFile)
{
    // Every byte value sits in each field that loading does not check, the mask's own value (which
    // the raw form could not hold) and 0 included.
    std::vector<LineStyle> lines;
    std::vector<FillStyle> fills;
    for (int v = 0; v < 256; ++v) {
        LineStyle l = RedDashedArrow();
        l.reserved0 = uint8_t(v);
        l.reserved1[0] = l.reserved1[1] = uint8_t(v);
        l.color = uint32_t(v) * 0x01010101u;
        l.reserved2 = uint32_t(v) * 0x01010101u;
        lines.push_back(l);
        FillStyle f = HalfBlue();
        f.color = uint32_t(v) * 0x01010101u;
        f.reserved = uint32_t(v) * 0x01010101u;
        fills.push_back(f);
    }
    TempDir dir;
    ASSERT_EQ(SaveLineColorXml(dir.File(u"LineColor.xml"), lines, fills), 0);
    StoredShapeStyles back;
    ASSERT_TRUE(LoadLineColorXml(dir.File(u"LineColor.xml"), back, 1000, 1000));
    ASSERT_EQ(back.lines.size(), lines.size());
    ASSERT_EQ(back.fills.size(), fills.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Bytes(back.lines[i]), Bytes(lines[i])) << "line, byte value " << i;
        EXPECT_EQ(Bytes(back.fills[i]), Bytes(fills[i])) << "fill, byte value " << i;
    }
    // The checked fields take each value the dialogs can give.
    for (int width = kMinLineWidth; width <= kMaxLineWidth; ++width)
        for (uint8_t dash = 0; dash <= 5; ++dash)
            for (uint8_t cap : {0, 2, 3, 20, 255}) {
                const LineStyle s = MakeLineStyle(width, 0x12345678u, dash, cap, uint8_t(cap ^ 0));
                EXPECT_EQ(Bytes(DecodeLineSet(EncodeLineSet(s))), Bytes(s));
            }
}

TEST(LineColorXml, OlderRawMaskedFileIsRead)
{
    // The older writer stored the masked bytes as the attribute's text, ending at the first byte
    // that became 0; the rest of the record reads as zero before unmasking, so those bytes come
    // back as the mask. Here the line is cut at its colour's second byte, the fill at byte 3.
    // The older files went through the ANSI code page, so their bytes here are ASCII.
    LineStyle l = MakeLineStyle(5, 0x30105C20u, 1, 2, 3);   // byte 9 masks to 0
    FillStyle f = HalfBlue();
    f.flags = 0;
    f.color = 0x5C0000FFu;   // byte 11 masks to 0, but the flags cut it at byte 4 first
    std::string rawLine = Masked(l), rawFill = Masked(f);
    rawLine.resize(rawLine.find('\0'));
    rawFill.resize(rawFill.find('\0'));
    ASSERT_EQ(rawLine.size(), 9u);
    ASSERT_EQ(rawFill.size(), 3u);

    CXmlDocument doc;
    ASSERT_TRUE(doc.InsertElement("LineList"));
    ASSERT_TRUE(doc.InsertElement("LineItem", {}, kXmlInsertChild));
    doc.EnterElement();
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), "LineSet", rawLine));
    ASSERT_TRUE(doc.ExitElement());
    ASSERT_TRUE(doc.InsertElement("ColorList"));
    ASSERT_TRUE(doc.InsertElement("ColorItem", {}, kXmlInsertChild));
    doc.EnterElement();
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), "ColorSet", rawFill));
    StoredShapeStyles back = LoadText(doc.GetText());

    LineStyle expectedLine = l;
    std::memset(reinterpret_cast<uint8_t*>(&expectedLine) + 9, kLineColorMask, 7);
    // The cut fill's bytes 3 and on are the mask: its flags are no known flag, so the fill is
    // refused; the line is sound and loads.
    ASSERT_EQ(back.lines.size(), 1u);
    EXPECT_EQ(Bytes(back.lines[0]), Bytes(expectedLine));
    EXPECT_TRUE(back.fills.empty());
    FillStyle expectedFill = f;
    std::memset(reinterpret_cast<uint8_t*>(&expectedFill) + 3, kLineColorMask, 9);
    EXPECT_EQ(Bytes(DecodeColorSet(rawFill)), Bytes(expectedFill));
}

TEST(LineColorXml, HostileItemsAreSkippedAndTheRestLoads)
{
    const std::string good = EncodeLineSet(RedDashedArrow());
    auto line = [](auto change) {
        LineStyle s = RedDashedArrow();
        change(s);
        return EncodeLineSet(s);
    };
    auto fill = [](uint32_t flags) {
        FillStyle s = HalfBlue();
        s.flags = flags;
        return EncodeColorSet(s);
    };
    StoredShapeStyles back = LoadText(FileText(
        {
            line([](LineStyle& s) { s.width = 0; }), line([](LineStyle& s) { s.width = 19; }),
            line([](LineStyle& s) { s.width = 0xFFFF; }), line([](LineStyle& s) { s.dashStyle = 6; }),
            line([](LineStyle& s) { s.dashStyle = 0xFF; }), line([](LineStyle& s) { s.startCap = 1; }),
            line([](LineStyle& s) { s.endCap = 21; }),
            good,                          // loads
            "", "AB", good.substr(0, 31),  // short values: read as raw bytes, never past their end
            good + "0",                    // too long for the written form: raw, refused
            "\x01\x02\x03",                // raw bytes that unmask to no sound style
        },
        {fill(1), fill(3), fill(0xFFFFFFFFu), fill(0), fill(kFillNone), "", EncodeColorSet(HalfBlue()).substr(1)}));
    ASSERT_EQ(back.lines.size(), 1u);
    EXPECT_EQ(Bytes(back.lines[0]), Bytes(RedDashedArrow()));
    ASSERT_EQ(back.fills.size(), 2u);
    EXPECT_EQ(back.fills[0].flags, 0u);
    EXPECT_EQ(back.fills[1].flags, kFillNone);
}

TEST(LineColorXml, ThousandsOfRowsStopAtWhatTheColumnsHold)
{
    std::vector<std::string> lines(5000, EncodeLineSet(RedDashedArrow()));
    std::vector<std::string> fills(3000, EncodeColorSet(HalfBlue()));
    StoredShapeStyles back = LoadText(FileText(lines, fills), 1022, 1023);
    EXPECT_EQ(back.lines.size(), 1022u);
    EXPECT_EQ(back.fills.size(), 1023u);
}

TEST(LineColorXml, FilesThatAreNotStyleListsLoadNothing)
{
    for (const std::string& text :
         {std::string(), std::string("<FontList/>"), std::string("\xFF\xFE\x00\x00<<<\x01\x80", 9),
          std::string("<LineList><LineItem LineSet=\"") + EncodeLineSet(RedDashedArrow()),   // unterminated
          std::string("<LineList><LineItem LineSet=\"&#0;&#x5C;&amp"),
          std::string("<ColorList><ColorItem ColorSet=\"5C5C\"/></ColorList><LineList/>")}) {
        StoredShapeStyles back = LoadText(text);
        EXPECT_LE(back.lines.size(), 1u);
        EXPECT_TRUE(back.fills.empty()) << text;
    }
    // A missing file, a folder and a FIFO are no file to read.
    TempDir dir;
    StoredShapeStyles out;
    EXPECT_FALSE(LoadLineColorXml(dir.File(u"missing.xml"), out, 10, 10));
    EXPECT_FALSE(LoadLineColorXml(dir.Path(), out, 10, 10));
    const std::string fifo = dir.Native() + "/fifo.xml";
    const int64_t ms = quorlen_test::MillisecondsToReadFifo(
        fifo, [&] { EXPECT_FALSE(LoadLineColorXml(dir.File(u"fifo.xml"), out, 10, 10)); });
    EXPECT_LT(ms, 1000);
}

TEST(LineColorXml, AWriteCutOffLeavesTheOldFile)
{
    TempDir dir;
    const std::string old = FileText({EncodeLineSet(RedDashedArrow())}, {});
    WriteFileBytes(dir.Native() + "/LineColor.xml", old);
    // The program ends half-way through the first write of the new file, as in a crash.
    for (int step = 1; step <= 2; ++step) {
        EXPECT_EXIT(
            {
                SetCrashAtFileStepForTest(step);
                SaveLineColorXml(dir.File(u"LineColor.xml"), {}, {HalfBlue()});
            },
            ::testing::ExitedWithCode(kCrashExitCode), "");
        EXPECT_EQ(ReadFileBytes(dir.Native() + "/LineColor.xml"), old) << step;
    }
    EXPECT_EQ(SaveLineColorXml(dir.File(u"no/such/folder/LineColor.xml"), {}, {HalfBlue()}), -1);
}

// ---- The palette's list -------------------------------------------------------------------------

TEST(ShapeStyleList, StartsWithTheBuiltinRows)
{
    ShapeStyleList list;
    ASSERT_EQ(list.Lines().size(), 2u);
    ASSERT_EQ(list.Fills().size(), 1u);
    EXPECT_EQ(Bytes(list.Lines()[0]), Bytes(MakeLineStyle(1, 0xFFFFFFFFu, 5, 0, 0)));
    EXPECT_EQ(Bytes(list.Lines()[1]), Bytes(MakeLineStyle(1, 0xFF000000u, 0, 0, 0)));
    EXPECT_EQ(list.Fills()[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(list.Fills()[0].flags, kFillNone);
    EXPECT_EQ(list.CanvasHeight(), 300);
    EXPECT_FALSE(list.IsUserRow(kLineColumn, 1));
    EXPECT_FALSE(list.IsUserRow(kFillColumn, 0));
    EXPECT_EQ(list.Delete(kLineColumn, 0), -1);
    EXPECT_EQ(list.Delete(kFillColumn, 0), -1);
}

TEST(ShapeStyleList, DeletingMovesOrClearsTheSelection)
{
    ShapeStyleList list;
    for (int i = 0; i < 4; ++i) list.AddLine(MakeLineStyle(i + 1, 0xFF000000u, 0, 0, 0));   // rows 2..5
    list.Select(kLineColumn, 4);
    ASSERT_EQ(list.Delete(kLineColumn, 2), 0);   // above the selection: the mark moves up with it
    EXPECT_EQ(list.SelectedRow(kLineColumn), 3);
    EXPECT_EQ(list.Lines()[3].width, 3);
    ASSERT_EQ(list.Delete(kLineColumn, 3), 0);   // the selected row itself
    EXPECT_EQ(list.SelectedRow(kLineColumn), -1);
    ASSERT_EQ(list.Delete(kLineColumn, 3), 0);   // below: no selection to move
    EXPECT_EQ(list.Delete(kLineColumn, 3), -1);  // gone
    EXPECT_EQ(list.Lines().size(), 3u);
}

TEST(ShapeStyleList, CanvasGrowsInStepsOf300)
{
    // The 14th row of a column (22 × 13 + 22 = 308) needs a canvas of 600.
    EXPECT_FALSE(StyleRowNeedsGrowth(12, 300));
    EXPECT_TRUE(StyleRowNeedsGrowth(13, 300));
    EXPECT_EQ(StyleCanvasHeightFor(13), 300);
    EXPECT_EQ(StyleCanvasHeightFor(14), 600);
    EXPECT_EQ(StyleCanvasHeightFor(1024), 22800);
    ShapeStyleList list;
    while (list.AddFill(HalfBlue()) >= 0) {}
    EXPECT_EQ(list.Fills().size(), kMaxStyleRows);
    EXPECT_EQ(list.CanvasHeight(), 22800);
}

TEST(ShapeStyleList, SavesUserStylesOnlyAndNothingWithoutThem)
{
    TempDir dir;
    const WString path = dir.File(u"LineColor.xml");
    ShapeStyleList list;
    EXPECT_EQ(list.SaveFile(path), 1);
    list.AddLine(RedDashedArrow());
    list.AddFill(HalfBlue());
    ASSERT_EQ(list.SaveFile(path), 0);
    // Deleting every user style and saving leaves the file: they come back at the next start.
    list.Delete(kLineColumn, 2);
    list.Delete(kFillColumn, 1);
    EXPECT_EQ(list.SaveFile(path), 1);
    ShapeStyleList next;
    ASSERT_EQ(next.LoadFile(path), 0);
    ASSERT_EQ(next.Lines().size(), 3u);
    ASSERT_EQ(next.Fills().size(), 2u);
    EXPECT_EQ(Bytes(next.Lines()[2]), Bytes(RedDashedArrow()));
    EXPECT_EQ(Bytes(next.Fills()[1]), Bytes(HalfBlue()));
    EXPECT_EQ(next.LoadFile(dir.File(u"none.xml")), -1);
    EXPECT_EQ(next.Lines().size(), 3u);
}

TEST(CanvasScrollShift, StepsStopAtEitherEnd)
{
    struct Case {
        UINT code;
        int position, last, page, track, shift;
    } cases[] = {
        {SB_LINEUP, 0, 100, 50, 0, 0},      {SB_LINEUP, 5, 100, 50, 0, 5},     {SB_LINEUP, 40, 100, 50, 0, 8},
        {SB_LINEDOWN, 97, 100, 50, 0, -3},  {SB_LINEDOWN, 100, 100, 50, 0, 0}, {SB_LINEDOWN, 0, 100, 50, 0, -8},
        {SB_PAGEUP, 30, 100, 50, 0, 30},    {SB_PAGEUP, 0, 100, 50, 0, 0},     {SB_PAGEDOWN, 50, 100, 60, 0, -50},
        {SB_PAGEDOWN, 100, 100, 50, 0, 0},  {SB_THUMBTRACK, 10, 100, 50, 70, -60},
        {SB_THUMBPOSITION, 10, 100, 50, 70, 0}, {SB_TOP, 10, 100, 50, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasScrollShift(c.code, c.position, c.last, c.page, c.track), c.shift)
            << "code " << c.code << " at " << c.position;
}

}   // namespace
