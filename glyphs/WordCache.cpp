#include "glyphs/WordCache.h"

// Until glyphs are stored, no character has one: every cell is drawn with its font.

int CWordCache::FindGlyph(int32_t& wordId, uint32_t, const WordsRun&)
{
    wordId = -1;
    return -1;
}

int CWordCache::DrawGlyph(const WordsRun&, WordCell&, gdip::Graphics&, int32_t, int32_t, int32_t, int32_t)
{
    return -1;
}

CWordCache& TheWordCache()
{
    static CWordCache cache;
    return cache;
}
