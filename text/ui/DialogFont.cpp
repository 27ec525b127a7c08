/*
 * Draws one preset row and turns mouse presses on it into actions. A press captures the mouse and
 * marks a button in hot_; the release asks hot_ which button was pressed and then applies, deletes
 * or edits. Applying and deleting just post messages, to the sheet view and to the palette, while
 * editing runs a modal dialog and copies its result back. Painting and actions share the
 * FontPreset behind preset_, which belongs to the palette's list and must outlive the row.
 */
#include "text/ui/DialogFont.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/PrivateMessages.h"
#include "common/SheetView.h"
#include "common/SkinResources.h"
#include "common/Utilities.h"
#include "controls/PaletteItems.h"
#include "platform/Framework.h"
#include "text/ui/DialogFontSet.h"
#include "text/ui/DialogPal.h"

namespace {

// The order is the numbering that hot_ reports on release: 0, 1 and 2 must match the cases in
// OnLButtonUp.
constexpr RECT kButtons[3] = {CDialogFont::kApplyRect, CDialogFont::kDeleteRect, CDialogFont::kEditRect};

}   // namespace

// hot_ is handed watch_, so watch_ must stay declared before it in the class: members are built in
// declaration order.
CDialogFont::CDialogFont(CDialogPal* palette, FontPreset* preset)
    : palette_(palette), preset_(preset), hot_(*this, watch_, kButtons, 3, SIZE{INT32_MAX, INT32_MAX})
{
}

CDialogFont::~CDialogFont()
{
    // The watch is a timer of this window: it stops before the window goes.
    watch_.Stop();
    if (GetCapture() == this) ReleaseCapture();
}

const MessageTable* CDialogFont::StaticMessageTable()
{
    using M = MessageMap<CDialogFont>;
    // A double click is handled as a press, so the second of two quick clicks on a button also
    // counts.
    static const M table(nullptr, {
        M::Message(WM_PAINT, &CDialogFont::OnPaint),
        M::Message(WM_ERASEBKGND, &CDialogFont::OnEraseBkgnd),
        M::Message(WM_LBUTTONDOWN, &CDialogFont::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CDialogFont::OnLButtonDown),
        M::Message(WM_MOUSEMOVE, &CDialogFont::OnMouseMove),
        M::Message(WM_LBUTTONUP, &CDialogFont::OnLButtonUp),
        M::Message(WM_HOVER_CHECK, &CDialogFont::OnHoverCheck),
    });
    return &table;
}

LRESULT CDialogFont::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_TIMER && watch_.OnTimer(uintptr_t(w))) return 0;
    return Window::WindowProc(message, w, l);
}

bool CDialogFont::CreateRow(const RECT& rect) { return Create(palette_, rect, WS_CHILD); }

int CDialogFont::SetTextFormat(const WordsFormat& format)
{
    preset_->format = format;
    InvalidateCaption();
    return 0;
}

void CDialogFont::SetSelected(bool selected)
{
    preset_->selected = selected;
    if (IsCreated()) {
        // The mark reaches past the button, so {3, 15, 35, 47} is repainted as {0, 12, 38, 50}.
        const RECT r = InflatedRect(kApplyRect, 3);
        InvalidateRect(&r, true);
    }
}

// ---- Painting ------------------------------------------------------------------------------------

WString CDialogFont::CaptionText(const WordsFormat& format, bool fits)
{
    // The height is written as stored, with its sign. Each direction other than vertical reads as
    // horizontal: 24 and vertical give "24:上下" when it fits.
    const std::string number = std::to_string(format.font.lfHeight);
    WString text(number.begin(), number.end());
    text += fits ? u":" : u",";
    text += format.direction == kDirectionVertical ? u"上下" : u"左右";
    return text;
}

// Reports the background as erased, since OnPaint fills the whole client area itself; erasing
// first would flicker.
LRESULT CDialogFont::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CDialogFont::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    const RECT client = GetClientRect();
    const SkinResources& skins = TheSkinResources();
    dc.FillSolidRect(client, RGB(255, 255, 255));
    if (!skins.PresetRowFace().IsNull()) dc.DrawBitmap(0, 0, skins.PresetRowFace(), 0, 0, kCaptionX, kFaceHeight);
    {
        // The inner scope ends the GDI+ drawing before PaintCaption uses plain GDI on the same
        // device context.
        gdip::Graphics g(&dc);
        const int32_t w = client.right - kCaptionX;
        // At most 200 source pixels are used: a width of 150 is drawn unscaled, while 260
        // stretches 200 pixels over it.
        if (w > 0 && skins.PresetRowBackground())
            g.DrawImage(skins.PresetRowBackground(), gdip::Rect(kCaptionX, 0, w, kFaceHeight), 0, 0,
                        std::min<int32_t>(w, 200), kFaceHeight, gdip::UnitPixel);
        g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
        if (preset_->selected) FillPaletteItem(g, kApplyRect, kPaletteSelectedFill);
        hot_.Paint(g);
    }
    PaintCaption(dc);
    return 0;
}

