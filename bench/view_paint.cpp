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
// same way. It is shown as the view is: a child at the view's place inside a plain top-level
// widget of the main window's size, so both paint into a backing store of the same size at the
// same offset. The counters give the floor's time per repaint and the ratio of the two.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "bench/BenchApp.h"
#include "common/Resources.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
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

// The least Qt work for the same screen, in a plain Qt widget of the client's size (placed in a
// plain top-level widget as the view is in the main window):
// - Copy: one 1:1 drawImage of a client-sized image (all a repaint with nothing changed needs);
// - Scaled: one drawImage of what is shown (the visible part of a frame-sized image), scaled
//   smoothly to the client as the zoom asks;
// - Compose: a frame-sized image filled with the sheet's colour, the same box bitmaps the view
//   draws drawn onto it at their places, then shown as in Scaled;
// - ComposeDamage: the same, but only within the sheet rectangles in `damage` (where a dragged
//   box was and is), and only those parts of the widget shown again.
class FloorWidget : public QWidget {
public:
    enum Mode { Copy, Scaled, Compose, ComposeDamage };
    explicit FloorWidget(QWidget* parent) : QWidget(parent), client_(kClientW, kClientH, QImage::Format_RGB32)
    {
        client_.fill(Qt::white);
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(kClientW, kClientH);
    }
    Mode mode = Scaled;
    float scale = 1.0f;
    std::vector<RECT> damage;
    // Repaints the whole widget, or in ComposeDamage mode only where the damage shows.
    void RepaintFloor()
    {
        if (mode != ComposeDamage) {
            repaint();
            return;
        }
        QRegion region;
        for (const RECT& r : damage) region += DeviceRect(r);
        repaint(region);
    }
    // Sets the zoom: the frame image takes the back buffer's size at that zoom, with the client's
    // sheet rectangle in it as the view keeps it.
    void SetZoom(int32_t zoom)
    {
        scale = float(zoom) / 100.0f;
        const double vw = kClientW / double(scale), vh = kClientH / double(scale);
        const int mx = std::max(kClientW / 2, 400), my = std::max(kClientH / 2, 400);
        const QSize size(int(std::ceil(vw)) + 2 * mx, int(std::ceil(vh)) + 2 * my);
        if (frame_.size() != size) {
            frame_ = QImage(size, QImage::Format_RGB32);
            frame_.fill(Qt::white);
        }
        shown_ = QRectF(mx, my, vw, vh);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (mode == Copy) {
            p.drawImage(QPoint(0, 0), client_);
            return;
        }
        if (mode == Compose) ComposeBoxes({});
        if (mode == ComposeDamage) {
            ComposeBoxes(damage);
            QRegion shown;
            for (const RECT& r : damage) shown += DeviceRect(r);
            p.setClipRegion(shown);
        }
        if (scale == 1.0f) {
            p.drawImage(QPoint(0, 0), frame_, shown_.toRect());
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(0, 0, kClientW, kClientH), frame_, shown_);
        }
    }

private:
    // A sheet rectangle in the widget, as the view shows it.
    QRect DeviceRect(const RECT& r) const
    {
        const RECT& back = g_view->BackBufferRect;
        const double x0 = (r.left - back.left - shown_.left()) * scale, y0 = (r.top - back.top - shown_.top()) * scale;
        const double x1 = (r.right - back.left - shown_.left()) * scale, y1 = (r.bottom - back.top - shown_.top()) * scale;
        return QRect(QPoint(int(std::floor(x0)), int(std::floor(y0))), QPoint(int(std::ceil(x1)), int(std::ceil(y1))))
            .adjusted(0, 0, -1, -1);
    }
    // Fills the frame with the sheet's colour and draws the box bitmaps at their places: all of
    // it, or only within `within` (sheet rectangles) when that is not empty.
    void ComposeBoxes(const std::vector<RECT>& within)
    {
        const RECT& back = g_view->BackBufferRect;
        QPainter f(&frame_);
        if (within.empty()) {
            frame_.fill(Qt::white);
        } else {
            QRegion clip;
            for (const RECT& r : within) clip += QRect(r.left - back.left, r.top - back.top, r.right - r.left, r.bottom - r.top);
            f.setClipRegion(clip);
            f.setCompositionMode(QPainter::CompositionMode_Source);
            f.fillRect(clip.boundingRect(), Qt::white);
            f.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        for (const auto& box : g_view->TextLayer().Boxes()) {
            const gdip::Bitmap* bmp = box->Bitmap();
            if (!bmp) continue;
            const QImage pixels(reinterpret_cast<const uchar*>(bmp->Bits()), int(bmp->GetWidth()),
                                int(bmp->GetHeight()), bmp->Stride() * 4, QImage::Format_ARGB32_Premultiplied);
            const RECT r = box->BoxRect();
            if (!within.empty() && std::none_of(within.begin(), within.end(), [&](const RECT& d) {
                    return r.left < d.right && d.left < r.right && r.top < d.bottom && d.top < r.bottom;
                }))
                continue;
            // frame_ stands where the view's back buffer stands on the sheet.
            const QPoint at(r.left - back.left, r.top - back.top);
            f.drawImage(at, pixels, QRect(0, 0, r.right - r.left, r.bottom - r.top));
        }
    }
    QImage frame_;
    QImage client_;
    QRectF shown_;
};

