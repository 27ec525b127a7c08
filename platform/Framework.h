// The application framework: the application object and its message loop, documents with their
// views and child frames made by a document template, scroll views, and the main frame with its
// MDI area, ribbon-like bar, status bar, toolbars and dockable panes. Commands go from the main
// frame to the active child frame, its active view and the view's document, then to the child
// frame, the main frame and the application; a command nobody handles is disabled.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/Dialogs.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Settings.h"
#include "platform/Window.h"

class Document;
class DocTemplate;
class View;
class MDIChildWnd;
class MDIFrameWnd;

// ---- Application ------------------------------------------------------------------------------

// Installs the toolkit's own Chinese texts (file, colour and font dialogs, message box buttons)
// into the running application, once. False when they cannot be loaded; the dialogs then keep
// their English texts.
bool LoadSystemTranslations();

class WinApp : public CmdTarget {
public:
    WinApp();
    ~WinApp() override;
    static WinApp* Instance();

    // Creates the toolkit's application when there is none, runs InitInstance, the message
    // loop and ExitInstance; returns the exit code.
    int Run(int argc, char** argv);
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return 0; }

    MDIFrameWnd* GetMainWnd() const { return mainWnd_; }
    // The application owns its main frame and deletes it when it goes.
    void SetMainWnd(MDIFrameWnd* frame) { mainWnd_ = frame; }

    void AddDocTemplate(DocTemplate* tmpl);
    const std::vector<DocTemplate*>& DocTemplates() const { return templates_; }
    // Opens a file as a document; an already open file only activates its frame.
    Document* OpenDocumentFile(const WString& path);
    // A new empty document of the first template.
    Document* NewDocument();
    // A file named on the command line is opened, otherwise a new document is made.
    bool ProcessShellCommand(const std::vector<WString>& args);
    const std::vector<WString>& Arguments() const { return args_; }

    RecentFileList& RecentFiles() { return recent_; }
    void LoadStdProfileSettings(int maxRecent);
    void AddToRecentFileList(const WString& path);

    // Ends the message loop.
    void Quit(int code = 0);

    bool OnCmdMsg(UINT id, CmdUI* ui) override;

    DECLARE_MESSAGE_TABLE()

protected:
    // The recent-file commands open their file.
    void OnOpenRecentFile(UINT id);
    void OnUpdateRecentFile(CmdUI* ui);
    // Exit closes the main window, which asks about every modified document first.
    void OnAppExit();

private:
    MDIFrameWnd* mainWnd_ = nullptr;
    std::vector<DocTemplate*> templates_;
    std::vector<WString> args_;
    RecentFileList recent_{4};
    std::unique_ptr<class QApplication> ownApp_;
};

// ---- Documents, views, frames --------------------------------------------------------------------

class Document : public CmdTarget {
public:
    Document();
    ~Document() override;

    virtual bool OnNewDocument() { return true; }
    virtual bool OnOpenDocument(const WString& path) { return true; }
    // Closes every frame of the document and deletes it.
    virtual void OnCloseDocument();

    const WString& GetTitle() const { return title_; }
    void SetTitle(const WString& title);
    const WString& GetPathName() const { return path_; }
    // Sets the path, the title (the file name) and, when asked, the recent-file entry.
    void SetPathName(const WString& path, bool addToRecent = true);
    DocTemplate* GetDocTemplate() const { return template_; }

    const std::vector<View*>& Views() const { return views_; }
    void AddView(View* v);
    void RemoveView(View* v);

    bool OnCmdMsg(UINT id, CmdUI* ui) override;

private:
    friend class DocTemplate;
    WString title_;
    WString path_;
    DocTemplate* template_ = nullptr;
    std::vector<View*> views_;
    bool closing_ = false;
};

class View : public Window {
public:
    View();
    ~View() override;

    Document* GetDocument() const { return document_; }
    MDIChildWnd* GetParentFrame() const;
    virtual void OnInitialUpdate() { Invalidate(); }
    virtual void OnActivateView(bool activate, View* activated, View* deactivated) {}
    virtual void OnPrepareDC(DC* dc) {}
    virtual void OnDraw(DC* dc) {}

    bool OnCmdMsg(UINT id, CmdUI* ui) override;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;

protected:
    void PostNcDestroy() override;

private:
    friend class DocTemplate;
    friend class Document;
    Document* document_ = nullptr;
};

// Map modes of scroll views.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// A view over a surface larger than its window, with scroll bars. Sizes are in device pixels
// unless named logical.
class ScrollView : public View {
public:
    ScrollView();

