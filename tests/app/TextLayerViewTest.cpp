// The text layer in the running program: text mode from its command, a click on the sheet and keys
// through the message loop make a box that the typing thread fills; the overlay follows the zoom;
// typing near the sheet's right edge grows the sheet; leaving text mode ends the editing.
#include <gtest/gtest.h>

#include "common/Resources.h"
#include "tests/app/SheetViewFixture.h"
#include "text/TextMeasurer.h"
#include "text/ui/DlgWorsTrans.h"

namespace {

// Every character 10 wide and as high as its font, so that positions are exact.
class FixedMeasurer : public TextMeasurer {
public:
    SIZE MeasureChar(const LOGFONTW& font, char16_t) override { return SIZE{10, font.lfHeight}; }
};

class TextLayerViewTest : public SheetViewFixture {
protected:
    void SetUp() override
    {
        SheetViewFixture::SetUp();
        if (HasFatalFailure()) return;
        SetTextMeasurer(&measurer);
        view->ViewActive = 1;
        Command(cmd::ToolText);
        SetClientSize(800, 600);   // the text format pane that text mode shows takes room
    }
    void TearDown() override
    {
        SheetViewFixture::TearDown();
        SetTextMeasurer(nullptr);
    }
    CWordsLayer& Layer() { return view->TextLayer(); }
    // Keys to the window with the focus, as the message loop hands them over.
    void Type(const std::u16string& text)
    {
        for (char16_t c : text) {
            Window* target = Window::GetFocus() ? Window::GetFocus() : view;
            Window::PumpMessage(MSG{target, WM_CHAR, WPARAM(c), 1});
        }
    }
    // Runs the message loop until the typing thread has handed every code over.
    void WaitForTyping()
    {
        QElapsedTimer t;
        t.start();
        while (Layer().WaitingCodes() > 0 && t.elapsed() < 5000) Process(1);
        Process();
    }
    std::u16string Text(const CWordsBase& box)
    {
        std::u16string s;
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells) s.push_back(char16_t(cell->code));
        return s;
    }

    FixedMeasurer measurer;
};

TEST_F(TextLayerViewTest, ClickAndTypeMakesABoxInTheDefaultFormat)
{
    Mouse(WM_LBUTTONDOWN, 200, 150, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 200, 150);
    ASSERT_TRUE(Layer().SheetCaretShown());
    Type(u"Hi 你好");
    WaitForTyping();
    ASSERT_EQ(Layer().Boxes().size(), 1u);
    const CWordsBase& box = *Layer().Boxes().front();
    EXPECT_EQ(Text(box), u"Hi 你好");
    EXPECT_EQ(box.BoxRect().left, 190);
    EXPECT_EQ(box.BoxRect().top, 142);
    const WordsFormat& f = box.Runs().front()->Format();
    EXPECT_EQ(WString(f.font.lfFaceName), u"Times New Roman");
    EXPECT_EQ(f.font.lfHeight, 16);
    EXPECT_EQ(f.font.lfWeight, 700);
    EXPECT_EQ(f.lineWord, 19);
    EXPECT_TRUE(Layer().OverlayVisible());
    EXPECT_EQ(Layer().Overlay()->WindowRect(), box.BoxRect());
    EXPECT_EQ(Layer().Modified, 1);
    EXPECT_TRUE(view->HasUnsavedChanges());
}

TEST_F(TextLayerViewTest, TheOverlayFollowsTheZoom)
{
    Mouse(WM_LBUTTONDOWN, 200, 150, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 200, 150);
    Type(u"abc");
    WaitForTyping();
    Command(cmd::ZoomPercentFirst + 5);   // 150 %
    ASSERT_EQ(view->ZoomPercent(), 150);
    const CWordsBase& box = *Layer().Boxes().front();
    RECT expected = box.BoxRect();
    OffsetRect(expected, -view->SheetExtent.left, -view->SheetExtent.top);
    view->LogicalToDeviceRect(expected);
    EXPECT_EQ(Layer().Overlay()->WindowRect(), expected);
    EXPECT_EQ(Layer().Overlay()->ZoomPercent(), 150);
    const CaretInfo caret = GetCaretState();
    EXPECT_EQ(caret.owner, Layer().Overlay());
    EXPECT_EQ(caret.rect.right - caret.rect.left, 3);    // (16 + 5) / 10 = 2, x 1.5
    EXPECT_EQ(caret.rect.bottom - caret.rect.top, 24);   // 16 x 1.5
}

