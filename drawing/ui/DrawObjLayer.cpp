/*
 * Keeps the drawn shapes of a sheet, paints and selects them, and tracks the area they need. all_
 * owns the shapes; visible_ and selected_ hold plain pointers into it, so a shape has to leave
 * both before it is destroyed. Selection is stored twice, as a flag in the shape and as an entry
 * in selected_, and both must change together. An edit measures the selection, resets the pending
 * area, marks the near edges, changes the shapes, and only then adjusts DrawArea and publishes it
 * to the view.
 */
#include "drawing/ui/DrawObjLayer.h"

#include <algorithm>

#include "drawing/ShapeGeometry.h"
#include "platform/Cursor.h"
#include "platform/Window.h"

namespace {
constexpr RECT kMinimumArea{0, 0, 2400, 1600};
// An edge within these of the shapes being moved is taken back to what the shapes give; one
// within the grow margins moves out to them.
constexpr RECT kNearMargins{26, 18, 26, 30};
// Each value is 10 less than its near margin, so an edge close enough to grow is also close enough
// to be marked near.
constexpr RECT kGrowMargins{16, 8, 16, 20};
}   // namespace

CDrawObjLayer::CDrawObjLayer() = default;

CDrawObjLayer::~CDrawObjLayer()
{
    DrawToolsForget(this, nullptr);
    selected_.clear();
    visible_.clear();
    all_.clear();
}

// A non-null argument replaces the remembered view; null just asks for the one remembered last.
CSheetView* CDrawObjLayer::View(CSheetView* given)
{
    if (given) OwnerView = given;
    return OwnerView;
}

void CDrawObjLayer::RepaintAll()
{
    if (CSheetView* v = View()) {
        v->ComposePending = 1;
        v->LayerRebuildPending = 1;
        if (Window* w = v->ViewWindow()) w->Invalidate(false);
    }
}

void CDrawObjLayer::InvalidateSheetRect(const RECT& sheet, bool erase)
{
    CSheetView* v = View();
    Window* w = v ? v->ViewWindow() : nullptr;
    if (!w) return;
    RECT r = Normalized(sheet);
    v->SheetToDeviceRect(r);
    // The margin is added after the conversion, so it is 10 device units on each side: a device
    // rectangle 100, 50, 200, 80 becomes 90, 40, 210, 90.
    InflateRect(r, 10, 10);
    w->InvalidateRect(&r, erase);
}

void CDrawObjLayer::Forget(CDrawObj* object) { DrawToolsForget(this, object); }

bool CDrawObjLayer::Holds(const CDrawObj* object) const
{
    return object && std::any_of(all_.begin(), all_.end(), [object](const auto& o) { return o.get() == object; });
}

// ---- Painting ------------------------------------------------------------------------------------

int CDrawObjLayer::Paint(DC* dc, uint8_t& stale, const RECT& rect)
{
    // visible_ is rebuilt only for a new rectangle or when the caller flags it stale. This happens
    // before the dc check, so a call without a dc still refreshes the list.
    if (stale || rect != lastPainted_) {
        stale = 0;
        visible_.clear();
        for (const auto& o : all_)
            if (o->OverlapsRect(rect)) visible_.push_back(o.get());
    }
    lastPainted_ = rect;
    if (visible_.empty() || !dc) return 0;
    gdip::Graphics g(dc);
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    // The list follows the order of all_, so later shapes paint over earlier ones, and over the
    // handles of earlier ones too.
    for (CDrawObj* o : visible_) {
        o->PaintToGraphics(rect, g);
        if (o->IsSelected()) o->PaintHandles(rect, g, 1);
    }
    return 0;
}

int CDrawObjLayer::PaintIntoGraphics(const RECT& rect, gdip::Graphics& g) const
{
    // -1 means there are no shapes at all; shapes that merely lie outside the rectangle still give
    // 0. Handles are not drawn and visible_ is left alone.
    if (all_.empty()) return -1;
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    for (const auto& o : all_)
        if (o->OverlapsRect(rect)) o->PaintToGraphics(rect, g);
    return 0;
}

