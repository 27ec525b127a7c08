/*
 * Drives the main frame, its sheet views and the application object with commands and window
 * messages, then reads back the tool mode, the panes, the open sheets and the stored settings.
 * Message boxes, file dialogs and popup menus are scripted through ui_script: an answer is queued
 * before the command that raises the dialog, and Reset starts the record of shown boxes afresh, so
 * counts after it cover just the next step. Process runs what was posted, while SendMessage acts
 * at once. Settings, the drawing tool kind and the current folder can outlive a test, so the tests
 * that change them put them back.
 */
#include "tests/app/AppFixture.h"

#include <unistd.h>

#include <filesystem>

#include "common/Resources.h"
#include "glyphs/GlyphDatabase.h"
#include "platform/Database.h"
#include "platform/Settings.h"
#include "tests/glyphs/QwordWriter.h"

using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

namespace {

using ShellTest = AppFixture;

TEST_F(ShellTest, ModeCommandsCheckAndRepeatingOneKeepsIt)
{
    CQuorlenView* view = ActiveView();
    // The position in this array matters: entry i must give tool mode i + 1, so text is 1 and
    // screenshot 4. Screenshot stands last because the checks after the loop rely on that mode
    // still being on.
    const UINT modes[] = {cmd::ToolText, cmd::ToolDraw, cmd::ToolPicture, cmd::ToolScreenshot};
    for (int i = 0; i < 4; ++i) {
        Command(modes[i]);
        EXPECT_EQ(view->CurrentToolMode, i + 1);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(frame->QueryCommand(modes[j]).Check(), i == j ? 1 : 0) << i << j;
    }
    // Screenshot mode keeps the content area it began with; choosing it again does not restart it.
    RECT began = view->Screenshot().SavedContentArea;
    // Moving the right edge makes a restart visible: if the command took the content area anew,
    // the saved rectangle would be 100 wider than the one in began.
    view->ContentArea.right += 100;
    Command(cmd::ToolScreenshot);
    EXPECT_EQ(view->Screenshot().SavedContentArea, began);
    // Entering text and drawing mode shows their panes.
    EXPECT_NE(frame->TextFormatPane(), nullptr);
    // The view is in screenshot mode by now, so both panes are expected to outlive the modes that
    // brought them up.
    EXPECT_NE(frame->ShapeSettingsPane(), nullptr);
}

// Pictures and screenshots are not there yet: their modes cannot be chosen from the toolbar or
// the ribbon, while text and drawing mode and the drawing pane can.
TEST_F(ShellTest, ModesNotBuiltYetAreDisabled)
{
    EXPECT_TRUE(frame->QueryCommand(cmd::ToolText).Enabled());
    EXPECT_TRUE(frame->QueryCommand(cmd::ToolDraw).Enabled());
    EXPECT_TRUE(frame->QueryCommand(cmd::ShowShapeSettingsPane).Enabled());
    // Being disabled shows in QueryCommand alone: the mode test above still reaches modes 3 and 4
    // by sending the same commands through Command.
    for (UINT id : {UINT(cmd::ToolPicture), UINT(cmd::ToolScreenshot)})
        EXPECT_FALSE(frame->QueryCommand(id).Enabled()) << id;
}

TEST_F(ShellTest, DeleteAndArrowKeysAreConsumedInEveryMode)
{
    CQuorlenView* view = ActiveView();
    // Mode 0 is covered too, a value that none of the four tool commands sets.
    for (int mode = 0; mode <= 4; ++mode) {
        // The field is written directly, so the mode changes without the work that a tool command
        // does on entry, such as showing a pane.
        view->CurrentToolMode = mode;
        EXPECT_TRUE(Key(WM_KEYUP, VK_DELETE)) << mode;
        for (UINT vk : {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) EXPECT_TRUE(Key(WM_KEYDOWN, vk)) << mode;
        EXPECT_FALSE(Key(WM_KEYDOWN, VK_DELETE)) << mode;   // only the release of Delete acts
    }
}

TEST_F(ShellTest, CharactersBeforeAnyClickAreDropped)
{
    CQuorlenView* view = ActiveView();
    Command(cmd::ToolText);
    // A plain letter, Enter (13), Backspace (8) and a character beyond ASCII: the control
    // characters must not touch the text layer either when there is no insertion point yet.
    for (WPARAM c : {WPARAM('a'), WPARAM(13), WPARAM(8), WPARAM(0x4F60)}) view->SendMessage(WM_CHAR, c, 0);
    EXPECT_EQ(view->TextLayer().Modified, 0);
    EXPECT_FALSE(view->TextLayer().OverlayVisible());
}

TEST_F(ShellTest, RightClickMenusByMode)
{
    CQuorlenView* view = ActiveView();
    view->MoveWindow(RECT{0, 0, 800, 600});
    view->ViewActive = 1;
    // For one tool mode: how many popup menus a right click opens, and the command ids of the
    // first menu in their order.
    struct Case { UINT mode; size_t menus; std::vector<UINT> ids; };
    const Case cases[] = {
        {cmd::ToolText, 0, {}},
        {cmd::ToolDraw, 0, {}},
        {cmd::ToolPicture, 1, {cmd::InsertPicture, cmd::RotatePicture}},
        {cmd::ToolScreenshot, 1, {cmd::CaptureByCoordinates, cmd::SaveScreenshot, cmd::ScreenshotSettings}},
    };
    for (const Case& c : cases) {
        // Clears the menus recorded for the previous case; without this the count would add up
        // over the loop.
        ui_script::Reset();
        Command(c.mode);
        // A marker that the click at (30, 40) cannot produce. Text and drawing mode must leave it
        // as it is, while the two modes with a menu must overwrite it with the click point.
        view->RightClickPoint = POINT{-7, -7};
        Mouse(WM_RBUTTONDOWN, 30, 40);
        // This has to be an ASSERT, since the code below indexes the first menu and must not run
        // on an empty list.
        ASSERT_EQ(ui_script::PopupMenus().size(), c.menus) << c.mode;
        if (c.menus) {
            EXPECT_EQ(ui_script::PopupMenus()[0].ids, c.ids);
            // Pictures and screenshots are not there yet: their commands are disabled.
            for (UINT id : c.ids) EXPECT_FALSE(view->QueryCommand(id).Enabled()) << id;
            EXPECT_EQ(view->RightClickPoint, (POINT{30, 40}));
        } else {
            EXPECT_EQ(view->RightClickPoint, (POINT{-7, -7}));
        }
    }
}

TEST_F(ShellTest, DroppedSheetOpensAsANewDocument)
{
    CQuorlenView* view = ActiveView();
    Command(cmd::ToolScreenshot);
    const WString sheet = dir.File(u"plan.xml");
    // The content is not XML. The checks below concern the new window, its title and its file
    // name, which are expected even for a sheet with nothing to read.
    WriteFileBytes(NativePath(sheet), "x");
    // The message carries the address of this local record. That works because SendMessage returns
    // after the handler has run; a posted message could find the record gone.
    DropFiles drop{{sheet}, POINT{5, 5}};
    view->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    ASSERT_EQ(frame->MDIChildren().size(), 2u);
    EXPECT_EQ(ActiveView()->GetDocument()->GetTitle(), u"plan.xml");
    EXPECT_EQ(ActiveView()->SheetFileName, u"plan.xml");
    // Two files at once, or a file of another kind, do nothing; on the frame a picture does nothing.
    DropFiles two{{sheet, sheet}, POINT{5, 5}};
    // This drop and the two after it share one check of the window count, so a failure there does
    // not tell which of the three opened something.
    view->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&two), 0);
    DropFiles other{{dir.File(u"notes.txt")}, POINT{5, 5}};
    frame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&other), 0);
    DropFiles picture{{dir.File(u"a.png")}, POINT{5, 5}};
    frame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&picture), 0);
    EXPECT_EQ(frame->MDIChildren().size(), 2u);
    // An already open sheet only comes to the front.
    frame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
    // The same record as in the first drop, this time sent to the frame: the path is already open,
    // so the count stays at 2.
    EXPECT_EQ(frame->MDIChildren().size(), 2u);
}

