// Pictures in the running program: inserted from the context menu through a scripted open
// dialog, dropped, selected, moved, resized, nudged, rotated through the rotation dialog,
// deleted, painted and drawn into screenshots; saved with their own bytes and opened again;
// hostile rows of the sheet database; a save killed at any step.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>

#include "common/Resources.h"
#include "common/SheetRecords.h"
#include "controls/DlgEditInput.h"
#include "drawing/ui/DlgRotatePic.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "tests/app/SheetViewFixture.h"
#include "tests/drawing/PictureFiles.h"

namespace {

using picture_test::Encoded;
using picture_test::TwoColourImage;

// Drives the picture layer mostly as a user would, through window messages and commands, with the
// answers to menus and dialogs queued beforehand in ui_script. The helpers below act on the
// inherited view, which stays the first sheet even after another document is opened. Points given
// to the mouse helpers are client coordinates, while picture rectangles are sheet coordinates, so
// SheetAt() and SheetToDevice() convert between the two.
class PictureViewTest : public SheetViewFixture {
protected:
    void SetUp() override
    {
        SheetViewFixture::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so without this
        // check the next line would go on to use a view that may not exist.
        if (HasFatalFailure()) return;
        view->ViewActive = 1;
    }

    CPictureLayer& Layer() { return view->PictureLayer(); }
    // The index is the place in the list, not the Id: once the picture with Id 1 is deleted,
    // Picture(0) is the one with Id 2. The index isn't checked, so tests assert the list's size
    // first where it is in doubt.
    CPictureItem& Picture(size_t i) { return *Layer().Pictures()[i]; }

    // A picture file of w × h (left half red, right half blue) in a format; its bytes.
    WString WriteImage(const char* name, int w, int h, const char* format, std::string* bytes = nullptr)
    {
        const std::string encoded = Encoded(TwoColourImage(w, h), format);
        const WString path = dir.File(PathFromNative(name));
        quorlen_test::WriteFileBytes(NativePath(path), encoded);
        // Hands out exactly what was written to disk, so that a test can later compare it with a
        // picture's Bytes() or with the database row.
        if (bytes) *bytes = encoded;
        return path;
    }

    // Right click at a client point in picture mode, "插入图片", the files chosen in the dialog.
    void InsertAt(int x, int y, std::vector<WString> files)
    {
        // The mode command is sent only from another mode, so repeated insertions don't go through
        // a mode change each time.
        if (view->CurrentToolMode != ToolPictures) Command(cmd::ToolPicture);
        // Both answers have to wait in their queues before the right click, because the menu and
        // the open dialog take them while the click is being handled.
        ui_script::QueuePopupChoice(cmd::InsertPicture);
        ui_script::QueueOpenFiles(std::move(files));
        Mouse(WM_RBUTTONDOWN, x, y);
        Process();
    }
    void Drop(const WString& path, int x, int y)
    {
        // The message carries a pointer to this local, so it must be sent and not posted: the
        // handler has to be done with it before the function returns.
        DropFiles drop{{path}, POINT{x, y}};
        view->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    }
    void Drag(POINT from, POINT to, UINT flags = 0)
    {
        Mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON | flags);
        // One move to the halfway point and one to the end, so a drag is seen in two steps. A
        // result that added up offsets wrongly between moves would differ from the plain distance
        // the tests expect.
        Mouse(WM_MOUSEMOVE, (from.x + to.x) / 2, (from.y + to.y) / 2, MK_LBUTTON | flags);
        Mouse(WM_MOUSEMOVE, to.x, to.y, MK_LBUTTON | flags);
        Mouse(WM_LBUTTONUP, to.x, to.y, flags);
    }
    // A drag of no distance: the press and release come with two moves to the same point between
    // them, so a click must not shift what it selects.
    void Click(POINT p, UINT flags = 0) { Drag(p, p, flags); }
    void Arrow(UINT vk) { Key(WM_KEYDOWN, vk); }
    // The rotation dialog, with a text typed into its field and OK pressed.
    void RotateTyping(const std::u16string& text)
    {
        // The handler is set before the command, because it runs while the modal dialog is up. It
        // copies the text, and it plays the user's part: click the field, type, press OK.
        ui_script::SetModalHandler([text](Dialog& d) {
            auto& dialog = static_cast<CDlgRotatePic&>(d);
            const RECT f = CDlgRotatePic::kFieldRect;
            const POINT in{f.right - 30, (f.top + f.bottom) / 2};
            dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(in.x, in.y));
            dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(in.x, in.y));
            // The input is looked for among the dialog's children only after the field was
            // clicked, and gets the text one UTF-16 unit at a time as WM_CHAR. Text that is no
            // number passes through the same way.
            for (Window* child : dialog.Children())
                if (auto* input = dynamic_cast<CDlgEditInput*>(child))
                    for (char16_t c : text) input->SendMessage(WM_CHAR, WPARAM(c), 0);
            const RECT ok = CDlgRotatePic::kOkRect;
            dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ok.left + 5, ok.top + 5));
            return -1;
        });
        Command(cmd::RotatePicture);
        // Cleared at once, so that a dialog opened later in the test isn't answered with this
        // text.
        ui_script::SetModalHandler(nullptr);
    }
    std::vector<int32_t> Ids()
    {
        std::vector<int32_t> ids;
        for (const auto& p : Layer().Pictures()) ids.push_back(p->Id);
        return ids;
    }
    static std::string GifBytes()
    {
        std::string folder = QUORLEN_TEST_DATA;   // tests/app/data
        // The GIF belongs to the drawing tests, so the last "app/data" (8 characters) in the path
        // is exchanged for "drawing/data". If the path doesn't hold that piece, rfind() gives npos
        // and replace() throws.
        folder.replace(folder.rfind("app/data"), 8, "drawing/data");
        return quorlen_test::ReadFileBytes(folder + "/two-frames.gif");
    }
    CQuorlenView* Open(const WString& path)
    {
        app->OpenDocumentFile(path);
        Process();
        // Returns whichever view is active afterwards and leaves the member view alone, so Layer()
        // and Picture() still speak of the first sheet. Callers compare the result with view to be
        // sure that a new one was opened.
        return ActiveView();
    }
    CQuorlenView* SaveAsAndReopen(const char16_t* name)
    {
        ui_script::QueueSaveFile(dir.File(name));
        // EXPECT and not ASSERT, since gtest's fatal assertions can only be used in functions that
        // return void.
        EXPECT_EQ(view->OnFileSaveAs(), 0);
        // The save dialog gets the bare name and the sheet is then found as name.xml; its database
        // lies in a folder of the same name, as in pics/pics.db.
        return Open(dir.File(WString(name) + u".xml"));
    }
};

