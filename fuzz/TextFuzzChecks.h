// What the fuzz targets of the text file and the clipboard stream check: a parse never reads
// outside the input, and whatever it accepts, written out again, parses to the same runs and
// cells and writes the same bytes; the boxes of an accepted text file are made and drawn, and
// their bitmaps together stay within the sheet's limit. A failed check aborts, so that the
// fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Graphics.h"
#include "text/BoxHost.h"
#include "text/GlyphSource.h"
#include "text/TextFile.h"
#include "text/WordsBase.h"

namespace text_fuzz {

// The message goes out before the abort, which runs no destructors: guards such as RestoreLimit
// take effect only when the checks pass.
inline void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "text fuzz check failed: %s\n", what);
    std::abort();
}

// Writes each run's record followed directly by its cells, the layout that the text file and the
// clipboard stream share.
inline void AppendRuns(std::string& out, const std::vector<WordsRun*>& runs)
{
    for (const WordsRun* run : runs) {
        // Works on a copy, so that the count can be taken from the cells the run really holds
        // without changing the parsed run.
        WordsRunRecord record = run->rec;
        record.cellCount = run->CellCount();
        AppendMasked(out, &record, sizeof record, kRunRecordMask);
        for (const WordCell* cell : run->cells) AppendMasked(out, cell, sizeof *cell, kCellRecordMask);
    }
}

// Builds the file from the parsed boxes: a header, then for each box its descriptor and its runs.
// Both counts come from the vectors, not from what the input announced.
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

// A stream has no header or boxes, just a masked 32-bit run count in the machine's byte order in
// front of the runs. An empty list gives the four count bytes alone.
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
    // Code 10 is the line feed, which must not turn up as a cell, and a freshly parsed cell must
    // have no flag set.
    for (const WordsRun* run : runs)
        for (const WordCell* cell : run->cells) Check(cell->flags == 0 && cell->code != 10, "cell read as stored");
}

// The world a loaded box sees: nothing on screen, and the sheet's bitmap limit kept over all the
// boxes made so far.
class FuzzHost final : public BoxHost {
public:
    // Borrowed pointers, added by DrawLoadedBoxes as it goes; the boxes themselves are owned
    // there.
    std::vector<const CWordsBase*> boxes;
    void ShowOverlayForBox(int, CWordsBase*, const RECT&, gdip::Bitmap*, const RECT&, bool) override {}
    void SetOverlayCaretPos(int32_t, int32_t) override {}
    void CreateOverlayCaret(int32_t, int32_t, int32_t) override {}
    void InvalidateOverlayRect(const RECT&) override {}
    void InvalidateLineAndBelow(int32_t, int32_t, int32_t, int32_t) override {}
    void InvalidateColumnAndRight(int32_t, int32_t, int32_t, int32_t) override {}
    const WordsFormat& CurrentFormat() const override { return format_; }
    bool BitmapFits(const CWordsBase* box, int32_t width, int32_t height, bool growable) const override
    {
        // Counts the asking box at its new size and the others at what they hold now. The asking
        // box is skipped in the loop so that it isn't counted twice: if it holds 2 MiB and wants
        // 3, it adds 3, not 5.
        CWordsBase::SheetBitmapBytes sum;
        sum.Add(width, height, growable, box->RendersRowsOnDemand());
        for (const CWordsBase* other : boxes)
            if (other != box) other->CountBitmapHeld(sum);
        return sum.WithinLimits();
    }
    void ScrollCaretIntoView(int32_t, int32_t, int32_t, const RECT&, int) override {}
    POINT SheetOrigin() const override { return POINT{0, 0}; }
    void LogicalToDeviceRect(RECT&) const override {}
    void InvalidateView(const RECT&, bool) override {}
    DC* FrameBufferDC() override { return nullptr; }
    // The same size as the surface DrawLoadedBoxes paints on.
    RECT BackBufferRect() const override { return RECT{0, 0, 256, 256}; }

private:
    WordsFormat format_;
};

// Glyph cells drawn as blocks, without a glyph database.
class BlockGlyphs final : public GlyphSource {
public:
    // Reports that no glyph was found and leaves the id untouched.
    int FindGlyph(int32_t&, uint32_t, const WordsRun&) override { return -1; }
    int DrawGlyph(const WordsRun&, WordCell&, gdip::Graphics& graphics, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) override
    {
        gdip::SolidBrush brush(0xFF202020);
        // The fill takes a width and a height, so the edges are subtracted: left 4 and right 44
        // give a width of 40.
        graphics.FillRectangle(&brush, left, top, right - left, bottom - top);
        return 0;
    }
};

