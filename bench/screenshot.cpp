// bench-links: quorlen_app
// A 4000 × 4000 screenshot saved as PNG, as "保存截图" does it: the sheet's pictures, shapes and
// text boxes composed at 100 % into a transparent white bitmap, then encoded and written. The
// sheet holds 1,000 shapes (every kind, filled and not, several line styles), 100 pictures
// turned at several angles and 10,000 typed characters in 100 boxes of both directions.
//
// The floor, timed in the same loop: plain Qt writing an image of that size (the composed one)
// as a PNG file. The counters give the floor's time, the ratio of the two, and the peak of the
// process's resident memory during a screenshot over the bitmap's own size (4 bytes a pixel).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "bench/BenchApp.h"
#include "common/Resources.h"
#include "drawing/DrawObj.h"
#include "drawing/DrawObjRecord.h"
#include "drawing/PictureItem.h"
#include "drawing/ui/ScreenshotTool.h"
#include "platform/Files.h"
#include "platform/detail/QtBridge.h"

namespace {

constexpr int32_t kSide = 4000;
CQuorlenView* g_view = nullptr;
std::string g_folder;

// A picture of 240 × 180 with a gradient and a bar, as a PNG file.
WString WritePicture(const std::string& folder)
{
    QImage img(240, 180, QImage::Format_RGB32);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x) img.setPixel(x, y, qRgb(x, y, x < 40 ? 255 : 128));
    const std::string path = folder + "/picture.png";
    img.save(QString::fromStdString(path), "png");
    return PathFromNative(path);
}

bool FillSheet(const std::string& folder)
{
    CQuorlenView& view = *g_view;
    // 100 pictures on a 10 × 10 grid, turned by 0, 30, 45, 90 ... degrees.
    const WString picture = WritePicture(folder);
    CPictureLayer& pictures = view.PictureLayer();
    for (int i = 0; i < 100; ++i) {
        if (pictures.AddDroppedFile(picture, POINT{200 + (i % 10) * 400, 200 + (i / 10) * 400}) != 0) return false;
        const int32_t angles[5] = {0, 300, 450, 900, 1350};
        pictures.Pictures().back()->SetAngle(angles[i % 5]);
    }
    // 1,000 shapes of every kind over the sheet.
    CDrawObjLayer& shapes = view.DrawLayer();
    for (int i = 0; i < 1000; ++i) {
        const int32_t x = (i * 397) % (kSide - 200), y = (i * 211) % (kSide - 200);
        const RECT r{x, y, x + 40 + i % 150, y + 30 + i % 120};
        std::unique_ptr<CDrawObj> shape;
        const int kind = i % 5;
        if (kind == 4) {
            auto poly = std::make_unique<CDrawPoly>();
            for (POINT p : {POINT{r.left, r.bottom}, POINT{(r.left + r.right) / 2, r.top}, POINT{r.right, r.bottom}})
                poly->AppendPoint(p);
            shape = std::move(poly);
        } else {
            const int32_t kinds[4] = {kShapeRectangle, kShapeRoundRect, kShapeEllipse, kShapeLine};
            shape = std::make_unique<CDrawRect>(r, kinds[kind]);
        }
        LineStyle line;
        line.width = uint16_t(1 + i % 6);
        line.dashStyle = uint8_t(i % 5);
        line.color = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF);
        FillStyle fill;
        if (i % 2) {
            fill.color = 0x80000000u | uint32_t(i * 40503u & 0xFFFFFF);
            fill.flags = 0;
        }
        shape->SetLineStyle(line);
        shape->SetFillStyle(fill);
        shapes.AddNewObject(std::move(shape));
    }
    // 100 boxes of 100 characters, every other one top to bottom.
    static const char16_t text[] = u"The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog 跳过懒狗。";
    view.OnToolText();
    CWordsLayer& layer = view.TextLayer();
    WordsFormat horizontal = view.DefaultTextFormat(), vertical = horizontal;
    vertical.direction = kDirectionVertical;
    for (int b = 0; b < 100; ++b) {
        layer.SetFormat(b % 2 ? vertical : horizontal);
        const int32_t x = 50 + (b % 10) * 390, y = 60 + (b / 10) * 390;
        layer.OnLButtonDown(&view, x, y, 10, 10);
        layer.OnLButtonUp(&view);
        for (int i = 0; i < 100; ++i) {
            const char16_t c = i % 25 == 24 ? u'\r' : text[(b + i) % (sizeof text / sizeof text[0] - 1)];
            layer.OnViewChar(&view, c);
            if (layer.WaitingCodes() >= CWordsLayer::kTypingBufferSize - 1) layer.FlushChars();
        }
        layer.FlushChars();
    }
    layer.OnLButtonDown(&view, kSide + 500, kSide + 500, 10, 10);   // empty sheet: no box is edited
    layer.OnLButtonUp(&view);
    view.OnToolScreenshot();
    return layer.Boxes().size() == 100;
}

// The resident memory's peak since the last reset, and a reset of it, in bytes.
int64_t PeakResident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}
int64_t Resident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_ScreenshotToPng(benchmark::State& state)
{
    const RECT rect{0, 0, kSide, kSide};
    const WString path = PathFromNative(g_folder + "/shot.png");
    const QString floorPath = QString::fromStdString(g_folder + "/floor.png");
    double shotTotal = 0, floorTotal = 0, composeTotal = 0, peakOver = 0;
    for (auto _ : state) {
        ResetPeakResident();
        const int64_t before = Resident();
        const auto t0 = Clock::now();
        auto shot = ComposeScreenshot(*g_view, rect, RewriteWord);
        const auto tc = Clock::now();
        composeTotal += Seconds(t0, tc);
        if (!shot || SaveImageByExtension(path, *shot) != 0) {
            state.SkipWithError("the screenshot was not written");
            return;
        }
        const auto t1 = Clock::now();
        peakOver = std::max(peakOver, double(PeakResident() - before) / (double(kSide) * kSide * 4));
        // The floor: the same pixels as a plain image, written as PNG by Qt alone.
        const QImage plain = shot->Data()->image;
        shot.reset();
        const auto t2 = Clock::now();
        QImageWriter writer(floorPath, "png");
        writer.write(plain);
        const auto t3 = Clock::now();
        shotTotal += Seconds(t0, t1);
        floorTotal += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["compose_ms"] = composeTotal * 1000.0 / double(state.iterations());
    state.counters["floor_ms"] = floorTotal * 1000.0 / double(state.iterations());
    state.counters["ratio"] = floorTotal > 0 ? shotTotal / floorTotal : 0.0;
    state.counters["peak_over_bitmap"] = peakOver;
}
BENCHMARK(BM_ScreenshotToPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInApp(argc, argv, [](CQuorlenApp& app, const std::string& folder) {
        g_folder = folder;
        MDIFrameWnd* frame = app.GetMainWnd();
        MDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
        g_view = child ? dynamic_cast<CQuorlenView*>(child->GetActiveView()) : nullptr;
        if (!g_view) return false;
        g_view->ViewActive = 1;
        return FillSheet(folder);
    });
}
