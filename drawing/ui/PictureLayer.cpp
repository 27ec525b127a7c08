/*
 * Keeps a sheet's pictures in all_, which owns them, while selected_ and visible_ hold plain
 * pointers into it and must be emptied or filtered before a picture is destroyed. A button press
 * sets the mode, mouse moves act on it, and the release settles the sheet area. The mode and
 * grabbed handle outlive the release so that the nudge methods can act on them. Changes to placed
 * pictures follow one order: NearEdgeTest with the old bounds, the change itself, then
 * UpdateAreaAfter with the new ones. Paint rebuilds visible_, on which band selection and the
 * trimming of decoded pixels depend.
 */
#include "drawing/ui/PictureLayer.h"

#include <algorithm>

#include "common/Utilities.h"
#include "drawing/ShapeGeometry.h"
#include "drawing/ui/DlgRotatePic.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"

namespace {

// Area margins: an edge grows to a picture's edge plus these, and counts as touched when the
// selection lies within the near distances of it.
constexpr int32_t kGrowLeft = 16, kGrowTop = 8, kGrowRight = 16, kGrowBottom = 20;
// Each distance is 10 more than the matching grow margin, so an edge that was grown to a picture
// still counts as touched by it: a picture 16 from the left edge is within 26.
constexpr RECT kNearMargins{26, 18, 26, 30};   // left, top, right, bottom
constexpr uint8_t kLeftBit = 1, kTopBit = 2, kRightBit = 4, kBottomBit = 8;
// The view's layer number for the content-area unions.
constexpr int kPictureLayerNumber = 1;

const char16_t kOpenTitle[] = u"打开图片";
const char16_t kOpenFilter[] = u"(*.jpg)|*.jpg|(*.png)|*.png|(*.gif)|*.gif|(*.bmp)|*.bmp|所有文件 (*.*)|*.*||";

// Cuts at the last slash of either kind and drops it: "D:\pics\a.png" gives "D:\pics". A bare file
// name gives an empty string.
WString FolderOf(const WString& path)
{
    const size_t cut = path.find_last_of(u"/\\");
    return cut == WString::npos ? WString() : path.substr(0, cut);
}

}   // namespace

CPictureLayer::CPictureLayer() = default;
CPictureLayer::~CPictureLayer() { ClearAll(); }

int CPictureLayer::Init(CSheetView* view)
{
    view_ = view;
    LastPictureFolder = GetDesktopPath();
    return 0;
}

// The pointer lists go first because all_ owns what they point to. Ids stay marked as used and the
// area keeps its size; LoadFromDatabase frees the ids itself.
int CPictureLayer::ClearAll()
{
    const bool had = !all_.empty();
    selected_.clear();
    visible_.clear();
    for (auto& p : all_) p->Release();
    all_.clear();
    return had ? 0 : -1;
}

// ---- Ids, lists and the area --------------------------------------------------------------------

int32_t CPictureLayer::TakeFreeId()
{
    // Slot i stands for id i + 1, which leaves 0 free to mean that no id is left.
    for (size_t i = 0; i < idInUse_.size(); ++i)
        if (!idInUse_[i]) {
            idInUse_[i] = 1;
            return int32_t(i + 1);
        }
    return 0;
}

// Sets grew to true but never back to false, so that a caller adding several files can pass the
// same flag each time and grow the sheet once at the end. When no id is left the item is released
// and the layer stays as it was.
bool CPictureLayer::AddLoaded(std::unique_ptr<CPictureItem> item, bool& grew)
{
    const int32_t id = TakeFreeId();
    if (id == 0) {
        item->Release();
        return false;
    }
    item->Format = uint16_t(ImageFormatFromExtension(item->Path));
    if (GrowArea(item->AxisRect)) grew = true;
    item->Id = id;
    // The plain pointer has to be taken before the move on the next line, which leaves item null.
    // Being in visible_ at once, the picture is painted even if the next Paint does not rebuild
    // the list.
    visible_.push_back(item.get());
    all_.push_back(std::move(item));
    Modified = 1;
    return true;
}

