// One XML (or HTML-like) document held as a single UTF-8 byte string with an index of its
// elements. Parsing never fails: it indexes as much as the text allows, repairs unended start
// tags and stray end tags, and writes each problem as a record into the result text. Edits go
// into the text in place, keep every other byte as it was, and move the offsets of the index
// along, so the index always equals what a fresh parse of the edited text would give.
//
// Names, values and paths cross this interface as byte strings in the ANSI code page; the
// document text itself (SetText, GetText) and the result text are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xml/ElementIndex.h"

// Document flags (XmlDocFlags).
constexpr uint32_t kXmlDocUtf16Le = 0x1;        // text came from or goes to UTF-16LE
constexpr uint32_t kXmlDocUtf8Bom = 0x4;        // UTF-8 byte-order mark
constexpr uint32_t kXmlDocIgnoreCase = 0x8;     // names compare ignoring ASCII case
constexpr uint32_t kXmlDocUtf16Be = 0x80;       // text came from or goes to UTF-16BE
constexpr uint32_t kXmlDocTrim = 0x100;         // decoded values are trimmed
constexpr uint32_t kXmlDocCollapse = 0x200;     // ... and their whitespace runs collapsed
constexpr uint32_t kXmlDocBomFlags = kXmlDocUtf16Le | kXmlDocUtf8Bom | kXmlDocUtf16Be;

// Insertion flags (XmlInsertFlags).
constexpr uint32_t kXmlInsertCdata = 0x1;           // the value goes in as a CDATA section
constexpr uint32_t kXmlInsertNoLineBreak = 0x2;     // no CR LF after the new element
constexpr uint32_t kXmlInsertSpaceSlash = 0x4;      // an empty element ends with " />"
constexpr uint32_t kXmlInsertKeepReferences = 0x8;  // references in the value stay as written
constexpr uint32_t kXmlInsertStartTagOnly = 0x10;   // only a start tag, the element stays unended
constexpr uint32_t kXmlInsertEscapeQuotes = 0x100;  // quotes in the value are escaped too
constexpr uint32_t kXmlInsertBefore = 0x2000;       // before the position element, not after it
constexpr uint32_t kXmlInsertChild = 0x4000;        // as a child of the current element

// Which attributes AppendResultRecord writes.
constexpr uint32_t kResultTextType = 0x1;
constexpr uint32_t kResultTextEncoding = 0x2;
constexpr uint32_t kResultTextMsg = 0x4;
constexpr uint32_t kResultTextTagName = 0x8;
constexpr uint32_t kResultNumberN = 0x10;
constexpr uint32_t kResultNumberCount = 0x20;
constexpr uint32_t kResultNumberLength = 0x40;
constexpr uint32_t kResultNumberOffset = 0x80;      // written only when the number is not -1
constexpr uint32_t kResultUpdate = 0x100;           // change the first record of that name

// Texts of this size or more are refused: every offset of the index is a 32-bit field.
constexpr size_t kXmlMaxTextLength = 0x7FFFFFFF;

class CXmlDocument {
public:
    CXmlDocument();
    explicit CXmlDocument(std::string_view text);
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // The text becomes a copy of the given UTF-8 text (SetText() empties it), the result text
    // is cleared, and the text is parsed. Returns IsWellFormed.
    bool SetText();
    bool SetText(std::string_view text);
    // Rebuilds the index from the text; returns IsWellFormed. Problems go to the result text.
    bool Parse();
    // No ill-formed mark on the document and exactly one top-level element. The program's own
    // files have several top-level elements, so this is no failure signal for them.
    bool IsWellFormed() const;