TEST_F(ShellTest, ClosePromptYesNoCancelAndAFailedSave)
{
    CQuorlenView* first = ActiveView();
    first->TextLayer().Modified = 1;
    Command(ID_FILE_NEW);
    CQuorlenView* second = ActiveView();
    ASSERT_NE(first, second);
    // The first sheet is marked through its text layer and this one through its picture layer, so
    // the test also shows that a change in either layer raises the question.
    second->PictureLayer().Modified = 1;

    // No on the first, Cancel on the second: the program keeps running.
    ui_script::QueueMessageBoxAnswer(IDNO);
    // Answers are used in the order the sheets are asked: No goes to Quorlen1 and Cancel to
    // Quorlen2, which the texts of the two boxes confirm.
    ui_script::QueueMessageBoxAnswer(IDCANCEL);
    frame->SendMessage(WM_CLOSE, 0, 0);
    ASSERT_TRUE(frame->IsCreated());
    ASSERT_EQ(ui_script::MessageBoxes().size(), 2u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"是否保存对 Quorlen1 的修改？");
    EXPECT_EQ(ui_script::MessageBoxes()[0].caption, u"Quorlen");
    EXPECT_EQ(ui_script::MessageBoxes()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(ui_script::MessageBoxes()[1].text, u"是否保存对 Quorlen2 的修改？");

    // Yes with the name dialog cancelled stops the closing.
    ui_script::Reset();
    ui_script::QueueMessageBoxAnswer(IDYES);
    // No file name is queued, which stands for a cancelled name dialog. One box in all means that
    // the closing stops there and does not go on to ask about the other sheet.
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(frame->IsCreated());
    EXPECT_EQ(ui_script::MessageBoxes().size(), 1u);

    // Yes on a sheet whose save does not succeed stops the closing, and the failure is shown.
    ui_script::Reset();
    ui_script::QueueMessageBoxAnswer(IDYES);
    // The folder does not exist, so the file cannot be created. Two boxes follow: the question and
    // the failure message.
    ui_script::QueueSaveFile(dir.File(u"no such folder/a.xml"));
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(frame->IsCreated());
    ASSERT_EQ(ui_script::MessageBoxes().size(), 2u);
    EXPECT_EQ(ui_script::MessageBoxes()[1].text, u"保存失败！");
    // The mark must survive a failed save, or the next closing would drop the changes without
    // asking. The earlier No did not clear it either.
    EXPECT_EQ(first->TextLayer().Modified, 1);

    // Closing one sheet's own window asks for that sheet only.
    ui_script::Reset();
    ui_script::QueueMessageBoxAnswer(IDNO);
    // The message goes to the sheet's own frame window, not the main frame. After it one child is
    // left, and the rest of the test uses first alone.
    second->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"是否保存对 Quorlen2 的修改？");
    EXPECT_EQ(frame->MDIChildren().size(), 1u);

    // Sheets without changes close without a question.
    first->TextLayer().Modified = 0;
    ui_script::Reset();
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    EXPECT_FALSE(frame->IsCreated());
}

