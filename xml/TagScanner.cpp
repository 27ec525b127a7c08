/*
 * Splits XML text into nodes and tokens by byte offset, without copying the text. ScanNode takes
 * the node at pos_, lets ScanMarkup find the extent of anything starting with "<", and moves pos_
 * past it; ill-formed markup also becomes a node, so scanning can go on. NextNameToken and
 * FindAttribute work inside a tag, also from pos_, and leave their last token in tokenStart_ and
 * tokenEnd_, which TokenEquals compares with a name. Each call therefore depends on where the
 * previous one left pos_.
 */
#include "xml/TagScanner.h"

#include <cstring>

#include "xml/XmlDocument.h"

namespace {

const char* Find(const char* text, size_t from, size_t to, char c)
{
    // An empty or reversed range must stop here, since to - from is unsigned and would wrap to a
    // huge length.
    if (from >= to) return nullptr;
    return static_cast<const char*>(std::memchr(text + from, c, to - from));
}

// Position of the first byte of needle in [from, to), or npos.
size_t FindSeq(const char* text, size_t from, size_t to, const char* needle, size_t len)
{
    if (from >= to || to - from < len) return std::string::npos;
    const void* hit = ::memmem(text + from, to - from, needle, len);
    return hit ? size_t(static_cast<const char*>(hit) - text) : std::string::npos;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The colon is not among these, so a prefixed name such as a:b stays one token.
bool IsNameTokenEnd(uint8_t c)
{
    switch (c) {
    case ' ': case '\t': case '\n': case '\r':
    case '!': case '"': case '\'': case '/': case ';': case '<': case '=': case '>': case '?':
        return true;
    default:
        return false;
    }
}

bool IsQueryNameEnd(char c) { return c == ' ' || c == '/' || c == '=' || c == '[' || c == ']'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

}   // namespace

// Folding covers ASCII letters only. The byte after a matching byte of 0x80 or more must match
// exactly, because in a double-byte encoding it may be a trail byte that merely looks like a
// letter: 81 41 and 81 61 are different names.
bool NamesEqual(std::string_view a, std::string_view b, bool foldCase)
{
    if (a.size() != b.size()) return false;
    if (!foldCase) return a == b;
    bool exactNext = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) {
            exactNext = uint8_t(a[i]) >= 0x80;
            continue;
        }
        if (exactNext || Lower(a[i]) != Lower(b[i])) return false;
        exactNext = false;
    }
    return true;
}

// Leaves an empty token at the stopping point, so a caller never sees the previous one. A NUL byte
// counts as the end for the result, though pos_ stays on it.
bool CTagScanner::SkipWhitespace()
{
    while (pos_ < length_ && IsXmlWhitespace(uint8_t(text_[pos_]))) ++pos_;
    tokenStart_ = tokenEnd_ = pos_;
    return pos_ < length_ && text_[pos_] != '\0';
}

bool CTagScanner::NextNameToken()
{
    SkipWhitespace();
    if (pos_ >= length_) return false;
    size_t end = pos_;
    while (end < length_ && !IsNameTokenEnd(uint8_t(text_[end]))) ++end;
    // A delimiter becomes a token of one byte, so each successful call moves forward.
    if (end == pos_) ++end;
    tokenStart_ = pos_;
    tokenEnd_ = end;
    pos_ = end;
    return true;
}

// The name may be the head of a longer query: the token "item" equals "item/price" because the
// slash ends the name there, but not "items". Bit 8 of flags_ turns case folding on.
bool CTagScanner::TokenEquals(std::string_view name) const
{
    size_t len = tokenEnd_ - tokenStart_;
    if (len > name.size()) return false;
    if (len < name.size() && !IsQueryNameEnd(name[len])) return false;
    return NamesEqual(Token(), name.substr(0, len), (flags_ & 8) != 0);
}

