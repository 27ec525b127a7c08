/*
 * Builds a document, view and MDI frame framework in the style of Windows message handling on top
 * of Qt widgets. WinApp::Run starts the program and its message loop, and DocTemplate joins a
 * document, a child frame and a view into one open file. Menus, toolbars and the ribbon turn
 * clicks into WM_COMMAND messages to the main frame, whose OnCmdMsg offers a command to a focused
 * pane, the active child with its view and document, the frame and last the application. Views,
 * child frames and documents free themselves when they close, so the order of teardown and the
 * closing_ flag matter throughout. Qt callbacks hold window handles instead of pointers, because a
 * window may be gone when they run.
 */
#include "platform/Framework.h"

#include <filesystem>

#include "platform/Files.h"

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "platform/detail/QtBridge.h"
#include "platform/detail/WindowWidgets.h"

using namespace platform_detail;

namespace {
// The running application, set by the constructor and cleared by the destructor; this pointer owns
// nothing. It is null when no WinApp exists, so the documents and frames below test Instance()
// before they use it.
WinApp* g_app = nullptr;

// Makes an icon with a second pixmap of its own for the disabled state. A null or empty image
// gives an empty QIcon, so a command without a picture can pass nullptr.
QIcon IconOf(const gdip::Image* image)
{
    if (!image || image->IsNull()) return QIcon();
    QIcon icon(QPixmap::fromImage(image->Data()->image));
    // The toolkit's own greying leaves dark line icons nearly as dark as enabled ones: a disabled
    // command shows its icon grey and faint.
    QImage faded = image->Data()->image.convertToFormat(QImage::Format_ARGB32);
    // The conversion gave a separate image in plain, not premultiplied, ARGB, so colour and alpha
    // can be changed apart from each other and the caller's image keeps its pixels.
    for (int y = 0; y < faded.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            // Squeezes brightness into the upper range and cuts opacity to two fifths: black
            // becomes 96, white becomes 96 + 159 = 255, and an opaque alpha of 255 becomes 102.
            // Transparent pixels stay transparent.
            const int grey = 96 + qGray(row[x]) * 5 / 8;
            row[x] = qRgba(grey, grey, grey, qAlpha(row[x]) * 2 / 5);
        }
    }
    icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
    return icon;
}

QString MenuText(const WString& text) { return ToQString(text); }
}   // namespace

// ---- WinApp ------------------------------------------------------------------------------------

WinApp::WinApp() { g_app = this; }

// Takes down the frame, then the templates, and clears the global pointer last, because the
// frame's destructor still looks the application up through Instance().
WinApp::~WinApp()
{
    // The main frame is the application's: its window has gone with the message loop, the
    // object goes here, while the toolkit's application still exists.
    delete mainWnd_;
    // Templates must outlive the frame: if its window still exists, destroying it can take away a
    // document's last view, and Document::RemoveView then calls the document's template.
    for (DocTemplate* t : templates_) delete t;
    if (g_app == this) g_app = nullptr;
}

WinApp* WinApp::Instance() { return g_app; }

// Runs the whole program: application object, translations, arguments, InitInstance, message loop,
// ExitInstance. The result is 1 when InitInstance fails, otherwise what ExitInstance returns; the
// code given to Quit only ends the loop.
int WinApp::Run(int argc, char** argv)
{
    // QApplication keeps a reference to the count and uses the argument array for as long as it
    // lives, so both are static copies and not locals of this call.
    static int s_argc = argc;
    static std::vector<char*> s_argv(argv, argv + argc);
    // An application object that exists already is used as it is and not owned; only one made here
    // is kept in ownApp_.
    if (!QApplication::instance()) ownApp_ = std::make_unique<QApplication>(s_argc, s_argv.data());
    LoadSystemTranslations();
    args_.clear();
    // Starts at 1, so args_ holds the arguments without the program's name.
    for (int i = 1; i < argc; ++i) args_.push_back(Utf8ToWide(argv[i]));
    // ExitInstance runs even after a failed start, so it must cope with a program that is only
    // partly set up. The message loop is not entered in that case.
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    QApplication::exec();
    return ExitInstance();
}

// Takes ownership: the destructor deletes the template. The order of adding counts, since the
// first template serves every new file and every file that is not open yet.
void WinApp::AddDocTemplate(DocTemplate* tmpl) { templates_.push_back(tmpl); }

// Returns the document that already has this path, bringing its frames to the front, or else lets
// the first template load it. Paths are compared as plain text, so two spellings of one file count
// as two files; ProcessShellCommand normalises its argument for that reason. Null when there is no
// template or the load fails.
Document* WinApp::OpenDocumentFile(const WString& path)
{
    if (templates_.empty()) return nullptr;
    for (DocTemplate* t : templates_) {
        for (Document* d : t->Documents()) {
            if (d->GetPathName() == path) {
                for (View* v : d->Views())
                    if (MDIChildWnd* f = v->GetParentFrame()) f->ActivateFrame();
                return d;
            }
        }
    }
    return templates_.front()->OpenDocumentFile(&path);
}

Document* WinApp::NewDocument()
{
    if (templates_.empty()) return nullptr;
    return templates_.front()->OpenDocumentFile(nullptr);
}

// Opens the first argument that is neither empty nor starts with '-', and ignores what follows it:
// "-x a.txt b.txt" opens a.txt alone. Without such an argument it makes a new document.
bool WinApp::ProcessShellCommand(const std::vector<WString>& args)
{
    for (const WString& a : args) {
        if (a.empty() || a[0] == u'-') continue;
        // A name given relative to the folder the program was started in.
        std::error_code error;
        // Makes the path absolute and drops "." and ".." steps, so started in /home/u the argument
        // "x/../a.txt" becomes /home/u/a.txt. That is the text compared with open documents and
        // kept in the recent list. If the current folder can't be found out, the argument is used
        // as typed.
        const std::filesystem::path full = std::filesystem::absolute(NativePath(a), error).lexically_normal();
        return OpenDocumentFile(error ? a : PathFromNative(full.string())) != nullptr;
    }
    return NewDocument() != nullptr;
}

// Replaces the list with an empty one of the given length before loading, so it belongs in
// start-up, before documents are opened. The message table below has ids for sixteen entries.
void WinApp::LoadStdProfileSettings(int maxRecent)
{
    recent_ = RecentFileList(maxRecent);
    recent_.Load();
}

void WinApp::AddToRecentFileList(const WString& path)
{
    recent_.Add(path);
    recent_.Save();
}

// Only asks the message loop to end; Run then goes on to ExitInstance.
void WinApp::Quit(int code) { QApplication::exit(code); }

// Loads Qt's own Chinese texts for its standard dialogs and buttons. Needs an application object,
// and gives false without one or when the translation can't be loaded or installed; calling it
// again after success does nothing and gives true.
bool LoadSystemTranslations()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // The mark is kept on the application object and not in a static variable, so a later
    // application object starts unmarked and gets its own translator.
    if (app->property("quorlenTranslations").toBool()) return true;
    // Parented to the application, so it lives exactly as long.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    app->setProperty("quorlenTranslations", true);
    return true;
}

bool WinApp::OnCmdMsg(UINT id, CmdUI* ui) { return CmdTarget::OnCmdMsg(id, ui); }

const MessageTable* WinApp::StaticMessageTable()
{
    using M = MessageMap<WinApp>;
    // Built once, on the first call. The range covers sixteen recent files, so an id past
    // ID_FILE_MRU_FILE1 + 15 reaches neither handler.
    static const M table(nullptr, {
        M::CommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 15, &WinApp::OnOpenRecentFile),
        M::UpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE1 + 15, &WinApp::OnUpdateRecentFile),
        M::Command(ID_APP_EXIT, &WinApp::OnAppExit),
    });
    return &table;
}

// The distance from the first id is the index in the list: ID_FILE_MRU_FILE1 + 2 opens the third
// file. An entry that can't be opened is taken off the list and the shorter list is saved.
void WinApp::OnOpenRecentFile(UINT id)
{
    size_t index = id - ID_FILE_MRU_FILE1;
    if (index >= recent_.Items().size()) return;
    // A copy, not a reference: a successful open adds the path to this same list again and changes
    // it while the path is still in use.
    WString path = recent_.Items()[index];
    if (!OpenDocumentFile(path)) {
        recent_.Remove(index);
        recent_.Save();
    }
}