// Leaving by the Exit command must ask the same questions as closing the frame, and a Cancel on a
// later sheet must stop it even after an earlier No.
TEST_F(ShellTest, ExitAsksAboutEveryModifiedSheet)
{
    ActiveView()->TextLayer().Modified = 1;
    Command(ID_FILE_NEW);
    ActiveView()->TextLayer().Modified = 1;
    ASSERT_TRUE(frame->QueryCommand(ID_APP_EXIT).Enabled());

    ui_script::QueueMessageBoxAnswer(IDNO);
    ui_script::QueueMessageBoxAnswer(IDCANCEL);
    Command(ID_APP_EXIT);
    EXPECT_TRUE(frame->IsCreated());
    ASSERT_EQ(ui_script::MessageBoxes().size(), 2u);
    EXPECT_EQ(ui_script::MessageBoxes()[1].text, u"是否保存对 Quorlen2 的修改？");

    ui_script::Reset();
    // Both sheets are asked again: the No given to the first one held just for the attempt that
    // was cancelled.
    ui_script::QueueMessageBoxAnswer(IDNO);
    ui_script::QueueMessageBoxAnswer(IDNO);
    Command(ID_APP_EXIT);
    EXPECT_EQ(ui_script::MessageBoxes().size(), 2u);
    EXPECT_FALSE(frame->IsCreated());
}

