/*
 * Answers which glyph a character uses and paints it, going from the cached lists to the store
 * only when they hold no answer. FindGlyph tries the missing codes, then the cached version in
 * use, then the store; DrawGlyph starts from the id the cell holds and falls back to the version
 * in use. A loaded record passes through AddEntry, which picks a builder by type, and Insert,
 * which applies the count and byte limits. Both lists must stay sorted by code, because the
 * searches are binary. Indices and version pointers hold only until the next insertion or
 * deletion.
 */
#include "glyphs/WordCache.h"

#include <algorithm>
#include <new>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphPayload.h"

namespace {

// Asks for the database anew on each call and keeps no state of its own, so one shared instance
// can serve every cache.
class DatabaseStore final : public GlyphStore {
public:
    int LoadActive(char16_t code, int32_t& wordId, GlyphRecord& record) override
    {
        return TheGlyphDatabase().LoadActive(code, wordId, record);
    }
    int LoadVersion(char16_t code, int32_t wordId, uint8_t& inUse, GlyphRecord& record) override
    {
        return TheGlyphDatabase().LoadVersion(code, wordId, inUse, record);
    }
};

// Cells hold one UTF-16 unit; anything else can have no glyph.
bool IsGlyphCode(int64_t code) { return code >= 0 && code <= 0xFFFF; }

// One step of a wrapping eviction cursor (it never turns negative).
void Advance(int32_t& cursor) { cursor = cursor == INT32_MAX ? 0 : cursor + 1; }

}   // namespace

GlyphStore& GlyphDatabaseStore()
{
    static DatabaseStore store;
    return store;
}

// The store is only borrowed: it must outlive the last lookup or draw that may load from it.
CWordCache::CWordCache(GlyphStore* store) : store_(store) {}

CWordCache::~CWordCache() { Clear(); }

// Decided at each load and not once in the constructor, so SetStore takes effect with the next
// read.
GlyphStore& CWordCache::Store() const { return store_ ? *store_ : GlyphDatabaseStore(); }

void CWordCache::SetStore(GlyphStore* store) { store_ = store; }

const CMemWordBase* CWordCache::VersionAt(int32_t index) const
{
    return index >= 0 && index < VersionCount() ? versions_[size_t(index)].get() : nullptr;
}

// The pointer leads into the vector itself, so adding or removing a missing code can invalidate
// it. Looking at an entry this way does not raise its hits.
const MissingGlyphCode* CWordCache::MissingAt(int32_t index) const
{
    return index >= 0 && index < MissingCount() ? &missing_[size_t(index)] : nullptr;
}

// ---- Renderers -------------------------------------------------------------------------------------

