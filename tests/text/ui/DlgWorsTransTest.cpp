// The edit overlay: keys and characters as sequences with the cells and caret they leave, the
// caret rule under zoom, the mouse-selection threshold, the cell highlight, the context menu,
// placement and the background it keeps of the sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Clipboard.h"

#include "platform/Dialogs.h"
#include "tests/text/ui/LayerFixture.h"

using namespace layer_test;

namespace {

// Plays a script into the edited box: letters are typed; '<' '>' are the arrow keys, '~' is the
// Return key, '^' is the character 13, '#' is Backspace, '!' is the Delete key going down and up,
// '|' lets the typing thread flush. A flush ends it.
void Play(LayerHarness& h, const std::u16string& script)
{
    for (char16_t c : script) {
        switch (c) {
        case u'<': h.KeyDown(VK_LEFT); break;
        case u'>': h.KeyDown(VK_RIGHT); break;
        case u'~':
            if (!h.KeyDown(VK_RETURN)) h.Char(13);   // a key-down no one took makes its character
            break;
        case u'^': h.Char(13); break;
        case u'#':
            if (!h.KeyDown(VK_BACK)) h.Char(8);
            break;
        case u'!':
            h.KeyDown(VK_DELETE);
            h.KeyUp(VK_DELETE);
            break;
        case u'|': h.Flush(); break;
        default: h.Char(c); break;
        }
    }
    h.Flush();
}

class DlgWorsTransTest : public ::testing::Test {
protected:
    // A box at (290, 192) with text typed at the sheet caret (300, 200), still edited.
    CWordsBase& BoxWith(const std::u16string& text)
    {
        h.Click(300, 200);
        Play(h, text);
        return *h.Box();
    }

