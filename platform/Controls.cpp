/*
 * Builds list boxes and tab controls by placing a Qt widget inside the native client area of a
 * platform Window. No pointer to that widget is kept: ListOf and TabsOf search for it on each
 * call, so before a successful Create the calls do nothing or give an empty result. Right clicks
 * travel the other way, from the Qt list through the owner's handle to a window message.
 */
#include "platform/Controls.h"

#include <QContextMenuEvent>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/detail/QtBridge.h"
#include "platform/detail/WindowWidgets.h"

using namespace platform_detail;

namespace {
class RightClickList : public QListWidget {
public:
    RightClickList(HWND owner, QWidget* parent) : QListWidget(parent), owner_(owner) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // The owner is looked up by handle at each click; when none is found, the click is
        // dropped.
        if (Window* w = Window::FromHandle(owner_)) {
            w->SetFocus();
            w->SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(e->globalPos().x(), e->globalPos().y()));
        }
    }

private:
    HWND owner_;
};

QListWidget* ListOf(const Window* w)
{
    return w->NativeClient() ? w->NativeClient()->findChild<QListWidget*>() : nullptr;
}
QTabWidget* TabsOf(const Window* w)
{
    // A page may hold a tab widget of its own deeper down, which a recursive search could return
    // instead.
    return w->NativeClient() ? w->NativeClient()->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
}   // namespace

bool ListBox::Create(Window* parent, const RECT& rect, UINT id)
{
    if (!Window::Create(parent, rect, WS_CHILD | WS_VISIBLE, id)) return false;
    auto* layout = new QVBoxLayout(NativeClient());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout keeps the list at the size of the client area, and the Qt parent deletes it.
    layout->addWidget(new RightClickList(GetSafeHwnd(), NativeClient()));
    return true;
}

int ListBox::AddString(const WString& text)
{
    QListWidget* l = ListOf(this);
    if (!l) return -1;
    l->addItem(ToQString(text));
    return l->count() - 1;
}

int ListBox::GetCount() const
{
    QListWidget* l = ListOf(this);
    return l ? l->count() : 0;
}

WString ListBox::GetText(int index) const
{
    QListWidget* l = ListOf(this);
    if (!l || index < 0 || index >= l->count()) return WString();
    return FromQString(l->item(index)->text());
}

void ListBox::ResetContent()
{
    if (QListWidget* l = ListOf(this)) l->clear();
}

bool TabControl::Create(Window* parent, const RECT& rect, UINT id)
{
    if (!Window::Create(parent, rect, WS_CHILD | WS_VISIBLE, id)) return false;
    auto* tabs = new QTabWidget(NativeClient());
    tabs->setDocumentMode(true);
    tabs->setTabPosition(QTabWidget::South);
    tabs->setGeometry(0, 0, rect.right - rect.left, rect.bottom - rect.top);
    return true;
}

void TabControl::AddTab(Window* page, const WString& label)
{
    QTabWidget* tabs = TabsOf(this);
    if (!tabs || !page || !page->NativeWidget()) return;
    // addTab moves the page's widget out of its old parent into the tab widget.
    tabs->addTab(page->NativeWidget(), ToQString(label));
}

int TabControl::TabCount() const
{
    QTabWidget* tabs = TabsOf(this);
    return tabs ? tabs->count() : 0;
}

LRESULT TabControl::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_SIZE) {
        // The tab widget is in no layout, so this step alone makes it follow later size changes.
        // lParam packs the client width in its low word and the height in its high word.
        if (QTabWidget* tabs = TabsOf(this)) tabs->setGeometry(0, 0, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
    }
    return Window::WindowProc(message, w, l);
}
