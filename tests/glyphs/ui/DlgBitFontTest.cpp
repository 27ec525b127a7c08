/*
 * Drives a glyph canvas with window messages and checks it by the pixels it shows and by the
 * records that saving leaves in a private glyph database. The fixture makes a host window and a
 * child canvas for each test; a test then begins a glyph, sets the pen, sends a stroke and reads
 * the ink back in glyph coordinates. A glyph has to be begun before strokes, pictures or saving
 * take effect, and replacing one needs a queued yes. Two of the later tests follow a saved glyph
 * into the word cache.
 */
#include "glyphs/ui/DlgBitFont.h"

#include "glyphs/GlyphPayload.h"
#include "glyphs/GlyphRecord.h"
#include "tests/glyphs/ui/GlyphUiTestSupport.h"

namespace {

using namespace glyph_ui_test;

constexpr COLORREF kInk = RGB(0, 0, 0);

class Canvas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.Create(nullptr, RECT{0, 0, 400, 320}, 0));
        Make(331, 281);
    }
    void TearDown() override
    {
        // A stroke cut short by a failed check must not leave the mouse captured for the next
        // test. The canvas goes before the host window, which is its parent.
        if (Window::GetCapture()) Window::ReleaseCapture();
        canvas.reset();
        host.DestroyWindow();
    }
    void Make(int32_t w, int32_t h)
    {
        canvas = std::make_unique<CDlgBitFont>();
        ASSERT_TRUE(canvas->CreateChild(&host, RECT{1, 1, 1 + w, 1 + h}));
        canvas->canvasWidth = w;
        canvas->canvasHeight = h;
    }
    void Pen(int32_t size, int32_t shape, int32_t mode = 0)
    {
        canvas->penSize = size;
        canvas->penShape = shape;
        canvas->drawMode = mode;
        canvas->ApplyInk();
    }
    // Turns glyph coordinates into the client coordinates of a mouse message. With a glyph placed
    // at (101, 76), glyph point (10, 10) becomes (111, 86).
    LPARAM At(int32_t gx, int32_t gy) const
    {
        return MAKELPARAM(gx + canvas->GlyphRect().left, gy + canvas->GlyphRect().top);
    }
    // The first point is the press, the others are moves with the button held, and the release
    // repeats the last point. The list must not be empty, as its first and last points are read
    // unchecked.
    void Stroke(std::initializer_list<POINT> points)
    {
        auto it = points.begin();
        canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(it->x, it->y));
        for (++it; it != points.end(); ++it) canvas->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(it->x, it->y));
        POINT last = *(points.end() - 1);
        canvas->SendMessage(WM_LBUTTONUP, 0, At(last.x, last.y));
    }
    // The ink pixels of the glyph, as (x, y) pairs in row order.
    std::vector<POINT> Ink()
    {
        std::vector<POINT> out;
        for (int32_t y = 0; y < canvas->GlyphHeight(); ++y)
            for (int32_t x = 0; x < canvas->GlyphWidth(); ++x)
                if (canvas->GlyphPixel(x, y) == kInk) out.push_back(POINT{x, y});
        return out;
    }
    // Also true when there is no ink at all, so callers pair it with a count or with pixels that
    // must be black.
    bool InkIn(const RECT& r)
    {
        for (POINT p : Ink())
            if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return false;
        return true;
    }
    GlyphRecord Stored(char16_t code, int32_t& wordId)
    {
        GlyphRecord record;
        EXPECT_EQ(TheGlyphDatabase().LoadActive(code, wordId, record), 0);
        return record;
    }

    PrivateGlyphDatabase db;
    Window host;
    std::unique_ptr<CDlgBitFont> canvas;
};