int CDrawObjLayer::PaintSelectionHandles()
{
    CSheetView* v = View();
    if (selected_.empty() || !v) return -1;
    gdip::Graphics g(&v->FrameBuffer());
    for (CDrawObj* o : selected_) o->PaintHandles(v->BackBufferRect, g, 1);
    return 0;
}

// ---- Selection -----------------------------------------------------------------------------------

int CDrawObjLayer::Select(CSheetView* view, CDrawObj* object, bool keepOthers)
{
    View(view);
    bool changed = false;
    if (!keepOthers) {
        for (CDrawObj* o : selected_) {
            o->State &= uint8_t(~kObjSelected);
            changed = true;
        }
        selected_.clear();
    }
    // The flag test keeps a shape from entering selected_ twice. A null object with keepOthers
    // false simply clears the selection.
    if (object && !object->IsSelected()) {
        object->State |= kObjSelected;
        selected_.push_back(object);
        changed = true;
    }
    if (changed) RepaintAll();
    return 0;
}

int CDrawObjLayer::Unselect(CDrawObj* object)
{
    auto it = std::find(selected_.begin(), selected_.end(), object);
    if (it == selected_.end()) return -1;
    selected_.erase(it);
    object->State &= uint8_t(~kObjSelected);
    RepaintAll();
    return 0;
}

CDrawObj* CDrawObjLayer::ObjectAt(POINT p) const
{
    // Only shapes in visible_ can be hit, so the answer depends on the rectangle last given to
    // Paint and on shapes added since.
    for (CDrawObj* o : visible_)
        if (o->ContainsPoint(p.x, p.y)) return o;
    return nullptr;
}

int CDrawObjLayer::SelectInRect(const RECT& bandIn)
{
    Select(nullptr, nullptr, false);
    const RECT band = Normalized(bandIn);
    CSheetView* v = View();
    // With two opposite corners inside the back buffer the whole band is inside, so the visible
    // shapes are enough; otherwise all shapes are tested.
    const bool inBuffer = v && v->BackBufferRect.Contains(POINT{band.left, band.top}) &&
                          v->BackBufferRect.Contains(POINT{band.right, band.bottom});
    std::vector<CDrawObj*> candidates;
    if (inBuffer) candidates = visible_;
    else
        for (const auto& o : all_) candidates.push_back(o.get());
    bool any = false;
    RECT met{};
    for (CDrawObj* o : candidates) {
        if (!o->OverlapsRect(band)) continue;
        const RECT b = Normalized(o->Bounds);
        // The first shape sets the rectangle instead of joining the empty one, which would pull
        // the point 0, 0 into the union.
        met = any ? BoundingUnion(met, b) : b;
        any = true;
        if (!o->IsSelected()) {
            o->State |= kObjSelected;
            selected_.push_back(o);
        }
    }
    if (!any) return 0;
    PaintSelectionHandles();
    InvalidateSheetRect(met, true);
    // The layer buffer draws the handles too, so that a later composition keeps them.
    RepaintAll();
    return 0;
}

int CDrawObjLayer::CalcSelectionBounds()
{
    // With nothing selected SelectionBounds keeps its earlier value, so callers check the
    // selection or the -1 first.
    if (selected_.empty()) return -1;
    RECT u = Normalized(selected_.front()->Bounds);
    for (CDrawObj* o : selected_) u = BoundingUnion(u, Normalized(o->Bounds));
    SelectionBounds = u;
    return 0;
}

void CDrawObjLayer::AddNewObject(std::unique_ptr<CDrawObj> object)
{
    // The shape joins visible_ at once, since Paint would not rebuild the list for an unchanged
    // rectangle. The pointer is taken before the move empties the argument.
    visible_.push_back(object.get());
    all_.push_back(std::move(object));
}

