// The text format pane "字体设置": a toolbar with the create and save commands over the scrolling
// list of format presets.
#pragma once

#include <memory>

#include "common/TextRecords.h"
#include "platform/Framework.h"
#include "platform/Graphics.h"

class CDialogPal;

// The pane's commands.
constexpr UINT ID_CREATE_FONT = 32778;
constexpr UINT ID_SAVE_ALL_FONTS = 32779;

class CPropertiesFontSet : public DockablePane {
public:
    CPropertiesFontSet();
    ~CPropertiesFontSet() override;

    // The frame's text format becomes the two built-in presets.
    int ApplyCurrentFormat(const WordsFormat& format);
    // Selects the preset with this id.
    int SelectByFontId(int32_t id);
    // The current preset's format; false when no preset is current.
    bool CurrentPresetFormat(WordsFormat& out) const;
    // Frees the list and its rows when the main frame closes.
    int ReleasePalette();

    void AdjustLayout();
    CDialogPal* Palette() const { return palette_; }
    ChildToolBar& Toolbar() { return toolbar_; }

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnCreate(WPARAM w, LPARAM l);
    LRESULT OnSize(WPARAM w, LPARAM l);
    void OnCreateFont();
    void OnSaveAllFonts();

private:
    ChildToolBar toolbar_;
    CDialogPal* palette_ = nullptr;
    bool closing_ = false;
    std::unique_ptr<gdip::Image> createIcon_;
    std::unique_ptr<gdip::Image> saveIcon_;
};
