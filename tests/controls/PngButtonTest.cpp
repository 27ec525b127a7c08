/*
 * Drives push buttons, check boxes and radio buttons by calling their mouse methods directly, then
 * reads back their state and single pixels of their faces. The fixture first writes one-colour
 * skin images to a temporary folder, so a pixel's colour tells which image was painted; where no
 * image covers the face, the position-coded background of Host shows. A control goes through
 * LoadImages, Create and SetId before a press can return its id.
 */
#include "controls/PngButton.h"
#include "controls/PngCheckBox.h"
#include "tests/controls/ControlTestSupport.h"

namespace {

using namespace control_test;

constexpr ARGB kNormal = 0xFFFF0000, kPressed = 0xFF00FF00, kHover = 0xFF0000FF;

class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteSkin(dir, "res/BN.png", 10, 10, kNormal);
        WriteSkin(dir, "res/BD.png", 10, 10, kPressed);
        WriteSkin(dir, "res/BH.png", 10, 10, kHover);
        // The tests never pass these paths to LoadImages: the box pictures are found under fixed
        // names in the same folder. Their sizes, 15 for radio and 14 for check, match the box
        // heights tested below.
        WriteSkin(dir, "res/RatioSelLeft.png", 15, 15, 0xFF101010);
        WriteSkin(dir, "res/RatioUnSelLeft.png", 15, 15, 0xFFF0F0F0);
        WriteSkin(dir, "res/CheckSelLeft.png", 14, 14, 0xFF202020);
        WriteSkin(dir, "res/CheckUnSelLeft.png", 14, 14, 0xFFE0E0E0);
    }
    COLORREF FacePixel(const SkinSurface& face, int32_t x, int32_t y) { return face.Pixel(x, y); }

    quorlen_test::TempDir dir;
    Host host;
};

TEST_F(Buttons, PressReportsTheIdInsideAndTheLookFollowsThePointer)
{
    CPngButton b;
    b.LoadImages(dir.Path(), u"\\res\\BN.png", u"\\res\\BD.png", u"\\res\\BH.png");
    ASSERT_EQ(b.Create(&host.dc, &host.window, RECT{100, 50, 150, 75}, 2, 7), 0);
    // The background piece comes from (left + srcX, top + srcY); the image covers only 10 x 10.
    EXPECT_EQ(b.Face().Pixel(0, 0), ArgbToColorRef(kNormal));
    // The offsets are 2 and 7, so x is 100 + 2 + 20 = 122 and y is 50 + 7 + 20 = 77.
    EXPECT_EQ(b.Face().Pixel(20, 20), BackgroundAt(122, 77));

    EXPECT_EQ(b.OnLButtonDown(120, 60), 0);   // no id set yet: the dialog does nothing
    b.SetId(11);
    // Left and top edges belong to the button, right and bottom do not: 149,74 hits, while 150,60
    // and 120,75 miss.
    struct Case { int32_t x, y, id; } cases[] = {{100, 50, 11}, {149, 74, 11}, {150, 60, 0}, {120, 75, 0}, {99, 60, 0}};
    for (const Case& c : cases) {
        b.OnLButtonUp(0, 0);
        EXPECT_EQ(b.OnLButtonDown(c.x, c.y), c.id) << c.x << "," << c.y;
    }
    // Pressed, dragged off and released: the press already acted; the face ends normal.
    b.OnLButtonUp(0, 0);
    EXPECT_EQ(b.OnLButtonDown(110, 60), 11);
    EXPECT_EQ(b.State(), kButtonPressed);
    // The capture goes to the parent window, so a release far outside the button still arrives
    // there and can be passed on.
    EXPECT_EQ(Window::GetCapture(), &host.window);
    EXPECT_EQ(b.Face().Pixel(1, 1), ArgbToColorRef(kPressed));
    b.OnLButtonUp(300, 300);
    EXPECT_EQ(b.State(), kButtonNormal);
    b.OnMouseMove(POINT{105, 55});
    EXPECT_EQ(b.State(), kButtonHover);
    EXPECT_EQ(b.Face().Pixel(1, 1), ArgbToColorRef(kHover));

    // After freeing, painting skips the button.
    b.FreeResources();
    EXPECT_FALSE(b.HasFace());
    GdiBitmap target;
    target.Create(200, 100);
    MemoryDC dc;
    dc.SelectBitmap(target);
    dc.FillSolidRect(RECT{0, 0, 200, 100}, RGB(1, 2, 3));
    b.Paint(dc);
    dc.Flush();
    // The pixel lies inside the button's rectangle, so a face that was still painted would show
    // here.
    EXPECT_EQ(target.GetPixel(101, 51), RGB(1, 2, 3));
}

