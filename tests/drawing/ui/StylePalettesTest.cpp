// The shape palette and the style palette on their own, without a sheet: hot items and the hover
// watch, the rows' pixels, the canvas growth and scroll steps, deleting rows and the header's
// buttons.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/HoverWatch.h"
#include "common/PrivateMessages.h"
#include "common/Resources.h"
#include "common/Utilities.h"
#include "drawing/LineColorXml.h"
#include "drawing/ui/DlgAddLine.h"
#include "drawing/ui/DlgDrawObj.h"
#include "drawing/ui/DlgDrawSet.h"
#include "drawing/ui/DlgPalDrawSet.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "tests/support/TestSupport.h"

namespace {

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

// A picture of one colour at a path under the folder.
void WritePicture(const quorlen_test::TempDir& dir, const std::string& relative, int w, int h, ARGB colour)
{
    gdip::Bitmap bmp(w, h);
    {
        gdip::Graphics g(&bmp);
        g.Clear(colour);
    }
    CreateOneFolder(PathFromNative(dir.Native() + "/res"));
    for (const gdip::ImageCodecInfo& e : gdip::GetImageEncoders())
        if (e.MimeType == u"image/bmp") {
            ASSERT_EQ(bmp.SaveToFile(PathFromNative(dir.Native() + "/" + relative), e.Clsid), gdip::Ok);
        }
}

void ExpectNear(COLORREF got, int r, int g, int b, const char* what)
{
    EXPECT_LE(std::abs(int(GetRValue(got)) - r), 1) << what << " red " << int(GetRValue(got));
    EXPECT_LE(std::abs(int(GetGValue(got)) - g), 1) << what << " green " << int(GetGValue(got));
    EXPECT_LE(std::abs(int(GetBValue(got)) - b), 1) << what << " blue " << int(GetBValue(got));
}

class Palettes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_script::Reset();
        SetExecutableFolderForTest(dir.Path());
        ASSERT_TRUE(host.Create(nullptr, RECT{0, 0, 400, 700}, 0));
        host.ShowWindow(SW_SHOW);
        if (!TheContextMenuManager().IsRegistered(326)) TheContextMenuManager().AddMenu(u"删除", 326);
    }
    void TearDown() override
    {
        host.DestroyWindow();
        SetCursorPosForTest(std::nullopt);
        SetExecutableFolderForTest(WString());
        ui_script::Reset();
    }

    quorlen_test::TempDir dir;
    Window host;
};

// ---- Shape palette -------------------------------------------------------------------------------

class ShapePalette : public Palettes {
protected:
    void SetUp() override
    {
        Palettes::SetUp();
        WritePicture(dir, "res/DrawSel.bmp", 200, 150, 0xFFFFFFFF);
        ASSERT_TRUE(palette.CreatePage(&host, RECT{0, 0, 222, 382}));
        palette.ShowWindow(SW_SHOW);
    }
    void Press(int32_t item) { palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(CDlgDrawObj::ItemRect(item)))); }
    void Release(POINT p) { palette.SendMessage(WM_LBUTTONUP, 0, At(p)); }

    CDlgDrawObj palette;
};

TEST_F(ShapePalette, ItemsAreHitInsideTheirRectsAndThePicture)
{
    EXPECT_EQ(palette.ItemAt(POINT{18, 19}), 0);
    EXPECT_EQ(palette.ItemAt(POINT{63, 43}), 0);
    EXPECT_EQ(palette.ItemAt(POINT{64, 43}), -1);
    EXPECT_EQ(palette.ItemAt(POINT{171, 60}), 3);
    EXPECT_EQ(palette.ItemAt(POINT{148, 103}), 5);
    EXPECT_EQ(palette.ItemAt(POINT{100, 120}), -1);
    EXPECT_EQ(palette.ItemAt(POINT{-1, 20}), -1);
}

