// The glyph cache against an in-memory store that counts its reads: lookups, the missing-code
// list, the paths by which a cell's glyph is drawn, keeping in step with database changes, and
// the 256-entry limits with their ageing.
#include <gtest/gtest.h>

#include "glyphs/WordCache.h"
#include "tests/glyphs/GlyphTestSupport.h"

namespace glyph_test {
namespace {

// A 16 x 16 glyph, all ink.
GlyphRecord Solid(int32_t type = kGlyphTypeBits) { return MakeRecord(type, 16, 16, Bytes(32, 0xFF)); }

class WordCacheTest : public testing::Test {
protected:
    int32_t Find(char16_t code, const WordsRun& run)
    {
        int32_t id = -77;
        return cache.FindGlyph(id, code, run) == 0 ? id : -1;
    }
    int32_t Find(char16_t code) { return Find(code, red); }
    // Draws a cell on the surface at (0, 0, 16, 16); the result of DrawGlyph.
    int Draw(WordCell& cell, const WordsRun& run)
    {
        return cache.DrawGlyph(run, cell, *surface.graphics, 0, 0, 16, 16);
    }
    const CMemWordBase* Cached(char16_t code, int32_t id) const
    {
        int32_t index = -1;
        return cache.FindVersion(code, id, index) == 0 ? cache.VersionAt(index) : nullptr;
    }
    bool IsMissing(char16_t code) const
    {
        for (int32_t i = 0; i < cache.MissingCount(); ++i)
            if (cache.MissingAt(i)->code == code) return true;
        return false;
    }
    // Versions are sorted by code, the one in use first among a code's versions.
    void ExpectSorted() const
    {
        for (int32_t i = 1; i < cache.VersionCount(); ++i) {
            const CMemWordBase* a = cache.VersionAt(i - 1);
            const CMemWordBase* b = cache.VersionAt(i);
            ASSERT_TRUE(a->Code < b->Code || (a->Code == b->Code && !(b->InUse() && !a->InUse()))) << i;
        }
        for (int32_t i = 1; i < cache.MissingCount(); ++i) ASSERT_LT(cache.MissingAt(i - 1)->code, cache.MissingAt(i)->code);
    }

