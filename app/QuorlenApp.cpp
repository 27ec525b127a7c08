/*
 * Starts and ends the application and handles its file and about commands. InitInstance prepares
 * the glyph database and the skin resources, registers the document template, then makes the main
 * frame and lets the command line decide what it opens. OnFileOpen keeps the last folder in
 * lastOpenFolder_ for the next dialog. ReportGlyphDatabaseFailure and OnGlyphImported also serve
 * the main frame's glyph import, and ExitInstance releases the skin resources and the word cache.
 */
#include "app/QuorlenApp.h"

#include "app/Icons.h"
#include "app/MainFrm.h"
#include "app/QuorlenDoc.h"
#include "app/QuorlenView.h"
#include "common/Resources.h"
#include "common/SkinResources.h"
#include "common/Utilities.h"
#include "glyphs/GlyphDatabase.h"
#include "glyphs/WordCache.h"
#include "platform/Dialogs.h"

CQuorlenApp::CQuorlenApp() = default;
CQuorlenApp::~CQuorlenApp() = default;

const MessageTable* CQuorlenApp::StaticMessageTable()
{
    using M = MessageMap<CQuorlenApp>;
    static const M table(WinApp::StaticMessageTable(), {
        M::Command(ID_APP_ABOUT, &CQuorlenApp::OnAppAbout),
        M::Command(ID_FILE_NEW, &CQuorlenApp::OnFileNew),
        M::Command(ID_FILE_OPEN, &CQuorlenApp::OnFileOpen),
    });
    return &table;
}

void CQuorlenApp::PreLoadState()
{
    CContextMenuManager& menus = TheContextMenuManager();
    menus.AddMenu(LoadResString(306), 119);
    menus.AddMenu(LoadResString(307), 329);
    menus.AddMenu(LoadResString(308), 326);
    menus.AddMenu(LoadResString(309), 319);
}

bool CQuorlenApp::InitInstance()
{
    // The glyph database: its path from Quorlen.ini beside the executable, made when missing.
    // One that cannot serve is told once, here; the program goes on without hand-made glyphs.
    TheGlyphDatabase().ReadPath();
    if (TheGlyphDatabase().EnsureCreated() != 0) ReportGlyphDatabaseFailure(nullptr, false);
    TheSkinResources().Load();
    SetApplicationIcon(ProgramIcon());
    LoadStdProfileSettings(4);
    PreLoadState();

    // The template must be registered before ProcessShellCommand, which needs it to create or open
    // a sheet: it ties document, child frame and view together.
    AddDocTemplate(new DocTemplate(
        130, LoadResString(130), [] { return new CQuorlenDoc; }, [] { return new CChildFrame; },
        [] { return new CQuorlenView; }));

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(u"Quorlen", SIZE{1280, 860})) {
        // Until SetMainWnd the frame belongs to this function, so a failed load deletes it here.
        delete frame;
        return false;
    }
    SetMainWnd(frame);
    if (!ProcessShellCommand(Arguments())) return false;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    WString docs;
    // If the path cannot be found, lastOpenFolder_ keeps its previous value.
    if (GetMyDocumentsPath(docs) == 0) lastOpenFolder_ = docs + u"/";
    return true;
}

int CQuorlenApp::ExitInstance()
{
    TheSkinResources().Free();
    TheWordCache().Clear();
    return 0;
}

void CQuorlenApp::OnFileNew() { NewDocument(); }

void CQuorlenApp::OnFileOpen()
{
    FileDialogOptions o;
    o.title = u"打开文件";
    o.filter = u"(*.xml)|*.xml||";
    o.initialFolder = lastOpenFolder_;
    o.fileMustExist = true;
    std::vector<WString> paths;
    if (!ShowOpenFileDialog(GetMainWnd(), o, paths) || paths.empty()) return;
    const WString& path = paths.front();
    size_t cut = path.rfind(u'/');
    // The slash stays on: "/a/b.xml" leaves "/a/", the same form InitInstance gives the folder.
    lastOpenFolder_ = cut == WString::npos ? WString() : path.substr(0, cut + 1);
    size_t dot = path.rfind(u'.');
    // A path without a dot yields the whole path, which cannot equal ".xml", so such a file is not
    // opened.
    WString ext = dot == WString::npos ? path : path.substr(dot);
    if (ext == u".xml") OpenDocumentFile(path);
}

void CQuorlenApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal(GetMainWnd());
}

void CQuorlenApp::ReportGlyphDatabaseFailure(Window* owner, bool nothingImported)
{
    WString text = u"文字颗粒库无法打开：" + TheGlyphDatabase().Path;
    if (nothingImported) text += u"\n没有添加任何文字颗粒。";
    MessageBox(owner, text, u"", MB_OK | MB_ICONWARNING);
}

// The imported glyph is now the character's version in use: the cache no longer takes the code
// for one without a glyph, nor an older cached version for the one in use.
void CQuorlenApp::OnGlyphImported(char16_t code) { TheWordCache().ForgetInUse(code); }

CAboutDlg::CAboutDlg()
{
    // The size is given in dialog units and turned into pixels, while the controls in OnInitDialog
    // are placed in pixels directly.
    SetTemplate(u"关于 Quorlen", SIZE{DialogUnitsToPixelsX(170), DialogUnitsToPixelsY(62)});
}

bool CAboutDlg::OnInitDialog()
{
    icon_.Create(this, POINT{16, 16}, ProgramIcon());
    text_.Create(this, RECT{64, 22, 230, 44}, u"Quorlen，1.0 版");
    ok_.Create(this, RECT{165, 62, 240, 88}, u"确定", IDOK, true);
    return true;
}
