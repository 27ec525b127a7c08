// The line and fill styles the style palette offers: two built-in line styles (an invisible one
// and a thin black one) and one built-in fill (none), followed by the user's own, which are kept
// in LineColor.xml beside the executable. The list also knows the palette's geometry: one 22-pixel
// row per style in each column, in a canvas that grows in 300-pixel steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/ShapeStyles.h"
#include "platform/Text.h"

constexpr int32_t kStyleRowHeight = 22;
constexpr int32_t kStyleCanvasStep = 300;
constexpr size_t kBuiltinLineStyles = 2;
constexpr size_t kBuiltinFillStyles = 1;
// The most rows a column holds, built-in rows included; a longer file is cut there, and adding
// stops there, so the palette's canvas stays a sane size (about 18 MB at most).
constexpr size_t kMaxStyleRows = 1024;

enum StyleColumn : int32_t { kLineColumn = 0, kFillColumn = 1 };

// The canvas height that holds rows rows: the next multiple of 300 above 22 × rows.
inline int32_t StyleCanvasHeightFor(size_t rows)
{
    return (int32_t(kStyleRowHeight * int64_t(rows) / kStyleCanvasStep) + 1) * kStyleCanvasStep;
}

// A new row r needs a larger canvas when its bottom reaches the canvas height.
inline bool StyleRowNeedsGrowth(size_t row, int32_t canvasHeight)
{
    return kStyleRowHeight * int64_t(row) + kStyleRowHeight >= canvasHeight;
}

// What the line dialog makes: those fields, every other byte 0.
LineStyle MakeLineStyle(int32_t width, uint32_t argb, uint8_t dash, uint8_t startCap, uint8_t endCap);
// What the fill dialog makes: flags kFillNone when not filled, every other byte 0.
FillStyle MakeFillStyle(uint32_t argb, bool filled);

class ShapeStyleList {
public:
    ShapeStyleList() { ResetBuiltins(); }

    // Only the built-in rows remain; no row is selected.
    void ResetBuiltins();

    const std::vector<LineStyle>& Lines() const { return lines_; }
    const std::vector<FillStyle>& Fills() const { return fills_; }
    size_t RowCount(StyleColumn column) const { return column == kLineColumn ? lines_.size() : fills_.size(); }
    size_t MaxRowCount() const { return lines_.size() > fills_.size() ? lines_.size() : fills_.size(); }
    // (floor(22 × the longer column / 300) + 1) × 300.
    int32_t CanvasHeight() const { return StyleCanvasHeightFor(MaxRowCount()); }

    // Appends a user row; its index, or -1 when the column is full.
    int AddLine(const LineStyle& style);
    int AddFill(const FillStyle& style);

    // A user row (not built in) that exists.
    bool IsUserRow(StyleColumn column, int32_t row) const;
    // Removes a user row. The column's selected row is cleared when it was that row and moves up
    // with its style when it was below it. 0, or -1 for a built-in or missing row.
    int Delete(StyleColumn column, int32_t row);

    int32_t SelectedRow(StyleColumn column) const { return column == kLineColumn ? selectedLine_ : selectedFill_; }
    void Select(StyleColumn column, int32_t row);

    // The user rows only, in row order (what LineColor.xml holds).
    std::vector<LineStyle> UserLines() const;
    std::vector<FillStyle> UserFills() const;

    // Appends the user styles of a LineColor.xml, as many as the columns hold. 0, or -1 when the
    // file is missing or unreadable (then nothing is added).
    int LoadFile(const WString& path);
    // 0 written, 1 nothing to write (no user style: the file stays as it was), -1 failed.
    int SaveFile(const WString& path) const;

private:
    std::vector<LineStyle> lines_;
    std::vector<FillStyle> fills_;
    int32_t selectedLine_ = -1;
    int32_t selectedFill_ = -1;
};
