// The scrolling list of format presets inside the font pane: one row per preset, the two built-in
// ones first. It creates presets with the text format dialog, deletes the rows that ask for it,
// selects the preset the sheet view applies, and reads and writes Font.xml.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Window.h"
#include "text/FontPresetList.h"

class CDialogFont;

class CDialogPal : public Window {
public:
    CDialogPal();
    ~CDialogPal() override;

    // Creates the list hidden as a child of the pane, with its built-in rows and the presets of
    // Font.xml at the given path.
    bool CreatePalette(Window* parent, const RECT& rect, const WString& fontXmlPath);

    // The new-preset command: the format dialog in new mode, then a row with the lowest free id
    // at the end. Nothing when the dialog is cancelled, its result is invalid or every id is taken.
    int OnCreatePreset();
    // The save command: 0 written, 1 nothing to write, -1 failed.
    int SaveFontXml();
    int LoadFontXml();

    int SelectByFontId(int32_t fontId);
    // The selected preset's format; false when no preset is selected.
    bool SelectedFormat(WordsFormat& out) const;
    int ApplyFormatToBuiltins(const WordsFormat& format);

    // Destroys and deletes every row.
    void DeleteAllRows();
    void LayoutRows();

    size_t RowCount() const { return rows_.size(); }
    CDialogFont* Row(size_t index) const { return rows_[index]; }
    const FontPresetList& Presets() const { return list_; }
    int32_t RowHeight() const { return rowHeight_; }
    int32_t Pages() const { return pages_; }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
    DECLARE_MESSAGE_TABLE()

protected:
    virtual LRESULT OnVScroll(WPARAM w, LPARAM l);
    LRESULT OnDeleteFontPreset(WPARAM w, LPARAM l);
    LRESULT OnSize(WPARAM w, LPARAM l);

private:
    void InitScrollRange();
    void CreateBuiltinRows();
    // A row for the list's entry at that index, appended to the rows.
    bool AddRowFor(size_t index);
    void GrowPages();
    void DeleteRequestedRow();

    int32_t pages_ = 3;
    int32_t rowHeight_ = 0;
    int32_t page_ = 0;
    std::vector<CDialogFont*> rows_;   // owned, in display order, one per entry of list_
    FontPresetList list_;
    WString fontXmlPath_;
};