TEST_F(PictureViewTest, InsertedFromTheContextMenuAtTheRightClickAllAtOnePoint)
{
    std::string pngBytes, jpgBytes;
    const WString a = WriteImage("a.png", 40, 30, "png", &pngBytes);
    const WString b = WriteImage("b.jpg", 60, 20, "jpeg", &jpgBytes);
    const WString broken = dir.File(u"broken.png");
    quorlen_test::WriteFileBytes(NativePath(broken), "no picture");
    const WString c = WriteImage("c.tif", 20, 20, "tiff");
    // The broken file stands between good ones, so the test shows both that the files after it are
    // still read and that it uses up no Id: the three pictures are numbered 1, 2, 3.
    InsertAt(300, 200, {a, broken, b, c});
    ASSERT_EQ(Layer().Pictures().size(), 3u);   // the broken file is left out without a message
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    const auto& dialog = ui_script::FileDialogs().back();
    EXPECT_EQ(dialog.title, u"打开图片");
    EXPECT_EQ(dialog.filter, u"(*.jpg)|*.jpg|(*.png)|*.png|(*.gif)|*.gif|(*.bmp)|*.bmp|所有文件 (*.*)|*.*||");
    EXPECT_EQ(Layer().LastPictureFolder, dir.Path());
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2, 3}));
    const POINT at = SheetAt(300, 200);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ((POINT{Picture(i).AxisRect.left, Picture(i).AxisRect.top}), at);
    EXPECT_EQ(Picture(0).Format, 1);
    EXPECT_EQ(Picture(1).Format, 0);
    EXPECT_EQ(Picture(2).Format, 3);
    EXPECT_EQ(Picture(0).Bytes(), pngBytes);
    EXPECT_EQ(Picture(1).Bytes(), jpgBytes);
    EXPECT_EQ(Layer().Modified, 1);
    // A click on the common area grabs the first (lowest) one.
    Click(POINT{305, 205});
    ASSERT_EQ(Layer().Selection().size(), 1u);
    EXPECT_EQ(Layer().Selection()[0], &Picture(0));
    // A cancelled dialog adds nothing.
    ui_script::QueuePopupChoice(cmd::InsertPicture);
    Mouse(WM_RBUTTONDOWN, 10, 10);
    Process();
    EXPECT_EQ(Layer().Pictures().size(), 3u);
}

