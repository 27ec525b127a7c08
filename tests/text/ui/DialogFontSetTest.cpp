// The text format dialog driven through its messages, with scripted font and colour dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "controls/DlgEditInput.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "text/ui/DialogFontSet.h"

namespace {

// Plays a user's clicks and typing into the modal format dialog and checks the FontSetValues it
// leaves behind. A test first queues the answers that the font and colour dialogs will give, then
// hands Run a script, which plays inside DoModal; the values are read after it returns. Controls
// are found by their own rectangles, so a press goes through the dialog's real mouse handling. The
// queued answers and the modal handler are shared by the whole process, which is why they are
// reset before and after each test.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void Click(Window& w, POINT p)
{
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    // The button-down alone may close the window, so the release is sent only if it still exists.
    if (w.IsCreated()) w.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

void Press(CDialogFontSet& d, int32_t id) { Click(d, Centre(CDialogFontSet::ControlRect(id))); }

// Gives the first edit input among the dialog's children, or null when there is none. Type calls
// it after its click, because the click is what should bring the input up.
CDlgEditInput* InputOf(Dialog& d)
{
    for (Window* child : d.Children())
        if (auto* input = dynamic_cast<CDlgEditInput*>(child)) return input;
    return nullptr;
}

// Clicks into a field at its right end, deletes what it holds and types the text, as a user does.
void Type(CDialogFontSet& d, const RECT& field, const char16_t* text)
{
    Click(d, POINT{field.right - 30, (field.top + field.bottom) / 2});
    CDlgEditInput* input = InputOf(d);
    // A fatal assertion leaves only this helper; the script that called it goes on with its next
    // step.
    ASSERT_NE(input, nullptr);
    // Character 8 is Backspace. Eight of them empty a field of at most eight characters; a longer
    // value would need more.
    for (int i = 0; i < 8; ++i) input->SendMessage(WM_CHAR, 8, 0);
    for (const char16_t* c = text; *c; ++c) input->SendMessage(WM_CHAR, WPARAM(*c), 0);
}

LOGFONTW Font(int32_t height, const char16_t* face)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = 134;
    SetFaceName(lf, face);
    return lf;
}

class DialogFontSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_script::Reset();
        SetExecutableFolderForTest(dir.Path());   // no skins: the controls still take clicks
    }
    void TearDown() override
    {
        SetExecutableFolderForTest(WString());
        ui_script::Reset();
    }
    int Run(CDialogFontSet& dialog, std::function<int(CDialogFontSet&)> script)
    {
        // The handler keeps its own copy of the script. The cast is unchecked, so the dialog run
        // this way must be a CDialogFontSet.
        ui_script::SetModalHandler([script](Dialog& d) { return script(static_cast<CDialogFontSet&>(d)); });
        return dialog.DoModal(nullptr);
    }
    quorlen_test::TempDir dir;
};

TEST_F(DialogFontSetTest, NewPresetFromFontColourTransparencyAndDirection)
{
    // The negative height is deliberate: the format is expected to hold 20, the size without its
    // sign.
    ui_script::QueueFont(Font(-20, u"黑体"));
    ui_script::QueueColor(RGB(200, 30, 40));
    CDialogFontSet dialog;
    const int result = Run(dialog, [](CDialogFontSet& d) {
        Press(d, CDialogFontSet::IdFont);
        Press(d, CDialogFontSet::IdMoreColours);
        Press(d, CDialogFontSet::IdTopToBottom);
        Press(d, CDialogFontSet::IdUseGlyphs);   // off
        Type(d, CDialogFontSet::kAlphaRect, u"128");
        Type(d, CDialogFontSet::kSpacingRect, u"10");
        Type(d, CDialogFontSet::kLineRect, u"30");
        Press(d, CDialogFontSet::IdOk);
        return -1;   // the dialog has ended itself
    });
    EXPECT_EQ(result, IDOK);
    const FontSetValues& v = dialog.Values();
    ASSERT_TRUE(v.valid);
    EXPECT_EQ(v.format.font.lfHeight, 20);
    EXPECT_EQ(std::u16string(v.format.font.lfFaceName), u"黑体");
    // The typed 128 is the alpha byte 0x80, and the picked 200, 30, 40 follow as C8, 1E, 28, red
    // highest. A COLORREF holds red lowest, so the bytes change places on the way.
    EXPECT_EQ(v.format.colour, 0x80C81E28u);
    EXPECT_EQ(v.format.direction, kDirectionVertical);
    EXPECT_EQ(v.format.spacing, 30);    // 20 + 10: the column width
    EXPECT_EQ(v.format.lineWord, 30);
    // The glyph flag is missing because the script pressed that control once, turning it off.
    EXPECT_EQ(v.format.flags, kFormatDialogColour | kFormatLightTested);
}

