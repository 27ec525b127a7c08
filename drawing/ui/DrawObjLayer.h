// The drawing layer of a sheet view: shapes made with the drawing tools.
#pragma once

#include <cstdint>

#include "common/SheetDatabase.h"
#include "common/SheetView.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"

class CDrawObj;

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
    // Draws every object that meets a sheet rectangle, its top-left corner as the origin.
    int PaintIntoGraphics(const RECT& rect, gdip::Graphics& graphics);
    int LeaveDrawMode();
    // Selects nothing.
    int SelectNone();
    int RecomputeArea(RECT& out);
    // Selects an object (none: deselects everything), keeping the others selected when asked.
    int Select(CSheetView* view, CDrawObj* object, bool keepOthers);
    // Deletes every object.
    int DeleteAll();
    // Replaces the stored drawing objects with the layer's (-1 when there is none).
    int SaveToDatabase(CSheetDatabase& database);
    // One stored object, still masked: kept when its record is sound.
    int AddFromRecord(int32_t shapeKind, uint8_t* record, size_t length);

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