TEST_F(PictureViewTest, ADropIsCentredAndSwitchesToPictureMode)
{
    // Starts in text mode, so that the change to picture mode is really the drop's doing.
    Command(cmd::ToolText);
    const WString path = WriteImage("drop.bmp", 10, 5, "bmp");
    Drop(path, 101, 51);
    EXPECT_EQ(view->CurrentToolMode, ToolPictures);
    ASSERT_EQ(Layer().Pictures().size(), 1u);
    const POINT c = SheetAt(101, 51);
    EXPECT_EQ(Picture(0).Centre, c);
    // Half of the odd height is cut down: 5 / 2 = 2 rows lie above the drop point and 3 below it,
    // while the width of 10 splits into 5 and 5.
    EXPECT_EQ(Picture(0).UnrotatedRect, (RECT{c.x - 5, c.y - 2, c.x + 5, c.y + 3}));
    EXPECT_EQ(Picture(0).Format, 4);
    // A file that is no picture leaves the mode and the layer alone.
    Command(cmd::ToolText);
    quorlen_test::WriteFileBytes(NativePath(dir.File(u"fake.png")), "nothing");
    Drop(dir.File(u"fake.png"), 10, 10);
    EXPECT_EQ(view->CurrentToolMode, ToolText);
    EXPECT_EQ(Layer().Pictures().size(), 1u);
}

TEST_F(PictureViewTest, APictureReachingTheAreaEdgePushesItOut)
{
    const WString path = WriteImage("edge.png", 20, 20, "png");
    SetSheet(100, RECT{0, 0, 2400, 1600});
    // A width of 20 centred on 2380 spans 2370 to 2390, still 10 inside the sheet's 2400. The area
    // grows all the same, to 2390 + 16 = 2406, because room is kept beyond the picture. The bottom
    // stays at 1600, since the picture ends at 110.
    ASSERT_EQ(Layer().AddDroppedFile(path, POINT{2380, 100}), 0);   // right edge at 2390
    EXPECT_EQ(Layer().PictureArea.right, 2406);
    EXPECT_GE(view->ContentArea.right, 2406);
    RECT r;
    // Worked out afresh from the pictures, the area must agree with the one that grew during the
    // insertion.
    Layer().RecomputeArea(r);
    EXPECT_EQ(r, (RECT{0, 0, 2406, 1600}));
}

TEST_F(PictureViewTest, MoveResizeAndTheArrowsRepeatTheLastAction)
{
    InsertAt(100, 100, {WriteImage("a.png", 100, 50, "png")});
    CPictureItem& p = Picture(0);
    const RECT start = p.AxisRect;
    // The press both selects the picture and begins the move, so no click is needed first. The
    // offset is (30, -10), and the two arrows after it make that (31, -9).
    Drag(POINT{120, 120}, POINT{150, 110});
    EXPECT_EQ(p.AxisRect, (RECT{start.left + 30, start.top - 10, start.right + 30, start.bottom - 10}));
    EXPECT_EQ(Layer().PictureMouseMode, PictureMove);
    Arrow(VK_RIGHT);
    Arrow(VK_DOWN);
    EXPECT_EQ(p.AxisRect.left, start.left + 31);
    EXPECT_EQ(p.AxisRect.top, start.top - 9);

    // Resize by the right handle, then the arrows move that edge.
    POINT h;
    // HandlePoint() answers in sheet coordinates and the mouse needs client ones, hence the
    // conversion before the drag.
    ASSERT_EQ(p.HandlePoint(4, h), 0);
    view->SheetToDevice(h);
    // A side handle changes one axis only: the 40 to the right widen the picture from 100 to 140,
    // and the 17 downwards are ignored, so the height stays 50.
    Drag(h, POINT{h.x + 40, h.y + 17});
    const RECT resized = p.AxisRect;
    EXPECT_EQ(resized.right - resized.left, 140);
    EXPECT_EQ(resized.bottom - resized.top, 50);
    EXPECT_EQ(Layer().PictureMouseMode, PictureResize);
    EXPECT_EQ(Layer().GrabbedHandle, 4);
    Arrow(VK_LEFT);
    EXPECT_EQ(p.AxisRect.right, resized.right - 1);
    EXPECT_EQ(p.AxisRect.left, resized.left);
    // Never narrower than 20.
    for (int i = 0; i < 200; ++i) Arrow(VK_LEFT);
    EXPECT_EQ(p.AxisRect.right - p.AxisRect.left, 20);
    EXPECT_EQ(p.UnrotatedRect.right - p.UnrotatedRect.left, 20);

    // After a band selection the arrows do nothing.
    Drag(POINT{600, 500}, POINT{700, 580});
    Arrow(VK_RIGHT);
    EXPECT_EQ(p.AxisRect.right - p.AxisRect.left, 20);
    EXPECT_EQ(Layer().Modified, 1);
}

