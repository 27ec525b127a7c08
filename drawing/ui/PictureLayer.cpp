#include "drawing/ui/PictureLayer.h"

CPictureLayer::CPictureLayer() = default;
CPictureLayer::~CPictureLayer() = default;

int CPictureLayer::Init(CSheetView* view)
{
    view_ = view;
    return 0;
}

int CPictureLayer::OnLButtonDown(CSheetView*, uint32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
int CPictureLayer::OnMouseMove(CSheetView*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int CPictureLayer::OnLButtonUp(CSheetView*) { return 0; }
int CPictureLayer::DeleteSelected(CSheetView*) { return -1; }
int CPictureLayer::NudgeLeft(CSheetView*) { return -1; }
int CPictureLayer::NudgeRight(CSheetView*) { return -1; }
int CPictureLayer::NudgeUp(CSheetView*) { return -1; }
int CPictureLayer::NudgeDown(CSheetView*) { return -1; }

int CPictureLayer::Paint(DC*, uint8_t& stale, const RECT&)
{
    stale = 0;
    return 0;
}

int CPictureLayer::DrawRubberBand(CSheetView*) { return 0; }
int CPictureLayer::SelectNone() { return 0; }
int CPictureLayer::InsertPictures(CSheetView*, POINT) { return -1; }
int CPictureLayer::AddDroppedFile(const WString&, POINT) { return -1; }
int CPictureLayer::RotateSelected(CSheetView*) { return -1; }

int CPictureLayer::RecomputeArea(RECT& out)
{
    out = PictureArea;
    return 0;
}
