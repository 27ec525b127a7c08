// The edit overlay: a borderless child window of the sheet view that stands exactly over the one
// text box being edited. It holds the keyboard focus and the caret, takes the keys, characters
// and mouse selection inside the box, and shows the box's bitmap over a copy of the view's frame
// buffer, scaled by the zoom. The text layer owns it and shows it over a box or hides it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/SheetView.h"
#include "platform/Dialogs.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Types.h"
#include "text/BoxHost.h"
#include "text/WordsBase.h"

class CWordsLayer;

// What the overlay is doing in its box.
enum OverlayEditState : int32_t {
    OverlayNone = 0,
    OverlayCaret = 1,       // a caret stands in the box
    OverlaySelection = 2,   // a mouse selection is active
};

class CDlgWorsTrans final : public Dialog, public BoxOverlay {
public:
    // The dialog template's size, in dialog units; the window is sized to its box when shown.
    static constexpr int kTemplateWidth = 260;
    static constexpr int kTemplateHeight = 186;

    explicit CDlgWorsTrans(CSheetView* view);
    ~CDlgWorsTrans() override;

    // Creates the window hidden, as a child of the view.
    bool CreateHidden(CWordsLayer* layer);
    void AttachView(CSheetView* view);
    // What the layer hands over when it shows the overlay over a box.
    void SetBox(CWordsBase* box, const RECT& boxRect, const RECT& bitmapRect, int32_t zoomPercent, float zoomFactor);
    // The box has been deleted: nothing of it is used any more.
    void ForgetBox();
    // Hides the window; the view takes the focus when the overlay had it.
    void Hide();

    // Window rectangle := the box rectangle in the view's client coordinates; moves there.
    // keepShown: what the window shows stays right where the box kept its place (the caller
    // invalidates what changed), so only what a change of size uncovers is painted.
    int PlaceOverBox(bool keepShown = false);
    // -1 when the percent is unchanged; else follows the zoom and makes the caret again.
    int SetZoom(int32_t percent);
    // Copies the frame buffer under the bitmap rectangle into the background.
    int CaptureBackground(DC* frame, const RECT& backBuffer);
    // After the view scrolled: fills in the parts of the background the new back buffer covers
    // for the first time. -1 when the background is complete.
    int UpdateBackground(const RECT& backBuffer);
    // A press (view client coordinates) handed over by the layer: places the caret there.
    int PressAt(POINT client);
    // The caret, in box coordinates.
    int CreateCaretAt(int32_t height, int32_t x, int32_t y);
    int CreateEditCaret();
    void SetEditCaretPos(int32_t x, int32_t y);
    // Box coordinates to window coordinates: at 100 % the rectangle stays and the result is -1;
    // otherwise it is inflated by 5 and scaled (0).
    int InvalidateZoomed(RECT& rect);
    // Repaints a rectangle given in box coordinates.
    void InvalidateBoxRect(const RECT& rect);
    void InvalidateLineAndBelow(int32_t lineHeight, int32_t x, int32_t y, int32_t bottom);
    void InvalidateColumnAndRight(int32_t columnWidth, int32_t x, int32_t y, int32_t right);

    // The selection snapshot: a copy of a bitmap's top-left part of that size.
    void TakeSnapshot(const gdip::Bitmap* bitmap, int32_t width, int32_t height);
    // True when the snapshot holds its copy of that pixel (box coordinates) yet.
    bool SnapshotHolds(int32_t x, int32_t y) const;

    // BoxOverlay
    void PaintCellSelection(bool highlight, const RECT& cell) override;
    void FreeSelectionSnapshot() override;

