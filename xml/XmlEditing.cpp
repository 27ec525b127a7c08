// Navigation, attributes and insertion of CXmlDocument, and the ANSI boundary of the library.
#include <cstring>
#include <new>

#include "platform/Text.h"
#include "xml/TagScanner.h"
#include "xml/XmlDocument.h"
#include "xml/XmlEncodings.h"

namespace {

// Utf8ToAnsi and AnsiToUtf8 use this as a shortcut: ASCII bytes read the same in both encodings,
// so plain names and values skip the trip through UTF-16.
bool IsAscii(std::string_view s)
{
    for (char c : s)
        if (uint8_t(c) >= 0x80) return false;
    return true;
}

// Names and values come in the ANSI code page; the document is UTF-8.
std::string AnsiToUtf8(std::string_view ansi)
{
    if (IsAscii(ansi)) return std::string(ansi);
    return WideToUtf8(MultiByteToWide(CP_ACP, ansi.data(), ansi.size()));
}

// Bytes that are not valid UTF-8 came into the document as they were (a file taken without
// conversion); they are handed out unchanged, which is what such bytes were in the first place.
std::string Utf8ToAnsi(std::string_view utf8)
{
    if (IsAscii(utf8)) return std::string(utf8);
    // IsValidUtf8 stops at the first zero byte and would report the bytes before it as the whole
    // string, so a string with a zero in it is looked for separately and returned unchanged.
    if (!IsValidUtf8(utf8.data(), utf8.size(), nullptr, nullptr, true) ||
        utf8.find('\0') != std::string_view::npos)
        return std::string(utf8);
    return WideToMultiByte(CP_ACP, Utf8ToWide(utf8));
}

bool IsQueryNameByte(char c)
{
    return c != ' ' && c != '/' && c != '=' && c != '[' && c != ']' && c != '@' && c != '"' &&
           c != '\'' && !IsXmlWhitespace(uint8_t(c));
}

// Returns the end of the name that starts at i. A result equal to i means that there is no name
// there, which the callers treat as a syntax error.
size_t QueryName(std::string_view q, size_t i)
{
    size_t j = i;
    while (j < q.size() && IsQueryNameByte(q[j])) ++j;
    return j;
}

// One predicate "[...]" at i: a number, a name, or "@" and a name optionally followed by "="
// and a quoted or plain value. Returns the position after "]", or npos.
size_t QueryPredicate(std::string_view q, size_t i)
{
    const size_t npos = std::string_view::npos;
    if (i >= q.size() || q[i] != '[') return npos;
    size_t j = i + 1;
    // A predicate that starts with a digit must be digits up to the "]", so "[2]" passes and
    // "[2a]" fails at the final check.
    if (j < q.size() && q[j] >= '0' && q[j] <= '9') {
        while (j < q.size() && q[j] >= '0' && q[j] <= '9') ++j;
    } else if (j < q.size() && q[j] == '@') {
        size_t e = QueryName(q, j + 1);
        if (e == j + 1) return npos;
        j = e;
        if (j < q.size() && q[j] == '=') {
            ++j;
            if (j < q.size() && (q[j] == '"' || q[j] == '\'')) {
                // The search for the matching quote lets a quoted value contain "]". For
                // [@id="x]"] the name ends at 4, the closing quote is found at 8, and the "]" at 9
                // ends the predicate, so the result is 10.
                size_t close = q.find(q[j], j + 1);
                if (close == npos) return npos;
                j = close + 1;
            } else {
                // A plain value ends at "]", a quote or whitespace. The check after the branches
                // then demands "]", so a value followed by a space is refused, as is an empty one.
                size_t e2 = j;
                while (e2 < q.size() && q[e2] != ']' && q[e2] != '"' && q[e2] != '\'' &&
                       !IsXmlWhitespace(uint8_t(q[e2])))
                    ++e2;
                if (e2 == j) return npos;
                j = e2;
            }
        }
    } else {
        size_t e = QueryName(q, j);
        if (e == j) return npos;
        j = e;
    }
    if (j >= q.size() || q[j] != ']') return npos;
    return j + 1;
}

// Checks the query and gives the tag name it asks for. An empty query asks for any element.
bool ParseQuery(std::string_view q, std::string_view& name)
{
    // The name is a view into the query, so the query's storage must outlive its use. FindElement
    // and FindChildElement meet this because their converted temporary lives until the call
    // returns.
    name = {};
    if (q.empty()) return true;
    size_t i = QueryName(q, 0);
    if (i == 0) return false;   // a leading "/", or no name at all
    name = q.substr(0, i);
    // Each round takes the predicates of a step, then a "/" and the next step. "a[2]/b/@c" goes
    // from 1 to 4, 6 and 9 and is accepted with the name "a"; "a/" fails because no name follows
    // the slash. The later steps and the predicates are checked for form, while the name handed
    // back is that of the first step.
    for (;;) {
        while (i < q.size() && q[i] == '[') {
            i = QueryPredicate(q, i);
            if (i == std::string_view::npos) return false;
        }
        if (i == q.size()) return true;
        if (q[i] != '/') return false;
        ++i;
        if (i < q.size() && q[i] == '@') {
            size_t e = QueryName(q, i + 1);
            if (e == i + 1) return false;
            i = e;
            if (i != q.size() && q[i] != '/') return false;
            continue;
        }
        size_t e = QueryName(q, i);
        if (e == i) return false;
        i = e;
    }
}

// A tag name that the tokenizer reads back as one start tag with that very name.
bool IsValidTagName(std::string_view name)
{
    // SetAttributeUtf8 can reread a whole tag, but an inserted name is also repeated in an end
    // tag, so bytes that would end or split the name are refused before any text is built.
    if (name.empty() || !IsStartTagNameStart(uint8_t(name[0]))) return false;
    for (char c : name) {
        switch (c) {
        case '\0': case ' ': case '\t': case '\n': case '\r':
        case '!': case '"': case '\'': case '/': case ';': case '<': case '=': case '>': case '?':
            return false;
        default:
            break;
        }
    }
    return true;
}

// There is no special rule for the first byte here, unlike for tag names. Quotes, "=", "/", angle
// brackets and whitespace would end the name early, and the attribute could then not be found
// again under it.
bool IsValidAttributeName(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name) {
        switch (c) {
        case '\0': case ' ': case '\t': case '\n': case '\r':
        case '"': case '\'': case '/': case '<': case '=': case '>': case '?': case '[': case ']':
            return false;
        default:
            break;
        }
    }
    return true;
}

}   // namespace