// Enables as many ids as there are entries: with three files, ID_FILE_MRU_FILE1 + 2 is enabled and
// + 3 is not.
void WinApp::OnUpdateRecentFile(CmdUI* ui) { ui->Enable(ui->Id() - ID_FILE_MRU_FILE1 < recent_.Items().size()); }

// Goes the same way as the window's close button, so a WM_CLOSE handler can still keep the program
// open.
void WinApp::OnAppExit()
{
    if (mainWnd_ && mainWnd_->IsCreated()) mainWnd_->SendMessage(WM_CLOSE, 0, 0);
}

// ---- Document ----------------------------------------------------------------------------------

Document::Document() = default;
Document::~Document() = default;

// Passes the title on to the frame of each view and then has the main window rebuild its own title
// from the active document. It works without views or a main window too, and then just stores the
// text.
void Document::SetTitle(const WString& title)
{
    title_ = title;
    for (View* v : views_)
        if (MDIChildWnd* f = v->GetParentFrame()) f->SetTitle(title);
    if (WinApp::Instance() && WinApp::Instance()->GetMainWnd()) WinApp::Instance()->GetMainWnd()->OnUpdateFrameTitle();
}

// Shows only the last part of the path as title: "/home/u/a.txt" gives "a.txt", and a name without
// a separator is shown whole. Both '/' and '\' count as separators.
void Document::SetPathName(const WString& path, bool addToRecent)
{
    path_ = path;
    size_t cut = path.find_last_of(u"/\\");
    SetTitle(cut == WString::npos ? path : path.substr(cut + 1));
    if (addToRecent && WinApp::Instance()) WinApp::Instance()->AddToRecentFileList(path);
}

// Sets both directions of the link at once; RemoveView undoes both. The document does not own its
// views.
void Document::AddView(View* v)
{
    views_.push_back(v);
    v->document_ = this;
}

// Deletes the document itself when the last view leaves, so a caller must not touch the document
// afterwards. The view's back pointer is cleared before that, or it would point at freed memory.
void Document::RemoveView(View* v)
{
    views_.erase(std::remove(views_.begin(), views_.end(), v), views_.end());
    v->document_ = nullptr;
    // closing_ is set while OnCloseDocument runs and while the template is still building the
    // document; in both cases that code deletes the document, and doing it here as well would free
    // it twice.
    if (views_.empty() && !closing_) {
        if (template_) template_->RemoveDocument(this);
        delete this;
    }
}

// Closes the document with all its frames and ends in delete this, so neither the caller nor an
// override that calls it may use the object afterwards.
void Document::OnCloseDocument()
{
    closing_ = true;
    // The frames are gathered first because destroying one destroys its view, which takes itself
    // out of views_ and would upset a loop running over that list.
    std::vector<MDIChildWnd*> frames;
    for (View* v : views_)
        if (MDIChildWnd* f = v->GetParentFrame()) frames.push_back(f);
    for (MDIChildWnd* f : frames) f->DestroyWindow();
    if (template_) template_->RemoveDocument(this);
    delete this;
}

bool Document::OnCmdMsg(UINT id, CmdUI* ui) { return CmdTarget::OnCmdMsg(id, ui); }

// ---- View --------------------------------------------------------------------------------------

View::View() = default;
View::~View() = default;

// Climbs the parent chain, so the view may sit at any depth inside the frame. Null when no child
// frame is above it.
MDIChildWnd* View::GetParentFrame() const
{
    for (Window* w = GetParent(); w; w = w->GetParent())
        if (auto* f = dynamic_cast<MDIChildWnd*>(w)) return f;
    return nullptr;
}

// The view's own handlers win over the document's for the same command. A view without a document
// answers for itself alone.
bool View::OnCmdMsg(UINT id, CmdUI* ui)
{
    if (CmdTarget::OnCmdMsg(id, ui)) return true;
    return document_ && document_->OnCmdMsg(id, ui);
}

// Adds two things to the ordinary handling: the link from the frame is cut when the view is
// destroyed, and painting is led to OnDraw.
LRESULT View::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_DESTROY) {
        // The frame forgets its view before the view goes.
        if (MDIChildWnd* f = GetParentFrame())
            if (f->GetActiveView() == this) f->SetActiveView(nullptr);
    }
    if (message == WM_PAINT) {
        LRESULT r = 0;
        // A WM_PAINT handler in a message table takes over the whole painting. Otherwise
        // OnPrepareDC runs before OnDraw, so that a scrolled view draws with its origin already
        // moved.
        if (DispatchToTables(message, w, l, &r)) return r;
        if (DC* dc = CurrentPaintDC()) {
            OnPrepareDC(dc);
            OnDraw(dc);
        }
        return 0;
    }
    return Window::WindowProc(message, w, l);
}

// The last step of a view's life: it frees itself here, so views must be made with new and nobody
// may delete one whose window existed.
void View::PostNcDestroy()
{
    // The document lets go of the view first (and goes itself when this was its last view).
    if (document_) document_->RemoveView(this);
    delete this;
}

// ---- ScrollView ----------------------------------------------------------------------------------

ScrollView::ScrollView() = default;

// Sizes are in pixels. A page left at zero becomes a tenth of the total, and a line left at zero a
// tenth of the page: a total of 2000 x 1000 gives pages of 200 x 100 and lines of 20 x 10. Before
// the window exists the sizes are only stored; the WM_SIZE handler sets the bars later.
void ScrollView::SetScrollSizes(int mapMode, SIZE total, SIZE page, SIZE line)
{
    mapMode_ = mapMode;
    totalLog_ = total;
    totalDev_ = total;
    pageDev_ = page.cx || page.cy ? page : SIZE{total.cx / 10, total.cy / 10};
    lineDev_ = line.cx || line.cy ? line : SIZE{pageDev_.cx / 10, pageDev_.cy / 10};
    if (IsCreated()) {
        UpdateBars();
        Invalidate();
    }
}

POINT ScrollView::GetDeviceScrollPosition() const { return POINT{GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)}; }

// Reads the position back after setting it and scrolls by the difference really made, so a bar
// that limits the request does not shift the picture too far. Going from 100 to 130 passes -30:
// the contents move against the bar.
void ScrollView::ScrollToDevicePosition(POINT p)
{
    POINT old = GetDeviceScrollPosition();
    SetScrollPos(SB_HORZ, p.x);
    SetScrollPos(SB_VERT, p.y);
    POINT now = GetDeviceScrollPosition();
    if (now.x != old.x || now.y != old.y) ScrollWindowBy(old.x - now.x, old.y - now.y);
}

void ScrollView::UpdateBars()
{
    if (!IsCreated()) return;
    // Showing one bar narrows the client area and may make the other one needed: settle twice.
    for (int pass = 0; pass < 2; ++pass) {
        // Measured again in each pass, since the bars set in the pass before may have changed the
        // client area.
        RECT client = GetClientRect();
        const int cw = client.right, ch = client.bottom;
        int hpos = GetScrollPos(SB_HORZ), vpos = GetScrollPos(SB_VERT);
        // A bar is shown only when the contents are larger than a client area that is not empty.
        // For 1000 pixels in a window of 400 the range is 0 to 999 with a page of 400, the Win32
        // convention in which the last useful position is 600. The all-zero form takes the bar
        // away and puts its position back to 0.
        if (totalDev_.cx > cw && cw > 0)
            SetScrollInfo(SB_HORZ, 0, totalDev_.cx - 1, cw, hpos);
        else
            SetScrollInfo(SB_HORZ, 0, 0, 0, 0);
        if (totalDev_.cy > ch && ch > 0)
            SetScrollInfo(SB_VERT, 0, totalDev_.cy - 1, ch, vpos);
        else
            SetScrollInfo(SB_VERT, 0, 0, 0, 0);
    }
}