TEST_F(PictureViewTest, BandsShiftClicksAndPaintingOrder)
{
    const WString red = WriteImage("a.png", 40, 40, "png");
    InsertAt(100, 100, {red});
    InsertAt(300, 100, {red});
    const POINT a = SheetAt(100, 100);
    // 12 × 12 selects what it meets, 11 × 50 selects nothing.
    Drag(POINT{90, 90}, POINT{102, 102});
    EXPECT_EQ(Layer().Selection().size(), 1u);
    Drag(POINT{90, 90}, POINT{101, 140});
    EXPECT_TRUE(Layer().Selection().empty());
    // With Shift the earlier selection stays, and a Shift-click adds.
    Click(POINT{110, 110});
    Click(POINT{310, 110}, MK_SHIFT);
    EXPECT_EQ(Layer().Selection().size(), 2u);
    // This band is 5 × 50, too thin to select anything, and with Shift it must not clear the two
    // already selected either.
    Drag(POINT{600, 500}, POINT{605, 550}, MK_SHIFT);
    EXPECT_EQ(Layer().Selection().size(), 2u);
    // Clicking a selected one drags all of them.
    Drag(POINT{110, 110}, POINT{110, 130});
    EXPECT_EQ(Picture(0).AxisRect.top, a.y + 20);
    EXPECT_EQ(Picture(1).AxisRect.top, a.y + 20);
    // Leaving the mode empties the selection.
    Command(cmd::ToolText);
    EXPECT_TRUE(Layer().Selection().empty());
    EXPECT_EQ(Layer().PictureMouseMode, 0);
}

TEST_F(PictureViewTest, SelectedPicturesArePaintedAboveTheOthers)
{
    InsertAt(100, 100, {WriteImage("a.png", 60, 60, "png"), WriteImage("b.bmp", 60, 60, "bmp")});
    // Both lie on each other; turn the first so its blue half faces left where the second is red.
    Click(POINT{130, 130});
    ASSERT_EQ(Layer().Selection()[0], &Picture(0));
    // Angles are in tenths of a degree, so 1800 is half a turn. The angle is set on the item
    // itself and not through the dialog, so the test asks for the redraw.
    Picture(0).SetAngle(1800);
    view->RequestRedraw(1);
    GdiBitmap shown = view->PrintClient(RGB(255, 0, 255));
    // The selected first picture is on top: blue on the left half.
    EXPECT_EQ(shown.GetPixel(110, 130), RGB(0, 0, 255));
    Command(cmd::ToolText);   // nothing selected: list order, the second on top
    view->RequestRedraw(1);
    shown = view->PrintClient(RGB(255, 0, 255));
    EXPECT_EQ(shown.GetPixel(110, 130), RGB(255, 0, 0));

    // Screenshots draw the pictures in list order, without frames, from the rect's corner.
    gdip::Bitmap shot(100, 100);
    {
        // The Graphics has its own block, so that it is gone before the bitmap's pixels are read.
        gdip::Graphics g(&shot);
        const POINT at = SheetAt(100, 100);
        EXPECT_EQ(Layer().DrawInRect(&g, RECT{at.x, at.y, at.x + 100, at.y + 100}), 0);
    }
    ARGB px = 0;
    // The screenshot begins at the pictures' corner and they are 60 wide: x = 10 falls in the
    // second picture's red half, and x = 80 beyond both, where the bitmap keeps its transparent
    // zero.
    shot.GetPixel(10, 30, &px);
    EXPECT_EQ(px, 0xFFFF0000u);
    shot.GetPixel(80, 30, &px);
    EXPECT_EQ(px, 0u);
    CPictureLayer empty;
    gdip::Graphics g(&shot);
    // With no pictures there is nothing to draw, which the layer reports as -1 and not as success.
    EXPECT_EQ(empty.DrawInRect(&g, RECT{0, 0, 10, 10}), -1);
}