// ---- navigation ----

bool CXmlDocument::ElementMatches(uint32_t element, std::string_view queryName) const
{
    // An empty name comes from an empty query and matches whatever element is tried, which is how
    // a caller steps to the next sibling.
    if (queryName.empty()) return true;
    return NamesEqual(TagNameToken(element), queryName, (flags_ & kXmlDocIgnoreCase) != 0);
}

// Searches forward among siblings only, starting after the current element, or at the parent's
// first child when there is none. Index 0 means "no element" in these links and ends the loop. The
// position changes only on a match, so a failed search can be followed by another from the same
// place.
bool CXmlDocument::FindElementUtf8(std::string_view query)
{
    std::string_view name;
    if (!ParseQuery(query, name)) return false;
    uint32_t candidate = current_ ? index_[current_].nextSibling : index_[parent_].firstChild;
    for (; candidate; candidate = index_[candidate].nextSibling) {
        if (!ElementMatches(candidate, name)) continue;
        current_ = candidate;
        parent_ = index_[candidate].parent;
        child_ = 0;
        nodeKind_ = 1;
        return true;
    }
    return false;
}

bool CXmlDocument::FindChildElementUtf8(std::string_view query)
{
    std::string_view name;
    if (!ParseQuery(query, name)) return false;
    const uint32_t savedParent = parent_, savedCurrent = current_, savedChild = child_;
    const int savedKind = nodeKind_;
    // With no current element the first one at this level becomes current, since a child search
    // needs an element to look into. That moves the position, which is why the four fields are
    // saved first and put back if no child matches.
    if (!current_ && !FindElementUtf8({})) return false;
    // A child found earlier is the starting point, so repeated calls walk through the matching
    // children one after another.
    uint32_t candidate = child_ ? index_[child_].nextSibling : index_[current_].firstChild;
    for (; candidate; candidate = index_[candidate].nextSibling) {
        if (ElementMatches(candidate, name)) {
            child_ = candidate;
            return true;
        }
    }
    parent_ = savedParent;
    current_ = savedCurrent;
    child_ = savedChild;
    nodeKind_ = savedKind;
    return false;
}

