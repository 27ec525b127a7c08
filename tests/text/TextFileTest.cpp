// The text file: its exact bytes, a save and reload that gives back every box, run and cell, and
// damaged or hostile files refused whole.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Bytes.h"
#include "tests/support/TestSupport.h"
#include "tests/text/WordsEditFixture.h"
#include "text/TextFile.h"
#include "text/WordsToR.h"

namespace text_test {
namespace {

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

class TextFileTest : public EditTest {
public:
    // Three boxes: one with a line break and a second, red run; one loaded empty box; a
    // vertical one.
    std::vector<std::unique_ptr<CWordsBase>> SampleBoxes()
    {
        std::vector<std::unique_ptr<CWordsBase>> boxes;
        auto first = NewBox();
        Type(*first, u"ab\rc");
        TypeIn(*first, Red(), u"字d");
        boxes.push_back(std::move(first));
        BoxDescriptor empty;
        empty.box = RECT{400, 300, 600, 340};
        empty.bitmapWidth = 800;
        empty.bitmapHeight = 200;
        empty.flags = kBoxHorizontal | kBoxFixed;
        boxes.push_back(std::make_unique<CWords>(empty, &host));
        // A vertical box with two columns and two runs.
        WordsFormat vertical = Format(30, 16, 28);
        vertical.direction = kDirectionVertical;
        auto columns = std::make_unique<CWordsToR>(vertical, &host, 300, 400);
        columns->AddRun(vertical, 300, 400);
        columns->SetCaretState(kCaretEmpty);
        Type(*columns, u"ab\rc");
        vertical.colour = 0xFFFF0000;
        TypeIn(*columns, vertical, u"字");
        boxes.push_back(std::move(columns));
        return boxes;
    }
    static std::vector<CWordsBase*> Raw(const std::vector<std::unique_ptr<CWordsBase>>& boxes)
    {
        std::vector<CWordsBase*> raw;
        for (const auto& b : boxes) raw.push_back(b.get());
        return raw;
    }
    static int Parse(const std::string& bytes, std::vector<LoadedBox>& out)
    {
        return ParseTextFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    }
    // A well-formed file of one horizontal box with one run of the given cells, unmasked first
    // so that a test can spoil one field.
    struct Plain {
        TextFileHeader header;
        BoxDescriptor box;
        WordsRunRecord run;
        std::vector<WordCell> cells;
        std::string Encode() const
        {
            std::string out;
            AppendMasked(out, &header, sizeof header, kTextHeaderMask);
            AppendMasked(out, &box, sizeof box, kBoxDescriptorMask);
            AppendMasked(out, &run, sizeof run, kRunRecordMask);
            for (const WordCell& c : cells) AppendMasked(out, &c, sizeof c, kCellRecordMask);
            return out;
        }
    };
    static Plain OneBox()
    {
        Plain p;
        p.header.boxCount = 1;
        p.box.runCount = 1;
        p.box.box = RECT{10, 20, 210, 56};
        p.box.bitmapWidth = 800;
        p.box.bitmapHeight = 200;
        p.box.flags = kBoxHorizontal;
        p.run.format = Format();
        p.run.cellCount = 2;
        for (char16_t c : u"xy") {
            if (!c) break;
            WordCell cell;
            cell.code = c;
            cell.x = 10 + 12 * int32_t(p.cells.size());
            cell.y = 8;
            cell.width = 10;
            cell.height = 16;
            cell.lineHeight = 20;
            p.cells.push_back(cell);
        }
        return p;
    }
};

TEST_F(TextFileTest, GoldenBytesOfASmallFile)
{
    const Plain p = OneBox();
    std::vector<LoadedBox> parsed;
    ASSERT_EQ(Parse(p.Encode(), parsed), 0);
    auto box = MakeLoadedBox(parsed[0].descriptor, &host);
    box->TakeLoadedRuns(parsed[0].runs.runs);
    const std::string bytes = EncodeTextFile({box.get()});
    ASSERT_EQ(bytes.size(), 28u + 56u + 156u + 2u * 36u);
    // The masks are pinned here: header 0x5A, descriptor 0xA7, run 0x3C, cell 0xC3.
    const std::string golden =
        // header: one box
        "5b5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
        // descriptor: one run, box (10, 20, 210, 56), bitmap 800 x 200, horizontal
        "a6a7a7a7ada7a7a7b3a7a7a775a7a7a79fa7a7a787a4a7a76fa7a7a7a5a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7"
        "a7a7a7a7"
        // run record: start (0, 0), two cells; its format: height 16, weight 400, face "Liberation Serif",
        // opaque black, spacing 2, line word 20
        "3c3c3c3c3c3c3c3c3c3c3c3c3e3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c2c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3cac3d3c3c"
        "3c3c3c3c3c3c3c3c703c553c5e3c593c4e3c5d3c483c553c533c523c1c3c6f3c593c4e3c553c5a3c3c3c3c3c3c3c3c3c3c3c3c3c"
        "3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3cc33e3c3c3c283c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c3c"
        // cells: x at (10, 8) and y at (22, 8), 10 x 16, line height 20, glyph id -1
        "c9c3c3c3cbc3c3c3c3c3c9c3d3c3c3c3bbc3c3c3d7c3c3c3c3c3c3c33c3c3c3cc3c3c3c3"
        "d5c3c3c3cbc3c3c3c3c3c9c3d3c3c3c3bac3c3c3d7c3c3c3c3c3c3c33c3c3c3cc3c3c3c3";
    EXPECT_EQ(Hex(bytes), golden);
}

TEST_F(TextFileTest, SaveAndLoadGiveBackEveryBoxRunAndCell)
{
    quorlen_test::TempDir dir;
    const WString path = dir.File(u"sheet.qtxt");
    auto boxes = SampleBoxes();
    ASSERT_EQ(WriteTextFile(path, Raw(boxes)), 0);
    const std::string saved = quorlen_test::ReadFileBytes(WideToUtf8(path));

    std::vector<std::unique_ptr<CWordsBase>> loaded;
    ASSERT_EQ(ReadTextFile(path, &host, loaded), 0);
    ASSERT_EQ(loaded.size(), boxes.size());
    for (size_t b = 0; b < boxes.size(); ++b) {
        SCOPED_TRACE(b);
        const CWordsBase& was = *boxes[b];
        const CWordsBase& now = *loaded[b];
        EXPECT_EQ(now.BoxRect(), was.BoxRect());
        EXPECT_EQ(now.BitmapRect(), was.BitmapRect());
        EXPECT_EQ(now.IsFixed(), was.IsFixed());
        EXPECT_EQ(now.GetCaretState(), kCaretNone);
        EXPECT_FALSE(now.IsSelected());
        ASSERT_EQ(now.Runs().size(), was.Runs().size());
        for (size_t r = 0; r < was.Runs().size(); ++r) {
            const WordsRun& a = *was.Runs()[r];
            const WordsRun& c = *now.Runs()[r];
            EXPECT_EQ(std::memcmp(&a.rec, &c.rec, sizeof a.rec), 0) << "run " << r;
            ASSERT_EQ(c.cells.size(), a.cells.size());
            for (size_t k = 0; k < a.cells.size(); ++k) {
                WordCell expected = *a.cells[k];
                expected.flags = 0;   // caret and highlight flags never come back
                EXPECT_EQ(std::memcmp(&expected, c.cells[k], sizeof expected), 0) << "cell " << r << ":" << k;
            }
        }
    }
    EXPECT_EQ(Layout(*loaded[0]), Layout(*boxes[0]));
    EXPECT_EQ(loaded[2]->Kind(), kBoxKindVertical);
    EXPECT_EQ(Layout(*loaded[2]), "a@10,8 b@10,38 \xC2\xB6@10,68 c@38,8 \xE5\xAD\x97@38,38");
    EXPECT_TRUE(HasInk(*loaded[2], RECT{38, 8, 48, 24}));
    // Nothing is laid out again: rendered pixels are where the saved cells stand.
    EXPECT_TRUE(HasInk(*loaded[0], RECT{10, 8, 20, 24}));
    // Saved again, the file is the same.
    EXPECT_EQ(Hex(EncodeTextFile(Raw(loaded))), Hex(saved));
}

TEST_F(TextFileTest, AFileLargerThanOneWrittenPieceHasTheSameBytesAndAWriteThatFailsStopsIt)
{
    // 40,000 cells (1.4 MB) in lines of 60: the writer hands the file over in several pieces.
    Plain p = OneBox();
    p.cells.clear();
    for (int32_t i = 0; i < 40000; ++i) {
        WordCell cell;
        cell.code = char16_t(u'a' + i % 26);
        cell.x = 10 + 12 * (i % 60);
        cell.y = 8 + 20 * (i / 60);
        cell.width = 10;
        cell.height = 16;
        cell.lineHeight = 20;
        p.cells.push_back(cell);
    }
    p.run.cellCount = int32_t(p.cells.size());
    p.box.box = RECT{10, 20, 810, 20 + 13400};
    p.box.bitmapHeight = 13400;
    const std::string reference = p.Encode();
    std::vector<LoadedBox> parsed;
    ASSERT_EQ(Parse(reference, parsed), 0);
    auto box = MakeLoadedBox(parsed[0].descriptor, &host);
    box->TakeLoadedRuns(parsed[0].runs.runs);
    int pieces = 0;
    std::string streamed;
    ASSERT_TRUE(EncodeTextFile({box.get()}, [&](const uint8_t* data, size_t size) {
        ++pieces;
        streamed.append(reinterpret_cast<const char*>(data), size);
        return true;
    }));
    EXPECT_GT(pieces, 1);
    EXPECT_TRUE(streamed == reference);
    // The first refused piece ends the writing.
    pieces = 0;
    EXPECT_FALSE(EncodeTextFile({box.get()}, [&](const uint8_t*, size_t) { return ++pieces < 1; }));
    EXPECT_EQ(pieces, 1);
}

TEST_F(TextFileTest, NoBoxSavesTheHeaderAloneAndAnEmptyBoxKeepsItsSize)
{
    quorlen_test::TempDir dir;
    const WString path = dir.File(u"none.qtxt");
    ASSERT_EQ(WriteTextFile(path, {}), 0);
    const std::string bytes = quorlen_test::ReadFileBytes(WideToUtf8(path));
    EXPECT_EQ(bytes, std::string(1, '\x5a') + std::string(27, '\x5a'));
    std::vector<std::unique_ptr<CWordsBase>> loaded;
    ASSERT_EQ(ReadTextFile(path, &host, loaded), 0);
    EXPECT_TRUE(loaded.empty());

    Plain p = OneBox();
    p.box.runCount = 0;
    std::string file = p.Encode().substr(0, 28 + 56);
    std::vector<LoadedBox> parsed;
    ASSERT_EQ(Parse(file, parsed), 0);
    auto box = MakeLoadedBox(parsed[0].descriptor, &host);
    EXPECT_TRUE(box->Runs().empty());
    EXPECT_EQ(box->BoxRect(), (RECT{10, 20, 210, 56}));
    EXPECT_EQ(box->BitmapRect(), (RECT{10, 20, 810, 220}));
}

TEST_F(TextFileTest, DamagedAndHostileFilesAreRefusedWhole)
{
    const std::string sound = OneBox().Encode();
    std::vector<LoadedBox> parsed;
    ASSERT_EQ(Parse(sound, parsed), 0);
    // Every shorter prefix is a damaged file.
    for (size_t n = 0; n < sound.size(); ++n) EXPECT_EQ(Parse(sound.substr(0, n), parsed), -1) << n;

    struct Case {
        const char* name;
        std::function<void(Plain&)> spoil;
    };
    const Case cases[] = {
        {"box count beyond the file", [](Plain& p) { p.header.boxCount = 2; }},
        {"huge box count", [](Plain& p) { p.header.boxCount = 0x7FFFFFFF; }},
        {"negative box count", [](Plain& p) { p.header.boxCount = -1; }},
        {"run count beyond the file", [](Plain& p) { p.box.runCount = 50000000; }},
        {"cell count beyond the file", [](Plain& p) { p.run.cellCount = 3; }},
        {"negative cell count", [](Plain& p) { p.run.cellCount = -2; }},
        {"neither kind", [](Plain& p) { p.box.flags = kBoxFixed; }},
        {"both kinds", [](Plain& p) { p.box.flags = kBoxHorizontal | kBoxVertical; }},
        {"huge bitmap", [](Plain& p) { p.box.bitmapWidth = 1 << 30; }},
        {"no bitmap", [](Plain& p) { p.box.bitmapHeight = 0; }},
        {"bitmap smaller than the box", [](Plain& p) { p.box.bitmapWidth = 100; }},
        {"upside-down box", [](Plain& p) { p.box.box.bottom = 0; }},
        {"zero font height", [](Plain& p) { p.run.format.font.lfHeight = 0; }},
        {"unknown direction", [](Plain& p) { p.run.format.direction = 7; }},
        {"face name without its end", [](Plain& p) { std::fill(std::begin(p.run.format.font.lfFaceName), std::end(p.run.format.font.lfFaceName), u'x'); }},
        {"line feed cell", [](Plain& p) { p.cells[1].code = 10; }},
        {"code beyond one unit", [](Plain& p) { p.cells[0].code = 0x10000; }},
        {"unknown drawing kind", [](Plain& p) { p.cells[0].kind = 9; }},
        {"huge cell", [](Plain& p) { p.cells[0].height = 60000; }},
        // Two cells need a bitmap of 800 x 200: one a hundred times taller asks for pixels that
        // its text never used, and one wider than a side may be is none that a box made.
        {"bitmap far beyond the text", [](Plain& p) { p.box.bitmapHeight = 20000; }},
        {"bitmap far beyond the text, wide", [](Plain& p) { p.box.bitmapWidth = 80000; }},
        {"bitmap side beyond any box", [](Plain& p) {
             p.box.box.right = p.box.box.left + CWordsBase::kMaxBitmapSide + 1;
             p.box.bitmapWidth = CWordsBase::kMaxBitmapSide + 1;
             p.box.bitmapHeight = 1;
             p.box.box.bottom = p.box.box.top + 1;
         }},
    };
    for (const Case& c : cases) {
        Plain p = OneBox();
        c.spoil(p);
        parsed.resize(1);
        EXPECT_EQ(Parse(p.Encode(), parsed), -1) << c.name;
        EXPECT_TRUE(parsed.empty()) << c.name;
    }
}

TEST_F(TextFileTest, VerticalBoxesAreLoadedAndCheckedLikeHorizontalOnes)
{
    Plain p = OneBox();
    p.header.boxCount = 2;
    std::string file = p.Encode();
    Plain vertical = OneBox();
    vertical.box.flags = kBoxVertical;
    vertical.run.format.direction = kDirectionVertical;
    file += vertical.Encode().substr(28);
    std::vector<LoadedBox> parsed;
    ASSERT_EQ(Parse(file, parsed), 0);
    ASSERT_EQ(parsed.size(), 2u);
    auto made = MakeLoadedBox(parsed[1].descriptor, &host);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind(), kBoxKindVertical);

