// Screenshot mode in the running program: the selection's grips and their mirroring, moving it
// with the mouse and the arrows, the kept content area, the selection drawn over the sheet, the
// coordinate and settings dialogs, the size rules, the file name rules, and the saved files,
// which hold the sheet's own content at 100 % in the colours it was drawn with.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Resources.h"
#include "drawing/ui/ScreenshotDialogs.h"
#include "common/Utilities.h"
#include "drawing/ui/ScreenshotTool.h"
#include "glyphs/WordCache.h"
#include "tests/app/SheetViewFixture.h"
#include "tests/glyphs/QwordWriter.h"

namespace {

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class ScreenshotTest : public SheetViewFixture {
protected:
    void SetUp() override
    {
        SheetViewFixture::SetUp();
        if (HasFatalFailure()) return;
        view->ViewActive = 1;
        Command(cmd::ToolScreenshot);
        ASSERT_EQ(view->CurrentToolMode, ToolScreenshot);
    }
    void TearDown() override
    {
        CScreenshotTool::SetImageLimitForTest(0);
        SheetViewFixture::TearDown();
    }

    CScreenshotTool& Tool() { return view->Screenshot(); }
    RECT Rect() { return Tool().Selection() ? Tool().Selection()->rect : RECT{-1, -1, -1, -1}; }

    // A selection made as the mouse makes one: a press at one corner and a drag to the other.
    void Select(RECT r, bool active = false)
    {
        Tool().Leave(view);
        Tool().OnLButtonDown(view, r.left, r.top);
        Tool().OnMouseMove(view, r.right, r.bottom, r.right, r.bottom);
        Tool().OnLButtonUp(view);
        ASSERT_EQ(Rect(), r);
        if (active) {
            Tool().OnLButtonDown(view, r.left + 1, r.top + 1);   // a press inside makes it active
            Tool().OnLButtonUp(view);
            ASSERT_TRUE(Tool().Selection()->active);
        }
    }

    // Text boxes typed in text mode, then back to screenshot mode.
    void TypeBoxes(const std::vector<std::pair<POINT, const char16_t*>>& boxes)
    {
        Command(cmd::ToolText);
        CWordsLayer& layer = view->TextLayer();
        for (const auto& [at, text] : boxes) {
            Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
            Mouse(WM_LBUTTONUP, at.x, at.y);
            for (const char16_t* c = text; *c; ++c) layer.OnViewChar(view, *c);
            layer.FlushChars();
        }
        Command(cmd::ToolScreenshot);
    }

    // Saves the current selection through the save dialog, which answers with a path.
    int SaveAs(const WString& path, int filter = 1)
    {
        ui_script::QueueSaveFile(path, filter);
        return Tool().SaveScreenshot(view);
    }
    static size_t MessagesShown() { return ui_script::MessageBoxes().size(); }

    // "坐标截图" answered with its four fields (x1, y1, x2, y2) typed and OK pressed; what the
    // capture returned.
    int CaptureByTyping(const std::array<const char16_t*, 4>& values)
    {
        ui_script::SetModalHandler([values](Dialog& d) {
            auto& dialog = static_cast<CDialogJieTu&>(d);
            for (int i = 0; i < 4; ++i) dialog.Field(i).SetText(values[i]);
            const POINT ok = Centre(CDialogJieTu::ButtonRect(CDialogJieTu::IdOk));
            dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ok.x, ok.y));
            return -1;
        });
        const int result = Tool().CaptureByCoordinates(view);
        ui_script::SetModalHandler(nullptr);
        return result;
    }
};

// ---- Grips ----------------------------------------------------------------------------------------

TEST_F(ScreenshotTest, GripPointsAndTheirAnchors)
{
    const RECT r{10, 20, 31, 41};   // halves truncated: the middle is (20, 30)
    const POINT expected[9] = {{}, {10, 20}, {20, 20}, {31, 20}, {31, 30}, {31, 41}, {20, 41}, {10, 41}, {10, 30}};
    for (int g = 1; g <= 8; ++g) {
        POINT p;
        ASSERT_TRUE(ScreenshotGripPoint(r, g, p));
        EXPECT_EQ(p, expected[g]) << g;
        EXPECT_EQ(ScreenshotOppositeGrip(ScreenshotOppositeGrip(g)), g);
        POINT a;
        ASSERT_TRUE(ScreenshotGripPoint(r, ScreenshotOppositeGrip(g), a));
        EXPECT_EQ(a, expected[(g + 3) % 8 + 1]) << g;
    }
    POINT p;
    EXPECT_FALSE(ScreenshotGripPoint(r, 0, p));
    EXPECT_FALSE(ScreenshotGripPoint(r, 9, p));
}

