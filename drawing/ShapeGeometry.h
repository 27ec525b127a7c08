// The regions the drawing objects answer hit tests with, computed exactly on the pixel grid: a
// pixel (x, y) belongs to a region when its centre (x + 0.5, y + 0.5) lies inside the shape
// (polygons by the alternate rule). Rectangles are half-open: right and bottom are outside.
// A rectangle "meets" a region when one of its pixels belongs to the region.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

struct GeoPoint {
    double x = 0, y = 0;
};

// The rectangle with left ≤ right and top ≤ bottom.
RECT Normalized(RECT r);
// The smallest rectangle holding both (an empty one counts too, unlike UnionRect).
RECT BoundingUnion(const RECT& a, const RECT& b);
// Handle n of a rectangle, 1 to 8 clockwise from the top-left corner: the corners at odd n, the
// middles of the top, right, bottom and left sides at 2, 4, 6 and 8. False for another n.
bool RectHandlePoint(const RECT& r, int n, POINT& out);
// Whether (x, y) lies in the 6 × 6 square around a handle at h that takes a press.
bool InHandleSquare(POINT h, int32_t x, int32_t y);

// The edges of a layer's area (bits 1 left, 2 top, 4 right, 8 bottom) that lie within the
// margins (given per side as left, top, right, bottom) of a rectangle, or inside them.
uint8_t EdgesNear(const RECT& area, const RECT& r, const RECT& margins);
// Whether two rectangles share a pixel.
bool RectsMeet(const RECT& a, const RECT& b);

// The ellipse inscribed in a (normalised) box.
bool EllipseRegionContains(const RECT& box, POINT p);
bool EllipseRegionMeetsRect(const RECT& box, const RECT& rect);
// A rounded rectangle whose corners are quarters of an ellipse of width ew and height eh (each
// at most the box's side).
bool RoundRectRegionContains(const RECT& box, int32_t ew, int32_t eh, POINT p);
bool RoundRectRegionMeetsRect(const RECT& box, int32_t ew, int32_t eh, const RECT& rect);
// A polygon filled by the alternate rule; fewer than 3 points, or no area, is an empty region.
// Beyond 65,536 rows of the rectangle the polygon spans, meeting is answered by the boxes.
bool PolygonRegionContains(const GeoPoint* points, size_t count, POINT p);
bool PolygonRegionMeetsRect(const GeoPoint* points, size_t count, const RECT& rect);
// The band of a half width around the segment a-b (a square around a when the two coincide).
bool SegmentBandMeetsRect(POINT a, POINT b, int32_t halfWidth, const RECT& rect);
