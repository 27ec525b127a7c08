/*
 * Implements a message-driven window class on top of Qt widgets. Qt events reach a ClientWidget,
 * which turns them into messages: mouse and key input goes through PumpMessage, so that parent
 * windows can pre-translate it, while paint, focus, size and drop events go to SendMessage. Both
 * end in WindowProc, which tries the command and message tables and then DefWindowProc. Posted
 * messages pass through one PostOffice object and name their target by handle. Capture, focus,
 * cursor and caret are shared by all windows, and DestroyWindow clears the capture, focus and
 * caret if its window holds them.
 */
#include "platform/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QWheelEvent>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/detail/QtBridge.h"
#include "platform/detail/WindowWidgets.h"

using namespace platform_detail;

// ---- Handles and posted messages --------------------------------------------------------------

namespace {

// Guards g_handles, which posting may read from one thread while another creates or destroys
// windows. The mutex is not recursive, so no message is sent while it is held.
std::mutex g_handleMutex;
std::unordered_map<HWND, Window*> g_handles;
// Counting up from 1 leaves 0 for "not created" and keeps a new window from getting messages
// posted to a destroyed one.
std::atomic<HWND> g_nextHandle{1};

Window* g_capture = nullptr;
Window* g_focus = nullptr;

const QEvent::Type kPostedMessageEvent = QEvent::Type(QEvent::registerEventType());

// Keeps a handle rather than a pointer, because the window may be destroyed between posting and
// delivery.
class PostedMessage : public QEvent {
public:
    PostedMessage(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(kPostedMessageEvent), hwnd(h), message(m), wParam(w), lParam(l) {}
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<uint8_t> payload;   // a copied record; wParam points at it on delivery
    bool hasPayload = false;
};

// Lives on the user-interface thread and delivers posted messages to windows still alive.
class PostOffice : public QObject {
public:
    // A message whose window has gone in the meantime is dropped. The payload belongs to the
    // event, which Qt deletes after handling, so a handler must copy what it wants to keep from
    // wParam.
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedMessageEvent) return QObject::event(e);
        auto* pm = static_cast<PostedMessage*>(e);
        WPARAM wp = pm->hasPayload ? reinterpret_cast<WPARAM>(pm->payload.data()) : pm->wParam;
        if (Window* w = Window::FromHandle(pm->hwnd)) w->SendMessage(pm->message, wp, pm->lParam);
        return true;
    }
};

PostOffice* ThePostOffice()
{
    // Made on first use. The move to the application's thread lets messages run there even when
    // the first call comes from another thread; without an application object it stays on the
    // calling thread.
    static PostOffice* office = [] {
        auto* o = new PostOffice;
        if (QCoreApplication::instance()) o->moveToThread(QCoreApplication::instance()->thread());
        return o;
    }();
    return office;
}

// The cursor the message being handled asked for.
SystemCursor g_pendingCursor = IDC_ARROW;
// One record for all windows, so it may describe another widget; EndCursorTracking therefore
// compares the widget's own shape as well.
SystemCursor g_currentCursor = IDC_ARROW;
QPointer<ClientWidget> g_cursorWidget;
// While set, SetSystemCursor only records the shape and EndCursorTracking applies the last one.
bool g_inMouseMessage = false;

Qt::CursorShape ToQtCursor(SystemCursor c)
{
    switch (c) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

UINT KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Letters and digits give their upper-case ASCII codes, and F3 gives VK_F1 + 2. Keys not listed,
// such as punctuation, give 0; keyPressEvent then sends no WM_KEYDOWN but still the WM_CHAR.
UINT VirtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
    }
}

bool g_lockState[3] = {false, false, false};   // caps, num, scroll as last seen

}   // namespace

// ---- Widgets ---------------------------------------------------------------------------------

namespace platform_detail {

// Climbs to the nearest client widget that has an owner, passing over client widgets without one;
// null gives null.
Window* WindowOfWidget(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* c = dynamic_cast<const ClientWidget*>(p)) {
            if (c->Owner()) return c->Owner();
        }
    }
    return nullptr;
}

// Comes before a mouse message is pumped, with EndCursorTracking after it. A capturing window
// supplies its class cursor even while the mouse is over another window.
void BeginCursorTracking(ClientWidget* w)
{
    g_cursorWidget = w;
    g_inMouseMessage = true;
    // Every mouse message starts from the window's class cursor; the handler may change it.
    Window* owner = Window::GetCapture() ? Window::GetCapture() : (w ? w->Owner() : nullptr);
    g_pendingCursor = owner ? owner->Data()->classCursor : IDC_ARROW;
}

void EndCursorTracking(ClientWidget* w)
{
    g_inMouseMessage = false;
    if (!w) return;
    if (g_pendingCursor != g_currentCursor || w->cursor().shape() != ToQtCursor(g_pendingCursor)) {
        w->setCursor(ToQtCursor(g_pendingCursor));
        g_currentCursor = g_pendingCursor;
    }
}

void ReleaseGrabsForModal()
{
    if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
    Window::ReleaseCapture();
}

ClientWidget::ClientWidget(Window* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    // Qt does not erase an opaque widget before painting, so WM_PAINT has to cover the whole
    // invalid area; DefWindowProc does this for windows that do not handle it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without tracking Qt reports moves only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void ClientWidget::SetCursorShape(SystemCursor c) { setCursor(ToQtCursor(c)); }

bool ClientWidget::event(QEvent* e)
{
    // Tab belongs to the window, not to focus navigation.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // Let the window's own key handling see every key first.
        e->accept();
        return true;
    }
    return QWidget::event(e);
}

