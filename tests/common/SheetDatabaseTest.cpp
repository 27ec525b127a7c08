/*
 * Checks that pictures, drawing records and area rectangles survive a trip through CSheetDatabase,
 * and that bad rows, locks and failed saves leave the stored sheet as it was. SampleSheet builds
 * known content, SaveSheet writes it in the order file, pictures, drawings, areas, and the
 * fixture's loaders read it back. Separate raw connections inspect or spoil the same file without
 * going through the class. LoadDrawObjects and LoadArea take no path: they use the one kept by
 * EnsureFile or by a successful LoadPictures, so one of these has to come first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/SheetDatabase.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

using quorlen_test::ReadFileBytes;
using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

struct Picture {
    int32_t id;
    PictureRecord record;
    Bytes image;
};

struct Drawing {
    int32_t kind;
    Bytes record;
};

struct Sheet {
    std::vector<Picture> pictures;
    std::vector<Drawing> drawings;
    AreaRecord areas[4];
};

// Makes a byte pattern that depends on the seed and wraps at 256: seed 250 gives 250, 25, 56. A
// shorter fill with the same seed is a prefix of a longer one. As 31 is odd, the pattern repeats
// only after 256 bytes, so shifted data shows up.
Bytes Fill(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 31);
    return b;
}

// Derives the varying fields from the id, so a loaded row can be checked by building the picture
// again. Id 5 gives angle 50 and the rectangle 5, 10, 105, 205. The record's image length has to
// match the image, or SavePicture refuses it.
Picture MakePicture(int32_t id, size_t imageBytes)
{
    PictureRecord r{};
    r.angle = 10 * id;
    r.left = id;
    r.top = 2 * id;
    r.right = 100 + id;
    r.bottom = 200 + id;
    r.centreX = 50;
    r.centreY = 60;
    r.imageLength = int32_t(imageBytes);
    r.formatCode = 1;
    return {id, r, Fill(imageBytes, uint8_t(id))};
}

// The ids are out of order to show that loading sorts them, and picture 2 has an empty image. The
// drawing records have three lengths: 44, 48 and 52 + 8 * 3 = 76 bytes. An area's index is also
// its item id.
Sheet SampleSheet()
{
    Sheet s;
    s.pictures = {MakePicture(5, 3000), MakePicture(2, 0), MakePicture(9, 70)};
    s.drawings = {{1, Fill(44, 1)}, {2, Fill(48, 2)}, {5, Fill(52 + 8 * 3, 3)}};
    for (int32_t i = 0; i < 4; ++i) s.areas[i] = AreaRecord{-i, -2 * i, 2400 + i, 1600 + i, i};
    return s;
}

// Compares field by field, as comparing raw memory would also take in any padding between the
// fields.
bool SameRecord(const PictureRecord& a, const PictureRecord& b)
{
    return a.angle == b.angle && a.left == b.left && a.top == b.top && a.right == b.right &&
           a.bottom == b.bottom && a.centreX == b.centreX && a.centreY == b.centreY &&
           a.imageLength == b.imageLength && a.formatCode == b.formatCode;
}

// The sheet save's calling order; every result must be 0.
int SaveSheet(CSheetDatabase& db, const WString& path, const Sheet& s)
{
    // Every call is made even after one has failed, so a broken save still runs to its end, and
    // one failure is enough for -1. The deletes come before the inserts because drawings have no
    // id of their own to replace: without them a second save would double the rows.
    int failures = 0;
    failures += db.EnsureFile(path) != 0;
    failures += db.DeletePictures() != 0;
    for (const Picture& p : s.pictures)
        failures += db.SavePicture(p.id, int32_t(p.image.size()), p.record, p.image.data()) != 0;
    failures += db.DeleteDrawObjects() != 0;
    for (const Drawing& d : s.drawings) failures += db.InsertDrawObject(d.kind, d.record.data(), d.record.size()) != 0;
    for (const AreaRecord& a : s.areas) failures += db.SaveArea(a.left, a.top, a.right, a.bottom, a.itemId) != 0;
    return failures ? -1 : 0;
}

class SheetDatabaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist first: EnsureFile makes the file but fails when its folder is
        // missing.
        CreateOneFolder(dir_.File(u"plan"));
        path_ = dir_.File(u"plan/plan.db");
    }
    // The timeout is set outside any one database object, so it is put back here, even after a
    // failed test, before it can reach the next one.
    void TearDown() override { SetDatabaseBusyTimeoutForTest(0); }

    std::vector<Picture> LoadPictures(CSheetDatabase& db, int expectedResult = 0)
    {
        std::vector<Picture> out;
        EXPECT_EQ(db.LoadPictures(path_, [&](int32_t id, const uint8_t* image, size_t n, const PictureRecord& r) {
            out.push_back({id, r, Bytes(image, image + n)});
        }), expectedResult);
        return out;
    }
    std::vector<Drawing> LoadDrawings(CSheetDatabase& db, int expectedResult = 0)
    {
        std::vector<Drawing> out;
        EXPECT_EQ(db.LoadDrawObjects([&](int32_t kind, uint8_t* record, size_t n) {
            out.push_back({kind, Bytes(record, record + n)});
        }), expectedResult);
        return out;
    }
    int64_t Count(const char* table)
    {
        SqlDatabase raw;
        raw.Open(path_, false);
        return raw.ExecScalar(std::string("select count(*) from ") + table + ";");
    }
    void Exec(const std::string& sql)
    {
        SqlDatabase raw;
        raw.Open(path_, false);
        raw.ExecDML(sql);
    }
    // Gives all rows of the three tables as text, sorted by their first column, the primary key.
    // Row ids are included, so a row deleted and inserted again under a new id counts as a change.
    // An empty string means that all three tables are empty.
    std::string Snapshot()
    {
        SqlDatabase raw;
        raw.Open(path_, false);
        std::string s;
        for (const char* table : {"TuPianTable", "DrawObjTable", "QuorlenSet"}) {
            SqlQuery q = raw.ExecQuery(std::string("select * from ") + table + " order by 1;");
            for (; !q.Eof(); q.NextRow()) {
                for (int i = 0; i < q.NumFields(); ++i) s += q.GetTextField(i) + "|";
                s += "\n";
            }
        }
        return s;
    }

    TempDir dir_;
    WString path_;
};

TEST_F(SheetDatabaseTest, CreatesExactSchemaOnlyWhenMissing)
{
    CSheetDatabase db;
    EXPECT_EQ(db.PictureRecordSize, 40);
    EXPECT_EQ(db.DrawRecordSize, 44);
    ASSERT_EQ(db.EnsureFile(path_), 0);
    EXPECT_EQ(db.Path, path_);
    SqlDatabase raw;
    raw.Open(path_, false);
    std::string schema;
    for (SqlQuery q = raw.ExecQuery("select name, sql from sqlite_master order by name;"); !q.Eof(); q.NextRow())
        schema += q.GetTextField(0) + "=" + q.GetTextField(1) + "\n";
    // SQLite keeps the text of a CREATE statement as it was written, so even the tabs inside the
    // statements have to match.
    EXPECT_EQ(schema,
              "DrawObjTable=CREATE TABLE DrawObjTable(DrawObjId integer primary key,\t\t\t\t   DrawObjShape int, DrawObjExtend  int,\t\t\t\t   DrawObjExtend1 int, DrawObjData blob)\n"
              "QuorlenSet=CREATE TABLE QuorlenSet(SetItemPriId integer primary key,\t\t\t\t   SetItemName char(32), SetItemId  int,\t\t\t\t   SetItemExtend int, SetItemExtend1 int, SetItemData blob)\n"
              "TuPianTable=CREATE TABLE TuPianTable(TuPianId integer primary key,\t\t\t\t   TuPianFlag unsigned big int, TuPianExtend  int,\t\t\t\t   TuPianExtend1 int, TuPianOpeData blob, TuPianData  blob)\n");

    ASSERT_EQ(db.SaveArea(1, 2, 3, 4, 0), 0);
    ASSERT_EQ(db.EnsureFile(path_), 0);   // an existing file keeps its rows
    EXPECT_EQ(Count("QuorlenSet"), 1);

    // A file that cannot be made leaves nothing behind; the path is kept all the same.
    const WString bad = dir_.File(u"missing-folder/x.db");
    EXPECT_EQ(db.EnsureFile(bad), -1);
    EXPECT_EQ(db.Path, bad);
    EXPECT_FALSE(PathExistsOnDisk(bad));
}

TEST_F(SheetDatabaseTest, SavingTwiceKeepsOneRowEachAndLoadsBack)
{
    for (bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "one transaction per save" : "one per operation");
        CSheetDatabase db;
        const Sheet sheet = SampleSheet();
        // The second round saves over the first. Both ways of saving must then leave three, three
        // and four rows, not twice as many.
        for (int round = 0; round < 2; ++round) {
            if (batched) db.BeginSave();
            ASSERT_EQ(SaveSheet(db, path_, sheet), 0);
            if (batched) {
                ASSERT_EQ(db.EndSave(), 0);
            }
        }
        EXPECT_EQ(Count("TuPianTable"), 3);
        EXPECT_EQ(Count("DrawObjTable"), 3);
        EXPECT_EQ(Count("QuorlenSet"), 4);

        CSheetDatabase reader;
        const std::vector<Picture> pictures = LoadPictures(reader);
        EXPECT_EQ(reader.Path, path_);
        ASSERT_EQ(pictures.size(), 3u);
        const int32_t ascending[] = {2, 5, 9};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(pictures[i].id, ascending[i]);
            // The length is taken from the loaded image because the id does not determine it. The
            // check for 3000 bytes after the loop then ties picture 5 to its real length.
            const Picture expected = MakePicture(ascending[i], pictures[i].image.size());
            EXPECT_TRUE(SameRecord(pictures[i].record, expected.record)) << i;
            EXPECT_EQ(pictures[i].image, expected.image) << i;
        }
        EXPECT_EQ(pictures[1].image.size(), 3000u);

        const std::vector<Drawing> drawings = LoadDrawings(reader);
        ASSERT_EQ(drawings.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(drawings[i].kind, sheet.drawings[i].kind);
            EXPECT_EQ(drawings[i].record, sheet.drawings[i].record);
        }
        for (int32_t id = 0; id < 4; ++id) {
            AreaRecord a{};
            ASSERT_EQ(reader.LoadArea(id, a), 0);
            EXPECT_EQ(a.left, -id);
            EXPECT_EQ(a.top, -2 * id);
            EXPECT_EQ(a.right, 2400 + id);
            EXPECT_EQ(a.bottom, 1600 + id);
            EXPECT_EQ(a.itemId, id);
        }
        SqlDatabase raw;
        raw.Open(path_, false);
        // Item ids 0 to 3 stand for these four names in this order. The extend column is not
        // written and stays NULL.
        SqlQuery q = raw.ExecQuery("select SetItemName, SetItemExtend from QuorlenSet order by SetItemId;");
        for (const char* name : {"DrawArea", "TuPianArea", "WordArea", "TavrelTotalArea"}) {
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.GetTextField(0), name);
            EXPECT_TRUE(q.FieldIsNull(1));
            q.NextRow();
        }
        q.Finalize();
        std::remove(NativePath(path_).c_str());
    }
}

TEST_F(SheetDatabaseTest, EmptySheetAndMissingFile)
{
    CSheetDatabase db;
    Sheet empty = SampleSheet();
    empty.pictures.clear();
    empty.drawings.clear();
    ASSERT_EQ(SaveSheet(db, path_, SampleSheet()), 0);
    ASSERT_EQ(SaveSheet(db, path_, empty), 0);
    EXPECT_EQ(Count("TuPianTable"), 0);
    EXPECT_EQ(Count("DrawObjTable"), 0);
    EXPECT_EQ(Count("QuorlenSet"), 4);

    // A database file that was deleted: -1, nothing handed over, the path kept, nothing made.
    std::remove(NativePath(path_).c_str());
    int calls = 0;
    // A failed LoadPictures leaves Path at its earlier value, whereas EnsureFile takes over a path
    // even when it fails.
    EXPECT_EQ(db.LoadPictures(dir_.File(u"gone/gone.db"),
                              [&](int32_t, const uint8_t*, size_t, const PictureRecord&) { ++calls; }), -1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(db.Path, path_);
    EXPECT_EQ(db.LoadPictures(path_, nullptr), -1);
    EXPECT_FALSE(PathExistsOnDisk(path_));
    AreaRecord a{};
    EXPECT_EQ(db.LoadArea(0, a), -1);
    EXPECT_EQ(db.SaveArea(0, 0, 1, 1, 0), -1);   // only EnsureFile makes the file
    EXPECT_FALSE(PathExistsOnDisk(path_));
}

TEST_F(SheetDatabaseTest, AreaRowsAreChecked)
{
    CSheetDatabase db;
    ASSERT_EQ(db.EnsureFile(path_), 0);
    // The sevens are markers: a failed LoadArea must leave the caller's record untouched, which
    // the loop below checks through left.
    AreaRecord a{7, 7, 7, 7, 7};
    EXPECT_EQ(db.LoadArea(1, a), -1);
    EXPECT_EQ(db.SaveArea(0, 0, 1, 1, 4), -1);
    EXPECT_EQ(db.SaveArea(0, 0, 1, 1, -1), -1);

    uint8_t good[kAreaRecordSize];
    EncodeAreaRecord(AreaRecord{1, 2, 3, 4, 1}, good);
    uint8_t otherId[kAreaRecordSize];
    EncodeAreaRecord(AreaRecord{1, 2, 3, 4, 2}, otherId);
    Bytes longer(good, good + kAreaRecordSize);
    longer.push_back(0);
    // Five contents that must be refused for item 1: a record cut to 19 bytes, one with a byte too
    // many, one that names item 2 inside, text that is no valid coding, and an empty one.
    const std::string texts[] = {
        EncodeBlobText(good, 19), EncodeBlobText(longer), EncodeBlobText(otherId, kAreaRecordSize),
        std::string("\x05\x01\x07"), EncodeBlobText(nullptr, 0),
    };
    for (const std::string& text : texts) {
        Exec("delete from QuorlenSet;");
        Exec(SqlFormat("insert into QuorlenSet(SetItemName, SetItemId, SetItemData) values ('TuPianArea', 1, %Q);",
                       text.c_str()));
        EXPECT_EQ(db.LoadArea(1, a), -1);
        EXPECT_EQ(a.left, 7);
    }
    Exec("update QuorlenSet set SetItemData = NULL;");
    EXPECT_EQ(db.LoadArea(1, a), -1);
    ASSERT_EQ(db.SaveArea(1, 2, 3, 4, 1), 0);   // replaces the bad row
    ASSERT_EQ(db.LoadArea(1, a), 0);
    EXPECT_EQ(a.bottom, 4);
    EXPECT_EQ(Count("QuorlenSet"), 1);
}

TEST_F(SheetDatabaseTest, PictureAndDrawingRowsAreChecked)
{
    CSheetDatabase db;
    ASSERT_EQ(db.EnsureFile(path_), 0);
    const Picture p = MakePicture(3, 50);
    // Ids 0 and 1025 lie just outside the accepted range. The empty snapshot afterwards shows that
    // a refused picture leaves no row behind.
    EXPECT_EQ(db.SavePicture(0, 50, MakePicture(0, 50).record, p.image.data()), -1);
    EXPECT_EQ(db.SavePicture(1025, 50, MakePicture(1025, 50).record, p.image.data()), -1);
    EXPECT_EQ(db.SavePicture(3, 49, p.record, p.image.data()), -1);   // disagrees with the record
    EXPECT_EQ(Snapshot(), "");

    uint8_t masked[kPictureRecordSize];
    // Writes straight into the table, past the checks of SavePicture, so that loading meets rows
    // which saving would refuse.
    auto insertRow = [&](int64_t id, const std::string& record, const std::string& image) {
        Exec(SqlFormat("insert into TuPianTable (TuPianId, TuPianOpeData, TuPianData) values (%lld, %Q, %Q);",
                       static_cast<long long>(id), record.c_str(), image.c_str()));
    };
    const std::string image = EncodeBlobText(p.image);
    EncodePictureRecord(p.record, masked);
    // All rows but the cut one and the uncoded one share this record, which claims 50 image bytes.
    // Row 5 has 49 and is dropped; row 7 has 80 and is cut to 50.
    const std::string record = EncodeBlobText(masked, sizeof masked);
    insertRow(1025, record, image);                                    // beyond the id table
    insertRow(4, EncodeBlobText(masked, 39), image);                    // record cut short
    insertRow(5, record, EncodeBlobText(p.image.data(), 49));           // fewer bytes than claimed
    insertRow(6, "\x05\x01\x07", image);                                // no coding
    const Bytes more = Fill(80, 3);
    insertRow(7, record, EncodeBlobText(more));                         // more bytes: the first 50
    insertRow(3, record, image);
    Exec(SqlFormat("insert into DrawObjTable (DrawObjShape, DrawObjData) values (1, %Q);",
                   EncodeBlobText(Fill(43, 9)).c_str()));
    Exec(SqlFormat("insert into DrawObjTable (DrawObjShape, DrawObjData) values (NULL, %Q);",
                   EncodeBlobText(Fill(44, 9)).c_str()));

    // Of the six rows, 3 and 7 come out. A bad row is skipped without ending the load or changing
    // its result of 0.
    const std::vector<Picture> pictures = LoadPictures(db);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].id, 3);
    EXPECT_EQ(pictures[0].image, p.image);
    EXPECT_EQ(pictures[1].id, 7);
    EXPECT_EQ(pictures[1].image, Bytes(more.begin(), more.begin() + 50));

    // Drawing records come out still masked, in a buffer the receiver may change in place.
    std::vector<Drawing> drawings;
    ASSERT_EQ(db.LoadDrawObjects([&](int32_t kind, uint8_t* r, size_t n) {
        for (size_t i = 0; i < n; ++i) r[i] ^= 0xFF;
        drawings.push_back({kind, Bytes(r, r + n)});
    }), 0);
    // Every row comes out, also one too short for any shape: the drawing layer keeps what it
    // cannot use and writes it back.
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[0].kind, 1);
    EXPECT_EQ(drawings[0].record.size(), 43u);
    EXPECT_EQ(drawings[1].kind, 0);   // NULL reads as 0
    Bytes unmasked = Fill(44, 9);
    for (uint8_t& b : unmasked) b ^= 0xFF;
    EXPECT_EQ(drawings[1].record, unmasked);
}

TEST_F(SheetDatabaseTest, LockedOrCorruptFileFailsAndChangesNothing)
{
    CSheetDatabase db;
    ASSERT_EQ(SaveSheet(db, path_, SampleSheet()), 0);
    const std::string before = Snapshot();
    const Picture p = MakePicture(4, 10);
    auto everyOperationFails = [&](const char* what) {
        AreaRecord a{};
        EXPECT_EQ(db.SaveArea(0, 0, 1, 1, 0), -1) << what;
        EXPECT_EQ(db.LoadArea(0, a), -1) << what;
        EXPECT_EQ(db.SavePicture(4, 10, p.record, p.image.data()), -1) << what;
        EXPECT_EQ(db.InsertDrawObject(1, Fill(44, 1).data(), 44), -1) << what;
        EXPECT_EQ(db.DeletePictures(), -1) << what;
        EXPECT_EQ(db.DeleteDrawObjects(), -1) << what;
        EXPECT_TRUE(LoadPictures(db, -1).empty()) << what;
        EXPECT_TRUE(LoadDrawings(db, -1).empty()) << what;
    };

    // Keeps the waits short, as each operation below runs into the lock and has to give up on its
    // own.
    SetDatabaseBusyTimeoutForTest(30);
    {
        // An exclusive transaction shuts out readers as well as writers. The block ends the
        // holder's life, and with it the lock, before Snapshot opens the file again.
        SqlDatabase holder;
        holder.Open(path_, false);
        holder.ExecDML("BEGIN EXCLUSIVE;");
        everyOperationFails("locked");
        // Inside a save the first failure is remembered, so EndSave reports -1 as well.
        db.BeginSave();
        EXPECT_EQ(db.DeletePictures(), -1);
        EXPECT_EQ(db.EndSave(), -1);
    }
    EXPECT_EQ(Snapshot(), before);

    const std::string junk(8192, '\x33');
    WriteFileBytes(NativePath(path_), junk);
    everyOperationFails("corrupt");
    // EnsureFile succeeds even on this junk, because the file exists, and leaves its bytes alone.
    EXPECT_EQ(db.EnsureFile(path_), 0);
    EXPECT_EQ(ReadFileBytes(NativePath(path_)), junk);
}

TEST_F(SheetDatabaseTest, FailedSaveLeavesTheOldSheet)
{
    CSheetDatabase db;
    ASSERT_EQ(SaveSheet(db, path_, SampleSheet()), 0);
    const std::string before = Snapshot();

    Sheet changed = SampleSheet();
    changed.pictures = {MakePicture(1, 10)};
    // The trigger rejects each drawing insert. By then the old pictures and drawings are deleted
    // and a new picture is written, so the old sheet can come back only if EndSave undoes the
    // whole transaction.
    Exec("create trigger Refuse before insert on DrawObjTable begin select raise(abort, 'refused'); end;");
    db.BeginSave();
    EXPECT_TRUE(db.SaveInProgress());
    EXPECT_EQ(SaveSheet(db, path_, changed), -1);
    EXPECT_EQ(db.EndSave(), -1);
    EXPECT_FALSE(db.SaveInProgress());
    // The pictures and drawings deleted before the failure are all still there.
    EXPECT_EQ(Snapshot(), before);

    Exec("drop trigger Refuse;");
    // The same object saves again, which shows that the failure before does not carry over into a
    // new save.
    db.BeginSave();
    ASSERT_EQ(SaveSheet(db, path_, changed), 0);
    ASSERT_EQ(db.EndSave(), 0);
    const std::vector<Picture> pictures = LoadPictures(db);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].id, 1);

    EXPECT_EQ(db.EndSave(), -1);   // no save in progress
    db.BeginSave();
    EXPECT_EQ(db.EndSave(), 0);    // nothing written
}

}   // namespace
