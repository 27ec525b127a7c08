// The drawing pane in the running program: shapes chosen in the palette and drawn, line and fill
// styles made with their dialogs, handed to the sheet view, kept on the shapes through a save and
// a reopening, deleted, and kept in LineColor.xml between runs.
#include <cstring>

#include "AppFixture.h"
#include "common/PrivateMessages.h"
#include "common/Resources.h"
#include "drawing/DrawObj.h"
#include "drawing/LineColorXml.h"
#include "drawing/ui/DlgAddLine.h"
#include "drawing/ui/DlgDrawObj.h"
#include "drawing/ui/DlgDrawSet.h"
#include "drawing/ui/DlgFillColor.h"
#include "drawing/ui/DlgPalDrawSet.h"
#include "drawing/ui/DrawObjView.h"
#include "drawing/ui/DrawTools.h"

namespace {

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

// Compares whole objects, padding and unused members included, so two styles match only if those
// bytes were set alike too. T has to be a plain struct without pointers to its contents, as the
// line and fill styles are used here.
template <class T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Works the pane through the messages a user's clicks would cause. The accessors look the windows
// up from the current frame on each call, which lets a test replace the frame halfway and go on
// using them.
class DrawingPaneTest : public AppFixture {
protected:
    // Opens the pane on first use and returns the existing one afterwards. It can return null, and
    // the accessors below dereference it unchecked, so the tests assert that it is there before
    // using them.
    CDrawObjView* Pane()
    {
        if (!frame->ShapeSettingsPane()) Command(cmd::ShowShapeSettingsPane);
        return frame->ShapeSettingsPane();
    }
    CDlgDrawObj* Shapes() { return Pane()->ShapePage(); }
    CDlgDrawSet* StylePage() { return Pane()->StylePage(); }
    CDlgPalDrawSet* Styles() { return StylePage()->Palette(); }

    // A negative x in releaseAt stands for releasing where the press was. Process() then runs the
    // event loop, so that what the palette posts to the sheet view has been handled before the
    // caller checks the tool.
    void ChooseShape(int32_t item, POINT releaseAt = POINT{-1, -1})
    {
        const POINT p = Centre(CDlgDrawObj::ItemRect(item));
        Shapes()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
        Shapes()->SendMessage(WM_LBUTTONUP, 0, At(releaseAt.x < 0 ? p : releaseAt));
        Process();
    }
    void ClickHeader(const RECT& button)
    {
        StylePage()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(button)));
        StylePage()->SendMessage(WM_LBUTTONUP, 0, At(Centre(button)));
    }
    void ClickRow(StyleColumn column, int32_t row)
    {
        const RECT cell = column == kLineColumn ? CDlgPalDrawSet::LineCell(row) : CDlgPalDrawSet::FillCell(row);
        POINT p = Centre(cell);
        // The cell rectangles are given in list coordinates and the message needs client ones, so
        // the scroll position comes off: with the list scrolled by 40, a cell centred at y = 150
        // is pressed at 110.
        p.y -= Styles()->GetScrollPos(SB_VERT);
        Styles()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
        Process();
    }
    // A drag on the sheet from one client point to another.
    void Drag(POINT from, POINT to)
    {
        Mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, to.x, to.y);
        Process();
    }

    // The line dialog, scripted: a colour, the entries of the three boxes, width and opacity.
    void AddLine(std::optional<COLORREF> colour, int32_t dash, int32_t startCap, int32_t endCap, const char16_t* width,
                 const char16_t* opacity)
    {
        // Queued before the dialog opens, because the press on the colour field asks for the
        // answer at once. Without a colour the field is not pressed either, so no unused answer is
        // left for a later dialog.
        if (colour) ui_script::QueueColor(*colour);
        ui_script::SetModalHandler([=](Dialog& dlg) {
            auto& d = static_cast<CDlgAddLine&>(dlg);
            auto press = [&d](POINT p) {
                d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
                // The press on OK can already close the dialog, so the release is sent only while
                // the window still exists.
                if (d.IsCreated()) d.SendMessage(WM_LBUTTONUP, 0, At(p));
            };
            auto choose = [&](CPngComboBox& box, int32_t entry) {
                const RECT a = box.ArrowRect();
                // ArrowRect() is relative to the box, while the press goes to the dialog, so the
                // box's own corner is added.
                press(POINT{box.Rect().left + (a.left + a.right) / 2, box.Rect().top + (a.top + a.bottom) / 2});
                // Picks the entry by a point ten pixels into its row: entry 3 gives y = 3 *
                // kComboRowHeight + 10, which is in the fourth row.
                box.OnListLButtonDown(50, entry * kComboRowHeight + 10);
            };
            if (colour) press(Centre(d.GetLayout().colour));
            choose(d.DashBox(), dash);
            choose(d.StartCapBox(), startCap);
            choose(d.EndCapBox(), endCap);
            d.WidthField().SetText(width);
            d.OpacityField().SetText(opacity);
            press(Centre(d.GetLayout().ok));
            return -1;
        });
        // The dialog opens and is answered inside this click, so the handler has to be set before
        // it and can be removed straight after. Left in place, it would cast the next dialog,
        // whatever its class, to CDlgAddLine.
        ClickHeader(CDlgDrawSet::kAddLineRect);
        ui_script::SetModalHandler(nullptr);
    }
    // Works as AddLine does, but the colour is always chosen and the presses are sent without
    // releases. The handler is specific to CDlgFillColor and is removed again for the same reason.
    void AddFill(COLORREF colour, const char16_t* opacity)
    {
        ui_script::QueueColor(colour);
        ui_script::SetModalHandler([=](Dialog& dlg) {
            auto& d = static_cast<CDlgFillColor&>(dlg);
            d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(d.GetLayout().colour)));
            d.OpacityField().SetText(opacity);
            d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(Centre(d.GetLayout().ok)));
            return -1;
        });
        ClickHeader(CDlgDrawSet::kAddFillRect);
        ui_script::SetModalHandler(nullptr);
    }
};

