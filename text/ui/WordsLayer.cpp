#include "text/ui/WordsLayer.h"

CWordsLayer::CWordsLayer() = default;
CWordsLayer::~CWordsLayer() = default;

int CWordsLayer::CreateOverlay(CSheetView* view)
{
    view_ = view;
    return 0;
}

int CWordsLayer::OnViewChar(CSheetView*, int32_t) { return -1; }
int CWordsLayer::Backspace() { return -1; }
int CWordsLayer::DeleteForward() { return -1; }
int CWordsLayer::Cut() { return -1; }
int CWordsLayer::Copy() { return -1; }
int CWordsLayer::Paste() { return -1; }

int CWordsLayer::OnLButtonDown(CSheetView* view, int32_t sx, int32_t sy, int32_t, int32_t)
{
    view_ = view;
    pressPoint_ = POINT{sx, sy};
    return 0;
}

int CWordsLayer::OnMouseMove(CSheetView*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int CWordsLayer::OnLButtonUp(CSheetView*) { return 0; }

int CWordsLayer::SetFormat(WordsFormat format)
{
    currentFormat_ = format;
    return 0;
}

int CWordsLayer::SetZoom(int32_t) { return 0; }

int CWordsLayer::EndEditing()
{
    sheetCaretShown_ = 0;
    state_ = TextIdle;
    return 0;
}

int CWordsLayer::DrawVisibleBoxes(DC*, uint8_t& stale, const RECT&)
{
    stale = 0;
    return 0;
}

int CWordsLayer::PaintOverlayBackground(const RECT&) { return -1; }
int CWordsLayer::DrawRubberBand(CSheetView*) { return 0; }

int CWordsLayer::RecomputeExtent(RECT& out)
{
    out = TextArea;
    return 0;
}

bool CWordsLayer::OverlayVisible() const { return false; }
int CWordsLayer::PlaceOverlayOverBox() { return 0; }