TEST_F(PictureViewTest, RotatingThroughTheDialog)
{
    InsertAt(100, 100, {WriteImage("a.png", 100, 60, "png")});
    EXPECT_FALSE(view->QueryCommand(cmd::RotatePicture).Enabled());   // nothing selected
    Click(POINT{150, 130});
    EXPECT_TRUE(view->QueryCommand(cmd::RotatePicture).Enabled());
    CPictureItem& p = Picture(0);
    const POINT centre = p.Centre;
    RotateTyping(u"305");
    EXPECT_EQ(p.Angle, 305);
    CPictureItem thirty;
    // The angle keeps its tenths, 305, but the corners are computed from whole degrees: 305 / 10 =
    // 30. They must therefore equal those of a picture set to 300 with the same centre and
    // rectangle.
    thirty.SetGeometry(1, 300, p.Centre.x, p.Centre.y, p.UnrotatedRect.left, p.UnrotatedRect.top,
                       p.UnrotatedRect.right, p.UnrotatedRect.bottom);
    EXPECT_EQ(p.P0, thirty.P0);   // turned by 30 whole degrees
    EXPECT_EQ(p.P2, thirty.P2);
    EXPECT_EQ(p.Centre, centre);
    const struct {
        std::u16string typed;
        // Angles wrap into 0 to 3599: -1 becomes 3599, and 7250 - 2 × 3600 = 50. The rows run in
        // order on one picture, so the texts that are no 32-bit whole number start from the 0 that
        // 3600 left, and the angle is still 0 after them.
        int32_t angle;
    } cases[] = {{u"-1", 3599}, {u"7250", 50}, {u"3600", 0}, {u"abc", 0}, {u"99999999999", 0}, {u"12.5", 0}};
    for (const auto& c : cases) {
        RotateTyping(c.typed);
        EXPECT_EQ(p.Angle, c.angle) << std::string(c.typed.begin(), c.typed.end());
    }
    // Not resizable while turned; the frame shows without dots.
    RotateTyping(u"450");
    POINT h{p.BoundingBox().right, (p.BoundingBox().top + p.BoundingBox().bottom) / 2};
    // The middle of the bounding box's right edge is where handle 4 would be looked for on an
    // upright picture; at 45 degrees no handle answers there.
    EXPECT_EQ(p.HitHandle(h), 0);
    // The dialog shows the current angle.
    ui_script::SetModalHandler([](Dialog& d) {
        auto& dialog = static_cast<CDlgRotatePic&>(d);
        EXPECT_EQ(dialog.Caption(), u"图片旋转");
        EXPECT_EQ(dialog.InitialAngle(), 450);
        EXPECT_EQ(dialog.Label().Cells().size(), 3u);
        return IDCANCEL;
    });
    EXPECT_EQ(Layer().RotateSelected(view), -1);
    ui_script::SetModalHandler(nullptr);
    // Nothing or two selected: no dialog.
    Command(cmd::ToolText);
    Command(cmd::ToolPicture);
    const size_t dialogs = ui_script::Dialogs().size();
    EXPECT_EQ(Layer().RotateSelected(view), -1);
    EXPECT_EQ(ui_script::Dialogs().size(), dialogs);
}

TEST_F(PictureViewTest, DeletedPicturesLeaveAtOnceAndTheirIdsStayTaken)
{
    const WString path = WriteImage("a.png", 40, 40, "png");
    InsertAt(100, 100, {path});
    InsertAt(200, 100, {path});
    InsertAt(300, 100, {path});
    view->RequestRedraw(1);
    // The list of visible pictures is checked after a real paint, so that the deletion below has
    // three entries to take one out of.
    view->PrintClient(RGB(255, 0, 255));
    ASSERT_EQ(Layer().Visible().size(), 3u);
    Click(POINT{110, 110});
    // Deleting answers to the key's release, so WM_KEYUP is sent here, unlike the arrows, which
    // act on WM_KEYDOWN.
    Key(WM_KEYUP, VK_DELETE);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3}));
    // No paint yet: the visible list no longer holds it, and a band in view finds the others.
    EXPECT_EQ(Layer().Visible().size(), 2u);
    // Called directly with sheet coordinates and without a paint before it: the selection must be
    // made from the remaining pictures and not meet the deleted one.
    EXPECT_EQ(Layer().SelectInRect(RECT{SheetAt(90, 90).x, SheetAt(90, 90).y, SheetAt(350, 150).x, SheetAt(350, 150).y}), 0);
    EXPECT_EQ(Layer().Selection().size(), 2u);
    InsertAt(400, 100, {path});
    // The new picture gets 4 although 1 is free again: within a session a deleted picture's Id is
    // not given out a second time.
    EXPECT_EQ(Ids(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(Layer().DeleteSelected(view), 0);
    EXPECT_EQ(Layer().DeleteSelected(view), -1);   // nothing selected
}

// Delete pressed while pictures are dragged or resized: the release after it changes no area.
TEST_F(PictureViewTest, DeleteInTheMiddleOfADragLeavesTheAreasAsTheyWere)
{
    for (const bool resize : {false, true}) {
        InsertAt(400, 300, {WriteImage("a.png", 100, 60, "png")});
        Click(POINT{450, 330});   // selected
        // The picture spans 400 to 500 across, so x = 500 at half its height is the right handle
        // and starts a resize, while its middle starts a move. Each turn begins with an empty
        // layer, because the one before deleted its only picture.
        const POINT from = resize ? POINT{500, 330} : POINT{450, 330};
        const RECT content = view->ContentArea, area = Layer().PictureArea;
        Mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, from.x + 10, from.y + 10, MK_LBUTTON);
        Key(WM_KEYUP, VK_DELETE);
        EXPECT_TRUE(Layer().Pictures().empty()) << resize;
        // The move and the release arrive when the dragged picture is already gone. They must not
        // bring back an area computed from it.
        Mouse(WM_MOUSEMOVE, from.x + 20, from.y + 20, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, from.x + 20, from.y + 20);
        EXPECT_EQ(Layer().PictureArea, area) << resize;
        EXPECT_EQ(view->ContentArea, content) << resize;
    }
}