TEST_F(DrawingPaneTest, TheToolbarSwitchesPagesAndThePaletteKeepsItsChoice)
{
    ASSERT_NE(Pane(), nullptr);
    ASSERT_NE(Shapes(), nullptr);
    ASSERT_NE(StylePage(), nullptr);
    EXPECT_EQ(Pane()->CurrentPage(), 0);
    EXPECT_TRUE(Shapes()->IsWindowVisible());
    EXPECT_FALSE(StylePage()->IsWindowVisible());
    EXPECT_TRUE(Pane()->Toolbar().IsChecked(ID_SHOW_SHAPE_PAGE));

    ChooseShape(4);
    ASSERT_TRUE(Pane()->Toolbar().Click(ID_SHOW_STYLE_PAGE));
    EXPECT_EQ(Pane()->CurrentPage(), 1);
    EXPECT_TRUE(StylePage()->IsWindowVisible());
    EXPECT_FALSE(Shapes()->IsWindowVisible());
    EXPECT_TRUE(Pane()->Toolbar().IsChecked(ID_SHOW_STYLE_PAGE));
    EXPECT_FALSE(Pane()->Toolbar().IsChecked(ID_SHOW_SHAPE_PAGE));
    ASSERT_TRUE(Pane()->Toolbar().Click(ID_SHOW_SHAPE_PAGE));
    EXPECT_EQ(Shapes()->SelectedItem(), 4);
    // The page fills the pane below the toolbar.
    const RECT pane = Pane()->GetClientRect(), page = Shapes()->GetClientRect();
    EXPECT_EQ(page.right, pane.right);
    // Both client rectangles start at 0, so their bottoms are heights, and the page's must be the
    // pane's less the toolbar's.
    EXPECT_EQ(page.bottom, pane.bottom - Pane()->Toolbar().FixedHeight());
}

