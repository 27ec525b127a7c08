// libFuzzer target for the glyph import file (*.qword): the bytes are parsed as a file; what is
// accepted must hold exactly the body its header announces, survive the stored form the glyph
// database keeps, and build or refuse a glyph version without harm.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/OneRecordStore.h"
#include "glyphs/GlyphImport.h"
#include "glyphs/GlyphRecord.h"
#include "glyphs/WordCache.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::StartGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_support::Check;
    GlyphImport glyph;
    if (ParseGlyphImport(data, size, glyph) != 0) return 0;
    Check(glyph.header.length >= kGlyphImportMinLength && glyph.header.length <= kGlyphMaxLength, "length in range");
    Check(glyph.body.size() == size_t(glyph.header.length) - 1, "body as long as the header says");
    Check(size >= size_t(kGlyphImportHeaderSize) + glyph.body.size(), "body within the file");

    // Stored as the database stores it and handed out as it hands it out.
    const std::vector<uint8_t> stored = PackStoredGlyphRecord(glyph.header, glyph.body.data(), glyph.body.size());
    fuzz_support::OneRecordStore store(1);
    if (!UnpackStoredGlyphRecord(stored, store.record)) return 0;
    const uint8_t* payload = nullptr;
    size_t length = 0;
    Check(GlyphRecordPayload(store.record, payload, length), "a sound record has its payload");
    Check(payload + length <= store.record.data() + store.record.size(), "payload inside the record");

    CWordCache cache(&store);
    WordsRun run;
    run.Format().flags = kFormatUseGlyphs;
    int32_t id = -1;
    cache.FindGlyph(id, glyph.code, run);
    return 0;
}
