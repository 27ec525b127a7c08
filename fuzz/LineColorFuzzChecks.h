// What the LineColor.xml fuzz target checks: reading never goes outside the input, every style
// read is one a shape may use and the columns never hold more than asked, and what was read,
// written again and read back, gives the same bytes. A failed check aborts, so that the fuzzer
// keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawing/LineColorXml.h"
#include "xml/XmlDocument.h"

namespace line_color_fuzz {

constexpr size_t kMaxLines = 1022;
constexpr size_t kMaxFills = 1023;

inline void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "LineColor.xml fuzz check failed: %s\n", what);
    std::abort();
}

template <class T>
bool SameRecords(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

inline void CheckLineColorXml(const uint8_t* data, size_t size)
{
    CXmlDocument doc;
    doc.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    const StoredShapeStyles read = ReadLineColorDocument(doc, kMaxLines, kMaxFills);
    Check(read.lines.size() <= kMaxLines && read.fills.size() <= kMaxFills, "no more rows than the columns hold");
    for (const LineStyle& s : read.lines) Check(IsSoundLineStyle(s), "only sound line styles");
    for (const FillStyle& s : read.fills) Check(IsSoundFillStyle(s), "only sound fill styles");

    CXmlDocument written;
    Check(BuildLineColorDocument(read.lines, read.fills, written), "what was read can be written");
    CXmlDocument again(written.GetText());
    const StoredShapeStyles back = ReadLineColorDocument(again, kMaxLines, kMaxFills);
    Check(SameRecords(back.lines, read.lines), "line styles round trip");
    Check(SameRecords(back.fills, read.fills), "fill styles round trip");
}

}   // namespace line_color_fuzz
