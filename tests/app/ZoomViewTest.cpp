#include <cmath>
#include <vector>

#include "common/Resources.h"
#include "tests/app/SheetViewFixture.h"

namespace {

using ZoomViewTest = SheetViewFixture;

int32_t Scaled(int32_t percent, int32_t v) { return int32_t(float(percent) / 100.0f * float(v) + 0.5f); }

TEST_F(ZoomViewTest, StepsReachTheLimitsAndStop)
{
    // In: 125, 150, ..., 400, then refused.
    for (int32_t expected = 125; expected <= 400; expected += 25) {
        Command(cmd::ZoomIn);
        ASSERT_EQ(view->ZoomPercent(), expected);
        EXPECT_EQ(view->TotalDeviceSize(), (SIZE{Scaled(expected, 2400), Scaled(expected, 1600)}));
        EXPECT_EQ(view->TotalLogicalSize(), (SIZE{2400, 1600}));
        EXPECT_EQ(view->RecheckCounter, 0);
    }
    Command(cmd::ZoomIn);
    EXPECT_EQ(view->ZoomPercent(), 400);
    EXPECT_EQ(view->ZoomStepIn(), -1);
    EXPECT_EQ(view->TotalDeviceSize(), (SIZE{9600, 6400}));

    for (int32_t expected = 375; expected >= 25; expected -= 25) {
        Command(cmd::ZoomOut);
        ASSERT_EQ(view->ZoomPercent(), expected);
        EXPECT_EQ(view->TotalDeviceSize(), (SIZE{Scaled(expected, 2400), Scaled(expected, 1600)}));
    }
    Command(cmd::ZoomOut);
    EXPECT_EQ(view->ZoomPercent(), 25);
    EXPECT_EQ(view->ZoomStepOut(), -1);

    // From values off the 25-point grid the steps still stop at the limits.
    ASSERT_EQ(view->SetZoomPercent(390), 0);
    EXPECT_EQ(view->ZoomStepIn(), -1);
    ASSERT_EQ(view->SetZoomPercent(40), 0);
    EXPECT_EQ(view->ZoomStepOut(), -1);
    ASSERT_EQ(view->SetZoomPercent(375), 0);
    EXPECT_EQ(view->ZoomStepIn(), 0);
    EXPECT_EQ(view->ZoomPercent(), 400);
}

// A step that would be refused shows disabled on the toolbar.
TEST_F(ZoomViewTest, StepsAreDisabledAtTheLimits)
{
    const struct {
        int32_t zoom;
        bool out, in;
    } cases[] = {{25, false, true}, {40, false, true}, {50, true, true}, {100, true, true},
                 {375, true, true}, {390, true, false}, {400, true, false}};
    for (const auto& c : cases) {
        view->SetZoomPercent(c.zoom);
        EXPECT_EQ(frame->QueryCommand(cmd::ZoomOut).Enabled(), c.out) << c.zoom;
        EXPECT_EQ(frame->QueryCommand(cmd::ZoomIn).Enabled(), c.in) << c.zoom;
    }
}

TEST_F(ZoomViewTest, PercentItemsSetAndCheckTheZoom)
{
    const int32_t percents[] = {25, 50, 75, 90, 100, 150, 200, 300, 400};
    auto checkedItems = [&] {
        std::vector<int32_t> checked;
        for (UINT id = cmd::ZoomPercentFirst; id <= cmd::ZoomPercentLast; ++id)
            if (frame->QueryCommand(id).Check() == 1) checked.push_back(percents[id - cmd::ZoomPercentFirst]);
        return checked;
    };
    EXPECT_EQ(checkedItems(), std::vector<int32_t>{100});
    for (UINT id = cmd::ZoomPercentFirst; id <= cmd::ZoomPercentLast; ++id) {
        const int32_t percent = percents[id - cmd::ZoomPercentFirst];
        Command(id);
        EXPECT_EQ(view->ZoomPercent(), percent);
        EXPECT_EQ(view->TotalDeviceSize(), (SIZE{Scaled(percent, 2400), Scaled(percent, 1600)}));
        EXPECT_EQ(checkedItems(), std::vector<int32_t>{percent});
    }
    // A step to a value the menu does not offer leaves no item checked.
    Command(cmd::ZoomOut);
    EXPECT_EQ(view->ZoomPercent(), 375);
    EXPECT_TRUE(checkedItems().empty());
    // Setting a percent does not start the re-check of the scroll sizes; a step does.
    view->RecheckCounter = 3;
    Command(cmd::ZoomPercentFirst + 4);
    EXPECT_EQ(view->RecheckCounter, 3);
}

TEST_F(ZoomViewTest, RefusedPercentsChangeNothing)
{
    SetPos(120, 80);
    for (int32_t percent : {100, 0, -25, 10, 24, 401, 1000}) {
        EXPECT_EQ(view->SetZoomPercent(percent), -1) << percent;
        EXPECT_EQ(view->ZoomPercent(), 100);
        EXPECT_EQ(view->Scale(), 1.0f);
        EXPECT_EQ(view->TotalDeviceSize(), (SIZE{2400, 1600}));
        EXPECT_EQ(Pos(), (POINT{120, 80}));
    }
    // The edges of the range are accepted.
    EXPECT_EQ(view->SetZoomPercent(25), 0);
    EXPECT_EQ(view->SetZoomPercent(400), 0);
}

TEST_F(ZoomViewTest, KeepsThePositionAtOneHundredPercent)
{
    // Scrolled at 100 %: the position is taken over, translated, by each zoom change.
    HScroll(SB_THUMBTRACK, 500);
    VScroll(SB_THUMBTRACK, 300);
    ASSERT_EQ(Pos(), (POINT{500, 300}));
    view->SetZoomPercent(200);
    EXPECT_EQ(Pos(), (POINT{1000, 600}));
    EXPECT_EQ(view->HorizontallyScrolled, 0);
    EXPECT_EQ(view->VerticallyScrolled, 0);
    // Without scrolling in between, the position at 100 % stays what it was.
    view->SetZoomPercent(150);
    EXPECT_EQ(Pos(), (POINT{750, 450}));
    view->SetZoomPercent(100);
    EXPECT_EQ(Pos(), (POINT{500, 300}));

    // Scrolled on one axis only at 300 %: the other keeps its 100 % value.
    view->SetZoomPercent(300);
    ASSERT_EQ(Pos(), (POINT{1500, 900}));
    VScroll(SB_THUMBTRACK, 1203);
    view->SetZoomPercent(100);
    EXPECT_EQ(Pos(), (POINT{500, 401}));

    // At 25 % the whole sheet fits: the bars go and come back with the kept position.
    view->SetZoomPercent(25);
    EXPECT_EQ(Pos(), (POINT{0, 0}));
    view->SetZoomPercent(100);
    EXPECT_EQ(Pos(), (POINT{500, 401}));
}

TEST_F(ZoomViewTest, AGrownSheetZoomedBackHasItsLogicalSize)
{
    SetSheet(200, RECT{0, 0, 2400, 1600});
    ASSERT_EQ(view->GrowSheetToRect(RECT{-37, -11, 2531, 1713}), 0);
    EXPECT_EQ(view->TotalLogicalSize(), (SIZE{2568, 1724}));
    EXPECT_EQ(view->TotalDeviceSize(), (SIZE{5136, 3448}));
    view->SetZoomPercent(100);
    EXPECT_EQ(view->TotalDeviceSize(), view->TotalLogicalSize());
    EXPECT_EQ(view->DeviceLineSize(), (SIZE{25, 17}));   // a hundredth of the total
    EXPECT_EQ(view->DevicePageSize(), (SIZE{256, 172}));
}

TEST_F(ZoomViewTest, PointerShowsTheSheetPointAtTheZoom)
{
    view->SetZoomPercent(200);
    Mouse(WM_MOUSEMOVE, 100, 60);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(4), u"坐标:50:30");

