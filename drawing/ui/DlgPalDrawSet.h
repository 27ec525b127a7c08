// The scrolling list of the style palette: every line style as a sample line in the left cell of
// a 22-pixel row and every fill style as a swatch in the right cell. All rows are drawn once into
// one 200-pixel-wide canvas (grown in 300-pixel steps); painting copies it at the scroll offset.
// A click on a cell hands a copy of that style to the active sheet view; a right click on a user
// row offers to delete it.
#pragma once

#include <cstdint>

#include "drawing/ShapeStyleList.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

constexpr int32_t kStyleCanvasWidth = 200;
// The selection frame, COLORREF red 255, green 25, blue 25.
constexpr COLORREF kStyleSelectionColour = 0x1919FF;
constexpr COLORREF kStyleFrameColour = 0x787878;

class CDlgPalDrawSet : public Window {
public:
    CDlgPalDrawSet();
    ~CDlgPalDrawSet() override;

    // Creates the list as a child of the style page with the built-in rows and the styles of the
    // LineColor.xml at the path, and draws every row.
    bool CreatePalette(Window* page, const RECT& rect, const WString& lineColorPath);

    // The visible part of the canvas: the scroll bar gets range 0 .. canvas height and this page.
    void SetPageSize(int32_t pageHeight, int32_t pageWidth);

    // Append a user row and draw it, growing the canvas when the row reaches its end. 0, or -1
    // when the column is full.
    int AddLineStyle(int32_t width, uint32_t argb, uint8_t dash, uint8_t startCap, uint8_t endCap);
    int AddFillStyle(uint32_t argb, bool filled);
    // Deletes the user row of a column and draws the rows below it one row higher. 0 or -1.
    int DeleteStyleItem(StyleColumn column, int32_t row);
    // 0 written, 1 nothing to write, -1 failed.
    int SaveLineColorXml();
    // What a paint shows: white, the canvas at the scroll offset, the selected cells framed.
    void PaintInto(DC& dc);

    // Row geometry, in canvas coordinates.
    static RECT LineCell(int32_t row) { return RECT{1, 22 * row + 1, 150, 22 * row + 21}; }
    static RECT FillCell(int32_t row) { return RECT{160, 22 * row + 1, 180, 22 * row + 21}; }

    const ShapeStyleList& Styles() const { return list_; }
    int32_t CanvasHeight() const { return canvasHeight_; }
    const MemoryDC& Canvas() const { return canvasDC_; }
    int32_t PageHeight() const { return pageHeight_; }
    int32_t ContextRow() const { return contextRow_; }
    int32_t ContextColumn() const { return contextColumn_; }

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnVScroll(WPARAM w, LPARAM l);
    LRESULT OnMouseWheel(WPARAM w, LPARAM l);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnRButtonUp(WPARAM w, LPARAM l);
    void OnDeleteStyle();

private:
    void RenderPalette();
    // A canvas of the new height with the old content at its top and white below.
    bool ResizeCanvas(int32_t height);
    void ResetScrollBar(int32_t position);
    // Frames and draws the rows [from, to) of a column into the canvas.
    void DrawRows(StyleColumn column, size_t from, size_t to);
    // Whites out a column from a row to the canvas end.
    void EraseColumnFrom(StyleColumn column, int32_t row);
    // Grows the canvas when row would reach its end, and scrolls so the row shows.
    void GrowFor(size_t row);
    // The column and row a client point hits, or false.
    bool CellAt(POINT client, StyleColumn& column, int32_t& row) const;

    ShapeStyleList list_;
    WString path_;
    int32_t pageWidth_ = -1;
    int32_t pageHeight_ = -1;
    int32_t canvasHeight_ = kStyleCanvasStep;
    GdiBitmap canvas_;
    MemoryDC canvasDC_;
    int32_t contextRow_ = -1;
    int32_t contextColumn_ = -1;
};
