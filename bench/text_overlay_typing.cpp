// bench-links: quorlen_text_ui
// From a key to the repainted edit overlay, with the real fonts: one character typed into a box of
// 1,000 or 10,000 characters goes through the overlay's key handling into the typing buffer, is
// flushed into the box as the typing thread's message does it, and the overlay repaints what
// changed. Typed at the end, at the start of a box of 60-character lines, and at the start of one
// long paragraph (every later character moves). The last benchmark waits for the real typing
// thread, so its key-to-screen time includes the pause that the thread waits for before it
// flushes (until_flushed_ms: from the key until the box holds it, which mostly is that pause);
// beside it, in the same loop, the floor: a plain Qt widget that draws the same line anew, and
// the ratio of the two. PressAfterKeyToRepaint: a press, and a press with the first drag move,
// after a key at the start of one long paragraph (horizontal and vertical), beside a plain Qt
// widget that repaints the highlighted line.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <memory>

#include "bench/TypingBox.h"
#include "tests/text/ui/LayerFixture.h"

namespace {

using layer_test::LayerHarness;
using namespace typing_bench;

constexpr int kLineLength = 60;

void KeyToRepaint(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Where where = Where(state.range(1));
    const int refill = std::max(10, count / 10);
    std::unique_ptr<LayerHarness> h;
    int added = refill;
    int i = 0;
    for (auto _ : state) {
        if (added == refill) {
            state.PauseTiming();
            h.reset();
            h = MakeEditedBox(count, where, true, kLineLength);
            added = 0;
            state.ResumeTiming();
        }
        h->Char(char16_t(CodeAt(i++, false, kLineLength)));
        h->Flush();
        layer_test::ProcessEvents();   // the overlay's repaint
        ++added;
    }
    state.counters["chars"] = count;
    h.reset();
}

// The least Qt work for the same screen change: a widget that keeps the text and, per key, adds
// the character and repaints the rectangle of its last line with one drawText.
class FloorTyping : public QWidget {
public:
    FloorTyping()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QFont f(QStringLiteral("Times New Roman"));
        f.setPixelSize(14);
        f.setBold(true);
        setFont(f);
        resize(1000, 800);
    }
    void Key(QChar c)
    {
        line_.append(c);
        if (line_.size() > 60) line_.clear();
        painted_ = false;
        update(QRect(0, 60, width(), 20));
        while (!painted_) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        p.drawText(QPoint(10, 76), line_);
        painted_ = true;
    }

private:
    QString line_;
    bool painted_ = false;
};

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void KeyToRepaintWithTypingThread(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto h = MakeEditedBox(count, kAtEnd, false, kLineLength);
    FloorTyping floor;
    floor.show();
    layer_test::ProcessEvents(20);
    int i = 0;
    double total = 0, waited = 0, floorTotal = 0;
    for (auto _ : state) {
        const char16_t c = char16_t(CodeAt(i++, false, kLineLength));
        const auto t0 = Clock::now();
        h->Char(c);
        // The typing thread's pause, its message and the insertion...
        while (h->Layer().WaitingCodes() > 0) layer_test::ProcessEvents();
        const auto t1 = Clock::now();
        // ... and the overlay's repaint.
        layer_test::ProcessEvents();
        const auto t2 = Clock::now();
        floor.Key(QChar(c));
        const auto t3 = Clock::now();
        total += Seconds(t0, t2);
        waited += Seconds(t0, t1);
        floorTotal += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t2));
    }
    const double n = double(state.iterations());
    state.counters["chars"] = count;
    state.counters["until_flushed_ms"] = waited * 1000.0 / n;
    state.counters["floor_ms"] = floorTotal * 1000.0 / n;
    state.counters["ratio"] = floorTotal > 0 ? total / floorTotal : 0.0;
    h.reset();
}

// A press, and a press with the first drag move of a selection, after a key at the start of one
// long paragraph, to the repainted overlay: the key left what the view does not show out of
// date. Beside it the floor: a plain Qt widget that repaints the same first line with the
// selection's highlight over it.
class FloorSelection : public QWidget {
public:
    FloorSelection()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QFont f(QStringLiteral("Times New Roman"));
        f.setPixelSize(16);
        f.setBold(true);
        setFont(f);
        resize(1000, 800);
        for (int i = 0; i < 80; ++i) line_.append(QChar(char16_t(CodeAt(i, false, kLineLength))));
    }
    void Drag(int right)
    {
        right_ = right;
        painted_ = false;
        update(QRect(0, 0, width(), 30));
        while (!painted_) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        p.drawText(QPoint(10, 24), line_);
        p.fillRect(QRect(10, 8, right_ - 10, 19), QColor(0x94, 0xB6, 0xE1, 0x64));
        painted_ = true;
    }

private:
    QString line_;
    int right_ = 0;
    bool painted_ = false;
};

void PressAfterKeyToRepaint(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool vertical = state.range(1) != 0;
    const bool dragging = state.range(2) != 0;
    WordsFormat format = layer_test::DefaultFormat();
    if (vertical) {
        format.direction = kDirectionVertical;
        format.spacing = int32_t(double(format.font.lfHeight) * 1.2);
    }
    auto h = MakeEditedBox(count, kAtStartOfParagraph, true, kLineLength, &format);
    if (!h->Box() || int(layer_test::TextOf(*h->Box()).size()) != count) state.SkipWithError("the box was not made");
    FloorSelection floor;
    floor.show();
    layer_test::ProcessEvents(20);
    const RECT w = h->Overlay().WindowRect();
    const POINT press{w.left + 11, w.top + 12};
    const POINT to = vertical ? POINT{w.left + 12, w.top + 200} : POINT{w.left + 200, w.top + 14};
    int i = 0;
    double total = 0, floorTotal = 0;
    for (auto _ : state) {
        // A click ends the last selection; a key at the start of the paragraph.
        h->Click(press.x, press.y);
        h->Char(char16_t(CodeAt(i++, false, kLineLength)));
        h->Flush();
        layer_test::ProcessEvents();
        const auto t0 = Clock::now();
        h->Press(press.x, press.y);
        if (dragging) h->Move(to.x, to.y);
        layer_test::ProcessEvents();   // the overlay's repaint
        const auto t1 = Clock::now();
        if (dragging && h->Overlay().EditState() != OverlaySelection) state.SkipWithError("no selection");
        h->Release(to.x, to.y);
        floor.Drag(200 + i % 2);
        const auto t2 = Clock::now();
        total += Seconds(t0, t1);
        floorTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = double(state.iterations());
    state.counters["chars"] = count;
    state.counters["floor_ms"] = floorTotal * 1000.0 / n;
    state.counters["ratio"] = floorTotal > 0 ? total / floorTotal : 0.0;
    h.reset();
}

BENCHMARK(KeyToRepaint)
    ->ArgNames({"chars", "where"})
    ->Args({1000, kAtEnd})
    ->Args({10000, kAtEnd})
    ->Args({1000, kAtStartOfLines})
    ->Args({10000, kAtStartOfLines})
    ->Args({1000, kAtStartOfParagraph})
    ->Args({10000, kAtStartOfParagraph})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PressAfterKeyToRepaint)
    ->ArgNames({"chars", "vertical", "drag"})
    ->Args({100000, 0, 0})
    ->Args({100000, 0, 1})
    ->Args({10000, 1, 0})
    ->Args({10000, 1, 1})
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(KeyToRepaintWithTypingThread)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime();

}   // namespace

int main(int argc, char** argv) { return typing_bench::RunBenchmarks(argc, argv); }
