// bench-links: quorlen_glyphs
// Painting a screen of 2,000 characters that all have hand-made glyphs in use: every cell drawn
// through CWordCache::DrawGlyph into a 1600 x 1000 premultiplied bitmap (as a text box's), from a
// warm cache (every version decoded already) and from a cold one (emptied before each paint, so
// each distinct character is read from the glyph database again). The glyph database holds
// 50,000 glyphs, not only the drawn ones. The queries counter is the number of glyph database
// reads per paint, counted at the cache's store.
//
// The warm paint carries its floor in the same loop: 2,000 QPainter::drawImage of premultiplied
// images of the cell's size, one per distinct character, onto a bitmap of the same kind.
// Counters: paint_ms, floor_ms and ratio = paint / floor. The goal: a warm paint reads nothing
// and stays within 1.5 times its floor.
//
// Arguments: distinct characters on the screen, glyph height in pixels (128 or 256, as the glyph
// editor makes them; square, one-bit, scrambled as saved), cell size in pixels.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/WordCache.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"
#include "platform/Graphics.h"

namespace {

constexpr int kCells = 2000;
constexpr int32_t kScreenW = 1600, kScreenH = 1000;
constexpr int kStored = 50000;
using Clock = std::chrono::steady_clock;

class CountingStore final : public GlyphStore {
public:
    int LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record) override
    {
        ++reads;
        return GlyphDatabaseStore().LoadActive(code, wordId, record);
    }
    int LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record) override
    {
        ++reads;
        return GlyphDatabaseStore().LoadVersion(code, wordId, inUse, record);
    }
    int64_t reads = 0;
};

// A glyph database with `distinct` characters, each a square one-bit glyph of `side` pixels in
// use, and a screen of cells made for them as a text box makes them.
struct Screen {
    std::filesystem::path folder;
    WString savedPath;
    CountingStore store;
    WordsRun run;
    std::vector<WordCell> cells;
    std::vector<QImage> floorImages;
    int32_t cellSize;

    Screen(int distinct, int32_t side, int32_t cell) : cellSize(cell)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-bench-XXXXXX").string();
        folder = ::mkdtemp(tmpl.data());
        savedPath = TheGlyphDatabase().Path;
        TheGlyphDatabase().Path = PathFromNative((folder / "glyphs.db").string());
        TheGlyphDatabase().EnsureCreated();
        std::vector<uint8_t> bits(MonoBitsLength(side, side));
        for (int i = 0; i < distinct; ++i) {
            // A ring whose thickness differs per character.
            std::fill(bits.begin(), bits.end(), 0);
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = 0; x < side; ++x) {
                    const int32_t dx = x - side / 2, dy = y - side / 2, r2 = dx * dx + dy * dy;
                    const int32_t outer = side * side / 5, inner = outer - side * (4 + i % 12);
                    if (r2 < outer && r2 > inner) bits[size_t(y * side + x) / 8] |= uint8_t(0x80u >> ((y * side + x) % 8));
                }
            TheGlyphDatabase().InsertVersion(char16_t(0x4E00 + i), MakeGlyphHeader(0, side, side, 1, int32_t(bits.size()) + 9),
                                             bits.data(), bits.size());
        }
        // The rest of a large collection: glyphs of characters that are not on the screen.
        {
            const std::vector<uint8_t> body = ScrambleGlyphBody(bits.data(), bits.size(), 11, 4000);
            const std::string text = EncodeBlobText(
                PackStoredGlyphRecord(MakeGlyphHeader(0, side, side, 1, int32_t(bits.size()) + 9), body.data(), body.size()));
            SqlDatabase fill;
            fill.Open(TheGlyphDatabase().Path, false);
            SqlTransaction tx(fill, SqlTransaction::Immediate);
            for (int i = distinct; i < kStored; ++i)
                fill.ExecDML(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (1, %lu, %Q);",
                                       static_cast<unsigned long>(MaskedGlyphCode(char16_t(0x4E00 + i))), text.c_str()));
            tx.Commit();
        }
        TheWordCache().Clear();
        TheWordCache().SetStore(&store);
        run.Format().flags = kFormatUseGlyphs;
        run.Format().colour = 0xFF202020;
        const int32_t perRow = kScreenW / cell;
        for (int i = 0; i < kCells; ++i) {
            WordCell c;
            c.code = 0x4E00 + (i * 7919) % distinct;
            c.x = (i % perRow) * cell;
            c.y = (i / perRow) * cell;
            c.width = uint16_t(cell);
            c.height = uint16_t(cell);
            if (TheWordCache().FindGlyph(c.glyphId, uint32_t(c.code), run) == 0) c.kind = kCellGlyph;
            cells.push_back(c);
        }
        // The floor's images: each distinct character's glyph as it shows in a cell, drawn once
        // into a premultiplied image of the cell's size.
        for (int i = 0; i < distinct; ++i) {
            gdip::Bitmap drawn(cell, cell, gdip::PixelFormat32bppPARGB);
            {
                gdip::Graphics g(&drawn);
                WordCell c;
                c.code = 0x4E00 + i;
                TheWordCache().FindGlyph(c.glyphId, uint32_t(c.code), run);
                TheWordCache().DrawGlyph(run, c, g, 0, 0, cell, cell);
            }
            QImage image(cell, cell, QImage::Format_ARGB32_Premultiplied);
            for (int32_t y = 0; y < cell; ++y)
                std::memcpy(image.scanLine(y), drawn.Bits() + size_t(y) * size_t(drawn.Stride()), size_t(cell) * 4);
            floorImages.push_back(std::move(image));
        }
    }
    ~Screen()
    {
        TheWordCache().Clear();
        TheWordCache().SetStore(nullptr);
        TheGlyphDatabase().Disconnect();
        TheGlyphDatabase().Path = savedPath;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Draws every cell; false when a cell could not be drawn.
    bool Paint(gdip::Graphics& graphics)
    {
        bool ok = true;
        for (WordCell& c : cells)
            ok &= c.kind == kCellGlyph &&
                  TheWordCache().DrawGlyph(run, c, graphics, c.x, c.y, c.x + c.width, c.y + c.height) == 0;
        return ok;
    }
    // The floor: each cell's premultiplied image drawn where the cell is.
    void PaintFloor(QPainter& painter)
    {
        for (const WordCell& c : cells)
            painter.drawImage(QPoint(c.x, c.y), floorImages[size_t(c.code - 0x4E00)]);
    }
};