    LayerHarness h;
};

TEST_F(DlgWorsTransTest, KeySequences)
{
    struct Case {
        const char16_t* script;
        const char16_t* text;
        int32_t caretState;
        int32_t caretX;   // box coordinates; every character is 10 wide from x 10
        int32_t caretY;
    } cases[] = {
        {u"abc", u"abc", kCaretAtEnd, 40, 8},
        // Arrows act after the codes typed before them, flushed or not.
        {u"abc<X", u"abXc", kCaretInside, 40, 8},
        {u"abc|<X", u"abXc", kCaretInside, 40, 8},
        {u"ab<<<X", u"Xab", kCaretInside, 20, 8},
        {u"ab<>>>X", u"abX", kCaretAtEnd, 40, 8},
        // Return is one break whether it comes as a key or as a character.
        {u"ab~c", u"ab\rc", kCaretAtEnd, 20, 27},
        {u"ab^c", u"ab\rc", kCaretAtEnd, 20, 27},
        {u"a~~", u"a\r\r", kCaretAtEnd, 10, 46},
        // Control codes other than the shortcuts and Backspace are ignored.
        {u"a\x01\x09\x1b" u"b", u"ab", kCaretAtEnd, 30, 8},
        // Text from an input method arrives as characters like any other.
        {u"中文<字", u"中字文", kCaretInside, 30, 8},
        // Backspace and Delete act where the codes before them left the caret, once each.
        {u"abc#d", u"abd", kCaretAtEnd, 40, 8},
        {u"abc|<<!X", u"aXc", kCaretInside, 30, 8},
        {u"ab~#c", u"abc", kCaretAtEnd, 40, 8},
        // The last character gone, the box goes; the next makes a new one at the same place.
        {u"a#b", u"b", kCaretAtEnd, 20, 8},
    };
    for (const Case& c : cases) {
        const std::u16string script(c.script);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        LayerHarness local;
        local.Click(300, 200);
        Play(local, script);
        const CWordsBase& box = *local.Box();
        EXPECT_EQ(TextOf(box), std::u16string(c.text));
        EXPECT_EQ(box.GetCaretState(), c.caretState);
        EXPECT_EQ(box.CaretPoint().x, c.caretX);
        EXPECT_EQ(box.CaretPoint().y, c.caretY);
        EXPECT_EQ(GetCaretState().rect.left, c.caretX);
        EXPECT_EQ(local.Layer().WaitingCodes(), 0);
    }
}

TEST_F(DlgWorsTransTest, TypingReplacesAMouseSelection)
{
    CWordsBase& box = BoxWith(u"abcdef");
    h.Press(290 + 21, 200);   // before "b"
    h.Move(290 + 48, 200);
    h.Release(290 + 48, 200);
    ASSERT_EQ(h.Overlay().EditState(), OverlaySelection);
    std::u16string kept;
    for (const WordsRun* run : box.Runs())
        for (const WordCell* cell : run->cells)
            kept.push_back(cell->flags & kCellHighlighted ? u'_' : char16_t(cell->code));
    ASSERT_NE(kept.find(u'_'), std::u16string::npos);
    std::u16string expected = kept.substr(0, kept.find(u'_')) + u"XY" + kept.substr(kept.rfind(u'_') + 1);
    Play(h, u"XY");
    EXPECT_EQ(TextOf(box), expected);
    EXPECT_EQ(h.Overlay().EditState(), OverlayCaret);
    EXPECT_FALSE(box.HasSelection());
}

TEST_F(DlgWorsTransTest, TypingOverAWholeBoxSelectionStartsAFreshRun)
{
    WordsFormat red = DefaultFormat();
    red.colour = 0xFFFF0000;
    CWordsBase& box = BoxWith(u"abc");
    h.Layer().SetFormat(red);   // made pending: the caret stands in the box
    h.Press(290 + 10, 200);     // before "a"
    h.Move(290 + 60, 200);      // past "c"
    h.Release(290 + 60, 200);
    ASSERT_EQ(h.Overlay().EditState(), OverlaySelection);
    Play(h, u"Z");
    EXPECT_EQ(TextOf(box), u"Z");
    ASSERT_EQ(box.Runs().size(), 1u);
    EXPECT_EQ(box.Runs().front()->Format().colour, h.Layer().CurrentFormat().colour);
    EXPECT_EQ(box.CaretPoint().x, 20);
    EXPECT_EQ(box.CaretPoint().y, 8);
}

TEST_F(DlgWorsTransTest, HoldingAKeyInsertsEveryCodeAtMost32AtATime)
{
    CWordsBase& box = BoxWith(u"a");
    for (int i = 0; i < 32; ++i) h.Char(u'x');
    EXPECT_EQ(h.Layer().WaitingCodes(), 32);
    EXPECT_EQ(TextOf(box).size(), 1u);
    h.Char(u'y');   // the full buffer goes into the box first
    EXPECT_EQ(TextOf(box), u"a" + std::u16string(32, u'x'));
    EXPECT_EQ(h.Layer().WaitingCodes(), 1);
    for (int i = 0; i < 40; ++i) h.Char(u'z');
    h.Flush();
    EXPECT_EQ(TextOf(box), u"a" + std::u16string(32, u'x') + u"y" + std::u16string(40, u'z'));
}

TEST_F(DlgWorsTransTest, CharactersAreConsumedAndNeedACaret)
{
    CWordsBase& box = BoxWith(u"ab");
    EXPECT_TRUE(Window::PumpMessage(MSG{&h.Overlay(), WM_CHAR, WPARAM('c'), 1}));
    h.Overlay().SetEditState(OverlayNone);
    EXPECT_TRUE(Window::PumpMessage(MSG{&h.Overlay(), WM_CHAR, WPARAM('d'), 1}));
    EXPECT_TRUE(h.KeyDown(VK_RETURN));
    h.Flush();
    EXPECT_EQ(TextOf(box), u"abc");
}

TEST_F(DlgWorsTransTest, CaretRuleUnderZoom)
{
    BoxWith(u"a");
    struct Case {
        int32_t zoom, height, x, y;
        RECT caret;
    } cases[] = {
        {100, 20, 10, 8, {10, 8, 12, 28}},
        {150, 20, 10, 8, {15, 12, 18, 42}},   // (25 / 10) x 1.5 + 0.5 = 3.5: 3 wide, 30 high
        {200, 16, 10, 8, {20, 16, 24, 48}},
        {50, 4, 10, 8, {5, 4, 6, 6}},         // 0 wide becomes 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        h.Overlay().SetZoom(c.zoom);
        h.Overlay().CreateCaretAt(c.height, c.x, c.y);
        const CaretInfo caret = GetCaretState();
        EXPECT_EQ(caret.owner, &h.Overlay());
        EXPECT_TRUE(caret.visible);
        EXPECT_EQ(caret.rect, c.caret);
    }
}

TEST_F(DlgWorsTransTest, ZoomPlacesTheOverlayAndMapsPresses)
{
    const CWordsBase& box = BoxWith(u"abcdef");
    EXPECT_EQ(h.Overlay().SetZoom(100), -1);
    h.view->zoom = 150;
    EXPECT_EQ(h.Layer().SetZoom(150), 0);
    const RECT r = box.BoxRect();
    EXPECT_EQ(h.Overlay().WindowRect(), (RECT{MulDiv(r.left, 150, 100), MulDiv(r.top, 150, 100),
                                              MulDiv(r.right, 150, 100), MulDiv(r.bottom, 150, 100)}));
    // The caret of the box's run, made again at the new scale: (16 + 5) / 10 = 2, x 1.5 = 3.
    EXPECT_EQ(GetCaretState().rect, (RECT{105, 12, 108, 36}));

    // A press 45, 21 pixels into the window is 30, 14 in the box.
    const RECT w = h.Overlay().WindowRect();
    h.Overlay().PressAt(POINT{w.left + 45, w.top + 21});
    EXPECT_EQ(h.Overlay().PressPoint().x, 30);
    EXPECT_EQ(h.Overlay().PressPoint().y, 14);

    RECT z{10, 8, 20, 27};
    EXPECT_EQ(h.Overlay().InvalidateZoomed(z), 0);
    EXPECT_EQ(z, (RECT{7, 4, 37, 48}));   // inflated by 5, then x 1.5 truncated
    h.Overlay().SetZoom(100);
    RECT same{10, 8, 20, 27};
    EXPECT_EQ(h.Overlay().InvalidateZoomed(same), -1);
    EXPECT_EQ(same, (RECT{10, 8, 20, 27}));
}

TEST_F(DlgWorsTransTest, DragThresholdBeforeASelectionStarts)
{
    BoxWith(u"abcdefghijklmn");
    // The press at box point (55, 16); the overlay stands at (290, 192).
    struct Case {
        int32_t dx, dy;
        bool starts;
    } cases[] = {
        {4, 0, false}, {-4, 0, false}, {0, 4, false}, {0, -4, false},
        {5, 0, true},  {0, 5, true},   {-5, 0, false}, {0, -5, false},
        {-6, 0, true}, {0, -6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        h.Press(290 + 55, 192 + 16);
        ASSERT_EQ(h.Overlay().EditState(), OverlayCaret);
        EXPECT_FALSE(h.Overlay().HasSnapshot());
        h.Move(290 + 55 + c.dx, 192 + 16 + c.dy);
        EXPECT_EQ(h.Overlay().HasSnapshot(), c.starts);
        h.Release(290 + 55 + c.dx, 192 + 16 + c.dy);
    }
}

TEST_F(DlgWorsTransTest, MouseSelectionHighlightsCellsAndAnArrowCollapsesIt)
{
    CWordsBase& box = BoxWith(u"abcdefgh");
    h.Press(290 + 21, 200);
    h.Move(290 + 65, 200);
    h.Release(290 + 65, 200);
    ASSERT_EQ(h.Overlay().EditState(), OverlaySelection);
    ASSERT_TRUE(box.HasSelection());
    // The selected cells carry the highlight over the snapshot of the bitmap.
    ARGB selected = 0, plain = 0;
    box.Bitmap()->GetPixel(35, 26, &selected);   // below the glyph of "c": highlight only
    box.Bitmap()->GetPixel(95, 26, &plain);      // "i" is not selected
    EXPECT_EQ(plain, kBlankPixel);
    EXPECT_EQ(selected >> 24, 0x64u);
    for (int shift : {0, 8, 16})   // the highlight colour, give or take the rounding of the blend
        EXPECT_NEAR(int((selected >> shift) & 0xFF), int((kSelectionColour >> shift) & 0xFF), 2);

    h.Overlay().PaintCellSelection(false, RECT{30, 8, 40, 27});
    box.Bitmap()->GetPixel(35, 26, &selected);
    EXPECT_EQ(selected, kBlankPixel);

    h.KeyDown(VK_LEFT);
    EXPECT_EQ(h.Overlay().EditState(), OverlayCaret);
    EXPECT_FALSE(box.HasSelection());
}

// The bitmap's rows top..bottom, as they stand.
std::vector<uint32_t> RowsOf(const gdip::Bitmap& bitmap, int32_t top, int32_t bottom)
{
    std::vector<uint32_t> rows;
    for (int32_t y = top; y < bottom; ++y) {
        const uint32_t* row = bitmap.Bits() + size_t(y) * size_t(bitmap.Stride());
        rows.insert(rows.end(), row, row + bitmap.GetWidth());
    }
    return rows;
}

// Where two sets of rows of that width first differ, or empty.
std::string FirstDifference(const std::vector<uint32_t>& have, const std::vector<uint32_t>& want, int32_t width)
{
    if (have.size() != want.size()) return "the sizes differ";
    for (size_t i = 0; i < have.size(); ++i)
        if (have[i] != want[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d) is %08x, not %08x", int(i % size_t(width)),
                          int(i / size_t(width)), have[i], want[i]);
            return text;
        }
    return std::string();
}

// Every character a block of a colour of its own over its cell, so that a fresh render is exact.
class BlockGlyphs : public GlyphSource {
public:
    int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun&) override
    {
        wordId = int32_t(code) + 1000;
        return 0;
    }
    int DrawGlyph(const WordsRun&, WordCell& cell, gdip::Graphics& graphics, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) override
    {
        const gdip::SolidBrush brush(0xFF000000u | ((uint32_t(cell.code) * 2654435761u) >> 8));
        graphics.FillRectangle(&brush, left, top, right - left, bottom - top);
        return 0;
    }
};

