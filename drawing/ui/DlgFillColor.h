// The fill dialog "创建填充色": an opacity of 0 to 255 (0 fills nothing) and a colour from the
// colour dialog.
#pragma once

#include <optional>

#include "drawing/StyleInput.h"
#include "drawing/ui/DlgStyleInput.h"

class CDlgFillColor : public CDlgStyleInput {
public:
    CDlgFillColor();

    // The style made by OK from valid input; none otherwise.
    const std::optional<FillStyle>& Result() const { return result_; }

protected:
    void Validate() override;

private:
    std::optional<FillStyle> result_;
};