TEST_F(ShellTest, LookIsRememberedAndToolbarsToggle)
{
    Command(217);
    EXPECT_EQ(GetProfileInt("Settings", "ApplicationLook", 215), 217);
    EXPECT_EQ(frame->QueryCommand(217).Check(), 1);
    EXPECT_EQ(frame->QueryCommand(215).Check(), 0);
    // This second frame never gets a window, so the look it reports has to come from the stored
    // setting and not from the frame that ran the command.
    CMainFrame next;
    EXPECT_EQ(next.Look(), 217);
    // Goes back to 215, the fallback used in the read above, so that the stored 217 does not carry
    // over.
    Command(215);

    frame->ShowWindow(SW_SHOW);
    EXPECT_EQ(frame->QueryCommand(cmd::ToggleZoomBar).Check(), 1);
    Command(cmd::ToggleZoomBar);
    EXPECT_EQ(frame->QueryCommand(cmd::ToggleZoomBar).Check(), 0);
    EXPECT_EQ(frame->QueryCommand(cmd::ToggleFunctionBar).Check(), 1);
    // A second toggle returns the zoom bar to the checked state it began with.
    Command(cmd::ToggleZoomBar);
}

// Commands are just queried here, not run, so no dialog opens and no answers need to be queued.
TEST_F(ShellTest, UnhandledCommandsAreDisabledAndGlyphDialogsWait)
{
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_EDIT_UNDO})
        EXPECT_FALSE(frame->QueryCommand(id).Enabled()) << id;
    for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_APP_ABOUT, cmd::EditGlyphs, cmd::ManageGlyphs, cmd::ImportGlyphFiles,
                    cmd::ToolText,
                    cmd::ZoomIn, cmd::ShowOutputPane})
        EXPECT_TRUE(frame->QueryCommand(id).Enabled()) << id;
}

TEST_F(ShellTest, ShapeStyleArrivesAsACopy)
{
    CQuorlenView* view = ActiveView();
    {
        auto style = std::make_unique<LineStyle>();
        style->width = 7;
        style->color = 0xFF123456;
        // The last argument tells the two records apart: 0 goes with a line style and 1 with a
        // fill style. The size is passed so that the bytes can be copied at the time of posting.
        Window::PostMessageCopy(view->GetSafeHwnd(), WM_SET_SHAPE_STYLE, style.get(), sizeof(LineStyle), 0);
        FillStyle fill{0xFF00FF00, 0, 0};
        Window::PostMessageCopy(view->GetSafeHwnd(), WM_SET_SHAPE_STYLE, &fill, sizeof(FillStyle), 1);
    }   // the palette's records are gone before the view reads them
    // Delivers the two posted messages. Both source records are out of scope, so the values
    // checked below can come only from the copies.
    Process();
    EXPECT_EQ(view->NewShapeLineStyle.width, 7);
    EXPECT_EQ(view->NewShapeLineStyle.color, 0xFF123456u);
    EXPECT_EQ(view->NewShapeFillStyle.color, 0xFF00FF00u);
    EXPECT_EQ(view->NewShapeFillStyle.flags, 0u);

    // Choosing a shape kind also switches the view to drawing mode; no tool command is sent first.
    view->SendMessage(WM_SELECT_SHAPE_KIND, 3, 0);
    EXPECT_EQ(view->CurrentToolMode, ToolDrawing);
    EXPECT_EQ(CurrentDrawToolKind, 3);
    // The kind is not a member of the view, so it would stay at 3 for whatever runs next.
    CurrentDrawToolKind = 0;
}

TEST_F(ShellTest, DefaultTextFormat)
{
    const WordsFormat& f = ActiveView()->DefaultTextFormat();
    EXPECT_EQ(f.font.lfHeight, 16);
    EXPECT_EQ(f.font.lfWeight, 700);
    EXPECT_EQ(f.font.lfCharSet, 134);
    EXPECT_EQ(WString(f.font.lfFaceName), u"Times New Roman");
    EXPECT_EQ(f.lineWord, 19);
    EXPECT_EQ(f.colour, 0xFF000000u);
    EXPECT_EQ(f.flags, kFormatUseGlyphs);
    EXPECT_EQ(f.direction, 0);
    // Compares raw bytes, including what follows the terminator of the face name and any padding.
    // Two formats with equal fields but different leftover bytes would fail, so both must be
    // filled the same way.
    EXPECT_EQ(std::memcmp(&f, &frame->DefaultTextFormat(), sizeof f), 0);
}

