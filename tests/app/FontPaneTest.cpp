// The text format pane in the running program: presets made, applied, edited, deleted, saved and
// read again, and the rows' hot buttons with their hover watch.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "AppFixture.h"
#include "common/PrivateMessages.h"
#include "common/Resources.h"
#include "text/ui/DialogFont.h"
#include "text/ui/DialogFontSet.h"
#include "text/ui/DialogPal.h"
#include "text/FontXml.h"
#include "text/ui/PropertiesFontSet.h"

namespace {

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

LOGFONTW Font(int32_t height, const char16_t* face)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = 134;
    SetFaceName(lf, face);
    return lf;
}

class FontPaneTest : public AppFixture {
protected:
    CPropertiesFontSet* Pane()
    {
        if (!frame->TextFormatPane()) Command(cmd::ShowTextFormatPane);
        return frame->TextFormatPane();
    }
    CDialogPal* Palette() { return Pane()->Palette(); }
    CDialogFont* Row(size_t i) { return Palette()->Row(i); }

    // A click on a row's button: press and release at its centre (or release elsewhere).
    void ClickRow(CDialogFont* row, const RECT& button, POINT releaseAt = POINT{-1, -1})
    {
        const POINT p = Centre(button);
        row->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        const POINT r = releaseAt.x < 0 ? p : releaseAt;
        row->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.x, r.y));
    }

    // The new-preset command with a scripted format dialog: a font, a colour, an alpha and a
    // direction chosen, then OK.
    void CreatePreset(int32_t height, COLORREF colour, const char16_t* alpha, bool vertical)
    {
        ui_script::QueueFont(Font(height, u"黑体"));
        ui_script::QueueColor(colour);
        ui_script::SetModalHandler([alpha, vertical](Dialog& dlg) {
            auto& d = static_cast<CDialogFontSet&>(dlg);
            auto press = [&d](int32_t id) {
                const POINT p = Centre(CDialogFontSet::ControlRect(id));
                d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
                if (d.IsCreated()) d.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
            };
            press(CDialogFontSet::IdFont);
            press(CDialogFontSet::IdMoreColours);
            if (vertical) press(CDialogFontSet::IdTopToBottom);
            d.AlphaField().SetText(alpha);
            press(CDialogFontSet::IdOk);
            return -1;
        });
        ASSERT_TRUE(Pane()->Toolbar().Click(ID_CREATE_FONT));
        ui_script::SetModalHandler(nullptr);
    }
};

TEST_F(FontPaneTest, BuiltinRowsShowTheFramesFormatAndItsVerticalTwin)
{
    ASSERT_NE(Pane(), nullptr);
    ASSERT_EQ(Palette()->RowCount(), 2u);
    const WordsFormat& horizontal = Row(0)->Preset()->format;
    const WordsFormat& vertical = Row(1)->Preset()->format;
    EXPECT_EQ(std::u16string(horizontal.font.lfFaceName), u"Times New Roman");
    EXPECT_EQ(horizontal.lineWord, 19);
    EXPECT_EQ(vertical.direction, kDirectionVertical);
    EXPECT_EQ(vertical.spacing, 19);
    EXPECT_EQ(Row(0)->GetClientRect().bottom, 62);
    EXPECT_EQ(Row(0)->GetWindowRect().top - Palette()->GetWindowRect().top, -1);   // scroll position 1

    // Delete and edit do nothing on them; apply works.
    ClickRow(Row(0), CDialogFont::kDeleteRect);
    ClickRow(Row(1), CDialogFont::kEditRect);
    Process();
    EXPECT_EQ(Palette()->RowCount(), 2u);
    EXPECT_TRUE(ui_script::Dialogs().empty());
    ClickRow(Row(1), CDialogFont::kApplyRect);
    Process();
    EXPECT_EQ(ActiveView()->TextLayer().CurrentFormat().direction, kDirectionVertical);
    EXPECT_EQ(ActiveView()->CurrentToolMode, ToolText);
}

