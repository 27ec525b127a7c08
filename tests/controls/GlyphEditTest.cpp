#include "controls/DlgEditInput.h"
#include "controls/GlyphEdit.h"
#include "platform/Clipboard.h"
#include "tests/controls/ControlTestSupport.h"
#include "text/GlyphSource.h"

#include <memory>
#include <set>

namespace {

using namespace control_test;

// Claims a glyph (WordId code + 1000) for the codes given and paints it as a green block.
class GreenGlyphs : public GlyphSource {
public:
    int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun& run) override
    {
        if (!codes.count(char16_t(code)) || !(run.Format().flags & kFormatUseGlyphs)) return -1;
        wordId = int32_t(code) + 1000;
        return 0;
    }
    int DrawGlyph(const WordsRun&, WordCell& cell, gdip::Graphics& g, int32_t l, int32_t t, int32_t r, int32_t b) override
    {
        drawn.push_back(char16_t(cell.code));
        gdip::SolidBrush green(0xFF00FF00);
        g.FillRectangle(&green, l, t, r - l, b - t);
        return 0;
    }
    std::set<char16_t> codes;
    std::vector<char16_t> drawn;
};

// A field at (100, 10)-(300, 35): text rect (2, 1)-(173, 22), 171 wide; every character is 10
// pixels wide unless told otherwise.
class EditField : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTextMeasurer(&measurer);
        SetGlyphSource(&glyphs);
        ASSERT_TRUE(input.CreateHidden(&host.window));
        ASSERT_EQ(field.Create(&host.window, &host.dc, &input, RECT{100, 10, 300, 35}, 2, 7), 0);
    }
    void TearDown() override
    {
        field.FreeResources();
        DestroyCaret();
        SetTextMeasurer(nullptr);
        SetGlyphSource(nullptr);
        ui_script::SetClipboardUnavailable(false);
    }
    // A click of the dialog at a field point: activation, then the release the capture gets.
    void Click(int32_t fx, int32_t fy = 10)
    {
        if (field.IsActive()) {
            input.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fx, fy));
        } else {
            field.OnLButtonDown(100 + fx, 10 + fy);
        }
        Release(fx, fy);
    }
    void Release(int32_t fx, int32_t fy = 10)
    {
        if (Window::GetCapture() == &input) input.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(fx, fy));
        else if (Window::GetCapture()) Window::ReleaseCapture();
    }
    void PressAndDrag(int32_t fromX, std::initializer_list<int32_t> toX)
    {
        Click(fromX);   // activates
        input.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, 10));
        for (int32_t x : toX) input.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 10));
        Release(toX.size() ? *(toX.end() - 1) : fromX);
    }
    void Type(const WString& text)
    {
        for (char16_t c : text) Window::PumpMessage(MSG{&input, WM_CHAR, WPARAM(c), 1});
    }
    void Key(UINT vk) { Window::PumpMessage(MSG{&input, WM_KEYDOWN, vk, 1}); }
    std::vector<int32_t> Marked() const
    {
        std::vector<int32_t> out;
        for (size_t i = 0; i < field.Cells().size(); ++i)
            if (field.Cells()[i].flags & kCellHighlighted) out.push_back(int32_t(i));
        return out;
    }
    // Puts the caret after the text.
    void TypeAtEnd(const WString& text)
    {
        Click(170);
        Type(text);
    }

    FixedMeasurer measurer;
    GreenGlyphs glyphs;
    Host host;
    CDlgEditInput input;
    CGlyphEdit field;
};

