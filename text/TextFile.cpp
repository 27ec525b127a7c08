#include "text/TextFile.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/Files.h"
#include "text/RunHelpers.h"
#include "text/Words.h"
#include "text/WordsToR.h"
#include "text/WordsBase.h"

static_assert(std::endian::native == std::endian::little, "the stored records are the in-memory bytes");

namespace {

// Limits of what a box or a cell can hold; anything beyond them was never written by a box.
constexpr int32_t kMaxCoordinate = 1 << 28;
constexpr int32_t kMaxFontHeight = 1000;
constexpr int32_t kMaxFormatWord = 10000;
constexpr int32_t kMaxCellPosition = 1 << 24;
constexpr uint16_t kMaxCellSize = 10000;

// Reads records one after another, unmasking them, never past the end.
class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
    bool Take(void* out, size_t n, uint8_t mask)
    {
        if (n > left_) return false;
        std::memcpy(out, p_, n);
        XorMask(static_cast<uint8_t*>(out), n, mask);
        p_ += n;
        left_ -= n;
        return true;
    }
    // True when count records of at least minSize bytes each can still follow.
    bool CanHold(int64_t count, size_t minSize) const
    {
        return count >= 0 && uint64_t(count) <= left_ / minSize;
    }
    size_t Left() const { return left_; }

    static void XorMask(uint8_t* p, size_t n, uint8_t mask)
    {
        for (size_t i = 0; i < n; ++i) p[i] ^= mask;
    }

private:
    const uint8_t* p_;
    size_t left_;
};

bool InRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

bool SoundFormat(const WordsFormat& f)
{
    if (!InRange(f.font.lfHeight, 1, kMaxFontHeight)) return false;
    if (f.direction != kDirectionHorizontal && f.direction != kDirectionVertical) return false;
    if (!InRange(f.spacing, -kMaxFormatWord, kMaxFormatWord) || !InRange(f.lineWord, -kMaxFormatWord, kMaxFormatWord))
        return false;
    // The face name ends within its 32 units.
    for (char16_t c : f.font.lfFaceName)
        if (c == 0) return true;
    return false;
}

bool SoundCell(const WordCell& c)
{
    if (c.code < 0 || c.code > 0xFFFF || c.code == 10) return false;
    if (c.kind != kCellFont && c.kind != kCellGlyph) return false;
    if (c.width > kMaxCellSize || c.height > kMaxCellSize || c.lineHeight > kMaxCellSize) return false;
    return InRange(c.x, -kMaxCellPosition, kMaxCellPosition) && InRange(c.y, -kMaxCellPosition, kMaxCellPosition);
}

bool SoundDescriptor(const BoxDescriptor& d)
{
    const bool horizontal = (d.flags & kBoxHorizontal) != 0, vertical = (d.flags & kBoxVertical) != 0;
    if (horizontal == vertical) return false;
    const RECT& r = d.box;
    for (int32_t v : {r.left, r.top, r.right, r.bottom})
        if (!InRange(v, -kMaxCoordinate, kMaxCoordinate)) return false;
    if (r.right < r.left || r.bottom < r.top) return false;
    if (!CWordsBase::BitmapSizeAllowed(d.bitmapWidth, d.bitmapHeight)) return false;
    // A box shows the top-left part of its bitmap, so the bitmap is never smaller than the box.
    return d.bitmapWidth >= r.right - r.left && d.bitmapHeight >= r.bottom - r.top;
}

// The bitmap a box needs is as large as its rectangle, its cells and the line or column after
// them, or a new box's bitmap when that is larger; it grows in steps. A stored bitmap larger
// than that (with a step to spare) asks for pixels that its text never used.
bool BitmapFitsContent(const BoxDescriptor& d, const std::vector<WordsRun*>& runs)
{
    const bool horizontal = (d.flags & kBoxHorizontal) != 0;
    constexpr int64_t kStep = 400, kMargin = 16;
    int64_t right = horizontal ? CWords::kNewBitmapWidth : CWordsToR::kWidthStep;
    int64_t bottom = horizontal ? CWords::kHeightStep : CWordsToR::kNewBitmapHeight;
    right = std::max<int64_t>(right, d.box.right - d.box.left);
    bottom = std::max<int64_t>(bottom, d.box.bottom - d.box.top);
    int64_t next = 0;   // the line or column after the last cell
    for (const WordsRun* run : runs) {
        next = std::max<int64_t>({next, std::abs(run->rec.format.lineWord), std::abs(run->rec.format.spacing)});
        for (const WordCell* c : run->cells) {
            const int64_t reach = std::max<int64_t>({c->width, c->height, c->lineHeight});
            right = std::max<int64_t>(right, int64_t(c->x) + reach);
            bottom = std::max<int64_t>(bottom, int64_t(c->y) + reach);
        }
    }
    const auto allowed = [&](int64_t extent) { return (extent + next + kMargin + kStep - 1) / kStep * kStep + kStep; };
    return d.bitmapWidth <= allowed(right) && d.bitmapHeight <= allowed(bottom);
}

