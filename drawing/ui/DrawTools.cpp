/*
 * Turns mouse events on a sheet into selecting, moving, sizing and creating shapes. Each
 * dispatcher looks up the tool for CurrentDrawToolKind and passes the event on. The shape tools
 * put a new shape in the layer, select it and set SelectMode and GrabbedHandle, after which the
 * select tool's PointerMove does the sizing for them. Mouse capture marks a drag in progress, and
 * DrawToolPress carries its points from press to release. The layer owns the shapes; tools keep
 * plain pointers that must be checked with StillHeld before use.
 */
#include "drawing/ui/DrawTools.h"

#include <algorithm>

#include "common/Utilities.h"
#include "drawing/ShapeGeometry.h"
#include "drawing/ui/DrawObjLayer.h"
#include "platform/Cursor.h"
#include "platform/Messages.h"
#include "platform/Window.h"

int32_t CurrentDrawToolKind = kToolSelect;
std::function<void()> ShapePaletteResetHook;
DrawToolPressState DrawToolPress;

void ResetShapePalette()
{
    // Set before the hook runs, so the tool is already the select tool when the palette reacts,
    // and also when no hook is installed.
    CurrentDrawToolKind = kToolSelect;
    if (ShapePaletteResetHook) ShapePaletteResetHook();
}

