// A fixture for editing scripts on a horizontal box: typing (also in a format of its own, as a
// new run), clicks, key moves and drags, and the caret written out as one string. Boxes are made
// at (100, 50) with the fixed-width measurer: every character 10 wide, spacing 2 (a step of 12),
// lines 20 high, so the first line holds cells at x 10, 22, 34, ... on y 8.
#pragma once

#include <string>

#include "tests/text/TextTestSupport.h"

namespace text_test {

// Records the snapshots a box asks the overlay to take, with one pixel of the bitmap as it was
// at that moment.
class SnapshotHost : public RecordingHost {
public:
    void ReplaceSelectionSnapshot(const gdip::Bitmap* bitmap, int32_t width, int32_t height) override
    {
        ARGB colour = 0;
        if (bitmap) bitmap->GetPixel(probe.x, probe.y, &colour);
        snapshots.push_back({width, height, colour});
    }
    struct Snapshot {
        int32_t width, height;
        ARGB probed;
    };
    POINT probe{0, 0};
    std::vector<Snapshot> snapshots;
};

class EditTest : public BoxTest {
public:
    // A red format with the default geometry: equal in size, different as a format.
    static WordsFormat Red() { return Format(20, 16, 2, 0xFFFF0000); }

    int Click(CWords& box, int32_t x, int32_t y) { return box.PlaceCaretAt(x, y, false); }
    int Drag(CWords& box, int32_t x, int32_t y) { return box.ExtendSelectionTo(&overlay, x, y); }
    int Left(CWords& box) { return box.CaretLeft(&overlay, false); }
    // Typed in a format of its own: a new run begun at the caret.
    int TypeIn(CWordsBase& box, const WordsFormat& format, const std::u16string& text)
    {
        const auto codes = Codes(text);
        box.BeginRunWithFormat(format);
        return box.InsertCodesAfterFormat(codes.data(), int32_t(codes.size()));
    }

    // "state run:cell [before|after] (x,y)".
    static std::string Caret(const CWords& box) { return CaretString(box); }
    static std::string Highlighted(const CWords& box) { return HighlightedText(box); }
    // Caret flags left on cells other than the caret's own: there must never be any.
    static int StrayCaretFlags(const CWords& box)
    {
        int n = 0;
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells)
                if (cell != box.CurrentCell() && (cell->flags & kCellCaretFlags)) ++n;
        return n;
    }
};

}   // namespace text_test
