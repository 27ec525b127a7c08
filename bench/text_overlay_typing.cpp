// bench-links: quorlen_text_ui
// From a key to the repainted edit overlay, with the real fonts: one character typed into a box of
// 1,000 or 10,000 characters goes through the overlay's key handling into the typing buffer, is
// flushed into the box as the typing thread's message does it, and the overlay repaints what
// changed. Typed at the end, at the start of a box of 60-character lines, and at the start of one
// long paragraph (every later character moves). The last benchmark waits for the real typing
// thread, so it includes the pause that the thread waits for before it flushes.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <memory>

#include "tests/text/ui/LayerFixture.h"

namespace {

using layer_test::LayerHarness;

int32_t CodeAt(int i, bool lines)
{
    static const char16_t text[] = u"The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog 跳过懒狗。";
    if (lines && i % 60 == 59) return 13;
    return text[size_t(i) % (sizeof text / sizeof text[0] - 1)];
}

enum Where { kAtEnd = 0, kAtStartOfLines = 1, kAtStartOfParagraph = 2 };

// A harness with a box of count characters being edited, the caret where the keys go.
std::unique_ptr<LayerHarness> MakeEditedBox(int count, Where where, bool manualThread)
{
    auto h = std::make_unique<LayerHarness>(manualThread);
    // The program's own measuring and glyph look-up, not the tests' fixed widths.
    SetTextMeasurer(nullptr);
    SetGlyphSource(nullptr);
    const bool lines = where != kAtStartOfParagraph;
    h->Click(60, 60);
    h->Char(char16_t(CodeAt(0, lines)));
    for (int i = 1; i < count; ++i) h->Layer().QueueChar(CodeAt(i, lines));
    h->Flush();
    if (where == kAtEnd) {
        // The view shows the end of the box, where the keys go, as the program's view scrolls to
        // keep the caret visible.
        h->view->SheetExtent.top = std::max(0, h->Box()->BoxRect().bottom - 700);
        h->Layer().PlaceOverlayOverBox();
    } else {
        // A press just before the first character, in the overlay.
        const RECT w = h->Overlay().WindowRect();
        h->Press(w.left + 11, w.top + 12);
        h->Release(w.left + 11, w.top + 12);
    }
    layer_test::ProcessEvents();
    return h;
}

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
            h = MakeEditedBox(count, where, true);
            added = 0;
            state.ResumeTiming();
        }
        h->Char(char16_t(CodeAt(i++, false)));
        h->Flush();
        layer_test::ProcessEvents();   // the overlay's repaint
        ++added;
    }
    state.counters["chars"] = count;
    h.reset();
}

void KeyToRepaintWithTypingThread(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto h = MakeEditedBox(count, kAtEnd, false);
    int i = 0;
    for (auto _ : state) {
        h->Char(char16_t(CodeAt(i++, false)));
        while (h->Layer().WaitingCodes() > 0) layer_test::ProcessEvents();
        layer_test::ProcessEvents();
    }
    state.counters["chars"] = count;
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
BENCHMARK(KeyToRepaintWithTypingThread)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
