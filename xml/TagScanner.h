// The scanner that reads nodes, names and attributes out of a document's bytes. It works on a
// byte range and never reads past it; NUL is an ordinary byte. Bytes of 0x80 and above count as
// name characters everywhere, so names in any multi-byte encoding pass through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What the tokenizer returns.
enum XmlNodeType : int {
    kXmlEndTag = 0,
    kXmlStartTag = 1,
    kXmlText = 2,
    kXmlWhitespace = 4,
    kXmlCdata = 8,
    kXmlProcessingInstruction = 16,
    kXmlComment = 32,
    kXmlDoctype = 64,
    kXmlIllFormed = -1,
    kXmlEndOfText = -2,
};

// One node found by CTagScanner::ScanNode.
struct NodeToken {
    int kind = kXmlEndOfText;
    size_t start = 0;
    size_t length = 0;
    bool empty = false;       // a start tag closed by "/>"
    bool unterminated = false;   // an ill-formed node that the end of the text cut off
    size_t nameStart = 0;     // tag name span of a start or end tag: [nameStart, nameEnd)
    size_t nameEnd = 0;
};

// Where an attribute was found in a start tag, or where a new one goes.
struct AttributeMatch {
    bool found = false;
    bool hasValue = false;
    bool quoted = false;
    size_t nameStart = 0, nameEnd = 0;     // the attribute's name
    size_t valueStart = 0, valueEnd = 0;   // its value without quotes
    size_t rawStart = 0, rawEnd = 0;       // its value with its quotes
    size_t insertAt = 0;                   // just after the last token before the tag's end
};

inline bool IsXmlWhitespace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// True for a byte that may follow "<" in a start tag.
inline bool IsStartTagNameStart(uint8_t c)
{
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x7B;
}

// Bytes that end a run in a tag: a tag name ends at whitespace, "/" or ">" (nameStop), an
// unquoted value at whitespace or ">" (valueStop).
struct ScanTables {
    bool nameStop[256] = {};
    bool nameOrEquals[256] = {};
    bool valueStop[256] = {};
    constexpr ScanTables()
    {
        for (char c : {' ', '\t', '\n', '\r', '/', '>'}) nameStop[uint8_t(c)] = nameOrEquals[uint8_t(c)] = true;
        nameOrEquals[uint8_t('=')] = true;
        for (char c : {' ', '\t', '\n', '\r', '>'}) valueStop[uint8_t(c)] = true;
    }
};
inline constexpr ScanTables kScanTables;

// Position of the first byte a or b in t[i, n), or n; sixteen bytes at a time where it can.
inline size_t FindEither(const char* t, size_t i, size_t n, char a, char b)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b);
    while (i + 16 <= n) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)));
        if (m) return i + size_t(__builtin_ctz(unsigned(m)));
        i += 16;
    }
#endif
    while (i < n && t[i] != a && t[i] != b) ++i;
    return i;
}

// The start tag at t[p] ("<" followed by a name byte): sets its end (just past ">"), whether
// "/>" closes it, and where its name ends. False when the text ends inside it. A start tag ends
// at the first ">" outside a quoted value; a quote opens a value only directly after "=", an
// unquoted value ends at whitespace and its ">" ends the tag.
inline bool ScanStartTagAt(const char* t, size_t n, size_t p, size_t& end, bool& empty,
                           size_t& nameEnd)
{
    const ScanTables& k = kScanTables;
    const auto* u = reinterpret_cast<const uint8_t*>(t);
    // The name is read once; only an "=" inside it sends the tag scan back into it.
    size_t e = p + 2;
    while (e < n && !k.nameOrEquals[u[e]]) ++e;
    size_t i = e;
    if (e < n && t[e] == '=')
        while (e < n && !k.nameStop[u[e]]) ++e;
    nameEnd = e;
    for (;;) {
        i = FindEither(t, i, n, '>', '=');
        if (i >= n) return false;
        if (t[i] == '>') {
            empty = t[i - 1] == '/';
            break;
        }
        ++i;
        while (i < n && IsXmlWhitespace(u[i])) ++i;
        if (i >= n) return false;
        const char v = t[i];
        if (v == '"' || v == '\'') {
            size_t j = FindEither(t, i + 1, n, v, v);
            if (j >= n) return false;
            i = j + 1;
            continue;
        }
        if (v == '>') {
            empty = false;
            break;
        }
        const size_t valueStart = i;
        while (i < n && !k.valueStop[u[i]]) ++i;
        if (i >= n) return false;
        if (t[i] == '>') {
            // "/>" closes the element unless the "/" belongs to the unquoted value.
            empty = t[i - 1] == '/' && (i - 1 == valueStart || t[i - 2] == '"' || t[i - 2] == '\'');
            break;
        }
    }
    end = i + 1;
    return true;
}

// Compares two names byte by byte; with foldCase, ASCII letters match either case, except the
// byte after an equal byte of 0x80 or above (the second byte of a double-byte character).
bool NamesEqual(std::string_view a, std::string_view b, bool foldCase);

class CTagScanner {
public:
    CTagScanner(const char* text, size_t length, uint32_t flags)
        : text_(text), length_(length), flags_(flags) {}

    size_t Position() const { return pos_; }
    void SetPosition(size_t pos) { pos_ = pos < length_ ? pos : length_; }
    size_t TokenStart() const { return tokenStart_; }
    size_t TokenEnd() const { return tokenEnd_; }
    std::string_view Token() const { return std::string_view(text_ + tokenStart_, tokenEnd_ - tokenStart_); }

    // Skips whitespace; the token becomes the position. True when a byte other than NUL follows.
    bool SkipWhitespace();
    // Skips whitespace, then takes bytes up to the first of whitespace ! " ' / ; < = > ?; a token
    // of length 0 takes that one byte. False at the end.
    bool NextNameToken();
    // The token's bytes equal the name's first bytes and the name ends there or goes on with a
    // space, "/", "=", "[" or "]".
    bool TokenEquals(std::string_view name) const;

    // Searches the attributes of a start tag from the position (just after the "<", or after
    // "<?" for a processing instruction) up to limit. The first name is the tag's own and is
    // skipped; an empty name finds the first attribute.
    AttributeMatch FindAttribute(std::string_view name, size_t limit);

    // Reads one node from the position and moves past it. Syntax problems are written as records
    // to *records when it is given. With classifyText false, text and whitespace nodes are not
    // told apart (both come back as text), which saves a pass over their bytes.
    NodeToken ScanNode(std::string* records, bool classifyText = true);

private:
    struct Markup;
    bool ScanMarkup(size_t p, bool inDoctype, Markup& m) const;

    const char* text_;
    size_t length_;
    uint32_t flags_;
    size_t pos_ = 0;
    size_t tokenStart_ = 0;
    size_t tokenEnd_ = 0;
};
