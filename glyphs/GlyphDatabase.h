// The glyph database: one SQLite file, named by "Quorlen.ini" beside the executable, whose table
// WordsTable holds every saved version of every hand-made glyph. At most one version of a
// character is in use (UseFlag 1).
//
// CGlyphDatabase is the descriptor (the file's path and the glyph header size), a record that
// the application object owns, plus the operations on the file. The descriptor holds one
// connection to the file, opened at the first operation and opened again when the path changes
// or another file took the path's place; a look-up therefore costs one indexed query and not the
// opening of the file. Each operation that writes runs its statements inside one transaction; a
// look-up is a single statement, a transaction of its own. Operations
// return 0 on success and -1 on failure (a missing row, a locked or corrupt file, a stored record
// that fails its checks); a failed operation leaves the file as it was. User-interface thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "glyphs/GlyphRecord.h"
#include "platform/Text.h"

class CGlyphDatabase {
public:
    // The database file as read from the INI file. File tests use it as it is (a relative path
    // is taken from the current folder); SQLite receives it in UTF-8.
    WString Path;
    // Set to 148 when the database is made ready.
    int32_t HeaderSize = 0;

    // Path = key "database" of section "path" in <executable folder>/Quorlen.ini, "error" when
    // the file or the key is missing. Always 0.
    int ReadPath();
    // Sets the header size; when the file is missing, creates its missing folders, the file and
    // the three tables; an empty file gets the three tables too. An existing glyph database gets
    // the index on the character column when it lacks one. -1 when the database cannot serve:
    // the file could not be made (nothing is left behind), is no database, or has no WordsTable
    // (such a file is left as it is).
    int EnsureCreated();

    // A new version of the character, made the one in use. The header gives type, width, height,
    // mode (0 or 1) and L; the payload is L - 1 bytes in mode 0, L - 9 in mode 1 (scrambled here
    // with the key pads from random offsets). -1 when the lengths do not agree, or when the new
    // row would not read back as a version (its id is always one that cells can keep: when the
    // largest id in the table is at 2^31 - 1, the lowest free one is taken; none free is -1).
    int InsertVersion(char16_t code, const GlyphRecordHeader& header, const uint8_t* payload,
                      size_t payloadLength);
    // An imported record, made the one in use: the body (L - 1 bytes) is stored as it is.
    int InsertRecord(char16_t code, const GlyphRecordHeader& header, const uint8_t* body,
                     size_t bodyLength);
    // 0 when exactly one row went.
    int DeleteVersion(int32_t wordId);
    // Makes wordId the character's only version in use; -1 (nothing changed) when the character
    // has no version of that id (none at all, or one of another character).
    int ActivateVersion(char16_t code, int32_t wordId);
    // The version in use of the character; -1 (outputs untouched) when there is none.
    int LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record);
    // One version of the character; inUse is 1 only when its UseFlag is 1.
    int LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record);

    // Every sound version of the character in ascending WordId, handed over as (UseFlag, WordId,
    // record); the receiver takes the record. All rows are read before the first is handed over,
    // so a failing file hands over nothing. 0, also when there is no version.
    using VersionSink = std::function<void(uint8_t useFlag, int32_t wordId, GlyphRecord&& record)>;
    int ListVersions(char16_t code, const VersionSink& sink);
    // The WordIds of the same versions in the same order (only those in use when asked), read
    // from the character's index alone: no record is read, so rows whose record is not sound
    // are among them (LoadVersion tells). 0 or -1, as above.
    using VersionIdSink = std::function<void(int32_t wordId)>;
    int ListVersionIds(char16_t code, const VersionIdSink& sink, bool onlyInUse = false);

    CGlyphDatabase();
    ~CGlyphDatabase();
    // A copy has the same path and opens its own connection.
    CGlyphDatabase(const CGlyphDatabase& other);
    CGlyphDatabase& operator=(const CGlyphDatabase& other);

    // Closes the held connection (the next operation opens it again).
    void Disconnect();

private:
    struct Connection;
    // The held connection to Path, opened or opened again as needed; throws when the file cannot
    // be opened.
    Connection& Connect();
    void InsertStored(char16_t code, const std::vector<uint8_t>& stored);
    std::unique_ptr<Connection> connection_;
};

// The application's one glyph database descriptor, filled at start-up and used for the whole run
// by the glyph cache, the editor, the import and word management.
CGlyphDatabase& TheGlyphDatabase();
