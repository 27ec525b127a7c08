// What text boxes ask of the glyph cache: the glyph version of a character when a cell is made,
// and drawing a glyph cell. Boxes go through the current source, which is the application's
// glyph cache unless a test has put another in its place.
#pragma once

#include <cstdint>

#include "common/TextRecords.h"
#include "platform/Graphics.h"

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // 0 with the WordId of the version in use, or -1 (draw the font character).
    virtual int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun& run) = 0;
    // 0 drawn into (left, top)-(right, bottom); non-zero when nothing could be drawn.
    virtual int DrawGlyph(const WordsRun& run, WordCell& cell, gdip::Graphics& graphics, int32_t left,
                          int32_t top, int32_t right, int32_t bottom) = 0;
};

// The source boxes use now (user-interface thread only).
GlyphSource& CurrentGlyphSource();
// Puts another source in place (not owned); null restores the application's glyph cache.
void SetGlyphSource(GlyphSource* source);
