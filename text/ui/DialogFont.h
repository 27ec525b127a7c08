// One row of the format presets list: the preset's skin face with three hot buttons (apply,
// delete, edit) and a caption "height:左右" or "height:上下" written in the preset's own font and
// colour. A button acts on the release after a press on it, wherever the release happens.
#pragma once

#include <cstdint>

#include "common/HoverWatch.h"
#include "controls/PaletteItems.h"
#include "platform/Graphics.h"
#include "platform/Window.h"
#include "text/FontPresetList.h"

class CDialogPal;

// Hot states of a row.
constexpr uint8_t kRowHotNone = 0;
constexpr uint8_t kRowApplyHover = 1;
constexpr uint8_t kRowApplyPressed = 2;
constexpr uint8_t kRowDeleteHover = 3;
constexpr uint8_t kRowDeletePressed = 4;
constexpr uint8_t kRowEditHover = 5;
constexpr uint8_t kRowEditPressed = 6;

class CDialogFont : public Window {
public:
    // The row shows a preset that the palette's list owns.
    CDialogFont(CDialogPal* palette, FontPreset* preset);
    ~CDialogFont() override;

    bool CreateRow(const RECT& rect);

    // The preset's format becomes a copy of this one; the caption is repainted.
    int SetTextFormat(const WordsFormat& format);
    // The selected mark, with the apply button repainted.
    void SetSelected(bool selected);

    FontPreset* Preset() const { return preset_; }
    uint8_t HotState() const { return hot_.Code(); }
    bool IsWatching() const { return watch_.IsRunning(); }

    // The buttons, in client pixels.
    static constexpr RECT kApplyRect{3, 15, 35, 47};
    static constexpr RECT kDeleteRect{35, 15, 67, 47};
    static constexpr RECT kEditRect{67, 15, 99, 47};
    static constexpr int32_t kCaptionX = 100;
    static constexpr int32_t kFaceHeight = 62;

    // The caption of a format: "height:左右" or "height:上下" when it fits the row in the format's
    // own font; the comma form is written in the row's default font instead.
    static WString CaptionText(const WordsFormat& format, bool fits);

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnHoverCheck(WPARAM w, LPARAM l);

private:
    void InvalidateCaption();
    void PaintCaption(DC& dc);
    void ApplyToView();
    void EditFormat();

    CDialogPal* palette_;
    FontPreset* preset_;
    HoverWatch watch_{*this};
    PaletteHotItems hot_;   // items 0 apply, 1 delete, 2 edit
};
