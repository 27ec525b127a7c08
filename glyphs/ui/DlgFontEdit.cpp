/*
 * Runs the glyph editor's dialog: it builds the canvas, slider, text field and buttons over a
 * bitmap background and turns presses into changes on the canvas. PressControls reduces a press to
 * one control id, and OnControlId acts on such an id. The typed character and the chosen size wait
 * in this dialog until OnEditWord hands them to the canvas, while ink, pen shape and draw mode are
 * written to the canvas at once. A picture can be loaded only after OnEditWord has accepted a
 * character. Closing by either button goes through FreeControls before the dialog ends.
 */
#include "glyphs/ui/DlgFontEdit.h"

#include "common/Utilities.h"
#include "glyphs/ui/CharacterWidth.h"
#include "platform/Text.h"

namespace {

// The client point (0, 0) shows this pixel of the background.
constexpr int32_t kSrcX = 2;
constexpr int32_t kSrcY = 7;
const char16_t* const kFolder = u"\\res\\DlgEditWord\\";

// The template's controls in dialog units: the frame the canvas lies in, and the slider.
constexpr RECT kFrameUnits{6, 6, 6 + 222, 6 + 174};
constexpr RECT kSliderUnits{248, 196, 248 + 160, 196 + 14};

// Converts the four edges, not the width and height, so rectangles that share an edge in dialog
// units still share it in pixels.
RECT UnitsToPixels(const RECT& r)
{
    return RECT{DialogUnitsToPixelsX(r.left), DialogUnitsToPixelsY(r.top), DialogUnitsToPixelsX(r.right),
                DialogUnitsToPixelsY(r.bottom)};
}


}   // namespace

CDlgFontEdit::CDlgFontEdit() : CSkinDialog(kSrcX, kSrcY)
{
    SetTemplate(u"像素文字编辑", SIZE{DialogUnitsToPixelsX(kTemplateWidth), DialogUnitsToPixelsY(kTemplateHeight)});
}

// Covers a dialog that goes away without OnOK or OnCancel. After either of those this is a second
// pass through FreeControls.
CDlgFontEdit::~CDlgFontEdit() { FreeControls(); }

CPngCheckBox* CDlgFontEdit::Radio(int32_t id)
{
    switch (id) {
    case kSize128: return &size128_;
    case kSize256: return &size256_;
    case kInkBlack: return &inkBlack_;
    case kInkWhite: return &inkWhite_;
    case kPenRound: return &penRound_;
    case kPenSquare: return &penSquare_;
    case kFreehand: return &freehand_;
    case kStraightLine: return &straightLine_;
    default: return nullptr;
    }
}

// Answers for ids 1 and 10 to 13. The ids between them belong to Radio, so each lookup gives null
// for the other's controls.
CPngButton* CDlgFontEdit::Button(int32_t id)
{
    switch (id) {
    case kEditWord: return &editWord_;
    case kLoadPicture: return &loadPicture_;
    case kSaveUse: return &saveUse_;
    case kOk: return &ok_;
    case kCancel: return &cancel_;
    default: return nullptr;
    }
}

