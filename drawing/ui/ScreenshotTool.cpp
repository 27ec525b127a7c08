#include "drawing/ui/ScreenshotTool.h"

CScreenshotTool::CScreenshotTool() = default;
CScreenshotTool::~CScreenshotTool() = default;

int CScreenshotTool::OnLButtonDown(CSheetView*, int32_t, int32_t) { return 0; }
int CScreenshotTool::OnMouseMove(CSheetView*, int32_t, int32_t, int32_t, int32_t) { return 0; }
int CScreenshotTool::OnLButtonUp(CSheetView*) { return 0; }
int CScreenshotTool::NudgeLeft(CSheetView*) { return -1; }
int CScreenshotTool::NudgeRight(CSheetView*) { return -1; }
int CScreenshotTool::NudgeUp(CSheetView*) { return -1; }
int CScreenshotTool::NudgeDown(CSheetView*) { return -1; }
int CScreenshotTool::Leave() { return 0; }
int CScreenshotTool::CaptureByCoordinates(CSheetView*) { return -1; }
int CScreenshotTool::EditSettings(CSheetView*) { return -1; }
int CScreenshotTool::Paint(CSheetView*, DC*) { return 0; }