TEST_F(ShapePalette, APressChoosesOnReleaseWhereverItIs)
{
    // The rectangle item pressed, the mouse released far outside the palette: chosen, and with no
    // sheet open nothing is posted (there is nobody to post to).
    Press(2);
    EXPECT_EQ(palette.HotCode(), 6);
    EXPECT_TRUE(palette.IsWatching());
    Release(POINT{600, 500});
    EXPECT_EQ(palette.SelectedItem(), 2);
    EXPECT_EQ(palette.HotCode(), 0);

    // A press outside every item, released on an item, chooses nothing.
    palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{5, 5}));
    EXPECT_EQ(palette.HotCode(), 0);
    Release(Centre(CDlgDrawObj::ItemRect(4)));
    EXPECT_EQ(palette.SelectedItem(), 2);
    EXPECT_EQ(palette.HotCode(), 9);   // the pointer now hovers the ellipse

    // The tools put it back to the select item.
    ShapePaletteClearSelection();
    EXPECT_EQ(palette.SelectedItem(), 0);
}

TEST_F(ShapePalette, HoverEndsWhenThePointerLeavesOrThePaletteIsHidden)
{
    palette.SendMessage(WM_MOUSEMOVE, 0, At(Centre(CDlgDrawObj::ItemRect(1))));
    EXPECT_EQ(palette.HotCode(), 3);
    const RECT w = palette.GetWindowRect();
    SetCursorPosForTest(POINT{w.left + 100, w.top + 30});
    palette.SendMessage(WM_HOVER_CHECK, 0, 0);
    EXPECT_EQ(palette.HotCode(), 3);
    // A press keeps its item hot while the mouse is held, even outside.
    Press(1);
    SetCursorPosForTest(POINT{w.right + 40, w.top});
    palette.SendMessage(WM_HOVER_CHECK, 0, 0);
    EXPECT_EQ(palette.HotCode(), 4);
    Release(POINT{w.right + 40 - w.left, 0});
    EXPECT_EQ(palette.SelectedItem(), 1);
    // Hidden with the pointer still over it: the next check ends the highlight and the watch.
    palette.SendMessage(WM_MOUSEMOVE, 0, At(Centre(CDlgDrawObj::ItemRect(1))));
    SetCursorPosForTest(POINT{w.left + 100, w.top + 30});
    palette.ShowWindow(SW_HIDE);
    palette.SendMessage(WM_HOVER_CHECK, 0, 0);
    EXPECT_EQ(palette.HotCode(), 0);
    EXPECT_FALSE(palette.IsWatching());
}

TEST_F(ShapePalette, GoldenPixelsOfChosenHoveredAndPressedItems)
{
    // The picture is white here; the overlays are alpha 100 over it: chosen red, hovered green,
    // pressed blue.
    palette.SendMessage(WM_MOUSEMOVE, 0, At(Centre(CDlgDrawObj::ItemRect(3))));
    GdiBitmap shot = palette.PrintClient(RGB(0, 0, 0));
    ExpectNear(shot.GetPixel(40, 30), 233, 155, 155, "chosen select item");
    ExpectNear(shot.GetPixel(120, 60), 155, 233, 155, "hovered rounded rectangle");
    ExpectNear(shot.GetPixel(100, 30), 255, 255, 255, "plain line item");
    ExpectNear(shot.GetPixel(18, 19), 255, 255, 255, "rounded corner left out");
    Press(5);
    shot = palette.PrintClient(RGB(0, 0, 0));
    ExpectNear(shot.GetPixel(110, 90), 155, 155, 233, "pressed polygon");
    ExpectNear(shot.GetPixel(120, 60), 255, 255, 255, "no longer hovered");
    Release(Centre(CDlgDrawObj::ItemRect(5)));
    shot = palette.PrintClient(RGB(0, 0, 0));
    // Chosen and hovered at once: green over red over white.
    ExpectNear(shot.GetPixel(110, 90), 142, 172, 94, "chosen and hovered polygon");
    ExpectNear(shot.GetPixel(40, 30), 255, 255, 255, "select item no longer chosen");
}

// ---- Style palette -------------------------------------------------------------------------------

class StylePalette : public Palettes {
protected:
    void Make(int32_t pageHeight = 200)
    {
        ASSERT_TRUE(palette.CreatePalette(&host, RECT{10, 60, 210, 60 + pageHeight}, dir.File(u"LineColor.xml")));
        palette.ShowWindow(SW_SHOW);
        palette.SetPageSize(pageHeight, 200);
    }
    COLORREF CanvasAt(int32_t x, int32_t y)
    {
        const_cast<MemoryDC&>(palette.Canvas()).Flush();
        return palette.Canvas().SelectedBitmap().GetPixel(x, y);
    }
    void AddLines(int n)
    {
        for (int i = 0; i < n; ++i) ASSERT_EQ(palette.AddLineStyle(1 + i % 18, 0xFF000000u, 0, 0, 0), 0);
    }