TEST_F(DlgWorsTransTest, ADragInALongBoxCopiesOnlyWhatItHighlightsAndEveryPixelStaysRight)
{
    BlockGlyphs blocks;
    SetGlyphSource(&blocks);
    // One paragraph far taller than the view (sheet rows 0 to 900), and a key at its start: the
    // lines the view does not show are left out of date.
    h.Click(300, 200);
    h.Char(u'a');
    for (int i = 1; i < 12000; ++i) h.Layer().QueueChar(u'a' + i % 26);
    h.Flush();
    auto& box = dynamic_cast<CWords&>(*h.Box());
    const WordCell* last = box.Runs().back()->cells.back();
    ASSERT_GT(box.BoxRect().top + last->y, 2500);
    h.Click(290 + 11, 192 + 12);   // before the first character
    Play(h, u"x");

    // The first move copies the part of the bitmap it highlights, no more.
    h.Press(290 + 11, 192 + 12);
    h.Move(290 + 200, 192 + 30);
    ASSERT_EQ(h.Overlay().EditState(), OverlaySelection);
    EXPECT_TRUE(h.Overlay().SnapshotHolds(10, 12));
    EXPECT_FALSE(h.Overlay().SnapshotHolds(10, 800));

    // Out of view and back, the frame gives back what lies far from it, and out again (over
    // rows given back): the selection ends far below the view.
    h.Move(290 + 200, 192 + last->y - 40);
    EXPECT_TRUE(h.Overlay().SnapshotHolds(10, last->y - 60));
    h.Move(290 + 300, 192 + 300);
    box.KeepPixelsNear(h.view->BackBufferRect);
    h.Move(290 + 300, 192 + last->y - 300);
    h.Release(290 + 300, 192 + last->y - 300);
    ASSERT_TRUE(box.HasSelection());

    // Drawn anywhere (everything rendered), the bitmap is a fresh render with the highlight.
    auto renderAll = [&] {
        gdip::Bitmap scratch(1, 1, gdip::PixelFormat32bppPARGB);
        gdip::Graphics graphics(&scratch);
        box.DrawBitmap(graphics, 0, 0);
    };
    const int32_t rows = std::min(box.BoxHeight(), int32_t(box.Bitmap()->GetHeight()));
    renderAll();
    const std::vector<uint32_t> selected = RowsOf(*box.Bitmap(), 0, rows);
    box.RenderEverything();
    renderAll();
    {
        gdip::Graphics g(box.Bitmap());
        const gdip::SolidBrush brush(kSelectionColour);
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells)
                if (!cell->IsBreak() && (cell->flags & kCellHighlighted))
                    g.FillRectangle(&brush, cell->x, cell->y, cell->width + run->Format().spacing, cell->lineHeight);
    }
    EXPECT_EQ(FirstDifference(selected, RowsOf(*box.Bitmap(), 0, rows), int32_t(box.Bitmap()->GetWidth())), "");

    // With the selection gone, it is a fresh render.
    box.RenderEverything();
    renderAll();
    h.Press(290 + 11, 192 + 12);
    h.Move(290 + 200, 192 + last->y - 40);
    h.Release(290 + 200, 192 + last->y - 40);
    h.Press(290 + 11, 192 + 12);   // ends the selection
    h.Release(290 + 11, 192 + 12);
    ASSERT_FALSE(box.HasSelection());
    renderAll();
    const std::vector<uint32_t> cleared = RowsOf(*box.Bitmap(), 0, rows);
    box.RenderEverything();
    renderAll();
    EXPECT_EQ(FirstDifference(cleared, RowsOf(*box.Bitmap(), 0, rows), int32_t(box.Bitmap()->GetWidth())), "");
}

