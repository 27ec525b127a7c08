// The sheet file set in the running program: Save As and Save write the sheet file, its folder,
// the text file and the database; opening gives back every box; hostile sheet files open as an
// empty sheet or a message and touch nothing outside the sheet's folder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "common/Resources.h"
#include "platform/Clipboard.h"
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

// A box grown past 32,767 pixels by a paste of 1,730 lines, beside a small box, is saved and
// opened again with all its text.
TEST_F(SheetFileTest, ABoxOfAThousandLinesComesBackWithTheSmallBoxBesideIt)
{
    TypeAt(300, 100, u"small");
    std::string lines;
    for (int i = 0; i < 1730; ++i) lines += "line\n";
    ASSERT_TRUE(PutClipboardPlainText(lines));
    view->ViewActive = 1;
    Mouse(WM_LBUTTONDOWN, 100, 300, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 100, 300);
    Command(ID_EDIT_PASTE);
    ASSERT_EQ(view->TextLayer().Boxes().size(), 2u);
    ASSERT_GT(view->TextLayer().Boxes()[1]->BitmapRect().Height(), 32767);
    ui_script::QueueSaveFile(dir.File(u"long"));
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    CQuorlenView* opened = Open(dir.File(u"long.xml"));
    ASSERT_NE(opened, view);
    EXPECT_FALSE(opened->SheetLoadFailed);
    EXPECT_TRUE(ui_script::MessageBoxes().empty());
    ExpectSameBoxes(*view, *opened);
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

// The three files of a set as they stand.
struct SetBytes {
    std::string xml, text, database;
    bool operator==(const SetBytes&) const = default;
};

class SheetSaveTest : public SheetFileTest {
protected:
    void SetUp() override
    {
        SheetFileTest::SetUp();
        if (HasFatalFailure()) return;
        // No typing thread: a saving child is a copy of this process with its one thread.
        view->TextLayer().SetTypingThreadStartForTest([](CWordsLayer&, std::thread&) { return true; });
    }
    SetBytes Set(const WString& name) const
    {
        return SetBytes{Bytes(name + u".xml"), Bytes(name + u"/" + name + u".qtxt"), Bytes(name + u"/" + name + u".db")};
    }
    void Restore(const WString& name, const SetBytes& set) const
    {
        Write(name + u".xml", set.xml);
        Write(name + u"/" + name + u".qtxt", set.text);
        Write(name + u"/" + name + u".db", set.database);
        std::filesystem::remove(dir.Native() + "/" + WideToUtf8(name) + "/" + WideToUtf8(name) + ".db-journal");
    }
    // Saves a sheet with one box under name, its sheet file then put in another form that opens
    // the same (so that the next save writes it too), and types a second box, not yet saved.
    SetBytes SaveOldThenEdit(const WString& name, const std::u16string& newText)
    {
        TypeAt(300, 200, u"old");
        ui_script::QueueSaveFile(dir.File(name));
        Command(ID_FILE_SAVE_AS);
        const std::string n = WideToUtf8(name);
        Write(name + u".xml", SheetXml("5103", n + "\\", n, n));
        const SetBytes old = Set(name);
        TypeAt(300, 400, newText);
        return old;
    }
    std::string EncodedText() const
    {
        std::vector<CWordsBase*> boxes;
        for (const auto& b : view->TextLayer().Boxes()) boxes.push_back(b.get());
        return EncodeTextFile(boxes);
    }
    // Runs the view's Save in a child process, after prepare there; its exit code.
    int SaveInChild(const std::function<void()>& prepare)
    {
        const pid_t child = fork();
        if (child == 0) {
            ui_script::Reset();
            prepare();
            const int saved = view->OnFileSave();
            const auto& boxes = ui_script::MessageBoxes();
            const bool told = boxes.size() == 1 && boxes[0].text == u"保存失败！";
            ::_exit(saved == 0 ? (boxes.empty() ? 0 : 3) : (told ? 1 : 2));
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    // Opens the set, checks that it reads whole, and closes it again; the number of its boxes.
    size_t OpenWhole(const WString& name)
    {
        ui_script::Reset();
        CQuorlenView* opened = Open(dir.File(name + u".xml"));
        EXPECT_NE(opened, view);
        if (!opened || opened == view) return 0;
        EXPECT_FALSE(opened->SheetLoadFailed);
        EXPECT_TRUE(ui_script::MessageBoxes().empty());
        AreaRecord area{};
        EXPECT_EQ(opened->SheetDatabase().LoadArea(3, area), 0);
        const size_t boxes = opened->TextLayer().Boxes().size();
        if (boxes > 0) EXPECT_EQ(TextOf(*opened->TextLayer().Boxes()[0]), u"old");
        opened->GetDocument()->OnCloseDocument();
        Process();
        return boxes;
    }
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Native()))
            if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
        return found;
    }
    static constexpr char kNewXml[] =
        "Quorlen sheet: text, pictures and drawings in the folder of the same name\r\n"
        "<quorlen_version version_flag=\"5103\"/>\r\n<quorlen_content content=\"crash\\\"/>\r\n"
        "<quorlen_database databaseName=\"crash\"/>\r\n<quorlen_text textFileName=\"crash\"/>\r\n";
};

