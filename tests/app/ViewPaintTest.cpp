// The sheet view's paint as the screen gets it: every client pixel comes from the frame at every
// zoom and scroll position; a sheet of boxes looks exactly the same whichever path paints it (a
// repaint with nothing pending, a composition from the layer buffer, a copy after a scroll within
// the back buffer's margin, a rebuild of everything); a keystroke composes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        for (int32_t y = 0; y < b.Height(); ++y) {
            const uint32_t* row = b.Bits() + size_t(y) * size_t(b.Stride());
            for (int32_t x = 0; x < b.Width(); ++x)
                n += match(RGB((row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF));
        }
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
        for (int32_t y = 0; y < a.Height(); ++y) {
            const uint32_t* ra = a.Bits() + size_t(y) * size_t(a.Stride());
            const uint32_t* rb = b.Bits() + size_t(y) * size_t(b.Stride());
            for (int32_t x = 0; x < a.Width(); ++x) n += (ra[x] & 0xFFFFFFu) != (rb[x] & 0xFFFFFFu);
        }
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

TEST_F(ViewPaintTest, AtAZoomTheFirstPaintOfAPictureShowsWhatItsKeptCopyShows)
{
    // The first paint draws the scaled frame straight onto the client, the second keeps it at
    // the client's size and copies it, later ones copy it.
    SetTextMeasurer(nullptr);
    TypeBoxes();
    if (HasFatalFailure()) return;
    for (int32_t zoom : {25, 50, 200, 400}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        SetSheet(zoom, RECT{0, 0, 2400, 1600});
        SetPos(0, 0);
        const GdiBitmap first = PaintAfresh();
        ASSERT_GT(Count(first, IsDark), 10);   // text, not blank sheet
        EXPECT_EQ(Differences(Shown(), first), 0) << "the second paint";
        EXPECT_EQ(Differences(Shown(), first), 0) << "the third paint";
    }
}

TEST_F(ViewPaintTest, AZoomedPictureMadeInBandsIsThePictureOfTheComposedFrame)
{
    // At a zoom the paint may show the boxes without composing the frame first, band by band;
    // every pixel must be what the scaled frame shows. Where that cannot be done exactly the
    // frame is composed first, as at 100 %.
    SetTextMeasurer(nullptr);
    view->BackgroundColour = kSheet;
    TypeBoxes();
    if (HasFatalFailure()) return;
    struct Case {
        int32_t zoom, x, y;
        bool inBands;   // the zooms and positions a zoom change gives always take the bands
    };
    const Case cases[] = {{25, 0, 0, true},     {50, 0, 0, true},   {50, 37, 53, true}, {25, 3, 1, true},
                          {75, 37, 19, false},  {90, 41, 23, false}, {150, 301, 151, false},
                          {200, 601, 302, false}, {400, 1603, 361, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + "% at " + std::to_string(c.x) + "," + std::to_string(c.y));
        SetSheet(c.zoom, RECT{0, 0, 8000, 6000});
        SetPos(c.x, c.y);
        view->AllowFramePutOff(false);
        const GdiBitmap composed = PaintAfresh();
        ASSERT_FALSE(view->FramePutOff());
        ASSERT_GT(Count(composed, IsDark), 10);   // text, not blank sheet
        view->AllowFramePutOff(true);
        const GdiBitmap banded = PaintAfresh();
        if (c.inBands) EXPECT_TRUE(view->FramePutOff());
        EXPECT_EQ(Differences(banded, composed), 0);
        EXPECT_EQ(Differences(Shown(), composed), 0) << "the kept picture";
        // Asked for, the frame is composed, and the picture shown stays.
        view->FrameBuffer();
        EXPECT_FALSE(view->FramePutOff());
        EXPECT_EQ(Differences(Shown(), composed), 0) << "after the frame was composed";
    }
}

