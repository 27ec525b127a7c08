// What the layers of a sheet (text, pictures, drawings, screenshots) see of their sheet view:
// the drawing state they read and write, the coordinate conversions, and the operations that
// grow the sheet and keep things visible. The sheet view implements it.
#pragma once

#include <cstdint>

#include "common/ShapeStyles.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Types.h"
#include "platform/Window.h"

// The view's tool mode.
enum ToolMode : int32_t { ToolNone = 0, ToolText = 1, ToolDrawing = 2, ToolPictures = 3, ToolScreenshot = 4 };

// ComposePending's value while only parts of the frame were asked for (RequestComposeOf).
constexpr uint8_t kComposeParts = 2;

// The layers that hold a sheet's content, numbered as the content-area unions number them.
enum SheetLayer : int { LayerDrawings = 0, LayerPictures = 1, LayerText = 2 };

// How text boxes go into a screenshot: each box's characters drawn anew, or its current bitmap.
enum ScreenshotTextMode : uint8_t { CurViewPic = 0, RewriteWord = 1 };

// Edge directions of the growing sheet.
constexpr int kEdgeLeft = 1;
constexpr int kEdgeUp = 2;
constexpr int kEdgeRight = 4;
constexpr int kEdgeDown = 8;

class CSheetView {
public:
    virtual ~CSheetView() = default;

    // ---- Drawing state shared with the layers.
    uint8_t DrawingListStale = 0;      // the drawing layer rebuilds its visible list at its next paint
    uint8_t TextListStale = 0;
    uint8_t PictureListStale = 0;
    uint8_t ComposePending = 0;        // the next paint composes the frame buffer again (any non-zero value)
    uint8_t LayerRebuildPending = 0;   // ... after redrawing the layer buffer
    RECT BackBufferRect{};             // the sheet rectangle both back buffers hold
    RECT ContentArea{0, 0, 2400, 1600};
    RECT SheetExtent{0, 0, 2400, 1600};
    LineStyle NewShapeLineStyle;
    FillStyle NewShapeFillStyle;
    int32_t CurrentToolMode = ToolNone;
    // The composed frame; layers draw their marks on it at the BackBufferRect origin. A view may
    // put its composition off until the frame is first asked for here.
    virtual MemoryDC& FrameBuffer() { return frameBuffer_; }
    // The frame with at least the sheet rectangle `part` composed in it (a view that puts its
    // composition off may compose only that much of it).
    virtual MemoryDC& FrameBufferOver(const RECT& part)
    {
        (void)part;
        return FrameBuffer();
    }
    MemoryDC LayerBuffer;

    // The view's window (capture, caret, invalidation).
    virtual Window* ViewWindow() = 0;

    virtual int RequestRedraw(uint8_t rebuildLayer) = 0;
    // Sets ComposePending for a change that stays inside a sheet rectangle, and invalidates
    // where it shows: the next paint may then compose only the union of such rectangles. A view
    // that composes parts marks such a request with kComposeParts; a composition asked for
    // otherwise (the byte set to 1, RequestRedraw) composes the whole frame, also when parts
    // were asked for before it. This one composes and shows the whole.
    virtual int RequestComposeOf(const RECT&)
    {
        ComposePending = 1;
        if (Window* w = ViewWindow()) w->Invalidate(false);
        return 0;
    }
    virtual int RedrawBuffers(uint8_t rebuildLayer) = 0;
    virtual int ShowZoomedCaret(int32_t height, int32_t x, int32_t y) = 0;
    virtual int LeaveToolMode() = 0;
    // Writes "坐标:x:y" into the status bar.
    virtual void ShowCursorPosition(int32_t x, int32_t y) = 0;

    // Zoom (percent 25 to 400) and its mapping between client and logical pixels.
    virtual int32_t GetZoomPercent() const = 0;
    virtual float GetZoomScale() const = 0;
    virtual void DeviceToLogicalPoint(POINT& p) = 0;
    virtual void LogicalToDeviceRect(RECT& r) = 0;

    // Client ↔ sheet coordinates.
    virtual void DeviceToSheet(POINT& p) = 0;
    virtual void DeviceToSheetRect(RECT& r) = 0;
    virtual void SheetToDevice(POINT& p) = 0;
    virtual void SheetToDeviceRect(RECT& r) = 0;

    // The growing sheet.
    virtual int AutoScrollToPoint(POINT client) = 0;
    virtual int KeepEdgeVisible(int direction, uint8_t& scrolled, int32_t x, int32_t y) = 0;
    virtual int KeepRectVisible(int direction, uint8_t& scrolled, int32_t l, int32_t t, int32_t r, int32_t b) = 0;
    virtual int DragRectGrowSheet(uint8_t& inside, RECT& rect, POINT client, int32_t dx, int32_t dy) = 0;
    virtual void ExtendContentArea(const RECT& r) = 0;
    virtual int GrowSheetToRect(const RECT& r) = 0;
    virtual void UnionContentArea(int layer, const RECT& area) = 0;
    virtual int UnionContentAreaAndGrow(int layer, const RECT& area) = 0;
    virtual int ScrollCaretIntoView(int32_t x, int32_t y, int32_t height, const RECT& box, int mode) = 0;
    virtual int AutoScrollWhileDragging(POINT inBox, const RECT& box) = 0;
    virtual int ExtendContentAreaToPoint(POINT p) = 0;
    virtual int ExtendContentAreaInDirection(int grip, POINT p) = 0;
    virtual int ExtendSheetToRect(const RECT& r) = 0;

    // Draws what one layer holds in a sheet rectangle onto a surface at 100 %, the rectangle's
    // top-left corner at the surface's (0, 0), with no selection marks (screenshots). The text
    // mode says how text boxes are drawn. 0, or -1 when the layer has nothing to draw.
    virtual int DrawLayerInRect(SheetLayer layer, gdip::Graphics& graphics, const RECT& rect,
                                ScreenshotTextMode textMode)
    {
        return -1;
    }

protected:
    MemoryDC frameBuffer_;
};

// The sheet view the panes talk to: the main window's active child window's active view, when
// it is a sheet view with a window; null otherwise (no sheet open), and then they post nothing.
CSheetView* ActiveSheetView();
