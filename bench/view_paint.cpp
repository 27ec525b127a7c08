// bench-links: quorlen_app
// The sheet view's paint at a 1920 × 1080 client, on a sheet holding text boxes, at 100 % and
// 150 %: a repaint with nothing changed (the screen asks again, as after an expose), a whole
// composition of the frame from the layer buffer (what a deleted box asks for), a rebuild of
// both buffers (what a new picture asks for), a box dragged by its handle (the frame composed
// only where it was and is), and a scroll within the back buffer's margin (a copy; the time
// also holds the scroll bar's own repaint, which Qt does in the same pass).
//
// Each benchmark times its floor in the same loop: a plain Qt widget of the client's size whose
// paint is one drawImage of a frame image (scaled as the view scales at 150 %), repainted the
// same way. The counters give the floor's time per repaint and the ratio of the two.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <memory>
#include <string>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "bench/BenchApp.h"
#include "common/Resources.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Settings.h"

namespace {

constexpr int32_t kClientW = 1920, kClientH = 1080;

CQuorlenView* g_view = nullptr;
CMainFrame* g_frame = nullptr;

void Process()
{
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// Grows the main frame until the sheet view's client area is 1920 × 1080.
bool SizeClient()
{
    for (int i = 0; i < 8; ++i) {
        g_view->UpdateBars();
        const RECT c = g_view->GetClientRect();
        if (c.right == kClientW && c.bottom == kClientH) return true;
        const RECT outer = g_frame->GetWindowRect();
        g_frame->MoveWindow(RECT{0, 0, outer.Width() + kClientW - c.right, outer.Height() + kClientH - c.bottom});
        Process();
    }
    return false;
}

void Click(int x, int y)
{
    g_view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    g_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Forty boxes of a few lines each over the client, typed as a user types them, none left in
// editing: the frame holds text wherever one looks.
void FillSheet()
{
    static const char16_t text[] = u"The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog 跳过懒狗。";
    CWordsLayer& layer = g_view->TextLayer();
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 5; ++col) {
            Click(40 + col * 380, 40 + row * 130);
            for (int i = 0; i < 120; ++i) {
                const char16_t c = i % 40 == 39 ? u'\r' : text[i % (sizeof text / sizeof text[0] - 1)];
                layer.OnViewChar(g_view, c);
                if (layer.WaitingCodes() >= CWordsLayer::kTypingBufferSize - 1) layer.FlushChars();
            }
            layer.FlushChars();
        }
    }
    Click(10, 1070);   // an empty spot: every box is drawn into the frame
    Process();
}

// The least Qt work for the same screen: one drawImage of a frame-sized image per paint.
class FloorWidget : public QWidget {
public:
    FloorWidget() : frame_(kClientW * 2, kClientH * 2, QImage::Format_RGB32)
    {
        frame_.fill(Qt::white);
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kClientW, kClientH);
    }
    float scale = 1.0f;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRectF source(kClientW / 2.0, kClientH / 2.0, kClientW / scale, kClientH / scale);
        if (scale == 1.0f) {
            p.drawImage(QPoint(0, 0), frame_, source.toRect());
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(0, 0, kClientW, kClientH), frame_, source);
        }
    }

private:
    QImage frame_;
};