TEST_F(ViewPaintTest, AFramePutOffStaysSoWhileOnlyBoxesShowAndADraggedBoxShowsWhereItWent)
{
    SetTextMeasurer(nullptr);
    TypeBoxes();
    if (HasFatalFailure()) return;
    SetSheet(25, RECT{0, 0, 8000, 6000});
    SetPos(0, 0);
    const GdiBitmap before = PaintAfresh();
    ASSERT_TRUE(view->FramePutOff());
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(view->FramePutOff());
    EXPECT_EQ(Differences(Shown(), before), 0);
    // Scrolled, it shows what a paint from a composed frame shows, and still composes none.
    SetPos(37, 21);
    const GdiBitmap scrolled = Shown();
    EXPECT_TRUE(view->FramePutOff());
    view->AllowFramePutOff(false);
    EXPECT_EQ(Differences(scrolled, PaintAfresh()), 0);
    view->AllowFramePutOff(true);
    SetPos(0, 0);

    // A box dragged by its handle right after the zoomed paint shows where it went.
    PaintAfresh();
    ASSERT_TRUE(view->FramePutOff());
    const RECT box = view->TextLayer().Boxes().front()->BoxRect();
    POINT at{box.left - 10, box.top + 10};
    view->SheetToDevice(at);
    Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
    ASSERT_EQ(view->TextLayer().State(), TextMoving);
    for (POINT step : {POINT{30, 20}, POINT{60, 5}, POINT{-20, 40}}) {
        at.x += step.x;
        at.y += step.y;
        Mouse(WM_MOUSEMOVE, at.x, at.y, MK_LBUTTON);
        view->UpdateWindow();
    }
    Mouse(WM_LBUTTONUP, at.x, at.y);
    ASSERT_NE(view->TextLayer().Boxes().front()->BoxRect(), box);
    const GdiBitmap moved = Shown();
    EXPECT_GT(Differences(moved, before), 0);
    view->AllowFramePutOff(false);
    EXPECT_EQ(Differences(moved, PaintAfresh()), 0);
}

TEST_F(ViewPaintTest, AtAZoomARepaintShowsWhatWasDrawnOnTheFrameSinceTheLastPaint)
{
    // A repaint with nothing pending copies the scaled picture the last paint made; whatever a
    // layer draws on the frame in between (each way the drawing model writes pixels) must show.
    view->BackgroundColour = kSheet;
    struct Way {
        const char* name;
        void (*draw)(CQuorlenView*, const RECT&);
        bool inverts = false;   // draws no colour of its own
    };
    const Way ways[] = {
        {"a fill through the DC",
         [](CQuorlenView* v, const RECT& r) { v->FrameBuffer().FillSolidRect(r, RGB(1, 2, 3)); }},
        {"a graphics surface on the DC",
         [](CQuorlenView* v, const RECT& r) {
             gdip::Graphics g(&v->FrameBuffer());
             const gdip::SolidBrush brush(0xFF010203u);
             g.FillRectangle(&brush, gdip::RectF(float(r.left), float(r.top), float(r.Width()), float(r.Height())));
         }},
        {"pixels set in the bitmap",
         [](CQuorlenView* v, const RECT& r) {
             v->FrameBuffer().Flush();
             GdiBitmap b = v->FrameBuffer().SelectedBitmap();
             for (int32_t y = r.top; y < r.bottom; ++y)
                 for (int32_t x = r.left; x < r.right; ++x) b.SetPixel(x, y, RGB(1, 2, 3));
         }},
        {"a focus rectangle", [](CQuorlenView* v, const RECT& r) { v->FrameBuffer().DrawFocusRect(r); }, true},
    };
    for (int32_t zoom : {25, 150, 400}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::to_string(zoom) + "%, " + way.name);
            SetSheet(zoom, RECT{0, 0, 2400, 1600});
            SetPos(0, 0);
            const GdiBitmap before = PaintAfresh();
            EXPECT_EQ(Differences(Shown(), before), 0);
            // A square in the middle of the client, in frame pixels.
            POINT mid = SheetAt(400, 300);
            mid.x -= view->BackBufferRect.left;
            mid.y -= view->BackBufferRect.top;
            way.draw(view, RECT{mid.x - 40, mid.y - 40, mid.x + 40, mid.y + 40});
            view->Invalidate(false);
            const GdiBitmap after = Shown();
            if (way.inverts) EXPECT_GT(Differences(after, before), 0);
            else EXPECT_GT(Count(after, [](COLORREF c) { return c == RGB(1, 2, 3); }), 0);
        }
    }
}

