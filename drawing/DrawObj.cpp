/*
 * Implements the drawing's shapes: a base class with rectangle-based behaviour, one class for
 * rectangles, rounded rectangles, ellipses and lines, and one for polygons. The base supplies
 * handles, dragging and box tests, which the derived classes refine by kind. Handles are numbered
 * from 1, and CountHandles, HandlePos and DragHandleTo must agree on those numbers, because
 * painting and hit testing loop over them. Several methods return 0 for success and -1 for a
 * refusal or no change, while the overlap and hit tests return 1 or 0. MakeDrawObj picks the class
 * for a kind, and ReadRecord can then fill the object.
 */
#include "drawing/DrawObj.h"

#include <algorithm>
#include <cstdlib>

#include "common/Utilities.h"
#include "drawing/ShapeGeometry.h"
#include "drawing/ShapeStroke.h"

namespace {

gdip::RectF FloatRect(const RECT& r, int32_t ox, int32_t oy)
{
    return gdip::RectF(float(r.left - ox), float(r.top - oy), float(r.right - r.left), float(r.bottom - r.top));
}

// Takes a squared distance, so 100 means within 10 pixels and no square root is needed.
bool NearestIsHit(int64_t d) { return d <= 100; }

}   // namespace

// ---- CDrawObj ----------------------------------------------------------------------------------

CDrawObj::CDrawObj(const RECT& bounds) : Bounds(bounds) {}
CDrawObj::~CDrawObj() = default;

int CDrawObj::CountHandles() const { return 8; }

int CDrawObj::HandlePos(int n, POINT& out) const { return RectHandlePoint(Bounds, n, out) ? 0 : -1; }

SystemCursor CDrawObj::CursorForHandle(int n) const
{
    return n >= 1 && n <= 9 ? ::CursorForHandle(n) : IDC_SIZENWSE;
}

void CDrawObj::PaintHandles(const RECT& area, gdip::Graphics& g, int state) const
{
    // Handles are drawn in states 1 and 2 alone; any other state leaves the graphics untouched.
    if (state != 1 && state != 2) return;
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    const gdip::SolidBrush brush(kHandleColour);
    const int n = CountHandles();
    for (int i = 1; i <= n; ++i) {
        POINT h;
        if (HandlePos(i, h) != 0) continue;
        // Centres a circle 7 pixels wide on the handle, relative to the painted area: a handle at
        // x 50 with area.left 20 covers 27 to 34.
        g.FillEllipse(&brush, gdip::RectF(float(h.x - area.left - 3), float(h.y - area.top - 3), 7, 7));
    }
}

int CDrawObj::SetBounds(const RECT& r)
{
    // -1 tells the caller that nothing changed.
    if (r == Bounds) return -1;
    Bounds = r;
    return 0;
}

// Where handles lie on top of each other, as on a tiny shape, the lowest number wins. 0 means no
// handle was hit.
int CDrawObj::FindHandleAt(int32_t x, int32_t y) const
{
    const int n = CountHandles();
    for (int i = 1; i <= n; ++i) {
        POINT h;
        if (HandlePos(i, h) != 0) continue;
        if (InHandleSquare(h, x, y)) return i;
    }
    return 0;
}

bool CDrawObj::BoundsMeet(const RECT& r) const
{
    // A box thinner than 5 grows by 3 on both sides, or a level or upright line would have no area
    // to meet: left and right both at 10 become 7 and 13. The sums are done in 64 bits and clamped
    // so that coordinates near the int32 limits do not wrap.
    RECT b = Normalized(Bounds);
    if (int64_t(b.right) - b.left < 5) {
        b.left = int32_t(std::max<int64_t>(INT32_MIN, int64_t(b.left) - 3));
        b.right = int32_t(std::min<int64_t>(INT32_MAX, int64_t(b.right) + 3));
    }
    if (int64_t(b.bottom) - b.top < 5) {
        b.top = int32_t(std::max<int64_t>(INT32_MIN, int64_t(b.top) - 3));
        b.bottom = int32_t(std::min<int64_t>(INT32_MAX, int64_t(b.bottom) + 3));
    }
    return RectsMeet(b, Normalized(r));
}

int CDrawObj::OverlapsRect(const RECT& r) const { return BoundsMeet(r) ? 1 : 0; }