// Lends the painter to the window for one WM_PAINT. CurrentPaintDC builds its DC on it, and the
// handler can read the dirty area as a bounding box from PaintRect or piece by piece from
// PaintRects.
void ClientWidget::paintEvent(QPaintEvent* e)
{
    if (!owner_) return;
    QPainter painter(this);
    WindowData* d = owner_->Data();
    // Subtracted before the message goes out, so that what the handler invalidates while painting
    // stays recorded for the next UpdateWindow.
    d->invalid -= e->region();
    d->paintPainter = &painter;
    d->paintRect = FromQRect(e->rect());
    d->paintRects.clear();
    for (const QRect& r : e->region()) d->paintRects.push_back(FromQRect(r));
    painter.setClipRegion(e->region());
    owner_->SendMessage(WM_PAINT, 0, 0);
    // The handler may have destroyed the window, and d with it. Otherwise the DC goes first,
    // because it draws through the painter, and the painter pointer must not outlive this
    // function.
    if (owner_) {
        d->paintDC.reset();
        d->paintPainter = nullptr;
        d->paintRect = RECT{};
        d->paintRects.clear();
    }
}

void ClientWidget::mousePressEvent(QMouseEvent* e)
{
    if (!owner_) return;
    UINT msg = e->button() == Qt::LeftButton ? WM_LBUTTONDOWN : e->button() == Qt::RightButton ? WM_RBUTTONDOWN : 0;
    if (!msg) return;
    if (focusPolicy() != Qt::NoFocus && !hasFocus()) setFocus(Qt::MouseFocusReason);
    BeginCursorTracking(this);
    QPoint p = e->position().toPoint();
    Window::PumpMessage(MSG{owner_, msg, KeyFlags(e->buttons(), e->modifiers()), MAKELPARAM(p.x(), p.y())});
    EndCursorTracking(this);
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (!owner_) return;
    UINT msg = e->button() == Qt::LeftButton ? WM_LBUTTONUP : e->button() == Qt::RightButton ? WM_RBUTTONUP : 0;
    if (!msg) return;
    // A capturing window gets the release in its own coordinates, hence the detour over the screen
    // position. With its client area at (100, 100), a release at (90, 120) arrives as (-10, 20);
    // MAKELPARAM keeps the sign, having 32 bits for each coordinate.
    Window* target = Window::GetCapture() ? Window::GetCapture() : owner_;
    QPoint global = e->globalPosition().toPoint();
    POINT p{global.x(), global.y()};
    target->ScreenToClient(p);
    BeginCursorTracking(this);
    Window::PumpMessage(MSG{target, msg, KeyFlags(e->buttons(), e->modifiers()), MAKELPARAM(p.x, p.y)});
    EndCursorTracking(this);
}

// Qt sends this event in place of the second press, so the left button yields WM_LBUTTONDBLCLK
// without another WM_LBUTTONDOWN. Other buttons are treated as a plain press.
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!owner_) return;
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    QPoint p = e->position().toPoint();
    BeginCursorTracking(this);
    Window::PumpMessage(MSG{owner_, WM_LBUTTONDBLCLK, KeyFlags(e->buttons(), e->modifiers()), MAKELPARAM(p.x(), p.y())});
    EndCursorTracking(this);
}

void ClientWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (!owner_) return;
    Window* target = Window::GetCapture() ? Window::GetCapture() : owner_;
    QPoint global = e->globalPosition().toPoint();
    POINT p{global.x(), global.y()};
    target->ScreenToClient(p);
    BeginCursorTracking(this);
    Window::PumpMessage(MSG{target, WM_MOUSEMOVE, KeyFlags(e->buttons(), e->modifiers()), MAKELPARAM(p.x, p.y)});
    EndCursorTracking(this);
}

void ClientWidget::wheelEvent(QWheelEvent* e)
{
    if (!owner_) return;
    int delta = e->angleDelta().y();
    if (delta == 0) return;
    QPoint g = e->globalPosition().toPoint();
    UINT keys = KeyFlags(e->buttons(), e->modifiers());
    // Key flags fill the low word, the signed delta the high word: -120 is 0xFF88, so wParam is
    // 0xFF880000 with no keys down. lParam holds screen coordinates, unlike the other mouse
    // messages.
    WPARAM w = WPARAM(uint32_t(keys & 0xFFFF) | (uint32_t(uint16_t(int16_t(delta))) << 16));
    Window::PumpMessage(MSG{owner_, WM_MOUSEWHEEL, w, MAKELPARAM(g.x(), g.y())});
}

// Sends WM_KEYDOWN and then one WM_CHAR for each UTF-16 unit of the key's text. A handler may
// destroy the window or its widget, so self and owner_ are tested again before each character.
void ClientWidget::keyPressEvent(QKeyEvent* e)
{
    if (!owner_) return;
    if (e->key() == Qt::Key_CapsLock) g_lockState[0] = !g_lockState[0];
    if (e->key() == Qt::Key_NumLock) g_lockState[1] = !g_lockState[1];
    if (e->key() == Qt::Key_ScrollLock) g_lockState[2] = !g_lockState[2];
    QPointer<ClientWidget> self(this);
    Window* target = owner_;
    UINT vk = VirtualKey(e->key());
    bool consumed = false;
    if (vk) {
        MSG m{target, WM_KEYDOWN, vk, LPARAM(e->isAutoRepeat() ? 0x40000000 : 0) | 1};
        // A key whose down message a window consumed (an accelerator, say) makes no character.
        consumed = Window::PumpMessage(m);
    }
    if (consumed || !self) return;
    // The characters the key makes, as the platform's key translation delivers them.
    QString text = e->text();
    // Delete and Escape make no character, Enter makes a carriage return and Backspace makes 8.
    // The control codes come last and replace Qt's text: Ctrl+A makes 1, Ctrl+C makes 3.
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Escape) text.clear();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) text = QStringLiteral("\r");
    if (e->key() == Qt::Key_Backspace) text = QString(QChar(8));
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        text = QString(QChar(1 + (e->key() - Qt::Key_A)));
    for (QChar c : text) {
        if (!self || !self->owner_) return;
        Window::PumpMessage(MSG{self->owner_, WM_CHAR, WPARAM(c.unicode()), 1});
    }
}

