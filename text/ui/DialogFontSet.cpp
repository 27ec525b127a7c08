/*
 * Runs a modal dialog that edits a working copy of a text format, held in values_. The caller must
 * fill values_ before DoModal, because OnInitDialog sets up the controls from it, and reads it
 * back after IDOK. The controls are painted here and get their mouse events by forwarding; a press
 * yields a control id, and OnControlId changes values_ accordingly. The three number fields are
 * the exception: they share the hidden input_ and are read just once, on OK. The ways out all
 * release the controls through ReleaseControlResources, which may run more than once.
 */
#include "text/ui/DialogFontSet.h"

#include <optional>

#include "common/Utilities.h"
#include "platform/Dialogs.h"

namespace {

// The same pair goes to the base class and to each control's Create, so both uses change together.
constexpr int32_t kSrcX = 12;
constexpr int32_t kSrcY = 12;

const RECT kUseGlyphsRect{35, 50, 203, 75};
const RECT kLeftToRightRect{35, 80, 203, 105};
const RECT kTopToBottomRect{35, 110, 203, 135};
const RECT kFontRect{20, 215, 120, 240};
const RECT kMoreColoursRect{140, 215, 240, 240};
const RECT kOkRect{260, 215, 310, 240};
const RECT kCancelRect{370, 215, 420, 240};

// Builds a path below the program's folder: "BtnFontSet" and "Norm" give
// "\res\DlgFontSet\BtnFontSetNorm.png". The OK and Cancel images lie directly in \res and are
// therefore spelled out.
WString Skin(const char16_t* name, const char16_t* state)
{
    return WString(u"\\res\\DlgFontSet\\") + name + state + u".png";
}

WString Number(int32_t value)
{
    const std::string digits = std::to_string(value);
    return WString(digits.begin(), digits.end());
}

// An empty optional means GetInt reported failure, which lets ApplyInputs tell an unreadable field
// from a typed 0.
std::optional<int32_t> ReadInt(const CGlyphEdit& field)
{
    int32_t value = 0;
    if (field.GetInt(value) != 0) return std::nullopt;
    return value;
}

}   // namespace

const RECT CDialogFontSet::kSpacingRect{360, 50, 435, 75};
const RECT CDialogFontSet::kLineRect{360, 80, 435, 105};
const RECT CDialogFontSet::kAlphaRect{250, 165, 325, 190};

CDialogFontSet::CDialogFontSet() : CSkinDialog(kSrcX, kSrcY)
{
    // The size is given in dialog units and converted, so it follows the system's dialog font,
    // whereas the control rectangles are fixed pixels.
    SetTemplate(u"文字格式设置", SIZE{DialogUnitsToPixelsX(306), DialogUnitsToPixelsY(180)});
}

// Covers a dialog that goes away without OK or Cancel; after those, the call finds input_ already
// null.
CDialogFontSet::~CDialogFontSet() { ReleaseControlResources(); }

const MessageTable* CDialogFontSet::StaticMessageTable()
{
    using M = MessageMap<CDialogFontSet>;
    static const M table(CSkinDialog::StaticMessageTable(), {
        M::Message(WM_CLOSE, &CDialogFontSet::OnClose),
    });
    return &table;
}

// Serves the controls that have an id; the three number fields have none and use their own
// constants. An unknown id gives an empty rectangle.
RECT CDialogFontSet::ControlRect(int32_t id)
{
    switch (id) {
    case IdUseGlyphs: return kUseGlyphsRect;
    case IdLeftToRight: return kLeftToRightRect;
    case IdTopToBottom: return kTopToBottomRect;
    case IdFont: return kFontRect;
    case IdMoreColours: return kMoreColoursRect;
    case IdOk: return kOkRect;
    case IdCancel: return kCancelRect;
    default: return RECT{};
    }
}

