// bench-links: quorlen_app
// The sheet view's paint: a whole frame composed from the back buffers at 100 % and 150 % on a
// 1920 × 1080 client, and a paint after a small scroll, which only copies pixels.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "bench/BenchApp.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Settings.h"

namespace {

CQuorlenView* g_view = nullptr;

void Prepare(int zoom)
{
    g_view->ShowWindow(SW_SHOW);
    g_view->MoveWindow(RECT{0, 0, 1920 + 20, 1080 + 20});
    g_view->SetZoomPercent(zoom);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    g_view->UpdateWindow();
}

void BM_ComposeFrame(benchmark::State& state)
{
    Prepare(int(state.range(0)));
    for (auto _ : state) {
        g_view->RequestRedraw(1);
        g_view->UpdateWindow();
    }
    state.SetLabel(std::to_string(state.range(0)) + "%");
}
BENCHMARK(BM_ComposeFrame)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_ScrollWithinMargin(benchmark::State& state)
{
    Prepare(100);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by 40 pixels: inside the back buffer's margin, so nothing is composed.
        step = 40 - step;
        g_view->SetScrollPos(SB_VERT, step);
        g_view->Invalidate(false);
        g_view->UpdateWindow();
    }
}
BENCHMARK(BM_ScrollWithinMargin)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInApp(argc, argv, [](CQuorlenApp&, const std::string&) {
        g_view = CQuorlenView::GetActiveSheetView();
        return g_view != nullptr;
    });
}
