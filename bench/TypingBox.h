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

// Where the keys go, in a box of short lines or of one paragraph.
enum Where {
    kAtEnd = 0,   // of short lines
    kAtStartOfLines = 1,
    kAtStartOfParagraph = 2,
    kInMiddleOfLines = 3,
    kInMiddleOfParagraph = 4,
    kAtEndOfParagraph = 5,
};
inline bool HasLines(Where where) { return where == kAtEnd || where == kAtStartOfLines || where == kInMiddleOfLines; }

// The view scrolled to show the sheet from (left, top), its back buffer around what it shows as
// the program's view makes it, the frame composed again and the overlay over the box.
inline void ShowSheetFrom(layer_test::LayerHarness& h, int32_t left, int32_t top)
{
    h.view->SheetExtent.left = left;
    h.view->SheetExtent.top = top;
    const RECT client = h.view->GetClientRect();
    const int32_t mx = std::max(client.right / 2, int32_t(400)), my = std::max(client.bottom / 2, int32_t(400));
    h.view->BackBufferRect = RECT{left - mx, top - my, left + client.right + mx, top + client.bottom + my};
    h.view->RedrawBuffers(1);
    h.Layer().PaintOverlayBackground(h.view->BackBufferRect);
    h.Layer().PlaceOverlayOverBox();
}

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
    const bool lines = HasLines(where);
    h->Click(60, 60);
    h->Char(char16_t(CodeAt(0, lines, lineLength)));
    for (int i = 1; i < count; ++i) h->Layer().QueueChar(CodeAt(i, lines, lineLength));
    h->Flush();
    const bool vertical = h->Box()->Kind() == kBoxKindVertical;
    if (where == kAtEnd || where == kAtEndOfParagraph) {
        // The view shows the end of the box with room for what is typed, as the program's view
        // scrolls to keep the caret visible.
        const RECT box = h->Box()->BoxRect();
        if (vertical)
            ShowSheetFrom(*h, std::max(0, box.right - 500), 0);
        else
            ShowSheetFrom(*h, 0, std::max(0, box.bottom - 400));
    } else if (where == kInMiddleOfLines || where == kInMiddleOfParagraph) {
        // The view shows the middle character, and a press there puts the caret before it.
        const WordCell* middle = nullptr;
        int seen = 0;
        for (const WordsRun* run : h->Box()->Runs())
            for (const WordCell* cell : run->cells)
                if (seen++ == count / 2) middle = cell;
        const RECT box = h->Box()->BoxRect();
        if (vertical)
            ShowSheetFrom(*h, std::max(0, box.left + middle->x - 400), 0);
        else
            ShowSheetFrom(*h, 0, std::max(0, box.top + middle->y - 300));
        // Handed to the overlay as the layer hands it a press: a mouse message carries 16-bit
        // coordinates, and the middle of a long box lies further into the overlay's window.
        const RECT w = h->Overlay().WindowRect();
        h->Overlay().PressAt(POINT{w.left + middle->x + 2, w.top + middle->y + 2});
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
