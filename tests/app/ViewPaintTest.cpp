// The sheet view's paint as the screen gets it: every client pixel comes from the frame at every
// zoom and scroll position; a sheet of boxes looks exactly the same whichever path paints it (a
// repaint with nothing pending, a composition from the layer buffer, a copy after a scroll within
// the back buffer's margin, a rebuild of everything); a keystroke composes nothing.
#include <gtest/gtest.h>

#include <string>

#include "common/Resources.h"
#include "tests/app/SheetViewFixture.h"
#include "text/TextMeasurer.h"
#include "text/ui/DlgWorsTrans.h"

namespace {

// What a pixel the paint leaves alone shows in a printed client.
constexpr COLORREF kUnpainted = RGB(0xFF, 0x00, 0xFF);
constexpr COLORREF kSheet = RGB(0x20, 0x80, 0xC0);

class ViewPaintTest : public SheetViewFixture {
protected:
    // The client as a fresh paint draws it, every buffer rebuilt.
    GdiBitmap PaintAfresh()
    {
        view->RequestRedraw(1);
        return view->PrintClient(kUnpainted);
    }
    static int Count(const GdiBitmap& b, bool (*match)(COLORREF))
    {
        int n = 0;
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x) n += match(b.GetPixel(x, y));
        return n;
    }
    static int CountUnpainted(const GdiBitmap& b)
    {
        return Count(b, [](COLORREF c) { return c == kUnpainted; });
    }
    // Pixels that differ between two prints of the client; -1 when the sizes differ.
    static int Differences(const GdiBitmap& a, const GdiBitmap& b)
    {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
        int n = 0;
        for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
        return n;
    }
    // The client as the next paint shows it, whatever is pending.
    GdiBitmap Shown() { return view->PrintClient(kUnpainted); }

    // Text boxes typed in text mode over the sheet, the last one left selected (its frame and
    // handle show), then a click on empty sheet far from them; no caret blinks in the prints.
    void TypeBoxes()
    {
        view->ViewActive = 1;
        Command(cmd::ToolText);
        SetClientSize(800, 600);
        CWordsLayer& layer = view->TextLayer();
        const char16_t* texts[] = {u"Hello 你好", u"第二个框 second box", u"abc\rdef\rghi", u"世界。XYQ文输ZH"};
        int i = 0;
        for (POINT at : {POINT{60, 50}, POINT{420, 90}, POINT{120, 300}, POINT{500, 420}}) {
            Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
            Mouse(WM_LBUTTONUP, at.x, at.y);
            for (const char16_t* c = texts[i++]; *c; ++c) layer.OnViewChar(view, *c);
            layer.FlushChars();
        }
        Mouse(WM_LBUTTONDOWN, 700, 560, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, 700, 560);
        DestroyCaret();
        ASSERT_EQ(layer.Boxes().size(), 4u);
    }
};

bool IsDark(COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; }

TEST_F(ViewPaintTest, EveryClientPixelIsPaintedAtEveryZoomAndPosition)
{
    view->BackgroundColour = kSheet;
    struct Case {
        int32_t zoom;
        int32_t x, y;   // scroll position, device pixels
    };
    // Positions whose sheet point falls between two sheet pixels, so that the client's edges
    // do too (at 150 %, 301 is sheet 200.67).
    const Case cases[] = {{150, 301, 151}, {150, 0, 0}, {75, 37, 19}, {90, 41, 23},
                          {300, 601, 302}, {400, 1203, 601}, {25, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + "% at " + std::to_string(c.x) + "," + std::to_string(c.y));
        SetSheet(c.zoom, RECT{0, 0, 2400, 1600});
        SetPos(c.x, c.y);
        const GdiBitmap shown = PaintAfresh();
        const RECT client = view->GetClientRect();
        ASSERT_EQ(shown.Width(), client.right);
        EXPECT_EQ(CountUnpainted(shown), 0);
        EXPECT_EQ(shown.GetPixel(0, 0), kSheet);
        EXPECT_EQ(shown.GetPixel(client.right - 1, client.bottom - 1), kSheet);
    }
}

TEST_F(ViewPaintTest, BoxesLookTheSameWhicheverPathPaintsThem)
{
    SetTextMeasurer(nullptr);   // the program's own fonts
    TypeBoxes();
    if (HasFatalFailure()) return;
    for (int32_t zoom : {100, 150}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        SetSheet(zoom, RECT{0, 0, 2400, 1600});
        SetPos(0, 0);
        const GdiBitmap rebuilt = PaintAfresh();
        // The boxes are there: the comparisons below compare text, not blank sheet.
        ASSERT_GT(Count(rebuilt, IsDark), 300);

        EXPECT_EQ(Differences(Shown(), rebuilt), 0) << "a repaint with nothing pending";
        view->ComposePending = 1;
        view->LayerRebuildPending = 0;
        EXPECT_EQ(Differences(Shown(), rebuilt), 0) << "a composition from the layer buffer";
        view->RedrawBuffers(0);
        EXPECT_EQ(Differences(Shown(), rebuilt), 0) << "the buffers redrawn outside a paint";

        // Scrolled within the back buffer's margin, the paint only copies; it shows what a
        // rebuild at that position shows.
        const RECT backBuffer = view->BackBufferRect;
        SetPos(37, 53);
        const GdiBitmap copied = Shown();
        EXPECT_EQ(view->BackBufferRect, backBuffer) << "the scroll left the margin";
        EXPECT_EQ(Differences(copied, PaintAfresh()), 0) << "a copy after a scroll within the margin";

        // Beyond the margin the buffers are made again around the new place, and back again.
        SetPos(1203, 601);
        const GdiBitmap far = Shown();
        EXPECT_NE(view->BackBufferRect, backBuffer);
        EXPECT_EQ(Differences(far, PaintAfresh()), 0) << "a rebuild after a scroll beyond the margin";
        SetPos(0, 0);
        EXPECT_EQ(Differences(Shown(), rebuilt), 0) << "back at the start";
    }
}

TEST_F(ViewPaintTest, AKeystrokeComposesNothing)
{
    TypeBoxes();
    if (HasFatalFailure()) return;
    CWordsLayer& layer = view->TextLayer();
    // Back into the first box, then a mark on the frame where no box is: a composition of the
    // frame would paint it over.
    const RECT box = layer.Boxes().front()->BoxRect();
    Mouse(WM_LBUTTONDOWN, box.left + 30, box.top + 12, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, box.left + 30, box.top + 12);
    ASSERT_TRUE(layer.OverlayVisible());
    Process();
    const POINT mark{700 - view->BackBufferRect.left, 20 - view->BackBufferRect.top};
    view->FrameBuffer.SetPixel(mark.x, mark.y, RGB(1, 2, 3));
    for (char16_t c : std::u16string(u"typed 字")) {
        Window::PumpMessage(MSG{Window::GetFocus(), WM_CHAR, WPARAM(c), 1});
        layer.FlushChars();
        Process();
    }
    EXPECT_EQ(view->ComposePending, 0);
    view->FrameBuffer.Flush();
    EXPECT_EQ(view->FrameBuffer.SelectedBitmap().GetPixel(mark.x, mark.y), RGB(1, 2, 3));
    EXPECT_EQ(layer.Boxes().front()->Runs().front()->cells.size(), 15u);   // "Hello 你好" and "typed 字"
}

}   // namespace
