// The drawing pane "自绘设置": a two-button toolbar over two pages, one shown at a time: the
// shape palette (what to draw) and the style palette (how it looks).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Framework.h"
#include "platform/Graphics.h"

class CDlgDrawObj;
class CDlgDrawSet;

// The toolbar's commands.
constexpr UINT ID_SHOW_STYLE_PAGE = 143;
constexpr UINT ID_SHOW_SHAPE_PAGE = 144;

class CDrawObjView : public DockablePane {
public:
    CDrawObjView();
    ~CDrawObjView() override;

    // Destroys and deletes the shape page, then the style page (the main frame, when it closes).
    int DestroyPages();

    void AdjustLayout();
    CDlgDrawObj* ShapePage() const { return shapePage_; }
    CDlgDrawSet* StylePage() const { return stylePage_; }
    int32_t CurrentPage() const { return currentPage_; }
    ChildToolBar& Toolbar() { return toolbar_; }

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnCreate(WPARAM w, LPARAM l);
    LRESULT OnSize(WPARAM w, LPARAM l);
    void OnShowShapePage();
    void OnShowStylePage();

private:
    void ShowPage(int32_t page);

    ChildToolBar toolbar_;
    CDlgDrawObj* shapePage_ = nullptr;   // owned
    CDlgDrawSet* stylePage_ = nullptr;   // owned
    int32_t currentPage_ = 0;
    std::unique_ptr<gdip::Image> shapeIcon_;
    std::unique_ptr<gdip::Image> styleIcon_;
};
