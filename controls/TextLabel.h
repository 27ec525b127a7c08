// The static text of the skinned dialogs: one or more lines (a carriage return breaks the line)
// drawn with the font only, centred in the label over its piece of the dialog background. It
// takes no mouse input; the dialog sets its text and copies its face.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/TextRecords.h"
#include "controls/SkinSurface.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

class CTextLabel {
public:
    // Line pitch of the label's text.
    static constexpr int32_t kLinePitch = 19;

    CTextLabel();
    ~CTextLabel() { FreeResources(); }
    CTextLabel(const CTextLabel&) = delete;
    CTextLabel& operator=(const CTextLabel&) = delete;

    int Create(const DC* background, Window* parent, const RECT& rect, int32_t srcX, int32_t srcY);
    // 0, or -1 for an empty text (the label keeps what it showed).
    int SetText(const WString& text);
    void Paint(DC& dc) const;
    void FreeResources();
    void DeleteCells() { cells_.clear(); }

    const RECT& Rect() const { return rect_; }
    int32_t ExtentRight() const { return extentRight_; }
    int32_t ExtentBottom() const { return extentBottom_; }
    const std::vector<WordCell>& Cells() const { return cells_; }
    const gdip::Bitmap* TextBitmap() const { return textBitmap_.get(); }
    const SkinSurface& Face() const { return face_; }
    // Where the text bitmap is drawn on the face.
    POINT TextOrigin() const;

private:
    void BuildCells(const WString& text);
    void Layout();
    int SizeTextBitmap();
    void RenderText();
    void ComposeFace();

    RECT rect_{};
    Window* parent_ = nullptr;
    SkinSurface background_;
    SkinSurface face_;
    std::unique_ptr<gdip::Bitmap> textBitmap_;
    int32_t extentRight_ = 3;
    int32_t extentBottom_ = 3;
    WordsFormat format_;
    std::vector<WordCell> cells_;
};
