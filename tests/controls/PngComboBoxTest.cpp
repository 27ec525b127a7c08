// The combo box: its geometry, the popup list opened and closed by the arrow, a row click and
// the pointer, and the faces taken from the dialog background.
#include "controls/DlgComboDrop.h"
#include "controls/PngComboBox.h"
#include "tests/controls/ControlTestSupport.h"

namespace {

using namespace control_test;

constexpr ARGB kClosedArrow = 0xFF0000FF, kOpenArrow = 0xFF00FF00;

class ComboBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSkin(dir, "res/ComboBtnUp.png", 20, 20, kOpenArrow);
        WriteSkin(dir, "res/ComboBtnDown.png", 20, 20, kClosedArrow);
        SetTextMeasurer(&measurer);
        ASSERT_TRUE(drop.CreateHidden(&host.window));
        combo.LoadArrowImages(dir.Path());
        ASSERT_EQ(combo.Create(&host.dc, &host.window, &drop, RECT{40, 30, 140, 55}), 0);
        for (const char16_t* t : {u"实线", u"虚线", u"点线", u"点划线", u"双点划线", u"无"}) combo.AddItem(t);
        combo.SelectFirst();
    }
    void TearDown() override
    {
        combo.FreeResources();
        drop.DestroyWindow();
        SetTextMeasurer(nullptr);
    }
    // A click in the list at a row's middle (popup coordinates).
    void ClickRow(int32_t row) { combo.OnListLButtonDown(50, row * kComboRowHeight + 10); }
    void ClickArrow() { combo.OnLButtonDown(130, 40); }

    quorlen_test::TempDir dir;
    Host host;
    FixedMeasurer measurer;
    CDlgComboDrop drop;
    CPngComboBox combo;
};

TEST_F(ComboBox, GeometryOfTheArrowAndTheList)
{
    EXPECT_EQ(combo.ArrowRect().left, 76);
    EXPECT_EQ(combo.ArrowRect().top, 1);
    EXPECT_EQ(combo.ArrowRect().right, 96);
    EXPECT_EQ(combo.ArrowRect().bottom, 21);
    const RECT d = combo.DropRect();
    EXPECT_EQ(d.left, 40);
    EXPECT_EQ(d.right, 140);
    EXPECT_EQ(d.top, 55);
    EXPECT_EQ(d.bottom - d.top, 120);   // six rows of 20
    EXPECT_EQ(combo.Item(5).Rect().top, 100);

    // The arrow square is the right-most 25 × 25; a click left of it does nothing.
    combo.OnLButtonDown(114, 40);
    EXPECT_FALSE(combo.IsOpen());
    combo.OnLButtonDown(115, 30);
    EXPECT_TRUE(combo.IsOpen());
    combo.OnLButtonDown(139, 54);
    EXPECT_FALSE(combo.IsOpen());
}

TEST_F(ComboBox, TheBackgroundIsTakenAtTheBoxsOwnCoordinates)
{
    // The text part shows the selected item over the background; a corner is bare background.
    EXPECT_EQ(combo.Face().Pixel(0, 0), BackgroundAt(40, 30));
    EXPECT_EQ(combo.Face().Pixel(76, 1), ArgbToColorRef(kClosedArrow));
    EXPECT_EQ(combo.Face().Pixel(77, 23), BackgroundAt(40 + 77, 30 + 23));
    ClickArrow();
    EXPECT_EQ(combo.Face().Pixel(80, 5), ArgbToColorRef(kOpenArrow));
}

TEST_F(ComboBox, RowClickSelectsAndClosesAndLeavingCloses)
{
    EXPECT_EQ(combo.Selected(), 0);
    EXPECT_EQ(combo.SelectFirst(), -1);   // already the first

    ClickArrow();
    ASSERT_TRUE(combo.IsOpen());
    EXPECT_TRUE(drop.IsWindowVisible());
    EXPECT_EQ(drop.Owner(), &combo);
    RECT screen = drop.GetWindowRect();
    POINT under{40, 55};
    host.window.ClientToScreen(under);
    EXPECT_EQ(screen.left, under.x);
    EXPECT_EQ(screen.top, under.y);
    EXPECT_EQ(screen.bottom - screen.top, 120);

    combo.OnListMouseMove(50, 45);
    EXPECT_TRUE(combo.Item(2).IsHovered());
    ClickRow(2);
    EXPECT_EQ(combo.Selected(), 2);
    EXPECT_TRUE(combo.Item(2).IsSelected());
    EXPECT_FALSE(combo.Item(0).IsSelected());
    EXPECT_FALSE(combo.Item(2).IsHovered());
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_FALSE(drop.IsWindowVisible());

    // The selected row again: closes, nothing else.
    ClickArrow();
    ClickRow(2);
    EXPECT_EQ(combo.Selected(), 2);
    EXPECT_FALSE(combo.IsOpen());

    // Sideways off the open box: closed, no change; moves inside keep it open.
    ClickArrow();
    combo.OnListMouseMove(50, 5);
    combo.OnMouseMove(POINT{100, 40});
    EXPECT_TRUE(combo.IsOpen());
    combo.OnMouseMove(POINT{141, 40});
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_FALSE(combo.Item(0).IsHovered());
    EXPECT_EQ(combo.Selected(), 2);

    EXPECT_EQ(combo.SelectFirst(), 0);
    EXPECT_EQ(combo.Selected(), 0);
    EXPECT_FALSE(combo.Item(2).IsSelected());
}

TEST_F(ComboBox, RowTextsLayOutLikeTheEditField)
{
    const CComboItem& row = combo.Item(3);   // "点划线": three cells 10 wide from x = 3
    ASSERT_EQ(row.Cells().size(), 3u);
    EXPECT_EQ(row.Cells()[2].x, 23);
    EXPECT_EQ(row.TextRight(), 33);
    EXPECT_EQ(row.TextBitmapWidth(), 256);

    CComboItem wide;
    ASSERT_EQ(wide.Create(&host.dc, &combo, RECT{0, 0, 100, 20}), 0);
    EXPECT_EQ(wide.SetText(u""), -1);
    ASSERT_EQ(wide.SetText(WString(30, u'宽') + u"\t"), 0);   // control characters are dropped
    EXPECT_EQ(wide.Cells().size(), 30u);
    EXPECT_EQ(wide.TextRight(), 303);
    EXPECT_EQ(wide.TextBitmapWidth(), 512);

    CPngComboBox empty;
    EXPECT_EQ(empty.SelectFirst(), -1);
    EXPECT_EQ(empty.OnListLButtonDown(5, 5), -1);
    EXPECT_EQ(empty.SetItemSelected(0, true), -1);
}

}   // namespace
