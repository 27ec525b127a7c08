// The two faces of the world a text box talks to. A box lives in the text layer of a sheet view
// and is edited in the layer's edit overlay, but both sit above the text model, so the box sees
// them only through these interfaces: the text layer implements BoxHost (forwarding the view's
// part to its sheet view), the edit overlay implements BoxOverlay and is handed to the
// operations that take it. All calls come on the user-interface thread.
#pragma once

#include <cstdint>

#include "common/TextRecords.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class CWordsBase;

class BoxHost {
public:
    virtual ~BoxHost() = default;

    // ---- the text layer ----
    // Shows the edit overlay over a box (type 0 a box taken into editing, 1 a box that may have
    // shrunk or moved, 2 a new or grown box); with captureBackground the overlay copies the
    // view's frame buffer under the bitmap rectangle again. The bitmap is not handed over.
    virtual void ShowOverlayForBox(int type, CWordsBase* box, const RECT& boxRect, gdip::Bitmap* bitmap,
                                   const RECT& bitmapRect, bool captureBackground) = 0;
    // The same at the end of an edit that invalidates whatever it changed within the box as it
    // was: what the overlay shows of that stays, and only what a change of size uncovers is
    // painted again.
    virtual void ShowOverlayForEditedBox(int type, CWordsBase* box, const RECT& boxRect, gdip::Bitmap* bitmap,
                                         const RECT& bitmapRect, bool captureBackground)
    {
        ShowOverlayForBox(type, box, boxRect, bitmap, bitmapRect, captureBackground);
    }
    // The overlay's caret, in box coordinates.
    virtual void SetOverlayCaretPos(int32_t x, int32_t y) = 0;
    virtual void CreateOverlayCaret(int32_t height, int32_t x, int32_t y) = 0;
    // Repainting parts of the overlay, in box coordinates.
    virtual void InvalidateOverlayRect(const RECT& rect) = 0;
    virtual void InvalidateLineAndBelow(int32_t lineHeight, int32_t x, int32_t y, int32_t bottom) = 0;
    virtual void InvalidateColumnAndRight(int32_t columnWidth, int32_t x, int32_t y, int32_t right) = 0;
    // The layer's current format (what a box made for pasting takes).
    virtual const WordsFormat& CurrentFormat() const = 0;
    // Replaces the overlay's selection snapshot with a copy of the bitmap's top-left part of
    // width x height: after a format change the selected cells stand elsewhere, and unmarking
    // them later restores their pixels from this copy.
    virtual void ReplaceSelectionSnapshot(const gdip::Bitmap* bitmap, int32_t width, int32_t height)
    {
        (void)bitmap;
        (void)width;
        (void)height;
    }

    // True when a bitmap of that size for the box (growable or held whole) fits beside the
    // bitmaps of the other boxes (the box's own present bitmap is not counted: the new one takes
    // its place).
    virtual bool BitmapFits(const CWordsBase* box, int32_t width, int32_t height, bool growable) const
    {
        (void)box;
        (void)width;
        (void)height;
        (void)growable;
        return true;
    }

    // ---- the sheet view ----
    // Keeps the caret (x, y in box coordinates, the caret's line height) of the box with that
    // rectangle (sheet coordinates) visible.
    virtual void ScrollCaretIntoView(int32_t x, int32_t y, int32_t lineHeight, const RECT& box, int mode) = 0;
    // The sheet origin: the top-left corner of the sheet extent.
    virtual POINT SheetOrigin() const = 0;
    // The zoom mapping from logical (sheet minus origin) to device coordinates, in place.
    virtual void LogicalToDeviceRect(RECT& rect) const = 0;
    virtual void InvalidateView(const RECT& deviceRect, bool erase) = 0;
    // The view's frame buffer and the sheet rectangle it covers.
    virtual DC* FrameBufferDC() = 0;
    virtual RECT BackBufferRect() const = 0;
};

class BoxOverlay {
public:
    virtual ~BoxOverlay() = default;
    // Repaints one cell rectangle (box coordinates) from the selection snapshot, highlighted or not.
    virtual void PaintCellSelection(bool highlight, const RECT& cell) = 0;
    // Frees the snapshot of the box bitmap taken when the mouse selection began.
    virtual void FreeSelectionSnapshot() = 0;
};