    CDlgPalDrawSet palette;
};

TEST_F(StylePalette, AFreshStartShowsTheBuiltinRows)
{
    Make();
    EXPECT_EQ(palette.Styles().Lines().size(), 2u);
    EXPECT_EQ(palette.Styles().Fills().size(), 1u);
    EXPECT_EQ(palette.CanvasHeight(), 300);
    // Line 0 is white and not drawn: its cell is only the grey frame.
    ExpectNear(CanvasAt(1, 1), 120, 120, 120, "line 0 frame");
    ExpectNear(CanvasAt(75, 11), 255, 255, 255, "line 0 sample");
    ExpectNear(CanvasAt(160, 1), 120, 120, 120, "fill 0 frame");
    ExpectNear(CanvasAt(170, 11), 255, 255, 255, "fill 0 inside");
    ExpectNear(CanvasAt(180, 23), 255, 255, 255, "no fill 1");
}

TEST_F(StylePalette, GoldenPixelsOfARowSample)
{
    // A dashed red line 5 pixels wide with an arrow at its end, and a half-transparent blue fill,
    // as a shape would draw them: dashes of 15 and gaps of 5 from x = 10, the arrow anchor
    // filled over the line's end.
    Make();
    ASSERT_EQ(palette.AddLineStyle(5, 0xFFFF0000u, 1, 255, 20), 0);
    ASSERT_EQ(palette.AddFillStyle(0x800000FFu, true), 0);
    const int32_t y = 22 * 2 + 11;
    ExpectNear(CanvasAt(1, 22 * 2 + 1), 120, 120, 120, "line cell frame");
    ExpectNear(CanvasAt(15, y), 255, 0, 0, "first dash");
    ExpectNear(CanvasAt(27, y), 255, 255, 255, "first gap");
    ExpectNear(CanvasAt(35, y), 255, 0, 0, "second dash");
    ExpectNear(CanvasAt(15, y - 5), 255, 255, 255, "above the line");
    ExpectNear(CanvasAt(131, y - 4), 255, 0, 0, "arrow wider than the line, above");
    ExpectNear(CanvasAt(131, y + 4), 255, 0, 0, "arrow wider than the line, below");
    ExpectNear(CanvasAt(141, y), 255, 255, 255, "nothing past the arrow's tip");
    ExpectNear(CanvasAt(170, 22 + 11), 127, 127, 255, "half blue swatch");
    // Line 1 is the thin black solid line.
    const COLORREF thin = CanvasAt(75, 33);
    EXPECT_LT(GetRValue(thin), 140);
    EXPECT_EQ(GetRValue(thin), GetBValue(thin));
}

TEST_F(StylePalette, TheFourteenthRowGrowsTheCanvasAndScrollsToIt)
{
    Make(200);
    AddLines(11);   // rows 2..12
    EXPECT_EQ(palette.CanvasHeight(), 300);
    AddLines(1);    // row 13: 22 × 13 + 22 = 308
    EXPECT_EQ(palette.CanvasHeight(), 600);
    int32_t minPos = 0, maxPos = 0;
    palette.GetScrollRange(SB_VERT, &minPos, &maxPos);
    EXPECT_EQ(maxPos, 600);
    EXPECT_EQ(palette.GetScrollPos(SB_VERT), 308 - 200 + 100);
    // The rows drawn before the growth are still there.
    ExpectNear(palette.Canvas().SelectedBitmap().GetPixel(1, 22 * 12 + 1), 120, 120, 120, "row 12 frame");
}