TEST_F(Canvas, GlyphSizesAndPlaces)
{
    // The places centre the glyph in the 331 x 281 canvas, rounding down: (331 - 128) / 2 = 101
    // and (281 - 128) / 2 = 76. The half flag halves the width and mode 1 doubles both sides.
    struct Case { int32_t half, mode, w, h, left, top; } cases[] = {
        {0, 0, 128, 128, 101, 76}, {1, 0, 64, 128, 133, 76}, {0, 1, 256, 256, 37, 12}, {1, 1, 128, 256, 101, 12}};
    for (const Case& c : cases) {
        ui_script::QueueMessageBoxAnswer(IDYES);
        ASSERT_EQ(canvas->BeginGlyph(c.half, c.mode, u'永'), 0);
        EXPECT_EQ(canvas->GlyphWidth(), c.w);
        EXPECT_EQ(canvas->GlyphHeight(), c.h);
        EXPECT_EQ(canvas->GlyphRect().left, c.left);
        EXPECT_EQ(canvas->GlyphRect().top, c.top);
        EXPECT_FALSE(canvas->ScrollsVertically());
    }
    // A glyph taller than the canvas scrolls from the top edge.
    Make(100, 100);
    ASSERT_EQ(canvas->BeginGlyph(0, 0, u'永'), 0);
    EXPECT_TRUE(canvas->ScrollsVertically());
    EXPECT_EQ(canvas->GlyphRect().top, 0);
    canvas->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(canvas->GetScrollPos(SB_VERT), 8);
    canvas->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(canvas->GetScrollPos(SB_VERT), 28);   // the last position: 128 - 100
    // SB_LINEDOWN has the same value as SB_LINERIGHT, so this is one step to the right.
    canvas->SendMessage(WM_HSCROLL, SB_LINEDOWN, 0);
    Pen(1, 0);
    canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    canvas->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(canvas->GlyphPixel(13, 33), kInk);   // scrolled down by 28 and across by 8
}

TEST_F(Canvas, BeginningAgainAsksFirst)
{
    ASSERT_EQ(canvas->BeginGlyph(0, 0, u'永'), 0);
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    Stroke({{10, 10}});
    ui_script::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(canvas->BeginGlyph(1, 1, u'A'), -1);
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"这样会清除以前的所有数据！");
    EXPECT_EQ(ui_script::MessageBoxes()[0].caption, u"编辑文字");
    // No is the default button, so pressing Enter by habit keeps the drawing.
    EXPECT_EQ(ui_script::MessageBoxes()[0].type, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(canvas->GlyphWidth(), 128);
    EXPECT_EQ(canvas->Code(), u'永');
    EXPECT_EQ(canvas->GlyphPixel(10, 10), kInk);
    ui_script::QueueMessageBoxAnswer(IDYES);
    EXPECT_EQ(canvas->BeginGlyph(1, 1, u'A'), 0);
    EXPECT_EQ(canvas->GlyphWidth(), 128);
    // The width is 128 for both the old and the new glyph; the height shows the change.
    EXPECT_EQ(canvas->GlyphHeight(), 256);
    EXPECT_TRUE(Ink().empty());
}

TEST_F(Canvas, NothingHappensWithoutAGlyphOrOffIt)
{
    EXPECT_EQ(canvas->SaveGlyph(), -1);
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 150));
    EXPECT_EQ(Window::GetCapture(), nullptr);
    ASSERT_EQ(canvas->BeginGlyph(0, 0, u'永'), 0);
    canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));   // left of the glyph
    EXPECT_EQ(Window::GetCapture(), nullptr);
    EXPECT_TRUE(Ink().empty());
}

