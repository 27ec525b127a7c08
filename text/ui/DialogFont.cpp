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

CDialogFont::CDialogFont(CDialogPal* palette, FontPreset* preset) : palette_(palette), preset_(preset) {}

CDialogFont::~CDialogFont()
{
    // The watch is a timer of this window: it stops before the window goes.
    watch_.Stop();
    if (GetCapture() == this) ReleaseCapture();
}

const MessageTable* CDialogFont::StaticMessageTable()
{
    using M = MessageMap<CDialogFont>;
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
        const RECT r = InflatedRect(kApplyRect, 3);
        InvalidateRect(&r, true);
    }
}

// ---- Painting ------------------------------------------------------------------------------------

WString CDialogFont::CaptionText(const WordsFormat& format, bool fits)
{
    const std::string number = std::to_string(format.font.lfHeight);
    WString text(number.begin(), number.end());
    text += fits ? u":" : u",";
    text += format.direction == kDirectionVertical ? u"上下" : u"左右";
    return text;
}

LRESULT CDialogFont::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CDialogFont::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    const RECT client = GetClientRect();
    const SkinResources& skins = TheSkinResources();
    dc.FillSolidRect(client, RGB(255, 255, 255));
    if (!skins.PresetRowFace().IsNull()) dc.DrawBitmap(0, 0, skins.PresetRowFace(), 0, 0, kCaptionX, kFaceHeight);
    {
        gdip::Graphics g(&dc);
        const int32_t w = client.right - kCaptionX;
        if (w > 0 && skins.PresetRowBackground())
            g.DrawImage(skins.PresetRowBackground(), gdip::Rect(kCaptionX, 0, w, kFaceHeight), 0, 0,
                        std::min<int32_t>(w, 200), kFaceHeight, gdip::UnitPixel);
        g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
        if (preset_->selected) FillPaletteItem(g, kApplyRect, kPaletteSelectedFill);
        PaintButtons(g);
    }
    PaintCaption(dc);
    return 0;
}

void CDialogFont::PaintButtons(gdip::Graphics& g)
{
    if (hot_ == kRowHotNone) return;
    FillPaletteHotItem(g, ButtonRect(hot_), hot_);
}

void CDialogFont::PaintCaption(DC& dc)
{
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

void CDialogFont::InvalidateButton(uint8_t hot)
{
    if (hot == kRowHotNone || !IsCreated()) return;
    const RECT r = InflatedRect(ButtonRect(hot), 3);
    InvalidateRect(&r, true);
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

uint8_t CDialogFont::ButtonAt(POINT p)
{
    auto in = [p](const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; };
    if (in(kApplyRect)) return 1;
    if (in(kDeleteRect)) return 2;
    if (in(kEditRect)) return 3;
    return 0;
}

RECT CDialogFont::ButtonRect(uint8_t hot)
{
    switch ((hot + 1) / 2) {
    case 1: return kApplyRect;
    case 2: return kDeleteRect;
    case 3: return kEditRect;
    default: return RECT{};
    }
}

void CDialogFont::SetHot(uint8_t hot)
{
    if (hot == hot_) return;
    const uint8_t old = hot_;
    hot_ = hot;
    InvalidateButton(old);
    InvalidateButton(hot_);
    watch_.Start();
}

LRESULT CDialogFont::OnLButtonDown(WPARAM, LPARAM l)
{
    SetFocus();
    SetCapture();
    const uint8_t button = ButtonAt(PointFromLParam(l));
    SetHot(button ? uint8_t(button * 2) : kRowHotNone);
    return 0;
}

LRESULT CDialogFont::OnMouseMove(WPARAM, LPARAM l)
{
    if (GetCapture() == this) return 0;
    const uint8_t button = ButtonAt(PointFromLParam(l));
    SetHot(button ? uint8_t(button * 2 - 1) : kRowHotNone);
    return 0;
}

LRESULT CDialogFont::OnLButtonUp(WPARAM, LPARAM l)
{
    const uint8_t pressed = hot_;
    if (GetCapture() == this) ReleaseCapture();
    const uint8_t button = ButtonAt(PointFromLParam(l));
    SetHot(button ? uint8_t(button * 2 - 1) : kRowHotNone);
    switch (pressed) {
    case kRowApplyPressed:
        ApplyToView();
        break;
    case kRowDeletePressed:
        if (!preset_->locked) {
            preset_->deleteRequested = true;
            // Posted, so that the row is never destroyed inside its own handler.
            palette_->PostMessage(WM_DELETE_FONT_PRESET, 0, 0);
        }
        break;
    case kRowEditPressed:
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
    SetHot(kRowHotNone);
    watch_.Stop();
    return 0;
}

// ---- Actions -------------------------------------------------------------------------------------

void CDialogFont::ApplyToView()
{
    WordsFormat& format = preset_->format;
    if (!(format.flags & kFormatLightTested)) UpdateLightFlag(format);
    CSheetView* view = ActiveSheetView();
    if (!view) return;
    view->ViewWindow()->PostMessage(WM_APPLY_TEXT_FORMAT, WPARAM(preset_->fontId), preset_->selected ? 1 : 0);
}

void CDialogFont::EditFormat()
{
    CDialogFontSet dialog;
    dialog.Values().valid = true;
    dialog.LoadFromFormat(preset_->format);
    if (dialog.DoModal(this) != IDOK || !dialog.Values().valid) return;
    SetTextFormat(dialog.Values().format);
}