TEST_F(EditField, NumbersAndSingleCharacters)
{
    struct Case { const char16_t* text; int result; int32_t value; } cases[] = {
        {u"12", 0, 12}, {u"-12", 0, -12}, {u"-", 0, 0}, {u"0", 0, 0},
        {u"1-2", -1, 0}, {u"--1", -1, 0}, {u"", -1, 0}, {u"1a", -1, 0}, {u"a1", -1, 0},
        {u"2147483647", 0, 2147483647}, {u"-2147483648", 0, INT32_MIN}, {u"2147483648", -1, 0},
        {u"123456789012345678901234567890", -1, 0},
    };
    for (const Case& c : cases) {
        field.SetText(c.text);
        int32_t value = 0;
        EXPECT_EQ(field.GetInt(value), c.result) << std::string(WideToUtf8(c.text));
        if (c.result == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
    char16_t code = 0;
    field.SetText(u"永");
    EXPECT_EQ(field.GetSingleChar(code), 0);
    EXPECT_EQ(code, u'永');
    field.SetText(u"永A");
    EXPECT_EQ(field.GetSingleChar(code), -1);
    field.SetText(u"");
    EXPECT_EQ(field.GetSingleChar(code), -1);
}

TEST_F(EditField, TextBitmapKeepsSixteenPixelsFreeAfterTheText)
{
    measurer.widths[u'W'] = 241;
    field.SetText(u"W");
    EXPECT_EQ(field.TextBitmapWidth(), 512);
    measurer.widths[u'W'] = 240;
    field.SetText(u"W");
    EXPECT_EQ(field.TextBitmapWidth(), 256);
}

TEST_F(EditField, GlyphCellsUseTheGlyphAndOthersTheFont)
{
    glyphs.codes = {u'永'};
    field.SetText(u"A永");
    ASSERT_EQ(field.Cells().size(), 2u);
    EXPECT_EQ(field.Cells()[0].kind, kCellFont);
    EXPECT_EQ(field.Cells()[1].kind, kCellGlyph);
    EXPECT_EQ(field.Cells()[1].glyphId, int32_t(u'永') + 1000);
    ARGB c = 0;
    field.TextBitmap()->GetPixel(15, 5, &c);
    EXPECT_EQ(c, 0xFF00FF00u);   // the glyph block at x 10 to 20
    field.TextBitmap()->GetPixel(5, 5, &c);
    EXPECT_NE(c, 0xFF00FF00u);
}

TEST_F(EditField, ClicksPlaceTheCaretByTheSplitPoint)
{
    field.SetText(u"ab");
    Click(8);   // text x 6: split of cell 0 (0 to 10) is 6
    EXPECT_TRUE(field.IsActive());
    EXPECT_TRUE(input.IsShown());
    EXPECT_EQ(field.State(), EditBeforeCell);
    EXPECT_EQ(field.CaretIndex(), 0);
    Click(9);
    EXPECT_EQ(field.State(), EditBeforeCell);
    EXPECT_EQ(field.CaretIndex(), 1);
    EXPECT_EQ(field.CaretTextX(), 10);
    Click(150);   // beyond the text
    EXPECT_EQ(field.State(), EditAtEnd);
    EXPECT_EQ(field.CaretIndex(), 1);
    EXPECT_EQ(field.CaretX(), 22);
    EXPECT_EQ(GetCaretState().owner, &input);
    EXPECT_EQ(GetCaretState().rect.right - GetCaretState().rect.left, 2);

    // A click outside deactivates: the input window goes and the dialog paints the face again.
    field.OnLButtonDown(10, 10);
    EXPECT_FALSE(field.IsActive());
    EXPECT_FALSE(input.IsShown());
    EXPECT_EQ(field.State(), EditIdle);
    EXPECT_EQ(GetCaretState().owner, nullptr);

    field.SetText(u"");
    Click(100);
    EXPECT_EQ(field.State(), EditAtEnd);
    EXPECT_EQ(field.CaretX(), 2);
}

TEST_F(EditField, TypingScrollsAndArrowsMoveTheCaret)
{
    TypeAtEnd(u"abcdefghijklmnopqr");   // 180 pixels in a 171-pixel text rect
    EXPECT_EQ(field.Scroll(), 180 - 171 + 16);
    EXPECT_EQ(field.CaretX(), 173 - 16);
    Type(u"stuvwxyzABCD");
    ASSERT_EQ(field.Cells().size(), 30u);
    for (int i = 0; i < 29; ++i) Key(VK_LEFT);
    EXPECT_EQ(field.CaretIndex(), 1);
    EXPECT_EQ(field.Scroll(), 4);   // each step past the left edge put the caret 16 pixels inside
    EXPECT_EQ(field.CaretX(), 2 + 10 - 4);
    Key(VK_LEFT);
    EXPECT_EQ(field.Scroll(), 0);   // caret text x 0, below the margin: the caret at the left edge
    EXPECT_EQ(field.CaretX(), 2);
    Key(VK_LEFT);   // at cell 0 nothing moves
    EXPECT_EQ(field.CaretIndex(), 0);
    Key(VK_RETURN);
    EXPECT_EQ(field.Cells().size(), 30u);
    Key(VK_RIGHT);
    Type(u"-");
    EXPECT_EQ(field.Text().substr(0, 3), u"a-b");
    Key(VK_DELETE);
    EXPECT_EQ(field.Text().substr(0, 3), u"a-c");
    Type(u"\b\b");
    EXPECT_EQ(field.Text().substr(0, 2), u"cd");
    EXPECT_EQ(field.Cells()[0].x, 0);
    EXPECT_EQ(field.Cells()[1].x, 10);
}

TEST_F(EditField, DragSelectsOnlyBeyondFivePixels)
{
    field.SetText(u"abcdefgh");
    struct Case { int32_t dx, dy; bool selects; } cases[] = {
        {-5, 0, false}, {0, -5, false}, {4, 0, false}, {0, 4, false}, {5, 0, true}, {0, 5, true}};
    for (const Case& c : cases) {
        Click(33);
        input.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(33, 10));
        input.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(33 + c.dx, 10 + c.dy));
        EXPECT_EQ(field.State() == EditSelecting, c.selects) << c.dx << "," << c.dy;
        Release(33);
    }
}