TEST_F(Canvas, GoldenPixelsOfPenStrokes)
{
    ASSERT_EQ(canvas->BeginGlyph(0, 1, u'永'), 0);
    // Sizes 1 and 2 paint one pixel a point and show no preview; successive points are not joined.
    for (int32_t size : {1, 2}) {
        Pen(size, 0);
        Stroke({{10, 10}, {14, 10}});
        // The ink is not cleared between the two sizes, so a count that is still 2 shows that size
        // 2 paints the same pixels as size 1.
        EXPECT_EQ(Ink().size(), 2u);
        canvas->SendMessage(WM_MOUSEMOVE, 0, At(100, 100));
        EXPECT_EQ(canvas->PreviewPoint().x, -1);
    }
    ui_script::QueueMessageBoxAnswer(IDYES);
    canvas->BeginGlyph(0, 1, u'永');

    // Square pen 5 (half 2): the 4 x 4 square from (gx - 2, gy - 2), right and bottom excluded;
    // 6 makes the same dab.
    for (int32_t size : {5, 6}) {
        ui_script::QueueMessageBoxAnswer(IDYES);
        canvas->BeginGlyph(0, 1, u'永');
        Pen(size, 1);
        Stroke({{20, 20}, {40, 20}});
        std::vector<POINT> ink = Ink();
        // Two dabs of 16 pixels each. The first covers x 18 to 21 and the second 38 to 41, which
        // leaves the gap checked at x 22.
        ASSERT_EQ(ink.size(), 32u) << size;
        EXPECT_TRUE(InkIn(RECT{18, 18, 42, 22}));
        for (int32_t y = 18; y < 22; ++y)
            for (int32_t x : {18, 21, 38, 41}) EXPECT_EQ(canvas->GlyphPixel(x, y), kInk) << x << "," << y;
        EXPECT_NE(canvas->GlyphPixel(22, 20), kInk);
    }

    // Round pen 9 (half 4): a disc in (gx - 4, gy - 4)-(gx + 4, gy + 4), corners left white.
    ui_script::QueueMessageBoxAnswer(IDYES);
    canvas->BeginGlyph(0, 1, u'永');
    Pen(9, 0);
    Stroke({{60, 60}});
    EXPECT_TRUE(InkIn(RECT{56, 56, 64, 64}));
    const size_t disc = Ink().size();
    // A circle 8 across covers about 50 of the 64 pixels in its square. The bounds allow for edge
    // rounding yet still tell a disc from a full square.
    EXPECT_GE(disc, 44u);
    EXPECT_LT(disc, 64u);
    for (POINT p : std::initializer_list<POINT>{{60, 60}, {57, 60}, {62, 60}, {60, 57}, {60, 62}})
        EXPECT_EQ(canvas->GlyphPixel(p.x, p.y), kInk);
    for (POINT p : std::initializer_list<POINT>{{56, 56}, {63, 56}, {56, 63}, {63, 63}})
        EXPECT_NE(canvas->GlyphPixel(p.x, p.y), kInk);
    // Round pen 5: a smaller disc.
    Pen(5, 0);
    Stroke({{100, 100}});
    EXPECT_GE(Ink().size(), disc + 10);
    EXPECT_EQ(canvas->GlyphPixel(100, 100), kInk);
    EXPECT_NE(canvas->GlyphPixel(102, 100), kInk);
}

TEST_F(Canvas, GoldenPixelsOfStraightLines)
{
    ASSERT_EQ(canvas->BeginGlyph(0, 1, u'永'), 0);
    Pen(1, 0, 1);
    // In mode 1 the middle move only shifts the band and leaves no ink. The line runs from press
    // to release, so x 10 to 29 on row 60 makes the 20 pixels.
    Stroke({{10, 60}, {20, 70}, {30, 60}});
    std::vector<POINT> ink = Ink();
    ASSERT_EQ(ink.size(), 20u);   // the end pixel is not drawn
    EXPECT_TRUE(InkIn(RECT{10, 60, 30, 61}));
    EXPECT_EQ(canvas->BandEnd().x, -1);
    Stroke({{30, 62}, {10, 62}});   // drawn backwards: from 30 down to 11
    EXPECT_EQ(canvas->GlyphPixel(30, 62), kInk);
    EXPECT_EQ(canvas->GlyphPixel(11, 62), kInk);
    EXPECT_NE(canvas->GlyphPixel(10, 62), kInk);
    EXPECT_EQ(Ink().size(), 40u);

    Pen(7, 0, 1);
    Stroke({{40, 100}, {80, 100}});
    for (int32_t y = 97; y <= 103; ++y) EXPECT_EQ(canvas->GlyphPixel(60, y), kInk) << y;
    EXPECT_NE(canvas->GlyphPixel(60, 95), kInk);
    EXPECT_NE(canvas->GlyphPixel(60, 105), kInk);
    EXPECT_TRUE(InkIn(RECT{10, 60, 85, 105}));

    // A line released off the glyph is not drawn, and its band stays until a move without capture.
    const size_t before = Ink().size();
    canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 200));
    canvas->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(30, 200));
    // Client point (2, 2) is outside the glyph, which starts at (37, 12). The capture must be let
    // go all the same, or later mouse input would still go to the canvas.
    canvas->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Ink().size(), before);
    EXPECT_NE(canvas->BandEnd().x, -1);
    EXPECT_EQ(Window::GetCapture(), nullptr);
    canvas->SendMessage(WM_MOUSEMOVE, 0, At(50, 50));
    EXPECT_EQ(canvas->BandEnd().x, -1);
}

