// The paged strip of word management: every stored version of the managed character as a cell,
// in the order the glyph database lists them, shown eight to a page. A cell (its record read,
// its image decoded, its surfaces and buttons made) is built when its page is first shown; a
// version whose record is not sound leaves the strip then, as if it had never been listed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/SkinSurface.h"
#include "glyphs/GlyphRecord.h"
#include "platform/Window.h"

class CWordNoteItem;

class CWordNoteList {
public:
    static constexpr int32_t kPage = 8;

    CWordNoteList();
    ~CWordNoteList();
    CWordNoteList(const CWordNoteList&) = delete;
    CWordNoteList& operator=(const CWordNoteList&) = delete;

    // Keeps the dialog and the executable folder and copies the dialog background under the strip.
    int CreateBackground(Window* dialog, const DC* background, int32_t srcX, int32_t srcY, const WString& exeFolder);
    void Clear();
    void SetCharacter(char16_t code, int32_t halfFlag);
    // Appends a version to the strip; its cell is built when its page is shown.
    void AddVersion(int32_t wordId);
    void ShowFirstGroup();
    int PrevGroup();
    int NextGroup();
    // Makes the cell's version the one in use (database, cells and glyph cache).
    void SetInUse(int32_t wordId, CWordNoteItem* cell);
    // Takes out the first cell whose version was deleted.
    void RemoveDeleted();
    void FreeAll();

    void Draw(DC& dc) const;
    // Mouse in dialog coordinates.
    int32_t OnLButtonDown(bool dialogHasCapture, int32_t x, int32_t y);
    void OnLButtonUp(int32_t x, int32_t y);
    void OnMouseMove(int32_t x, int32_t y);

    const RECT& StripRect() const { return strip_; }
    const DC* StripBackground() const { return &background_.Dc(); }
    Window* Dialog() const { return dialog_; }
    const WString& ExeFolder() const { return exeFolder_; }
    char16_t Code() const { return code_; }
    int32_t FirstIndex() const { return first_; }
    int32_t CellCount() const { return int32_t(versions_.size()); }
    // The cell of the i-th version; null while its page has not been shown.
    CWordNoteItem* CellAt(int32_t i) const { return versions_[size_t(i)].cell.get(); }
    const std::vector<CWordNoteItem*>& Shown() const { return shown_; }
    void InvalidateStrip(const RECT& stripPart);

private:
    struct Version {
        int32_t wordId = -1;
        std::unique_ptr<CWordNoteItem> cell;
    };
    void ShowFrom(int32_t first);
    // The shown list made again from the first index: up to a page of cells, built as needed.
    void CollectPage();
    // Builds the i-th version's cell in a slot; false when its record is not sound or its
    // surfaces cannot be had.
    bool Build(size_t i, int32_t slot);

    RECT strip_{25, 10, 593, 160};
    SkinSurface background_;
    std::vector<Version> versions_;
    std::vector<CWordNoteItem*> shown_;
    int32_t halfFlag_ = 0;
    char16_t code_ = 0;
    int32_t first_ = 0;
    Window* dialog_ = nullptr;
    WString exeFolder_;
};
