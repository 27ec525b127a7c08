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

// Pictures are not made yet, so there are none to store: the file and its table are prepared
// as the sheet's save expects.
int CPictureLayer::SaveToDatabase(CSheetDatabase& database, const WString& basePath)
{
    if (database.EnsureFile(basePath + u".db") != 0) return -1;
    return database.DeletePictures() == 0 ? 0 : -1;
}

int CPictureLayer::LoadFromDatabase(CSheetDatabase& database, const WString& basePath)
{
    PictureMouseMode = 0;
    if (database.LoadPictures(basePath + u".db", nullptr) != 0) return -1;
    Modified = 0;
    return 0;
}