bool CDialogFontSet::OnInitDialog()
{
    const WString folder = GetExeFolder();
    // The background and the hidden input come first, because the controls below receive both in
    // Create.
    LoadBackground(folder, u"\\res\\DlgFontSet\\DlgFontSetBk.bmp");
    input_ = new CDlgEditInput;
    // If the hidden window cannot be made, the dialog still opens and the number fields are given
    // a null input.
    if (!input_->CreateHidden(this)) {
        delete input_;
        input_ = nullptr;
    }
    const DC* bk = BackgroundDC();

    useGlyphs_.LoadImages(kCheckBoxType, folder, Skin(u"BtnCheckUseMyWord", u"Norm"),
                          Skin(u"BtnCheckUseMyWord", u"Down"), Skin(u"BtnCheckUseMyWord", u"Hover"));
    useGlyphs_.SetId(IdUseGlyphs);
    useGlyphs_.Create(bk, this, kCheckBoxType, values_.useGlyphs, kUseGlyphsRect, kSrcX, kSrcY);

    leftToRight_.LoadImages(kRadioButtonType, folder, Skin(u"BtnRatioLeftToRight", u"Norm"),
                            Skin(u"BtnRatioLeftToRight", u"Down"), Skin(u"BtnRatioLeftToRight", u"Hover"));
    leftToRight_.SetId(IdLeftToRight);
    // The two radio buttons are set from the direction separately, so a direction that is neither
    // value leaves both unchecked.
    leftToRight_.Create(bk, this, kRadioButtonType, values_.direction == kDirectionHorizontal, kLeftToRightRect,
                        kSrcX, kSrcY);
    topToBottom_.LoadImages(kRadioButtonType, folder, Skin(u"BtnRatioTopToBottom", u"Norm"),
                            Skin(u"BtnRatioTopToBottom", u"Down"), Skin(u"BtnRatioTopToBottom", u"Hover"));
    topToBottom_.SetId(IdTopToBottom);
    topToBottom_.Create(bk, this, kRadioButtonType, values_.direction == kDirectionVertical, kTopToBottomRect,
                        kSrcX, kSrcY);

    struct FieldSpec {
        CGlyphEdit* field;
        const RECT* rect;
        int32_t value;
    };
    for (const FieldSpec& f : {FieldSpec{&spacing_, &kSpacingRect, values_.spacing},
                               FieldSpec{&line_, &kLineRect, values_.lineSpacing},
                               FieldSpec{&alpha_, &kAlphaRect, int32_t(values_.alpha)}}) {
        f.field->LoadClearButtonImages(folder);
        f.field->Create(this, bk, input_, *f.rect, kSrcX, kSrcY);
        // The text is set after Create, from the values the caller loaded; a field left alone
        // gives the same number back on OK.
        f.field->SetText(Number(f.value));
    }

    struct ButtonSpec {
        CPngButton* button;
        int32_t id;
        WString normal, pressed, hover;
    };
    const ButtonSpec buttons[] = {
        {&font_, IdFont, Skin(u"BtnFontSet", u"Norm"), Skin(u"BtnFontSet", u"Down"), Skin(u"BtnFontSet", u"Hover")},
        {&moreColours_, IdMoreColours, Skin(u"BtnMoreColor", u"Norm"), Skin(u"BtnMoreColor", u"Down"),
         Skin(u"BtnMoreColor", u"Hover")},
        {&ok_, IdOk, u"\\res\\BtnOnOkNorm.png", u"\\res\\BtnOnOkDown.png", u"\\res\\BtnOnOkHover.png"},
        {&cancel_, IdCancel, u"\\res\\BtnOnCancelNorm.png", u"\\res\\BtnOnCancelDown.png",
         u"\\res\\BtnOnCancelHover.png"},
    };
    for (const ButtonSpec& b : buttons) {
        b.button->LoadImages(folder, b.normal, b.pressed, b.hover);
        b.button->SetId(b.id);
        b.button->Create(bk, this, ControlRect(b.id), kSrcX, kSrcY);
    }
    return true;
}

void CDialogFontSet::PaintControls(DC& dc)
{
    useGlyphs_.Paint(dc);
    leftToRight_.Paint(dc);
    topToBottom_.Paint(dc);
    spacing_.Paint(dc);
    line_.Paint(dc);
    alpha_.Paint(dc);
    // A button without a face is left out of the painting, though it still gets its mouse events.
    for (const CPngButton* b : {&font_, &moreColours_, &ok_, &cancel_})
        if (b->HasFace()) b->Paint(dc);
}

// Each control sees each press, also one outside it, so there is no early return on a hit. The id
// of the last control hit is returned and 0 stands for none, so no control may use 0 as its id.
int32_t CDialogFontSet::PressControls(int32_t x, int32_t y)
{
    spacing_.OnLButtonDown(x, y);
    line_.OnLButtonDown(x, y);
    alpha_.OnLButtonDown(x, y);
    int32_t id = 0;
    for (CPngCheckBox* c : {&useGlyphs_, &leftToRight_, &topToBottom_})
        if (int32_t hit = c->OnLButtonDown(x, y)) id = hit;
    for (CPngButton* b : {&font_, &moreColours_, &ok_, &cancel_})
        if (int32_t hit = b->OnLButtonDown(x, y)) id = hit;
    return id;
}

