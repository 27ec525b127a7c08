// Reading a whole file into a document's text and writing the text back: byte-order marks,
// declared encodings and the guess between UTF-8 and the ANSI code page.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Text.h"
#include "xml/TagScanner.h"
#include "xml/XmlDocument.h"
#include "xml/XmlEncodings.h"
#include "xml/XmlFile.h"

namespace {

// Files larger than this are refused; converted to UTF-8 they stay well below the 2 GiB that
// the element index can address.
constexpr size_t kMaxFileBytes = size_t(256) << 20;
// Only this many leading bytes are searched for a declared encoding, on reading and on writing, so
// a declaration that lies further in has no effect.
constexpr size_t kSniffBytes = 1024;

// Turns both path styles into the platform's form: the bytes are widened from the ANSI code page
// first, then backslashes become separators. Replacing after widening matters because in some
// double-byte code pages the value 0x5C can be the second half of a character.
WString PathFromAnsi(std::string_view ansiPath)
{
    WString path = MultiByteToWide(CP_ACP, ansiPath.data(), ansiPath.size());
    for (char16_t& c : path)
        if (c == u'\\') c = kPathSeparator;
    return path;
}

// Keeps only the first line of the message, so that a line break cannot get into the record. With
// no break in it, find_first_of gives npos and substr keeps the whole message.
void RecordFileError(std::string& result, const char* message)
{
    std::string msg(message);
    msg = msg.substr(0, msg.find_first_of("\r\n"));
    AppendResultRecord(result, "file_error", msg, kResultTextMsg | kResultNumberN, 0, -1);
}

void RecordErrno(std::string& result, int error)
{
    RecordFileError(result, std::strerror(error));
}

// The size test comes first, so memcmp does not read past a file shorter than the mark.
bool StartsWith(const std::string& s, const char* prefix, size_t n)
{
    return s.size() >= n && std::memcmp(s.data(), prefix, n) == 0;
}

// Converts bytes of a known encoding to UTF-8 and records what happened.
void ConvertToUtf8(std::string& body, const std::string& encoding, std::string& result)
{
    int cp = CodePageFromName(encoding);
    // 65005 is let through by hand because it is the library's own number and means nothing to the
    // system's code page check. An unknown name arrives here as -1, an empty one as 0, the ANSI
    // page.
    if (cp != kCodePageUtf32 && !IsValidCodePage(cp)) {
        // No converter on this system: the bytes stay as they are.
        AppendResultRecord(result, "conversion_loss", {}, 0, -1, -1);
        return;
    }
    // The converter reads whole units of the source: 16 bits for UTF-16LE, 32 for our UTF-32.
    const size_t unit = cp == kCodePageUtf16Le ? 2 : cp == kCodePageUtf32 ? 4 : 1;
    // Ten bytes of UTF-32 are cut to eight, which the converter then gets as two units. For byte
    // encodings the unit is 1 and nothing is cut.
    if (body.size() % unit) {
        // Bytes after the last whole unit have no character.
        body.resize(body.size() - body.size() % unit);
        AppendResultRecord(result, "conversion_loss", {}, 0, -1, -1);
    }
    // The converter holds a pointer into body, not a copy, so body must stay unchanged until
    // Convert returns. That is why the output goes to a separate string and is swapped in at the
    // end.
    CTextConverter converter("UTF-8", encoding, body.data(), body.size() / unit);
    std::string out;
    converter.Convert(&out);
    AppendResultRecord(result, "converted_to", "UTF-8", kResultTextEncoding | kResultNumberLength,
                       int64_t(out.size()), -1);
    if (converter.ConversionLoss()) AppendResultRecord(result, "conversion_loss", {}, 0, -1, -1);
    body.swap(out);
}

}   // namespace

