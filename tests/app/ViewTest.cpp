/*
 * Checks a fresh program's first sheet, then how the status bar's point follows the mouse and
 * resets with a second sheet.
 */
#include "tests/app/AppFixture.h"

namespace {

using ViewTest = AppFixture;

TEST_F(ViewTest, StartsWithOneSheetAndShowsTheSheetPoint)
{
    CQuorlenView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetTitle(), u"Quorlen1");
    EXPECT_EQ(view->ContentArea, (RECT{0, 0, 2400, 1600}));
    Mouse(WM_MOUSEMOVE, 100, 60);
    // Client and sheet points coincide here: the sheet is unscrolled at 100 %.
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(4), u"坐标:100:60");
    // A new sheet starts without the last sheet's point.
    Command(ID_FILE_NEW);
    EXPECT_NE(ActiveView(), view);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(4), u"坐标:00000000:00000000");
}

}   // namespace
