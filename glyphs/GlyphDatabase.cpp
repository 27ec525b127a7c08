#include "glyphs/GlyphDatabase.h"

#include <cstdio>
#include <iterator>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/Utilities.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"

namespace {

// The schema of a new glyph database, exactly as every copy of the program writes it (the tabs
// and spaces are part of it). Only WordsTable is used; the other two are made and never touched.
const char* const kCreateStatements[] = {
    "create table WordsTable(WordId integer primary key,\t\t\t\t   UseFlag smallint, WordFlag unsigned big int, WordExtend  int,\t\t\t\t   WordExtend1 int, WordData  blob);",
    "create table TuPianTable(TuPianId integer primary key,\t\t\t\t   TuPianType smallint, TuPianFlag unsigned big int, TuPianExtend  int,\t\t\t\t   TuPianExtend1 int, TuPianData  blob);",
    "create table ToolTable(ToolId integer primary key,\t\t\t\t   ToolType smallint, ToolFlag unsigned big int, ToolExtend  int,\t\t\t\t   ToolExtend1 int, ToolData  blob);",
};

// The index that makes a look-up by character independent of the table's size. It is made in
// every glyph database that lacks it; the three tables' own statements above stay as they are.
const char* const kCodeIndexStatement = "create index if not exists WordsTableWordFlag on WordsTable(WordFlag);";

// "%lu" takes an unsigned long; the masked code is 32-bit and may exceed 2^31.
unsigned long FlagOf(char16_t code) { return static_cast<unsigned long>(MaskedGlyphCode(code)); }

// One row of WordsTable, read and checked.
struct VersionRow {
    uint8_t useFlag = 0;
    int32_t wordId = 0;
    GlyphRecord record;
};

// False for a row that is no sound version: an id outside 0..2^31-1 (cells keep 32-bit ids and
// -1 means "no glyph"), or a WordData text that does not decode to a sound record.
bool ReadVersionRow(const SqlQuery& q, VersionRow& row)
{
    const int64_t id = q.GetInt64Field(q.FieldIndex("WordId"));
    if (id < 0 || id > std::numeric_limits<int32_t>::max()) return false;
    std::vector<uint8_t> stored;
    if (!DecodeBlobText(q.GetTextField("WordData"), stored)) return false;
    if (!UnpackStoredGlyphRecord(stored, row.record)) return false;
    row.wordId = int32_t(id);
    row.useFlag = q.GetInt64Field(q.FieldIndex("UseFlag")) == 1 ? 1 : 0;
    return true;
}

bool HasWordsTable(SqlDatabase& db)
{
    return db.ExecScalar("select count(*) from sqlite_master where type = 'table' and name = 'WordsTable';") > 0;
}

bool LengthsAgree(const GlyphRecordHeader& header, size_t given, int32_t overhead)
{
    return GlyphHeaderIsSound(header) && given == size_t(header.length) - size_t(overhead);
}

}   // namespace

// The held connection and which file it is open on.
struct CGlyphDatabase::Connection {
    SqlDatabase db;
    WString path;
    uint64_t device = 0;
    uint64_t inode = 0;
};

CGlyphDatabase::CGlyphDatabase() = default;
CGlyphDatabase::~CGlyphDatabase() = default;
CGlyphDatabase::CGlyphDatabase(const CGlyphDatabase& other) : Path(other.Path), HeaderSize(other.HeaderSize) {}

CGlyphDatabase& CGlyphDatabase::operator=(const CGlyphDatabase& other)
{
    if (this != &other) {
        Path = other.Path;
        HeaderSize = other.HeaderSize;
        connection_.reset();
    }
    return *this;
}

void CGlyphDatabase::Disconnect() { connection_.reset(); }

CGlyphDatabase::Connection& CGlyphDatabase::Connect()
{
    // The connection holds while the path names the same file; a path set anew, or a file
    // removed or replaced under the name, is opened again. A missing file is never made here.
    FileStatus status;
    const bool present = GetFileStatus(Path, status);
    if (connection_ && (!present || connection_->path != Path || connection_->device != status.device ||
                        connection_->inode != status.inode))
        connection_.reset();
    if (!connection_) {
        if (!present) throw SqlException(14, "the glyph database is missing");
        auto made = std::make_unique<Connection>();
        made->db.Open(Path, false);
        made->path = Path;
        made->device = status.device;
        made->inode = status.inode;
        // The index on the character column, made when missing. A file that cannot be written
        // (or is no database yet at all) still serves what it can, without the index.
        try {
            made->db.SetBusyTimeout(DatabaseBusyTimeout());
            if (HasWordsTable(made->db)) made->db.ExecDML(kCodeIndexStatement);
        } catch (const SqlException&) {
        }
        connection_ = std::move(made);
    }
    connection_->db.SetBusyTimeout(DatabaseBusyTimeout());
    return *connection_;
}

