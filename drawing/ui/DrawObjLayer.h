// The drawing layer of a sheet view: shapes made with the drawing tools.
#pragma once

#include <cstdint>

#include "common/SheetView.h"
#include "platform/Gdi.h"

class CDrawObjLayer {
public:
    CDrawObjLayer();
    ~CDrawObjLayer();
    CDrawObjLayer(const CDrawObjLayer&) = delete;
    CDrawObjLayer& operator=(const CDrawObjLayer&) = delete;

    int DeleteSelection(CSheetView* view);
    int NudgeLeft(CSheetView* view);
    int NudgeRight(CSheetView* view);
    int NudgeUp(CSheetView* view);
    int NudgeDown(CSheetView* view);
    int Paint(DC* dc, uint8_t& stale, const RECT& rect);
    int LeaveDrawMode();
    // Selects nothing.
    int SelectNone();
    int RecomputeArea(RECT& out);

    CSheetView* OwnerView = nullptr;
    uint8_t Modified = 0;
    RECT DrawArea{0, 0, 2400, 1600};
};

// The drawing tools: the current tool kind (0 select, 1 line, 2 rectangle, 3 rounded rectangle,
// 4 ellipse, 5 polygon) and the dispatch of mouse input to it.
extern int32_t CurrentDrawToolKind;
int DispatchToolButtonDown(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view);
int DispatchToolMouseMove(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view);
int DispatchToolButtonUp(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view);
int DispatchToolDoubleClick(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, CSheetView* view);
int PaintToolRubberBand(CSheetView* view);
