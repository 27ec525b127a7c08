// The text format pane: the format presets the user picks for new text.
#pragma once

#include "common/TextRecords.h"
#include "platform/Framework.h"

class CPropertiesFontSet : public DockablePane {
public:
    // The frame's default text format, the first preset.
    int ApplyCurrentFormat(const WordsFormat& format);
    // Selects the preset with this id.
    int SelectByFontId(int32_t id);
    // The current preset's format; false when no preset is current.
    bool CurrentPresetFormat(WordsFormat& out) const;
    int ReleasePalette();

private:
    WordsFormat defaultFormat_;
    bool hasDefault_ = false;
};
