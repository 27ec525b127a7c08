// Helpers for the XML tests: a compact picture of the element index and a check of its links.
#pragma once

#include <string>

#include "xml/XmlDocument.h"

namespace xml_test {

// The index in document order: name[start,length,start-tag,end-tag] with "u" for an unended
// element and children in braces, siblings separated by spaces.
std::string DumpIndex(const CXmlDocument& doc);

// Checks every link of the index (parents, levels, first-child marks, sibling back links,
// offsets inside the text and inside the parent); returns an empty string when all hold.
std::string CheckIndex(const CXmlDocument& doc);

// The index in document order with every field that a fresh parse determines, for comparing
// an edited document with a parse of its text.
std::string CanonicalIndex(const CXmlDocument& doc);

}   // namespace xml_test
