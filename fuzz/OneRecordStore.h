// A glyph store holding one record, handed out as the active version of every character under
// one word id, as the glyph database would hand out a row it had just read.
#pragma once

#include <cstdint>

#include "glyphs/GlyphRecord.h"
#include "glyphs/WordCache.h"

namespace fuzz_support {

class OneRecordStore final : public GlyphStore {
public:
    explicit OneRecordStore(int32_t wordId) : wordId_(wordId) {}
    GlyphRecord record;
    int LoadActive(char16_t, int32_t& wordId, GlyphRecord& out) override
    {
        wordId = wordId_;
        out = record;
        return 0;
    }
    int LoadVersion(char16_t, int32_t wordId, uint8_t& inUse, GlyphRecord& out) override
    {
        if (wordId != wordId_) return -1;
        inUse = 1;
        out = record;
        return 0;
    }

private:
    int32_t wordId_;
};

}   // namespace fuzz_support