TEST_F(ScreenshotTest, GripDragsMirrorPastTheAnchorAndKeepTheRectNormalised)
{
    struct Case {
        int grip;
        POINT to;
        RECT rect;
        int grip_after;
    };
    // The selection (100, 100, 200, 200); each grip dragged from it once.
    const Case cases[] = {
        {1, {120, 130}, {120, 130, 200, 200}, 1},
        {1, {250, 260}, {200, 200, 250, 260}, 5},   // past both: the bottom-right grip
        {1, {250, 150}, {200, 150, 250, 200}, 3},
        {1, {150, 250}, {150, 200, 200, 250}, 7},
        {1, {200, 120}, {200, 120, 200, 200}, 1},   // on the anchor's line: no width, no mirror
        {2, {170, 260}, {100, 200, 200, 260}, 6},   // an edge grip keeps the other axis
        {2, {10, 40}, {100, 40, 200, 200}, 2},
        {3, {50, 250}, {50, 200, 100, 250}, 7},
        {3, {50, 150}, {50, 150, 100, 200}, 1},
        {4, {60, 170}, {60, 100, 100, 200}, 8},
        {5, {90, 80}, {90, 80, 100, 100}, 1},
        {5, {150, 80}, {100, 80, 150, 100}, 3},
        {6, {0, 40}, {100, 40, 200, 100}, 2},
        {7, {230, 90}, {200, 90, 230, 100}, 3},
        {8, {230, 0}, {200, 100, 230, 200}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grip);
        Select(RECT{100, 100, 200, 200}, true);
        POINT at;
        ASSERT_EQ(Tool().GripPoint(c.grip, at), 0);
        Tool().OnLButtonDown(view, at.x, at.y);
        ASSERT_EQ(Tool().DragMode(), 1);
        ASSERT_EQ(Tool().DraggedGrip(), c.grip);
        EXPECT_EQ(Tool().DragGripTo(c.to.x, c.to.y), 0);
        EXPECT_EQ(Rect(), c.rect);
        EXPECT_EQ(Tool().DraggedGrip(), c.grip_after);
        EXPECT_EQ(Tool().DragGripTo(c.to.x, c.to.y), -1);   // the same point changes nothing
        Tool().OnLButtonUp(view);
    }
}

TEST_F(ScreenshotTest, PressesMakeMoveAndActivateTheSelection)
{
    // A click on empty sheet: a 1 × 1 selection dragged at once by its bottom-right grip.
    Tool().OnLButtonDown(view, 300, 200);
    EXPECT_EQ(Rect(), (RECT{300, 200, 301, 201}));
    EXPECT_EQ(Tool().DragMode(), 1);
    EXPECT_EQ(Tool().DraggedGrip(), 5);
    EXPECT_FALSE(Tool().Selection()->active);
    Tool().OnLButtonUp(view);
    EXPECT_EQ(Tool().SaveScreenshot(view), -1);   // too small to save
    EXPECT_TRUE(ui_script::FileDialogs().empty());
    EXPECT_FALSE(view->QueryCommand(cmd::SaveScreenshot).Enabled());   // and the menu says so

    // Through the view's mouse routing: drag out a selection, press inside it (active now, with
    // grips), move it, then grab a grip.
    Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 220, 180, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 220, 180);
    EXPECT_EQ(Rect(), (RECT{100, 100, 220, 180}));
    EXPECT_TRUE(view->QueryCommand(cmd::SaveScreenshot).Enabled());
    EXPECT_EQ(Tool().GripAt(100, 100), 0);   // no grips while inactive
    Mouse(WM_LBUTTONDOWN, 150, 150, MK_LBUTTON);
    EXPECT_TRUE(Tool().Selection()->active);
    EXPECT_EQ(Tool().DragMode(), 2);
    Mouse(WM_MOUSEMOVE, 160, 145, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 160, 145);
    EXPECT_EQ(Rect(), (RECT{110, 95, 230, 175}));
    // Every grip answers within three pixels of its point, right and bottom edges excluded.
    EXPECT_EQ(Tool().GripAt(107, 92), 1);
    EXPECT_EQ(Tool().GripAt(112, 97), 1);
    EXPECT_EQ(Tool().GripAt(113, 98), 0);
    EXPECT_EQ(Tool().GripAt(170, 175), 6);
    EXPECT_EQ(Tool().GripAt(110, 135), 8);
    Mouse(WM_LBUTTONDOWN, 230, 175, MK_LBUTTON);
    EXPECT_EQ(Tool().DraggedGrip(), 5);
    Mouse(WM_MOUSEMOVE, 260, 200, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 260, 200);
    EXPECT_EQ(Rect(), (RECT{110, 95, 260, 200}));

    // A press outside replaces it with a new, inactive one.
    Mouse(WM_LBUTTONDOWN, 500, 400, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 500, 400);
    EXPECT_EQ(Rect(), (RECT{500, 400, 501, 401}));
    EXPECT_FALSE(Tool().Selection()->active);
}

