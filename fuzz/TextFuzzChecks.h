// What the fuzz targets of the text file and the clipboard stream check: a parse never reads
// outside the input, and whatever it accepts, written out again, parses to the same runs and
// cells and writes the same bytes. A failed check aborts, so that the fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/TextFile.h"

namespace text_fuzz {

inline void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "text fuzz check failed: %s\n", what);
    std::abort();
}

inline void AppendRuns(std::string& out, const std::vector<WordsRun*>& runs)
{
    for (const WordsRun* run : runs) {
        WordsRunRecord record = run->rec;
        record.cellCount = run->CellCount();
        AppendMasked(out, &record, sizeof record, kRunRecordMask);
        for (const WordCell* cell : run->cells) AppendMasked(out, cell, sizeof *cell, kCellRecordMask);
    }
}

inline std::string EncodeParsedFile(const std::vector<LoadedBox>& boxes)
{
    std::string out;
    TextFileHeader header;
    header.boxCount = int32_t(boxes.size());
    AppendMasked(out, &header, sizeof header, kTextHeaderMask);
    for (const LoadedBox& box : boxes) {
        BoxDescriptor d = box.descriptor;
        d.runCount = int32_t(box.runs.runs.size());
        AppendMasked(out, &d, sizeof d, kBoxDescriptorMask);
        AppendRuns(out, box.runs.runs);
    }
    return out;
}

inline std::string EncodeParsedStream(const std::vector<WordsRun*>& runs)
{
    std::string out;
    const uint32_t count = uint32_t(runs.size()) ^ kRunCountMask;
    out.append(reinterpret_cast<const char*>(&count), sizeof count);
    AppendRuns(out, runs);
    return out;
}

inline void CheckCellsClear(const std::vector<WordsRun*>& runs)
{
    for (const WordsRun* run : runs)
        for (const WordCell* cell : run->cells) Check(cell->flags == 0 && cell->code != 10, "cell read as stored");
}

inline void CheckTextFile(const uint8_t* data, size_t size)
{
    std::vector<LoadedBox> boxes;
    if (ParseTextFile(data, size, boxes) != 0) {
        Check(boxes.empty(), "a refused file hands out no box");
        return;
    }
    for (const LoadedBox& box : boxes) CheckCellsClear(box.runs.runs);
    const std::string again = EncodeParsedFile(boxes);
    std::vector<LoadedBox> reread;
    Check(ParseTextFile(reinterpret_cast<const uint8_t*>(again.data()), again.size(), reread) == 0,
          "what was read is written readable");
    Check(reread.size() == boxes.size(), "same boxes");
    Check(EncodeParsedFile(reread) == again, "same bytes");
}

inline void CheckRunStream(const uint8_t* data, size_t size)
{
    OwnedRuns runs;
    if (ParseRunStream(data, size, runs) != 0) {
        Check(runs.runs.empty(), "a refused stream hands out no run");
        return;
    }
    CheckCellsClear(runs.runs);
    for (const WordsRun* run : runs.runs) Check(!run->cells.empty(), "no empty run is pasted");
    const std::string again = EncodeParsedStream(runs.runs);
    OwnedRuns reread;
    Check(ParseRunStream(reinterpret_cast<const uint8_t*>(again.data()), again.size(), reread) == 0,
          "what was read is written readable");
    Check(EncodeParsedStream(reread.runs) == again, "same bytes");
}

}   // namespace text_fuzz
