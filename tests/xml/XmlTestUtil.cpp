/*
 * Turns a parsed index into forms that tests can compare, and checks that it is consistent.
 * DumpIndex and CanonicalIndex both recurse through Walk from record 0, the document, and build a
 * string; the first is short enough to write by hand in a table, the second adds levels, flags and
 * the verdict. CheckIndex compares the links, levels and ranges with each other and with the text,
 * without an expected result.
 */
#include "XmlTestUtil.h"

#include <functional>
#include <set>
#include <vector>

namespace xml_test {

namespace {

// The index stores no name, so it is cut from the text after the "<", and the scan stays within
// the start tag.
std::string NameOf(const CXmlDocument& doc, uint32_t e)
{
    const ElementRecord& r = doc.GetElementRecord(e);
    const std::string& t = doc.GetText();
    size_t i = r.start + 1, j = i;
    while (j < size_t(r.start) + r.startTagLength && t[j] != ' ' && t[j] != '/' && t[j] != '>' &&
           t[j] != '\r' && t[j] != '\n' && t[j] != '\t')
        ++j;
    return t.substr(i, j - i);
}

// Visits direct children only; the callers recurse. Zero ends the chain because record 0 is the
// document and can be nobody's child.
void Walk(const CXmlDocument& doc, uint32_t parent, const std::function<void(uint32_t)>& visit)
{
    for (uint32_t c = doc.GetElementRecord(parent).firstChild; c;
         c = doc.GetElementRecord(c).nextSibling)
        visit(c);
}

}   // namespace

std::string DumpIndex(const CXmlDocument& doc)
{
    // A std::function, because a plain lambda has no name by which to call itself.
    std::function<std::string(uint32_t)> dump = [&](uint32_t parent) {
        std::string out;
        Walk(doc, parent, [&](uint32_t e) {
            const ElementRecord& r = doc.GetElementRecord(e);
            if (!out.empty()) out += ' ';
            out += NameOf(doc, e) + "[" + std::to_string(r.start) + "," + std::to_string(r.length) +
                   "," + std::to_string(r.startTagLength) + "," + std::to_string(r.endTagLength) + "]";
            if (r.flags & kElementUnended) out += 'u';
            if (r.firstChild) out += "{" + dump(e) + "}";
        });
        return out;
    };
    return dump(0);
}

// Leaves out record numbers, so two indexes of the same structure compare equal even when their
// records were allocated in a different order. Flags outside the masks are ignored.
std::string CanonicalIndex(const CXmlDocument& doc)
{
    std::function<std::string(uint32_t)> dump = [&](uint32_t parent) {
        std::string out;
        Walk(doc, parent, [&](uint32_t e) {
            const ElementRecord& r = doc.GetElementRecord(e);
            out += "(" + std::to_string(r.start) + "," + std::to_string(r.length) + "," +
                   std::to_string(r.startTagLength) + "," + std::to_string(r.endTagLength) + "," +
                   std::to_string(r.level) + "," +
                   std::to_string(r.flags & (kElementFirstChild | kElementUnended | kElementIllFormedInside)) +
                   dump(e) + ")";
        });
        return out;
    };
    const ElementRecord& root = doc.GetElementRecord(0);
    return dump(0) + "/" + std::to_string(root.length) + "/" +
           std::to_string(root.flags & (kDocumentIllFormed | kElementIllFormedInside)) +
           (doc.IsWellFormed() ? "/well-formed" : "/ill-formed");
}

// Returns an empty string for a consistent index, otherwise the first broken rule and the record
// concerned.
std::string CheckIndex(const CXmlDocument& doc)
{
    const size_t textLength = doc.GetText().size();
    if (doc.GetElementRecord(0).length != textLength) return "document length";
    std::vector<bool> seen(doc.GetRecordCount(), false);
    // Iterative, so that very deep documents do not exhaust the stack.
    std::vector<uint32_t> parents{0};
    while (!parents.empty()) {
        uint32_t parent = parents.back();
        parents.pop_back();
        const ElementRecord& p = doc.GetElementRecord(parent);
        const uint32_t level = parent ? p.level + 1 : 0;
        uint32_t first = p.firstChild, last = 0;
        // Children must lie between the parent's tags: in "<a><b/></a>" that is from 3 to 7. For
        // an unended element cut back to its start tag the range is empty, so it can have no
        // children.
        size_t minStart = parent ? size_t(p.start) + p.startTagLength : 0;
        size_t limit = parent ? size_t(p.start) + p.length - p.endTagLength : textLength;
        for (uint32_t c = first; c; c = doc.GetElementRecord(c).nextSibling) {
            const ElementRecord& r = doc.GetElementRecord(c);
            std::string where = " at " + std::to_string(c);
            // Reaching a record twice means that links loop or that two parents share a child;
            // stopping here also keeps the walk finite.
            if (c >= seen.size() || seen[c]) return "cycle" + where;
            seen[c] = true;
            if (r.parent != parent) return "parent" + where;
            if (r.level != level) return "level" + where;
            if (bool(r.flags & kElementFirstChild) != (c == first)) return "first mark" + where;
            // The first child is left out because its prevSibling points to the last child, which
            // is tested after the loop.
            if (c != first && doc.GetElementRecord(r.prevSibling).nextSibling != c) return "back link" + where;
            if (r.start < minStart || size_t(r.start) + r.length > limit) return "range" + where;
            if (r.startTagLength + r.endTagLength > r.length) return "tag lengths" + where;
            if (doc.GetText()[r.start] != '<') return "start" + where;
            // The next sibling may not start before this one ends; text between them is allowed.
            minStart = size_t(r.start) + r.length;
            last = c;
            if (r.firstChild) parents.push_back(c);
        }
        if (first && doc.GetElementRecord(first).prevSibling != last)
            return "last link of " + std::to_string(parent);
    }
    return "";
}

}   // namespace xml_test