    int32_t EditState() const { return editState_; }
    void SetEditState(int32_t state) { editState_ = state; }
    CWordsBase* Box() const { return box_; }
    POINT PressPoint() const { return pressPoint_; }
    POINT LastPoint() const { return lastPoint_; }
    const RECT& WindowRect() const { return windowRect_; }
    const RECT& CapturedRect() const { return capturedRect_; }
    bool BackgroundComplete() const { return backgroundComplete_ != 0; }
    bool HasSnapshot() const { return snapshot_ != nullptr; }
    int32_t ZoomPercent() const { return zoomPercent_; }
    // The background's pixel at a point of the bitmap rectangle (relative to its top-left).
    COLORREF BackgroundPixel(int32_t x, int32_t y) const;

    bool PreTranslateMessage(MSG* msg) override;

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnPaint(WPARAM w, LPARAM l);
    // Composes the part of the box behind paint (client coordinates) and puts it on the screen.
    void PaintPart(DC& screen, const RECT& client, const RECT& paint);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnRButtonDown(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnFlushWords(WPARAM w, LPARAM l);
    void OnEditCopy();
    void OnEditPaste();
    void OnEditCut();

private:
    // A code typed in the box: Backspace, the clipboard shortcuts, Return and printable codes.
    void TypeCode(int32_t code);
    // The snapshot of the box's own bitmap, box-sized, as a drag begins a selection: its parts
    // are copied as they are first painted on (until then the bitmap holds no highlight there).
    void TakeSnapshot();
    // An empty snapshot of that size.
    void MakeSnapshot(int32_t width, int32_t height);
    // Copies the parts of the bitmap under a rectangle that the snapshot does not hold yet,
    // with the box's out-of-date pixels there rendered first.
    void CopyIntoSnapshot(const gdip::Bitmap& bitmap, const RECT& rect);
    int32_t Scale(int32_t v) const { return int32_t(float(v) * zoomFactor_ + 0.5f); }
    POINT ClientToBox(POINT client) const;
    void CopyFromFrame(const DC* frame, const RECT& backBuffer, const RECT& part);
    // The background in a part (bitmap coordinates) made white where nothing was put yet, but
    // for what the caller overwrites next.
    void PrepareBackground(const RECT& part, const RECT& overwritten = RECT{});
    // The box's bitmap, read through the box each time: the box makes a new one as it grows.
    gdip::Bitmap* BoxBitmap() const { return box_ ? box_->Bitmap() : nullptr; }

    POINT pressPoint_{};
    POINT lastPoint_{};
    int32_t editState_ = OverlayNone;
    RECT boxRect_{};
    RECT bitmapRect_{};
    CSheetView* view_ = nullptr;
    GdiBitmap background_;                // the frame buffer under the bitmap rectangle
    // Square tiles of the background in use, row by row; the others take no memory (a box may
    // be very tall or very wide).
    static constexpr int32_t kBackgroundTile = 128;
    std::vector<uint8_t> backgroundTiles_;
    int32_t backgroundTilesAcross_ = 0;
    MemoryDC memDC_;                      // holds the background
    CWordsLayer* layer_ = nullptr;
    CWordsBase* box_ = nullptr;           // the edited box; not owned
    COLORREF frameColour_ = 0x00000000;
    RECT capturedRect_{};
    uint8_t backgroundComplete_ = 0;
    // The selection snapshot: the box bitmap's top-left part as it was when the selection began,
    // kept in square tiles of premultiplied pixels, each copied when it is first wanted.
    struct Snapshot {
        static constexpr int32_t kTile = 64;
        int32_t width = 0, height = 0, across = 0;
        std::vector<std::unique_ptr<uint32_t[]>> tiles;   // row by row of tiles; null: not copied yet
        std::unique_ptr<uint32_t[]>& TileAt(int32_t x, int32_t y)
        {
            return tiles[size_t(y / kTile) * size_t(across) + size_t(x / kTile)];
        }
    };
    std::unique_ptr<Snapshot> snapshot_;
    int32_t zoomPercent_ = 100;
    float zoomFactor_ = 1.0f;
    RECT windowRect_{};
    // The paint's composition buffer, kept between paints.
    GdiBitmap composeBitmap_;
    MemoryDC composeDC_;
};
