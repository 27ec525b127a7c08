// bench-links: quorlen_drawing_ui Qt6::Widgets
// The style palette with 1,000 user line styles: opening it (LineColor.xml read, every row drawn
// into the canvas once, the first page painted) and scrolling to the end a page at a time, each
// step one paint of the page. The goal is under 16 ms for the opening and for each step. Beside
// each, the least work with the same result: the same 1,002 rows drawn straight with QPainter
// into a QImage canvas, and one copy of a page from it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "drawing/LineColorXml.h"
#include "drawing/ShapeStyleList.h"
#include "drawing/ui/DlgPalDrawSet.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace {

constexpr int kUserStyles = 1000;
constexpr int32_t kPage = 557;   // the list's height in the pane's style page

std::string g_folder;

std::vector<LineStyle> UserLines()
{
    const uint8_t caps[5] = {0, 2, 3, 20, 255};
    std::vector<LineStyle> lines;
    for (int i = 0; i < kUserStyles; ++i)
        lines.push_back(MakeLineStyle(1 + i % 18, 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF), uint8_t(i % 5),
                                      caps[i % 5], caps[(i / 5) % 5]));
    return lines;
}

WString FilePath() { return PathFromNative(g_folder + "/LineColor.xml"); }

void BM_OpenPalette(benchmark::State& state)
{
    Window host;
    host.Create(nullptr, RECT{0, 0, 240, kPage + 20}, 0);
    GdiBitmap screen;
    screen.Create(200, kPage);
    MemoryDC dc;
    dc.SelectBitmap(screen);
    for (auto _ : state) {
        CDlgPalDrawSet palette;
        palette.CreatePalette(&host, RECT{0, 0, 200, kPage}, FilePath());
        palette.SetPageSize(kPage, 200);
        palette.PaintInto(dc);
        dc.Flush();
        benchmark::DoNotOptimize(screen.GetPixel(75, 11));
        palette.DestroyWindow();
    }
    host.DestroyWindow();
}
BENCHMARK(BM_OpenPalette)->Unit(benchmark::kMillisecond);

void BM_ScrollPaletteToTheEnd(benchmark::State& state)
{
    Window host;
    host.Create(nullptr, RECT{0, 0, 240, kPage + 20}, 0);
    CDlgPalDrawSet palette;
    palette.CreatePalette(&host, RECT{0, 0, 200, kPage}, FilePath());
    palette.SetPageSize(kPage, 200);
    GdiBitmap screen;
    screen.Create(200, kPage);
    MemoryDC dc;
    dc.SelectBitmap(screen);
    int64_t steps = 0;
    for (auto _ : state) {
        palette.SendMessage(WM_VSCROLL, SB_THUMBTRACK, 0);
        palette.SetScrollPos(SB_VERT, 0);
        while (palette.GetScrollPos(SB_VERT) < palette.GetScrollLimit(SB_VERT) - 1) {
            palette.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
            palette.PaintInto(dc);
            dc.Flush();
            benchmark::DoNotOptimize(screen.GetPixel(75, 11));
            ++steps;
        }
    }
    state.counters["per_step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    palette.DestroyWindow();
    host.DestroyWindow();
}
BENCHMARK(BM_ScrollPaletteToTheEnd)->Unit(benchmark::kMillisecond);

// The floor of the opening: every row's frame and sample line drawn straight into a QImage.
QImage PlainCanvas(const std::vector<LineStyle>& lines)
{
    QImage canvas(200, StyleCanvasHeightFor(lines.size() + 2), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t r = 0; r < lines.size() + 2; ++r) {
        const int y = 22 * int(r);
        p.setPen(QColor(120, 120, 120));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, y + 1.5, 148, 19));
        if (r >= 2) {
            const LineStyle& s = lines[r - 2];
            QPen pen(QColor::fromRgba(s.color), s.width, s.dashStyle ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(10, y + 11), QPointF(140, y + 11));
        }
    }
    p.setPen(QColor(120, 120, 120));
    p.drawRect(QRectF(160.5, 1.5, 19, 19));
    return canvas;
}

void BM_PlainQtOpen(benchmark::State& state)
{
    const std::vector<LineStyle> lines = UserLines();
    QImage page(200, kPage, QImage::Format_RGB32);
    for (auto _ : state) {
        QImage canvas = PlainCanvas(lines);
        QPainter p(&page);
        p.drawImage(0, 0, canvas, 0, 0, 200, kPage);
        benchmark::DoNotOptimize(page.pixel(75, 11));
    }
}
BENCHMARK(BM_PlainQtOpen)->Unit(benchmark::kMillisecond);

void BM_PlainQtScroll(benchmark::State& state)
{
    const QImage canvas = PlainCanvas(UserLines());
    QImage page(200, kPage, QImage::Format_RGB32);
    int64_t steps = 0;
    for (auto _ : state) {
        for (int y = 0; y + kPage < canvas.height(); y += kPage) {
            QPainter p(&page);
            p.fillRect(page.rect(), Qt::white);
            p.drawImage(0, 0, canvas, 0, y, 200, kPage);
            benchmark::DoNotOptimize(page.pixel(75, 11));
            ++steps;
        }
    }
    state.counters["per_step"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainQtScroll)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui_script::SetHeadless(true);
    g_folder = "/tmp/quorlen-bench-XXXXXX";
    if (!mkdtemp(g_folder.data())) return 1;
    if (SaveLineColorXml(FilePath(), UserLines(), {}) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove((g_folder + "/LineColor.xml").c_str());
    std::remove(g_folder.c_str());
    return 0;
}