    FakeStore store;
    CWordCache cache{&store};
    WordsRun red = GlyphRun(0xFFD02020);
    Surface surface{16, 16};
};

TEST_F(WordCacheTest, RunsWithoutTheGlyphFlagAskNothing)
{
    store.Add(u'a', Solid());
    const WordsRun plain = GlyphRun(0xFF000000, false);
    int32_t id = 5;
    EXPECT_EQ(cache.FindGlyph(id, u'a', plain), -1);
    EXPECT_EQ(cache.FindGlyph(id, u'z', plain), -1);
    EXPECT_EQ(id, 5);
    EXPECT_EQ(store.Reads(), 0);
    EXPECT_EQ(cache.VersionCount(), 0);
    EXPECT_EQ(cache.MissingCount(), 0);
    // Codes that are no UTF-16 unit have no glyph and cost nothing either.
    EXPECT_EQ(cache.FindGlyph(id, 0x1F600, red), -1);
    EXPECT_EQ(store.Reads(), 0);
}

TEST_F(WordCacheTest, ACharacterWithoutAGlyphIsReadOnce)
{
    EXPECT_EQ(Find(u'x'), -1);
    EXPECT_EQ(store.Reads(), 1);
    ASSERT_EQ(cache.MissingCount(), 1);
    EXPECT_EQ(cache.MissingAt(0)->hits, 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Find(u'x'), -1);
    EXPECT_EQ(store.Reads(), 1);
    EXPECT_EQ(cache.MissingAt(0)->hits, 6);

    // A version saved later shows once the code is forgotten.
    const int32_t id = store.Add(u'x', Solid());
    EXPECT_EQ(Find(u'x'), -1);
    EXPECT_EQ(cache.RemoveMissing(u'x'), 0);
    EXPECT_EQ(cache.RemoveMissing(u'x'), -1);
    EXPECT_EQ(Find(u'x'), id);
    EXPECT_EQ(store.Reads(), 2);
}

TEST_F(WordCacheTest, AGlyphInUseIsLoadedOnceInTheRunsColour)
{
    const int32_t id = store.Add(u'a', Solid());
    EXPECT_EQ(Find(u'a'), id);
    EXPECT_EQ(Find(u'a'), id);
    EXPECT_EQ(store.Reads(), 1);
    ASSERT_EQ(cache.VersionCount(), 1);
    const auto* version = static_cast<const CMemWordBits*>(cache.VersionAt(0));
    EXPECT_TRUE(version->InUse());
    EXPECT_EQ(version->Colour(), 0xFFD02020u);   // built in the run's colour: drawing it so costs nothing
    WordCell cell = GlyphCell(u'a', id);
    EXPECT_EQ(Draw(cell, red), 0);
    EXPECT_EQ(version->RecolourCount(), 0);
    EXPECT_EQ(surface.At(8, 8), 0xFFD02020u);
    EXPECT_EQ(store.Reads(), 1);
}

TEST_F(WordCacheTest, RecordsWithoutAUsableGlyphCountAsMissing)
{
    struct Case {
        const char* name;
        GlyphRecord record;
        bool cached;
    };
    const Case cases[] = {
        {"type without a glyph", Solid(12), false},
        {"bits shorter than the sizes", MakeRecord(0, 16, 32, Bytes(32, 0xFF)), false},
        {"no width", MakeRecord(25, 0, 16, Bytes(32, 0xFF)), false},
        {"header only", GlyphRecord(100, 0), false},
        // A picture that does not decode is no glyph: the font draws the character.
        {"picture that does not decode", MakeRecord(4, 0, 0, Bytes(50, 0x11)), false},
        {"fitted picture that does not decode", MakeRecord(9, 0, 0, Bytes(50, 0x11)), false},
        {"picture", MakeRecord(4, 0, 0, PicturePng(16, 16)), true},
    };
    char16_t code = u'A';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.Add(code, c.record);
        EXPECT_EQ(Find(code) != -1, c.cached);
        EXPECT_EQ(IsMissing(code), !c.cached);
        // A cell that still names the version is drawn with the font (-1).
        WordCell cell = GlyphCell(code, store.rows.back().id);
        EXPECT_EQ(Draw(cell, red) == 0, c.cached);
        ++code;
    }
    EXPECT_EQ(cache.VersionCount(), 1);
}

TEST_F(WordCacheTest, DrawingReloadsByIdThenFallsBackToTheVersionInUse)
{
    const int32_t older = store.Add(u'a', Solid());
    const int32_t current = store.Add(u'a', Solid());
    ASSERT_EQ(Find(u'a'), current);

    // 1. Cached: drawn without a read.
    WordCell cell = GlyphCell(u'a', current);
    EXPECT_EQ(Draw(cell, red), 0);
    EXPECT_EQ(store.Reads(), 1);
    // 2. Not cached: loaded by id with the database's in-use flag, kept behind the one in use.
    WordCell old = GlyphCell(u'a', older);
    EXPECT_EQ(Draw(old, red), 0);
    EXPECT_EQ(store.versionReads, 1);
    EXPECT_EQ(old.glyphId, older);
    ASSERT_NE(Cached(u'a', older), nullptr);
    EXPECT_FALSE(Cached(u'a', older)->InUse());
    EXPECT_EQ(cache.VersionAt(0)->WordId, current);
    EXPECT_EQ(Cached(u'a', older)->UseCount, 1);
    // 3. A version deleted from the database: the cached version in use is drawn and the cell
    //    takes its id.
    WordCell gone = GlyphCell(u'a', 999);
    EXPECT_EQ(Draw(gone, red), 0);
    EXPECT_EQ(gone.glyphId, current);
    EXPECT_EQ(Cached(u'a', current)->UseCount, 2);
    // 4. Nothing cached: the version in use comes from the database.
    cache.Clear();
    store.Remove(older);
    WordCell again = GlyphCell(u'a', older);
    const int before = store.activeReads;
    EXPECT_EQ(Draw(again, red), 0);
    EXPECT_EQ(again.glyphId, current);
    EXPECT_EQ(store.activeReads, before + 1);
    EXPECT_EQ(surface.At(8, 8), 0xFFD02020u);
    // No version left: -1, the cell keeps its id, and the code is not remembered as missing.
    store.Remove(current);
    cache.Clear();
    WordCell none = GlyphCell(u'a', current);
    EXPECT_EQ(Draw(none, red), -1);
    EXPECT_EQ(none.glyphId, current);
    EXPECT_EQ(cache.MissingCount(), 0);
    ExpectSorted();
}

TEST_F(WordCacheTest, DrawingIgnoresTheRunsGlyphFlag)
{
    const int32_t id = store.Add(u'a', Solid());
    WordCell cell = GlyphCell(u'a', id);
    EXPECT_EQ(Draw(cell, GlyphRun(0xFF0000FF, false)), 0);
    EXPECT_EQ(surface.At(8, 8), 0xFF0000FFu);
}

TEST_F(WordCacheTest, TheVersionInUseIsFoundAmongOthersOfItsCode)
{
    // Neighbours on both sides, so that the search meets the code's versions anywhere.
    for (char16_t c = u'A'; c <= u'Z'; ++c) store.Add(c, Solid());
    const int32_t a1 = store.Add(u'm', Solid());
    const int32_t a2 = store.Add(u'm', Solid());
    const int32_t a3 = store.Add(u'm', Solid());
    store.Activate(a1);   // the older one is in use
    for (char16_t c = u'A'; c <= u'Z'; ++c) Find(c);
    for (int32_t id : {a3, a2, a1}) {
        WordCell cell = GlyphCell(u'm', id);
        Draw(cell, red);
    }
    int32_t id = -1, index = -1;
    ASSERT_EQ(cache.FindInUse(u'm', id, index), 0);
    EXPECT_EQ(id, a1);
    EXPECT_EQ(cache.VersionAt(index)->WordId, a1);
    ExpectSorted();

    // Drawing a cell whose version is gone draws exactly the version whose id it wrote.
    const int32_t countBefore = Cached(u'm', a1)->UseCount;
    WordCell cell = GlyphCell(u'm', 12345);
    EXPECT_EQ(Draw(cell, red), 0);
    EXPECT_EQ(cell.glyphId, a1);
    EXPECT_EQ(Cached(u'm', a1)->UseCount, countBefore + 1);
    EXPECT_EQ(Cached(u'm', a2)->UseCount, 1);
    EXPECT_EQ(Cached(u'm', a3)->UseCount, 1);
}

TEST_F(WordCacheTest, KeepingInStepWithTheDatabase)
{
    const int32_t a1 = store.Add(u'a', Solid());
    const int32_t a2 = store.Add(u'a', Solid(), false);
    store.Add(u'b', Solid());
    Find(u'a');
    Find(u'b');
    WordCell cell = GlyphCell(u'a', a2);
    Draw(cell, red);
    ASSERT_EQ(cache.VersionCount(), 3);

    // Not cached: -1 and nothing changes.
    EXPECT_EQ(cache.SetInUse(u'a', 4242, true), -1);
    EXPECT_EQ(cache.SetInUse(u'c', a1, true), -1);
    EXPECT_EQ(cache.RemoveVersion(u'a', 4242), -1);
    EXPECT_EQ(cache.VersionCount(), 3);

    // Word management makes a2 the one in use: the old flag is cleared, the new one set and
    // moved to the front of its code.
    EXPECT_EQ(cache.SetInUse(u'a', a1, false), 0);
    EXPECT_EQ(cache.VersionAt(0)->WordId, a1);   // clearing moves nothing
    EXPECT_EQ(cache.SetInUse(u'a', a2, true), 0);
    EXPECT_EQ(cache.VersionAt(0)->WordId, a2);
    EXPECT_TRUE(cache.VersionAt(0)->InUse());
    EXPECT_FALSE(Cached(u'a', a1)->InUse());
    EXPECT_EQ(Find(u'a'), a2);

    // Deleting a version: gone from the cache; a cell that showed it falls back to the one in use.
    EXPECT_EQ(cache.RemoveVersion(u'a', a1), 0);
    EXPECT_EQ(Cached(u'a', a1), nullptr);
    store.Remove(a1);
    WordCell shown = GlyphCell(u'a', a1);
    EXPECT_EQ(Draw(shown, red), 0);
    EXPECT_EQ(shown.glyphId, a2);
    ExpectSorted();

    // A version saved or imported: the code is no longer missing and no older version stays in
    // use, so the next lookup reads the new one.
    EXPECT_EQ(Find(u'q'), -1);
    const int32_t q = store.Add(u'q', Solid());
    const int32_t a3 = store.Add(u'a', Solid());
    cache.ForgetInUse(u'q');
    cache.ForgetInUse(u'a');
    EXPECT_FALSE(IsMissing(u'q'));
    EXPECT_EQ(Find(u'q'), q);
    EXPECT_EQ(Find(u'a'), a3);
    ExpectSorted();

    cache.Clear();
    EXPECT_EQ(cache.VersionCount(), 0);
    EXPECT_EQ(cache.MissingCount(), 0);
}

// Fills the cache with 256 versions of the codes 0x4E00 onwards, all with use count 0.
class FullCacheTest : public WordCacheTest {
protected:
    void SetUp() override
    {
        for (int32_t i = 0; i < 300; ++i) ids.push_back(store.Add(Code(i), Solid()));
        for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(Find(Code(i)), ids[size_t(i)]);
        ASSERT_EQ(cache.VersionCount(), 256);
    }
    static char16_t Code(int32_t i) { return char16_t(0x4E00 + i); }
    void DrawTimes(int32_t i, int times)
    {
        WordCell cell = GlyphCell(Code(i), ids[size_t(i)]);
        for (int k = 0; k < times; ++k) Draw(cell, red);
    }
    std::vector<int32_t> ids;
};

TEST_F(FullCacheTest, OneMoreHalvesTheCountsAndEvictsFromTheCursor)
{
    for (int32_t i = 0; i < 10; ++i) DrawTimes(i, 2);
    DrawTimes(10, 1);

    // Halved: 0-9 keep 1, 10 drops to 0 and is the first zero after the cursor.
    EXPECT_EQ(Find(Code(256)), ids[256]);
    EXPECT_EQ(cache.VersionCount(), 256);
    EXPECT_EQ(Cached(Code(10), ids[10]), nullptr);
    for (int32_t i : {0, 9, 11, 255, 256}) EXPECT_NE(Cached(Code(i), ids[size_t(i)]), nullptr) << i;
    EXPECT_EQ(Cached(Code(0), ids[0])->UseCount, 1);
    EXPECT_EQ(cache.VersionCursor(), 10);

    // The cursor carries on: next time the halving leaves all at 0 and the one after 10 goes,
    // not the first of the list.
    EXPECT_EQ(Find(Code(257)), ids[257]);
    EXPECT_EQ(cache.VersionCount(), 256);
    EXPECT_EQ(Cached(Code(11), ids[11]), nullptr);
    EXPECT_NE(Cached(Code(0), ids[0]), nullptr);
    ExpectSorted();

    // An evicted version is loaded again by the id its cells keep.
    const int before = store.versionReads;
    WordCell cell = GlyphCell(Code(10), ids[10]);
    EXPECT_EQ(Draw(cell, red), 0);
    EXPECT_EQ(cell.glyphId, ids[10]);
    EXPECT_EQ(store.versionReads, before + 1);
    EXPECT_EQ(cache.VersionCount(), 256);
}

TEST_F(FullCacheTest, HalvingRepeatsUntilOneGoes)
{
    for (int32_t i = 0; i < 256; ++i) DrawTimes(i, 4);
    EXPECT_EQ(Find(Code(256)), ids[256]);
    EXPECT_EQ(cache.VersionCount(), 256);
    EXPECT_EQ(Cached(Code(0), ids[0]), nullptr);   // 4 -> 2 -> 1 -> 0: three halvings, then the cursor's
    for (int32_t i = 1; i < 256; ++i) EXPECT_EQ(Cached(Code(i), ids[size_t(i)])->UseCount, 0) << i;
}

TEST_F(WordCacheTest, MissingCodesAgeLikeVersions)
{
    auto code = [](int32_t i) { return char16_t(0x3000 + 2 * i); };
    for (int32_t i = 0; i < 256; ++i) Find(code(i));
    ASSERT_EQ(cache.MissingCount(), 256);
    Find(code(0));   // the first one has 2 hits now

    // One more: hits halve (2 -> 1, the others 1 -> 0), the first zero from the cursor goes.
    EXPECT_EQ(Find(char16_t(0x3001)), -1);
    EXPECT_EQ(cache.MissingCount(), 256);
    EXPECT_TRUE(IsMissing(code(0)));
    EXPECT_FALSE(IsMissing(code(1)));
    EXPECT_TRUE(IsMissing(0x3001));
    EXPECT_TRUE(IsMissing(code(2)));
    ExpectSorted();
    // Every code costs one read until it is aged out.
    EXPECT_EQ(store.Reads(), 257);
    Find(code(2));
    EXPECT_EQ(store.Reads(), 257);
    Find(code(1));
    EXPECT_EQ(store.Reads(), 258);
}

}   // namespace
}   // namespace glyph_test
