// Windows with numbered messages. A Window is a rectangle on screen with a client area that
// receives mouse, key, character, paint, size, timer, scroll and drop messages through its
// message procedure (WindowProc, which looks in the class's message table first). Messages can
// be sent (handled at once) or posted (handled later, in order, on the user-interface thread;
// posting works from any thread and a message for a window that is gone is dropped).
//
// The mouse capture, the keyboard focus and the caret behave as the program expects: a captured
// window receives every mouse message until it releases the capture; one caret exists per
// user-interface thread and creating it moves it to the new owner.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CmdTarget.h"
#include "platform/Cursor.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/Types.h"

class QWidget;

namespace platform_detail {
class ClientWidget;
struct WindowData;
}   // namespace platform_detail

class Window;

struct MSG {
    Window* window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;
constexpr DWORD WS_HSCROLL = 0x00100000u;

// What a WM_DROPFILES message carries (wParam points at it while the message is handled).
struct DropFiles {
    std::vector<WString> files;
    POINT point;   // client coordinates of the drop
};

// Mouse messages: wParam holds MK_ flags, lParam the client point (MAKELPARAM).
inline POINT PointFromLParam(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
inline LPARAM LParamFromPoint(POINT p) { return MAKELPARAM(p.x, p.y); }

class Window : public CmdTarget {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A child window at a rectangle of the parent's client area (or a top-level window when
    // parent is null or the style has WS_POPUP; a WS_POPUP window with a parent is a frameless
    // popup owned by it that never takes the focus, placed in screen coordinates). WS_HSCROLL /
    // WS_VSCROLL give it scroll bars.
    // Sends WM_CREATE; false when that returns -1.
    bool Create(Window* parent, const RECT& rect, DWORD style, UINT id = 0);
    // Destroys child windows first, sends WM_DESTROY, removes the window from the screen, then
    // calls PostNcDestroy (where windows that own themselves delete themselves).
    void DestroyWindow();
    bool IsCreated() const;
    HWND GetSafeHwnd() const;
    static Window* FromHandle(HWND hwnd);
    UINT GetDlgCtrlID() const;
    Window* GetParent() const;
    const std::vector<Window*>& Children() const;

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM w = 0, LPARAM l = 0);
    bool PostMessage(UINT message, WPARAM w = 0, LPARAM l = 0);
    static bool PostMessageTo(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    // Posts a copy of a record: when the message is handled, wParam points at the copy, which
    // lives until the handler returns. The sender may free its own record at once.
    static bool PostMessageCopy(HWND hwnd, UINT message, const void* data, size_t size, LPARAM l);
    // Handles one input message as the message loop does: PreTranslateMessage from the target
    // window up to its top-level window first; when none consumes it, WindowProc. True when a
    // pre-translation consumed it.
    static bool PumpMessage(const MSG& msg);
    virtual LRESULT WindowProc(UINT message, WPARAM w, LPARAM l);
    LRESULT DefWindowProc(UINT message, WPARAM w, LPARAM l);
    virtual bool PreTranslateMessage(MSG* msg);
    // WM_COMMAND: routes the command along OnCmdMsg; true when a handler took it.
    virtual bool OnCommand(UINT id);
    // Asks the route what state a command has (enabled, checked).
    CmdUI QueryCommand(UINT id);

    // Geometry (client coordinates of the parent for MoveWindow).
    void MoveWindow(const RECT& rect, bool repaint = true);
    RECT GetClientRect() const;
    RECT GetWindowRect() const;   // screen coordinates
    void ClientToScreen(POINT& p) const;
    void ScreenToClient(POINT& p) const;
    void ShowWindow(int command);
    bool IsWindowVisible() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void SetWindowText(const WString& text);
    WString GetWindowText() const;
    void BringToTop();

    // Painting: the next paint covers the invalid area; UpdateWindow paints it at once.
    void Invalidate(bool erase = true);
    void InvalidateRect(const RECT* rect, bool erase = true);
    void UpdateWindow();
    // A window whose contents stay where they are when it grows or shrinks at its right or
    // bottom edge: a resize without repaint paints only what it uncovers.
    void SetStaticContents(bool on);
    // The paint context of the WM_PAINT being handled (null outside WM_PAINT).
    DC* CurrentPaintDC();
    RECT PaintRect() const;
    // The paint region as disjoint rectangles (PaintRect bounds them).
    const std::vector<RECT>& PaintRects() const;
    // Paints the whole client area, child windows over it, into a new bitmap of its size that
    // starts filled with `under`: pixels the paint leaves alone keep that colour.
    GdiBitmap PrintClient(COLORREF under);
    // What the screen shows of the client area now, as the paints so far have left it (a null
    // bitmap where the screen cannot be read).
    GdiBitmap ShownClient() const;

    // Focus, capture, timers, cursor, drops.
    void SetFocus();
    static Window* GetFocus();
    void SetCapture();
    static void ReleaseCapture();
    static Window* GetCapture();
    void SetTimer(uintptr_t id, uint32_t milliseconds);
    void KillTimer(uintptr_t id);
    void DragAcceptFiles(bool accept);
    void SetClassCursor(SystemCursor cursor);

    // Scroll bars of a window created with WS_HSCROLL / WS_VSCROLL. A bar whose page covers its
    // range is hidden. Positions are kept within min .. max − page + 1.
    void SetScrollInfo(int bar, int minPos, int maxPos, int page, int pos, bool redraw = true);
    int GetScrollPos(int bar) const;
    int SetScrollPos(int bar, int pos, bool redraw = true);   // returns the old position
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    int GetScrollPage(int bar) const;
    int GetScrollLimit(int bar) const;   // max − page + 1, at least min
    // The thumb's position while it is dragged (SB_THUMBTRACK, SB_THUMBPOSITION), in full: the
    // message's 16-bit copy of it wraps on large surfaces.
    int GetScrollTrackPos(int bar) const;
    bool IsScrollBarShown(int bar) const;

    // The widget that shows this window (platform use only).
    QWidget* NativeWidget() const;
    QWidget* NativeClient() const;
    platform_detail::WindowData* Data() const { return data_.get(); }

protected:
    // Called last by DestroyWindow; windows that own themselves delete themselves here.
    virtual void PostNcDestroy() {}
    // Platform subclasses (frames, dialogs) supply their own widgets: outer is what the parent
    // places, client receives the input and paint of the client area.
    void AttachWidgets(QWidget* outer, platform_detail::ClientWidget* client, Window* parent, UINT id);
    bool FinishCreate();

private:
    std::unique_ptr<platform_detail::WindowData> data_;
};

// The caret: one per user-interface thread. CreateCaret moves it to the new owner (hidden).
void CreateCaret(Window* owner, int32_t width, int32_t height);
void DestroyCaret();
void SetCaretPos(int32_t x, int32_t y);
void ShowCaret(Window* owner);
void HideCaret(Window* owner);
// Where the one caret stands and whether it shows.
struct CaretInfo {
    Window* owner = nullptr;
    RECT rect{};   // client coordinates of the owner
    bool visible = false;
};
CaretInfo GetCaretState();

// Lock keys (the low bit of the key state: toggled on).
bool IsKeyToggled(UINT virtualKey);
// Whether a key is held down now (Shift, Control).
bool IsKeyDown(UINT virtualKey);

// A client DC: measures text and makes compatible bitmaps for a window. Drawing on it outside a
// paint reaches the screen at the window's next paint only through the window's own buffers.
class ClientDC : public DC {
public:
    explicit ClientDC(Window* window);
};

// The paint DC of the WM_PAINT being handled by a window.
class PaintDC : public DC {
public:
    explicit PaintDC(Window* window);
    RECT PaintRect() const { return rect_; }

private:
    RECT rect_{};
};