TEST_F(TextLayerViewTest, TheOverlayFollowsItsBoxWhenTheSheetScrolls)
{
    struct Case {
        int32_t zoom;
        const char* how;
    };
    const Case cases[] = {{100, "wheel"}, {100, "vertical thumb"}, {100, "horizontal line"},
                          {400, "wheel"}, {400, "vertical thumb"}, {400, "horizontal line"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + "% " + c.how);
        Command(cmd::ToolDraw);   // ends any editing of the case before
        Command(cmd::ToolText);
        Layer().DeleteAllBoxes();
        SetSheet(100, RECT{0, 0, 2400, 1600});
        SetPos(0, 0);
        Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, 100, 100);
        Type(u"abcdefgh");
        WaitForTyping();
        ASSERT_TRUE(Layer().OverlayVisible());
        if (c.zoom != 100) view->SendMessage(WM_COMMAND, cmd::ZoomPercentLast, 0);   // 400 %
        ASSERT_EQ(view->ZoomPercent(), c.zoom);
        const POINT before = Pos();
        if (std::string(c.how) == "wheel") Wheel(-120);
        else if (std::string(c.how) == "vertical thumb") VScroll(SB_THUMBTRACK, before.y + 37);
        else HScroll(SB_LINEDOWN);
        ASSERT_NE(Pos(), before) << "the sheet did not scroll";
        Process();

        const CWordsBase& box = *Layer().Boxes().front();
        RECT expected = box.BoxRect();
        OffsetRect(expected, -view->SheetExtent.left, -view->SheetExtent.top);
        view->LogicalToDeviceRect(expected);
        EXPECT_EQ(Layer().Overlay()->WindowRect(), expected);

        // A press where the box now shows, 42 sheet units into it, puts the caret there.
        const int32_t at = 42;
        Mouse(WM_LBUTTONDOWN, expected.left + at * c.zoom / 100, expected.top + 12 * c.zoom / 100, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, expected.left + at * c.zoom / 100, expected.top + 12 * c.zoom / 100);
        EXPECT_EQ(Layer().Overlay()->EditState(), OverlayCaret);
        EXPECT_NEAR(box.CaretPoint().x, at, 5);
    }
}

TEST_F(TextLayerViewTest, TheOverlayFollowsItsBoxWhenALargerWindowMovesTheScrollPosition)
{
    SetPos(1600, 1000);   // the sheet's bottom-right corner
    Mouse(WM_LBUTTONDOWN, 300, 300, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 300, 300);
    Type(u"abc");
    WaitForTyping();
    ASSERT_TRUE(Layer().OverlayVisible());
    SetClientSize(1000, 700);   // the end of the sheet now shows further left and up
    ASSERT_NE(Pos(), (POINT{1600, 1000}));
    RECT expected = Layer().Boxes().front()->BoxRect();
    OffsetRect(expected, -view->SheetExtent.left, -view->SheetExtent.top);
    view->LogicalToDeviceRect(expected);
    EXPECT_EQ(Layer().Overlay()->WindowRect(), expected);
}

TEST_F(TextLayerViewTest, TypingNearTheRightEdgeGrowsTheSheet)
{
    SetPos(1600, 0);   // the right end of the new sheet: client x 700 is sheet x 2300
    Mouse(WM_LBUTTONDOWN, 700, 100, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 700, 100);
    Type(u"x");
    WaitForTyping();
    ASSERT_EQ(Layer().Boxes().size(), 1u);
    const RECT& box = Layer().Boxes().front()->BoxRect();
    EXPECT_EQ(box.right, 2300 + 190);
    EXPECT_EQ(Layer().TextArea.right, box.right + 16);
    EXPECT_EQ(view->ContentArea.right, box.right + 16);
    EXPECT_GT(view->SheetExtent.right, 2400);
    EXPECT_EQ(Layer().Overlay()->WindowRect().left, 690 - (view->GetDeviceScrollPosition().x - 1600));
}

TEST_F(TextLayerViewTest, LeavingTextModeEndsTheEditing)
{
    Mouse(WM_LBUTTONDOWN, 200, 150, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 200, 150);
    Type(u"abc");
    Command(cmd::ToolDraw);   // before the typing thread flushed: the codes still arrive
    ASSERT_EQ(Layer().Boxes().size(), 1u);
    EXPECT_EQ(Text(*Layer().Boxes().front()), u"abc");
    EXPECT_EQ(Layer().State(), TextIdle);
    EXPECT_TRUE(Layer().SelectedBoxes().empty());
    EXPECT_FALSE(Layer().OverlayVisible());
    EXPECT_EQ(GetCaretState().owner, nullptr);
}

}   // namespace
