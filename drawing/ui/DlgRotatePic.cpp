/*
 * Lets the user type a new angle over a background image. OnInitDialog builds the controls, the
 * Paint, Press, Release and Move overrides pass their work on to them, and OnControlId acts on the
 * ids of the two buttons. OK reads the field before the controls are freed; the result stays in
 * plain members that outlive them.
 */
#include "drawing/ui/DlgRotatePic.h"

#include <string>

#include "common/Utilities.h"
#include "drawing/PictureItem.h"
#include "platform/Dialogs.h"

namespace {

// Client point (0, 0) shows background pixel (2, 2).
constexpr int32_t kSrcX = 2;
constexpr int32_t kSrcY = 2;

}   // namespace

const RECT CDlgRotatePic::kLabelRect{155, 25, 215, 50};
const RECT CDlgRotatePic::kFieldRect{155, 75, 230, 100};
const RECT CDlgRotatePic::kOkRect{40, 150, 90, 175};
const RECT CDlgRotatePic::kCancelRect{165, 150, 215, 175};

CDlgRotatePic::CDlgRotatePic(int32_t initialAngle) : CSkinDialog(kSrcX, kSrcY), initialAngle_(initialAngle)
{
    // The client size is given in dialog units and converted, while the control rectangles above
    // are fixed pixels.
    SetTemplate(u"图片旋转", SIZE{DialogUnitsToPixelsX(170), DialogUnitsToPixelsY(125)});
}

CDlgRotatePic::~CDlgRotatePic() { CloseControls(); }

const MessageTable* CDlgRotatePic::StaticMessageTable()
{
    using M = MessageMap<CDlgRotatePic>;
    static const M table(CSkinDialog::StaticMessageTable(), {
        M::Message(WM_CLOSE, &CDlgRotatePic::OnClose),
    });
    return &table;
}

bool CDlgRotatePic::OnInitDialog()
{
    const WString folder = GetExeFolder();
    LoadBackground(folder, u"\\res\\DlgPicRotateBk.bmp");
    input_ = NewHiddenInput(this);
    const DC* bk = BackgroundDC();
    label_.Create(bk, this, kLabelRect, kSrcX, kSrcY);
    // std::to_string gives only ASCII digits and perhaps a minus sign, so widening char by char is
    // exact.
    const std::string digits = std::to_string(initialAngle_);
    label_.SetText(WString(digits.begin(), digits.end()));
    field_.LoadClearButtonImages(folder);
    field_.Create(this, bk, input_, kFieldRect, kSrcX, kSrcY);
    CreateOkCancel(*this, folder, ok_, IdOk, kOkRect, cancel_, IdCancel, kCancelRect);
    return true;
}

void CDlgRotatePic::PaintControls(DC& dc)
{
    label_.Paint(dc);
    field_.Paint(dc);
    for (const CPngButton* b : {&ok_, &cancel_})
        if (b->HasFace()) b->Paint(dc);
}

int32_t CDlgRotatePic::PressControls(int32_t x, int32_t y)
{
    field_.OnLButtonDown(x, y);
    int32_t id = 0;
    // The loop does not stop at a hit, so both buttons see the press; 0 means that neither
    // reported one.
    for (CPngButton* b : {&ok_, &cancel_})
        if (int32_t hit = b->OnLButtonDown(x, y)) id = hit;
    return id;
}

void CDlgRotatePic::ReleaseControls(int32_t x, int32_t y)
{
    field_.OnLButtonUp(x, y);
    for (CPngButton* b : {&ok_, &cancel_}) b->OnLButtonUp(x, y);
}

void CDlgRotatePic::MoveControls(int32_t x, int32_t y)
{
    const POINT p{x, y};
    field_.OnMouseMove(p);
    for (CPngButton* b : {&ok_, &cancel_}) b->OnMouseMove(p);
}

void CDlgRotatePic::OnControlId(int32_t id)
{
    switch (id) {
    case IdOk:
        ReadAngle();
        CloseControls();
        EndDialog(IDOK);
        break;
    case IdCancel:
        OnCancel();
        break;
    default:
        break;
    }
}

void CDlgRotatePic::ReadAngle()
{
    // The field reads the number in 64 bits and refuses what does not fit in 32; the angle is
    // then brought into range with a modulo.
    int32_t typed = 0;
    // When the text is refused, newAngle_ and changed_ both keep their 0, so NewAngle means
    // something only when Changed is 1.
    if (field_.GetInt(typed) != 0) return;
    newAngle_ = NormalizePictureAngle(typed);
    // With an initial angle of 900, a typed 4500 becomes 900 and counts as unchanged.
    changed_ = newAngle_ != initialAngle_ ? 1 : 0;
}

// Runs on OK or cancel and again from the destructor, so each call here has to bear being
// repeated.
void CDlgRotatePic::CloseControls()
{
    label_.FreeResources();
    field_.FreeResources();
    for (CPngButton* b : {&ok_, &cancel_}) b->FreeResources();
    DeleteInput(input_);
}

void CDlgRotatePic::OnCancel()
{
    CloseControls();
    EndDialog(IDCANCEL);
}

LRESULT CDlgRotatePic::OnClose(WPARAM, LPARAM)
{
    OnCancel();
    return 0;
}
