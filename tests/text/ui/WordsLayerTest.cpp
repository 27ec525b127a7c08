// The text layer driven through its view's messages: boxes made by typing at the sheet caret,
// band selection, moving and resizing, the text area, formats, deleting boxes, leaving text mode
// and painting.
#include <gtest/gtest.h>

#include "common/Utilities.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "tests/support/TestSupport.h"
#include "text/TextFile.h"
#include "tests/text/ui/LayerFixture.h"

using namespace layer_test;

namespace {

// A box whose Backspace empties it at once and whose Delete only counts, so that the layer's
// handling of an emptied box and the routing of the Delete key can be seen on their own.
class EmptyingBox : public CWords {
public:
    using CWords::CWords;
    int Backspace() override
    {
        ClearContent();
        caretState_ = kCaretEmpty;
        return 1;
    }
    int DeleteForward() override
    {
        ++deletes;
        return 0;
    }
    int deletes = 0;
};

// A box that loses width as an edit would, and tells the layer so.
class ShrinkingBox : public CWords {
public:
    using CWords::CWords;
    void ShrinkTo(int32_t width)
    {
        prevBoxRect_ = boxRect_;
        boxRect_.right = boxRect_.left + width;
        host_->ShowOverlayForBox(1, this, boxRect_, bitmap_.get(), bitmapRect_, false);
    }
};

class WordsLayerTest : public ::testing::Test {
protected:
    // A box with text typed after a click at a client point (the view shows the sheet 1:1).
    CWordsBase* TypeBoxAt(int32_t x, int32_t y, const std::u16string& text)
    {
        h.Click(x, y);
        h.Type(text);
        h.Flush();
        return h.Layer().Boxes().empty() ? nullptr : h.Layer().Boxes().back().get();
    }
    // Ends editing by a click on an empty spot.
    void ClickAway() { h.Click(900, 700); }
    // A band drag from one client point to another.
    void Band(POINT from, POINT to)
    {
        h.Press(from.x, from.y);
        h.Move(to.x, to.y);
        h.Release(to.x, to.y);
    }
    bool FrameHasInk(const RECT& r)
    {
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                if (h.view->frame.GetPixel(x, y) != kSheetColour) return true;
        return false;
    }

