// Message boxes, the common dialogs (file open and save, colour, font), popup menus and the modal
// dialog base. Each has a seam for tests: with the headless switch on, nothing modal is ever
// shown; answers come from queues that tests fill, and what would have been shown is recorded.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/Types.h"
#include "platform/Window.h"

// ---- Test seam -------------------------------------------------------------------------------

class Dialog;

namespace ui_script {

// While on, message boxes, dialogs and popup menus never show; each takes the next queued answer
// (or its default) at once.
void SetHeadless(bool on);

struct MessageBoxRecord {
    WString text;
    WString caption;
    UINT type = 0;
};
// The answer of the next message box (IDOK, IDYES, IDNO, IDCANCEL); without one, the box's
// default button (the first, or the second with MB_DEFBUTTON2).
void QueueMessageBoxAnswer(int answer);
const std::vector<MessageBoxRecord>& MessageBoxes();

struct FileDialogRecord {
    WString title;
    WString filter;
    WString initialFolder;
    bool save = false;
};
// The paths the next open dialog returns (empty: cancelled); the path the next save dialog
// returns (empty: cancelled) with the filter index it reports (1-based).
void QueueOpenFiles(std::vector<WString> paths);
void QueueSaveFile(WString path, int filterIndex = 1);
const std::vector<FileDialogRecord>& FileDialogs();

void QueueColor(std::optional<COLORREF> color);
// The font the next font dialog returns (none: cancelled), with the colour chosen beside its
// effects.
void QueueFont(std::optional<LOGFONTW> font, COLORREF colour = RGB(0, 0, 0));

struct PopupMenuRecord {
    std::vector<UINT> ids;   // the commands the menu held, in order (0 for separators)
    POINT screenPoint{};
    Window* owner = nullptr;
};
// The command the next popup menu chooses (0: dismissed).
void QueuePopupChoice(UINT id);
const std::vector<PopupMenuRecord>& PopupMenus();

// Runs in place of a modal dialog's loop, after OnInitDialog, and returns its result; it may
// drive the dialog through messages first. Without a handler a headless dialog returns IDCANCEL.
void SetModalHandler(std::function<int(Dialog&)> handler);
struct DialogRecord {
    WString caption;
};
const std::vector<DialogRecord>& Dialogs();

// Forgets every queue, record and handler.
void Reset();

}   // namespace ui_script

// ---- Message boxes and common dialogs ---------------------------------------------------------

// A message box owned by a window (or none): MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL with
// an icon flag. Returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(Window* owner, const WString& text, const WString& caption, UINT type);

// Filters are written "description|pattern|description|pattern||" (patterns separated by ';').
struct FileDialogOptions {
    WString title;
    WString filter;
    WString initialFolder;
    WString initialName;
    bool multiSelect = false;
    bool fileMustExist = false;
    bool confirmOverwrite = false;
};
bool ShowOpenFileDialog(Window* owner, const FileDialogOptions& options, std::vector<WString>& paths);
bool ShowSaveFileDialog(Window* owner, const FileDialogOptions& options, WString& path, int* filterIndex);

// The colour dialog, fully opened, starting at a colour. False when cancelled.
bool ShowColorDialog(Window* owner, COLORREF initial, COLORREF& chosen);
// The font dialog (screen fonts with effects: strike-out, underline and a colour, which opens
// the colour dialog). The colour starts as given and holds the one chosen. False when cancelled.
bool ShowFontDialog(Window* owner, LOGFONTW& chosen, COLORREF& colour);
// A font's style name as the font dialog shows it: "Bold" as 粗体, "Condensed Italic" as 窄斜体.
// A name with a word it does not know, or one already in Chinese, stays as it is.
WString ChineseFontStyleName(const WString& style);

// ---- Menus ---------------------------------------------------------------------------------

struct MenuItem {
    UINT id = 0;             // 0 for a popup or a separator
    WString text;            // '&' marks the access key
    std::vector<MenuItem> items;
    bool separator = false;
    bool IsPopup() const { return !items.empty(); }
    static MenuItem Separator()
    {
        MenuItem m;
        m.separator = true;
        return m;
    }
};

// Shows a popup menu at a screen point. The items' states come from the owner's command route;
// the chosen command is sent to the owner as WM_COMMAND. Returns the chosen id (0: none).
UINT TrackPopupMenu(const MenuItem& popup, POINT screenPoint, Window* owner);

// ---- Modal dialogs ---------------------------------------------------------------------------

// Dialog units: a template size in dialog units turns into pixels this way.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);

class Dialog : public Window {
public:
    Dialog();
    ~Dialog() override;

    // The caption and the client size of the dialog, in pixels.
    void SetTemplate(const WString& caption, SIZE clientSize);
    const WString& Caption() const { return caption_; }

    // Runs the dialog modally over its parent; returns the code given to EndDialog.
    int DoModal(Window* parent);
    // Creates the dialog as a modeless child of a parent (for panes and hidden helpers).
    bool CreateModeless(Window* parent, const RECT& rect, bool visible);
    void EndDialog(int result);
    bool IsModal() const { return modal_; }

    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;

private:
    WString caption_;
    SIZE size_{300, 200};
    bool modal_ = false;
    int result_ = IDCANCEL;
    bool ended_ = false;
    class QDialog* qdialog_ = nullptr;
};

// A plain text label and a push button of the platform (used by simple dialogs).
class StaticText : public Window {
public:
    bool Create(Window* parent, const RECT& rect, const WString& text, UINT id = 0);
    void SetText(const WString& text);
};

class PushButton : public Window {
public:
    // A click sends WM_COMMAND with the button's id to the parent.
    bool Create(Window* parent, const RECT& rect, const WString& text, UINT id, bool isDefault = false);
};

// A small icon drawn from an image at its natural size.
class IconView : public Window {
public:
    bool Create(Window* parent, POINT at, const gdip::Image* image);
};
