#include "glyphs/ui/DlgWordManage.h"

#include <QCoreApplication>

#include "common/PrivateMessages.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/ui/WordNoteItem.h"
#include "platform/Database.h"
#include "tests/glyphs/ui/GlyphUiTestSupport.h"

namespace {

using namespace glyph_ui_test;

// Word management over a private glyph database; the skin images are missing (and tolerated).
class WordManage : public ::testing::Test {
protected:
    void SetUp() override { SetExecutableFolderForTest(exe.Path()); }
    void TearDown() override
    {
        SetExecutableFolderForTest(WString());
        if (Window::GetCapture()) Window::ReleaseCapture();
    }
    // n one-bit versions of a character, the last one in use; their WordIds.
    std::vector<int32_t> Versions(char16_t code, int n, int32_t w = 128, int32_t h = 128)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < n; ++i) {
            std::vector<uint8_t> bits(MonoBitsLength(w, h), uint8_t(i + 1));
            EXPECT_EQ(TheGlyphDatabase().InsertVersion(code, MakeGlyphHeader(0, w, h, 1, int32_t(bits.size()) + 9),
                                                       bits.data(), bits.size()),
                      0);
            int32_t id = -1;
            GlyphRecord record;
            TheGlyphDatabase().LoadActive(code, id, record);
            ids.push_back(id);
        }
        return ids;
    }
    void Run(const std::function<void(CDlgWordManage&)>& script)
    {
        ui_script::SetModalHandler([&](Dialog& d) {
            script(static_cast<CDlgWordManage&>(d));
            return IDCANCEL;
        });
        CDlgWordManage dialog;
        dialog.DoModal(nullptr);
        ui_script::SetModalHandler(nullptr);
    }
    static void Manage(CDlgWordManage& d, const WString& text)
    {
        Click(d, 190, 325);
        d.Edit().ClearAll();
        for (char16_t c : text) Window::PumpMessage(MSG{&d.Input(), WM_CHAR, WPARAM(c), 1});
        Click(d, 300, 325);
    }
    // A cell button of shown slot s: Use (2) or Delete (1).
    static void PressCell(CDlgWordManage& d, int32_t slot, int32_t id)
    {
        Click(d, 25 + 72 * slot + 20, id == 2 ? 10 + 70 : 10 + 120);
    }
    static std::vector<int32_t> ShownIds(CDlgWordManage& d)
    {
        std::vector<int32_t> ids;
        for (CWordNoteItem* c : d.Strip().Shown()) ids.push_back(c->WordId());
        return ids;
    }
    static void HandlePosted()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    static bool Tinted(CWordNoteItem* c)
    {
        const COLORREF p = c->Box().Pixel(1, 1);
        return GetRValue(p) > GetGValue(p) + 40;
    }

    quorlen_test::TempDir exe;
    PrivateGlyphDatabase db;
};

TEST_F(WordManage, ListsEveryVersionWithTheNewestInUse)
{
    const std::vector<int32_t> ids = Versions(u'永', 3);
    Versions(u'A', 1, 64, 128);
    Run([&](CDlgWordManage& d) {
        Manage(d, u"永");
        ASSERT_EQ(d.Strip().CellCount(), 3);
        EXPECT_EQ(ShownIds(d), ids);
        EXPECT_FALSE(d.Strip().CellAt(0)->InUse());
        EXPECT_TRUE(d.Strip().CellAt(2)->InUse());
        EXPECT_TRUE(Tinted(d.Strip().CellAt(2)));
        EXPECT_FALSE(Tinted(d.Strip().CellAt(0)));
        EXPECT_EQ(d.Strip().CellAt(0)->Box().Width(), 32);
        EXPECT_EQ(d.Strip().CellAt(1)->Rect().left, 72);

        Manage(d, u"永A");
        EXPECT_TRUE(LastBoxSaid(u"只能管理单个字符！"));
        EXPECT_EQ(d.Strip().CellCount(), 3);   // the strip keeps what it showed

        Manage(d, u"A");
        ASSERT_EQ(d.Strip().CellCount(), 1);
        EXPECT_EQ(d.Strip().CellAt(0)->Box().Width(), 16);
        EXPECT_EQ(d.Strip().CellAt(0)->Box().Height(), 32);

        Manage(d, u"水");   // no versions: an empty strip and no message
        const size_t boxes = ui_script::MessageBoxes().size();
        EXPECT_EQ(d.Strip().CellCount(), 0);
        EXPECT_EQ(ui_script::MessageBoxes().size(), boxes);
    });
}