    void SetScrollSizes(int mapMode, SIZE totalLogical, SIZE page = SIZE{}, SIZE line = SIZE{});
    // The scroll position in device pixels.
    POINT GetDeviceScrollPosition() const;
    void ScrollToDevicePosition(POINT p);
    // Sets the bars from the current sizes and the client size.
    void UpdateBars();
    void OnPrepareDC(DC* dc) override;

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;

protected:
    // The base handling of the scroll bars and the wheel: line and page steps, top and bottom,
    // the thumb, clamped to the range; the wheel scrolls three lines a notch, at most a page.
    LRESULT OnScrollBase(int bar, UINT code, int thumbPos);
    LRESULT OnMouseWheelBase(WPARAM w, LPARAM l);
    // Scrolls the window contents by the change of position (repaints).
    void ScrollWindowBy(int dx, int dy);
    // The thumb position a scroll message stands for, in full 32 bits.
    int ThumbPosition(int bar, WPARAM w) const;

    int mapMode_ = MM_TEXT;
    SIZE totalLog_{};
    SIZE totalDev_{};
    SIZE pageDev_{};
    SIZE lineDev_{};
};

class MDIChildWnd : public Window {
public:
    MDIChildWnd();
    ~MDIChildWnd() override;

    // Made by the document template inside the main frame's MDI area.
    bool CreateInFrame(MDIFrameWnd* frame, const WString& title);
    View* GetActiveView() const { return activeView_; }
    void SetActiveView(View* view) { activeView_ = view; }
    Document* GetActiveDocument() const;
    void ActivateFrame();
    void SetTitle(const WString& title);
    MDIFrameWnd* GetMDIFrame() const { return frame_; }

    bool OnCmdMsg(UINT id, CmdUI* ui) override;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;

protected:
    void PostNcDestroy() override;

private:
    friend class MDIFrameWnd;
    View* activeView_ = nullptr;
    MDIFrameWnd* frame_ = nullptr;
    class QMdiSubWindow* sub_ = nullptr;
};

class DocTemplate {
public:
    // The resource string holds seven fields separated by line feeds (window title, document
    // name, new-file name, filter name, filter extension, file type id, file type name).
    DocTemplate(UINT resourceId, const WString& resourceString, std::function<Document*()> makeDocument,
                std::function<MDIChildWnd*()> makeFrame, std::function<View*()> makeView);
    ~DocTemplate();

    // Opens a document from a file (path given) or a new one (no path). Null on failure.
    Document* OpenDocumentFile(const WString* path);
    const std::vector<Document*>& Documents() const { return documents_; }
    WString ResourceField(int index) const;
    void RemoveDocument(Document* doc);

private:
    UINT id_;
    std::vector<WString> fields_;
    std::function<Document*()> makeDocument_;
    std::function<MDIChildWnd*()> makeFrame_;
    std::function<View*()> makeView_;
    std::vector<Document*> documents_;
    int untitledCount_ = 0;
};

// ---- Bars --------------------------------------------------------------------------------------

// A command button or menu item bound to a command id; its state follows the command route.
struct CommandSpec {
    UINT id = 0;
    WString text;                        // button or menu text ('&' marks the access key)
    WString tooltip;
    const gdip::Image* icon = nullptr;   // small (16 px) or large (32 px) image, may be null
};

class StatusBar {
public:
    StatusBar() = default;
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;
    // Panes in order; separators count as elements.
    void AddPane(UINT id, const WString& text);
    void AddSeparator();
    void SetPaneText(int element, const WString& text);
    WString GetPaneText(int element) const;
    struct Impl;
    Impl* impl = nullptr;
};

class ToolBar {
public:
    ToolBar() = default;
    ~ToolBar();
    ToolBar(const ToolBar&) = delete;
    ToolBar& operator=(const ToolBar&) = delete;
    void AddButton(const CommandSpec& command);
    void AddSeparator();
    // A button with no command of its own that opens a menu.
    void AddMenuButton(const MenuItem& menu, const gdip::Image* icon, const WString& tooltip);
    void SetVisible(bool visible);
    bool IsVisible() const;
    struct Impl;
    Impl* impl = nullptr;
};