// Reads count runs, each record with its cells, into out. Empty runs are dropped unless the
// only run is empty (a box's runs all hold cells, except the lone run of an emptied box).
bool ReadRuns(RecordReader& in, int64_t count, OwnedRuns& out, bool keepLoneEmpty)
{
    if (!in.CanHold(count, kRunRecordSize)) return false;
    for (int64_t i = 0; i < count; ++i) {
        // Held by out from the start, so that a failure frees it with its cells.
        WordsRun* run = new WordsRun;
        out.runs.push_back(run);
        if (!in.Take(&run->rec, kRunRecordSize, kRunRecordMask)) return false;
        if (!SoundFormat(run->rec.format)) return false;
        const int32_t cells = run->rec.cellCount;
        if (!in.CanHold(cells, kCellRecordSize)) return false;
        run->cells.reserve(size_t(cells));
        for (int32_t k = 0; k < cells; ++k) {
            auto cell = std::make_unique<WordCell>();
            if (!in.Take(cell.get(), kCellRecordSize, kCellRecordMask) || !SoundCell(*cell)) return false;
            cell->flags = 0;
            run->cells.push_back(cell.release());
        }
        if (run->cells.empty() && !(keepLoneEmpty && count == 1)) {
            delete run;
            out.runs.pop_back();
        }
    }
    return true;
}

}   // namespace

OwnedRuns::~OwnedRuns() { FreeRunList(runs); }

void AppendMasked(std::string& out, const void* record, size_t size, uint8_t mask)
{
    const size_t at = out.size();
    out.append(static_cast<const char*>(record), size);
    RecordReader::XorMask(reinterpret_cast<uint8_t*>(out.data() + at), size, mask);
}

namespace {

// Writes the file's records, masked, in pieces of about a megabyte: each piece is handed to
// `put` (false from it ends the writing) as soon as it is full, so that no copy of the whole
// file is made.
class MaskedWriter {
public:
    explicit MaskedWriter(const std::function<bool(const uint8_t*, size_t)>& put) : put_(put)
    {
        buffer_.resize(kPiece);
    }
    bool Put(const void* record, size_t size, uint8_t mask)
    {
        if (used_ + size > buffer_.size() && !Drain()) return false;
        const auto* from = static_cast<const uint8_t*>(record);
        uint8_t* to = buffer_.data() + used_;
        // Eight bytes at a time, then the rest.
        const uint64_t wide = 0x0101010101010101ull * mask;
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, from + i, 8);
            word ^= wide;
            std::memcpy(to + i, &word, 8);
        }
        for (; i < size; ++i) to[i] = from[i] ^ mask;
        used_ += size;
        return true;
    }
    bool Drain()
    {
        const bool ok = used_ == 0 || put_(buffer_.data(), used_);
        used_ = 0;
        return ok;
    }

private:
    static constexpr size_t kPiece = size_t(1) << 20;
    const std::function<bool(const uint8_t*, size_t)>& put_;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
};

}   // namespace

bool EncodeTextFile(const std::vector<CWordsBase*>& boxes, const std::function<bool(const uint8_t*, size_t)>& put)
{
    MaskedWriter out(put);
    TextFileHeader header;
    header.boxCount = int32_t(boxes.size());
    if (!out.Put(&header, sizeof header, kTextHeaderMask)) return false;
    for (CWordsBase* box : boxes) {
        BoxDescriptor descriptor;
        box->GetDescriptor(descriptor);
        box->StoreRunCounts();
        if (!out.Put(&descriptor, sizeof descriptor, kBoxDescriptorMask)) return false;
        for (const WordsRun* run : box->Runs()) {
            if (!out.Put(&run->rec, kRunRecordSize, kRunRecordMask)) return false;
            for (const WordCell* cell : run->cells)
                if (!out.Put(cell, kCellRecordSize, kCellRecordMask)) return false;
        }
    }
    return out.Drain();
}