// Moves edges outward only. With the right edge at 2400, a picture ending at 2390 needs 2390 + 16
// = 2406, so the edge becomes 2406; one ending at 2300 changes nothing.
bool CPictureLayer::GrowArea(const RECT& r)
{
    bool grew = false;
    if (r.left - kGrowLeft < PictureArea.left) PictureArea.left = r.left - kGrowLeft, grew = true;
    if (r.top - kGrowTop < PictureArea.top) PictureArea.top = r.top - kGrowTop, grew = true;
    if (r.right + kGrowRight > PictureArea.right) PictureArea.right = r.right + kGrowRight, grew = true;
    if (r.bottom + kGrowBottom > PictureArea.bottom) PictureArea.bottom = r.bottom + kGrowBottom, grew = true;
    return grew;
}

// One edge of the area as all pictures give it; with none, the edge of the empty sheet.
int32_t CPictureLayer::RecomputedEdge(int edge) const
{
    // The starting values are the empty sheet's edges with the margin taken off: 16 - 16 = 0, 8 -
    // 8 = 0, 2384 + 16 = 2400 and 1580 + 20 = 1600. As min and max start from them, the area never
    // shrinks below 0, 0, 2400, 1600.
    int32_t v = edge == kLeftBit ? kGrowLeft : edge == kTopBit ? kGrowTop : edge == kRightBit ? 2384 : 1580;
    for (const auto& p : all_) {
        const RECT b = p->BoundingBox();
        switch (edge) {
        case kLeftBit: v = std::min(v, b.left); break;
        case kTopBit: v = std::min(v, b.top); break;
        case kRightBit: v = std::max(v, b.right); break;
        default: v = std::max(v, b.bottom); break;
        }
    }
    switch (edge) {
    case kLeftBit: return v - kGrowLeft;
    case kTopBit: return v - kGrowTop;
    case kRightBit: return v + kGrowRight;
    default: return v + kGrowBottom;
    }
}

void CPictureLayer::RecomputeEdges(uint8_t edges)
{
    if (edges & kLeftBit) PictureArea.left = RecomputedEdge(kLeftBit);
    if (edges & kTopBit) PictureArea.top = RecomputedEdge(kTopBit);
    if (edges & kRightBit) PictureArea.right = RecomputedEdge(kRightBit);
    if (edges & kBottomBit) PictureArea.bottom = RecomputedEdge(kBottomBit);
}

// The edge bits describe the selection against the old area, so they lose their meaning once all
// four edges are replaced.
int CPictureLayer::RecomputeArea(RECT& out)
{
    PictureArea = RECT{RecomputedEdge(kLeftBit), RecomputedEdge(kTopBit), RecomputedEdge(kRightBit),
                       RecomputedEdge(kBottomBit)};
    touchedEdges_ = grownEdges_ = 0;
    out = PictureArea;
    return 0;
}

RECT CPictureLayer::SelectionBounds() const
{
    // front() must not be called on an empty vector; an empty selection gives an all-zero rect.
    if (selected_.empty()) return RECT{};
    RECT b = selected_.front()->BoundingBox();
    for (const CPictureItem* p : selected_) b = BoundingUnion(b, p->BoundingBox());
    return b;
}

// Has to run before the selection changes, since it records which edges the old position may have
// been holding out. The bits stay set through a whole drag until UpdateAreaAfter uses them.
void CPictureLayer::NearEdgeTest(const RECT& b)
{
    grownEdges_ = 0;
    touchedEdges_ = EdgesNear(PictureArea, b, kNearMargins);
}