TEST_F(ScreenshotTest, ArrowsRepeatTheLastKindOfChange)
{
    Select(RECT{100, 100, 200, 200}, true);   // last press inside: moving
    Key(WM_KEYDOWN, VK_RIGHT);
    Key(WM_KEYDOWN, VK_DOWN);
    Key(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(Rect(), (RECT{101, 102, 201, 202}));
    // After a grip drag the arrows move that grip, mirroring it too.
    Tool().OnLButtonDown(view, 101, 102);   // grip 1
    Tool().OnLButtonUp(view);
    Key(WM_KEYDOWN, VK_LEFT);
    Key(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(Rect(), (RECT{100, 101, 201, 202}));
    // After a coordinate capture there is no drag to repeat until the next press.
    ASSERT_EQ(CaptureByTyping({u"40", u"50", u"90", u"120"}), 0);
    EXPECT_EQ(Rect(), (RECT{40, 50, 90, 120}));
    for (UINT vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) Key(WM_KEYDOWN, vk);
    EXPECT_EQ(Rect(), (RECT{40, 50, 90, 120}));
    EXPECT_EQ(Tool().DragMode(), 0);
}

// ---- The content area -------------------------------------------------------------------------------

TEST_F(ScreenshotTest, TheContentAreaOfTheModesStartComesBackOnEveryNewSelectionAndOnLeaving)
{
    Command(cmd::ToolText);
    view->ContentArea = RECT{0, 0, 500, 400};
    Command(cmd::ToolScreenshot);
    const RECT saved = view->ContentArea;
    EXPECT_EQ(Tool().SavedContentArea, saved);
    // Dragging beyond the content grows it (the sheet scrolls and extends while the user drags).
    Select(RECT{450, 350, 600, 500});
    EXPECT_EQ(view->ContentArea, (RECT{0, 0, 600 + 16, 500 + 20}));
    // A new selection puts it back first.
    Tool().OnLButtonDown(view, 10, 10);
    EXPECT_EQ(view->ContentArea, saved);
    Tool().OnLButtonUp(view);
    Select(RECT{450, 350, 600, 500});
    EXPECT_NE(view->ContentArea, saved);
    // The saved sheet's areas hold the content area of the mode's start.
    EXPECT_EQ(view->CurrentToolMode, ToolScreenshot);
    // Leaving the mode puts it back and drops the selection.
    Command(cmd::ToolText);
    EXPECT_EQ(view->ContentArea, saved);
    EXPECT_FALSE(Tool().HasSelection());
    EXPECT_EQ(Tool().DragMode(), 0);
}

// ---- The selection on the screen -----------------------------------------------------------------

TEST_F(ScreenshotTest, TheSelectionIsDrawnOverTheSheetWithGripsOfOneSizeAtEveryZoom)
{
    // Grip pixels: the grips' blue over the white sheet.
    auto gripPixels = [this](POINT device) {
        const GdiBitmap shown = view->PrintClient(RGB(0xFF, 0, 0xFF));
        int n = 0;
        for (int32_t y = device.y - 6; y <= device.y + 6; ++y)
            for (int32_t x = device.x - 6; x <= device.x + 6; ++x) {
                const uint32_t p = shown.Bits()[size_t(y) * size_t(shown.Stride()) + size_t(x)];
                const int r = int((p >> 16) & 0xFF), b = int(p & 0xFF);
                n += b > 200 && r < 215 && r > 100;
            }
        return n;
    };
    Select(RECT{100, 100, 200, 160});
    EXPECT_EQ(gripPixels(POINT{200, 160}), 0);   // inactive: the outline only
    const GdiBitmap outline = view->PrintClient(RGB(0xFF, 0, 0xFF));
    EXPECT_EQ(outline.Bits()[size_t(130) * size_t(outline.Stride()) + 100] & 0xFFFFFFu, 0u);
    Tool().OnLButtonDown(view, 150, 130);
    Tool().OnLButtonUp(view);
    const int atFull = gripPixels(POINT{200, 160});
    EXPECT_GT(atFull, 25);
    EXPECT_LE(atFull, 49);
    view->SetZoomPercent(150);
    POINT corner{200, 160};
    view->SheetToDevice(corner);
    EXPECT_EQ(corner, (POINT{300, 240}));
    EXPECT_EQ(gripPixels(corner), atFull);
}

// The grips are grabbed where they are drawn: within three device pixels of their point at any
// zoom (at 25 % a grip's dot covers twelve sheet pixels; at 400 % less than two).
TEST_F(ScreenshotTest, GripsAreGrabbedWhereTheyAreDrawnAtEveryZoom)
{
    const struct {
        int32_t zoom;
        POINT off;   // device pixels from grip 5's point
        int grip;    // the grip the press takes (0: none)
    } cases[] = {
        {25, {2, 2}, 5}, {25, {-3, -3}, 5}, {25, {4, 0}, 0},
        {100, {2, 2}, 5}, {100, {-3, -3}, 5}, {100, {3, 0}, 0},
        {200, {2, 2}, 5}, {200, {-3, -3}, 5}, {200, {-8, -8}, 0},
        {400, {2, 2}, 5}, {400, {-3, -3}, 5}, {400, {-8, -8}, 0},
    };
    for (const auto& c : cases) {
        view->SetZoomPercent(c.zoom);
        SetPos(0, 0);
        // A selection of 480 × 320 device pixels dragged out with the mouse, then made active.
        Tool().Leave(view);
        Mouse(WM_LBUTTONDOWN, 40, 40, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, 520, 360, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, 520, 360);
        Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, 100, 100);
        ASSERT_TRUE(Tool().Selection() && Tool().Selection()->active);
        const RECT r = Rect();
        POINT p{r.right, r.bottom};
        view->SheetToDevice(p);
        Mouse(WM_LBUTTONDOWN, p.x + c.off.x, p.y + c.off.y, MK_LBUTTON);
        // A grip of this selection, not a new selection dragged by its corner.
        const int grabbed = Rect() == r && Tool().DragMode() == 1 ? Tool().DraggedGrip() : 0;
        EXPECT_EQ(grabbed, c.grip) << c.zoom << " " << c.off;
        Mouse(WM_LBUTTONUP, p.x + c.off.x, p.y + c.off.y);
    }
}

// ---- Dialogs --------------------------------------------------------------------------------------

TEST_F(ScreenshotTest, TypedCoordinatesMakeANormalisedSelectionInsideTheSheet)
{
    struct Case {
        std::array<const char16_t*, 4> values;
        int result;
        RECT rect;
    };
    const Case cases[] = {
        {{u"500", u"300", u"100", u"100"}, 0, {100, 100, 500, 300}},
        {{u"0", u"0", u"2399", u"1599"}, 0, {0, 0, 2399, 1599}},
        {{u"0", u"0", u"2400", u"10"}, -1, {}},                 // on the extent's right edge
        {{u"-5", u"0", u"20", u"20"}, -1, {}},                  // left of the extent
        {{u"10", u"10", u"x", u"20"}, -1, {}},                  // not a number
        {{u"10", u"10", u"4294967316", u"20"}, -1, {}},         // a number that 32 bits cannot hold
        {{u"10", u"10", u"", u"20"}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        Tool().Leave(view);
        EXPECT_EQ(CaptureByTyping(c.values), c.result);
        if (c.result == 0) EXPECT_EQ(Rect(), c.rect);
        else EXPECT_FALSE(Tool().HasSelection());
    }
    // Cancel makes nothing.
    ui_script::SetModalHandler([](Dialog& d) {
        const POINT cancel = Centre(CDialogJieTu::ButtonRect(CDialogJieTu::IdCancel));
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cancel.x, cancel.y));
        return -1;
    });
    Tool().Leave(view);
    EXPECT_EQ(Tool().CaptureByCoordinates(view), -1);
    EXPECT_FALSE(Tool().HasSelection());
    ui_script::SetModalHandler(nullptr);
    EXPECT_EQ(ui_script::Dialogs().back().caption, u"坐标截图");
}

