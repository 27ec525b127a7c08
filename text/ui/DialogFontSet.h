// The text format dialog "文字格式设置": font, colour and transparency, hand-made glyphs or not,
// direction, character spacing and line spacing of one text format. The presets pane opens it to
// make a new preset (a font must then be chosen) or to change one. It is skinned: a background
// bitmap under PNG-drawn controls; the font and colour pickers are the platform's dialogs.
#pragma once

#include <cstdint>

#include "controls/DlgEditInput.h"
#include "controls/GlyphEdit.h"
#include "controls/PngButton.h"
#include "controls/PngCheckBox.h"
#include "controls/SkinDialog.h"
#include "text/FontSetValues.h"

class CDialogFontSet : public CSkinDialog {
public:
    // Control ids, as the dialog acts on them.
    enum ControlId : int32_t {
        IdUseGlyphs = 1,
        IdLeftToRight = 2,
        IdTopToBottom = 3,
        IdFont = 4,
        IdMoreColours = 5,
        IdOk = 6,
        IdCancel = 7,
    };

    CDialogFontSet();
    ~CDialogFontSet() override;

    // Edit mode: the caller sets the valid byte and loads the preset's format before the run.
    void LoadFromFormat(const WordsFormat& format) { values_.LoadFromFormat(format); }
    FontSetValues& Values() { return values_; }
    const FontSetValues& Values() const { return values_; }

    bool OnInitDialog() override;
    void OnCancel() override;

    // Where the controls sit, in client pixels (tests press them there).
    static RECT ControlRect(int32_t id);
    static const RECT kSpacingRect;
    static const RECT kLineRect;
    static const RECT kAlphaRect;

    CGlyphEdit& SpacingField() { return spacing_; }
    CGlyphEdit& LineField() { return line_; }
    CGlyphEdit& AlphaField() { return alpha_; }

    DECLARE_MESSAGE_TABLE()

protected:
    void PaintControls(DC& dc) override;
    int32_t PressControls(int32_t x, int32_t y) override;
    void OnControlId(int32_t id) override;
    void ReleaseControls(int32_t x, int32_t y) override;
    void MoveControls(int32_t x, int32_t y) override;
    LRESULT OnClose(WPARAM w, LPARAM l);

private:
    void ChooseFont();
    void ChooseColor();
    void ApplyInputs();
    // Frees the input window and every control's images and surfaces.
    void ReleaseControlResources();

    FontSetValues values_;
    CDlgEditInput* input_ = nullptr;
    CPngCheckBox useGlyphs_;
    CPngCheckBox leftToRight_;
    CPngCheckBox topToBottom_;
    CGlyphEdit spacing_;
    CGlyphEdit line_;
    CPngButton font_;
    CPngButton moreColours_;
    CPngButton ok_;
    CPngButton cancel_;
    CGlyphEdit alpha_;
};