TEST_F(FontPaneTest, NewPresetAppliedEditedDeletedSavedAndReadAgain)
{
    CreatePreset(24, RGB(200, 20, 20), u"128", true);
    CreatePreset(30, RGB(20, 120, 20), u"255", false);
    CreatePreset(18, RGB(20, 20, 200), u"255", false);
    ASSERT_EQ(Palette()->RowCount(), 5u);
    CDialogFont* red = Row(2);
    EXPECT_EQ(red->Preset()->fontId, 2);
    EXPECT_EQ(red->Preset()->format.colour, 0x80C81414u);
    EXPECT_EQ(red->Preset()->format.direction, kDirectionVertical);
    EXPECT_FALSE(red->Preset()->selected);   // a new preset is not selected

    // Apply, released outside the row: the sheet view takes the preset for new text.
    ClickRow(red, CDialogFont::kApplyRect, POINT{500, 300});
    Process();
    WordsFormat applied = ActiveView()->TextLayer().CurrentFormat();
    EXPECT_EQ(std::memcmp(&applied, &red->Preset()->format, sizeof applied), 0);
    EXPECT_TRUE(red->Preset()->selected);
    EXPECT_TRUE(red->Preset()->format.flags & kFormatLightTested);

    // Edit: the alpha becomes 200.
    ui_script::SetModalHandler([](Dialog& dlg) {
        auto& d = static_cast<CDialogFontSet&>(dlg);
        d.AlphaField().SetText(u"200");
        const POINT p = Centre(CDialogFontSet::ControlRect(CDialogFontSet::IdOk));
        d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        return -1;
    });
    ClickRow(red, CDialogFont::kEditRect);
    ui_script::SetModalHandler(nullptr);
    EXPECT_EQ(red->Preset()->format.colour, 0xC8C81414u);
    EXPECT_EQ(red->Preset()->format.direction, kDirectionVertical);

    // Delete the green one (id 3): it goes once its message arrives, and id 3 is free again.
    ClickRow(Row(3), CDialogFont::kDeleteRect);
    EXPECT_EQ(Palette()->RowCount(), 5u);
    Process();
    ASSERT_EQ(Palette()->RowCount(), 4u);
    EXPECT_EQ(Row(3)->Preset()->fontId, 4);
    EXPECT_TRUE(red->Preset()->selected);

    // Save, then read the file as the next start does.
    ASSERT_TRUE(Pane()->Toolbar().Click(ID_SAVE_ALL_FONTS));
    Window host;
    ASSERT_TRUE(host.Create(nullptr, RECT{0, 0, 400, 500}, 0));
    CDialogPal again;
    ASSERT_TRUE(again.CreatePalette(&host, RECT{0, 0, 400, 476}, dir.File(u"Font.xml")));
    ASSERT_EQ(again.RowCount(), 4u);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(again.Row(i)->Preset()->fontId, Row(i)->Preset()->fontId);
        EXPECT_EQ(std::memcmp(&again.Row(i)->Preset()->format, &Row(i)->Preset()->format, sizeof(WordsFormat)), 0);
    }
    again.DestroyWindow();
    host.DestroyWindow();

    // A new preset takes the lowest free id and goes to the end.
    CreatePreset(20, RGB(0, 0, 0), u"255", false);
    EXPECT_EQ(Row(4)->Preset()->fontId, 3);
}

// A save that cannot write Font.xml says so; a Font.xml too large to be a list of presets is not
// read, and the pane has its built-in presets.
TEST_F(FontPaneTest, AFailedSaveIsToldAndAHugeFileLeavesTheBuiltinPresets)
{
    const std::string file = NativePath(dir.File(u"Font.xml"));
    ASSERT_EQ(SaveFontXml(dir.File(u"Font.xml"), {{2, frame->DefaultTextFormat()}}), 0);
    std::string big = quorlen_test::ReadFileBytes(file);
    quorlen_test::WriteFileBytes(file, big + std::string(2 << 20, ' '));
    ASSERT_EQ(Palette()->RowCount(), 2u);

    CreatePreset(24, RGB(200, 20, 20), u"255", false);
    ASSERT_EQ(Palette()->RowCount(), 3u);
    // Font.xml is now a folder: the rename over it fails.
    std::remove(file.c_str());
    ASSERT_EQ(::mkdir(file.c_str(), 0700), 0);
    ui_script::Reset();
    ASSERT_TRUE(Pane()->Toolbar().Click(ID_SAVE_ALL_FONTS));
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"保存失败！");
    ::rmdir(file.c_str());
    ui_script::Reset();
    ASSERT_TRUE(Pane()->Toolbar().Click(ID_SAVE_ALL_FONTS));
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    EXPECT_EQ(LoadFontXml(dir.File(u"Font.xml")).size(), 1u);
}

