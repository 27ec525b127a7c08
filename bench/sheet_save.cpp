// bench-links: quorlen_app
// Saving a sheet of 100 or 1,000 text boxes of 1,000 characters each, and reopening the one of
// 100, as Save and opening the sheet file run them, beside the least work that keeps the same
// bytes safe: the set's three files, each as large as the save makes it, each written, fsynced
// and renamed into place. The save's time over that is printed as "ratio".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "bench/BenchApp.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Settings.h"
#include "text/Words.h"

namespace {

// Both pointers are set in main before a benchmark runs; g_view is the one sheet that FillSheet
// refills and the save benchmark writes again and again.
CQuorlenApp* g_app = nullptr;
CQuorlenView* g_view = nullptr;
std::string g_folder;

WString SheetPath() { return PathFromNative(g_folder + "/bench.xml"); }

// A file that cannot be examined counts as 0 bytes.
size_t FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

size_t SetBytes()
{
    return FileSize(g_folder + "/bench.xml") + FileSize(g_folder + "/bench/bench.qtxt") +
           FileSize(g_folder + "/bench/bench.db");
}

// The plain way: each file of the set written, flushed and renamed into place.
double PlainWriteSeconds()
{
    // Sizes are read from disk at each call, so a save must come first; the plain write then moves
    // as many bytes as that save left.
    const size_t sizes[] = {FileSize(g_folder + "/bench.xml"), FileSize(g_folder + "/bench/bench.qtxt"),
                            FileSize(g_folder + "/bench/bench.db")};
    std::string bytes[3];
    // The buffers are filled before the clock starts, which keeps memory work out of the plain
    // time.
    for (int i = 0; i < 3; ++i) bytes[i].assign(sizes[i], 'q');
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        // One temporary name serves all three rounds, because the rename moves it away each time,
        // to plain0.bin, plain1.bin and plain2.bin.
        const std::string tmp = g_folder + "/plain.tmp", target = g_folder + "/plain" + std::to_string(i) + ".bin";
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return 0;
        size_t done = 0;
        // A write may take fewer bytes than asked, so the next one goes on from done.
        while (done < bytes[i].size()) {
            const ssize_t n = ::write(fd, bytes[i].data() + done, bytes[i].size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(tmp.c_str(), target.c_str());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void FillSheet(int boxes)
{
    CWordsLayer& layer = g_view->TextLayer();
    // Only the number of boxes is compared: a sheet that already has it is kept as it is, and
    // Modified is left alone, so callers set that themselves.
    if (int(layer.Boxes().size()) == boxes) return;
    layer.DeleteAllBoxes();
    WordsFormat format = g_view->DefaultTextFormat();
    for (int b = 0; b < boxes; ++b) {
        // Boxes stand 32 to a row, 900 apart across and 1500 down: box 33 goes to column 1, row 1,
        // at (940, 1540).
        auto box = std::make_unique<CWords>(format, nullptr, 40 + (b % 32) * 900, 40 + (b / 32) * 1500);
        box->AddRun(format, 0, 0);
        box->SetCaretState(kCaretEmpty);
        std::vector<int32_t> codes;
        // Every 50th code is 13, a carriage return, giving 20 lines of 49 characters. Of the rest,
        // multiples of 3 give a Latin letter and the others a Chinese character: i = 3 gives 'd',
        // i = 1 gives 0x4E07.
        for (int i = 0; i < 1000; ++i) codes.push_back(i % 50 == 49 ? 13 : (i % 3 ? 0x4E00 + (i * 7) % 2000 : 'a' + i % 26));
        // Each call passes exactly 200 codes, so the total must stay a multiple of 200 or the last
        // call would read past the vector.
        for (size_t at = 0; at < codes.size(); at += 200) box->InsertCodes(codes.data() + at, 200);
        layer.AppendBox(std::move(box));
    }
    layer.Modified = 1;
}

void BM_SaveVersusPlainWrite(benchmark::State& state)
{
    FillSheet(int(state.range(0)));
    // An untimed save first, so that the timed ones replace existing files of this box count.
    g_view->OnFileSave();
    double saved = 0, plain = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        g_view->TextLayer().Modified = 1;
        if (g_view->OnFileSave() != 0) state.SkipWithError("save failed");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        saved += s;
        // Runs after the iteration time is taken, so it adds to the plain total but not to the
        // reported time.
        plain += PlainWriteSeconds();
    }
    state.counters["bytes"] = double(SetBytes());
    state.counters["plain_ms"] = plain * 1000.0 / double(state.iterations());
    state.counters["ratio"] = plain > 0 ? saved / plain : 0;
}
BENCHMARK(BM_SaveVersusPlainWrite)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Reopen(benchmark::State& state)
{
    // The save benchmark may have left 1,000 boxes, so the sheet is refilled and saved before the
    // file is opened.
    FillSheet(100);
    g_view->TextLayer().Modified = 1;
    if (g_view->OnFileSave() != 0) state.SkipWithError("save failed");
    size_t boxes = 0;
    for (auto _ : state) {
        // Opened and painted once, as the user first sees it.
        Document* doc = g_app->OpenDocumentFile(SheetPath());
        auto* v = doc ? dynamic_cast<CQuorlenView*>(doc->Views().front()) : nullptr;
        if (v) v->UpdateWindow();
        // Checking, closing and the queued events stay outside the timing, leaving the open and
        // the first paint.
        state.PauseTiming();
        if (!v) {
            state.SkipWithError("open failed");
            break;
        }
        boxes = v->TextLayer().Boxes().size();
        doc->OnCloseDocument();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["boxes"] = double(boxes);
}
BENCHMARK(BM_Reopen)->Unit(benchmark::kMillisecond);

// With no boxes to load, this time taken from that of BM_Reopen leaves roughly what 100 boxes add.
void BM_ReopenEmpty(benchmark::State& state)
{
    for (auto _ : state) {
        Document* doc = g_app->OpenDocumentFile(PathFromNative(g_folder + "/empty.xml"));
        if (doc) doc->Views().front()->UpdateWindow();
        state.PauseTiming();
        if (doc) doc->OnCloseDocument();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReopenEmpty)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInApp(argc, argv, [](CQuorlenApp& app, const std::string& folder) {
        g_folder = folder;
        g_app = &app;
        // Taken before NewDocument, so it is the sheet that was active at the start.
        g_view = CQuorlenView::GetActiveSheetView();
        if (!g_view) return false;
        FillSheet(100);
        // An empty sheet beside it, to show what opening any sheet costs.
        Document* empty = g_app->NewDocument();
        auto* v = dynamic_cast<CQuorlenView*>(empty->Views().front());
        // The path is queued ahead of the OnFileSaveAs that uses it; keep each pair in this order.
        ui_script::QueueSaveFile(PathFromNative(g_folder + "/empty.xml"));
        if (v->OnFileSaveAs() != 0) return false;
        empty->OnCloseDocument();
        ui_script::QueueSaveFile(SheetPath());
        return g_view->OnFileSaveAs() == 0;
    });
}