// Killed at every write, flush, rename and folder sync and at the database's commit, a save
// leaves every file whole, old or new, and a set that opens; the next save leaves no temporary
// file behind.
TEST_F(SheetSaveTest, ASaveKilledAtAnyStepLeavesEveryFileWholeOldOrNew)
{
    const SetBytes old = SaveOldThenEdit(u"crash", u"new text");
    const std::string newText = EncodedText();
    ASSERT_NE(newText, old.text);
    ASSERT_NE(old.xml, kNewXml);

    int step = 1;
    for (;; ++step) {
        ASSERT_LT(step, 100);
        SCOPED_TRACE(step);
        Restore(u"crash", old);
        const int code = SaveInChild([step] { SetCrashAtFileStepForTest(step); });
        ASSERT_TRUE(code == 0 || code == kCrashExitCode) << "ended with " << code;
        const SetBytes now = Set(u"crash");
        EXPECT_TRUE(now.xml == old.xml || now.xml == kNewXml);
        EXPECT_TRUE(now.text == old.text || now.text == newText);
        // The sheet file is the last to change.
        if (now.xml == kNewXml) EXPECT_EQ(now.text, newText);
        EXPECT_EQ(OpenWhole(u"crash"), now.text == newText ? 2u : 1u);
        // The next save, one that ends, leaves no temporary file of the set.
        EXPECT_EQ(SaveInChild([] {}), 0);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
        if (code == 0) break;
    }
    // The save went through its writes, flushes, renames and folder syncs and the database commit.
    EXPECT_GT(step, 12);
    EXPECT_EQ(Bytes(u"crash/crash.qtxt"), newText);
    EXPECT_EQ(Bytes(u"crash.xml"), kNewXml);
}

// A disk that runs out of room at any point of a save (files limited to a size, as a full disk
// cuts them off) leaves all three files as they were, and the save says so.
TEST_F(SheetSaveTest, ASaveThatRunsOutOfRoomChangesNoFileAndSaysSo)
{
    const SetBytes old = SaveOldThenEdit(u"crash", std::u16string(200, u'w'));
    const std::string newText = EncodedText();
    ASSERT_GT(newText.size(), 6000u);
    int failed = 0;
    // Cut off in the sheet file, in the text file (some 7,400 bytes) and in the database.
    for (rlim_t limit : {rlim_t(64), rlim_t(1000), rlim_t(7000), rlim_t(9000), rlim_t(12000), rlim_t(1) << 24}) {
        SCOPED_TRACE(limit);
        Restore(u"crash", old);
        const int code = SaveInChild([limit] {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit r;
            getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &r);
        });
        ASSERT_TRUE(code == 0 || code == 1) << "ended with " << code;
        // Opening the set first lets the database take back what a cut-off commit began.
        EXPECT_EQ(OpenWhole(u"crash"), code == 0 ? 2u : 1u);
        if (code == 1) {
            ++failed;
            EXPECT_EQ(Set(u"crash"), old);
        } else {
            EXPECT_EQ(Bytes(u"crash/crash.qtxt"), newText);
        }
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
    EXPECT_GE(failed, 4);
    // A Save As that fails leaves nothing of the new set behind.
    ui_script::QueueSaveFile(dir.File(u"fresh"));
    EXPECT_EQ(SaveInChild([this] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  struct rlimit r;
                  getrlimit(RLIMIT_FSIZE, &r);
                  r.rlim_cur = 1000;
                  setrlimit(RLIMIT_FSIZE, &r);
                  ui_script::QueueSaveFile(dir.File(u"fresh"));
                  view->SheetFileName.clear();
              }),
              1);
    EXPECT_FALSE(Exists(u"fresh.xml"));
    EXPECT_FALSE(Exists(u"fresh"));
}

