// The drawing layer of a sheet view: owns the sheet's shapes, keeps their selection and the
// mouse mode that the drawing tools drive, paints the shapes into the view's layer buffer,
// deletes and nudges the selection, keeps its own area on the sheet (saved as DrawArea) and
// stores the shapes in the sheet database.
//
// Paint order is the order of the list of all shapes (later ones over earlier ones), which is
// also the order they are saved and loaded in. A stored row the layer cannot use (an unknown
// kind, a record that fails its checks) is kept as it was and written back at the next save.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/SheetDatabase.h"
#include "common/SheetView.h"
#include "drawing/DrawObj.h"
#include "drawing/ui/DrawTools.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"

// SelectMode: what the last press took hold of.
enum SelectModeKind : int32_t {
    kSelectNone = 0,
    kSelectBand = 1,     // a rubber band
    kSelectMove = 2,     // moving the selection
    kSelectHandle = 3,   // dragging a handle of the one selected shape
    kSelectSizing = 4,   // sizing a shape being made
};

class CDrawObjLayer {
public:
    CDrawObjLayer();
    ~CDrawObjLayer();
    CDrawObjLayer(const CDrawObjLayer&) = delete;
    CDrawObjLayer& operator=(const CDrawObjLayer&) = delete;

    // ---- Painting
    // Into the layer buffer, whose top-left is the rectangle's: rebuilds the visible list when
    // `stale` is set (and clears it) or the rectangle changed; handles on selected shapes.
    int Paint(DC* dc, uint8_t& stale, const RECT& rect);
    // Every shape that meets the rectangle, with its top-left as origin, without handles (the
    // screenshot): 0, or -1 when there are no shapes.
    int PaintIntoGraphics(const RECT& rect, gdip::Graphics& g) const;
    // The handles of the selection on the view's frame buffer: -1 with no selection.
    int PaintSelectionHandles();

    // ---- Keys and modes
    int DeleteSelection(CSheetView* view);
    int NudgeLeft(CSheetView* view) { return Nudge(view, -1, 0, kEdgeLeft); }
    int NudgeRight(CSheetView* view) { return Nudge(view, 1, 0, kEdgeRight); }
    int NudgeUp(CSheetView* view) { return Nudge(view, 0, -1, kEdgeUp); }
    int NudgeDown(CSheetView* view) { return Nudge(view, 0, 1, kEdgeDown); }
    // Selects nothing and puts the select tool back.
    int LeaveDrawMode();
    int SelectNone() { return Select(OwnerView, nullptr, false); }

    // ---- Shapes and the sheet database
    // Deletes every shape and forgets the kept rows.
    int DeleteAll();
    // One stored row, its record still masked (not changed here): a usable record becomes a
    // shape at the end of the list; anything else is kept to be written back. 0.
    int AddFromRecord(int32_t shapeKind, const uint8_t* record, size_t length);
    // Replaces the stored shapes with the layer's, in one transaction of the database (or in the
    // save's transaction when one is open): 0, or -1 when a write failed (then nothing of it is
    // stored and the modified flag stays). Saving clears the flag when there were shapes to save.
    int SaveToDatabase(CSheetDatabase& database);
    // The drawing area from the shapes, copied out; the pending area follows it.
    int RecomputeArea(RECT& out);

    // ---- Selection, used by the tools
    // Without keepOthers everything is deselected first; then the shape (if any) is selected.
    int Select(CSheetView* view, CDrawObj* object, bool keepOthers);
    // -1 when it was not selected.
    int Unselect(CDrawObj* object);
    // The first visible shape a press at the point takes, or null.
    CDrawObj* ObjectAt(POINT p) const;
    // Selects every shape the band meets, nothing else.
    int SelectInRect(const RECT& band);
    // Union of the selected shapes' normalised bounds into SelectionBounds; -1 with none.
    int CalcSelectionBounds();
    // A shape a tool is making: appended to the list of all and the visible list.
    void AddNewObject(std::unique_ptr<CDrawObj> object);
    // Takes the last shape being made out of the lists and hands it to the caller; null when
    // there is none.
    std::unique_ptr<CDrawObj> DropNewObject();
    bool Holds(const CDrawObj* object) const;

    // ---- Area rules (margins 16 left, 8 top, 16 right, 20 bottom)
    void ResetPendingArea();
    void MarkEdgesBeforeMove();
    void MarkEdgesForPoint(POINT p);
    void GrowAreaAfterMove();
    void GrowAreaAfterSize(POINT p);
    int GrowPendingArea(POINT p);
    void CommitPendingArea(POINT p);
    void CommitPendingArea();

    const std::vector<std::unique_ptr<CDrawObj>>& Objects() const { return all_; }
    const std::vector<CDrawObj*>& Selection() const { return selected_; }
    const std::vector<CDrawObj*>& Visible() const { return visible_; }
    // Rows kept as they were read, to be written back.
    size_t KeptRowCount() const { return kept_.size(); }

    CSheetView* OwnerView = nullptr;
    uint8_t Modified = 0;
    RECT DrawArea{0, 0, 2400, 1600};
    RECT PendingArea{0, 0, 2400, 1600};
    uint8_t NearEdges = 0;
    uint8_t MustGrow = 0;
    RECT SelectionBounds{};
    int32_t SelectMode = kSelectNone;
    int32_t GrabbedHandle = 0;

private:
    struct KeptRow {
        int32_t kind;
        std::vector<uint8_t> record;
    };

    int Nudge(CSheetView* view, int32_t dx, int32_t dy, int direction);
    // The edges of the area taken from every shape.
    RECT AreaFromObjects() const;
    // Near edges recomputed from the shapes.
    void RecomputeNearEdges();
    // Each edge that must grow goes to its side of grown, each other near edge to what the shapes
    // give; when any edge was near or grew, PublishArea.
    void ApplyEdges(const RECT& grown);
    // The pending area starts again from the drawing area, and the view's content area takes it.
    void PublishArea();
    // Before a shape goes away: the tools forget it.
    void Forget(CDrawObj* object);
    CSheetView* View(CSheetView* given = nullptr);
    void RepaintAll();
    void InvalidateSheetRect(const RECT& sheet, bool erase);

    std::vector<std::unique_ptr<CDrawObj>> all_;
    std::vector<CDrawObj*> selected_;
    std::vector<CDrawObj*> visible_;
    RECT lastPainted_{};
    std::vector<KeptRow> kept_;
};
