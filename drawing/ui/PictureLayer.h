// The picture layer of a sheet view: inserted and dropped pictures, moved, resized and rotated.
#pragma once

#include <cstdint>

#include "common/SheetDatabase.h"
#include "common/SheetView.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

class CPictureLayer {
public:
    CPictureLayer();
    ~CPictureLayer();
    CPictureLayer(const CPictureLayer&) = delete;
    CPictureLayer& operator=(const CPictureLayer&) = delete;

    int Init(CSheetView* view);
    int OnLButtonDown(CSheetView* view, uint32_t keyFlags, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnLButtonUp(CSheetView* view);
    int DeleteSelected(CSheetView* view);
    int NudgeLeft(CSheetView* view);
    int NudgeRight(CSheetView* view);
    int NudgeUp(CSheetView* view);
    int NudgeDown(CSheetView* view);
    int Paint(DC* dc, uint8_t& stale, const RECT& rect);
    int DrawRubberBand(CSheetView* view);
    // Draws every picture that meets a sheet rectangle, its top-left corner as the origin.
    int DrawInRect(gdip::Graphics& graphics, const RECT& rect);
    // Selects nothing.
    int SelectNone();
    int InsertPictures(CSheetView* view, POINT at);
    int AddDroppedFile(const WString& path, POINT at);
    int RotateSelected(CSheetView* view);
    int RecomputeArea(RECT& out);
    // The pictures in the sheet database at base path + ".db": saving sets the database's path,
    // creates the file when missing and replaces every stored picture (-1 when there is none);
    // loading replaces the layer's pictures (-1 when the file is missing).
    int SaveToDatabase(CSheetDatabase& database, const WString& basePath);
    int LoadFromDatabase(CSheetDatabase& database, const WString& basePath);

    int32_t PictureMouseMode = 0;
    int32_t GrabbedHandle = 0;
    uint8_t Modified = 0;
    RECT PictureArea{0, 0, 2400, 1600};

private:
    CSheetView* view_ = nullptr;
};