TEST_F(ViewPaintTest, ACompositionShowsWhatWasDrawnOnTheLayerBufferAfterItsRebuild)
{
    // A rebuild where no layer drew leaves the plain background, which a composition may fill
    // rather than copy; a drawing on the layer buffer after that must still reach the frame.
    view->BackgroundColour = kSheet;
    SetSheet(100, RECT{0, 0, 2400, 1600});
    SetPos(0, 0);
    PaintAfresh();
    POINT mid = SheetAt(400, 300);
    mid.x -= view->BackBufferRect.left;
    mid.y -= view->BackBufferRect.top;
    view->LayerBuffer.FillSolidRect(RECT{mid.x - 10, mid.y - 10, mid.x + 10, mid.y + 10}, RGB(1, 2, 3));
    for (bool part : {false, true}) {
        SCOPED_TRACE(part ? "composed in part" : "composed whole");
        if (part) {
            view->RequestComposeOf(RECT{0, 0, 2400, 1600});
        } else {
            view->ComposePending = 1;
            view->LayerRebuildPending = 0;
        }
        const GdiBitmap shown = Shown();
        EXPECT_EQ(shown.GetPixel(400, 300), RGB(1, 2, 3));
        EXPECT_EQ(shown.GetPixel(5, 5), kSheet);
    }
}

// The frame's pixels, copied out.
std::vector<uint32_t> FramePixels(CQuorlenView* view)
{
    view->FrameBuffer().Flush();
    const GdiBitmap& b = view->FrameBuffer().SelectedBitmap();
    std::vector<uint32_t> out;
    out.reserve(size_t(b.Width()) * size_t(b.Height()));
    for (int32_t y = 0; y < b.Height(); ++y) {
        const uint32_t* row = b.Bits() + size_t(y) * size_t(b.Stride());
        for (int32_t x = 0; x < b.Width(); ++x) out.push_back(row[x] & 0xFFFFFFu);
    }
    return out;
}

TEST_F(ViewPaintTest, MovingOrResizingABoxComposesOnlyWhereItWasAndIsYetMatchesAWholeComposition)
{
    SetTextMeasurer(nullptr);
    TypeBoxes();
    if (HasFatalFailure()) return;
    CWordsLayer& layer = view->TextLayer();
    // Presses at a sheet point, drags by the steps (device pixels), painting after each, and
    // releases; then the frame and the screen must equal a whole composition's, and a mark put
    // on the frame after the press (beyond the client, far from every box) must have survived.
    auto dragAndCompare = [&](POINT sheet, int32_t expectedState, std::initializer_list<POINT> steps) {
        POINT at = sheet;
        view->SheetToDevice(at);
        Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        ASSERT_EQ(layer.State(), expectedState);
        const RECT back = view->BackBufferRect;
        const POINT mark{5, 5};
        view->FrameBuffer().SetPixel(mark.x, mark.y, RGB(1, 2, 3));
        for (POINT step : steps) {
            at.x += step.x;
            at.y += step.y;
            Mouse(WM_MOUSEMOVE, at.x, at.y, MK_LBUTTON);
            view->UpdateWindow();
        }
        Mouse(WM_LBUTTONUP, at.x, at.y);
        const GdiBitmap shown = Shown();
        ASSERT_EQ(view->BackBufferRect, back);
        std::vector<uint32_t> parts = FramePixels(view);
        const size_t markAt = size_t(mark.y) * size_t(back.Width()) + size_t(mark.x);
        EXPECT_EQ(parts[markAt], 0x010203u) << "the frame was composed whole";

        const GdiBitmap whole = PaintAfresh();
        std::vector<uint32_t> wholeFrame = FramePixels(view);
        ASSERT_EQ(parts.size(), wholeFrame.size());
        parts[markAt] = wholeFrame[markAt];
        size_t differing = 0;
        for (size_t i = 0; i < parts.size(); ++i) differing += parts[i] != wholeFrame[i];
        EXPECT_EQ(differing, 0u) << "pixels of the frame composed in parts";
        EXPECT_EQ(Differences(shown, whole), 0) << "pixels on the screen";
    };
    for (int32_t zoom : {100, 150}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        SetSheet(zoom, RECT{0, 0, 2400, 1600});
        SetPos(0, 0);
        PaintAfresh();
        const CWordsBase& first = *layer.Boxes().front();
        {
            SCOPED_TRACE("moved by its handle over the second box, past the third and back a little");
            dragAndCompare(POINT{first.BoxRect().left - 10, first.BoxRect().top + 10}, TextMoving,
                           {POINT{30, 20}, POINT{250, 40}, POINT{120, 5}, POINT{-200, 150}, POINT{-3, -2}});
        }
        {
            SCOPED_TRACE("resized by its right edge, wider and narrower again");
            dragAndCompare(POINT{first.BoxRect().right - 1, first.BoxRect().top + 10}, TextResizing,
                           {POINT{90, 0}, POINT{40, 3}, POINT{-100, 0}});
        }
    }
}