FloorWidget* g_floor = nullptr;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs `prepare` (timed with the repaint when `timePrepare`), then the view's repaint, then the
// floor's, per iteration; the view's time is the benchmark's, the floor's and the ratio are
// counters.
template <typename Prepare>
void RepaintAgainstFloor(benchmark::State& state, Prepare prepare, bool timePrepare = false)
{
    const int32_t zoom = int32_t(state.range(0));
    if (g_view->ZoomPercent() != zoom) g_view->SetZoomPercent(zoom);
    g_view->Invalidate(false);
    g_view->UpdateWindow();
    g_floor->scale = float(zoom) / 100.0f;
    g_floor->repaint();
    double viewTotal = 0, floorTotal = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        prepare();
        const auto t0 = timePrepare ? start : Clock::now();
        g_view->Invalidate(false);
        g_view->UpdateWindow();
        const auto t1 = Clock::now();
        g_floor->repaint();
        const auto t2 = Clock::now();
        viewTotal += Seconds(t0, t1);
        floorTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const RECT c = g_view->GetClientRect();
    state.SetLabel(std::to_string(zoom) + "% " + std::to_string(c.right) + "x" + std::to_string(c.bottom));
    state.counters["floor_ms"] = floorTotal * 1000.0 / double(state.iterations());
    state.counters["ratio"] = floorTotal > 0 ? viewTotal / floorTotal : 0.0;
}

void BM_RepaintNothingChanged(benchmark::State& state)
{
    RepaintAgainstFloor(state, [] {});
}
BENCHMARK(BM_RepaintNothingChanged)->Arg(100)->Arg(150)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ComposeFrame(benchmark::State& state)
{
    RepaintAgainstFloor(state, [] {
        g_view->ComposePending = 1;
        g_view->LayerRebuildPending = 0;
    });
}
BENCHMARK(BM_ComposeFrame)->Arg(100)->Arg(150)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RebuildBothBuffers(benchmark::State& state)
{
    RepaintAgainstFloor(state, [] {
        g_view->ComposePending = 1;
        g_view->LayerRebuildPending = 1;
    });
}
BENCHMARK(BM_RebuildBothBuffers)->Arg(100)->Arg(150)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DragBox(benchmark::State& state)
{
    // A box held by its move handle goes back and forth by 30 pixels: each move (timed from its
    // message) composes the frame where the box was and is, and paints.
    const CWordsBase& box = *g_view->TextLayer().Boxes()[7];
    POINT at{box.BoxRect().left - 10, box.BoxRect().top + 10};
    g_view->SheetToDevice(at);
    g_view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    int step = 0;
    RepaintAgainstFloor(
        state,
        [&] {
            step = 30 - step;
            g_view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + step, at.y));
        },
        true);
    g_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + step, at.y));
}
BENCHMARK(BM_DragBox)->Arg(100)->Arg(150)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollWithinMargin(benchmark::State& state)
{
    int step = 0;
    RepaintAgainstFloor(state, [&step] {
        // Back and forth by 40 pixels: inside the back buffer's margin, so nothing is composed.
        step = 40 - step;
        g_view->SetScrollPos(SB_VERT, step);
    });
}
BENCHMARK(BM_ScrollWithinMargin)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    // The floor widget lives as long as the benchmarks run.
    static std::unique_ptr<FloorWidget> floor;
    return RunBenchmarksInApp(argc, argv, [](CQuorlenApp& app, const std::string&) {
        g_frame = dynamic_cast<CMainFrame*>(app.GetMainWnd());
        g_view = CQuorlenView::GetActiveSheetView();
        if (!g_view || !g_frame) return false;
        g_frame->ShowWindow(SW_SHOW);
        Process();
        // Text mode first: the text format pane it shows takes room from the view.
        g_view->ViewActive = 1;
        g_frame->SendMessage(WM_COMMAND, cmd::ToolText, 0);
        SizeClient();
        FillSheet();
        if (!SizeClient()) {
            const RECT c = g_view->GetClientRect();
            std::fprintf(stderr, "the view's client is %d x %d, not %d x %d\n", c.right, c.bottom, kClientW, kClientH);
            return false;
        }
        floor = std::make_unique<FloorWidget>();
        g_floor = floor.get();
        floor->show();
        for (int i = 0; i < 50 && !(floor->windowHandle() && floor->windowHandle()->isExposed()); ++i) Process();
        return true;
    }, [] {
        // A widget goes before the toolkit's application does.
        g_floor = nullptr;
        floor.reset();
    });
}