std::string EncodeTextFile(const std::vector<CWordsBase*>& boxes)
{
    std::string out;
    EncodeTextFile(boxes, [&out](const uint8_t* data, size_t size) {
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
    });
    return out;
}

int WriteTextFile(const WString& path, const std::vector<CWordsBase*>& boxes)
{
    AtomicFileWriter file;
    return PrepareTextFile(path, boxes, file) == 0 && file.Commit() ? 0 : -1;
}

int PrepareTextFile(const WString& path, const std::vector<CWordsBase*>& boxes, AtomicFileWriter& file)
{
    RemoveLeftoverTempFiles(path);
    if (!file.Open(path) ||
        !EncodeTextFile(boxes, [&file](const uint8_t* data, size_t size) { return file.Write(data, size); }) ||
        !file.Flush()) {
        file.Abandon();
        return -1;
    }
    return 0;
}

int ParseTextFile(const uint8_t* data, size_t size, std::vector<LoadedBox>& out)
{
    out.clear();
    RecordReader in(data, size);
    TextFileHeader header;
    if (!in.Take(&header, sizeof header, kTextHeaderMask)) return -1;
    if (!in.CanHold(header.boxCount, kBoxRecordSize)) return -1;
    std::vector<LoadedBox> boxes;
    boxes.reserve(size_t(header.boxCount));
    // All bitmaps of the sheet together stay within what the boxes of one sheet may hold.
    CWordsBase::SheetBitmapBytes bitmapBytes;
    for (int32_t i = 0; i < header.boxCount; ++i) {
        LoadedBox box;
        if (!in.Take(&box.descriptor, kBoxRecordSize, kBoxDescriptorMask)) return -1;
        if (!SoundDescriptor(box.descriptor)) return -1;
        const BoxDescriptor& d = box.descriptor;
        bitmapBytes.Add(d.bitmapWidth, d.bitmapHeight, CWordsBase::MadeGrowable(int64_t(d.bitmapWidth) * d.bitmapHeight * 4),
                        (d.flags & kBoxHorizontal) != 0);
        if (!bitmapBytes.WithinLimits()) return -1;
        if (!ReadRuns(in, box.descriptor.runCount, box.runs, true)) return -1;
        if (!BitmapFitsContent(box.descriptor, box.runs.runs)) return -1;
        box.descriptor.runCount = int32_t(box.runs.runs.size());
        boxes.push_back(std::move(box));
    }
    out = std::move(boxes);
    return 0;
}

int ParseRunStream(const uint8_t* data, size_t size, OwnedRuns& out)
{
    FreeRunList(out.runs);
    RecordReader in(data, size);
    uint32_t count = 0;
    if (!in.Take(&count, sizeof count, 0)) return -1;
    const int32_t runs = int32_t(count ^ kRunCountMask);
    if (runs <= 0) return 0;
    OwnedRuns read;
    if (!ReadRuns(in, runs, read, false)) return -1;
    out = std::move(read);
    return 0;
}

std::unique_ptr<CWordsBase> MakeLoadedBox(const BoxDescriptor& descriptor, BoxHost* host)
{
    if (descriptor.flags & kBoxHorizontal) return std::make_unique<CWords>(descriptor, host);
    if (descriptor.flags & kBoxVertical) return std::make_unique<CWordsToR>(descriptor, host);
    return nullptr;
}

int ReadTextFile(const WString& path, BoxHost* host, std::vector<std::unique_ptr<CWordsBase>>& out)
{
    out.clear();
    std::string bytes;
    // The text file lies in the sheet's own folder: a link there is never followed.
    if (!ReadWholeFile(path, bytes, kMaxTextFileBytes, nullptr, false)) return -1;
    std::vector<LoadedBox> parsed;
    if (ParseTextFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), parsed) != 0) return -1;
    std::vector<std::unique_ptr<CWordsBase>> boxes;
    for (LoadedBox& loaded : parsed) {
        if (!CWordsBase::BitmapSizeAllowed(loaded.descriptor.bitmapWidth, loaded.descriptor.bitmapHeight)) return -1;
        std::unique_ptr<CWordsBase> box = MakeLoadedBox(loaded.descriptor, host);
        if (!box) continue;
        box->TakeLoadedRuns(loaded.runs.runs);
        boxes.push_back(std::move(box));
    }
    out = std::move(boxes);
    return 0;
}