TEST_F(ScreenshotTest, TheSettingsDialogChoosesHowTextGoesIntoTheFile)
{
    auto run = [this](int32_t first, int32_t last) {
        ui_script::SetModalHandler([first, last](Dialog& d) {
            for (int32_t id : {first, last}) {
                const POINT p = Centre(CDlgJieTuSet::ControlRect(id));
                d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
                if (d.IsCreated()) d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
            }
            return -1;
        });
        EXPECT_EQ(Tool().EditSettings(view), 0);
        ui_script::SetModalHandler(nullptr);
    };
    EXPECT_EQ(Tool().TextMode, RewriteWord);
    run(CDlgJieTuSet::IdCurViewPic, CDlgJieTuSet::IdCancel);
    EXPECT_EQ(Tool().TextMode, RewriteWord);
    run(CDlgJieTuSet::IdCurViewPic, CDlgJieTuSet::IdOk);
    EXPECT_EQ(Tool().TextMode, CurViewPic);
    run(CDlgJieTuSet::IdRewriteWord, CDlgJieTuSet::IdOk);
    EXPECT_EQ(Tool().TextMode, RewriteWord);
    EXPECT_EQ(ui_script::Dialogs().back().caption, u"截图设置");
}

// ---- Saving -----------------------------------------------------------------------------------------