int CDrawObj::ContainsPoint(int32_t x, int32_t y) const
{
    // Tests the point as a rectangle of one pixel.
    return BoundsMeet(RECT{x, y, x + 1, y + 1}) ? 1 : 0;
}

int CDrawObj::DragHandleTo(int handle, int32_t x, int32_t y)
{
    // Handles run clockwise from the top-left corner. The result is not normalized: dragging the
    // left side past the right leaves left greater than right, so the handle keeps its number
    // during the drag. Code that needs ordered edges has to call Normalized.
    RECT r = Bounds;
    switch (handle) {
    case 1: r.left = x; r.top = y; break;
    case 2: r.top = y; break;
    case 3: r.right = x; r.top = y; break;
    case 4: r.right = x; break;
    case 5: r.right = x; r.bottom = y; break;
    case 6: r.bottom = y; break;
    case 7: r.left = x; r.bottom = y; break;
    case 8: r.left = x; break;
    default: return -1;
    }
    if (r == Bounds) return -1;
    SetBounds(r);
    return 0;
}

// The base shape has no record or picture of its own; -1 stands until a derived class overrides
// these methods.
int CDrawObj::WriteRecord(int32_t&, std::vector<uint8_t>&) const { return -1; }

DrawObjFields CDrawObj::RecordFields(int32_t kind) const
{
    DrawObjFields f;
    f.kind = kind;
    f.bounds = Bounds;
    f.line = Line;
    f.fill = Fill;
    return f;
}

void CDrawObj::TakeRecordFields(const DrawObjFields& f)
{
    Bounds = f.bounds;
    Line = f.line;
    Fill = f.fill;
}
int CDrawObj::ReadRecord(int32_t, const uint8_t*, size_t) { return -1; }
int CDrawObj::PaintToGraphics(const RECT&, gdip::Graphics&) const { return -1; }

// ---- CDrawRect ---------------------------------------------------------------------------------

CDrawRect::CDrawRect(const RECT& bounds, int32_t kind) : CDrawObj(bounds) { Kind = kind; }

int CDrawRect::CountHandles() const
{
    if (Kind == kShapeLine) return 2;
    if (Kind == kShapeRoundRect) return 9;
    return 8;
}

int CDrawRect::HandlePos(int n, POINT& out) const
{
    // A line has two ends, and its second is the bottom-right corner, which the base numbers 5.
    // DragHandleTo makes the same translation.
    if (Kind == kShapeLine && n == 2) n = 5;
    if (Kind == kShapeRoundRect && n == 9) {
        // The ninth handle shows the corner radii, measured back from the right and bottom edges:
        // right 100, bottom 80, Rx 20 and Ry 10 put it at (80, 70). The max calls allow for bounds
        // whose edges are swapped.
        out = POINT{std::max(Bounds.left, Bounds.right) - Rx, std::max(Bounds.top, Bounds.bottom) - Ry};
        return 0;
    }
    return CDrawObj::HandlePos(n, out);
}

SystemCursor CDrawRect::CursorForHandle(int n) const
{
    if (Kind == kShapeLine || (Kind == kShapeRoundRect && n == 9)) return IDC_CROSS;
    return CDrawObj::CursorForHandle(n);
}

int CDrawRect::OverlapsRect(const RECT& r) const
{
    // The box test cheaply rules out distant rectangles before the exact test for the kind. Thin
    // shapes are widened again here because BoundsMeet changes just its own copy.
    if (!BoundsMeet(r)) return 0;
    RECT widened = Normalized(Bounds);
    if (int64_t(widened.right) - widened.left < 5) InflateRect(widened, 3, 0);
    if (int64_t(widened.bottom) - widened.top < 5) InflateRect(widened, 0, 3);
    switch (Kind) {
    case kShapeRoundRect:
        return RoundRectRegionMeetsRect(widened, 2 * int32_t(Rx), 2 * int32_t(Ry), r) ? 1 : 0;
    case kShapeEllipse:
        return EllipseRegionMeetsRect(widened, r) ? 1 : 0;
    case kShapeLine:
        // The band follows the pen but stays catchable for thin lines: width 1 gives 3 and width 7
        // gives 6. The raw corners are used because normalizing would flip a line that slopes the
        // other way.
        return SegmentBandMeetsRect(POINT{Bounds.left, Bounds.top}, POINT{Bounds.right, Bounds.bottom},
                                    (int32_t(Line.width) + 5) >> 1, r)
                   ? 1
                   : 0;
    default:
        return 1;
    }
}

