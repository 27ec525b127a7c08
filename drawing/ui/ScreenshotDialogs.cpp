/*
 * Runs two modal skinned dialogs that pass painting and mouse input to their own controls.
 * OnInitDialog loads the background first and then creates the controls over it. PressControls
 * reports the id of the control that was hit, and OnControlId acts on ids of the same numbering.
 * OK and Cancel both release the controls before ending the dialog, so a caller reads the outcome
 * from plain members once the modal call returns.
 */
#include "drawing/ui/ScreenshotDialogs.h"

#include "common/Utilities.h"
#include "platform/Dialogs.h"

namespace {

constexpr int32_t kSrcX = 2;
constexpr int32_t kSrcY = 2;

// Indexed in the order x1, y1, x2, y2, which ReadFields relies on. Each box is 100 by 25 and sits
// 50 below the one before, so field 2 starts at 22 + 2 * 50 = 122.
const RECT kFieldRects[4] = {{180, 22, 280, 47}, {180, 72, 280, 97}, {180, 122, 280, 147}, {180, 172, 280, 197}};
const RECT kJieTuOkRect{80, 230, 130, 255};
const RECT kJieTuCancelRect{180, 230, 230, 255};

const RECT kRewriteRect{120, 80, 238, 105};
const RECT kCurViewRect{120, 120, 288, 145};
const RECT kSetOkRect{100, 205, 150, 230};
const RECT kSetCancelRect{250, 205, 300, 230};

WString SetSkin(const char16_t* name, const char16_t* state)
{
    return SkinImagePath(u"\\res\\DlgJieTuSet\\", name, state);
}

}   // namespace

// ---- 坐标截图 ------------------------------------------------------------------------------------

CDialogJieTu::CDialogJieTu() : CSkinDialog(kSrcX, kSrcY) { SetTemplate(u"坐标截图", SIZE{320, 280}); }

CDialogJieTu::~CDialogJieTu() { CloseControls(); }

const MessageTable* CDialogJieTu::StaticMessageTable()
{
    using M = MessageMap<CDialogJieTu>;
    static const M table(CSkinDialog::StaticMessageTable(), {
        M::Message(WM_CLOSE, &CDialogJieTu::OnClose),
    });
    return &table;
}

// An index outside 0..3 gives an all-zero rectangle instead of reading past the table.
RECT CDialogJieTu::FieldRect(int index) { return index >= 0 && index < 4 ? kFieldRects[index] : RECT{}; }

RECT CDialogJieTu::ButtonRect(int32_t id)
{
    return id == IdOk ? kJieTuOkRect : id == IdCancel ? kJieTuCancelRect : RECT{};
}

bool CDialogJieTu::OnInitDialog()
{
    const WString folder = GetExeFolder();
    LoadBackground(folder, u"\\res\\DlgJieTuBk.bmp");
    // The four fields share this one input object, so it must exist before the loop hands it to
    // Create, and CloseControls deletes it after the fields have been freed.
    input_ = NewHiddenInput(this);
    for (int i = 0; i < 4; ++i) {
        fields_[i].LoadClearButtonImages(folder);
        fields_[i].Create(this, BackgroundDC(), input_, kFieldRects[i], kSrcX, kSrcY);
    }
    CreateOkCancel(*this, folder, ok_, IdOk, kJieTuOkRect, cancel_, IdCancel, kJieTuCancelRect);
    return true;
}

void CDialogJieTu::PaintControls(DC& dc)
{
    for (const CGlyphEdit& f : fields_) f.Paint(dc);
    for (const CPngButton* b : {&ok_, &cancel_})
        if (b->HasFace()) b->Paint(dc);
}

// The press goes to every control, not just the one under the pointer, because neither loop stops
// at a hit. Fields add no id, so a press inside a field returns 0. If two buttons reported a hit,
// the later one would win.
int32_t CDialogJieTu::PressControls(int32_t x, int32_t y)
{
    for (CGlyphEdit& f : fields_) f.OnLButtonDown(x, y);
    int32_t id = 0;
    for (CPngButton* b : {&ok_, &cancel_})
        if (int32_t hit = b->OnLButtonDown(x, y)) id = hit;
    return id;
}

void CDialogJieTu::ReleaseControls(int32_t x, int32_t y)
{
    for (CGlyphEdit& f : fields_) f.OnLButtonUp(x, y);
    for (CPngButton* b : {&ok_, &cancel_}) b->OnLButtonUp(x, y);
}

void CDialogJieTu::MoveControls(int32_t x, int32_t y)
{
    const POINT p{x, y};
    for (CGlyphEdit& f : fields_) f.OnMouseMove(p);
    for (CPngButton* b : {&ok_, &cancel_}) b->OnMouseMove(p);
}

// Values are stored as they are read, so a failure midway leaves the earlier ones set: with 10, 20
// and then an empty third field, X1 is 10 and Y1 is 20, Y2 is untouched and accepted_ stays 0.
// Callers must therefore ask Accepted() before using the coordinates.
void CDialogJieTu::ReadFields()
{
    // In the order x1, y1, x2, y2, stopping at the first field that holds no number.
    int32_t* values[4] = {&X1, &Y1, &X2, &Y2};
    for (int i = 0; i < 4; ++i)
        if (fields_[i].GetInt(*values[i]) != 0) return;
    accepted_ = 1;
}

void CDialogJieTu::OnControlId(int32_t id)
{
    if (id == IdOk) {
        // The fields must be read before CloseControls frees them.
        ReadFields();
        CloseControls();
        EndDialog(IDOK);
    } else if (id == IdCancel) {
        OnCancel();
    }
}

