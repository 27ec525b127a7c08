// The glyph editor "像素文字编辑": a skinned modal dialog where the user types one character,
// starts a glyph of the chosen size for it on the pixel canvas (full width for a double-byte
// character of the ANSI code page, half width otherwise), picks ink, pen shape, draw mode and
// pen size, can fill the glyph from a picture, and saves it as the character's new version in
// use. The main frame runs it modally and discards it when it closes.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/DlgEditInput.h"
#include "controls/GlyphEdit.h"
#include "controls/PngButton.h"
#include "controls/PngCheckBox.h"
#include "controls/SkinDialog.h"
#include "controls/TextLabel.h"
#include "glyphs/ui/DlgBitFont.h"
#include "glyphs/ui/MySlider.h"

class CDlgFontEdit final : public CSkinDialog {
public:
    static constexpr int kTemplateWidth = 444;
    static constexpr int kTemplateHeight = 249;

    // Control ids: the radios, then the buttons.
    enum : int32_t {
        kEditWord = 1, kSize128 = 2, kSize256 = 3, kInkBlack = 4, kInkWhite = 5, kPenRound = 6, kPenSquare = 7,
        kFreehand = 8, kStraightLine = 9, kSaveUse = 10, kOk = 11, kCancel = 12, kLoadPicture = 13,
    };

    CDlgFontEdit();
    ~CDlgFontEdit() override;

    // Shows the value in the pen-size label; with apply 1 the canvas's pen takes it too.
    void SetPenSize(int32_t value, int32_t apply);

    // ---- Inspection ---------------------------------------------------------------------------
    CDlgBitFont* Canvas() const { return canvas_.get(); }
    CMySlider& Slider() { return slider_; }
    CGlyphEdit& Edit() { return edit_; }
    CDlgEditInput& Input() { return input_; }
    CTextLabel& PenSizeLabel() { return penLabel_; }
    // The radio button with that id (2 to 9), or null.
    CPngCheckBox* Radio(int32_t id);
    CPngButton* Button(int32_t id);
    int32_t Code() const { return code_; }
    int32_t HalfFlag() const { return halfFlag_; }
    int32_t SizeMode() const { return sizeMode_; }
    bool GlyphStarted() const { return glyphStarted_ != 0; }
    const WString& PictureFolder() const { return pictureFolder_; }
    RECT FrameRect() const { return frameRect_; }

    void OnOK() override;
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    void PaintControls(DC& dc) override;
    int32_t PressControls(int32_t x, int32_t y) override;
    void OnControlId(int32_t id) override;
    void ReleaseControls(int32_t x, int32_t y) override;
    void MoveControls(int32_t x, int32_t y) override;

private:
    void OnEditWord();
    void OnLoadPicture();
    // Destroys the canvas and the input child and frees every control (closing).
    void FreeControls();
    void SetInk(int32_t index);

    std::unique_ptr<CDlgBitFont> canvas_;
    CMySlider slider_;
    RECT frameRect_{};
    int32_t code_ = 0;
    int32_t halfFlag_ = -1;
    int32_t sizeMode_ = 0;
    uint8_t glyphStarted_ = 0;
    CDlgEditInput input_;
    CGlyphEdit edit_;
    CPngCheckBox size128_, size256_;
    CPngButton editWord_;
    CPngCheckBox inkBlack_, inkWhite_, penRound_, penSquare_, freehand_, straightLine_;
    CTextLabel penLabel_;
    CPngButton loadPicture_, saveUse_, ok_, cancel_;
    WString pictureFolder_;
};