TEST_F(DialogFontSetTest, TheFontDialogsColourColoursTheFormatUntilAColourIsPicked)
{
    struct Case {
        const char* name;
        std::vector<int> presses;
        ARGB colour;
        // Whether kFormatDialogColour is expected: set once a colour was picked in the colour
        // dialog, clear when the colour came with the font.
        bool dialogColourFlag;
    };
    const Case cases[] = {
        {"the font dialog's colour", {CDialogFontSet::IdFont}, 0xFF0080FFu, false},
        {"a colour picked first stays", {CDialogFontSet::IdMoreColours, CDialogFontSet::IdFont}, 0xFFC81E28u, true},
        {"a colour picked after the font wins", {CDialogFontSet::IdFont, CDialogFontSet::IdMoreColours}, 0xFFC81E28u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case never opens the colour dialog, so without this its queued colour would
        // still be waiting in the next case.
        ui_script::Reset();
        ui_script::QueueFont(Font(20, u"宋体"), RGB(0, 128, 255));
        ui_script::QueueColor(RGB(200, 30, 40));
        CDialogFontSet dialog;
        // Capturing the case by reference is enough here, since the script runs before Run
        // returns.
        Run(dialog, [&](CDialogFontSet& d) {
            for (int id : c.presses) Press(d, id);
            Press(d, CDialogFontSet::IdOk);
            return -1;
        });
        const FontSetValues& v = dialog.Values();
        ASSERT_TRUE(v.valid);
        EXPECT_EQ(v.format.colour, c.colour);
        EXPECT_EQ((v.format.flags & kFormatDialogColour) != 0, c.dialogColourFlag);
    }
}

TEST_F(DialogFontSetTest, OkWithoutAFontOrWithANonNumberGivesNoPreset)
{
    CDialogFontSet noFont;
    EXPECT_EQ(Run(noFont, [](CDialogFontSet& d) {
                  Press(d, CDialogFontSet::IdOk);
                  return -1;
              }),
              IDOK);
    // OK closes the dialog with IDOK even when no font was chosen, so a caller must look at valid
    // and not at the result alone.
    EXPECT_FALSE(noFont.Values().valid);

    ui_script::QueueFont(Font(20, u"宋体"));
    CDialogFontSet badAlpha;
    Run(badAlpha, [](CDialogFontSet& d) {
        Press(d, CDialogFontSet::IdFont);
        Type(d, CDialogFontSet::kAlphaRect, u"abc");
        Press(d, CDialogFontSet::IdOk);
        return -1;
    });
    // A font was chosen this time; the alpha text that is not a number is enough to refuse the
    // preset.
    EXPECT_FALSE(badAlpha.Values().valid);

    ui_script::QueueFont(std::nullopt);   // the font dialog cancelled
    CDialogFontSet cancelled;
    EXPECT_EQ(Run(cancelled, [](CDialogFontSet& d) {
                  Press(d, CDialogFontSet::IdFont);
                  Press(d, CDialogFontSet::IdCancel);
                  return -1;
              }),
              IDCANCEL);
    EXPECT_FALSE(cancelled.Values().fontChosen);
}

TEST_F(DialogFontSetTest, RadioButtonsExcludeEachOtherAndEditModeStartsFromThePreset)
{
    WordsFormat preset;
    preset.font = Font(16, u"楷体");
    preset.colour = 0xC8102030u;
    preset.spacing = 19;
    preset.lineWord = 22;
    preset.direction = kDirectionVertical;
    // kFormatDialogColour marks the preset's colour as picked, which is what lets it outlast the
    // new font chosen below.
    preset.flags = kFormatUseGlyphs | kFormatDialogColour;
    ui_script::QueueFont(Font(18, u"黑体"));
    CDialogFontSet dialog;
    dialog.Values().valid = true;
    dialog.LoadFromFormat(preset);
    Run(dialog, [](CDialogFontSet& d) {
        Press(d, CDialogFontSet::IdLeftToRight);
        Press(d, CDialogFontSet::IdFont);
        Press(d, CDialogFontSet::IdOk);
        return -1;
    });
    const FontSetValues& v = dialog.Values();
    ASSERT_TRUE(v.valid);
    EXPECT_EQ(v.format.direction, kDirectionHorizontal);
    // The 16 is the height of the preset's font. Taking the newly chosen font's 18 instead would
    // give 1.
    EXPECT_EQ(v.format.spacing, 3);   // the shown spacing 19 - 16 taken as horizontal spacing
    EXPECT_EQ(v.format.lineWord, 22);
    EXPECT_EQ(v.format.colour, 0xC8102030u);   // the picked colour stays under the new font
    EXPECT_EQ(std::u16string(v.format.font.lfFaceName), u"黑体");
    // The font dialog always opens without a choice of its own.
    ASSERT_EQ(ui_script::Dialogs().size(), 2u);
    EXPECT_EQ(ui_script::Dialogs()[0].caption, u"文字格式设置");
    EXPECT_EQ(ui_script::Dialogs()[1].caption, u"font");
}

}   // namespace
