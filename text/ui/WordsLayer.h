// The text layer of a sheet view: its text boxes, the sheet caret, the edit overlay and the
// typing buffer. Owned by the view, driven through the view's input routing and paint.
#pragma once

#include <cstdint>

#include "common/SheetView.h"
#include "common/TextRecords.h"
#include "platform/Gdi.h"
#include "platform/Types.h"

// What the layer is doing.
enum TextLayerState : int32_t {
    TextIdle = 0,
    TextResizing = 1,
    TextMoving = 2,
    TextEditing = 3,
    TextEditingPending = 4,
    TextBand = 5,
};

class CWordsLayer {
public:
    CWordsLayer();
    ~CWordsLayer();
    CWordsLayer(const CWordsLayer&) = delete;
    CWordsLayer& operator=(const CWordsLayer&) = delete;

    int CreateOverlay(CSheetView* view);
    int OnViewChar(CSheetView* view, int32_t code);
    int Backspace();
    int DeleteForward();
    int Cut();
    int Copy();
    int Paste();
    int OnLButtonDown(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnLButtonUp(CSheetView* view);
    int SetFormat(WordsFormat format);
    int SetZoom(int32_t percent);
    int EndEditing();
    int DrawVisibleBoxes(DC* frame, uint8_t& stale, const RECT& paintRect);
    int PaintOverlayBackground(const RECT& backBuffer);
    int DrawRubberBand(CSheetView* view);
    int RecomputeExtent(RECT& out);
    // Moves the edit overlay back over its box after the view scrolled or the sheet origin moved.
    int PlaceOverlayOverBox();

    int32_t State() const { return state_; }
    bool SheetCaretShown() const { return sheetCaretShown_ != 0; }
    bool OverlayVisible() const;
    POINT PressPoint() const { return pressPoint_; }
    const WordsFormat& CurrentFormat() const { return currentFormat_; }

    uint8_t Modified = 0;
    RECT TextArea{0, 0, 2400, 1600};

private:
    CSheetView* view_ = nullptr;
    int32_t state_ = TextIdle;
    uint8_t sheetCaretShown_ = 0;
    POINT pressPoint_{-1, -1};
    WordsFormat currentFormat_;
    WordsFormat pendingFormat_;
};