TEST_F(Canvas, SavedBitsAreTheDrawnPixelsExactly)
{
    ASSERT_EQ(canvas->BeginGlyph(0, 0, u'永'), 0);
    ASSERT_EQ(canvas->SaveGlyph(), 0);   // untouched: all white
    EXPECT_TRUE(LastBoxSaid(u"保存成功！"));
    int32_t firstId = -1;
    GlyphRecord blank = Stored(u'永', firstId);
    const uint8_t* payload = nullptr;
    size_t length = 0;
    ASSERT_TRUE(GlyphRecordPayload(blank, payload, length));
    // One bit a pixel: 128 * 128 / 8 = 2048. White is a clear bit, so an untouched glyph is all
    // zero bytes.
    ASSERT_EQ(length, 2048u);
    EXPECT_TRUE(std::all_of(payload, payload + length, [](uint8_t b) { return b == 0; }));

    Pen(5, 0);
    Stroke({{10, 10}, {30, 40}, {100, 120}});
    Pen(3, 1, 1);
    Stroke({{0, 127}, {127, 0}});
    // Set before Pen, so that its ApplyInk call finds the white ink. The dab at (64, 64) cuts the
    // diagonal just drawn, which tests that whitened pixels are saved as white.
    canvas->inkIndex = 1;   // white ink over black
    Pen(5, 1);
    Stroke({{64, 64}});
    ASSERT_EQ(canvas->SaveGlyph(), 0);
    int32_t id = -1;
    GlyphRecord record = Stored(u'永', id);
    EXPECT_NE(id, firstId);
    const GlyphRecordHeader h = ReadGlyphHeader(record.data());
    EXPECT_EQ(h.type, 0);
    EXPECT_EQ(h.width, 128);
    EXPECT_EQ(h.height, 128);
    ASSERT_TRUE(GlyphRecordPayload(record, payload, length));
    std::vector<uint8_t> pixels(128 * 128 * 3);
    UnpackMonoBits(128, payload, 128, pixels.data());
    int mismatches = 0, ink = 0;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            const COLORREF c = canvas->GlyphPixel(x, y);
            // A stored bit holds only two colours, so an in-between shade at an edge would be lost
            // on saving.
            ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
            // Stored rows run from the bottom up: glyph row 0 is unpacked row 127. A pixel takes
            // three bytes, and the first is enough to tell black from white.
            const uint8_t stored = pixels[size_t((127 - y) * 128 + x) * 3];
            if ((stored == 0) != (c == kInk)) ++mismatches;
            if (c == kInk) ++ink;
        }
    EXPECT_EQ(mismatches, 0);
    // Without this, a glyph with no ink at all could pass the comparison.
    EXPECT_GT(ink, 100);

    // Half width: 64 x 128, 1024 bytes.
    ui_script::QueueMessageBoxAnswer(IDYES);
    canvas->BeginGlyph(1, 0, u'A');
    ASSERT_EQ(canvas->SaveGlyph(), 0);
    record = Stored(u'A', id);
    ASSERT_TRUE(GlyphRecordPayload(record, payload, length));
    EXPECT_EQ(length, 1024u);
}

