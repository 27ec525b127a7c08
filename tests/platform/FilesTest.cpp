/*
 * Checks the file, ini, profile and tick helpers against real files in temporary folders that go
 * with each test. Files are prepared as raw bytes, so that encodings and line ends are exactly
 * those written, and results are read back from the disk. The umask and the tick source belong to
 * the whole process, so the tests that replace them put them back at their end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Settings.h"
#include "platform/Thread.h"
#include "tests/support/TestSupport.h"

using quorlen_test::ReadFileBytes;
using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

namespace {

TEST(IniReader, BomCaseSpacesAndQuotes)
{
    TempDir dir;
    WString ini = dir.File(u"Quorlen.ini");
    WriteFileBytes(NativePath(ini),
                   "\xEF\xBB\xBF; comment\r\n[Other]\r\ndatabase=wrong\r\n"
                   "  [ PATH ]  \r\n  DataBase  =  \"C:\\glyphs\\字.db\"  \r\nempty=\r\n");
    // The names match without regard to case, and blanks around section, key and value are
    // dropped, as are the quotes. The same key under [Other] must not be taken, although it comes
    // first.
    EXPECT_EQ(ReadIniString(ini, u"path", u"database", u"error"), u"C:\\glyphs\\字.db");
    // A key that is present but empty gives the empty value; the default is for a key or a file
    // that is not there.
    EXPECT_EQ(ReadIniString(ini, u"path", u"empty", u"d"), u"");
    EXPECT_EQ(ReadIniString(ini, u"path", u"missing", u"error"), u"error");
    EXPECT_EQ(ReadIniString(dir.File(u"none.ini"), u"path", u"database", u"error"), u"error");
}

TEST(IniReader, GbkFileAndLengthCap)
{
    TempDir dir;
    WString ini = dir.File(u"a.ini");
    // C4 E3 is one GBK character. It cannot be UTF-8, where C4 needs a continuation byte after it
    // and E3 is none.
    WriteFileBytes(NativePath(ini), "[path]\ndatabase=\xC4\xE3.db\nlong=" + std::string(2000, 'x') + "\n");
    EXPECT_EQ(ReadIniString(ini, u"path", u"database", u"error"), u"你.db");
    // The 2000 characters are cut to what a buffer of 1024 holds beside its terminator.
    EXPECT_EQ(ReadIniString(ini, u"path", u"long", u"").size(), 1023u);
}

TEST(AtomicWrite, ReplacesWholeOrLeavesOld)
{
    TempDir dir;
    WString file = dir.File(u"sheet.xml");
    ASSERT_TRUE(WriteFileAtomic(file, "first", 5));
    EXPECT_EQ(ReadFileBytes(NativePath(file)), "first");
    {
        AtomicFileWriter w;
        ASSERT_TRUE(w.Open(file));
        ASSERT_TRUE(w.Write("second", 6));
        // Abandoned without Commit: the old content stays and no temporary file is left.
    }
    EXPECT_EQ(ReadFileBytes(NativePath(file)), "first");
    ASSERT_TRUE(WriteFileAtomic(file, "second", 6));
    EXPECT_EQ(ReadFileBytes(NativePath(file)), "second");
    EXPECT_FALSE(WriteFileAtomic(dir.File(u"missing/x.xml"), "x", 1));
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Native())) { (void)e; ++entries; }
    // Only sheet.xml remains: neither the abandoned writer nor the write into an absent folder
    // left anything behind.
    EXPECT_EQ(entries, 1);
}

// A new file gets the usual permissions less the process's umask, which the writer never
// changes, even for a moment; an old file keeps its own. Left-over temporary files of a target
// go, and nothing else does.
TEST(AtomicWrite, PermissionsFollowTheUmaskAndLeftOversGo)
{
    TempDir dir;
    const mode_t before = ::umask(027);
    const WString file = dir.File(u"a.qtxt");
    AtomicFileWriter w;
    ASSERT_TRUE(w.Open(file));
    // The process's umask stands as it was set while a file is being written.
    const mode_t during = ::umask(027);
    // The umask can be read only by setting it, so 027 is set again and the value it replaced is
    // compared.
    EXPECT_EQ(during, mode_t(027));
    ASSERT_TRUE(w.Write("x", 1));
    ASSERT_TRUE(w.Flush());
    EXPECT_FALSE(PathExistsOnDisk(file));   // flushed, not yet in place
    ASSERT_TRUE(w.Commit());
    struct stat st;
    ASSERT_EQ(::stat(NativePath(file).c_str(), &st), 0);
    // 0666 less the bits of 027 gives 0640.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0640));
    // 0600 differs from the 0640 a new file would get, so the next check can tell kept permissions
    // from fresh ones.
    ASSERT_EQ(::chmod(NativePath(file).c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomic(file, "y", 1));
    ASSERT_EQ(::stat(NativePath(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
    ::umask(before);

    // A left-over is the target's name, .tmp and exactly six characters. The first two names fit;
    // the others have two characters, another target, and seven characters.
    for (const char* name : {"a.qtxt.tmpAb3dE9", "a.qtxt.tmpzzzzzz", "a.qtxt.tmp12", "b.qtxt.tmpAb3dE9", "a.qtxt.tmpAb3dE9x"})
        WriteFileBytes(dir.Native() + "/" + name, "left");
    RemoveLeftoverTempFiles(file);
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(dir.Native())) left.push_back(e.path().filename().string());
    // A folder is listed in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.qtxt", "a.qtxt.tmp12", "a.qtxt.tmpAb3dE9x", "b.qtxt.tmpAb3dE9"}));
}

TEST(Folders, CreateAndTest)
{
    TempDir dir;
    WString sub = dir.File(u"子");
    EXPECT_FALSE(PathExistsOnDisk(sub));
    EXPECT_TRUE(CreateOneFolder(sub));
    // False means that nothing was created, even though the folder exists.
    EXPECT_FALSE(CreateOneFolder(sub));
    EXPECT_TRUE(IsFolderOnDisk(sub));
    // Creates one level only: the parent a is not there and is not made.
    EXPECT_FALSE(CreateOneFolder(dir.File(u"a/b")));
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(sub, bytes, 100));   // only regular files are read
}

TEST(Profile, ValuesAndRecentFiles)
{
    // Holds only while the profile has no such entry, since a stored value would win over the
    // default 215.
    EXPECT_EQ(GetProfileInt("Settings", "ApplicationLook", 215), 215);
    EXPECT_TRUE(WriteProfileInt("Settings", "ApplicationLook", 212));
    EXPECT_EQ(GetProfileInt("Settings", "ApplicationLook", 215), 212);

    RecentFileList list(4);
    // With room for four, adding e pushes out a and leaves e, d, c, b. Adding c again moves it to
    // the front instead of repeating it: c, e, d, b.
    for (const char16_t* p : {u"/a.xml", u"/b.xml", u"/c.xml", u"/d.xml", u"/e.xml", u"/c.xml"}) list.Add(p);
    list.Save();
    RecentFileList again(4);
    again.Load();
    ASSERT_EQ(again.Items().size(), 4u);
    EXPECT_EQ(again.Items()[0], u"/c.xml");
    EXPECT_EQ(again.Items()[1], u"/e.xml");
    EXPECT_EQ(again.Items()[3], u"/b.xml");
}

TEST(Tick, ReplaceableAndWrapping)
{
    uint32_t now = 0xFFFFFFF0u;
    // The lambda refers to the local variable now, so the source must be reset before this test
    // returns.
    SetTickSourceForTest([&] { return now; });
    uint32_t last = GetTickCount();
    now += 0x20;   // wraps past zero
    // The counter goes from 0xFFFFFFF0 to 0x10, and unsigned subtraction modulo 2^32 still gives
    // 0x20. Comparing the two ticks directly would put the later one first.
    EXPECT_EQ(int32_t(GetTickCount() - last), 0x20);
    SetTickSourceForTest(nullptr);
    uint32_t a = GetTickCount();
    Sleep(5);
    EXPECT_GE(int32_t(GetTickCount() - a), 4);
}

}   // namespace
