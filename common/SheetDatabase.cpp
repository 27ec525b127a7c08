/*
 * Stores a sheet's pictures, drawing objects and area records in SQLite, with the binary parts
 * encoded as text. Each writing operation checks its arguments and hands its statements to Write,
 * which runs them either in a transaction of their own or in the one that a save session shares
 * until EndSave. The loading operations open their own connection even during a save. The two row
 * loaders collect all usable rows and close the file before calling the sink. Path must be set, by
 * EnsureFile or LoadPictures, before the other operations, and database exceptions end here as -1.
 */
#include "common/SheetDatabase.h"

#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Utilities.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"

namespace {

// The schema of a new sheet database, exactly as every copy of the program writes it (the tabs
// and spaces are part of it).
const char* const kCreateStatements[] = {
    "create table TuPianTable(TuPianId integer primary key,\t\t\t\t   TuPianFlag unsigned big int, TuPianExtend  int,\t\t\t\t   TuPianExtend1 int, TuPianOpeData blob, TuPianData  blob);",
    "create table DrawObjTable(DrawObjId integer primary key,\t\t\t\t   DrawObjShape int, DrawObjExtend  int,\t\t\t\t   DrawObjExtend1 int, DrawObjData blob);",
    "create table QuorlenSet(SetItemPriId integer primary key,\t\t\t\t   SetItemName char(32), SetItemId  int,\t\t\t\t   SetItemExtend int, SetItemExtend1 int, SetItemData blob);",
};

// A sheet's database lies in the sheet's own folder: a link there is never followed.
void OpenExisting(SqlDatabase& db, const WString& path)
{
    db.Open(path, false, false);
    // Makes a statement that meets another connection's lock wait for a while before it fails.
    db.SetBusyTimeout(DatabaseBusyTimeout());
}

// A decoded picture, held in memory between reading the file and calling the sink.
struct PictureRow {
    int32_t id = 0;
    PictureRecord record{};
    std::vector<uint8_t> image;
};

// A drawing row waiting for the sink; its record is still masked.
struct DrawObjectRow {
    int32_t kind = 0;
    std::vector<uint8_t> record;
};

}   // namespace

// The state of one save. The connection and transaction are created by the first write, so a save
// without writes never opens the file. Once failed is set it stays set for the rest of the
// session.
struct CSheetDatabase::SaveSession {
    bool failed = false;
    WString path;
    // Declared in this order so that the transaction ends before its connection closes.
    std::unique_ptr<SqlDatabase> db;
    std::unique_ptr<SqlTransaction> tx;

    void Abort()
    {
        failed = true;
        // The transaction must go while its connection is still open. Dropping both here also
        // releases the file at once instead of at EndSave.
        tx.reset();
        db.reset();
    }
};

// These members are defined here because SaveSession is incomplete in the header, and unique_ptr
// needs the whole type to delete it.
CSheetDatabase::CSheetDatabase() = default;
CSheetDatabase::~CSheetDatabase() = default;
CSheetDatabase::CSheetDatabase(CSheetDatabase&&) noexcept = default;
CSheetDatabase& CSheetDatabase::operator=(CSheetDatabase&&) noexcept = default;

// Runs the statements of one writing operation: in the save's transaction while a save is in
// progress, else on a connection and in a transaction of their own.
template <class Body>
int CSheetDatabase::Write(Body&& body)
{
    try {
        if (save_) {
            if (save_->failed) return -1;
            if (!save_->db) {
                save_->db = std::make_unique<SqlDatabase>();
                OpenExisting(*save_->db, Path);
                // Immediate takes the write lock at the start, so a conflict with another writer
                // shows up before any statement of the body has run.
                save_->tx = std::make_unique<SqlTransaction>(*save_->db, SqlTransaction::Immediate);
                save_->path = Path;
            } else if (save_->path != Path) {
                // One transaction covers one file. The throw lands in the handler below, which
                // abandons the whole save.
                throw std::runtime_error("the sheet database changed during a save");
            }
            // Nothing is committed here: a 0 during a save means only that the statements ran, and
            // EndSave decides whether they last.
            body(*save_->db);
            return 0;
        }
        SqlDatabase db;
        OpenExisting(db, Path);
        SqlTransaction tx(db, SqlTransaction::Immediate);
        body(db);
        tx.Commit();
        return 0;
    } catch (...) {
        // Outside a save, the local transaction and connection have already been unwound by now.
        if (save_) save_->Abort();
        return -1;
    }
}