// Keeps one logical unit to one pixel and moves the origin by the scroll position: scrolled down
// by 50, what is drawn at y = 50 lands on the top row. OnDraw can therefore use document
// coordinates.
void ScrollView::OnPrepareDC(DC* dc)
{
    POINT pos = GetDeviceScrollPosition();
    dc->SetAnisotropicMapping(POINT{0, 0}, SIZE{1, 1}, POINT{-pos.x, -pos.y}, SIZE{1, 1});
}

// Repaints the whole view and ignores the distances, which needs no knowledge of what is fixed and
// what moves.
void ScrollView::ScrollWindowBy(int, int) { Invalidate(); }

// A scroll message carries just 16 bits of the position. If the bar stands at 70000 the message
// holds 4464; as that equals the low half of the tracked value, 70000 is returned. A message with
// 100 does not match and yields 100.
int ScrollView::ThumbPosition(int bar, WPARAM w) const
{
    const UINT code = LOWORD(w);
    const int track = GetScrollTrackPos(bar);
    // The bar's own drag gives the full position; a message sent with only the 16-bit copy
    // stands for itself.
    if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && uint16_t(track) == HIWORD(w)) return track;
    return int(HIWORD(w));
}

// Turns a scroll code into a new position, held between 0 and the bar's limit. Codes not listed
// change nothing, and neither does a step at the end of the range, so no repaint is caused there.
LRESULT ScrollView::OnScrollBase(int bar, UINT code, int thumbPos)
{
    const int line = bar == SB_HORZ ? lineDev_.cx : lineDev_.cy;
    const int page = bar == SB_HORZ ? pageDev_.cx : pageDev_.cy;
    const int old = GetScrollPos(bar);
    int pos = old;
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = GetScrollLimit(bar); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumbPos; break;
    default: return 0;
    }
    pos = std::clamp(pos, 0, GetScrollLimit(bar));
    if (pos != old) {
        // The position is set before the contents are scrolled, because the repaint reads it in
        // OnPrepareDC. The same order holds for the mouse wheel.
        SetScrollPos(bar, pos);
        if (bar == SB_HORZ) ScrollWindowBy(old - pos, 0);
        else ScrollWindowBy(0, old - pos);
    }
    return 0;
}

// Scrolls the vertical bar if it is shown, otherwise the horizontal one. Gives 1 when there is a
// bar to scroll, even if it is at its end already, and 0 when there is none.
LRESULT ScrollView::OnMouseWheelBase(WPARAM w, LPARAM)
{
    // The high word is signed; without the cast, turning the wheel towards the user would read as
    // a large positive number.
    const int delta = int16_t(HIWORD(w));
    const int bar = IsScrollBarShown(SB_VERT) ? SB_VERT : (IsScrollBarShown(SB_HORZ) ? SB_HORZ : -1);
    if (bar < 0) return 0;
    const int line = bar == SB_VERT ? lineDev_.cy : lineDev_.cx;
    const int page = bar == SB_VERT ? pageDev_.cy : pageDev_.cx;
    // Three lines for each full notch, and against the sign of the wheel: with lines of 20 pixels
    // a delta of 120 moves by -60, which is up, and a delta of 40 by -20. The next two lines keep
    // a fast turn within one page.
    int move = MulDiv(-delta, line * 3, WHEEL_DELTA);
    if (move > page) move = page;
    if (move < -page) move = -page;
    const int old = GetScrollPos(bar);
    const int pos = std::clamp(old + move, 0, GetScrollLimit(bar));
    if (pos != old) {
        SetScrollPos(bar, pos);
        if (bar == SB_HORZ) ScrollWindowBy(old - pos, 0);
        else ScrollWindowBy(0, old - pos);
    }
    return 1;
}

// Handlers in the message tables come first, and the built-in scrolling runs only for messages
// they leave alone.
LRESULT ScrollView::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    LRESULT r = 0;
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (DispatchToTables(message, w, l, &r)) return r;
        return OnScrollBase(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(w),
                            ThumbPosition(message == WM_HSCROLL ? SB_HORZ : SB_VERT, w));
    case WM_MOUSEWHEEL:
        if (DispatchToTables(message, w, l, &r)) return r;
        return OnMouseWheelBase(w, l);
    case WM_SIZE:
        // The bars are brought up to date whether or not a handler took the message, since they
        // depend on the new size in either case.
        if (!DispatchToTables(message, w, l, &r)) r = 0;
        UpdateBars();
        return r;
    default:
        return View::WindowProc(message, w, l);
    }
}

// ---- MDI child frames ------------------------------------------------------------------------

namespace {
// The Qt side of a child frame. Qt's close request is always refused and passed on as WM_CLOSE;
// the frame then decides, and DestroyWindow removes the widget if it agrees.
class SubWindow : public QMdiSubWindow {
public:
    // Set back to null when the frame's window is destroyed, so that a widget still around can't
    // send messages to a freed frame, and MDIChildren skips it.
    MDIChildWnd* owner = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (owner) owner->SendMessage(WM_CLOSE, 0, 0);
    }
};
}   // namespace

struct MDIFrameWnd::Impl {
    QMainWindow* main = nullptr;
    QMdiArea* mdi = nullptr;
    // One command may have a menu item, a ribbon button and a toolbar button, hence several
    // actions under one id. The actions belong to their menus or bars; a pointer turns null when
    // its action is deleted, and UpdateCommandStates then drops the entry.
    std::multimap<UINT, QPointer<QAction>> actions;
    struct StatusPane {
        UINT id;
        QPointer<QLabel> label;
    };
    QTimer* updateTimer = nullptr;
    struct Accel {
        UINT vk;
        bool control, shift;
        UINT command;
    };
    std::vector<Accel> accels;
    // The child that was last told it is active. It is cleared as that child goes, so it does not
    // outlive the object it points at.
    MDIChildWnd* active = nullptr;
    std::vector<StatusPane>* statusPanes = nullptr;

    // Makes the action for a command and enters it in `actions`, which is what lets
    // UpdateCommandStates enable and check it later. The parent owns the action.
    QAction* MakeAction(MDIFrameWnd* frame, const CommandSpec& c, QObject* parent)
    {
        auto* a = new QAction(IconOf(c.icon), MenuText(c.text), parent);
        if (!c.tooltip.empty()) a->setToolTip(ToQString(c.tooltip));
        UINT id = c.id;
        HWND h = frame->GetSafeHwnd();
        QObject::connect(a, &QAction::triggered, [h, id] {
            if (Window* w = Window::FromHandle(h)) {
                w->SendMessage(WM_COMMAND, id, 0);
                // Looks the frame up a second time because the command may have closed it. If it
                // is still there, the buttons show the command's effect at once and not at the
                // next timer tick.
                if (auto* f = dynamic_cast<MDIFrameWnd*>(Window::FromHandle(h))) f->UpdateCommandStates();
            }
        });
        actions.emplace(id, a);
        return a;
    }

    // Builds a menu and, by calling itself, its submenus. Each submenu is a child of the menu
    // above it, so deleting the top one frees them all.
    QMenu* MakeMenu(MDIFrameWnd* frame, const MenuItem& m, QWidget* parent)
    {
        auto* menu = new QMenu(parent);
        for (const MenuItem& i : m.items) {
            if (i.separator) {
                menu->addSeparator();
            } else if (i.IsPopup()) {
                QMenu* sub = MakeMenu(frame, i, menu);
                sub->setTitle(MenuText(i.text));
                menu->addMenu(sub);
            } else {
                menu->addAction(MakeAction(frame, CommandSpec{i.id, i.text, {}, nullptr}, menu));
            }
        }
        HWND h = frame->GetSafeHwnd();
        // Brings the states up to date just before the menu opens, so it does not show what was
        // true at the last timer tick.
        QObject::connect(menu, &QMenu::aboutToShow, [h] {
            if (auto* f = dynamic_cast<MDIFrameWnd*>(Window::FromHandle(h))) f->UpdateCommandStates();
        });
        return menu;
    }
};

MDIChildWnd::MDIChildWnd() = default;
MDIChildWnd::~MDIChildWnd() = default;