TEST_F(PictureViewTest, After1024InsertionsNoMoreFit)
{
    const WString path = WriteImage("tiny.png", 2, 2, "png");
    Command(cmd::ToolPicture);
    // The points form a grid of 50 columns, one pixel apart, so the pictures overlap. The first is
    // the lowest, and a click at its centre takes it.
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(Layer().AddDroppedFile(path, POINT{i % 50, i / 50}), 0) << i;
    POINT first = Picture(0).Centre;
    view->SheetToDevice(first);
    Click(first);
    ASSERT_EQ(Layer().DeleteSelected(view), 0);
    // Deleting one leaves 1023 pictures but frees no Id, as all 1024 were given out in this
    // session. Both ways of adding, the drop and the menu, must refuse.
    EXPECT_EQ(Layer().AddDroppedFile(path, POINT{5, 5}), -1);
    InsertAt(100, 100, {path});
    EXPECT_EQ(Layer().Pictures().size(), 1023u);
}

TEST_F(PictureViewTest, SavedAndOpenedAgainWhereTheyWereWithTheirOwnBytes)
{
    std::string pngBytes, jpgBytes, gifBytes = GifBytes();
    InsertAt(100, 100, {WriteImage("a.png", 80, 40, "png", &pngBytes), WriteImage("b.jpg", 50, 50, "jpeg", &jpgBytes)});
    const WString gif = dir.File(u"c.gif");
    quorlen_test::WriteFileBytes(NativePath(gif), gifBytes);
    Drop(gif, 500, 300);
    // A turn and a move before saving, so that the file has to carry more than the values a fresh
    // insertion would have.
    Picture(1).SetAngle(305);
    Picture(0).Move(7, -3);
    std::vector<PictureRecord> before;
    for (const auto& p : Layer().Pictures()) before.push_back(p->ToRecord());

    CQuorlenView* opened = SaveAsAndReopen(u"pics");
    EXPECT_EQ(Layer().Modified, 0);
    ASSERT_NE(opened, view);
    // A reference to the opened layer's own list and not a copy, which is why its size is 4
    // further down, after one more insertion.
    const auto& loaded = opened->PictureLayer().Pictures();
    ASSERT_EQ(loaded.size(), 3u);
    const std::string* bytes[] = {&pngBytes, &jpgBytes, &gifBytes};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded[i]->Id, int32_t(i + 1));
        EXPECT_EQ(loaded[i]->Bytes(), *bytes[i]);   // no re-encoding: the file's bytes
        const PictureRecord r = loaded[i]->ToRecord();
        // Compared as raw bytes over the whole record, so a field added to it later is covered
        // without a change here.
        EXPECT_EQ(std::memcmp(&r, &before[i], sizeof r), 0);
        EXPECT_EQ(loaded[i]->P0, Layer().Pictures()[i]->P0);
    }
    EXPECT_EQ(loaded[1]->Angle, 305);
    EXPECT_EQ(loaded[2]->Format, 0);   // .gif is stored under the JPEG code, with its own bytes
    EXPECT_EQ(opened->PictureLayer().Modified, 0);
    EXPECT_EQ(opened->PictureLayer().PictureArea, Layer().PictureArea);

    // Saving the opened sheet again writes the same bytes.
    EXPECT_EQ(opened->OnFileSave(), 0);
    CSheetDatabase db;
    std::vector<std::string> stored;
    ASSERT_EQ(db.LoadPictures(dir.File(u"pics/pics.db"),
                              [&](int32_t, const uint8_t* image, size_t length, const PictureRecord&) {
                                  // The bytes are copied inside the callback, so nothing depends
                                  // on the image pointer after it returns.
                                  stored.emplace_back(reinterpret_cast<const char*>(image), length);
                              }),
              0);
    EXPECT_EQ(stored, (std::vector<std::string>{pngBytes, jpgBytes, gifBytes}));

    // After the opening the ids start again: a new picture takes the lowest free one.
    Command(cmd::ToolPicture);
    ui_script::QueuePopupChoice(cmd::InsertPicture);
    ui_script::QueueOpenFiles({dir.File(u"a.png")});
    opened->SendMessage(WM_RBUTTONDOWN, 0, MAKELPARAM(700, 500));
    Process();
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(loaded[3]->Id, 4);
}