TEST_F(ScreenshotTest, SizeRules)
{
    struct Case {
        RECT rect;
        bool dialog;
    };
    const Case cases[] = {
        {{100, 100, 116, 104}, true},    // 16 × 4
        {{100, 100, 104, 116}, true},    // 4 × 16
        {{100, 100, 115, 115}, false},   // 15 × 15
        {{100, 100, 120, 100}, false},   // 20 × 0: nothing to make a picture of
        {{100, 100, 100, 130}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.right * 1000 + c.rect.bottom);
        ui_script::Reset();
        Tool().Leave(view);
        Tool().OnLButtonDown(view, c.rect.left, c.rect.top);
        Tool().DragGripTo(c.rect.right, c.rect.bottom);
        Tool().OnLButtonUp(view);
        ASSERT_EQ(Rect(), c.rect);
        EXPECT_EQ(Tool().SaveScreenshot(view), c.dialog ? 0 : -1);   // the dialog is cancelled
        EXPECT_EQ(ui_script::FileDialogs().size(), c.dialog ? 1u : 0u);
        EXPECT_EQ(MessagesShown(), 0u);
    }
    EXPECT_EQ(ui_script::FileDialogs().size(), 0u);
    // One whose bitmap would pass the image budget is refused before the dialog, with a message.
    Select(RECT{0, 0, 400, 300});
    CScreenshotTool::SetImageLimitForTest(400 * 300 * 4 - 1);
    EXPECT_EQ(Tool().SaveScreenshot(view), -1);
    EXPECT_TRUE(ui_script::FileDialogs().empty());
    ASSERT_EQ(MessagesShown(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"截图区域太大，无法保存！");
    CScreenshotTool::SetImageLimitForTest(400 * 300 * 4);
    EXPECT_EQ(Tool().SaveScreenshot(view), 0);
    EXPECT_EQ(ui_script::FileDialogs().size(), 1u);
}

TEST_F(ScreenshotTest, TheEncoderComesFromTheFileNamesExtension)
{
    struct Case {
        const char16_t* path;
        const char16_t* mime;
    };
    const Case cases[] = {
        {u"/d/a.png", u"image/png"},   {u"/d/a.bmp", u"image/bmp"},     {u"/d/a.jpg", u"image/jpeg"},
        {u"/d/a.jpeg", u"image/jpeg"}, {u"/d/a.tif", u"image/tiff"},    {u"/d/a.tiff", u"image/tiff"},
        {u"/d/a.JPG", u""},            {u"/d/a.Png", u""},              {u"/d/a.gif", u""},
        {u"/d/a.png.txt", u""},        {u"/d/a.txt.png", u"image/png"}, {u"/home/a.b/shot", u""},
        {u"/home/a.b/c.bmp", u"image/bmp"}, {u"shot", u""},             {u"/d/.png", u"image/png"},
    };
    for (const Case& c : cases) EXPECT_EQ(ScreenshotMimeType(c.path), WString(c.mime)) << NativePath(c.path);
}

TEST_F(ScreenshotTest, SavingNamesFoldersAndFailures)
{
    TypeBoxes({{POINT{40, 40}, u"Screenshot 截图"}});
    Select(RECT{20, 20, 300, 100});
    const WString shots = dir.File(u"shots.d");
    ASSERT_TRUE(CreateOneFolder(shots));
    struct Case {
        WString chosen;
        int filter;
        WString written;   // empty: nothing written, and the failure told
    };
    const Case cases[] = {
        {shots + u"/one", 2, shots + u"/one.bmp"},   // no extension: the chosen filter's
        {shots + u"/two", 1, shots + u"/two.png"},   // a dotted folder does not count as one
        {shots + u"/three", 3, shots + u"/three.jpg"},
        {shots + u"/four.tif", 1, shots + u"/four.tif"},
        {shots + u"/five.JPG", 3, u""},   // the letter case counts
        {shots + u"/six.gif", 1, u""},
        {dir.File(u"missing/seven.png"), 1, u""},   // a folder that is not there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NativePath(c.chosen));
        ui_script::Reset();
        EXPECT_EQ(SaveAs(c.chosen, c.filter), 0);
        if (c.written.empty()) {
            ASSERT_EQ(MessagesShown(), 1u);
            EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"截图保存失败！");
            EXPECT_FALSE(PathExistsOnDisk(c.chosen));
        } else {
            EXPECT_EQ(MessagesShown(), 0u);
            EXPECT_TRUE(PathExistsOnDisk(c.written));
        }
    }
    // The dialog's title, filters, and the folder of the last chosen file as its next start.
    const auto& record = ui_script::FileDialogs().back();
    EXPECT_EQ(record.title, u"保存截图");
    EXPECT_EQ(record.filter, u"(*.png)|*.png|(*.bmp)|*.bmp|(*.jpg)|*.jpg||");
    EXPECT_EQ(record.initialFolder, shots);
    EXPECT_EQ(Tool().SaveFolder, dir.File(u"missing"));
    // A cancelled dialog is silent.
    ui_script::Reset();
    EXPECT_EQ(Tool().SaveScreenshot(view), 0);
    EXPECT_EQ(MessagesShown(), 0u);
    // A file that is replaced is replaced whole, and no temporary file stays beside it.
    ASSERT_EQ(SaveAs(shots + u"/two.png"), 0);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(NativePath(shots))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"four.tif", "one.bmp", "three.jpg", "two.png"}));
}

