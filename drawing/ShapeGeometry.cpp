/*
 * Answers hit tests for ellipses, rounded rectangles, polygons and thick segments, along with the
 * rectangle helpers they share. An ellipse test comes down to checking one pixel centre, and a
 * rounded rectangle is split into two bands and four corner ellipses that reuse that check.
 * Polygon tests cut the outline with the horizontal line through a row's pixel centres and work on
 * the sorted crossings; a segment is turned into a four-point polygon and takes the same path. No
 * state is kept between calls, so they can come in any order.
 */
#include "drawing/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

RECT Normalized(RECT r)
{
    NormalizeRect(r);
    return r;
}

RECT BoundingUnion(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool RectHandlePoint(const RECT& r, int n, POINT& out)
{
    // Halving the side and adding it to the near edge rounds an odd side towards left or top: left
    // 10 and right 15 give 12.
    const int32_t mx = r.left + (r.right - r.left) / 2, my = r.top + (r.bottom - r.top) / 2;
    switch (n) {
    case 1: out = POINT{r.left, r.top}; return true;
    case 2: out = POINT{mx, r.top}; return true;
    case 3: out = POINT{r.right, r.top}; return true;
    case 4: out = POINT{r.right, my}; return true;
    case 5: out = POINT{r.right, r.bottom}; return true;
    case 6: out = POINT{mx, r.bottom}; return true;
    case 7: out = POINT{r.left, r.bottom}; return true;
    case 8: out = POINT{r.left, my}; return true;
    default: return false;
    }
}

bool InHandleSquare(POINT h, int32_t x, int32_t y)
{
    // Widened to 64 bits so that a handle near the ends of the 32-bit range cannot overflow. The
    // upper bounds are exclusive: a handle at 10 takes 7 to 12.
    return int64_t(x) >= int64_t(h.x) - 3 && int64_t(x) < int64_t(h.x) + 3 && int64_t(y) >= int64_t(h.y) - 3 &&
           int64_t(y) < int64_t(h.y) + 3;
}

uint8_t EdgesNear(const RECT& area, const RECT& r, const RECT& margins)
{
    // Each side is tested on its own, so several bits can be set together. With r.left 2 and a
    // left margin of 3, an area whose left is -1 or more sets bit 1.
    uint8_t edges = 0;
    if (area.left >= r.left - margins.left) edges |= 1;
    if (area.top >= r.top - margins.top) edges |= 2;
    if (r.right + margins.right >= area.right) edges |= 4;
    if (r.bottom + margins.bottom >= area.bottom) edges |= 8;
    return edges;
}

bool RectsMeet(const RECT& a, const RECT& b)
{
    // Strict comparisons: rectangles that only touch along an edge share no pixel, and an empty
    // one meets nothing.
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

namespace {

// Whether the pixel centre lies in the ellipse of the box (the box normalised, not empty).
bool InEllipse(const RECT& box, int64_t x, int64_t y)
{
    // Half axes. An empty box is refused before they are used as divisors.
    const double a = (double(box.right) - double(box.left)) / 2, b = (double(box.bottom) - double(box.top)) / 2;
    if (a <= 0 || b <= 0) return false;
    const double dx = (double(x) + 0.5 - (double(box.left) + a)) / a;
    const double dy = (double(y) + 0.5 - (double(box.top) + b)) / b;
    return dx * dx + dy * dy <= 1.0;
}

// The pixel of [lo, hi) whose centre lies nearest to c.
int64_t NearestPixel(double c, int32_t lo, int32_t hi)
{
    // Pixel k has its centre at k + 0.5, so the floor of c is the nearest one before clamping. The
    // range must hold at least one pixel, otherwise the clamp bounds would be reversed.
    return std::clamp<int64_t>(int64_t(std::floor(c)), lo, int64_t(hi) - 1);
}

bool Intersect(const RECT& a, const RECT& b, RECT& out)
{
    // The result is written even when the two do not overlap; it is a usable rectangle only when
    // true is returned.
    out = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

bool EllipseMeets(const RECT& box, const RECT& rect)
{
    RECT i;
    // Besides answering early, this guarantees the non-empty ranges that NearestPixel needs.
    if (!Intersect(box, rect, i)) return false;
    const double cx = (double(box.left) + double(box.right)) / 2, cy = (double(box.top) + double(box.bottom)) / 2;
    // The test is monotonic in each distance from the centre, so the nearest pixel decides.
    return InEllipse(box, NearestPixel(cx, i.left, i.right), NearestPixel(cy, i.top, i.bottom));
}

// The crossings of the horizontal line y = yc with the polygon's edges, sorted.
void Crossings(const GeoPoint* pts, size_t n, double yc, std::vector<double>& xs)
{
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
        const GeoPoint& a = pts[i];
        const GeoPoint& b = pts[(i + 1) % n];
        // A vertex exactly on the line counts as above it for both of its edges, so an outline
        // passing through is crossed once, not twice. Horizontal edges are skipped here too, which
        // keeps the division below from dividing by zero.
        if ((a.y <= yc) == (b.y <= yc)) continue;
        xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
}

}   // namespace

bool EllipseRegionContains(const RECT& box, POINT p)
{
    const RECT b = Normalized(box);
    return b.Contains(p) && InEllipse(b, p.x, p.y);
}

bool EllipseRegionMeetsRect(const RECT& box, const RECT& rect) { return EllipseMeets(Normalized(box), Normalized(rect)); }

namespace {
// The box and the pieces whose union is the region; each corner rectangle bounds a whole ellipse,
// not just the visible quarter.
struct RoundRectParts {
    RECT box, wide, tall, corners[4];
};
RoundRectParts SplitRoundRect(const RECT& boxIn, int32_t ew, int32_t eh)
{
    RoundRectParts p;
    const RECT& b = p.box = Normalized(boxIn);
    // Clamping keeps the corner boxes inside the box. For a 10 × 10 box at the origin with ew = eh
    // = 4, wide covers rows 2 to 7, tall covers columns 2 to 7, and the corners are 4 × 4 boxes.
    ew = std::clamp(ew, 0, b.Width());
    eh = std::clamp(eh, 0, b.Height());
    p.wide = RECT{b.left, b.top + eh / 2, b.right, b.bottom - eh / 2};
    p.tall = RECT{b.left + ew / 2, b.top, b.right - ew / 2, b.bottom};
    p.corners[0] = RECT{b.left, b.top, b.left + ew, b.top + eh};
    p.corners[1] = RECT{b.right - ew, b.top, b.right, b.top + eh};
    p.corners[2] = RECT{b.left, b.bottom - eh, b.left + ew, b.bottom};
    p.corners[3] = RECT{b.right - ew, b.bottom - eh, b.right, b.bottom};
    return p;
}
}   // namespace

bool RoundRectRegionContains(const RECT& box, int32_t ew, int32_t eh, POINT p)
{
    const RoundRectParts parts = SplitRoundRect(box, ew, eh);
    if (!parts.box.Contains(p)) return false;
    if (parts.wide.Contains(p) || parts.tall.Contains(p)) return true;
    for (const RECT& c : parts.corners)
        if (c.Contains(p) && InEllipse(c, p.x, p.y)) return true;
    return false;
}

bool RoundRectRegionMeetsRect(const RECT& box, int32_t ew, int32_t eh, const RECT& rectIn)
{
    const RoundRectParts parts = SplitRoundRect(box, ew, eh);
    const RECT rect = Normalized(rectIn);
    RECT i;
    if (Intersect(parts.wide, rect, i) || Intersect(parts.tall, rect, i)) return true;
    for (const RECT& c : parts.corners)
        if (EllipseMeets(c, rect)) return true;
    return false;
}

bool PolygonRegionContains(const GeoPoint* pts, size_t n, POINT p)
{
    if (n < 3) return false;
    std::vector<double> xs;
    Crossings(pts, n, double(p.y) + 0.5, xs);
    const double xc = double(p.x) + 0.5;
    // Counts the crossings at or left of the pixel centre; an odd count means the centre is
    // inside.
    size_t left = 0;
    while (left < xs.size() && xs[left] <= xc) ++left;
    return left % 2 == 1;
}

bool PolygonRegionMeetsRect(const GeoPoint* pts, size_t n, const RECT& rectIn)
{
    if (n < 3) return false;
    const RECT rect = Normalized(rectIn);
    double minY = pts[0].y, maxY = pts[0].y;
    for (size_t i = 1; i < n; ++i) {
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    // No area, no region.
    double twiceArea = 0;
    // Shoelace sum. Its sign depends only on the direction of the points, so just zero matters.
    for (size_t i = 0; i < n; ++i) {
        const GeoPoint& a = pts[i];
        const GeoPoint& b = pts[(i + 1) % n];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    if (twiceArea == 0) return false;
    // Only the rows whose centres the polygon spans can hold pixels of it.
    const int64_t first = std::max<int64_t>(rect.top, int64_t(std::floor(minY - 0.5)));
    // The row bounds are rounded outwards; a surplus row yields no crossings and does no harm.
    const int64_t last = std::min<int64_t>(int64_t(rect.bottom) - 1, int64_t(std::ceil(maxY)));
    // A polygon taller than any screen meets the rectangle when their boxes do, unless a row
    // within the first kMaxRows says so sooner: the answer stays cheap for any stored shape.
    constexpr int64_t kMaxRows = 1 << 16;
    std::vector<double> xs;
    for (int64_t y = first; y <= last; ++y) {
        if (y - first >= kMaxRows) return true;
        Crossings(pts, n, double(y) + 0.5, xs);
        // A closed outline crosses a line an even number of times, so the sorted crossings pair up
        // into inside spans.
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Pixels whose centres lie in [xs[k], xs[k + 1]).
            const double lo = std::ceil(xs[k] - 0.5), hi = std::ceil(xs[k + 1] - 0.5);
            // Crossings at 2.5 and 4.5 give lo 2 and hi 4, that is pixels 2 and 3.
            if (std::max(lo, double(rect.left)) < std::min(hi, double(rect.right))) return true;
        }
    }
    return false;
}

bool SegmentBandMeetsRect(POINT a, POINT b, int32_t halfWidth, const RECT& rect)
{
    // A half width of 0 or less leaves a band without area, which meets nothing.
    const double h = double(std::max(halfWidth, 0));
    const double dx = double(b.x) - double(a.x), dy = double(b.y) - double(a.y);
    const double len = std::hypot(dx, dy);
    GeoPoint band[4];
    if (len == 0) {
        band[0] = {a.x - h, a.y - h};
        band[1] = {a.x + h, a.y - h};
        band[2] = {a.x + h, a.y + h};
        band[3] = {a.x - h, a.y + h};
    } else {
        // The segment's normal scaled to the half width. From (0, 0) to (10, 0) with h = 2 it is
        // (0, 2), giving a band from y = -2 to 2 that ends flat at both points. The corners are
        // listed in order around the band so that its outline does not cross itself.
        const double nx = -dy / len * h, ny = dx / len * h;
        band[0] = {a.x + nx, a.y + ny};
        band[1] = {b.x + nx, b.y + ny};
        band[2] = {b.x - nx, b.y - ny};
        band[3] = {a.x - nx, a.y - ny};
    }
    return PolygonRegionMeetsRect(band, 4, rect);
}