TEST_F(ShellTest, ImportCountsOnlyStoredGlyphs)
{
    // Writes a glyph file for one character and returns its path. The files differ in name,
    // character and magic number: 122 is accepted and 121 is refused.
    auto write = [&](const char16_t* name, int32_t magic, char16_t code) {
        std::vector<uint8_t> body(20, 0x33);
        std::vector<uint8_t> file = MakeQwordFile({magic, 4, 16, 16, 0, 21, code, 0, 0}, body);
        WString path = dir.File(name);
        WriteFileBytes(NativePath(path), std::string(file.begin(), file.end()));
        return path;
    };
    const WString a = write(u"a.qword", 122, u'永'), bad = write(u"b.qword", 121, u'和'), c = write(u"c.qword", 122, u'字');
    // The refused file sits between two good ones, which shows that it is skipped and does not end
    // the import. The batch still returns 0 and reports success once.
    ui_script::QueueOpenFiles({a, bad, c});
    EXPECT_EQ(frame->OnImportGlyphFiles(), 0);
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"添加成功！");
    EXPECT_EQ(frame->ImportFolder(), dir.Path());
    int32_t id = 0;
    GlyphRecord rec;
    EXPECT_EQ(TheGlyphDatabase().LoadActive(u'永', id, rec), 0);
    EXPECT_EQ(TheGlyphDatabase().LoadActive(u'字', id, rec), 0);
    // LoadActive gives 0 for a stored glyph, so a nonzero result proves that nothing was stored
    // for the refused file.
    EXPECT_NE(TheGlyphDatabase().LoadActive(u'和', id, rec), 0);

    ui_script::Reset();
    // With no glyph stored the success message must stay away.
    ui_script::QueueOpenFiles({bad});
    frame->OnImportGlyphFiles();
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    // An empty choice of files is told apart from a finished import by the result -1.
    ui_script::QueueOpenFiles({});
    EXPECT_EQ(frame->OnImportGlyphFiles(), -1);
}

TEST_F(ShellTest, OpenDialogRemembersTheFolderAndOpensOnlyXml)
{
    const WString sub = dir.File(u"sheets");
    std::filesystem::create_directories(NativePath(sub));
    WString docs;
    ASSERT_EQ(GetDocumentsFolder(docs), true);
    struct Case { const char16_t* name; bool opens; };
    // The ending must be exactly .xml in lower case and must come last: a.XML and a.xml.bak are
    // refused, while the extra dot in a.b.xml does no harm. From one open sheet the expected count
    // runs 1, 1, 2. The files are never written, so the name alone decides.
    const Case cases[] = {{u"a.XML", false}, {u"a.xml.bak", false}, {u"a.b.xml", true}};
    size_t expected = frame->MDIChildren().size();
    for (const Case& c : cases) {
        ui_script::QueueOpenFiles({sub + u"/" + c.name});
        size_t before = ui_script::FileDialogs().size();
        Command(ID_FILE_OPEN);
        ASSERT_EQ(ui_script::FileDialogs().size(), before + 1);
        // Just the first dialog starts in the documents folder.
        if (before == 0) {
            EXPECT_EQ(ui_script::FileDialogs()[0].initialFolder, docs + u"/");
        }
        if (c.opens) ++expected;
        EXPECT_EQ(frame->MDIChildren().size(), expected) << WideToUtf8(c.name);
        // Checked for refused names too: the folder is remembered whether or not a sheet opens.
        EXPECT_EQ(app->LastOpenFolder(), sub + u"/");
    }
    EXPECT_EQ(ui_script::FileDialogs().back().title, u"打开文件");
    EXPECT_EQ(ui_script::FileDialogs().back().initialFolder, sub + u"/");
}