TEST_F(PictureViewTest, SavingAfterEveryPictureWasDeletedEmptiesTheTable)
{
    InsertAt(100, 100, {WriteImage("a.png", 40, 40, "png")});
    ui_script::QueueSaveFile(dir.File(u"gone"));
    ASSERT_EQ(view->OnFileSaveAs(), 0);
    Click(POINT{110, 110});
    Key(WM_KEYUP, VK_DELETE);
    ASSERT_TRUE(Layer().Pictures().empty());
    // The first save has put one row into the table. A save with no pictures left must still touch
    // the table and remove that row, or the deleted picture would come back on opening.
    EXPECT_EQ(view->OnFileSave(), 0);
    EXPECT_EQ(Layer().Modified, 0);
    int rows = 0;
    CSheetDatabase db;
    ASSERT_EQ(db.LoadPictures(dir.File(u"gone/gone.db"),
                              [&](int32_t, const uint8_t*, size_t, const PictureRecord&) { ++rows; }),
              0);
    EXPECT_EQ(rows, 0);
}

// Rows written straight into a sheet's database, as a hostile or damaged file may hold them.
class HostilePictureRowsTest : public PictureViewTest {
protected:
    // The id is text put into the statement as it stands, so a test can write NULL or a negative
    // number. The record goes through the program's own encoding, and only its values are odd.
    // recordBytes cuts it short and must not pass kPictureRecordSize, the size of the buffer it is
    // read from.
    void PutRow(SqlDatabase& db, const char* id, const PictureRecord& record, const std::string& image,
                size_t recordBytes = kPictureRecordSize)
    {
        uint8_t masked[kPictureRecordSize];
        EncodePictureRecord(record, masked);
        const std::string r = EncodeBlobText(masked, recordBytes);
        const std::string i = EncodeBlobText(reinterpret_cast<const uint8_t*>(image.data()), image.size());
        db.ExecDML(SqlFormat("insert into TuPianTable (TuPianId, TuPianOpeData, TuPianData) values (%s, %Q, %Q);", id,
                             r.c_str(), i.c_str()));
    }
    // A sound record of a 40 × 20 picture centred on (30, 20), from which each hostile row differs
    // in one respect, so a refusal can be put down to that one thing.
    static PictureRecord Record(int32_t angle, const std::string& image)
    {
        PictureRecord r{};
        r.angle = angle;
        r.left = 10, r.top = 10, r.right = 50, r.bottom = 30, r.centreX = 30, r.centreY = 20;
        r.imageLength = int32_t(image.size());
        r.formatCode = 1;
        return r;
    }
};

