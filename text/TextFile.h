// The sheet's text file BASE.qtxt and the clipboard stream of formatted runs: both are the
// in-memory records of the boxes (box descriptor, run record, cell) copied byte for byte and
// XORed with a mask per record kind.
//
// Text file: a 28-byte header (box count), then per box its 56-byte descriptor and, per run, the
// 156-byte run record followed by the run's 36-byte cells.
// Clipboard stream: a 32-bit run count XORed with its own mask, then per run the run record and
// its cells, with the text file's run and cell masks.
//
// The masks only keep the bytes from being read at a glance; they protect nothing. Neither form
// carries a signature or a checksum, so every count and length read from one is checked against
// the bytes that are really there before it is used, and a damaged file or stream is refused
// whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TextRecords.h"
#include "platform/Text.h"
#include "text/BoxDescriptor.h"

class AtomicFileWriter;
class BoxHost;
class CWordsBase;

struct TextFileHeader {
    int32_t boxCount = 0;          // 0
    uint8_t reserved4[24] = {};    // written as zero, ignored on reading
};
static_assert(sizeof(TextFileHeader) == 28);

// The private clipboard format of formatted runs (offered under a MIME type of our own).
constexpr uint32_t CF_WORDS_RUNS = 12109;

// The record masks, one per record kind, and the stream's run-count mask.
constexpr uint8_t kTextHeaderMask = 0x5A;
constexpr uint8_t kBoxDescriptorMask = 0xA7;
constexpr uint8_t kRunRecordMask = 0x3C;
constexpr uint8_t kCellRecordMask = 0xC3;
constexpr uint32_t kRunCountMask = 0x6D2B94E1u;

constexpr size_t kTextHeaderSize = sizeof(TextFileHeader);
constexpr size_t kBoxRecordSize = sizeof(BoxDescriptor);
constexpr size_t kRunRecordSize = sizeof(WordsRunRecord);
constexpr size_t kCellRecordSize = sizeof(WordCell);

// The largest text file that is read (a sheet of a million characters is about 36 MB).
constexpr size_t kMaxTextFileBytes = size_t(1) << 30;

// Runs read from a file or a stream, owned with their cells until handed on.
struct OwnedRuns {
    std::vector<WordsRun*> runs;
    OwnedRuns() = default;
    OwnedRuns(const OwnedRuns&) = delete;
    OwnedRuns& operator=(const OwnedRuns&) = delete;
    OwnedRuns(OwnedRuns&& other) noexcept : runs(std::move(other.runs)) { other.runs.clear(); }
    OwnedRuns& operator=(OwnedRuns&& other) noexcept
    {
        std::swap(runs, other.runs);
        return *this;
    }
    ~OwnedRuns();
};

// One box of a parsed text file: its descriptor and its runs.
struct LoadedBox {
    BoxDescriptor descriptor;
    OwnedRuns runs;
};

// ---- Writing
// Appends a record masked.
void AppendMasked(std::string& out, const void* record, size_t size, uint8_t mask);
// The whole text file of these boxes, in order. Each box fills its descriptor and stores its
// run counts.
std::string EncodeTextFile(const std::vector<CWordsBase*>& boxes);
// The same bytes handed over in pieces as they are made; false when `put` refused one.
bool EncodeTextFile(const std::vector<CWordsBase*>& boxes, const std::function<bool(const uint8_t*, size_t)>& put);
// Writes the text file at path (a temporary file renamed over the old one): 0, or -1 with the
// old file untouched.
int WriteTextFile(const WString& path, const std::vector<CWordsBase*>& boxes);
// The first half of that: the whole file written to its temporary form and on the disk, left
// for the caller to commit (or to abandon by destroying the writer). Temporary files of the
// target left by a save that never ended are removed first. 0, or -1 with nothing written.
int PrepareTextFile(const WString& path, const std::vector<CWordsBase*>& boxes, AtomicFileWriter& file);

// ---- Reading
// Parses a whole text file: 0 with every box, or -1 (out empty) for bytes that are not a sound
// text file: a count that the bytes cannot hold, a descriptor with neither or both kinds, a box
// or bitmap size out of range, a run format or cell that no box makes.
int ParseTextFile(const uint8_t* data, size_t size, std::vector<LoadedBox>& out);
// Parses a clipboard stream: 0 with its runs (none for a count of 0 or less), -1 (out empty)
// when it is damaged.
int ParseRunStream(const uint8_t* data, size_t size, OwnedRuns& out);

// Makes the box a loaded descriptor describes, with no runs yet (it makes its bitmap when first
// drawn); null for a kind this program does not build, whose box is left out of the sheet.
// Every kind of box is made here.
std::unique_ptr<CWordsBase> MakeLoadedBox(const BoxDescriptor& descriptor, BoxHost* host);
// Reads the text file at path into new boxes, each rendering its runs when first drawn: 0, or -1 (out empty)
// when the file cannot be read, is damaged, or a box's bitmap would be too large.
int ReadTextFile(const WString& path, BoxHost* host, std::vector<std::unique_ptr<CWordsBase>>& out);