void ClientWidget::keyReleaseEvent(QKeyEvent* e)
{
    // While a key is held, Qt can report a release before each repeated press; only the real
    // release becomes WM_KEYUP.
    if (!owner_ || e->isAutoRepeat()) return;
    UINT vk = VirtualKey(e->key());
    if (vk) Window::PumpMessage(MSG{owner_, WM_KEYUP, vk, LPARAM(0xC0000001)});
}

void ClientWidget::inputMethodEvent(QInputMethodEvent* e)
{
    // Committed text arrives as characters, one UTF-16 unit each.
    QPointer<ClientWidget> self(this);
    // Text still being composed is not passed on. A character outside the basic plane becomes two
    // WM_CHAR messages, high surrogate first.
    const QString text = e->commitString();
    for (QChar c : text) {
        if (!self || !self->owner_) break;
        Window::PumpMessage(MSG{self->owner_, WM_CHAR, WPARAM(c.unicode()), 1});
    }
    e->accept();
}

// Input methods place their candidate list by this rectangle, so it follows the program's own
// caret in client coordinates. When this window does not own the caret, a small rectangle at the
// top left is given instead.
QVariant ClientWidget::inputMethodQuery(Qt::InputMethodQuery q) const
{
    if (q == Qt::ImCursorRectangle || q == Qt::ImAnchorRectangle) {
        CaretInfo c = GetCaretState();
        if (owner_ && c.owner == owner_) return QRect(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        return QRect(0, 0, 1, 16);
    }
    if (q == Qt::ImEnabled) return true;
    return QWidget::inputMethodQuery(q);
}

void ClientWidget::focusInEvent(QFocusEvent*)
{
    if (!owner_) return;
    g_focus = owner_;
    owner_->SendMessage(WM_SETFOCUS, 0, 0);
}

void ClientWidget::focusOutEvent(QFocusEvent*)
{
    if (!owner_) return;
    // Cleared only if it still names this window: SetFocus stores the new window before Qt moves
    // the focus, and the old widget's focus-out must not wipe that.
    if (g_focus == owner_) g_focus = nullptr;
    owner_->SendMessage(WM_KILLFOCUS, 0, 0);
}

void ClientWidget::resizeEvent(QResizeEvent*)
{
    if (owner_) owner_->SendMessage(WM_SIZE, 0, MAKELPARAM(width(), height()));
}

void ClientWidget::dragEnterEvent(QDragEnterEvent* e)
{
    if (owner_ && owner_->Data()->acceptFiles && e->mimeData()->hasUrls()) e->acceptProposedAction();
    else e->ignore();
}

void ClientWidget::dragMoveEvent(QDragMoveEvent* e)
{
    if (owner_ && owner_->Data()->acceptFiles && e->mimeData()->hasUrls()) e->acceptProposedAction();
    else e->ignore();
}

void ClientWidget::dropEvent(QDropEvent* e)
{
    if (!owner_ || !owner_->Data()->acceptFiles) return;
    // Lives on the stack, so the pointer in wParam is valid only while the handler runs. Only
    // local files are listed, so the list can be empty.
    DropFiles drop;
    for (const QUrl& u : e->mimeData()->urls())
        if (u.isLocalFile()) drop.files.push_back(FromQString(u.toLocalFile()));
    QPoint p = e->position().toPoint();
    drop.point = POINT{p.x(), p.y()};
    e->acceptProposedAction();
    owner_->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(&drop), 0);
}

void ClientWidget::closeEvent(QCloseEvent* e)
{
    // Closing is the window's decision: WM_CLOSE, whose default destroys the window.
    e->ignore();
    if (owner_) owner_->SendMessage(WM_CLOSE, 0, 0);
}

void ClientWidget::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

namespace {

// Paints as QScrollBar does, in bands of rows: each band is the whole control with the paint's
// clip narrowed to its rows. Rows are rasterised independently of each other, so the pixels are
// those of one paint. The clip is the paint engine's system clip, which the toolkit sets to what
// is being painted (in device pixels) before the paint and reads when a painter begins.
class BandedScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    // Along its length in bands: the toolkit fills up to 95 spans on the calling thread, and a
    // tall fill (a span or two a row) or a long line (a span a pixel) beyond that wakes its
    // thread pool, costing more than the paint. Rows of 64, columns of 95 (the fewest bands).
    void paintEvent(QPaintEvent* e) override
    {
        const int kBand = orientation() == Qt::Vertical ? 64 : 95;
        QPaintEngine* engine = nullptr;
        {
            // Exists only to reach the paint engine. It has to end before QScrollBar::paintEvent
            // begins its own painter, since a widget takes one active painter at a time.
            QPainter probe(this);
            engine = probe.paintEngine();
        }
        const QRegion whole = engine ? engine->systemClip() : QRegion();
        const QRect bounds = whole.boundingRect();
        const bool vertical = orientation() == Qt::Vertical;
        // Without an engine the clip is empty and its extent 0, so this plain paint also keeps the
        // loops below from using a null engine.
        if ((vertical ? bounds.height() : bounds.width()) <= kBand) {
            QScrollBar::paintEvent(e);
            return;
        }
        if (vertical) {
            // The intersection trims the last band: a clip of rows 0 to 199 gives bands at 0, 64,
            // 128 and 192, the last with 8 rows.
            for (int y = bounds.top(); y <= bounds.bottom(); y += kBand) {
                engine->setSystemClip(whole & QRect(bounds.left(), y, bounds.width(), kBand));
                QScrollBar::paintEvent(e);
            }
        } else {
            for (int x = bounds.left(); x <= bounds.right(); x += kBand) {
                engine->setSystemClip(whole & QRect(x, bounds.top(), kBand, bounds.height()));
                QScrollBar::paintEvent(e);
            }
        }
        // The clip would otherwise stay narrowed to the last band for what is painted next.
        engine->setSystemClip(whole);
    }
};

}   // namespace

QScrollBar* NewScrollBar(Qt::Orientation orientation, QWidget* parent) { return new BandedScrollBar(orientation, parent); }