void Run(benchmark::State& state, bool warm)
{
    Screen screen(int(state.range(0)), int32_t(state.range(1)), int32_t(state.range(2)));
    gdip::Bitmap target(kScreenW, kScreenH, gdip::PixelFormat32bppPARGB);   // as a text box bitmap
    auto graphics = std::make_unique<gdip::Graphics>(&target);
    if (!screen.Paint(*graphics)) state.SkipWithError("a cell was not drawn");
    QImage floorTarget(kScreenW, kScreenH, QImage::Format_ARGB32_Premultiplied);
    floorTarget.fill(Qt::white);
    QPainter floorPainter(&floorTarget);
    int64_t reads = 0, paints = 0;
    double paintSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            TheWordCache().Clear();
            state.ResumeTiming();
        }
        const int64_t before = screen.store.reads;
        const auto t0 = Clock::now();
        screen.Paint(*graphics);
        const auto t1 = Clock::now();
        if (warm) screen.PaintFloor(floorPainter);
        const auto t2 = Clock::now();
        paintSeconds += std::chrono::duration<double>(t1 - t0).count();
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        reads += screen.store.reads - before;
        ++paints;
    }
    state.counters["queries"] = benchmark::Counter(double(reads) / double(paints));
    state.counters["cells"] = kCells;
    state.counters["paint_ms"] = paintSeconds / double(paints) * 1e3;
    if (warm) {
        state.counters["floor_ms"] = floorSeconds / double(paints) * 1e3;
        state.counters["ratio"] = floorSeconds > 0 ? paintSeconds / floorSeconds : 0;
    }
    state.SetItemsProcessed(paints * kCells);
}

void BM_WarmPaint(benchmark::State& state) { Run(state, true); }
void BM_ColdPaint(benchmark::State& state) { Run(state, false); }

void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"distinct", "glyph", "cell"});
    // 2,000 cells of 16 (the default text height) to 28 pixels fit on a 1600 x 1000 screen.
    b->Args({200, 128, 16})->Args({200, 128, 24})->Args({200, 128, 28})->Args({250, 256, 24})->Args({250, 256, 28});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_WarmPaint)->Apply(Sizes);
BENCHMARK(BM_ColdPaint)->Apply(Sizes);

// Runs of one colour, the colour changing from one paint to the next: every one-bit version is
// recoloured (a pass over all its pixels) once per paint.
void BM_AlternatingColours(benchmark::State& state)
{
    Screen screen(200, int32_t(state.range(0)), 24);
    gdip::Bitmap target(kScreenW, kScreenH, gdip::PixelFormat32bppPARGB);   // as a text box bitmap
    gdip::Graphics graphics(&target);
    screen.Paint(graphics);
    const ARGB colours[2] = {0xFF202020, 0xFFC02020};
    int k = 0;
    for (auto _ : state) {
        screen.run.Format().colour = colours[k++ & 1];
        screen.Paint(graphics);
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_AlternatingColours)->ArgName("glyph")->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
