/*
 * Holds the presets as separately allocated entries, together with a table of used ids, a pointer
 * to the selected entry and a flag that remembers removals. Append is the single way in and marks
 * the id; RemoveAt takes one entry out and frees its id. ResetBuiltins has to run before presets
 * are added, because the built-ins are addressed as positions 0 and 1 and everything from position
 * 2 on counts as the user's.
 */
#include "text/FontPresetList.h"

void UpdateLightFlag(WordsFormat& format)
{
    format.flags |= kFormatLightTested;
    const uint32_t c = format.colour;
    // The limit is exclusive and alpha plays no part: 0xFFD3D3D3 (211 each) is light, 0xFFD2FFFF
    // is not, since its red is exactly 210.
    const bool light = ((c >> 16) & 0xFF) > 210 && ((c >> 8) & 0xFF) > 210 && (c & 0xFF) > 210;
    if (light) format.flags |= kFormatLightColour;
    else format.flags &= ~kFormatLightColour;
}

FontPreset& FontPresetList::Append(int32_t fontId, const WordsFormat& format, bool locked)
{
    auto preset = std::make_unique<FontPreset>();
    preset->fontId = fontId;
    preset->format = format;
    preset->locked = locked;
    presets_.push_back(std::move(preset));
    if (fontId >= 0 && fontId < kFontIdCount) idInUse_[fontId] = true;
    return *presets_.back();
}

void FontPresetList::ResetBuiltins(const LOGFONTW& windowFont)
{
    presets_.clear();
    std::fill(std::begin(idInUse_), std::end(idInUse_), false);
    // The entries were just freed, and SelectByFontId writes through this pointer when it is not
    // null.
    selected_ = nullptr;
    userPresetsRemoved_ = false;
    WordsFormat format;
    format.font = windowFont;
    format.colour = 0xFF000000u;
    format.spacing = 0;
    format.lineWord = windowFont.lfHeight;
    Append(0, format, true);
    Append(1, format, true);
}

int FontPresetList::ApplyFormatToBuiltins(const WordsFormat& format)
{
    if (presets_.size() < 2) return -1;
    presets_[0]->format = format;
    WordsFormat vertical = format;
    vertical.spacing = format.lineWord;
    vertical.direction = kDirectionVertical;
    presets_[1]->format = vertical;
    return 0;
}

int FontPresetList::AddUserPreset(const WordsFormat& format)
{
    // With the built-ins holding 0 and 1 the search yields 2 at the lowest. If 2, 3 and 4 exist
    // and 3 is removed, the next preset gets 3 but stands last, so ids need not ascend along the
    // list.
    for (int32_t id = 0; id < kFontIdCount; ++id) {
        if (idInUse_[id]) continue;
        Append(id, format, false);
        return int(presets_.size()) - 1;
    }
    return -1;
}

int FontPresetList::AddStoredPreset(int32_t fontId, const WordsFormat& format)
{
    if (fontId < kFirstUserFontId || fontId >= kFontIdCount || idInUse_[fontId]) return -1;
    Append(fontId, format, false);
    return int(presets_.size()) - 1;
}

int FontPresetList::LoadFile(const WString& path)
{
    int added = 0;
    // Ids already in the list are refused and not counted, so existing presets win over those in
    // the file.
    for (const StoredFontPreset& stored : LoadFontXml(path))
        if (AddStoredPreset(stored.fontId, stored.format) >= 0) ++added;
    return added;
}

std::vector<StoredFontPreset> FontPresetList::UserPresets() const
{
    std::vector<StoredFontPreset> out;
    for (size_t i = 2; i < presets_.size(); ++i)
        out.push_back(StoredFontPreset{presets_[i]->fontId, presets_[i]->format});
    return out;
}

int FontPresetList::SaveFile(const WString& path) const
{
    if (presets_.size() < 3 && !userPresetsRemoved_) return 1;
    return SaveFontXml(path, UserPresets());
}

int FontPresetList::FirstDeleteRequested() const
{
    for (size_t i = 0; i < presets_.size(); ++i)
        if (presets_[i]->deleteRequested) return int(i);
    return -1;
}

int FontPresetList::RemoveAt(size_t index)
{
    // The index is unsigned, so a -1 from a failed search arrives as a huge value and is refused
    // here.
    if (index >= presets_.size() || presets_[index]->locked) return -1;
    FontPreset* preset = presets_[index].get();
    // Must come before the erase, which destroys the entry.
    if (selected_ == preset) selected_ = nullptr;
    if (preset->fontId >= 0 && preset->fontId < kFontIdCount) idInUse_[preset->fontId] = false;
    presets_.erase(presets_.begin() + std::ptrdiff_t(index));
    // Stays set until ResetBuiltins, even when presets are added later.
    userPresetsRemoved_ = true;
    return 0;
}

int FontPresetList::SelectByFontId(int32_t fontId)
{
    if (selected_) selected_->selected = false;
    selected_ = nullptr;
    for (auto& preset : presets_) {
        if (preset->fontId != fontId) continue;
        preset->selected = true;
        selected_ = preset.get();
        return 0;
    }
    return -1;
}

// With nothing selected the search is for null, which no entry matches, so the result is -1.
int FontPresetList::SelectedIndex() const { return IndexOf(selected_); }

int FontPresetList::IndexOf(const FontPreset* preset) const
{
    for (size_t i = 0; i < presets_.size(); ++i)
        if (presets_[i].get() == preset) return int(i);
    return -1;
}

bool FontPresetList::IsIdInUse(int32_t fontId) const
{
    return fontId >= 0 && fontId < kFontIdCount && idInUse_[fontId];
}
