// Handles, hit tests and handle drags of the shapes, as tables of cases.
#include <gtest/gtest.h>

#include "drawing/DrawObj.h"

namespace {

// Passes the bounds on as given, so a test can hold a shape reversed, with left beyond right or
// top beyond bottom.
std::unique_ptr<CDrawObj> Shape(int32_t kind, RECT bounds)
{
    return MakeDrawObj(kind, bounds);
}

// Builds through AppendPoint, which drops a point equal to the last one and keeps Bounds in step.
// The concrete type is returned because tests also use Count, Vertices and Capacity.
std::unique_ptr<CDrawPoly> Polygon(std::initializer_list<POINT> points)
{
    auto p = std::make_unique<CDrawPoly>();
    for (POINT v : points) p->AppendPoint(v);
    return p;
}

TEST(DrawObjHandles, PositionsCountsAndCursors)
{
    // A line dragged from (300, 100) to (100, 300) holds its ends as they came.
    auto line = Shape(kShapeLine, RECT{100, 300, 300, 100});
    EXPECT_EQ(line->CountHandles(), 2);
    POINT h;
    ASSERT_EQ(line->HandlePos(1, h), 0);
    EXPECT_EQ(h, (POINT{100, 300}));
    ASSERT_EQ(line->HandlePos(2, h), 0);
    EXPECT_EQ(h, (POINT{300, 100}));
    EXPECT_EQ(line->CursorForHandle(1), IDC_CROSS);
    EXPECT_EQ(line->CursorForHandle(2), IDC_CROSS);

    auto rect = Shape(kShapeRectangle, RECT{0, 0, 101, 51});
    EXPECT_EQ(rect->CountHandles(), 8);
    // Clockwise from the top left, numbered from 1. The middles round down: 101 / 2 = 50 and 51 /
    // 2 = 25. A handle and the one opposite, such as 1 and 5, share a cursor.
    const POINT expected[] = {{0, 0}, {50, 0}, {101, 0}, {101, 25}, {101, 51}, {50, 51}, {0, 51}, {0, 25}};
    const SystemCursor cursors[] = {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE,
                                    IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE};
    for (int i = 1; i <= 8; ++i) {
        ASSERT_EQ(rect->HandlePos(i, h), 0);
        EXPECT_EQ(h, expected[i - 1]) << i;
        EXPECT_EQ(rect->CursorForHandle(i), cursors[i - 1]) << i;
    }
    EXPECT_EQ(rect->HandlePos(0, h), -1);
    EXPECT_EQ(rect->HandlePos(9, h), -1);

    // A new rounded rectangle from (0, 0) to (100, 60) has its radius handle at (84, 44).
    auto round = Shape(kShapeRoundRect, RECT{0, 0, 100, 60});
    // Eight box handles plus the radius handle, which stands one radius in from the bottom right:
    // (100 - 16, 60 - 16) with the starting radii of 16.
    EXPECT_EQ(round->CountHandles(), 9);
    ASSERT_EQ(round->HandlePos(9, h), 0);
    EXPECT_EQ(h, (POINT{84, 44}));
    EXPECT_EQ(round->CursorForHandle(9), IDC_CROSS);

    auto poly = Polygon({{0, 0}, {50, 10}, {20, 40}});
    EXPECT_EQ(poly->CountHandles(), 3);
    ASSERT_EQ(poly->HandlePos(3, h), 0);
    EXPECT_EQ(h, (POINT{20, 40}));
    EXPECT_EQ(poly->HandlePos(4, h), -1);
    EXPECT_EQ(poly->CursorForHandle(1), IDC_CROSS);

    // A handle's square is (x - 3, y - 3) to (x + 3, y + 3), right and bottom outside.
    EXPECT_EQ(rect->FindHandleAt(-3, -3), 1);
    EXPECT_EQ(rect->FindHandleAt(2, 2), 1);
    // 0 means no handle here. Handle 4 sits at (101, 25), so its square runs from (98, 22) to
    // (104, 28): y = 28 is already outside, while (98, 27) is inside.
    EXPECT_EQ(rect->FindHandleAt(3, 0), 0);
    EXPECT_EQ(rect->FindHandleAt(101, 28), 0);
    EXPECT_EQ(rect->FindHandleAt(98, 27), 4);
}

struct PointCase {
    const char* what;
    int32_t kind;
    RECT bounds;
    POINT p;
    int hit;
};

TEST(DrawObjHitTest, APressTakesTheOutlineRingOrASmallShapeAnywhere)
{
    // The bounds test widens the box by 3: y = 10 to 13 becomes 7 to 16, so 15 hits and 16 misses.
    // For the diagonal line, (56, 44) lies at a squared distance of 12 * 12 / 2 = 72 and hits,
    // while (58, 42) gives 16 * 16 / 2 = 128, over 100, and misses.
    const PointCase cases[] = {
        // Narrow shapes are hit anywhere inside their bounds.
        {"15 wide, inside", kShapeRectangle, {0, 0, 15, 200}, {7, 100}, 1},
        {"20 wide, centre", kShapeEllipse, {0, 0, 20, 200}, {10, 100}, 1},
        {"15 wide, outside", kShapeRectangle, {0, 0, 15, 200}, {16, 100}, 0},
        {"3 high, widened by 3", kShapeRectangle, {0, 10, 100, 13}, {50, 15}, 1},
        {"3 high, beyond the widening", kShapeRectangle, {0, 10, 100, 13}, {50, 16}, 0},
        // Larger closed shapes only within 10 pixels of their outline.
        {"100 x 100, 5 inside", kShapeRectangle, {0, 0, 100, 100}, {5, 50}, 1},
        {"100 x 100, centre", kShapeRectangle, {0, 0, 100, 100}, {50, 50}, 0},
        {"100 x 100, 9 inside", kShapeRectangle, {0, 0, 100, 100}, {9, 50}, 1},
        {"100 x 100, 10 inside", kShapeRectangle, {0, 0, 100, 100}, {10, 50}, 0},
        {"100 x 100, held reversed", kShapeRectangle, {100, 100, 0, 0}, {95, 50}, 1},
        {"ellipse, on its left end", kShapeEllipse, {0, 0, 200, 100}, {2, 50}, 1},
        {"ellipse, its box corner", kShapeEllipse, {0, 0, 200, 100}, {2, 2}, 0},
        {"ellipse, centre", kShapeEllipse, {0, 0, 200, 100}, {100, 50}, 0},
        {"round rect, straight side", kShapeRoundRect, {0, 0, 200, 100}, {100, 3}, 1},
        {"round rect, centre", kShapeRoundRect, {0, 0, 200, 100}, {100, 50}, 0},
        // Lines: within a squared distance of 100 of the line, inside the bounds test.
        {"line, on it", kShapeLine, {0, 0, 100, 100}, {50, 50}, 1},
        {"line, 7 across", kShapeLine, {0, 0, 100, 100}, {55, 45}, 1},
        {"line, 8.5 across", kShapeLine, {0, 0, 100, 100}, {56, 44}, 1},
        {"line, 11 across", kShapeLine, {0, 0, 100, 100}, {58, 42}, 0},
        {"line, beyond its end", kShapeLine, {0, 0, 100, 100}, {110, 110}, 0},
        {"horizontal line, 4 above", kShapeLine, {0, 50, 100, 50}, {50, 47}, 1},
        {"zero-length line", kShapeLine, {40, 40, 40, 40}, {41, 41}, 1},
    };
    for (const PointCase& c : cases) {
        auto s = Shape(c.kind, c.bounds);
        EXPECT_EQ(s->ContainsPoint(c.p.x, c.p.y), c.hit) << c.what;
    }
}

// The edges are tested one by one, the closing edge included: the point must lie in an edge's box
// inflated by 3 and close to its line, so the inside of a polygon does not count.
TEST(DrawObjHitTest, PolygonsAreTakenNearTheirEdgesOnly)
{
    auto tri = Polygon({{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(tri->ContainsPoint(50, 2), 1);     // near the top edge
    EXPECT_EQ(tri->ContainsPoint(50, 5), 0);     // a level edge's box, inflated by 3, ends first
    EXPECT_EQ(tri->ContainsPoint(45, 50), 1);    // near the closing edge
    EXPECT_EQ(tri->ContainsPoint(80, 40), 0);    // inside, far from every edge
    EXPECT_EQ(tri->ContainsPoint(104, 50), 0);   // beyond the edge's box inflated by 3
    EXPECT_EQ(tri->ContainsPoint(102, 50), 1);

    // A vertex dragged onto its neighbour leaves a zero-length edge: no division, its point.
    auto degenerate = Polygon({{10, 10}, {60, 10}, {60, 60}});
    // AppendPoint would drop the repeated point, so a drag is used to make two equal neighbours.
    ASSERT_EQ(degenerate->DragHandleTo(2, 10, 10), 0);
    EXPECT_EQ(degenerate->ContainsPoint(11, 11), 1);
    auto single = Polygon({{5, 5}});
    EXPECT_EQ(single->ContainsPoint(6, 6), 1);
    EXPECT_EQ(single->ContainsPoint(9, 9), 0);   // outside the box inflated by 3
    // With no vertices there is no edge to be near, so nothing is hit.
    EXPECT_EQ(CDrawPoly().ContainsPoint(0, 0), 0);
}

// make builds the shape when its row runs, because polygons come from a point list and the other
// kinds from bounds.
struct RectCase {
    const char* what;
    std::function<std::unique_ptr<CDrawObj>()> make;
    RECT band;
    int meets;
};

// A band is compared with the filled region, so unlike a press it also meets a large rectangle or
// polygon when it lies wholly inside.
TEST(DrawObjHitTest, BandsMeetTheShapesRegion)
{
    // The inner lambda copies kind and b: it runs after this call has returned, when references to
    // the parameters would dangle.
    auto shape = [](int32_t kind, RECT b) { return [=] { return Shape(kind, b); }; };
    // A rectangle from y = 100 to 103 widened by 3 starts at 97, so a band down to 98 meets it and
    // one down to 96 does not. Curved shapes go by their outline, not their box: with radii of 16,
    // the point (4, 4) is about 17 from the arc's centre (16, 16), just outside.
    const RectCase cases[] = {
        {"rect 3 high, band ends 2 above", shape(kShapeRectangle, {0, 100, 200, 103}), {50, 60, 90, 98}, 1},
        {"rect 3 high, band ends 4 above", shape(kShapeRectangle, {0, 100, 200, 103}), {50, 60, 90, 96}, 0},
        {"rect, band inside", shape(kShapeRectangle, {0, 0, 200, 200}), {50, 50, 60, 60}, 1},
        {"ellipse, band in its box corner", shape(kShapeEllipse, {0, 0, 200, 100}), {0, 0, 20, 15}, 0},
        {"ellipse, band over its left end", shape(kShapeEllipse, {0, 0, 200, 100}), {-10, 40, 5, 60}, 1},
        {"ellipse, band held reversed", shape(kShapeEllipse, {0, 0, 200, 100}), {5, 60, -10, 40}, 1},
        {"round rect, corner outside the arc", shape(kShapeRoundRect, {0, 0, 200, 100}), {0, 0, 4, 4}, 0},
        {"round rect, straight side", shape(kShapeRoundRect, {0, 0, 200, 100}), {90, 0, 110, 2}, 1},
        {"diagonal line, band on it", shape(kShapeLine, {0, 0, 100, 100}), {45, 45, 55, 55}, 1},
        {"diagonal line, band in the empty corner", shape(kShapeLine, {0, 0, 100, 100}), {70, 0, 100, 25}, 0},
        {"line running up-right", shape(kShapeLine, {0, 100, 100, 0}), {45, 45, 55, 55}, 1},
        {"line, band beside it within the width", shape(kShapeLine, {0, 50, 100, 50}), {40, 52, 60, 60}, 1},
        {"polygon, band inside", [] { return std::unique_ptr<CDrawObj>(Polygon({{0, 0}, {100, 0}, {100, 100}})); },
         {80, 10, 90, 20}, 1},
        {"polygon, band in its box but outside", [] { return std::unique_ptr<CDrawObj>(Polygon({{0, 0}, {100, 0}, {100, 100}})); },
         {5, 60, 20, 95}, 0},
        {"two-vertex polygon has no region", [] { return std::unique_ptr<CDrawObj>(Polygon({{0, 0}, {100, 100}})); },
         {0, 0, 100, 100}, 0},
        {"collinear polygon has no region", [] { return std::unique_ptr<CDrawObj>(Polygon({{0, 0}, {50, 50}, {100, 100}})); },
         {0, 0, 100, 100}, 0},
    };
    for (const RectCase& c : cases) EXPECT_EQ(c.make()->OverlapsRect(c.band), c.meets) << c.what;
}

// result is 0 for a drag that changed the bounds and -1 for one that did not; after is the stored
// rectangle, which may be reversed.
struct DragCase {
    const char* what;
    int32_t kind;
    RECT bounds;
    int handle;
    POINT to;
    int result;
    RECT after;
};

TEST(DrawObjDrag, HandlesMoveTheirSidesWithoutNormalising)
{
    // A corner handle moves two sides and a middle handle one, so handle 2 dragged to (10, 20)
    // takes just the 20. Handle 4 dragged to (100, 7) therefore changes nothing: x equals the old
    // right side and the 7 is ignored. Dragging past the opposite side leaves left = 150 beyond
    // right = 100, so a handle number keeps its side.
    const DragCase cases[] = {
        {"1 left and top", kShapeRectangle, {0, 0, 100, 100}, 1, {10, 20}, 0, {10, 20, 100, 100}},
        {"2 top", kShapeRectangle, {0, 0, 100, 100}, 2, {10, 20}, 0, {0, 20, 100, 100}},
        {"3 right and top", kShapeRectangle, {0, 0, 100, 100}, 3, {110, 20}, 0, {0, 20, 110, 100}},
        {"4 right", kShapeEllipse, {0, 0, 100, 100}, 4, {110, 20}, 0, {0, 0, 110, 100}},
        {"5 right and bottom", kShapeRectangle, {0, 0, 100, 100}, 5, {110, 120}, 0, {0, 0, 110, 120}},
        {"6 bottom", kShapeRectangle, {0, 0, 100, 100}, 6, {110, 120}, 0, {0, 0, 100, 120}},
        {"7 left and bottom", kShapeRoundRect, {0, 0, 100, 100}, 7, {10, 120}, 0, {10, 0, 100, 120}},
        {"8 left", kShapeRectangle, {0, 0, 100, 100}, 8, {10, 120}, 0, {10, 0, 100, 100}},
        {"past the opposite side", kShapeRectangle, {0, 0, 100, 100}, 1, {150, 150}, 0, {150, 150, 100, 100}},
        {"no change", kShapeRectangle, {0, 0, 100, 100}, 4, {100, 7}, -1, {0, 0, 100, 100}},
        {"bad handle", kShapeRectangle, {0, 0, 100, 100}, 10, {1, 1}, -1, {0, 0, 100, 100}},
        {"line end 2", kShapeLine, {100, 300, 300, 100}, 2, {310, 90}, 0, {100, 300, 310, 90}},
        {"line has no handle 3", kShapeLine, {100, 300, 300, 100}, 3, {310, 90}, -1, {100, 300, 300, 100}},
    };
    for (const DragCase& c : cases) {
        auto s = Shape(c.kind, c.bounds);
        EXPECT_EQ(s->DragHandleTo(c.handle, c.to.x, c.to.y), c.result) << c.what;
        // Compared after refused drags too, which must leave the bounds alone.
        EXPECT_EQ(s->Bounds, c.after) << c.what;
    }
}

TEST(DrawObjDrag, TheRadiusHandleSetsBothRadiiWithinHalfTheShape)
{
    // The radii are the distances from the box's right and bottom: (90, 50) in 100 × 60 gives 10
    // and 10. At (10, 10) they would be 90 and 50 and are cut to the halves, 50 and 30; at (200,
    // 200) they would be negative and become 1.
    struct Case {
        POINT to;
        int result;
        uint16_t rx, ry;
    } cases[] = {
        {{10, 10}, 0, 50, 30},     // clamped to the middle
        {{90, 50}, 0, 10, 10},
        {{200, 200}, 0, 1, 1},     // at most one pixel inside the right and bottom
        {{84, 44}, -1, 16, 16},    // where it is
    };
    for (const Case& c : cases) {
        CDrawRect r(RECT{100, 60, 0, 0}, kShapeRoundRect);   // held reversed: the radii use the normalised box
        EXPECT_EQ(r.DragHandleTo(9, c.to.x, c.to.y), c.result);
        EXPECT_EQ(r.Rx, c.rx);
        EXPECT_EQ(r.Ry, c.ry);
        // Normalising is for the calculation alone; the stored bounds stay reversed.
        EXPECT_EQ(r.Bounds, (RECT{100, 60, 0, 0}));
    }
}

TEST(DrawPoly, VerticesMoveTheBoundsAndTheBoundsMoveTheVertices)
{
    auto p = Polygon({{10, 10}, {10, 10}, {50, 20}});
    EXPECT_EQ(p->Count(), 2);   // a point equal to the last is not appended
    EXPECT_EQ(p->Bounds, (RECT{10, 10, 50, 20}));
    EXPECT_EQ(p->DragHandleTo(2, 60, 5), 0);
    // Recomputed from both vertices, (10, 10) and (60, 5), so the dragged one now gives the top.
    EXPECT_EQ(p->Bounds, (RECT{10, 5, 60, 10}));
    EXPECT_EQ(p->DragHandleTo(3, 1, 1), -1);
    EXPECT_EQ(p->SetBounds(RECT{10, 5, 0, 0}), -1);   // the top-left did not move
    // The top-left moves by (10, 20) and both vertices follow by the same amount: (10, 10) becomes
    // (20, 30) and (60, 5) becomes (70, 25).
    EXPECT_EQ(p->SetBounds(RECT{20, 25, 70, 30}), 0);
    EXPECT_EQ(p->Vertices(), (std::vector<POINT>{{20, 30}, {70, 25}}));
    // Eleven points no longer fit the starting capacity of 10, which grows to 20. The added points
    // differ from one another, so none is dropped.
    for (int i = 0; i < 9; ++i) p->AppendPoint(POINT{i, 100 + i});
    EXPECT_EQ(p->Count(), 11);
    EXPECT_EQ(p->Capacity(), 20);
}

}   // namespace