TEST_F(HostilePictureRowsTest, RowsAreRefusedOrKeptAsTheyCame)
{
    std::string png;
    WriteImage("a.png", 40, 20, "png", &png);
    // Saving the empty sheet first creates the database and its table for the rows to go into.
    ui_script::QueueSaveFile(dir.File(u"bad"));
    ASSERT_EQ(view->OnFileSaveAs(), 0);
    const std::string junk = "these bytes are no picture";
    {
        SqlDatabase db;
        db.Open(dir.File(u"bad/bad.db"), false);
        PutRow(db, "1", Record(-1, png), png);                 // angle normalised: 3599
        // 2147483647 = 596523 × 3600 + 847, so the angle wraps to 847.
        PutRow(db, "2", Record(INT32_MAX, png), png);          // 847
        PutRow(db, "3", Record(0, junk), junk);                // kept, drawn as nothing
        PictureRecord longer = Record(0, png);
        longer.imageLength = int32_t(png.size()) + 1;
        PutRow(db, "4", longer, png);                          // length beyond the bytes
        PictureRecord negative = Record(0, png);
        negative.imageLength = -5;
        PutRow(db, "5", negative, png);
        PictureRecord wild = Record(0, png);
        wild.right = INT32_MAX;
        PutRow(db, "6", wild, png);                            // geometry no sheet had
        PictureRecord flat = Record(0, png);
        flat.bottom = flat.top;
        PutRow(db, "7", flat, png);
        PutRow(db, "8", Record(0, png), png, 39);              // a short record
        // Ids run from 1 to 1024, so this row, the next two and the NULL one are out of range
        // although their records and images are sound.
        PutRow(db, "0", Record(0, png), png);
        PutRow(db, "1025", Record(0, png), png);
        PutRow(db, "-3", Record(0, png), png);
        PutRow(db, "NULL", Record(0, png), png);
        // A good row after the refused ones shows that the loading goes on past them. It also has
        // a quarter turn, for the rectangle checked below.
        PutRow(db, "9", Record(900, png), png);
    }
    CQuorlenView* opened = Open(dir.File(u"bad.xml"));
    ASSERT_NE(opened, view);
    // Refused rows are left out one by one; they don't make the sheet as a whole fail to load.
    EXPECT_FALSE(opened->SheetLoadFailed);
    CPictureLayer& layer = opened->PictureLayer();
    std::vector<int32_t> ids;
    for (const auto& p : layer.Pictures()) ids.push_back(p->Id);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 9}));
    EXPECT_EQ(layer.Pictures()[0]->Angle, 3599);
    EXPECT_EQ(layer.Pictures()[1]->Angle, 847);
    // At 900 the 40 × 20 picture stands upright around (30, 20): 20 wide and 40 high, so x runs
    // from 20 to 40 and y from 0 to 40.
    EXPECT_EQ(layer.Pictures()[3]->AxisRect, (RECT{20, 0, 40, 40}));
    // Painting copes with the undecodable one; it draws nothing and stays.
    opened->RequestRedraw(1);
    opened->PrintClient(RGB(255, 0, 255));
    EXPECT_TRUE(layer.Pictures()[2]->DecodeFailed());
    // Saving writes it back as it was.
    layer.Modified = 1;
    ASSERT_EQ(opened->OnFileSave(), 0);
    std::map<int32_t, std::string> stored;
    CSheetDatabase db;
    ASSERT_EQ(db.LoadPictures(dir.File(u"bad/bad.db"),
                              [&](int32_t id, const uint8_t* image, size_t length, const PictureRecord&) {
                                  stored[id] = std::string(reinterpret_cast<const char*>(image), length);
                              }),
              0);
    // The refused rows are gone from the file after this save; the four kept ones are all that is
    // written.
    EXPECT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3], junk);
    EXPECT_EQ(stored[1], png);
}

TEST_F(PictureViewTest, ASaveKilledAtAnyStepLeavesTheOldPicturesOrTheNewOnes)
{
    // Takes the place of starting the text layer's typing thread: it starts none and reports
    // success, so that thread isn't running while saves are killed.
    view->TextLayer().SetTypingThreadStartForTest([](CWordsLayer&, std::thread&) { return true; });
    std::string oldBytes, newBytes;
    InsertAt(100, 100, {WriteImage("old.png", 40, 40, "png", &oldBytes)});
    ui_script::QueueSaveFile(dir.File(u"crash"));
    ASSERT_EQ(view->OnFileSaveAs(), 0);
    InsertAt(300, 100, {WriteImage("new.jpg", 30, 30, "jpeg", &newBytes)});
    // The saved state has one picture at angle 0, the unsaved one two pictures with the first at
    // 900. A mixture, such as two pictures with the old angle, therefore fails the checks below.
    Picture(0).SetAngle(900);
    int step = 1;
    for (;; ++step) {
        // Each turn lets the save get one step further before the kill. The loop ends when a save
        // runs through with code 0; the bound of 100 keeps it from going on forever if none does.
        ASSERT_LT(step, 100);
        int code = -1;
        // A fatal failure inside the helper only leaves the helper, so it is passed on to end the
        // test here.
        ASSERT_NO_FATAL_FAILURE(SaveKilledAtStep(step, code));
        ASSERT_TRUE(code == 0 || code == kCrashExitCode) << "step " << step << " ended with " << code;
        SCOPED_TRACE(step);
        CQuorlenView* opened = Open(dir.File(u"crash.xml"));
        ASSERT_NE(opened, view);
        EXPECT_FALSE(opened->SheetLoadFailed);
        const auto& pictures = opened->PictureLayer().Pictures();
        ASSERT_TRUE(pictures.size() == 1 || pictures.size() == 2);
        EXPECT_EQ(pictures[0]->Bytes(), oldBytes);
        if (pictures.size() == 2) {   // the new save, whole
            EXPECT_EQ(pictures[0]->Angle, 900);
            EXPECT_EQ(pictures[1]->Bytes(), newBytes);
        } else {
            EXPECT_EQ(pictures[0]->Angle, 0);
        }
        // Each turn closes the sheet it opened, so they don't pile up over the loop.
        opened->GetDocument()->OnCloseDocument();
        Process();
        // Left only after the checks, so the save that ran to its end is opened and examined like
        // the killed ones.
        if (code == 0) break;
    }
    // Ending at 7 or later means that at least six saves were really killed; otherwise the test
    // could pass with the very first save completing.
    EXPECT_GT(step, 6);
}

}   // namespace