TEST_F(ScreenshotTest, TheDefaultFolderIsQuorlenInTheDocumentsMadeWhenMissing)
{
    const WString docs = dir.File(u"Documents");
    ASSERT_TRUE(CreateOneFolder(docs));
    SetUserFoldersForTest(docs, dir.File(u"Desktop"));
    CScreenshotTool tool;
    SetUserFoldersForTest(WString(), WString());
    EXPECT_EQ(tool.SaveFolder, docs + u"/quorlen");
    EXPECT_FALSE(IsFolderOnDisk(docs + u"/quorlen"));
    tool.OnLButtonDown(view, 0, 0);
    tool.DragGripTo(40, 40);
    tool.OnLButtonUp(view);
    EXPECT_EQ(tool.SaveScreenshot(view), 0);
    EXPECT_TRUE(IsFolderOnDisk(docs + u"/quorlen"));
    EXPECT_EQ(ui_script::FileDialogs().back().initialFolder, docs + u"/quorlen");
    tool.Leave(view);
}

// ---- What the files hold ----------------------------------------------------------------------------

ARGB PixelOf(const gdip::Bitmap& b, int32_t x, int32_t y)
{
    ARGB p = 0;
    b.GetPixel(x, y, &p);
    return p;
}

// A straight ARGB pixel put over white.
ARGB OverWhite(ARGB p)
{
    const uint32_t a = p >> 24;
    ARGB out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((p >> shift) & 0xFF) * a + 255 * (255 - a) + 127) / 255) << shift;
    return out;
}