// The release goes to all controls too but yields no id: an action comes from the press alone.
void CDialogFontSet::ReleaseControls(int32_t x, int32_t y)
{
    spacing_.OnLButtonUp(x, y);
    line_.OnLButtonUp(x, y);
    alpha_.OnLButtonUp(x, y);
    for (CPngCheckBox* c : {&useGlyphs_, &leftToRight_, &topToBottom_}) c->OnLButtonUp(x, y);
    for (CPngButton* b : {&font_, &moreColours_, &ok_, &cancel_}) b->OnLButtonUp(x, y);
}

void CDialogFontSet::MoveControls(int32_t x, int32_t y)
{
    const POINT p{x, y};
    spacing_.OnMouseMove(p);
    line_.OnMouseMove(p);
    alpha_.OnMouseMove(p);
    for (CPngCheckBox* c : {&useGlyphs_, &leftToRight_, &topToBottom_}) c->OnMouseMove(p);
    for (CPngButton* b : {&font_, &moreColours_, &ok_, &cancel_}) b->OnMouseMove(p);
}

void CDialogFontSet::OnControlId(int32_t id)
{
    switch (id) {
    case IdUseGlyphs:
        // Read from the control instead of toggled here, so the value cannot drift from what the
        // box shows.
        values_.useGlyphs = useGlyphs_.IsOn();
        break;
    case IdLeftToRight:
        values_.direction = kDirectionHorizontal;
        // The radio buttons are not grouped, so choosing one must uncheck the other by hand.
        topToBottom_.Uncheck();
        break;
    case IdTopToBottom:
        values_.direction = kDirectionVertical;
        leftToRight_.Uncheck();
        break;
    case IdFont:
        ChooseFont();
        break;
    case IdMoreColours:
        ChooseColor();
        break;
    case IdOk:
        // The fields must be read before their resources are freed, and the dialog ends last.
        ApplyInputs();
        ReleaseControlResources();
        EndDialog(IDOK);
        break;
    case IdCancel:
        ReleaseControlResources();
        EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

void CDialogFontSet::ChooseFont()
{
    // A capture left from the press would keep the mouse from the font dialog. chosen is not
    // initialised, so it may be used just when ShowFontDialog returns true.
    if (GetCapture() == this) ReleaseCapture();
    LOGFONTW chosen;
    COLORREF colour = RGB(0, 0, 0);
    if (!ShowFontDialog(this, chosen, colour)) return;
    // The font dialog's colour counts only while no colour was picked with the colour button.
    values_.TakeFont(chosen, colour);
}

void CDialogFontSet::ChooseColor()
{
    if (GetCapture() == this) ReleaseCapture();
    COLORREF chosen = 0;
    if (!ShowColorDialog(this, RGB(0, 0, 0), chosen)) return;
    // A colour picked here takes precedence over the colour of a font chosen later.
    values_.TakeColour(chosen);
}

// The argument order is spacing, line spacing, alpha; all three have the same type, so the
// compiler would not notice a swap.
void CDialogFontSet::ApplyInputs() { values_.ApplyInputs(ReadInt(spacing_), ReadInt(line_), ReadInt(alpha_)); }

// Called from the buttons, OnCancel and the destructor, so it must bear repeating: input_ is set
// to null once deleted. The fields are freed before the input they were given, and its window is
// destroyed before the object.
void CDialogFontSet::ReleaseControlResources()
{
    for (CGlyphEdit* f : {&spacing_, &line_, &alpha_}) f->FreeResources();
    for (CPngCheckBox* c : {&useGlyphs_, &leftToRight_, &topToBottom_}) c->FreeResources();
    for (CPngButton* b : {&font_, &moreColours_, &ok_, &cancel_}) b->FreeResources();
    if (input_) {
        if (input_->IsCreated()) input_->DestroyWindow();
        delete input_;
        input_ = nullptr;
    }
}

// Must do the same as the IdCancel case in OnControlId; OnClose comes through here as well.
void CDialogFontSet::OnCancel()
{
    ReleaseControlResources();
    EndDialog(IDCANCEL);
}

LRESULT CDialogFontSet::OnClose(WPARAM, LPARAM)
{
    OnCancel();
    // Returning 0 marks WM_CLOSE as handled, so closing the window counts as a cancel and values_
    // gets no field input.
    return 0;
}
