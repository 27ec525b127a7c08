// bench-links: quorlen_text
// Typing into a horizontal text box with the real fonts, each case beside the least work that
// gives the same result, with the ratio printed at the end:
//  - one character appended to a box of 10 and of 100,000 characters, beside the same append on
//    a box whose cell list was reserved ahead; and the longest single key while a box is typed
//    from empty to 100,000 characters;
//  - a key at the start of one paragraph of 10,000 and of 100,000 characters, beside QTextLayout
//    laying out the same paragraph and drawing the lines the view shows;
//  - lines of 60 characters, at the start and at the end, for comparison.
// Times are measured around the box operation alone (manual time), one key per iteration.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "text/Words.h"

namespace {

class NullHost : public BoxHost {
public:
    void ShowOverlayForBox(int, CWordsBase*, const RECT&, gdip::Bitmap*, const RECT&, bool) override {}
    void SetOverlayCaretPos(int32_t, int32_t) override {}
    void CreateOverlayCaret(int32_t, int32_t, int32_t) override {}
    void InvalidateOverlayRect(const RECT&) override {}
    void InvalidateLineAndBelow(int32_t, int32_t, int32_t, int32_t) override {}
    void InvalidateColumnAndRight(int32_t, int32_t, int32_t, int32_t) override {}
    const WordsFormat& CurrentFormat() const override { return format; }
    // The view scrolls to keep the caret in it, as the sheet view does.
    void ScrollCaretIntoView(int32_t, int32_t y, int32_t lineHeight, const RECT& box, int) override
    {
        const int32_t top = box.top + y, bottom = top + lineHeight;
        if (top < view.top || bottom > view.bottom) {
            const int32_t height = view.bottom - view.top;
            view.top = std::max(0, bottom - height + 40);
            view.bottom = view.top + height;
        }
    }
    POINT SheetOrigin() const override { return POINT{0, 0}; }
    void LogicalToDeviceRect(RECT&) const override {}
    void InvalidateView(const RECT&, bool) override {}
    DC* FrameBufferDC() override { return nullptr; }
    // A 1920 x 1080 view, over the sheet's top-left corner to begin with.
    RECT BackBufferRect() const override { return view; }
    WordsFormat format;
    RECT view{0, 0, 1920, 1080};
};

NullHost g_host;
constexpr int32_t kBoxTop = 100;

WordsFormat DefaultFormat()
{
    WordsFormat f;
    f.font.lfHeight = 16;
    f.font.lfWeight = 700;
    f.font.lfCharSet = 134;
    SetFaceName(f.font, u"Times New Roman");
    f.lineWord = 19;
    f.flags = kFormatUseGlyphs;
    return f;
}

const char16_t kText[] = u"The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog 跳过懒狗。";

// Mixed Latin and Chinese text; with lines, a break every 60 characters.
int32_t CodeAt(int i, bool lines)
{
    if (lines && i % 60 == 59) return 13;
    return kText[size_t(i) % (sizeof kText / sizeof kText[0] - 1)];
}

std::unique_ptr<CWords> MakeBox(int count, bool lines)
{
    g_host.view = RECT{0, 0, 1920, 1080};
    const WordsFormat format = DefaultFormat();
    auto box = std::make_unique<CWords>(format, &g_host, 100, kBoxTop);
    box->AddRun(format, 100, kBoxTop);
    box->SetCaretState(kCaretEmpty);
    std::vector<int32_t> batch;
    for (int i = 0; i < count; i += 32) {
        batch.clear();
        for (int j = i; j < std::min(count, i + 32); ++j) batch.push_back(CodeAt(j, lines));
        box->InsertCodes(batch.data(), int32_t(batch.size()));
    }
    return box;
}

using Clock = std::chrono::steady_clock;

// The typing thread's own time: on a shared machine a key's wall time also holds the time the
// thread waited for a core.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Mean seconds per iteration of each case, for the ratios printed at the end.
std::map<std::string, double>& Means()
{
    static std::map<std::string, double> means;
    return means;
}

void Record(benchmark::State& state, const std::string& name, double total)
{
    if (state.iterations() > 0) Means()[name] = total / double(state.iterations());
}

// One key per iteration; the box is made again once it has grown by a tenth, so that its size
// stays near the one measured. reserveAhead: the floor, whose cell list never has to grow.
void Typing(benchmark::State& state, const std::string& name, bool atStart, bool lines, bool reserveAhead)
{
    const int count = int(state.range(0));
    const int refill = std::max(10, count / 10);
    std::unique_ptr<CWords> box;
    int added = refill;
    int i = count;
    double total = 0;
    for (auto _ : state) {
        if (added == refill) {
            box = MakeBox(count, lines);
            if (reserveAhead) box->GetRuns().back()->cells.reserve(size_t(count + refill + 64));
            if (atStart) {
                box->PlaceCaretAt(11, 10, false);   // before the first character
                g_host.view = RECT{0, 0, 1920, 1080};
            }
            added = 0;
        }
        const int32_t code = CodeAt(i++, false);
        const auto start = Clock::now();
        box->InsertCodes(&code, 1);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        ++added;
    }
    Record(state, name + "/" + std::to_string(count), total);
    state.counters["chars"] = count;
}

void BM_Append(benchmark::State& state) { Typing(state, "append", false, false, false); }
void BM_AppendReservedAhead(benchmark::State& state) { Typing(state, "append reserved ahead", false, false, true); }
void BM_KeyAtParagraphStart(benchmark::State& state) { Typing(state, "key at paragraph start", true, false, false); }
void BM_AppendAtEndOfLines(benchmark::State& state) { Typing(state, "append, lines", false, true, false); }
void BM_KeyAtStartOfLines(benchmark::State& state) { Typing(state, "key at start, lines", true, true, false); }

// A box typed key by key from empty: the longest key and where it came. Keys come as fast as
// the box takes them, or with a pause after each (a typist twenty thousand times faster than
// anyone still leaves a pause): a large box makes its next bitmap on a helper thread while it
// is typed into, and only keys that come without pause can overtake it.
void BM_LongestKeyTypingTo(benchmark::State& state)
{
    const int count = int(state.range(0));
    const auto pause = std::chrono::microseconds(state.range(1));
    double longest = 0, longestCpu = 0;
    int at = 0;
    for (auto _ : state) {
        g_host.view = RECT{0, 0, 1920, 1080};
        const WordsFormat format = DefaultFormat();
        auto box = std::make_unique<CWords>(format, &g_host, 100, kBoxTop);
        box->AddRun(format, 100, kBoxTop);
        box->SetCaretState(kCaretEmpty);
        double total = 0;
        for (int i = 0; i < count; ++i) {
            const int32_t code = CodeAt(i, false);
            const double cpuStart = ThreadCpuSeconds();
            const auto start = Clock::now();
            box->InsertCodes(&code, 1);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            longestCpu = std::max(longestCpu, ThreadCpuSeconds() - cpuStart);
            total += seconds;
            if (seconds > longest) {
                longest = seconds;
                at = i;
            }
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
        state.SetIterationTime(total);
    }
    Means()["longest key/" + std::to_string(count) + "/" + std::to_string(state.range(1))] = longest;
    Means()["longest key cpu/" + std::to_string(count) + "/" + std::to_string(state.range(1))] = longestCpu;
    state.counters["longest_ms"] = longest * 1e3;
    state.counters["longest_cpu_ms"] = longestCpu * 1e3;
    state.counters["at_chars"] = at;
}

class NullOverlay : public BoxOverlay {
public:
    void PaintCellSelection(bool, const RECT&) override {}
    void FreeSelectionSnapshot() override {}
};

// What a key at the start of a long paragraph leaves out of date (the lines the view does not
// show) is rendered when the box is next drawn or copied, or when a drag begins a selection in
// it; a press only places the caret. dragging: the first move of a drag after the press.
void PressAfterKey(benchmark::State& state, const std::string& name, bool dragging)
{
    const int count = int(state.range(0));
    auto box = MakeBox(count, false);
    box->PlaceCaretAt(11, 10, false);
    g_host.view = RECT{0, 0, 1920, 1080};
    NullOverlay overlay;
    double total = 0;
    int i = 0;
    for (auto _ : state) {
        box->ClearSelection(&overlay);
        box->PlaceCaretAt(11, 10, false);
        const int32_t code = CodeAt(i++, false);
        box->InsertCodes(&code, 1);
        const auto start = Clock::now();
        box->PlaceCaretAt(11, 10, false);
        if (dragging) box->ExtendSelectionTo(&overlay, 200, 30);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Record(state, name + "/" + std::to_string(count), total);
    state.counters["chars"] = count;
}

void BM_PressAfterKeyAtParagraphStart(benchmark::State& state) { PressAfterKey(state, "press after key", false); }
void BM_DragAfterKeyAtParagraphStart(benchmark::State& state) { PressAfterKey(state, "drag after key", true); }

// The floor of a key in a paragraph: Qt lays out the same paragraph at the box's text width and
// draws the lines that the view shows into an image of the box's size there.
void BM_QTextLayoutParagraph(benchmark::State& state)
{
    const int count = int(state.range(0));
    QString text;
    text.reserve(count + 1);
    for (int i = 0; i <= count; ++i) text.append(QChar(char16_t(CodeAt(i, false))));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(16);
    font.setBold(true);
    const int shownRows = 1080 - kBoxTop;
    QImage image(800, shownRows, QImage::Format_ARGB32_Premultiplied);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        QTextLayout layout(text, font);
        layout.beginLayout();
        qreal y = 8;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(800 - 22);
            line.setPosition(QPointF(10, y));
            y += 19;
        }
        layout.endLayout();
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            for (int l = 0; l < layout.lineCount(); ++l) {
                const QTextLine line = layout.lineAt(l);
                if (line.y() >= shownRows) break;
                line.draw(&painter, QPointF(0, 0));
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        benchmark::DoNotOptimize(image.constBits());
    }
    Record(state, "QTextLayout paragraph/" + std::to_string(count), total);
    state.counters["chars"] = count;
}

BENCHMARK(BM_Append)->Arg(10)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendReservedAhead)->Arg(10)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongestKeyTypingTo)->Args({100000, 0})->Args({100000, 50})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyAtParagraphStart)->Arg(10000)->Arg(100000)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressAfterKeyAtParagraphStart)->Arg(100000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragAfterKeyAtParagraphStart)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextLayoutParagraph)->Arg(10000)->Arg(100000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendAtEndOfLines)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyAtStartOfLines)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PrintRatios()
{
    const auto& m = Means();
    auto mean = [&](const std::string& key) {
        const auto it = m.find(key);
        return it == m.end() ? 0.0 : it->second;
    };
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, const char* goal) {
        const double x = mean(a), y = mean(b);
        if (x <= 0 || y <= 0) return;
        const bool micro = y < 1e-3;
        const double unit = micro ? 1e6 : 1e3;
        std::printf("  %-58s %10.3f %s / %10.3f %s = %6.2fx  %s\n", what, x * unit, micro ? "us" : "ms", y * unit,
                    micro ? "us" : "ms", x / y, goal);
    };
    std::printf("\nRatios (case / floor):\n");
    ratio("append at 100,000 / append at 10", "append/100000", "append/10", "(goal: at most 1.5x)");
    ratio("append at 100,000 / the same, cells reserved ahead", "append/100000", "append reserved ahead/100000", "");
    ratio("append at 10 / the same, cells reserved ahead", "append/10", "append reserved ahead/10", "");
    ratio("key at the start of 10,000 / QTextLayout of the paragraph", "key at paragraph start/10000",
          "QTextLayout paragraph/10000", "(goal: under 16 ms)");
    ratio("key at the start of 100,000 / QTextLayout of the paragraph", "key at paragraph start/100000",
          "QTextLayout paragraph/100000", "(goal: under 16 ms)");
    for (const char* pause : {"0", "50"})
        if (const double longest = mean(std::string("longest key/100000/") + pause); longest > 0)
            std::printf("  longest key typing up to 100,000, %-2s us after each key: %8.3f ms wall, %8.3f ms on its "
                        "thread  (goal: at most 16 ms)\n",
                        pause, longest * 1e3, mean(std::string("longest key cpu/100000/") + pause) * 1e3);
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
