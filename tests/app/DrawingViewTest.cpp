// Shapes in the running program: each tool through the view's mouse messages, selection by
// click, band and Shift, moving, resizing, nudging and deleting, the drawing area, and shapes
// kept with the sheet through Save, close and open.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "common/Resources.h"
#include "drawing/DrawObjRecord.h"
#include "drawing/ui/DrawTools.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"
#include "tests/app/SheetViewFixture.h"

namespace {

class DrawingViewTest : public SheetViewFixture {
protected:
    void SetUp() override
    {
        SheetViewFixture::SetUp();
        if (HasFatalFailure()) return;
        view->ViewActive = 1;
        Command(cmd::ToolDraw);
        ASSERT_EQ(view->CurrentToolMode, ToolDrawing);
    }
    void TearDown() override
    {
        CurrentDrawToolKind = 0;
        SheetViewFixture::TearDown();
    }
    CDrawObjLayer& Layer() { return ActiveView()->DrawLayer(); }
    void Tool(int32_t kind) { ActiveView()->SendMessage(WM_SELECT_SHAPE_KIND, WPARAM(kind), 0); }

    // A press, moves in steps, and a release, in client coordinates (= sheet ones here).
    void Drag(POINT from, POINT to, UINT flags = 0)
    {
        Mouse(WM_LBUTTONDOWN, from.x, from.y, MK_LBUTTON | flags);
        for (int i = 1; i <= 4; ++i)
            Mouse(WM_MOUSEMOVE, from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4, MK_LBUTTON | flags);
        Mouse(WM_LBUTTONUP, to.x, to.y, flags);
    }
    void Click(POINT at, UINT flags = 0) { Drag(at, at, flags); }
    // A polygon press: the pointer moves there first, as a hand would.
    void PolyPress(POINT at)
    {
        Mouse(WM_MOUSEMOVE, at.x, at.y);
        Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, at.x, at.y);
    }
    void DoubleClick(POINT at, UINT flags = 0)
    {
        Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON | flags);
        Mouse(WM_LBUTTONUP, at.x, at.y, flags);
        Mouse(WM_LBUTTONDBLCLK, at.x, at.y, MK_LBUTTON | flags);
        Mouse(WM_LBUTTONUP, at.x, at.y, flags);
    }
    // A rectangle drawn with the rectangle tool (the tool stays current).
    CDrawObj* DrawShape(int32_t tool, POINT from, POINT to)
    {
        Tool(tool);
        const size_t before = Layer().Objects().size();
        Drag(from, to);
        EXPECT_EQ(Layer().Objects().size(), before + 1);
        return Layer().Objects().empty() ? nullptr : Layer().Objects().back().get();
    }
    std::vector<RECT> AllBounds()
    {
        std::vector<RECT> r;
        for (const auto& o : Layer().Objects()) r.push_back(o->Bounds);
        return r;
    }
    // Every shape as its stored kind and record.
    static std::vector<std::pair<int32_t, std::vector<uint8_t>>> Records(const CDrawObjLayer& layer)
    {
        std::vector<std::pair<int32_t, std::vector<uint8_t>>> out;
        for (const auto& o : layer.Objects()) {
            int32_t kind = 0;
            std::vector<uint8_t> bytes;
            o->WriteRecord(kind, bytes);
            out.emplace_back(kind, bytes);
        }
        return out;
    }
    CQuorlenView* SaveAs(const WString& name)
    {
        ui_script::QueueSaveFile(dir.File(name));
        Command(ID_FILE_SAVE_AS);
        return ActiveView();
    }
    CQuorlenView* Open(const WString& path)
    {
        app->OpenDocumentFile(path);
        Process();
        return ActiveView();
    }
};