TEST_F(EditField, DragMarksTheCellsBetweenAnchorAndPointer)
{
    field.SetText(u"abcdefgh");
    PressAndDrag(33, {17});   // from before cell 3 to cell 1
    EXPECT_EQ(field.CaretIndex(), 3);
    EXPECT_EQ(Marked(), (std::vector<int32_t>{1, 2, 3}));
    PressAndDrag(33, {55});   // to cell 5 instead
    EXPECT_EQ(Marked(), (std::vector<int32_t>{3, 4, 5}));
    PressAndDrag(33, {17, 55, 45});   // across the anchor and back
    EXPECT_EQ(Marked(), (std::vector<int32_t>{3, 4}));
    // The selection shows as a translucent blue fill over the face.
    const COLORREF inside = field.Face().Pixel(2 + 35, 3);
    EXPECT_GT(GetBValue(inside), GetRValue(inside));

    Type(u"X");   // typing replaces the selection
    EXPECT_EQ(field.Text(), u"abcXfgh");
    EXPECT_EQ(field.State(), EditBeforeCell);
    EXPECT_EQ(field.CaretIndex(), 4);
}

TEST_F(EditField, DragThatTouchesNoCellDeletesNothing)
{
    field.SetText(u"abcdefgh");
    PressAndDrag(33, {180});   // right of the text rect, the text needs no scrolling
    EXPECT_EQ(field.State(), EditSelecting);
    EXPECT_EQ(field.SelectionEnd(), -1);
    Type(u"X");
    EXPECT_EQ(field.Text(), u"abcXdefgh");
}

TEST_F(EditField, DragBeyondTheRightEdgeScrollsByTwo)
{
    field.SetText(u"abcdefghijklmnopqrst");   // 200 pixels
    PressAndDrag(100, {120, 180, 180, 180});
    EXPECT_EQ(field.Scroll(), 6);
    EXPECT_EQ(field.SelectionEnd(), 11);
}