ScrollFrame::ScrollFrame(Window* owner, ClientWidget* client, bool hbar, bool vbar, QWidget* parent)
    : QWidget(parent), owner_(owner), client_(client)
{
    client_->setParent(this);
    // Bars start hidden until SetScrollInfo finds them needed. The -1 passed on release lies
    // outside Qt's action numbers, and OnAction turns it into SB_THUMBPOSITION.
    if (hbar) {
        h_ = NewScrollBar(Qt::Horizontal, this);
        h_->hide();
        connect(h_, &QScrollBar::actionTriggered, this, [this](int a) { OnAction(SB_HORZ, a); });
        connect(h_, &QScrollBar::sliderReleased, this, [this] { OnAction(SB_HORZ, -1); });
    }
    if (vbar) {
        v_ = NewScrollBar(Qt::Vertical, this);
        v_->hide();
        connect(v_, &QScrollBar::actionTriggered, this, [this](int a) { OnAction(SB_VERT, a); });
        connect(v_, &QScrollBar::sliderReleased, this, [this] { OnAction(SB_VERT, -1); });
    }
}

void ScrollFrame::Relayout()
{
    int w = width(), h = height();
    const int bw = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // isVisible would also be false for a bar whose window is not on screen yet, and the client
    // would then cover its place.
    bool hv = h_ && !h_->isHidden(), vv = v_ && !v_->isHidden();
    // A 300 by 200 frame with both bars 16 wide leaves the client 284 by 184 and a free 16 by 16
    // corner.
    int cw = w - (vv ? bw : 0), ch = h - (hv ? bw : 0);
    client_->setGeometry(0, 0, std::max(0, cw), std::max(0, ch));
    if (hv) h_->setGeometry(0, ch, std::max(0, cw), bw);
    if (vv) v_->setGeometry(cw, 0, bw, std::max(0, ch));
}

void ScrollFrame::resizeEvent(QResizeEvent*) { Relayout(); }

// Turns a slider action into WM_HSCROLL or WM_VSCROLL, followed by SB_ENDSCROLL. Qt emits the
// action after moving the slider but before changing the value, so the move can still be undone
// here.
void ScrollFrame::OnAction(int which, int action)
{
    if (!owner_) return;
    QScrollBar* bar = Bar(which);
    UINT code;
    int pos = bar->sliderPosition();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    case -1: code = SB_THUMBPOSITION; pos = bar->value(); break;
    default: return;
    }
    // The window decides where the bar goes: put the slider back and tell it.
    if (action != QAbstractSlider::SliderMove && action != -1) {
        // A drag is exempt, since this would pull the thumb away from under the mouse.
        QSignalBlocker block(bar);
        bar->setSliderPosition(owner_->Data()->scroll[which].pos);
    }
    UINT msg = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    // wParam has room for 16 bits of the position, so 70000 arrives there as 4464. The full value
    // is stored first, for GetScrollTrackPos.
    owner_->Data()->scroll[which].track = pos;
    Window* o = owner_;
    o->SendMessage(msg, WPARAM((uint32_t(uint16_t(pos)) << 16) | code), 0);
    // The first message may have destroyed the window.
    if (owner_) owner_->SendMessage(msg, SB_ENDSCROLL, 0);
}

}   // namespace platform_detail

// ---- Window -----------------------------------------------------------------------------------

Window::Window() : data_(std::make_unique<WindowData>()) {}