TEST_F(ScreenshotTest, SavedFilesDecodeToTheComposedPixelsWhateverTheZoom)
{
    TypeBoxes({{POINT{40, 40}, u"Hello 你好 screenshot"}, {POINT{200, 150}, u"第二个框\rsecond"}});
    const RECT rect{20, 30, 420, 230};
    Select(rect);
    const auto composed = ComposeScreenshot(*view, rect, RewriteWord);
    ASSERT_TRUE(composed);
    ASSERT_EQ(composed->GetWidth(), 400u);
    ASSERT_EQ(composed->GetHeight(), 200u);
    // The sheet's own content at 100 %: the same at another zoom.
    view->SetZoomPercent(150);
    const auto zoomed = ComposeScreenshot(*view, rect, RewriteWord);
    int ink = 0;
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            ASSERT_EQ(PixelOf(*zoomed, x, y), PixelOf(*composed, x, y)) << x << "," << y;
            ink += PixelOf(*composed, x, y) != 0x00FFFFFFu;
        }
    EXPECT_GT(ink, 300);
    EXPECT_EQ(PixelOf(*composed, 399, 199), 0x00FFFFFFu);   // transparent white outside the content

    for (const char16_t* name : {u"s.png", u"s.bmp", u"s.jpg", u"s.tif"}) {
        const WString path = dir.File(name);
        ASSERT_EQ(SaveAs(path), 0);
        ASSERT_EQ(MessagesShown(), 0u);
        // Read straight, as another program reads the file.
        const QImage file = QImage(QString::fromStdString(NativePath(path))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(file.width(), 400) << NativePath(path);
        ASSERT_EQ(file.height(), 200);
        const bool alpha = WString(name) == u"s.png" || WString(name) == u"s.tif";
        const bool lossy = WString(name) == u"s.jpg";
        const bool tiff = WString(name) == u"s.tif";
        int64_t error = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                const ARGB want = PixelOf(*composed, x, y), got = file.pixel(x, y);
                if (tiff) {
                    // TIFF keeps colours premultiplied by their alpha.
                    ASSERT_EQ(qPremultiply(got), qPremultiply(want)) << x << "," << y;
                } else if (alpha) {
                    ASSERT_EQ(got, want) << x << "," << y;
                } else if (!lossy) {
                    // Without alpha: the picture over white, as the sheet shows it.
                    ASSERT_EQ(got, OverWhite(want)) << x << "," << y;
                } else {
                    for (int shift = 0; shift < 24; shift += 8)
                        error += std::abs(int((got >> shift) & 0xFF) - int((OverWhite(want) >> shift) & 0xFF));
                }
            }
        if (lossy) {
            EXPECT_LT(double(error) / (400.0 * 200 * 3), 3.0);
            EXPECT_GT(qRed(file.pixel(399, 199)), 245);
        }
    }
}

TEST_F(ScreenshotTest, ComposingInBandsGivesTheSamePixelsAsAnySmallerRect)
{
    // A tall rectangle is composed in several bands; a box crossing every band edge and a
    // smaller rectangle composed whole agree pixel by pixel.
    std::vector<std::pair<POINT, const char16_t*>> boxes;
    for (int32_t y = 10; y < 1500; y += 37) boxes.push_back({POINT{10 + (y % 300), y}, u"gjpqy 截图 ÁÉÍ"});
    TypeBoxes(boxes);
    const RECT tall{0, 0, 2000, 1500};   // 2000 wide: bands of 524 rows
    const auto whole = ComposeScreenshot(*view, tall, RewriteWord);
    ASSERT_TRUE(whole);
    for (const RECT part : {RECT{0, 500, 400, 560}, RECT{5, 1030, 333, 1070}, RECT{0, 0, 2000, 30}}) {
        const auto piece = ComposeScreenshot(*view, part, RewriteWord);
        ASSERT_TRUE(piece);
        for (int32_t y = part.top; y < part.bottom; ++y)
            for (int32_t x = part.left; x < part.right; ++x)
                ASSERT_EQ(PixelOf(*piece, x - part.left, y - part.top), PixelOf(*whole, x, y)) << x << "," << y;
    }
}