// Grows the area to the new bounds first, then lets edges that were touched fall back. Example: a
// picture ending at 2984 holds the right edge at 3000. Moved 500 to the left it ends at 2484,
// nothing grows, and the touched edge is recomputed as 2484 + 16 = 2500, unless another picture
// reaches further.
void CPictureLayer::UpdateAreaAfter(AreaChange change, const RECT& b)
{
    if (b.left - kGrowLeft < PictureArea.left) PictureArea.left = b.left - kGrowLeft, grownEdges_ |= kLeftBit;
    if (b.top - kGrowTop < PictureArea.top) PictureArea.top = b.top - kGrowTop, grownEdges_ |= kTopBit;
    if (b.right + kGrowRight > PictureArea.right) PictureArea.right = b.right + kGrowRight, grownEdges_ |= kRightBit;
    if (b.bottom + kGrowBottom > PictureArea.bottom)
        PictureArea.bottom = b.bottom + kGrowBottom, grownEdges_ |= kBottomBit;
    // Edges that have just grown already fit the new bounds, so only the other touched ones need a
    // pass over all pictures.
    RecomputeEdges(uint8_t(touchedEdges_ & ~grownEdges_));
    if (!grownEdges_ && !touchedEdges_) return;
    touchedEdges_ = grownEdges_ = 0;
    if (!view_) return;
    if (change == AreaChange::Rotation) view_->UnionContentAreaAndGrow(kPictureLayerNumber, PictureArea);
    else view_->UnionContentArea(kPictureLayerNumber, PictureArea);
}

void CPictureLayer::Redraw()
{
    if (view_) view_->RequestRedraw(1);
}

// ---- Insert, drop, delete, rotate ----------------------------------------------------------------

int CPictureLayer::InsertPictures(CSheetView* view, POINT at)
{
    view_ = view;
    FileDialogOptions o;
    o.title = kOpenTitle;
    o.filter = kOpenFilter;
    o.initialFolder = LastPictureFolder;
    o.multiSelect = true;
    o.fileMustExist = true;
    o.confirmOverwrite = true;
    std::vector<WString> paths;
    // Cancelling leaves LastPictureFolder as it was.
    if (!ShowOpenFileDialog(view ? view->ViewWindow() : nullptr, o, paths) || paths.empty()) return -1;
    // With several files the dialog's path is their folder: the folder of the first one is kept.
    LastPictureFolder = FolderOf(paths.front());
    bool added = false, grew = false;
    for (const WString& path : paths) {
        auto item = std::make_unique<CPictureItem>();
        item->AxisRect.left = at.x;
        item->AxisRect.top = at.y;
        item->SetPath(path);
        // A file that fails to load is skipped and the rest still go in, so a result of 0 does not
        // mean that every file was added.
        if (item->LoadAt() != 0) continue;
        if (AddLoaded(std::move(item), grew)) added = true;
    }
    // PictureArea covers all the new pictures by now, so one call is enough for the whole batch.
    if (grew && view) view->GrowSheetToRect(PictureArea);
    return added ? 0 : -1;
}

int CPictureLayer::AddDroppedFile(const WString& path, POINT at)
{
    auto item = std::make_unique<CPictureItem>();
    if (item->LoadCentred(path, at.x, at.y) != 0) return -1;
    bool grew = false;
    if (!AddLoaded(std::move(item), grew)) return -1;
    if (grew && view_) view_->GrowSheetToRect(PictureArea);
    return 0;
}

// The bounds are measured while selected_ is still filled. After that the Selected flags alone
// tell which pictures go, which works because flag and list are always changed together.
int CPictureLayer::DeleteSelected(CSheetView* view)
{
    view_ = view;
    if (selected_.empty()) return -1;
    NearEdgeTest(SelectionBounds());
    selected_.clear();
    // Deleted pictures leave the visible list at once: a band selection may search it before
    // the next paint.
    visible_.erase(std::remove_if(visible_.begin(), visible_.end(), [](CPictureItem* p) { return p->Selected != 0; }),
                   visible_.end());
    for (auto it = all_.begin(); it != all_.end();) {
        if ((*it)->Selected) {
            (*it)->Release();
            it = all_.erase(it);
        } else {
            ++it;
        }
    }
    Modified = 1;
    if (touchedEdges_) {
        // Must follow the erasing: pictures still in all_ would keep holding the edges out.
        RecomputeEdges(touchedEdges_);
        touchedEdges_ = grownEdges_ = 0;
        if (view) view->UnionContentArea(kPictureLayerNumber, PictureArea);
    }
    if (view) view->PictureListStale = 1;
    Redraw();
    return 0;
}