std::unique_ptr<CDrawObj> CDrawObjLayer::DropNewObject()
{
    std::unique_ptr<CDrawObj> taken;
    // Searches from the newest shape back for one still being created; ownership passes to the
    // caller, or null is returned when there is none.
    for (size_t i = all_.size(); i-- > 0;) {
        if (all_[i]->State & kObjCreating) {
            taken = std::move(all_[i]);
            all_.erase(all_.begin() + ptrdiff_t(i));
            break;
        }
    }
    if (taken) {
        Forget(taken.get());
        auto it = std::find(visible_.rbegin(), visible_.rend(), taken.get());
        if (it != visible_.rend()) {
            // A reverse iterator's base() is one element further on, hence std::next: for the last
            // of three entries, base() is the end and next(it).base() is index 2.
            visible_.erase(std::next(it).base());
            if (CSheetView* v = View()) {
                // The shape has left both lists by now, so the buffers are redrawn without it,
                // while taken keeps its Bounds readable for the invalidation.
                v->RedrawBuffers(1);
                InvalidateSheetRect(taken->Bounds, true);
            }
        }
    }
    for (CDrawObj* o : selected_) o->State &= uint8_t(~kObjSelected);
    selected_.clear();
    if (NearEdges || MustGrow) ResetPendingArea();
    return taken;
}

// ---- Area ------------------------------------------------------------------------------------------

RECT CDrawObjLayer::AreaFromObjects() const
{
    if (all_.empty()) return kMinimumArea;
    RECT n = Normalized(all_.front()->Bounds);
    for (const auto& o : all_) n = BoundingUnion(n, Normalized(o->Bounds));
    // The limits keep the result from being smaller than kMinimumArea. A single shape at 100, 4,
    // 3000, 500 gives left 0, top -4, right 3016 and bottom 1600.
    return RECT{std::min(16, n.left) - 16, std::min(8, n.top) - 8, std::max(2384, n.right) + 16,
                std::max(1580, n.bottom) + 20};
}

int CDrawObjLayer::RecomputeArea(RECT& out)
{
    DrawArea = AreaFromObjects();
    ResetPendingArea();
    out = DrawArea;
    return 0;
}

void CDrawObjLayer::ResetPendingArea()
{
    PendingArea = DrawArea;
    NearEdges = MustGrow = 0;
}

void CDrawObjLayer::MarkEdgesBeforeMove()
{
    // This must see the bounds from before the move, because a shape that held an edge out may
    // leave it and let that edge come back. Bits add up until ResetPendingArea.
    NearEdges |= EdgesNear(DrawArea, SelectionBounds, kNearMargins);
}

void CDrawObjLayer::MarkEdgesForPoint(POINT p)
{
    NearEdges |= EdgesNear(DrawArea, RECT{p.x, p.y, p.x, p.y}, kNearMargins);
}

void CDrawObjLayer::RecomputeNearEdges()
{
    // Call it once the shapes are gone. If the only shape reaching beyond the minimum held the
    // right edge at 3016, that edge returns to 2400; unmarked sides keep their values.
    const RECT fromAll = AreaFromObjects();
    if (NearEdges & kEdgeLeft) DrawArea.left = fromAll.left;
    if (NearEdges & kEdgeUp) DrawArea.top = fromAll.top;
    if (NearEdges & kEdgeRight) DrawArea.right = fromAll.right;
    if (NearEdges & kEdgeDown) DrawArea.bottom = fromAll.bottom;
}

void CDrawObjLayer::GrowAreaAfterMove()
{
    const RECT& s = SelectionBounds;
    // SelectionBounds must already hold the new position, and the shapes must have moved too,
    // since ApplyEdges measures them again.
    MustGrow |= EdgesNear(DrawArea, s, kGrowMargins);
    ApplyEdges(RECT{s.left - 16, s.top - 8, s.right + 16, s.bottom + 20});
}

int CDrawObjLayer::GrowPendingArea(POINT p)
{
    // For a pending area 0, 0, 2400, 1600 the inner rectangle is 16, 8, 2384, 1580. A point at
    // 2390, 100 moves only the right side, to 2406, and sets kEdgeRight.
    const RECT inner{PendingArea.left + 16, PendingArea.top + 8, PendingArea.right - 16, PendingArea.bottom - 20};
    if (inner.Contains(p)) return -1;
    if (p.x < inner.left) {
        PendingArea.left = p.x - 16;
        MustGrow |= kEdgeLeft;
    }
    if (p.y < inner.top) {
        PendingArea.top = p.y - 8;
        MustGrow |= kEdgeUp;
    }
    if (p.x >= inner.right) {
        PendingArea.right = p.x + 16;
        MustGrow |= kEdgeRight;
    }
    if (p.y >= inner.bottom) {
        PendingArea.bottom = p.y + 20;
        MustGrow |= kEdgeDown;
    }
    return 0;
}