TEST_F(WordManage, PagesOfEight)
{
    Versions(u'永', 20);
    Run([&](CDlgWordManage& d) {
        Manage(d, u"永");
        EXPECT_EQ(d.Strip().Shown().size(), 8u);
        Click(d, 120, 220);   // previous: refused on the first page
        EXPECT_EQ(d.Strip().FirstIndex(), 0);
        Click(d, 320, 220);
        EXPECT_EQ(d.Strip().Shown().size(), 8u);
        EXPECT_EQ(d.Strip().Shown()[0]->Rect().left, 0);
        Click(d, 320, 220);
        EXPECT_EQ(d.Strip().FirstIndex(), 16);
        EXPECT_EQ(d.Strip().Shown().size(), 4u);
        Click(d, 320, 220);   // next: refused on the last page
        EXPECT_EQ(d.Strip().FirstIndex(), 16);
        Click(d, 120, 220);
        EXPECT_EQ(d.Strip().FirstIndex(), 8);
    });
}

TEST_F(WordManage, UseMovesTheVersionInUseEverywhere)
{
    const std::vector<int32_t> ids = Versions(u'永', 3);
    WordsRun run;
    run.Format().flags = kFormatUseGlyphs;
    int32_t wordId = -1;
    ASSERT_EQ(TheWordCache().FindGlyph(wordId, u'永', run), 0);   // the newest, cached as in use
    EXPECT_EQ(wordId, ids[2]);
    Run([&](CDlgWordManage& d) {
        Manage(d, u"永");
        PressCell(d, 0, 2);
        EXPECT_TRUE(d.Strip().CellAt(0)->InUse());
        EXPECT_FALSE(d.Strip().CellAt(2)->InUse());
        EXPECT_TRUE(Tinted(d.Strip().CellAt(0)));
        EXPECT_FALSE(Tinted(d.Strip().CellAt(2)));
        // Use on the version in use again, and a press while the dialog holds the mouse: nothing.
        PressCell(d, 0, 2);
        EXPECT_TRUE(d.Strip().CellAt(0)->InUse());
        d.SetCapture();
        EXPECT_EQ(d.Strip().OnLButtonDown(true, 25 + 72 + 20, 80), 0);
        Window::ReleaseCapture();
        EXPECT_TRUE(d.Strip().CellAt(0)->InUse());
    });
    int32_t active = -1;
    GlyphRecord record;
    ASSERT_EQ(TheGlyphDatabase().LoadActive(u'永', active, record), 0);
    EXPECT_EQ(active, ids[0]);
    // The sheet's next lookup takes the version put in use.
    ASSERT_EQ(TheWordCache().FindGlyph(wordId, u'永', run), 0);
    EXPECT_EQ(wordId, ids[0]);
}

TEST_F(WordManage, OnlyThePageShownIsBuiltAndAnUnsoundVersionLeavesTheStrip)
{
    // Three versions, a row whose record does not unpack, then nine more: the newest in use,
    // on the second page.
    std::vector<int32_t> ids = Versions(u'永', 3);
    {
        SqlDatabase raw;
        raw.Open(TheGlyphDatabase().Path, false);
        raw.ExecDML(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (0, %lu, 'not a glyph');",
                              static_cast<unsigned long>(MaskedGlyphCode(u'永'))));
    }
    for (int32_t id : Versions(u'永', 9)) ids.push_back(id);
    WordsRun run;
    run.Format().flags = kFormatUseGlyphs;
    int32_t wordId = -1;
    ASSERT_EQ(TheWordCache().FindGlyph(wordId, u'永', run), 0);
    EXPECT_EQ(wordId, ids[11]);
    Run([&](CDlgWordManage& d) {
        Manage(d, u"永");
        EXPECT_EQ(ShownIds(d), std::vector<int32_t>(ids.begin(), ids.begin() + 8));
        EXPECT_EQ(d.Strip().CellCount(), 12);   // the unsound row is gone once its page was built
        EXPECT_EQ(d.Strip().CellAt(8), nullptr);
        // Use on the first page while the version in use waits unbuilt on the second.
        PressCell(d, 0, 2);
        EXPECT_TRUE(Tinted(d.Strip().CellAt(0)));
        Click(d, 320, 220);
        EXPECT_EQ(ShownIds(d), std::vector<int32_t>(ids.begin() + 8, ids.end()));
        EXPECT_FALSE(d.Strip().CellAt(11)->InUse());
        EXPECT_FALSE(Tinted(d.Strip().CellAt(11)));
    });
    int32_t active = -1;
    GlyphRecord record;
    ASSERT_EQ(TheGlyphDatabase().LoadActive(u'永', active, record), 0);
    EXPECT_EQ(active, ids[0]);
    ASSERT_EQ(TheWordCache().FindGlyph(wordId, u'永', run), 0);
    EXPECT_EQ(wordId, ids[0]);
}