int CDrawRect::ContainsPoint(int32_t x, int32_t y) const
{
    if (!BoundsMeet(RECT{x, y, x + 1, y + 1})) return 0;
    // With a side of 20 or less, shrinking by 10 on both sides leaves no interior, so the whole
    // box counts as a hit, for lines too.
    if (std::llabs(int64_t(Bounds.right) - Bounds.left) <= 20 || std::llabs(int64_t(Bounds.bottom) - Bounds.top) <= 20)
        return 1;
    const POINT p{x, y};
    const RECT n = Normalized(Bounds);
    // Larger shapes are hit on their outline and not in their middle. At mid-height, a rectangle
    // from 100 to 200 has an inner box from 110 to 190, so x 105 hits and x 150 does not.
    RECT outer = n, inner = n;
    InflateRect(outer, 10, 10);
    InflateRect(inner, -10, -10);
    switch (Kind) {
    case kShapeRectangle:
        return outer.Contains(p) && !inner.Contains(p) ? 1 : 0;
    case kShapeRoundRect:
        return RoundRectRegionContains(outer, Rx, Ry, p) && !RoundRectRegionContains(inner, Rx, Ry, p) ? 1 : 0;
    case kShapeEllipse:
        return EllipseRegionContains(outer, p) && !EllipseRegionContains(inner, p) ? 1 : 0;
    case kShapeLine:
        return NearestIsHit(PointLineDistanceSq(Bounds.left, Bounds.top, Bounds.right, Bounds.bottom, x, y)) ? 1 : 0;
    default:
        return 0;
    }
}

int CDrawRect::DragHandleTo(int handle, int32_t x, int32_t y)
{
    if (Kind == kShapeLine && handle == 2) handle = 5;
    // The other base handles would move an edge that has no handle on a line.
    if (Kind == kShapeLine && handle != 1 && handle != 5) return -1;
    if (Kind == kShapeRoundRect && handle == 9) {
        const RECT n = Normalized(Bounds);
        // The pointer is held between the middle of the shape and one pixel inside the edge. For a
        // width from 0 to 100, dragging to 30 is held at 50 and gives a radius of 50, while
        // dragging to 200 is held at 99 and gives 1.
        const int32_t hx = x > n.right - 1 ? n.right - 1 : std::max(x, n.left + (n.right - n.left) / 2);
        const int32_t hy = y > n.bottom - 1 ? n.bottom - 1 : std::max(y, n.top + (n.bottom - n.top) / 2);
        // The radii are stored in 16 bits, so a very wide shape must clamp here or the value would
        // wrap.
        const uint16_t rx = uint16_t(std::clamp<int64_t>(int64_t(n.right) - hx, 0, UINT16_MAX));
        const uint16_t ry = uint16_t(std::clamp<int64_t>(int64_t(n.bottom) - hy, 0, UINT16_MAX));
        if (rx == Rx && ry == Ry) return -1;
        Rx = rx;
        Ry = ry;
        return 0;
    }
    return CDrawObj::DragHandleTo(handle, x, y);
}

int CDrawRect::WriteRecord(int32_t& kind, std::vector<uint8_t>& out) const
{
    DrawObjFields f = RecordFields(Kind);
    f.rx = Rx;
    f.ry = Ry;
    out = EncodeDrawObjRecord(f);
    // An empty encoding counts as failure, and kind is then left as the caller had it.
    if (out.empty()) return -1;
    kind = Kind;
    return 0;
}

int CDrawRect::ReadRecord(int32_t kind, const uint8_t* data, size_t size)
{
    DrawObjFields f;
    // Decoding goes into a local, so a refused record leaves the shape as it was. The range test
    // relies on the kinds from rectangle to line being consecutive.
    if (kind < kShapeRectangle || kind > kShapeLine || !DecodeDrawObjRecord(kind, data, size, f)) return -1;
    Kind = kind;
    TakeRecordFields(f);
    // The other kinds keep the radii they already had.
    if (kind == kShapeRoundRect) {
        Rx = f.rx;
        Ry = f.ry;
    }
    return 0;
}

