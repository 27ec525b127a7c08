// The small SQLite wrapper: a connection, a query over its result rows, an exception for every
// SQLite failure, statements formatted with SQLite's own printf, and a transaction guard.
//
// TEXT columns are handed out as the raw bytes SQLite holds: the stored blob texts are not valid
// UTF-8 and must never pass through a UTF-16 or toolkit string. File names go to SQLite in UTF-8.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/Text.h"

struct sqlite3;
struct sqlite3_stmt;

// How long every program operation lets a statement wait for another connection that holds the
// file. Tests shorten it so that a locked file fails fast (0 restores the normal value).
constexpr int kDatabaseBusyTimeoutMs = 60000;
int DatabaseBusyTimeout();
void SetDatabaseBusyTimeoutForTest(int milliseconds);

// Raised on every SQLite failure: opening, preparing, stepping, out of memory, a missing column.
class SqlException : public std::runtime_error {
public:
    SqlException(int code, const std::string& message);
    int Code() const { return code_; }

private:
    int code_;
};

// sqlite3_mprintf into a std::string: "%Q" quotes a text (NULL for a null pointer), "%d" takes an
// int, "%lu" an unsigned long; the caller passes arguments of exactly those C types.
std::string SqlFormat(const char* format, ...);

// The type of a field of the current row.
enum class SqlType { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// The rows of one SELECT, read one at a time. Owns its prepared statement; must be destroyed (or
// run to its end) before the connection closes or its transaction ends.
class SqlQuery {
public:
    SqlQuery() = default;
    SqlQuery(sqlite3* db, sqlite3_stmt* stmt, bool eof);
    SqlQuery(SqlQuery&& other) noexcept;
    SqlQuery& operator=(SqlQuery&& other) noexcept;
    SqlQuery(const SqlQuery&) = delete;
    SqlQuery& operator=(const SqlQuery&) = delete;
    ~SqlQuery();

    bool Eof() const { return eof_; }
    void NextRow();
    int NumFields() const;
    // Index of the column with that name; throws when there is none.
    int FieldIndex(const char* name) const;
    SqlType FieldType(int field) const;
    bool FieldIsNull(int field) const;
    // NULL reads as nullValue.
    int64_t GetInt64Field(int field, int64_t nullValue = 0) const;
    int GetIntField(int field, int nullValue = 0) const;
    int GetIntField(const char* name, int nullValue = 0) const { return GetIntField(FieldIndex(name), nullValue); }
    // The bytes of a text (or blob) field exactly as stored; NULL reads as an empty string.
    std::string GetTextField(int field) const;
    std::string GetTextField(const char* name) const { return GetTextField(FieldIndex(name)); }
    void Finalize();

private:
    void CheckRow(int field) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool eof_ = true;
};

// One connection. Closed by Close or the destructor.
class SqlDatabase {
public:
    SqlDatabase() = default;
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Opens the file (UTF-8 name); with create, a missing file is made. The name is never read
    // as a URI. Without followLinks, a file name that is a symbolic link is refused.
    void Open(const std::string& utf8Path, bool create, bool followLinks = true);
    void Open(WStringView path, bool create, bool followLinks = true);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    void SetBusyTimeout(int milliseconds);

    // Runs one or more statements; the result is the number of rows the last one changed.
    int ExecDML(const std::string& sql);
    // The first field of the first row (NULL reads as 0); throws when there is no row.
    int64_t ExecScalar(const std::string& sql);
    SqlQuery ExecQuery(const std::string& sql);
    int64_t LastRowId() const;

private:
    void CheckOpen() const;
    sqlite3* db_ = nullptr;
};

// Makes a new database file and runs its create statements in one transaction. On any failure
// the file is removed again (a file without its tables would pass for a made database later)
// and false is returned. Never throws.
bool CreateDatabaseFile(WStringView path, const char* const* statements, size_t count, bool followLinks = true);

// BEGIN on construction, ROLLBACK on destruction unless Commit succeeded. Immediate takes the
// write lock at once, so writers never deadlock on upgrading a read lock.
class SqlTransaction {
public:
    enum Kind { Deferred, Immediate };
    SqlTransaction(SqlDatabase& db, Kind kind);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    void Commit();

private:
    SqlDatabase& db_;
    bool open_ = false;
};
