// The picture layer of a sheet view: it owns every picture of the sheet and runs picture mode.
// Pictures are inserted from the open dialog at the last right click or dropped, selected by a
// click or a band, moved, resized by an edge handle, nudged by the arrows (repeating the last kind
// of action), deleted and rotated; they are painted into the view's layer buffer and drawn into
// screenshots, and stored in the sheet database (TuPianTable) with the bytes they came with.
//
// The layer keeps its own area of the sheet (TuPianArea), which takes part in the view's content
// area. Ids run from 1 to 1024 and are not given again until the sheet is loaded anew.
// Decoded pixels are held for the pictures in view and, within a budget, for those drawn last.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/SheetDatabase.h"
#include "common/SheetView.h"
#include "drawing/PictureItem.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

// What the last button press started; kept after the release so that the arrows repeat it.
enum PictureMouseModeValue : int32_t { PictureIdle = 0, PictureBand = 1, PictureMove = 2, PictureResize = 3 };

class CPictureLayer {
public:
    // Decoded pixels of pictures out of view are dropped, those drawn longest ago first, while
    // they take more than this.
    static constexpr size_t kHiddenPixelBudget = size_t(256) << 20;

    CPictureLayer();
    ~CPictureLayer();
    CPictureLayer(const CPictureLayer&) = delete;
    CPictureLayer& operator=(const CPictureLayer&) = delete;

    int Init(CSheetView* view);
    // Deletes every picture; -1 when there was none.
    int ClearAll();

    // ---- Commands and drops ----------------------------------------------------------------

    // The open dialog's files, each with its top-left corner at the point; 0 when at least one
    // was added.
    int InsertPictures(CSheetView* view, POINT at);
    // A dropped picture file centred on the point.
    int AddDroppedFile(const WString& path, POINT at);
    // The rotation dialog for the one selected picture; 0 when it turned.
    int RotateSelected(CSheetView* view);
    int DeleteSelected(CSheetView* view);

    // ---- Mouse and keys --------------------------------------------------------------------

    int OnLButtonDown(CSheetView* view, uint32_t keyFlags, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnLButtonUp(CSheetView* view);
    int NudgeLeft(CSheetView* view);
    int NudgeRight(CSheetView* view);
    int NudgeUp(CSheetView* view);
    int NudgeDown(CSheetView* view);

    // ---- Selection -------------------------------------------------------------------------

    // Marks a picture (none: only clears) and appends it to the selection; without keep the
    // selection is emptied first. The view redraws when anything changed.
    int Select(CPictureItem* picture, bool keep);
    int SelectNone() { return Select(nullptr, false); }
    // The first picture whose turned shape meets the point (the lowest where pictures overlap).
    CPictureItem* PictureAt(POINT p) const;
    // Empties the selection and selects the pictures that meet the band.
    int SelectInRect(const RECT& band);

    // ---- Drawing ---------------------------------------------------------------------------

    // Draws the pictures that meet the rect into the layer buffer (its top-left is the rect's),
    // unselected ones first, each with its frame; rebuilds the visible list when `stale` is set
    // (and clears it) or the rect changed.
    int Paint(DC* dc, uint8_t& stale, const RECT& rect);
    int DrawRubberBand(CSheetView* view);
    // Draws every picture that meets the sheet rect onto the surface, the rect's top-left at the
    // surface's origin, without frames; -1 when the layer has no pictures.
    int DrawInRect(gdip::Graphics* graphics, const RECT& rect);

    // ---- The sheet database ----------------------------------------------------------------

    // Replaces the pictures with those stored in base path + ".db"; -1 when the file is missing
    // or cannot be read.
    int LoadFromDatabase(CSheetDatabase& database, const WString& basePath);
    // One stored row: kept when its id and geometry are sound; the bytes are copied.
    int AddFromRecord(int32_t id, const uint8_t* image, size_t length, const PictureRecord& record);
    // Rewrites the stored pictures (each with its own bytes); -1 only when a write failed (an
    // empty layer empties the table).
    int SaveToDatabase(CSheetDatabase& database, const WString& basePath);
    // The area computed from every picture (the bits are cleared).
    int RecomputeArea(RECT& out);

    // ---- Inspection ------------------------------------------------------------------------

    const std::vector<std::unique_ptr<CPictureItem>>& Pictures() const { return all_; }
    const std::vector<CPictureItem*>& Selection() const { return selected_; }
    const std::vector<CPictureItem*>& Visible() const { return visible_; }
    const RECT& LastPaintedRect() const { return lastPainted_; }
    bool BandShown() const { return bandShown_ != 0; }
    // The decoded pixels the layer holds, in bytes.
    size_t PixelBytes() const;

    int32_t PictureMouseMode = PictureIdle;
    int32_t GrabbedHandle = 0;
    uint8_t Modified = 0;
    RECT PictureArea{0, 0, 2400, 1600};
    WString LastPictureFolder;

private:
    enum class AreaChange { Move, Resize, Rotation };

    // The lowest free id, marked taken; 0 when all 1024 are taken.
    int32_t TakeFreeId();
    // Takes a loaded picture: id, format code from its path, both lists, area growth.
    bool AddLoaded(std::unique_ptr<CPictureItem> item, bool& grew);
    bool GrowArea(const RECT& r);
    int32_t RecomputedEdge(int edge) const;
    // The edges among the bits taken again from all pictures.
    void RecomputeEdges(uint8_t edges);
    RECT SelectionBounds() const;
    void NearEdgeTest(const RECT& bounds);
    void UpdateAreaAfter(AreaChange change, const RECT& bounds);
    void Redraw();
    int Nudge(int32_t dx, int32_t dy, int direction);
    void DrawBandOnFrame(POINT from, POINT to);
    void DrawPicture(CPictureItem* picture, gdip::Graphics& graphics, int32_t ox, int32_t oy);
    // Drops pixels of pictures out of view beyond the budget.
    void TrimPixels();

    std::vector<std::unique_ptr<CPictureItem>> all_;
    std::vector<CPictureItem*> selected_;
    std::vector<CPictureItem*> visible_;
    POINT bandStart_{};
    POINT bandEnd_{};
    std::array<uint8_t, kMaxPictureId> idInUse_{};
    CSheetView* view_ = nullptr;
    POINT lastPoint_{};
    RECT lastPainted_{};
    RECT selectionBounds_{};
    uint8_t touchedEdges_ = 0;
    uint8_t grownEdges_ = 0;
    uint8_t bandShown_ = 0;
    uint64_t drawCount_ = 0;
};
