// bench-links: quorlen_drawing_ui
// The drawing layer on the paths a user's actions take, each beside its floor in the same loop:
//  - a rebuild of the layer buffer (3200 × 2000, the back buffer of a large window) holding
//    1,000 or 10,000 visible shapes of mixed kinds, against drawing the same paths straight with
//    QPainter and no bookkeeping;
//  - one move of a dragged shape among 1,000 or 10,000 on a large sheet: the shape moves and the
//    layer buffer is drawn again, then the window's part of it is copied out (to the screen),
//    against drawing the shapes in the buffer's part of the sheet straight and copying the same;
//  - the press's hit search at a point among 10,000 visible shapes;
//  - saving 10,000 shapes into the sheet database and reading them back, against one SQLite
//    transaction inserting the same coded blobs with a prepared statement.
// Counters: path_ms (or path_us), floor_ms and ratio = path / floor. Goals: a rebuild of 1,000
// under 16 ms and within 1.5 times its floor; a drag move under 16 ms at 10,000; a save of
// 10,000 under 200 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "drawing/ShapeGeometry.h"
#include "drawing/ui/DrawObjLayer.h"
#include "platform/BlobCoder.h"
#include "platform/Files.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr RECT kBuffer{0, 0, 3200, 2000};

// The path's and the floor's mean times over the run under path_<unit> and floor_<unit>, and
// ratio = path / floor.
void ReportAgainstFloor(benchmark::State& state, double path, double floor, const std::string& unit)
{
    const double n = double(state.iterations());
    state.counters["path_" + unit] = path / n;
    state.counters["floor_" + unit] = floor / n;
    state.counters["ratio"] = floor > 0 ? path / floor : 0;
}

// Mixed shapes inside a rectangle: rectangles, rounded rectangles, ellipses, lines and
// five-vertex polygons, outlines 1 to 4 wide, half of them filled.
void Fill(CDrawObjLayer& layer, int n, const RECT& within, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    auto in = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < n; ++i) {
        const int x = in(within.left, within.right - 200), y = in(within.top, within.bottom - 150);
        const int kind = 1 + i % 5;
        std::unique_ptr<CDrawObj> o;
        if (kind == kShapePolygon) {
            auto p = std::make_unique<CDrawPoly>();
            for (int k = 0; k < 5; ++k) p->AppendPoint(POINT{x + in(0, 200), y + in(0, 150)});
            o = std::move(p);
        } else {
            o = MakeDrawObj(kind, RECT{x, y, x + in(20, 200), y + in(20, 150)});
        }
        LineStyle l;
        l.width = uint16_t(1 + i % 4);
        l.dashStyle = uint8_t(i % 7 == 0 ? 1 : 0);
        l.color = 0xFF000000u | uint32_t(rng() & 0xFFFFFF);
        o->SetLineStyle(l);
        if (i % 2) o->SetFillStyle(FillStyle{0xC0000000u | uint32_t(rng() & 0xFFFFFF), 0, 0});
        int32_t k = 0;
        std::vector<uint8_t> rec;
        o->WriteRecord(k, rec);
        layer.AddFromRecord(k, rec.data(), rec.size());
    }
}

// The floor: the same shapes straight onto a QImage with QPainter.
void DrawStraight(QPainter& p, const std::vector<CDrawObj*>& shapes)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const CDrawObj* o : shapes) {
        QPen pen(QColor::fromRgba(o->Line.color), o->Line.width);
        pen.setCapStyle(Qt::FlatCap);
        if (o->Line.dashStyle == 1) pen.setDashPattern({3, 1});
        p.setPen(pen);
        p.setBrush(o->Fill.flags & kFillNone ? QBrush() : QBrush(QColor::fromRgba(o->Fill.color)));
        const RECT& b = o->Bounds;
        const QRectF r(b.left, b.top, b.right - b.left, b.bottom - b.top);
        switch (o->Kind) {
        case kShapeRectangle: p.drawRect(r); break;
        case kShapeRoundRect: p.drawRoundedRect(r, 16, 16); break;
        case kShapeEllipse: p.drawEllipse(r); break;
        case kShapeLine: p.drawLine(QPointF(b.left, b.top), QPointF(b.right, b.bottom)); break;
        default: {
            QPolygonF poly;
            for (POINT v : static_cast<const CDrawPoly&>(*o).Vertices()) poly << QPointF(v.x, v.y);
            p.drawPolygon(poly, Qt::OddEvenFill);
        }
        }
    }
}

struct Buffer {
    GdiBitmap bitmap;
    MemoryDC dc;
    Buffer()
    {
        bitmap.Create(kBuffer.right, kBuffer.bottom);
        dc.SelectBitmap(bitmap);
    }
    void Clear() { dc.FillSolidRect(kBuffer, RGB(255, 255, 255)); }
};