int CDrawRect::PaintToGraphics(const RECT& area, gdip::Graphics& g) const
{
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    // GDI+ needs a positive width and height, so swapped edges are put in order for the closed
    // shapes. The line case goes back to Bounds because its direction matters.
    const RECT n = Normalized(Bounds);
    const gdip::RectF r = FloatRect(n, area.left, area.top);
    const ShapeStroke stroke(Line);
    const ShapeFill fill(Fill);
    switch (Kind) {
    case kShapeRectangle:
        // The fill goes first so that it cannot cover the inner half of the outline.
        fill.Rectangle(g, r);
        stroke.Rectangle(g, r);
        return 0;
    case kShapeRoundRect: {
        RECT shifted = n;
        OffsetRect(shifted, -area.left, -area.top);
        std::unique_ptr<gdip::GraphicsPath> path(CreateRoundRectPath(Rx, Ry, shifted));
        if (!path) return -1;
        fill.Path(g, *path);
        stroke.Path(g, *path);
        return 0;
    }
    case kShapeEllipse:
        fill.Ellipse(g, r);
        stroke.Ellipse(g, r);
        return 0;
    case kShapeLine:
        // Drawn from (left, top), where the drag ended, to (right, bottom), where it began: the
        // style's start cap lies where the user began dragging.
        stroke.Line(g, gdip::PointF{float(Bounds.left - area.left), float(Bounds.top - area.top)},
                    gdip::PointF{float(Bounds.right - area.left), float(Bounds.bottom - area.top)}, Line.endCap,
                    Line.startCap);
        return 0;
    default:
        return -1;
    }
}

// ---- CDrawPoly ---------------------------------------------------------------------------------

CDrawPoly::CDrawPoly() : CDrawObj(RECT{}) { Kind = kShapePolygon; }

// Each vertex is a handle, and handle n is vertex n - 1.
int CDrawPoly::CountHandles() const { return Count(); }

int CDrawPoly::HandlePos(int n, POINT& out) const
{
    if (n < 1 || n > Count()) return -1;
    out = vertices_[size_t(n - 1)];
    return 0;
}

SystemCursor CDrawPoly::CursorForHandle(int) const { return IDC_CROSS; }

int CDrawPoly::SetBounds(const RECT& r)
{
    // For a polygon this is a move, not a resize: the vertices shift with the top-left corner and
    // a change of size alone is refused. Going from (10, 10) to (15, 8) adds 5 to each x and takes
    // 2 from each y. Bounds takes r whole, so r must have the old size to go on fitting the
    // vertices.
    if (r.left == Bounds.left && r.top == Bounds.top) return -1;
    const int32_t dx = r.left - Bounds.left, dy = r.top - Bounds.top;
    for (POINT& v : vertices_) {
        v.x += dx;
        v.y += dy;
    }
    Bounds = r;
    return 0;
}

namespace {
std::vector<GeoPoint> ToGeo(const std::vector<POINT>& v)
{
    std::vector<GeoPoint> g(v.size());
    for (size_t i = 0; i < v.size(); ++i) g[i] = GeoPoint{double(v[i].x), double(v[i].y)};
    return g;
}
}   // namespace

// Fewer than three vertices enclose no area and meet nothing. Bounds ends on the outermost
// vertices themselves, so one is added on the right and bottom to bring them inside the tested
// box.
int CDrawPoly::OverlapsRect(const RECT& r) const
{
    // A cheap refusal first: the region lies inside the vertices' box.
    if (vertices_.size() < 3 || !RectsMeet(RECT{Bounds.left, Bounds.top, Bounds.right + 1, Bounds.bottom + 1}, Normalized(r)))
        return 0;
    const std::vector<GeoPoint> g = ToGeo(vertices_);
    return PolygonRegionMeetsRect(g.data(), g.size(), r) ? 1 : 0;
}