int CGlyphDatabase::ReadPath()
{
    try {
        Path = ReadIniString(GetExeFolder() + u"/Quorlen.ini", u"path", u"database", u"error", 1023);
    } catch (...) {
        Path = u"error";
    }
    return 0;
}

int CGlyphDatabase::EnsureCreated()
{
    HeaderSize = kGlyphHeaderSize;
    try {
        Disconnect();
        if (PathExists(Path) != 0) {
            // Create every missing folder of the file's folder.
            const size_t cut = Path.rfind(kPathSeparator);
            if (cut != WString::npos) {
                const WString folder = Path.substr(0, cut + 1);
                if (FolderExists(folder) != 0) CreateFolderChain(u"", folder);
            }
            if (!CreateDatabaseFile(Path, kCreateStatements, std::size(kCreateStatements))) return -1;
        } else {
            // An empty file (left by a failed copy, or made by hand) is a database without its
            // tables: it gets them as a missing one would.
            FileStatus status;
            if (GetFileStatus(Path, status) && status.regular && status.size == 0) {
                SqlDatabase db;
                db.Open(Path, false);
                db.SetBusyTimeout(DatabaseBusyTimeout());
                SqlTransaction tx(db, SqlTransaction::Immediate);
                for (const char* statement : kCreateStatements) db.ExecDML(statement);
                tx.Commit();
            }
        }
        // Whatever is there must be a glyph database: a file that is no database, or one without
        // WordsTable, cannot serve (and is left as it is).
        if (!HasWordsTable(Connect().db)) {
            Disconnect();
            return -1;
        }
        return 0;
    } catch (...) {
        Disconnect();
        return -1;
    }
}

// The demote-then-insert pair shared by both inserts, in one transaction. The new row must read
// back as a version of the character in use; otherwise nothing is stored and this throws.
void CGlyphDatabase::InsertStored(char16_t code, const std::vector<uint8_t>& stored)
{
    const std::string text = EncodeBlobText(stored);
    try {
        SqlDatabase& db = Connect().db;
        SqlTransaction tx(db, SqlTransaction::Immediate);
        db.ExecDML(SqlFormat("update WordsTable set UseFlag = 0 where WordFlag = %lu and UseFlag = 1;",
                             FlagOf(code)));
        constexpr int64_t kLastId = std::numeric_limits<int32_t>::max();
        if (db.ExecScalar("select coalesce(max(WordId), 0) from WordsTable;") < kLastId) {
            db.ExecDML(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (1, %lu, %Q);",
                                 FlagOf(code), text.c_str()));
        } else {
            // SQLite would go on above the largest id, where no cell can keep it: take the lowest
            // free id in range instead.
            const int64_t free = db.ExecScalar(
                "select case when not exists (select 1 from WordsTable where WordId = 1) then 1 else "
                "(select min(t.WordId) + 1 from WordsTable t where t.WordId >= 1 and t.WordId < 2147483647 "
                "and not exists (select 1 from WordsTable u where u.WordId = t.WordId + 1)) end;");
            if (free < 1 || free > kLastId) throw SqlException(13, "no free glyph id");
            db.ExecDML(SqlFormat("insert into WordsTable (WordId, UseFlag, WordFlag, WordData) values (%d, 1, %lu, %Q);",
                                 int(free), FlagOf(code), text.c_str()));
        }
        const int64_t id = db.LastRowId();
        {
            VersionRow row;
            if (id < 0 || id > kLastId) throw SqlException(20, "the new glyph id is out of range");
            SqlQuery q = db.ExecQuery(SqlFormat("select * from WordsTable where WordFlag = %lu and WordId = %d;",
                                                FlagOf(code), int(id)));
            if (q.Eof() || !ReadVersionRow(q, row) || row.useFlag != 1)
                throw SqlException(11, "the new glyph does not read back");
        }
        tx.Commit();
    } catch (...) {
        Disconnect();
        throw;
    }
}

int CGlyphDatabase::InsertVersion(char16_t code, const GlyphRecordHeader& header,
                                  const uint8_t* payload, size_t payloadLength)
{
    try {
        const int32_t overhead = header.scrambleMode == 1 ? kGlyphPadOffsetsSize + 1 : 1;
        if (!LengthsAgree(header, payloadLength, overhead) || (payloadLength && !payload)) return -1;
        const GlyphRecordHeader stored =
            MakeGlyphHeader(header.type, header.width, header.height, header.scrambleMode, header.length);
        if (header.scrambleMode == 0) {
            InsertStored(code, PackStoredGlyphRecord(stored, payload, payloadLength));
            return 0;
        }
        // Offsets below 49152 - L keep the scrambled run inside both pads; a payload as long as a
        // pad or longer wraps around them instead (reading wraps the same way).
        std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
        const int64_t span = int64_t(kGlyphKeyPadSize) - header.length;
        const uint32_t modulus = span > 0 ? uint32_t(span) : kGlyphKeyPadSize;
        const uint32_t offset1 = uint32_t(generator() % modulus);
        const uint32_t offset2 = uint32_t(generator() % modulus);
        const std::vector<uint8_t> body = ScrambleGlyphBody(payload, payloadLength, offset1, offset2);
        InsertStored(code, PackStoredGlyphRecord(stored, body.data(), body.size()));
        return 0;
    } catch (...) {
        return -1;
    }
}

