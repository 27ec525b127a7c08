/*
 * Wraps SQLite handles in owning objects and reports errors as SqlException. SqlDatabase owns the
 * connection; its ExecQuery prepares a statement, takes the first step and hands it to a SqlQuery
 * that already stands on the first row or at the end. Callers therefore read fields first and call
 * NextRow afterwards, until Eof. SqlTransaction sends its BEGIN, COMMIT and ROLLBACK through
 * ExecDML, and CreateDatabaseFile combines these parts to build a new file.
 */
#include "platform/Database.h"

#include <cstdio>

#include <sqlite3.h>

#include <atomic>
#include <cstdarg>
#include <cstring>

#include "platform/Files.h"

namespace {
// Zero or less means no override.
std::atomic<int> g_busyTimeoutOverride{0};

[[noreturn]] void ThrowFrom(sqlite3* db, int code)
{
    // The connection's message is more specific than the general text for the code, but the next
    // SQLite call on the connection may replace it, so throw straight after the failure.
    const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw SqlException(code, text ? text : "SQLite error");
}
}   // namespace

int DatabaseBusyTimeout()
{
    int v = g_busyTimeoutOverride.load();
    return v > 0 ? v : kDatabaseBusyTimeoutMs;
}

void SetDatabaseBusyTimeoutForTest(int milliseconds) { g_busyTimeoutOverride.store(milliseconds); }

SqlException::SqlException(int code, const std::string& message)
    : std::runtime_error(message), code_(code)
{
}

std::string SqlFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* text = sqlite3_vmprintf(format, args);
    va_end(args);
    if (!text) throw SqlException(SQLITE_NOMEM, "out of memory formatting a statement");
    std::string result(text);
    // The buffer comes from SQLite's allocator and must go back through sqlite3_free.
    sqlite3_free(text);
    return result;
}

// ---- SqlQuery ------------------------------------------------------------------------------

SqlQuery::SqlQuery(sqlite3* db, sqlite3_stmt* stmt, bool eof) : db_(db), stmt_(stmt), eof_(eof) {}

// The source is left at its end without a statement, so just one object finalizes it.
SqlQuery::SqlQuery(SqlQuery&& other) noexcept
    : db_(other.db_), stmt_(other.stmt_), eof_(other.eof_)
{
    other.db_ = nullptr;
    other.stmt_ = nullptr;
    other.eof_ = true;
}

SqlQuery& SqlQuery::operator=(SqlQuery&& other) noexcept
{
    // Without this test, a self-assignment would finalize the very statement it is about to keep.
    if (this != &other) {
        Finalize();
        db_ = other.db_;
        stmt_ = other.stmt_;
        eof_ = other.eof_;
        other.db_ = nullptr;
        other.stmt_ = nullptr;
        other.eof_ = true;
    }
    return *this;
}

SqlQuery::~SqlQuery() { Finalize(); }

void SqlQuery::Finalize()
{
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    eof_ = true;
}

void SqlQuery::NextRow()
{
    if (!stmt_) throw SqlException(SQLITE_MISUSE, "query is finished");
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return;
    // Set on errors too, so a caller that catches the exception doesn't go on reading a stale row.
    eof_ = true;
    if (rc != SQLITE_DONE) ThrowFrom(db_, rc);
}

int SqlQuery::NumFields() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

// The comparison is case-sensitive, and the first of several columns with the same name wins. Only
// the statement is needed, not a current row, so this also works on an empty result.
int SqlQuery::FieldIndex(const char* name) const
{
    if (stmt_ && name) {
        int n = sqlite3_column_count(stmt_);
        for (int i = 0; i < n; ++i) {
            const char* col = sqlite3_column_name(stmt_, i);
            if (col && std::strcmp(col, name) == 0) return i;
        }
    }
    throw SqlException(SQLITE_ERROR, std::string("no such field: ") + (name ? name : ""));
}

// SQLite leaves column reads without a row or beyond the last column undefined, so the field
// getters check here first.
void SqlQuery::CheckRow(int field) const
{
    if (!stmt_ || eof_) throw SqlException(SQLITE_MISUSE, "no current row");
    if (field < 0 || field >= sqlite3_column_count(stmt_))
        throw SqlException(SQLITE_RANGE, "field index out of range");
}

SqlType SqlQuery::FieldType(int field) const
{
    CheckRow(field);
    // SqlType has the numbers of SQLite's own type codes, so a cast is enough. Ask for the type
    // before reading the field as text, because SQLite leaves it undefined after a conversion.
    return static_cast<SqlType>(sqlite3_column_type(stmt_, field));
}

bool SqlQuery::FieldIsNull(int field) const { return FieldType(field) == SqlType::Null; }

int64_t SqlQuery::GetInt64Field(int field, int64_t nullValue) const
{
    CheckRow(field);
    // SQLite itself would read NULL as 0, which could not be told from a stored 0.
    if (sqlite3_column_type(stmt_, field) == SQLITE_NULL) return nullValue;
    return sqlite3_column_int64(stmt_, field);
}

int SqlQuery::GetIntField(int field, int nullValue) const
{
    CheckRow(field);
    if (sqlite3_column_type(stmt_, field) == SQLITE_NULL) return nullValue;
    // Keeps only the low 32 bits: a stored 4294967297 reads as 1. Larger values need
    // GetInt64Field.
    return sqlite3_column_int(stmt_, field);
}

