// The single-line text field of the skinned dialogs. Its text is a list of character cells in
// one format; each character is drawn once, with the user's hand-made glyph in use for it or
// with the font, into an off-screen text bitmap that scrolls behind the visible text rectangle,
// and the face shows the visible part with the selection over it. A clear button at the right
// end empties the field.
//
// While the field is being edited, the dialog's one hidden input window (CDlgEditInput) stands
// exactly over it: it holds the keyboard focus, the caret and the mouse, shows the field's face
// and hands keys and mouse to the field in field coordinates.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/TextRecords.h"
#include "controls/SkinSurface.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

class CDlgEditInput;

enum EditFieldState : int32_t {
    EditIdle = 0,        // no caret
    EditBeforeCell = 1,  // the caret stands before the cell at the caret index
    EditAtEnd = 2,       // the caret stands after the last cell (index: the last cell, -1 when empty)
    EditSelecting = 3,   // a drag selection from the cell at the caret index to the selection end
};

class CGlyphEdit {
public:
    CGlyphEdit();
    ~CGlyphEdit();
    CGlyphEdit(const CGlyphEdit&) = delete;
    CGlyphEdit& operator=(const CGlyphEdit&) = delete;

    // ---- Set-up, drawing and values ----------------------------------------------------------

    void LoadClearButtonImages(const WString& folder);
    // 0, or -1 when the field's surfaces cannot be had.
    int Create(Window* parent, const DC* background, CDlgEditInput* input, const RECT& rect, int32_t srcX,
               int32_t srcY);
    // Copies the face to the rect unless the input window stands over the field.
    void Paint(DC& dc) const;
    int ClearAll();
    bool IsIntegerText() const;
    // The text as a number; -1 when it is none or does not fit in 32 bits.
    int GetInt(int32_t& value) const;
    int GetSingleChar(char16_t& code) const;
    void FreeResources();

    void LayoutFrom(int32_t index, int32_t x);
    int32_t TextWidth() const;
    int ResetTextBitmap(int32_t textWidth);
    int ResizeTextBitmap(int32_t keptWidth, int32_t textWidth);
    int EraseFrom(int32_t index);
    int RenderFrom(int32_t index);
    void ComposeFace();
    void DrawClearButton();
    void DeleteAllCells();

    // ---- Mouse from the dialog (dialog coordinates) ------------------------------------------

    int OnLButtonDown(int32_t x, int32_t y);
    int OnLButtonUp(int32_t x, int32_t y);
    int OnMouseMove(POINT point);
    // A first text, set while the dialog initialises.
    int SetText(const WString& text);
    // Draws every character again with the glyph now in use for it (after a new version was
    // saved); caret, scroll and selection stay. -1 for an empty field.
    int RefreshGlyphs();

    // ---- From the input window (field coordinates) ------------------------------------------

    int OnInputLButtonDown(int32_t x, int32_t y);
    int OnInputMouseMove(bool captured, int32_t x, int32_t y);
    int InsertChar(char16_t code);
    int Backspace();
    int DeleteForward();
    int CaretLeft();
    int CaretRight();
    int Copy();
    int Paste();
    int DeleteSelection();

    void HitTest(int32_t x, int32_t y);
    int CellAtX(int32_t& index, int32_t x) const;
    void MarkRange(int32_t from, int32_t to, bool selected);
    int EndSelection();
    int InsertString(const WString& text);
    int GetSelectedText(WString& text) const;

    // ---- Inspection ---------------------------------------------------------------------------

    const RECT& Rect() const { return rect_; }
    const RECT& TextRect() const { return textRect_; }
    const RECT& ClearRect() const { return clearRect_; }
    int32_t State() const { return state_; }
    int32_t CaretIndex() const { return caretIndex_; }
    int32_t SelectionEnd() const { return selectionEnd_; }
    int32_t CaretX() const { return caretX_; }
    int32_t CaretY() const { return caretY_; }
    int32_t CaretTextX() const { return caretTextX_; }
    int32_t Scroll() const { return scroll_; }
    int32_t TextBitmapWidth() const { return textBitmapWidth_; }
    bool IsActive() const { return active_ != 0; }
    uint8_t ClearState() const { return clearState_; }
    const std::vector<WordCell>& Cells() const { return cells_; }
    WString Text() const;
    const SkinSurface& Face() const { return face_; }
    const gdip::Bitmap* TextBitmap() const { return textBitmap_.get(); }
    const WordsRun& Run() const { return run_; }

private:
    int32_t TextRectWidth() const { return textRect_.right - textRect_.left; }
    int32_t TextRectHeight() const { return textRect_.bottom - textRect_.top; }
    int32_t CellRight(int32_t i) const;
    int32_t LastIndex() const { return int32_t(cells_.size()) - 1; }
    WordCell MakeCell(char16_t code) const;
    // The cell's kind and glyph id from the glyph in use for its code.
    void LookUpGlyph(WordCell& cell) const;
    std::unique_ptr<gdip::Bitmap> NewTextBitmap(int32_t width) const;
    static int32_t BitmapWidthFor(int32_t textWidth);
    // The scroll rules after a caret move; re-composes and repaints when the scroll changed.
    void ApplyRightRule();
    void ApplyLeftRule();
    void FinishCaretMove();
    void Deactivate();
    void InvalidateInput();
    void InvalidateInDialog();
    void MoveCaret();
    void ShowCaretHere();
    void ShowOrHideCaretAfterScroll();
    void SetClearState(uint8_t state, bool inInputWindow);
    bool InputStandsOverThis() const;

    RECT rect_{};
    RECT textRect_{};
    RECT clearRect_{};
    Window* parent_ = nullptr;
    CDlgEditInput* input_ = nullptr;
    WordsRun run_;                 // the format (the cells are kept below)
    std::vector<WordCell> cells_;
    int32_t caretIndex_ = -1;
    int32_t selectionEnd_ = -1;
    int32_t caretX_ = 0;
    int32_t caretY_ = 0;
    int32_t caretTextX_ = 0;
    int32_t textTop_ = 0;
    uint8_t active_ = 0;
    SkinSurface background_;
    SkinSurface face_;
    std::unique_ptr<gdip::Bitmap> textBitmap_;
    int32_t scroll_ = 0;
    int32_t textBitmapWidth_ = 256;
    int32_t state_ = EditIdle;
    int32_t stateBeforeDrag_ = EditIdle;
    int32_t caretHeight_ = 19;
    POINT pressPoint_{};
    std::unique_ptr<gdip::Image> clearNormal_, clearPressed_, clearHover_;
    uint8_t clearState_ = 0;
    std::unique_ptr<gdip::Font> font_;
};