int CPictureLayer::RotateSelected(CSheetView* view)
{
    view_ = view;
    if (selected_.size() != 1) return -1;
    CPictureItem* picture = selected_.front();
    CDlgRotatePic dialog(picture->Angle);
    // A capture still held from a drag would keep mouse input away from the dialog.
    if (Window::GetCapture()) Window::ReleaseCapture();
    dialog.DoModal(view ? view->ViewWindow() : nullptr);
    if (!dialog.Changed()) return -1;
    Modified = 1;
    // Measured before SetAngle, because turning changes the bounding box and the old one decides
    // which edges may shrink.
    NearEdgeTest(SelectionBounds());
    picture->SetAngle(dialog.NewAngle());
    UpdateAreaAfter(AreaChange::Rotation, picture->BoundingBox());
    Redraw();
    return 0;
}

// ---- Selection -------------------------------------------------------------------------------------

int CPictureLayer::Select(CPictureItem* picture, bool keep)
{
    bool changed = false;
    if (!keep) {
        // Flag and list are cleared together; a flag left set would keep the picture from being
        // selected again below.
        for (CPictureItem* p : selected_) p->Selected = 0;
        changed = !selected_.empty();
        selected_.clear();
    }
    // The flag keeps a picture from entering the list twice. With keep set, selecting a picture
    // that is already selected changes nothing and asks for no redraw.
    if (picture && !picture->Selected) {
        picture->Selected = 1;
        selected_.push_back(picture);
        changed = true;
    }
    if (changed) Redraw();
    return 0;
}

CPictureItem* CPictureLayer::PictureAt(POINT p) const
{
    // The point is tested as a rect one unit wide and high: (10, 20) becomes 10, 20, 11, 21.
    const RECT pixel{p.x, p.y, p.x + 1, p.y + 1};
    for (const auto& picture : all_)
        if (picture->ContainsRect(pixel)) return picture.get();
    return nullptr;
}

int CPictureLayer::SelectInRect(const RECT& band)
{
    for (CPictureItem* p : selected_) p->Selected = 0;
    selected_.clear();
    // When both corners of the band lie in the rect last painted, so does the whole band, and
    // visible_ holds every picture it can meet. A band that reaches outside, as after scrolling,
    // needs the full list. The band must come in normalized.
    const bool inside = lastPainted_.Contains(POINT{band.left, band.top}) &&
                        lastPainted_.Contains(POINT{band.right, band.bottom});
    auto take = [&](CPictureItem* p) {
        if (!p->Selected && p->ContainsRect(band)) {
            p->Selected = 1;
            selected_.push_back(p);
        }
    };
    if (inside) {
        for (CPictureItem* p : visible_) take(p);
    } else {
        for (const auto& p : all_) take(p.get());
    }
    if (selected_.empty() || !view_) return 0;
    view_->RedrawBuffers(1);
    for (CPictureItem* p : selected_) p->Invalidate(view_);
    return 0;
}

// ---- Mouse ----------------------------------------------------------------------------------------