std::string SqlQuery::GetTextField(int field) const
{
    CheckRow(field);
    if (sqlite3_column_type(stmt_, field) == SQLITE_NULL) return std::string();
    // Asking for the text first and its byte count afterwards is the order SQLite documents;
    // a TEXT value in a UTF-8 database comes out exactly as it was stored.
    const unsigned char* text = sqlite3_column_text(stmt_, field);
    int bytes = sqlite3_column_bytes(stmt_, field);
    if (!text) {
        if (sqlite3_errcode(db_) == SQLITE_NOMEM) ThrowFrom(db_, SQLITE_NOMEM);
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(text), size_t(bytes));
}

// ---- SqlDatabase ---------------------------------------------------------------------------

SqlDatabase::~SqlDatabase() { Close(); }

void SqlDatabase::Open(const std::string& utf8Path, bool create, bool followLinks)
{
    Close();
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | (followLinks ? 0 : SQLITE_OPEN_NOFOLLOW);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(utf8Path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. The message belongs to it and
        // must be copied before the handle is closed.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db) sqlite3_close(db);
        throw SqlException(rc, message);
    }
    // Set only on success, so after a failed Open the object is closed, whatever it held before.
    db_ = db;
}

void SqlDatabase::Open(WStringView path, bool create, bool followLinks) { Open(NativePath(path), create, followLinks); }

void SqlDatabase::Close()
{
    // With unfinished statements, close_v2 delays the real close until the last one is finalized,
    // where sqlite3_close would refuse.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlDatabase::CheckOpen() const
{
    if (!db_) throw SqlException(SQLITE_MISUSE, "database is not open");
}

void SqlDatabase::SetBusyTimeout(int milliseconds)
{
    CheckOpen();
    sqlite3_busy_timeout(db_, milliseconds);
}

int SqlDatabase::ExecDML(const std::string& sql)
{
    CheckOpen();
    char* error = nullptr;
    // Stops at the first failing statement; earlier ones in the same text stay in effect unless a
    // surrounding transaction is rolled back.
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw SqlException(rc, message);
    }
    // SQLite counts only INSERT, UPDATE and DELETE here; after a BEGIN or CREATE TABLE the earlier
    // number still stands.
    return sqlite3_changes(db_);
}

SqlQuery SqlDatabase::ExecQuery(const std::string& sql)
{
    CheckOpen();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) ThrowFrom(db_, rc);
    // A text of only blanks or comments prepares without error but gives no statement. Of several
    // statements, only the first is run.
    if (!stmt) throw SqlException(SQLITE_MISUSE, "empty statement");
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return SqlQuery(db_, stmt, false);
    if (rc == SQLITE_DONE) return SqlQuery(db_, stmt, true);
    // Copied before sqlite3_finalize, which may change the connection's message.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    throw SqlException(rc, message);
}

int64_t SqlDatabase::ExecScalar(const std::string& sql)
{
    SqlQuery q = ExecQuery(sql);
    if (q.Eof() || q.NumFields() < 1) throw SqlException(SQLITE_ERROR, "scalar query gave no value");
    return q.GetInt64Field(0);
}

int64_t SqlDatabase::LastRowId() const
{
    CheckOpen();
    return sqlite3_last_insert_rowid(db_);
}

// ---- SqlTransaction ------------------------------------------------------------------------

SqlTransaction::SqlTransaction(SqlDatabase& db, Kind kind) : db_(db)
{
    // If BEGIN throws, construction fails and the destructor does not run, so no ROLLBACK is sent.
    db_.ExecDML(kind == Immediate ? "BEGIN IMMEDIATE;" : "BEGIN;");
    open_ = true;
}

SqlTransaction::~SqlTransaction()
{
    if (!open_) return;
    // An exception leaving a destructor would end the program.
    try {
        db_.ExecDML("ROLLBACK;");
    } catch (...) {
        // SQLite may have rolled back on its own after the failure; nothing is left to undo.
    }
}

void SqlTransaction::Commit()
{
    db_.ExecDML("COMMIT;");
    // Reached only when COMMIT succeeded. After a failed one, open_ stays true and the destructor
    // rolls back.
    open_ = false;
}

bool CreateDatabaseFile(WStringView path, const char* const* statements, size_t count, bool followLinks)
{
    // Returning before the try block keeps the cleanup below from removing the link.
    if (!followLinks && IsLinkOnDisk(path)) return false;
    try {
        SqlDatabase db;
        db.Open(path, true, followLinks);
        db.SetBusyTimeout(DatabaseBusyTimeout());
        // Declared after db, so it is destroyed first: on an exception the rollback runs, then the
        // connection closes, and only then does the handler remove the file.
        SqlTransaction tx(db, SqlTransaction::Immediate);
        for (size_t i = 0; i < count; ++i) db.ExecDML(statements[i]);
        tx.Commit();
        return true;
    } catch (...) {
        // The path must not name a database worth keeping: Open accepts an existing file, and a
        // later failure removes it just the same.
        const std::string native = NativePath(path);
        std::remove(native.c_str());
        std::remove((native + "-journal").c_str());
        return false;
    }
}