    const std::string& GetText() const { return text_; }
    const std::string& GetResult() const { return result_; }
    uint32_t GetFlags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }

    // The position: parent, current and child element numbers (0 = none; the parent 0 is the
    // document) and the node kind (1 when current is an element).
    uint32_t GetParentElement() const { return parent_; }
    uint32_t GetCurrentElement() const { return current_; }
    uint32_t GetChildElement() const { return child_; }
    int GetNodeKind() const { return nodeKind_; }

    // Navigation. A name query is a tag name, optionally followed by predicates in brackets and
    // further steps after "/", which must be well-formed and are ignored; an empty query matches
    // any element. Failing searches leave the position as it was.
    bool FindElement(std::string_view name = {});
    bool FindChildElement(std::string_view name = {});
    void EnterElement();
    bool ExitElement();

    // Reading. Missing attributes read as an empty string, an attribute without "=" as its name.
    std::string GetTagName(uint32_t element) const;
    std::string GetAttribute(std::string_view name) const;
    std::string GetElementAttribute(uint32_t element, std::string_view name) const;

    // Editing. Each returns false, leaving the document as it was, when it cannot be done.
    bool SetAttribute(uint32_t element, std::string_view name, std::string_view value);
    bool SetAttributeInt(uint32_t element, std::string_view name, int value);
    // Inserts a new element (an empty value means none): in sibling mode after the current
    // element, in child mode (kXmlInsertChild) after the child position; one element per line.
    bool InsertElement(std::string_view name, std::string_view value = {}, uint32_t flags = 0);

    // The building blocks of the edits: replacing a range of the text, and moving the index
    // behind an edited element by the difference in length.
    bool ReplaceText(size_t offset, size_t length, std::string_view bytes);
    void ShiftOffsetsAfter(uint32_t element, int64_t difference);

    // Files (paths in the ANSI code page, '\' or '/' as separator). Reading replaces the text
    // and leaves the index empty until Parse; both set the result text to what the file layer
    // did and keep the byte-order-mark flags.
    bool ReadDocumentFile(std::string_view path);
    bool WriteDocumentFile(std::string_view path);
    // The same with the document's parts given separately.
    static bool ReadDocumentFile(uint32_t& flags, std::string* result, std::string_view path,
                                 std::string& text);
    static bool WriteDocumentFile(uint32_t& flags, const CXmlDocument& document,
                                  std::string_view path, std::string* result);

    // The index, read-only: records 0 to GetRecordCount() - 1.
    uint32_t GetRecordCount() const { return nextFree_; }
    const ElementRecord& GetElementRecord(uint32_t n) const { return index_[n]; }

private:
    friend void AppendResultRecord(std::string&, std::string_view, std::string_view, uint32_t,
                                   int64_t, int64_t);

    void ResetPosition();
    void ClearIndex();
    void BuildElements();
    void UnendOpenElement(uint32_t element, uint32_t parent, size_t offset2, bool& promoted);
    void FixParentsAndLevels();
    uint32_t TakeRecord();
    void LinkLastChild(uint32_t parent, uint32_t element);

    std::string_view TagNameToken(uint32_t element) const;
    std::string_view TagNameSpan(uint32_t element) const;
    bool ElementMatches(uint32_t element, std::string_view queryName) const;
    bool FindElementUtf8(std::string_view query);
    bool FindChildElementUtf8(std::string_view query);
    std::string GetElementAttributeUtf8(uint32_t element, std::string_view name) const;
    bool SetAttributeUtf8(uint32_t element, std::string_view name, std::string_view value);
    bool InsertElementUtf8(std::string_view name, std::string_view value, uint32_t flags);
    bool EndTagFollows(std::string_view name, std::string_view inserted, size_t from) const;
    bool TailIsOpen() const;
    void RefreshDocumentIllFormed();
    void ShiftSubtree(uint32_t root, uint32_t difference);

    std::string text_;
    std::string result_;
    uint32_t parent_ = 0;
    uint32_t current_ = 0;
    uint32_t child_ = 0;
    uint32_t nextFree_ = 1;
    int nodeKind_ = 0;
    uint32_t flags_ = 0;
    bool recordProblems_ = true;   // false for the result text's own scratch documents
    CElementIndex index_;
};

// Appends a record (an empty element named by the event, with at most three attributes) to a
// result text; nothing is added once the text has reached 1000 bytes. The text value goes into
// the attribute chosen by the kResultText* flag, the number into the kResultNumber* one, the
// second number, when not -1, into "offset2". With kResultUpdate the first record of that name is
// changed instead, when there is one.
void AppendResultRecord(std::string& result, std::string_view recordName, std::string_view text,
                        uint32_t flags, int64_t number, int64_t number2);

// "<![CDATA[" + value + "]]>", every "]]>" inside written as "]]]]><![CDATA[>".
std::string MakeCdataSection(std::string_view value);

// The encoding that bytes declare: an XML declaration's "encoding", or the charset of an HTML
// meta Content-Type; empty when none is found.
std::string SniffEncoding(std::string_view bytes);
