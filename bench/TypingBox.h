// The box the key-to-repaint benchmarks type into: characters typed through the text layer with
// the real fonts, the view and the caret where the measured keys go.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "tests/text/ui/LayerFixture.h"

namespace typing_bench {

// The typed text; with lines, a break every lineLength characters.
inline int32_t CodeAt(int i, bool lines, int lineLength)
{
    static const char16_t text[] = u"The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog 跳过懒狗。";
    if (lines && i % lineLength == lineLength - 1) return 13;
    return text[size_t(i) % (sizeof text / sizeof text[0] - 1)];
}

enum Where { kAtEnd = 0, kAtStartOfLines = 1, kAtStartOfParagraph = 2 };

// A harness with a box of count characters being edited, in the given format (else the layer's
// own), the caret where the keys go.
inline std::unique_ptr<layer_test::LayerHarness> MakeEditedBox(int count, Where where, bool manualThread,
                                                               int lineLength, const WordsFormat* format = nullptr)
{
    auto h = std::make_unique<layer_test::LayerHarness>(manualThread);
    // The program's own measuring and glyph look-up, not the tests' fixed widths.
    SetTextMeasurer(nullptr);
    SetGlyphSource(nullptr);
    if (format) h->Layer().SetFormat(*format);
    const bool lines = where != kAtStartOfParagraph;
    h->Click(60, 60);
    h->Char(char16_t(CodeAt(0, lines, lineLength)));
    for (int i = 1; i < count; ++i) h->Layer().QueueChar(CodeAt(i, lines, lineLength));
    h->Flush();
    if (where == kAtEnd) {
        // The view shows the end of the box, where the keys go, as the program's view scrolls to
        // keep the caret visible.
        const RECT box = h->Box()->BoxRect();
        if (h->Box()->Kind() == kBoxKindVertical)
            h->view->SheetExtent.left = std::max(0, box.right - 900);
        else
            h->view->SheetExtent.top = std::max(0, box.bottom - 700);
        h->Layer().PlaceOverlayOverBox();
    } else {
        // A press just before the first character, in the overlay.
        const RECT w = h->Overlay().WindowRect();
        h->Press(w.left + 11, w.top + 12);
        h->Release(w.left + 11, w.top + 12);
    }
    layer_test::ProcessEvents();
    return h;
}

// The benchmarks' program: a widget application on the offscreen platform.
inline int RunBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}   // namespace typing_bench
