/*
 * Adds three combo boxes and a width field to the shared style dialog through the hooks of its
 * base class. CreateExtras builds them around one common popup list, and the paint and mouse hooks
 * pass each event on to them. Validate gathers their values with the opacity and colour held by
 * the base and stores the outcome in result_, which the caller reads after the dialog closes.
 */
#include "drawing/ui/DlgAddLine.h"

#include "platform/Dialogs.h"

namespace {

CDlgStyleInput::Layout LineLayout()
{
    return CDlgStyleInput::Layout{
        u"创建线条",
        SIZE{DialogUnitsToPixelsX(183), DialogUnitsToPixelsY(261)},
        u"\\res\\DlgDrawLineSet\\DlgCreateLineBk.bmp",
        RECT{140, 218, 240, 243},
        RECT{25, 325, 125, 350},
        RECT{45, 370, 95, 395},
        RECT{140, 370, 190, 395},
        {u"\\res\\DlgDrawLineSet\\BtnLineColorSetNorm.png", u"\\res\\DlgDrawLineSet\\BtnLineColorSetDown.png",
         u"\\res\\DlgDrawLineSet\\BtnLineColorSetHover.png"},
    };
}

// The order is part of the data: an entry's position is the dash number that ends up in the style,
// and a position in kCapNames picks the cap from kCapTable.
constexpr const char16_t* kDashNames[kDashEntries] = {u"实线", u"虚线", u"点线", u"点划线", u"双点划线", u"空笔"};
constexpr const char16_t* kCapNames[4] = {u"通用", u"圆滑", u"三角形", u"箭头"};

}   // namespace

const RECT CDlgAddLine::kDashRect{140, 20, 240, 45};
const RECT CDlgAddLine::kStartCapRect{140, 70, 240, 95};
const RECT CDlgAddLine::kEndCapRect{140, 120, 240, 145};
const RECT CDlgAddLine::kWidthRect{140, 170, 240, 195};

CDlgAddLine::CDlgAddLine() : CDlgStyleInput(LineLayout()) {}

// The base destructor can no longer reach this override, so the extras are freed here, while the
// boxes and the popup still exist.
CDlgAddLine::~CDlgAddLine() { FreeExtras(); }

void CDlgAddLine::CreateExtras(const WString& folder)
{
    drop_ = std::make_unique<CDlgComboDrop>();
    // A popup that cannot be created is dropped, so the boxes get a null pointer and FreeExtras
    // finds no window to destroy.
    if (!drop_->CreateHidden(this)) drop_.reset();
    const DC* bk = BackgroundDC();
    struct BoxSpec {
        CPngComboBox* box;
        const RECT* rect;
        const char16_t* const* names;
        int count;
    };
    for (const BoxSpec& b : {BoxSpec{&dash_, &kDashRect, kDashNames, kDashEntries},
                             BoxSpec{&startCap_, &kStartCapRect, kCapNames, 4},
                             BoxSpec{&endCap_, &kEndCapRect, kCapNames, 4}}) {
        b.box->LoadArrowImages(folder);
        // The boxes copy the background at their own coordinates, without the offset.
        b.box->Create(bk, this, drop_.get(), *b.rect);
        for (int i = 0; i < b.count; ++i) b.box->AddItem(b.names[i]);
        b.box->SelectFirst();
    }
    width_.LoadClearButtonImages(folder);
    width_.Create(this, bk, InputWindow(), kWidthRect, SrcX(), SrcY());
}

void CDlgAddLine::PaintExtras(DC& dc)
{
    for (const CPngComboBox* b : {&dash_, &startCap_, &endCap_}) b->Paint(dc);
    width_.Paint(dc);
}

void CDlgAddLine::PressExtras(int32_t x, int32_t y)
{
    for (CPngComboBox* b : {&dash_, &startCap_, &endCap_}) b->OnLButtonDown(x, y);
    width_.OnLButtonDown(x, y);
}

void CDlgAddLine::ReleaseExtras(int32_t x, int32_t y) { width_.OnLButtonUp(x, y); }

void CDlgAddLine::MoveExtras(POINT p)
{
    for (CPngComboBox* b : {&dash_, &startCap_, &endCap_}) b->OnMouseMove(p);
    width_.OnMouseMove(p);
}

void CDlgAddLine::FreeExtras()
{
    for (CPngComboBox* b : {&dash_, &startCap_, &endCap_}) b->FreeResources();
    width_.FreeResources();
    if (drop_ && drop_->IsCreated()) drop_->DestroyWindow();
}

void CDlgAddLine::Validate()
{
    LineInput input;
    input.colourChosen = ColourChosen();
    input.colour = Colour();
    input.opacity = FieldInt(OpacityField());
    input.width = FieldInt(width_);
    input.dashIndex = dash_.Selected();
    input.startCapIndex = startCap_.Selected();
    input.endCapIndex = endCap_.Selected();
    // Invalid input stores an empty result, which also clears a style from an earlier check.
    result_ = ValidateLineInput(input);
}