TEST_F(FontPaneTest, HotButtonsFollowThePointerUntilItLeaves)
{
    ASSERT_NE(Pane(), nullptr);
    CDialogFont* row = Row(0);
    const POINT apply = Centre(CDialogFont::kApplyRect);
    const POINT edit = Centre(CDialogFont::kEditRect);
    row->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(apply.x, apply.y));
    EXPECT_EQ(row->HotState(), kRowApplyHover);
    EXPECT_TRUE(row->IsWatching());
    row->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(edit.x, edit.y));
    EXPECT_EQ(row->HotState(), kRowEditHover);

    const RECT r = row->GetWindowRect();
    SetCursorPosForTest(POINT{r.left + edit.x, r.top + edit.y});
    row->SendMessage(WM_HOVER_CHECK, 0, 0);
    EXPECT_EQ(row->HotState(), kRowEditHover);

    // A press keeps its button hot while the mouse is held, wherever the pointer is.
    row->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(apply.x, apply.y));
    EXPECT_EQ(row->HotState(), kRowApplyPressed);
    SetCursorPosForTest(POINT{r.right + 50, r.top});
    row->SendMessage(WM_HOVER_CHECK, 0, 0);
    EXPECT_EQ(row->HotState(), kRowApplyPressed);
    row->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 5));
    EXPECT_EQ(row->HotState(), kRowHotNone);

    row->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(apply.x, apply.y));
    row->SendMessage(WM_HOVER_CHECK, 0, 0);   // the pointer is outside the row
    EXPECT_EQ(row->HotState(), kRowHotNone);
    EXPECT_FALSE(row->IsWatching());
    SetCursorPosForTest(std::nullopt);
}

TEST_F(FontPaneTest, NothingIsSavedWithoutUserPresetsAndTheListScrolls)
{
    quorlen_test::WriteFileBytes(NativePath(dir.File(u"Font.xml")), "<FontList/>");
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(Palette()->SaveFontXml(), 1);
    EXPECT_EQ(quorlen_test::ReadFileBytes(NativePath(dir.File(u"Font.xml"))), "<FontList/>");

    CDialogPal* pal = Palette();
    pal->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(pal->GetScrollPos(SB_VERT), 2);
    EXPECT_EQ(Row(1)->GetWindowRect().top - pal->GetWindowRect().top, 62 - 2);
    pal->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(pal->GetScrollPos(SB_VERT), pal->GetScrollLimit(SB_VERT));
    pal->SendMessage(WM_VSCROLL, SB_TOP, 0);
    pal->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(pal->GetScrollPos(SB_VERT), 1);
}

TEST_F(FontPaneTest, ALongListGrowsItsScrollRangeSoTheLastRowCanBeReached)
{
    std::vector<StoredFontPreset> presets;
    for (int32_t id = 2; id < 32; ++id) {
        StoredFontPreset p{id, WordsFormat{}};
        p.format.font = Font(12 + id % 20, u"宋体");
        p.format.lineWord = 20;
        presets.push_back(p);
    }
    ASSERT_EQ(SaveFontXml(dir.File(u"Font.xml"), presets), 0);
    ASSERT_NE(Pane(), nullptr);
    CDialogPal* pal = Palette();
    ASSERT_EQ(pal->RowCount(), 32u);
    int32_t minPos = 0, maxPos = 0;
    pal->GetScrollRange(SB_VERT, &minPos, &maxPos);
    EXPECT_GE(maxPos, 32 * pal->RowHeight());
    EXPECT_EQ(maxPos, pal->Pages() * pal->GetScrollPage(SB_VERT));
    pal->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    const int32_t lastTop = Row(31)->GetWindowRect().top - pal->GetWindowRect().top;
    // At the bottom of the range the last row lies inside the page.
    EXPECT_GE(lastTop, 0);
    EXPECT_LE(lastTop + pal->RowHeight(), pal->GetScrollPage(SB_VERT));
    EXPECT_EQ(lastTop, 31 * pal->RowHeight() - pal->GetScrollPos(SB_VERT));
}

}   // namespace