TEST_F(DlgWorsTransTest, ThePressMovesTheCaretAfterWaitingCodesAreIn)
{
    CWordsBase& box = BoxWith(u"abc");
    h.Type(u"de");   // not flushed yet
    h.Press(290 + 21, 200);   // before "b"
    h.Release(290 + 21, 200);
    h.Type(u"X");
    h.Flush();
    EXPECT_EQ(TextOf(box), u"aXbcde");
}

// A press in the box's right margin, where no caret can stand, leaves no caret showing: not the
// one from before the press either.
TEST_F(DlgWorsTransTest, APressWhereNoCaretCanStandShowsNone)
{
    CWordsBase& box = BoxWith(u"abc");
    ASSERT_EQ(GetCaretState().owner, &h.Overlay());
    const RECT r = box.BoxRect();
    h.Press(r.right - 5, (r.top + r.bottom) / 2);
    h.Release(r.right - 5, (r.top + r.bottom) / 2);
    EXPECT_EQ(h.Overlay().EditState(), OverlayNone);
    const CaretInfo caret = GetCaretState();
    EXPECT_FALSE(caret.owner == &h.Overlay() && caret.visible);
    h.Type(u"X");
    h.Flush();
    EXPECT_EQ(TextOf(box), u"abc");
    // A press on the text brings the caret back.
    h.Press(r.left + 21, (r.top + r.bottom) / 2);
    h.Release(r.left + 21, (r.top + r.bottom) / 2);
    EXPECT_EQ(h.Overlay().EditState(), OverlayCaret);
    EXPECT_EQ(GetCaretState().owner, &h.Overlay());
    EXPECT_TRUE(GetCaretState().visible);
}