// Makes the Qt subwindow with its client area and places it in the frame's MDI area. False before
// anything is made when there is no main frame.
bool MDIChildWnd::CreateInFrame(MDIFrameWnd* frame, const WString& title)
{
    if (!frame || !frame->GetImpl()) return false;
    frame_ = frame;
    auto* sub = new SubWindow;
    sub->owner = this;
    // Qt must not delete the widget on its own: the frame's DestroyWindow decides when it goes.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* client = new ClientWidget(this);
    sub->setWidget(client);
    sub->setWindowTitle(ToQString(title));
    sub_ = sub;
    frame->GetImpl()->mdi->addSubWindow(sub);
    sub->resize(800, 600);
    AttachWidgets(sub, client, frame, 0);
    return FinishCreate();
}

Document* MDIChildWnd::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

// Shows a child that is still hidden maximised, which is how a newly opened document appears; one
// already visible keeps its size. Then the view gets the keyboard. Does nothing once the window is
// gone.
void MDIChildWnd::ActivateFrame()
{
    if (!sub_) return;
    if (!sub_->isVisible()) sub_->showMaximized();
    frame_->GetImpl()->mdi->setActiveSubWindow(sub_);
    if (activeView_) activeView_->SetFocus();
}

void MDIChildWnd::SetTitle(const WString& title)
{
    if (sub_) sub_->setWindowTitle(ToQString(title));
}

// Asks the view first, and through it the document, so the frame's own handlers only get what
// those two leave.
bool MDIChildWnd::OnCmdMsg(UINT id, CmdUI* ui)
{
    if (activeView_ && activeView_->OnCmdMsg(id, ui)) return true;
    return CmdTarget::OnCmdMsg(id, ui);
}

LRESULT MDIChildWnd::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    LRESULT r = 0;
    if (message == WM_DESTROY) {
        // The MDI area activates another child while this one leaves: it must not be seen.
        if (frame_ && frame_->GetImpl() && frame_->GetImpl()->active == this) frame_->GetImpl()->active = nullptr;
        activeView_ = nullptr;
        // The object is about to free itself in PostNcDestroy; cutting the link here stops Qt
        // events from reaching it after that.
        if (auto* s = dynamic_cast<SubWindow*>(sub_)) s->owner = nullptr;
        sub_ = nullptr;
    }
    if (message == WM_SIZE) {
        // The view is fitted to the client area even when a handler has taken the message; the
        // handler's result is still the one returned.
        DispatchToTables(message, w, l, &r);
        if (activeView_) activeView_->MoveWindow(GetClientRect());
        return r;
    }
    if (message == WM_CLOSE) {
        if (DispatchToTables(message, w, l, &r)) return r;
        // Closing the last frame of a document closes the document.
        Document* doc = GetActiveDocument();
        // Destroys the frames of all the document's views, this one among them, and PostNcDestroy
        // then deletes this object. Nothing of it may be used after this call.
        if (doc) doc->OnCloseDocument();
        else DestroyWindow();
        return 0;
    }
    return Window::WindowProc(message, w, l);
}

void MDIChildWnd::PostNcDestroy()
{
    // Copied to a local variable because the title is refreshed after delete this, when the member
    // can't be read. The title comes last so that it no longer names the closed document.
    MDIFrameWnd* frame = frame_;
    if (frame && frame->GetImpl() && frame->GetImpl()->active == this) frame->GetImpl()->active = nullptr;
    delete this;
    if (frame) frame->OnUpdateFrameTitle();
}

// ---- DocTemplate --------------------------------------------------------------------------------