TEST_F(DrawingViewTest, AShortDragIsAClickAndALongerOneKeepsTheShape)
{
    CDrawObj* under = DrawShape(kToolRectangle, POINT{95, 95}, POINT{112, 112});   // small: hit anywhere
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->State, 0);
    EXPECT_EQ(CurrentDrawToolKind, kToolRectangle);   // the tool stays for the next shape
    EXPECT_EQ(Layer().Modified, 1);

    // (100, 100) to (105, 106): squared distance 61, no shape, and the click selects as the
    // select tool would; the select tool becomes current.
    Drag(POINT{100, 100}, POINT{105, 106});
    EXPECT_EQ(Layer().Objects().size(), 1u);
    ASSERT_EQ(Layer().Selection().size(), 1u);
    EXPECT_EQ(Layer().Selection()[0], under);
    EXPECT_EQ(CurrentDrawToolKind, kToolSelect);

    // To (108, 108): squared distance 128, a shape held as (108, 108, 100, 100).
    CDrawObj* kept = DrawShape(kToolRectangle, POINT{100, 100}, POINT{108, 108});
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Bounds, (RECT{108, 108, 100, 100}));
    EXPECT_EQ(kept->Kind, kShapeRectangle);
    EXPECT_TRUE(Layer().Selection().empty());

    // Each shape tool makes its kind, with the view's styles for new shapes.
    view->NewShapeLineStyle.width = 4;
    view->NewShapeFillStyle = FillStyle{0xFF00FF00u, 0, 0};
    const std::pair<int32_t, int32_t> kinds[] = {{kToolLine, kShapeLine}, {kToolRoundRect, kShapeRoundRect},
                                                 {kToolEllipse, kShapeEllipse}};
    for (auto [tool, kind] : kinds) {
        CDrawObj* s = DrawShape(tool, POINT{300, 300}, POINT{400, 350});
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Kind, kind);
        EXPECT_EQ(s->Line.width, 4);
        EXPECT_EQ(s->Fill.color, 0xFF00FF00u);
        // (left, top) followed the pointer; (right, bottom) stayed where the press was.
        EXPECT_EQ(s->Bounds, (RECT{400, 350, 300, 300}));
    }
}

