// The sheet view's paint as the screen gets it: every client pixel comes from the frame at every
// zoom and scroll position.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/SheetViewFixture.h"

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
    static int CountUnpainted(const GdiBitmap& b)
    {
        int n = 0;
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) == kUnpainted;
        return n;
    }
};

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

}   // namespace