int CPictureLayer::OnLButtonDown(CSheetView* view, uint32_t keyFlags, int32_t sx, int32_t sy, int32_t, int32_t)
{
    view_ = view;
    Window* window = view->ViewWindow();
    window->SetFocus();
    // The capture is also what OnMouseMove uses to tell a drag from mere hovering.
    window->SetCapture();
    const POINT p{sx, sy};
    const bool shift = (keyFlags & MK_SHIFT) != 0;
    bandStart_ = bandEnd_ = p;
    bandShown_ = 0;
    GrabbedHandle = 0;
    PictureMouseMode = PictureIdle;
    int handle = 0;
    POINT handlePoint{};
    // Handles are tried only when a single picture is selected, and before the pictures
    // themselves, so a handle lying over another picture wins.
    if (selected_.size() == 1) {
        handle = selected_.front()->HitHandle(p);
        if (handle) selected_.front()->HandlePoint(handle, handlePoint);
    }
    if (handle) {
        GrabbedHandle = handle;
        // A rect without width or height at the handle marks only the edges near the side being
        // pulled. The release hands over the handle's new place in the same form.
        NearEdgeTest(RECT{handlePoint.x, handlePoint.y, handlePoint.x, handlePoint.y});
        PictureMouseMode = PictureResize;
    } else if (CPictureItem* picture = PictureAt(p)) {
        PictureMouseMode = PictureMove;
        SetSystemCursor(IDC_SIZEALL);
        // Pressing on a picture that is already selected keeps the whole selection, so that
        // several pictures can be dragged together.
        if (!picture->Selected) Select(picture, shift);
        selectionBounds_ = SelectionBounds();
        NearEdgeTest(selectionBounds_);
    } else {
        if (!shift) Select(nullptr, false);
        PictureMouseMode = PictureBand;
        bandShown_ = 1;
    }
    lastPoint_ = p;
    return -1;
}

int CPictureLayer::OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy)
{
    view_ = view;
    Window* window = view->ViewWindow();
    POINT point{sx, sy};
    const POINT client{cx, cy};
    // Without the capture no drag is running: only the cursor is chosen, with handles taking
    // precedence over the picture's body.
    if (Window::GetCapture() != window) {
        SystemCursor cursor = IDC_ARROW;
        if (selected_.size() == 1) {
            CPictureItem* p = selected_.front();
            if (int handle = p->HitHandle(point)) cursor = CursorForHandle(handle);
            else if (p->ContainsRect(RECT{sx, sy, sx + 1, sy + 1})) cursor = IDC_SIZEALL;
        }
        SetSystemCursor(cursor);
        return 0;
    }

    if (PictureMouseMode == PictureBand) {
        bool scrolled = false;
        // A result of 0 is taken to mean that the view scrolled. The same client position then
        // lies elsewhere on the sheet, so the sheet point is worked out again.
        if (view->AutoScrollToPoint(client) == 0) {
            point = client;
            view->DeviceToSheet(point);
            scrolled = true;
        }
        // A focus rect is drawn by inverting pixels, so drawing the old band a second time erases
        // it before the new one is drawn.
        DrawBandOnFrame(bandStart_, bandEnd_);
        DrawBandOnFrame(bandStart_, point);
        if (!scrolled) {
            // Spans the fixed corner and both the old and the new moving corner, so that the
            // repaint covers the band's former outline as well as its present one.
            RECT bounds = BoundsOfThreePoints(bandStart_, bandEnd_, point);
            NormalizeRect(bounds);
            view->SheetToDeviceRect(bounds);
            NormalizeRect(bounds);
            InflateRect(bounds, 10, 10);
            window->InvalidateRect(&bounds, true);
        } else {
            window->Invalidate(false);
        }
        bandEnd_ = point;
        SetSystemCursor(IDC_ARROW);
        return 0;
    }

    // The selection can become empty during a drag, and the resize branch below calls front().
    if ((PictureMouseMode != PictureMove && PictureMouseMode != PictureResize) || selected_.empty()) return 0;
    const int32_t dx = point.x - lastPoint_.x, dy = point.y - lastPoint_.y;
    bool changed = false;
    bool keepLastPoint = false;
    if (PictureMouseMode == PictureMove) {
        // A copy is passed, and it replaces selectionBounds_ only when the move is accepted.
        RECT bounds = selectionBounds_;
        uint8_t inside = 0;
        const int result = view->DragRectGrowSheet(inside, bounds, client, dx, dy);
        POINT again = client;
        view->DeviceToSheet(again);
        if (again.x != point.x || again.y != point.y) view->ShowCursorPosition(again.x, again.y);
        if (result == 0) {
            for (CPictureItem* p : selected_) p->Move(dx, dy);
            selectionBounds_ = bounds;
            changed = true;
            SetSystemCursor(IDC_SIZEALL);
        } else {
            keepLastPoint = true;   // the delta grows until the pictures can move
            changed = inside != 0;
        }
    } else if (GrabbedHandle) {
        if (view->AutoScrollToPoint(client) == 0) {
            point = client;
            view->DeviceToSheet(point);
        }
        // Takes the pointer's position rather than a step, so a refused resize leaves no error to
        // build up.
        if (selected_.front()->ResizeByHandle(GrabbedHandle, point.x, point.y) == 0) {
            changed = true;
            selectionBounds_ = SelectionBounds();
        }
        SetSystemCursor(CursorForHandle(GrabbedHandle));
    }
    if (changed) {
        Redraw();
        Modified = 1;
    }
    // Example of a refused move: the pointer goes from x = 100 to 104 and lastPoint_ stays at 100;
    // at 110 the next step is 10, and the pictures catch up with the pointer.
    if (!keepLastPoint) lastPoint_ = point;
    return 0;
}

