// The drop-down list of the skinned dialogs: a face showing the selected item's text and an arrow
// at its right end. A click on the arrow opens the list under the box in a popup window, one
// 20-pixel row per item; a click on a row selects it and closes the list, and so does the pointer
// leaving the list for the dialog. Item texts are drawn as the edit field draws its text: each
// character with the user's hand-made glyph in use for it, or with the font.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/TextRecords.h"
#include "controls/SkinSurface.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

class CDlgComboDrop;
class CPngComboBox;

constexpr int32_t kComboRowHeight = 20;

// One row of the list.
class CComboItem {
public:
    CComboItem() = default;
    ~CComboItem();
    CComboItem(const CComboItem&) = delete;
    CComboItem& operator=(const CComboItem&) = delete;

    // The row at rect in the popup's client coordinates.
    int Create(const DC* compatible, CPngComboBox* owner, const RECT& rect);
    // Lays the characters out and draws them into the text bitmap; -1 for an empty text.
    int SetText(const WString& text);
    // The row's face: white, the text centred, the selected and hover overlays.
    void DrawFace();
    // The text centred into a rectangle of a DC, without the white fill and the overlays.
    void DrawTextCentred(DC& target, const RECT& rect) const;
    // Sets the hover flag from the point; true when it changed.
    bool OnMouseMove(int32_t x, int32_t y);
    void Free();

    const RECT& Rect() const { return rect_; }
    int32_t Index() const { return index_; }
    void SetIndex(int32_t index) { index_ = index; }
    bool IsSelected() const { return selected_ != 0; }
    void SetSelected(bool on) { selected_ = on ? 1 : 0; }
    bool IsHovered() const { return hover_ != 0; }
    void SetHovered(bool on) { hover_ = on ? 1 : 0; }
    const SkinSurface& Face() const { return face_; }
    const std::vector<WordCell>& Cells() const { return cells_; }
    int32_t TextRight() const { return textRight_; }
    int32_t TextBitmapWidth() const { return textBitmapWidth_; }

private:
    // The text bitmap's extent drawn centred into (x, y, w, h) of a graphics surface.
    void DrawCentred(gdip::Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h) const;

    RECT rect_{};
    CPngComboBox* owner_ = nullptr;
    std::unique_ptr<gdip::Bitmap> textBitmap_;
    SkinSurface face_;
    int32_t textBitmapWidth_ = 256;
    int32_t textBitmapHeight_ = 32;
    int32_t textRight_ = 3;
    int32_t textBottom_ = 22;
    WordsRun run_;
    std::vector<WordCell> cells_;
    int32_t index_ = 0;
    uint8_t selected_ = 0;
    uint8_t hover_ = 0;
};

class CPngComboBox {
public:
    CPngComboBox() = default;
    ~CPngComboBox() { FreeResources(); }
    CPngComboBox(const CPngComboBox&) = delete;
    CPngComboBox& operator=(const CPngComboBox&) = delete;

    // folder + "\res\ComboBtnUp.png" (list open) and "\res\ComboBtnDown.png" (closed).
    void LoadArrowImages(const WString& folder);
    // The box at rect of the dialog; the background under it is taken from the dialog's
    // background image at the box's own coordinates. Always 0.
    int Create(const DC* background, Window* parent, CDlgComboDrop* drop, const RECT& rect);
    int AddItem(const WString& text);
    // Selects row 0; -1 when there are no rows or row 0 is selected already.
    int SelectFirst();
    int SetItemSelected(int32_t index, bool selected);

    // The dialog's mouse (dialog coordinates).
    int OnLButtonDown(int32_t x, int32_t y);
    int OnMouseMove(POINT point);
    // The popup's mouse and paint (popup coordinates).
    int OnListLButtonDown(int32_t x, int32_t y);
    int OnListMouseMove(int32_t x, int32_t y);
    void PaintList(DC& dc);

    void DrawFace();
    void DrawArrow();
    // Copies the face to the box's rect in the dialog.
    void Paint(DC& dc) const;
    void FreeResources();

    int32_t Selected() const { return selected_; }
    bool IsOpen() const { return open_ != 0; }
    const RECT& Rect() const { return rect_; }
    const RECT& DropRect() const { return dropRect_; }
    const RECT& ArrowRect() const { return arrowRect_; }
    size_t ItemCount() const { return rows_.size(); }
    const CComboItem& Item(size_t i) const { return *rows_[i]; }
    const SkinSurface& Face() const { return face_; }

private:
    void Open();
    void Close();
    void InvalidateArrowSquare();
    void InvalidateTextPart();

    Window* parent_ = nullptr;
    CDlgComboDrop* drop_ = nullptr;
    std::vector<std::unique_ptr<CComboItem>> rows_;
    RECT rect_{};
    int32_t w_ = 0;
    int32_t h_ = 0;
    RECT dropRect_{};
    RECT arrowRect_{};
    SkinSurface background_;
    SkinSurface face_;
    std::unique_ptr<gdip::Image> arrowUp_;
    std::unique_ptr<gdip::Image> arrowDown_;
    uint8_t open_ = 0;
    int32_t selected_ = -1;
};
