// bench-links: quorlen_app
// Pictures: 100 photos of 4000 × 3000 pixels (JPEG, about 2 MB each) on a 10 × 10 grid.
//
// Rebuild: the picture layer's paint into a layer buffer of the back-buffer size a 1600 × 900
// client has at 100 % and at 25 % (the buffer holds sheet pixels, so at 25 % it covers 16 times
// the sheet), with every picture in view already decoded, upright and with one of them turned
// by 45 degrees. Floor: plain Qt filling a buffer of the same size and drawing the same
// pictures, already scaled to the size they take in it, at the same places (the turned one
// with the painter's smooth rotation).
//
// Save and open: 20 and 200 such pictures written by the layer in the sheet save's one
// transaction, and read back by the layer; floor: one transaction of plain inserts of the same
// coded rows, and one query reading and decoding them.
//
// Memory: a sheet of the 100 photos saved, opened in a sheet view and scrolled across at 100 %
// and at 25 %; the counter is the process's peak resident size. Run it alone to read it:
//   build/bench/bench_picture_layer --benchmark_filter=Memory
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "bench/BenchApp.h"
#include "common/Resources.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"

namespace {

constexpr int kPhotoW = 4000, kPhotoH = 3000, kGap = 100;
std::string g_folder;
std::string g_photo;   // the JPEG bytes

void RemoveFile(const WString& path) { std::remove(NativePath(path).c_str()); }

std::string MakePhoto()
{
    // A smooth scene with fine grain, so that it encodes to about the size of a camera's photo.
    QImage img(kPhotoW, kPhotoH, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < kPhotoH; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kPhotoW; ++x) {
            const int n = int(rng() % 25) - 12;
            auto c = [n](int v) { return std::clamp(v + n, 0, 255); };
            row[x] = qRgb(c(x * 255 / kPhotoW), c(y * 255 / kPhotoH), c(128 + ((x / 50 + y / 50) % 2) * 60));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    writer.write(img);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

PictureRecord GridRecord(int i, int32_t angle = 0)
{
    PictureRecord r{};
    r.angle = angle;
    r.left = (i % 10) * (kPhotoW + kGap);
    r.top = (i / 10) * (kPhotoH + kGap);
    r.right = r.left + kPhotoW;
    r.bottom = r.top + kPhotoH;
    r.centreX = (r.left + r.right) / 2;
    r.centreY = (r.top + r.bottom) / 2;
    r.imageLength = int32_t(g_photo.size());
    return r;
}

void FillLayer(CPictureLayer& layer, int count, bool turnOne)
{
    for (int i = 0; i < count; ++i)
        layer.AddFromRecord(i + 1, reinterpret_cast<const uint8_t*>(g_photo.data()), g_photo.size(),
                            GridRecord(i, turnOne && i == 11 ? 450 : 0));
}

// The back-buffer rectangle of a 1600 × 900 client at a zoom, its view's top-left at a point.
RECT BackBuffer(int zoom, POINT at)
{
    const int32_t w = 1600 * 100 / zoom, h = 900 * 100 / zoom;
    return RECT{at.x - 800, at.y - 450, at.x + w + 800, at.y + h + 450};
}

void BM_Rebuild(benchmark::State& state)
{
    const int zoom = int(state.range(0));
    const bool turned = state.range(1) != 0;
    CPictureLayer layer;
    FillLayer(layer, 100, turned);
    const RECT rect = BackBuffer(zoom, POINT{3000, 2000});
    GdiBitmap bitmap;
    if (!bitmap.Create(rect.Width(), rect.Height())) {
        state.SkipWithError("no buffer");
        return;
    }
    MemoryDC dc;
    dc.SelectBitmap(bitmap);
    uint8_t stale = 1;
    layer.Paint(&dc, stale, rect);   // decodes the pictures in view

    // The floor's pictures: each one in view, decoded and already at its size in the buffer.
    struct Placed {
        QImage image;
        const CPictureItem* item;
    };
    std::vector<Placed> placed;
    for (const CPictureItem* p : layer.Visible()) {
        QImage img;
        img.loadFromData(reinterpret_cast<const uchar*>(p->Bytes().data()), qsizetype(p->Bytes().size()), "JPEG");
        placed.push_back({img.convertToFormat(QImage::Format_RGB32), p});
    }
    QImage floorBuffer(rect.Width(), rect.Height(), QImage::Format_RGB32);

    double oursNs = 0, floorNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        dc.FillSolidRect(RECT{0, 0, rect.Width(), rect.Height()}, RGB(255, 255, 255));
        stale = 1;
        layer.Paint(&dc, stale, rect);
        dc.Flush();
        auto t1 = std::chrono::steady_clock::now();
        {
            QPainter painter(&floorBuffer);
            painter.fillRect(floorBuffer.rect(), Qt::white);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            for (const Placed& p : placed) {
                const CPictureItem& item = *p.item;
                if (item.IsQuarterTurn()) {
                    painter.drawImage(QPoint(item.P0.x - rect.left, item.P0.y - rect.top), p.image);
                } else {
                    painter.save();
                    painter.translate(item.P0.x - rect.left, item.P0.y - rect.top);
                    painter.rotate(-double(item.Angle / 10));
                    painter.drawImage(QPoint(0, 0), p.image);
                    painter.restore();
                }
            }
        }
        auto t2 = std::chrono::steady_clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        floorNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["pictures_in_view"] = double(placed.size());
    state.counters["ours_ms"] = oursNs / n / 1e6;
    state.counters["floor_ms"] = floorNs / n / 1e6;
    state.counters["ratio"] = floorNs > 0 ? oursNs / floorNs : 0;
}
BENCHMARK(BM_Rebuild)->Args({100, 0})->Args({25, 0})->Args({100, 1})->Args({25, 1})->UseManualTime()
    ->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SaveAndOpen(benchmark::State& state)
{
    const int count = int(state.range(0));
    CPictureLayer layer;
    FillLayer(layer, count, false);
    const WString base = PathFromNative(g_folder + "/save-" + std::to_string(count));
    const WString floorFile = PathFromNative(g_folder + "/floor-" + std::to_string(count) + ".db");
    double saveNs = 0, openNs = 0, floorSaveNs = 0, floorOpenNs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        {
            CSheetDatabase database;
            database.BeginSave();
            layer.SaveToDatabase(database, base);
            if (database.EndSave() != 0) state.SkipWithError("save failed");
        }
        auto t1 = std::chrono::steady_clock::now();
        {
            CSheetDatabase database;
            CPictureLayer opened;
            opened.LoadFromDatabase(database, base);
            if (int(opened.Pictures().size()) != count) state.SkipWithError("open lost pictures");
        }
        auto t2 = std::chrono::steady_clock::now();
        {
            // The floor: the same coded rows in one transaction, then read back and decoded.
            RemoveFile(floorFile);
            SqlDatabase db;
            db.Open(floorFile, true);
            db.ExecDML("create table TuPianTable(TuPianId integer primary key, TuPianFlag unsigned big int, "
                       "TuPianExtend int, TuPianExtend1 int, TuPianOpeData blob, TuPianData blob);");
            SqlTransaction tx(db, SqlTransaction::Immediate);
            for (const auto& p : layer.Pictures()) {
                uint8_t masked[kPictureRecordSize];
                EncodePictureRecord(p->ToRecord(), masked);
                const std::string r = EncodeBlobText(masked, sizeof masked);
                const std::string i =
                    EncodeBlobText(reinterpret_cast<const uint8_t*>(p->Bytes().data()), p->Bytes().size());
                db.ExecDML(SqlFormat("insert into TuPianTable (TuPianId, TuPianOpeData, TuPianData) values (%d, %Q, %Q);",
                                     p->Id, r.c_str(), i.c_str()));
            }
            tx.Commit();
        }
        auto t3 = std::chrono::steady_clock::now();
        {
            SqlDatabase db;
            db.Open(floorFile, false);
            SqlQuery q = db.ExecQuery("select * from TuPianTable order by 1;");
            size_t rows = 0;
            for (; !q.Eof(); q.NextRow()) {
                std::vector<uint8_t> bytes;
                DecodeBlobText(q.GetTextField("TuPianData"), bytes);
                rows += bytes.empty() ? 0 : 1;
            }
            benchmark::DoNotOptimize(rows);
        }
        auto t4 = std::chrono::steady_clock::now();
        saveNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        openNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        floorSaveNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        floorOpenNs += std::chrono::duration<double, std::nano>(t4 - t3).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["save_ms"] = saveNs / n / 1e6;
    state.counters["open_ms"] = openNs / n / 1e6;
    state.counters["floor_save_ms"] = floorSaveNs / n / 1e6;
    state.counters["floor_open_ms"] = floorOpenNs / n / 1e6;
    state.counters["save_ratio"] = floorSaveNs > 0 ? saveNs / floorSaveNs : 0;
    state.counters["open_ratio"] = floorOpenNs > 0 ? openNs / floorOpenNs : 0;
    RemoveFile(floorFile);
    RemoveFile(base + u".db");
}
BENCHMARK(BM_SaveAndOpen)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_MemoryOpenAndScroll100Photos(benchmark::State& state)
{
    CQuorlenApp* app = static_cast<CQuorlenApp*>(WinApp::Instance());
    const WString sheet = PathFromNative(g_folder + "/photos");
    {
        // The sheet's files, written by the layer's own save.
        CPictureLayer layer;
        FillLayer(layer, 100, false);
        CSheetDatabase database;
        CreateOneFolder(sheet + u"/");
        database.BeginSave();
        layer.SaveToDatabase(database, sheet + u"/photos");
        database.EndSave();
        const std::string xml = "Quorlen\r\n<quorlen_version version_flag=\"5103\"/>\r\n<quorlen_content content=\"photos\\\"/>\r\n"
                                "<quorlen_database databaseName=\"photos\"/>\r\n<quorlen_text textFileName=\"photos\"/>\r\n";
        WriteFileAtomic(sheet + u".xml", xml.data(), xml.size());
    }
    for (auto _ : state) {
        app->OpenDocumentFile(sheet + u".xml");
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        CQuorlenView* view = CQuorlenView::GetActiveSheetView();
        if (!view) {
            state.SkipWithError("no view");
            return;
        }
        for (int zoom : {100, 25}) {
            view->SetZoomPercent(zoom);
            // Across the whole sheet, one screen at a time, painting each.
            for (int y = 0; y < 10; ++y) {
                for (int x = 0; x < 10; ++x) {
                    SIZE total = view->TotalDeviceSize();
                    view->SetScrollPos(SB_HORZ, total.cx * x / 10, false);
                    view->SetScrollPos(SB_VERT, total.cy * y / 10, false);
                    view->RequestRedraw(1);
                    view->PrintClient(RGB(255, 255, 255));
                }
            }
        }
        state.counters["pixel_MB"] = double(view->PictureLayer().PixelBytes()) / (1 << 20);
        state.counters["client_w"] = view->GetClientRect().right;
        state.counters["client_h"] = view->GetClientRect().bottom;
        view->GetDocument()->OnCloseDocument();
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    state.counters["peak_resident_MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_MemoryOpenAndScroll100Photos)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInApp(argc, argv, [](CQuorlenApp&, const std::string& tmp) {
        g_folder = tmp;
        g_photo = MakePhoto();
        std::printf("photo: %d x %d, %zu bytes of JPEG\n", kPhotoW, kPhotoH, g_photo.size());
        return !g_photo.empty();
    });
}