TEST_F(Buttons, MissingImagesShowTheBareBackgroundAndStillClick)
{
    CPngButton b;
    b.LoadImages(dir.Path(), u"\\res\\none.png", u"\\res\\none.png", u"\\res\\none.png");
    ASSERT_EQ(b.Create(&host.dc, &host.window, RECT{10, 10, 40, 30}, 0, 0), 0);
    b.SetId(3);
    EXPECT_EQ(b.OnLButtonDown(12, 12), 3);
    // The button is pressed at this point, and with no image that look is bare background too.
    EXPECT_EQ(b.Face().Pixel(1, 1), BackgroundAt(11, 11));
}

TEST_F(Buttons, CheckBoxTogglesAndRadioOnlyTurnsOn)
{
    CPngCheckBox check, radio;
    check.LoadImages(kCheckBoxType, dir.Path(), u"\\res\\BN.png", u"\\res\\BD.png", u"\\res\\BH.png");
    radio.LoadImages(kRadioButtonType, dir.Path(), u"\\res\\BN.png", u"\\res\\BD.png", u"\\res\\BH.png");
    ASSERT_EQ(check.Create(&host.dc, &host.window, kCheckBoxType, false, RECT{0, 0, 100, 25}, 2, 7), 0);
    ASSERT_EQ(radio.Create(&host.dc, &host.window, kRadioButtonType, true, RECT{0, 30, 100, 55}, 2, 7), 0);
    check.SetId(4);
    radio.SetId(5);
    EXPECT_EQ(check.BoxRect().top, 5);
    EXPECT_EQ(check.BoxRect().bottom, 19);   // rows 5 to 18
    // Box rectangles are relative to the control: the radio button starts at row 30 of the parent,
    // yet its box ends at 20.
    EXPECT_EQ(radio.BoxRect().bottom, 20);   // rows 5 to 19
    EXPECT_EQ(check.Face().Pixel(3, 6), RGB(0xE0, 0xE0, 0xE0));

    EXPECT_EQ(check.OnLButtonDown(60, 10), 4);   // the label part toggles too
    EXPECT_TRUE(check.IsOn());
    EXPECT_EQ(check.Face().Pixel(3, 6), RGB(0x20, 0x20, 0x20));
    EXPECT_EQ(check.LabelState(), kButtonPressed);
    // x 24 is to the right of the 14-pixel box, so this pixel comes from the label image.
    EXPECT_EQ(check.Face().Pixel(24, 1), ArgbToColorRef(kPressed));
    EXPECT_EQ(check.OnLButtonDown(5, 10), 4);
    EXPECT_FALSE(check.IsOn());
    EXPECT_EQ(Window::GetCapture(), nullptr);   // a check box takes no capture

    EXPECT_EQ(radio.OnLButtonDown(5, 40), 0);   // already on: nothing, but the label looks pressed
    EXPECT_TRUE(radio.IsOn());
    EXPECT_EQ(radio.LabelState(), kButtonPressed);
    radio.OnMouseMove(POINT{5, 40});
    EXPECT_EQ(radio.LabelState(), kButtonHover);
    // Uncheck gives 0 when it turned the button off and -1 when it was off already. Once off, a
    // press reports the id again.
    EXPECT_EQ(radio.Uncheck(), 0);
    EXPECT_EQ(radio.Uncheck(), -1);
    EXPECT_EQ(radio.OnLButtonDown(5, 40), 5);
    EXPECT_EQ(radio.OnLButtonDown(5, 60), 0);   // outside
}

}   // namespace