// Returns the encoding name as the text spells it, or an empty string when none is declared. An
// XML declaration at offset 0 decides alone; otherwise the text must look like HTML, and the first
// usable Content-Type meta tag before the end of the head counts.
std::string SniffEncoding(std::string_view bytes)
{
    const char* text = bytes.data();
    const size_t n = bytes.size();
    CTagScanner scan(text, n, kXmlDocIgnoreCase);
    auto spanIs = [&](const NodeToken& node, const char* name) {
        return NamesEqual(std::string_view(text + node.nameStart, node.nameEnd - node.nameStart),
                          name, true);
    };
    // Looks up one attribute with a scanner of its own, so the position of the outer node scan is
    // not disturbed. The search is limited by the offset of the tag's last character: a tag at 10
    // with length 20 gives 29. An attribute without a value counts as absent and leaves value
    // untouched.
    auto attribute = [&](const NodeToken& node, size_t from, const char* name, std::string& value) {
        CTagScanner attrs(text, n, kXmlDocIgnoreCase);
        attrs.SetPosition(from);
        AttributeMatch m = attrs.FindAttribute(name, node.start + node.length - 1);
        if (!m.found || !m.hasValue) return false;
        value.assign(text + m.valueStart, m.valueEnd - m.valueStart);
        return true;
    };

    NodeToken node = scan.ScanNode(nullptr);
    if (node.kind == kXmlProcessingInstruction && node.start == 0) {
        CTagScanner pi(text, node.length, kXmlDocIgnoreCase);
        // Position 2 is just past the opening "<?", so the next token is the target name.
        pi.SetPosition(2);
        if (pi.NextNameToken() && NamesEqual(pi.Token(), "xml", true)) {
            std::string value;
            // The result can be ignored: without an encoding attribute value stays empty, which is
            // the answer for "not declared".
            attribute(node, 2, "encoding", value);
            return value;
        }
    }
    bool seenHtml = false;
    // The first pass uses the node scanned above, which may be a processing instruction other than
    // the XML declaration. Text cut off by the caller's limit ends the search through the
    // ill-formed or end-of-text test.
    for (;; node = scan.ScanNode(nullptr)) {
        if (node.kind == kXmlIllFormed || node.kind == kXmlEndOfText) return {};
        if (node.kind == kXmlEndTag && spanIs(node, "head")) return {};
        if (node.kind != kXmlStartTag) continue;
        // The first start tag must be html. Any other root means this is not an HTML page, and
        // meta elements in it say nothing about the encoding.
        if (!seenHtml) {
            if (!spanIs(node, "html")) return {};
            seenHtml = true;
            continue;
        }
        if (!spanIs(node, "meta")) continue;
        std::string equiv, content;
        if (!attribute(node, node.start + 1, "http-equiv", equiv) ||
            !NamesEqual(equiv, "Content-Type", true) ||
            !attribute(node, node.start + 1, "content", content))
            continue;
        // The content value is split into tokens: in "text/html; charset=x" everything before
        // charset is passed over, then "=" must follow, and the next token is the result. If
        // either is missing, the search goes on with the next node.
        CTagScanner tokens(content.data(), content.size(), kXmlDocIgnoreCase);
        while (tokens.NextNameToken()) {
            if (!NamesEqual(tokens.Token(), "charset", true)) continue;
            if (!tokens.NextNameToken() || tokens.Token() != "=") break;
            if (!tokens.NextNameToken()) break;
            return std::string(tokens.Token());
        }
    }
}

