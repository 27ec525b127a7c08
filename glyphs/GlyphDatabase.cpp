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

// "%lu" takes an unsigned long; the masked code is 32-bit and may exceed 2^31.
unsigned long FlagOf(char16_t code) { return static_cast<unsigned long>(MaskedGlyphCode(code)); }

void OpenExisting(SqlDatabase& db, const WString& path)
{
    db.Open(path, false);
    db.SetBusyTimeout(DatabaseBusyTimeout());
}

// The demote-then-insert pair shared by both inserts, in one transaction.
void InsertStored(const WString& path, char16_t code, const std::vector<uint8_t>& stored)
{
    const std::string text = EncodeBlobText(stored);
    SqlDatabase db;
    OpenExisting(db, path);
    SqlTransaction tx(db, SqlTransaction::Immediate);
    db.ExecDML(SqlFormat("update WordsTable set UseFlag = 0 where WordFlag = %lu and UseFlag = 1;",
                         FlagOf(code)));
    db.ExecDML(SqlFormat("insert into WordsTable (UseFlag, WordFlag, WordData) values (1, %lu, %Q);",
                         FlagOf(code), text.c_str()));
    tx.Commit();
}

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

bool LengthsAgree(const GlyphRecordHeader& header, size_t given, int32_t overhead)
{
    return GlyphHeaderIsSound(header) && given == size_t(header.length) - size_t(overhead);
}

}   // namespace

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
        if (PathExists(Path) == 0) return 0;
        // Create every missing folder of the file's folder.
        const size_t cut = Path.rfind(kPathSeparator);
        if (cut != WString::npos) {
            const WString folder = Path.substr(0, cut + 1);
            if (FolderExists(folder) != 0) CreateFolderChain(u"", folder);
        }
        return CreateDatabaseFile(Path, kCreateStatements, std::size(kCreateStatements)) ? 0 : -1;
    } catch (...) {
        return -1;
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
            InsertStored(Path, code, PackStoredGlyphRecord(stored, payload, payloadLength));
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
        InsertStored(Path, code, PackStoredGlyphRecord(stored, body.data(), body.size()));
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
        InsertStored(Path, code, PackStoredGlyphRecord(stored, body, bodyLength));
        return 0;
    } catch (...) {
        return -1;
    }
}

int CGlyphDatabase::DeleteVersion(int32_t wordId)
{
    try {
        SqlDatabase db;
        OpenExisting(db, Path);
        SqlTransaction tx(db, SqlTransaction::Immediate);
        const int changed = db.ExecDML(SqlFormat("delete from WordsTable where WordId = %d;", int(wordId)));
        if (changed != 1) return -1;   // nothing went (the guard rolls back)
        tx.Commit();
        return 0;
    } catch (...) {
        return -1;
    }
}

int CGlyphDatabase::ActivateVersion(char16_t code, int32_t wordId)
{
    try {
        SqlDatabase db;
        OpenExisting(db, Path);
        SqlTransaction tx(db, SqlTransaction::Immediate);
        db.ExecDML(SqlFormat("update WordsTable set UseFlag = 0 where WordFlag = %lu;", FlagOf(code)));
        const int changed =
            db.ExecDML(SqlFormat("update WordsTable set UseFlag = 1 where WordId = %d;", int(wordId)));
        // Without the row the first statement would only have taken the character's glyph away.
        if (changed != 1) return -1;
        tx.Commit();
        return 0;
    } catch (...) {
        return -1;
    }
}

int CGlyphDatabase::LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record)
{
    try {
        VersionRow row;
        {
            SqlDatabase db;
            OpenExisting(db, Path);
            SqlTransaction tx(db, SqlTransaction::Deferred);
            {
                SqlQuery q = db.ExecQuery(SqlFormat(
                    "select * from WordsTable where WordFlag = %lu and UseFlag = 1;", FlagOf(code)));
                if (q.Eof() || !ReadVersionRow(q, row)) return -1;
            }
            tx.Commit();
        }
        wordId = row.wordId;
        record = std::move(row.record);
        return 0;
    } catch (...) {
        return -1;
    }
}

int CGlyphDatabase::LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record)
{
    try {
        VersionRow row;
        {
            SqlDatabase db;
            OpenExisting(db, Path);
            SqlTransaction tx(db, SqlTransaction::Deferred);
            {
                SqlQuery q = db.ExecQuery(
                    SqlFormat("select * from WordsTable where WordFlag = %lu and WordId = %d;",
                              FlagOf(code), int(wordId)));
                if (q.Eof() || !ReadVersionRow(q, row)) return -1;
            }
            tx.Commit();
        }
        inUse = row.useFlag;
        record = std::move(row.record);
        return 0;
    } catch (...) {
        return -1;
    }
}

int CGlyphDatabase::ListVersions(char16_t code, const VersionSink& sink)
{
    try {
        std::vector<VersionRow> rows;
        {
            SqlDatabase db;
            OpenExisting(db, Path);
            SqlTransaction tx(db, SqlTransaction::Deferred);
            {
                SqlQuery q =
                    db.ExecQuery(SqlFormat("select * from WordsTable where WordFlag = %lu;", FlagOf(code)));
                for (; !q.Eof(); q.NextRow()) {
                    VersionRow row;
                    if (ReadVersionRow(q, row)) rows.push_back(std::move(row));
                }
            }
            tx.Commit();
        }
        if (sink)
            for (VersionRow& row : rows) sink(row.useFlag, row.wordId, std::move(row.record));
        return 0;
    } catch (...) {
        return -1;
    }
}

CGlyphDatabase& TheGlyphDatabase()
{
    static CGlyphDatabase database;
    return database;
}
