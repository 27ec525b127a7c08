// Font.xml: the user's text format presets, kept beside the executable.
//
//   <quorlen_version version_flag="5103"/>
//   <FontList>
//   <FontItem FontId="2" FontSet="..."/>
//   </FontList>
//
// FontSet holds the preset's 124 format bytes, each XORed with kFontSetMask and written as
// hexadecimal text, two digits a byte, so that every byte value survives the file and any code
// page. Older files hold the masked bytes themselves as the attribute's text, ending at the first
// byte that became 0; the reader still takes that form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextRecords.h"
#include "platform/Text.h"

class CXmlDocument;

// The mask only keeps the bytes from being read at a glance; it protects nothing.
constexpr uint8_t kFontSetMask = 0xA7;

// The version written; files below it predate the alpha channel and the field at byte 108.
constexpr int32_t kFontXmlVersion = 5103;

// Ids 0 and 1 belong to the two built-in presets; user presets take 2 to 255.
constexpr int32_t kFirstUserFontId = 2;
constexpr int32_t kFontIdCount = 256;

struct StoredFontPreset {
    int32_t fontId = -1;
    WordsFormat format;
};

// The FontSet text of a format (248 hexadecimal digits) and back. The reader takes 248
// hexadecimal digits as the written form; any other text is the raw masked form: at most 124
// bytes, padded with zero bytes before unmasking.
std::string EncodeFontSet(const WordsFormat& format);
WordsFormat DecodeFontSet(std::string_view value);

// A file below kFontXmlVersion: the colour becomes opaque and the field at byte 108 is cleared.
void UpgradeOldFontSet(WordsFormat& format);

// What a loaded format must be before a text box may use it: a terminated face name, a height of
// 1 to 1000 pixels, direction 0 or 1, and spacing and line words of 0 to 2000 pixels.
bool IsSoundStoredFormat(const WordsFormat& format);

// The presets a parsed Font.xml holds, in file order. Items whose id is outside 2..255 or taken
// by an earlier item, and items whose format is not sound, are skipped.
std::vector<StoredFontPreset> ReadFontPresets(CXmlDocument& doc);
// Builds the document for a list of presets (an empty list gives an empty FontList). False when
// an insert or an attribute could not be made.
bool BuildFontPresetDocument(const std::vector<StoredFontPreset>& presets, CXmlDocument& doc);

// A list of 254 presets takes some 70 KB; a file beyond this is no list of presets.
constexpr size_t kMaxFontXmlBytes = size_t(1) << 20;

// Reads the file; a missing file, a folder, anything but a regular file and a file over
// kMaxFontXmlBytes give no presets.
std::vector<StoredFontPreset> LoadFontXml(const WString& path);
// Writes the file whole or not at all (the old file stays when the write fails). 0 or -1.
int SaveFontXml(const WString& path, const std::vector<StoredFontPreset>& presets);

// The executable folder + "/Font.xml".
WString FontXmlPath();