// A session still in progress is replaced, which rolls back its uncommitted writes.
void CSheetDatabase::BeginSave() { save_ = std::make_unique<SaveSession>(); }

void CSheetDatabase::CancelSave() { save_.reset(); }

int CSheetDatabase::EndSave()
{
    if (!save_) return -1;
    // Moving the session out ends the save whatever the outcome; the local pointer destroys it on
    // return.
    std::unique_ptr<SaveSession> session = std::move(save_);
    if (session->failed) return -1;
    try {
        FileWriteStep();
        // There is no transaction when nothing was written; such a save still succeeds.
        if (session->tx) session->tx->Commit();
        FileWriteStep();
        return 0;
    } catch (...) {
        return -1;   // the guard rolls the save back
    }
}

int CSheetDatabase::EnsureFile(const WString& path)
{
    // The path is kept even when the checks below fail.
    Path = path;
    try {
        if (IsLinkOnDisk(Path)) return -1;
        // A result of 0 means the file is there; its tables are not checked here.
        if (PathExists(Path) == 0) return 0;
        return CreateDatabaseFile(Path, kCreateStatements, std::size(kCreateStatements), false) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int CSheetDatabase::SaveArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t itemId)
{
    const char* name = SheetAreaName(itemId);
    if (!name) return -1;
    uint8_t bytes[kAreaRecordSize];
    EncodeAreaRecord(AreaRecord{left, top, right, bottom, itemId}, bytes);
    return Write([&](SqlDatabase& db) {
        const std::string text = EncodeBlobText(bytes, sizeof bytes);
        // SetItemId is not the table's key, so an insert alone would add a second row for the
        // item. Write's transaction keeps the delete and the insert together.
        db.ExecDML(SqlFormat("delete from QuorlenSet where SetItemId = %d;", int(itemId)));
        db.ExecDML(SqlFormat(
            "insert into QuorlenSet(SetItemName, SetItemId, SetItemData) values ('%s', %d, %Q);", name,
            int(itemId), text.c_str()));
    });
}

int CSheetDatabase::LoadArea(int32_t itemId, AreaRecord& out)
{
    try {
        // Decoding goes into a local record so that out changes only after everything has
        // succeeded.
        AreaRecord record{};
        SqlDatabase db;
        OpenExisting(db, Path);
        SqlTransaction tx(db, SqlTransaction::Deferred);
        {
            // The query lives in an inner block so that it is finished before the commit.
            SqlQuery q = db.ExecQuery(SqlFormat("select * from QuorlenSet where SetItemId = %d;", int(itemId)));
            if (q.Eof()) return -1;
            std::vector<uint8_t> bytes;
            if (!DecodeBlobText(q.GetTextField("SetItemData"), bytes)) return -1;
            // The item id is stored twice, in the column and inside the record, and the two must
            // agree.
            if (!DecodeAreaRecord(bytes.data(), bytes.size(), record) || record.itemId != itemId) return -1;
        }
        tx.Commit();
        out = record;
        return 0;
    } catch (...) {
        return -1;
    }
}

int CSheetDatabase::SavePicture(int32_t pictureId, int32_t imageLength, const PictureRecord& record,
                                const uint8_t* image)
{
    // The length arrives both as an argument and in the record, and both must match because
    // loading cuts the image to the record's value. A null image is accepted only with length 0.
    if (pictureId < 1 || pictureId > kMaxPictureId || imageLength < 0 ||
        record.imageLength != imageLength || (imageLength > 0 && !image))
        return -1;
    uint8_t masked[kPictureRecordSize];
    EncodePictureRecord(record, masked);
    return Write([&](SqlDatabase& db) {
        const std::string recordText = EncodeBlobText(masked, sizeof masked);
        const std::string imageText = EncodeBlobText(image, size_t(imageLength));
        const int64_t present =
            db.ExecScalar(SqlFormat("select count(*) from TuPianTable where TuPianId = %d;", int(pictureId)));
        // TuPianId is the primary key, so the insert would fail while an old row with this id
        // remained.
        if (present >= 1)
            db.ExecDML(SqlFormat("delete from TuPianTable where TuPianId = %d;", int(pictureId)));
        db.ExecDML(SqlFormat("insert into TuPianTable (TuPianId, TuPianOpeData, TuPianData) values (%d, %Q, %Q);",
                             int(pictureId), recordText.c_str(), imageText.c_str()));
    });
}

int CSheetDatabase::InsertDrawObject(int32_t shapeKind, const uint8_t* record, size_t length)
{
    if (!record && length > 0) return -1;
    return Write([&](SqlDatabase& db) {
        const std::string text = EncodeBlobText(record, length);
        db.ExecDML(SqlFormat("insert into DrawObjTable (DrawObjShape, DrawObjData) values (%d, %Q);",
                             int(shapeKind), text.c_str()));
    });
}

int CSheetDatabase::DeletePictures()
{
    return Write([](SqlDatabase& db) { db.ExecDML("delete from TuPianTable;"); });
}

int CSheetDatabase::DeleteDrawObjects()
{
    return Write([](SqlDatabase& db) { db.ExecDML("delete from DrawObjTable;"); });
}

int CSheetDatabase::LoadPictures(const WString& path, const PictureSink& sink)
{
    try {
        if (PathExists(path) != 0) return -1;
        Path = path;
        std::vector<PictureRow> rows;
        {
            SqlDatabase db;
            OpenExisting(db, Path);
            SqlTransaction tx(db, SqlTransaction::Deferred);
            {
                SqlQuery q = db.ExecQuery("select * from TuPianTable order by 1;");
                const int idField = q.FieldIndex("TuPianId");
                for (; !q.Eof(); q.NextRow()) {
                    // Read as 64 bits so that the range check sees the real value: 4294967297 cut
                    // to 32 bits would pass as id 1.
                    const int64_t id = q.GetInt64Field(idField);
                    if (id < 1 || id > kMaxPictureId) continue;
                    PictureRow row;
                    row.id = int32_t(id);
                    std::vector<uint8_t> bytes;
                    // An unusable row is skipped, not treated as an error; the loop header still
                    // moves on to the next one.
                    if (!DecodeBlobText(q.GetTextField("TuPianOpeData"), bytes)) continue;
                    if (!DecodePictureRecord(bytes.data(), bytes.size(), row.record)) continue;
                    if (!DecodeBlobText(q.GetTextField("TuPianData"), bytes)) continue;
                    if (row.record.imageLength < 0 || size_t(row.record.imageLength) > bytes.size()) continue;
                    // Surplus stored bytes are dropped: with a record length of 100 and 120 bytes
                    // stored, the sink gets 100.
                    bytes.resize(size_t(row.record.imageLength));
                    row.image = std::move(bytes);
                    rows.push_back(std::move(row));
                }
            }
            tx.Commit();
        }
        // The connection is closed by now, so the sink may itself use the database. An exception
        // from the sink also gives -1.
        if (sink)
            for (const PictureRow& row : rows) sink(row.id, row.image.data(), row.image.size(), row.record);
        return 0;
    } catch (...) {
        return -1;
    }
}

int CSheetDatabase::LoadDrawObjects(const DrawObjectSink& sink)
{
    try {
        std::vector<DrawObjectRow> rows;
        {
            SqlDatabase db;
            OpenExisting(db, Path);
            SqlTransaction tx(db, SqlTransaction::Deferred);
            {
                SqlQuery q = db.ExecQuery("select * from DrawObjTable;");
                const int kindField = q.FieldIndex("DrawObjShape");
                for (; !q.Eof(); q.NextRow()) {
                    DrawObjectRow row;
                    row.kind = q.GetIntField(kindField);
                    if (!DecodeBlobText(q.GetTextField("DrawObjData"), row.record)) continue;
                    rows.push_back(std::move(row));
                }
            }
            tx.Commit();
        }
        // The rows are not const here because the receiver may unmask a record in place.
        if (sink)
            for (DrawObjectRow& row : rows) sink(row.kind, row.record.data(), row.record.size());
        return 0;
    } catch (...) {
        return -1;
    }
}