int CWordCache::FindGlyph(int32_t& wordId, uint32_t code, const WordsRun& run)
{
    if (!(run.Format().flags & kFormatUseGlyphs)) return -1;
    if (!IsGlyphCode(code)) return -1;
    // Loading allocates records, images and list entries. When memory runs out the character falls
    // back to the font for this lookup, and wordId keeps the caller's value.
    try {
        int32_t index = -1;
        // Asked first because a hit ends the lookup without touching the store. It also raises the
        // entry's hits, which keeps often typed characters in the list when it ages.
        if (FindMissing(code, index) == 0) return -1;
        int32_t id = -1;
        if (FindInUse(code, id, index) == 0) {
            wordId = id;
            return 0;
        }
        if (LoadActive(run, code, id)) {
            wordId = id;
            return 0;
        }
        // Reached for a record that cannot be built as well as for a character without one. Either
        // way the store is not asked again until the code is evicted, removed or cleared.
        AddMissing(code);
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

int CWordCache::DrawGlyph(const WordsRun& run, WordCell& cell, gdip::Graphics& graphics, int32_t left, int32_t top,
                          int32_t right, int32_t bottom)
{
    // The check takes a 64-bit signed value, so a negative code is refused here before the cast
    // below could turn it into a large positive one.
    if (!IsGlyphCode(cell.code)) return -1;
    const uint32_t code = uint32_t(cell.code);
    const ARGB colour = run.Format().colour;
    try {
        int32_t index = -1;
        // The cell's own id comes before the version in use, so text already written keeps the
        // glyph it was given after another version has become the current one.
        if (FindVersion(code, cell.glyphId, index) == 0) {
            DrawVersion(*versions_[size_t(index)], colour, graphics, left, top, right, bottom);
            return 0;
        }
        if (DrawVersionFromDatabase(run, code, cell.glyphId, graphics, left, top, right, bottom) == 0) return 0;
        int32_t id = -1;
        if (FindInUse(code, id, index) == 0) {
            // The cell takes over the new id, so its next paint finds the version in the first
            // search.
            cell.glyphId = id;
            DrawVersion(*versions_[size_t(index)], colour, graphics, left, top, right, bottom);
            return 0;
        }
        if (CMemWordBase* version = LoadActive(run, code, id)) {
            cell.glyphId = id;
            DrawVersion(*version, colour, graphics, left, top, right, bottom);
            return 0;
        }
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

// ---- Keeping in step with the glyph database ------------------------------------------------------

int CWordCache::RemoveVersion(uint32_t code, int32_t wordId)
{
    int32_t index = -1;
    if (FindVersion(code, wordId, index) != 0) return -1;
    Delete(size_t(index));
    return 0;
}

int CWordCache::SetInUse(uint32_t code, int32_t wordId, bool inUse)
{
    int32_t index = -1;
    if (FindVersion(code, wordId, index) != 0) return -1;
    CMemWordBase& version = *versions_[size_t(index)];
    // Clearing the flag leaves the version where it stands; FindInUse goes by the flag and not by
    // the position.
    if (!inUse) {
        version.Flags &= uint16_t(~CMemWordBase::kInUse);
        return 0;
    }
    // Other versions of the code keep their flags. If two are flagged, FindInUse reports the one
    // nearer the front, which is the one moved there below.
    version.Flags |= CMemWordBase::kInUse;
    const size_t first = FirstOfCode(code);
    // Both places lie within the run of the same code, so a swap keeps the list sorted. With ids
    // 5, 7, 9, putting 9 in use gives 9, 7, 5; the order of the others carries no meaning.
    if (first < size_t(index)) std::swap(versions_[first], versions_[size_t(index)]);
    return 0;
}

int CWordCache::FindInUse(uint32_t code, int32_t& wordId, int32_t& index) const
{
    // The version in use stands first among its code's versions; the whole run of the code is
    // looked at so that a flag set out of order is still found.
    for (size_t i = FirstOfCode(code); i < versions_.size() && versions_[i]->Code == code; ++i) {
        if (versions_[i]->InUse()) {
            wordId = versions_[i]->WordId;
            index = int32_t(i);
            return 0;
        }
    }
    return -1;
}

int CWordCache::RemoveMissing(uint32_t code)
{
    const auto it = std::lower_bound(missing_.begin(), missing_.end(), code,
                                     [](const MissingGlyphCode& m, uint32_t c) { return m.code < c; });
    if (it == missing_.end() || it->code != code) return -1;
    missing_.erase(it);
    return 0;
}

void CWordCache::ForgetInUse(uint32_t code)
{
    // The result is ignored: a code that was never remembered as missing is the normal case here.
    RemoveMissing(code);
    int32_t id = -1, index = -1;
    while (FindInUse(code, id, index) == 0) SetInUse(code, id, false);
}

// The cursors and useClock_ keep their values. A cursor beyond the emptied list does no harm,
// since it is reduced modulo the list size when next used.
void CWordCache::Clear()
{
    for (auto& version : versions_) version->ReleaseImage();
    versions_.clear();
    missing_.clear();
}

// ---- Searches ----------------------------------------------------------------------------------------

size_t CWordCache::FirstOfCode(uint32_t code) const
{
    // For a code without versions this is the place where one would be inserted. With codes 65,
    // 65, 70 a search for 66 gives index 2, so callers compare the Code found there before using
    // it.
    const auto it = std::lower_bound(versions_.begin(), versions_.end(), code,
                                     [](const std::unique_ptr<CMemWordBase>& v, uint32_t c) { return v->Code < c; });
    return size_t(it - versions_.begin());
}

int CWordCache::FindVersion(uint32_t code, int32_t wordId, int32_t& index) const
{
    // Ids are not sorted within a code, so the code's whole run is walked.
    for (size_t i = FirstOfCode(code); i < versions_.size() && versions_[i]->Code == code; ++i) {
        if (versions_[i]->WordId == wordId) {
            index = int32_t(i);
            return 0;
        }
    }
    return -1;
}

int CWordCache::FindMissing(uint32_t code, int32_t& index)
{
    // Settles codes outside the remembered range without a search. The empty test must come first,
    // as front and back need an element.
    if (missing_.empty() || code < missing_.front().code || code > missing_.back().code) return -1;
    const auto it = std::lower_bound(missing_.begin(), missing_.end(), code,
                                     [](const MissingGlyphCode& m, uint32_t c) { return m.code < c; });
    if (it == missing_.end() || it->code != code) return -1;
    // Cut to 16 bits, 65535 is followed by 0, which makes the entry a candidate for the next
    // eviction.
    it->hits = uint16_t(it->hits + 1);
    index = int32_t(it - missing_.begin());
    return 0;
}

// ---- Ageing ------------------------------------------------------------------------------------------

int CWordCache::Trim()
{
    if (VersionCount() < kCapacity) return -1;
    if (versionCursor_ < 0) versionCursor_ = 0;
    // A round that finds no unused version is followed by another halving, so the loop ends: a
    // count of 5 goes to 2, 1 and then 0. Often drawn versions thus survive more rounds than
    // rarely drawn ones.
    while (VersionCount() >= kCapacity) {
        for (auto& version : versions_) version->UseCount /= 2;
        // One pass along the list from the cursor; a removal leaves the cursor on the next one.
        for (int32_t step = 0; step < VersionCount(); ++step) {
            // Reduced by the present size, because the cursor may lie beyond a list that has
            // shrunk: cursor 300 with 256 versions means position 44.
            const size_t position = size_t(versionCursor_ % VersionCount());
            if (versions_[position]->UseCount == 0) {
                Delete(position);
                if (VersionCount() < kCapacity) return 0;
            } else {
                Advance(versionCursor_);
            }
        }
    }
    return 0;
}

int CWordCache::AddMissing(uint32_t code)
{
    const MissingGlyphCode entry{code, 1};
    int32_t known = -1;
    // The search counts as a hit on an entry that is already there.
    if (FindMissing(code, known) == 0) return 0;   // already remembered
    if (MissingCount() >= kCapacity) {
        if (missingCursor_ < 0) missingCursor_ = 0;
        while (MissingCount() >= kCapacity) {
            // An entry never found again after it was made has 1 hit and drops to 0 in the first
            // round, so it goes before codes that are looked up repeatedly.
            for (MissingGlyphCode& m : missing_) m.hits = uint16_t(m.hits >> 1);
            for (int32_t step = 0; step < MissingCount() && MissingCount() >= kCapacity; ++step) {
                const size_t position = size_t(missingCursor_ % MissingCount());
                if (missing_[position].hits == 0)
                    missing_.erase(missing_.begin() + std::ptrdiff_t(position));
                else
                    Advance(missingCursor_);
            }
        }
    }
    // Searched only now, because the evictions above shift the positions.
    const auto it = std::lower_bound(missing_.begin(), missing_.end(), code,
                                     [](const MissingGlyphCode& m, uint32_t c) { return m.code < c; });
    missing_.insert(it, entry);
    return 0;
}

// ---- Loading and building -------------------------------------------------------------------------

CMemWordBase* CWordCache::LoadActive(const WordsRun& run, uint32_t code, int32_t& wordId)
{
    int32_t id = -1;
    GlyphRecord record;
    // The cast loses nothing: both callers have already refused codes above 0xFFFF.
    if (Store().LoadActive(char16_t(code), id, record) != 0) return nullptr;
    CMemWordBase* version = AddEntry(std::move(record), code, id, true, run.Format().colour);
    if (version) wordId = id;
    return version;
}

int CWordCache::DrawVersionFromDatabase(const WordsRun& run, uint32_t code, int32_t wordId, gdip::Graphics& graphics,
                                        int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (wordId < 0) return -1;   // no row has such an id
    uint8_t inUse = 0;
    GlyphRecord record;
    if (Store().LoadVersion(char16_t(code), wordId, inUse, record) != 0) return -1;
    // Any flag other than 1 counts as not in use. Such a version goes last among its code's
    // versions, and FindInUse passes over it.
    CMemWordBase* version = AddEntry(std::move(record), code, wordId, inUse == 1, run.Format().colour);
    if (!version) return -1;
    DrawVersion(*version, run.Format().colour, graphics, left, top, right, bottom);
    return 0;
}

CMemWordBase* CWordCache::AddEntry(GlyphRecord&& taken, uint32_t code, int32_t wordId, bool inUse, ARGB colour)
{
    // The builders copy what they need; the record goes when this returns.
    const GlyphRecord record = std::move(taken);
    const uint8_t* payload = nullptr;
    size_t length = 0;
    // The size is tested before the header is read from the data, so a record shorter than a
    // header is never parsed.
    if (record.size() < size_t(kGlyphHeaderSize) || !GlyphRecordPayload(record, payload, length)) return nullptr;
    const GlyphRecordHeader header = ReadGlyphHeader(record.data());
    if (header.type == kGlyphTypeBits) return AddBitmapEntry(header, payload, length, code, wordId, inUse, colour);
    if (header.type == kGlyphTypeFittedBits)
        return AddFittedBitmapEntry(header, payload, length, code, wordId, inUse, colour);
    if (header.type >= kGlyphTypeFirstPicture && header.type <= kGlyphTypeLastPicture)
        return AddPictureEntry(payload, length, code, wordId, inUse);
    if (header.type >= kGlyphTypeFirstFittedPicture && header.type <= kGlyphTypeLastFittedPicture)
        return AddFittedPictureEntry(payload, length, code, wordId, inUse);
    return nullptr;
}

CMemWordBase* CWordCache::AddBitmapEntry(const GlyphRecordHeader& header, const uint8_t* payload, size_t length,
                                         uint32_t code, int32_t wordId, bool inUse, ARGB colour)
{
    // The version stays outside the list until Init succeeds. A failed build is freed here and has
    // evicted nothing; the other three builders work the same way.
    auto version = std::make_unique<CMemWordBitmap>();
    if (version->Init(code, wordId, inUse, payload, length, header.width, header.height, colour) != 0) return nullptr;
    return Insert(std::move(version));
}

CMemWordBase* CWordCache::AddFittedBitmapEntry(const GlyphRecordHeader& header, const uint8_t* payload,
                                               size_t length, uint32_t code, int32_t wordId, bool inUse, ARGB colour)
{
    auto version = std::make_unique<CBmpNotNorm>();
    if (version->Init(code, wordId, inUse, payload, length, header.width, header.height, colour) != 0) return nullptr;
    return Insert(std::move(version));
}

CMemWordBase* CWordCache::AddPictureEntry(const uint8_t* payload, size_t length, uint32_t code, int32_t wordId,
                                          bool inUse)
{
    // Pictures get neither the header's size nor a colour: only the payload bytes go into Init.
    auto version = std::make_unique<CMemWordPic>();
    if (version->Init(code, wordId, payload, length, inUse) != 0) return nullptr;
    return Insert(std::move(version));
}

CMemWordBase* CWordCache::AddFittedPictureEntry(const uint8_t* payload, size_t length, uint32_t code,
                                                int32_t wordId, bool inUse)
{
    auto version = std::make_unique<CPicOrigin>();
    if (version->Init(code, wordId, payload, length, inUse) != 0) return nullptr;
    return Insert(std::move(version));
}

CMemWordBase* CWordCache::Insert(std::unique_ptr<CMemWordBase> version)
{
    // Room first, so that the list never holds more than kCapacity versions; then the new one
    // goes where the version order puts it.
    versions_.reserve(versions_.size() + 1);
    // The reserve above comes first so that running out of memory throws before anything is
    // evicted, and the insertion below needs no reallocation. Trim cannot pick the new version,
    // whose UseCount is still 0, because it is not in the list yet.
    Trim();
    CMemWordBase* added = version.get();
    // A version in use goes first among its code's versions, any other one last.
    const size_t first = FirstOfCode(added->Code);
    size_t at = first;
    if (!added->InUse())
        while (at < versions_.size() && versions_[at]->Code == added->Code) ++at;
    versions_.insert(versions_.begin() + std::ptrdiff_t(at), std::move(version));
    added->LastUse = ++useClock_;
    // Runs after the insertion so that the new version's pixels count too. Passing it as the one
    // to keep is what lets the callers draw through the returned pointer.
    KeepWithinBudget(added);
    return added;
}

size_t CWordCache::PixelBytes() const
{
    size_t total = 0;
    for (const auto& version : versions_) total += version->PixelBytes();
    return total;
}

void CWordCache::KeepWithinBudget(const CMemWordBase* keep)
{
    // Added up afresh because a version's bytes can change when it is drawn. Growth from drawing
    // is noticed at the next insertion, not at the draw itself.
    size_t total = PixelBytes();
    // With more than one version left there is one besides `keep` to delete. At 65 MB, dropping an
    // oldest version of 3 MB gives 62 MB and ends the loop.
    while (total > kByteBudget && versions_.size() > 1) {
        size_t oldest = versions_.size();
        // `oldest` equal to the list size means none is chosen yet; that test comes before the
        // comparison, which would otherwise index past the end.
        for (size_t i = 0; i < versions_.size(); ++i)
            if (versions_[i].get() != keep && (oldest == versions_.size() || versions_[i]->LastUse < versions_[oldest]->LastUse))
                oldest = i;
        // Subtracted before Delete, which releases the image whose bytes are counted here.
        total -= versions_[oldest]->PixelBytes();
        Delete(oldest);
    }
}

void CWordCache::DrawVersion(CMemWordBase& version, ARGB colour, gdip::Graphics& graphics, int32_t left, int32_t top,
                             int32_t right, int32_t bottom)
{
    // Each draw or insertion takes a higher stamp, so the lowest LastUse marks the version left
    // untouched longest.
    version.LastUse = ++useClock_;
    version.Draw(colour, left, top, right, bottom, graphics);
}

// Later versions move down one place, so indices held by a caller go stale. versionCursor_ is left
// alone, which in Trim makes it point at the version that followed.
void CWordCache::Delete(size_t index)
{
    versions_[index]->ReleaseImage();
    versions_.erase(versions_.begin() + std::ptrdiff_t(index));
}

CWordCache& TheWordCache()
{
    static CWordCache cache;
    return cache;
}
