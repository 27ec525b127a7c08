// Files a user receives from someone else: named files that are not regular files, and a glyph
// database that cannot serve.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphImport.h"
#include "platform/Files.h"
#include "tests/app/AppFixture.h"
#include "tests/glyphs/QwordWriter.h"
#include "tests/support/TestSupport.h"
#include "xml/XmlDocument.h"

namespace {

using quorlen_test::TempDir;

// A FIFO under a file's name is refused at once by every reader of named files; none waits for
// a writer (the helper lets a waiting reader go after two seconds).
TEST(NamedFileReaders, RefuseAFifoWithoutWaiting)
{
    struct Case {
        const char* name;
        std::function<bool(const WString& path)> read;   // true when the reader refused
    };
    const Case cases[] = {
        {"whole file", [](const WString& p) { std::string s; return !ReadWholeFile(p, s, 1 << 20); }},
        {"ini", [](const WString& p) { return ReadIniString(p, u"path", u"database", u"error") == u"error"; }},
        {"qword", [](const WString& p) { GlyphImport g; return ReadGlyphImportFile(p, g) == -1; }},
        {"xml", [](const WString& p) { CXmlDocument d; return !d.ReadDocumentFile(NativePath(p)); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const WString path = dir.File(u"x.qword");
        bool refused = false;
        const int64_t ms = quorlen_test::MillisecondsToReadFifo(NativePath(path), [&] { refused = c.read(path); });
        EXPECT_GE(ms, 0) << c.name;
        EXPECT_LT(ms, 1000) << c.name << " waited on the FIFO";
        EXPECT_TRUE(refused) << c.name;
    }
}

}   // namespace

namespace {

// The program started over a glyph database file that is garbage.
class BrokenGlyphDatabaseTest : public AppFixture {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(NativePath(dir.File(u"glyphs")));
        quorlen_test::WriteFileBytes(NativePath(dir.File(u"glyphs/glyph.db")), std::string(4096, 'G'));
        AppFixture::SetUp();
    }
    WString Qword()
    {
        const std::vector<uint8_t> body(32, 0xF0);
        const std::vector<uint8_t> file = MakeQwordFile({kGlyphImportMagic, 0, 16, 16, 0, 33, u'永', 0, 0}, body);
        const WString path = dir.File(u"yong.qword");
        quorlen_test::WriteFileBytes(NativePath(path), std::string(file.begin(), file.end()));
        return path;
    }
};

TEST_F(BrokenGlyphDatabaseTest, IsToldOnceAtStartUpAndAtAnImport)
{
    const WString expected = u"文字颗粒库无法打开：" + dir.File(u"glyphs/glyph.db");
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, expected);
    ui_script::Reset();
    ui_script::QueueOpenFiles({Qword()});
    EXPECT_EQ(frame->OnImportGlyphFiles(), 0);
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, expected + u"\n没有添加任何文字颗粒。");
    EXPECT_EQ(quorlen_test::ReadFileBytes(NativePath(dir.File(u"glyphs/glyph.db"))), std::string(4096, 'G'));

    // Once the file is mended (here: emptied, so it gets its tables), the import works.
    quorlen_test::WriteFileBytes(NativePath(dir.File(u"glyphs/glyph.db")), "");
    ui_script::Reset();
    ui_script::QueueOpenFiles({Qword()});
    EXPECT_EQ(frame->OnImportGlyphFiles(), 0);
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"添加成功！");
    int32_t id = -1;
    GlyphRecord record;
    EXPECT_EQ(TheGlyphDatabase().LoadActive(u'永', id, record), 0);
}

}   // namespace