DocTemplate::DocTemplate(UINT resourceId, const WString& resourceString, std::function<Document*()> makeDocument,
                         std::function<MDIChildWnd*()> makeFrame, std::function<View*()> makeView)
    : id_(resourceId), makeDocument_(std::move(makeDocument)), makeFrame_(std::move(makeFrame)),
      makeView_(std::move(makeView))
{
    // Splits the text at line breaks and keeps empty fields: "a\n\nb" gives "a", "" and "b". The
    // last piece is added after the loop, so even an empty text gives one empty field.
    WString field;
    for (char16_t c : resourceString) {
        if (c == u'\n') {
            fields_.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    fields_.push_back(field);
}

DocTemplate::~DocTemplate() = default;

// An index outside the list gives an empty text, so a template may be given fewer fields than are
// asked for.
WString DocTemplate::ResourceField(int index) const
{
    return index >= 0 && size_t(index) < fields_.size() ? fields_[size_t(index)] : WString();
}

// Only forgets the document and deletes nothing; a document that is not in the list is no error.
void DocTemplate::RemoveDocument(Document* doc)
{
    documents_.erase(std::remove(documents_.begin(), documents_.end(), doc), documents_.end());
}

// Builds document, frame and view, in that order, and then loads the given path or, with a null
// path, starts an untitled document. Needs a main frame that is already made. On failure it
// returns null and the document is gone from the list.
Document* DocTemplate::OpenDocumentFile(const WString* path)
{
    WinApp* app = WinApp::Instance();
    MDIFrameWnd* main = app ? app->GetMainWnd() : nullptr;
    if (!main || !main->GetImpl()) return nullptr;
    Document* doc = makeDocument_();
    if (!doc) return nullptr;
    doc->template_ = this;
    documents_.push_back(doc);
    doc->closing_ = true;   // not deleted while its first view is being made

    // A frame or view whose window was made and then refused has destroyed and freed itself
    // (both free themselves when their window goes); one whose window was never made is freed
    // here.
    MDIChildWnd* frame = makeFrame_();
    if (!frame || !frame->CreateInFrame(main, WString())) {
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    View* view = makeView_();
    if (!view) {
        frame->DestroyWindow();
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    doc->AddView(view);
    RECT client = frame->GetClientRect();
    if (!view->Create(frame, client, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 59648)) {
        // The document's view list tells whether the pointer is still good. A view whose window
        // existed has left the list and freed itself in PostNcDestroy; one still listed never had
        // a window and must be freed here. RemoveView does not delete the document because
        // closing_ is set.
        const auto& views = doc->Views();
        if (std::find(views.begin(), views.end(), view) != views.end()) {
            doc->RemoveView(view);
            delete view;
        }
        frame->DestroyWindow();
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    frame->SetActiveView(view);
    // A size message reaches the view only once it is the frame's active view, so the size it
    // missed is given to it here.
    view->MoveWindow(frame->GetClientRect());

    bool ok;
    if (path) {
        ok = doc->OnOpenDocument(*path);
        // The path is set only after a successful load, so DocTemplate does not put a file that
        // failed to load into the recent list.
        if (ok) doc->SetPathName(*path, true);
    } else {
        ++untitledCount_;
        // Numbers the untitled documents of this template: a third field of "Doc" gives "Doc1",
        // then "Doc2". The title is set before OnNewDocument, which can therefore replace it.
        doc->SetTitle(ResourceField(2) + IntToWide(untitledCount_));
        ok = doc->OnNewDocument();
    }
    if (!ok) {
        // Takes down frame, view and document together and removes the document from this
        // template, so nothing is left to free here.
        doc->OnCloseDocument();
        return nullptr;
    }
    // From here on the document lives by its views: when the last one goes, it deletes itself.
    doc->closing_ = false;
    frame->SetTitle(doc->GetTitle());
    // Comes after loading, so the view sees the finished document, and before the frame is shown
    // and activated.
    view->OnInitialUpdate();
    frame->ActivateFrame();
    main->OnUpdateFrameTitle();
    return doc;
}

// ---- Bars ---------------------------------------------------------------------------------------

struct StatusBar::Impl {
    MDIFrameWnd* frame = nullptr;
    QStatusBar* bar = nullptr;
    struct Element {
        UINT id;
        QPointer<QLabel> label;
    };
    // The index in this list is the element number that SetPaneText and GetPaneText take.
    // Separators use up a number too: in pane, separator, pane the second pane is element 2.
    std::vector<Element> elements;
};

StatusBar::~StatusBar() { delete impl; }

// The least width comes from this first text plus 8 pixels, so giving the longest text expected
// keeps the bar from shifting when the text changes.
void StatusBar::AddPane(UINT id, const WString& text)
{
    auto* label = new QLabel(ToQString(text));
    label->setMinimumWidth(label->sizeHint().width() + 8);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    impl->bar->addPermanentWidget(label);
    impl->elements.push_back(Impl::Element{id, label});
}

void StatusBar::AddSeparator()
{
    auto* sep = new QLabel;
    sep->setFixedWidth(6);
    impl->bar->addPermanentWidget(sep);
    // The id 0 marks an element without a command, which UpdateCommandStates leaves alone.
    impl->elements.push_back(Impl::Element{0, sep});
}

// An element number out of range, or a label that Qt has already deleted, is ignored.
void StatusBar::SetPaneText(int element, const WString& text)
{
    if (element < 0 || size_t(element) >= impl->elements.size() || !impl->elements[size_t(element)].label) return;
    impl->elements[size_t(element)].label->setText(ToQString(text));
}

WString StatusBar::GetPaneText(int element) const
{
    if (element < 0 || size_t(element) >= impl->elements.size() || !impl->elements[size_t(element)].label) return WString();
    return FromQString(impl->elements[size_t(element)].label->text());
}


// The bar is a child of the main window and is freed with it; deleting this struct leaves the
// widget in place.
struct ToolBar::Impl {
    MDIFrameWnd* frame = nullptr;
    QToolBar* bar = nullptr;
};

ToolBar::~ToolBar() { delete impl; }

void ToolBar::AddButton(const CommandSpec& command)
{
    QAction* a = impl->frame->GetImpl()->MakeAction(impl->frame, command, impl->bar);
    // Without a tooltip of its own the button shows the command's text with the menu marks taken
    // out: "&Save" becomes "Save".
    if (a->toolTip().isEmpty() || command.tooltip.empty()) a->setToolTip(MenuText(command.text).remove(QLatin1Char('&')));
    impl->bar->addAction(a);
}

void ToolBar::AddSeparator() { impl->bar->addSeparator(); }

// A click opens the menu straight away; the button has no command of its own. The menu is a child
// of the button and goes with it.
void ToolBar::AddMenuButton(const MenuItem& menu, const gdip::Image* icon, const WString& tooltip)
{
    auto* button = new QToolButton(impl->bar);
    button->setIcon(IconOf(icon));
    button->setToolTip(ToQString(tooltip));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(impl->frame->GetImpl()->MakeMenu(impl->frame, menu, button));
    impl->bar->addWidget(button);
}

void ToolBar::SetVisible(bool visible) { impl->bar->setVisible(visible); }
bool ToolBar::IsVisible() const { return impl->bar->isVisible(); }

struct ChildToolBar::Impl {
    QToolBar* bar = nullptr;
    HWND owner{};
    // One action for each id: adding the same id again leaves two buttons, and Click, SetChecked
    // and IsChecked then work on the newer one. These actions are not in the main frame's list, so
    // its periodic update does not touch them.
    std::map<UINT, QAction*> actions;
};

ChildToolBar::~ChildToolBar() { delete impl; }

// Places the bar inside the owner's client area, where the owner positions it through MoveTo.
// False when the bar exists already or the owner has no widget yet. Until Create succeeds, the
// other methods do nothing or return zero or false.
bool ChildToolBar::Create(Window* owner)
{
    if (impl || !owner || !owner->NativeClient()) return false;
    impl = new Impl;
    impl->bar = new QToolBar(owner->NativeClient());
    impl->bar->setIconSize(QSize(16, 16));
    impl->bar->setMovable(false);
    impl->bar->setFloatable(false);
    impl->bar->show();
    impl->owner = owner->GetSafeHwnd();
    return true;
}

void ChildToolBar::AddButton(const CommandSpec& command)
{
    if (!impl) return;
    auto* a = new QAction(IconOf(command.icon), MenuText(command.text), impl->bar);
    a->setToolTip(ToQString(command.tooltip.empty() ? command.text : command.tooltip));
    a->setStatusTip(MenuText(command.text));
    QObject::connect(a, &QAction::triggered, [h = impl->owner, id = command.id] {
        if (Window* w = Window::FromHandle(h)) w->SendMessage(WM_COMMAND, id, 0);
    });
    impl->bar->addAction(a);
    impl->actions[command.id] = a;
}

int32_t ChildToolBar::FixedHeight() const { return impl ? impl->bar->sizeHint().height() : 0; }

void ChildToolBar::MoveTo(const RECT& rect)
{
    if (impl) impl->bar->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Sends the command the way a mouse click would. True means that such a button exists, not that
// the command had an effect.
bool ChildToolBar::Click(UINT id)
{
    if (!impl) return false;
    auto it = impl->actions.find(id);
    if (it == impl->actions.end()) return false;
    it->second->trigger();
    return true;
}

// Setting the mark does not raise `triggered`, so no command is sent and a command handler may
// call this freely.
void ChildToolBar::SetChecked(UINT id, bool checked)
{
    if (!impl) return;
    auto it = impl->actions.find(id);
    if (it == impl->actions.end()) return;
    it->second->setCheckable(true);
    it->second->setChecked(checked);
}

bool ChildToolBar::IsChecked(UINT id) const
{
    if (!impl) return false;
    auto it = impl->actions.find(id);
    return it != impl->actions.end() && it->second->isChecked();
}

namespace {
// The ribbon-like bar: the application button, quick-access buttons and category tabs on the
// top row, menus at its right end, and the panels of the current category below.
class RibbonWidget : public QWidget {
public:
    explicit RibbonWidget(QWidget* parent) : QWidget(parent)
    {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(2, 2, 2, 2);
        outer->setSpacing(0);
        top = new QHBoxLayout;
        top->setSpacing(4);
        appButton = new QToolButton(this);
        appButton->setPopupMode(QToolButton::InstantPopup);
        appButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        appButton->setAutoRaise(true);
        appButton->setIconSize(QSize(28, 28));
        top->addWidget(appButton);
        quick = new QToolBar(this);
        quick->setIconSize(QSize(16, 16));
        quick->setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
        top->addWidget(quick);
        tabs = new QTabBar(this);
        tabs->setDrawBase(false);
        top->addWidget(tabs);
        top->addStretch(1);
        right = new QHBoxLayout;
        top->addLayout(right);
        outer->addLayout(top);
        pages = new QStackedWidget(this);
        pages->setFrameShape(QFrame::StyledPanel);
        outer->addWidget(pages);
        // Tab number and page number are taken to be equal, which holds because AddCategory adds
        // one of each in step.
        connect(tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
    }
    QToolButton* appButton;
    QToolBar* quick;
    QTabBar* tabs;
    QStackedWidget* pages;
    QHBoxLayout* top;
    QHBoxLayout* right;
    struct Panel {
        QHBoxLayout* buttons;
    };
    // First index the category, second the panel within it, as returned by AddCategory and
    // AddPanel.
    std::vector<std::vector<Panel>> panels;
    QMenu* appMenu = nullptr;
    // The title line of the recent files; they are inserted right after it. Null means that the
    // menu has no such section.
    QAction* recentAnchor = nullptr;
    QString recentTitle;
    // The recent-file entries now in the menu, kept so that the next opening can take out exactly
    // these.
    std::vector<QAction*> recentActions;
};
}   // namespace

struct RibbonBar::Impl {
    MDIFrameWnd* frame = nullptr;
    RibbonWidget* widget = nullptr;
    // Null until the first bottom command. It separates the bottom commands from the rest of the
    // menu.
    QAction* bottomSeparator = nullptr;
};

RibbonBar::~RibbonBar() { delete impl; }

// Creates the menu on the first call only; later calls change just picture and tooltip. The
// methods that add commands call it with empty values when the menu is missing, so the real
// picture may be set before or after them.
void RibbonBar::SetApplicationButton(const WString& tooltip, const gdip::Image* image)
{
    RibbonWidget* w = impl->widget;
    w->appButton->setIcon(IconOf(image));
    w->appButton->setToolTip(ToQString(tooltip));
    if (!w->appMenu) {
        w->appMenu = new QMenu(w->appButton);
        w->appButton->setMenu(w->appMenu);
        MDIFrameWnd* frame = impl->frame;
        HWND frameHandle = frame->GetSafeHwnd();
        QObject::connect(w->appMenu, &QMenu::aboutToShow, [w, frameHandle] {
            auto* frame = dynamic_cast<MDIFrameWnd*>(Window::FromHandle(frameHandle));
            if (!frame) return;
            // The recent files, newest first.
            for (QAction* a : w->recentActions) {
                // Leaves the menu at once but is deleted only when the event loop runs again, so
                // that no action is freed while one of its signals is still being handled.
                w->appMenu->removeAction(a);
                a->deleteLater();
            }
            w->recentActions.clear();
            if (!w->recentAnchor || !WinApp::Instance()) return;
            const auto& items = WinApp::Instance()->RecentFiles().Items();
            QAction* before = nullptr;
            QList<QAction*> all = w->appMenu->actions();
            // Finds the entry that follows the title; putting each file before it keeps the list's
            // order. With title, separator, exit and two files the result is title, 1, 2,
            // separator, exit. If the title is last, `before` stays null and Qt appends.
            int anchor = int(all.indexOf(w->recentAnchor));
            if (anchor >= 0 && anchor + 1 < all.size()) before = all[anchor + 1];
            for (size_t i = 0; i < items.size(); ++i) {
                // The digit after '&' is the key for the entry. The path is filled in last, so a
                // "%1" inside a file name is not taken for a placeholder.
                QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(ToQString(items[i]));
                auto* a = new QAction(text, w->appMenu);
                // The inverse of the index calculation in WinApp::OnOpenRecentFile, which handles
                // the command.
                UINT id = ID_FILE_MRU_FILE1 + UINT(i);
                HWND h = frame->GetSafeHwnd();
                QObject::connect(a, &QAction::triggered, [h, id] {
                    if (Window* f = Window::FromHandle(h)) f->SendMessage(WM_COMMAND, id, 0);
                });
                w->appMenu->insertAction(before, a);
                w->recentActions.push_back(a);
            }
            frame->UpdateCommandStates();
        });
    }
}

// Appends while there are no bottom commands. Once there are, the command goes above the recent
// files' title or, without one, above the bottom separator, so it stays in the upper group.
void RibbonBar::AddMainCommand(const CommandSpec& command)
{
    RibbonWidget* w = impl->widget;
    if (!w->appMenu) SetApplicationButton(WString(), nullptr);
    QAction* a = impl->frame->GetImpl()->MakeAction(impl->frame, command, w->appMenu);
    if (impl->bottomSeparator) w->appMenu->insertAction(w->recentAnchor ? w->recentAnchor : impl->bottomSeparator, a);
    else w->appMenu->addAction(a);
}

// Adds the section at the present end of the menu, so call it before AddMainBottomCommand if the
// files are to stand above the bottom commands. The files themselves are filled in when the menu
// opens.
void RibbonBar::SetRecentFilesTitle(const WString& title, int)
{
    RibbonWidget* w = impl->widget;
    if (!w->appMenu) SetApplicationButton(WString(), nullptr);
    w->appMenu->addSeparator();
    w->recentAnchor = w->appMenu->addSection(ToQString(title));
}

void RibbonBar::AddMainBottomCommand(const CommandSpec& command)
{
    RibbonWidget* w = impl->widget;
    if (!w->appMenu) SetApplicationButton(WString(), nullptr);
    if (!impl->bottomSeparator) impl->bottomSeparator = w->appMenu->addSeparator();
    w->appMenu->addAction(impl->frame->GetImpl()->MakeAction(impl->frame, command, w->appMenu));
}

int RibbonBar::AddCategory(const WString& name)
{
    RibbonWidget* w = impl->widget;
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 2, 4, 2);
    // The stretch stays last on the page and pushes the panels to the left.
    layout->addStretch(1);
    w->pages->addWidget(page);
    w->tabs->addTab(ToQString(name).remove(QLatin1Char('&')));
    w->panels.emplace_back();
    return int(w->panels.size()) - 1;
}

// The category must be a number returned by AddCategory; it is not checked. Returns the panel's
// number for AddPanelButton.
int RibbonBar::AddPanel(int category, const WString& name)
{
    RibbonWidget* w = impl->widget;
    QWidget* page = w->pages->widget(category);
    auto* layout = static_cast<QHBoxLayout*>(page->layout());
    auto* panel = new QFrame(page);
    panel->setFrameShape(QFrame::NoFrame);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(2, 0, 2, 0);
    v->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    v->addLayout(buttons);
    auto* caption = new QLabel(ToQString(name), panel);
    caption->setAlignment(Qt::AlignCenter);
    v->addWidget(caption);
    // The last layout item is the stretch, so inserting at count - 1 puts the panel in front of
    // it. On an empty page count is 1 and the panel goes to 0, then the line to 1, and the stretch
    // moves to 2.
    layout->insertWidget(layout->count() - 1, panel);
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->insertWidget(layout->count() - 1, line);
    w->panels[size_t(category)].push_back(RibbonWidget::Panel{buttons});
    return int(w->panels[size_t(category)].size()) - 1;
}

// The button takes text, picture, enabled state and mark from its default action, so
// UpdateCommandStates needs to know only the action. Category and panel must come from AddCategory
// and AddPanel; neither is checked.
void RibbonBar::AddPanelButton(int category, int panel, const CommandSpec& command)
{
    RibbonWidget* w = impl->widget;
    auto* button = new QToolButton;
    QAction* a = impl->frame->GetImpl()->MakeAction(impl->frame, command, button);
    button->setDefaultAction(a);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setMinimumWidth(56);
    w->panels[size_t(category)][size_t(panel)].buttons->addWidget(button);
}

void RibbonBar::AddTabRowMenu(const WString& text, const MenuItem& menu, const WString& tooltip, const WString&)
{
    RibbonWidget* w = impl->widget;
    auto* button = new QToolButton(w);
    button->setText(ToQString(text));
    button->setToolTip(ToQString(tooltip));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setMenu(impl->frame->GetImpl()->MakeMenu(impl->frame, menu, button));
    w->right->addWidget(button);
}

void RibbonBar::AddQuickAccessCommand(const CommandSpec& command)
{
    QAction* a = impl->frame->GetImpl()->MakeAction(impl->frame, command, impl->widget->quick);
    if (a->toolTip().isEmpty()) a->setToolTip(MenuText(command.text).remove(QLatin1Char('&')));
    impl->widget->quick->addAction(a);
}

// ---- Dockable panes -------------------------------------------------------------------------------

namespace {
Qt::DockWidgetArea AreaOf(DockSide s)
{
    switch (s) {
    case DockSide::Left: return Qt::LeftDockWidgetArea;
    case DockSide::Top: return Qt::TopDockWidgetArea;
    case DockSide::Bottom: return Qt::BottomDockWidgetArea;
    default: return Qt::RightDockWidgetArea;
    }
}
}   // namespace

// Makes the pane and docks it at the given side. Only the width and height of the rectangle are
// used, not its position. False when the frame is not made yet or the pane exists already.
bool DockablePane::CreatePane(MDIFrameWnd* frame, const WString& caption, const RECT& rect, UINT id, DockSide side)
{
    if (!frame || !frame->GetImpl() || IsCreated()) return false;
    auto* dock = new QDockWidget(ToQString(caption), frame->GetImpl()->main);
    dock->setObjectName(QStringLiteral("pane%1").arg(id));
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* client = new ClientWidget(this);
    // Half the size asked for, so the user can still shrink the pane: a width of 200 gives at
    // least 100. Very small requests count as 60 x 40 first, so a width of 50 gives 30.
    client->setMinimumSize(std::max(60, int(rect.right - rect.left)) / 2, std::max(40, int(rect.bottom - rect.top)) / 2);
    dock->setWidget(client);
    dock->resize(rect.right - rect.left, rect.bottom - rect.top);
    AttachWidgets(dock, client, frame, id);
    if (!FinishCreate()) return false;
    // The size asked for, which docking gives the pane (the minimum alone would be too short).
    dock->setProperty("requestedSize", QSize(rect.right - rect.left, rect.bottom - rect.top));
    DockToFrame(side);
    return true;
}

// Only one dimension can be asked for: the height at the top or bottom, the width at the sides;
// the other follows from the main window. Docking again goes back to the size first asked for, not
// to the one the user dragged it to.
void DockablePane::DockToFrame(DockSide side)
{
    auto* dock = qobject_cast<QDockWidget*>(NativeWidget());
    auto* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (!main) return;
    main->addDockWidget(AreaOf(side), dock);
    const QSize size = dock->property("requestedSize").toSize();
    if (side == DockSide::Top || side == DockSide::Bottom) main->resizeDocks({dock}, {size.height()}, Qt::Vertical);
    else main->resizeDocks({dock}, {size.width()}, Qt::Horizontal);
}

// Puts this pane into a tab group with the other one and brings it to the front. Does nothing
// unless both have their dock widgets.
void DockablePane::AttachToTabOf(DockablePane* other)
{
    auto* dock = qobject_cast<QDockWidget*>(NativeWidget());
    auto* target = other ? qobject_cast<QDockWidget*>(other->NativeWidget()) : nullptr;
    auto* main = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    if (main && target) {
        main->tabifyDockWidget(target, dock);
        dock->show();
        dock->raise();
    }
}

// Activating only raises the pane above others in its tab group; it does not give it the keyboard.
void DockablePane::ShowPane(bool show, bool activate)
{
    auto* dock = qobject_cast<QDockWidget*>(NativeWidget());
    if (!dock) return;
    dock->setVisible(show);
    if (show && activate) dock->raise();
}

// By Qt's meaning of visible, this is false as well while the main window is hidden.
bool DockablePane::IsPaneVisible() const
{
    auto* dock = qobject_cast<QDockWidget*>(NativeWidget());
    return dock && dock->isVisible();
}

void DockablePane::SetMinimumWidth(int32_t width)
{
    if (NativeClient()) NativeClient()->setMinimumWidth(width);
}

void DockablePane::SetIcon(const gdip::Image* icon)
{
    if (NativeWidget()) NativeWidget()->setWindowIcon(IconOf(icon));
}

// ---- Main frame ---------------------------------------------------------------------------------

namespace {
// As with the child frames, Qt's close request is refused and becomes WM_CLOSE, so a handler can
// keep the window open.
class MainWindow : public QMainWindow {
public:
    MDIFrameWnd* owner = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (owner) owner->SendMessage(WM_CLOSE, 0, 0);
    }
};
}   // namespace

MDIFrameWnd::MDIFrameWnd() : impl_(std::make_unique<Impl>()) {}

MDIFrameWnd::~MDIFrameWnd()
{
    // Its children still reach the frame while they go: they go while it is whole.
    if (IsCreated()) DestroyWindow();
    if (WinApp::Instance() && WinApp::Instance()->GetMainWnd() == this) WinApp::Instance()->SetMainWnd(nullptr);
}

// Creates the main window with the MDI area in its centre. Ribbon, bars, panes and documents need
// these widgets, so this must succeed before any of them is made.
bool MDIFrameWnd::LoadFrame(const WString& title, SIZE size)
{
    auto* main = new MainWindow;
    main->owner = this;
    main->setWindowTitle(ToQString(title));
    main->resize(size.cx, size.cy);
    main->setDockNestingEnabled(true);
    auto* client = new ClientWidget(this, main);
    client->setAttribute(Qt::WA_OpaquePaintEvent, false);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->mdi = new QMdiArea(client);
    impl_->mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    impl_->mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(impl_->mdi);
    main->setCentralWidget(client);
    impl_->main = main;
    AttachWidgets(main, client, nullptr, 0);
    // The callbacks keep the handle, not `this`: if the frame has gone when a signal arrives, the
    // lookup finds nothing and they do nothing. It is taken after AttachWidgets for that reason.
    const HWND self = GetSafeHwnd();
    QObject::connect(impl_->mdi, &QMdiArea::subWindowActivated, [self](QMdiSubWindow* sub) {
        // A null activation comes when the whole application loses focus: the child stays active.
        auto* frame = dynamic_cast<MDIFrameWnd*>(Window::FromHandle(self));
        if (!sub || !frame) return;
        frame->OnSubWindowActivated(sub);
    });
    impl_->updateTimer = new QTimer(main);
    // Four times a second each command is asked for its state, so handlers that answer must be
    // quick. The timer is a child of the main window and ends with it.
    impl_->updateTimer->setInterval(250);
    QObject::connect(impl_->updateTimer, &QTimer::timeout, [self] {
        if (auto* f = dynamic_cast<MDIFrameWnd*>(Window::FromHandle(self))) f->UpdateCommandStates();
    });
    impl_->updateTimer->start();
    if (!FinishCreate()) return false;
    return true;
}

// Tells the view that loses its place first and the new one second, then refreshes title and
// commands. A repeated signal for the same child ends early, so views are not told twice.
void MDIFrameWnd::OnSubWindowActivated(QMdiSubWindow* sub)
{
    {
        auto* s = dynamic_cast<SubWindow*>(sub);
        MDIChildWnd* child = s ? s->owner : nullptr;
        MDIChildWnd* old = impl_->active;
        if (child == old) return;
        impl_->active = child;
        View* oldView = old ? old->GetActiveView() : nullptr;
        View* newView = child ? child->GetActiveView() : nullptr;
        if (oldView) oldView->OnActivateView(false, newView, oldView);
        if (newView) newView->OnActivateView(true, newView, oldView);
        OnUpdateFrameTitle();
        UpdateCommandStates();
    }
}

// While a child is being destroyed its owner link is already null, so this gives null for it and
// not a frame about to be freed.
MDIChildWnd* MDIFrameWnd::MDIGetActive() const
{
    if (!impl_->mdi) return nullptr;
    // The current child stays the active one while a pane or another window has the focus.
    if (auto* s = dynamic_cast<SubWindow*>(impl_->mdi->currentSubWindow())) return s->owner;
    return impl_->active;
}

// Returns a list of its own, in order of creation, so that a caller may close children while going
// through it. Subwindows whose frame is already going are left out.
std::vector<MDIChildWnd*> MDIFrameWnd::MDIChildren() const
{
    std::vector<MDIChildWnd*> out;
    if (!impl_->mdi) return out;
    for (QMdiSubWindow* sub : impl_->mdi->subWindowList(QMdiArea::CreationOrder))
        if (auto* s = dynamic_cast<SubWindow*>(sub); s && s->owner) out.push_back(s->owner);
    return out;
}

void MDIFrameWnd::MDIActivate(MDIChildWnd* child)
{
    if (child) child->ActivateFrame();
}

// The ribbon widget takes the menu bar's place and belongs to the main window, while the RibbonBar
// object belongs to the frame. Needs LoadFrame first.
RibbonBar* MDIFrameWnd::CreateRibbonBar()
{
    ribbon_ = std::make_unique<RibbonBar>();
    auto* impl = new RibbonBar::Impl;
    impl->frame = this;
    impl->widget = new RibbonWidget(impl_->main);
    impl_->main->setMenuWidget(impl->widget);
    ribbon_->impl = impl;
    return ribbon_.get();
}

StatusBar* MDIFrameWnd::CreateStatusBar()
{
    status_ = std::make_unique<StatusBar>();
    auto* impl = new StatusBar::Impl;
    impl->frame = this;
    impl->bar = impl_->main->statusBar();
    status_->impl = impl;
    return status_.get();
}

ToolBar* MDIFrameWnd::CreateToolBar(const WString& title)
{
    auto tb = std::make_unique<ToolBar>();
    auto* impl = new ToolBar::Impl;
    impl->frame = this;
    impl->bar = new QToolBar(ToQString(title), impl_->main);
    // Named by order of creation, toolbar0, toolbar1 and so on. Qt recognises bars by this name
    // when it saves and restores a window layout, so a changed order would mix them up.
    impl->bar->setObjectName(QStringLiteral("toolbar%1").arg(toolbars_.size()));
    impl->bar->setIconSize(QSize(16, 16));
    impl_->main->addToolBar(Qt::TopToolBarArea, impl->bar);
    tb->impl = impl;
    toolbars_.push_back(std::move(tb));
    // The list holds pointers, so the address handed out stays valid when more bars are added.
    return toolbars_.back().get();
}

void MDIFrameWnd::AddAccelerator(UINT vk, bool control, bool shift, UINT command)
{
    impl_->accels.push_back(Impl::Accel{vk, control, shift, command});
}

// Looks for the pressed key among the accelerators; the first that fits wins. Both modifiers must
// match exactly, so an entry for Ctrl+S does not answer to Ctrl+Shift+S.
bool MDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        const bool control = IsKeyDown(VK_CONTROL), shift = IsKeyDown(VK_SHIFT);
        for (const Impl::Accel& a : impl_->accels) {
            if (a.vk == msg->wParam && a.control == control && a.shift == shift) {
                // The state is asked for now and not read from a button that may be a moment
                // behind. A disabled command still uses up the key, so it does not arrive in the
                // view as ordinary input.
                CmdUI ui = QueryCommand(a.command);
                if (ui.Enabled()) SendMessage(WM_COMMAND, a.command, 0);
                return true;
            }
        }
    }
    return false;
}

// Asks the command handlers for the state of every listed action and passes it to Qt. It runs from
// the timer, before a menu opens and after a command from an action.
void MDIFrameWnd::UpdateCommandStates()
{
    for (auto it = impl_->actions.begin(); it != impl_->actions.end();) {
        if (!it->second) {
            it = impl_->actions.erase(it);
            continue;
        }
        CmdUI ui = QueryCommand(it->first);
        QAction* a = it->second;
        a->setEnabled(ui.Enabled());
        // An action becomes checkable only when a handler has spoken about its mark, so plain
        // commands never show one. Any value other than 0 counts as checked. Setting the mark here
        // does not send the command.
        if (ui.CheckSet()) {
            a->setCheckable(true);
            a->setChecked(ui.Check() != 0);
        }
        ++it;
    }
    if (status_ && status_->impl) {
        for (auto& e : status_->impl->elements) {
            if (e.id && e.label) e.label->setEnabled(QueryCommand(e.id).Enabled());
        }
    }
}

void MDIFrameWnd::RecalcLayout()
{
    if (impl_->main) impl_->main->update();
}

// Gives "Quorlen" alone or, with an active document titled a.txt, "Quorlen - a.txt".
void MDIFrameWnd::OnUpdateFrameTitle()
{
    if (!impl_->main) return;
    QString title = QStringLiteral("Quorlen");
    if (MDIChildWnd* c = MDIGetActive()) {
        if (Document* d = c->GetActiveDocument()) title += QStringLiteral(" - ") + ToQString(d->GetTitle());
    }
    impl_->main->setWindowTitle(title);
}

// The first target that handles the command ends the search. After a focused pane come the active
// child with its view and document, then the frame and finally the application, so the closer a
// handler is to the user's work, the sooner it is asked.
bool MDIFrameWnd::OnCmdMsg(UINT id, CmdUI* ui)
{
    // A pane with the keyboard focus sees its commands first.
    for (Window* w = Window::GetFocus(); w; w = w->GetParent()) {
        if (w == this) break;
        if (dynamic_cast<DockablePane*>(w)) {
            // Starts at the focused window itself and climbs to the frame. The call names
            // CmdTarget so that overrides are passed by and a window does not hand the command on
            // along a route of its own.
            for (Window* p = Window::GetFocus(); p && p != this; p = p->GetParent())
                if (p->CmdTarget::OnCmdMsg(id, ui)) return true;
            break;
        }
    }
    if (MDIChildWnd* child = MDIGetActive()) {
        if (child->OnCmdMsg(id, ui)) return true;
    }
    if (CmdTarget::OnCmdMsg(id, ui)) return true;
    return WinApp::Instance() && WinApp::Instance()->OnCmdMsg(id, ui);
}

LRESULT MDIFrameWnd::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_CLOSE) {
        LRESULT r = 0;
        if (DispatchToTables(message, w, l, &r)) return r;
        // The default: close every document, then the frame, which ends the program.
        for (MDIChildWnd* c : MDIChildren()) {
            // The document destroys its own frames; only a frame without a document has to be
            // destroyed directly.
            if (Document* d = c->GetActiveDocument()) d->OnCloseDocument();
            else c->DestroyWindow();
        }
        DestroyWindow();
        // The frame object outlives its window and is deleted by the WinApp destructor, so going
        // on after DestroyWindow is in order.
        if (WinApp::Instance()) WinApp::Instance()->Quit(0);
        return 0;
    }
    return Window::WindowProc(message, w, l);
}

// ---- Looks --------------------------------------------------------------------------------------

namespace {
// Builds the colours of one look from five base colours. Selected text is black, so a look with a
// dark highlight must set HighlightedText to white afterwards, as 210 and 212 do.
QPalette LookPalette(QColor window, QColor button, QColor base, QColor text, QColor highlight)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window.lighter(105));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    // Setting a colour without a group sets it for the disabled state too, so these lines must
    // follow the general ones. Light text on a dark window gets a slightly darker grey than dark
    // text does.
    p.setColor(QPalette::Disabled, QPalette::WindowText, text.lightness() > 128 ? QColor(140, 140, 140) : QColor(150, 150, 150));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, text.lightness() > 128 ? QColor(140, 140, 140) : QColor(150, 150, 150));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    return p;
}
}   // namespace