// A toolbar inside one of the program's windows (a pane's own bar). Its buttons send WM_COMMAND
// to that window alone, not along the frame's command route; the tooltip is shown on hover.
class ChildToolBar {
public:
    ChildToolBar() = default;
    ~ChildToolBar();
    ChildToolBar(const ChildToolBar&) = delete;
    ChildToolBar& operator=(const ChildToolBar&) = delete;
    bool Create(Window* owner);
    bool IsCreated() const { return impl != nullptr; }
    void AddButton(const CommandSpec& command);
    // The height the bar needs, and where it goes in the owner's client area.
    int32_t FixedHeight() const;
    void MoveTo(const RECT& rect);
    // Clicks a button as the user does; false when the bar has no button with that id.
    bool Click(UINT id);
    // Shows a button pressed in (a page or mode it stands for is the current one) or not.
    void SetChecked(UINT id, bool checked);
    bool IsChecked(UINT id) const;
    struct Impl;
    Impl* impl = nullptr;
};

class RibbonBar {
public:
    RibbonBar() = default;
    ~RibbonBar();
    RibbonBar(const RibbonBar&) = delete;
    RibbonBar& operator=(const RibbonBar&) = delete;
    // The application button and its menu: the main commands, the recent files, the bottom row.
    void SetApplicationButton(const WString& tooltip, const gdip::Image* image);
    void AddMainCommand(const CommandSpec& command);
    void SetRecentFilesTitle(const WString& title, int width);
    void AddMainBottomCommand(const CommandSpec& command);
    // Categories (tabs) with panels of large buttons.
    int AddCategory(const WString& name);
    int AddPanel(int category, const WString& name);
    void AddPanelButton(int category, int panel, const CommandSpec& command);
    // Drop-down buttons on the tab row, right aligned.
    void AddTabRowMenu(const WString& text, const MenuItem& menu, const WString& tooltip, const WString& description);
    void AddQuickAccessCommand(const CommandSpec& command);
    struct Impl;
    Impl* impl = nullptr;
};

// Sides for docking.
enum class DockSide { Left, Right, Top, Bottom };

// A dockable pane of the main frame; its client area is an ordinary window.
class DockablePane : public Window {
public:
    bool CreatePane(MDIFrameWnd* frame, const WString& caption, const RECT& rect, UINT id, DockSide side);
    void DockToFrame(DockSide side);
    void AttachToTabOf(DockablePane* other);
    void ShowPane(bool show, bool activate);
    bool IsPaneVisible() const;
    void SetIcon(const gdip::Image* icon);
    // The narrowest the pane's client area may become.
    void SetMinimumWidth(int32_t width);
};

// ---- Main frame --------------------------------------------------------------------------------

class MDIFrameWnd : public Window {
public:
    MDIFrameWnd();
    ~MDIFrameWnd() override;

    // Creates the main window (title, size) and sends WM_CREATE, in which the frame builds its
    // bars. False when creation fails.
    bool LoadFrame(const WString& title, SIZE size);

    MDIChildWnd* MDIGetActive() const;
    std::vector<MDIChildWnd*> MDIChildren() const;
    void MDIActivate(MDIChildWnd* child);

    RibbonBar* CreateRibbonBar();
    StatusBar* CreateStatusBar();
    ToolBar* CreateToolBar(const WString& title);
    RibbonBar* Ribbon() const { return ribbon_.get(); }
    StatusBar* GetStatusBar() const { return status_.get(); }

    // Keyboard shortcuts: Ctrl + a letter sends a command.
    void AddAccelerator(UINT virtualKey, bool control, bool shift, UINT command);
    bool PreTranslateMessage(MSG* msg) override;

    // Refreshes the enabled and checked states of every bar item and menu item now.
    void UpdateCommandStates();
    // Re-lays out the frame (bars and panes).
    void RecalcLayout();
    // Shows and hides the main window's title as "title - Quorlen".
    void OnUpdateFrameTitle();

    bool OnCmdMsg(UINT id, CmdUI* ui) override;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;

    // The commands every bar and menu knows, by id (platform use).
    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }
    void OnSubWindowActivated(class QMdiSubWindow* sub);

protected:
    void PostNcDestroy() override {}

private:
    friend class MDIChildWnd;
    friend class DockablePane;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<RibbonBar> ribbon_;
    std::unique_ptr<StatusBar> status_;
    std::vector<std::unique_ptr<ToolBar>> toolbars_;
};

// The icon every window of the program shows in its title bar.
void SetApplicationIcon(const gdip::Image* icon);

// ---- Looks ---------------------------------------------------------------------------------

// Visual looks, by their ids 210-218: classic, Office XP, Windows XP, Office 2003, Visual
// Studio 2005, and the Office 2007 blue, black, silver and aqua styles.
void ApplyVisualLook(int lookId);

// Shows the wait cursor until the object goes.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
};
