/*
 * Routes the glyph requests of text boxes to a replaceable source: a pointer set through
 * SetGlyphSource wins, otherwise a stateless adapter forwards to TheWordCache().
 */
#include "text/GlyphSource.h"

#include "glyphs/WordCache.h"

namespace {

class WordCacheSource final : public GlyphSource {
public:
    int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun& run) override
    {
        return TheWordCache().FindGlyph(wordId, code, run);
    }
    int DrawGlyph(const WordsRun& run, WordCell& cell, gdip::Graphics& graphics, int32_t left, int32_t top,
                  int32_t right, int32_t bottom) override
    {
        return TheWordCache().DrawGlyph(run, cell, graphics, left, top, right, bottom);
    }
};

GlyphSource* g_source = nullptr;

}   // namespace

GlyphSource& CurrentGlyphSource()
{
    if (g_source) return *g_source;
    // Made on first need and kept until exit, so the returned reference stays valid.
    static WordCacheSource cache;
    return cache;
}

void SetGlyphSource(GlyphSource* source) { g_source = source; }
