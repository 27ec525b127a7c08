// The line dialog "创建线条": dash style, start and end caps in combo boxes, a width of 1 to 18,
// an opacity of 0 to 255 and a colour from the colour dialog.
#pragma once

#include <memory>
#include <optional>

#include "controls/DlgComboDrop.h"
#include "controls/PngComboBox.h"
#include "drawing/StyleInput.h"
#include "drawing/ui/DlgStyleInput.h"

class CDlgAddLine : public CDlgStyleInput {
public:
    CDlgAddLine();
    ~CDlgAddLine() override;

    // The style made by OK from valid input; none otherwise.
    const std::optional<LineStyle>& Result() const { return result_; }

    CPngComboBox& DashBox() { return dash_; }
    CPngComboBox& StartCapBox() { return startCap_; }
    CPngComboBox& EndCapBox() { return endCap_; }
    CGlyphEdit& WidthField() { return width_; }

    static const RECT kDashRect, kStartCapRect, kEndCapRect, kWidthRect;

protected:
    void CreateExtras(const WString& folder) override;
    void PaintExtras(DC& dc) override;
    void PressExtras(int32_t x, int32_t y) override;
    void ReleaseExtras(int32_t x, int32_t y) override;
    void MoveExtras(POINT p) override;
    void FreeExtras() override;
    void Validate() override;

private:
    // The list popup outlives the boxes, which keep its address until they go.
    std::unique_ptr<CDlgComboDrop> drop_;
    CPngComboBox dash_;
    CPngComboBox startCap_;
    CPngComboBox endCap_;
    CGlyphEdit width_;
    std::optional<LineStyle> result_;
};