// Builds the controls in dependency order: the background first, because the field, radios,
// buttons and label are all created against its DC. Both failure paths show a message, end the
// dialog as cancelled and still return true.
bool CDlgFontEdit::OnInitDialog()
{
    const WString exe = GetExeFolder();
    pictureFolder_ = GetDesktopPath();
    if (LoadBackground(exe, u"\\res\\DlgEditWord\\DlgWordEditBk.bmp") != 0) {
        SkinMessageBox(this, u"获取资源失败！", u"", MB_OK);
        EndDialog(IDCANCEL);
        return true;
    }
    // By now the background is loaded, so this failure goes through FreeControls before ending the
    // dialog, unlike the one above.
    if (slider_.Init(this) != 0) {
        SkinMessageBox(this, u"获取资源失败！", u"", MB_OK);
        FreeControls();
        EndDialog(IDCANCEL);
        return true;
    }
    slider_.CreateAt(this, UnitsToPixels(kSliderUnits));

    frameRect_ = UnitsToPixels(kFrameUnits);
    canvas_ = std::make_unique<CDlgBitFont>();
    // The canvas is one pixel smaller than the frame on every side. It is a child window covering
    // its own area, so without this margin it would hide the border that PaintControls draws along
    // frameRect_.
    const RECT inner{frameRect_.left + 1, frameRect_.top + 1, frameRect_.right - 1, frameRect_.bottom - 1};
    // The canvas learns its visible size only when its window exists. The object is kept even if
    // creation fails, which is why FreeControls asks IsCreated before destroying the window.
    if (canvas_->CreateChild(this, inner)) {
        canvas_->canvasWidth = inner.right - inner.left;
        canvas_->canvasHeight = inner.bottom - inner.top;
    }
    // The field below is given this hidden child, so the child is created first. FreeControls also
    // takes it down before the field's resources.
    input_.CreateHidden(this);

    const DC* bk = BackgroundDC();
    edit_.LoadClearButtonImages(exe);
    edit_.Create(this, bk, &input_, RECT{475, 13, 545, 38}, kSrcX, kSrcY);

    struct RadioSpec { CPngCheckBox* radio; int32_t id; const char16_t* prefix; RECT rect; bool on; };
    // These rectangles are literal pixels, whereas the frame and slider are converted from dialog
    // units. Moving a control against the canvas therefore has to allow for the two scales.
    const RadioSpec firstRadios[] = {
        {&size128_, kSize128, u"BtnRatio128Pixel", {390, 70, 500, 95}, true},
        {&size256_, kSize256, u"BtnRatio256Pixel", {515, 70, 625, 95}, false},
    };
    // The radios that start on must agree with the starting state elsewhere: sizeMode_ 0 is 128
    // pixels, and the canvas begins with inkIndex, penShape and drawMode at 0, which are black,
    // round and freehand. Changing a default here alone would show a choice that is not in force.
    const RadioSpec radios[] = {
        {&inkBlack_, kInkBlack, u"BtnRatioColorBlack", {390, 160, 463, 185}, true},
        {&inkWhite_, kInkWhite, u"BtnRatioColorWhite", {515, 160, 588, 185}, false},
        {&penRound_, kPenRound, u"BtnRatioPenRound", {390, 190, 513, 215}, true},
        {&penSquare_, kPenSquare, u"BtnRatioPenSquare", {515, 190, 638, 215}, false},
        {&freehand_, kFreehand, u"BtnRatioDrawHand", {390, 220, 488, 245}, true},
        {&straightLine_, kStraightLine, u"BtnRatioDrawLine", {515, 220, 588, 245}, false},
    };
    auto makeRadio = [&](const RadioSpec& s) {
        s.radio->LoadImages(kRadioButtonType, exe, SkinImagePath(kFolder, s.prefix, u"Norm"), SkinImagePath(kFolder, s.prefix, u"Down"),
                            SkinImagePath(kFolder, s.prefix, u"Hover"));
        s.radio->Create(bk, this, kRadioButtonType, s.on, s.rect, kSrcX, kSrcY);
        s.radio->SetId(s.id);
    };
    auto makeButton = [&](CPngButton& b, int32_t id, const WString& norm, const WString& down, const WString& hover,
                          const RECT& rect) {
        b.LoadImages(exe, norm, down, hover);
        b.Create(bk, this, rect, kSrcX, kSrcY);
        b.SetId(id);
    };
    for (const RadioSpec& s : firstRadios) makeRadio(s);
    makeButton(editWord_, kEditWord, SkinImagePath(kFolder, u"BtnEditWord", u"Norm"), SkinImagePath(kFolder, u"BtnEditWord", u"Down"),
               SkinImagePath(kFolder, u"BtnEditWord", u"Hover"), RECT{362, 100, 462, 125});
    for (const RadioSpec& s : radios) makeRadio(s);
    penLabel_.Create(bk, this, RECT{465, 285, 505, 310}, kSrcX, kSrcY);
    makeButton(loadPicture_, kLoadPicture, SkinImagePath(kFolder, u"BtnLoadPic", u"Norm"), SkinImagePath(kFolder, u"BtnLoadPic", u"Down"),
               SkinImagePath(kFolder, u"BtnLoadPic", u"Hover"), RECT{100, 360, 195, 385});
    makeButton(saveUse_, kSaveUse, SkinImagePath(kFolder, u"BtnSaveUse", u"Norm"), SkinImagePath(kFolder, u"BtnSaveUse", u"Down"),
               SkinImagePath(kFolder, u"BtnSaveUse", u"Hover"), RECT{225, 360, 350, 385});
    makeButton(ok_, kOk, u"\\res\\BtnOnOkNorm.png", u"\\res\\BtnOnOkDown.png", u"\\res\\BtnOnOkHover.png",
               RECT{365, 360, 415, 385});
    makeButton(cancel_, kCancel, u"\\res\\BtnOnCancelNorm.png", u"\\res\\BtnOnCancelDown.png",
               u"\\res\\BtnOnCancelHover.png", RECT{515, 360, 565, 385});
    // Agrees with the canvas's initial penSize of 1, so the canvas needs no call here.
    penLabel_.SetText(u"1");
    return true;
}

