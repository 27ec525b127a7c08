// Fakes shared by the text model tests: a fixed-width measurer (so positions are exact numbers),
// a glyph source that can claim glyphs and records what it draws, and a host and overlay that
// record every call a box makes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/TextRecords.h"
#include "platform/Graphics.h"
#include "text/BoxHost.h"
#include "text/GlyphSource.h"
#include "text/TextMeasurer.h"
#include "text/Words.h"

namespace text_test {

// Every character is 10 wide (unless told otherwise) and as high as the font's lfHeight.
class FixedMeasurer : public TextMeasurer {
public:
    SIZE MeasureChar(const LOGFONTW& font, char16_t code) override
    {
        ++calls;
        auto it = widths.find(code);
        return SIZE{it == widths.end() ? 10 : it->second, font.lfHeight};
    }
    std::map<char16_t, int32_t> widths;
    int calls = 0;
};

// Claims a glyph for the codes in `glyphs` (WordId = code + 1000) and records every glyph cell it
// is asked to draw; a drawn glyph is a solid block of `ink`, so it shows in the bitmap.
class FakeGlyphs : public GlyphSource {
public:
    struct Drawn {
        int32_t code;
        RECT rect;
    };
    int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun& run) override
    {
        if (!(run.Format().flags & kFormatUseGlyphs) || glyphs.find(char16_t(code)) == std::u16string::npos) return -1;
        wordId = int32_t(code) + 1000;
        return 0;
    }
    int DrawGlyph(const WordsRun&, WordCell& cell, gdip::Graphics& graphics, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) override
    {
        drawn.push_back({cell.code, RECT{left, top, right, bottom}});
        if (!canDraw) return -1;
        const gdip::SolidBrush brush(ink);
        graphics.FillRectangle(&brush, left, top, right - left, bottom - top);
        return 0;
    }
    std::u16string glyphs;
    bool canDraw = true;
    ARGB ink = 0xFF0000FF;
    std::vector<Drawn> drawn;
};

class RecordingHost : public BoxHost {
public:
    struct Shown {
        int type;
        RECT boxRect;
        RECT bitmapRect;
        bool capture;
    };
    void ShowOverlayForBox(int type, CWordsBase*, const RECT& boxRect, gdip::Bitmap*, const RECT& bitmapRect,
                           bool capture) override
    {
        shown.push_back({type, boxRect, bitmapRect, capture});
    }
    void SetOverlayCaretPos(int32_t x, int32_t y) override { caretMoves.push_back(POINT{x, y}); }
    void CreateOverlayCaret(int32_t height, int32_t x, int32_t y) override
    {
        caretsMade.push_back(POINT{x, y});
        caretHeights.push_back(height);
    }
    void InvalidateOverlayRect(const RECT& r) override { overlayRects.push_back(r); }
    void InvalidateLineAndBelow(int32_t h, int32_t x, int32_t y, int32_t bottom) override
    {
        lineRepaints.push_back({h, x, y, bottom});
    }
    void InvalidateColumnAndRight(int32_t, int32_t, int32_t, int32_t) override {}
    const WordsFormat& CurrentFormat() const override { return format; }
    void ScrollCaretIntoView(int32_t x, int32_t y, int32_t lineHeight, const RECT&, int mode) override
    {
        scrolls.push_back({x, y, lineHeight, mode});
    }
    POINT SheetOrigin() const override { return origin; }
    void LogicalToDeviceRect(RECT&) const override {}   // 100 %
    void InvalidateView(const RECT& r, bool erase) override
    {
        viewRects.push_back(r);
        viewErase.push_back(erase);
    }
    DC* FrameBufferDC() override { return nullptr; }
    RECT BackBufferRect() const override { return back; }

    void Reset()
    {
        shown.clear();
        caretMoves.clear();
        caretsMade.clear();
        caretHeights.clear();
        overlayRects.clear();
        lineRepaints.clear();
        scrolls.clear();
        viewRects.clear();
        viewErase.clear();
    }

