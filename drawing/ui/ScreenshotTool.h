// The screenshot mode of a sheet view: the user marks a rectangle of the sheet, by dragging or by
// typing two corners, adjusts it with eight grips, the mouse and the arrow keys, and saves what
// lies in it as a picture file. The picture is composed from the sheet's own content (pictures,
// drawing objects, text boxes) at 100 %, whatever the zoom, never copied from the screen.
#pragma once

#include <cstdint>
#include <memory>

#include "common/SheetView.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

// The marked rectangle and what its last drag began with. Grips are numbered as the drawing
// objects' handles: 1 top-left, 2 top-middle, 3 top-right, 4 right-middle, 5 bottom-right,
// 6 bottom-middle, 7 bottom-left, 8 left-middle.
struct ScreenshotSelection {
    uint8_t active = 0;        // grips shown and grabbable
    int32_t dragStartGrip = 0;
    RECT dragStartRect{};
    POINT anchor{};            // the point opposite the dragged grip, fixed while it is dragged
    RECT rect{};               // sheet coordinates, always normalised
};

// The point of a grip on a normalised rectangle; false for a number outside 1..8.
bool ScreenshotGripPoint(const RECT& rect, int grip, POINT& out);
// The grip opposite another (1 ↔ 5, 2 ↔ 6, 3 ↔ 7, 4 ↔ 8); 0 for a number outside 1..8.
int ScreenshotOppositeGrip(int grip);

// The MIME type of the encoder a screenshot's file name asks for, by the extension of its file
// name (after the last separator), letter case counting: ".png", ".bmp", ".jpg" and ".jpeg",
// ".tif" and ".tiff". Empty for any other name.
WString ScreenshotMimeType(const WString& path);
// Writes an image to a path (atomically) with the encoder its extension asks for. 0, or -1 when
// the extension is not in the list, the encoder is missing or the file could not be written.
int SaveImageByExtension(const WString& path, const gdip::Image& image);

// The screenshot of a sheet rectangle: a 32-bit ARGB bitmap of its size that starts transparent
// white (0x00FFFFFF), with the pictures, then the drawing objects, then the text boxes drawn on it
// at 100 %. Colours come out as drawn, a half-transparent one included. Null when the rectangle
// is empty or the memory cannot be had.
std::unique_ptr<gdip::Bitmap> ComposeScreenshot(CSheetView& view, const RECT& rect, ScreenshotTextMode textMode);

class CScreenshotTool {
public:
    // The largest screenshot bitmap made, in bytes (4 a pixel).
    static constexpr int64_t kMaxImageBytes = int64_t(1) << 30;

    CScreenshotTool();
    ~CScreenshotTool();
    CScreenshotTool(const CScreenshotTool&) = delete;
    CScreenshotTool& operator=(const CScreenshotTool&) = delete;

    // Mouse and keys in screenshot mode (sheet points; the move also gets the client point).
    int OnLButtonDown(CSheetView* view, int32_t sx, int32_t sy);
    int OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnLButtonUp(CSheetView* view);
    int NudgeLeft(CSheetView* view);
    int NudgeRight(CSheetView* view);
    int NudgeUp(CSheetView* view);
    int NudgeDown(CSheetView* view);
    // Draws the selection over the view's client area: its outline, and its grips while active,
    // the grips of the same size at every zoom.
    int Paint(CSheetView* view, DC* dc);
    // Leaving screenshot mode: the content area as it was when the mode began, no selection.
    int Leave(CSheetView* view);

    // The commands of the screenshot menu. CaptureByCoordinates: 0 when a selection was made.
    // SaveScreenshot: 0 when the save dialog was shown, -1 when the selection is missing, too
    // small (less than 16 in both directions, or empty in one) or too large to be made.
    int CaptureByCoordinates(CSheetView* view);
    int EditSettings(CSheetView* view);
    int SaveScreenshot(CSheetView* view);

    // Grip helpers on the current selection. GripAt: the grip under a point (0 unless the
    // selection is active); ContainsPoint: 0 when the point is in the rect (right and bottom
    // edges excluded), else -1. DragGripTo: 0 when the rect changed, -1 when it stayed.
    int GripPoint(int grip, POINT& out) const;
    int GripAnchor(int grip, POINT& out) const;
    int GripAt(int32_t x, int32_t y) const;
    // GripAt as the grips are drawn, within three device pixels at the view's zoom (GripAt
    // itself at 100 %): the mouse takes a grip wherever its dot shows.
    int GripOnScreen(CSheetView* view, int32_t x, int32_t y) const;
    int ContainsPoint(int32_t x, int32_t y) const;
    void BeginGripDrag(int grip);
    int DragGripTo(int32_t a, int32_t b);
    int RestoreContentArea(CSheetView* view);

    bool HasSelection() const { return selection_ != nullptr; }
    // A selection big enough to save: more than 15 pixels across or down, and not empty.
    bool CanSave() const;
    const ScreenshotSelection* Selection() const { return selection_.get(); }
    int32_t DragMode() const { return dragMode_; }
    int32_t DraggedGrip() const { return grip_; }

    // The content area the view had when the mode began (the view copies it in).
    RECT SavedContentArea{0, 0, 2400, 1600};
    // How text boxes go into the file; kept for the view's life.
    ScreenshotTextMode TextMode = RewriteWord;
    // The start folder of the save dialog: the documents folder's "quorlen" at first, then the
    // folder of the last saved file; empty when the documents folder is unknown.
    WString SaveFolder;

    // Tests make the largest bitmap smaller (0 restores it).
    static void SetImageLimitForTest(int64_t bytes);

private:
    int Nudge(CSheetView* view, int32_t dx, int32_t dy, int direction);
    void NewSelection(const RECT& rect);
    static void Repaint(CSheetView* view, bool now);

    std::unique_ptr<ScreenshotSelection> selection_;
    POINT last_{};
    int32_t grip_ = 0;       // the grip being dragged, 1..8, or 0
    int32_t dragMode_ = 0;   // 0 none, 1 a grip, 2 moving; kept after the release for the arrows
    bool quorlenFolder_ = false;   // SaveFolder is still the default one, made when missing
};