// Handles a window deleted while still created. The derived part of the object is already gone, so
// WM_DESTROY could no longer reach its handlers; child windows still go through DestroyWindow and
// get theirs.
Window::~Window()
{
    if (IsCreated()) {
        // A window destroyed as an object: take its widgets and handle away without messages.
        data_->destroying = true;
        // A copy, because each child removes itself from the list as it is destroyed.
        for (Window* c : std::vector<Window*>(data_->children)) c->DestroyWindow();
        if (data_->client) data_->client->Detach();
        if (data_->scrollFrame) data_->scrollFrame->Detach();
        if (data_->outer) data_->outer->deleteLater();
        if (data_->outer) data_->outer->hide();
    }
    if (data_->hwnd) {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        g_handles.erase(data_->hwnd);
    }
    if (data_->parent) {
        auto& sib = data_->parent->data_->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    if (g_capture == this) g_capture = nullptr;
    if (g_focus == this) g_focus = nullptr;
    if (GetCaretState().owner == this) DestroyCaret();
}

// Builds the widgets, registers the window and sends WM_CREATE. With WS_POPUP the parent is only
// the owner; otherwise the window sits inside the parent's client widget. False means that it
// already existed, or that the WM_CREATE handler returned -1 and everything has been taken down
// again.
bool Window::Create(Window* parent, const RECT& rect, DWORD style, UINT id)
{
    if (IsCreated()) return false;
    QWidget* parentWidget = (parent && !(style & WS_POPUP)) ? parent->NativeClient() : nullptr;
    auto* client = new ClientWidget(this);
    data_->style = style;
    QWidget* outer = client;
    // With scroll bars outer is a frame around client and bars; without them outer and client are
    // the same widget. Moving and showing go to outer, painting to client.
    if (style & (WS_HSCROLL | WS_VSCROLL)) {
        auto* frame = new ScrollFrame(this, client, style & WS_HSCROLL, style & WS_VSCROLL, parentWidget);
        data_->scrollFrame = frame;
        outer = frame;
    } else {
        client->setParent(parentWidget);
    }
    if (!parentWidget && (style & WS_POPUP) && parent && parent->NativeWidget()) {
        // An owned popup (a drop-down list): no frame, above its owner, never taking the focus.
        outer->setParent(parent->NativeWidget()->window(),
                         Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        outer->setAttribute(Qt::WA_ShowWithoutActivating);
    } else if (!parentWidget) {
        outer->setWindowFlags(Qt::Window);
    }
    AttachWidgets(outer, client, parent, id);
    outer->setGeometry(ToQRect(rect));
    // Qt holds back the resize event of a widget not yet shown, so without this the WM_CREATE
    // handler would find a wrong client size.
    if (data_->scrollFrame) data_->scrollFrame->Relayout();
    if (!FinishCreate()) return false;
    if (style & WS_DISABLED) outer->setEnabled(false);
    if (style & WS_VISIBLE) outer->show();
    return true;
}

void Window::AttachWidgets(QWidget* outer, ClientWidget* client, Window* parent, UINT id)
{
    data_->outer = outer;
    data_->client = client;
    // A popup's owner is stored here too, so the popup is destroyed with it and PumpMessage offers
    // it the popup's input.
    data_->parent = parent;
    data_->id = id;
    if (parent) parent->data_->children.push_back(this);
    data_->hwnd = g_nextHandle++;
    std::lock_guard<std::mutex> lock(g_handleMutex);
    g_handles[data_->hwnd] = this;
}

bool Window::FinishCreate()
{
    ThePostOffice();
    if (SendMessage(WM_CREATE, 0, 0) == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

// The order matters: children first, then WM_DESTROY while widgets and handle still work, then
// timers and shared state, widgets, and handle. The destroying flag makes a nested call from a
// handler do nothing. Afterwards the object can be created again.
void Window::DestroyWindow()
{
    if (!IsCreated() || data_->destroying) return;
    data_->destroying = true;
    for (Window* c : std::vector<Window*>(data_->children)) c->DestroyWindow();
    SendMessage(WM_DESTROY, 0, 0);
    for (auto& [id, t] : data_->timers) {
        t->stop();
        t->deleteLater();
    }
    data_->timers.clear();
    if (g_capture == this) ReleaseCapture();
    if (g_focus == this) g_focus = nullptr;
    if (GetCaretState().owner == this) DestroyCaret();
    // Comes before hiding, which can make Qt send focus and other events that would otherwise turn
    // into messages.
    if (data_->client) data_->client->Detach();
    if (data_->scrollFrame) data_->scrollFrame->Detach();
    if (data_->outer) {
        data_->outer->hide();
        data_->outer->setParent(nullptr);
        // Put off because this call can come from inside the widget's own event, for example
        // closeEvent by way of WM_CLOSE.
        data_->outer->deleteLater();
    }
    data_->outer = nullptr;
    data_->client = nullptr;
    data_->scrollFrame = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        g_handles.erase(data_->hwnd);
    }
    data_->hwnd = 0;
    if (data_->parent) {
        auto& sib = data_->parent->data_->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        data_->parent = nullptr;
    }
    data_->destroying = false;
    data_->scroll[0] = data_->scroll[1] = ScrollState{};
    // No member is touched after this call, so the object may be gone when it returns.
    PostNcDestroy();
}

bool Window::IsCreated() const { return data_->hwnd != 0; }
HWND Window::GetSafeHwnd() const { return data_->hwnd; }

// Null for 0 and for a destroyed window. The lock covers only the lookup, so the pointer holds
// only as long as the window is not destroyed.
Window* Window::FromHandle(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(g_handleMutex);
    auto it = g_handles.find(hwnd);
    return it == g_handles.end() ? nullptr : it->second;
}

UINT Window::GetDlgCtrlID() const { return data_->id; }
Window* Window::GetParent() const { return data_->parent; }
const std::vector<Window*>& Window::Children() const { return data_->children; }

LRESULT Window::SendMessage(UINT message, WPARAM w, LPARAM l) { return WindowProc(message, w, l); }

bool Window::PostMessage(UINT message, WPARAM w, LPARAM l)
{
    return PostMessageTo(GetSafeHwnd(), message, w, l);
}

// Touches only the locked table and Qt's thread-safe postEvent, so other threads can call it. True
// means queued, not delivered.
bool Window::PostMessageTo(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (!hwnd) return false;
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        if (!g_handles.count(hwnd)) return false;
    }
    QCoreApplication::postEvent(ThePostOffice(), new PostedMessage(hwnd, message, w, l));
    return true;
}

// True only when some PreTranslateMessage consumed the message, not when the window's handler
// processed it; keyPressEvent decides by this whether characters follow.
bool Window::PumpMessage(const MSG& original)
{
    MSG msg = original;
    if (!msg.window || !msg.window->IsCreated()) return false;
    // Pre-translation from the target up to its top-level window. A window may go away while
    // it pre-translates; its handle tells.
    std::vector<HWND> chain;
    for (Window* w = msg.window; w; w = w->GetParent()) chain.push_back(w->GetSafeHwnd());
    for (HWND h : chain) {
        Window* w = FromHandle(h);
        if (!w) continue;
        if (w->PreTranslateMessage(&msg)) return true;
    }
    // Delivery goes to the original target even if a pre-translation changed msg.window; changes
    // to the message and its parameters do take effect.
    HWND target = chain.front();
    if (Window* w = FromHandle(target)) w->WindowProc(msg.message, msg.wParam, msg.lParam);
    return false;
}

// The bytes are copied before this returns, so the caller may free its buffer at once.
bool Window::PostMessageCopy(HWND hwnd, UINT message, const void* data, size_t size, LPARAM l)
{
    if (!hwnd) return false;
    {
        std::lock_guard<std::mutex> lock(g_handleMutex);
        if (!g_handles.count(hwnd)) return false;
    }
    auto* e = new PostedMessage(hwnd, message, 0, l);
    const auto* bytes = static_cast<const uint8_t*>(data);
    e->payload.assign(bytes, bytes + size);
    e->hasPayload = true;
    QCoreApplication::postEvent(ThePostOffice(), e);
    return true;
}

// A command with lParam 0 goes through OnCommand to the command tables first. If nobody takes it,
// it goes on to the message tables like other messages, and last to DefWindowProc.
LRESULT Window::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_COMMAND) {
        if (l == 0 && OnCommand(LOWORD(w))) return 0;
    }
    LRESULT result = 0;
    if (DispatchToTables(message, w, l, &result)) return result;
    return DefWindowProc(message, w, l);
}