int CPictureLayer::OnLButtonUp(CSheetView* view)
{
    view_ = view;
    switch (PictureMouseMode) {
    case PictureBand: {
        // Cleared before the buffers are redrawn, so that DrawRubberBand no longer draws the band.
        bandShown_ = 0;
        view->RedrawBuffers(0);
        // The band may have been pulled in any direction: from (300, 200) to (100, 260) it becomes
        // 100, 200, 300, 260.
        const RECT band = Normalized(RECT{bandStart_.x, bandStart_.y, bandEnd_.x, bandEnd_.y});
        RECT device = band;
        view->SheetToDeviceRect(device);
        NormalizeRect(device);
        InflateRect(device, 10, 10);
        view->ViewWindow()->InvalidateRect(&device, true);
        // Both sides must exceed 11, so a plain click or a thin stroke, such as 11 by 50, selects
        // nothing and leaves the selection as the button press left it.
        if (band.right - band.left > 11 && band.bottom - band.top > 11) SelectInRect(band);
        break;
    }
    case PictureMove:
        // Delete may have taken the pictures away during the drag.
        if (!selected_.empty()) UpdateAreaAfter(AreaChange::Move, SelectionBounds());
        break;
    case PictureResize: {
        POINT h{};
        if (!selected_.empty() && GrabbedHandle && selected_.front()->HandlePoint(GrabbedHandle, h) == 0)
            UpdateAreaAfter(AreaChange::Resize, RECT{h.x, h.y, h.x, h.y});
        break;
    }
    default:
        break;
    }
    Window::ReleaseCapture();
    return 0;
}

void CPictureLayer::DrawBandOnFrame(POINT from, POINT to)
{
    if (!view_) return;
    RECT r = Normalized(RECT{from.x, from.y, to.x, to.y});
    // Turns sheet coordinates into buffer coordinates: with the buffer's left at 500, a band edge
    // at 620 is drawn at 120.
    OffsetRect(r, -view_->BackBufferRect.left, -view_->BackBufferRect.top);
    view_->FrameBuffer().DrawFocusRect(r);
}

// ---- Keys -----------------------------------------------------------------------------------------

