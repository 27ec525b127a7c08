// The application and the glyph cache: an imported glyph shows at once, also for a character the
// cache had taken for one without a glyph or drew with an older version, and shutting down
// empties the cache.
#include "tests/app/AppFixture.h"

#include "glyphs/GlyphDatabase.h"
#include "glyphs/WordCache.h"
#include "platform/Files.h"
#include "tests/glyphs/QwordWriter.h"

namespace {

using GlyphCacheAppTest = AppFixture;

WordsRun GlyphRun()
{
    WordsRun run;
    run.Format().flags = kFormatUseGlyphs;
    return run;
}

TEST_F(GlyphCacheAppTest, ImportedGlyphsShowAtOnceAndExitEmptiesTheCache)
{
    CWordCache& cache = TheWordCache();
    cache.Clear();
    const WordsRun run = GlyphRun();
    auto import = [&](const char16_t* name, char16_t code) {
        // A 16 x 16 one-bit glyph, stored plain.
        const std::vector<uint8_t> body(32, 0xF0);
        const std::vector<uint8_t> file = MakeQwordFile({kGlyphImportMagic, 0, 16, 16, 0, 33, code, 0, 0}, body);
        const WString path = dir.File(name);
        quorlen_test::WriteFileBytes(NativePath(path), std::string(file.begin(), file.end()));
        ui_script::QueueOpenFiles({path});
        ui_script::QueueMessageBoxAnswer(IDOK);
        EXPECT_EQ(frame->OnImportGlyphFiles(), 0);
    };

    // No glyph yet: the cache remembers the character as one without.
    int32_t id = -1;
    EXPECT_EQ(cache.FindGlyph(id, u'永', run), -1);
    import(u"yong.qword", u'永');
    ASSERT_EQ(cache.FindGlyph(id, u'永', run), 0);
    const int32_t first = id;

    // A second import replaces the cached version in use.
    import(u"yong2.qword", u'永');
    ASSERT_EQ(cache.FindGlyph(id, u'永', run), 0);
    EXPECT_NE(id, first);
    int32_t inDatabase = -1;
    GlyphRecord record;
    ASSERT_EQ(TheGlyphDatabase().LoadActive(u'永', inDatabase, record), 0);
    EXPECT_EQ(id, inDatabase);

    EXPECT_GT(cache.VersionCount(), 0);
    app->ExitInstance();
    EXPECT_EQ(cache.VersionCount(), 0);
    EXPECT_EQ(cache.MissingCount(), 0);
}

}   // namespace