bool DecodeDocumentBytes(uint32_t& flags, std::string raw, std::string& records, std::string& text)
{
    // A flag left from an earlier read must not swap or convert this file.
    flags &= ~kXmlDocBomFlags;
    std::string encoding;
    size_t charSize = 1, skip = 0;
    // A byte-order mark outranks a declaration in the text, which is then not looked at. The mark
    // itself is skipped and does not become part of the document.
    if (StartsWith(raw, "\xEF\xBB\xBF", 3)) {
        flags |= kXmlDocUtf8Bom;
        encoding = "UTF-8";
        skip = 3;
    } else if (StartsWith(raw, "\xFF\xFE", 2)) {
        flags |= kXmlDocUtf16Le;
        encoding = "UTF-16LE";
        charSize = 2;
        skip = 2;
    } else if (StartsWith(raw, "\xFE\xFF", 2)) {
        flags |= kXmlDocUtf16Be;
        encoding = "UTF-16BE";
        charSize = 2;
        skip = 2;
    }
    if (skip) {
        AppendResultRecord(records, "bom", {}, 0, -1, -1);
    } else {
        encoding = SniffEncoding(std::string_view(raw).substr(0, kSniffBytes));
        // Text that starts with "<" but declares nothing is taken as UTF-8. The guess further down
        // is therefore left for undeclared text that starts with something else, and for an empty
        // file.
        if (encoding.empty() && !raw.empty() && raw[0] == '<') encoding = "UTF-8";
    }

    std::string body = raw.substr(skip);
    // The raw bytes are released before conversion, so that two copies of a large file are not
    // held while the converter builds a third.
    raw.clear();
    raw.shrink_to_fit();
    size_t nulls = 0;
    if (charSize == 1) {
        // Compacts in place: w does not overtake i, so no unread byte is overwritten. The bytes
        // "a", NUL, "b" become "ab" with one NUL counted.
        size_t w = 0;
        for (size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '\0') ++nulls;
            else body[w++] = body[i];
        }
        body.resize(w);
    } else {
        size_t w = 0, i = 0;
        for (; i + 1 < body.size(); i += 2) {
            // Both bytes must be zero, since a single zero byte is half of an ordinary character:
            // "A" is 41 00 in little-endian order. The test holds for either byte order, so it can
            // run before the swap.
            if (body[i] == '\0' && body[i + 1] == '\0') {
                ++nulls;
                continue;
            }
            body[w++] = body[i];
            body[w++] = body[i + 1];
        }
        // An odd last byte is kept here, and ConvertToUtf8 cuts it off and records the loss. Five
        // bytes leave i at 4 after two pairs.
        if (i < body.size()) body[w++] = body[i];
        body.resize(w);
    }
    if (nulls)
        AppendResultRecord(records, "nulls_removed", {}, kResultNumberCount, int64_t(nulls), -1);
    if (flags & kXmlDocUtf16Be) {
        SwapBytes16(body.data(), body.size());
        AppendResultRecord(records, "endian_swap", {}, 0, -1, -1);
    }
    // The length counts source units after NUL removal and before conversion; seven bytes of
    // UTF-16 count as 3. The encoding is still empty here if nothing was declared.
    AppendResultRecord(records, "read", encoding, kResultTextEncoding | kResultNumberLength,
                       int64_t(body.size() / charSize), -1);

    // Both byte orders share one path because big-endian text has been swapped by now.
    if (flags & (kXmlDocUtf16Le | kXmlDocUtf16Be)) {
        ConvertToUtf8(body, "UTF-16", records);
    } else if (!encoding.empty() && EncodingsDiffer(encoding, "UTF-8")) {
        ConvertToUtf8(body, encoding, records);
    } else if (encoding.empty()) {
        // Nothing declared: UTF-8 when the bytes are valid UTF-8 (strictly), else the
        // ANSI code page.
        if (IsValidUtf8(body.data(), body.size(), nullptr, nullptr, true)) {
            AppendResultRecord(records, "read", "UTF-8", kResultTextEncoding | kResultUpdate,
                               -1, -1);
        } else {
            ConvertToUtf8(body, "", records);
        }
        AppendResultRecord(records, "utf8_detection", {}, 0, -1, -1);
    }
    // Measured after conversion because the text can grow: one ANSI byte of 0x80 or above takes
    // two or more bytes in UTF-8. On failure the caller's text is left as it was.
    if (body.size() >= kXmlMaxTextLength) {
        RecordFileError(records, "file too large");
        return false;
    }
    text.swap(body);
    return true;
}

// Reads without touching a document object: flags, records and text all belong to the caller. On
// failure text is empty, while flags may already have changed.
bool CXmlDocument::ReadDocumentFile(uint32_t& flags, std::string* result, std::string_view path,
                                    std::string& text)
{
    std::string records;
    // Each return goes through finish, so the 0x70 bits are cleared and the records handed over on
    // failure as well as on success.
    auto finish = [&](bool ok) {
        flags &= ~uint32_t(0x70);
        if (result) *result = records;
        return ok;
    };
    text.clear();
    try {
        // Opened without blocking; only a regular file is read.
        std::string raw;
        FileReadFailure why;
        if (!ReadWholeFile(PathFromAnsi(path), raw, kMaxFileBytes, &why)) {
            if (why.kind == FileReadFailure::Open) RecordErrno(records, why.error);
            else if (why.kind == FileReadFailure::NotRegular) RecordFileError(records, "not a regular file");
            else if (why.kind == FileReadFailure::TooLarge) RecordFileError(records, "file too large");
            else if (why.kind == FileReadFailure::Memory) RecordFileError(records, "out of memory");
            else RecordFileError(records, why.error ? std::strerror(why.error) : "short read");
            return finish(false);
        }

        if (!DecodeDocumentBytes(flags, std::move(raw), records, text)) return finish(false);
    } catch (const std::bad_alloc&) {
        // Records made before memory ran out are kept, and the error is added after them.
        text.clear();
        RecordFileError(records, "out of memory");
        return finish(false);
    }
    return finish(true);
}

