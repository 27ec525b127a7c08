// bench-links: quorlen_glyphs
// Glyph look-ups: CGlyphDatabase::LoadActive per second. Each look-up opens the file, scans
// WordsTable (WordFlag has no index), decodes and unscrambles one 128 x 128 glyph and closes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glyphs/GlyphDatabase.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"

namespace {

struct Fixture {
    std::filesystem::path folder;
    CGlyphDatabase db;

    explicit Fixture(int rows)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-bench-XXXXXX").string();
        folder = ::mkdtemp(tmpl.data());
        db.Path = PathFromNative((folder / "glyphs.db").string());
        db.EnsureCreated();
        // Fill in one transaction: one version in use per character, as a user's collection is.
        std::vector<uint8_t> payload(2048);
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 37);
        SqlDatabase raw;
        raw.Open(db.Path, false);
        SqlTransaction tx(raw, SqlTransaction::Immediate);
        for (int i = 0; i < rows; ++i) {
            const std::vector<uint8_t> body = ScrambleGlyphBody(payload.data(), payload.size(), uint32_t(i), uint32_t(7 * i));
            const std::vector<uint8_t> stored =
                PackStoredGlyphRecord(MakeGlyphHeader(0, 128, 128, 1, 2057), body.data(), body.size());
            const std::string text = EncodeBlobText(stored);
            raw.ExecDML(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (1, %lu, %Q);",
                                  static_cast<unsigned long>(MaskedGlyphCode(char16_t(0x4E00 + i))), text.c_str()));
        }
        tx.Commit();
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_LoadActive(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Fixture f(rows);
    int i = 0;
    for (auto _ : state) {
        int32_t id = 0;
        GlyphRecord record;
        const int result = f.db.LoadActive(char16_t(0x4E00 + (i * 7919) % rows), id, record);
        if (result != 0) state.SkipWithError("glyph not found");
        benchmark::DoNotOptimize(record.data());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadActive)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A character without a glyph: the whole table is scanned for nothing.
void BM_LoadActiveMissing(benchmark::State& state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state) {
        int32_t id = 0;
        GlyphRecord record;
        benchmark::DoNotOptimize(f.db.LoadActive(u'A', id, record));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadActiveMissing)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}   // namespace

BENCHMARK_MAIN();