TEST_F(DlgWorsTransTest, ContextMenuOffersCutCopyPaste)
{
    BoxWith(u"abc");
    ui_script::Reset();
    ASSERT_TRUE(PutClipboardPlainText("Z"));
    ui_script::QueuePopupChoice(ID_EDIT_PASTE);
    Window::PumpMessage(MSG{&h.Overlay(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 10)});
    ASSERT_EQ(ui_script::PopupMenus().size(), 1u);
    const auto& menu = ui_script::PopupMenus().front();
    EXPECT_EQ(menu.ids, (std::vector<UINT>{ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}));
    EXPECT_EQ(menu.owner, &h.Overlay());
    POINT screen{20, 10};
    h.Overlay().ClientToScreen(screen);
    EXPECT_EQ(menu.screenPoint.x, screen.x);
    EXPECT_EQ(menu.screenPoint.y, screen.y);
    for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) EXPECT_TRUE(h.Overlay().QueryCommand(id).Enabled());
    // The chosen paste went in at the caret.
    EXPECT_EQ(TextOf(*h.Box()), u"abcZ");
}

// What the screen shows of the overlay, as the paints of every key have left it, is what a fresh
// paint of the whole overlay shows: keys at the start of a line of a vertical box push its end into
// the next column and, now and then, every later column one column on.
TEST_F(DlgWorsTransTest, TheScreenOfTheOverlayShowsAFreshPaintAfterEveryKey)
{
    WordsFormat vertical = DefaultFormat();
    vertical.direction = kDirectionVertical;
    vertical.spacing = int32_t(double(vertical.font.lfHeight) * 1.2);
    h.Layer().SetFormat(vertical);
    h.Click(60, 60);
    const std::u16string line = u"abcdefghijklmnopqrstuvwxy";
    std::u16string text;
    for (int i = 0; i < 6; ++i) text += (i ? u"^" : u"") + line;
    Play(h, text);
    for (size_t i = 0; i < 5 * (line.size() + 1); ++i) h.KeyDown(VK_LEFT);   // the start of the second line
    ProcessEvents();
    const int32_t width = h.Box()->BoxRect().right - h.Box()->BoxRect().left;
    for (int key = 0; key < 120; ++key) {
        h.Char(char16_t(u'A' + key % 26));
        h.Flush();
        ProcessEvents();
        const GdiBitmap shown = h.Overlay().ShownClient();
        const GdiBitmap fresh = h.Overlay().PrintClient(RGB(255, 0, 255));
        ASSERT_FALSE(shown.IsNull());
        ASSERT_EQ(shown.Width(), fresh.Width());
        ASSERT_EQ(shown.Height(), fresh.Height());
        std::string difference;
        for (int32_t y = 0; y < shown.Height() && difference.empty(); ++y)
            for (int32_t x = 0; x < shown.Width(); ++x)
                if (shown.GetPixel(x, y) != fresh.GetPixel(x, y)) {
                    difference = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                    break;
                }
        ASSERT_EQ(difference, "") << "after key " << key;
    }
    // The keys moved later columns on.
    EXPECT_GT(h.Box()->BoxRect().right - h.Box()->BoxRect().left, width);
}