int CGlyphDatabase::InsertRecord(char16_t code, const GlyphRecordHeader& header, const uint8_t* body,
                                 size_t bodyLength)
{
    try {
        if (!LengthsAgree(header, bodyLength, 1) || (bodyLength && !body)) return -1;
        const GlyphRecordHeader stored =
            MakeGlyphHeader(header.type, header.width, header.height, header.scrambleMode, header.length);
        InsertStored(code, PackStoredGlyphRecord(stored, body, bodyLength));
        return 0;
    } catch (...) {
        return -1;
    }
}

int CGlyphDatabase::DeleteVersion(int32_t wordId)
{
    try {
        SqlDatabase& db = Connect().db;
        SqlTransaction tx(db, SqlTransaction::Immediate);
        const int changed = db.ExecDML(SqlFormat("delete from WordsTable where WordId = %d;", int(wordId)));
        if (changed != 1) return -1;   // nothing went (the guard rolls back)
        tx.Commit();
        return 0;
    } catch (...) {
        Disconnect();
        return -1;
    }
}

int CGlyphDatabase::ActivateVersion(char16_t code, int32_t wordId)
{
    try {
        SqlDatabase& db = Connect().db;
        SqlTransaction tx(db, SqlTransaction::Immediate);
        db.ExecDML(SqlFormat("update WordsTable set UseFlag = 0 where WordFlag = %lu;", FlagOf(code)));
        // Both statements name the character: an id of another character's version must neither
        // take this one's glyph away nor give the other two versions in use.
        const int changed = db.ExecDML(SqlFormat("update WordsTable set UseFlag = 1 where WordId = %d and WordFlag = %lu;",
                                                 int(wordId), FlagOf(code)));
        if (changed != 1) return -1;   // the guard rolls the first statement back
        tx.Commit();
        return 0;
    } catch (...) {
        Disconnect();
        return -1;
    }
}

int CGlyphDatabase::LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record)
{
    try {
        VersionRow row;
        {
            // One statement: its own transaction.
            SqlQuery q = Connect().db.ExecQuery(
                SqlFormat("select * from WordsTable where WordFlag = %lu and UseFlag = 1;", FlagOf(code)));
            if (q.Eof() || !ReadVersionRow(q, row)) return -1;
        }
        wordId = row.wordId;
        record = std::move(row.record);
        return 0;
    } catch (...) {
        Disconnect();
        return -1;
    }
}

int CGlyphDatabase::LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record)
{
    try {
        VersionRow row;
        {
            SqlQuery q = Connect().db.ExecQuery(SqlFormat(
                "select * from WordsTable where WordFlag = %lu and WordId = %d;", FlagOf(code), int(wordId)));
            if (q.Eof() || !ReadVersionRow(q, row)) return -1;
        }
        inUse = row.useFlag;
        record = std::move(row.record);
        return 0;
    } catch (...) {
        Disconnect();
        return -1;
    }
}

int CGlyphDatabase::ListVersions(char16_t code, const VersionSink& sink)
{
    try {
        std::vector<VersionRow> rows;
        {
            SqlQuery q =
                Connect().db.ExecQuery(SqlFormat("select * from WordsTable where WordFlag = %lu;", FlagOf(code)));
            for (; !q.Eof(); q.NextRow()) {
                VersionRow row;
                if (ReadVersionRow(q, row)) rows.push_back(std::move(row));
            }
        }
        if (sink)
            for (VersionRow& row : rows) sink(row.useFlag, row.wordId, std::move(row.record));
        return 0;
    } catch (...) {
        Disconnect();
        return -1;
    }
}

int CGlyphDatabase::ListVersionIds(char16_t code, const VersionIdSink& sink, bool onlyInUse)
{
    try {
        std::vector<int32_t> ids;
        {
            SqlQuery q = Connect().db.ExecQuery(SqlFormat(onlyInUse
                                                              ? "select WordId from WordsTable where WordFlag = %lu and UseFlag = 1;"
                                                              : "select WordId from WordsTable where WordFlag = %lu;",
                                                          FlagOf(code)));
            for (; !q.Eof(); q.NextRow()) {
                const int64_t id = q.GetInt64Field(0);
                if (id >= 0 && id <= std::numeric_limits<int32_t>::max()) ids.push_back(int32_t(id));
            }
        }
        if (sink)
            for (int32_t id : ids) sink(id);
        return 0;
    } catch (...) {
        Disconnect();
        return -1;
    }
}

CGlyphDatabase& TheGlyphDatabase()
{
    static CGlyphDatabase database;
    return database;
}
