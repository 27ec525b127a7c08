// Glyphs for the version and cache tests: one-bit payloads and pictures drawn from a rule, records
// as the glyph database hands them out, an in-memory store that counts its reads, and drawing
// surfaces whose pixels the tests read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/Utilities.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/GlyphRecord.h"
#include "glyphs/WordCache.h"
#include "platform/Graphics.h"

namespace glyph_test {

using Bytes = std::vector<uint8_t>;
// Is the pixel at (x, y), counted from the top-left corner, ink?
using InkRule = std::function<bool(int32_t x, int32_t y)>;

// The test glyph: the top half all ink, the bottom half ink only in its left quarter, so that
// flips, stretching and placement all show.
inline bool TopAndLeftQuarter(int32_t w, int32_t h, int32_t x, int32_t y) { return y < h / 2 || x < w / 4; }

// One-bit payload of a glyph: rows bottom first, most significant bit first.
inline Bytes MonoBits(int32_t width, int32_t height, const InkRule& ink)
{
    Bytes bits(MonoBitsLength(width, height), 0);
    size_t i = 0;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t x = 0; x < width; ++x, ++i)
            if (ink(x, height - 1 - r)) bits[i / 8] |= uint8_t(0x80u >> (i % 8));
    return bits;
}

// A record as the glyph database hands it out: unmasked header, payload, one zero byte; mode 1
// puts the two (masked) pad offsets in front of the payload.
inline GlyphRecord MakeRecord(int32_t type, int32_t width, int32_t height, const Bytes& payload, int32_t mode = 0)
{
    const int32_t overhead = mode == 1 ? 9 : 1;
    GlyphRecord record(148, 0);
    WriteGlyphHeader(MakeGlyphHeader(type, width, height, mode, int32_t(payload.size()) + overhead), record.data());
    if (mode == 1) record.insert(record.end(), 8, 0x5A);
    record.insert(record.end(), payload.begin(), payload.end());
    record.push_back(0);
    return record;
}

// An ARGB picture coloured pixel by pixel.
inline std::unique_ptr<gdip::Bitmap> Picture(int32_t width, int32_t height, const std::function<ARGB(int32_t, int32_t)>& colour)
{
    auto bitmap = std::make_unique<gdip::Bitmap>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) bitmap->SetPixel(x, y, colour(x, y));
    return bitmap;
}

// Encoded bytes of an image: format code 0 JPEG, 1 PNG, 4 BMP.
inline Bytes Encoded(const gdip::Image& image, int formatCode)
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
    if (ImageToBytes(&image, &data, &length, formatCode) != 0) return {};
    Bytes bytes(data, data + length);
    delete[] data;
    return bytes;
}

// The picture glyph's three colours: top half, bottom-left quarter, the rest.
constexpr ARGB kPicTop = 0xFFE03030;
constexpr ARGB kPicStripe = 0xFF30A030;
constexpr ARGB kPicRest = 0xFF3030E0;
inline ARGB PictureColour(int32_t w, int32_t h, int32_t x, int32_t y)
{
    return y < h / 2 ? kPicTop : x < w / 4 ? kPicStripe : kPicRest;
}
inline Bytes PicturePng(int32_t w, int32_t h)
{
    return Encoded(*Picture(w, h, [&](int32_t x, int32_t y) { return PictureColour(w, h, x, y); }), 1);
}

// A drawing surface of one colour.
struct Surface {
    Surface(int32_t w, int32_t h, ARGB fill = 0xFFFFFFFF) : bitmap(w, h)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) bitmap.SetPixel(x, y, fill);
        graphics = std::make_unique<gdip::Graphics>(&bitmap);
    }
    ARGB At(int32_t x, int32_t y)
    {
        graphics.reset();   // finish drawing before the pixels are read
        ARGB c = 0;
        bitmap.GetPixel(x, y, &c);
        graphics = std::make_unique<gdip::Graphics>(&bitmap);
        return c;
    }
    gdip::Bitmap bitmap;
    std::unique_ptr<gdip::Graphics> graphics;
};

// Versions held in memory, with WordIds given in order, and a count of every read.
class FakeStore : public GlyphStore {
public:
    struct Row {
        char16_t code;
        int32_t id;
        bool inUse;
        GlyphRecord record;
    };
    // A new version, made the one in use unless told otherwise; its WordId.
    int32_t Add(char16_t code, GlyphRecord record, bool inUse = true)
    {
        if (inUse)
            for (Row& r : rows)
                if (r.code == code) r.inUse = false;
        rows.push_back({code, nextId, inUse, std::move(record)});
        return nextId++;
    }
    void Remove(int32_t id) { std::erase_if(rows, [&](const Row& r) { return r.id == id; }); }
    void Activate(int32_t id)
    {
        char16_t code = 0;
        for (Row& r : rows)
            if (r.id == id) code = r.code;
        for (Row& r : rows)
            if (r.code == code) r.inUse = r.id == id;
    }
    int LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record) override
    {
        ++activeReads;
        for (const Row& r : rows)
            if (r.code == code && r.inUse) {
                wordId = r.id;
                record = r.record;
                return 0;
            }
        return -1;
    }
    int LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record) override
    {
        ++versionReads;
        for (const Row& r : rows)
            if (r.code == code && r.id == wordId) {
                inUse = r.inUse ? 1 : 0;
                record = r.record;
                return 0;
            }
        return -1;
    }
    int Reads() const { return activeReads + versionReads; }

    std::vector<Row> rows;
    int32_t nextId = 1;
    int activeReads = 0;
    int versionReads = 0;
};

// Passes reads on to another store and counts them.
class CountingStore : public GlyphStore {
public:
    explicit CountingStore(GlyphStore& inner) : inner_(inner) {}
    int LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record) override
    {
        ++reads;
        return inner_.LoadActive(code, wordId, record);
    }
    int LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record) override
    {
        ++reads;
        return inner_.LoadVersion(code, wordId, inUse, record);
    }
    int reads = 0;

private:
    GlyphStore& inner_;
};

// A run whose format asks for hand-made glyphs (or not) in a colour.
inline WordsRun GlyphRun(ARGB colour = 0xFF000000, bool useGlyphs = true)
{
    WordsRun run;
    run.Format().colour = colour;
    run.Format().flags = useGlyphs ? kFormatUseGlyphs : 0;
    return run;
}

inline WordCell GlyphCell(char16_t code, int32_t glyphId)
{
    WordCell cell;
    cell.kind = kCellGlyph;
    cell.code = code;
    cell.glyphId = glyphId;
    return cell;
}

}   // namespace glyph_test
