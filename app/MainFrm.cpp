/*
 * Builds and runs the main window: on WM_CREATE it applies the look, then makes the ribbon, status
 * bar, toolbars and accelerators. Static message tables route commands to the handlers, and update
 * handlers read state such as look_ or a bar's visibility back into the controls. The three panes
 * are made on first request and owned through raw pointers that DestroyPanes clears. Closing has
 * two stages: ConfirmCloseSheet asks about unsaved sheets, then TearDown removes panes, documents
 * and frame in that order. Glyph import reads the picked files into the database and tells the
 * application about stored ones.
 */
#include "app/MainFrm.h"

#include "app/Icons.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "common/Resources.h"
#include "common/Utilities.h"
#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphImport.h"
#include "glyphs/ui/DlgFontEdit.h"
#include "glyphs/ui/DlgWordManage.h"
#include "platform/Dialogs.h"
#include "platform/Settings.h"

namespace {
// Pairs a command with its cached icon, so the ribbon, its menu and the toolbars draw the same
// picture for one id. Panel buttons ask for 32 pixels; the default of 16 serves the rest.
CommandSpec Spec(UINT id, const WString& text, int iconSize = 16, const WString& tooltip = WString())
{
    return CommandSpec{id, text, tooltip, CommandIcon(id, iconSize)};
}
}   // namespace

// ---- Output pane -------------------------------------------------------------------------------

const MessageTable* COutputList::StaticMessageTable()
{
    using M = MessageMap<COutputList>;
    // Built once and chained to ListBox's table, so messages not listed here fall to the base
    // class. The menu's commands reach this list because OnContextMenu names it as the menu's
    // target window.
    static const M table(ListBox::StaticMessageTable(), {
        M::Message(WM_CONTEXTMENU, &COutputList::OnContextMenu),
        M::Command(ID_EDIT_COPY, &COutputList::OnEditCopy),
        M::Command(ID_EDIT_CLEAR, &COutputList::OnEditClear),
        M::Command(cmd::HideOutput, &COutputList::OnViewOutput),
    });
    return &table;
}

LRESULT COutputList::OnContextMenu(WPARAM, LPARAM l)
{
    POINT screen = PointFromLParam(l);
    TrackPopupMenu(LoadMenuResource(182), screen, this);
    SetFocus();
    return 0;
}

void COutputList::OnEditCopy() { MessageBox(this, u"复制输出", u"", MB_OK); }
void COutputList::OnEditClear() { MessageBox(this, u"清除输出", u"", MB_OK); }

void COutputList::OnViewOutput()
{
    // The list sits in the tab control, which sits in the pane, so the pane is found by walking up
    // the parents rather than taking the direct one.
    for (Window* w = GetParent(); w; w = w->GetParent()) {
        if (auto* pane = dynamic_cast<COutputWnd*>(w)) {
            pane->ShowPane(false, false);
            break;
        }
    }
    if (WinApp::Instance() && WinApp::Instance()->GetMainWnd()) WinApp::Instance()->GetMainWnd()->RecalcLayout();
}

COutputWnd::COutputWnd() = default;
COutputWnd::~COutputWnd() = default;

const MessageTable* COutputWnd::StaticMessageTable()
{
    using M = MessageMap<COutputWnd>;
    static const M table(DockablePane::StaticMessageTable(), {
        M::Message(WM_CREATE, &COutputWnd::OnCreate),
        M::Message(WM_SIZE, &COutputWnd::OnSize),
    });
    return &table;
}

