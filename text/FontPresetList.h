// The list of text format presets behind the font pane: two built-in presets (ids 0 and 1, locked:
// the frame's text format and its vertical twin) and the user's presets with ids 2 to 255, in
// display order. It keeps the table of ids in use, the selected preset and what Font.xml needs.
// The pane's rows show these entries; the list owns them, and an entry's address stays the same
// until it is removed.
#pragma once

#include <cstdint>
#include <algorithm>
#include <memory>
#include <vector>

#include "common/TextRecords.h"
#include "text/FontXml.h"

struct FontPreset {
    int32_t fontId = -1;
    WordsFormat format;
    bool locked = false;            // the built-in presets can be neither edited nor deleted
    bool selected = false;
    bool deleteRequested = false;
};

class FontPresetList {
public:
    FontPresetList() = default;
    FontPresetList(const FontPresetList&) = delete;
    FontPresetList& operator=(const FontPresetList&) = delete;

    // Empties the list and makes the two built-in presets from a window's font: all zero but the
    // font, opaque black, spacing 0 and the line word equal to the font's height.
    void ResetBuiltins(const LOGFONTW& windowFont);
    // The built-in presets take a format: the first as it is, the second made vertical with the
    // column width equal to the line height. -1 with fewer than two presets.
    int ApplyFormatToBuiltins(const WordsFormat& format);

    // A new user preset with the lowest free id, appended at the end; its index, or -1 when every
    // id is in use.
    int AddUserPreset(const WordsFormat& format);
    // A preset read from Font.xml; -1 (nothing added) when its id is outside 2..255 or in use.
    int AddStoredPreset(int32_t fontId, const WordsFormat& format);

    // Reads the presets of a Font.xml and appends them; the number added.
    int LoadFile(const WString& path);
    // Writes the user presets. Nothing is written (1) while there are none and none have been
    // deleted since the list was filled, so an older file stays as it was; when the user deleted
    // them all, an empty list is written so that they stay deleted. 0 written, -1 failed.
    int SaveFile(const WString& path) const;
    std::vector<StoredFontPreset> UserPresets() const;

    // The first entry asked to be deleted, or -1.
    int FirstDeleteRequested() const;
    // Removes an unlocked entry; its id becomes free. -1 for a bad index or a locked entry.
    int RemoveAt(size_t index);

    // Selects the first entry with the id, unselecting the old one; -1 (nothing selected) when no
    // entry has it.
    int SelectByFontId(int32_t fontId);
    int SelectedIndex() const;
    const FontPreset* Selected() const { return selected_; }

    size_t Count() const { return presets_.size(); }
    FontPreset& At(size_t index) { return *presets_[index]; }
    const FontPreset& At(size_t index) const { return *presets_[index]; }
    int IndexOf(const FontPreset* preset) const;
    bool IsIdInUse(int32_t fontId) const;

private:
    FontPreset& Append(int32_t fontId, const WordsFormat& format, bool locked);

    std::vector<std::unique_ptr<FontPreset>> presets_;
    bool idInUse_[kFontIdCount] = {};
    FontPreset* selected_ = nullptr;
    bool userPresetsRemoved_ = false;
};

// Marks a format's colour as light (all of red, green and blue above 210, shown as light grey)
// or not, and records that the test has been made.
void UpdateLightFlag(WordsFormat& format);