void CDrawObjLayer::GrowAreaAfterSize(POINT p)
{
    // Called for the MustGrow bits; the sides themselves come from the rectangle below, and
    // publishing then resets the pending area.
    GrowPendingArea(p);
    ApplyEdges(RECT{p.x - 16, p.y - 8, p.x + 16, p.y + 20});
}

void CDrawObjLayer::ApplyEdges(const RECT& grown)
{
    const RECT fromAll = AreaFromObjects();
    auto edge = [&](uint8_t bit, int32_t& side, int32_t grownSide, int32_t recomputed) {
        // Growing wins over recomputing. With the right side at 2400, a shape moved from right
        // edge 2380 to 2390 sets it to 2406; moved back to 2300 instead, the side is recomputed
        // from all shapes.
        if (MustGrow & bit) side = grownSide;
        else if (NearEdges & bit) side = recomputed;
    };
    edge(kEdgeLeft, DrawArea.left, grown.left, fromAll.left);
    edge(kEdgeUp, DrawArea.top, grown.top, fromAll.top);
    edge(kEdgeRight, DrawArea.right, grown.right, fromAll.right);
    edge(kEdgeDown, DrawArea.bottom, grown.bottom, fromAll.bottom);
    if (NearEdges || MustGrow) PublishArea();
}

void CDrawObjLayer::PublishArea()
{
    // This clears both edge masks, so it may run only after they have been read.
    ResetPendingArea();
    if (CSheetView* v = View()) v->UnionContentArea(0, DrawArea);
}

void CDrawObjLayer::CommitPendingArea(POINT p)
{
    GrowPendingArea(p);
    CommitPendingArea();
}

void CDrawObjLayer::CommitPendingArea()
{
    // Without a grown edge neither the view nor DrawArea changes. NearEdges is left standing here,
    // unlike in ResetPendingArea.
    if (MustGrow) {
        if (CSheetView* v = View()) v->ExtendContentArea(PendingArea);
        DrawArea = PendingArea;
    }
    MustGrow = 0;
}

// ---- Delete and nudge ------------------------------------------------------------------------------

int CDrawObjLayer::DeleteSelection(CSheetView* view)
{
    View(view);
    if (selected_.empty()) return -1;
    // The bounds and near edges have to be taken while the selected shapes still exist.
    CalcSelectionBounds();
    ResetPendingArea();
    MarkEdgesBeforeMove();
    // The test reads each shape's flag, so this has to come before all_ destroys the shapes.
    visible_.erase(std::remove_if(visible_.begin(), visible_.end(), [](CDrawObj* o) { return o->IsSelected(); }),
                   visible_.end());
    selected_.clear();
    bool deleted = false;
    for (auto it = all_.begin(); it != all_.end();) {
        if ((*it)->IsSelected()) {
            // The drawing tools are told while the pointer is still valid; the erase below
            // destroys the shape.
            Forget(it->get());
            it = all_.erase(it);
            deleted = true;
        } else {
            ++it;
        }
    }
    if (NearEdges) {
        RecomputeNearEdges();
        PublishArea();
    }
    if (deleted) {
        Modified = 1;
        RepaintAll();
    }
    return 0;
}

