/*
 * Turns the document text into a tree of index records in one forward pass and repairs tags that
 * do not match. SetText stores the text and calls Parse, which clears the index, lets
 * BuildElements add records in text order and then looks at the top level. Record 0 stands for the
 * document, and 0 in a link means none. Siblings are chained through nextSibling, while a first
 * child's prevSibling holds the last child. Problems go to AppendResultRecord, which edits the
 * result text with a second CXmlDocument whose recordProblems_ is off.
 */
#include "xml/XmlDocument.h"

#include <cstring>
#include <new>
#include <vector>

#include "xml/TagScanner.h"

namespace {

// Tested before a record is added, not after, so the last record may carry the result text past
// this size.
constexpr size_t kResultLimit = 1000;

// An element that is open while the builder runs, with its tag name span in the text.
struct OpenTag {
    uint32_t element;
    uint32_t nameStart;
    uint32_t nameLength;
    // Both child numbers stay 0 until a child is indexed; startTag and popOpen take a lastChild of
    // 0 as no children.
    uint32_t firstChild;
    uint32_t lastChild;
};

// Tag names are short: compared without a call.
inline bool SameBytes(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}   // namespace

CXmlDocument::CXmlDocument()
{
    // Room must exist before ClearIndex, which writes record 0.
    index_.Reserve(8);
    ClearIndex();
    SetText();
}

CXmlDocument::CXmlDocument(std::string_view text)
{
    index_.Reserve(8);
    ClearIndex();
    SetText(text);
}

CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::ResetPosition()
{
    parent_ = current_ = child_ = 0;
    nodeKind_ = 0;
}

void CXmlDocument::ClearIndex()
{
    nextFree_ = 1;
    // A text too long to index gets length 0 here, and Parse then refuses it.
    index_[0] = ElementRecord{0, uint32_t(text_.size() < kXmlMaxTextLength ? text_.size() : 0),
                              0, 0, 0, 0, 0, 0, 0, 0};
}

bool CXmlDocument::SetText()
{
    text_.clear();
    text_.shrink_to_fit();
    result_.clear();
    return Parse();
}

bool CXmlDocument::SetText(std::string_view text)
{
    try {
        // The copy is complete before any member changes, so a failed allocation keeps the old
        // document, and the argument may be a view into text_ or result_.
        std::string copy(text);
        text_.swap(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    result_.clear();
    return Parse();
}

uint32_t CXmlDocument::TakeRecord()
{
    if (nextFree_ >= index_.Capacity()) {
        // Grows by half plus 8, so a capacity of 8 becomes 20. The sum is taken in 64 bits so that
        // it cannot wrap before the limit is tested.
        uint64_t grown = uint64_t(index_.Capacity()) + index_.Capacity() / 2 + 8;
        if (grown > 0xFFFFFFF0u) throw std::bad_alloc();
        index_.Reserve(uint32_t(grown));
    }
    return nextFree_++;
}

// Appends without walking the list. With children 2 and 3, record 2 links back to 3; adding 5 sets
// 3's next to 5, 5's back link to 3 and 2's back link to 5. The element's parent, level and
// nextSibling are not touched, so its nextSibling must already be 0 for the list to end there.
void CXmlDocument::LinkLastChild(uint32_t parent, uint32_t element)
{
    ElementRecord& p = index_[parent];
    ElementRecord& e = index_[element];
    if (!p.firstChild) {
        p.firstChild = element;
        e.prevSibling = element;
        e.flags |= kElementFirstChild;
        return;
    }
    ElementRecord& first = index_[p.firstChild];
    uint32_t last = first.prevSibling;
    index_[last].nextSibling = element;
    e.prevSibling = last;
    first.prevSibling = element;
}

bool CXmlDocument::Parse()
{
    ResetPosition();
    try {
        ClearIndex();
        if (text_.size() >= kXmlMaxTextLength) {
            index_[0].flags |= kDocumentIllFormed;
            return false;
        }
        // A first guess of one element per 64 bytes; TakeRecord grows the index when the text
        // holds more.
        index_.Reserve(uint32_t(text_.size() / 64 + 8));
        if (!text_.empty()) {
            BuildElements();
            index_[0].length = uint32_t(text_.size());
            if (recordProblems_) {
                const ElementRecord& doc = index_[0];
                // Neither case sets kDocumentIllFormed; IsWellFormed finds both from the links. An
                // empty text writes no record, though the result is still false.
                if (!doc.firstChild)
                    AppendResultRecord(result_, "no_root_element", {}, 0, -1, -1);
                else if (index_[doc.firstChild].nextSibling)
                    AppendResultRecord(result_, "root_has_sibling", {}, 0, -1, -1);
            }
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the text stays, the index is empty.
        ClearIndex();
        // ClearIndex has just reset the flags of record 0, so the mark has to come after it.
        index_[0].flags |= kDocumentIllFormed;
        ResetPosition();
        return false;
    }
    ResetPosition();
    return IsWellFormed();
}

bool CXmlDocument::IsWellFormed() const
{
    const ElementRecord& doc = index_[0];
    return !(doc.flags & kDocumentIllFormed) && doc.firstChild != 0 &&
           index_[doc.firstChild].nextSibling == 0;
}

// Reduces an open element to its start tag and moves its children up behind it. If b is open
// inside a and holds c when a's end tag comes, b ends up empty and c becomes a's next child after
// b. The element must already be off the stack, with its first child's back link written by
// popOpen.
void CXmlDocument::UnendOpenElement(uint32_t element, uint32_t parent, size_t offset2,
                                    bool& promoted)
{
    ElementRecord& e = index_[element];
    e.length = e.startTagLength;
    e.endTagLength = 0;
    e.flags |= kElementUnended;
    // The element no longer has an inside, so the mark moves to the parent, which now holds the
    // ill-formed part.
    if (e.flags & kElementIllFormedInside) {
        e.flags &= ~kElementIllFormedInside;
        index_[parent].flags |= kElementIllFormedInside;
    }
    index_[0].flags |= kDocumentIllFormed;
    if (e.firstChild) {
        // The children follow the element as its siblings, in their order. The element is the
        // last child of its parent (it was still open), so the lists join at their ends.
        uint32_t firstMoved = e.firstChild;
        // Read before the back link is overwritten two lines below; after that the end of the
        // moved list could no longer be found this way.
        uint32_t lastMoved = index_[firstMoved].prevSibling;
        index_[firstMoved].flags &= ~kElementFirstChild;
        index_[firstMoved].prevSibling = element;
        e.nextSibling = firstMoved;
        e.firstChild = 0;
        // The parent's first child may be this element itself; its back link then names the last
        // moved child.
        index_[index_[parent].firstChild].prevSibling = lastMoved;
        // The moved children still carry their old parent and level; this makes BuildElements call
        // FixParentsAndLevels at the end.
        promoted = true;
    }
    if (recordProblems_ && result_.size() < kResultLimit) {
        std::string_view name = TagNameSpan(element);
        AppendResultRecord(result_, "unended_start_tag", name,
                           kResultTextTagName | kResultNumberOffset, e.start, int64_t(offset2));
    }
}

void CXmlDocument::BuildElements()
{
    const char* text = text_.data();
    const size_t n = text_.size();
    const bool foldCase = (flags_ & kXmlDocIgnoreCase) != 0;
    CTagScanner scan(text, n, flags_);
    std::vector<OpenTag> stack;
    stack.reserve(7);
    bool promoted = false;
    // Asked again for each node, since the result text can reach its limit during the pass.
    auto records = [&]() -> std::string* {
        return recordProblems_ && result_.size() < kResultLimit ? &result_ : nullptr;
    };
    auto currentParent = [&] { return stack.empty() ? 0u : stack.back().element; };

    // The last child of each open element is kept on the stack (of the document in lastTop);
    // the first child's back link to it is written when the element closes.
    uint32_t firstTop = 0, lastTop = 0;
    auto startTag = [&](size_t start, size_t length, size_t nameStart, size_t nameEnd, bool empty) {
        const uint32_t parent = currentParent();
        // These references point into the stack, so they must not be used after the push_back
        // below, which may move its entries.
        uint32_t& first = stack.empty() ? firstTop : stack.back().firstChild;
        uint32_t& last = stack.empty() ? lastTop : stack.back().lastChild;
        // Taken before the record reference, because TakeRecord may grow the index.
        const uint32_t r = TakeRecord();
        ElementRecord& e = index_[r];
        e.start = uint32_t(start);
        e.length = uint32_t(length);
        e.startTagLength = uint32_t(length);
        e.endTagLength = 0;
        e.level = uint32_t(stack.size());
        e.parent = parent;
        e.firstChild = 0;
        e.nextSibling = 0;
        if (last) {
            e.flags = 0;
            e.prevSibling = last;
            index_[last].nextSibling = r;
        } else {
            e.flags = kElementFirstChild;
            // An only child is also the last one, so it links back to itself until popOpen or the
            // end of the pass writes the final value.
            e.prevSibling = r;
            index_[parent].firstChild = r;
            first = r;
        }
        last = r;
        // An empty element waits for no end tag and never goes on the stack.
        if (!empty)
            stack.push_back(OpenTag{r, uint32_t(nameStart), uint32_t(nameEnd - nameStart), 0, 0});
    };
    // Closes the element on top of the stack; with unended set it becomes an unended start tag.
    auto popOpen = [&](bool unended, size_t offset2) {
        // A copy, since the entry is gone after pop_back and is still needed below.
        const OpenTag top = stack.back();
        stack.pop_back();
        if (top.lastChild) index_[top.firstChild].prevSibling = top.lastChild;
        if (!unended) return;
        const uint32_t parent = currentParent();
        uint32_t& parentLast = stack.empty() ? lastTop : stack.back().lastChild;
        if (top.lastChild) parentLast = top.lastChild;   // the children follow it now
        UnendOpenElement(top.element, parent, offset2, promoted);
    };
    auto endTag = [&](size_t start, size_t length, size_t nameStart, size_t nameEnd) {
        const size_t nameLength = nameEnd - nameStart;
        size_t k = stack.size();
        // Mostly the end tag closes the innermost element.
        if (k && stack[k - 1].nameLength == nameLength &&
            SameBytes(text + stack[k - 1].nameStart, text + nameStart, nameLength)) {
            ElementRecord& e = index_[stack[k - 1].element];
            // Runs from the "<" of the start tag past the ">" of the end tag: a start at 0 and a
            // 4-byte end tag at 4 give 8.
            e.length = uint32_t(start + length - e.start);
            e.endTagLength = uint32_t(length);
            popOpen(false, 0);
            return;
        }
        // Searches outwards for the nearest open element of that name. Case folding is tried only
        // here, so an end tag differing in case from the innermost element still closes it. A k of
        // 0 means no match; otherwise the match is entry k - 1.
        while (k > 0) {
            const OpenTag& open = stack[k - 1];
            if (open.nameLength == nameLength &&
                (SameBytes(text + open.nameStart, text + nameStart, nameLength) ||
                 (foldCase && NamesEqual(std::string_view(text + open.nameStart, nameLength),
                                         std::string_view(text + nameStart, nameLength), true))))
                break;
            --k;
        }
        if (k == 0) {
            index_[0].flags |= kDocumentIllFormed;
            // Nothing is closed: the end tag is passed over, and the mark goes to the element open
            // around it, or to the document.
            index_[currentParent()].flags |= kElementIllFormedInside;
            if (std::string* out = records())
                AppendResultRecord(*out, "lone_end_tag", std::string_view(text + nameStart, nameLength),
                                   kResultTextTagName | kResultNumberOffset, int64_t(start), -1);
            return;
        }
        while (stack.size() > k) popOpen(true, nameStart - 1);
        // The elements inside the match have been popped as unended, so the match is now on top.
        ElementRecord& e = index_[stack.back().element];
        e.length = uint32_t(start + length - e.start);
        e.endTagLength = uint32_t(length);
        popOpen(false, 0);
    };

    size_t i = 0;
    while (i < n) {
        // Text and whitespace are not indexed: on to the next "<".
        if (text[i] != '<') {
            i = FindEither(text, i + 1, n, '<', '<');
            if (i >= n) break;
        }
        // The common tags directly; everything else through the tokenizer.
        if (i + 1 < n) {
            const uint8_t c = uint8_t(text[i + 1]);
            if (IsStartTagNameStart(c)) {
                size_t end, nameEnd;
                bool empty;
                // When the text ends inside the tag, control falls through to ScanNode at the same
                // position.
                if (ScanStartTagAt(text, n, i, end, empty, nameEnd)) {
                    startTag(i, end - i, i + 1, nameEnd, empty);
                    i = end;
                    continue;
                }
            } else if (c == '/') {
                size_t e = i + 2;
                while (e < n && !kScanTables.nameStop[uint8_t(text[e])]) ++e;
                // Bytes between the name and the ">" are skipped, so an end tag with a space or
                // other text after its name still closes by name alone.
                const void* gt = e < n ? (text[e] == '>' ? text + e : std::memchr(text + e, '>', n - e))
                                       : nullptr;
                if (gt) {
                    size_t end = size_t(static_cast<const char*>(gt) - text) + 1;
                    endTag(i, end - i, i + 2, e);
                    i = end;
                    continue;
                }
            }
        }
        scan.SetPosition(i);
        NodeToken node = scan.ScanNode(records(), false);
        i = scan.Position();
        switch (node.kind) {
        case kXmlStartTag:
            startTag(node.start, node.length, node.nameStart, node.nameEnd, node.empty);
            break;
        case kXmlEndTag:
            endTag(node.start, node.length, node.nameStart, node.nameEnd);
            break;
        case kXmlIllFormed:
            index_[0].flags |= kDocumentIllFormed;
            index_[currentParent()].flags |= kElementIllFormedInside;
            break;
        default:
            break;
        }
        // The breaks above leave only the switch; this one ends the pass.
        if (node.kind == kXmlEndOfText) break;
    }
    while (!stack.empty()) popOpen(true, n);
    // The document has no stack entry, so popOpen never writes this link for the top level.
    if (lastTop) index_[firstTop].prevSibling = lastTop;
    if (promoted) FixParentsAndLevels();
}

void CXmlDocument::FixParentsAndLevels()
{
    // Children moved up by the repairs: walk the tree once and set every parent and depth.
    uint32_t cur = index_[0].firstChild, parent = 0, depth = 0;
    while (cur) {
        ElementRecord& e = index_[cur];
        e.parent = parent;
        e.level = depth;
        if (e.firstChild) {
            parent = cur;
            cur = e.firstChild;
            ++depth;
            continue;
        }
        // Climbs until an element with a next sibling is found. The parent links used on the way
        // up are already correct, because each ancestor was set before its children were visited.
        while (cur && index_[cur].nextSibling == 0) {
            cur = parent;
            if (!cur) break;
            parent = index_[cur].parent;
            --depth;
        }
        if (!cur) break;
        cur = index_[cur].nextSibling;
    }
}

std::string_view CXmlDocument::TagNameToken(uint32_t element) const
{
    if (element == 0 || element >= nextFree_) return {};
    const ElementRecord& e = index_[element];
    // The scanner's text ends with the start tag, so the token cannot run into what follows. The
    // view points into text_ and is good only until the text changes.
    CTagScanner scan(text_.data(), size_t(e.start) + e.startTagLength, flags_);
    scan.SetPosition(size_t(e.start) + 1);
    if (!scan.NextNameToken()) return {};
    return scan.Token();
}

// Stops only at whitespace, "/" or ">", whereas TagNameToken also stops at bytes such as "=". A
// tag written a=b gives a=b here and a there.
std::string_view CXmlDocument::TagNameSpan(uint32_t element) const
{
    if (element == 0 || element >= nextFree_) return {};
    const ElementRecord& e = index_[element];
    size_t i = size_t(e.start) + 1, end = size_t(e.start) + e.startTagLength;
    size_t j = i;
    while (j < end && !IsXmlWhitespace(uint8_t(text_[j])) && text_[j] != '/' && text_[j] != '>') ++j;
    return std::string_view(text_.data() + i, j - i);
}

void AppendResultRecord(std::string& result, std::string_view recordName, std::string_view text,
                        uint32_t flags, int64_t number, int64_t number2)
{
    if (result.size() >= kResultLimit) return;
    try {
        CXmlDocument scratch;
        // Otherwise parsing a result text with several records, which are top-level siblings,
        // would report a problem and call this function again. The constructor has already parsed
        // with recording on, which is harmless because an empty text writes no record.
        scratch.recordProblems_ = false;
        scratch.SetText(result);
        uint32_t element = 0;
        if ((flags & kResultUpdate) && scratch.FindElementUtf8(recordName)) {
            element = scratch.current_;
        } else {
            // Also reached when an update finds no record of that name. If the insertion fails,
            // the result text stays as it was.
            if (!scratch.InsertElementUtf8(recordName, {}, kXmlInsertNoLineBreak)) return;
            element = scratch.current_;
        }
        static const struct { uint32_t flag; const char* name; } kText[] = {
            {kResultTextType, "type"}, {kResultTextEncoding, "encoding"},
            {kResultTextMsg, "msg"}, {kResultTextTagName, "tagname"}};
        static const struct { uint32_t flag; const char* name; } kNumber[] = {
            {kResultNumberN, "n"}, {kResultNumberCount, "count"}, {kResultNumberLength, "length"}};
        for (const auto& t : kText)
            if (flags & t.flag) scratch.SetAttributeUtf8(element, t.name, text);
        for (const auto& t : kNumber)
            if (flags & t.flag) scratch.SetAttributeUtf8(element, t.name, std::to_string(number));
        // Here -1 means no offset; for n, count and length it is written like other numbers.
        if ((flags & kResultNumberOffset) && number != -1)
            scratch.SetAttributeUtf8(element, "offset", std::to_string(number));
        if (number2 != -1) scratch.SetAttributeUtf8(element, "offset2", std::to_string(number2));
        // Assigned last, so running out of memory earlier keeps the previous records.
        result = scratch.GetText();
    } catch (const std::bad_alloc&) {
        // A record that cannot be written is left out.
    }
}

std::string MakeCdataSection(std::string_view value)
{
    std::string out = "<![CDATA[";
    size_t from = 0;
    for (;;) {
        size_t hit = value.find("]]>", from);
        if (hit == std::string_view::npos) break;
        out.append(value.substr(from, hit - from));
        // Splits the terminator over two sections: the first ends after "]]", the second begins
        // with ">". The value a]]>b becomes one section holding a]] and one holding >b, which read
        // together give the value back.
        out += "]]]]><![CDATA[>";
        from = hit + 3;
    }
    out.append(value.substr(from));
    out += "]]>";
    return out;
}