FloorWidget* g_floor = nullptr;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void SetZoom(int32_t zoom)
{
    if (g_view->ZoomPercent() != zoom) g_view->SetZoomPercent(zoom);
    g_view->Invalidate(false);
    g_view->UpdateWindow();
}

// Runs `prepare` (timed with the repaint when `timePrepare`), then the view's repaint, then the
// floor's, per iteration; the view's time is the benchmark's, the floor's and the ratio are
// counters. When `prepare` is a user's action that paints the view itself (a drag move paints at
// once), the view is not painted again: only what the action left for the event loop is done.
enum class ViewPaint { Whole, AsTheActionLeftIt };
template <typename Prepare>
void RepaintAgainstFloor(benchmark::State& state, FloorWidget::Mode floorMode, Prepare prepare, bool timePrepare = false,
                         ViewPaint paint = ViewPaint::Whole)
{
    const int32_t zoom = int32_t(state.range(0));
    SetZoom(zoom);
    g_floor->mode = floorMode;
    g_floor->SetZoom(zoom);
    g_floor->repaint();
    double viewTotal = 0, floorTotal = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        prepare();
        const auto t0 = timePrepare ? start : Clock::now();
        if (paint == ViewPaint::Whole) {
            g_view->Invalidate(false);
            g_view->UpdateWindow();
        } else {
            QCoreApplication::processEvents();
        }
        const auto t1 = Clock::now();
        g_floor->RepaintFloor();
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
    RepaintAgainstFloor(state, FloorWidget::Copy, [] {});
}
BENCHMARK(BM_RepaintNothingChanged)
    ->Arg(25)->Arg(50)->Arg(100)->Arg(150)->Arg(200)->Arg(400)
    ->UseManualTime()->Unit(benchmark::kMillisecond);