// The fuzz run keeps every input's pixels small.
constexpr int64_t kFuzzSheetBitmapBytes = int64_t(16) << 20;

inline void DrawLoadedBoxes(std::vector<LoadedBox>& parsed)
{
    fuzz_support::StartGui();
    // Static because its address is handed to a global setting and so must stay valid beyond this
    // call's locals.
    static BlockGlyphs glyphs;
    SetGlyphSource(&glyphs);
    // Declared before the boxes, and so destroyed after them, because each box is given a pointer
    // to it.
    FuzzHost host;
    std::vector<std::unique_ptr<CWordsBase>> boxes;
    gdip::Bitmap surface(256, 256, gdip::PixelFormat32bppPARGB);
    gdip::Graphics graphics(&surface);
    for (LoadedBox& loaded : parsed) {
        std::unique_ptr<CWordsBase> box = MakeLoadedBox(loaded.descriptor, &host);
        Check(box != nullptr, "an accepted box is made");
        box->TakeLoadedRuns(loaded.runs.runs);
        // The box is listed only after it has its runs. BitmapFits gives the right sum before and
        // after this, since it counts the asking box separately either way.
        host.boxes.push_back(box.get());
        // Drawn where the view would show its corner.
        box->DrawBitmap(graphics, box->BoxRect().left, box->BoxRect().top);
        boxes.push_back(std::move(box));
    }
    // Adds up afresh what the boxes hold after drawing, so a bitmap made without asking BitmapFits
    // is counted too.
    CWordsBase::SheetBitmapBytes held;
    for (const auto& box : boxes) box->CountBitmapHeld(held);
    Check(held.WithinLimits(), "the boxes stay within the sheet's bitmap limits");
    SetGlyphSource(nullptr);
}

inline void CheckTextFile(const uint8_t* data, size_t size)
{
    // Both limits are lowered to 16777216 bytes before anything is parsed or drawn. RestoreLimit
    // passes 0 to both setters on every return, including the early one for a refused file, so the
    // setting doesn't leak into other tests in the same process.
    CWordsBase::SetSheetBitmapLimitForTest(kFuzzSheetBitmapBytes);
    CWordsBase::SetSheetGrowableLimitForTest(kFuzzSheetBitmapBytes);
    struct RestoreLimit {
        ~RestoreLimit()
        {
            CWordsBase::SetSheetBitmapLimitForTest(0);
            CWordsBase::SetSheetGrowableLimitForTest(0);
        }
    } restore;
    std::vector<LoadedBox> boxes;
    if (ParseTextFile(data, size, boxes) != 0) {
        Check(boxes.empty(), "a refused file hands out no box");
        return;
    }
    // Has to run before drawing, while the cells are still as the parser left them.
    for (const LoadedBox& box : boxes) CheckCellsClear(box.runs.runs);
    const std::string again = EncodeParsedFile(boxes);
    std::vector<LoadedBox> reread;
    Check(ParseTextFile(reinterpret_cast<const uint8_t*>(again.data()), again.size(), reread) == 0,
          "what was read is written readable");
    Check(reread.size() == boxes.size(), "same boxes");
    // Compares the second writing with the first, not with the input, so the input's own counts
    // need not come back byte for byte.
    Check(EncodeParsedFile(reread) == again, "same bytes");
    // Comes last because it passes the parsed runs on to the boxes, and the comparisons above
    // still need them.
    DrawLoadedBoxes(boxes);
}

inline void CheckRunStream(const uint8_t* data, size_t size)
{
    OwnedRuns runs;
    // Any result other than 0 is a refusal, which is fine for arbitrary bytes as long as no
    // half-read runs are left behind.
    if (ParseRunStream(data, size, runs) != 0) {
        Check(runs.runs.empty(), "a refused stream hands out no run");
        return;
    }
    CheckCellsClear(runs.runs);
    // Stricter than for text files, where this check is not made.
    for (const WordsRun* run : runs.runs) Check(!run->cells.empty(), "no empty run is pasted");
    const std::string again = EncodeParsedStream(runs.runs);
    OwnedRuns reread;
    Check(ParseRunStream(reinterpret_cast<const uint8_t*>(again.data()), again.size(), reread) == 0,
          "what was read is written readable");
    // Equal bytes mean equal run records, cells and counts, so the two lists need no comparison
    // field by field.
    Check(EncodeParsedStream(reread.runs) == again, "same bytes");
}

}   // namespace text_fuzz
