// The typing thread: when it flushes, when it ends, the tick wrapping and going back, a start that
// fails, and 10,000 characters typed in bursts by another thread with nothing lost or reordered.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <random>
#include <thread>

#include "platform/Thread.h"
#include "tests/text/ui/LayerFixture.h"

using namespace layer_test;

namespace {

// A tick the test sets; safe to read from the typing thread.
class FakeTick {
public:
    FakeTick() { SetTickSourceForTest([this] { return now.load(); }); }
    ~FakeTick() { SetTickSourceForTest(nullptr); }
    std::atomic<uint32_t> now{1000};
};

class TypingThreadTest : public ::testing::Test {
protected:
    // The typing thread is stepped by hand: a step at a tick.
    int StepAt(uint32_t tick)
    {
        clock.now = tick;
        return h.Layer().TypingThreadStep();
    }
    // A box with "a" typed at the sheet caret, flushed.
    void StartBox()
    {
        h.Click(300, 200);
        h.Char('a');
        h.Flush();
    }
    std::u16string Text() { return h.Box() ? TextOf(*h.Box()) : std::u16string(); }

    FakeTick clock;
    LayerHarness h;
};

TEST_F(TypingThreadTest, FlushesAfterMoreThan4QuietMilliseconds)
{
    StartBox();
    EXPECT_EQ(h.threadStarts, 1);
    clock.now = 2000;
    h.Char('b');
    EXPECT_EQ(StepAt(2004), 0);
    ProcessEvents();
    EXPECT_EQ(h.Layer().WaitingCodes(), 1);
    EXPECT_EQ(StepAt(2005), 0);
    ProcessEvents();
    EXPECT_EQ(h.Layer().WaitingCodes(), 0);
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(h.threadStarts, 1);   // one thread for the whole burst
}

// Counts the messages posted to windows as they are delivered.
class PostedMessageCounter : public QObject {
public:
    PostedMessageCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PostedMessageCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() >= QEvent::User) ++count;
        return false;
    }
    int count = 0;
};

TEST_F(TypingThreadTest, PostsOneFlushUntilItHasRun)
{
    StartBox();
    ProcessEvents();
    clock.now = 2000;
    h.Char('b');
    // The interface thread is busy while the typing thread wakes four times.
    for (uint32_t tick = 2005; tick <= 2011; tick += 2) EXPECT_EQ(StepAt(tick), 0);
    {
        PostedMessageCounter posted;
        ProcessEvents();
        EXPECT_EQ(posted.count, 1);
    }
    EXPECT_EQ(Text(), u"ab");
    // Once it has run, the next pause posts again.
    h.Char('c');
    EXPECT_EQ(StepAt(3000), 0);
    ProcessEvents();
    EXPECT_EQ(Text(), u"abc");
}

TEST_F(TypingThreadTest, EndsAfter3000MillisecondsWithoutKeys)
{
    clock.now = 1000;
    StartBox();
    EXPECT_TRUE(h.Layer().TypingThreadRunning());
    EXPECT_EQ(StepAt(3999), 0);
    EXPECT_EQ(StepAt(4000), -1);
    EXPECT_FALSE(h.Layer().TypingThreadRunning());
    h.Char('b');   // the next key starts another
    EXPECT_EQ(h.threadStarts, 2);
    EXPECT_TRUE(h.Layer().TypingThreadRunning());
}

TEST_F(TypingThreadTest, DoesNotEndWhileCodesWait)
{
    clock.now = 1000;
    StartBox();
    h.Char('b');   // the user-interface thread is busy for 4 s: nothing flushes meanwhile
    EXPECT_EQ(StepAt(5000), 0);
    EXPECT_TRUE(h.Layer().TypingThreadRunning());
    EXPECT_EQ(h.Layer().WaitingCodes(), 1);
    ProcessEvents();
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(StepAt(5002), -1);
}

TEST_F(TypingThreadTest, TickGoingBackFlushesAtOnceAndRestartsTheWait)
{
    clock.now = 1000;
    StartBox();
    h.Char('b');
    EXPECT_EQ(StepAt(500), 0);   // before the key
    ProcessEvents();
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(StepAt(3499), 0);
    EXPECT_EQ(StepAt(3500), -1);
}

TEST_F(TypingThreadTest, TickWrapCountsAsTimePassing)
{
    clock.now = 0xFFFFFFFEu;
    StartBox();
    h.Char('b');
    EXPECT_EQ(StepAt(0x2u), 0);   // 4 ms after the key
    ProcessEvents();
    EXPECT_EQ(h.Layer().WaitingCodes(), 1);
    EXPECT_EQ(StepAt(0x3u), 0);
    ProcessEvents();
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(StepAt(0xFFFFFFFEu + 3000u), -1);
}