int CDrawPoly::ContainsPoint(int32_t x, int32_t y) const
{
    const size_t n = vertices_.size();
    // Tests the edges and not the interior; the modulo adds the closing edge from the last vertex
    // back to the first.
    for (size_t i = 0; i < n; ++i) {
        const POINT a = vertices_[i], b = vertices_[(i + 1) % n];
        RECT box = Normalized(RECT{a.x, a.y, b.x, b.y});
        // The box keeps a hit close to the edge itself. For an edge from (0, 0) to (100, 0), the
        // point (50, 2) hits, but (50, 5) falls outside the box although it is within 10 pixels.
        InflateRect(box, 3, 3);
        if (box.Contains(POINT{x, y}) && NearestIsHit(PointLineDistanceSq(a.x, a.y, b.x, b.y, x, y))) return 1;
    }
    return 0;
}

int CDrawPoly::DragHandleTo(int handle, int32_t x, int32_t y)
{
    if (handle < 1 || handle > Count()) return -1;
    POINT& v = vertices_[size_t(handle - 1)];
    if (v.x == x && v.y == y) return -1;
    v = POINT{x, y};
    // Bounds is derived from the vertices, so it has to be worked out again whenever one moves, is
    // added or is dropped.
    RecalcBounds();
    return 0;
}

void CDrawPoly::AppendPoint(POINT p)
{
    // capacity_ is a number kept for the record and does not control the vector's memory.
    if (Count() == capacity_) capacity_ += kGrowth;
    // A point equal to the last one would make an edge of no length.
    if (!vertices_.empty() && vertices_.back() == p) return;
    vertices_.push_back(p);
    RecalcBounds();
}

void CDrawPoly::DropLastPoint()
{
    if (vertices_.empty()) return;
    vertices_.pop_back();
    RecalcBounds();
}

// Returns 1 when Bounds changed and 0 when it did not. Points (2, 3) and (8, 1) give left 2, top
// 1, right 8, bottom 3. With no vertices the old bounds stay.
int CDrawPoly::RecalcBounds()
{
    if (vertices_.empty()) return 0;
    RECT b{vertices_[0].x, vertices_[0].y, vertices_[0].x, vertices_[0].y};
    for (const POINT& v : vertices_) {
        b.left = std::min(b.left, v.x);
        b.top = std::min(b.top, v.y);
        b.right = std::max(b.right, v.x);
        b.bottom = std::max(b.bottom, v.y);
    }
    if (b == Bounds) return 0;
    Bounds = b;
    return 1;
}

int CDrawPoly::WriteRecord(int32_t& kind, std::vector<uint8_t>& out) const
{
    DrawObjFields f = RecordFields(kShapePolygon);
    f.capacity = capacity_;
    f.vertices = vertices_;
    out = EncodeDrawObjRecord(f);
    kind = kShapePolygon;
    return 0;
}

int CDrawPoly::ReadRecord(int32_t kind, const uint8_t* data, size_t size)
{
    DrawObjFields f;
    if (kind != kShapePolygon || !DecodeDrawObjRecord(kind, data, size, f)) return -1;
    TakeRecordFields(f);
    // The capacity is restored as recorded so that WriteRecord can store it again.
    capacity_ = f.capacity;
    vertices_ = std::move(f.vertices);
    // The bounds always hold the vertices, whatever the record said.
    RecalcBounds();
    return 0;
}

int CDrawPoly::PaintToGraphics(const RECT& area, gdip::Graphics& g) const
{
    // A single vertex has no edge to draw.
    if (vertices_.size() < 2) return -1;
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    std::vector<gdip::Point> pts(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i)
        pts[i] = gdip::Point{vertices_[i].x - area.left, vertices_[i].y - area.top};
    ShapeFill(Fill).Polygon(g, pts.data(), int(pts.size()));
    ShapeStroke(Line).Polygon(g, pts.data(), int(pts.size()));
    return 0;
}

// The caller owns the result, which is null for an unknown kind. A new polygon has no vertices, so
// the bounds given here last until the first AppendPoint recalculates them.
std::unique_ptr<CDrawObj> MakeDrawObj(int32_t kind, const RECT& bounds)
{
    if (kind >= kShapeRectangle && kind <= kShapeLine) return std::make_unique<CDrawRect>(bounds, kind);
    if (kind == kShapePolygon) {
        auto poly = std::make_unique<CDrawPoly>();
        poly->Bounds = bounds;
        return poly;
    }
    return nullptr;
}