void BM_LayerRebuild(benchmark::State& state)
{
    CDrawObjLayer layer;
    Fill(layer, int(state.range(0)), kBuffer);
    Buffer buffer;
    QImage floorImage(kBuffer.right, kBuffer.bottom, QImage::Format_RGB32);
    std::vector<CDrawObj*> all;
    for (const auto& o : layer.Objects()) all.push_back(o.get());
    double path = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        buffer.Clear();
        uint8_t stale = 1;
        layer.Paint(&buffer.dc, stale, kBuffer);
        buffer.dc.Flush();
        const auto t1 = Clock::now();
        floorImage.fill(Qt::white);
        {
            QPainter p(&floorImage);
            DrawStraight(p, all);
        }
        const auto t2 = Clock::now();
        path += Ms(t1 - t0);
        floor += Ms(t2 - t1);
    }
    ReportAgainstFloor(state, path, floor, "ms");
}
BENCHMARK(BM_LayerRebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DragMove(benchmark::State& state)
{
    // The shapes spread over a sheet of 40000 × 25000; the back buffer holds its top-left part.
    CDrawObjLayer layer;
    Fill(layer, int(state.range(0)), RECT{0, 0, 40000, 25000});
    Buffer buffer;
    uint8_t stale = 1;
    buffer.Clear();
    layer.Paint(&buffer.dc, stale, kBuffer);
    CDrawObj* dragged = layer.Visible().empty() ? nullptr : layer.Visible().front();
    if (!dragged) {
        state.SkipWithError("nothing visible");
        return;
    }
    GdiBitmap screen;
    screen.Create(1600, 1000);
    MemoryDC screenDc;
    screenDc.SelectBitmap(screen);
    QImage floorImage(kBuffer.right, kBuffer.bottom, QImage::Format_RGB32), screenImage;
    double path = 0, floor = 0;
    int step = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        RECT b = dragged->Bounds;
        OffsetRect(b, (step++ % 2) ? -1 : 1, 0);
        dragged->SetBounds(b);
        buffer.Clear();
        layer.Paint(&buffer.dc, stale, kBuffer);
        screenDc.BitBlt(0, 0, 1600, 1000, &buffer.dc, 800, 500, SRCCOPY);
        screenDc.Flush();
        const auto t1 = Clock::now();
        floorImage.fill(Qt::white);
        {
            QPainter p(&floorImage);
            DrawStraight(p, layer.Visible());
        }
        screenImage = floorImage.copy(800, 500, 1600, 1000);
        const auto t2 = Clock::now();
        path += Ms(t1 - t0);
        floor += Ms(t2 - t1);
    }
    ReportAgainstFloor(state, path, floor, "ms");
    state.counters["visible"] = double(layer.Visible().size());
}
BENCHMARK(BM_DragMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HitTest(benchmark::State& state)
{
    CDrawObjLayer layer;
    Fill(layer, 10000, kBuffer);
    uint8_t stale = 1;
    layer.Paint(nullptr, stale, kBuffer);   // the visible list, without drawing
    std::mt19937 rng(3);
    double path = 0, floor = 0;
    size_t hits = 0;
    for (auto _ : state) {
        const POINT p{int32_t(rng() % 3200), int32_t(rng() % 2000)};
        const auto t0 = Clock::now();
        hits += layer.ObjectAt(p) != nullptr;
        const auto t1 = Clock::now();
        // The floor: the first shape whose box holds the point.
        for (CDrawObj* o : layer.Visible()) {
            const RECT n = Normalized(o->Bounds);
            if (n.Contains(p)) {
                benchmark::DoNotOptimize(o);
                break;
            }
        }
        const auto t2 = Clock::now();
        path += Ms(t1 - t0) * 1000;
        floor += Ms(t2 - t1) * 1000;
    }
    ReportAgainstFloor(state, path, floor, "us");
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTest)->UseRealTime();

void BM_SaveAndReload(benchmark::State& state)
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(tmpl.data());
    CSheetDatabase db;
    db.EnsureFile(PathFromNative((folder / "sheet.db").string()));
    CDrawObjLayer layer;
    Fill(layer, 10000, kBuffer);
    sqlite3* raw = nullptr;
    sqlite3_open((folder / "floor.db").string().c_str(), &raw);
    sqlite3_exec(raw, "create table DrawObjTable(DrawObjId integer primary key, DrawObjShape int, DrawObjData blob);",
                 nullptr, nullptr, nullptr);
    double save = 0, load = 0, floor = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (layer.SaveToDatabase(db) != 0) state.SkipWithError("save failed");
        const auto t1 = Clock::now();
        CDrawObjLayer back;
        db.LoadDrawObjects([&](int32_t k, uint8_t* r, size_t n) { back.AddFromRecord(k, r, n); });
        if (back.Objects().size() != layer.Objects().size()) state.SkipWithError("reload lost shapes");
        const auto t2 = Clock::now();
        // The floor: one transaction, a prepared insert of the same coded blobs.
        sqlite3_exec(raw, "begin; delete from DrawObjTable;", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "insert into DrawObjTable (DrawObjShape, DrawObjData) values (?, ?);", -1, &st, nullptr);
        for (const auto& o : layer.Objects()) {
            int32_t k = 0;
            std::vector<uint8_t> rec;
            o->WriteRecord(k, rec);
            const std::string text = EncodeBlobText(rec.data(), rec.size());
            sqlite3_bind_int(st, 1, k);
            sqlite3_bind_text(st, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "commit;", nullptr, nullptr, nullptr);
        const auto t3 = Clock::now();
        save += Ms(t1 - t0);
        load += Ms(t2 - t1);
        floor += Ms(t3 - t2);
    }
    sqlite3_close(raw);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const double n = double(state.iterations());
    state.counters["save_ms"] = save / n;
    state.counters["reload_ms"] = load / n;
    state.counters["floor_ms"] = floor / n;
    state.counters["ratio"] = floor > 0 ? save / floor : 0;
}
BENCHMARK(BM_SaveAndReload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
