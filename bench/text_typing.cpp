// bench-links: quorlen_text
// Typing into a horizontal text box with the real fonts: what one typed character costs, layout
// and re-render together, while the box holds 10 to 10,000 characters, appended at the end and
// inserted at the start (one long wrapping paragraph, and lines of 60 characters); and what
// rendering the whole box again costs, for comparison.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <memory>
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
    void ScrollCaretIntoView(int32_t, int32_t, int32_t, const RECT&, int) override {}
    POINT SheetOrigin() const override { return POINT{0, 0}; }
    void LogicalToDeviceRect(RECT&) const override {}
    void InvalidateView(const RECT&, bool) override {}
    DC* FrameBufferDC() override { return nullptr; }
    RECT BackBufferRect() const override { return RECT{0, 0, 2400, 1600}; }
    WordsFormat format;
};

NullHost g_host;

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

// Mixed Latin and Chinese text; with breaks, a break every 60 characters.
int32_t CodeAt(int i, bool lines)
{
    static const char16_t text[] = u"The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog 跳过懒狗。";
    if (lines && i % 60 == 59) return 13;
    return text[size_t(i) % (sizeof text / sizeof text[0] - 1)];
}

std::unique_ptr<CWords> MakeBox(int count, bool lines)
{
    const WordsFormat format = DefaultFormat();
    auto box = std::make_unique<CWords>(format, &g_host, 100, 100);
    box->AddRun(format, 100, 100);
    box->SetCaretState(kCaretEmpty);
    std::vector<int32_t> batch;
    for (int i = 0; i < count; i += 32) {
        batch.clear();
        for (int j = i; j < std::min(count, i + 32); ++j) batch.push_back(CodeAt(j, lines));
        box->InsertCodes(batch.data(), int32_t(batch.size()));
    }
    return box;
}

// The box grows by one character per iteration; it is made again once it has grown by a tenth,
// so that its size stays near the one measured.
void Typing(benchmark::State& state, bool atStart, bool lines)
{
    const int count = int(state.range(0));
    const int refill = std::max(10, count / 10);
    std::unique_ptr<CWords> box;
    int added = refill;
    int i = count;
    for (auto _ : state) {
        if (added == refill) {
            state.PauseTiming();
            box = MakeBox(count, lines);
            if (atStart) box->PlaceCaretAt(11, 10, false);   // before the first character
            added = 0;
            state.ResumeTiming();
        }
        const int32_t code = CodeAt(i++, false);
        box->InsertCodes(&code, 1);
        ++added;
    }
    state.counters["chars"] = count;
}

void BM_AppendAtEnd(benchmark::State& state) { Typing(state, false, true); }
void BM_AppendAtEndOneParagraph(benchmark::State& state) { Typing(state, false, false); }
void BM_InsertAtStartOfLines(benchmark::State& state) { Typing(state, true, true); }
void BM_InsertAtStartOneParagraph(benchmark::State& state) { Typing(state, true, false); }

void BM_RenderWholeBox(benchmark::State& state)
{
    auto box = MakeBox(int(state.range(0)), true);
    for (auto _ : state) box->RenderFrom(0, 0);
    state.counters["chars"] = double(state.range(0));
}

BENCHMARK(BM_AppendAtEnd)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendAtEndOneParagraph)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertAtStartOfLines)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertAtStartOneParagraph)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderWholeBox)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
