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
