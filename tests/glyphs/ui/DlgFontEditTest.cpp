/*
 * Runs the whole glyph editor dialog from scripts that click, type and drag as a user would, then
 * checks its controls, its canvas and the glyph database. A script runs inside the modal call, and
 * message boxes and file dialogs take their answers from queues filled before the click that opens
 * them. Clicks go to fixed points of the dialog, so a change of layout there must be followed
 * here.
 */
#include "glyphs/ui/DlgFontEdit.h"

#include "common/Utilities.h"
#include "tests/glyphs/ui/GlyphUiTestSupport.h"

namespace {

using namespace glyph_ui_test;

// The editor runs over a private executable folder that holds only the slider's two images, so
// every other skin image is missing (and tolerated).
class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateOneFolder(exe.File(u"res"));
        // The track is 200 pixels wider than the thumb, and that is the thumb's whole travel: the
        // slider test expects it to stop at left 200.
        gdip::Bitmap track(245, 24), thumb(45, 24);
        ASSERT_TRUE(SaveImage(track, exe.File(u"res/BitFontSlideBk.bmp"), u"image/bmp"));
        ASSERT_TRUE(SaveImage(thumb, exe.File(u"res/BitFontSlideThumb.bmp"), u"image/bmp"));
        SetExecutableFolderForTest(exe.Path());
    }
    void TearDown() override
    {
        SetExecutableFolderForTest(WString());
        if (Window::GetCapture()) Window::ReleaseCapture();
    }
    // Runs the editor with a script; the editor's result.
    int Run(const std::function<void(CDlgFontEdit&)>& script)
    {
        // The handler runs the script while DoModal is in progress. Its IDCANCEL counts only when
        // the script has not closed the editor itself; after a click on OK, DoModal still returns
        // IDOK.
        ui_script::SetModalHandler([&](Dialog& d) {
            script(static_cast<CDlgFontEdit&>(d));
            return IDCANCEL;
        });
        CDlgFontEdit editor;
        const int result = editor.DoModal(nullptr);
        // The handler refers to script and must not outlive this call.
        ui_script::SetModalHandler(nullptr);
        return result;
    }
    // Enters a text in the edit field and presses the edit button.
    static void EditWord(CDlgFontEdit& e, const WString& text)
    {
        // The first click is on the field and the last on the edit button. Clearing in between
        // keeps the text of an earlier call from joining the new one, which would then fail the
        // one-character check.
        Click(e, 480, 25);
        e.Edit().ClearAll();
        for (char16_t c : text) Window::PumpMessage(MSG{&e.Input(), WM_CHAR, WPARAM(c), 1});
        Click(e, 400, 110);
    }

    quorlen_test::TempDir exe;
    PrivateGlyphDatabase db;
};