TEST_F(WordManage, DeleteAsksThenRemovesTheCell)
{
    const std::vector<int32_t> ids = Versions(u'永', 10);
    Run([&](CDlgWordManage& d) {
        Manage(d, u"永");
        ui_script::QueueMessageBoxAnswer(IDNO);
        PressCell(d, 2, 1);
        ASSERT_FALSE(ui_script::MessageBoxes().empty());
        const auto& box = ui_script::MessageBoxes().back();
        EXPECT_EQ(box.text, u"是否真的要删除？");
        EXPECT_EQ(box.caption, u"删除");
        EXPECT_EQ(box.type, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        HandlePosted();
        EXPECT_EQ(d.Strip().CellCount(), 10);

        // Deleting cell 2 moves cells 3 to 7 one slot left, and cell 8 into slot 7.
        ui_script::QueueMessageBoxAnswer(IDYES);
        PressCell(d, 2, 1);
        EXPECT_EQ(Window::GetCapture(), nullptr);   // released before the question showed
        HandlePosted();
        ASSERT_EQ(d.Strip().CellCount(), 9);
        std::vector<int32_t> expected(ids.begin(), ids.begin() + 9);
        expected.erase(expected.begin() + 2);
        EXPECT_EQ(ShownIds(d), expected);
        EXPECT_EQ(d.Strip().Shown()[2]->Rect().left, 2 * 72);
        EXPECT_EQ(d.Strip().Shown()[7]->Rect().left, 7 * 72);
        uint8_t inUse = 0;
        GlyphRecord record;
        EXPECT_EQ(TheGlyphDatabase().LoadVersion(u'永', ids[2], inUse, record), -1);

        // The only cell of the last page: the page stays empty until the user pages back.
        Click(d, 320, 220);
        ASSERT_EQ(d.Strip().Shown().size(), 1u);
        ui_script::QueueMessageBoxAnswer(IDYES);
        PressCell(d, 0, 1);   // the version in use: the character is left without one
        HandlePosted();
        EXPECT_TRUE(d.Strip().Shown().empty());
        EXPECT_EQ(d.Strip().CellCount(), 8);
        Click(d, 120, 220);
        EXPECT_EQ(d.Strip().Shown().size(), 8u);
    });
    int32_t active = -1;
    GlyphRecord record;
    EXPECT_EQ(TheGlyphDatabase().LoadActive(u'永', active, record), -1);
}

// A Use or a Delete that the database refuses (the version went meanwhile) says so, and the
// strip stays as it was.
TEST_F(WordManage, ARefusedUseOrDeleteSaysSo)
{
    const std::vector<int32_t> ids = Versions(u'永', 3);
    Run([&](CDlgWordManage& d) {
        Manage(d, u"永");
        ASSERT_EQ(TheGlyphDatabase().DeleteVersion(ids[0]), 0);
        ui_script::Reset();
        PressCell(d, 0, 2);
        ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
        EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"使用失败！");
        EXPECT_FALSE(d.Strip().CellAt(0)->InUse());
        EXPECT_TRUE(d.Strip().CellAt(2)->InUse());

        ui_script::Reset();
        ui_script::QueueMessageBoxAnswer(IDYES);
        PressCell(d, 0, 1);
        HandlePosted();
        ASSERT_EQ(ui_script::MessageBoxes().size(), 2u);
        EXPECT_EQ(ui_script::MessageBoxes()[1].text, u"删除失败！");
        EXPECT_EQ(d.Strip().CellCount(), 3);
    });
}

}   // namespace