// Runs on OK or Cancel and once more from the destructor, so anything added here has to bear a
// second call.
void CDialogJieTu::CloseControls()
{
    for (CGlyphEdit& f : fields_) f.FreeResources();
    for (CPngButton* b : {&ok_, &cancel_}) b->FreeResources();
    DeleteInput(input_);
}

void CDialogJieTu::OnCancel()
{
    CloseControls();
    EndDialog(IDCANCEL);
}

LRESULT CDialogJieTu::OnClose(WPARAM, LPARAM)
{
    // Closing the window takes the Cancel path, so the controls are released and the modal call
    // returns IDCANCEL.
    OnCancel();
    return 0;
}

// ---- 截图设置 ------------------------------------------------------------------------------------

CDlgJieTuSet::CDlgJieTuSet(ScreenshotTextMode mode) : CSkinDialog(kSrcX, kSrcY), initial_(mode), current_(mode)
{
    SetTemplate(u"截图设置", SIZE{400, 260});
}

CDlgJieTuSet::~CDlgJieTuSet() { CloseControls(); }

const MessageTable* CDlgJieTuSet::StaticMessageTable()
{
    using M = MessageMap<CDlgJieTuSet>;
    static const M table(CSkinDialog::StaticMessageTable(), {
        M::Message(WM_CLOSE, &CDlgJieTuSet::OnClose),
    });
    return &table;
}

// The ids are this dialog's own: 1 is a radio button here but OK in the coordinate dialog. An
// unknown id gives an all-zero rectangle.
RECT CDlgJieTuSet::ControlRect(int32_t id)
{
    switch (id) {
    case IdRewriteWord: return kRewriteRect;
    case IdCurViewPic: return kCurViewRect;
    case IdOk: return kSetOkRect;
    case IdCancel: return kSetCancelRect;
    default: return RECT{};
    }
}

bool CDlgJieTuSet::OnInitDialog()
{
    const WString folder = GetExeFolder();
    LoadBackground(folder, u"\\res\\DlgJieTuSet\\DlgJieTuSetBk.bmp");
    rewrite_.LoadImages(kRadioButtonType, folder, SetSkin(u"BtnRewriteWord", u"Norm"),
                        SetSkin(u"BtnRewriteWord", u"Down"), SetSkin(u"BtnRewriteWord", u"Hover"));
    rewrite_.SetId(IdRewriteWord);
    rewrite_.Create(BackgroundDC(), this, kRadioButtonType, initial_ == RewriteWord, kRewriteRect, kSrcX, kSrcY);
    currentView_.LoadImages(kRadioButtonType, folder, SetSkin(u"BtnCurViewPic", u"Norm"),
                            SetSkin(u"BtnCurViewPic", u"Down"), SetSkin(u"BtnCurViewPic", u"Hover"));
    currentView_.SetId(IdCurViewPic);
    // The test is the exact opposite of the one for the first button, so one of the two starts
    // checked whatever mode was passed in.
    currentView_.Create(BackgroundDC(), this, kRadioButtonType, initial_ != RewriteWord, kCurViewRect, kSrcX, kSrcY);
    CreateOkCancel(*this, folder, ok_, IdOk, kSetOkRect, cancel_, IdCancel, kSetCancelRect);
    return true;
}

void CDlgJieTuSet::PaintControls(DC& dc)
{
    rewrite_.Paint(dc);
    currentView_.Paint(dc);
    for (const CPngButton* b : {&ok_, &cancel_})
        if (b->HasFace()) b->Paint(dc);
}

int32_t CDlgJieTuSet::PressControls(int32_t x, int32_t y)
{
    int32_t id = 0;
    for (CPngCheckBox* c : {&rewrite_, &currentView_})
        if (int32_t hit = c->OnLButtonDown(x, y)) id = hit;
    for (CPngButton* b : {&ok_, &cancel_})
        if (int32_t hit = b->OnLButtonDown(x, y)) id = hit;
    return id;
}

void CDlgJieTuSet::ReleaseControls(int32_t x, int32_t y)
{
    for (CPngCheckBox* c : {&rewrite_, &currentView_}) c->OnLButtonUp(x, y);
    for (CPngButton* b : {&ok_, &cancel_}) b->OnLButtonUp(x, y);
}

void CDlgJieTuSet::MoveControls(int32_t x, int32_t y)
{
    const POINT p{x, y};
    for (CPngCheckBox* c : {&rewrite_, &currentView_}) c->OnMouseMove(p);
    for (CPngButton* b : {&ok_, &cancel_}) b->OnMouseMove(p);
}

void CDlgJieTuSet::OnControlId(int32_t id)
{
    switch (id) {
    // The two buttons exclude each other only through these cases: choosing one records its mode
    // and unchecks the other. The choice lands in current_ at once and is not undone by Cancel, so
    // Mode() counts only together with IDOK and Changed().
    case IdRewriteWord:
        current_ = RewriteWord;
        currentView_.Uncheck();
        break;
    case IdCurViewPic:
        current_ = CurViewPic;
        rewrite_.Uncheck();
        break;
    case IdOk:
        // Compares with the opening mode instead of counting clicks: switching to the other button
        // and back before OK leaves changed_ at 0.
        if (current_ != initial_) changed_ = 1;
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

void CDlgJieTuSet::CloseControls()
{
    for (CPngCheckBox* c : {&rewrite_, &currentView_}) c->FreeResources();
    for (CPngButton* b : {&ok_, &cancel_}) b->FreeResources();
}

void CDlgJieTuSet::OnCancel()
{
    CloseControls();
    EndDialog(IDCANCEL);
}

LRESULT CDlgJieTuSet::OnClose(WPARAM, LPARAM)
{
    OnCancel();
    return 0;
}