TEST_F(Editor, FullOrHalfWidthByTheAnsiCodePage)
{
    struct Case { const char16_t* text; int32_t half; int32_t w; } cases[] = {
        {u"永", 0, 128}, {u"A", 1, 64}, {u"7", 1, 64}, {u"ก", 1, 64} /* not in the code page */};
    Run([&](CDlgFontEdit& e) {
        for (const Case& c : cases) {
            ui_script::QueueMessageBoxAnswer(IDYES);
            EditWord(e, c.text);
            EXPECT_EQ(e.HalfFlag(), c.half) << std::string(WideToUtf8(c.text));
            EXPECT_EQ(e.Canvas()->GlyphWidth(), c.w);
            EXPECT_EQ(e.Canvas()->GlyphHeight(), 128);
            EXPECT_EQ(e.Canvas()->Code(), c.text[0]);
        }
        // 256 pixels act on the next glyph only, after the clearing question.
        Click(e, 520, 82);
        EXPECT_EQ(e.SizeMode(), 1);
        EXPECT_FALSE(e.Radio(CDlgFontEdit::kSize128)->IsOn());
        EXPECT_EQ(e.Canvas()->GlyphHeight(), 128);
        // Earlier boxes stay in the list, so the one new question shows as a difference in the
        // count.
        const size_t boxes = ui_script::MessageBoxes().size();
        ui_script::QueueMessageBoxAnswer(IDYES);
        EditWord(e, u"A");
        EXPECT_EQ(ui_script::MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(ui_script::MessageBoxes().back().text, u"这样会清除以前的所有数据！");
        EXPECT_EQ(e.Canvas()->GlyphWidth(), 128);
        EXPECT_EQ(e.Canvas()->GlyphHeight(), 256);
    });
}

TEST_F(Editor, OnlyOneCharacterStartsAGlyph)
{
    Run([&](CDlgFontEdit& e) {
        for (const WString& text : {WString(), WString(u"永A")}) {
            EditWord(e, text);
            EXPECT_TRUE(LastBoxSaid(u"只能编辑单个字符！"));
            EXPECT_FALSE(e.GlyphStarted());
            EXPECT_FALSE(e.Canvas()->HasGlyph());
            // The box could be clicked: nobody held the mouse while it showed.
            EXPECT_EQ(Window::GetCapture(), nullptr);
        }
        Click(e, 150, 370);   // load a picture before any glyph
        EXPECT_TRUE(LastBoxSaid(u"请先输入对应文字并按下编辑文字按钮！"));
        // The check for a glyph comes before the file dialog, so the user is not asked to pick a
        // file that would then be refused.
        EXPECT_TRUE(ui_script::FileDialogs().empty());
    });
}

TEST_F(Editor, RadiosSetTheCanvasAtOnceAndKeepTheirGroups)
{
    Run([&](CDlgFontEdit& e) {
        EditWord(e, u"永");
        CDlgBitFont* canvas = e.Canvas();
        Click(e, 395, 172);   // black, already on: nothing
        // Clicking the radio that is already on must not turn it off, or its group would be left
        // without a choice.
        EXPECT_TRUE(e.Radio(CDlgFontEdit::kInkBlack)->IsOn());
        Click(e, 520, 172);
        EXPECT_EQ(canvas->inkIndex, 1);
        EXPECT_EQ(canvas->InkColour(), RGB(255, 255, 255));
        EXPECT_FALSE(e.Radio(CDlgFontEdit::kInkBlack)->IsOn());
        Click(e, 520, 202);
        EXPECT_EQ(canvas->penShape, 1);
        EXPECT_FALSE(e.Radio(CDlgFontEdit::kPenRound)->IsOn());
        Click(e, 520, 232);
        EXPECT_EQ(canvas->drawMode, 1);
        Click(e, 395, 232);
        EXPECT_EQ(canvas->drawMode, 0);
        EXPECT_FALSE(e.Radio(CDlgFontEdit::kStraightLine)->IsOn());
        Click(e, 395, 172);
        EXPECT_EQ(canvas->InkColour(), RGB(0, 0, 0));
    });
}

TEST_F(Editor, SliderShowsWhileDraggingAndAppliesOnRelease)
{
    Run([&](CDlgFontEdit& e) {
        EditWord(e, u"永");
        CMySlider& s = e.Slider();
        // The thumb, 45 wide, is centred on the press: 120 - 22 = 98. One value for each 20 pixels
        // of travel, starting at 1, fits the checks here: 98 gives 5 and 200 gives 11.
        s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 10));   // thumb left 98: value 5
        EXPECT_EQ(s.Value(), 5);
        ASSERT_EQ(e.PenSizeLabel().Cells().size(), 1u);
        EXPECT_EQ(e.PenSizeLabel().Cells()[0].code, u'5');
        EXPECT_EQ(e.Canvas()->penSize, 1);
        s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 10));   // far right: stops at left 200
        EXPECT_EQ(s.ThumbRect().left, 200);
        EXPECT_EQ(s.Value(), 11);
        EXPECT_EQ(e.Canvas()->penSize, 1);
        s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 10));
        EXPECT_EQ(e.Canvas()->penSize, 11);
        EXPECT_EQ(e.PenSizeLabel().Cells().size(), 2u);
        // A press in an end zone moves nothing.
        s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        EXPECT_EQ(s.ThumbRect().left, 200);
        s.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));   // moved by 10 - 400 from the last point
        // 200 - 390 would be -190, so the thumb stops at 0 and the pen size returns to 1.
        EXPECT_EQ(s.ThumbRect().left, 0);
        EXPECT_EQ(e.Canvas()->penSize, 1);
    });
}