    LayerHarness h;
};

TEST_F(WordsLayerTest, TypingAfterAClickMakesABoxAtThePressPoint)
{
    h.Click(300, 200);
    EXPECT_TRUE(h.Layer().SheetCaretShown());
    EXPECT_EQ(h.Layer().State(), TextIdle);
    CaretInfo caret = GetCaretState();
    EXPECT_EQ(caret.owner, h.view.get());
    EXPECT_EQ(caret.rect, (RECT{300, 200, 302, 216}));   // (16 + 5) / 10 wide, the format's height

    h.Char(u'A');   // reaches the view, which has the focus
    ASSERT_EQ(h.Layer().Boxes().size(), 1u);
    EXPECT_TRUE(h.Layer().OverlayVisible());
    EXPECT_EQ(Window::GetFocus(), &h.Overlay());
    EXPECT_EQ(h.Layer().WaitingCodes(), 1);
    h.Type(u"b你");   // now through the overlay
    h.Flush();

    const CWordsBase& box = *h.Box();
    EXPECT_EQ(TextOf(box), u"Ab你");
    EXPECT_EQ(box.BoxRect().left, 290);
    EXPECT_EQ(box.BoxRect().top, 192);
    EXPECT_EQ(h.Overlay().WindowRect(), box.BoxRect());
    const WordsFormat& f = box.Runs().front()->Format();
    EXPECT_EQ(WString(f.font.lfFaceName), u"Times New Roman");
    EXPECT_EQ(f.font.lfHeight, 16);
    EXPECT_EQ(f.font.lfWeight, 700);
    EXPECT_EQ(f.lineWord, 19);
    EXPECT_EQ(h.Layer().State(), TextEditing);
    EXPECT_FALSE(h.Layer().SheetCaretShown());
    EXPECT_EQ(h.Layer().Modified, 1);
    EXPECT_EQ(GetCaretState().owner, &h.Overlay());
    EXPECT_EQ(box.CaretPoint().x, 40);
}

TEST_F(WordsLayerTest, AFormatOfAnotherDirectionMakesNoBox)
{
    WordsFormat odd = DefaultFormat();
    odd.direction = 7;
    h.Layer().SetFormat(odd);
    h.Click(300, 200);
    EXPECT_EQ(h.Layer().OnViewChar(h.view.get(), 'a'), -1);
    EXPECT_TRUE(h.Layer().Boxes().empty());
    EXPECT_FALSE(h.Layer().OverlayVisible());
}

TEST_F(WordsLayerTest, AVerticalFormatMakesAVerticalBox)
{
    WordsFormat vertical = DefaultFormat();
    vertical.direction = kDirectionVertical;
    vertical.spacing = 19;   // the column width
    h.Layer().SetFormat(vertical);
    h.Click(300, 200);
    h.Type(u"ab");
    h.KeyDown(VK_RETURN);
    h.Type(u"c");
    h.Flush();
    ASSERT_EQ(h.Layer().Boxes().size(), 1u);
    const CWordsBase& box = *h.Box();
    EXPECT_EQ(box.Kind(), kBoxKindVertical);
    EXPECT_EQ(TextOf(box), u"ab\rc");
    EXPECT_EQ(box.BoxRect(), (RECT{290, 192, 290 + 10 + 19 + 19 + 12, 392}));
    EXPECT_EQ(h.Overlay().WindowRect(), box.BoxRect());
    const WordCell* c = box.Runs()[0]->cells[3];
    EXPECT_EQ(c->x, 10 + 19);
    EXPECT_EQ(c->y, 8);
    // The arrows move along the text, Backspace and Delete take characters out.
    h.KeyDown(VK_LEFT);
    h.KeyDown(VK_LEFT);
    EXPECT_EQ(box.CurrentCellIndex(), 1);
    h.Char(8);
    h.Flush();
    EXPECT_EQ(TextOf(*h.Box()), u"a\rc");
    h.KeyDown(VK_DELETE);
    EXPECT_EQ(TextOf(*h.Box()), u"ac");
    EXPECT_EQ(h.Box()->Runs()[0]->cells[1]->y, 8 + 19);

    // Saved and opened again, it stands where it stood and takes typing into its column.
    ClickAway();
    quorlen_test::TempDir dir;
    const WString base = dir.File(u"竖");
    ASSERT_EQ(h.Layer().SaveText(base), 0);
    LayerHarness other;
    ASSERT_EQ(other.Layer().LoadText(base, 5103), 0);
    ASSERT_EQ(other.Layer().Boxes().size(), 1u);
    EXPECT_EQ(other.Box()->Kind(), kBoxKindVertical);
    EXPECT_EQ(other.Box()->BoxRect(), h.Box()->BoxRect());
    EXPECT_EQ(TextOf(*other.Box()), u"ac");
    other.view->RedrawBuffers(0);
    other.Click(290 + 12, 192 + 10);   // before a
    ASSERT_EQ(other.Layer().State(), TextEditing);
    other.Type(u"z");
    other.Flush();
    EXPECT_EQ(TextOf(*other.Box()), u"zac");
    EXPECT_EQ(other.Box()->Runs()[0]->cells[1]->y, 8 + 19);
}

TEST_F(WordsLayerTest, BandSizesAndWhatTheySelect)
{
    TypeBoxAt(300, 200, u"abc");   // box (290, 192) - (490, 235)
    ClickAway();
    struct Case {
        POINT from, to;
        size_t selected;
        bool caret;
    } cases[] = {
        {{280, 180}, {291, 210}, 0, true},    // 11 x 30: the sheet caret
        {{280, 185}, {292, 197}, 1, false},   // 12 x 12 meeting the box
        {{295, 190}, {283, 202}, 1, false},   // one drawn the other way
        {{280, 180}, {300, 192}, 0, false},   // ends at the box's top edge: does not meet it
        {{600, 500}, {700, 600}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
        Band(c.from, c.to);
        EXPECT_EQ(h.Layer().SelectedBoxes().size(), c.selected);
        EXPECT_EQ(h.Layer().SheetCaretShown(), c.caret);
        EXPECT_EQ(h.Layer().State(), c.caret ? TextIdle : TextBand);
        EXPECT_FALSE(h.Layer().BandActive());
        EXPECT_FALSE(h.Layer().OverlayVisible());
        if (c.caret) {
            EXPECT_EQ(GetCaretState().rect.left, c.from.x);
        }
    }
}

TEST_F(WordsLayerTest, RightEdgeResizesOnlyTheOneSelectedBox)
{
    CWordsBase* first = TypeBoxAt(300, 200, u"abc");
    // Just outside the box: inside it the overlay takes the press.
    h.Press(491, 210);
    EXPECT_EQ(h.Layer().State(), TextResizing);
    EXPECT_EQ(GetCurrentCursor(), IDC_SIZEWE);
    EXPECT_FALSE(h.Layer().OverlayVisible());
    h.Move(600, 210);
    h.Release(600, 210);
    EXPECT_EQ(first->BoxRect().right, 600);
    EXPECT_EQ(h.Layer().Modified, 1);

    // With two boxes selected the same press takes the box into editing instead.
    TypeBoxAt(300, 400, u"de");
    ClickAway();
    Band(POINT{250, 150}, POINT{700, 450});
    ASSERT_EQ(h.Layer().SelectedBoxes().size(), 2u);
    h.Press(599, 210);
    EXPECT_EQ(h.Layer().State(), TextEditing);
    EXPECT_NE(GetCurrentCursor(), IDC_SIZEWE);
    ASSERT_EQ(h.Layer().SelectedBoxes().size(), 1u);
    EXPECT_EQ(h.Layer().SelectedBoxes().front(), first);
    h.Release(599, 210);
    EXPECT_EQ(first->BoxRect().right, 600);
}

TEST_F(WordsLayerTest, MovingByTheHandleAndTheTextArea)
{
    RECT extent;
    h.Layer().RecomputeExtent(extent);
    EXPECT_EQ(extent, (RECT{0, 0, 2400, 1600}));

    CWordsBase* box = TypeBoxAt(100, 200, u"abc");   // box left 90, handle 70..90
    h.Press(80, 200);
    EXPECT_EQ(h.Layer().State(), TextMoving);
    EXPECT_EQ(GetCurrentCursor(), IDC_SIZEALL);
    h.Move(50, 230);
    h.Move(-5, 230);   // box left 90 - 85 = 5
    h.Release(-5, 230);
    EXPECT_EQ(box->BoxRect().left, 5);
    EXPECT_EQ(box->BoxRect().top, 222);
    EXPECT_EQ(h.Layer().TextArea.left, 5 - 20 - 16);
    EXPECT_EQ(h.Layer().TextArea.right, 2400);
    ASSERT_FALSE(h.view->unions.empty());
    EXPECT_EQ(h.view->unions.back(), 2);
    EXPECT_EQ(h.view->ContentArea, h.Layer().TextArea);

    // Moved back inside, the edge it held up is recomputed from the boxes.
    h.Press(-5, 230);
    h.Move(300, 230);
    h.Release(300, 230);
    EXPECT_EQ(h.Layer().TextArea.left, 0);
}

TEST_F(WordsLayerTest, TypingNearTheRightEdgeGrowsTheArea)
{
    h.view->SheetExtent.left = 1500;   // client x 870 is sheet x 2370
    h.Click(870, 100);
    h.Char('a');
    const CWordsBase& box = *h.Box();
    EXPECT_EQ(box.BoxRect().right, 2370 + 190);
    EXPECT_EQ(h.Layer().TextArea.right, 2370 + 190 + 16);
    ASSERT_FALSE(h.view->grows.empty());
    EXPECT_EQ(h.view->grows.back(), 2);
    EXPECT_EQ(h.view->ContentArea.right, h.Layer().TextArea.right);
}

TEST_F(WordsLayerTest, ABoxThatShrankGivesBackTheEdgeItHeld)
{
    auto made = std::make_unique<ShrinkingBox>(DefaultFormat(), &h.Layer(), 2370, 100);
    ShrinkingBox* box = made.get();
    h.Layer().AppendBox(std::move(made));
    EXPECT_EQ(h.Layer().TextArea.right, 2370 + 190 + 16);
    box->ShrinkTo(100);   // right 2460
    EXPECT_EQ(h.Layer().TextArea.right, 2460 + 16);
    EXPECT_EQ(h.view->ContentArea.right, 2460 + 16);
    box->ShrinkTo(20);    // well inside: the area is never smaller than the new sheet's
    EXPECT_EQ(h.Layer().TextArea.right, 2400);
}

TEST_F(WordsLayerTest, DeleteRemovesBandSelectedBoxesOnly)
{
    TypeBoxAt(300, 200, u"abc");
    TypeBoxAt(300, 400, u"de");
    ClickAway();
    h.Layer().Modified = 0;
    // Delete with nothing selected (state 0) does nothing.
    h.KeyDown(VK_DELETE);
    h.KeyUp(VK_DELETE);
    EXPECT_EQ(h.Layer().Boxes().size(), 2u);
    EXPECT_EQ(h.Layer().Modified, 0);

    Band(POINT{250, 150}, POINT{700, 450});
    ASSERT_EQ(h.Layer().SelectedBoxes().size(), 2u);
    h.KeyDown(VK_DELETE);
    h.KeyUp(VK_DELETE);
    EXPECT_TRUE(h.Layer().Boxes().empty());
    EXPECT_TRUE(h.Layer().SelectedBoxes().empty());
    EXPECT_TRUE(h.Layer().VisibleBoxes().empty());
    EXPECT_EQ(h.Overlay().Box(), nullptr);
    EXPECT_EQ(h.Layer().Modified, 1);
    EXPECT_EQ(h.view->ComposePending, 1);
}

TEST_F(WordsLayerTest, AnEmptiedBoxGoesAndTheNextCharacterStartsWhereItStood)
{
    auto made = std::make_unique<EmptyingBox>(DefaultFormat(), &h.Layer(), 300, 200);
    EmptyingBox* box = made.get();
    made->SetSelected(false);
    h.Layer().AppendBox(std::move(made));
    h.Overlay().Hide();
    h.view->RedrawBuffers(0);

    h.Click(350, 210);   // inside: taken into editing
    ASSERT_EQ(h.Layer().State(), TextEditing);
    ASSERT_EQ(h.Overlay().Box(), box);
    // Delete goes to the box once: the overlay takes its key-down and its key-up.
    h.KeyDown(VK_DELETE);
    h.KeyUp(VK_DELETE);
    EXPECT_EQ(box->deletes, 1);
    EXPECT_EQ(h.view->viewDeletes, 0);

    h.Char(8);
    EXPECT_TRUE(h.Layer().Boxes().empty());
    EXPECT_EQ(h.Overlay().Box(), nullptr);
    EXPECT_FALSE(h.Layer().OverlayVisible());
    EXPECT_EQ(h.Layer().State(), TextIdle);
    EXPECT_TRUE(h.Layer().SheetCaretShown());
    EXPECT_EQ(h.Layer().PressPoint().x, 300);
    EXPECT_EQ(h.Layer().PressPoint().y, 200);
    EXPECT_EQ(GetCaretState().owner, h.view.get());
    EXPECT_EQ(Window::GetFocus(), h.view.get());

    h.Char('z');
    h.Flush();
    ASSERT_EQ(h.Layer().Boxes().size(), 1u);
    EXPECT_EQ(h.Box()->BoxRect().left, 290);
    EXPECT_EQ(h.Box()->BoxRect().top, 192);
    EXPECT_EQ(TextOf(*h.Box()), u"z");
}

TEST_F(WordsLayerTest, FormatsWhileIdleAndWhileEditing)
{
    WordsFormat big = DefaultFormat();
    big.font.lfHeight = 30;
    big.lineWord = 36;
    h.Click(300, 200);
    EXPECT_EQ(h.Layer().SetFormat(big), 0);   // no box edited: the current format
    EXPECT_EQ(h.Layer().CurrentFormat().font.lfHeight, 30);
    EXPECT_EQ(GetCaretState().rect, (RECT{300, 200, 303, 230}));

    h.Char('a');
    h.Type(u"b");
    WordsFormat red = DefaultFormat();
    red.colour = 0xFFFF0000;
    // Typed codes are inserted before the format is taken, so "ab" keeps the format it was
    // typed in and the caret stands after it.
    EXPECT_EQ(h.Layer().SetFormat(red), 1);
    EXPECT_EQ(TextOf(*h.Box()), u"ab");
    EXPECT_EQ(h.Layer().State(), TextEditingPending);
    EXPECT_EQ(GetCaretState().rect.bottom - GetCaretState().rect.top, 16);

    WordsFormat vertical = DefaultFormat();
    vertical.direction = kDirectionVertical;
    EXPECT_EQ(h.Layer().SetFormat(vertical), -1);
    EXPECT_EQ(h.Layer().PendingFormat().colour, 0xFFFF0000u);
    EXPECT_EQ(h.Layer().State(), TextEditingPending);

    h.Type(u"cd");
    h.Flush();
    EXPECT_EQ(h.Layer().State(), TextEditing);
    const CWordsBase& box = *h.Box();
    ASSERT_EQ(box.Runs().size(), 2u);
    EXPECT_EQ(box.Runs()[0]->CellCount(), 2);
    EXPECT_EQ(box.Runs()[0]->Format().font.lfHeight, 30);
    EXPECT_EQ(box.Runs()[1]->CellCount(), 2);
    EXPECT_EQ(box.Runs()[1]->Format().colour, 0xFFFF0000u);
}

TEST_F(WordsLayerTest, ClickingAnotherBoxHandsEditingOver)
{
    CWordsBase* first = TypeBoxAt(300, 200, u"abc");
    CWordsBase* second = TypeBoxAt(300, 400, u"de");
    EXPECT_FALSE(first->IsSelected());
    h.Click(315, 210);   // inside the first box, before "b"
    EXPECT_EQ(h.Layer().State(), TextEditing);
    ASSERT_EQ(h.Layer().SelectedBoxes().size(), 1u);
    EXPECT_EQ(h.Layer().SelectedBoxes().front(), first);
    EXPECT_TRUE(first->IsSelected());
    EXPECT_FALSE(second->IsSelected());
    EXPECT_EQ(h.Overlay().Box(), first);
    EXPECT_EQ(h.Overlay().WindowRect(), first->BoxRect());
    EXPECT_EQ(h.Overlay().EditState(), OverlayCaret);
    EXPECT_EQ(Window::GetFocus(), &h.Overlay());
    h.Type(u"X");
    h.Flush();
    EXPECT_EQ(TextOf(*first), u"aXbc");
}

TEST_F(WordsLayerTest, LeavingTextModeEndsEditing)
{
    TypeBoxAt(300, 200, u"abc");
    h.Type(u"de");   // still waiting
    h.view->LeaveToolMode();
    EXPECT_EQ(TextOf(*h.Box()), u"abcde");
    EXPECT_EQ(h.Layer().State(), TextIdle);
    EXPECT_TRUE(h.Layer().SelectedBoxes().empty());
    EXPECT_FALSE(h.Layer().OverlayVisible());
    EXPECT_EQ(GetCaretState().owner, nullptr);

    h.Click(600, 600);
    ASSERT_TRUE(h.Layer().SheetCaretShown());
    h.view->LeaveToolMode();
    EXPECT_FALSE(h.Layer().SheetCaretShown());
    EXPECT_EQ(GetCaretState().owner, nullptr);
}

TEST_F(WordsLayerTest, CodesForAHiddenOverlayAreDropped)
{
    TypeBoxAt(300, 200, u"abc");
    h.Layer().QueueChar('x');
    h.Overlay().Hide();
    EXPECT_EQ(h.Layer().FlushChars(), -1);
    EXPECT_EQ(h.Layer().WaitingCodes(), 0);
    EXPECT_EQ(TextOf(*h.Box()), u"abc");
}

TEST_F(WordsLayerTest, TheEditedBoxIsLeftToTheOverlayWhenPainting)
{
    TypeBoxAt(300, 200, u"WWW");
    const RECT text{300, 200, 330, 216};
    h.view->RedrawBuffers(0);
    EXPECT_FALSE(FrameHasInk(text));   // the overlay shows it
    EXPECT_EQ(h.Overlay().BackgroundPixel(15, 15), kSheetColour);

    ClickAway();
    EXPECT_TRUE(FrameHasInk(text));
    EXPECT_EQ(h.Layer().VisibleBoxes().size(), 1u);
    EXPECT_EQ(h.Layer().LastPaintedRect(), h.view->BackBufferRect);

    // A box outside the painted rectangle is not in the visible list.
    h.view->BackBufferRect = RECT{1000, 1000, 1500, 1500};
    h.view->RedrawBuffers(0);
    EXPECT_TRUE(h.Layer().VisibleBoxes().empty());
}

TEST_F(WordsLayerTest, CopyCutAndPasteCarryFormattedRunsBetweenBoxes)
{
    // An empty clipboard text pastes nothing, and no box stays behind at the sheet caret.
    ASSERT_TRUE(PutClipboardPlainText(""));
    h.Click(300, 200);
    EXPECT_EQ(h.Layer().Paste(), -1);
    EXPECT_TRUE(h.Layer().Boxes().empty());
    EXPECT_EQ(h.Layer().State(), TextIdle);
    EXPECT_FALSE(h.Layer().OverlayVisible());

    WordsFormat red = DefaultFormat();
    red.colour = 0xFFFF0000;
    h.Layer().SetFormat(red);
    CWordsBase* box = TypeBoxAt(300, 200, u"abcdef");
    h.Press(311, 210);
    h.Move(345, 210);
    h.Release(345, 210);
    ASSERT_EQ(h.Overlay().EditState(), OverlaySelection);
    h.Char(3);   // Ctrl+C
    ClipboardForms forms;
    ASSERT_TRUE(GetClipboardForms(forms));
    ASSERT_TRUE(forms.hasRuns);
    const std::u16string copied = forms.unicode;
    ASSERT_FALSE(copied.empty());
    EXPECT_EQ(std::u16string(u"abcdef").find(copied), 1u);
    EXPECT_EQ(AnsiToWide(forms.ansi), copied);
    EXPECT_EQ(TextOf(*box), u"abcdef");   // copying changes nothing

    h.Char(24);   // Ctrl+X: cut only after the copy took
    std::u16string rest = u"abcdef";
    rest.erase(1, copied.size());
    EXPECT_EQ(TextOf(*box), rest);
    EXPECT_EQ(h.Layer().Modified, 1);

    // Pasted at the sheet caret, in another format: a new box with the copied run's own format.
    ClickAway();
    h.Layer().SetFormat(DefaultFormat());
    h.Click(300, 400);
    h.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
    ASSERT_EQ(h.Layer().Boxes().size(), 2u);
    const CWordsBase& pasted = *h.Box(1);
    EXPECT_EQ(TextOf(pasted), copied);
    ASSERT_EQ(pasted.Runs().size(), 1u);
    EXPECT_EQ(pasted.Runs()[0]->Format().colour, 0xFF000000u | 0xFFFF0000u);

    // Text from another program comes with bare line feeds and pastes with its line breaks.
    ASSERT_TRUE(PutClipboardPlainText("x\ny"));
    h.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
    EXPECT_EQ(TextOf(pasted), copied + u"x\ry");

    // A break copied out goes to other programs as a bare line feed.
    const RECT r = pasted.BoxRect();
    h.Press(r.left + 11, r.top + 10);
    h.Move(r.left + 30, r.top + 35);
    h.Release(r.left + 30, r.top + 35);
    ASSERT_EQ(h.Overlay().EditState(), OverlaySelection);
    h.Char(3);
    ASSERT_TRUE(GetClipboardForms(forms));
    EXPECT_NE(forms.unicode.find(u"x\r\ny"), std::u16string::npos);
}

TEST_F(WordsLayerTest, TextFileSavedAndLoadedKeepsBoxesAndRefusesWhatItCannotRead)
{
    quorlen_test::TempDir dir;
    const WString base = dir.File(u"页");
    TypeBoxAt(300, 200, u"abc");
    TypeBoxAt(300, 400, u"你好\rx");
    ClickAway();
    ASSERT_EQ(h.Layer().Modified, 1);
    ASSERT_EQ(h.Layer().SaveText(base), 0);
    EXPECT_EQ(h.Layer().Modified, 0);

    LayerHarness other;
    ASSERT_EQ(other.Layer().LoadText(base, 5103), 0);
    ASSERT_EQ(other.Layer().Boxes().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(TextOf(*other.Box(i)), TextOf(*h.Box(i)));
        EXPECT_EQ(other.Box(i)->BoxRect(), h.Box(i)->BoxRect());
        EXPECT_EQ(other.Box(i)->GetCaretState(), kCaretNone);
    }
    EXPECT_TRUE(other.Layer().SelectedBoxes().empty());
    EXPECT_EQ(other.Layer().Modified, 0);

    // A click in a loaded box edits it.
    other.view->RedrawBuffers(0);
    other.Click(320, 210);
    EXPECT_EQ(other.Layer().State(), TextEditing);
    other.Type(u"z");
    other.Flush();
    EXPECT_EQ(TextOf(*other.Box(0)).size(), 4u);

    // A refused version, a missing file and a damaged file leave the boxes on screen as they are.
    ui_script::Reset();
    EXPECT_EQ(h.Layer().LoadText(base, 5100), -1);
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"请使用5.1.0.1以下版本打开文件！");
    EXPECT_EQ(ui_script::MessageBoxes()[0].caption, u"提示");
    EXPECT_EQ(h.Layer().LoadText(dir.File(u"none"), 5103), -1);
    std::string bytes = quorlen_test::ReadFileBytes(WideToUtf8(base + u".qtxt"));
    quorlen_test::WriteFileBytes(WideToUtf8(base + u".qtxt"), bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(other.Layer().LoadText(base, 5103), -1);
    EXPECT_EQ(other.Layer().Boxes().size(), 2u);
    EXPECT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(h.Layer().Boxes().size(), 2u);
}

TEST_F(WordsLayerTest, ALoadedEmptyBoxTakesTypingAfterAClick)
{
    quorlen_test::TempDir dir;
    BoxDescriptor d;
    d.box = RECT{290, 192, 490, 235};
    d.bitmapWidth = 800;
    d.bitmapHeight = 200;
    d.flags = kBoxHorizontal;
    CWords empty(d, nullptr);
    ASSERT_EQ(WriteTextFile(dir.File(u"e.qtxt"), {&empty}), 0);
    ASSERT_EQ(h.Layer().LoadText(dir.File(u"e"), 5103), 0);
    ASSERT_EQ(h.Layer().Boxes().size(), 1u);
    h.view->RedrawBuffers(0);
    h.Click(320, 210);
    h.Type(u"q");
    h.Flush();
    EXPECT_EQ(TextOf(*h.Box()), u"q");
}

}   // namespace

namespace {

// Pastes lines of plain text into a new box at a client point; the box, or null.
CWordsBase* PasteLines(LayerHarness& h, int32_t x, int32_t y, int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) text += "ab\n";
    EXPECT_TRUE(PutClipboardPlainText(text));
    h.Click(x, y);
    h.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
    return h.Layer().Boxes().empty() ? nullptr : h.Layer().Boxes().back().get();
}

}   // namespace