namespace {

constexpr uint32_t kShiftFlag = MK_SHIFT;

int64_t DistanceSq(POINT a, POINT b)
{
    // Widened to 64 bits before subtracting, so far-apart points cannot overflow. Callers compare
    // with 100, which is a distance of 10 sheet units.
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

Window* WindowOf(CSheetView* view) { return view ? view->ViewWindow() : nullptr; }
bool HoldsCapture(CSheetView* view)
{
    Window* w = WindowOf(view);
    return w && Window::GetCapture() == w;
}

RECT NormalisedBand(POINT a, POINT b) { return Normalized(RECT{a.x, a.y, b.x, b.y}); }

// Takes sheet coordinates and shifts them by the back buffer's origin. A focus rectangle inverts
// pixels, so drawing the same one twice removes it; the band drag relies on this.
void FocusRectOnFrame(CSheetView* view, const RECT& sheetBand)
{
    RECT r = sheetBand;
    OffsetRect(r, -view->BackBufferRect.left, -view->BackBufferRect.top);
    view->FrameBuffer().DrawFocusRect(r);
}

void InvalidateSheet(CSheetView* view, const RECT& sheet, bool erase)
{
    Window* w = WindowOf(view);
    if (!w) return;
    RECT r = Normalized(sheet);
    view->SheetToDeviceRect(r);
    // Applied after the conversion, so the margin is 10 device pixels.
    InflateRect(r, 10, 10);
    w->InvalidateRect(&r, erase);
}

// The unchecked cast holds because the registry puts the select tool first.
CSelectTool& SelectTool() { return static_cast<CSelectTool&>(*DrawToolRegistry().front()); }

CDrawTool* CurrentTool()
{
    for (const auto& t : DrawToolRegistry())
        if (t->Kind == CurrentDrawToolKind) return t.get();
    return nullptr;
}

// A shape a tool holds is usable only while its layer still holds it.
bool StillHeld(CDrawObjLayer* layer, CDrawObj* shape) { return layer && shape && layer->Holds(shape); }

}   // namespace

// ---- Base tool ---------------------------------------------------------------------------------------

void CDrawTool::ButtonDown(CSheetView* view, CDrawObjLayer*, uint32_t keyFlags, POINT sheet, POINT)
{
    // Capture keeps the moves and the release coming when the pointer leaves the window. The
    // select tool also reads it to tell a drag from hovering.
    if (Window* w = WindowOf(view)) {
        w->SetFocus();
        w->SetCapture();
    }
    DrawToolPress.press = sheet;
    DrawToolPress.pressFlags = keyFlags;
    DrawToolPress.last = sheet;
}

void CDrawTool::ButtonUp(CSheetView*, CDrawObjLayer*, uint32_t, POINT sheet, POINT)
{
    Window::ReleaseCapture();
    // Exact equality means a click without movement. After a real drag the points differ and the
    // palette keeps its tool, so another shape can be drawn at once.
    if (sheet == DrawToolPress.press) ResetShapePalette();
}

void CDrawTool::PointerMove(CSheetView*, CDrawObjLayer* layer, uint32_t, POINT sheet, POINT)
{
    DrawToolPress.last = sheet;
    if (!layer || layer->SelectMode != kSelectMove) SetSystemCursor(IDC_ARROW);
}

void CDrawTool::CancelTool() { ResetShapePalette(); }

// ---- Select tool -------------------------------------------------------------------------------------

void CSelectTool::ButtonDown(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    layer->SelectMode = kSelectNone;
    layer->GrabbedHandle = 0;
    DrawToolPress.band = 0;
    bool done = false;
    // Handles are tried before shapes, and just for a single selected shape, so a handle lying
    // over another shape still wins. FindHandleAt gives 0 for no handle, while HandlePos gives 0
    // for success. The edges are marked from the handle's own position, not from the pointer's.
    if (layer->Selection().size() == 1) {
        CDrawObj* only = layer->Selection().front();
        const int handle = only->FindHandleAt(sheet.x, sheet.y);
        POINT at;
        if (handle != 0 && only->HandlePos(handle, at) == 0) {
            layer->GrabbedHandle = handle;
            layer->ResetPendingArea();
            layer->MarkEdgesForPoint(at);
            layer->SelectMode = kSelectHandle;
            done = true;
        }
    }
    if (!done) {
        if (CDrawObj* hit = layer->ObjectAt(sheet)) {
            layer->SelectMode = kSelectMove;
            SetSystemCursor(IDC_SIZEALL);
            // A shape that is already selected leaves the selection as it is, so a press on one of
            // several selected shapes drags them all. Otherwise it replaces the selection, or
            // joins it with Shift.
            if (!hit->IsSelected()) layer->Select(view, hit, (keyFlags & kShiftFlag) != 0);
            layer->ResetPendingArea();
            layer->CalcSelectionBounds();
            layer->MarkEdgesBeforeMove();
        } else {
            // With Shift the old selection survives the press; it is replaced if the release
            // leaves a band big enough for SelectInRect.
            if (!(keyFlags & kShiftFlag)) layer->Select(view, nullptr, false);
            layer->SelectMode = kSelectBand;
            DrawToolPress.band = 1;
            DrawToolPress.bandLayer = layer;
        }
    }
    // Move deltas are measured from here; the base class does not set it.
    DrawToolPress.moveRef = sheet;
    CDrawTool::ButtonDown(view, layer, keyFlags, sheet, client);
}

void CSelectTool::PointerMove(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    // Without capture this is hovering and just the cursor changes. A shape tool that forwarded
    // the move has already set its cross, so nothing is done for it.
    if (!HoldsCapture(view)) {
        if (CurrentDrawToolKind != kToolSelect) return;
        if (layer->Selection().size() == 1) {
            const CDrawObj* only = layer->Selection().front();
            if (const int h = only->FindHandleAt(sheet.x, sheet.y)) SetSystemCursor(only->CursorForHandle(h));
            else if (only->OverlapsRect(RECT{sheet.x, sheet.y, sheet.x + 1, sheet.y + 1})) SetSystemCursor(IDC_SIZEALL);
            else SetSystemCursor(IDC_ARROW);
            return;
        }
        CDrawTool::PointerMove(view, layer, keyFlags, sheet, client);
        return;
    }
    Window* w = WindowOf(view);
    if (layer->SelectMode == kSelectBand) {
        POINT p = sheet;
        // AutoScrollToPoint returns 0 when it scrolled. The sheet point passed in is then out of
        // date and is worked out again from the client point.
        const bool scrolled = view->AutoScrollToPoint(client) == 0;
        if (scrolled) {
            p = client;
            view->DeviceToSheet(p);
            view->ShowCursorPosition(p.x, p.y);
        }
        // The first call wipes the old band by inverting it again, the second draws the new one.
        // DrawToolPress.last must therefore still hold the old corner here.
        FocusRectOnFrame(view, NormalisedBand(DrawToolPress.press, DrawToolPress.last));
        FocusRectOnFrame(view, NormalisedBand(DrawToolPress.press, p));
        if (w) {
            if (!scrolled) {
                // The bounds cover the old and the new band: press (10,10), last (50,40) and p
                // (30,60) give 10,10 to 50,60.
                InvalidateSheet(view, BoundsOfThreePoints(DrawToolPress.press, DrawToolPress.last, p), true);
            } else {
                w->Invalidate(false);
                w->UpdateWindow();
            }
        }
        DrawToolPress.last = p;
        SetSystemCursor(IDC_ARROW);
        return;
    }
    // Deleting the selection during a drag leaves it empty; the cursor code at the end calls
    // front() and needs at least one shape.
    if (layer->Selection().empty()) return;
    POINT p = sheet;
    // The step since the last accepted move, not since the press.
    const int32_t dx = p.x - DrawToolPress.moveRef.x, dy = p.y - DrawToolPress.moveRef.y;
    bool happened = false, scrolled = false, keepRef = false;
    if (layer->SelectMode == kSelectMove) {
        uint8_t did = 0;
        const int r = view->DragRectGrowSheet(did, layer->SelectionBounds, client, dx, dy);
        // Converted again because the call above can shift the sheet under a pointer that has not
        // moved.
        POINT q = client;
        view->DeviceToSheet(q);
        if (!(q == p)) view->ShowCursorPosition(q.x, q.y);
        p = q;
        if (r == 0) {
            for (CDrawObj* o : layer->Selection()) {
                RECT b = o->Bounds;
                OffsetRect(b, dx, dy);
                o->SetBounds(b);
            }
            SetSystemCursor(IDC_SIZEALL);
        } else {
            // A refused move keeps the reference, so its distance is not lost. With the reference
            // at x 100, a refused move to 110 followed by one to 115 gives dx 15.
            keepRef = true;
        }
        happened = did != 0;
    } else if ((layer->SelectMode == kSelectHandle || layer->SelectMode == kSelectSizing) && layer->GrabbedHandle != 0) {
        for (CDrawObj* o : layer->Selection()) {
            if (view->AutoScrollToPoint(client) == 0) {
                p = client;
                view->DeviceToSheet(p);
                view->ShowCursorPosition(p.x, p.y);
                scrolled = true;
            }
            o->DragHandleTo(layer->GrabbedHandle, p.x, p.y);
        }
        happened = true;
    } else {
        return;
    }
    // The flags come before UpdateWindow, which paints before it returns. Plain sizing just
    // invalidates, so several moves can share one paint.
    if (happened) {
        layer->Modified = 1;
        view->ComposePending = 1;
        view->LayerRebuildPending = 1;
        if (w) {
            w->Invalidate(false);
            if (layer->SelectMode == kSelectMove || scrolled) w->UpdateWindow();
        }
    }
    if (!keepRef) DrawToolPress.moveRef = p;
    DrawToolPress.last = p;
    // While a shape tool is current its cross cursor stays.
    if ((layer->SelectMode == kSelectHandle || layer->SelectMode == kSelectSizing) && CurrentDrawToolKind == kToolSelect)
        SetSystemCursor(layer->Selection().front()->CursorForHandle(layer->GrabbedHandle));
    else if (layer->SelectMode != kSelectMove && CurrentDrawToolKind == kToolSelect)
        SetSystemCursor(IDC_ARROW);
}

void CSelectTool::ButtonUp(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    // Cleared first, so no repaint from here on draws the band again.
    DrawToolPress.band = 0;
    if (HoldsCapture(view)) {
        if (layer->SelectMode == kSelectBand) {
            const RECT band = NormalisedBand(DrawToolPress.press, DrawToolPress.last);
            view->RedrawBuffers(0);
            InvalidateSheet(view, band, true);
            // Both sides must exceed 12 units: a 13 by 13 band selects, one of 200 by 12 leaves
            // the selection alone.
            if (band.Width() > 12 && band.Height() > 12) layer->SelectInRect(band);
        } else if (layer->Selection().empty()) {
            // Delete took the shapes away during the drag: no area follows them.
        } else if (layer->SelectMode == kSelectHandle) {
            // Sizing of a new shape is absent here because the shape tools commit the area
            // themselves.
            layer->GrowAreaAfterSize(DrawToolPress.last);
        } else if (layer->SelectMode == kSelectMove) {
            layer->GrowAreaAfterMove();
        }
    }
    // Comes last because it releases the capture tested above.
    CDrawTool::ButtonUp(view, layer, keyFlags, sheet, client);
}

void CSelectTool::DoubleClick(CSheetView*, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet)
{
    if (!(keyFlags & kShiftFlag)) return;
    if (CDrawObj* hit = layer->ObjectAt(sheet)) layer->Unselect(hit);
}

void CSelectTool::DrawRubberBand(CSheetView* view, const CDrawObjLayer* layer) const
{
    // The press state is shared by the open views, so bandLayer keeps the band out of views where
    // it was not started.
    if (!DrawToolPress.band || DrawToolPress.bandLayer != layer || layer->SelectMode != kSelectBand ||
        CurrentDrawToolKind != kToolSelect)
        return;
    FocusRectOnFrame(view, NormalisedBand(DrawToolPress.press, DrawToolPress.last));
}

// ---- Shape tools -------------------------------------------------------------------------------------

namespace {
int32_t ShapeKindOfTool(int32_t tool)
{
    switch (tool) {
    case kToolLine: return kShapeLine;
    case kToolRectangle: return kShapeRectangle;
    case kToolRoundRect: return kShapeRoundRect;
    case kToolEllipse: return kShapeEllipse;
    default: return kShapeNone;
    }
}
}   // namespace

void CRectTool::ButtonDown(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    // The base call takes the capture that PointerMove needs to treat the coming moves as a drag.
    CDrawTool::ButtonDown(view, layer, keyFlags, sheet, client);
    auto shape = std::make_unique<CDrawRect>(RECT{sheet.x, sheet.y, sheet.x, sheet.y}, ShapeKindOfTool(Kind));
    shape->SetLineStyle(view->NewShapeLineStyle);
    shape->SetFillStyle(view->NewShapeFillStyle);
    shape->State |= kObjCreating;
    // Taken before the move hands ownership to the layer; ForgetShape clears it when the layer
    // announces a deletion.
    shape_ = shape.get();
    layer_ = layer;
    layer->AddNewObject(std::move(shape));
    layer->Select(view, shape_, false);
    layer->ResetPendingArea();
    layer->GrowPendingArea(sheet);
    // These two values make the select tool's PointerMove drag handle 1 of the new, still empty
    // shape.
    layer->SelectMode = kSelectSizing;
    layer->GrabbedHandle = 1;
    DrawToolPress.moveRef = sheet;
}

void CRectTool::PointerMove(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    SetSystemCursor(IDC_CROSS);
    SelectTool().PointerMove(view, layer, keyFlags, sheet, client);
}

void CRectTool::ButtonUp(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    // The shape may have been deleted during the drag, or the release may come from another layer;
    // either way it is not touched.
    CDrawObj* shape = layer_ == layer && StillHeld(layer_, shape_) ? shape_ : nullptr;
    shape_ = nullptr;
    layer_ = nullptr;
    // More than 10 units from the press keeps the shape: an offset of (8,7) gives 113 and stays,
    // (10,0) gives 100 and is dropped.
    if (shape && DistanceSq(DrawToolPress.press, sheet) > 100) {
        shape->State = 0;
        layer->Select(view, nullptr, false);
        layer->Modified = 1;
        layer->CommitPendingArea(DrawToolPress.last);
    } else {
        if (shape) layer->DropNewObject();   // deleted here
        // A drag too short for a shape becomes a select click at the release point. This also sets
        // the press point to that point, so the base ButtonUp sees equal points and resets the
        // palette: press (100,100), release (105,100) ends in the select tool.
        SelectTool().ButtonDown(view, layer, keyFlags, sheet, client);
    }
    SelectTool().ButtonUp(view, layer, keyFlags, sheet, client);
}

void CRectTool::ForgetShape(const CDrawObjLayer* layer, const CDrawObj* shape)
{
    if (layer_ == layer && (!shape || shape == shape_)) {
        layer_ = nullptr;
        shape_ = nullptr;
    }
}

// ---- Polygon tool ------------------------------------------------------------------------------------

void CPolyTool::PointerMove(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    SetSystemCursor(IDC_CROSS);
    SelectTool().PointerMove(view, layer, keyFlags, sheet, client);
}

void CPolyTool::Finish(CSheetView* view)
{
    // Copied and cleared before the layer is called, so the tool no longer holds a shape that may
    // be deleted below. Callers must make sure the shape is still held and have removed the vertex
    // that follows the pointer, unless it is to stay.
    CDrawObjLayer* layer = layer_;
    auto* poly = static_cast<CDrawPoly*>(shape_);
    shape_ = nullptr;
    layer_ = nullptr;
    if (poly->Count() > 2) {
        poly->State = 0;
        layer->Select(view, nullptr, false);
        layer->Modified = 1;
        layer->CommitPendingArea();
    } else {
        layer->DropNewObject();
    }
}

void CPolyTool::ButtonDown(CSheetView* view, CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client)
{
    CDrawTool::ButtonDown(view, layer, keyFlags, sheet, client);
    if (!StillHeld(layer_, shape_)) {
        layer_ = nullptr;
        shape_ = nullptr;
    }
    // The capture already belongs to the new view, so ending the old polygon does not release it.
    // shape_ is null afterwards and a new polygon starts below.
    if (shape_ && layer_ != layer) EndShape(layer_);   // made in another view: it ends there
    if (shape_) {
        auto* poly = static_cast<CDrawPoly*>(shape_);
        // A press within 10 units of the first vertex closes the polygon. The last vertex just
        // follows the pointer and is dropped: A, B, C plus the moving one leaves three and is
        // kept, A, B plus the moving one leaves two and is deleted, with the polygon tool still
        // chosen.
        if (DistanceSq(sheet, poly->Vertices().front()) <= 100) {
            Window::ReleaseCapture();
            poly->DropLastPoint();
            // Read now, because Finish may delete the polygon.
            const bool finished = poly->Count() > 2;
            Finish(view);
            if (finished) ResetShapePalette();
            return;
        }
    } else {
        auto poly = std::make_unique<CDrawPoly>();
        poly->Bounds = RECT{sheet.x, sheet.y, sheet.x, sheet.y};
        poly->SetLineStyle(view->NewShapeLineStyle);
        poly->SetFillStyle(view->NewShapeFillStyle);
        poly->AppendPoint(sheet);
        poly->State |= kObjCreating;
        shape_ = poly.get();
        layer_ = layer;
        layer->AddNewObject(std::move(poly));
        layer->Select(view, shape_, false);
        layer->ResetPendingArea();
        layer->GrowPendingArea(sheet);
    }
    auto* poly = static_cast<CDrawPoly*>(shape_);
    // Press n leaves n fixed vertices and one moving: the first gives 2, the eighth gives 9. The
    // ninth press lands in the else branch, where the moving vertex stays as the ninth and the
    // polygon ends.
    if (poly->Count() < 9) {
        const auto& v = poly->Vertices();
        // The moving vertex is still within 10 units of the one before it, so the press adds
        // nothing and it goes on following the pointer.
        if (v.size() >= 2 && DistanceSq(v[v.size() - 1], v[v.size() - 2]) <= 100) return;
        layer->GrowPendingArea(sheet);
        const POINT moving{sheet.x + 1, sheet.y};
        poly->AppendPoint(moving);
        layer->SelectMode = kSelectSizing;
        // Handles are numbered from 1 in vertex order here, so the count names the new last
        // vertex. ButtonUp is empty and keeps the capture, which lets that vertex follow the
        // pointer between clicks.
        layer->GrabbedHandle = poly->Count();
        DrawToolPress.moveRef = moving;
    } else {
        Window::ReleaseCapture();
        Finish(view);
        ResetShapePalette();
    }
}

void CPolyTool::DoubleClick(CSheetView* view, CDrawObjLayer* layer, uint32_t, POINT)
{
    Window::ReleaseCapture();
    if (StillHeld(layer_, shape_)) {
        auto* poly = static_cast<CDrawPoly*>(shape_);
        const auto& v = poly->Vertices();
        if (v.size() >= 3) {
            const POINT lastV = v.back();
            // The first press of the double click has already fixed a vertex and added a moving
            // one beside it. A, B, C and a moving vertex 1 unit from C lose the last and finish
            // with three.
            if (DistanceSq(lastV, v.front()) < 100 || DistanceSq(lastV, v[v.size() - 2]) <= 100) poly->DropLastPoint();
        }
        // The polygon may live in another view than the one double-clicked, so its own layer's
        // view is used.
        Finish(layer_ == layer ? view : layer_->OwnerView);
    }
    shape_ = nullptr;
    layer_ = nullptr;
    ResetShapePalette();
}

void CPolyTool::EndShape(CDrawObjLayer* layer)
{
    // A polygon of another layer is left alone, which lets DrawToolsEndShapes ask each tool
    // without checking first.
    if (layer_ != layer || !StillHeld(layer_, shape_)) return;
    if (HoldsCapture(layer->OwnerView)) Window::ReleaseCapture();
    static_cast<CDrawPoly*>(shape_)->DropLastPoint();
    Finish(layer->OwnerView);
}

void CPolyTool::CancelTool()
{
    shape_ = nullptr;
    layer_ = nullptr;
    CDrawTool::CancelTool();
}

void CPolyTool::ForgetShape(const CDrawObjLayer* layer, const CDrawObj* shape)
{
    // Compares pointers without following them; a null shape matches whatever this layer has in
    // the making.
    if (layer_ == layer && (!shape || shape == shape_)) {
        layer_ = nullptr;
        shape_ = nullptr;
    }
}

// ---- Registry and dispatch ---------------------------------------------------------------------------

const std::vector<std::unique_ptr<CDrawTool>>& DrawToolRegistry()
{
    // Built once, at the first call. The select tool must stay first for SelectTool(), and the
    // loop needs the kinds from line to ellipse to be consecutive.
    static const std::vector<std::unique_ptr<CDrawTool>> tools = [] {
        std::vector<std::unique_ptr<CDrawTool>> t;
        t.push_back(std::make_unique<CSelectTool>());
        for (int32_t k = kToolLine; k <= kToolEllipse; ++k) t.push_back(std::make_unique<CRectTool>(k));
        t.push_back(std::make_unique<CPolyTool>());
        return t;
    }();
    return tools;
}

void BuildDrawToolRegistry() { (void)DrawToolRegistry(); }

void DrawToolsForget(const CDrawObjLayer* layer, const CDrawObj* shape)
{
    for (const auto& t : DrawToolRegistry()) t->ForgetShape(layer, shape);
}

void DrawToolsEndShapes(CDrawObjLayer* layer)
{
    for (const auto& t : DrawToolRegistry()) t->EndShape(layer);
}

int DispatchToolButtonDown(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view)
{
    // An unknown kind finds no tool and the event is dropped.
    if (CDrawTool* t = CurrentTool()) t->ButtonDown(view, layer, keyFlags, sheet, client);
    return 0;
}

int DispatchToolMouseMove(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view)
{
    if (CDrawTool* t = CurrentTool()) t->PointerMove(view, layer, keyFlags, sheet, client);
    return 0;
}

int DispatchToolButtonUp(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, POINT client, CSheetView* view)
{
    // The tool is looked up for each event, so a release can reach another tool than its press
    // did. When a press closes a polygon the palette resets, and the select tool gets the release;
    // it finds no capture and skips the selection work.
    if (CDrawTool* t = CurrentTool()) t->ButtonUp(view, layer, keyFlags, sheet, client);
    return 0;
}

int DispatchToolDoubleClick(CDrawObjLayer* layer, uint32_t keyFlags, POINT sheet, CSheetView* view)
{
    if (CDrawTool* t = CurrentTool()) t->DoubleClick(view, layer, keyFlags, sheet);
    return 0;
}

int PaintToolRubberBand(CDrawObjLayer* layer, CSheetView* view)
{
    // Asks the select tool whatever tool is current; DrawRubberBand itself decides whether there
    // is a band to draw.
    SelectTool().DrawRubberBand(view, layer);
    return 0;
}
