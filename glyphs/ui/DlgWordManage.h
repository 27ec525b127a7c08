// Word management "文字管理": a skinned modal dialog listing every stored version of one
// character's hand-made glyph as cells of a paged strip, where the user puts a version in use or
// deletes it. Changes reach the glyph database at once and are mirrored in the glyph cache. The
// main frame runs it modally and discards it when it closes.
#pragma once

#include <cstdint>

#include "controls/DlgEditInput.h"
#include "controls/GlyphEdit.h"
#include "controls/PngButton.h"
#include "controls/SkinDialog.h"
#include "glyphs/ui/WordNoteList.h"

class CDlgWordManage final : public CSkinDialog {
public:
    static constexpr int kTemplateWidth = 409;
    static constexpr int kTemplateHeight = 221;

    enum : int32_t { kManage = 1, kOk = 2, kCancel = 3, kPrevious = 4, kNext = 5 };

    CDlgWordManage();
    ~CDlgWordManage() override;

    // ---- Inspection ---------------------------------------------------------------------------
    CWordNoteList& Strip() { return strip_; }
    CGlyphEdit& Edit() { return edit_; }
    CDlgEditInput& Input() { return input_; }
    int32_t Code() const { return code_; }
    int32_t HalfFlag() const { return halfFlag_; }

    void OnOK() override;
    void OnCancel() override;

    DECLARE_MESSAGE_TABLE()

protected:
    bool OnInitDialog() override;
    void PaintControls(DC& dc) override;
    int32_t PressControls(int32_t x, int32_t y) override;
    void OnControlId(int32_t id) override;
    void ReleaseControls(int32_t x, int32_t y) override;
    void MoveControls(int32_t x, int32_t y) override;
    LRESULT OnWordNoteRemoved(WPARAM w, LPARAM l);

private:
    void OnManageWord();
    void FreeControls();

    int32_t code_ = 0;
    int32_t halfFlag_ = 0;
    CWordNoteList strip_;
    CDlgEditInput input_;
    CGlyphEdit edit_;
    CPngButton manage_, ok_, cancel_, previous_, next_;
};