// The zoom goes from 100 % to the argument (timed: the zoom change and the paint it asks for;
// zooming out makes both buffers again around the new visible rect), then back to 100 % with
// the buffers made around what it shows (not timed).
// The floor draws what is shown at the new zoom once, scaled smoothly.
// BM_ZoomChange zooms out again within a second of having been there (the memory of the frame
// it had is still kept); BM_ZoomChangeFirst has it given back first, as after a few seconds or
// the first time.
// At a zoom the view shows the boxes without composing its frame, which it composes only when
// something asks for it; what the event loop still does after the paint is timed apart as
// idle_ms.
void ZoomChange(benchmark::State& state, bool first)
{
    const int32_t zoom = int32_t(state.range(0));
    SetZoom(100);
    g_view->BackBufferRect = RECT{};
    SetZoom(100);
    g_floor->mode = FloorWidget::Scaled;
    g_floor->SetZoom(zoom);
    g_floor->repaint();
    if (first) GdiBitmap::ReleaseSpareMemory();
    double viewTotal = 0, floorTotal = 0, idleTotal = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g_view->SetZoomPercent(zoom);
        g_view->UpdateWindow();
        const auto t1 = Clock::now();
        g_floor->repaint();
        const auto t2 = Clock::now();
        state.PauseTiming();
        const auto i0 = Clock::now();
        QCoreApplication::processEvents();
        idleTotal += Seconds(i0, Clock::now());
        // Back at 100 % with the buffers made around what 100 % shows, as after working there.
        g_view->SetZoomPercent(100);
        g_view->BackBufferRect = RECT{};
        g_view->Invalidate(false);
        g_view->UpdateWindow();
        if (first) GdiBitmap::ReleaseSpareMemory();
        state.ResumeTiming();
        viewTotal += Seconds(t0, t1);
        floorTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetLabel("100% -> " + std::to_string(zoom) + "%");
    state.counters["idle_ms"] = idleTotal * 1000.0 / double(state.iterations());
    state.counters["floor_ms"] = floorTotal * 1000.0 / double(state.iterations());
    state.counters["ratio"] = floorTotal > 0 ? viewTotal / floorTotal : 0.0;
}
void BM_ZoomChange(benchmark::State& state) { ZoomChange(state, false); }
void BM_ZoomChangeFirst(benchmark::State& state) { ZoomChange(state, true); }
BENCHMARK(BM_ZoomChange)->Arg(25)->Arg(50)->Arg(200)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomChangeFirst)->Arg(25)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ComposeFrame(benchmark::State& state)
{
    RepaintAgainstFloor(state, FloorWidget::Compose, [] {
        g_view->ComposePending = 1;
        g_view->LayerRebuildPending = 0;
    });
}
BENCHMARK(BM_ComposeFrame)->Arg(25)->Arg(100)->Arg(150)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RebuildBothBuffers(benchmark::State& state)
{
    RepaintAgainstFloor(state, FloorWidget::Compose, [] {
        g_view->ComposePending = 1;
        g_view->LayerRebuildPending = 1;
    });
}
BENCHMARK(BM_RebuildBothBuffers)->Arg(25)->Arg(100)->Arg(150)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DragBox(benchmark::State& state)
{
    // A box held by its move handle goes back and forth by 30 pixels: each move (timed from its
    // message, with what it leaves for the event loop) composes the frame where the box was and
    // is, and paints at once. The floor composes and shows the same two rectangles.
    const CWordsBase& box = *g_view->TextLayer().Boxes()[7];
    POINT at{box.BoxRect().left - 10, box.BoxRect().top + 10};
    g_view->SheetToDevice(at);
    g_view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    int step = 0;
    RepaintAgainstFloor(
        state, FloorWidget::ComposeDamage,
        [&] {
            const RECT was = box.BoxRect();
            step = 30 - step;
            g_view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + step, at.y));
            g_floor->damage = {was, box.BoxRect()};
        },
        true, ViewPaint::AsTheActionLeftIt);
    g_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x + step, at.y));
    g_floor->damage.clear();
}
BENCHMARK(BM_DragBox)->Arg(100)->Arg(150)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollWithinMargin(benchmark::State& state)
{
    int step = 0;
    RepaintAgainstFloor(state, FloorWidget::Copy, [&step] {
        // Back and forth by 40 pixels: inside the back buffer's margin, so nothing is composed.
        step = 40 - step;
        g_view->SetScrollPos(SB_VERT, step);
    });
}
BENCHMARK(BM_ScrollWithinMargin)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    // The floor widget and its top-level live as long as the benchmarks run.
    static std::unique_ptr<QWidget> floorFrame;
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
        // The floor's top-level has the main window's size, and the floor stands in it where
        // the view's client stands in the main window.
        const QWidget* client = g_view->NativeClient();
        const QWidget* main = client->window();
        floorFrame = std::make_unique<QWidget>();
        floorFrame->setAttribute(Qt::WA_OpaquePaintEvent);
        floorFrame->resize(main->size());
        g_floor = new FloorWidget(floorFrame.get());
        g_floor->move(client->mapTo(main, QPoint(0, 0)));
        floorFrame->show();
        for (int i = 0; i < 50 && !(floorFrame->windowHandle() && floorFrame->windowHandle()->isExposed()); ++i) Process();
        return true;
    }, [] {
        // A widget goes before the toolkit's application does.
        g_floor = nullptr;
        floorFrame.reset();
    });
}
