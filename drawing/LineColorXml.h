// LineColor.xml: the user's line and fill styles, kept beside the executable.
//
//   <LineList>
//   <LineItem LineSet="..."/>
//   </LineList>
//   <ColorList>
//   <ColorItem ColorSet="..."/>
//   </ColorList>
//
// No declaration and no root element; each list is written only when it has items. LineSet holds
// the 16 bytes of a LineStyle and ColorSet the 12 bytes of a FillStyle, each byte XORed with
// kLineColorMask and written as two hexadecimal digits. Older files hold the masked bytes
// themselves, ending at the first byte that became 0; the reader still takes that form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ShapeStyles.h"
#include "platform/Text.h"

class CXmlDocument;

// The mask only keeps the bytes from being read at a glance; it protects nothing. Neither 0 nor
// 0xFF, so that the raw form of older files was not cut at the commonest bytes.
constexpr uint8_t kLineColorMask = 0x5C;

// The widths the line dialog gives, and so the only ones a stored style may have.
constexpr int32_t kMinLineWidth = 1;
constexpr int32_t kMaxLineWidth = 18;

std::string EncodeLineSet(const LineStyle& style);
std::string EncodeColorSet(const FillStyle& style);
LineStyle DecodeLineSet(std::string_view value);
FillStyle DecodeColorSet(std::string_view value);

// What a loaded style must be before a shape may use it: a line width of 1 to 18, a dash style
// of 0 to 5 and caps of 0, 2, 3, 20 or 255; fill flags 0 or kFillNone.
bool IsSoundLineStyle(const LineStyle& style);
bool IsSoundFillStyle(const FillStyle& style);

struct StoredShapeStyles {
    std::vector<LineStyle> lines;
    std::vector<FillStyle> fills;
};

// The styles a parsed document holds, in file order: at most maxLines and maxFills of them;
// styles that are not sound are skipped.
StoredShapeStyles ReadLineColorDocument(CXmlDocument& doc, size_t maxLines, size_t maxFills);
// Builds the document; false when an insert or an attribute could not be made.
bool BuildLineColorDocument(const std::vector<LineStyle>& lines, const std::vector<FillStyle>& fills,
                            CXmlDocument& doc);

// Reads the file: false when it is missing or no regular readable file.
bool LoadLineColorXml(const WString& path, StoredShapeStyles& out, size_t maxLines, size_t maxFills);
// Writes the file whole or not at all: only when the whole document could be built, to a
// temporary file renamed over the old one. 0 or -1.
int SaveLineColorXml(const WString& path, const std::vector<LineStyle>& lines, const std::vector<FillStyle>& fills);

// The executable folder + "/LineColor.xml".
WString LineColorXmlPath();