TEST_F(EditField, ClipboardCopyCutAndPaste)
{
    glyphs.codes = {u'永'};
    field.SetText(u"abcdefgh");
    Click(33);
    Type(WString(1, char16_t(24)));   // cut without a selection changes nothing
    EXPECT_EQ(field.Text(), u"abcdefgh");

    PressAndDrag(33, {17});
    Type(WString(1, char16_t(3)));
    WString unicode;
    std::string ansi;
    ASSERT_TRUE(GetClipboardUnicodeText(unicode));
    ASSERT_TRUE(GetClipboardAnsiText(ansi));
    EXPECT_EQ(unicode, u"bcd");
    EXPECT_EQ(ansi, "bcd");

    ui_script::SetClipboardUnavailable(true);
    Type(WString(1, char16_t(24)));   // the copy failed: nothing is deleted
    EXPECT_EQ(field.Text(), u"abcdefgh");
    ui_script::SetClipboardUnavailable(false);
    Type(WString(1, char16_t(24)));
    EXPECT_EQ(field.Text(), u"aefgh");

    PutClipboardTexts(u"永\r\nZ", "");
    Type(WString(1, char16_t(22)));
    EXPECT_EQ(field.Text(), u"a永Zefgh");
    EXPECT_EQ(field.Cells()[1].kind, kCellGlyph);
    EXPECT_EQ(field.CaretIndex(), 3);
    EXPECT_FALSE(glyphs.drawn.empty());
}

TEST_F(EditField, ClearButtonEmptiesTheField)
{
    field.OnLButtonDown(100 + 190, 10 + 12);   // the clear button of an empty field: only its look
    EXPECT_EQ(field.ClearState(), 2);
    EXPECT_EQ(field.State(), EditIdle);
    Release(190);
    field.OnLButtonUp(0, 0);
    EXPECT_EQ(field.ClearState(), 0);

    field.SetText(u"abc");
    field.OnLButtonDown(100 + 190, 10 + 12);
    EXPECT_TRUE(field.Cells().empty());
    EXPECT_EQ(field.Scroll(), 0);
    EXPECT_EQ(field.TextBitmapWidth(), 256);
}

// A dialog whose fields share one input window, as the screenshots' coordinate dialog does,
// frees its controls (the input window with them) and then still gets a press: every field is
// inactive and no press reaches the freed window.
TEST(EditFieldsOfADialog, APressAfterTheControlsWereFreedTouchesNothing)
{
    FixedMeasurer measurer;
    SetTextMeasurer(&measurer);
    Host host;
    auto input = std::make_unique<CDlgEditInput>();
    ASSERT_TRUE(input->CreateHidden(&host.window));
    CGlyphEdit fields[2];
    const RECT rects[2] = {{100, 10, 300, 35}, {100, 50, 300, 75}};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(fields[i].Create(&host.window, &host.dc, input.get(), rects[i], 2, 7), 0);
    auto press = [&](int32_t x, int32_t y) {
        int results = 0;
        for (CGlyphEdit& f : fields) results = results * 10 + (f.OnLButtonDown(x, y) == -1 ? 1 : 0);
        if (Window::GetCapture()) Window::ReleaseCapture();
        return results;
    };
    press(150, 20);   // the first field takes the input window
    ASSERT_TRUE(fields[0].IsActive());
    ASSERT_EQ(input->ActiveField(), &fields[0]);

    // Freed as the dialogs free them when they end.
    for (CGlyphEdit& f : fields) f.FreeResources();
    DestroyCaret();
    input->DestroyWindow();
    input.reset();
    for (const CGlyphEdit& f : fields) {
        EXPECT_FALSE(f.IsActive());
        EXPECT_EQ(f.State(), EditIdle);
    }
    EXPECT_EQ(press(150, 60), 1);    // in the second field's text: it has no input window to take
    EXPECT_EQ(press(150, 20), 10);   // in the first one's
    EXPECT_EQ(press(5, 5), 0);       // outside both
    for (const CGlyphEdit& f : fields) EXPECT_FALSE(f.IsActive());
    SetTextMeasurer(nullptr);
}

}   // namespace