TEST_F(DlgWorsTransTest, BackgroundIsFilledInAsTheBackBufferGrows)
{
    // The back buffer covers only the top of the box's bitmap rectangle (290, 192) - (1090, 392),
    // or only its left part; a point of the bitmap rectangle it covers and one it does not.
    struct Case {
        RECT back;
        POINT covered, uncovered;
    };
    for (const Case& c : {Case{RECT{0, 0, 1200, 300}, POINT{5, 5}, POINT{5, 150}},
                          Case{RECT{0, 0, 500, 900}, POINT{5, 150}, POINT{400, 5}}}) {
        SCOPED_TRACE(testing::Message() << "back buffer " << c.back);
        LayerHarness h;
        h.view->BackBufferRect = c.back;
        h.view->RedrawBuffers(0);
        h.Click(300, 200);
        h.Char('a');
        h.Flush();
        CDlgWorsTrans& overlay = h.Overlay();
        EXPECT_FALSE(overlay.BackgroundComplete());
        EXPECT_EQ(overlay.CapturedRect(), c.back);
        EXPECT_EQ(overlay.BackgroundPixel(c.covered.x, c.covered.y), kSheetColour);
        EXPECT_EQ(overlay.BackgroundPixel(c.uncovered.x, c.uncovered.y), RGB(255, 255, 255));   // not covered yet

        // The view scrolled: the frame now covers all of it, in another colour.
        h.view->BackBufferRect = RECT{0, 0, 1200, 900};
        h.view->RedrawBuffers(0);
        h.view->FrameBuffer().FillSolidRect(RECT{0, 0, 1200, 900}, RGB(1, 2, 3));
        EXPECT_EQ(h.Layer().PaintOverlayBackground(h.view->BackBufferRect), 0);
        EXPECT_TRUE(overlay.BackgroundComplete());
        EXPECT_EQ(overlay.BackgroundPixel(c.covered.x, c.covered.y), kSheetColour);   // kept
        EXPECT_EQ(overlay.BackgroundPixel(c.uncovered.x, c.uncovered.y), RGB(1, 2, 3));   // the new strip
        EXPECT_EQ(overlay.UpdateBackground(h.view->BackBufferRect), -1);
    }
}

TEST_F(DlgWorsTransTest, ABackgroundCapturedAgainShowsNothingOfTheLastCapture)
{
    // All of the bitmap rectangle (290, 192) - (1090, 592) is captured in the sheet colour.
    h.view->RedrawBuffers(0);
    h.Click(300, 200);
    h.Char('a');
    h.Flush();
    CDlgWorsTrans& overlay = h.Overlay();
    EXPECT_EQ(overlay.BackgroundPixel(5, 150), kSheetColour);
    // Now the back buffer covers only the top, and the box grows its bitmap: the new capture
    // shows white where the frame does not reach, whatever the memory held before.
    h.view->BackBufferRect = RECT{0, 0, 1200, 300};
    h.view->RedrawBuffers(0);
    const RECT first = h.Box()->BitmapRect();
    for (int i = 0; i < 60 && h.Box()->BitmapRect() == first; ++i) {
        h.Char(13);
        h.Flush();
    }
    ASSERT_NE(h.Box()->BitmapRect(), first);
    EXPECT_EQ(overlay.CapturedRect(), (RECT{0, 0, 1200, 300}));
    EXPECT_EQ(overlay.BackgroundPixel(5, 5), kSheetColour);
    EXPECT_EQ(overlay.BackgroundPixel(5, 150), RGB(255, 255, 255));
}

}   // namespace