// With any apply other than 1 only the label changes: SetPenSize(7, 0) shows 7 while the canvas
// keeps its old pen. With 1 the size is stored first and ApplyInk follows, because the pen and
// brush are built from penSize and would otherwise keep the old width.
void CDlgFontEdit::SetPenSize(int32_t value, int32_t apply)
{
    penLabel_.SetText(FormatW("%d", value));
    if (apply == 1 && canvas_) {
        canvas_->penSize = value;
        canvas_->ApplyInk();
    }
}

// ---- Hosting ---------------------------------------------------------------------------------

void CDlgFontEdit::PaintControls(DC& dc)
{
    // The frame the canvas lies in stays visible as a black border.
    if (canvas_) dc.FrameRect(frameRect_, RGB(0, 0, 0));
    edit_.Paint(dc);
    for (CPngCheckBox* r : {&size128_, &size256_, &inkBlack_, &inkWhite_, &penRound_, &penSquare_, &freehand_,
                            &straightLine_})
        r->Paint(dc);
    for (CPngButton* b : {&editWord_, &loadPicture_, &saveUse_, &ok_, &cancel_}) b->Paint(dc);
    penLabel_.Paint(dc);
}

// Offers the press to the controls and returns the first id reported, or 0 when none was hit; this
// works because control ids start at 1. The field takes the press too but contributes no id.
int32_t CDlgFontEdit::PressControls(int32_t x, int32_t y)
{
    edit_.OnLButtonDown(x, y);
    int32_t id = 0;
    // Once the first size radio reports an id, the second is not called at all. The controls below
    // are still called after a hit, and only their ids are dropped.
    for (CPngCheckBox* r : {&size128_, &size256_}) id = id ? id : r->OnLButtonDown(x, y);
    if (int32_t b = editWord_.OnLButtonDown(x, y); b && !id) id = b;
    for (CPngCheckBox* r : {&inkBlack_, &inkWhite_, &penRound_, &penSquare_, &freehand_, &straightLine_})
        if (int32_t v = r->OnLButtonDown(x, y); v && !id) id = v;
    for (CPngButton* b : {&loadPicture_, &saveUse_, &ok_, &cancel_})
        if (int32_t v = b->OnLButtonDown(x, y); v && !id) id = v;
    return id;
}

void CDlgFontEdit::ReleaseControls(int32_t x, int32_t y)
{
    edit_.OnLButtonUp(x, y);
    for (CPngCheckBox* r : {&size128_, &size256_, &inkBlack_, &inkWhite_, &penRound_, &penSquare_, &freehand_,
                            &straightLine_})
        r->OnLButtonUp(x, y);
    for (CPngButton* b : {&editWord_, &loadPicture_, &saveUse_, &ok_, &cancel_}) b->OnLButtonUp(x, y);
}

void CDlgFontEdit::MoveControls(int32_t x, int32_t y)
{
    const POINT p{x, y};
    edit_.OnMouseMove(p);
    for (CPngCheckBox* r : {&size128_, &size256_, &inkBlack_, &inkWhite_, &penRound_, &penSquare_, &freehand_,
                            &straightLine_})
        r->OnMouseMove(p);
    for (CPngButton* b : {&editWord_, &loadPicture_, &saveUse_, &ok_, &cancel_}) b->OnMouseMove(p);
}

// Setting the ink already in use returns early and spares a rebuild. Otherwise the index must be
// stored before ApplyInk, which reads it.
void CDlgFontEdit::SetInk(int32_t index)
{
    if (!canvas_ || canvas_->inkIndex == index) return;
    canvas_->inkIndex = index;
    canvas_->ApplyInk();
}

// Radios work in pairs, and each case unchecks the partner of the one pressed. Ink goes through
// SetInk because drawing tools must be rebuilt, while pen shape and draw mode are plain fields set
// directly.
void CDlgFontEdit::OnControlId(int32_t id)
{
    switch (id) {
    case kEditWord: OnEditWord(); break;
    case kSize128:
        // Only remembered here. The glyph on the canvas keeps its size until OnEditWord passes the
        // new mode to BeginGlyph.
        sizeMode_ = 0;
        size256_.Uncheck();
        break;
    case kSize256:
        sizeMode_ = 1;
        size128_.Uncheck();
        break;
    case kInkBlack:
        inkWhite_.Uncheck();
        SetInk(0);
        break;
    case kInkWhite:
        inkBlack_.Uncheck();
        SetInk(1);
        break;
    case kPenRound:
        penSquare_.Uncheck();
        if (canvas_) canvas_->penShape = 0;
        break;
    case kPenSquare:
        penRound_.Uncheck();
        if (canvas_) canvas_->penShape = 1;
        break;
    case kFreehand:
        straightLine_.Uncheck();
        if (canvas_) canvas_->drawMode = 0;
        break;
    case kStraightLine:
        freehand_.Uncheck();
        if (canvas_) canvas_->drawMode = 1;
        break;
    case kSaveUse:
        if (canvas_) {
            // Whichever window holds the mouse capture gives it up first, since SaveGlyph can put
            // up a message that needs the mouse.
            if (GetCapture()) ReleaseCapture();
            // The field shows the character with the version now in use.
            if (canvas_->SaveGlyph() == 0) edit_.RefreshGlyphs();
        }
        break;
    case kOk: OnOK(); break;
    case kCancel: OnCancel(); break;
    case kLoadPicture: OnLoadPicture(); break;
    default: break;
    }
}