int CPictureLayer::Nudge(int32_t dx, int32_t dy, int direction)
{
    // Repeats the last mouse action by one step. Each nudge is a complete change with its own edge
    // test and area update, as no button release follows to settle the area.
    if (selected_.empty() || !view_) return -1;
    uint8_t scrolled = 0;
    if (PictureMouseMode == PictureMove) {
        const RECT bounds = SelectionBounds();
        NearEdgeTest(bounds);
        RECT shifted = bounds;
        OffsetRect(shifted, dx, dy);
        view_->KeepRectVisible(direction, scrolled, shifted.left, shifted.top, shifted.right, shifted.bottom);
        for (CPictureItem* p : selected_) p->Move(dx, dy);
        selectionBounds_ = SelectionBounds();
        UpdateAreaAfter(AreaChange::Move, selectionBounds_);
        Redraw();
        Modified = 1;
        SetSystemCursor(IDC_SIZEALL);
        return 0;
    }
    if (PictureMouseMode == PictureResize && GrabbedHandle) {
        CPictureItem* picture = selected_.front();
        POINT h{};
        if (picture->HandlePoint(GrabbedHandle, h) != 0) return -1;
        NearEdgeTest(SelectionBounds());
        if (picture->ResizeByHandle(GrabbedHandle, h.x + dx, h.y + dy) != 0) {
            // Nothing was resized, so the bits just recorded are dropped; otherwise they could be
            // applied to a later, unrelated change.
            touchedEdges_ = grownEdges_ = 0;
            return -1;
        }
        view_->KeepEdgeVisible(direction, scrolled, h.x + dx, h.y + dy);
        selectionBounds_ = SelectionBounds();
        UpdateAreaAfter(AreaChange::Move, selectionBounds_);
        Redraw();
        Modified = 1;
        SetSystemCursor(CursorForHandle(GrabbedHandle));
        return 0;
    }
    // After a band, or before any press, there is no action to repeat.
    return -1;
}