TEST_F(TypingThreadTest, AFailedStartLeavesNoKeyWaiting)
{
    int attempts = 0;
    h.Layer().SetTypingThreadStartForTest([&](CWordsLayer&, std::thread&) {
        ++attempts;
        return false;
    });
    h.Click(300, 200);
    h.Char('a');
    EXPECT_FALSE(h.Layer().TypingThreadRunning());
    ProcessEvents();
    EXPECT_EQ(Text(), u"a");
    h.Char('b');   // tried again
    EXPECT_EQ(attempts, 2);
    ProcessEvents();
    EXPECT_EQ(Text(), u"ab");
}

TEST_F(TypingThreadTest, RealThreadFlushesEndsAndStopsWithTheLayer)
{
    LayerHarness real(false);
    real.Click(300, 200);
    real.Char('a');
    real.Char('b');
    EXPECT_TRUE(real.Layer().TypingThreadRunning());
    clock.now = clock.now + 5;   // the pause that lets the thread post
    QElapsedTimer t;
    t.start();
    while (real.Layer().WaitingCodes() > 0 && t.elapsed() < 5000) ProcessEvents(1);
    ProcessEvents(5);
    ASSERT_NE(real.Box(), nullptr);
    EXPECT_EQ(TextOf(*real.Box()), u"ab");
    clock.now = clock.now + 3000;
    t.restart();
    while (real.Layer().TypingThreadRunning() && t.elapsed() < 5000) ProcessEvents(1);
    EXPECT_FALSE(real.Layer().TypingThreadRunning());
    real.Char('c');   // a new thread, still running when the layer goes
    EXPECT_TRUE(real.Layer().TypingThreadRunning());
}

// Keys as the system's input queue hands them over: a window on the user-interface thread takes
// them from another thread's posts and dispatches each to the window with the focus.
class KeyFeeder : public Window {
public:
    static constexpr LPARAM kChar = 0;
    static constexpr LPARAM kKey = 1;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message != WM_USER) return Window::WindowProc(message, w, l);
        Window* target = Window::GetFocus();
        if (!target) return 0;
        if (l == kChar) Window::PumpMessage(MSG{target, WM_CHAR, w, 1});
        else if (!Window::PumpMessage(MSG{target, WM_KEYDOWN, w, 1}) && w == VK_RETURN)
            Window::PumpMessage(MSG{target, WM_CHAR, 13, 1});
        ++handled;
        return 0;
    }
    int handled = 0;
};

TEST(TypingStressTest, TenThousandCharactersInBurstsFromAnotherThread)
{
    LayerHarness h(false);
    KeyFeeder feeder;
    ASSERT_TRUE(feeder.Create(nullptr, RECT{0, 0, 10, 10}, WS_POPUP));
    const HWND feederHandle = feeder.GetSafeHwnd();

    // The keys: letters, Chinese units and Return, with now and then an arrow key; the text they
    // must leave is worked out alongside.
    struct Key {
        WPARAM code;
        LPARAM kind;
    };
    std::vector<Key> keys;
    std::u16string expected;
    size_t caret = 0;
    std::mt19937 random(12345);
    const std::u16string letters = u"abcdefghijklmnopqrstuvwxyz你好世界中文字";
    int characters = 0;
    while (characters < 10000) {
        const unsigned r = random() % 100;
        if (characters > 0 && r < 3) {
            const bool left = r < 2;
            keys.push_back({left ? VK_LEFT : VK_RIGHT, KeyFeeder::kKey});
            if (left && caret > 0) --caret;
            else if (!left && caret < expected.size()) ++caret;
            continue;
        }
        char16_t c = letters[random() % letters.size()];
        if (r >= 95 && characters > 0) {
            // Return as a key now and then, as a character otherwise.
            if (r == 99) keys.push_back({VK_RETURN, KeyFeeder::kKey});
            else keys.push_back({13, KeyFeeder::kChar});
            c = 13;
        } else {
            keys.push_back({c, KeyFeeder::kChar});
        }
        expected.insert(expected.begin() + std::ptrdiff_t(caret), c);
        ++caret;
        ++characters;
    }

    h.Click(100, 100);   // the sheet caret; the first character makes the box
    std::atomic<bool> done{false};
    std::thread typist([&] {
        std::mt19937 pauses(777);
        size_t i = 0;
        while (i < keys.size()) {
            const size_t burst = 1 + pauses() % 60;
            for (size_t k = 0; k < burst && i < keys.size(); ++k, ++i)
                Window::PostMessageTo(feederHandle, WM_USER, keys[i].code, keys[i].kind);
            std::this_thread::sleep_for(std::chrono::microseconds(pauses() % 8000));
        }
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) {
        ProcessEvents(1);
        if (done && feeder.handled == int(keys.size()) && h.Layer().WaitingCodes() == 0) break;
    }
    typist.join();
    ProcessEvents();
    ASSERT_EQ(feeder.handled, int(keys.size()));
    EXPECT_EQ(h.Layer().WaitingCodes(), 0);
    ASSERT_EQ(h.Layer().Boxes().size(), 1u);
    const std::u16string text = TextOf(*h.Box());
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected) << "first difference at "
                                  << std::mismatch(text.begin(), text.end(), expected.begin(), expected.end()).first - text.begin();
    feeder.DestroyWindow();
}

}   // namespace
