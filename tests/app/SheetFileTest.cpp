// The sheet file set in the running program: Save As and Save write the sheet file, its folder,
// the text file and the database; opening gives back every box; hostile sheet files open as an
// empty sheet or a message and touch nothing outside the sheet's folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "common/Resources.h"
#include "tests/app/SheetViewFixture.h"
#include "text/TextFile.h"
#include "text/TextMeasurer.h"

namespace {

class FixedMeasurer : public TextMeasurer {
public:
    SIZE MeasureChar(const LOGFONTW& font, char16_t) override { return SIZE{10, font.lfHeight}; }
};

class SheetFileTest : public SheetViewFixture {
protected:
    void SetUp() override
    {
        SheetViewFixture::SetUp();
        if (HasFatalFailure()) return;
        SetTextMeasurer(&measurer);
    }
    void TearDown() override
    {
        SheetViewFixture::TearDown();
        SetTextMeasurer(nullptr);
    }

    // Types text in a new box at a client point of the active view.
    void TypeAt(int x, int y, const std::u16string& text)
    {
        CQuorlenView* v = ActiveView();
        v->ViewActive = 1;
        if (v->CurrentToolMode != ToolText) Command(cmd::ToolText);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
        for (char16_t c : text) {
            Window* target = Window::GetFocus() ? Window::GetFocus() : v;
            Window::PumpMessage(MSG{target, WM_CHAR, WPARAM(c), 1});
        }
        v->TextLayer().FlushChars();
    }
    CQuorlenView* Open(const WString& path)
    {
        app->OpenDocumentFile(path);
        Process();
        return ActiveView();
    }
    bool Exists(const WString& name) const { return PathExistsOnDisk(dir.File(name)); }
    std::string Bytes(const WString& name) const { return quorlen_test::ReadFileBytes(NativePath(dir.File(name))); }
    void Write(const WString& name, const std::string& bytes) const
    {
        quorlen_test::WriteFileBytes(NativePath(dir.File(name)), bytes);
    }
    static std::string SheetXml(const std::string& version, const std::string& content, const std::string& database,
                                const std::string& text)
    {
        return "Quorlen\r\n<quorlen_version version_flag=\"" + version + "\"/>\r\n<quorlen_content content=\"" +
               content + "\"/>\r\n<quorlen_database databaseName=\"" + database +
               "\"/>\r\n<quorlen_text textFileName=\"" + text + "\"/>\r\n";
    }
    static std::u16string TextOf(const CWordsBase& box)
    {
        std::u16string s;
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells) s.push_back(char16_t(cell->code));
        return s;
    }
    // Every box, run and cell of two views agree (cell flags aside).
    static void ExpectSameBoxes(CQuorlenView& a, CQuorlenView& b)
    {
        const auto& x = a.TextLayer().Boxes();
        const auto& y = b.TextLayer().Boxes();
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i]->BoxRect(), y[i]->BoxRect());
            ASSERT_EQ(x[i]->Runs().size(), y[i]->Runs().size());
            for (size_t r = 0; r < x[i]->Runs().size(); ++r) {
                const WordsRun& p = *x[i]->Runs()[r];
                const WordsRun& q = *y[i]->Runs()[r];
                EXPECT_EQ(std::memcmp(&p.rec.format, &q.rec.format, sizeof p.rec.format), 0);
                ASSERT_EQ(p.cells.size(), q.cells.size());
                for (size_t c = 0; c < p.cells.size(); ++c) {
                    WordCell u = *p.cells[c], v = *q.cells[c];
                    u.flags = v.flags = 0;
                    EXPECT_EQ(std::memcmp(&u, &v, sizeof u), 0) << i << ":" << r << ":" << c;
                }
            }
        }
    }

    FixedMeasurer measurer;
};