TEST_F(DrawingPaneTest, EachShapeIsChosenAndDrawnAndTheToolsPutThePaletteBack)
{
    CQuorlenView* view = ActiveView();
    ASSERT_NE(Pane(), nullptr);
    for (int32_t kind = 1; kind <= 4; ++kind) {
        // Released outside the palette: still chosen.
        ChooseShape(kind, POINT{700, 500});
        EXPECT_EQ(view->CurrentToolMode, ToolDrawing);
        EXPECT_EQ(CurrentDrawToolKind, kind);
        EXPECT_EQ(Shapes()->SelectedItem(), kind);
        const size_t before = view->DrawLayer().Objects().size();
        // The start moves 60 to the right for each kind and a shape is 40 wide, so the shapes stay
        // 20 apart: kind 1 covers x from 160 to 200, kind 2 from 220 to 260. No drag begins on an
        // earlier shape.
        Drag(POINT{100 + 60 * kind, 100}, POINT{140 + 60 * kind, 160});
        EXPECT_EQ(view->DrawLayer().Objects().size(), before + 1) << kind;
        // The tool stays for the next shape; a click without a drag puts the palette back to its
        // select item.
        EXPECT_EQ(CurrentDrawToolKind, kind);
        EXPECT_EQ(Shapes()->SelectedItem(), kind);
        // A point well away from the shapes drawn above, pressed and released without moving, so
        // the drawing tool makes nothing and gives way to the select tool.
        Mouse(WM_LBUTTONDOWN, 900, 600, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, 900, 600);
        Process();
        EXPECT_EQ(CurrentDrawToolKind, 0);
        EXPECT_EQ(Shapes()->SelectedItem(), 0) << kind;
    }
    // The polygon: three vertices, then a double click finishes it and the palette goes back.
    ChooseShape(5);
    EXPECT_EQ(CurrentDrawToolKind, 5);
    const size_t before = view->DrawLayer().Objects().size();
    for (POINT p : {POINT{100, 300}, POINT{200, 300}, POINT{150, 380}}) {
        Mouse(WM_MOUSEMOVE, p.x, p.y);
        Mouse(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, p.x, p.y);
    }
    // The press and release at the third vertex serve as the first half of this double click,
    // which is why it comes at the same point.
    Mouse(WM_LBUTTONDBLCLK, 150, 380, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 150, 380);
    Process();
    EXPECT_EQ(view->DrawLayer().Objects().size(), before + 1);
    EXPECT_EQ(Shapes()->SelectedItem(), 0);

    // Leaving drawing mode also puts it back.
    ChooseShape(3);
    Command(cmd::ToolText);
    EXPECT_EQ(Shapes()->SelectedItem(), 0);
}

TEST_F(DrawingPaneTest, NewStylesGoToNewShapesAndStayThroughSaveAndReopen)
{
    ASSERT_NE(Pane(), nullptr);
    Pane()->Toolbar().Click(ID_SHOW_STYLE_PAGE);
    // A dashed red line 5 pixels wide with an arrow at its end, and a half-transparent blue fill.
    AddLine(RGB(255, 0, 0), 1, 0, 3, u"5", u"255");
    AddFill(RGB(0, 0, 255), u"128");
    ASSERT_EQ(Styles()->Styles().Lines().size(), 3u);
    ASSERT_EQ(Styles()->Styles().Fills().size(), 2u);
    const LineStyle line = MakeLineStyle(5, 0xFFFF0000u, 1, 255, 20);
    // The dialog takes a COLORREF and an opacity, the style holds both as ARGB: opacity 128 is
    // 0x80 in the top byte, and blue moves to the lowest one, giving 0x800000FF.
    const FillStyle fill = MakeFillStyle(0x800000FFu, true);
    EXPECT_TRUE(SameBytes(Styles()->Styles().Lines()[2], line));
    EXPECT_TRUE(SameBytes(Styles()->Styles().Fills()[1], fill));

    CQuorlenView* view = ActiveView();
    ClickRow(kLineColumn, 2);
    ClickRow(kFillColumn, 1);
    EXPECT_TRUE(SameBytes(view->NewShapeLineStyle, line));
    EXPECT_TRUE(SameBytes(view->NewShapeFillStyle, fill));
    EXPECT_EQ(Styles()->Styles().SelectedRow(kLineColumn), 2);
    EXPECT_EQ(Styles()->Styles().SelectedRow(kFillColumn), 1);

    // Deleting the chosen rows afterwards changes nothing in the view: it holds its own copy.
    ui_script::QueuePopupChoice(cmd::DeleteStyle);
    // The point is used without a scroll correction, so the list has to be at its top here.
    // Deleting the selected row leaves no row selected, shown as -1, rather than passing the
    // selection to a neighbour.
    POINT p = Centre(CDlgPalDrawSet::LineCell(2));
    Styles()->SendMessage(WM_RBUTTONUP, 0, At(p));
    EXPECT_EQ(Styles()->Styles().Lines().size(), 2u);
    EXPECT_EQ(Styles()->Styles().SelectedRow(kLineColumn), -1);
    EXPECT_TRUE(SameBytes(view->NewShapeLineStyle, line));

    Pane()->Toolbar().Click(ID_SHOW_SHAPE_PAGE);
    ChooseShape(2);
    Drag(POINT{200, 200}, POINT{320, 280});
    ASSERT_EQ(view->DrawLayer().Objects().size(), 1u);
    EXPECT_TRUE(SameBytes(view->DrawLayer().Objects()[0]->Line, line));
    EXPECT_TRUE(SameBytes(view->DrawLayer().Objects()[0]->Fill, fill));

    ui_script::QueueSaveFile(dir.File(u"styles"));
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    // Closed before reopening, so the shapes checked below come from the saved sheet and not from
    // memory. The pointer in view belongs to the closed document from here on; only opened may be
    // used.
    view->GetDocument()->OnCloseDocument();
    Process();
    app->OpenDocumentFile(dir.File(u"styles.xml"));
    Process();
    CQuorlenView* opened = ActiveView();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->DrawLayer().Objects().size(), 1u);
    EXPECT_TRUE(SameBytes(opened->DrawLayer().Objects()[0]->Line, line));
    EXPECT_TRUE(SameBytes(opened->DrawLayer().Objects()[0]->Fill, fill));
}

