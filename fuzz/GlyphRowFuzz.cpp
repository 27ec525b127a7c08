// libFuzzer target for glyph rows drawn through the cache: the input is the WordData text of a
// row as the glyph database holds it (blob-coded, header masked, payload scrambled). It is
// decoded as the database reads a row, and the version is looked up, drawn at two cell sizes
// and in two colours through the glyph cache, and decoded as a preview.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/OneRecordStore.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/GlyphRecord.h"
#include "glyphs/WordCache.h"
#include "platform/BlobCoder.h"
#include "platform/Graphics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::StartGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text column ends at its first zero byte, as SQLite hands it out.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    std::vector<uint8_t> stored;
    if (!DecodeBlobText(text, stored)) return 0;
    fuzz_support::OneRecordStore store(7);
    if (!UnpackStoredGlyphRecord(stored, store.record)) return 0;

    CWordCache cache(&store);
    WordsRun run;
    run.Format().flags = kFormatUseGlyphs;
    gdip::Bitmap target(64, 64, gdip::PixelFormat32bppPARGB);
    {
        gdip::Graphics graphics(&target);
        int32_t id = -1;
        if (cache.FindGlyph(id, u'R', run) == 0) fuzz_support::Check(id == 7, "the id that was stored");
        WordCell cell;
        cell.code = u'R';
        cell.glyphId = 7;
        for (const ARGB colour : {0xFF000000u, 0xFFC02020u}) {
            run.Format().colour = colour;
            cache.DrawGlyph(run, cell, graphics, 0, 0, 16, 16);
            cache.DrawGlyph(run, cell, graphics, 4, 4, 44, 60);
        }
    }
    std::unique_ptr<gdip::Image> preview;
    DecodeGlyphImage(std::make_unique<GlyphRecord>(store.record), preview);
    return 0;
}
