// The host of the skinned controls: a modal dialog without platform controls that paints a
// background bitmap from the res folder, shifted by a source offset of its own, copies every
// control's face over it, hands every mouse press, release and move to its controls and acts on
// the id a control returns from a press. Controls never notify the dialog; it asks them.
#pragma once

#include <cstdint>

#include "platform/Dialogs.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

class CPngButton;

class CSkinDialog : public Dialog {
public:
    CSkinDialog(int32_t srcX, int32_t srcY) : srcX_(srcX), srcY_(srcY) {}
    ~CSkinDialog() override;

    // The background (what controls copy their pieces from) and where it is shown from.
    const DC* BackgroundDC() const { return &backgroundDC_; }
    int32_t SrcX() const { return srcX_; }
    int32_t SrcY() const { return srcY_; }
    const RECT& ClientRect() const { return clientRect_; }
    // What WM_PAINT shows: the background from the offset, then every control's face.
    void PaintInto(DC& dc);

    DECLARE_MESSAGE_TABLE()

protected:
    // Loads folder + path (a "\res\..." path) as the background and keeps the client rectangle.
    // A missing file gives a plain light background as large as the client area plus the
    // offset, so the controls still have something to copy. 0, or -1 when no bitmap could be had.
    int LoadBackground(const WString& folder, const WString& path);
    void FreeBackground();

    // What the derived dialog does with its controls.
    virtual void PaintControls(DC& dc) {}
    virtual int32_t PressControls(int32_t x, int32_t y) { return 0; }
    virtual void OnControlId(int32_t id) {}
    virtual void ReleaseControls(int32_t x, int32_t y) {}
    virtual void MoveControls(int32_t x, int32_t y) {}

    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);

private:
    int32_t srcX_;
    int32_t srcY_;
    RECT clientRect_{};
    MemoryDC backgroundDC_;
    GdiBitmap background_;
};

// The OK and Cancel buttons of a skinned dialog, with the program's common images, made over the
// dialog's background at its offset.
void CreateOkCancel(CSkinDialog& dialog, const WString& folder, CPngButton& ok, int32_t okId, const RECT& okRect,
                    CPngButton& cancel, int32_t cancelId, const RECT& cancelRect);
