// bench-links: quorlen_text_ui
// From a key to the repainted edit overlay in a vertical box, side by side with the horizontal
// box in the same run, with the real fonts: one character typed into a box of 1,000, 10,000 or
// 100,000 characters goes through the overlay's key handling into the typing buffer, is flushed
// into the box as the typing thread's message does it, and the overlay repaints what changed.
// Typed at the end, in the middle and at the start of a box broken every 25 characters and of
// one long paragraph (every later character moves). The ratio counters are this case's time over the
// same case in the horizontal box, measured in this run: by the clock, and by the user-interface
// thread's own processor time, which a busy machine disturbs less.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>

#include "bench/TypingBox.h"
#include "tests/text/ui/LayerFixture.h"
#include "text/WordsToR.h"

namespace {

using layer_test::LayerHarness;
using namespace typing_bench;

constexpr int kLineLength = 25;

enum Kind { kHorizontal = 0, kVertical = 1 };

WordsFormat FormatOf(Kind kind)
{
    WordsFormat f = layer_test::DefaultFormat();
    if (kind == kVertical) {
        // Columns 1.2 font heights wide, one font height and a fifth from one character to the next.
        f.direction = kDirectionVertical;
        f.spacing = int32_t(double(f.font.lfHeight) * 1.2);
    }
    return f;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Mean seconds per key of the horizontal cases (clock, thread), by (count, where), for the ratios.
std::map<std::pair<int, int>, std::pair<double, double>>& HorizontalTimes()
{
    static std::map<std::pair<int, int>, std::pair<double, double>> times;
    return times;
}

void KeyToRepaint(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Where where = Where(state.range(1));
    const Kind kind = Kind(state.range(2));
    // A fresh box after so many keys, few enough that what is typed stays in view.
    const int refill = std::clamp(count / 10, 10, 500);
    std::unique_ptr<LayerHarness> h;
    int added = refill;
    int i = 0;
    double seconds = 0, cpu = 0;
    int64_t keys = 0;
    for (auto _ : state) {
        if (added == refill) {
            state.PauseTiming();
            h.reset();
            const WordsFormat format = FormatOf(kind);
            h = MakeEditedBox(count, where, true, kLineLength, &format);
            added = 0;
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        h->Char(char16_t(CodeAt(i++, false, kLineLength)));
        h->Flush();
        layer_test::ProcessEvents();   // the overlay's repaint
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ThreadSeconds() - cpuStart;
        ++keys;
        ++added;
    }
    const double mean = keys ? seconds / double(keys) : 0, meanCpu = keys ? cpu / double(keys) : 0;
    state.counters["chars"] = count;
    state.counters["ms_per_key"] = mean * 1000;
    state.counters["cpu_ms_per_key"] = meanCpu * 1000;
    if (kind == kHorizontal) {
        HorizontalTimes()[{count, int(where)}] = {mean, meanCpu};
    } else {
        const auto it = HorizontalTimes().find({count, int(where)});
        if (it != HorizontalTimes().end() && it->second.first > 0 && it->second.second > 0) {
            state.counters["vs_horizontal"] = mean / it->second.first;
            state.counters["vs_horizontal_cpu"] = meanCpu / it->second.second;
        }
    }
    h.reset();
}

// The horizontal case of each pair runs first, so that its vertical twin can print the ratio.
void Pairs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"chars", "where", "vertical"});
    for (int where : {kAtEnd, kInMiddleOfLines, kAtStartOfLines, kAtEndOfParagraph, kInMiddleOfParagraph,
                      kAtStartOfParagraph})
        for (int count : {1000, 10000, 100000})
            for (int kind : {kHorizontal, kVertical}) b->Args({count, where, kind});
}

BENCHMARK(KeyToRepaint)->Apply(Pairs)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv) { return typing_bench::RunBenchmarks(argc, argv); }