// Start-up without an INI file: the glyph database "error" is made in the current folder.
TEST(StartUp, GlyphDatabaseIsMadeWhereTheIniSays)
{
    // This test has no fixture, so it sets up the folders itself and restores them at the end. The
    // checks are EXPECTs, which let the restoring lines run after a failure; an ASSERT would
    // return before them.
    TempDir exe, cwd;
    SetExecutableFolderForTest(exe.Path());
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Native());
    {
        // ReadPath settles which file to use and EnsureCreated then makes it, so the pair is
        // repeated in this order after the INI file is written.
        TheGlyphDatabase().ReadPath();
        TheGlyphDatabase().EnsureCreated();
        EXPECT_TRUE(std::filesystem::exists(cwd.Native() + "/error"));
        // The inner block ends this connection before the glyph database moves to another path.
        SqlDatabase db;
        db.Open(cwd.Native() + "/error", false);
        EXPECT_EQ(db.ExecScalar("select count(*) from sqlite_master where type='table';"), 3);
    }
    // Neither a nor b exists in the temporary folder, so EnsureCreated has to make the folders as
    // well as the file.
    WriteFileBytes(exe.Native() + "/Quorlen.ini", "[path]\ndatabase=" + cwd.Native() + "/a/b/glyph.db\n");
    TheGlyphDatabase().ReadPath();
    TheGlyphDatabase().EnsureCreated();
    EXPECT_TRUE(std::filesystem::exists(cwd.Native() + "/a/b/glyph.db"));
    // Has to happen before the end of the test, where the temporary folder that is now current
    // goes away.
    std::filesystem::current_path(old);
    SetExecutableFolderForTest(WString());
}

}   // namespace

namespace {

// The application may end without its frame having been closed (a benchmark, a test): the frame,
// its panes and its sheets then go first, while the toolkit objects they use still exist.
TEST_F(ShellTest, ApplicationEndsWithoutClosingItsFrame)
{
    // A second sheet makes the application end with more than one view alive.
    Command(ID_FILE_NEW);
    Process();
    ASSERT_NE(ActiveView(), nullptr);
    // ExitInstance comes before the application object is destroyed, and the frame pointer is
    // cleared because it must not be used from then on.
    app->ExitInstance();
    frame = nullptr;   // the application owns it
    app.reset();
    Process();
    // The lookup must not return a view that went away with the frame.
    EXPECT_EQ(CQuorlenView::GetActiveSheetView(), nullptr);
    app = std::make_unique<CQuorlenApp>();   // for the fixture's tear-down
}

TEST_F(ShellTest, AboutBoxAndOutputPane)
{
    WString caption;
    // Runs in place of the user for a modal dialog: it notes the caption and presses OK. It stays
    // set for the glyph commands below, so caption holds the title of the latest dialog it
    // handled.
    ui_script::SetModalHandler([&](Dialog& d) {
        caption = d.Caption();
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return IDCANCEL;
    });
    Command(ID_APP_ABOUT);
    EXPECT_EQ(caption, u"关于 Quorlen");
    Command(cmd::EditGlyphs);   // opened, and closed at once: the slider's images are not here
    ASSERT_FALSE(ui_script::MessageBoxes().empty());
    EXPECT_EQ(ui_script::MessageBoxes().back().text, u"获取资源失败！");
    Command(cmd::ManageGlyphs);
    EXPECT_EQ(caption, u"文字管理");

    Command(cmd::ShowOutputPane);
    COutputWnd* pane = frame->OutputPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Tabs().TabCount(), 3);
    EXPECT_EQ(pane->BuildList().GetText(0), u"生成输出正显示在此处。");
    EXPECT_EQ(pane->BuildList().GetCount(), 3);
    ui_script::Reset();
    // The choice is queued first, since the context menu asks for it while WM_CONTEXTMENU is being
    // handled.
    ui_script::QueuePopupChoice(ID_EDIT_CLEAR);
    pane->BuildList().SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(10, 10));
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"清除输出");
    ui_script::QueuePopupChoice(cmd::HideOutput);
    pane->BuildList().SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(pane->IsPaneVisible());
    Command(cmd::ShowOutputPane);   // shown again, not made twice
    EXPECT_EQ(frame->OutputPane(), pane);
}

}   // namespace