TEST_F(Editor, PictureSaveAndClose)
{
    const WString picture = db.dir.File(u"pic.png");
    WriteTwoColourPicture(picture, 30, 30);
    const int result = Run([&](CDlgFontEdit& e) {
        EditWord(e, u"永");
        EXPECT_EQ(e.PictureFolder(), GetDesktopPath());
        ui_script::QueueOpenFiles({});   // cancelled
        Click(e, 150, 370);
        EXPECT_FALSE(e.Canvas()->HasPicture());
        ASSERT_EQ(ui_script::FileDialogs().size(), 1u);
        EXPECT_EQ(ui_script::FileDialogs()[0].title, u"打开图片");
        EXPECT_EQ(ui_script::FileDialogs()[0].initialFolder, GetDesktopPath());
        ui_script::QueueOpenFiles({picture});
        Click(e, 150, 370);
        EXPECT_TRUE(e.Canvas()->HasPicture());
        EXPECT_EQ(e.PictureFolder(), db.dir.Path());
        Click(e, 300, 370);   // save and use
        EXPECT_TRUE(LastBoxSaid(u"保存成功！"));
        Click(e, 390, 370);   // OK
    });
    // IDOK shows that the click on OK closed the editor, as the handler itself returns IDCANCEL.
    // The record is read after that, so the save has outlived the dialog.
    EXPECT_EQ(result, IDOK);
    int32_t id = -1;
    GlyphRecord record;
    ASSERT_EQ(TheGlyphDatabase().LoadActive(u'永', id, record), 0);
    EXPECT_EQ(ReadGlyphHeader(record.data()).type, 4);
}

TEST_F(Editor, TheFieldShowsTheVersionNowInUseAfterSaving)
{
    const WString first = db.dir.File(u"first.png"), second = db.dir.File(u"second.png");
    WriteTwoColourPicture(first, 30, 30);   // red over blue
    {
        gdip::Bitmap green(30, 30);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) green.SetPixel(x, y, 0xFF00C000);
        ASSERT_TRUE(SaveImage(green, second, u"image/png"));
    }
    // The colour the field's text bitmap shows in the middle of the character's upper half.
    auto shown = [](CDlgFontEdit& e) {
        // A quarter of the way down is in the upper half, where the first picture is red, so a
        // stale bitmap would show red here and not green.
        const WordCell& cell = e.Edit().Cells().at(0);
        ARGB colour = 0;
        e.Edit().TextBitmap()->GetPixel(cell.x + cell.width / 2, cell.y + cell.height / 4, &colour);
        return colour;
    };
    auto active = [] {
        int32_t id = -1;
        GlyphRecord record;
        return TheGlyphDatabase().LoadActive(u'永', id, record) == 0 ? id : -1;
    };
    Run([&](CDlgFontEdit& e) {
        EditWord(e, u"永");
        // No version is stored yet, so the font draws the character. The first save has to turn
        // this cell into a glyph cell, and the second has to change the id of a cell that already
        // is one.
        EXPECT_EQ(e.Edit().Cells().at(0).kind, kCellFont);
        for (const WString& picture : {first, second}) {
            ui_script::QueueOpenFiles({picture});
            Click(e, 150, 370);   // load the picture
            Click(e, 300, 370);   // save and use
            ASSERT_TRUE(LastBoxSaid(u"保存成功！"));
            const WordCell& cell = e.Edit().Cells().at(0);
            EXPECT_EQ(cell.kind, kCellGlyph);
            EXPECT_EQ(cell.glyphId, active());
        }
        // Matching ids are not enough: the field could hold the new id and still show the old
        // pixels, so the drawn bitmap is checked too.
        const ARGB colour = shown(e);
        // Green, the second version, not the first one's red.
        EXPECT_GT((colour >> 8) & 0xFF, 0x80u) << std::hex << colour;
        EXPECT_LT((colour >> 16) & 0xFF, 0x60u) << std::hex << colour;
    });
}

TEST_F(Editor, MissingSliderImagesCloseTheEditor)
{
    // One missing image is enough to stop the editor; the track is still there.
    std::remove(NativePath(exe.File(u"res/BitFontSlideThumb.bmp")).c_str());
    bool scripted = false;
    const int result = Run([&](CDlgFontEdit&) { scripted = true; });
    EXPECT_EQ(result, IDCANCEL);
    // The result alone proves little, since the handler also returns IDCANCEL. The flag shows that
    // the editor gave up before the script could run.
    EXPECT_FALSE(scripted);
    EXPECT_TRUE(LastBoxSaid(u"获取资源失败！"));
}

}   // namespace
