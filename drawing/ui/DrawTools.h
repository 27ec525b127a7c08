// The drawing tools: six tools that live for the whole run (select, line, rectangle, rounded
// rectangle, ellipse, polygon), kept in the tool registry in that order, and the press state
// they share. One registry and one set of tools serve every open sheet view. The view's handlers
// in drawing mode hand every left press, double click, release and pointer move to the tool
// whose kind is CurrentDrawToolKind.
//
// A tool that is making a shape holds it together with the layer it lives in, and the layer
// tells the tools before it deletes a shape, so a tool never touches a shape that is gone.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/SheetView.h"
#include "platform/Types.h"

class CDrawObj;
class CDrawObjLayer;

// DrawToolKind: 0 select, 1 line, 2 rectangle, 3 rounded rectangle, 4 ellipse, 5 polygon; also
// the item of the shape palette and the wParam of WM_SELECT_SHAPE_KIND.
enum DrawToolKind : int32_t {
    kToolSelect = 0,
    kToolLine = 1,
    kToolRectangle = 2,
    kToolRoundRect = 3,
    kToolEllipse = 4,
    kToolPolygon = 5,
};

extern int32_t CurrentDrawToolKind;

// What the shape palette does when the tools put it back to its select item (the drawing pane
// sets it; nothing until then).
extern std::function<void()> ShapePaletteResetHook;
// CurrentDrawToolKind := 0 and the palette shows its select item.
void ResetShapePalette();

// The press state the tools share.
struct DrawToolPressState {
    POINT press{};           // sheet point of the last press
    uint32_t pressFlags = 0; // its key flags
    POINT last{};            // the pointer's latest sheet point during a drag
    POINT moveRef{};         // where the selection was when it last moved
    uint8_t band = 0;        // 1 while the select tool's rubber band is drawn
    const CDrawObjLayer* bandLayer = nullptr;   // the layer whose view shows the band
};
extern DrawToolPressState DrawToolPress;

class CDrawTool {
public:
    explicit CDrawTool(int32_t kind) : Kind(kind) {}
    virtual ~CDrawTool() = default;
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;

    virtual void ButtonDown(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client);
    virtual void DoubleClick(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet) {}
    virtual void ButtonUp(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client);
    virtual void PointerMove(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client);
    // Puts the palette back to its select item; the polygon tool also forgets its shape.
    virtual void CancelTool();
    // Before a layer deletes a shape (null: every shape of the layer, which goes away).
    virtual void ForgetShape(const CDrawObjLayer* layer, const CDrawObj* shape) {}

    const int32_t Kind;
};

class CSelectTool : public CDrawTool {
public:
    CSelectTool() : CDrawTool(kToolSelect) {}
    void ButtonDown(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    void DoubleClick(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet) override;
    void ButtonUp(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    void PointerMove(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    // The band as a focus rectangle on the view's frame buffer, while it is drawn.
    void DrawRubberBand(CSheetView* view, const CDrawObjLayer* layer) const;
};

// Line, rectangle, rounded rectangle and ellipse.
class CRectTool : public CDrawTool {
public:
    explicit CRectTool(int32_t kind) : CDrawTool(kind) {}
    void ButtonDown(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    void ButtonUp(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    void PointerMove(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    void ForgetShape(const CDrawObjLayer* layer, const CDrawObj* shape) override;
    const CDrawObj* Shape() const { return shape_; }

private:
    CDrawObjLayer* layer_ = nullptr;
    CDrawObj* shape_ = nullptr;
};

class CPolyTool : public CDrawTool {
public:
    CPolyTool() : CDrawTool(kToolPolygon) {}
    void ButtonDown(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    void DoubleClick(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet) override;
    void ButtonUp(CSheetView*, CDrawObjLayer*, uint32_t, POINT, POINT) override {}
    void PointerMove(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client) override;
    void CancelTool() override;
    void ForgetShape(const CDrawObjLayer* layer, const CDrawObj* shape) override;
    const CDrawObj* Shape() const { return shape_; }

private:
    // Ends the polygon being made: finished with more than 2 vertices, else taken out and deleted.
    void Finish(CSheetView* view);
    CDrawObjLayer* layer_ = nullptr;
    CDrawObj* shape_ = nullptr;
};

// The registry, built at the first use and emptied at exit.
const std::vector<std::unique_ptr<CDrawTool>>& DrawToolRegistry();
void BuildDrawToolRegistry();
// Every tool forgets a shape of the layer (null: all of the layer's), before it is deleted.
void DrawToolsForget(const CDrawObjLayer* layer, const CDrawObj* shape);

int DispatchToolButtonDown(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view);
int DispatchToolMouseMove(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view);
int DispatchToolButtonUp(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view);
int DispatchToolDoubleClick(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, CSheetView* view);
// The select tool's band in the view, while it is drawn.
int PaintToolRubberBand(CDrawObjLayer* layer, CSheetView* view);