// Takes the character from the field and starts a glyph for it. Unless the field holds exactly one
// character, it returns before anything is changed. With size mode 1, a half-width character gets
// a canvas 128 pixels wide and 256 high, and a full-width one 256 by 256.
void CDlgFontEdit::OnEditWord()
{
    char16_t code = 0;
    if (edit_.GetSingleChar(code) != 0) {
        SkinMessageBox(this, u"只能编辑单个字符！", u"", MB_OK);
        return;
    }
    code_ = code;
    halfFlag_ = HalfWidthFlag(code);
    if (canvas_) {
        if (GetCapture()) ReleaseCapture();
        canvas_->BeginGlyph(halfFlag_, sizeMode_, code_);
    }
    // Lets OnLoadPicture proceed. Nothing clears it again, so one accepted character is enough for
    // the life of the dialog.
    glyphStarted_ = 1;
}

void CDlgFontEdit::OnLoadPicture()
{
    if (!glyphStarted_) {
        SkinMessageBox(this, u"请先输入对应文字并按下编辑文字按钮！", u"", MB_OK);
        return;
    }
    if (GetCapture()) ReleaseCapture();
    FileDialogOptions options;
    options.title = u"打开图片";
    options.filter = u"(*.jpg)|*.jpg|(*.png)|*.png|(*.gif)|*.gif|(*.bmp)|*.bmp|所有文件 (*.*)|*.*||";
    options.initialFolder = pictureFolder_;
    options.fileMustExist = true;
    options.confirmOverwrite = true;
    std::vector<WString> paths;
    // Cancelling leaves both the glyph and the remembered folder as they were.
    if (!ShowOpenFileDialog(this, options, paths) || paths.empty()) return;
    const WString& path = paths.front();
    // Keeps the folder without its final slash for the next time the file dialog opens:
    // "/pics/sub/a.png" is cut at index 9 and gives "/pics/sub". A path with no slash leaves the
    // old folder. This happens before loading, so a picture that fails to load still moves the
    // folder.
    const size_t cut = path.rfind(u'/');
    if (cut != WString::npos) pictureFolder_ = path.substr(0, cut);
    if (canvas_) canvas_->LoadPicture(path);
}

// ---- Closing ---------------------------------------------------------------------------------

void CDlgFontEdit::FreeControls()
{
    // Releases the capture only when one of this dialog's own windows holds it. The canvas_ test
    // matters on a second pass: with the canvas gone, its null pointer would equal a null capture.
    if (GetCapture() == this || GetCapture() == &input_ || (canvas_ && GetCapture() == canvas_.get()))
        ReleaseCapture();
    if (canvas_) {
        // The window is destroyed while its object still exists, and only then is the object
        // freed.
        if (canvas_->IsCreated()) canvas_->DestroyWindow();
        canvas_.reset();
    }
    if (input_.IsCreated()) {
        // The caret is destroyed only if the input child owns it, so another window's caret is
        // left alone. It has to go before its owner does.
        if (GetCaretState().owner == &input_) DestroyCaret();
        input_.DestroyWindow();
    }
    edit_.FreeResources();
    for (CPngCheckBox* r : {&size128_, &size256_, &inkBlack_, &inkWhite_, &penRound_, &penSquare_, &freehand_,
                            &straightLine_})
        r->FreeResources();
    for (CPngButton* b : {&editWord_, &loadPicture_, &saveUse_, &ok_, &cancel_}) b->FreeResources();
    penLabel_.FreeResources();
}

// Does not store the glyph; only the save button does that, so unsaved painting is lost here as
// well. The children are freed before EndDialog, while the dialog's own window still exists.
void CDlgFontEdit::OnOK()
{
    FreeControls();
    EndDialog(IDOK);
}

// Differs from OnOK only in the result code. Versions already saved stay saved.
void CDlgFontEdit::OnCancel()
{
    FreeControls();
    EndDialog(IDCANCEL);
}