// Whatever size a box reaches, its text file reads back: a horizontal box of 1,730 lines and a
// vertical one of 1,100 columns (both past 32,767 pixels), each beside a small box; and, with the
// sheet's bitmap limit made small, boxes grown up to it.
TEST_F(WordsLayerTest, BoxesAsLargeAsTheyCanGrowComeBackFromTheTextFile)
{
    quorlen_test::TempDir dir;
    WordsFormat vertical = DefaultFormat();
    vertical.direction = kDirectionVertical;
    vertical.spacing = 30;   // the column width
    const struct {
        const char* name;
        WordsFormat format;
        int lines;
    } cases[] = {{"horizontal", DefaultFormat(), 1730}, {"vertical", vertical, 1100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerHarness big;
        big.Layer().SetFormat(c.format);
        CWordsBase* box = PasteLines(big, 100, 100, c.lines);
        ASSERT_NE(box, nullptr);
        ASSERT_GT(std::max(box->BitmapRect().Width(), box->BitmapRect().Height()), 32767);
        big.Click(900, 700);
        big.Layer().SetFormat(DefaultFormat());
        big.Click(600, 300);
        big.Type(u"small");
        big.Flush();
        big.Click(900, 700);
        ASSERT_EQ(big.Layer().Boxes().size(), 2u);
        const WString base = dir.File(Utf8ToWide(c.name));
        ASSERT_EQ(big.Layer().SaveText(base), 0);
        LayerHarness other;
        ASSERT_EQ(other.Layer().LoadText(base, 5103), 0);
        ASSERT_EQ(other.Layer().Boxes().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(TextOf(*other.Box(i)), TextOf(*big.Box(i)));
            EXPECT_EQ(other.Box(i)->BoxRect(), big.Box(i)->BoxRect());
            EXPECT_EQ(other.Box(i)->BitmapRect(), big.Box(i)->BitmapRect());
        }
    }

    // The bitmaps of one sheet together: a box cannot grow past the limits, and what it reached
    // reads back. A horizontal box's growable bitmap holds only the rows near the view and
    // grows past the budget of bitmaps held whole, up to its own; a vertical box's is held whole.
    CWordsBase::SetSheetBitmapLimitForTest(int64_t(800) * 3000 * 4);
    CWordsBase::SetSheetGrowableLimitForTest(int64_t(800) * 3600 * 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerHarness full;
        full.Layer().SetFormat(c.format);
        CWordsBase* first = PasteLines(full, 100, 100, 20);
        ASSERT_NE(first, nullptr);
        full.Click(900, 700);
        // Line by line in a second box, until the limit refuses one.
        const POINT second = c.format.direction == kDirectionVertical ? POINT{100, 740} : POINT{600, 100};
        full.Click(second.x, second.y);
        full.Type(u"x");
        full.Flush();
        ASSERT_EQ(full.Layer().Boxes().size(), 2u);
        ui_script::Reset();
        int typed = 0;
        for (; typed < 1000; ++typed) {
            const std::u16string before = TextOf(*full.Box(1));
            full.KeyDown(VK_RETURN);
            full.Type(u"x");
            full.Flush();
            if (TextOf(*full.Box(1)) == before) break;
        }
        EXPECT_LT(typed, 1000);
        // The refused keys are told once, from the flush; a refused paste is told too.
        const auto told = [] {
            int n = 0;
            for (const auto& m : ui_script::MessageBoxes()) n += m.text == u"文本框太大，无法继续输入！";
            return n;
        };
        EXPECT_EQ(told(), 1);
        EXPECT_EQ(ui_script::MessageBoxes().size(), 1u);
        const std::u16string before = TextOf(*full.Box(1));
        std::string lines;
        for (int i = 0; i < 400; ++i) lines += "ab\n";
        ASSERT_TRUE(PutClipboardPlainText(lines));
        full.view->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
        EXPECT_EQ(TextOf(*full.Box(1)), before);
        EXPECT_EQ(told(), 2);
        // An edit that fits says nothing.
        full.KeyDown(VK_BACK);
        full.Flush();
        EXPECT_EQ(told(), 2);
        CWordsBase::SheetBitmapBytes held;
        int64_t declared = 0;
        for (const auto& b : full.Layer().Boxes()) {
            b->CountBitmapHeld(held);
            declared += b->BitmapBytesHeld();
        }
        EXPECT_TRUE(held.WithinLimits());
        if (c.format.direction == kDirectionVertical) {
            EXPECT_LE(declared, CWordsBase::SheetBitmapLimit());
        } else {
            EXPECT_GT(declared, CWordsBase::SheetBitmapLimit());
            EXPECT_GT(held.growable, int64_t(800) * 3200 * 4);
        }
        full.Click(900, 700);
        const WString base = dir.File(Utf8ToWide(c.name) + u"-full");
        ASSERT_EQ(full.Layer().SaveText(base), 0);
        LayerHarness other;
        ASSERT_EQ(other.Layer().LoadText(base, 5103), 0);
        ASSERT_EQ(other.Layer().Boxes().size(), full.Layer().Boxes().size());
        for (size_t i = 0; i < other.Layer().Boxes().size(); ++i) EXPECT_EQ(TextOf(*other.Box(i)), TextOf(*full.Box(i)));
    }
    CWordsBase::SetSheetBitmapLimitForTest(0);
    CWordsBase::SetSheetGrowableLimitForTest(0);
}