int CDrawObjLayer::Nudge(CSheetView* view, int32_t dx, int32_t dy, int direction)
{
    CSheetView* v = View(view);
    if (selected_.empty() || !v) return 0;
    uint8_t scrolled = 0;
    if (SelectMode == kSelectMove) {
        CalcSelectionBounds();
        ResetPendingArea();
        MarkEdgesBeforeMove();
        // The bounds move ahead of the shapes so that the view can scroll to the destination
        // first.
        OffsetRect(SelectionBounds, dx, dy);
        const RECT& s = SelectionBounds;
        v->KeepRectVisible(direction, scrolled, s.left, s.top, s.right, s.bottom);
        for (CDrawObj* o : selected_) {
            RECT b = o->Bounds;
            OffsetRect(b, dx, dy);
            o->SetBounds(b);
        }
        GrowAreaAfterMove();
        Modified = 1;
        RepaintAll();
        if (scrolled)
            if (Window* w = v->ViewWindow()) w->UpdateWindow();
        SetSystemCursor(IDC_SIZEALL);
        return 0;
    }
    if ((SelectMode == kSelectHandle || SelectMode == kSelectSizing) && GrabbedHandle != 0) {
        // Only the first selected shape is resized, even when several are selected.
        CDrawObj* first = selected_.front();
        POINT h;
        if (first->HandlePos(GrabbedHandle, h) != 0) return 0;
        CalcSelectionBounds();
        ResetPendingArea();
        MarkEdgesBeforeMove();
        const POINT to{h.x + dx, h.y + dy};
        // A refused drag drops the marked edges again, so they cannot affect a later edit.
        if (first->DragHandleTo(GrabbedHandle, to.x, to.y) != 0) {
            ResetPendingArea();
            return 0;
        }
        v->KeepEdgeVisible(direction, scrolled, to.x, to.y);
        // Dragging a handle changes the bounds by more than a plain offset, so they are measured
        // again before the area is adjusted.
        CalcSelectionBounds();
        GrowAreaAfterMove();
        Modified = 1;
        v->RequestRedraw(1);
        if (scrolled)
            if (Window* w = v->ViewWindow()) w->UpdateWindow();
        SetSystemCursor(first->CursorForHandle(GrabbedHandle));
    }
    return 0;
}

int CDrawObjLayer::LeaveDrawMode()
{
    DrawToolsEndShapes(this);
    Select(nullptr, nullptr, false);
    ResetShapePalette();
    return 0;
}

// ---- Storage -----------------------------------------------------------------------------------------

int CDrawObjLayer::DeleteAll()
{
    // Neither repaints nor sets Modified; a caller that needs either has to do it.
    DrawToolsForget(this, nullptr);
    selected_.clear();
    visible_.clear();
    all_.clear();
    kept_.clear();
    return 0;
}

int CDrawObjLayer::AddFromRecord(int32_t shapeKind, const uint8_t* record, size_t length)
{
    std::unique_ptr<CDrawObj> o = MakeDrawObj(shapeKind, RECT{});
    // A record that yields no shape is not an error: both paths return 0, and the raw bytes go to
    // kept_ for the next save. State is cleared so that a loaded shape starts unselected.
    if (o && o->ReadRecord(shapeKind, record, length) == 0) {
        o->State = 0;
        all_.push_back(std::move(o));
        return 0;
    }
    // Not ours to use, but not ours to lose either: it goes back as it came.
    kept_.push_back(KeptRow{shapeKind, std::vector<uint8_t>(record, record + (record ? length : 0))});
    return 0;
}

int CDrawObjLayer::SaveToDatabase(CSheetDatabase& database)
{
    // A save of its own runs in one transaction; inside a sheet save, in the sheet's.
    const bool own = !database.SaveInProgress();
    if (own) database.BeginSave();
    // The stored rows are replaced as a whole: all are deleted, then the shapes are inserted in
    // order, followed by the kept records. The first database failure stops both loops.
    bool ok = database.DeleteDrawObjects() == 0;
    for (size_t i = 0; ok && i < all_.size(); ++i) {
        int32_t kind = 0;
        std::vector<uint8_t> bytes;
        if (all_[i]->WriteRecord(kind, bytes) != 0) continue;
        ok = database.InsertDrawObject(kind, bytes.data(), bytes.size()) == 0;
    }
    for (size_t i = 0; ok && i < kept_.size(); ++i)
        ok = database.InsertDrawObject(kept_[i].kind, kept_[i].record.data(), kept_[i].record.size()) == 0;
    // EndSave stands first in the condition so that it runs even after a failure and each
    // BeginSave made here is matched.
    if (own) ok = database.EndSave() == 0 && ok;
    if (!ok) return -1;
    if (!all_.empty()) Modified = 0;
    return 0;
}