// Steps through names, equals signs and values from pos_ up to limit; the first name met is taken
// as the tag name and never matched. An empty name accepts the first attribute after it and
// reports only where its name lies. When nothing matches, insertAt tells where a new attribute can
// go.
AttributeMatch CTagScanner::FindAttribute(std::string_view name, size_t limit)
{
    if (limit > length_) limit = length_;
    AttributeMatch m;
    enum Kind { kEnd, kStop, kEquals, kQuoted, kName };
    size_t lastEnd = pos_;
    bool quoted = false;
    auto next = [&](bool afterEquals) -> Kind {
        while (pos_ < limit && IsXmlWhitespace(uint8_t(text_[pos_]))) ++pos_;
        tokenStart_ = tokenEnd_ = pos_;
        if (pos_ >= limit) return kEnd;
        char c = text_[pos_];
        if (IsQuote(c)) {
            const char* q = Find(text_, pos_ + 1, limit, c);
            tokenStart_ = pos_ + 1;
            // Without a closing quote the value runs to the limit.
            tokenEnd_ = q ? size_t(q - text_) : limit;
            pos_ = q ? tokenEnd_ + 1 : limit;
            quoted = true;
            return kQuoted;
        }
        quoted = false;
        // An unquoted value ends only at whitespace or ">", so the slash in a=b/c belongs to the
        // value, while a name would stop at it.
        if (afterEquals) {
            size_t e = pos_;
            while (e < limit && !IsXmlWhitespace(uint8_t(text_[e])) && text_[e] != '>') ++e;
            tokenEnd_ = pos_ = e;
            return kName;
        }
        if (c == '=') {
            tokenEnd_ = ++pos_;
            return kEquals;
        }
        // pos_ stays on the closing character, so it is still there to be read after the loop
        // ends.
        if (c == '/' || c == '>' || c == '?') {
            tokenEnd_ = pos_ + 1;
            return kStop;
        }
        size_t e = pos_;
        while (e < limit) {
            char d = text_[e];
            if (IsXmlWhitespace(uint8_t(d)) || d == '/' || d == '=' || d == '>' || d == '?') break;
            ++e;
        }
        tokenEnd_ = pos_ = e;
        return kName;
    };

    bool tagName = true;
    for (;;) {
        Kind k = next(false);
        if (k == kEnd || k == kStop) break;
        if (k == kEquals) {
            // A value that belongs to an attribute we are not looking for.
            next(true);
            // Follows the end of the last name or value. In <a b="1" /> a search for c from offset
            // 1 ends with 8, just behind the closing quote and before the space.
            lastEnd = pos_;
            continue;
        }
        lastEnd = pos_;
        if (k != kName) continue;
        if (tagName) {
            tagName = false;
            continue;
        }
        if (!name.empty() && !TokenEquals(name)) continue;
        m.found = true;
        m.nameStart = tokenStart_;
        m.nameEnd = tokenEnd_;
        if (name.empty()) return m;
        // Looking for "=" may skip whitespace or take another token; an attribute without a value
        // puts pos_ back to the end of its name.
        size_t save = pos_;
        if (next(false) == kEquals) {
            size_t before = pos_;
            next(true);
            m.hasValue = true;
            m.quoted = quoted;
            m.valueStart = tokenStart_;
            m.valueEnd = tokenEnd_;
            // The raw span includes the quotes: for b="1" with b at offset 3, the value is 6 to 7
            // and the raw span 5 to 8.
            m.rawStart = quoted ? tokenStart_ - 1 : tokenStart_;
            m.rawEnd = pos_;
            if (!quoted && tokenStart_ == tokenEnd_) m.rawStart = m.rawEnd = tokenStart_;
            (void)before;
        } else {
            pos_ = save;
        }
        return m;
    }
    m.insertAt = lastEnd;
    return m;
}

// The extent of one markup node starting at "<".
struct CTagScanner::Markup {
    // After a scan, either kind and end are set, or syntaxRecord with errorPos, or unterminated;
    // ScanNode picks its recovery by the last of these.
    int kind = kXmlIllFormed;
    size_t end = 0;
    bool empty = false;
    size_t nameStart = 0, nameEnd = 0;
    const char* syntaxRecord = nullptr;   // a syntax problem at errorPos
    size_t errorPos = 0;
    const char* unterminated = nullptr;   // the text ended inside a node of this type
};

