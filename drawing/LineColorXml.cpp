/*
 * Converts line and fill styles to masked text and back, and keeps them in a small XML document
 * with one list for each. Saving encodes the styles, builds both lists in memory and turns to the
 * file only once that has succeeded; loading parses the file, decodes each item and lets through
 * only styles that pass the soundness tests.
 */
#include "drawing/LineColorXml.h"

#include "common/MaskedRecordText.h"
#include "common/Utilities.h"
#include "xml/XmlDocument.h"

std::string EncodeLineSet(const LineStyle& style) { return EncodeMaskedRecord(&style, sizeof style, kLineColorMask); }

std::string EncodeColorSet(const FillStyle& style) { return EncodeMaskedRecord(&style, sizeof style, kLineColorMask); }

namespace {

template <class Style>
Style DecodeStyle(std::string_view value)
{
    Style style;
    // No success or failure is passed on, so a caller has to test the style with IsSoundLineStyle
    // or IsSoundFillStyle before using it.
    DecodeMaskedRecord(value, &style, sizeof style, kLineColorMask);
    return style;
}

}   // namespace

LineStyle DecodeLineSet(std::string_view value) { return DecodeStyle<LineStyle>(value); }

FillStyle DecodeColorSet(std::string_view value) { return DecodeStyle<FillStyle>(value); }

namespace {

bool IsKnownCap(uint8_t cap) { return cap == 0 || cap == 2 || cap == 3 || cap == 20 || cap == 255; }

}   // namespace

bool IsSoundLineStyle(const LineStyle& style)
{
    // Only the width, the dash style and the two caps are judged; whatever else the style holds is
    // accepted as it is.
    return style.width >= kMinLineWidth && style.width <= kMaxLineWidth && style.dashStyle <= 5 &&
           IsKnownCap(style.startCap) && IsKnownCap(style.endCap);
}

bool IsSoundFillStyle(const FillStyle& style) { return style.flags == 0 || style.flags == kFillNone; }

StoredShapeStyles ReadLineColorDocument(CXmlDocument& doc, size_t maxLines, size_t maxFills)
{
    StoredShapeStyles out;
    // A missing list leaves the position where it was, so the other list is still found.
    if (doc.FindElement("LineList")) {
        // The room is tested before the search, so a full list moves the document no further.
        // Refused styles take no room: with maxLines 2, a sound style, one of width 40 and another
        // sound one give both sound styles.
        while (out.lines.size() < maxLines && doc.FindChildElement("LineItem")) {
            const LineStyle style = DecodeLineSet(doc.GetElementAttribute(doc.GetChildElement(), "LineSet"));
            if (IsSoundLineStyle(style)) out.lines.push_back(style);
        }
    }
    if (doc.FindElement("ColorList")) {
        while (out.fills.size() < maxFills && doc.FindChildElement("ColorItem")) {
            const FillStyle style = DecodeColorSet(doc.GetElementAttribute(doc.GetChildElement(), "ColorSet"));
            if (IsSoundFillStyle(style)) out.fills.push_back(style);
        }
    }
    return out;
}

namespace {

// One list element at the top level with one item per value.
bool InsertList(CXmlDocument& doc, const char* list, const char* item, const char* attribute,
                const std::vector<std::string>& values)
{
    if (values.empty()) return true;
    if (!doc.InsertElement(list)) return false;
    for (const std::string& value : values) {
        if (!doc.InsertElement(item, {}, kXmlInsertChild)) return false;
        // The new item has to be the current element to receive its attribute; leaving it puts the
        // position back on the list, so the next item becomes its sibling and not its child.
        doc.EnterElement();
        if (!doc.SetAttribute(doc.GetCurrentElement(), attribute, value)) return false;
        if (!doc.ExitElement()) return false;
    }
    return true;
}

}   // namespace

bool BuildLineColorDocument(const std::vector<LineStyle>& lines, const std::vector<FillStyle>& fills,
                            CXmlDocument& doc)
{
    doc.SetText();
    std::vector<std::string> lineValues, fillValues;
    lineValues.reserve(lines.size());
    fillValues.reserve(fills.size());
    for (const LineStyle& s : lines) lineValues.push_back(EncodeLineSet(s));
    for (const FillStyle& s : fills) fillValues.push_back(EncodeColorSet(s));
    return InsertList(doc, "LineList", "LineItem", "LineSet", lineValues) &&
           InsertList(doc, "ColorList", "ColorItem", "ColorSet", fillValues);
}

bool LoadLineColorXml(const WString& path, StoredShapeStyles& out, size_t maxLines, size_t maxFills)
{
    // The document reader takes regular files only, opened without blocking.
    CXmlDocument doc;
    // On failure out keeps what the caller had in it; once the file is read, out is replaced, even
    // by two empty lists when no sound style is found.
    if (!doc.ReadDocumentFile(WideToAnsi(path))) return false;
    doc.Parse();
    out = ReadLineColorDocument(doc, maxLines, maxFills);
    return true;
}

int SaveLineColorXml(const WString& path, const std::vector<LineStyle>& lines, const std::vector<FillStyle>& fills)
{
    CXmlDocument doc;
    if (!BuildLineColorDocument(lines, fills, doc)) return -1;
    return doc.WriteDocumentFile(WideToAnsi(path)) ? 0 : -1;
}

WString LineColorXmlPath() { return GetExeFolder() + u"/LineColor.xml"; }
