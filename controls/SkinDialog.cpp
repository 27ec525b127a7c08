/*
 * Answers a skinned dialog's window messages from one background bitmap held in a memory DC.
 * LoadBackground fills that DC, and painting copies it to the window from the source offset before
 * PaintControls puts the faces on top. Mouse messages are turned into points and passed to the
 * virtual control hooks, and a nonzero id from a press goes on to OnControlId. CreateOkCancel
 * hands the same DC and offset to the two buttons.
 */
#include "controls/SkinDialog.h"

#include <algorithm>

#include "controls/PngButton.h"

CSkinDialog::~CSkinDialog() { FreeBackground(); }

const MessageTable* CSkinDialog::StaticMessageTable()
{
    using M = MessageMap<CSkinDialog>;
    // Windows sends WM_LBUTTONDBLCLK in place of the second WM_LBUTTONDOWN, so without the shared
    // handler a fast second click would be lost.
    static const M table(nullptr, {
        M::Message(WM_PAINT, &CSkinDialog::OnPaint),
        M::Message(WM_ERASEBKGND, &CSkinDialog::OnEraseBkgnd),
        M::Message(WM_LBUTTONDOWN, &CSkinDialog::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CSkinDialog::OnLButtonDown),
        M::Message(WM_LBUTTONUP, &CSkinDialog::OnLButtonUp),
        M::Message(WM_MOUSEMOVE, &CSkinDialog::OnMouseMove),
    });
    return &table;
}

int CSkinDialog::LoadBackground(const WString& folder, const WString& path)
{
    clientRect_ = GetClientRect();
    WString full = folder + path;
    for (char16_t& c : full)
        if (c == u'\\') c = u'/';
    GdiBitmap bitmap;
    if (!bitmap.LoadFromFile(full)) {
        // A client width of 400 with srcX_ 10 gives 410, so a copy starting at the offset still
        // fills the window. The floor of 1 keeps the size positive when the client area is empty.
        const int32_t w = std::max<int32_t>(1, clientRect_.right + srcX_);
        const int32_t h = std::max<int32_t>(1, clientRect_.bottom + srcY_);
        if (!bitmap.Create(w, h)) return -1;
        background_ = bitmap;
        backgroundDC_.SelectBitmap(background_);
        backgroundDC_.FillSolidRect(RECT{0, 0, w, h}, RGB(236, 241, 248));
        return 0;
    }
    background_ = bitmap;
    backgroundDC_.SelectBitmap(background_);
    return 0;
}

void CSkinDialog::FreeBackground()
{
    // Takes background_ out of the DC before the member lets go of it.
    backgroundDC_.SelectBitmap(GdiBitmap());
    background_ = GdiBitmap();
}

void CSkinDialog::PaintInto(DC& dc)
{
    RECT r = GetClientRect();
    if (!background_.IsNull())
        dc.BitBlt(0, 0, r.right - r.left, r.bottom - r.top, &backgroundDC_, srcX_, srcY_, SRCCOPY);
    PaintControls(dc);
}

LRESULT CSkinDialog::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    PaintInto(dc);
    return 0;
}

// 1 reports the erasing as done; PaintInto covers the client area, and a separate erase would
// flicker.
LRESULT CSkinDialog::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CSkinDialog::OnLButtonDown(WPARAM, LPARAM l)
{
    const POINT p = PointFromLParam(l);
    const int32_t id = PressControls(p.x, p.y);
    if (id != 0) OnControlId(id);
    return 0;
}

LRESULT CSkinDialog::OnLButtonUp(WPARAM, LPARAM l)
{
    if (GetCapture() == this) ReleaseCapture();
    const POINT p = PointFromLParam(l);
    ReleaseControls(p.x, p.y);
    return 0;
}

LRESULT CSkinDialog::OnMouseMove(WPARAM, LPARAM l)
{
    // While the dialog itself holds the capture, the controls hear of no moves until the button is
    // released.
    if (GetCapture() == this) return 0;
    const POINT p = PointFromLParam(l);
    MoveControls(p.x, p.y);
    return 0;
}

void CreateOkCancel(CSkinDialog& dialog, const WString& folder, CPngButton& ok, int32_t okId, const RECT& okRect,
                    CPngButton& cancel, int32_t cancelId, const RECT& cancelRect)
{
    ok.LoadImages(folder, u"\\res\\BtnOnOkNorm.png", u"\\res\\BtnOnOkDown.png", u"\\res\\BtnOnOkHover.png");
    ok.SetId(okId);
    ok.Create(dialog.BackgroundDC(), &dialog, okRect, dialog.SrcX(), dialog.SrcY());
    cancel.LoadImages(folder, u"\\res\\BtnOnCancelNorm.png", u"\\res\\BtnOnCancelDown.png",
                      u"\\res\\BtnOnCancelHover.png");
    cancel.SetId(cancelId);
    cancel.Create(dialog.BackgroundDC(), &dialog, cancelRect, dialog.SrcX(), dialog.SrcY());
}