TEST_F(DrawingPaneTest, UserStylesAreAsTheyWereLeftAtTheNextStart)
{
    ASSERT_NE(Pane(), nullptr);
    Pane()->Toolbar().Click(ID_SHOW_STYLE_PAGE);
    AddLine(RGB(0, 128, 0), 2, 1, 2, u"3", u"200");
    AddLine(RGB(0, 0, 0), 0, 0, 0, u"18", u"40");   // too faint to draw: dash 5
    AddLine(std::nullopt, 0, 0, 0, u"3", u"200");    // no colour chosen: nothing
    AddLine(RGB(0, 0, 0), 0, 0, 0, u"19", u"200");   // too wide: nothing
    AddFill(RGB(10, 20, 30), u"0");                  // no fill
    // Two lines from the start plus the green one and the faint one; the other two calls add
    // nothing. The faint line is therefore row 3.
    ASSERT_EQ(Styles()->Styles().Lines().size(), 4u);
    EXPECT_EQ(Styles()->Styles().Lines()[3].dashStyle, 5);
    ClickHeader(CDlgDrawSet::kSaveRect);
    // Copies, not references: the lists belong to the pane, which goes with the frame in
    // TearDown().
    const std::vector<LineStyle> lines = Styles()->Styles().Lines();
    const std::vector<FillStyle> fills = Styles()->Styles().Fills();

    // The next start: a new frame reads LineColor.xml from the executable's folder.
    TearDown();
    // The temporary folder is a member of the fixture and outlives this restart, so the file saved
    // above is still there and SetUp() points the program at the same folder. The test framework's
    // own TearDown() later closes this second frame.
    SetUp();
    ASSERT_NE(Pane(), nullptr);
    const ShapeStyleList& again = Styles()->Styles();
    ASSERT_EQ(again.Lines().size(), lines.size());
    ASSERT_EQ(again.Fills().size(), fills.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(SameBytes(again.Lines()[i], lines[i])) << i;
    for (size_t i = 0; i < fills.size(); ++i) EXPECT_TRUE(SameBytes(again.Fills()[i], fills[i])) << i;
    // Opacity 0 was stored as the fill kind that paints nothing, and that flag must survive the
    // file as well.
    EXPECT_EQ(again.Fills()[1].flags, kFillNone);
}

TEST_F(DrawingPaneTest, WithNoSheetOpenTheChoiceChangesButNothingIsPosted)
{
    ASSERT_NE(Pane(), nullptr);
    ActiveView()->GetDocument()->OnCloseDocument();
    Process();
    ASSERT_EQ(ActiveView(), nullptr);
    ChooseShape(2);
    EXPECT_EQ(Shapes()->SelectedItem(), 2);
    // The palette marks its item by itself, but the tool in use changes only once a sheet view has
    // received the choice, so it is still the select tool, 0.
    EXPECT_EQ(CurrentDrawToolKind, 0);
    Pane()->Toolbar().Click(ID_SHOW_STYLE_PAGE);
    ClickRow(kLineColumn, 1);
    // Row 1 is one of the two lines present from the start, so the click does meet a style; unlike
    // the shape palette, this list selects nothing when there is no view to hand the style to.
    EXPECT_EQ(Styles()->Styles().SelectedRow(kLineColumn), -1);
}

}   // namespace