TEST_F(SheetFileTest, SaveAsWritesTheSetAndOpeningGivesEveryBoxBack)
{
    TypeAt(300, 200, u"第一\rline");
    TypeAt(300, 400, u"second");
    ASSERT_EQ(view->TextLayer().Boxes().size(), 2u);
    ASSERT_TRUE(view->HasUnsavedChanges());

    ui_script::QueueSaveFile(dir.File(u"备忘"));
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui_script::FileDialogs().size(), 1u);
    EXPECT_EQ(ui_script::FileDialogs()[0].title, u"保存文件");
    EXPECT_EQ(ui_script::FileDialogs()[0].filter, u"(*.xml)|*.xml|所有文件 (*.*)|*.*||");
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    EXPECT_TRUE(Exists(u"备忘.xml"));
    EXPECT_TRUE(Exists(u"备忘/备忘.db"));
    EXPECT_TRUE(Exists(u"备忘/备忘.qtxt"));
    EXPECT_FALSE(view->HasUnsavedChanges());
    EXPECT_EQ(view->SheetFileName, u"备忘.xml");
    EXPECT_EQ(view->FileVersion, 5103);
    // No temporary file is left behind.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Native()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

    CQuorlenView* opened = Open(dir.File(u"备忘.xml"));
    ASSERT_NE(opened, view);
    ExpectSameBoxes(*view, *opened);
    EXPECT_FALSE(opened->HasUnsavedChanges());
    EXPECT_EQ(app->RecentFiles().Items().front(), dir.File(u"备忘.xml"));

    // An edit, saved under the same names, is there when the set is opened again.
    opened->TextLayer().Modified = 1;
    TypeAt(300, 600, u"third");
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ui_script::FileDialogs().size(), 1u);   // no second dialog
    opened->GetDocument()->OnCloseDocument();
    Process();
    CQuorlenView* again = Open(dir.File(u"备忘.xml"));
    ASSERT_EQ(again->TextLayer().Boxes().size(), 3u);
    EXPECT_EQ(TextOf(*again->TextLayer().Boxes()[2]), u"third");
}

TEST_F(SheetFileTest, TheSheetFileIsFourElementsAfterASignatureLine)
{
    TypeAt(300, 200, u"x");
    ui_script::QueueSaveFile(dir.File(u"plan"));
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(Bytes(u"plan.xml"),
              "Quorlen sheet: text, pictures and drawings in the folder of the same name\r\n"
              "<quorlen_version version_flag=\"5103\"/>\r\n"
              "<quorlen_content content=\"plan\\\"/>\r\n"
              "<quorlen_database databaseName=\"plan\"/>\r\n"
              "<quorlen_text textFileName=\"plan\"/>\r\n");
    // notes.txt saves as notes.xml; a.b as a.xml.
    ui_script::QueueSaveFile(dir.File(u"a.b"));
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(Exists(u"a.xml"));
    EXPECT_TRUE(Exists(u"a/a.qtxt"));
    // A name that the sheet file could not give back is refused rather than saved unreadable.
    ui_script::QueueSaveFile(dir.File(u"\U0001F600"));
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
    EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"保存失败！");
    EXPECT_EQ(view->SheetFileName, u"a.xml");
}

TEST_F(SheetFileTest, SaveWritesBackTheSheetFileThatWasOpenedWhateverItsLetterCase)
{
    TypeAt(300, 200, u"first");
    ui_script::QueueSaveFile(dir.File(u"Plan"));
    Command(ID_FILE_SAVE_AS);
    std::filesystem::rename(dir.Native() + "/Plan.xml", dir.Native() + "/Plan.XML");
    CQuorlenView* v = Open(dir.File(u"Plan.XML"));
    ASSERT_EQ(v->TextLayer().Boxes().size(), 1u);
    const std::string before = Bytes(u"Plan.XML");
    std::filesystem::remove(dir.Native() + "/Plan/Plan.qtxt");
    v->TextLayer().Modified = 1;
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    EXPECT_FALSE(Exists(u"Plan.xml"));
    EXPECT_EQ(Bytes(u"Plan.XML"), before);
    EXPECT_TRUE(Exists(u"Plan/Plan.qtxt"));
}

