/*
 * Runs a dialog that looks up the stored versions of one typed character and shows them in a
 * strip, a group at a time. PressControls gives the strip and the field each press and reduces the
 * buttons to one id, on which OnControlId acts. OnManageWord refills the strip from the glyph
 * database, and the previous and next buttons page through it. A removal message makes the strip
 * drop its deleted entries without another query.
 */
#include "glyphs/ui/DlgWordManage.h"

#include "common/PrivateMessages.h"
#include "common/Utilities.h"
#include "glyphs/GlyphDatabase.h"
#include "glyphs/ui/CharacterWidth.h"

namespace {

const char16_t* const kManageFolder = u"\\res\\DlgWordManage\\";

// The same pair goes to the base class, the strip, the field and the buttons. They must agree, or
// the controls would no longer line up with the background drawn behind them.
constexpr int32_t kSrcX = 2;
constexpr int32_t kSrcY = 42;


}   // namespace

CDlgWordManage::CDlgWordManage() : CSkinDialog(kSrcX, kSrcY)
{
    SetTemplate(u"文字管理", SIZE{DialogUnitsToPixelsX(kTemplateWidth), DialogUnitsToPixelsY(kTemplateHeight)});
}

CDlgWordManage::~CDlgWordManage() { FreeControls(); }

// Chains to the base dialog's table, so messages not listed here still reach its handlers. The
// table is a function-local static, built on the first call and shared by every instance.
const MessageTable* CDlgWordManage::StaticMessageTable()
{
    using M = MessageMap<CDlgWordManage>;
    static const M table(CSkinDialog::StaticMessageTable(), {
        M::Message(WM_WORDNOTE_REMOVED, &CDlgWordManage::OnWordNoteRemoved),
    });
    return &table;
}

bool CDlgWordManage::OnInitDialog()
{
    const WString exe = GetExeFolder();
    LoadBackground(exe, u"\\res\\DlgWordManage\\DlgWordNoteManageBk.bmp");
    // Created ahead of the field, which is handed this hidden child below.
    input_.CreateHidden(this);
    strip_.CreateBackground(this, BackgroundDC(), kSrcX, kSrcY, exe);
    const DC* bk = BackgroundDC();
    auto make = [&](CPngButton& b, int32_t id, const WString& norm, const WString& down, const WString& hover,
                    const RECT& rect) {
        b.LoadImages(exe, norm, down, hover);
        b.Create(bk, this, rect, kSrcX, kSrcY);
        b.SetId(id);
    };
    make(previous_, kPrevious, SkinImagePath(kManageFolder, u"BtnPreGroup", u"Norm"), SkinImagePath(kManageFolder, u"BtnPreGroup", u"Down"),
         SkinImagePath(kManageFolder, u"BtnPreGroup", u"Hover"), RECT{100, 210, 175, 235});
    make(next_, kNext, SkinImagePath(kManageFolder, u"BtnNextGroup", u"Norm"), SkinImagePath(kManageFolder, u"BtnNextGroup", u"Down"),
         SkinImagePath(kManageFolder, u"BtnNextGroup", u"Hover"), RECT{300, 210, 375, 235});
    edit_.LoadClearButtonImages(exe);
    edit_.Create(this, bk, &input_, RECT{180, 315, 255, 340}, kSrcX, kSrcY);
    make(manage_, kManage, SkinImagePath(kManageFolder, u"BtnWordNoteManage", u"Norm"), SkinImagePath(kManageFolder, u"BtnWordNoteManage", u"Down"),
         SkinImagePath(kManageFolder, u"BtnWordNoteManage", u"Hover"), RECT{280, 315, 330, 340});
    make(ok_, kOk, u"\\res\\BtnOnOkNorm.png", u"\\res\\BtnOnOkDown.png", u"\\res\\BtnOnOkHover.png",
         RECT{400, 315, 450, 340});
    make(cancel_, kCancel, u"\\res\\BtnOnCancelNorm.png", u"\\res\\BtnOnCancelDown.png",
         u"\\res\\BtnOnCancelHover.png", RECT{490, 315, 540, 340});
    return true;
}