    WordsFormat format;
    POINT origin{0, 0};
    RECT back{0, 0, 2400, 1600};   // the sheet rectangle the view's buffers hold
    std::vector<Shown> shown;
    std::vector<POINT> caretMoves, caretsMade;
    std::vector<int32_t> caretHeights;
    std::vector<RECT> overlayRects;
    std::vector<std::vector<int32_t>> lineRepaints;
    std::vector<std::vector<int32_t>> scrolls;
    std::vector<RECT> viewRects;
    std::vector<bool> viewErase;
};

class RecordingOverlay : public BoxOverlay {
public:
    void PaintCellSelection(bool highlight, const RECT& cell) override { painted.push_back({highlight, cell}); }
    void FreeSelectionSnapshot() override { ++snapshotsFreed; }
    std::vector<std::pair<bool, RECT>> painted;
    int snapshotsFreed = 0;
};

// A horizontal format: font height 16, line word 20, spacing 2 unless told otherwise.
inline WordsFormat Format(int32_t lineWord = 20, int32_t fontHeight = 16, int32_t spacing = 2, ARGB colour = 0xFF000000)
{
    WordsFormat f;
    f.font.lfHeight = fontHeight;
    f.font.lfWeight = 400;
    SetFaceName(f.font, u"Liberation Serif");
    f.colour = colour;
    f.spacing = spacing;
    f.lineWord = lineWord;
    return f;
}

inline std::vector<int32_t> Codes(const std::u16string& text) { return std::vector<int32_t>(text.begin(), text.end()); }

// "a@10,8 b@22,8 ¶@34,8" — every cell with its position, in text order; a break shows as ¶.
std::string Layout(const CWordsBase& box);
// The same with each cell's line height: "a@10,8/20".
std::string LayoutWithHeights(const CWordsBase& box);
// The text of the box, one unit per cell.
std::u16string Text(const CWordsBase& box);
// Codes and run boundaries: "ab|cd".
std::u16string RunText(const CWordsBase& box);
std::string Str(const RECT& r);
std::string Str(POINT p);
// A box's caret as "state run:cell [before|after] (x,y)".
std::string CaretString(const CWordsBase& box);
// The codes of the highlighted cells.
std::string HighlightedText(const CWordsBase& box);
// Pixel of the box bitmap (box coordinates).
ARGB Pixel(const CWordsBase& box, int32_t x, int32_t y);
// True when any pixel of the rectangle differs from the blank pixel.
bool HasInk(const CWordsBase& box, const RECT& r);

// Installs the fakes for the duration of a test and builds boxes with the recording host.
class BoxTest : public ::testing::Test {
public:
    void SetUp() override
    {
        SetTextMeasurer(&measurer);
        SetGlyphSource(&glyphs);
        CWords::LayoutState() = CWords::IncrementalState{};
        host.format = Format();
    }
    void TearDown() override
    {
        SetTextMeasurer(nullptr);
        SetGlyphSource(nullptr);
        CWordsBase::SetBitmapLimitForTest(0);
    }

    // A box as the text layer makes it for typing at (100, 50): the empty first run, state 0.
    std::unique_ptr<CWords> NewBox(const WordsFormat& format = Format(), POINT press = POINT{100, 50})
    {
        auto box = std::make_unique<CWords>(format, &host, press.x, press.y);
        box->AddRun(format, press.x, press.y);
        box->SetCaretState(kCaretEmpty);
        return box;
    }
    int Type(CWordsBase& box, const std::u16string& text)
    {
        const auto codes = Codes(text);
        return box.InsertCodes(codes.data(), int32_t(codes.size()));
    }
    // Types one unit per call, as separate keystroke batches.
    void TypeEach(CWordsBase& box, const std::u16string& text)
    {
        for (char16_t c : text) Type(box, std::u16string(1, c));
    }

    FixedMeasurer measurer;
    FakeGlyphs glyphs;
    RecordingHost host;
    RecordingOverlay overlay;
};

}   // namespace text_test
