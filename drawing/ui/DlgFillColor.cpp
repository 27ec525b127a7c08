/*
 * Supplies the base dialog with the fill layout and turns its opacity field and chosen colour into
 * a fill style.
 */
#include "drawing/ui/DlgFillColor.h"

#include "platform/Dialogs.h"

namespace {

CDlgStyleInput::Layout FillLayout()
{
    return CDlgStyleInput::Layout{
        u"创建填充色",
        SIZE{DialogUnitsToPixelsX(179), DialogUnitsToPixelsY(143)},
        u"\\res\\DlgFillColorSet\\FillColorSetDlgBk.bmp",
        RECT{150, 37, 250, 62},
        RECT{24, 130, 124, 155},
        RECT{40, 180, 90, 205},
        RECT{150, 180, 200, 205},
        {u"\\res\\DlgFillColorSet\\FillColorSetBtnNorm.png", u"\\res\\DlgFillColorSet\\FillColorSetBtnDown.png",
         u"\\res\\DlgFillColorSet\\FillColorSetBtnHover.png"},
    };
}

}   // namespace

CDlgFillColor::CDlgFillColor() : CDlgStyleInput(FillLayout()) {}

void CDlgFillColor::Validate()
{
    // The values follow the member order of FillInput; invalid input replaces an earlier result
    // with none.
    result_ = ValidateFillInput(FillInput{ColourChosen(), Colour(), FieldInt(OpacityField())});
}
