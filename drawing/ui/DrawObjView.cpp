/*
 * Builds the pane when its window is created: two toolbar buttons and two page windows, of which
 * one is visible. A button's command reaches ShowPage through the message table, and ShowPage
 * switches visibility, check marks and layout together. A page that could not be created stays a
 * null pointer, so code that touches a page tests for null first. currentPage_ is 0 for the shape
 * page and 1 for the style page.
 */
#include "drawing/ui/DrawObjView.h"

#include "drawing/LineColorXml.h"
#include "drawing/ui/DlgDrawObj.h"
#include "drawing/ui/DlgDrawSet.h"
#include "platform/Dialogs.h"

namespace {

// The pictures of the two buttons: a pointer beside a square for the shapes, a thick and a
// dashed stroke for the styles.
std::unique_ptr<gdip::Image> DrawPageIcon(bool styles)
{
    auto bmp = std::make_unique<gdip::Bitmap>(16, 16);
    gdip::Graphics g(bmp.get());
    // Alpha 0 makes the ground transparent, so only the strokes drawn below show.
    g.Clear(0x00FFFFFF);
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    if (styles) {
        gdip::Pen thick(0xFFC0392B, 3.0f);
        g.DrawLine(&thick, 1.5f, 4.5f, 14.5f, 4.5f);
        gdip::SolidBrush dash(0xFF1E3A5F);
        // x takes 1, 6 and 11: three dashes 3 pixels wide with gaps of 2.
        for (int x = 1; x < 15; x += 5) g.FillRectangle(&dash, x, 10, 3, 2);
    } else {
        gdip::SolidBrush ink(0xFF1E3A5F);
        gdip::PointF arrow[7] = {{1, 1}, {1, 12}, {4, 9}, {6, 14}, {8, 13}, {6, 8}, {10, 8}};
        g.FillPolygon(&ink, arrow, 7);
        gdip::Pen edge(0xFF1F9D3A, 1.5f);
        g.DrawRectangle(&edge, gdip::RectF(9.5f, 2.5f, 5, 5));
    }
    return bmp;
}

}   // namespace

CDrawObjView::CDrawObjView() = default;

CDrawObjView::~CDrawObjView() { DestroyPages(); }

const MessageTable* CDrawObjView::StaticMessageTable()
{
    using M = MessageMap<CDrawObjView>;
    static const M table(nullptr, {
        M::Message(WM_CREATE, &CDrawObjView::OnCreate),
        M::Message(WM_SIZE, &CDrawObjView::OnSize),
        M::Command(ID_SHOW_SHAPE_PAGE, &CDrawObjView::OnShowShapePage),
        M::Command(ID_SHOW_STYLE_PAGE, &CDrawObjView::OnShowStylePage),
    });
    return &table;
}

LRESULT CDrawObjView::OnCreate(WPARAM, LPARAM)
{
    // The buttons are given raw pointers, so the images are kept in members and outlive this call.
    shapeIcon_ = DrawPageIcon(false);
    styleIcon_ = DrawPageIcon(true);
    if (toolbar_.Create(this)) {
        toolbar_.AddButton(CommandSpec{ID_SHOW_SHAPE_PAGE, u"选择", u"选择绘制对象", shapeIcon_.get()});
        toolbar_.AddButton(CommandSpec{ID_SHOW_STYLE_PAGE, u"绘制属性", u"绘制线条与填充", styleIcon_.get()});
    }
    const RECT shapeRect{0, 0, DialogUnitsToPixelsX(148), DialogUnitsToPixelsY(235)};
    shapePage_ = new CDlgDrawObj;
    // On failure the pointer goes back to null and the pane carries on with the other page.
    if (!shapePage_->CreatePage(this, shapeRect)) {
        delete shapePage_;
        shapePage_ = nullptr;
    }
    const RECT styleRect{0, 0, DialogUnitsToPixelsX(183), DialogUnitsToPixelsY(386)};
    stylePage_ = new CDlgDrawSet;
    if (!stylePage_->CreatePage(this, styleRect, LineColorXmlPath())) {
        delete stylePage_;
        stylePage_ = nullptr;
    }
    if (shapePage_) shapePage_->ShowWindow(SW_SHOW);
    if (stylePage_) stylePage_->ShowWindow(SW_HIDE);
    // Wide enough for the 200-pixel palettes and the list's scroll bar.
    SetMinimumWidth(230);
    toolbar_.SetChecked(ID_SHOW_SHAPE_PAGE, true);
    toolbar_.SetChecked(ID_SHOW_STYLE_PAGE, false);
    AdjustLayout();
    return 0;
}

LRESULT CDrawObjView::OnSize(WPARAM, LPARAM)
{
    AdjustLayout();
    return 0;
}

void CDrawObjView::AdjustLayout()
{
    // A call made before the window exists has nothing to measure.
    if (!IsCreated()) return;
    const RECT client = GetClientRect();
    const int32_t barHeight = toolbar_.FixedHeight();
    toolbar_.MoveTo(RECT{client.left, client.top, client.right, client.top + barHeight});
    // Just the current page is sized; the hidden one keeps its old rectangle until ShowPage makes
    // it current and calls here again.
    Window* page = currentPage_ == 0 ? static_cast<Window*>(shapePage_) : static_cast<Window*>(stylePage_);
    if (page && page->IsCreated()) page->MoveWindow(RECT{client.left, client.top + barHeight, client.right, client.bottom});
}

void CDrawObjView::ShowPage(int32_t page)
{
    if (currentPage_ == page) return;
    currentPage_ = page;
    if (shapePage_) shapePage_->ShowWindow(page == 0 ? SW_SHOW : SW_HIDE);
    if (stylePage_) stylePage_->ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    toolbar_.SetChecked(ID_SHOW_SHAPE_PAGE, page == 0);
    toolbar_.SetChecked(ID_SHOW_STYLE_PAGE, page == 1);
    AdjustLayout();
    Invalidate(false);
}

void CDrawObjView::OnShowShapePage() { ShowPage(0); }

void CDrawObjView::OnShowStylePage() { ShowPage(1); }

int CDrawObjView::DestroyPages()
{
    // Nulling the pointer lets DestroyPages run twice: the destructor calls it again after an
    // earlier explicit call, and then nothing is left to destroy.
    auto destroy = [](auto*& page) {
        if (!page) return;
        if (page->IsCreated()) page->DestroyWindow();
        delete page;
        page = nullptr;
    };
    destroy(shapePage_);
    destroy(stylePage_);
    return 0;
}