TEST_F(ScreenshotTest, TextKeepsItsColourExactlyOnTheScreenshot)
{
    // A hand-made glyph (a 16 × 16 one-bit square, its left half inked) and font characters, in
    // half-transparent white and in other colours.
    const std::vector<uint8_t> body(32, 0xF0);
    const std::vector<uint8_t> file = MakeQwordFile({kGlyphImportMagic, 0, 16, 16, 0, 33, u'永', 0, 0}, body);
    const WString qword = dir.File(u"yong.qword");
    quorlen_test::WriteFileBytes(NativePath(qword), std::string(file.begin(), file.end()));
    ui_script::QueueOpenFiles({qword});
    ui_script::QueueMessageBoxAnswer(IDOK);
    ASSERT_EQ(frame->OnImportGlyphFiles(), 0);
    ui_script::Reset();

    for (const ARGB colour : {0x80FFFFFFu, 0xC0204080u, 0xFF102030u}) {
        SCOPED_TRACE(colour);
        WordsFormat format = view->DefaultTextFormat();
        format.colour = colour;
        format.font.lfHeight = 48;
        Command(cmd::ToolText);
        view->TextLayer().SetFormat(format);
        TypeBoxes({{POINT{100, 100}, u"永H永"}});
        const RECT rect{60, 60, 460, 260};
        const auto shot = ComposeScreenshot(*view, rect, RewriteWord);
        ASSERT_TRUE(shot);
        int full = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 400; ++x) {
                const ARGB p = PixelOf(*shot, x, y);
                if (ArgbAlpha(p) == ArgbAlpha(colour)) {
                    ++full;
                    ASSERT_EQ(p, colour) << x << "," << y;
                }
                if (ArgbAlpha(p) == 0) ASSERT_EQ(p, 0x00FFFFFFu) << x << "," << y;
            }
        EXPECT_GT(full, 400);
        Command(cmd::ToolText);
        view->TextLayer().DeleteAllBoxes();
        Command(cmd::ToolScreenshot);
    }
}


TEST_F(ScreenshotTest, TypedCoordinatesGiveTheSameFileAsTheMouse)
{
    TypeBoxes({{POINT{40, 40}, u"坐标 coordinates"}});
    Select(RECT{20, 30, 300, 90});
    ASSERT_EQ(SaveAs(dir.File(u"mouse.png")), 0);
    Tool().Leave(view);
    ASSERT_EQ(CaptureByTyping({u"300", u"90", u"20", u"30"}), 0);
    ASSERT_EQ(SaveAs(dir.File(u"typed.png")), 0);
    EXPECT_EQ(quorlen_test::ReadFileBytes(NativePath(dir.File(u"typed.png"))),
              quorlen_test::ReadFileBytes(NativePath(dir.File(u"mouse.png"))));
}

TEST_F(ScreenshotTest, TheCurrentPictureModeUsesEachBoxsBitmapAndRewritingDrawsAnew)
{
    // A light colour shows light grey in the box's own bitmap; drawn anew it is the colour.
    WordsFormat light = view->DefaultTextFormat();
    light.colour = 0x80FFFFFFu;
    light.flags |= kFormatLightTested | kFormatLightColour;
    light.font.lfHeight = 40;
    Command(cmd::ToolText);
    view->TextLayer().SetFormat(light);
    TypeBoxes({{POINT{60, 60}, u"HHH"}});
    const RECT rect{40, 40, 240, 140};
    // Pixels of a colour; the box bitmap keeps colours premultiplied, a step either way.
    auto alphaHalf = [](const gdip::Bitmap& b, ARGB colour) {
        int n = 0;
        for (int32_t y = 0; y < int32_t(b.GetHeight()); ++y)
            for (int32_t x = 0; x < int32_t(b.GetWidth()); ++x) {
                const ARGB p = PixelOf(b, x, y);
                bool near = ArgbAlpha(p) == ArgbAlpha(colour);
                for (int shift = 0; shift < 24; shift += 8)
                    near = near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 1;
                n += near;
            }
        return n;
    };
    const auto rewritten = ComposeScreenshot(*view, rect, RewriteWord);
    const auto current = ComposeScreenshot(*view, rect, CurViewPic);
    ASSERT_TRUE(rewritten && current);
    EXPECT_GT(alphaHalf(*rewritten, 0x80FFFFFFu), 100);
    EXPECT_EQ(alphaHalf(*rewritten, 0x80D2D2D2u), 0);
    EXPECT_GT(alphaHalf(*current, 0x80D2D2D2u), 100);
    EXPECT_EQ(alphaHalf(*current, 0x80FFFFFFu), 0);
}

}   // namespace