void CDialogFont::PaintCaption(DC& dc)
{
    // This is a reference, so an unknown direction is corrected in the preset itself, not just in
    // the picture.
    WordsFormat& format = preset_->format;
    if (format.direction != kDirectionHorizontal && format.direction != kDirectionVertical)
        format.direction = kDirectionHorizontal;
    const RECT client = GetClientRect();
    const int32_t roomW = client.right - kCaptionX, roomH = client.bottom;
    if (roomW <= 0) return;
    const LOGFONTW defaultFont = dc.CurrentFont();
    WString text = CaptionText(format, true);
    dc.SelectFont(format.font);
    SIZE extent = dc.GetTextExtent(text.data(), text.size());
    // Too wide or too high in its own font, the caption is written and measured again in the
    // default font, with the comma as the sign of it.
    if (extent.cx > roomW || extent.cy > roomH) {
        dc.SelectFont(defaultFont);
        text = CaptionText(format, false);
        extent = dc.GetTextExtent(text.data(), text.size());
    }
    dc.SetBkTransparent(true);
    dc.SetTextColor(ArgbToColorRef(format.colour));
    dc.TextOut(kCaptionX, (roomH - extent.cy) / 2, text.data(), text.size());
    dc.SelectFont(defaultFont);
}

void CDialogFont::InvalidateCaption()
{
    if (!IsCreated()) return;
    const RECT client = GetClientRect();
    if (client.right <= kCaptionX) return;
    const RECT r{kCaptionX, 0, client.right, client.bottom};
    InvalidateRect(&r, true);
}

// ---- Mouse ---------------------------------------------------------------------------------------

LRESULT CDialogFont::OnLButtonDown(WPARAM, LPARAM l)
{
    SetFocus();
    SetCapture();
    hot_.Press(PointFromLParam(l));
    return 0;
}

LRESULT CDialogFont::OnMouseMove(WPARAM, LPARAM l)
{
    if (GetCapture() != this) hot_.Move(PointFromLParam(l));
    return 0;
}

LRESULT CDialogFont::OnLButtonUp(WPARAM, LPARAM l)
{
    // The capture goes first, because EditFormat opens a modal dialog that needs the mouse.
    if (GetCapture() == this) ReleaseCapture();
    // The press decides, wherever the release is.
    switch (hot_.Release(PointFromLParam(l))) {
    case 0:
        ApplyToView();
        break;
    case 1:
        // A locked preset can be applied but not deleted or edited. The posted message carries no
        // row, so the mark must be set before it for the palette to find the preset.
        if (!preset_->locked) {
            preset_->deleteRequested = true;
            // Posted, so that the row is never destroyed inside its own handler.
            palette_->PostMessage(WM_DELETE_FONT_PRESET, 0, 0);
        }
        break;
    case 2:
        if (!preset_->locked) EditFormat();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CDialogFont::OnHoverCheck(WPARAM, LPARAM)
{
    // While a press holds the mouse, the pressed button stays hot wherever the pointer goes, so
    // that the release still acts on it.
    if (GetCapture() == this || IsCursorOverWindow(*this)) return 0;
    hot_.Set(kRowHotNone);
    watch_.Stop();
    return 0;
}

// ---- Actions -------------------------------------------------------------------------------------

void CDialogFont::ApplyToView()
{
    WordsFormat& format = preset_->format;
    // The light flag is worked out on first use, before the view is told about the preset. The
    // message carries just the preset's id and whether it is selected.
    if (!(format.flags & kFormatLightTested)) UpdateLightFlag(format);
    CSheetView* view = ActiveSheetView();
    if (!view) return;
    view->ViewWindow()->PostMessage(WM_APPLY_TEXT_FORMAT, WPARAM(preset_->fontId), preset_->selected ? 1 : 0);
}

void CDialogFont::EditFormat()
{
    CDialogFontSet dialog;
    // The dialog works on its own values, so a cancel or values no longer valid on return leave
    // the preset untouched.
    dialog.Values().valid = true;
    dialog.LoadFromFormat(preset_->format);
    if (dialog.DoModal(this) != IDOK || !dialog.Values().valid) return;
    SetTextFormat(dialog.Values().format);
}
