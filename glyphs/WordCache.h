// The application's one glyph cache: which hand-made glyph version a character of a run uses,
// and drawing a cell's version into its rectangle. Renderers of typed text ask it when they make
// a character cell and when they paint one; the glyph editor, word management and the glyph
// import tell it when the glyph database changes.
//
// It keeps decoded versions (at most 256, sorted by code with the version in use first among a
// code's versions) and the codes known to have no glyph in use (at most 256, sorted), so that
// the database is read once per character and not per cell or per paint. Both lists age by
// halving their counts when full and evicting from a cursor that wraps along the list.
//
// The cache owns its versions. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/TextRecords.h"
#include "glyphs/GlyphRecord.h"
#include "glyphs/MemWordBase.h"
#include "platform/Graphics.h"

// Where the cache reads versions from: the glyph database unless another store is put in place.
class GlyphStore {
public:
    virtual ~GlyphStore() = default;
    // The character's version in use; -1 when there is none or it cannot be read.
    virtual int LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record) = 0;
    // One version by id, with its in-use flag; -1 when there is no such row.
    virtual int LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record) = 0;
};

// The application's glyph database (TheGlyphDatabase()) as a store.
GlyphStore& GlyphDatabaseStore();

// A code remembered as having no glyph in use.
struct MissingGlyphCode {
    uint32_t code = 0;
    uint16_t hits = 1;   // 1 when made, +1 per lookup that finds it (wrapping), halved by ageing
};

class CWordCache {
public:
    // The most versions and missing codes kept; each list ages when it reaches this size.
    static constexpr int32_t kCapacity = 256;
    // The most bytes of pixels the versions hold together: when a new version takes them over,
    // the versions drawn longest ago go (the new one always stays).
    static constexpr size_t kByteBudget = size_t(64) << 20;

    // Reads from `store`, or from the glyph database when null (not owned).
    explicit CWordCache(GlyphStore* store = nullptr);
    ~CWordCache();
    CWordCache(const CWordCache&) = delete;
    CWordCache& operator=(const CWordCache&) = delete;

    // ---- Renderers --------------------------------------------------------------------------

    // The WordId of the version in use for a character of a run whose format asks for hand-made
    // glyphs: 0 with wordId set, or -1 (no glyph: the cell is drawn with the font). A run without
    // the glyph flag gets -1 at once. A code without a glyph is remembered, so only its first
    // lookup reads the database.
    int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun& run);
    // Draws the cell's version into (left, top)-(right, bottom) in the run's colour: the cached
    // version of the cell's glyph id, else that version loaded again by id, else the character's
    // version in use (the cell's glyph id then becomes its WordId). -1 when the character has no
    // version at all: the caller draws the font character (the cell's glyph id is then -1).
    int DrawGlyph(const WordsRun& run, WordCell& cell, gdip::Graphics& graphics, int32_t left,
                  int32_t top, int32_t right, int32_t bottom);

    // ---- Keeping in step with the glyph database --------------------------------------------

    // Releases, deletes and removes that cached version (after it was deleted from the database).
    // -1 when it is not cached.
    int RemoveVersion(uint32_t code, int32_t wordId);
    // Sets or clears a cached version's in-use flag; setting it also moves the version to the
    // front of its code's versions. -1 (nothing changed) when the version is not cached.
    int SetInUse(uint32_t code, int32_t wordId, bool inUse);
    // The cached version in use of a code (its WordId and its index in the version list); -1 when
    // none is cached.
    int FindInUse(uint32_t code, int32_t& wordId, int32_t& index) const;
    // Forgets that the code has no glyph, so that its next lookup asks the database. -1 when it
    // was not remembered.
    int RemoveMissing(uint32_t code);
    // A version of the code became the one in use in the database (saved, imported): the code is
    // no longer missing and no older cached version stays in use, so text takes the new version
    // from its next lookup on.
    void ForgetInUse(uint32_t code);
    // Releases and deletes every version and every missing code (application exit).
    void Clear();

    // ---- Inspection -------------------------------------------------------------------------

    // Index of the cached version (code, wordId) in the version list; -1 when not cached.
    int FindVersion(uint32_t code, int32_t wordId, int32_t& index) const;
    int32_t VersionCount() const { return int32_t(versions_.size()); }
    const CMemWordBase* VersionAt(int32_t index) const;
    int32_t MissingCount() const { return int32_t(missing_.size()); }
    const MissingGlyphCode* MissingAt(int32_t index) const;
    int32_t VersionCursor() const { return versionCursor_; }
    // The bytes of pixels the cached versions hold.
    size_t PixelBytes() const;

    // Reads from another store from now on (null: the glyph database). Cached content stays.
    void SetStore(GlyphStore* store);

private:
    using VersionList = std::vector<std::unique_ptr<CMemWordBase>>;

    // The first version of the code (lower bound by code); versions_.size() when none.
    size_t FirstOfCode(uint32_t code) const;
    int FindMissing(uint32_t code, int32_t& index);
    int AddMissing(uint32_t code);
    int Trim();

    // Loads the version in use, ages the list and adds the version with its in-use flag set.
    // The version added, or null.
    CMemWordBase* LoadActive(const WordsRun& run, uint32_t code, int32_t& wordId);
    // Loads one version by id, ages the list, adds it with the database's in-use flag and draws
    // it. -1 when it could not be had.
    int DrawVersionFromDatabase(const WordsRun& run, uint32_t code, int32_t wordId, gdip::Graphics& graphics,
                                int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Builds a version of a record by its type and adds it in order; null (nothing added) for a
    // type without a glyph or a record that fails its checks. The record is freed either way.
    CMemWordBase* AddEntry(GlyphRecord&& record, uint32_t code, int32_t wordId, bool inUse, ARGB colour);
    CMemWordBase* AddBitmapEntry(const GlyphRecordHeader& header, const uint8_t* payload, size_t length,
                                 uint32_t code, int32_t wordId, bool inUse, ARGB colour);
    CMemWordBase* AddFittedBitmapEntry(const GlyphRecordHeader& header, const uint8_t* payload, size_t length,
                                       uint32_t code, int32_t wordId, bool inUse, ARGB colour);
    CMemWordBase* AddPictureEntry(const uint8_t* payload, size_t length, uint32_t code, int32_t wordId, bool inUse);
    CMemWordBase* AddFittedPictureEntry(const uint8_t* payload, size_t length, uint32_t code, int32_t wordId,
                                        bool inUse);
    CMemWordBase* Insert(std::unique_ptr<CMemWordBase> version);
    void Delete(size_t index);
    // Drops the versions drawn longest ago, but never `keep`, while over the byte budget.
    void KeepWithinBudget(const CMemWordBase* keep);
    // Draws a cached version and marks it as just used.
    void DrawVersion(CMemWordBase& version, ARGB colour, gdip::Graphics& graphics, int32_t left, int32_t top,
                     int32_t right, int32_t bottom);

    GlyphStore& Store() const;

    VersionList versions_;
    int32_t versionCursor_ = 0;
    std::vector<MissingGlyphCode> missing_;
    int32_t missingCursor_ = 0;
    GlyphStore* store_ = nullptr;
    uint64_t useClock_ = 0;   // LastUse stamps
};

// The cache the application owns.
CWordCache& TheWordCache();