    // On a sheet grown to the left and upwards and scrolled, the origin and position count too.
    SetSheet(50, RECT{-400, -200, 2400, 1600}, RECT{0, 0, 2400, 1600});
    SetPos(30, 10);
    Mouse(WM_MOUSEMOVE, 100, 60);
    EXPECT_EQ(frame->GetStatusBar()->GetPaneText(4), u"坐标:-140:-60");
}

// Device and sheet points convert both ways through the zoom's rounding: from the finer grid to
// the coarser one and back is exact (sheet → device → sheet from 100 % up, device → sheet →
// device up to 100 %); the other way round is off by at most half a step of the coarser grid.
TEST_F(ZoomViewTest, DeviceAndSheetRoundTripAtEveryZoom)
{
    struct Sheet {
        RECT extent;
        POINT pos;   // at 100 %, scaled to the zoom
    };
    const Sheet sheets[] = {
        {{0, 0, 2400, 1600}, {0, 0}},
        {{-333, -77, 2400, 1600}, {0, 0}},
        {{-333, -77, 2400, 1600}, {217, 131}},
        {{-1000, -1500, 2401, 1599}, {999, 1499}},
    };
    std::vector<int32_t> zooms;
    for (int32_t z = 25; z <= 400; z += 25) zooms.push_back(z);
    zooms.push_back(90);

    for (const Sheet& sheet : sheets) {
        for (int32_t zoom : zooms) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " extent " << sheet.extent);
            SetSheet(zoom, sheet.extent, RECT{0, 0, 2400, 1600});
            view->SetScrollPos(SB_HORZ, sheet.pos.x * zoom / 100, false);
            view->SetScrollPos(SB_VERT, sheet.pos.y * zoom / 100, false);
            const float s = view->Scale();
            const int32_t deviceSlack = int32_t(std::ceil(s / 2));
            const int32_t sheetSlack = int32_t(std::ceil(1 / s / 2));
            int failures = 0;
            auto expectNear = [&](POINT from, POINT to, POINT got, int32_t slack) {
                if (failures >= 3) return;
                if (std::abs(got.x - from.x) <= slack && std::abs(got.y - from.y) <= slack) return;
                ++failures;
                ADD_FAILURE() << from << " -> " << to << " -> " << got << " (slack " << slack << ")";
            };
            for (int32_t y = 0; y < 600; y += 37) {
                for (int32_t x = 0; x < 800; x += 13) {
                    const POINT d{x, y};
                    POINT p = d;
                    view->DeviceToSheet(p);
                    POINT back = p;
                    view->SheetToDevice(back);
                    expectNear(d, p, back, zoom <= 100 ? 0 : deviceSlack);
                    // A sheet point on screen, and one between device pixels below 100 %.
                    for (POINT q : {p, POINT{p.x + 1, p.y + 1}}) {
                        POINT qd = q;
                        view->SheetToDevice(qd);
                        POINT qs = qd;
                        view->DeviceToSheet(qs);
                        expectNear(q, qd, qs, zoom >= 100 ? 0 : sheetSlack);
                    }
                }
            }
            // The rectangle forms agree with the point forms.
            RECT r{3, 5, 701, 503};
            RECT rs = r;
            view->DeviceToSheetRect(rs);
            POINT a{3, 5}, b{701, 503};
            view->DeviceToSheet(a);
            view->DeviceToSheet(b);
            EXPECT_EQ(rs, (RECT{a.x, a.y, b.x, b.y}));
            RECT rd = rs;
            view->SheetToDeviceRect(rd);
            view->SheetToDevice(a);
            view->SheetToDevice(b);
            EXPECT_EQ(rd, (RECT{a.x, a.y, b.x, b.y}));
        }
    }
}

}   // namespace
