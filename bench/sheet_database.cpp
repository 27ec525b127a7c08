// bench-links: quorlen_common
// Saving the drawing objects of a sheet: DeleteDrawObjects, then 1,000 InsertDrawObject rows.
// "per operation" opens a connection and commits once per row, as every operation does on its
// own; "one transaction" runs the same calls inside BeginSave/EndSave, as a whole sheet save does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/SheetDatabase.h"
#include "platform/Files.h"

namespace {

constexpr int kRows = 1000;

struct Fixture {
    std::filesystem::path folder;
    WString path;
    CSheetDatabase db;
    std::vector<std::vector<uint8_t>> records;

    Fixture()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-bench-XXXXXX").string();
        folder = ::mkdtemp(tmpl.data());
        path = PathFromNative((folder / "sheet.db").string());
        db.EnsureFile(path);
        // Rectangles, rounded rectangles and nine-vertex polygons, masked bytes of any value.
        for (int i = 0; i < kRows; ++i) {
            const size_t size = i % 3 == 0 ? 44 : i % 3 == 1 ? 48 : 52 + 8 * 9;
            std::vector<uint8_t> r(size);
            for (size_t k = 0; k < size; ++k) r[k] = uint8_t(i * 31 + k * 7);
            records.push_back(std::move(r));
        }
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bool SaveAll()
    {
        bool ok = db.DeleteDrawObjects() == 0;
        for (int i = 0; i < kRows; ++i)
            ok &= db.InsertDrawObject(1 + i % 5, records[size_t(i)].data(), records[size_t(i)].size()) == 0;
        return ok;
    }
};

void BM_SaveDrawObjectsPerOperation(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state)
        if (!f.SaveAll()) state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SaveDrawObjectsPerOperation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveDrawObjectsOneTransaction(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.db.BeginSave();
        const bool ok = f.SaveAll();
        if (f.db.EndSave() != 0 || !ok) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SaveDrawObjectsOneTransaction)->Unit(benchmark::kMillisecond);

void BM_LoadDrawObjects(benchmark::State& state)
{
    Fixture f;
    f.SaveAll();
    for (auto _ : state) {
        size_t bytes = 0;
        f.db.LoadDrawObjects([&](int32_t, uint8_t*, size_t n) { bytes += n; });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LoadDrawObjects)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
