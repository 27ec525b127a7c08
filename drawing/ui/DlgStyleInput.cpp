/*
 * Runs the shared half of the style dialogs: the derived class supplies a Layout, its extra
 * controls and Validate, and this class creates, paints and feeds the opacity field and the three
 * buttons around them. OnControlId turns a button id into choosing a colour, validating and
 * closing, or cancelling. Both ways of closing free the controls before EndDialog, so results must
 * be stored outside the controls by then.
 */
#include "drawing/ui/DlgStyleInput.h"

#include "common/Utilities.h"
#include "platform/Dialogs.h"

namespace {

// The background is shown from (2, 2); the fields and buttons copy it with that offset.
constexpr int32_t kSrcX = 2;
constexpr int32_t kSrcY = 2;

}   // namespace

// An empty optional keeps a field that gives no integer apart from a typed 0.
std::optional<int32_t> FieldInt(const CGlyphEdit& field)
{
    int32_t value = 0;
    if (field.GetInt(value) != 0) return std::nullopt;
    return value;
}

// The layout is copied, but its caption and image names are pointers, so those strings must
// outlive the dialog.
CDlgStyleInput::CDlgStyleInput(const Layout& layout) : CSkinDialog(kSrcX, kSrcY), layout_(layout)
{
    SetTemplate(layout.caption, layout.clientSize);
}

// The derived part is already destroyed here, so FreeExtras reaches only the empty base version;
// OK and cancel reach the derived one.
CDlgStyleInput::~CDlgStyleInput() { ReleaseControlResources(); }

const MessageTable* CDlgStyleInput::StaticMessageTable()
{
    using M = MessageMap<CDlgStyleInput>;
    static const M table(CSkinDialog::StaticMessageTable(), {
        M::Message(WM_CLOSE, &CDlgStyleInput::OnClose),
    });
    return &table;
}

bool CDlgStyleInput::OnInitDialog()
{
    const WString folder = GetExeFolder();
    LoadBackground(folder, layout_.background);
    input_ = NewHiddenInput(this);
    // The extras come after input_ because their fields may need InputWindow().
    CreateExtras(folder);
    const DC* bk = BackgroundDC();
    opacity_.LoadClearButtonImages(folder);
    opacity_.Create(this, bk, input_, layout_.opacity, kSrcX, kSrcY);

    colourButton_.LoadImages(folder, layout_.colourImages[0], layout_.colourImages[1], layout_.colourImages[2]);
    colourButton_.SetId(IdColour);
    colourButton_.Create(bk, this, layout_.colour, kSrcX, kSrcY);
    CreateOkCancel(*this, folder, ok_, IdOk, layout_.ok, cancel_, IdCancel, layout_.cancel);
    return true;
}

void CDlgStyleInput::PaintControls(DC& dc)
{
    PaintExtras(dc);
    opacity_.Paint(dc);
    for (const CPngButton* b : {&colourButton_, &ok_, &cancel_})
        if (b->HasFace()) b->Paint(dc);
}

int32_t CDlgStyleInput::PressControls(int32_t x, int32_t y)
{
    PressExtras(x, y);
    opacity_.OnLButtonDown(x, y);
    int32_t id = 0;
    for (CPngButton* b : {&colourButton_, &ok_, &cancel_})
        if (int32_t hit = b->OnLButtonDown(x, y)) id = hit;
    return id;
}

void CDlgStyleInput::ReleaseControls(int32_t x, int32_t y)
{
    ReleaseExtras(x, y);
    opacity_.OnLButtonUp(x, y);
    for (CPngButton* b : {&colourButton_, &ok_, &cancel_}) b->OnLButtonUp(x, y);
}

void CDlgStyleInput::MoveControls(int32_t x, int32_t y)
{
    const POINT p{x, y};
    MoveExtras(p);
    opacity_.OnMouseMove(p);
    for (CPngButton* b : {&colourButton_, &ok_, &cancel_}) b->OnMouseMove(p);
}

void CDlgStyleInput::OnControlId(int32_t id)
{
    switch (id) {
    case IdColour:
        ChooseColour();
        break;
    case IdOk:
        // Validate reads the fields, so it must run before their resources are freed.
        Validate();
        ReleaseControlResources();
        EndDialog(IDOK);
        break;
    case IdCancel:
        OnCancel();
        break;
    default:
        break;
    }
}

void CDlgStyleInput::ChooseColour()
{
    // A mouse capture still held here would keep mouse input from the colour dialog.
    if (GetCapture() == this) ReleaseCapture();
    COLORREF chosen = 0;
    if (!ShowColorDialog(this, colour_, chosen)) return;
    colour_ = chosen;
    // colour_ starts at 0, which is also black, so this flag alone tells a chosen black from no
    // choice.
    colourChosen_ = true;
}

void CDlgStyleInput::ReleaseControlResources()
{
    FreeExtras();
    opacity_.FreeResources();
    for (CPngButton* b : {&colourButton_, &ok_, &cancel_}) b->FreeResources();
    DeleteInput(input_);
}

void CDlgStyleInput::OnCancel()
{
    ReleaseControlResources();
    EndDialog(IDCANCEL);
}

LRESULT CDlgStyleInput::OnClose(WPARAM, LPARAM)
{
    OnCancel();
    return 0;
}