TEST_F(SheetFileTest, HostileAndDamagedSheetsOpenEmptyAndTouchNothingOutside)
{
    // A sound set to take parts from.
    TypeAt(300, 200, u"kept");
    ui_script::QueueSaveFile(dir.File(u"good"));
    Command(ID_FILE_SAVE_AS);
    const std::string text = Bytes(u"good/good.qtxt");
    ASSERT_FALSE(text.empty());
    std::filesystem::create_directories(dir.Native() + "/x");
    Write(u"x/x.qtxt", text);   // what "../x" would reach from a folder inside

    struct Case {
        const char* name;
        std::string xml;
        std::string qtxt;   // the text file beside it, when not empty
        const char16_t* message;   // what the message begins with, when one is shown
        size_t boxes;
    };
    const char16_t* version = u"请使用5.1.0.1以下版本的Quorlen打开该文件！";
    const char16_t* unreadText = u"文本文件无法读取：";
    const char16_t* unreadDatabase = u"数据库无法打开：";
    std::string truncated = text.substr(0, text.size() - 3);
    std::string counts = text;
    counts[0] = char(uint8_t(0x7F) ^ kTextHeaderMask);   // 127 boxes in a file of one
    std::string kind = text;
    kind[28 + 28] = char(kBoxFixed ^ kBoxDescriptorMask);   // neither kind
    const Case cases[] = {
        {"version 5100", SheetXml("5100", "s\\", "s", "s"), text, version, 0},
        {"version 5101", SheetXml("5101", "s\\", "s", "s"), text, nullptr, 1},
        {"no version", "<quorlen_content content=\"s\\\"/>", text, nullptr, 0},
        {"elements out of order",
         "<quorlen_version version_flag=\"5103\"/><quorlen_database databaseName=\"s\"/><quorlen_content "
         "content=\"s\\\"/><quorlen_text textFileName=\"s\"/>",
         text, nullptr, 0},
        {"content leading out", SheetXml("5103", "../x\\", "x", "x"), text, unreadText, 0},
        {"absolute database name", SheetXml("5103", "s\\", "/tmp/quorlen-hostile", "s"), text, unreadDatabase, 1},
        {"absolute text name", SheetXml("5103", "s\\", "s", NativePath(dir.File(u"x/x"))), text, unreadText, 0},
        {"counts larger than the file", SheetXml("5103", "s\\", "s", "s"), counts, unreadText, 0},
        {"truncated text file", SheetXml("5103", "s\\", "s", "s"), truncated, unreadText, 0},
        {"unknown box kind", SheetXml("5103", "s\\", "s", "s"), kind, unreadText, 0},
        {"not a sheet at all", "\x01\x02garbage", text, nullptr, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WString base = u"s" + IntToWide(++n);
        // Each case in a folder of its own, with its text file where the names would put it.
        const std::string folder = dir.Native() + "/" + WideToUtf8(base);
        std::filesystem::create_directories(folder + "/s");
        quorlen_test::WriteFileBytes(folder + "/s/s.qtxt", c.qtxt);
        quorlen_test::WriteFileBytes(folder + "/sheet.xml", c.xml);
        ui_script::Reset();
        CQuorlenView* v = Open(dir.File(base + u"/sheet.xml"));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->TextLayer().Boxes().size(), c.boxes);
        ASSERT_EQ(ui_script::MessageBoxes().size(), c.message ? 1u : 0u);
        if (c.message) EXPECT_EQ(ui_script::MessageBoxes()[0].text.rfind(c.message, 0), 0u) << WideToUtf8(ui_script::MessageBoxes()[0].text);
        // A Save of a sheet that was not read whole asks for a name; cancelled, it writes nothing.
        const auto before = quorlen_test::ReadFileBytes(folder + "/s/s.qtxt");
        if (c.boxes == 0) {
            v->TextLayer().Modified = 1;
            ui_script::Reset();
            Command(ID_FILE_SAVE);
            EXPECT_EQ(ui_script::FileDialogs().size(), 1u);
            EXPECT_EQ(quorlen_test::ReadFileBytes(folder + "/s/s.qtxt"), before);
            EXPECT_EQ(quorlen_test::ReadFileBytes(folder + "/sheet.xml"), c.xml);
            v->TextLayer().Modified = 0;
        }
        v->GetDocument()->OnCloseDocument();
        Process();
    }
    EXPECT_EQ(Bytes(u"x/x.qtxt"), text);
    EXPECT_FALSE(PathExistsOnDisk(u"/tmp/quorlen-hostile.db"));
}

