// The screenshot mode of a sheet view: a selection rectangle saved as an image file.
#pragma once

#include <cstdint>

#include "common/SheetView.h"
#include "platform/Gdi.h"

class CPictureLayer;
class CDrawObjLayer;

class CScreenshotTool {
public:
    CScreenshotTool();
    ~CScreenshotTool();
    CScreenshotTool(const CScreenshotTool&) = delete;
    CScreenshotTool& operator=(const CScreenshotTool&) = delete;

    int OnLButtonDown(CSheetView* view, int32_t sx, int32_t sy);
    int OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnLButtonUp(CSheetView* view);
    int NudgeLeft(CSheetView* view);
    int NudgeRight(CSheetView* view);
    int NudgeUp(CSheetView* view);
    int NudgeDown(CSheetView* view);
    int Leave();
    int CaptureByCoordinates(CSheetView* view);
    int EditSettings(CSheetView* view);
    bool HasSelection() const { return false; }
    int Paint(CSheetView* view, DC* dc);

    // The content area the view had when the mode began.
    RECT SavedContentArea{0, 0, 2400, 1600};
};
