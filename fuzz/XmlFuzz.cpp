// libFuzzer target for the XML library: parses the input, then runs the edits that the rest of
// the input asks for. After every edit the element index, its well-formed flags included, must
// equal that of a fresh parse of the edited text, and an attribute that was set must read back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "xml/XmlDocument.h"
#include "xml/XmlEncodings.h"
#include "xml/XmlFile.h"

namespace {

// Hands the fuzz data out front to back. Once it runs out, Byte gives 0 and Bytes an empty string,
// so a step cut short still finishes. The data is not copied and must outlive this object.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ >= end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    std::string Bytes(size_t n)
    {
        size_t k = std::min<size_t>(n, size_t(end_ - p_));
        std::string s(reinterpret_cast<const char*>(p_), k);
        p_ += k;
        return s;
    }
    // A name or value: mostly from a small table, sometimes raw bytes.
    std::string Text(const char* const* table, size_t count)
    {
        uint8_t b = Byte();
        // With 9 entries, b = 100 picks entry 1. Values from 200 up take a second byte for a raw
        // length of 0 to 23. On exhausted input b is 0, which gives the first entry.
        if (b < 200) return table[b % count];
        return Bytes(Byte() % 24);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// The calls below pass the sizes of these tables as plain numbers (9, 9 and 10). Change them along
// with the tables: a count too large reads past the end, one too small never picks the last
// entries.
const char* const kNames[] = {"a", "b", "r", "n", "x", "A", "\xE5\x90\x8D", "long_name", ""};
const char* const kValues[] = {"", "v", "a<b", "q\"'", "&amp;", "]]>", "x y", "&#65;", "\xD6\xD0"};
const uint32_t kFlags[] = {0,
                           kXmlInsertChild,
                           kXmlInsertNoLineBreak,
                           kXmlInsertSpaceSlash,
                           kXmlInsertBefore,
                           kXmlInsertStartTagOnly,
                           kXmlInsertCdata,
                           kXmlInsertChild | kXmlInsertBefore,
                           kXmlInsertChild | kXmlInsertStartTagOnly,
                           kXmlInsertKeepReferences | kXmlInsertEscapeQuotes};

// Flattens the index into numbers that two documents can compare. Record numbers are left out,
// since edits may number records differently from a fresh parse. The explicit stack keeps deep
// nesting off the call stack.
std::vector<uint32_t> Canonical(const CXmlDocument& doc)
{
    const ElementRecord& root = doc.GetElementRecord(0);
    std::vector<uint32_t> out{root.length, root.flags & (kDocumentIllFormed | kElementIllFormedInside),
                              uint32_t(doc.IsWellFormed())};
    std::vector<uint32_t> stack;
    uint32_t cur = doc.GetElementRecord(0).firstChild;
    // Document order, with a marker after each element's children.
    while (cur || !stack.empty()) {
        if (cur) {
            const ElementRecord& r = doc.GetElementRecord(cur);
            out.insert(out.end(), {r.start, r.length, r.startTagLength, r.endTagLength, r.level,
                                   r.flags & (kElementFirstChild | kElementUnended | kElementIllFormedInside)});
            stack.push_back(cur);
            cur = r.firstChild;
            continue;
        }
        // The marker keeps the shape: <a><b/></a> gives a, b, marker, marker, but <a/><b/> gives
        // a, marker, b, marker. The sibling is read before the pop drops its owner.
        out.push_back(0xFFFFFFFF);
        cur = doc.GetElementRecord(stack.back()).nextSibling;
        stack.pop_back();
    }
    return out;
}

void Fail(const char* what, const CXmlDocument& doc)
{
    std::fprintf(stderr, "%s\ntext: [", what);
    for (char c : doc.GetText()) {
        if (c >= 0x20 && c < 0x7F) std::fputc(c, stderr);
        else std::fprintf(stderr, "\\x%02X", uint8_t(c));
    }
    std::fprintf(stderr, "]\n");
    std::abort();
}

void CheckAgainstReparse(const CXmlDocument& doc)
{
    CXmlDocument fresh;
    // The flags go in before the text, so that both documents are parsed under the same rules.
    fresh.SetFlags(doc.GetFlags());
    fresh.SetText(doc.GetText());
    if (Canonical(doc) != Canonical(fresh)) Fail("index differs from a fresh parse", doc);
}

bool IsAsciiText(const std::string& s)
{
    for (char c : s)
        if (uint8_t(c) >= 0x80 || c == '\0') return false;
    return true;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t head = in.Byte();
    const size_t textLength = size_t(in.Byte()) | size_t(in.Byte()) << 8;
    std::string text = in.Bytes(textLength);

    CXmlDocument doc;
    doc.SetFlags(head & 1 ? kXmlDocIgnoreCase : 0);
    doc.SetText(text);
    CheckAgainstReparse(doc);
    (void)SniffEncoding(text);
    // This result is compared; the conversions from here to the edit loop discard theirs and can
    // only fail by crashing.
    if (DecodeEntities(EncodeEntities(text, kEscapeQuotes), 0) != text) Fail("escape round trip", doc);
    std::string decoded = DecodeEntities(text, head & 0x2 ? 0x200 : 0x100);
    // The size is in whole units: 7 bytes make 3 UTF-16 units or 1 UTF-32 unit, and leftover bytes
    // are not counted.
    CTextConverter converter(kNames[head % 9], head & 4 ? "UTF-32" : "UTF-16", text.data(),
                             text.size() / (head & 4 ? 4 : 2));
    std::string converted;
    converter.Convert(&converted);
    // The file layer's decoding of the same bytes, as if they were a whole file.
    uint32_t fileFlags = 0;
    std::string records, decoded2;
    DecodeDocumentBytes(fileFlags, text, records, decoded2);

    // Each accepted edit costs a full parse of the text, so the cap bounds the time of one input.
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        switch (in.Byte() % 8) {
        case 0: doc.FindElement(in.Text(kNames, 9)); break;
        case 1: doc.FindChildElement(in.Text(kNames, 9)); break;
        case 2: doc.EnterElement(); break;
        case 3: doc.ExitElement(); break;
        case 4: {
            // Separate statements fix the order in which name, value and flags take their bytes,
            // so a saved input replays the same edit.
            std::string name = in.Text(kNames, 9);
            std::string value = in.Text(kValues, 9);
            uint32_t flags = kFlags[in.Byte() % 10];
            if (doc.InsertElement(name, value, flags)) CheckAgainstReparse(doc);
            break;
        }
        case 5: {
            uint8_t which = in.Byte();
            // An odd byte aims at the current element, an even one at a record number: 10 with 4
            // records gives 2. The result can be 0, the root record; the fallback to 1 avoids
            // dividing by zero.
            uint32_t element = which & 1 ? doc.GetCurrentElement()
                                         : which % (doc.GetRecordCount() ? doc.GetRecordCount() : 1);
            std::string name = in.Text(kNames, 9);
            std::string value = in.Text(kValues, 9);
            if (doc.SetAttribute(element, name, value)) {
                CheckAgainstReparse(doc);
                // A value such as a<b must come back as given, so escaping and decoding have to
                // cancel out. Text with NUL or non-ASCII bytes gets the reparse check alone.
                if (IsAsciiText(value) && IsAsciiText(name) &&
                    doc.GetElementAttribute(element, name) != value)
                    Fail("attribute does not read back", doc);
            }
            break;
        }
        case 6:
            (void)doc.GetTagName(doc.GetCurrentElement());
            (void)doc.GetAttribute(in.Text(kNames, 9));
            break;
        default: {
            std::string result = doc.GetResult();
            AppendResultRecord(result, "x", in.Text(kValues, 9), kResultTextMsg | kResultNumberOffset,
                               in.Byte(), -1);
            break;
        }
        }
    }
    return 0;
}