LRESULT Window::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        if (DC* dc = CurrentPaintDC()) {
            // The face of the current look, on which its window text is legible.
            const QColor face = QGuiApplication::palette().color(QPalette::Window);
            RECT r = GetClientRect();
            dc->FillSolidRect(r, RGB(uint8_t(face.red()), uint8_t(face.green()), uint8_t(face.blue())));
        }
        return 0;
    default:
        return 0;
    }
}

bool Window::PreTranslateMessage(MSG*) { return false; }

bool Window::OnCommand(UINT id) { return OnCmdMsg(id, nullptr); }

// Takes the same route as a command but with a CmdUI to fill in; a command nobody answers comes
// back disabled.
CmdUI Window::QueryCommand(UINT id)
{
    CmdUI ui(id);
    if (!OnCmdMsg(id, &ui)) ui.Enable(false);
    return ui;
}

void Window::MoveWindow(const RECT& rect, bool repaint)
{
    if (!data_->outer) return;
    data_->outer->setGeometry(ToQRect(rect));
    if (data_->scrollFrame) data_->scrollFrame->Relayout();
    if (repaint) data_->outer->update();
}

RECT Window::GetClientRect() const
{
    if (!data_->client) return RECT{};
    return RECT{0, 0, data_->client->width(), data_->client->height()};
}

RECT Window::GetWindowRect() const
{
    if (!data_->outer) return RECT{};
    QPoint tl = data_->outer->mapToGlobal(QPoint(0, 0));
    return RECT{tl.x(), tl.y(), tl.x() + data_->outer->width(), tl.y() + data_->outer->height()};
}

void Window::ClientToScreen(POINT& p) const
{
    if (!data_->client) return;
    QPoint g = data_->client->mapToGlobal(QPoint(p.x, p.y));
    p = POINT{g.x(), g.y()};
}

void Window::ScreenToClient(POINT& p) const
{
    if (!data_->client) return;
    QPoint c = data_->client->mapFromGlobal(QPoint(p.x, p.y));
    p = POINT{c.x(), c.y()};
}

void Window::ShowWindow(int command)
{
    if (!data_->outer) return;
    switch (command) {
    case SW_HIDE: data_->outer->hide(); break;
    case SW_SHOWMAXIMIZED: data_->outer->showMaximized(); break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        data_->outer->setAttribute(Qt::WA_ShowWithoutActivating);
        data_->outer->show();
        break;
    default: data_->outer->show(); break;
    }
}

bool Window::IsWindowVisible() const { return data_->outer && data_->outer->isVisible(); }

void Window::EnableWindow(bool enable)
{
    if (data_->outer) data_->outer->setEnabled(enable);
}

bool Window::IsWindowEnabled() const { return data_->outer && data_->outer->isEnabled(); }

void Window::SetWindowText(const WString& text)
{
    if (data_->outer) data_->outer->setWindowTitle(ToQString(text));
}

WString Window::GetWindowText() const
{
    return data_->outer ? FromQString(data_->outer->windowTitle()) : WString();
}

void Window::BringToTop()
{
    if (data_->outer) data_->outer->raise();
}

void Window::Invalidate(bool) { InvalidateRect(nullptr); }

// Null means the whole client area, and a rectangle is cut to it. Qt gets the area to paint later,
// while invalid lets UpdateWindow paint it at once.
void Window::InvalidateRect(const RECT* rect, bool)
{
    if (!data_->client) return;
    const QRect r = rect ? ToQRect(*rect) & data_->client->rect() : data_->client->rect();
    data_->invalid += r;
    data_->client->update(r);
}

// With static contents Qt keeps the painted pixels on a resize and repaints only what is newly
// exposed, which fits contents anchored at the top left.
void Window::SetStaticContents(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(data_->outer), static_cast<QWidget*>(data_->client)})
        if (w) w->setAttribute(Qt::WA_StaticContents, on);
}

void Window::UpdateWindow()
{
    // Paints what is invalid now, and nothing when nothing is. The toolkit paints it all (or
    // keeps it dirty until the window can be painted); what a child covered stays its own.
    if (!data_->client || !data_->client->isVisible() || data_->invalid.isEmpty()) return;
    const QRegion invalid = std::exchange(data_->invalid, QRegion());
    data_->client->repaint(invalid);
}

DC* Window::CurrentPaintDC()
{
    if (!data_->paintPainter) return nullptr;
    if (!data_->paintDC) data_->paintDC = std::make_unique<PaintDC>(this);
    return data_->paintDC.get();
}

RECT Window::PaintRect() const { return data_->paintRect; }
const std::vector<RECT>& Window::PaintRects() const { return data_->paintRects; }

// Paints into an image without the screen. The under colour remains wherever nothing is painted,
// and the result is empty when there is no client widget.
GdiBitmap Window::PrintClient(COLORREF under)
{
    GdiBitmap out;
    if (!data_->client) return out;
    const QSize size = data_->client->size();
    if (!out.Create(size.width(), size.height())) return out;
    QImage& image = out.Data()->image;
    image.fill(FromColorRef(under));
    // No window background: only what the window and its children paint lands on the image.
    data_->client->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return out;
}

GdiBitmap Window::ShownClient() const
{
    GdiBitmap out;
    QWidget* client = data_->client;
    if (!client || !client->window()->windowHandle() || !client->screen()) return out;
    const QPoint at = client->mapTo(client->window(), QPoint(0, 0));
    const QPixmap shown =
        client->screen()->grabWindow(client->window()->winId(), at.x(), at.y(), client->width(), client->height());
    if (shown.isNull() || !out.Create(shown.width(), shown.height())) return out;
    QPainter painter(&out.Data()->image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, shown);
    return out;
}