// A sheet's folder, text file or database that is a link to somewhere else is neither read nor
// written: the sheet says so, opens with the rest, and a Save there fails and leaves the other
// place as it was.
TEST_F(SheetSaveTest, PartsBehindALinkAreNeitherReadNorWritten)
{
    TypeAt(300, 200, u"kept");
    ui_script::QueueSaveFile(dir.File(u"good"));
    Command(ID_FILE_SAVE_AS);
    quorlen_test::TempDir elsewhere;
    const std::string good = dir.Native() + "/good";
    const struct {
        const char* name;
        std::string link;     // made a link to the same file or folder copied elsewhere
        const char16_t* message;
        size_t boxes;
    } cases[] = {
        {"folder", "", u"文本文件无法读取：", 0},
        {"text file", "/s.qtxt", u"文本文件无法读取：", 0},
        {"database", "/s.db", u"数据库无法打开：", 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WString name = u"s" + IntToWide(++n);
        const std::string set = dir.Native() + "/" + WideToUtf8(name);
        const std::string away = elsewhere.Native() + "/" + WideToUtf8(name);
        std::filesystem::create_directories(set);
        std::filesystem::copy(good, away);
        std::filesystem::rename(away + "/good.qtxt", away + "/s.qtxt");
        std::filesystem::rename(away + "/good.db", away + "/s.db");
        std::filesystem::copy(away, set + "/s");
        Write(name + u"/sheet.xml", SheetXml("5103", "s\\", "s", "s"));
        std::filesystem::remove_all(set + "/s" + c.link);
        std::filesystem::create_symlink(away + c.link, set + "/s" + c.link);
        const std::string awayText = quorlen_test::ReadFileBytes(away + "/s.qtxt");
        const std::string awayDatabase = quorlen_test::ReadFileBytes(away + "/s.db");

        ui_script::Reset();
        CQuorlenView* v = Open(dir.File(name + u"/sheet.xml"));
        ASSERT_NE(v, view);
        EXPECT_TRUE(v->SheetLoadFailed);
        EXPECT_EQ(v->TextLayer().Boxes().size(), c.boxes);
        ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
        EXPECT_EQ(ui_script::MessageBoxes()[0].text.rfind(c.message, 0), 0u) << WideToUtf8(ui_script::MessageBoxes()[0].text);
        // Save asks for a name; the same one is refused.
        ui_script::Reset();
        v->TextLayer().Modified = 1;
        ui_script::QueueSaveFile(dir.File(name + u"/s"));
        Command(ID_FILE_SAVE);
        EXPECT_EQ(ui_script::FileDialogs().size(), 1u);
        ASSERT_EQ(ui_script::MessageBoxes().size(), 1u);
        EXPECT_EQ(ui_script::MessageBoxes()[0].text, u"保存失败！");
        EXPECT_EQ(quorlen_test::ReadFileBytes(away + "/s.qtxt"), awayText);
        EXPECT_EQ(quorlen_test::ReadFileBytes(away + "/s.db"), awayDatabase);
        EXPECT_FALSE(std::filesystem::exists(away + "/s.xml"));
        v->TextLayer().Modified = 0;
        v->GetDocument()->OnCloseDocument();
        Process();
    }
}

}   // namespace