TEST_F(SheetFileTest, AMissingDatabaseShowsTheTextWithAreasFromIt)
{
    TypeAt(300, 200, u"text");
    ui_script::QueueSaveFile(dir.File(u"nodb.xml"));
    Command(ID_FILE_SAVE_AS);
    std::filesystem::remove(dir.Native() + "/nodb/nodb.db");
    CQuorlenView* v = Open(dir.File(u"nodb.xml"));
    ASSERT_EQ(v->TextLayer().Boxes().size(), 1u);
    EXPECT_EQ(v->ContentArea, (RECT{0, 0, 2400, 1600}));
    EXPECT_EQ(v->SheetExtent, v->ContentArea);
    EXPECT_FALSE(v->SheetLoadFailed);
}

TEST_F(SheetFileTest, TheCommandLineNamesASheetRelativeToTheStartFolder)
{
    TypeAt(300, 200, u"cmd");
    ui_script::QueueSaveFile(dir.File(u"备忘"));
    Command(ID_FILE_SAVE_AS);
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.Native().c_str()), 0);
    const bool opened = app->ProcessShellCommand({u"备忘.xml"});
    ASSERT_EQ(chdir(old), 0);
    ASSERT_TRUE(opened);
    Process();
    CQuorlenView* v = ActiveView();
    ASSERT_NE(v, view);
    ASSERT_EQ(v->TextLayer().Boxes().size(), 1u);
    EXPECT_EQ(TextOf(*v->TextLayer().Boxes()[0]), u"cmd");
    EXPECT_EQ(v->GetDocument()->GetPathName(), dir.File(u"备忘.xml"));
}

TEST_F(SheetFileTest, ASaveKilledAtAnyStepLeavesEveryFileWholeOldOrNew)
{
    // No typing thread: the saving child is a copy of this process with its one thread.
    view->TextLayer().SetTypingThreadStartForTest([](CWordsLayer&, std::thread&) { return true; });
    TypeAt(300, 200, u"old");
    ui_script::QueueSaveFile(dir.File(u"crash"));
    Command(ID_FILE_SAVE_AS);
    const std::string oldXml = Bytes(u"crash.xml"), oldText = Bytes(u"crash/crash.qtxt");
    TypeAt(300, 400, u"new text");
    std::vector<CWordsBase*> boxes;
    for (const auto& b : view->TextLayer().Boxes()) boxes.push_back(b.get());
    const std::string newText = EncodeTextFile(boxes);
    ASSERT_NE(newText, oldText);

    int step = 1;
    for (;; ++step) {
        ASSERT_LT(step, 100);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetCrashAtFileStepForTest(step);
            ::_exit(view->OnFileSave() == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == 0 || code == kCrashExitCode) << "step " << step << " ended with " << code;
        SCOPED_TRACE(step);
        // Every file is the old one or the new one, whole, and the set opens.
        EXPECT_EQ(Bytes(u"crash.xml"), oldXml);
        const std::string text = Bytes(u"crash/crash.qtxt");
        EXPECT_TRUE(text == oldText || text == newText);
        CQuorlenView* opened = Open(dir.File(u"crash.xml"));
        ASSERT_NE(opened, view);
        EXPECT_FALSE(opened->SheetLoadFailed);
        EXPECT_EQ(opened->TextLayer().Boxes().size(), text == newText ? 2u : 1u);
        EXPECT_EQ(TextOf(*opened->TextLayer().Boxes()[0]), u"old");
        AreaRecord area{};
        EXPECT_EQ(opened->SheetDatabase().LoadArea(3, area), 0);
        opened->GetDocument()->OnCloseDocument();
        Process();
        if (code == 0) break;
    }
    // The save went through its writes, flushes, renames and the database commit.
    EXPECT_GT(step, 6);
    EXPECT_EQ(Bytes(u"crash/crash.qtxt"), newText);
}

}   // namespace