void CDlgWordManage::PaintControls(DC& dc)
{
    strip_.Draw(dc);
    previous_.Paint(dc);
    next_.Paint(dc);
    edit_.Paint(dc);
    manage_.Paint(dc);
    ok_.Paint(dc);
    cancel_.Paint(dc);
}

// Returns the first button id hit, or 0 for none. The field and the strip handle the press
// themselves and yield no id, so a press on them alone gives 0.
int32_t CDlgWordManage::PressControls(int32_t x, int32_t y)
{
    edit_.OnLButtonDown(x, y);
    // The strip is also told whether this dialog itself holds the mouse capture at this moment, as
    // opposed to the hidden input child or another window.
    strip_.OnLButtonDown(GetCapture() == this, x, y);
    int32_t id = 0;
    for (CPngButton* b : {&previous_, &next_, &manage_, &ok_, &cancel_})
        if (int32_t v = b->OnLButtonDown(x, y); v && !id) id = v;
    return id;
}

void CDlgWordManage::ReleaseControls(int32_t x, int32_t y)
{
    for (CPngButton* b : {&previous_, &next_, &manage_, &ok_, &cancel_}) b->OnLButtonUp(x, y);
    edit_.OnLButtonUp(x, y);
    strip_.OnLButtonUp(x, y);
}

void CDlgWordManage::MoveControls(int32_t x, int32_t y)
{
    for (CPngButton* b : {&previous_, &next_, &manage_, &ok_, &cancel_}) b->OnMouseMove(POINT{x, y});
    edit_.OnMouseMove(POINT{x, y});
    strip_.OnMouseMove(x, y);
}

void CDlgWordManage::OnControlId(int32_t id)
{
    switch (id) {
    case kManage: OnManageWord(); break;
    case kOk: OnOK(); break;
    case kCancel: OnCancel(); break;
    case kPrevious: strip_.PrevGroup(); break;
    case kNext: strip_.NextGroup(); break;
    default: break;
    }
}

// Replaces the strip's contents with the versions of the typed character. If the field does not
// hold exactly one character, it returns early and the strip keeps what it showed.
void CDlgWordManage::OnManageWord()
{
    char16_t code = 0;
    if (edit_.GetSingleChar(code) != 0) {
        SkinMessageBox(this, u"只能管理单个字符！", u"", MB_OK);
        return;
    }
    code_ = code;
    halfFlag_ = HalfWidthFlag(code);
    // Clearing comes first, so a second press does not append to the earlier list. The character
    // is set before any version is added, and the first group is shown last, once the list has
    // been requested. A character with no stored versions leaves the strip cleared.
    strip_.Clear();
    strip_.SetCharacter(code, halfFlag_);
    TheGlyphDatabase().ListVersionIds(code, [this](int32_t wordId) { strip_.AddVersion(wordId); });
    strip_.ShowFirstGroup();
}

// Both parameters are ignored: the message says only that something was removed, and the strip
// works out which entries to drop.
LRESULT CDlgWordManage::OnWordNoteRemoved(WPARAM, LPARAM)
{
    strip_.RemoveDeleted();
    return 0;
}

// Runs from OnOK, OnCancel and again from the destructor, so the input window is tested before it
// is destroyed. The capture is released first, and only if this dialog or its input child holds
// it.
void CDlgWordManage::FreeControls()
{
    if (GetCapture() == this || GetCapture() == &input_) ReleaseCapture();
    if (input_.IsCreated()) {
        // The caret goes before the window that owns it, and a caret owned elsewhere is left
        // alone.
        if (GetCaretState().owner == &input_) DestroyCaret();
        input_.DestroyWindow();
    }
    strip_.FreeAll();
    for (CPngButton* b : {&manage_, &ok_, &cancel_, &previous_, &next_}) b->FreeResources();
    edit_.FreeResources();
}

// OK and Cancel do the same cleanup and differ only in the result handed to the caller. Neither
// undoes or commits anything done in the strip.
void CDlgWordManage::OnOK()
{
    FreeControls();
    EndDialog(IDOK);
}

void CDlgWordManage::OnCancel()
{
    FreeControls();
    EndDialog(IDCANCEL);
}