TEST_F(StylePalette, ScrollStepsStopAtTheEnd)
{
    Make(200);
    AddLines(20);   // canvas 600: the last position is 600 − 200 = 400
    palette.SendMessage(WM_VSCROLL, SB_THUMBTRACK, 0);
    palette.SetScrollPos(SB_VERT, 397);
    palette.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(palette.GetScrollPos(SB_VERT), 400);
    palette.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(palette.GetScrollPos(SB_VERT), 400);
    palette.SetScrollPos(SB_VERT, 350);
    palette.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(palette.GetScrollPos(SB_VERT), 400);
    palette.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    EXPECT_EQ(palette.GetScrollPos(SB_VERT), 200);
    palette.SetScrollPos(SB_VERT, 5);
    palette.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(palette.GetScrollPos(SB_VERT), 0);
    // Painting copies the canvas at the scroll offset.
    palette.SetScrollPos(SB_VERT, 22 * 5);
    GdiBitmap shot = palette.PrintClient(RGB(0, 0, 0));
    ExpectNear(shot.GetPixel(1, 1), 120, 120, 120, "row 5 at the top");
}

TEST_F(StylePalette, DeletingARowMovesTheRowsBelowAndTheMark)
{
    Make();
    AddLines(3);   // rows 2 (width 1), 3 (width 2), 4 (width 3)
    // Right clicks on the built-in rows show no menu.
    for (POINT p : {POINT{75, 11}, POINT{75, 33}, POINT{170, 11}}) palette.SendMessage(WM_RBUTTONUP, 0, At(p));
    EXPECT_TRUE(ui_script::PopupMenus().empty());

    // Without a sheet a left click selects nothing.
    palette.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{75, 22 * 4 + 11}));
    EXPECT_EQ(palette.Styles().SelectedRow(kLineColumn), -1);

    ui_script::QueuePopupChoice(cmd::DeleteStyle);
    palette.SendMessage(WM_RBUTTONUP, 0, At(POINT{75, 22 * 2 + 11}));
    ASSERT_EQ(ui_script::PopupMenus().size(), 1u);
    EXPECT_EQ(ui_script::PopupMenus()[0].ids, std::vector<UINT>{cmd::DeleteStyle});
    ASSERT_EQ(palette.Styles().Lines().size(), 4u);
    EXPECT_EQ(palette.Styles().Lines()[2].width, 2);
    // The last row's cell is white again; the row that moved up is drawn where row 2 was.
    ExpectNear(palette.Canvas().SelectedBitmap().GetPixel(1, 22 * 4 + 1), 255, 255, 255, "old last row");
    ExpectNear(palette.Canvas().SelectedBitmap().GetPixel(1, 22 * 3 + 1), 120, 120, 120, "new last row");

    // A dismissed menu deletes nothing.
    palette.SendMessage(WM_RBUTTONUP, 0, At(POINT{75, 22 * 3 + 11}));
    EXPECT_EQ(palette.Styles().Lines().size(), 4u);
}

TEST_F(StylePalette, DeletingShrinksTheCanvasBackInSteps)
{
    Make();
    AddLines(12);   // 14 rows: canvas 600
    ASSERT_EQ(palette.CanvasHeight(), 600);
    ASSERT_EQ(palette.DeleteStyleItem(kLineColumn, 2), 0);
    EXPECT_EQ(palette.CanvasHeight(), 300);
    EXPECT_EQ(palette.GetScrollPos(SB_VERT), 0);
    EXPECT_EQ(palette.DeleteStyleItem(kLineColumn, 1), -1);
    EXPECT_EQ(palette.DeleteStyleItem(kFillColumn, 0), -1);
}

TEST_F(StylePalette, AHostileFileLoadsWhatIsSoundAndAFullColumnTakesNoMore)
{
    std::string text = "<LineList>\r\n";
    for (int i = 0; i < 3000; ++i) text += "<LineItem LineSet=\"" + EncodeLineSet(MakeLineStyle(2, 0xFF00FF00u, 0, 2, 3)) + "\"/>\r\n";
    text += "<LineItem LineSet=\"" + EncodeLineSet(MakeLineStyle(900, 0xFF00FF00u, 0, 2, 3)) + "\"/>\r\n</LineList>\r\n";
    quorlen_test::WriteFileBytes(dir.Native() + "/LineColor.xml", text);
    Make();
    EXPECT_EQ(palette.Styles().Lines().size(), kMaxStyleRows);
    EXPECT_EQ(palette.CanvasHeight(), StyleCanvasHeightFor(kMaxStyleRows));
    EXPECT_EQ(palette.AddLineStyle(3, 0xFF000000u, 0, 0, 0), -1);
}

// ---- Style page header ---------------------------------------------------------------------------

