/*
 * Drives windows, dialogs, translations and visual looks through a live Qt application and
 * compares what arrives or is painted with what is expected. Window tests log messages in a
 * subclass; sent messages arrive within the call, posted ones only once ProcessEvents runs the
 * loop. Dialog tests queue their answers in ui_script before the call that takes them, and reset
 * it because its state outlives a single test. The look belongs to the whole application too, so
 * the tests that change it finish on look 215.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QFileIconProvider>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QStyle>
#include <QScrollBar>
#include <QFileInfo>
#include <QLocale>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/Dialogs.h"
#include "platform/Framework.h"
#include "platform/Text.h"
#include "platform/detail/QtBridge.h"
#include "platform/detail/WindowWidgets.h"
#include "platform/Window.h"
#include "tests/support/TestSupport.h"

namespace {

// The body runs before the time is tested, so the default of 0 still makes one pass over what is
// queued, limited to 5 ms. A larger value keeps polling until that many milliseconds have gone by,
// even when the queue is empty, which gives later events such as a first paint time to arrive.
void ProcessEvents(int ms = 0)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

// Logs chosen messages before handing each one on to Window, so that normal handling, including
// the command table, still takes place.
class Recorder : public Window {
public:
    // Entry i here and entry i of params belong to the same message.
    std::vector<UINT> messages;
    std::vector<WPARAM> params;
    int commands = 0;
    bool consumeKeys = false;
    LRESULT OnAny(WPARAM w, LPARAM) { return 0; }
    void OnCommand42() { ++commands; }
    // The check mark is how a test can tell that a query reached this handler.
    void OnUpdate42(CmdUI* ui) { ui->SetCheck(1); }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        // Only these messages are logged, so that what a window receives while it is created or
        // sized does not upset the counts. WM_COMMAND is not among them; commands are counted in
        // their handler.
        if (m >= WM_USER || m == WM_CHAR || m == WM_KEYDOWN || m == WM_TIMER || m == WM_CAPTURECHANGED) {
            messages.push_back(m);
            params.push_back(w);
        }
        return Window::WindowProc(m, w, l);
    }
    // Only key presses are taken, so a WM_CHAR gets through even while consumeKeys is set.
    bool PreTranslateMessage(MSG* msg) override { return consumeKeys && msg->message == WM_KEYDOWN; }
    DECLARE_MESSAGE_TABLE()
};

const MessageTable* Recorder::StaticMessageTable()
{
    using M = MessageMap<Recorder>;
    // Built on the first call and then shared by all Recorders. It is given Window's own table as
    // its parent. Id 42 has both a command and an update entry; 43 has neither, and tests rely on
    // that.
    static const M table(Window::StaticMessageTable(), {
        M::Command(42, &Recorder::OnCommand42),
        M::Update(42, &Recorder::OnUpdate42),
    });
    return &table;
}

TEST(Window, PostedMessagesArriveInOrderFromAnyThread)
{
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 100, 100}, 0));
    // The thread takes the handle by value and never touches the window object.
    std::thread t([h = w.GetSafeHwnd()] {
        for (int i = 0; i < 100; ++i) Window::PostMessageTo(h, WM_USER + 1, WPARAM(i), 0);
    });
    // Joining first means all 100 posts are made before the log is read, so the empty log shows
    // that posting does not deliver, and no other thread is running while the vectors are in use.
    t.join();
    EXPECT_TRUE(w.messages.empty());   // nothing before the loop runs
    ProcessEvents();
    ASSERT_EQ(w.messages.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(w.params[size_t(i)], WPARAM(i));
}

TEST(Window, PostToDestroyedWindowIsDropped)
{
    // Created on the heap so that it can be destroyed while its handle is still held.
    auto* w = new Recorder;
    ASSERT_TRUE(w->Create(nullptr, {0, 0, 10, 10}, 0));
    HWND h = w->GetSafeHwnd();
    EXPECT_TRUE(Window::PostMessageTo(h, WM_USER + 2, 0, 0));
    delete w;
    EXPECT_FALSE(Window::PostMessageTo(h, WM_USER + 2, 0, 0));
    ProcessEvents();   // the message queued before the window went is dropped, not delivered
    EXPECT_EQ(Window::FromHandle(h), nullptr);
}

TEST(Window, CommandsRouteThroughTablesAndUnhandledAreDisabled)
{
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    w.SendMessage(WM_COMMAND, 42, 0);
    EXPECT_EQ(w.commands, 1);
    CmdUI ui = w.QueryCommand(42);
    EXPECT_TRUE(ui.Enabled());
    EXPECT_EQ(ui.Check(), 1);
    // No table entry handles 43, so the query reports it disabled without any handler saying so.
    EXPECT_FALSE(w.QueryCommand(43).Enabled());
}

TEST(Window, PreTranslateConsumesBeforeTheWindow)
{
    Recorder parent, child;
    ASSERT_TRUE(parent.Create(nullptr, {0, 0, 100, 100}, 0));
    ASSERT_TRUE(child.Create(&parent, {0, 0, 50, 50}, WS_CHILD | WS_VISIBLE));
    // The flag is set on the parent although the message is meant for the child: the parent is
    // asked first and can keep the key from it. PumpMessage returns true when a message was
    // consumed this way.
    parent.consumeKeys = true;
    EXPECT_TRUE(Window::PumpMessage(MSG{&child, WM_KEYDOWN, VK_DELETE, 0}));
    EXPECT_TRUE(child.messages.empty());
    EXPECT_FALSE(Window::PumpMessage(MSG{&child, WM_CHAR, 'a', 0}));
    ASSERT_EQ(child.messages.size(), 1u);
    EXPECT_EQ(child.messages[0], WM_CHAR);
}

TEST(Window, CaptureAndCaretHaveOneOwner)
{
    Recorder a, b;
    ASSERT_TRUE(a.Create(nullptr, {0, 0, 10, 10}, 0));
    ASSERT_TRUE(b.Create(nullptr, {0, 0, 10, 10}, 0));
    a.SetCapture();
    EXPECT_EQ(Window::GetCapture(), &a);
    b.SetCapture();
    EXPECT_EQ(Window::GetCapture(), &b);
    // The window that loses the capture is told so; this was the last message a logged.
    EXPECT_EQ(a.messages.back(), WM_CAPTURECHANGED);
    Window::ReleaseCapture();
    EXPECT_EQ(Window::GetCapture(), nullptr);

    CreateCaret(&a, 2, 16);
    SetCaretPos(5, 6);
    ShowCaret(&a);
    EXPECT_TRUE(GetCaretState().visible);
    CreateCaret(&b, 3, 20);   // moves to the new owner, hidden
    EXPECT_EQ(GetCaretState().owner, &b);
    EXPECT_FALSE(GetCaretState().visible);
    ShowCaret(&a);            // not the owner: no effect
    EXPECT_FALSE(GetCaretState().visible);
    DestroyCaret();
    EXPECT_EQ(GetCaretState().owner, nullptr);
}

// A window as tall as a long text box: presses and moves far down it (and a drag above its
// top) reach the window at the point they were made, not cut to 16 bits.
TEST(Window, MousePointsFarIntoATallWindowArriveWhole)
{
    class Points : public Window {
    public:
        std::vector<std::pair<UINT, POINT>> seen;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            if (m == WM_LBUTTONDOWN || m == WM_MOUSEMOVE || m == WM_LBUTTONUP) seen.push_back({m, PointFromLParam(l)});
            return Window::WindowProc(m, w, l);
        }
    };
    Points w;
    // The height is beyond what a signed 16-bit coordinate can hold. Cut to 16 bits, y = 40000
    // would arrive as -25536 and y = -33000 as 32536, so either cut shows in the checks below.
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 120, 50000}, 0));
    QWidget* client = w.NativeClient();
    ASSERT_NE(client, nullptr);
    // The far press is only inside the window if the toolkit kept the full height.
    ASSERT_EQ(client->height(), 50000);
    const QPointF local(7, 40000), above(9, -33000);
    // Sends the event straight to the client widget, within the call, so no event loop is needed.
    // The global position is derived from the local one to keep the two in agreement.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, client->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(client, &e);
    };
    send(QEvent::MouseButtonPress, local, Qt::LeftButton);
    w.SetCapture();
    send(QEvent::MouseMove, above, Qt::LeftButton);
    // The button state of a release no longer includes the button that went up.
    send(QEvent::MouseButtonRelease, above, Qt::NoButton);
    Window::ReleaseCapture();
    ASSERT_EQ(w.seen.size(), 3u);
    EXPECT_EQ(w.seen[0].first, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(w.seen[0].second.x, 7);
    EXPECT_EQ(w.seen[0].second.y, 40000);
    EXPECT_EQ(w.seen[1].second.x, 9);
    EXPECT_EQ(w.seen[1].second.y, -33000);
    EXPECT_EQ(w.seen[2].first, UINT(WM_LBUTTONUP));
    EXPECT_EQ(w.seen[2].second.y, -33000);
}

TEST(Window, UpdateWindowPaintsWhatWasInvalidatedAndNothingElse)
{
    struct Painted : Window {
        std::vector<RECT> paints;
        LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
        {
            // The paint is answered here and not passed on; only its rectangle is kept.
            if (m == WM_PAINT) {
                paints.push_back(PaintRect());
                return 0;
            }
            return Window::WindowProc(m, w, l);
        }
    } w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 200, 100}, 0));
    w.ShowWindow(SW_SHOW);
    // Showing the window brings paints of its own. They are given 50 ms to arrive, UpdateWindow
    // takes what is left, and the log is cleared, so the counts below start from a window with
    // nothing invalid.
    ProcessEvents(50);
    w.UpdateWindow();
    w.paints.clear();
    w.UpdateWindow();
    EXPECT_TRUE(w.paints.empty()) << "nothing was invalid";
    const RECT part{10, 20, 40, 30};
    w.InvalidateRect(&part, false);
    w.UpdateWindow();
    ASSERT_EQ(w.paints.size(), 1u);
    EXPECT_EQ(w.paints.back(), part);
    w.UpdateWindow();
    EXPECT_EQ(w.paints.size(), 1u) << "the paint covered what was invalid";
    w.Invalidate(false);
    w.UpdateWindow();
    ASSERT_EQ(w.paints.size(), 2u);
    EXPECT_EQ(w.paints.back(), w.GetClientRect());
}

TEST(Window, ScrollBarsClampAndHide)
{
    Window w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 200, 100}, WS_HSCROLL | WS_VSCROLL));
    // The position 5000 is cut to the last one that still shows a full page: 999 - 200 + 1 = 800.
    w.SetScrollInfo(SB_HORZ, 0, 999, 200, 5000);
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), 800);   // max − page + 1
    EXPECT_EQ(w.GetScrollLimit(SB_HORZ), 800);
    // The return value is the position before the call, 800; the new one, -5, is raised to 0.
    EXPECT_EQ(w.SetScrollPos(SB_HORZ, -5), 800);
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), 0);
    EXPECT_TRUE(w.IsScrollBarShown(SB_HORZ));
    // A page of 200 covers the whole range of 100 positions, so there is nothing to scroll and the
    // bar goes away.
    w.SetScrollInfo(SB_HORZ, 0, 99, 200, 0);
    EXPECT_FALSE(w.IsScrollBarShown(SB_HORZ));
}

TEST(Window, ALongScrollBarPaintsInBandsWhatOnePaintShows)
{
    // The lengths include odd ones and one pixel more or less than a round size, and the values
    // include both ends of the range, with pressed and disabled bars among them.
    struct Case {
        Qt::Orientation orientation;
        int length, value;
        bool down, enabled;
    } cases[] = {
        {Qt::Vertical, 1080, 0, false, true},     {Qt::Vertical, 1000, 3700, false, true},
        {Qt::Vertical, 1001, 9000, true, true},   {Qt::Vertical, 700, 2000, false, false},
        {Qt::Vertical, 64, 500, false, true},     {Qt::Horizontal, 1920, 4500, true, true},
        {Qt::Horizontal, 1919, 0, false, true},   {Qt::Horizontal, 1001, 9000, false, false},
        {Qt::Horizontal, 65, 300, false, true},
    };
    for (int look : {210, 215}) {
        ApplyVisualLook(look);
        for (const Case& c : cases) {
            // The parent comes first: plain is then destroyed before it and leaves its child list,
            // while banded is on the heap and is deleted by the parent.
            QWidget top;
            QScrollBar plain(c.orientation, &top);
            QScrollBar* banded = platform_detail::NewScrollBar(c.orientation, &top);
            for (QScrollBar* bar : {&plain, banded}) {
                // The thickness comes from the style, so it is asked for after the look has been
                // applied.
                const int extent = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
                bar->resize(c.orientation == Qt::Vertical ? QSize(extent, c.length) : QSize(c.length, extent));
                bar->setRange(0, 9000);
                bar->setPageStep(1200);
                bar->setValue(c.value);
                bar->setSliderDown(c.down);
                bar->setEnabled(c.enabled);
            }
            const QImage want = plain.grab().toImage(), got = banded->grab().toImage();
            ASSERT_FALSE(want.isNull());
            EXPECT_EQ(got, want) << "look " << look << ", length " << c.length << ", value " << c.value;
        }
    }
}

TEST(Window, AScrollBarInAWindowShowsOnScreenWhatOnePaintShows)
{
    // As shown: painted through the window's backing store, at an offset inside the window.
    struct Shown {
        // Declared before bar because the bar is created with this widget as its parent, which
        // then owns it.
        QWidget top;
        QScrollBar* bar;
        explicit Shown(bool banded)
            : bar(banded ? platform_detail::NewScrollBar(Qt::Vertical, &top) : new QScrollBar(Qt::Vertical, &top))
        {
            top.setAttribute(Qt::WA_OpaquePaintEvent);
            top.resize(300, 1100);
            // The same rectangle is cut out of the screen image in Screen, so the two must change
            // together.
            bar->setGeometry(37, 11, 17, 1080);
            bar->setRange(0, 9000);
            bar->setPageStep(1200);
            top.show();
        }
        QImage Screen()
        {
            // repaint draws at once, while update would only queue a paint and the grab could show
            // the previous value.
            bar->repaint();
            return QGuiApplication::primaryScreen()->grabWindow(top.winId()).toImage().copy(37, 11, 17, 1080);
        }
    } plain(false), banded(true);
    // Nothing can be grabbed from a window that is not yet on screen. The wait ends when both are
    // exposed, or after 50 rounds.
    for (int i = 0; i < 50 && !(plain.top.windowHandle()->isExposed() && banded.top.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents();
    for (int look : {210, 215}) {
        ApplyVisualLook(look);
        for (int value : {0, 3700, 9000}) {
            plain.bar->setValue(value);
            banded.bar->setValue(value);
            const QImage want = plain.Screen();
            ASSERT_FALSE(want.isNull());
            EXPECT_EQ(banded.Screen(), want) << "look " << look << ", value " << value;
        }
    }
}

TEST(Dialogs, HeadlessMessageBoxesTakeQueuedAnswers)
{
    ui_script::Reset();
    ui_script::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, u"是否保存？", u"Quorlen", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // The queued answer is used up, so this box gives its default button, the second of Yes and
    // No. The next one has only OK to give.
    EXPECT_EQ(MessageBox(nullptr, u"default", u"", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, u"ok", u"", MB_OK), IDOK);
    // Boxes answered by default are recorded too.
    ASSERT_EQ(ui_script::MessageBoxes().size(), 3u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"是否保存？");
    ui_script::Reset();
}

TEST(Dialogs, ModalDialogRunsItsHandler)
{
    ui_script::Reset();
    class Box : public Dialog {
    public:
        bool inited = false;
        bool OnInitDialog() override
        {
            inited = true;
            return true;
        }
    } box;
    box.SetTemplate(u"关于 Quorlen", SIZE{200, 100});
    // The handler stands in for the user while the dialog is modal: the OK command ends the dialog
    // with IDOK, and -5 is returned only to show that it is ignored.
    ui_script::SetModalHandler([](Dialog& d) {
        d.SendMessage(WM_COMMAND, IDOK, 0);
        return -5;
    });
    EXPECT_EQ(box.DoModal(nullptr), IDOK);   // EndDialog's code wins over the handler's
    EXPECT_TRUE(box.inited);
    // The window is gone after DoModal but the object remains, and it is run a second time below.
    // With no handler set after Reset, that run gives IDCANCEL.
    EXPECT_FALSE(box.IsCreated());
    ui_script::Reset();
    EXPECT_EQ(box.DoModal(nullptr), IDCANCEL);
}

TEST(Dialogs, PopupMenuSendsTheChosenEnabledCommand)
{
    ui_script::Reset();
    Recorder w;
    ASSERT_TRUE(w.Create(nullptr, {0, 0, 10, 10}, 0));
    MenuItem menu;
    menu.items = {MenuItem{42, u"四十二", {}, false}, MenuItem::Separator(), MenuItem{43, u"disabled", {}, false}};
    ui_script::QueuePopupChoice(43);
    // The chosen id is returned even though its command is not sent. Recorder has no entry for 43,
    // and the item is not marked in the menu itself.
    EXPECT_EQ(TrackPopupMenu(menu, POINT{1, 2}, &w), 43u);
    EXPECT_EQ(w.commands, 0);   // a disabled item does nothing
    ui_script::QueuePopupChoice(42);
    TrackPopupMenu(menu, POINT{1, 2}, &w);
    EXPECT_EQ(w.commands, 1);
    ASSERT_EQ(ui_script::PopupMenus().size(), 2u);
    // A separator is recorded with id 0.
    EXPECT_EQ(ui_script::PopupMenus()[0].ids, (std::vector<UINT>{42, 0, 43}));
    ui_script::Reset();
}

// The toolkit's own dialogs speak Chinese: its translations are installed, once.
TEST(Translations, StandardDialogTextsAreChinese)
{
    ASSERT_TRUE(LoadSystemTranslations());
    // A repeated call must report success as well.
    EXPECT_TRUE(LoadSystemTranslations());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("\xE5\x8F\x96\xE6\xB6\x88"));
    // translate returns the source text when it finds no translation, so any difference means that
    // one was found.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// What the toolkit's translation lacks is filled in: the file dialogs' type of a folder, and the
// fonts' own style names in the font dialog.
TEST(Translations, WhatTheToolkitLacksIsFilledIn)
{
    ASSERT_TRUE(LoadSystemTranslations());
    // A real directory is needed, since the provider looks at the file system to tell a folder
    // from a file.
    quorlen_test::TempDir dir;
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QString::fromStdString(dir.Native()))), QString::fromUtf8("文件夹"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), QString::fromUtf8("驱动器"));
    // Texts the toolkit has stay its own.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("取消"));

    // Styles are put together from their words, and 体 appears once at the end: Bold is 粗体 and
    // Italic 斜体, but Bold Italic is 粗斜体. Spellings with and without a space agree, as in
    // ExtraLight and Extra Light. One unknown word leaves the whole name as it was, so no name
    // comes out half translated.
    const std::pair<const char16_t*, const char16_t*> styles[] = {
        {u"Bold", u"粗体"},
        {u"Italic", u"斜体"},
        {u"Bold Italic", u"粗斜体"},
        {u"Condensed Italic", u"窄斜体"},
        {u"Condensed Bold Oblique", u"窄粗倾斜体"},
        {u"Regular", u"常规"},
        {u"Book", u"常规"},
        {u"Roman", u"常规"},
        {u"ExtraLight", u"特细体"},
        {u"Extra Light", u"特细体"},
        {u"Demi Bold", u"半粗体"},
        {u"Demi", u"半粗体"},
        {u"Demi Italic", u"半粗斜体"},
        {u"Medium", u"中等"},
        {u"Medium Italic", u"中等斜体"},
        {u"Condensed", u"窄体"},
        {u"Light Oblique", u"细倾斜体"},
        {u"标准 (Normal)", u"标准 (Normal)"},   // the toolkit's own, already Chinese
        {u"Display Bold", u"Display Bold"},     // a word it does not know: left whole
        {u"", u""},
    };
    for (const auto& [english, chinese] : styles) EXPECT_EQ(ChineseFontStyleName(english), WString(chinese)) << WideToUtf8(english);
}

// The font dialog has a colour beside its effects, and shows the fonts' style names in Chinese
// while it keeps choosing by the real ones.
TEST(FontDialog, AColourBesideTheEffectsAndChineseStyleNames)
{
    QString family;
    // The first family with a style named exactly Bold is used; without one the test is skipped,
    // not failed.
    for (const QString& f : QFontDatabase::families())
        if (QFontDatabase::styles(f).contains(QStringLiteral("Bold"))) {
            family = f;
            break;
        }
    if (family.isEmpty()) GTEST_SKIP() << "no font with a Bold style";
    QFontDialog dialog;
    QColor colour(10, 20, 30);
    platform_detail::PrepareFontDialog(dialog, colour);
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("fontColour"));
    ASSERT_NE(button, nullptr);
    auto* effects = qobject_cast<QGroupBox*>(button->parentWidget());
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->findChildren<QCheckBox*>().size(), 2);   // strike-out and underline beside it

    dialog.setCurrentFont(QFontDatabase::font(family, QStringLiteral("Bold"), 12));
    // Only direct children are taken, which leaves out the sample text's edit inside its group
    // box. The three are family, style and size, so lines[1] is the style.
    const QList<QLineEdit*> lines = dialog.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1]->text(), QString::fromUtf8("粗体"));
    EXPECT_TRUE(dialog.currentFont().bold());
    EXPECT_EQ(dialog.currentFont().family(), family);

    // The user picks a style in the list, which shows it in Chinese.
    QListView* styles = nullptr;
    // The list class is private to Qt and can only be recognised by its class name. The second
    // such list holds the styles, after the families.
    int seen = 0;
    for (QListView* list : dialog.findChildren<QListView*>(Qt::FindDirectChildrenOnly))
        if (qstrcmp(list->metaObject()->className(), "QFontListView") == 0 && ++seen == 2) styles = list;
    ASSERT_NE(styles, nullptr);
    // The search is for the English name: the model keeps it, and only the delegate turns it into
    // Chinese for display.
    const QModelIndexList bold = styles->model()->match(styles->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Bold"), 1,
                                                        Qt::MatchExactly);
    ASSERT_FALSE(bold.isEmpty());
    const QString shown = static_cast<QStyledItemDelegate*>(styles->itemDelegate())->displayText(bold.front().data(), QLocale());
    EXPECT_EQ(shown, QString::fromUtf8("粗体"));
    // Bold is already current, and setting the same index again would signal no change. Moving to
    // another row first makes the second call a real selection.
    const QModelIndex other = styles->model()->index(bold.front().row() == 0 ? 1 : 0, 0);
    styles->setCurrentIndex(other);
    styles->setCurrentIndex(bold.front());
    EXPECT_EQ(lines[1]->text(), QString::fromUtf8("粗体"));
    EXPECT_TRUE(dialog.currentFont().bold());
}

// The program's locale is Chinese whatever the system's is.
TEST(Translations, TheProgramsLocaleIsChinese)
{
    // A default-constructed QLocale is the program's current default, kept here to be put back at
    // the end.
    const QLocale saved;
    const QByteArray lang = qgetenv("LANG"), all = qgetenv("LC_ALL");
    UseChineseLocale();
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
    EXPECT_EQ(qgetenv("LC_TIME"), QByteArray("zh_CN.UTF-8"));
    QLocale::setDefault(saved);
    qputenv("LANG", lang);
    // qgetenv gives an empty result for an unset variable, so an empty LC_ALL is removed instead
    // of being set to an empty string.
    if (all.isEmpty()) qunsetenv("LC_ALL");
    else qputenv("LC_ALL", all);
    for (const char* name : {"LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LANGUAGE"}) qunsetenv(name);
}

// In every look a disabled command's text is told apart from an enabled one's.
TEST(Looks, DisabledTextIsDimmedInEveryLook)
{
    for (int look = 210; look <= 218; ++look) {
        ApplyVisualLook(look);
        const QPalette p = QApplication::palette();
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            EXPECT_NE(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role)) << look << " role " << int(role);
    }
    ApplyVisualLook(215);
}

// Weighted brightness from 0 to 255, as the weights add up to 1000. Pure red gives 255 * 299 /
// 1000 = 76 and white 255, so the difference of 100 asked for below is well over a third of the
// scale.
int Luminance(const QColor& c) { return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000; }

// In every look each text colour stands out from the colour it is drawn on (message boxes and the
// toolkit's dialogs draw with these pairs), and a plain dialog's label, the kind the About box
// shows, is drawn in ink that stands out from the face the dialog paints.
TEST(Looks, TextIsLegibleInEveryLook)
{
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::Window, QPalette::WindowText}, {QPalette::Button, QPalette::ButtonText},
        {QPalette::Base, QPalette::Text},         {QPalette::Highlight, QPalette::HighlightedText},
        {QPalette::ToolTipBase, QPalette::ToolTipText}};
    for (int look = 210; look <= 218; ++look) {
        ApplyVisualLook(look);
        const QPalette p = QApplication::palette();
        for (const auto& [back, fore] : pairs)
            EXPECT_GE(std::abs(Luminance(p.color(back)) - Luminance(p.color(fore))), 100)
                << "look " << look << " role " << int(fore) << " on " << int(back);

        // Dialog and label are made anew in each round, after the look is applied, so that they
        // are painted in it.
        Dialog dialog;
        ASSERT_TRUE(dialog.CreateModeless(nullptr, RECT{0, 0, 240, 80}, true));
        StaticText label;
        ASSERT_TRUE(label.Create(&dialog, RECT{20, 20, 220, 50}, u"Quorlen，1.0 版"));
        ProcessEvents(20);
        const QImage shot = dialog.NativeClient()->grab().toImage();
        // The point lies outside the label, which starts at (20, 20), so it shows the bare face.
        const QColor face = shot.pixelColor(5, 5);
        int ink = 0;
        // The loops cover the label's rectangle exactly. Softened glyph edges that come close to
        // the face colour are not counted, and more than 20 strong pixels are needed, so a few
        // stray ones do not pass for text.
        for (int y = 20; y < 50; ++y)
            for (int x = 20; x < 220; ++x)
                if (std::abs(Luminance(shot.pixelColor(x, y)) - Luminance(face)) >= 100) ++ink;
        EXPECT_GT(ink, 20) << "look " << look << ": the label's text does not show on the dialog's face";
        dialog.DestroyWindow();
    }
    ApplyVisualLook(215);
}

}   // namespace