void Window::SetFocus()
{
    Window* old = g_focus;
    if (old == this) return;
    // Set before Qt moves the focus, so that the handlers this triggers find GetFocus already
    // naming the new window.
    g_focus = this;
    if (data_->client) {
        data_->client->setFocusPolicy(Qt::StrongFocus);
        data_->client->setFocus(Qt::OtherFocusReason);
    }
    // Without a real activation (hidden windows, tests) the messages still arrive.
    if (!data_->client || !data_->client->hasFocus()) {
        // Had the widget got the focus, focusOutEvent and focusInEvent would already have sent
        // both messages.
        if (old && old->IsCreated()) old->SendMessage(WM_KILLFOCUS, 0, 0);
        SendMessage(WM_SETFOCUS, 0, 0);
    }
}

Window* Window::GetFocus() { return g_focus; }

void Window::SetCapture()
{
    Window* old = g_capture;
    g_capture = this;
    if (old && old != this && old->IsCreated()) old->SendMessage(WM_CAPTURECHANGED, 0, 0);
    if (data_->client && data_->client->isVisible()) data_->client->grabMouse();
}

void Window::ReleaseCapture()
{
    Window* old = g_capture;
    // Cleared before the message, so that a WM_CAPTURECHANGED handler calling ReleaseCapture does
    // not set off another.
    g_capture = nullptr;
    if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
    if (old && old->IsCreated()) old->SendMessage(WM_CAPTURECHANGED, 0, 0);
}

Window* Window::GetCapture() { return g_capture; }

// An id already in use restarts its timer with the new interval. It then fires repeatedly until
// KillTimer or DestroyWindow.
void Window::SetTimer(uintptr_t id, uint32_t milliseconds)
{
    if (!data_->client) return;
    QTimer*& t = data_->timers[id];
    if (!t) {
        t = new QTimer(data_->client);
        HWND h = GetSafeHwnd();
        // Holds the handle instead of this, so a tick after the window has gone finds nothing.
        QObject::connect(t, &QTimer::timeout, [h, id] {
            if (Window* w = Window::FromHandle(h)) w->SendMessage(WM_TIMER, id, 0);
        });
    }
    t->start(int(milliseconds));
}

void Window::KillTimer(uintptr_t id)
{
    auto it = data_->timers.find(id);
    if (it == data_->timers.end()) return;
    it->second->stop();
    // The call may come from this timer's own WM_TIMER handler, so deletion has to wait.
    it->second->deleteLater();
    data_->timers.erase(it);
}

void Window::DragAcceptFiles(bool accept)
{
    data_->acceptFiles = accept;
    if (data_->client) data_->client->setAcceptDrops(accept);
}

void Window::SetClassCursor(SystemCursor cursor)
{
    data_->classCursor = cursor;
    if (data_->client) data_->client->SetCursorShape(cursor);
}

// Keeps the state even without a scroll bar. For range 0 to 99 and page 10 the position can reach
// 90, where the page shows 90 to 99, and the bar is needed because 100 exceeds 10.
void Window::SetScrollInfo(int bar, int minPos, int maxPos, int page, int pos, bool)
{
    if (bar != SB_HORZ && bar != SB_VERT) return;
    ScrollState& s = data_->scroll[bar];
    s.min = minPos;
    s.max = std::max(minPos, maxPos);
    s.page = std::max(0, page);
    // Range and page must be stored first, as GetScrollLimit reads them; its result is never below
    // min, which clamp requires.
    s.pos = std::clamp(pos, s.min, GetScrollLimit(bar));
    if (!data_->scrollFrame) return;
    QScrollBar* qb = data_->scrollFrame->Bar(bar);
    if (!qb) return;
    QSignalBlocker block(qb);
    const bool needed = s.page > 0 ? (s.max - s.min + 1) > s.page : s.max > s.min;
    qb->setRange(s.min, GetScrollLimit(bar));
    qb->setPageStep(std::max(1, s.page));
    qb->setSingleStep(std::max(1, s.page / 10));
    qb->setValue(s.pos);
    if (qb->isHidden() == needed) {
        qb->setVisible(needed);
        data_->scrollFrame->Relayout();
    }
}

int Window::GetScrollPos(int bar) const { return (bar == SB_HORZ || bar == SB_VERT) ? data_->scroll[bar].pos : 0; }

int Window::SetScrollPos(int bar, int pos, bool)
{
    if (bar != SB_HORZ && bar != SB_VERT) return 0;
    ScrollState& s = data_->scroll[bar];
    int old = s.pos;
    s.pos = std::clamp(pos, s.min, GetScrollLimit(bar));
    if (data_->scrollFrame) {
        if (QScrollBar* qb = data_->scrollFrame->Bar(bar)) {
            QSignalBlocker block(qb);
            qb->setValue(s.pos);
        }
    }
    return old;
}

void Window::GetScrollRange(int bar, int* minPos, int* maxPos) const
{
    const ScrollState& s = data_->scroll[bar == SB_VERT ? 1 : 0];
    if (minPos) *minPos = s.min;
    if (maxPos) *maxPos = s.max;
}

int Window::GetScrollTrackPos(int bar) const { return data_->scroll[bar == SB_VERT ? 1 : 0].track; }

int Window::GetScrollPage(int bar) const { return data_->scroll[bar == SB_VERT ? 1 : 0].page; }

// The last position at which the page still ends at max. Page 0 counts as 1, and for 0 to 99 with
// page 200 the limit is 0.
int Window::GetScrollLimit(int bar) const
{
    const ScrollState& s = data_->scroll[bar == SB_VERT ? 1 : 0];
    return std::max(s.min, s.max - std::max(s.page - 1, 0));
}

bool Window::IsScrollBarShown(int bar) const
{
    if (!data_->scrollFrame) return false;
    QScrollBar* qb = data_->scrollFrame->Bar(bar);
    return qb && !qb->isHidden();
}

QWidget* Window::NativeWidget() const { return data_->outer; }
QWidget* Window::NativeClient() const { return data_->client; }

// ---- Cursor ----------------------------------------------------------------------------------

