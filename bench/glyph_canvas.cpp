// bench-links: quorlen_glyphs_ui Qt6::Widgets
// A freehand stroke on the glyph editor's canvas: 1,000 mouse moves over a 256-pixel glyph, each
// one a dab of the pen followed by a repaint of the whole canvas (331 x 281, as in the editor),
// which is the path a user's hand takes. Beside it the least work with the same result: a plain
// QPainter dab on a QImage and one copy of it into the canvas-sized picture. The per_move
// counter is microseconds a move; the goal is under 2 ms a move, whatever the stroke's length.
//
// Argument: the pen size (1 paints single pixels, 9 a round dab).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <vector>

#include "glyphs/ui/DlgBitFont.h"
#include "platform/Dialogs.h"
#include "platform/Gdi.h"

namespace {

constexpr int kMoves = 1000;
constexpr int32_t kCanvasW = 331, kCanvasH = 281;

// The stroke: a figure of eight across the glyph, in glyph coordinates.
std::vector<POINT> Stroke()
{
    std::vector<POINT> points;
    for (int i = 0; i < kMoves; ++i) {
        const double t = 2 * M_PI * i / kMoves;
        points.push_back(POINT{int32_t(128 + 110 * std::sin(t)), int32_t(128 + 110 * std::sin(2 * t))});
    }
    return points;
}

void BM_CanvasStroke(benchmark::State& state)
{
    ui_script::SetHeadless(true);
    Window host;
    host.Create(nullptr, RECT{0, 0, 400, 320}, 0);
    CDlgBitFont canvas;
    canvas.CreateChild(&host, RECT{1, 1, 1 + kCanvasW, 1 + kCanvasH});
    canvas.canvasWidth = kCanvasW;
    canvas.canvasHeight = kCanvasH;
    canvas.BeginGlyph(0, 1, u'永');
    canvas.penSize = int32_t(state.range(0));
    canvas.ApplyInk();
    GdiBitmap screen;
    screen.Create(kCanvasW, kCanvasH);
    MemoryDC dc;
    dc.SelectBitmap(screen);
    const std::vector<POINT> stroke = Stroke();
    const RECT& g = canvas.GlyphRect();
    for (auto _ : state) {
        canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(g.left + stroke[0].x, g.top + stroke[0].y));
        for (const POINT& p : stroke) {
            canvas.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(g.left + p.x, g.top + p.y));
            canvas.PaintInto(dc);
        }
        canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(g.left + stroke.back().x, g.top + stroke.back().y));
        dc.Flush();
        benchmark::DoNotOptimize(screen.GetPixel(10, 10));
    }
    state.counters["per_move"] = benchmark::Counter(double(state.iterations()) * kMoves,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    canvas.DestroyWindow();
    host.DestroyWindow();
}
BENCHMARK(BM_CanvasStroke)->ArgName("pen")->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);

// The floor: the same dabs with QPainter on a QImage, each followed by one copy into the canvas.
void BM_PlainQtStroke(benchmark::State& state)
{
    const int pen = int(state.range(0));
    QImage glyph(256, 256, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    QImage screen(kCanvasW, kCanvasH, QImage::Format_RGB32);
    const std::vector<POINT> stroke = Stroke();
    for (auto _ : state) {
        for (const POINT& p : stroke) {
            {
                QPainter gp(&glyph);
                if (pen <= 2) {
                    gp.fillRect(p.x, p.y, 1, 1, Qt::black);
                } else {
                    const int half = (pen - 1) / 2;
                    gp.setPen(Qt::NoPen);
                    gp.setBrush(Qt::black);
                    gp.drawEllipse(QRect(p.x - half, p.y - half, 2 * half, 2 * half));
                }
            }
            QPainter sp(&screen);
            sp.fillRect(screen.rect(), QColor(148, 182, 225));
            sp.drawImage(37, 12, glyph);
        }
        benchmark::DoNotOptimize(screen.pixel(10, 10));
    }
    state.counters["per_move"] = benchmark::Counter(double(state.iterations()) * kMoves,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainQtStroke)->ArgName("pen")->Arg(1)->Arg(9)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