LRESULT COutputWnd::OnCreate(WPARAM, LPARAM)
{
    // A pane without an area yet gets a provisional 100 by 100 rectangle; OnSize later fits the
    // tabs to the real size.
    RECT r = GetClientRect();
    if (r.IsEmpty()) r = RECT{0, 0, 100, 100};
    // Returning -1 from WM_CREATE makes the creation of the window fail, so a pane is not left
    // half built.
    if (!tabs_.Create(this, r, 1)) return -1;
    static const char16_t* const firstLines[3] = {u"生成输出正显示在此处。", u"调试输出正显示在此处。",
                                                  u"查找输出正显示在此处。"};
    for (int i = 0; i < 3; ++i) {
        // Lists take child ids 2 to 4, after the tab control's 1, and their labels come from
        // strings 300 to 302. They are members of the pane, so nothing here frees them.
        if (!lists_[i].Create(&tabs_, r, UINT(2 + i))) return -1;
        tabs_.AddTab(&lists_[i], LoadResString(UINT(300 + i)));
        lists_[i].AddString(firstLines[i]);
        lists_[i].AddString(u"输出正显示在列表视图的行中");
        lists_[i].AddString(u"但您可以根据需要更改其显示方式...");
    }
    return 0;
}

LRESULT COutputWnd::OnSize(WPARAM, LPARAM l)
{
    // WM_SIZE can arrive before OnCreate has made the tabs, hence the check. The low word of l is
    // the new width and the high word the height.
    if (tabs_.IsCreated()) tabs_.MoveWindow(RECT{0, 0, GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    return 0;
}

// ---- Child frame ---------------------------------------------------------------------------------

const MessageTable* CChildFrame::StaticMessageTable()
{
    using M = MessageMap<CChildFrame>;
    static const M table(MDIChildWnd::StaticMessageTable(), {
        M::Message(WM_CLOSE, &CChildFrame::OnClose),
    });
    return &table;
}

// Returning 0 without closing anything keeps the sheet open, which is how Cancel works. A view of
// another type, or none, is closed without a question.
LRESULT CChildFrame::OnClose(WPARAM, LPARAM)
{
    auto* view = dynamic_cast<CQuorlenView*>(GetActiveView());
    WinApp* app = WinApp::Instance();
    if (view && !CMainFrame::ConfirmCloseSheet(app ? app->GetMainWnd() : nullptr, view)) return 0;
    if (Document* doc = GetActiveDocument()) doc->OnCloseDocument();
    else DestroyWindow();
    return 0;
}

// ---- Main frame ---------------------------------------------------------------------------------

CMainFrame::CMainFrame()
{
    // Holds until OnCreate replaces the whole format in InitDefaultTextFormat, which needs a
    // window to get a device context from.
    defaultFormat_.colour = 0xFF000000u;
    look_ = GetProfileInt("Settings", "ApplicationLook", 215);
    importFolder_ = GetDesktopPath();
}

// A frame destroyed as an object (the application ended without closing it) is torn down the
// same way as by closing: its panes, then every sheet, then its window, while all of it exists.
CMainFrame::~CMainFrame() { TearDown(); }

const MessageTable* CMainFrame::StaticMessageTable()
{
    using M = MessageMap<CMainFrame>;
    static const M table(MDIFrameWnd::StaticMessageTable(), {
        M::Message(WM_CREATE, &CMainFrame::OnCreate),
        M::Command(cmd::EditGlyphs, &CMainFrame::OnEditGlyphs),
        M::Command(cmd::ManageGlyphs, &CMainFrame::OnManageGlyphs),
        M::Command(cmd::ImportGlyphFiles, &CMainFrame::OnImportGlyphFilesCommand),
        M::Command(cmd::ShowTextFormatPane, &CMainFrame::OnShowTextFormatPane),
        M::Command(cmd::ShowShapeSettingsPane, &CMainFrame::OnShowShapeSettingsPane),
        M::Command(cmd::ShowOutputPane, &CMainFrame::OnShowOutputPane),
        M::CommandRange(cmd::LookFirst, cmd::LookLast, &CMainFrame::OnApplicationLook),
        M::UpdateRange(cmd::LookFirst, cmd::LookLast, &CMainFrame::OnUpdateApplicationLook),
        M::CommandRange(cmd::ToggleStandardBar, cmd::ToggleZoomBar, &CMainFrame::OnToggleToolbar),
        M::UpdateRange(cmd::ToggleStandardBar, cmd::ToggleZoomBar, &CMainFrame::OnUpdateToggleToolbar),
        M::UpdateRange(cmd::StatusCaps, cmd::StatusScroll, &CMainFrame::OnUpdateLockKey),
        M::Command(cmd::StatusCoordinates, &CMainFrame::OnCoordinatePane),
        M::Update(cmd::StatusCoordinates, &CMainFrame::OnUpdateCoordinatePane),
        M::Message(WM_CLOSE, &CMainFrame::OnClose),
        M::Message(WM_DROPFILES, &CMainFrame::OnDropFiles),
    });
    return &table;
}

LRESULT CMainFrame::OnCreate(WPARAM, LPARAM)
{
    DragAcceptFiles(true);
    // The look goes first so the bars are created under it. look_ holds a command id, so the
    // stored setting can be passed to the same handler as a click, which also writes it back.
    OnApplicationLook(UINT(look_));
    CreateRibbonBar();
    InitializeRibbon();
    if (!CreateStatusBarPanes()) return -1;
    CreateToolbars();
    AddAccelerator('N', true, false, ID_FILE_NEW);
    AddAccelerator('O', true, false, ID_FILE_OPEN);
    AddAccelerator('S', true, false, ID_FILE_SAVE);
    AddAccelerator('X', true, false, ID_EDIT_CUT);
    AddAccelerator('C', true, false, ID_EDIT_COPY);
    AddAccelerator('V', true, false, ID_EDIT_PASTE);
    RecalcLayout();
    InitDefaultTextFormat();
    return 0;
}

void CMainFrame::InitializeRibbon()
{
    RibbonBar* r = Ribbon();
    r->SetApplicationButton(LoadResString(260), ApplicationButtonImage());
    r->AddMainCommand(Spec(ID_FILE_NEW, LoadResString(262)));
    r->AddMainCommand(Spec(ID_FILE_OPEN, LoadResString(263)));
    r->AddMainCommand(Spec(ID_FILE_SAVE, LoadResString(264)));
    r->AddMainCommand(Spec(ID_FILE_SAVE_AS, LoadResString(265)));
    r->SetRecentFilesTitle(LoadResString(272), 300);
    r->AddMainBottomCommand(Spec(ID_APP_EXIT, LoadResString(273)));
    int view = r->AddCategory(LoadResString(274));
    int panel = r->AddPanel(view, u"窗口");
    r->AddPanelButton(view, panel, Spec(cmd::ShowTextFormatPane, u"输入设置", 32));
    r->AddPanelButton(view, panel, Spec(cmd::ShowShapeSettingsPane, u"自绘设置", 32));
    r->AddPanelButton(view, panel, Spec(cmd::ShowOutputPane, u"输出", 32));
    r->AddTabRowMenu(LoadResString(6003), LoadMenuResource(351), LoadResString(6004), LoadResString(6005));
    r->AddTabRowMenu(LoadResString(286), LoadMenuResource(200), LoadResString(287), LoadResString(288));
    r->AddQuickAccessCommand(Spec(ID_FILE_NEW, u"新建"));
    r->AddQuickAccessCommand(Spec(ID_FILE_OPEN, u"打开"));
    r->AddQuickAccessCommand(Spec(ID_FILE_SAVE, u"保存"));
}

bool CMainFrame::CreateStatusBarPanes()
{
    StatusBar* s = CreateStatusBar();
    if (!s) return false;
    s->AddPane(cmd::StatusCaps, u"CAP");
    s->AddPane(cmd::StatusNum, u"NUM");
    s->AddPane(cmd::StatusScroll, u"SCRL");
    s->AddSeparator();
    s->AddPane(cmd::StatusCoordinates, kNoCoordinates);
    s->AddSeparator();
    return true;
}

void CMainFrame::CreateToolbars()
{
    standardBar_ = CreateToolBar(u"自带工具栏");
    standardBar_->AddButton(Spec(ID_FILE_NEW, u"新建"));
    standardBar_->AddButton(Spec(ID_FILE_OPEN, u"打开"));
    standardBar_->AddButton(Spec(ID_FILE_SAVE, u"保存"));
    standardBar_->AddSeparator();
    standardBar_->AddButton(Spec(ID_EDIT_CUT, u"剪切"));
    standardBar_->AddButton(Spec(ID_EDIT_COPY, u"复制"));
    standardBar_->AddButton(Spec(ID_EDIT_PASTE, u"粘贴"));
    standardBar_->AddSeparator();
    standardBar_->AddButton(Spec(ID_FILE_PRINT, u"打印"));
    standardBar_->AddButton(Spec(ID_APP_ABOUT, u"关于"));

    functionBar_ = CreateToolBar(u"功能工具栏");
    functionBar_->AddButton(Spec(cmd::ToolText, u"键盘输入文字"));
    functionBar_->AddButton(Spec(cmd::ToolDraw, u"自绘图形"));
    functionBar_->AddButton(Spec(cmd::ToolPicture, u"图片操作"));
    functionBar_->AddButton(Spec(cmd::ToolScreenshot, u"截图操作"));
    functionBar_->AddMenuButton(LoadMenuResource(401), CommandIcon(cmd::EditGlyphs, 16), u"像素文字编辑");

    zoomBar_ = CreateToolBar(u"缩放工具栏");
    zoomBar_->AddButton(Spec(cmd::ZoomOut, u"缩小"));
    zoomBar_->AddButton(Spec(cmd::ZoomIn, u"放大"));
    zoomBar_->AddMenuButton(LoadMenuResource(405), CommandIcon(cmd::ZoomMenuButton, 16), u"缩放");
}

void CMainFrame::InitDefaultTextFormat()
{
    ClientDC dc(this);
    defaultFormat_ = CQuorlenView::BuildDefaultTextFormat(dc);
}

void CMainFrame::OnApplicationLook(UINT id)
{
    WaitCursor wait;
    // The command id itself is the stored value, so OnUpdateApplicationLook can mark the current
    // entry by comparing ids. Renumbering the look commands would change the meaning of saved
    // settings.
    look_ = int32_t(id);
    ApplyVisualLook(look_);
    if (NativeWidget()) Invalidate();
    WriteProfileInt("Settings", "ApplicationLook", look_);
}

void CMainFrame::OnUpdateApplicationLook(CmdUI* ui) { ui->SetRadio(int32_t(ui->Id()) == look_); }

void CMainFrame::OnToggleToolbar(UINT id)
{
    // An id that is neither of the first two means the zoom bar. The pointers are null until
    // CreateToolbars has run, so the bar is checked before use.
    ToolBar* bar = id == cmd::ToggleStandardBar ? standardBar_ : id == cmd::ToggleFunctionBar ? functionBar_ : zoomBar_;
    if (bar) bar->SetVisible(!bar->IsVisible());
}

void CMainFrame::OnUpdateToggleToolbar(CmdUI* ui)
{
    UINT id = ui->Id();
    ToolBar* bar = id == cmd::ToggleStandardBar ? standardBar_ : id == cmd::ToggleFunctionBar ? functionBar_ : zoomBar_;
    ui->SetCheck(bar && bar->IsVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateLockKey(CmdUI* ui)
{
    // Enabled stands for key on: the pane reading CAP, NUM or SCRL is live while its lock is
    // toggled and disabled otherwise.
    UINT vk = ui->Id() == cmd::StatusCaps ? VK_CAPITAL : ui->Id() == cmd::StatusNum ? VK_NUMLOCK : VK_SCROLL;
    ui->Enable(IsKeyToggled(vk));
}

// ---- Panes ---------------------------------------------------------------------------------------

void CMainFrame::OnShowTextFormatPane()
{
    // A pane with a live window is just brought forward; otherwise an old object, if any, is
    // deleted and a new one made. A failed creation resets the pointer to null, so the next
    // request starts over and the accessor does not return the deleted pane.
    if (textPane_ && textPane_->IsCreated()) {
        textPane_->ShowPane(true, true);
        return;
    }
    delete textPane_;   // one whose window went away is made again
    textPane_ = new CPropertiesFontSet;
    if (!textPane_->CreatePane(this, LoadResString(6000), RECT{0, 0, 200, 200}, cmd::ShowTextFormatPane, DockSide::Right)) {
        delete textPane_;
        textPane_ = nullptr;
        return;
    }
    textPane_->ApplyCurrentFormat(defaultFormat_);
    textPane_->SetIcon(CommandIcon(cmd::ShowTextFormatPane, 16));
    // Whichever of the text and shape panes comes second joins the first as a tab; the first docks
    // on the right by itself.
    if (shapePane_ && shapePane_->IsCreated()) textPane_->AttachToTabOf(shapePane_);
    else textPane_->DockToFrame(DockSide::Right);
    textPane_->ShowPane(true, true);
    RecalcLayout();
}

// Same steps as the text pane, without a format to hand over.
void CMainFrame::OnShowShapeSettingsPane()
{
    if (shapePane_ && shapePane_->IsCreated()) {
        shapePane_->ShowPane(true, true);
        return;
    }
    delete shapePane_;   // one whose window went away is made again
    shapePane_ = new CDrawObjView;
    if (!shapePane_->CreatePane(this, LoadResString(6001), RECT{0, 0, 200, 200}, cmd::ShowShapeSettingsPane, DockSide::Right)) {
        delete shapePane_;
        shapePane_ = nullptr;
        return;
    }
    shapePane_->SetIcon(CommandIcon(cmd::ShowShapeSettingsPane, 16));
    if (textPane_ && textPane_->IsCreated()) shapePane_->AttachToTabOf(textPane_);
    else shapePane_->DockToFrame(DockSide::Right);
    shapePane_->ShowPane(true, true);
    RecalcLayout();
}

// Same steps as the other panes, but docked at the bottom and not tabbed with them.
void CMainFrame::OnShowOutputPane()
{
    if (outputPane_ && outputPane_->IsCreated()) {
        outputPane_->ShowPane(true, true);
        return;
    }
    delete outputPane_;   // one whose window went away is made again
    outputPane_ = new COutputWnd;
    if (!outputPane_->CreatePane(this, LoadResString(6002), RECT{0, 0, 100, 100}, cmd::ShowOutputPane, DockSide::Bottom)) {
        delete outputPane_;
        outputPane_ = nullptr;
        return;
    }
    outputPane_->SetIcon(CommandIcon(cmd::ShowOutputPane, 16));
    outputPane_->DockToFrame(DockSide::Bottom);
    outputPane_->ShowPane(true, true);
    RecalcLayout();
}

// Pages and palette are released while the pane's window still exists, then the window goes, then
// the object. Nulling the pointers lets this run twice, as when the frame is closed and then
// destroyed.
void CMainFrame::DestroyPanes()
{
    if (shapePane_) {
        if (shapePane_->IsCreated()) shapePane_->DestroyPages();
        shapePane_->DestroyWindow();
        delete shapePane_;
        shapePane_ = nullptr;
    }
    if (textPane_) {
        if (textPane_->IsCreated()) textPane_->ReleasePalette();
        textPane_->DestroyWindow();
        delete textPane_;
        textPane_ = nullptr;
    }
    if (outputPane_) {
        outputPane_->DestroyWindow();
        delete outputPane_;
        outputPane_ = nullptr;
    }
}

// ---- Closing -------------------------------------------------------------------------------------

void CMainFrame::TearDown()
{
    DestroyPanes();
    if (!IsCreated()) return;
    // The base closing: every document, then the frame.
    for (MDIChildWnd* c : MDIChildren()) {
        if (Document* d = c->GetActiveDocument()) d->OnCloseDocument();
        else c->DestroyWindow();
    }
    DestroyWindow();
}

bool CMainFrame::ConfirmCloseSheet(Window* owner, CQuorlenView* view)
{
    // A null view counts as nothing to save, which lets OnClose pass the result of a dynamic_cast
    // straight in.
    if (!view || !view->HasUnsavedChanges()) return true;
    Document* doc = view->GetDocument();
    WString title = doc ? doc->GetTitle() : WString();
    int answer = MessageBox(owner, u"是否保存对 " + title + u" 的修改？", u"Quorlen", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
        // The sheet closes only when it was really saved (a cancelled name or a failed save
        // keeps it open).
        if (view->OnFileSave() != 0 || view->HasUnsavedChanges()) return false;
    }
    return true;
}

// First asks about the sheets, then closes; nothing is torn down until the last question is
// answered. With sheets A and B, No for A and Cancel for B leaves both open. A Yes given before a
// Cancel has still saved its sheet.
LRESULT CMainFrame::OnClose(WPARAM w, LPARAM l)
{
    for (DocTemplate* t : WinApp::Instance()->DocTemplates()) {
        // Copies keep the loops valid should the lists change while a prompt or a save runs.
        for (Document* d : std::vector<Document*>(t->Documents())) {
            for (View* v : std::vector<View*>(d->Views())) {
                if (!ConfirmCloseSheet(this, dynamic_cast<CQuorlenView*>(v))) return 0;
            }
        }
    }
    TearDown();
    WinApp::Instance()->Quit(0);
    (void)w;
    (void)l;
    return 0;
}

LRESULT CMainFrame::OnDropFiles(WPARAM w, LPARAM)
{
    const auto* drop = reinterpret_cast<const DropFiles*>(w);
    // One file at a time: a drop of two or more is ignored, as is one that ClassifyDroppedFile
    // does not rate 1.
    if (!drop || drop->files.size() != 1) return 0;
    if (ClassifyDroppedFile(drop->files.front()) == 1) WinApp::Instance()->OpenDocumentFile(drop->files.front());
    return 0;
}

// ---- Glyph files ---------------------------------------------------------------------------------

void CMainFrame::OnImportGlyphFilesCommand() { OnImportGlyphFiles(); }

void CMainFrame::OnEditGlyphs()
{
    CDlgFontEdit dialog;
    dialog.DoModal(this);
}

void CMainFrame::OnManageGlyphs()
{
    CDlgWordManage dialog;
    dialog.DoModal(this);
}

// Returns -1 when no file was picked and 0 in the other cases, even if nothing was stored; the
// user learns the outcome from the message boxes.
int CMainFrame::OnImportGlyphFiles()
{
    FileDialogOptions o;
    o.title = u"添加文字颗粒";
    o.filter = u"(*.qword)|*.qword||";
    o.initialFolder = importFolder_;
    o.multiSelect = true;
    o.fileMustExist = true;
    std::vector<WString> files;
    if (!ShowOpenFileDialog(this, o, files) || files.empty()) return -1;
    // A pick of "/home/a/x.qword" leaves "/home/a", without the slash, as the folder the next
    // dialog starts in. A path without a slash leaves it empty.
    size_t cut = files.front().rfind(u'/');
    importFolder_ = cut == WString::npos ? WString() : files.front().substr(0, cut);
    // A glyph database that cannot serve stores nothing; the user is told so instead of hearing
    // nothing at all.
    if (TheGlyphDatabase().EnsureCreated() != 0) {
        CQuorlenApp::ReportGlyphDatabaseFailure(this, true);
        return 0;
    }
    int imported = 0, refusedByDatabase = 0;
    for (const WString& file : files) {
        GlyphImport glyph;
        // An unreadable file is skipped without counting, so one bad file does not stop the rest.
        if (ReadGlyphImportFile(file, glyph) != 0) continue;
        // Only a glyph that really reached the database, and reads back, counts.
        if (TheGlyphDatabase().InsertRecord(glyph.code, glyph.header, glyph.body.data(), glyph.body.size()) != 0) {
            ++refusedByDatabase;
            continue;
        }
        ++imported;
        // Told after the insert, so the word cache does not forget its entry until the database
        // holds the new glyph.
        CQuorlenApp::OnGlyphImported(glyph.code);
    }
    // The failure report says that nothing was added, so it is shown just when imported is 0. With
    // three files, one stored and two refused, the success message appears.
    if (imported > 0) MessageBox(this, u"添加成功！", u"", MB_OK);
    else if (refusedByDatabase > 0) CQuorlenApp::ReportGlyphDatabaseFailure(this, true);
    return 0;
}
