// One cell of the word management strip (64 x 150 pixels): one stored version of the managed
// character, its image fitted into the glyph box with a translucent red tint when it is the
// version in use, and its Use and Delete buttons.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/SkinSurface.h"
#include "glyphs/GlyphRecord.h"
#include "glyphs/ui/WordNoteButton.h"
#include "platform/Graphics.h"

class CWordNoteList;

class CWordNoteItem {
public:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 150;
    static constexpr int32_t kPitch = 72;

    CWordNoteItem() = default;
    ~CWordNoteItem() { FreeAll(); }
    CWordNoteItem(const CWordNoteItem&) = delete;
    CWordNoteItem& operator=(const CWordNoteItem&) = delete;

    // A cell in slot `slot` of the strip, with its box and buttons. 0, or -1 when its surfaces
    // cannot be had.
    int Create(CWordNoteList* list, int32_t slot, int32_t halfFlag);
    // Moves the cell to a slot: its buttons take their background from the new place.
    void MoveTo(int32_t slot);
    // Takes the record and decodes its image (none when the record gives none).
    void SetVersion(uint8_t inUse, int32_t wordId, GlyphRecord&& record);
    void DrawPreview();
    void ClearInUse();
    void MarkInUse();
    // Asks, deletes the version from the glyph database and the cache, and posts the removal.
    void Delete();
    // Repaints a rectangle given in cell coordinates, while the cell is shown.
    void InvalidateRect(const RECT& r);
    // The box and both button faces, at the strip's origin in the dialog.
    void Draw(DC& dc, POINT stripOrigin) const;
    // Mouse in dialog coordinates.
    int32_t OnLButtonDown(bool dialogHasCapture, int32_t x, int32_t y);
    void OnLButtonUp(int32_t x, int32_t y);
    void OnMouseMove(int32_t x, int32_t y);
    void FreeAll();

    bool InUse() const { return inUse_ != 0; }
    int32_t WordId() const { return wordId_; }
    bool IsShown() const { return shown_ != 0; }
    void SetShown(bool shown) { shown_ = shown ? 1 : 0; }
    bool IsDeleted() const { return deleted_ != 0; }
    const RECT& Rect() const { return rect_; }
    const RECT& BoxRect() const { return box_; }
    CWordNoteList* List() const { return list_; }
    const gdip::Image* Image() const { return image_.get(); }
    const SkinSurface& Box() const { return boxSurface_; }
    CWordNoteButton& UseButton() { return use_; }
    CWordNoteButton& DeleteButton() { return delete_; }

private:
    POINT CellToDialog() const;

    CWordNoteList* list_ = nullptr;
    RECT rect_{};
    RECT box_{};
    SkinSurface boxSurface_;
    uint8_t shown_ = 0;
    CWordNoteButton use_;
    CWordNoteButton delete_;
    int32_t inUse_ = 0;
    int32_t wordId_ = -1;
    int32_t halfFlag_ = 0;
    std::unique_ptr<gdip::Image> image_;
    uint8_t deleted_ = 0;
};