class StyleHeader : public Palettes {
protected:
    void SetUp() override
    {
        Palettes::SetUp();
        ASSERT_TRUE(page.CreatePage(&host, RECT{0, 0, 275, 627}, dir.File(u"LineColor.xml")));
        page.ShowWindow(SW_SHOW);
    }
    void Click(const RECT& button, POINT releaseAt)
    {
        page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(button)));
        page.SendMessage(WM_LBUTTONUP, 0, At(releaseAt));
    }

    CDlgDrawSet page;
};

TEST_F(StyleHeader, TheListSitsBelowTheStrip)
{
    ASSERT_NE(page.Palette(), nullptr);
    const RECT p = page.Palette()->GetWindowRect(), w = page.GetWindowRect();
    EXPECT_EQ(p.left - w.left, 10);
    EXPECT_EQ(p.top - w.top, 60);
    EXPECT_EQ(page.Palette()->PageHeight(), 627 - 70);
}

TEST_F(StyleHeader, SaveActsOnAReleaseOutsideAndWritesOnlyUserStyles)
{
    const std::string path = dir.Native() + "/LineColor.xml";
    Click(CDlgDrawSet::kSaveRect, POINT{600, 600});
    EXPECT_FALSE(PathExistsOnDisk(dir.File(u"LineColor.xml")));   // nothing to write
    page.Palette()->AddFillStyle(0x800000FFu, true);
    Click(CDlgDrawSet::kSaveRect, POINT{600, 600});
    EXPECT_EQ(quorlen_test::ReadFileBytes(path),
              "<ColorList>\r\n<ColorItem ColorSet=\"" + EncodeColorSet(MakeFillStyle(0x800000FFu, true)) +
                  "\"/>\r\n</ColorList>\r\n");
    // Deleting it and saving again leaves the file: the style comes back at the next start.
    page.Palette()->DeleteStyleItem(kFillColumn, 1);
    Click(CDlgDrawSet::kSaveRect, Centre(CDlgDrawSet::kSaveRect));
    EXPECT_NE(quorlen_test::ReadFileBytes(path).find("ColorItem"), std::string::npos);
    EXPECT_EQ(page.HotState(), kHeaderSaveHover);
}

TEST_F(StyleHeader, CancelledOrInvalidDialogsAddNothing)
{
    // Cancel after valid input; OK without a colour chosen.
    ui_script::SetModalHandler([](Dialog& dlg) {
        auto& d = static_cast<CDlgAddLine&>(dlg);
        d.WidthField().SetText(u"3");
        d.OpacityField().SetText(u"200");
        const POINT p = Centre(d.GetLayout().cancel);
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
        return -1;
    });
    Click(CDlgDrawSet::kAddLineRect, Centre(CDlgDrawSet::kAddLineRect));
    ui_script::SetModalHandler([](Dialog& dlg) {
        auto& d = static_cast<CDlgAddLine&>(dlg);
        d.WidthField().SetText(u"3");
        d.OpacityField().SetText(u"200");
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(d.GetLayout().ok)));
        return -1;
    });
    Click(CDlgDrawSet::kAddLineRect, POINT{500, 500});
    ASSERT_EQ(ui_script::Dialogs().size(), 2u);
    EXPECT_EQ(ui_script::Dialogs()[0].caption, u"创建线条");
    EXPECT_EQ(page.Palette()->Styles().Lines().size(), 2u);
}

TEST_F(StyleHeader, HotButtonsFollowThePointerInsideTheStrip)
{
    page.SendMessage(WM_MOUSEMOVE, 0, At(Centre(CDlgDrawSet::kAddFillRect)));
    EXPECT_EQ(page.HotState(), kHeaderAddFillHover);
    EXPECT_TRUE(page.IsWatching());
    const RECT w = page.GetWindowRect();
    SetCursorPosForTest(POINT{w.left + 150, w.top + 10});
    page.SendMessage(WM_HOVER_CHECK, 0, 0);
    EXPECT_EQ(page.HotState(), kHeaderAddFillHover);
    // Below the strip is outside it, though still inside the page.
    SetCursorPosForTest(POINT{w.left + 150, w.top + 100});
    page.SendMessage(WM_HOVER_CHECK, 0, 0);
    EXPECT_EQ(page.HotState(), kHeaderHotNone);
    EXPECT_FALSE(page.IsWatching());
}

}   // namespace