// Leaves pos_ alone and reports through m; false means ill-formed. inDoctype is set when the node
// lies within a document type declaration, which changes the "<!" forms accepted.
bool CTagScanner::ScanMarkup(size_t p, bool inDoctype, Markup& m) const
{
    const char* t = text_;
    const size_t n = length_;
    auto unterminated = [&](const char* type) {
        // Text that runs out within an inner node leaves the declaration around it open too, so
        // that is what gets named.
        m.unterminated = inDoctype ? "document_type" : type;
        return false;
    };
    auto syntax = [&](const char* record, size_t at) {
        m.syntaxRecord = record;
        m.errorPos = at;
        return false;
    };
    if (p + 1 >= n) return unterminated("tag");
    const char c = t[p + 1];
    if (c == '/') {
        size_t e = p + 2;
        while (e < n && !IsXmlWhitespace(uint8_t(t[e])) && t[e] != '/' && t[e] != '>') ++e;
        m.nameStart = p + 2;
        m.nameEnd = e;
        // The name has ended, but anything up to ">" is passed over: </a b> is an end tag named a.
        const char* gt = Find(t, e, n, '>');
        if (!gt) return unterminated("end_tag");
        m.kind = kXmlEndTag;
        m.end = size_t(gt - t) + 1;
        return true;
    }
    if (c == '?') {
        size_t q = FindSeq(t, p + 2, n, "?>", 2);
        if (q == std::string::npos) return unterminated("processing_instruction");
        m.kind = kXmlProcessingInstruction;
        m.end = q + 2;
        return true;
    }
    if (c == '!') {
        if (p + 2 >= n) return unterminated("tag");
        const char d = t[p + 2];
        if (d == '-') {
            if (p + 3 >= n) return unterminated("tag");
            if (t[p + 3] != '-') return syntax("comment_tag_syntax", p + 3);
            // Starting behind both opening dashes keeps them from serving as the closing ones, so
            // <!--> is not a whole comment.
            size_t q = FindSeq(t, p + 4, n, "-->", 3);
            if (q == std::string::npos) return unterminated("comment");
            m.kind = kXmlComment;
            m.end = q + 3;
            return true;
        }
        if (d == '[') {
            if (p + 3 >= n) return unterminated("tag");
            if (t[p + 3] != 'C') return syntax("cdata_section_syntax", p + 3);
            size_t q = FindSeq(t, p + 4, n, "]]>", 3);
            if (q == std::string::npos) return unterminated("cdata_section");
            m.kind = kXmlCdata;
            m.end = q + 3;
            return true;
        }
        if (inDoctype) {
            // These letters begin ATTLIST, ELEMENT or ENTITY, and NOTATION.
            if (d != 'A' && d != 'E' && d != 'N') return syntax("doctype_tag_syntax", p + 2);
            // A markup declaration ends at the first ">" outside quotes.
            size_t i = p + 3;
            while (i < n) {
                char x = t[i];
                if (x == '>') break;
                // Quoted text is jumped over whole, so the first ">" in <!ENTITY g ">"> does not
                // end the declaration.
                if (IsQuote(x)) {
                    const char* q = Find(t, i + 1, n, x);
                    if (!q) return unterminated("document_type");
                    i = size_t(q - t) + 1;
                    continue;
                }
                ++i;
            }
            if (i >= n) return unterminated("document_type");
            m.kind = kXmlDoctype;
            m.end = i + 1;
            return true;
        }
        if (d != 'D') return syntax("exclamation_tag_syntax", p + 2);
        // A document type declaration ends at the first ">" that is not inside one of its own
        // inner nodes.
        size_t i = p + 3;
        // Inner nodes are scanned whole, so in <!DOCTYPE a [<!ELEMENT a ANY>]> the first ">" ends
        // only the inner one. With inDoctype set, the "!" branch returns before reaching this
        // loop, so it never nests further.
        for (;;) {
            while (i < n && t[i] != '>' && t[i] != '<') ++i;
            if (i >= n) return unterminated("document_type");
            if (t[i] == '>') break;
            Markup inner;
            if (!ScanMarkup(i, true, inner)) {
                // A bad inner node makes the whole declaration ill-formed; errorPos still points
                // into the inner node, and recovery starts from there.
                m.syntaxRecord = inner.syntaxRecord;
                m.errorPos = inner.errorPos;
                m.unterminated = inner.unterminated;
                return false;
            }
            i = inner.end;
        }
        m.kind = kXmlDoctype;
        m.end = i + 1;
        return true;
    }
    if (!IsStartTagNameStart(uint8_t(c))) return syntax("first_tag_syntax", p + 1);

    m.nameStart = p + 1;
    if (!ScanStartTagAt(t, n, p, m.end, m.empty, m.nameEnd)) return unterminated("start_tag");
    m.kind = kXmlStartTag;
    return true;
}

// Records may be null, in which case problems show only in the returned node. At the end of the
// text pos_ does not move, so further calls give the same end node.
NodeToken CTagScanner::ScanNode(std::string* records, bool classifyText)
{
    NodeToken node;
    const size_t p = pos_;
    node.start = p;
    if (p >= length_) {
        node.kind = kXmlEndOfText;
        return node;
    }
    if (text_[p] != '<') {
        const char* lt = Find(text_, p, length_, '<');
        size_t end = lt ? size_t(lt - text_) : length_;
        node.kind = kXmlText;
        // Without classifyText, a run of pure whitespace is reported as ordinary text.
        if (classifyText) {
            size_t i = p;
            while (i < end && IsXmlWhitespace(uint8_t(text_[i]))) ++i;
            if (i == end) node.kind = kXmlWhitespace;
        }
        node.length = end - p;
        pos_ = end;
        return node;
    }
    Markup m;
    if (ScanMarkup(p, false, m)) {
        node.kind = m.kind;
        node.length = m.end - p;
        node.empty = m.empty;
        node.nameStart = m.nameStart;
        node.nameEnd = m.nameEnd;
        pos_ = m.end;
        return node;
    }
    node.kind = kXmlIllFormed;
    size_t end;
    // No end was found, so the rest of the text goes into this node and the next call reports the
    // end.
    if (m.unterminated) {
        end = length_;
        node.unterminated = true;
        if (records)
            AppendResultRecord(*records, "unterminated_tag_syntax", m.unterminated,
                               kResultTextType | kResultNumberOffset, int64_t(p), -1);
    } else {
        // The ill-formed node runs to the next ">" (included) or "<" (excluded).
        end = length_;
        // For <!x> the search starts at offset 2 and the node takes all 4 bytes. For <!<a> it
        // stops at the second "<", so the node is just "<!" and <a> is scanned as a tag of its
        // own.
        for (size_t i = m.errorPos; i < length_; ++i) {
            if (text_[i] == '>') {
                end = i + 1;
                break;
            }
            if (text_[i] == '<') {
                end = i;
                break;
            }
        }
        // A node of at least one byte keeps a caller's loop moving.
        if (end <= p) end = p + 1;
        if (records)
            AppendResultRecord(*records, m.syntaxRecord, {}, kResultNumberOffset, int64_t(p), -1);
    }
    node.length = end - p;
    pos_ = end;
    return node;
}
