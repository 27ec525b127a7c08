// The application's one glyph cache: which hand-made glyph version a character of a run uses,
// and drawing a cell's version into its rectangle. Renderers of typed text ask it when they make
// a character cell and when they paint one.
#pragma once

#include <cstdint>

#include "common/TextRecords.h"
#include "platform/Graphics.h"

class CWordCache {
public:
    // The WordId of the version in use for a character of a run whose format asks for hand-made
    // glyphs: 0 with wordId set, or -1 (no glyph: the cell is drawn with the font).
    int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun& run);
    // Draws the cell's version into (left, top)-(right, bottom) in the run's colour; may rewrite
    // the cell's glyph id. -1 when no version can be had: the caller draws the font character.
    int DrawGlyph(const WordsRun& run, WordCell& cell, gdip::Graphics& graphics, int32_t left,
                  int32_t top, int32_t right, int32_t bottom);
};

// The cache the application owns.
CWordCache& TheWordCache();