TEST_F(Canvas, SavedVersionIsTheOneTextUsesAtOnce)
{
    WordsRun run;
    run.Format().flags = kFormatUseGlyphs;
    int32_t wordId = -1;
    // This lookup has to come first: the cache then holds the miss, and the save below must
    // displace it.
    EXPECT_EQ(TheWordCache().FindGlyph(wordId, u'永', run), -1);   // remembered as missing
    ASSERT_EQ(canvas->BeginGlyph(0, 0, u'永'), 0);
    ASSERT_EQ(canvas->SaveGlyph(), 0);
    ASSERT_EQ(TheWordCache().FindGlyph(wordId, u'永', run), 0);
    const int32_t first = wordId;
    ASSERT_EQ(canvas->SaveGlyph(), 0);   // the same glyph again: a further version
    ASSERT_EQ(TheWordCache().FindGlyph(wordId, u'永', run), 0);
    EXPECT_NE(wordId, first);
}

TEST_F(Canvas, FailedStoreIsNotReportedAsSuccess)
{
    ASSERT_EQ(canvas->BeginGlyph(0, 0, u'永'), 0);
    // The glyph is begun before the path is spoilt, so that storing is the step that fails.
    TheGlyphDatabase().Path = db.dir.File(u"no/such/folder/glyphs.db");
    EXPECT_EQ(canvas->SaveGlyph(), -1);
    EXPECT_FALSE(AnyBoxSaid(u"保存成功！"));
    EXPECT_TRUE(LastBoxSaid(u"保存失败！"));
}

TEST_F(Canvas, PictureGlyphsAreStoredAsJpegAndDrawBack)
{
    const WString picture = db.dir.File(u"two.png");
    WriteTwoColourPicture(picture, 40, 40);
    EXPECT_EQ(canvas->LoadPicture(picture), -1);
    EXPECT_TRUE(LastBoxSaid(u"请先输入对应文字并按下编辑文字按钮！"));
    ASSERT_EQ(canvas->BeginGlyph(0, 0, u'永'), 0);
    EXPECT_EQ(canvas->LoadPicture(db.dir.File(u"none.png")), -1);
    EXPECT_TRUE(LastBoxSaid(u"图片加载失败！"));
    EXPECT_FALSE(canvas->HasPicture());
    ASSERT_EQ(canvas->LoadPicture(picture), 0);
    // The 40 x 40 picture is stretched over the 128 x 128 glyph: rows 10 and 120 would both miss
    // it if it were centred at its own size.
    EXPECT_EQ(GetRValue(canvas->GlyphPixel(64, 10)), 0xE0);
    EXPECT_EQ(GetBValue(canvas->GlyphPixel(64, 120)), 0xE0);

    Pen(1, 0);
    Stroke({{5, 5}});   // a stroke over the picture does not make it a bits glyph
    ASSERT_EQ(canvas->SaveGlyph(), 0);
    int32_t id = -1;
    GlyphRecord record = Stored(u'永', id);
    const GlyphRecordHeader h = ReadGlyphHeader(record.data());
    EXPECT_EQ(h.type, 4);
    EXPECT_EQ(h.scrambleMode, 1);
    const uint8_t* payload = nullptr;
    size_t length = 0;
    ASSERT_TRUE(GlyphRecordPayload(record, payload, length));
    ASSERT_GT(length, 2u);
    // 0xFF 0xD8 is the marker that opens a JPEG stream.
    EXPECT_EQ(payload[0], 0xFF);
    EXPECT_EQ(payload[1], 0xD8);

    // Drawn back through the glyph cache, in the picture's own colours.
    WordsRun run;
    run.Format().flags = kFormatUseGlyphs;
    WordCell cell;
    cell.kind = kCellGlyph;
    cell.code = u'永';
    cell.glyphId = id;
    gdip::Bitmap target(32, 32);
    {
        gdip::Graphics g(&target);
        ASSERT_EQ(TheWordCache().DrawGlyph(run, cell, g, 0, 0, 32, 32), 0);
    }
    ARGB top = 0, bottom = 0;
    target.GetPixel(16, 4, &top);
    target.GetPixel(16, 28, &bottom);
    // Rows 4 and 28 of 32 lie well inside the two halves. The limits are loose because JPEG and
    // scaling both shift colours a little.
    EXPECT_GT(ArgbRed(top), 180);
    EXPECT_LT(ArgbBlue(top), 80);
    EXPECT_GT(ArgbBlue(bottom), 180);
    EXPECT_LT(ArgbRed(bottom), 80);
}

}   // namespace
