// bench-links: quorlen_glyphs
// Glyph look-ups: CGlyphDatabase::LoadActive of one 128 x 128 glyph (2 KB, scrambled as saved)
// at 10 to 50,000 stored glyphs, beside its floor in the same loop: the same indexed query as a
// prepared statement on a connection held open, its row decoded and unscrambled by the same
// coder. Counters: path_us and floor_us per look-up, and ratio = path / floor. The goal: under
// 200 us at 50,000 glyphs and within 3 times the look-up at 10, for a character with a glyph and
// for one without.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glyphs/GlyphDatabase.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
    std::filesystem::path folder;
    CGlyphDatabase db;
    sqlite3* raw = nullptr;
    sqlite3_stmt* query = nullptr;

    explicit Fixture(int rows)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-bench-XXXXXX").string();
        folder = ::mkdtemp(tmpl.data());
        db.Path = PathFromNative((folder / "glyphs.db").string());
        db.EnsureCreated();
        // Fill in one transaction: one version in use per character, as a user's collection is.
        std::vector<uint8_t> payload(2048);
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(i * 37);
        {
            SqlDatabase fill;
            fill.Open(db.Path, false);
            SqlTransaction tx(fill, SqlTransaction::Immediate);
            for (int i = 0; i < rows; ++i) {
                const std::vector<uint8_t> body =
                    ScrambleGlyphBody(payload.data(), payload.size(), uint32_t(i), uint32_t(7 * i));
                const std::vector<uint8_t> stored =
                    PackStoredGlyphRecord(MakeGlyphHeader(0, 128, 128, 1, 2057), body.data(), body.size());
                const std::string text = EncodeBlobText(stored);
                fill.ExecDML(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (1, %lu, %Q);",
                                       static_cast<unsigned long>(MaskedGlyphCode(char16_t(0x4E00 + i))), text.c_str()));
            }
            tx.Commit();
        }
        // The floor's connection and statement, made once.
        sqlite3_open_v2((folder / "glyphs.db").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(raw, "select WordId, WordData from WordsTable where WordFlag = ? and UseFlag = 1;", -1, &query,
                           nullptr);
    }
    ~Fixture()
    {
        sqlite3_finalize(query);
        sqlite3_close(raw);
        db.Disconnect();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The floor: bind, step, decode the text and unscramble it into a record.
    bool Floor(char16_t code, GlyphRecord& record)
    {
        sqlite3_reset(query);
        sqlite3_bind_int64(query, 1, int64_t(MaskedGlyphCode(code)));
        if (sqlite3_step(query) != SQLITE_ROW) return false;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
        std::vector<uint8_t> stored;
        return DecodeBlobText(std::string_view(text, size_t(sqlite3_column_bytes(query, 1))), stored) &&
               UnpackStoredGlyphRecord(stored, record);
    }
};

void Run(benchmark::State& state, bool present)
{
    const int rows = int(state.range(0));
    Fixture f(rows);
    double pathSeconds = 0, floorSeconds = 0;
    int i = 0;
    for (auto _ : state) {
        const char16_t code = present ? char16_t(0x4E00 + (i * 7919) % rows) : u'\u3000';
        int32_t id = 0;
        GlyphRecord record, floorRecord;
        const auto t0 = Clock::now();
        const int result = f.db.LoadActive(code, id, record);
        const auto t1 = Clock::now();
        const bool floorFound = f.Floor(code, floorRecord);
        const auto t2 = Clock::now();
        if ((result == 0) != present || floorFound != present || record != floorRecord)
            state.SkipWithError("the look-up and its floor disagree");
        benchmark::DoNotOptimize(record.data());
        pathSeconds += std::chrono::duration<double>(t1 - t0).count();
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        ++i;
    }
    const double n = double(state.iterations());
    state.counters["path_us"] = pathSeconds / n * 1e6;
    state.counters["floor_us"] = floorSeconds / n * 1e6;
    state.counters["ratio"] = floorSeconds > 0 ? pathSeconds / floorSeconds : 0;
    state.SetItemsProcessed(state.iterations());
}

void BM_LoadActive(benchmark::State& state) { Run(state, true); }
// A character without a glyph (U+3000, outside the stored range): the index finds nothing at once.
void BM_LoadActiveMissing(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_LoadActive)->ArgName("stored")->Arg(10)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadActiveMissing)->ArgName("stored")->Arg(10)->Arg(1000)->Arg(50000)->Unit(benchmark::kMicrosecond);

}   // namespace

BENCHMARK_MAIN();