// Sets style and colours for the whole program and may be called again to change them. Does
// nothing before the application object exists. All looks use the Fusion style except 210.
void ApplyVisualLook(int lookId)
{
    if (!qApp) return;
    QString styleName = QStringLiteral("Fusion");
    QPalette palette;
    switch (lookId) {
    case 210:
        styleName = QStringLiteral("Windows");
        palette = LookPalette(QColor(212, 208, 200), QColor(212, 208, 200), Qt::white, Qt::black, QColor(10, 36, 106));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        break;
    case 211:
        palette = LookPalette(QColor(246, 245, 244), QColor(238, 237, 234), Qt::white, Qt::black, QColor(182, 189, 210));
        break;
    case 212:
        palette = LookPalette(QColor(236, 233, 216), QColor(240, 238, 227), Qt::white, Qt::black, QColor(49, 106, 197));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        break;
    case 213:
        palette = LookPalette(QColor(195, 218, 249), QColor(221, 236, 254), Qt::white, Qt::black, QColor(255, 238, 194));
        break;
    case 214:
        palette = LookPalette(QColor(236, 233, 216), QColor(245, 244, 240), Qt::white, Qt::black, QColor(193, 210, 238));
        break;
    case 216:
        palette = LookPalette(QColor(83, 83, 83), QColor(104, 104, 104), QColor(238, 238, 238), QColor(240, 240, 240), QColor(255, 213, 120));
        // This look has light text on a dark window, but its input fields are nearly white, so
        // text inside them must be black to be readable.
        palette.setColor(QPalette::Text, Qt::black);
        break;
    case 217:
        palette = LookPalette(QColor(225, 230, 238), QColor(236, 239, 244), Qt::white, Qt::black, QColor(255, 226, 148));
        break;
    case 218:
        palette = LookPalette(QColor(203, 228, 229), QColor(220, 238, 238), Qt::white, Qt::black, QColor(255, 226, 148));
        break;
    // An unknown number gets the same look as 215: blue text on windows and buttons, black text in
    // fields.
    case 215:
    default:
        palette = LookPalette(QColor(213, 228, 242), QColor(227, 239, 255), Qt::white, QColor(21, 66, 139), QColor(255, 226, 148));
        palette.setColor(QPalette::Text, Qt::black);
        break;
    }
    // A look that sets its text colour sets it for every group: disabled text must stay grey, or
    // a disabled menu item reads as one that works.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    // The palette follows the style, so the look's colours hold whatever palette the style brings
    // along. If Qt doesn't know the style, the present one stays and only the colours change.
    if (QStyle* s = QStyleFactory::create(styleName)) QApplication::setStyle(s);
    QApplication::setPalette(palette);
}

void SetApplicationIcon(const gdip::Image* icon)
{
    if (qApp) QApplication::setWindowIcon(IconOf(icon));
}

// Shows the busy cursor for as long as the object lives. Qt stacks such cursors, so nested objects
// are allowed and the normal cursor returns when the outermost one ends.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }
