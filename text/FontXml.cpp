#include "text/FontXml.h"

#include <algorithm>
#include <cstring>

#include "common/MaskedRecordText.h"
#include "common/Utilities.h"
#include "platform/Files.h"
#include "xml/XmlDocument.h"
#include "xml/XmlFile.h"

namespace {

constexpr size_t kFormatBytes = sizeof(WordsFormat);
constexpr int32_t kMaxStoredHeight = 1000;
constexpr int32_t kMaxStoredWord = 2000;

// A decimal number as the file writes it: optional blanks and sign, then digits as far as they
// go, read in 64 bits and saturated; text that is no number reads as 0.
int64_t ParseDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < (int64_t(1) << 40)) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}   // namespace

std::string EncodeFontSet(const WordsFormat& format) { return EncodeMaskedRecord(&format, kFormatBytes, kFontSetMask); }

WordsFormat DecodeFontSet(std::string_view value)
{
    WordsFormat format;
    DecodeMaskedRecord(value, &format, kFormatBytes, kFontSetMask);
    return format;
}

void UpgradeOldFontSet(WordsFormat& format)
{
    format.colour |= 0xFF000000u;
    format.tag = 0;
}

bool IsSoundStoredFormat(const WordsFormat& format)
{
    const char16_t* face = format.font.lfFaceName;
    if (std::find(face, face + LF_FACESIZE, u'\0') == face + LF_FACESIZE) return false;
    if (format.font.lfHeight < 1 || format.font.lfHeight > kMaxStoredHeight) return false;
    if (format.direction != kDirectionHorizontal && format.direction != kDirectionVertical) return false;
    if (format.spacing < 0 || format.spacing > kMaxStoredWord) return false;
    if (format.lineWord < 0 || format.lineWord > kMaxStoredWord) return false;
    return true;
}

std::vector<StoredFontPreset> ReadFontPresets(CXmlDocument& doc)
{
    std::vector<StoredFontPreset> out;
    bool current = false;
    if (doc.FindElement("quorlen_version"))
        current = ParseDecimal(doc.GetAttribute("version_flag")) >= kFontXmlVersion;
    if (!doc.FindElement("FontList")) return out;
    bool taken[kFontIdCount] = {};
    while (doc.FindChildElement("FontItem")) {
        const uint32_t item = doc.GetChildElement();
        const int64_t id = ParseDecimal(doc.GetElementAttribute(item, "FontId"));
        if (id < kFirstUserFontId || id >= kFontIdCount || taken[id]) continue;
        WordsFormat format = DecodeFontSet(doc.GetElementAttribute(item, "FontSet"));
        if (!current) UpgradeOldFontSet(format);
        if (!IsSoundStoredFormat(format)) continue;
        taken[id] = true;
        out.push_back(StoredFontPreset{int32_t(id), format});
    }
    return out;
}

bool BuildFontPresetDocument(const std::vector<StoredFontPreset>& presets, CXmlDocument& doc)
{
    doc.SetText();
    if (!doc.InsertElement("quorlen_version")) return false;
    if (!doc.SetAttributeInt(doc.GetCurrentElement(), "version_flag", kFontXmlVersion)) return false;
    if (!doc.InsertElement("FontList")) return false;
    for (const StoredFontPreset& preset : presets) {
        if (!doc.InsertElement("FontItem", {}, kXmlInsertChild)) return false;
        doc.EnterElement();
        const uint32_t item = doc.GetCurrentElement();
        if (!doc.SetAttributeInt(item, "FontId", preset.fontId)) return false;
        if (!doc.SetAttribute(item, "FontSet", EncodeFontSet(preset.format))) return false;
        if (!doc.ExitElement()) return false;
    }
    return true;
}

std::vector<StoredFontPreset> LoadFontXml(const WString& path)
{
    // The path stays wide all the way to the file system, so a folder of any name serves. Only a
    // regular file is read, opened without blocking, so a pipe or a device put under that name is
    // refused at once, and so is a file far larger than any list of presets.
    std::string raw, records, text;
    uint32_t flags = 0;
    if (!ReadWholeFile(path, raw, kMaxFontXmlBytes)) return {};
    if (!DecodeDocumentBytes(flags, std::move(raw), records, text)) return {};
    CXmlDocument doc;
    doc.SetText(text);
    doc.Parse();
    return ReadFontPresets(doc);
}

int SaveFontXml(const WString& path, const std::vector<StoredFontPreset>& presets)
{
    CXmlDocument doc;
    if (!BuildFontPresetDocument(presets, doc)) return -1;
    // A new document has no byte-order mark: the file is its UTF-8 text as it stands.
    const std::string& text = doc.GetText();
    return WriteFileAtomic(path, text.data(), text.size()) ? 0 : -1;
}

WString FontXmlPath() { return GetExeFolder() + u"/Font.xml"; }
