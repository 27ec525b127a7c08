// The hover watch: ticks become WM_HOVER_CHECK while it runs, and the pointer test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "common/HoverWatch.h"
#include "common/PrivateMessages.h"

namespace {

class Palette : public Window {
public:
    HoverWatch watch{*this};
    int checks = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_TIMER && watch.OnTimer(uintptr_t(w))) return 0;
        if (m == WM_HOVER_CHECK) {
            ++checks;
            if (!IsCursorOverWindow(*this)) watch.Stop();
            return 0;
        }
        return Window::WindowProc(m, w, l);
    }
};

void ProcessEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    do QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

TEST(HoverWatch, ChecksWhileThePointerStaysAndStopsWhenItLeaves)
{
    Palette p;
    ASSERT_TRUE(p.Create(nullptr, {0, 0, 80, 40}, WS_POPUP | WS_VISIBLE));
    const RECT r = p.GetWindowRect();
    SetCursorPosForTest(POINT{r.left + 5, r.top + 5});
    EXPECT_TRUE(IsCursorOverWindow(p));

    p.watch.Start();
    p.watch.Start();   // already running: still one watch
    ProcessEventsFor(150);
    EXPECT_TRUE(p.watch.IsRunning());
    EXPECT_GE(p.checks, 2);

    SetCursorPosForTest(POINT{r.right, r.top + 5});   // the right edge lies outside
    EXPECT_FALSE(IsCursorOverWindow(p));
    ProcessEventsFor(100);
    EXPECT_FALSE(p.watch.IsRunning());
    const int checks = p.checks;
    ProcessEventsFor(80);
    EXPECT_EQ(p.checks, checks);

    // A tick of another timer is not the watch's.
    EXPECT_FALSE(p.watch.OnTimer(HoverWatch::kTimerId + 1));
    SetCursorPosForTest(std::nullopt);
}

}   // namespace