int CPictureLayer::NudgeLeft(CSheetView* view)
{
    view_ = view;
    return Nudge(-1, 0, kEdgeLeft);
}
int CPictureLayer::NudgeUp(CSheetView* view)
{
    view_ = view;
    return Nudge(0, -1, kEdgeUp);
}
int CPictureLayer::NudgeRight(CSheetView* view)
{
    view_ = view;
    return Nudge(1, 0, kEdgeRight);
}
int CPictureLayer::NudgeDown(CSheetView* view)
{
    view_ = view;
    return Nudge(0, 1, kEdgeDown);
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CPictureLayer::DrawPicture(CPictureItem* picture, gdip::Graphics& graphics, int32_t ox, int32_t oy)
{
    // A running number rather than a time: a higher value means drawn later, and TrimPixels sorts
    // by it.
    picture->LastDrawn = ++drawCount_;
    picture->Draw(&graphics, ox, oy);
}

int CPictureLayer::Paint(DC* dc, uint8_t& stale, const RECT& rect)
{
    const bool rebuild = stale != 0 || !(rect == lastPainted_);
    stale = 0;
    // Must stay in step with visible_, since SelectInRect trusts that list for bands inside this
    // rect.
    lastPainted_ = rect;
    if (rebuild) {
        visible_.clear();
        for (const auto& p : all_)
            if (p->IntersectsRegion(rect)) visible_.push_back(p.get());
    }
    // Without a device context the visible list is still brought up to date; only the drawing is
    // left out.
    if (!visible_.empty() && dc) {
        gdip::Graphics g(dc);
        // Pass 0 draws the unselected pictures and pass 1 the selected ones, so the selection ends
        // up on top while all_ keeps its order.
        for (int pass = 0; pass < 2; ++pass)
            for (CPictureItem* p : visible_) {
                if ((p->Selected != 0) != (pass == 1)) continue;
                DrawPicture(p, g, rect.left, rect.top);
                p->DrawFrame(dc, rect.left, rect.top);
            }
    }
    // Pictures that have just left the rect are no longer protected by visible_, so this is the
    // time to check the budget.
    if (rebuild) TrimPixels();
    return 0;
}

int CPictureLayer::DrawRubberBand(CSheetView* view)
{
    view_ = view;
    if (bandShown_ && PictureMouseMode == PictureBand) DrawBandOnFrame(bandStart_, bandEnd_);
    return 0;
}

// Leaves visible_ and lastPainted_ alone, so the view's own painting is not disturbed. Pictures
// out of view may get drawn here, hence the trimming at the end.
int CPictureLayer::DrawInRect(gdip::Graphics* graphics, const RECT& rect)
{
    if (all_.empty()) return -1;
    if (!graphics) return -1;
    for (const auto& p : all_)
        if (p->IntersectsRegion(rect)) DrawPicture(p.get(), *graphics, rect.left, rect.top);
    TrimPixels();
    return 0;
}

void CPictureLayer::TrimPixels()
{
    std::vector<CPictureItem*> hidden;
    size_t hiddenBytes = 0;
    for (const auto& p : all_) {
        // Visible pictures neither count toward the budget nor lose their pixels, however much
        // they take.
        if (!p->HasPixels() || std::find(visible_.begin(), visible_.end(), p.get()) != visible_.end()) continue;
        hidden.push_back(p.get());
        hiddenBytes += p->PixelBytes();
    }
    // The budget is 256 MiB. Hidden pictures of 120, 100 and 90 MiB make 310; dropping the 120
    // drawn longest ago leaves 190, and the loop stops.
    if (hiddenBytes <= kHiddenPixelBudget) return;
    std::sort(hidden.begin(), hidden.end(), [](const CPictureItem* a, const CPictureItem* b) {
        return a->LastDrawn < b->LastDrawn;
    });
    for (CPictureItem* p : hidden) {
        if (hiddenBytes <= kHiddenPixelBudget) break;
        // The size is read before the pixels are released, while it still tells what they take.
        hiddenBytes -= p->PixelBytes();
        p->ReleasePixels();
    }
}

size_t CPictureLayer::PixelBytes() const
{
    size_t total = 0;
    for (const auto& p : all_) total += p->PixelBytes();
    return total;
}

// ---- The sheet database -----------------------------------------------------------------------------

int CPictureLayer::LoadFromDatabase(CSheetDatabase& database, const WString& basePath)
{
    ClearAll();
    PictureMouseMode = PictureIdle;
    GrabbedHandle = 0;
    // ClearAll leaves the ids marked, and without this the stored rows would be refused as
    // duplicates.
    idInUse_.fill(0);
    // The result of AddFromRecord is ignored, so a refused row is skipped and the others still
    // load. If the load itself fails, the former pictures are gone already. The area is not
    // computed here; RecomputeArea does that.
    const int result = database.LoadPictures(
        basePath + u".db", [this](int32_t id, const uint8_t* image, size_t length, const PictureRecord& record) {
            AddFromRecord(id, image, length, record);
        });
    if (result != 0) return -1;
    Modified = 0;
    return 0;
}

int CPictureLayer::AddFromRecord(int32_t id, const uint8_t* image, size_t length, const PictureRecord& record)
{
    // Rows come from a file: one whose id is already taken, or that fails the row's own checks,
    // is refused as a whole.
    if (id >= 1 && id <= kMaxPictureId && idInUse_[size_t(id - 1)]) return -1;
    std::unique_ptr<CPictureItem> item = PictureFromRow(id, image, length, record);
    if (!item) return -1;
    // The index is valid only for ids from 1 to kMaxPictureId. The test above lets other ids
    // through, so PictureFromRow has to return null for them.
    idInUse_[size_t(id - 1)] = 1;
    all_.push_back(std::move(item));
    return 0;
}

int CPictureLayer::SaveToDatabase(CSheetDatabase& database, const WString& basePath)
{
    if (database.EnsureFile(basePath + u".db") != 0) return -1;
    if (database.DeletePictures() != 0) return -1;
    // An empty layer has stored what it holds: -1 means only that a write failed, so that it
    // fails the sheet's save.
    // Every picture is written with the bytes it came with, whether or not they decode.
    for (const auto& p : all_) {
        const PictureRecord record = p->ToRecord();
        const auto* bytes = reinterpret_cast<const uint8_t*>(p->Bytes().data());
        if (database.SavePicture(p->Id, record.imageLength, record, bytes) != 0) return -1;
    }
    // Reached only when every picture was written; after a failure Modified keeps its value, so
    // unsaved changes stay marked.
    Modified = 0;
    return 0;
}