TEST_F(ViewPaintTest, AfterEveryMoveOfADraggedBoxTheScreenIsWhatAWholePaintShows)
{
    // A move composes the frame in part and draws again only the client's rows where that part
    // shows, onto the picture the last paint kept; the rest of the client must still be right.
    SetTextMeasurer(nullptr);
    TypeBoxes();
    if (HasFatalFailure()) return;
    CWordsLayer& layer = view->TextLayer();
    for (int32_t zoom : {25, 100, 150, 400}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        SetSheet(zoom, RECT{0, 0, 2400, 1600});
        SetPos(0, 0);
        PaintAfresh();
        const CWordsBase& box = *layer.Boxes().front();
        POINT at{box.BoxRect().left - 10, box.BoxRect().top + 10};
        view->SheetToDevice(at);
        Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        ASSERT_EQ(layer.State(), TextMoving);
        int n = 0;
        for (POINT step : {POINT{7, 3}, POINT{31, -5}, POINT{-20, 17}, POINT{3, 1}}) {
            SCOPED_TRACE("move " + std::to_string(++n));
            at.x += step.x;
            at.y += step.y;
            Mouse(WM_MOUSEMOVE, at.x, at.y, MK_LBUTTON);
            view->UpdateWindow();
            const GdiBitmap shown = Shown();
            // A whole paint of the same sheet, then kept by a second paint, as the view would
            // have it after a pause.
            const GdiBitmap whole = PaintAfresh();
            EXPECT_EQ(Differences(shown, whole), 0);
            EXPECT_EQ(Differences(Shown(), whole), 0);
        }
        Mouse(WM_LBUTTONUP, at.x, at.y);
        // Something drawn on the frame outside any composition still shows at 100 % too.
        view->FrameBuffer().FillSolidRect(RECT{0, 0, 4000, 4000}, RGB(1, 2, 3));
        view->Invalidate(false);
        EXPECT_EQ(Shown().GetPixel(3, 3), RGB(1, 2, 3));
    }
}

TEST_F(ViewPaintTest, AWholeCompositionAskedForAfterPartsComposesTheWholeFrame)
{
    TypeBoxes();
    if (HasFatalFailure()) return;
    PaintAfresh();
    const RECT box = view->TextLayer().Boxes().front()->BoxRect();
    auto markSurvives = [&](bool wholeToo) {
        view->FrameBuffer().SetPixel(5, 5, RGB(1, 2, 3));
        view->RequestComposeOf(box);
        if (wholeToo) view->ComposePending = 1;   // as a layer sets the byte itself
        view->PrintClient(kUnpainted);
        view->FrameBuffer().Flush();
        return view->FrameBuffer().SelectedBitmap().GetPixel(5, 5) == RGB(1, 2, 3);
    };
    EXPECT_TRUE(markSurvives(false));
    EXPECT_FALSE(markSurvives(true));
    // Parts asked for after a whole composition do not make it a part.
    view->FrameBuffer().SetPixel(5, 5, RGB(1, 2, 3));
    view->ComposePending = 1;
    view->RequestComposeOf(box);
    view->PrintClient(kUnpainted);
    view->FrameBuffer().Flush();
    EXPECT_NE(view->FrameBuffer().SelectedBitmap().GetPixel(5, 5), RGB(1, 2, 3));
}

