// The Qt widgets behind windows. Included by platform sources only.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "platform/Window.h"

class QPainter;

namespace platform_detail {

// The client area of a window: turns Qt's events into the window's messages.
class ClientWidget : public QWidget {
public:
    explicit ClientWidget(Window* owner, QWidget* parent = nullptr);
    void Detach() { owner_ = nullptr; }
    Window* Owner() const { return owner_; }
    void SetCursorShape(SystemCursor c);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    Window* owner_;
};

// A scroll bar that paints in bands of rows, with the same pixels as QScrollBar: the toolkit
// spreads the fill of a shape more than about 95 rows tall over its thread pool, and a tall
// bar's few lines and rects then cost more in waking threads than in pixels.
QScrollBar* NewScrollBar(Qt::Orientation orientation, QWidget* parent);

// A window with scroll bars: the client widget beside a vertical and above a horizontal bar.
class ScrollFrame : public QWidget {
public:
    ScrollFrame(Window* owner, ClientWidget* client, bool hbar, bool vbar, QWidget* parent);
    QScrollBar* Bar(int which) const { return which == SB_HORZ ? h_ : v_; }
    void Detach() { owner_ = nullptr; }
    void Relayout();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void OnAction(int which, int action);
    Window* owner_;
    ClientWidget* client_;
    QScrollBar* h_ = nullptr;
    QScrollBar* v_ = nullptr;
};

struct ScrollState {
    int min = 0, max = 0, page = 0, pos = 0, track = 0;
};

struct WindowData {
    HWND hwnd = 0;
    UINT id = 0;
    DWORD style = 0;
    Window* parent = nullptr;
    std::vector<Window*> children;
    QPointer<QWidget> outer;
    QPointer<ClientWidget> client;
    ScrollFrame* scrollFrame = nullptr;
    ScrollState scroll[2];
    std::map<uintptr_t, QTimer*> timers;
    SystemCursor classCursor = IDC_ARROW;
    bool acceptFiles = false;
    bool destroying = false;

    // What the program invalidated and no paint has covered yet (client coordinates).
    QRegion invalid;
    // The paint in progress.
    QPainter* paintPainter = nullptr;
    RECT paintRect{};
    std::vector<RECT> paintRects;   // the paint region, as disjoint rectangles
    std::unique_ptr<DC> paintDC;
};

// The cursor the current mouse message asked for; applied when the message is done.
void BeginCursorTracking(ClientWidget* w);
void EndCursorTracking(ClientWidget* w);

// Releases the mouse grab and the capture before a modal window opens.
void ReleaseGrabsForModal();

// The window whose client widget is w (or an ancestor of w).
Window* WindowOfWidget(const QWidget* w);

}   // namespace platform_detail
