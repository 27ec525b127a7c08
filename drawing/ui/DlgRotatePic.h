// "图片旋转": the small skinned dialog in which the user types a new angle, in tenths of a
// degree, for the one selected picture. It shows the current angle; a typed whole number is
// brought into 0..3599 and taken when it differs from the current one. A text that is not a
// whole number changes nothing and shows no message.
#pragma once

#include <cstdint>

#include "controls/DlgEditInput.h"
#include "controls/GlyphEdit.h"
#include "controls/PngButton.h"
#include "controls/SkinDialog.h"
#include "controls/TextLabel.h"

class CDlgRotatePic : public CSkinDialog {
public:
    enum ControlId : int32_t { IdOk = 1, IdCancel = 2 };

    explicit CDlgRotatePic(int32_t initialAngle);
    ~CDlgRotatePic() override;

    bool OnInitDialog() override;
    void OnCancel() override;

    // Read after the modal run.
    int32_t InitialAngle() const { return initialAngle_; }
    int32_t NewAngle() const { return newAngle_; }
    uint8_t Changed() const { return changed_; }

    // Where the controls sit, in client pixels (tests press them there).
    static const RECT kLabelRect;
    static const RECT kFieldRect;
    static const RECT kOkRect;
    static const RECT kCancelRect;
    const CTextLabel& Label() const { return label_; }

    DECLARE_MESSAGE_TABLE()

protected:
    void PaintControls(DC& dc) override;
    int32_t PressControls(int32_t x, int32_t y) override;
    void OnControlId(int32_t id) override;
    void ReleaseControls(int32_t x, int32_t y) override;
    void MoveControls(int32_t x, int32_t y) override;
    LRESULT OnClose(WPARAM w, LPARAM l);

private:
    void ReadAngle();
    // Frees the input window and every control's images and surfaces.
    void CloseControls();

    int32_t initialAngle_;
    int32_t newAngle_ = 0;
    uint8_t changed_ = 0;
    CDlgEditInput* input_ = nullptr;
    CTextLabel label_;
    CGlyphEdit field_;
    CPngButton ok_;
    CPngButton cancel_;
};