bool CXmlDocument::FindElement(std::string_view name)
{
    try {
        return FindElementUtf8(AnsiToUtf8(name));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CXmlDocument::FindChildElement(std::string_view name)
{
    try {
        return FindChildElementUtf8(AnsiToUtf8(name));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Moves one level down: the child becomes the current element. Without a child, current_ and
// nodeKind_ become 0, and the next FindElementUtf8 starts at the first child of the element just
// entered.
void CXmlDocument::EnterElement()
{
    if (!current_ || nodeKind_ != 1) return;
    parent_ = current_;
    current_ = child_;
    child_ = 0;
    nodeKind_ = current_ ? 1 : 0;
}

bool CXmlDocument::ExitElement()
{
    if (!parent_) return false;
    // The element being left is kept as the child position, so ExitElement undoes EnterElement:
    // (parent, current, child) of (0, 3, 5) becomes (3, 5, 0) and then (0, 3, 5) again.
    child_ = current_;
    current_ = parent_;
    parent_ = index_[current_].parent;
    nodeKind_ = 1;
    return true;
}

// ---- reading ----

std::string CXmlDocument::GetTagName(uint32_t element) const
{
    try {
        return Utf8ToAnsi(TagNameToken(element));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string CXmlDocument::GetAttribute(std::string_view name) const
{
    return GetElementAttribute(current_, name);
}

std::string CXmlDocument::GetElementAttributeUtf8(uint32_t element, std::string_view name) const
{
    // Record 0 stands for the document and has no start tag, and numbers from nextFree_ on are not
    // in use; both give an empty string.
    if (element == 0 || element >= nextFree_ || nodeKind_ != 1) return {};
    const ElementRecord& e = index_[element];
    CTagScanner scan(text_.data(), text_.size(), flags_);
    scan.SetPosition(size_t(e.start) + 1);
    // The scan starts after the "<" and its limit lies just before the final ">" of the start tag,
    // so attributes of children are out of reach.
    AttributeMatch m = scan.FindAttribute(name, size_t(e.start) + e.startTagLength - 1);
    if (!m.found) return {};
    // An attribute written without a value returns its own name as its value, so it can be told
    // from an absent attribute, which gives an empty string.
    if (!m.hasValue) return text_.substr(m.nameStart, m.nameEnd - m.nameStart);
    return DecodeEntities(std::string_view(text_).substr(m.valueStart, m.valueEnd - m.valueStart),
                          flags_);
}

std::string CXmlDocument::GetElementAttribute(uint32_t element, std::string_view name) const
{
    try {
        return Utf8ToAnsi(GetElementAttributeUtf8(element, AnsiToUtf8(name)));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// ---- editing ----

bool CXmlDocument::ReplaceText(size_t offset, size_t length, std::string_view bytes)
{
    // The offset is tested first, so the subtraction cannot go below zero, and comparing this way
    // avoids an overflow of offset + length.
    if (offset > text_.size() || length > text_.size() - offset) return false;
    const size_t need = text_.size() - length + bytes.size();
    if (need >= kXmlMaxTextLength) return false;
    try {
        // Growing by half keeps repeated small edits from copying the text each time: a need of
        // 1000 reserves 1628. The buffer may move here, so bytes must not point into text_.
        if (text_.capacity() < need) text_.reserve(need + need / 2 + 128);
        text_.replace(offset, length, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Walks the subtree in document order through the links instead of by recursion, so deep nesting
// uses no stack. The climb stops at root, whose own siblings are left to the caller.
void CXmlDocument::ShiftSubtree(uint32_t root, uint32_t difference)
{
    uint32_t cur = root;
    for (;;) {
        ElementRecord& e = index_[cur];
        // Unsigned addition wraps, so a difference of -3, passed as 0xFFFFFFFD, moves a start of
        // 10 to 7.
        e.start += difference;
        if (e.firstChild) {
            cur = e.firstChild;
            continue;
        }
        while (cur != root && index_[cur].nextSibling == 0) cur = index_[cur].parent;
        if (cur == root) return;
        cur = index_[cur].nextSibling;
    }
}

// Repairs the index after the text grew or shrank inside the element's start tag or at a newly
// inserted element. What lies behind the change moves, and the ancestors that enclose it become
// longer. The element's own start and length are not touched; the caller sets them.
void CXmlDocument::ShiftOffsetsAfter(uint32_t element, int64_t difference)
{
    if (element >= nextFree_ || difference == 0) return;
    // Offsets stay below 2 GiB, so 32-bit wrap-around arithmetic moves them both ways.
    const uint32_t d = uint32_t(difference);
    for (uint32_t c = index_[element].firstChild; c; c = index_[c].nextSibling) ShiftSubtree(c, d);
    for (uint32_t x = element; x;) {
        // The later siblings are moved at each level on the way up. A parent keeps its start,
        // because the change lies behind it, and only its length changes; the last parent reached
        // is record 0.
        for (uint32_t s = index_[x].nextSibling; s; s = index_[s].nextSibling) ShiftSubtree(s, d);
        x = index_[x].parent;
        index_[x].length += d;
    }
}

bool CXmlDocument::SetAttributeUtf8(uint32_t element, std::string_view name, std::string_view value)
{
    if (element == 0 || element >= nextFree_ || nodeKind_ != 1) return false;
    if (!IsValidAttributeName(name)) return false;
    ElementRecord& e = index_[element];
    const size_t tagStart = e.start, tagLength = e.startTagLength;
    // Quotes are escaped because the value is put between double quotes. References in the value
    // are not kept as such: "a&amp;b" is stored as "a&amp;amp;b" and so reads back exactly as it
    // was given.
    const std::string quotedValue = "\"" + EncodeEntities(value, kEscapeQuotes) + "\"";

    CTagScanner scan(text_.data(), text_.size(), flags_);
    scan.SetPosition(tagStart + 1);
    AttributeMatch m = scan.FindAttribute(name, tagStart + tagLength - 1);
    size_t at, removed;
    std::string inserted;
    // The raw range includes the quotes, if there are any, so an unquoted value is replaced by a
    // quoted one. A bare name, as in <a b>, instead gets ="..." after it, and a missing attribute
    // is added whole with a space before it.
    if (m.found && m.hasValue) {
        at = m.rawStart;
        removed = m.rawEnd - m.rawStart;
        inserted = quotedValue;
    } else if (m.found) {
        at = m.nameEnd;
        removed = 0;
        inserted = "=" + quotedValue;
    } else {
        at = m.insertAt;
        removed = 0;
        inserted = " " + std::string(name) + "=" + quotedValue;
    }

    // The new start tag must read back as one start tag of the same kind; odd tags (quotes
    // outside values, slashes inside unquoted ones) could otherwise swallow what follows.
    std::string tag = text_.substr(tagStart, tagLength);
    // The edit is made on a copy of the tag, so a refusal below leaves the document as it was. The
    // position is counted in the whole text and has to be made relative to the tag.
    tag.replace(at - tagStart, removed, inserted);
    {
        CTagScanner check(text_.data() + tagStart, tagLength, flags_);
        // The old tag is scanned as well, because the new one must agree with it on being empty
        // and on the length of its name.
        NodeToken before = check.ScanNode(nullptr);
        CTagScanner recheck(tag.data(), tag.size(), flags_);
        NodeToken after = recheck.ScanNode(nullptr);
        if (after.kind != kXmlStartTag || after.length != tag.size() || after.empty != before.empty ||
            after.nameEnd - after.nameStart != before.nameEnd - before.nameStart)
            return false;
        // ... and the attribute must read back from it (a stray quote could hide it).
        CTagScanner attrs(tag.data(), tag.size(), flags_);
        attrs.SetPosition(1);
        AttributeMatch found = attrs.FindAttribute(name, tag.size() - 1);
        if (!found.found || !found.hasValue || !found.quoted ||
            std::string_view(tag).substr(found.rawStart, found.rawEnd - found.rawStart) != quotedValue)
            return false;
    }
    if (tag.size() > 0xFFFFFFFFu) return false;
    const int64_t difference = int64_t(tag.size()) - int64_t(tagLength);
    // The text is replaced before the records are changed, so a failure for lack of memory or
    // space leaves the two in agreement. With tags of 10 and 14 bytes, the element grows by 4 and
    // what follows the tag moves by 4.
    if (!ReplaceText(tagStart, tagLength, tag)) return false;
    ElementRecord& edited = index_[element];
    edited.startTagLength = uint32_t(tag.size());
    edited.length += uint32_t(difference);
    ShiftOffsetsAfter(element, difference);
    return true;
}

bool CXmlDocument::SetAttribute(uint32_t element, std::string_view name, std::string_view value)
{
    try {
        return SetAttributeUtf8(element, AnsiToUtf8(name), AnsiToUtf8(value));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CXmlDocument::SetAttributeInt(uint32_t element, std::string_view name, int value)
{
    return SetAttribute(element, name, std::to_string(value));
}

// True when an end tag of that name follows the insertion point (in the inserted bytes or in the
// text from `from` on). Such an end tag would close an inserted start tag on the next parse.
bool CXmlDocument::EndTagFollows(std::string_view name, std::string_view inserted, size_t from) const
{
    const bool fold = (flags_ & kXmlDocIgnoreCase) != 0;
    auto scan = [&](std::string_view s) {
        // This is a plain search for "</", not a scan of nodes, so an end tag inside a comment
        // also counts. That errs towards refusing the insertion. In "</b >" the name ends at the
        // space and is compared as "b".
        for (size_t i = s.find("</"); i != std::string_view::npos; i = s.find("</", i + 2)) {
            size_t j = i + 2;
            while (j < s.size() && !IsXmlWhitespace(uint8_t(s[j])) && s[j] != '/' && s[j] != '>') ++j;
            if (NamesEqual(s.substr(i + 2, j - i - 2), name, fold)) return true;
        }
        return false;
    };
    return scan(inserted) || scan(std::string_view(text_).substr(from));
}

// True when the text ends inside a construct that the end of the text cut off (a comment, a
// tag, ...), so that bytes appended at the end would become part of it.
bool CXmlDocument::TailIsOpen() const
{
    size_t from = 0;
    if (uint32_t first = index_[0].firstChild) {
        // The prevSibling of a first child points to the last child, which gives the last
        // top-level element without a walk. Scanning from its end is enough to judge the tail.
        const ElementRecord& last = index_[index_[first].prevSibling];
        from = size_t(last.start) + last.length;
    }
    CTagScanner scan(text_.data(), text_.size(), flags_);
    scan.SetPosition(from);
    for (;;) {
        NodeToken node = scan.ScanNode(nullptr, false);
        if (node.kind == kXmlEndOfText) return false;
        if (node.unterminated) return true;
    }
}

// A parse marks the document ill-formed exactly when it leaves an element unended or finds
// something ill-formed inside an element or at the top level; an edit that adds or closes an
// unended element sets the mark again by that rule.
void CXmlDocument::RefreshDocumentIllFormed()
{
    // Record 0 contributes only its inside flag, since its document flag is the result being
    // worked out. The loop stops at the first element that settles the answer.
    bool ill = (index_[0].flags & kElementIllFormedInside) != 0;
    for (uint32_t e = 1; e < nextFree_ && !ill; ++e)
        ill = (index_[e].flags & (kElementUnended | kElementIllFormedInside)) != 0;
    if (ill) index_[0].flags |= kDocumentIllFormed;
    else index_[0].flags &= ~kDocumentIllFormed;
}

// Builds the element's text, chooses the place, does the checks that can refuse, and only then
// changes text, records, links and offsets in that order. A false result therefore leaves the
// document and the position unchanged.
bool CXmlDocument::InsertElementUtf8(std::string_view name, std::string_view value, uint32_t flags)
{
    if (!IsValidTagName(name)) return false;
    const bool childMode = (flags & kXmlInsertChild) != 0;
    const bool before = (flags & kXmlInsertBefore) != 0;
    const bool startOnly = (flags & kXmlInsertStartTagOnly) != 0;
    if (childMode && !current_) return false;
    if (startOnly && !value.empty()) return false;

    // The new element's own text.
    std::string element = "<" + std::string(name);
    uint32_t startTag, endTag = 0;
    if (!value.empty()) {
        element += ">";
        // The lengths are taken as the text grows. Name "b" with value "x" gives <b>x</b>: a start
        // tag of 3, an end tag of 4 (the name plus "</" and ">") and a length of 8.
        startTag = uint32_t(element.size());
        element += (flags & kXmlInsertCdata)
                       ? MakeCdataSection(value)
                       : EncodeEntities(value, flags & (kEscapeKeepReferences | kEscapeQuotes));
        element += "</" + std::string(name) + ">";
        endTag = uint32_t(name.size() + 3);
    } else if (startOnly) {
        element += ">";
        startTag = uint32_t(element.size());
    } else {
        element += (flags & kXmlInsertSpaceSlash) ? " />" : "/>";
        startTag = uint32_t(element.size());
    }
    const std::string lineBreak = (flags & kXmlInsertNoLineBreak) ? "" : "\r\n";

    // Where it goes.
    const uint32_t parent = childMode ? current_ : parent_;
    // The position is the sibling to insert next to: the current child in child mode, the current
    // element otherwise. When it is 0, the new element goes to the end of the parent.
    const uint32_t position = childMode ? child_ : current_;
    size_t at, removed = 0, newStart;
    std::string inserted;
    uint32_t linkAfter = 0, linkBefore = 0;
    bool expandEmpty = false, expandUnended = false;
    std::string parentEnd;
    if (position) {
        const ElementRecord& pos = index_[position];
        if (before) {
            at = pos.start;
            linkBefore = position;
        } else {
            at = size_t(pos.start) + pos.length;
            size_t i = at;
            while (i < text_.size() && IsXmlWhitespace(uint8_t(text_[i]))) ++i;
            // Whitespace after the element is skipped only if a tag or the end of the text
            // follows. Inserting after <a/> in "<a/>\r\n<c/>" thus starts at <c/> and keeps both
            // on their own lines, while whitespace that begins character data stays with that
            // data.
            if (i == text_.size() || text_[i] == '<') at = i;
            linkAfter = position;
        }
        inserted = element + lineBreak;
        newStart = at;
    } else if (parent == 0) {
        if (TailIsOpen()) return false;
        at = text_.size();
        if (uint32_t first = index_[0].firstChild) linkAfter = index_[first].prevSibling;
        inserted = element + lineBreak;
        newStart = at;
    } else {
        const ElementRecord& p = index_[parent];
        if (p.endTagLength == 0) {
            // A parent that is only a start tag gets the new element and an end tag of its own.
            parentEnd = "</" + std::string(TagNameSpan(parent)) + ">";
            if (p.flags & kElementUnended) {
                expandUnended = true;
                at = size_t(p.start) + p.startTagLength;
                inserted = "\r\n" + element + lineBreak + parentEnd;
                newStart = at + 2;
            } else {
                expandEmpty = true;
                // Replaces the "/>" of an empty parent. <a/> at 0 becomes "<a>\r\n<b/>\r\n</a>":
                // the cut is at 2, and ">" and the line break put the new element at 5, which is
                // at + 3.
                at = size_t(p.start) + p.startTagLength - 2;
                if (p.startTagLength < 3 || text_[at] != '/') return false;
                // Without its "/" the tag must read as a plain start tag ("<a//>" would not).
                std::string plain = text_.substr(p.start, p.startTagLength - 2) + ">";
                CTagScanner check(plain.data(), plain.size(), flags_);
                NodeToken node = check.ScanNode(nullptr);
                if (node.kind != kXmlStartTag || node.length != plain.size() || node.empty)
                    return false;
                removed = 2;
                inserted = ">\r\n" + element + lineBreak + parentEnd;
                newStart = at + 3;
            }
        } else if (p.length == p.startTagLength + p.endTagLength) {
            // Nothing between the tags: the new element goes on a line of its own.
            at = size_t(p.start) + p.startTagLength;
            inserted = "\r\n" + element + lineBreak;
            newStart = at + 2;
        } else {
            // The element goes right before the parent's end tag, behind any text after the last
            // child, but in the links it follows that last child.
            at = size_t(p.start) + p.length - p.endTagLength;
            if (p.firstChild) linkAfter = index_[p.firstChild].prevSibling;
            inserted = element + lineBreak;
            newStart = at;
        }
    }
    // The check looks at the inserted bytes behind the new element too, because an end tag added
    // for the parent would close a start tag of the same name.
    if (startOnly &&
        EndTagFollows(name, std::string_view(inserted).substr(newStart - at + element.size()),
                      at + removed))
        return false;

    // Room for the record first, so that nothing fails after the text has changed.
    try {
        if (nextFree_ >= index_.Capacity()) {
            uint64_t grown = uint64_t(index_.Capacity()) + index_.Capacity() / 2 + 8;
            if (grown > 0xFFFFFFF0u) return false;
            index_.Reserve(uint32_t(grown));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReplaceText(at, removed, inserted)) return false;

    const uint32_t r = nextFree_++;
    ElementRecord& n = index_[r];
    n.start = uint32_t(newStart);
    n.length = uint32_t(element.size());
    n.startTagLength = startTag;
    n.endTagLength = endTag;
    // Top-level elements have level 0, so the level of record 0 is not used for them.
    n.level = parent ? index_[parent].level + 1 : 0;
    n.flags = startOnly ? kElementUnended : 0;
    n.parent = parent;
    n.firstChild = 0;
    n.nextSibling = 0;
    n.prevSibling = 0;
    if (linkBefore) {
        ElementRecord& b = index_[linkBefore];
        // A first child's prevSibling leads to the last sibling, not to a neighbour. Writing a
        // nextSibling there would tie the list into a ring, so in this case the parent's
        // firstChild is changed instead.
        if (b.flags & kElementFirstChild) {
            b.flags &= ~kElementFirstChild;
            n.flags |= kElementFirstChild;
            n.prevSibling = b.prevSibling;
            index_[parent].firstChild = r;
        } else {
            n.prevSibling = b.prevSibling;
            index_[b.prevSibling].nextSibling = r;
        }
        n.nextSibling = linkBefore;
        b.prevSibling = r;
    } else if (linkAfter) {
        ElementRecord& a = index_[linkAfter];
        n.nextSibling = a.nextSibling;
        n.prevSibling = linkAfter;
        a.nextSibling = r;
        // When the new element is the last one, the first child's prevSibling has to point to it,
        // or the next append would link behind the wrong element.
        if (n.nextSibling) index_[n.nextSibling].prevSibling = r;
        else index_[index_[parent].firstChild].prevSibling = r;
    } else {
        LinkLastChild(parent, r);
    }
    // The new record already has its final start and length. The difference covers line breaks and
    // an added parent end tag too, so the parent's length comes out right here and needs no
    // separate step.
    ShiftOffsetsAfter(r, int64_t(inserted.size()) - int64_t(removed));
    if (expandEmpty || expandUnended) {
        ElementRecord& p = index_[parent];
        // The parent lost its "/", so the start tag of <a/> goes from 4 bytes to 3, and the end
        // tag now counts as part of the element.
        if (expandEmpty) p.startTagLength -= 1;
        p.endTagLength = uint32_t(parentEnd.size());
        p.flags &= ~kElementUnended;
    }
    if (startOnly || expandUnended) RefreshDocumentIllFormed();

    if (childMode) {
        // The new element becomes the position, so repeated insertions without the "before" flag
        // follow one another in call order.
        child_ = r;
    } else {
        current_ = r;
        child_ = 0;
        nodeKind_ = 1;
    }
    return true;
}

bool CXmlDocument::InsertElement(std::string_view name, std::string_view value, uint32_t flags)
{
    try {
        return InsertElementUtf8(AnsiToUtf8(name), AnsiToUtf8(value), flags);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
