#include <gtest/gtest.h>

#include <filesystem>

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
    EXPECT_EQ(ReadIniString(ini, u"path", u"database", u"error"), u"C:\\glyphs\\字.db");
    EXPECT_EQ(ReadIniString(ini, u"path", u"empty", u"d"), u"");
    EXPECT_EQ(ReadIniString(ini, u"path", u"missing", u"error"), u"error");
    EXPECT_EQ(ReadIniString(dir.File(u"none.ini"), u"path", u"database", u"error"), u"error");
}

TEST(IniReader, GbkFileAndLengthCap)
{
    TempDir dir;
    WString ini = dir.File(u"a.ini");
    WriteFileBytes(NativePath(ini), "[path]\ndatabase=\xC4\xE3.db\nlong=" + std::string(2000, 'x') + "\n");
    EXPECT_EQ(ReadIniString(ini, u"path", u"database", u"error"), u"你.db");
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
    EXPECT_EQ(entries, 1);
}

TEST(Folders, CreateAndTest)
{
    TempDir dir;
    WString sub = dir.File(u"子");
    EXPECT_FALSE(PathExistsOnDisk(sub));
    EXPECT_TRUE(CreateOneFolder(sub));
    EXPECT_FALSE(CreateOneFolder(sub));
    EXPECT_TRUE(IsFolderOnDisk(sub));
    EXPECT_FALSE(CreateOneFolder(dir.File(u"a/b")));
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(sub, bytes, 100));   // only regular files are read
}

TEST(Profile, ValuesAndRecentFiles)
{
    EXPECT_EQ(GetProfileInt("Settings", "ApplicationLook", 215), 215);
    EXPECT_TRUE(WriteProfileInt("Settings", "ApplicationLook", 212));
    EXPECT_EQ(GetProfileInt("Settings", "ApplicationLook", 215), 212);

    RecentFileList list(4);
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
    SetTickSourceForTest([&] { return now; });
    uint32_t last = GetTickCount();
    now += 0x20;   // wraps past zero
    EXPECT_EQ(int32_t(GetTickCount() - last), 0x20);
    SetTickSourceForTest(nullptr);
    uint32_t a = GetTickCount();
    Sleep(5);
    EXPECT_GE(int32_t(GetTickCount() - a), 4);
}

}   // namespace