TEST_F(DrawingViewTest, ClicksBandsAndShiftSelect)
{
    CDrawObj* a = DrawShape(kToolRectangle, POINT{100, 100}, POINT{200, 200});
    CDrawObj* b = DrawShape(kToolRectangle, POINT{300, 100}, POINT{400, 200});
    Tool(kToolSelect);
    Click(POINT{102, 150});
    EXPECT_EQ(Layer().Selection(), (std::vector<CDrawObj*>{a}));
    EXPECT_EQ(Layer().SelectMode, kSelectMove);
    Click(POINT{302, 150});   // without Shift it becomes the only one
    EXPECT_EQ(Layer().Selection(), (std::vector<CDrawObj*>{b}));
    Click(POINT{102, 150}, MK_SHIFT);   // with Shift it is added
    EXPECT_EQ(Layer().Selection(), (std::vector<CDrawObj*>{b, a}));
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    // A press on empty sheet with Shift keeps the selection and starts a band.
    Mouse(WM_LBUTTONDOWN, 600, 400, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(Layer().Selection().size(), 2u);
    EXPECT_EQ(Layer().SelectMode, kSelectBand);
    Mouse(WM_LBUTTONUP, 600, 400, MK_SHIFT);
    Click(POINT{600, 400});   // without Shift, nothing stays selected
    EXPECT_TRUE(Layer().Selection().empty());
    EXPECT_FALSE(a->IsSelected());

    // A band 13 × 13 selects what it meets; 12 × 40 selects nothing.
    Drag(POINT{95, 95}, POINT{108, 108});
    EXPECT_EQ(Layer().Selection(), (std::vector<CDrawObj*>{a}));
    Drag(POINT{95, 95}, POINT{107, 135});
    EXPECT_TRUE(Layer().Selection().empty());
    Drag(POINT{50, 50}, POINT{500, 250});
    EXPECT_EQ(Layer().Selection().size(), 2u);

    // A Shift double click on a selected shape takes it out of the selection.
    DoubleClick(POINT{302, 150}, MK_SHIFT);
    EXPECT_EQ(Layer().Selection(), (std::vector<CDrawObj*>{a}));
    EXPECT_FALSE(b->IsSelected());
}

TEST_F(DrawingViewTest, MovingResizingByEveryHandleAndNudging)
{
    CDrawObj* r = DrawShape(kToolRoundRect, POINT{200, 300}, POINT{100, 200});   // held (100, 200, 200, 300)
    ASSERT_EQ(r->Bounds, (RECT{100, 200, 200, 300}));
    Tool(kToolSelect);
    Drag(POINT{102, 250}, POINT{132, 270});   // the body: the whole shape moves
    EXPECT_EQ(r->Bounds, (RECT{130, 220, 230, 320}));
    Key(WM_KEYDOWN, VK_RIGHT);                 // after a press on the body, the whole selection
    EXPECT_EQ(r->Bounds, (RECT{131, 220, 231, 320}));
    // Each handle moves its sides by the drag, the radius handle the radii.
    struct Step {
        int handle;
        POINT by;
        RECT after;
    } steps[] = {
        {1, {-5, -5}, {126, 215, 231, 320}}, {2, {0, -5}, {126, 210, 231, 320}}, {3, {5, -5}, {126, 205, 236, 320}},
        {4, {5, 0}, {126, 205, 241, 320}},   {5, {5, 5}, {126, 205, 246, 325}},  {6, {0, 5}, {126, 205, 246, 330}},
        {7, {-5, 5}, {121, 205, 246, 335}},  {8, {-5, 0}, {116, 205, 246, 335}},
    };
    for (const Step& s : steps) {
        POINT h;
        ASSERT_EQ(r->HandlePos(s.handle, h), 0);
        Drag(h, POINT{h.x + s.by.x, h.y + s.by.y});
        EXPECT_EQ(r->Bounds, s.after) << "handle " << s.handle;
        EXPECT_EQ(Layer().SelectMode, kSelectHandle);
        EXPECT_EQ(Layer().GrabbedHandle, s.handle);
    }
    POINT h9;
    ASSERT_EQ(r->HandlePos(9, h9), 0);
    EXPECT_EQ(h9, (POINT{230, 319}));
    Drag(h9, POINT{h9.x - 10, h9.y - 4});
    auto* round = static_cast<CDrawRect*>(r);
    EXPECT_EQ(round->Rx, 26);
    EXPECT_EQ(round->Ry, 20);
    // After a press on a handle, the arrows move that handle by one pixel.
    POINT h5;
    r->HandlePos(5, h5);
    Click(h5);
    Key(WM_KEYDOWN, VK_RIGHT);
    Key(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(r->Bounds, (RECT{116, 205, 247, 336}));
    EXPECT_EQ(Layer().Modified, 1);
}

TEST_F(DrawingViewTest, PolygonsCloseNearTheirFirstVertexOnADoubleClickOrAtNineVertices)
{
    Tool(kToolPolygon);
    PolyPress(POINT{100, 100});
    PolyPress(POINT{200, 100});
    PolyPress(POINT{200, 200});
    EXPECT_EQ(Window::GetCapture(), view);   // kept between presses
    PolyPress(POINT{105, 105});              // within 10 of the first vertex: a triangle
    ASSERT_EQ(Layer().Objects().size(), 1u);
    auto* tri = static_cast<CDrawPoly*>(Layer().Objects()[0].get());
    EXPECT_EQ(tri->Vertices(), (std::vector<POINT>{{100, 100}, {200, 100}, {200, 200}}));
    EXPECT_EQ(tri->State, 0);
    EXPECT_EQ(CurrentDrawToolKind, kToolSelect);
    EXPECT_EQ(Window::GetCapture(), nullptr);

    Tool(kToolPolygon);
    PolyPress(POINT{300, 100});
    PolyPress(POINT{400, 100});
    PolyPress(POINT{400, 200});
    PolyPress(POINT{404, 204});   // within 10 of the vertex before: adds nothing
    Mouse(WM_MOUSEMOVE, 350, 250);
    DoubleClick(POINT{350, 250});
    ASSERT_EQ(Layer().Objects().size(), 2u);
    auto* quad = static_cast<CDrawPoly*>(Layer().Objects()[1].get());
    EXPECT_EQ(quad->Vertices(), (std::vector<POINT>{{300, 100}, {400, 100}, {400, 200}, {350, 250}}));
    EXPECT_EQ(CurrentDrawToolKind, kToolSelect);

    Tool(kToolPolygon);
    for (int i = 0; i < 9; ++i) PolyPress(POINT{500 + 30 * i, 300 + (i % 2) * 60});
    ASSERT_EQ(Layer().Objects().size(), 3u);
    EXPECT_EQ(static_cast<CDrawPoly*>(Layer().Objects()[2].get())->Count(), 9);
    EXPECT_EQ(Layer().Objects()[2]->State, 0);

    // Two presses and a close: too few vertices, nothing is kept.
    Tool(kToolPolygon);
    PolyPress(POINT{100, 400});
    PolyPress(POINT{200, 400});
    PolyPress(POINT{102, 402});
    EXPECT_EQ(Layer().Objects().size(), 3u);
}

TEST_F(DrawingViewTest, AToolNeverUsesAShapeItsLayerDeleted)
{
    Tool(kToolPolygon);
    PolyPress(POINT{100, 100});
    PolyPress(POINT{200, 100});
    ASSERT_EQ(Layer().Objects().size(), 1u);
    Key(WM_KEYUP, VK_DELETE);   // the polygon being made is selected: it goes
    EXPECT_TRUE(Layer().Objects().empty());
    PolyPress(POINT{300, 300});   // starts a new polygon instead of growing the deleted one
    ASSERT_EQ(Layer().Objects().size(), 1u);
    EXPECT_EQ(static_cast<CDrawPoly*>(Layer().Objects()[0].get())->Count(), 2);

    // A reload clears the layer while a polygon is being made.
    Layer().DeleteAll();
    PolyPress(POINT{50, 50});
    DoubleClick(POINT{50, 50});
    EXPECT_TRUE(Layer().Objects().empty());

    // A polygon begun in one view and continued in another ends in its own.
    Tool(kToolPolygon);
    PolyPress(POINT{100, 100});
    PolyPress(POINT{200, 100});
    PolyPress(POINT{200, 200});
    CQuorlenView* first = ActiveView();
    Command(ID_FILE_NEW);
    Process();
    CQuorlenView* second = ActiveView();
    ASSERT_NE(second, first);
    second->ViewActive = 1;
    Tool(kToolPolygon);
    PolyPress(POINT{400, 400});
    ASSERT_EQ(first->DrawLayer().Objects().size(), 1u);
    EXPECT_EQ(first->DrawLayer().Objects()[0]->State, 0);
    EXPECT_EQ(static_cast<CDrawPoly*>(first->DrawLayer().Objects()[0].get())->Count(), 3);
    ASSERT_EQ(second->DrawLayer().Objects().size(), 1u);
    // Closing the view whose polygon is being made leaves the tool holding nothing.
    second->GetDocument()->OnCloseDocument();
    Process();
    Tool(kToolPolygon);
    PolyPress(POINT{100, 500});
    EXPECT_EQ(ActiveView()->DrawLayer().Objects().size(), 2u);
}

// Leaving drawing mode (a picture dropped on the sheet, say) while a polygon is being made ends
// it there, as its pointer's vertex taken away: the view lets the mouse go, and the polygon tool
// starts a new polygon when drawing mode comes back.
TEST_F(DrawingViewTest, LeavingDrawingModeEndsThePolygonBeingMade)
{
    Tool(kToolPolygon);
    PolyPress(POINT{100, 100});
    PolyPress(POINT{200, 100});
    PolyPress(POINT{200, 200});
    Mouse(WM_MOUSEMOVE, 150, 250, MK_LBUTTON);
    ASSERT_EQ(Window::GetCapture(), view);
    Command(cmd::ToolPicture);
    EXPECT_NE(Window::GetCapture(), view);
    ASSERT_EQ(Layer().Objects().size(), 1u);
    auto* kept = static_cast<CDrawPoly*>(Layer().Objects()[0].get());
    EXPECT_EQ(kept->State, 0);
    EXPECT_EQ(kept->Vertices(), (std::vector<POINT>{{100, 100}, {200, 100}, {200, 200}}));
    EXPECT_EQ(Layer().Modified, 1);

    // One vertex is no polygon: it goes.
    Command(cmd::ToolDraw);
    Tool(kToolPolygon);
    PolyPress(POINT{400, 400});
    ASSERT_EQ(Layer().Objects().size(), 2u);
    Command(cmd::ToolText);
    EXPECT_EQ(Layer().Objects().size(), 1u);

    // Back in drawing mode the polygon tool starts anew, far from the old one.
    Command(cmd::ToolDraw);
    Tool(kToolPolygon);
    PolyPress(POINT{500, 300});
    ASSERT_EQ(Layer().Objects().size(), 2u);
    EXPECT_EQ(kept->Vertices().size(), 3u);
    EXPECT_EQ(static_cast<CDrawPoly*>(Layer().Objects()[1].get())->Count(), 2);
}

// Delete pressed while shapes are dragged: the release after it changes no area.
TEST_F(DrawingViewTest, DeleteInTheMiddleOfADragLeavesTheAreasAsTheyWere)
{
    DrawShape(kToolRectangle, POINT{30, 100}, POINT{120, 180});
    Tool(kToolSelect);
    const RECT content = view->ContentArea;
    ASSERT_EQ(Layer().DrawArea, (RECT{0, 0, 2400, 1600}));
    Mouse(WM_LBUTTONDOWN, 30, 140, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 10, 140, MK_LBUTTON);   // near the left edge, where a release would grow it
    Key(WM_KEYUP, VK_DELETE);
    ASSERT_TRUE(Layer().Objects().empty());
    Mouse(WM_LBUTTONUP, 10, 140);
    EXPECT_EQ(Layer().DrawArea, (RECT{0, 0, 2400, 1600}));
    EXPECT_EQ(view->ContentArea, content);
}

TEST_F(DrawingViewTest, TheDrawingAreaGrowsWithTheShapesAndShrinksWhenTheyGo)
{
    EXPECT_EQ(Layer().DrawArea, (RECT{0, 0, 2400, 1600}));
    CDrawObj* wide = DrawShape(kToolRectangle, POINT{700, 100}, POINT{790, 150});
    wide->Bounds = RECT{2390, 10, 2450, 80};
    RECT area;
    Layer().RecomputeArea(area);
    EXPECT_EQ(area.right, 2466);

    CDrawObj* r = DrawShape(kToolRectangle, POINT{100, 100}, POINT{200, 200});
    Layer().RecomputeArea(area);
    Tool(kToolSelect);
    // The selection's left side comes within 16 of the area's: the area grows to its left - 16.
    Drag(POINT{102, 150}, POINT{12, 150});
    EXPECT_EQ(Layer().SelectMode, kSelectMove);
    EXPECT_EQ(Layer().Selection(), (std::vector<CDrawObj*>{r}));
    EXPECT_EQ(r->Bounds, (RECT{110, 200, 10, 100}));   // held as drawn, from (200, 200) to (100, 100)
    EXPECT_EQ(Layer().DrawArea.left, -6);
    EXPECT_LE(view->ContentArea.left, -6);
    // Back inside: the edge it started near is taken from the shapes again.
    Drag(POINT{12, 150}, POINT{212, 150});
    EXPECT_EQ(Layer().DrawArea.left, 0);

    // Deleting both shapes marks the layer changed and shrinks the edges they were near.
    Drag(POINT{0, 0}, POINT{799, 599});
    wide->State |= kObjSelected;
    const_cast<std::vector<CDrawObj*>&>(Layer().Selection()).push_back(wide);
    Layer().Modified = 0;
    Key(WM_KEYUP, VK_DELETE);
    EXPECT_TRUE(Layer().Objects().empty());
    EXPECT_EQ(Layer().Modified, 1);
    EXPECT_EQ(Layer().DrawArea, (RECT{0, 0, 2400, 1600}));
}

TEST_F(DrawingViewTest, ShapesAreKeptWithTheSheetInOrderWithTheirStyles)
{
    view->NewShapeLineStyle = LineStyle{5, 0, 3, 20, 2, {0, 0}, 0xFF123456u, 0};
    view->NewShapeFillStyle = FillStyle{0x80FF0000u, 0, 0};
    DrawShape(kToolEllipse, POINT{100, 100}, POINT{300, 200});
    DrawShape(kToolLine, POINT{150, 150}, POINT{500, 400});
    DrawShape(kToolRoundRect, POINT{120, 120}, POINT{260, 330});
    Tool(kToolPolygon);
    for (POINT p : {POINT{400, 100}, POINT{600, 120}, POINT{550, 300}}) PolyPress(p);
    DoubleClick(POINT{450, 280});
    const auto before = Records(Layer());
    ASSERT_EQ(before.size(), 4u);
    CQuorlenView* saved = SaveAs(u"shapes");
    EXPECT_EQ(saved->DrawLayer().Modified, 0);
    const RECT area = saved->DrawLayer().DrawArea;
    saved->GetDocument()->OnCloseDocument();
    Process();
    CQuorlenView* opened = Open(dir.File(u"shapes.xml"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Records(opened->DrawLayer()), before);
    EXPECT_EQ(opened->DrawLayer().DrawArea, area);
    EXPECT_EQ(opened->DrawLayer().Modified, 0);

    // A sheet whose shapes were all deleted saves no rows.
    opened->ViewActive = 1;
    Command(cmd::ToolDraw);
    Tool(kToolSelect);
    Drag(POINT{50, 50}, POINT{790, 590});
    Key(WM_KEYUP, VK_DELETE);
    ASSERT_TRUE(opened->DrawLayer().Objects().empty());
    ASSERT_EQ(opened->OnFileSave(), 0);
    int rows = 0;
    EXPECT_EQ(opened->SheetDatabase().LoadDrawObjects([&](int32_t, uint8_t*, size_t) { ++rows; }), 0);
    EXPECT_EQ(rows, 0);
}

// Opening a sheet puts the tools back to the select tool, and the shape palette with them.
TEST_F(DrawingViewTest, OpeningASheetPutsTheShapePaletteBackToSelect)
{
    DrawShape(kToolRectangle, POINT{100, 100}, POINT{300, 200});
    CQuorlenView* saved = SaveAs(u"palette");
    saved->GetDocument()->OnCloseDocument();
    Process();
    int resets = 0;
    ShapePaletteResetHook = [&] { ++resets; };
    CurrentDrawToolKind = kToolEllipse;   // as the palette leaves it; no sheet is open to post to
    CQuorlenView* opened = Open(dir.File(u"palette.xml"));
    ShapePaletteResetHook = nullptr;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(CurrentDrawToolKind, kToolSelect);
    EXPECT_GE(resets, 1);
}

TEST_F(DrawingViewTest, HostileRowsAreRefusedKeptAndWrittenBackWithTheRestOfTheSheet)
{
    DrawShape(kToolRectangle, POINT{100, 100}, POINT{200, 200});
    SaveAs(u"hostile");
    const WString db = dir.File(u"hostile/hostile.db");
    auto insert = [&](const std::string& shape, const std::vector<uint8_t>& bytes) {
        SqlDatabase d;
        d.Open(db, false);
        d.ExecDML(SqlFormat("insert into DrawObjTable (DrawObjShape, DrawObjData) values (%s, %Q);", shape.c_str(),
                            EncodeBlobText(bytes.data(), bytes.size()).c_str()));
    };
    auto polygon = [](int32_t count, int32_t capacity) {
        std::vector<uint8_t> b(60, 0);
        std::memcpy(b.data() + 44, &count, 4);
        std::memcpy(b.data() + 48, &capacity, 4);
        MaskDrawObjBytes(b.data(), b.size());
        return b;
    };
    std::vector<uint8_t> ellipse(44, 0);
    MaskDrawObjBytes(ellipse.data(), ellipse.size());
    insert("1", std::vector<uint8_t>(20, 0xA7));          // short
    insert("5", polygon(-3, 10));                         // negative count
    insert("5", polygon(1, 0x7FFFFFFF));                  // huge capacity
    insert("9", ellipse);                                 // unknown kind
    insert("NULL", ellipse);
    insert("3", ellipse);                                 // sound: kept as a shape
    std::vector<std::pair<int64_t, std::string>> stored;
    auto readRows = [&] {
        stored.clear();
        SqlDatabase d;
        d.Open(db, false);
        SqlQuery q = d.ExecQuery("select DrawObjShape, DrawObjData from DrawObjTable order by DrawObjId;");
        for (; !q.Eof(); q.NextRow()) stored.emplace_back(q.GetInt64Field(0), q.GetTextField(1));
    };
    readRows();
    auto rowsBefore = stored;
    ActiveView()->GetDocument()->OnCloseDocument();
    Process();
    CQuorlenView* opened = Open(dir.File(u"hostile.xml"));
    ASSERT_EQ(opened->DrawLayer().Objects().size(), 2u);
    EXPECT_EQ(opened->DrawLayer().Objects()[1]->Kind, kShapeEllipse);
    EXPECT_EQ(opened->DrawLayer().KeptRowCount(), 5u);
    ASSERT_EQ(opened->OnFileSave(), 0);
    readRows();
    // The same rows: the shapes first, then the ones the layer could not use, each as it was.
    std::sort(rowsBefore.begin(), rowsBefore.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, rowsBefore);
}

TEST_F(DrawingViewTest, AFailedSaveOfTheShapesIsAFailedSaveOfTheSheet)
{
    DrawShape(kToolRectangle, POINT{100, 100}, POINT{200, 200});
    SaveAs(u"locked");
    DrawShape(kToolEllipse, POINT{300, 100}, POINT{400, 200});
    ASSERT_EQ(Layer().Modified, 1);
    // Another connection holds the write lock: the whole save is rolled back.
    SqlDatabase holder;
    holder.Open(dir.File(u"locked/locked.db"), false);
    holder.ExecDML("begin exclusive;");
    SetDatabaseBusyTimeoutForTest(50);
    CSheetDatabase& database = ActiveView()->SheetDatabase();
    EXPECT_EQ(Layer().SaveToDatabase(database), -1);
    EXPECT_EQ(Layer().Modified, 1);
    holder.ExecDML("rollback;");
    SetDatabaseBusyTimeoutForTest(0);
    int rows = 0;
    database.LoadDrawObjects([&](int32_t, uint8_t*, size_t) { ++rows; });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(Layer().SaveToDatabase(database), 0);
    EXPECT_EQ(Layer().Modified, 0);
}

TEST_F(DrawingViewTest, ASaveKilledAtAnyStepOpensWithTheOldShapesOrTheNew)
{
    view->TextLayer().SetTypingThreadStartForTest([](CWordsLayer&, std::thread&) { return true; });
    DrawShape(kToolRectangle, POINT{100, 100}, POINT{200, 200});
    SaveAs(u"crash");
    const auto oldShapes = Records(Layer());
    DrawShape(kToolEllipse, POINT{300, 100}, POINT{400, 200});
    Tool(kToolPolygon);
    for (POINT p : {POINT{400, 300}, POINT{600, 320}, POINT{550, 500}}) PolyPress(p);
    DoubleClick(POINT{450, 480});
    const auto newShapes = Records(Layer());
    int step = 1;
    for (;; ++step) {
        ASSERT_LT(step, 100);
        int code = -1;
        ASSERT_NO_FATAL_FAILURE(SaveKilledAtStep(step, code));
        ASSERT_TRUE(code == 0 || code == kCrashExitCode) << "step " << step << " ended with " << code;
        SCOPED_TRACE(step);
        CQuorlenView* opened = Open(dir.File(u"crash.xml"));
        ASSERT_NE(opened, view);
        EXPECT_FALSE(opened->SheetLoadFailed);
        const auto shapes = Records(opened->DrawLayer());
        EXPECT_TRUE(shapes == oldShapes || shapes == newShapes) << shapes.size() << " shapes";
        if (code == 0) EXPECT_EQ(shapes, newShapes);
        opened->GetDocument()->OnCloseDocument();
        Process();
        if (code == 0) break;
    }
    EXPECT_GT(step, 3);
}

// Random tool sequences: after each, the layer buffer is what a fresh paint of the shapes gives,
// the selection agrees with the shapes' marks, and a save and reload gives the same shapes.
TEST_F(DrawingViewTest, RandomToolSequencesKeepTheBufferTheSelectionAndTheStoredShapesTrue)
{
    std::mt19937 rng(20261219);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto point = [&] { return POINT{coord(10, 790), coord(10, 590)}; };
    SaveAs(u"random");
    CQuorlenView* v = ActiveView();
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        switch (coord(0, 8)) {
        case 0: case 1:
            Tool(coord(kToolLine, kToolEllipse));
            Drag(point(), point());
            break;
        case 2: {
            Tool(kToolPolygon);
            const int n = coord(1, 10);
            for (int i = 0; i < n; ++i) PolyPress(point());
            if (coord(0, 1)) DoubleClick(point());
            break;
        }
        case 3: Tool(kToolSelect); Click(point(), coord(0, 1) ? MK_SHIFT : 0); break;
        case 4: Tool(kToolSelect); Drag(point(), point()); break;   // a band, a move or a handle
        case 5:
            if (!Layer().Objects().empty()) {
                const auto& o = Layer().Objects()[size_t(coord(0, int(Layer().Objects().size()) - 1))];
                POINT h;
                if (o->HandlePos(coord(1, o->CountHandles()), h) == 0) {
                    Tool(kToolSelect);
                    Click(POINT{h.x + 1, h.y});
                    Drag(POINT{h.x, h.y}, point());
                }
            }
            break;
        case 6: for (int i = coord(1, 5); i > 0; --i) Key(WM_KEYDOWN, UINT(VK_LEFT + coord(0, 3))); break;
        case 7: Key(WM_KEYUP, VK_DELETE); break;
        default: {
            ASSERT_EQ(v->OnFileSave(), 0);
            const auto before = Records(Layer());
            v->GetDocument()->OnCloseDocument();
            Process();
            v = Open(dir.File(u"random.xml"));
            v->ViewActive = 1;
            Command(cmd::ToolDraw);
            EXPECT_EQ(Records(Layer()), before);
            break;
        }
        }
        // The selection and the marks agree.
        size_t marked = 0;
        for (const auto& o : Layer().Objects()) marked += o->IsSelected();
        EXPECT_EQ(marked, Layer().Selection().size());
        // The layer buffer after the pending paint equals a fresh paint of the shapes.
        v->PrintClient(RGB(255, 0, 255));
        const RECT back = v->BackBufferRect;
        GdiBitmap fresh;
        ASSERT_TRUE(fresh.Create(back.Width(), back.Height()));
        MemoryDC dc;
        dc.SelectBitmap(fresh);
        dc.FillSolidRect(RECT{0, 0, back.Width(), back.Height()}, RGB(255, 255, 255));
        uint8_t stale = 1;
        Layer().Paint(&dc, stale, back);
        dc.Flush();
        v->LayerBuffer.Flush();
        const GdiBitmap& shown = v->LayerBuffer.SelectedBitmap();
        ASSERT_EQ(shown.Width(), fresh.Width());
        int differ = 0;
        for (int32_t y = 0; y < fresh.Height(); ++y)
            differ += std::memcmp(shown.Bits() + size_t(y) * shown.Stride(), fresh.Bits() + size_t(y) * fresh.Stride(),
                                  size_t(fresh.Width()) * 4) != 0;
        EXPECT_EQ(differ, 0);
    }
}

}   // namespace
