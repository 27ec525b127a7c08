/*
 * Keeps the palette's line and fill rows in two vectors, with the built-in rows always at the
 * front and a selected row for each column. Deleting and saving rely on that order to tell the
 * user's rows from the built-in ones. Loading appends to what is there, so ResetBuiltins has to
 * come first when the file's styles should replace the current user rows.
 */
#include "drawing/ShapeStyleList.h"

#include "drawing/LineColorXml.h"

LineStyle MakeLineStyle(int32_t width, uint32_t argb, uint8_t dash, uint8_t startCap, uint8_t endCap)
{
    LineStyle style;
    style.width = uint16_t(width);
    style.dashStyle = dash;
    style.startCap = startCap;
    style.endCap = endCap;
    style.color = argb;
    return style;
}

FillStyle MakeFillStyle(uint32_t argb, bool filled)
{
    FillStyle style;
    style.color = argb;
    style.flags = filled ? 0 : kFillNone;
    return style;
}

void ShapeStyleList::ResetBuiltins()
{
    lines_.clear();
    fills_.clear();
    // An invisible white line (dash 5 draws nothing), a thin black one, and no fill.
    lines_.push_back(MakeLineStyle(1, 0xFFFFFFFFu, 5, 0, 0));
    lines_.push_back(MakeLineStyle(1, 0xFF000000u, 0, 0, 0));
    fills_.push_back(MakeFillStyle(0xFFFFFFFFu, false));
    selectedLine_ = selectedFill_ = -1;
}

int ShapeStyleList::AddLine(const LineStyle& style)
{
    if (lines_.size() >= kMaxStyleRows) return -1;
    lines_.push_back(style);
    return int(lines_.size() - 1);
}

int ShapeStyleList::AddFill(const FillStyle& style)
{
    if (fills_.size() >= kMaxStyleRows) return -1;
    fills_.push_back(style);
    return int(fills_.size() - 1);
}

bool ShapeStyleList::IsUserRow(StyleColumn column, int32_t row) const
{
    const size_t builtins = column == kLineColumn ? kBuiltinLineStyles : kBuiltinFillStyles;
    // The sign is checked before the cast, which would turn a negative row into a huge index.
    return row >= 0 && size_t(row) >= builtins && size_t(row) < RowCount(column);
}

int ShapeStyleList::Delete(StyleColumn column, int32_t row)
{
    if (!IsUserRow(column, row)) return -1;
    int32_t& selected = column == kLineColumn ? selectedLine_ : selectedFill_;
    // Adjusted so that the selection stays on the same style: with row 5 selected, deleting row 3
    // makes it 4.
    if (selected == row) selected = -1;
    else if (selected > row) --selected;
    if (column == kLineColumn) lines_.erase(lines_.begin() + row);
    else fills_.erase(fills_.begin() + row);
    return 0;
}

void ShapeStyleList::Select(StyleColumn column, int32_t row)
{
    // A row that does not exist clears the selection; built-in rows can be selected.
    if (row < 0 || size_t(row) >= RowCount(column)) row = -1;
    (column == kLineColumn ? selectedLine_ : selectedFill_) = row;
}

std::vector<LineStyle> ShapeStyleList::UserLines() const
{
    // The offset cannot pass the end, because Delete refuses the built-in rows.
    return std::vector<LineStyle>(lines_.begin() + kBuiltinLineStyles, lines_.end());
}

std::vector<FillStyle> ShapeStyleList::UserFills() const
{
    return std::vector<FillStyle>(fills_.begin() + kBuiltinFillStyles, fills_.end());
}

int ShapeStyleList::LoadFile(const WString& path)
{
    StoredShapeStyles stored;
    // The limits are the room left in each column, 1022 lines and 1023 fills when only the
    // built-in rows are present. Reading into a separate object leaves the list untouched on
    // failure.
    if (!LoadLineColorXml(path, stored, kMaxStyleRows - lines_.size(), kMaxStyleRows - fills_.size())) return -1;
    lines_.insert(lines_.end(), stored.lines.begin(), stored.lines.end());
    fills_.insert(fills_.end(), stored.fills.begin(), stored.fills.end());
    return 0;
}

int ShapeStyleList::SaveFile(const WString& path) const
{
    if (lines_.size() <= kBuiltinLineStyles && fills_.size() <= kBuiltinFillStyles) return 1;
    return SaveLineColorXml(path, UserLines(), UserFills());
}