void SetSystemCursor(SystemCursor cursor)
{
    g_pendingCursor = cursor;
    // Outside a mouse message (a key, a timer), show it at once.
    if (!g_inMouseMessage && g_cursorWidget) {
        g_cursorWidget->setCursor(ToQtCursor(cursor));
        g_currentCursor = cursor;
    }
}

SystemCursor GetCurrentCursor() { return g_pendingCursor; }

namespace {
std::optional<POINT> g_testCursorPos;
}

POINT GetCursorPos()
{
    if (g_testCursorPos) return *g_testCursorPos;
    const QPoint p = QCursor::pos();
    return POINT{p.x(), p.y()};
}

void SetCursorPosForTest(std::optional<POINT> point) { g_testCursorPos = point; }

// ---- Caret -----------------------------------------------------------------------------------

namespace {

class CaretWidget : public QWidget {
public:
    explicit CaretWidget(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0));
    }
};

struct Caret {
    Window* owner = nullptr;
    QPointer<CaretWidget> widget;
    QTimer* blink = nullptr;
    int32_t w = 0, h = 0, x = 0, y = 0;
    // A new caret needs one ShowCaret; after a further HideCaret it needs two.
    int hideCount = 1;   // shown when 0
    bool blinkOn = true;
};
Caret g_caret;

void RefreshCaret()
{
    if (!g_caret.widget) return;
    g_caret.widget->setGeometry(g_caret.x, g_caret.y, std::max(1, g_caret.w), std::max(1, g_caret.h));
    g_caret.widget->setVisible(g_caret.hideCount == 0 && g_caret.blinkOn);
    if (g_caret.widget->isVisible()) g_caret.widget->raise();
}

}   // namespace

void CreateCaret(Window* owner, int32_t width, int32_t height)
{
    // This also resets the position, so SetCaretPos has to follow CreateCaret, not precede it.
    DestroyCaret();
    if (!owner || !owner->NativeClient()) return;
    g_caret.owner = owner;
    g_caret.w = width;
    g_caret.h = height;
    g_caret.hideCount = 1;
    g_caret.widget = new CaretWidget(owner->NativeClient());
    g_caret.blink = new QTimer(g_caret.widget);
    int flash = QApplication::cursorFlashTime();
    // The flash time covers on and off together, so the timer takes half: 1000 gives 500.
    g_caret.blink->setInterval(flash > 0 ? flash / 2 : 530);
    QObject::connect(g_caret.blink, &QTimer::timeout, [] {
        g_caret.blinkOn = !g_caret.blinkOn;
        RefreshCaret();
    });
    g_caret.blink->start();
    RefreshCaret();
}

void DestroyCaret()
{
    if (g_caret.widget) {
        g_caret.widget->hide();
        g_caret.widget->deleteLater();
    }
    g_caret = Caret{};
}

void SetCaretPos(int32_t x, int32_t y)
{
    g_caret.x = x;
    g_caret.y = y;
    g_caret.blinkOn = true;
    RefreshCaret();
    if (g_caret.widget) {
        if (QWidget* p = g_caret.widget->parentWidget()) {
            // Makes the input method ask inputMethodQuery again; otherwise its candidate list
            // would stay at the old place.
            if (QInputMethod* im = QGuiApplication::inputMethod(); im && p->hasFocus()) im->update(Qt::ImCursorRectangle);
        }
    }
}

void ShowCaret(Window* owner)
{
    if (owner && owner != g_caret.owner) return;
    // Stopping at 0 keeps extra calls from being saved up against a later HideCaret.
    if (g_caret.hideCount > 0) --g_caret.hideCount;
    g_caret.blinkOn = true;
    RefreshCaret();
}

void HideCaret(Window* owner)
{
    if (owner && owner != g_caret.owner) return;
    ++g_caret.hideCount;
    RefreshCaret();
}

CaretInfo GetCaretState()
{
    CaretInfo s;
    s.owner = g_caret.owner;
    s.rect = RECT{g_caret.x, g_caret.y, g_caret.x + g_caret.w, g_caret.y + g_caret.h};
    // The blink phase does not count: a caret in its off half is still visible here.
    s.visible = g_caret.owner && g_caret.hideCount == 0;
    return s;
}

bool IsKeyToggled(UINT vk)
{
    switch (vk) {
    case VK_CAPITAL: return g_lockState[0];
    case VK_NUMLOCK: return g_lockState[1];
    case VK_SCROLL: return g_lockState[2];
    default: return false;
    }
}

// Asks for the modifiers as they are now, which may be ahead of the events handled so far.
bool IsKeyDown(UINT vk)
{
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    if (vk == VK_SHIFT) return m & Qt::ShiftModifier;
    if (vk == VK_CONTROL) return m & Qt::ControlModifier;
    if (vk == VK_MENU) return m & Qt::AltModifier;
    return false;
}

// ---- Window DCs ------------------------------------------------------------------------------

ClientDC::ClientDC(Window* window)
{
    if (window) {
        RECT r = window->GetClientRect();
        data_->surface = QSize(r.right, r.bottom);
    }
}

PaintDC::PaintDC(Window* window)
{
    if (!window) return;
    WindowData* d = window->Data();
    // Valid only during WM_PAINT, while paintEvent lends its painter.
    data_->external = d->paintPainter;
    rect_ = d->paintRect;
    RECT r = window->GetClientRect();
    data_->surface = QSize(r.right, r.bottom);
}

// ---- CmdTarget -----------------------------------------------------------------------------

bool CmdTarget::OnCmdMsg(UINT id, CmdUI* ui)
{
    for (const MessageTable* t = GetMessageTable(); t; t = t->Base())
        if (t->DispatchCommand(this, id, ui)) return true;
    return false;
}

bool CmdTarget::DispatchToTables(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    for (const MessageTable* t = GetMessageTable(); t; t = t->Base())
        if (t->DispatchMessage(this, message, w, l, result)) return true;
    return false;
}