TEST_F(ViewPaintTest, AtAZoomABoxEditedWithTheFramePutOffShowsWhatAComposedFrameShows)
{
    // Editing at a zoom leaves the frame put off: the edit overlay's background comes from the
    // part of the frame under its box, composed for it, and each key's change shows where it
    // is drawn from the boxes. Both must be what a frame composed whole gives.
    SetTextMeasurer(nullptr);
    view->BackgroundColour = kSheet;
    TypeBoxes();
    if (HasFatalFailure()) return;
    CWordsLayer& layer = view->TextLayer();
    for (int32_t zoom : {25, 50, 150}) {
        SCOPED_TRACE(std::to_string(zoom) + "%");
        SetSheet(zoom, RECT{0, 0, 8000, 6000});
        SetPos(0, 0);
        PaintAfresh();
        // Into the second box (a box beside it shows under the overlay's corner).
        CWordsBase* edited = layer.Boxes()[1].get();
        POINT at{edited->BoxRect().left + 30, edited->BoxRect().top + 12};
        view->SheetToDevice(at);
        Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, at.x, at.y);
        ASSERT_TRUE(layer.OverlayVisible());
        Process();
        for (char16_t c : std::u16string(u"ab字\rc")) {
            Window::PumpMessage(MSG{Window::GetFocus(), WM_CHAR, WPARAM(c), 1});
            layer.FlushChars();
            Process();
            view->UpdateWindow();
        }
        EXPECT_TRUE(view->FramePutOff());
        // Wheel steps down and up again move the back buffer; it stays put off.
        for (int32_t delta : {-120, -120, -120, -120, 120, 120, 120, 120}) {
            Wheel(delta);
            view->UpdateWindow();
            Process();
        }
        EXPECT_TRUE(view->FramePutOff()) << "after the wheel";
        const GdiBitmap shown = Shown();
        // The overlay's background, against the frame composed whole.
        const RECT bitmap = edited->BitmapRect(), back = view->BackBufferRect;
        view->FrameBuffer().Flush();
        ASSERT_FALSE(view->FramePutOff());
        const GdiBitmap frame = view->FrameBuffer().SelectedBitmap();
        int differing = 0, compared = 0;
        for (int32_t y = std::max(bitmap.top, back.top); y < std::min(bitmap.bottom, back.bottom); ++y)
            for (int32_t x = std::max(bitmap.left, back.left); x < std::min(bitmap.right, back.right); ++x) {
                ++compared;
                differing += layer.Overlay()->BackgroundPixel(x - bitmap.left, y - bitmap.top) !=
                             frame.GetPixel(x - back.left, y - back.top);
            }
        EXPECT_GT(compared, 1000);
        EXPECT_EQ(differing, 0) << "the overlay's background";
        view->AllowFramePutOff(false);
        EXPECT_EQ(Differences(shown, PaintAfresh()), 0) << "the view";
        view->AllowFramePutOff(true);
        Mouse(WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);   // ends the edit
        Mouse(WM_LBUTTONUP, 5, 5);
        Process();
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
    view->FrameBuffer().SetPixel(mark.x, mark.y, RGB(1, 2, 3));
    for (char16_t c : std::u16string(u"typed 字")) {
        Window::PumpMessage(MSG{Window::GetFocus(), WM_CHAR, WPARAM(c), 1});
        layer.FlushChars();
        Process();
    }
    EXPECT_EQ(view->ComposePending, 0);
    view->FrameBuffer().Flush();
    EXPECT_EQ(view->FrameBuffer().SelectedBitmap().GetPixel(mark.x, mark.y), RGB(1, 2, 3));
    EXPECT_EQ(layer.Boxes().front()->Runs().front()->cells.size(), 15u);   // "Hello 你好" and "typed 字"
}

}   // namespace