// Writes the mark chosen by flags, then the text converted to match. Without a mark, the encoding
// declared in the text decides, and UTF-8 is used if there is none.
bool CXmlDocument::WriteDocumentFile(uint32_t& flags, const CXmlDocument& document,
                                     std::string_view path, std::string* result)
{
    std::string records;
    auto finish = [&](bool ok) {
        flags &= ~uint32_t(0x70);
        if (result) *result = records;
        return ok;
    };
    try {
        const std::string& text = document.GetText();
        // The old file stays as it was until the new one has been written completely.
        AtomicFileWriter file;
        if (!file.Open(PathFromAnsi(path))) {
            // EIO stands in when errno is zero, so a failure is not recorded with the message for
            // success.
            RecordErrno(records, errno ? errno : EIO);
            return finish(false);
        }
        auto writeFailed = [&] {
            RecordErrno(records, errno ? errno : EIO);
            return finish(false);
        };
        std::string encoding;
        size_t charSize = 1;
        if (flags & kXmlDocUtf8Bom) {
            encoding = "UTF-8";
            if (!file.Write("\xEF\xBB\xBF", 3)) return writeFailed();
        } else if (flags & kXmlDocUtf16Le) {
            encoding = "UTF-16LE";
            charSize = 2;
            if (!file.Write("\xFF\xFE", 2)) return writeFailed();
        } else if (flags & kXmlDocUtf16Be) {
            encoding = "UTF-16BE";
            charSize = 2;
            if (!file.Write("\xFE\xFF", 2)) return writeFailed();
        }
        if (!encoding.empty()) AppendResultRecord(records, "bom", {}, 0, -1, -1);
        // Following the text's own declaration keeps the file's bytes in agreement with what it
        // says about itself.
        if (encoding.empty() && !text.empty())
            encoding = SniffEncoding(std::string_view(text).substr(0, kSniffBytes));
        if (encoding.empty()) encoding = "UTF-8";

        {
            std::string converted;
            // Points at the document's text until a conversion has taken place, so UTF-8 output is
            // written without a copy. The converted string must outlive the Write call below.
            const std::string* out = &text;
            if (flags & (kXmlDocUtf16Le | kXmlDocUtf16Be)) {
                CTextConverter converter("UTF-16", "UTF-8", text.data(), text.size());
                converter.Convert(&converted);
                AppendResultRecord(records, "converted_from", "UTF-8",
                                   kResultTextEncoding | kResultNumberLength, int64_t(text.size()), -1);
                // The swap comes after conversion because the converter's UTF-16 is little-endian,
                // and it must match the FE FF mark already written.
                if (flags & kXmlDocUtf16Be) {
                    SwapBytes16(converted.data(), converted.size());
                    AppendResultRecord(records, "endian_swap", {}, 0, -1, -1);
                }
                out = &converted;
            } else if (EncodingsDiffer(encoding, "UTF-8")) {
                int cp = CodePageFromName(encoding);
                if (cp != kCodePageUtf32 && !IsValidCodePage(cp)) {
                    // With no converter for the declared page, the UTF-8 text is written as it is
                    // and the loss is recorded; the write still succeeds.
                    AppendResultRecord(records, "conversion_loss", {}, 0, -1, -1);
                } else {
                    CTextConverter converter(encoding, "UTF-8", text.data(), text.size());
                    converter.Convert(&converted);
                    AppendResultRecord(records, "converted_from", "UTF-8",
                                       kResultTextEncoding | kResultNumberLength,
                                       int64_t(text.size()), -1);
                    if (converter.ConversionLoss())
                        AppendResultRecord(records, "conversion_loss", {}, 0, -1, -1);
                    out = &converted;
                }
            }
            if (!file.Write(out->data(), out->size())) return writeFailed();
            // The length leaves out the byte-order mark and counts 16-bit units for UTF-16, bytes
            // otherwise.
            AppendResultRecord(records, "write", encoding, kResultTextEncoding | kResultNumberLength,
                               int64_t(out->size() / charSize), -1);
        }
        // The new file takes the old one's place only here, so the earlier returns leave the old
        // file alone.
        if (!file.Commit()) {
            RecordErrno(records, errno ? errno : EIO);
            return finish(false);
        }
        return finish(true);
    } catch (const std::bad_alloc&) {
        RecordFileError(records, "out of memory");
        return finish(false);
    }
}

// Replaces the document's text even when reading fails: the document is then empty, and the
// records tell why. Parse must run before elements can be found.
bool CXmlDocument::ReadDocumentFile(std::string_view path)
{
    std::string text;
    uint32_t flags = flags_;
    std::string records;
    bool ok = ReadDocumentFile(flags, &records, path, text);
    flags_ = flags;
    result_.swap(records);
    // The index is empty until Parse: the old one no longer describes the text.
    text_.swap(text);
    ResetPosition();
    ClearIndex();
    return ok;
}

// The text and index stay unchanged; only the flags and the result records are updated, on failure
// too.
bool CXmlDocument::WriteDocumentFile(std::string_view path)
{
    uint32_t flags = flags_;
    std::string records;
    bool ok = WriteDocumentFile(flags, *this, path, &records);
    flags_ = flags;
    result_.swap(records);
    return ok;
}