    quorlen_test::TempDir dir;
    quorlen_test::WriteFileBytes(dir.Native() + "/v.qtxt", file);
    std::vector<std::unique_ptr<CWordsBase>> loaded;
    ASSERT_EQ(ReadTextFile(dir.File(u"v.qtxt"), &host, loaded), 0);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(Text(*loaded[0]), u"xy");
    EXPECT_EQ(Text(*loaded[1]), u"xy");
    EXPECT_EQ(loaded[1]->Kind(), kBoxKindVertical);

    // A damaged vertical record still spoils the file.
    vertical.run.cellCount = 9;
    file = p.Encode() + vertical.Encode().substr(28);
    EXPECT_EQ(Parse(file, parsed), -1);
}

// The bitmaps of all boxes of a file together stay within what the boxes of one sheet may hold:
// a small file of wide fixed boxes, each as large as its rectangle, cannot ask for gigabytes.
// A file of that many fixed boxes, each with a bitmap as large as its rectangle.
std::string ManyBoxes(int boxes, int32_t width, int32_t height = 200, int32_t kind = kBoxHorizontal)
{
    TextFileTest::Plain p = TextFileTest::OneBox();
    p.header.boxCount = boxes;
    p.box.flags = kind | kBoxFixed;
    p.box.box.right = p.box.box.left + width;
    p.box.box.bottom = p.box.box.top + height;
    p.box.bitmapWidth = width;
    p.box.bitmapHeight = height;
    std::string bytes = p.Encode();
    const std::string one = bytes.substr(28);
    for (int i = 1; i < boxes; ++i) bytes += one;
    return bytes;
}

TEST_F(TextFileTest, AllBoxesOfAFileTogetherStayWithinTheSheetsBitmapLimit)
{
    const auto file = [](int boxes, int32_t width) { return ManyBoxes(boxes, width); };
    std::vector<LoadedBox> parsed;
    // 200 rows of 4 bytes: a width of w takes 800 w bytes.
    const int32_t widest = int32_t(CWordsBase::kMaxSheetBitmapBytes / 800);
    EXPECT_EQ(Parse(file(1, widest), parsed), 0);
    EXPECT_EQ(Parse(file(4, widest), parsed), -1);
    EXPECT_EQ(Parse(file(4, widest / 4), parsed), 0);
    EXPECT_EQ(Parse(file(4, widest / 4 + 1), parsed), -1);
    EXPECT_LT(file(4, widest).size(), 1300u);
}

// The two budgets of a sheet: bitmaps held whole (small ones, and every vertical box's) share
// 256 MiB; growable bitmaps of horizontal boxes, which hold only the rows near the view, share
// 8 GiB of declared size and count a band of rows, a full width each, with those held whole. The
// reader accepts exactly what the boxes count as within the limits, and a small file still asks
// for little memory that is really held.
TEST_F(TextFileTest, TheSheetsBitmapBudgetsForBitmapsHeldWholeAndGrowable)
{
    ASSERT_EQ(CWordsBase::kGrowableFromBytes, int64_t(4) << 20);
    const int32_t underGrowable = int32_t(CWordsBase::kGrowableFromBytes / (800 * 4)) - 1;   // 1309 rows
    const int32_t gibRows = int32_t(CWordsBase::kMaxBitmapBytes / (800 * 4));                // 335544 rows
    const struct {
        const char* name;
        int boxes;
        int32_t width, height, kind;
        bool accepted;
    } cases[] = {
        {"64 boxes just under the growable size", 64, 800, underGrowable, kBoxHorizontal, true},
        {"65 boxes just under the growable size", 65, 800, underGrowable, kBoxHorizontal, false},
        {"a growable box far past 256 MiB", 1, 800, gibRows, kBoxHorizontal, true},
        {"8 growable boxes of 1 GiB", 8, 800, gibRows, kBoxHorizontal, true},
        {"9 growable boxes of 1 GiB", 9, 800, gibRows, kBoxHorizontal, false},
        {"a vertical box past 256 MiB", 1, 800, 83887, kBoxVertical, false},
        {"a vertical box of 256 MiB", 1, 800, 83886, kBoxVertical, true},
        {"a growable band of the widest rows past 256 MiB", 1, CWordsBase::kMaxBitmapSide, 65, kBoxHorizontal, false},
        {"a growable band of the widest rows of 256 MiB", 1, CWordsBase::kMaxBitmapSide, 64, kBoxHorizontal, true},
        {"two of them", 2, CWordsBase::kMaxBitmapSide, 64, kBoxHorizontal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ManyBoxes(c.boxes, c.width, c.height, c.kind);
        EXPECT_LT(bytes.size(), 1000u * size_t(c.boxes));
        std::vector<LoadedBox> parsed;
        EXPECT_EQ(Parse(bytes, parsed), c.accepted ? 0 : -1);
        // The editor counts the same boxes the same way.
        Plain p = OneBox();
        p.box.flags = c.kind | kBoxFixed;
        p.box.box.right = p.box.box.left + c.width;
        p.box.box.bottom = p.box.box.top + c.height;
        p.box.bitmapWidth = c.width;
        p.box.bitmapHeight = c.height;
        CWordsBase::SheetBitmapBytes sum;
        for (int i = 0; i < c.boxes; ++i) MakeLoadedBox(p.box, &host)->CountBitmapHeld(sum);
        EXPECT_EQ(sum.WithinLimits(), c.accepted);
        EXPECT_LE(sum.whole, c.accepted ? CWordsBase::kMaxSheetBitmapBytes : INT64_MAX);
    }
}

// A loaded horizontal box of a growable bitmap renders, when drawn, only the rows shown, so that
// opening a file of boxes with a huge declared size takes memory for what the view shows.
TEST_F(TextFileTest, ALoadedGrowableBoxRendersOnlyTheRowsShown)
{
    Plain p = OneBox();
    const int32_t rows = 40000;
    p.box.flags = kBoxHorizontal | kBoxFixed;
    p.box.box.bottom = p.box.box.top + rows;
    p.box.bitmapHeight = rows;
    p.cells[1].y = rows - 100;
    std::vector<LoadedBox> parsed;
    ASSERT_EQ(Parse(p.Encode(), parsed), 0);
    auto box = MakeLoadedBox(parsed[0].descriptor, &host);
    box->TakeLoadedRuns(parsed[0].runs.runs);
    const auto inked = [&box](int32_t top, int32_t bottom) {
        const gdip::Bitmap* b = box->Bitmap();
        int n = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 0; x < 100; ++x) n += b->Bits()[size_t(y) * size_t(b->Stride()) + size_t(x)] != 0;
        return n;
    };
    gdip::Bitmap surface(800, 600, gdip::PixelFormat32bppPARGB);
    gdip::Graphics graphics(&surface);
    box->DrawBitmapSeen(graphics, box->BoxRect().left, box->BoxRect().top);
    ASSERT_NE(box->Bitmap(), nullptr);
    EXPECT_TRUE(box->Bitmap()->IsGrowable());
    EXPECT_GT(inked(0, 40), 0);
    EXPECT_EQ(inked(rows - 100, rows - 60), 0);
    // Drawn whole, the rest is rendered too.
    box->DrawBitmap(graphics, box->BoxRect().left, box->BoxRect().top);
    EXPECT_GT(inked(rows - 100, rows - 60), 0);
}

}   // namespace
}   // namespace text_test
