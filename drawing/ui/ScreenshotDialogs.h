// The two dialogs of screenshot mode, skinned like the program's others: "坐标截图" takes the
// two corners of a screenshot as typed numbers, "截图设置" chooses how text boxes go into it.
#pragma once

#include <cstdint>

#include "common/SheetView.h"
#include "controls/DlgEditInput.h"
#include "controls/GlyphEdit.h"
#include "controls/PngButton.h"
#include "controls/PngCheckBox.h"
#include "controls/SkinDialog.h"

// The coordinate dialog: four number fields (x1, y1, x2, y2) and OK and Cancel. OK reads the
// fields and ends the dialog whatever they hold; Accepted() tells whether all four were numbers.
class CDialogJieTu : public CSkinDialog {
public:
    enum ControlId : int32_t { IdOk = 1, IdCancel = 2 };

    CDialogJieTu();
    ~CDialogJieTu() override;

    bool OnInitDialog() override;
    void OnCancel() override;

    bool Accepted() const { return accepted_ != 0; }
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    // Where the controls sit, in client pixels (tests press them there); fields 0..3 are
    // x1, y1, x2, y2.
    static RECT FieldRect(int index);
    static RECT ButtonRect(int32_t id);
    CGlyphEdit& Field(int index) { return fields_[index]; }

    DECLARE_MESSAGE_TABLE()

protected:
    void PaintControls(DC& dc) override;
    int32_t PressControls(int32_t x, int32_t y) override;
    void OnControlId(int32_t id) override;
    void ReleaseControls(int32_t x, int32_t y) override;
    void MoveControls(int32_t x, int32_t y) override;
    LRESULT OnClose(WPARAM w, LPARAM l);

private:
    void ReadFields();
    void CloseControls();

    uint8_t accepted_ = 0;
    CDlgEditInput* input_ = nullptr;
    CGlyphEdit fields_[4];
    CPngButton ok_;
    CPngButton cancel_;
};

// The settings dialog: two radio buttons, "重绘文字" (the characters drawn anew) and "当前画面"
// (each box's current picture), and OK and Cancel.
class CDlgJieTuSet : public CSkinDialog {
public:
    enum ControlId : int32_t { IdRewriteWord = 1, IdCurViewPic = 2, IdOk = 3, IdCancel = 4 };

    explicit CDlgJieTuSet(ScreenshotTextMode mode);
    ~CDlgJieTuSet() override;

    bool OnInitDialog() override;
    void OnCancel() override;

    ScreenshotTextMode Mode() const { return current_; }
    bool Changed() const { return changed_ != 0; }

    static RECT ControlRect(int32_t id);

    DECLARE_MESSAGE_TABLE()

protected:
    void PaintControls(DC& dc) override;
    int32_t PressControls(int32_t x, int32_t y) override;
    void OnControlId(int32_t id) override;
    void ReleaseControls(int32_t x, int32_t y) override;
    void MoveControls(int32_t x, int32_t y) override;
    LRESULT OnClose(WPARAM w, LPARAM l);

private:
    void CloseControls();

    ScreenshotTextMode initial_;
    ScreenshotTextMode current_;
    uint8_t changed_ = 0;
    CPngCheckBox rewrite_;
    CPngCheckBox currentView_;
    CPngButton ok_;
    CPngButton cancel_;
};
