// Random edit sequences over the text box interface: after every step the box bitmap must hold
// exactly what a fresh render of the box's cells at their positions gives, and the box's size must
// follow its text. Glyphs are opaque blocks of a colour of their own code (for a kind that says
// so, some also lean out of their cells in half-transparent ink), so pixels compare exactly. Where a kind says so, the first character of every insertion must land in the slot
// its caret stood for. Each box kind runs the same sequences through a description of itself:
//
//   INSTANTIATE_TEST_SUITE_P(Vertical, BoxPropertyTest, ::testing::Values(MyBoxKind()),
//                            [](const auto& info) { return std::string(info.param.name); });
//
// Counts: QUORLEN_BOX_SEQUENCES and QUORLEN_BOX_STEPS in the environment, else a few hundred
// sequences in an optimised build and fewer in a debug (sanitizer) build; QUORLEN_BOX_SEED sets the
// first seed, so a failing seed can be run alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "common/TextRecords.h"
#include "platform/Types.h"
#include "text/BoxHost.h"
#include "text/WordsBase.h"

namespace text_test {

struct BoxKind {
    const char* name;
    // A box as the text layer makes it for typing at a press point (sheet coordinates): its empty
    // first run in that format, state 0.
    std::function<std::unique_ptr<CWordsBase>(const WordsFormat&, BoxHost*, POINT press)> make;
    // A format of this kind's direction: line word (the advance in a vertical box), font height,
    // spacing word (the column width in a vertical box).
    std::function<WordsFormat(int32_t lineWord, int32_t fontHeight, int32_t spacing)> format;
    // The zone whose edge the user drags, and a point (sheet coordinates) to drag it to, from a
    // random number r in 0..999.
    int edgeZone;
    std::function<POINT(const CWordsBase&, int r)> edgeTarget;
    // Where the overlay shows a selected cell highlighted (box coordinates); when not given, the
    // cell's width and its run's spacing over the cell's line height.
    std::function<RECT(const WordsRun&, const WordCell&)> highlightRect;
    // Empty when the box's rectangle follows its cells; else what is wrong. dragged: the edge was
    // dragged and no edit has fitted the box to its text since (the drag fits the box by its own
    // rule).
    std::function<std::string(const CWordsBase&, bool dragged)> checkExtent;
    // Where text typed, pasted or broken at the caret must begin: asked before the edit, it gives a
    // check for after it, which takes the first code that went in and says what is wrong (empty
    // when the text landed in its slot). No function (or no check): the kind is not checked.
    using LandingCheck = std::function<std::string(const CWordsBase&, int32_t firstCode)>;
    std::function<LandingCheck(const CWordsBase&)> landing;
    // Some glyphs lean out of their cells on both sides, as font characters do.
    bool leaningGlyphs = false;
};

inline void PrintTo(const BoxKind& kind, std::ostream* out) { *out << kind.name; }

class BoxPropertyTest : public ::testing::TestWithParam<BoxKind> {};

}   // namespace text_test
