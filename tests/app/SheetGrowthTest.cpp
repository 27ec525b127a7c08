// The growing sheet, on a view with an 800 × 600 client area. At 100 % on the new sheet
// (extent 0, 0, 2400, 1600) the scroll limits are 1600 across and 1000 down.
#include "tests/app/SheetViewFixture.h"

namespace {

using SheetGrowthTest = SheetViewFixture;

constexpr RECT kNewSheet{0, 0, 2400, 1600};

// ---- AutoScrollToPoint --------------------------------------------------------------------------

struct AutoScrollCase {
    const char* name;
    int32_t zoom;
    POINT pos;
    POINT client;
    int result;
    RECT extent;
    POINT newPos;
};

TEST_F(SheetGrowthTest, AutoScrollToPointMovesSixteenUnitsAndGrowsForTheMargin)
{
    const AutoScrollCase cases[] = {
        {"inside", 100, {100, 100}, {400, 300}, -1, kNewSheet, {100, 100}},
        {"on the right edge, not beyond it", 100, {100, 100}, {800, 300}, -1, kNewSheet, {100, 100}},
        {"right with room", 100, {0, 0}, {850, 300}, 0, kNewSheet, {16, 0}},
        // need 32 + 50 = 82, no room: grows 82, scrolls to the new end less 66.
        {"right at the end", 100, {1600, 0}, {850, 300}, 0, {0, 0, 2482, 1600}, {1616, 0}},
        {"right at the end, 200 %", 200, {4000, 0}, {810, 300}, 0, {0, 0, 2437, 1600}, {4032, 0}},
        {"left with room, 200 %", 200, {100, 0}, {-10, 300}, 0, kNewSheet, {68, 0}},
        // need 64 + 10 = 74 > 0: grows R(74 / 2) = 37 to the left, scrolls to R(32 + 10).
        {"left at the start, 200 %", 200, {0, 0}, {-10, 300}, 0, {-37, 0, 2400, 1600}, {42, 0}},
        {"below with room", 100, {0, 0}, {300, 650}, 0, kNewSheet, {0, 16}},
        {"below at the end", 100, {0, 1000}, {300, 650}, 0, {0, 0, 2400, 1686}, {0, 1016}},
        {"above at the start", 100, {0, 0}, {300, -5}, 0, {0, -29, 2400, 1600}, {0, 21}},
        {"above with room, 50 %", 50, {0, 150}, {300, -5}, 0, kNewSheet, {0, 142}},
        {"both axes at the top-left corner", 100, {0, 0}, {-4, -4}, 0, {-36, -28, 2400, 1600}, {20, 20}},
    };
    for (const AutoScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(c.zoom, kNewSheet);
        SetPos(c.pos.x, c.pos.y);
        EXPECT_EQ(view->AutoScrollToPoint(c.client), c.result);
        EXPECT_EQ(view->SheetExtent, c.extent);
        EXPECT_EQ(view->ContentArea, kNewSheet);
        EXPECT_EQ(Pos(), c.newPos);
        EXPECT_EQ(view->TotalLogicalSize(), (SIZE{c.extent.Width(), c.extent.Height()}));
    }
}

TEST_F(SheetGrowthTest, AutoScrollAtTheEndKeepsTheMarginBeyondThePointer)
{
    // Dragging on beyond the right edge: the extent always ends 32 units beyond the sheet point
    // under the pointer, and the view stops 16 units plus the overshoot short of the end.
    SetSheet(100, kNewSheet);
    SetPos(1600, 0);
    for (int i = 0; i < 4; ++i) {
        const POINT under = SheetAt(820, 300);
        ASSERT_EQ(view->AutoScrollToPoint(POINT{820, 300}), 0);
        EXPECT_EQ(view->SheetExtent.right - under.x, 32) << i;
        const int32_t limit = view->TotalDeviceSize().cx - 800;
        EXPECT_EQ(Pos().x, limit - (16 + 20)) << i;
    }
}

// ---- KeepEdgeVisible and KeepRectVisible ------------------------------------------------------------

struct KeepCase {
    const char* name;
    int32_t zoom;
    POINT pos;
    int direction;
    RECT rect;   // an edge is given as {x, y, x, y}
    int result;
    uint8_t scrolled;
    RECT extent;
    POINT newPos;
};

TEST_F(SheetGrowthTest, KeepEdgeVisibleGrowsTheExtentAndFollowsTheEdge)
{
    const KeepCase cases[] = {
        // 15 units from the left edge: one unit of growth and one pixel of scroll; no jump.
        {"left edge near the extent", 100, {0, 0}, kEdgeLeft, {15, 50, 15, 50}, 0, 1, {-1, 0, 2400, 1600}, {1, 0}},
        {"left edge left of the view", 100, {300, 0}, kEdgeLeft, {100, 50, 100, 50}, 0, 1, kNewSheet, {84, 0}},
        {"left edge right of the view", 100, {0, 0}, kEdgeLeft, {900, 50, 900, 50}, 0, 1, kNewSheet, {116, 0}},
        {"left edge in view", 100, {0, 0}, kEdgeLeft, {300, 50, 300, 50}, 0, 0, kNewSheet, {0, 0}},
        {"right edge at the extent", 100, {0, 0}, kEdgeRight, {2390, 50, 2390, 50}, 0, 1, {0, 0, 2406, 1600}, {1606, 0}},
        {"right edge in view", 100, {0, 0}, kEdgeRight, {500, 50, 500, 50}, 0, 0, kNewSheet, {0, 0}},
        {"right edge left of the view", 100, {500, 0}, kEdgeRight, {200, 50, 200, 50}, 0, 1, kNewSheet, {184, 0}},
        {"top edge near the extent", 100, {0, 0}, kEdgeUp, {50, 5, 50, 5}, 0, 1, {0, -3, 2400, 1600}, {0, 3}},
        {"top edge below the view", 100, {0, 0}, kEdgeUp, {50, 700, 50, 700}, 0, 1, kNewSheet, {0, 120}},
        {"bottom edge below the view", 100, {0, 0}, kEdgeDown, {50, 700, 50, 700}, 0, 1, kNewSheet, {0, 120}},
        {"bottom edge above the view", 100, {0, 500}, kEdgeDown, {50, 300, 50, 300}, 0, 1, kNewSheet, {0, 292}},
        {"bottom edge in view at the extent", 100, {0, 1000}, kEdgeDown, {50, 1590, 50, 1590}, 0, 0,
         {0, 0, 2400, 1610}, {0, 1000}},
        // The scroll is in sheet units also when zoomed.
        {"bottom edge below the view, 200 %", 200, {0, 0}, kEdgeDown, {50, 350, 50, 350}, 0, 1, kNewSheet, {0, 70}},
        {"another direction", 100, {0, 0}, 3, {-50, -50, -50, -50}, -1, 0, kNewSheet, {0, 0}},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(c.zoom, kNewSheet);
        SetPos(c.pos.x, c.pos.y);
        uint8_t scrolled = 0;
        EXPECT_EQ(view->KeepEdgeVisible(c.direction, scrolled, c.rect.left, c.rect.top), c.result);
        EXPECT_EQ(scrolled, c.scrolled);
        EXPECT_EQ(view->SheetExtent, c.extent);
        EXPECT_EQ(Pos(), c.newPos);
    }
}

TEST_F(SheetGrowthTest, KeepEdgeVisibleKeepsTheSheetUnderThePointerWhileNudgingLeft)
{
    // A picture nudged left one unit at a time along the extent's edge: the extent grows with
    // it and what is on screen does not move.
    SetSheet(100, kNewSheet);
    const POINT before = SheetAt(400, 300);
    for (int32_t x = 20; x > 5; --x) {
        uint8_t scrolled = 0;
        ASSERT_EQ(view->KeepEdgeVisible(kEdgeLeft, scrolled, x, 100), 0);
        EXPECT_EQ(view->SheetExtent.left, std::min(0, x - 16));
        EXPECT_EQ(SheetAt(400, 300), before) << x;
    }
}

TEST_F(SheetGrowthTest, KeepRectVisibleUsesTheNormalisedEdges)
{
    const KeepCase cases[] = {
        {"left", 100, {0, 0}, kEdgeLeft, {40, 30, 15, 10}, 0, 1, {-1, 0, 2400, 1600}, {1, 0}},
        {"up", 100, {0, 0}, kEdgeUp, {20, 30, 10, 5}, 0, 1, {0, -3, 2400, 1600}, {0, 3}},
        {"down", 100, {0, 0}, kEdgeDown, {20, 700, 10, 650}, 0, 1, kNewSheet, {0, 120}},
        // Right: leaving on the right is followed 16 units per call, not to the edge.
        {"right beyond the view", 100, {0, 0}, kEdgeRight, {900, 10, 850, 20}, 0, 1, kNewSheet, {16, 0}},
        {"right left of the view", 100, {500, 0}, kEdgeRight, {100, 0, 200, 10}, 0, 1, kNewSheet, {184, 0}},
        {"right grows the extent", 100, {1600, 0}, kEdgeRight, {2300, 0, 2395, 10}, 0, 0, {0, 0, 2411, 1600},
         {1600, 0}},
        {"in view", 100, {0, 0}, kEdgeRight, {100, 100, 200, 200}, 0, 0, kNewSheet, {0, 0}},
        {"another direction", 100, {0, 0}, 5, {-100, -100, 3000, 3000}, -1, 0, kNewSheet, {0, 0}},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(c.zoom, kNewSheet);
        SetPos(c.pos.x, c.pos.y);
        uint8_t scrolled = 0;
        EXPECT_EQ(view->KeepRectVisible(c.direction, scrolled, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom),
                  c.result);
        EXPECT_EQ(scrolled, c.scrolled);
        EXPECT_EQ(view->SheetExtent, c.extent);
        EXPECT_EQ(Pos(), c.newPos);
    }
}

// ---- DragRectGrowSheet ------------------------------------------------------------------------------

TEST_F(SheetGrowthTest, DraggingBeyondTheRightEdgeGrowsSixteenUnitsPerMove)
{
    SetSheet(200, kNewSheet);
    SetPos(4000, 0);   // the end at 200 %
    RECT selection{100, 100, 200, 200};
    for (int move = 1; move <= 3; ++move) {
        uint8_t inside = 0;
        EXPECT_EQ(view->DragRectGrowSheet(inside, selection, POINT{850, 300}, 7, 3), -1);
        EXPECT_EQ(inside, 1);
        EXPECT_EQ(selection, (RECT{100, 100, 200, 200})) << "the selection waits outside";
        EXPECT_EQ(view->SheetExtent, (RECT{0, 0, 2400 + 16 * move, 1600}));
        EXPECT_EQ(Pos(), (POINT{4000 + 32 * move, 0}));
    }
}

struct DragCase {
    const char* name;
    int32_t zoom;
    POINT pos;
    RECT rect;
    POINT client;
    POINT delta;
    int result;
    uint8_t inside;
    RECT newRect;
    RECT extent;
    POINT newPos;
};

TEST_F(SheetGrowthTest, DragRectGrowSheetCases)
{
    const DragCase cases[] = {
        {"inside, far from the edges", 100, {0, 0}, {300, 300, 400, 400}, {400, 300}, {10, -5}, 0, 1,
         {310, 295, 410, 395}, kNewSheet, {0, 0}},
        {"inside, to the right edge", 100, {0, 0}, {2300, 100, 2380, 200}, {400, 300}, {10, 0}, 0, 1,
         {2310, 100, 2390, 200}, {0, 0, 2406, 1600}, {0, 0}},
        // Growth to the left and upwards scrolls by the scaled growth, so nothing moves on screen.
        {"inside, to the top-left, 200 %", 200, {100, 50}, {20, 10, 60, 40}, {400, 300}, {-10, -5}, 0, 1,
         {10, 5, 50, 35}, {-6, -3, 2400, 1600}, {112, 56}},
        {"inside, to the bottom edge", 100, {0, 1000}, {100, 1550, 200, 1590}, {400, 300}, {0, 5}, 0, 1,
         {100, 1555, 200, 1595}, {0, 0, 2400, 1615}, {0, 1000}},
        {"left of the view", 100, {300, 0}, {300, 300, 400, 400}, {-5, 300}, {-9, 0}, -1, 1, {300, 300, 400, 400},
         {-16, 0, 2400, 1600}, {300, 0}},
        {"below the view, 50 %", 50, {0, 0}, {300, 300, 400, 400}, {400, 650}, {0, 9}, -1, 1, {300, 300, 400, 400},
         {0, 0, 2400, 1616}, {0, 8}},
        {"above the view", 100, {0, 200}, {300, 300, 400, 400}, {400, -1}, {0, -9}, -1, 1, {300, 300, 400, 400},
         {0, -16, 2400, 1600}, {0, 200}},
        {"on the right edge, not beyond it", 100, {0, 0}, {300, 300, 400, 400}, {800, 300}, {9, 0}, -1, 0,
         {300, 300, 400, 400}, kNewSheet, {0, 0}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(c.zoom, kNewSheet);
        SetPos(c.pos.x, c.pos.y);
        const POINT under = SheetAt(400, 300);
        uint8_t inside = 0;
        RECT rect = c.rect;
        EXPECT_EQ(view->DragRectGrowSheet(inside, rect, c.client, c.delta.x, c.delta.y), c.result);
        EXPECT_EQ(inside, c.inside);
        EXPECT_EQ(rect, c.newRect);
        EXPECT_EQ(view->SheetExtent, c.extent);
        EXPECT_EQ(Pos(), c.newPos);
        if (c.result == 0) {
            EXPECT_EQ(SheetAt(400, 300), under) << "the view stays put while the selection moves";
        }
    }
}

// ---- Content area and extent ------------------------------------------------------------------------

TEST_F(SheetGrowthTest, ExtendContentAreaLeavesTheExtent)
{
    view->ExtendContentArea(RECT{-10, 50, 100, 1700});
    EXPECT_EQ(view->ContentArea, (RECT{-10, 0, 2400, 1700}));
    EXPECT_EQ(view->SheetExtent, kNewSheet);
    EXPECT_EQ(Pos(), (POINT{0, 0}));
}

TEST_F(SheetGrowthTest, GrowSheetToRectMovesBothRectanglesAndKeepsTheView)
{
    SetSheet(200, kNewSheet);
    SetPos(100, 60);
    const POINT under = SheetAt(10, 10);
    EXPECT_EQ(view->GrowSheetToRect(RECT{-30, -20, 2500, 100}), 0);
    EXPECT_EQ(view->ContentArea, (RECT{-30, -20, 2500, 1600}));
    EXPECT_EQ(view->SheetExtent, (RECT{-30, -20, 2500, 1600}));
    EXPECT_EQ(Pos(), (POINT{160, 100}));
    EXPECT_EQ(SheetAt(10, 10), under);
    EXPECT_EQ(view->TotalDeviceSize(), (SIZE{5060, 3240}));

    // A rectangle within the content changes nothing.
    EXPECT_EQ(view->GrowSheetToRect(RECT{0, 0, 100, 100}), -1);
    EXPECT_EQ(view->SheetExtent, (RECT{-30, -20, 2500, 1600}));

    // An extent larger than the content moves out by the same amounts as the content.
    SetSheet(100, RECT{-100, 0, 2400, 1800}, kNewSheet);
    EXPECT_EQ(view->GrowSheetToRect(RECT{-10, 100, 200, 1650}), 0);
    EXPECT_EQ(view->ContentArea, (RECT{-10, 0, 2400, 1650}));
    EXPECT_EQ(view->SheetExtent, (RECT{-110, 0, 2400, 1850}));
}

TEST_F(SheetGrowthTest, UnionContentAreaJoinsTheOtherLayersAreas)
{
    view->DrawLayer().DrawArea = RECT{-50, 0, 100, 100};
    view->PictureLayer().PictureArea = RECT{0, -70, 300, 200};
    view->TextLayer().TextArea = RECT{10, 20, 3000, 150};
    const RECT area{5, 5, 10, 1900};
    struct Case {
        int layer;
        RECT content;
    };
    const Case cases[] = {
        {0, {0, -70, 3000, 1900}},    // with pictures and text
        {1, {-50, 0, 3000, 1900}},    // with drawings and text
        {2, {-50, -70, 300, 1900}},   // with drawings and pictures
        {3, kNewSheet},
        {-1, kNewSheet},
    };
    for (const Case& c : cases) {
        view->ContentArea = kNewSheet;
        view->UnionContentArea(c.layer, area);
        EXPECT_EQ(view->ContentArea, c.content) << c.layer;
        EXPECT_EQ(view->SheetExtent, kNewSheet);
    }
    // An empty layer area still counts with its edges.
    view->DrawLayer().DrawArea = RECT{-500, -500, -500, -500};
    view->UnionContentArea(2, RECT{0, 0, 0, 0});
    EXPECT_EQ(view->ContentArea, (RECT{-500, -500, 300, 200}));
}

TEST_F(SheetGrowthTest, UnionContentAreaAndGrowFollowsGrowthAndShrinkage)
{
    view->DrawLayer().DrawArea = RECT{0, 0, 100, 100};
    view->PictureLayer().PictureArea = RECT{50, 50, 300, 200};
    SetSheet(200, RECT{-40, 0, 2400, 1600}, kNewSheet);
    SetPos(300, 0);
    const POINT under = SheetAt(10, 10);

    // The text grows to the left and upwards and its far edges shrink.
    EXPECT_EQ(view->UnionContentAreaAndGrow(2, RECT{-100, -30, 2000, 1400}), 0);
    EXPECT_EQ(view->ContentArea, (RECT{-100, -30, 2000, 1400}));
    EXPECT_EQ(view->SheetExtent, (RECT{-140, -30, 2000, 1400}));
    EXPECT_EQ(Pos(), (POINT{500, 60}));
    EXPECT_EQ(SheetAt(10, 10), under);

    // The same area again changes nothing.
    EXPECT_EQ(view->UnionContentAreaAndGrow(2, RECT{-100, -30, 2000, 1400}), -1);
    // The text's left edge shrinks back: the origin moves right and the view with it, by
    // R(-100 × 2) = -199 pixels (the rounding is truncation of v + 0.5 also below zero).
    EXPECT_EQ(view->UnionContentAreaAndGrow(2, RECT{0, -30, 2000, 1400}), 0);
    EXPECT_EQ(view->ContentArea, (RECT{0, -30, 2000, 1400}));
    EXPECT_EQ(view->SheetExtent, (RECT{-40, -30, 2000, 1400}));
    EXPECT_EQ(Pos(), (POINT{301, 60}));

    // Only pictures and text take part.
    EXPECT_EQ(view->UnionContentAreaAndGrow(0, RECT{-999, -999, 9999, 9999}), -1);
    EXPECT_EQ(view->UnionContentAreaAndGrow(3, RECT{-999, -999, 9999, 9999}), -1);
    EXPECT_EQ(view->ContentArea, (RECT{0, -30, 2000, 1400}));
}

TEST_F(SheetGrowthTest, ExtendContentAreaToAPointAndByGrip)
{
    struct PointCase {
        POINT p;
        RECT content;
    };
    const PointCase points[] = {
        {{100, 100}, kNewSheet},
        {{-5, 100}, {-21, 0, 2400, 1600}},
        {{100, -3}, {0, -11, 2400, 1600}},
        {{2405, 1700}, {0, 0, 2421, 1720}},
        {{2400, 1600}, kNewSheet},   // on the right and bottom edges: outside, but not beyond
    };
    for (const PointCase& c : points) {
        view->ContentArea = kNewSheet;
        EXPECT_EQ(view->ExtendContentAreaToPoint(c.p), 0);
        EXPECT_EQ(view->ContentArea, c.content) << c.p;
    }

    struct GripCase {
        int grip;
        RECT content;
    };
    const GripCase grips[] = {
        {1, {-21, -13, 2400, 1600}}, {3, {-21, -13, 2400, 1600}}, {5, {-21, -13, 2400, 1600}},
        {7, {-21, -13, 2400, 1600}}, {2, {0, -13, 2400, 1600}},   {6, {0, -13, 2400, 1600}},
        {4, {-21, 0, 2400, 1600}},   {8, {-21, 0, 2400, 1600}},   {0, kNewSheet},
        {9, kNewSheet},
    };
    for (const GripCase& c : grips) {
        view->ContentArea = kNewSheet;
        EXPECT_EQ(view->ExtendContentAreaInDirection(c.grip, POINT{-5, -5}), 0);
        EXPECT_EQ(view->ContentArea, c.content) << c.grip;
    }
    EXPECT_EQ(view->SheetExtent, kNewSheet);
}

TEST_F(SheetGrowthTest, ExtendSheetToRectTellsWhereItGrew)
{
    struct Case {
        const char* name;
        RECT rect;
        int result;
        RECT content;
        RECT extent;
        POINT pos;
    };
    // At 200 %, position (0, 0); the extent starts 10 units beyond the content on the right.
    const Case cases[] = {
        {"inside", {100, 100, 200, 200}, -1, kNewSheet, {0, 0, 2410, 1600}, {0, 0}},
        {"right and bottom, reversed corners", {2500, 1700, 2450, 1650}, 1, {0, 0, 2516, 1720},
         {0, 0, 2526, 1720}, {0, 0}},
        {"left", {-50, 10, 30, 40}, 0, {-66, 0, 2400, 1600}, {-66, 0, 2410, 1600}, {132, 0}},
        {"top", {10, -4, 30, 40}, 0, {0, -12, 2400, 1600}, {0, -12, 2410, 1600}, {0, 24}},
        {"everywhere", {-1, -1, 2401, 1601}, 0, {-17, -9, 2417, 1621}, {-17, -9, 2427, 1621}, {34, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(200, RECT{0, 0, 2410, 1600}, kNewSheet);
        SetPos(0, 0);
        EXPECT_EQ(view->ExtendSheetToRect(c.rect), c.result);
        EXPECT_EQ(view->ContentArea, c.content);
        EXPECT_EQ(view->SheetExtent, c.extent);
        EXPECT_EQ(Pos(), c.pos);
    }
}

// ---- Following the caret and a selection ------------------------------------------------------------

TEST_F(SheetGrowthTest, ScrollCaretIntoViewCases)
{
    struct Case {
        const char* name;
        int32_t zoom;
        RECT content;
        POINT pos;
        RECT box;
        POINT caret;
        int32_t height;
        int mode;
        int result;
        POINT newPos;
    };
    const Case cases[] = {
        {"visible", 100, kNewSheet, {0, 0}, {100, 100, 300, 140}, {10, 8}, 16, 0, -1, {0, 0}},
        // Typing at the right edge: 160 units become visible right of the caret (810 + 160 = 970).
        {"right edge", 100, kNewSheet, {0, 0}, {700, 100, 900, 140}, {110, 8}, 16, 0, 0, {170, 0}},
        {"right edge, content ends sooner", 100, {0, 0, 900, 1600}, {0, 0}, {700, 100, 900, 140}, {110, 8}, 16, 0,
         0, {100, 0}},
        // A view already beyond the content's right edge is not moved away from the caret.
        {"right edge, view beyond the content", 100, {0, 0, 900, 1600}, {200, 0}, {900, 100, 1100, 140},
         {110, 8}, 16, 0, 0, {200, 0}},
        {"left, 200 %", 200, kNewSheet, {400, 0}, {140, 100, 340, 140}, {10, 8}, 16, 0, 0, {240, 0}},
        {"above", 100, kNewSheet, {0, 400}, {100, 342, 300, 400}, {10, 8}, 16, 0, 0, {0, 320}},
        {"above, content starts sooner", 100, {0, 380, 2400, 1600}, {0, 400}, {100, 342, 300, 400}, {10, 8}, 16,
         0, 0, {0, 380}},
        {"below", 100, kNewSheet, {0, 0}, {100, 500, 300, 700}, {10, 100}, 20, 0, 0, {0, 90}},
        {"below, vertical box", 100, kNewSheet, {0, 0}, {100, 500, 140, 700}, {10, 100}, 20, 1, 0, {0, 220}},
        {"right, vertical box", 100, kNewSheet, {0, 0}, {790, 100, 830, 300}, {20, 10}, 20, 1, 0, {60, 0}},
        {"left, vertical box", 100, kNewSheet, {300, 0}, {100, 100, 140, 300}, {20, 10}, 20, 1, 0, {110, 0}},
        {"another mode", 100, kNewSheet, {0, 0}, {700, 100, 900, 140}, {110, 8}, 16, 2, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(c.zoom, kNewSheet, c.content);
        SetPos(c.pos.x, c.pos.y);
        EXPECT_EQ(view->ScrollCaretIntoView(c.caret.x, c.caret.y, c.height, c.box, c.mode), c.result);
        EXPECT_EQ(Pos(), c.newPos);
        EXPECT_EQ(view->SheetExtent, kNewSheet);
    }
}

TEST_F(SheetGrowthTest, AutoScrollWhileDraggingStepsAtMostSixteenUnits)
{
    struct Case {
        const char* name;
        int32_t zoom;
        POINT pos;
        RECT box;
        POINT inBox;
        int result;
        POINT newPos;
    };
    const Case cases[] = {
        {"inside", 100, {0, 200}, {100, 150, 300, 400}, {50, 100}, -1, {0, 200}},
        {"above, box reaches up", 100, {0, 200}, {100, 150, 300, 400}, {50, 20}, 0, {0, 184}},
        {"above, the box top in view", 100, {0, 200}, {100, 220, 300, 400}, {50, -40}, -1, {0, 200}},
        {"above, the box top just in view", 100, {0, 200}, {100, 204, 300, 400}, {50, -40}, 0, {0, 196}},
        {"below", 100, {0, 0}, {100, 500, 300, 603}, {50, 102}, 0, {0, 16}},
        {"right, 200 %", 200, {0, 0}, {300, 50, 410, 100}, {105, 10}, 0, {32, 0}},
        {"left, 50 %", 50, {200, 0}, {390, 50, 600, 100}, {5, 10}, 0, {192, 0}},
        {"left and above", 100, {100, 100}, {50, 50, 300, 300}, {10, 10}, 0, {84, 84}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(c.zoom, kNewSheet);
        SetPos(c.pos.x, c.pos.y);
        EXPECT_EQ(view->AutoScrollWhileDragging(c.inBox, c.box), c.result);
        EXPECT_EQ(Pos(), c.newPos);
    }
}

// ---- Shrink-back scrolling ----------------------------------------------------------------------------

TEST_F(SheetGrowthTest, OnANewSheetTheBarsAndWheelScrollAsUsual)
{
    // The extent equals the content: everything goes to the ordinary scrolling.
    VScroll(SB_BOTTOM);
    EXPECT_EQ(Pos().y, 1000);
    HScroll(SB_BOTTOM);
    EXPECT_EQ(Pos().x, 1600);
    VScroll(SB_LINEUP);
    EXPECT_EQ(Pos().y, 984);
    Wheel(120);   // three lines up
    EXPECT_EQ(Pos().y, 936);
    EXPECT_EQ(view->SheetExtent, kNewSheet);
    EXPECT_EQ(view->VerticallyScrolled, 1);
    EXPECT_EQ(view->HorizontallyScrolled, 1);
}

TEST_F(SheetGrowthTest, WheelGivesBackTheSpaceAboveTheContent)
{
    // 300 units above: a notch down gives back 120 and the position stays.
    SetSheet(100, RECT{0, -300, 2400, 1600}, kNewSheet);
    SetPos(0, 300);
    EXPECT_EQ(Wheel(-120), TRUE);
    EXPECT_EQ(view->SheetExtent, (RECT{0, -180, 2400, 1600}));
    EXPECT_EQ(Pos(), (POINT{0, 300}));
    EXPECT_EQ(SheetAt(0, 0).y, 120);

    // 50 units left: all 50 come back and the view scrolls by 70.
    SetSheet(100, RECT{0, -50, 2400, 1600}, kNewSheet);
    SetPos(0, 50);
    EXPECT_EQ(Wheel(-120), TRUE);
    EXPECT_EQ(view->SheetExtent, kNewSheet);
    EXPECT_EQ(Pos(), (POINT{0, 120}));
    EXPECT_EQ(SheetAt(0, 0).y, 120);

    // At 200 %, 100 units above are 200 pixels: a notch gives back R(120 / 2) = 60 units.
    SetSheet(200, RECT{0, -100, 2400, 1600}, kNewSheet);
    SetPos(0, 200);
    Wheel(-120);
    EXPECT_EQ(view->SheetExtent.top, -40);
    EXPECT_EQ(Pos().y, 200);
}

TEST_F(SheetGrowthTest, WheelGivesBackTheSpaceBelowTheContent)
{
    SetSheet(100, RECT{0, 0, 2400, 1900}, kNewSheet);
    SetPos(0, 1300);
    EXPECT_EQ(Wheel(120), TRUE);
    EXPECT_EQ(view->SheetExtent, (RECT{0, 0, 2400, 1780}));
    EXPECT_EQ(Pos(), (POINT{0, 1180}));
    // The rest in one turn; the position never passes the new end.
    EXPECT_EQ(Wheel(600), TRUE);
    EXPECT_EQ(view->SheetExtent, kNewSheet);
    EXPECT_EQ(Pos(), (POINT{0, 580}));

    // Turning towards extra space (down, with only space below) is ordinary scrolling.
    SetSheet(100, RECT{0, 0, 2400, 1900}, kNewSheet);
    SetPos(0, 100);
    Wheel(-120);
    EXPECT_EQ(view->SheetExtent, (RECT{0, 0, 2400, 1900}));
    EXPECT_GT(Pos().y, 100);
}

TEST_F(SheetGrowthTest, AZoomKeepsWhereTheWheelScrolledSideways)
{
    // A sheet lower than the view has no vertical bar; the wheel then scrolls across, and a
    // later zoom must keep that position like any other scroll.
    SetSheet(100, RECT{0, 0, 2400, 500});
    ASSERT_FALSE(view->IsScrollBarShown(SB_VERT));
    Wheel(-120);
    EXPECT_EQ(Pos().x, 72);   // three lines of 24
    view->SetZoomPercent(200);
    EXPECT_EQ(Pos().x, 144);
}

struct BarCase {
    const char* name;
    UINT code;
    int32_t thumb;
    RECT extent;
    POINT pos;
    RECT newExtent;
    POINT newPos;
};

TEST_F(SheetGrowthTest, VerticalBarGivesBackTheExtraSpace)
{
    // Extent 1900 high: page 190, line 19 device pixels.
    const RECT above{0, -300, 2400, 1600}, below{0, 0, 2400, 1900};
    const BarCase cases[] = {
        {"line down, space above", SB_LINEDOWN, 0, above, {0, 300}, {0, -281, 2400, 1600}, {0, 300}},
        {"page down, space above", SB_PAGEDOWN, 0, above, {0, 300}, {0, -110, 2400, 1600}, {0, 300}},
        {"thumb past the space above", SB_THUMBTRACK, 1000, above, {0, 300}, kNewSheet, {0, 700}},
        // To the bottom: one (old) line short of the end.
        {"bottom, space above", SB_BOTTOM, 0, above, {0, 300}, kNewSheet, {0, 981}},
        {"line up, space below", SB_LINEUP, 0, below, {0, 1300}, {0, 0, 2400, 1881}, {0, 1281}},
        {"page up, space below", SB_PAGEUP, 0, below, {0, 1300}, {0, 0, 2400, 1710}, {0, 1110}},
        {"top, space below", SB_TOP, 0, below, {0, 1300}, kNewSheet, {0, 0}},
        {"line down, space below only", SB_LINEDOWN, 0, below, {0, 1000}, below, {0, 1019}},
        {"line up, space above only", SB_LINEUP, 0, above, {0, 300}, above, {0, 281}},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSheet(100, c.extent, kNewSheet);
        SetPos(c.pos.x, c.pos.y);
        EXPECT_EQ(VScroll(c.code, c.thumb), 0);
        EXPECT_EQ(view->SheetExtent, c.newExtent);
        EXPECT_EQ(view->ContentArea, kNewSheet);
        EXPECT_EQ(Pos(), c.newPos);
        EXPECT_EQ(view->TotalLogicalSize(), (SIZE{c.newExtent.Width(), c.newExtent.Height()}));
    }
}

TEST_F(SheetGrowthTest, HorizontalBarGivesBackTheExtraSpace)
{
    // Extent 2600 wide: page 260, line 26 device pixels; at 200 % page 520, line 52.
    const RECT left{-200, 0, 2400, 1600}, right{0, 0, 2600, 1600};
    struct Case {
        BarCase bar;
        int32_t zoom;
    };
    const Case cases[] = {
        {{"line right, space left", SB_LINERIGHT, 0, left, {200, 0}, {-174, 0, 2400, 1600}, {200, 0}}, 100},
        {{"line right, space left, 200 %", SB_LINERIGHT, 0, left, {400, 0}, {-174, 0, 2400, 1600}, {400, 0}}, 200},
        {{"page right, space left, 200 %", SB_PAGERIGHT, 0, left, {400, 0}, kNewSheet, {520, 0}}, 200},
        {{"right end, space left", SB_RIGHT, 0, left, {200, 0}, kNewSheet, {1574, 0}}, 100},
        {{"line left, space right", SB_LINELEFT, 0, right, {1800, 0}, {0, 0, 2574, 1600}, {1774, 0}}, 100},
        {{"left end, space right", SB_LEFT, 0, right, {1800, 0}, kNewSheet, {0, 0}}, 100},
        {{"end scroll", SB_ENDSCROLL, 0, left, {200, 0}, left, {200, 0}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar.name);
        SetSheet(c.zoom, c.bar.extent, kNewSheet);
        SetPos(c.bar.pos.x, c.bar.pos.y);
        EXPECT_EQ(HScroll(c.bar.code, c.bar.thumb), 0);
        EXPECT_EQ(view->SheetExtent, c.bar.newExtent);
        EXPECT_EQ(Pos(), c.bar.newPos);
        EXPECT_EQ(view->HorizontallyScrolled, 1);
    }
}

// The room kept around a text caret that stands outside the content.
struct KeptRangeProbe : CQuorlenView {
    using CQuorlenView::KeptRange;
};

TEST(SheetKeptRange, CaretOutsideTheContentKeepsCappedRoom)
{
    struct Case {
        bool outside;
        int32_t caret;
        int32_t capLo, capHi;
        int32_t lo, hi;
    };
    // Content 0..1600, extent -300..2000.
    const Case cases[] = {
        {false, -100, 50, 100, 0, 1600},   // no caret outside: the content
        {true, -100, 50, 100, -150, 1600},
        {true, -280, 50, 100, -300, 1600},   // never beyond the extent
        {true, 1700, 50, 100, 0, 1800},
        {true, 1700, 50, 200, 0, 1900},      // the horizontal cap on the right
        {true, 1950, 50, 200, 0, 2000},
        {true, 800, 50, 100, 0, 1600},       // outside on the other axis only
    };
    for (const Case& c : cases) {
        int32_t lo = 0, hi = 0;
        KeptRangeProbe::KeptRange(0, 1600, -300, 2000, c.outside, c.caret, c.capLo, c.capHi, lo, hi);
        EXPECT_EQ(lo, c.lo) << c.caret;
        EXPECT_EQ(hi, c.hi) << c.caret;
    }
}

}   // namespace
