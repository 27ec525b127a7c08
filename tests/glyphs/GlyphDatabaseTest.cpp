/*
 * Exercises the glyph store against real SQLite files in a temporary folder: a character has
 * numbered versions, at most one of which these tests expect to be in use. Glyphs go in through
 * InsertVersion as plain payloads or through InsertRecord as already scrambled bodies, and come
 * back through LoadActive, LoadVersion and ListVersions. The fixture creates the database before a
 * test starts, and its raw helpers open connections of their own to plant bad rows or compare the
 * stored rows before and after a failure. Failed calls are expected to return -1 and to leave the
 * rows as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphImport.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"
#include "tests/glyphs/QwordWriter.h"
#include "tests/support/TestSupport.h"

using quorlen_test::ReadFileBytes;
using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// Byte i is seed + 13 * i modulo 256, so Payload(5, 3) is 3, 16, 29, 42, 55. As 13 is odd, the
// pattern repeats only after 256 bytes, and shifted or swapped data shows up in a comparison.
Bytes Payload(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 13);
    return b;
}

// Gives an empty vector when the record does not unpack, which then fails a comparison with a
// payload that is not empty.
Bytes PayloadOf(const GlyphRecord& record)
{
    const uint8_t* p = nullptr;
    size_t n = 0;
    if (!GlyphRecordPayload(record, p, n)) return {};
    return Bytes(p, p + n);
}

// Lists the schema in name order, so the text can be compared whole. SQLite keeps the text of a
// CREATE statement, so differences in spacing count too.
std::string SchemaOf(const WString& path)
{
    SqlDatabase db;
    db.Open(path, false);
    std::string all;
    for (SqlQuery q = db.ExecQuery("select name, sql from sqlite_master order by name;"); !q.Eof(); q.NextRow())
        all += q.GetTextField(0) + "=" + q.GetTextField(1) + "\n";
    return all;
}

// One row as ListVersions reports it, with the payload already unpacked so that tests can compare
// it directly.
struct Version {
    uint8_t useFlag;
    int32_t wordId;
    Bytes payload;
};

class GlyphDatabaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folders a and b do not exist yet, so EnsureCreated has to make them along with the
        // file.
        db_.Path = dir_.File(u"a/b/glyphs.db");
        ASSERT_EQ(db_.EnsureCreated(), 0);
    }
    // Undoes the timeout set by the locked file test, even when a fatal assertion ended that test
    // early.
    void TearDown() override { SetDatabaseBusyTimeoutForTest(0); }

    // The length L in the header counts more than the payload: 9 extra bytes in mode 1, 8 of them
    // for the two offsets, and 1 extra in mode 0. A payload of 100 bytes gives 109 in mode 1, one
    // of 40 gives 41 in mode 0. The new version becomes the one in use.
    int Insert(char16_t code, const Bytes& payload, int32_t mode = 1)
    {
        const int32_t length = int32_t(payload.size()) + (mode == 1 ? 9 : 1);
        return db_.InsertVersion(code, MakeGlyphHeader(0, 16, 16, mode, length), payload.data(), payload.size());
    }
    // Returns -1 for a failed load of whatever cause: no version in use, a corrupt row or a file
    // that cannot be read. Tests that need the cause must set up the state themselves.
    int32_t ActiveId(char16_t code)
    {
        int32_t id = -7;
        GlyphRecord record;
        return db_.LoadActive(code, id, record) == 0 ? id : -1;
    }
    // Also expects the listing itself to succeed, so an empty result means no readable versions
    // rather than an error.
    std::vector<Version> List(char16_t code)
    {
        std::vector<Version> out;
        EXPECT_EQ(db_.ListVersions(code, [&](uint8_t flag, int32_t id, GlyphRecord&& record) {
            out.push_back({flag, id, PayloadOf(record)});
        }), 0);
        return out;
    }
    // Works on a connection of its own, past the checks of db_, to plant rows and triggers that
    // the class would not write.
    void Exec(const std::string& sql)
    {
        SqlDatabase raw;
        raw.Open(db_.Path, false);
        raw.ExecDML(sql);
    }
    // Every row as text, to show that a failed operation changed nothing.
    std::string Snapshot()
    {
        SqlDatabase raw;
        raw.Open(db_.Path, false);
        std::string s;
        // Sorting by the first column, WordId, makes two snapshots of the same rows equal as text.
        for (SqlQuery q = raw.ExecQuery("select WordId, UseFlag, WordFlag, WordData from WordsTable order by 1;");
             !q.Eof(); q.NextRow())
            s += std::to_string(q.GetInt64Field(0)) + "," + std::to_string(q.GetInt64Field(1)) + "," +
                 std::to_string(q.GetInt64Field(2)) + "," + q.GetTextField(3) + "\n";
        return s;
    }

    TempDir dir_;
    CGlyphDatabase db_;
};

TEST_F(GlyphDatabaseTest, CreatesFoldersAndExactSchema)
{
    EXPECT_EQ(db_.HeaderSize, 148);
    EXPECT_TRUE(IsFolderOnDisk(dir_.File(u"a/b")));
    // The tabs belong to the expected text, because SQLite stores the column list as it was
    // written. The index follows its table since its name extends the table's name.
    EXPECT_EQ(SchemaOf(db_.Path),
              "ToolTable=CREATE TABLE ToolTable(ToolId integer primary key,\t\t\t\t   ToolType smallint, ToolFlag unsigned big int, ToolExtend  int,\t\t\t\t   ToolExtend1 int, ToolData  blob)\n"
              "TuPianTable=CREATE TABLE TuPianTable(TuPianId integer primary key,\t\t\t\t   TuPianType smallint, TuPianFlag unsigned big int, TuPianExtend  int,\t\t\t\t   TuPianExtend1 int, TuPianData  blob)\n"
              "WordsTable=CREATE TABLE WordsTable(WordId integer primary key,\t\t\t\t   UseFlag smallint, WordFlag unsigned big int, WordExtend  int,\t\t\t\t   WordExtend1 int, WordData  blob)\n"
              "WordsTableWordFlag=CREATE INDEX WordsTableWordFlag on WordsTable(WordFlag)\n");

    // An existing file that is no glyph database cannot serve, and is not changed.
    CGlyphDatabase other;
    other.Path = dir_.File(u"other.db");
    {
        SqlDatabase raw;
        raw.Open(other.Path, true);
        raw.ExecDML("create table Mine(x int);");
    }
    EXPECT_EQ(other.EnsureCreated(), -1);
    EXPECT_EQ(SchemaOf(other.Path), "Mine=CREATE TABLE Mine(x int)\n");

    // A file that cannot be made leaves nothing behind.
    other.Path = dir_.File(u"file/x.db");
    // A plain file takes the name that the folder needs, so the folder cannot be made and neither
    // can the database in it.
    WriteFileBytes(NativePath(dir_.File(u"file")), "a plain file where a folder should be");
    EXPECT_EQ(other.EnsureCreated(), -1);
    EXPECT_FALSE(PathExistsOnDisk(other.Path));
}

TEST_F(GlyphDatabaseTest, PathFromIniOrErrorInCurrentFolder)
{
    TempDir exeDir;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder and the executable folder belong to the whole process. Both are put back
    // at the end, and the checks in between are EXPECTs, which do not return early and skip that.
    std::filesystem::current_path(exeDir.Native());
    SetExecutableFolderForTest(exeDir.Path());

    CGlyphDatabase glyphs;
    // Without an INI file ReadPath still returns 0 and falls back to the relative path "error",
    // which then becomes a database in the current folder.
    EXPECT_EQ(glyphs.ReadPath(), 0);
    EXPECT_EQ(glyphs.Path, u"error");
    EXPECT_EQ(glyphs.EnsureCreated(), 0);
    EXPECT_NE(SchemaOf(exeDir.File(u"error")).find("WordsTable=CREATE TABLE"), std::string::npos);

    // A relative path in the INI file is taken from the current folder; its folders are made.
    WriteFileBytes(NativePath(exeDir.File(u"Quorlen.ini")), "[path]\r\ndatabase=字库/g.db\r\n");
    // The path is read again on request, and the UTF-8 name in the INI file has to arrive as the
    // same wide text.
    EXPECT_EQ(glyphs.ReadPath(), 0);
    EXPECT_EQ(glyphs.Path, u"字库/g.db");
    EXPECT_EQ(glyphs.EnsureCreated(), 0);
    EXPECT_TRUE(PathExistsOnDisk(exeDir.File(u"字库/g.db")));

    SetExecutableFolderForTest(u"");
    std::filesystem::current_path(previous);
}

TEST_F(GlyphDatabaseTest, VersionsMoveTheInUseMark)
{
    const Bytes first = Payload(100, 1), second = Payload(40, 2);
    ASSERT_EQ(Insert(u'永', first), 0);
    const int32_t firstId = ActiveId(u'永');
    ASSERT_GT(firstId, 0);
    // Mode 0 this time, so versions of both modes stand side by side under one character. The
    // insert also takes the mark away from the first version.
    ASSERT_EQ(Insert(u'永', second, 0), 0);
    const int32_t secondId = ActiveId(u'永');
    EXPECT_GT(secondId, firstId);
    ASSERT_EQ(Insert(u'A', Payload(5, 3)), 0);   // another character is never touched

    std::vector<Version> list = List(u'永');
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].wordId, firstId);
    EXPECT_EQ(list[0].useFlag, 0);
    EXPECT_EQ(list[0].payload, first);
    EXPECT_EQ(list[1].wordId, secondId);
    EXPECT_EQ(list[1].useFlag, 1);
    EXPECT_EQ(list[1].payload, second);

    ASSERT_EQ(db_.ActivateVersion(u'永', firstId), 0);
    EXPECT_EQ(ActiveId(u'永'), firstId);
    // 9 is neither flag value, so the check below would notice a load that left this output unset.
    uint8_t inUse = 9;
    GlyphRecord record;
    ASSERT_EQ(db_.LoadVersion(u'永', secondId, inUse, record), 0);
    EXPECT_EQ(inUse, 0);
    EXPECT_EQ(PayloadOf(record), second);
    EXPECT_EQ(db_.LoadVersion(u'A', secondId, inUse, record), -1);   // id of another character

    // Activating a version that does not exist takes nothing away.
    EXPECT_EQ(db_.ActivateVersion(u'永', 9999), -1);
    EXPECT_EQ(ActiveId(u'永'), firstId);

    EXPECT_EQ(db_.DeleteVersion(9999), -1);
    // Deleting the version in use promotes no other: the character has no active glyph until one
    // is activated, although secondId is still listed.
    ASSERT_EQ(db_.DeleteVersion(firstId), 0);   // the one in use
    int32_t id = -7;
    // Marker values in both outputs show that a failed load writes to neither of them.
    record = {1, 2};
    EXPECT_EQ(db_.LoadActive(u'永', id, record), -1);
    EXPECT_EQ(id, -7);                              // outputs untouched
    EXPECT_EQ(record, (GlyphRecord{1, 2}));
    EXPECT_EQ(db_.DeleteVersion(firstId), -1);
    ASSERT_EQ(List(u'永').size(), 1u);
    EXPECT_EQ(List(u'永')[0].useFlag, 0);
    // The remaining version was demoted, not damaged, so it can be put back in use.
    ASSERT_EQ(db_.ActivateVersion(u'永', secondId), 0);
    EXPECT_EQ(ActiveId(u'永'), secondId);
    EXPECT_TRUE(List(u'B').empty());
}

TEST_F(GlyphDatabaseTest, WordFlagIsTheMaskedCodeAsUnsigned)
{
    // 0x8000 and 0xFFFF have the top bit of a char16_t set; a sign extension on the way to the
    // column would change their stored value.
    const char16_t codes[] = {u'A', u'字', 0xFFFF, 0x8000};
    for (char16_t c : codes) ASSERT_EQ(Insert(c, Payload(8, uint8_t(c))), 0);
    SqlDatabase raw;
    raw.Open(db_.Path, false);
    SqlQuery q = raw.ExecQuery("select WordFlag from WordsTable order by WordId;");
    for (char16_t c : codes) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.FieldType(0), SqlType::Integer);
        const int64_t stored = q.GetInt64Field(0);
        // The code is widened to 32 bits unsigned and XORed with the mask. The result is at least
        // 2^31, so reading it as a signed 32-bit number would turn it negative; the column has to
        // be read as 64 bits.
        EXPECT_EQ(stored, int64_t(uint32_t(c) ^ kGlyphCodeMask));
        EXPECT_GE(stored, int64_t(1) << 31);
        q.NextRow();
        EXPECT_GT(ActiveId(c), 0);
        EXPECT_EQ(List(c).size(), 1u);
    }
}

TEST_F(GlyphDatabaseTest, ScrambledRecordAsStoredAndAsLoaded)
{
    const Bytes payload = Payload(100, 9);   // L = 109
    ASSERT_EQ(Insert(u'x', payload), 0);
    Bytes stored;
    {
        SqlDatabase raw;
        raw.Open(db_.Path, false);
        SqlQuery q = raw.ExecQuery("select WordData, WordExtend, WordExtend1 from WordsTable;");
        // The column is declared blob, yet it holds encoded text. SQLite leaves text in such a
        // column as it is, so DecodeBlobText must be applied before the bytes are looked at.
        EXPECT_EQ(q.FieldType(0), SqlType::Text);
        EXPECT_TRUE(q.FieldIsNull(1));
        EXPECT_TRUE(q.FieldIsNull(2));
        ASSERT_TRUE(DecodeBlobText(q.GetTextField(0), stored));
    }
    // 148 bytes of header, 8 for the two offsets and 100 of payload make 256.
    ASSERT_EQ(stored.size(), 256u);
    EXPECT_EQ(stored[0], kGlyphHeaderMask);
    // The payload is really scrambled, and the offsets stay inside 49152 - L.
    EXPECT_NE(Bytes(stored.begin() + 156, stored.end()), payload);
    // The two offsets are stored low byte first and XORed with a mask. With L = 109 they must come
    // out below 49152 - 109 = 49043.
    for (int k = 0; k < 2; ++k) {
        uint32_t off = 0;
        for (int i = 0; i < 4; ++i) off |= uint32_t(stored[size_t(148 + 4 * k + i)]) << (8 * i);
        EXPECT_LT(off ^ kGlyphOffsetMask, 49152u - 109u);
    }

    int32_t id = 0;
    GlyphRecord record;
    ASSERT_EQ(db_.LoadActive(u'x', id, record), 0);
    // A loaded record is one byte longer than the stored one: a zero byte follows the payload.
    ASSERT_EQ(record.size(), 257u);
    EXPECT_EQ(record[256], 0);
    EXPECT_EQ(ReadGlyphHeader(record.data()).length, 109);
    // Loading restores the header and the payload but leaves the 8 offset bytes in their stored
    // form.
    EXPECT_EQ(Bytes(record.begin() + 148, record.begin() + 156), Bytes(stored.begin() + 148, stored.begin() + 156));
    EXPECT_EQ(Bytes(record.begin() + 156, record.begin() + 256), payload);
}

TEST_F(GlyphDatabaseTest, PayloadsAsLongAsThePadsOrLonger)
{
    // L = 49152 would make the offsets' modulus 0; longer payloads wrap around the pads.
    for (size_t n : {size_t(49143), size_t(49152), size_t(60000)}) {
        // In mode 1 L is n + 9, so 49143 gives exactly 49152, while the other two sizes give 49161
        // and 60009.
        const Bytes payload = Payload(n, uint8_t(n));
        ASSERT_EQ(Insert(u'W', payload), 0) << n;
        int32_t id = 0;
        GlyphRecord record;
        ASSERT_EQ(db_.LoadActive(u'W', id, record), 0) << n;
        EXPECT_EQ(PayloadOf(record), payload) << n;
    }
}

TEST_F(GlyphDatabaseTest, InsertRefusesLengthsThatDisagree)
{
    const Bytes payload = Payload(20, 1);
    struct Case { const char* what; GlyphRecordHeader header; };
    // For 20 bytes the right lengths are 29 in mode 1 and 21 in mode 0. The second case uses the
    // length that would suit the other mode, and the mode 2 case a length that mode 0 would
    // accept, so there the mode decides.
    const Case cases[] = {
        {"mode 1, L - 9 not the payload", MakeGlyphHeader(0, 8, 8, 1, 25)},
        {"mode 0, L - 1 not the payload", MakeGlyphHeader(0, 8, 8, 0, 29)},
        {"mode 2", MakeGlyphHeader(0, 8, 8, 2, 21)},
        {"L over the cap", MakeGlyphHeader(0, 8, 8, 0, kGlyphMaxLength + 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db_.InsertVersion(u'q', c.header, payload.data(), payload.size()), -1) << c.what;
        EXPECT_EQ(db_.InsertRecord(u'q', c.header, payload.data(), payload.size()), -1) << c.what;
    }
    // A refusal comes before anything is stored, so the table is still empty after both ways of
    // inserting.
    EXPECT_EQ(Snapshot(), "");
}

TEST_F(GlyphDatabaseTest, CorruptRowsAreNoGlyphs)
{
    const Bytes good = Payload(30, 4);
    ASSERT_EQ(Insert(u'C', good), 0);
    const int32_t goodId = ActiveId(u'C');
    const unsigned long flag = MaskedGlyphCode(u'C');
    // A sound record of 30 bytes in mode 0, so L is 31. The rows below spoil it one way at a time,
    // starting with a copy that lacks its last byte.
    const Bytes full = PackStoredGlyphRecord(MakeGlyphHeader(0, 8, 8, 0, 31), good.data(), good.size());
    const std::string truncated = EncodeBlobText(full.data(), full.size() - 1);
    Exec(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (0, %lu, %Q);", flag, truncated.c_str()));
    Exec(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (0, %lu, NULL);", flag));
    Exec(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (0, %lu, %Q);", flag, "\x05\x01\x09"));
    // This row's data is whole; only its id, too large for the int32_t that versions are reported
    // with, keeps it out of the list.
    const std::string whole = EncodeBlobText(full);
    Exec(SqlFormat("insert into WordsTable (WordId, UseFlag, WordFlag, WordData) values (5000000000, 0, %lu, %Q);",
                   flag, whole.c_str()));

    // Bad rows are passed over without failing the listing, so one of them does not hide the good
    // version.
    const std::vector<Version> list = List(u'C');
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].wordId, goodId);
    EXPECT_EQ(list[0].payload, good);

    // A corrupt version in use is no glyph at all.
    Exec("update WordsTable set UseFlag = 0;");
    // The mark is moved by raw SQL to the row without data, then that same row gets the truncated
    // text. In neither case does LoadActive fall back to the good version.
    Exec("update WordsTable set UseFlag = 1 where WordData is null;");
    EXPECT_EQ(ActiveId(u'C'), -1);
    Exec(SqlFormat("update WordsTable set WordData = %Q where UseFlag = 1;", truncated.c_str()));
    EXPECT_EQ(ActiveId(u'C'), -1);
    uint8_t inUse = 0;
    GlyphRecord record;
    // SQLite gave the first planted row the next id after goodId, so this asks for the truncated
    // record by its id.
    EXPECT_EQ(db_.LoadVersion(u'C', goodId + 1, inUse, record), -1);
    EXPECT_EQ(db_.LoadVersion(u'C', goodId, inUse, record), 0);
}

TEST_F(GlyphDatabaseTest, FailedInsertKeepsTheVersionInUse)
{
    ASSERT_EQ(Insert(u'T', Payload(12, 1)), 0);
    const int32_t id = ActiveId(u'T');
    // The abort undoes only the insert statement and leaves the transaction open, so earlier
    // changes in it vanish only if InsertVersion rolls back.
    Exec("create trigger Refuse before insert on WordsTable begin select raise(abort, 'refused'); end;");
    const std::string before = Snapshot();
    EXPECT_EQ(Insert(u'T', Payload(12, 2)), -1);
    // Without one transaction the demotion would have stuck and the character lost its glyph.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ActiveId(u'T'), id);
}

TEST_F(GlyphDatabaseTest, LockedCorruptOrMissingFileFailsCleanly)
{
    ASSERT_EQ(Insert(u'L', Payload(12, 1)), 0);
    const int32_t id = ActiveId(u'L');
    const std::string before = Snapshot();
    const Bytes payload = Payload(12, 2);
    // Runs the same calls in three states of the file. A failure has to come back as -1, not as an
    // exception, with the id output unchanged and no callback made for a partial listing.
    auto everyOperationFails = [&](const char* what) {
        int32_t outId = -7;
        uint8_t inUse = 0;
        GlyphRecord record;
        EXPECT_EQ(Insert(u'L', payload), -1) << what;
        EXPECT_EQ(db_.InsertRecord(u'L', MakeGlyphHeader(0, 8, 8, 0, 13), payload.data(), payload.size()), -1) << what;
        EXPECT_EQ(db_.DeleteVersion(id), -1) << what;
        EXPECT_EQ(db_.ActivateVersion(u'L', id), -1) << what;
        EXPECT_EQ(db_.LoadActive(u'L', outId, record), -1) << what;
        EXPECT_EQ(db_.LoadVersion(u'L', id, inUse, record), -1) << what;
        int calls = 0;
        EXPECT_EQ(db_.ListVersions(u'L', [&](uint8_t, int32_t, GlyphRecord&&) { ++calls; }), -1) << what;
        EXPECT_EQ(calls, 0) << what;
        EXPECT_EQ(outId, -7) << what;
    };

    // A short wait, since each locked call may use it up before it gives in.
    SetDatabaseBusyTimeoutForTest(30);
    {
        SqlDatabase holder;
        holder.Open(db_.Path, false);
        // The exclusive transaction shuts out readers as well as writers. It ends when holder
        // leaves the block, which is why the snapshot after it can be read.
        holder.ExecDML("BEGIN EXCLUSIVE;");
        everyOperationFails("locked");
    }
    EXPECT_EQ(Snapshot(), before);

    const WString realPath = db_.Path;
    db_.Path = dir_.File(u"corrupt.db");
    // 8192 equal bytes cannot begin with the SQLite file header, so the file is rejected as no
    // database.
    const std::string junk(8192, '\x5A');
    WriteFileBytes(NativePath(db_.Path), junk);
    everyOperationFails("corrupt");
    EXPECT_EQ(db_.EnsureCreated(), -1);   // it cannot serve, and it is left alone
    EXPECT_EQ(ReadFileBytes(NativePath(db_.Path)), junk);

    db_.Path = dir_.File(u"never-made.db");
    // Using a path whose file does not exist must fail and not create an empty database there;
    // only EnsureCreated makes files.
    everyOperationFails("missing");
    EXPECT_FALSE(PathExistsOnDisk(db_.Path));
    db_.Path = realPath;
    EXPECT_EQ(ActiveId(u'L'), id);
}

TEST_F(GlyphDatabaseTest, ImportedFileBecomesTheVersionInUse)
{
    ASSERT_EQ(Insert(u'永', Payload(64, 1)), 0);
    const int32_t oldId = ActiveId(u'永');

    const Bytes payload = Payload(64, 77);
    // The body consists of the 8 offset bytes and the scrambled payload, 72 bytes for a payload of
    // 64. L is one more, 73, which is again payload + 9.
    const Bytes body = ScrambleGlyphBody(payload.data(), payload.size(), 1000, 48000);
    const Bytes file = MakeQwordFile({122, 4, 16, 32, 1, int32_t(body.size()) + 1, u'永', 0, 0}, body);
    const WString path = dir_.File(u"one.qword");
    WriteFileBytes(NativePath(path), std::string(file.begin(), file.end()));

    GlyphImport imported;
    ASSERT_EQ(ReadGlyphImportFile(path, imported), 0);
    // InsertRecord takes the body as imported; InsertVersion would treat it as a plain payload and
    // scramble it a second time.
    ASSERT_EQ(db_.InsertRecord(imported.code, imported.header, imported.body.data(), imported.body.size()), 0);
    int32_t id = 0;
    GlyphRecord record;
    ASSERT_EQ(db_.LoadActive(u'永', id, record), 0);
    EXPECT_NE(id, oldId);
    const GlyphRecordHeader h = ReadGlyphHeader(record.data());
    EXPECT_EQ(h.type, 4);
    EXPECT_EQ(h.width, 16);
    EXPECT_EQ(h.height, 32);
    EXPECT_EQ(PayloadOf(record), payload);

    // One byte short of what the header's length requires, so it is refused and the count stays at
    // two versions.
    EXPECT_EQ(db_.InsertRecord(u'永', imported.header, imported.body.data(), imported.body.size() - 1), -1);
    EXPECT_EQ(List(u'永').size(), 2u);
}

// A file that cannot serve is told at once; an empty one gets its tables as a missing one does.
TEST_F(GlyphDatabaseTest, EnsureCreatedTellsWhetherTheFileCanServe)
{
    CGlyphDatabase other;
    struct Case {
        const char* name;
        std::function<void(const std::string& native)> make;
        int result;
    };
    // The parent folder already exists when make runs, so a case only has to prepare the database
    // path or change the folder's permissions.
    const Case cases[] = {
        {"garbage", [](const std::string& n) { WriteFileBytes(n, std::string(3000, '\x42')); }, -1},
        {"empty", [](const std::string& n) { WriteFileBytes(n, ""); }, 0},
        {"a folder", [](const std::string& n) { std::filesystem::create_directory(n); }, -1},
        {"in a folder that may not be written",
         [](const std::string& n) {
             std::filesystem::permissions(std::filesystem::path(n).parent_path(), std::filesystem::perms::owner_read |
                                                                                     std::filesystem::perms::owner_exec);
         },
         -1},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps the changed permissions and leftover files of one case away from
        // the next.
        other.Path = dir_.File(u"case" + Utf8ToWide(std::to_string(k++)) + u"/g.db");
        const std::string native = NativePath(other.Path);
        std::filesystem::create_directories(std::filesystem::path(native).parent_path());
        c.make(native);
        // Root is not bound by the folder's permissions, so the expected failure would not occur.
        // The skip also passes over the restore below, which root does not need.
        if (::geteuid() == 0 && std::string(c.name).find("may not") != std::string::npos) continue;   // root writes anyway
        EXPECT_EQ(other.EnsureCreated(), c.result);
        if (c.result == 0) {
            // Success has to mean a usable database: the tables exist and a glyph can be stored.
            EXPECT_NE(SchemaOf(other.Path).find("WordsTable=CREATE TABLE"), std::string::npos);
            const Bytes payload = Payload(12, 3);
            EXPECT_EQ(other.InsertVersion(u'空', MakeGlyphHeader(0, 16, 16, 0, 13), payload.data(), payload.size()), 0);
        }
        // The owner gets write access back, without which the folder's contents could not be
        // removed.
        std::filesystem::permissions(std::filesystem::path(native).parent_path(), std::filesystem::perms::owner_all);
    }
}

// An older glyph database without the index gets it; its tables stay as they were.
TEST_F(GlyphDatabaseTest, TheCharacterIndexIsMadeWhenMissing)
{
    ASSERT_EQ(Insert(u'索', Payload(20, 1)), 0);
    // The held connection has to go first: the missing index is made when the database is opened
    // again, not while a connection is kept.
    db_.Disconnect();
    Exec("drop index WordsTableWordFlag;");
    const std::string tables = SchemaOf(db_.Path);
    EXPECT_EQ(tables.find("INDEX"), std::string::npos);
    // A plain load is enough to bring the index back; EnsureCreated is not called again.
    EXPECT_NE(ActiveId(u'索'), -1);
    const std::string now = SchemaOf(db_.Path);
    EXPECT_NE(now.find("WordsTableWordFlag=CREATE INDEX WordsTableWordFlag on WordsTable(WordFlag)"), std::string::npos);
    // The index sorts last by name, so the earlier schema must be an exact prefix of the new one.
    EXPECT_EQ(now.substr(0, tables.size()), tables);
}

// The held connection follows the path, and a file put in the old one's place.
TEST_F(GlyphDatabaseTest, TheConnectionFollowsThePathAndTheFile)
{
    ASSERT_EQ(Insert(u'甲', Payload(20, 1)), 0);
    const WString first = db_.Path;
    // Only the path changes, without a Disconnect; the next call has to notice that its connection
    // belongs to another file.
    db_.Path = dir_.File(u"second.db");
    ASSERT_EQ(db_.EnsureCreated(), 0);
    EXPECT_EQ(ActiveId(u'甲'), -1);
    ASSERT_EQ(Insert(u'乙', Payload(20, 2)), 0);
    db_.Path = first;
    EXPECT_NE(ActiveId(u'甲'), -1);
    EXPECT_EQ(ActiveId(u'乙'), -1);
    // Another file copied over the name is read, not the one the connection was opened on.
    std::filesystem::copy_file(NativePath(dir_.File(u"second.db")), NativePath(first) + ".new");
    // The rename puts a different file under the same name, while an open connection would go on
    // reading the replaced one. The path alone therefore cannot tell whether the connection is
    // still right.
    std::filesystem::rename(NativePath(first) + ".new", NativePath(first));
    EXPECT_EQ(ActiveId(u'甲'), -1);
    EXPECT_NE(ActiveId(u'乙'), -1);
}

// Ids that cells cannot keep are never made: a row at the largest id makes SQLite go on above it,
// so the lowest free id is taken; a row that would not read back is no success.
TEST_F(GlyphDatabaseTest, NewRowsAlwaysReadBack)
{
    ASSERT_EQ(Insert(u'一', Payload(20, 1)), 0);   // id 1
    const Bytes body = Payload(20, 2);
    const std::string text = EncodeBlobText(PackStoredGlyphRecord(MakeGlyphHeader(0, 16, 16, 0, 21), body.data(), body.size()));
    Exec(SqlFormat("insert into WordsTable (WordId, UseFlag, WordFlag, WordData) values (2147483647, 1, %lu, %Q);",
                   static_cast<unsigned long>(MaskedGlyphCode(u'大')), text.c_str()));
    for (const char16_t code : {u'二', u'三'}) {
        ASSERT_EQ(db_.InsertRecord(code, MakeGlyphHeader(0, 16, 16, 0, 21), body.data(), body.size()), 0);
        EXPECT_NE(ActiveId(code), -1);
    }
    // Id 1 belongs to the first glyph and the planted row holds the largest int32_t, so the two
    // inserts get 2 and 3.
    EXPECT_EQ(ActiveId(u'二'), 2);
    EXPECT_EQ(ActiveId(u'三'), 3);
    EXPECT_EQ(ActiveId(u'大'), 2147483647);

    // A row changed on its way in so that it does not read back is refused and leaves nothing.
    Exec("create trigger Spoil after insert on WordsTable begin update WordsTable set WordData = 'junk' "
         "where WordId = new.WordId; end;");
    const std::string before = Snapshot();
    // The insert statement itself succeeds and the trigger then overwrites the data. Only reading
    // the row back before the commit reveals this, and the rollback also restores the mark of
    // version 1.
    EXPECT_EQ(Insert(u'一', Payload(20, 3)), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ActiveId(u'一'), 1);
}

// Activating an id of another character's version changes nothing.
TEST_F(GlyphDatabaseTest, ActivatingAnotherCharactersVersionChangesNothing)
{
    ASSERT_EQ(Insert(u'左', Payload(20, 1)), 0);
    ASSERT_EQ(Insert(u'右', Payload(20, 2)), 0);
    const int32_t left = ActiveId(u'左'), right = ActiveId(u'右');
    const std::string before = Snapshot();
    // The id exists, but under the other character. Clearing the old mark without checking the
    // pair of code and id would leave this character with no glyph in use.
    EXPECT_EQ(db_.ActivateVersion(u'左', right), -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(ActiveId(u'左'), left);
    EXPECT_EQ(List(u'右').size(), 1u);
    // The same id is accepted with its own character, even though that version is already in use.
    EXPECT_EQ(db_.ActivateVersion(u'右', right), 0);
}

}   // namespace
