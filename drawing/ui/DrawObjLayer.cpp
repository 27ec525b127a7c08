#include "drawing/ui/DrawObjLayer.h"

int32_t CurrentDrawToolKind = 0;

CDrawObjLayer::CDrawObjLayer() = default;
CDrawObjLayer::~CDrawObjLayer() = default;

int CDrawObjLayer::DeleteSelection(CSheetView*) { return -1; }
int CDrawObjLayer::NudgeLeft(CSheetView*) { return -1; }
int CDrawObjLayer::NudgeRight(CSheetView*) { return -1; }
int CDrawObjLayer::NudgeUp(CSheetView*) { return -1; }
int CDrawObjLayer::NudgeDown(CSheetView*) { return -1; }

int CDrawObjLayer::Paint(DC*, uint8_t& stale, const RECT&)
{
    stale = 0;
    return 0;
}

int CDrawObjLayer::LeaveDrawMode() { return 0; }
int CDrawObjLayer::SelectNone() { return 0; }

int CDrawObjLayer::RecomputeArea(RECT& out)
{
    out = DrawArea;
    return 0;
}

// Shapes are not made yet: there is nothing to select, delete, store or take from a record.
int CDrawObjLayer::Select(CSheetView*, CDrawObj*, bool) { return 0; }
int CDrawObjLayer::DeleteAll() { return 0; }

int CDrawObjLayer::SaveToDatabase(CSheetDatabase& database)
{
    return database.DeleteDrawObjects() == 0 ? 0 : -1;
}

int CDrawObjLayer::AddFromRecord(int32_t, uint8_t*, size_t) { return 0; }

int DispatchToolButtonDown(CDrawObjLayer*, uint32_t, POINT, POINT, CSheetView*) { return 0; }
int DispatchToolMouseMove(CDrawObjLayer*, uint32_t, POINT, POINT, CSheetView*) { return 0; }
int DispatchToolButtonUp(CDrawObjLayer*, uint32_t, POINT, POINT, CSheetView*) { return 0; }
int DispatchToolDoubleClick(CDrawObjLayer*, uint32_t, POINT, CSheetView*) { return 0; }
int PaintToolRubberBand(CSheetView*) { return 0; }
