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

int DispatchToolButtonDown(CDrawObjLayer*, uint32_t, POINT, POINT, CSheetView*) { return 0; }
int DispatchToolMouseMove(CDrawObjLayer*, uint32_t, POINT, POINT, CSheetView*) { return 0; }
int DispatchToolButtonUp(CDrawObjLayer*, uint32_t, POINT, POINT, CSheetView*) { return 0; }
int DispatchToolDoubleClick(CDrawObjLayer*, uint32_t, POINT, CSheetView*) { return 0; }
int PaintToolRubberBand(CSheetView*) { return 0; }
