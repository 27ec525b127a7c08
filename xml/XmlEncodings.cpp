/*
 * Converts text between code pages, UTF-8, UTF-16 and UTF-32, and writes and resolves character
 * references. Encoding names are turned into code page numbers through a sorted table, and
 * CTextConverter picks its route from the two numbers. Most routes pass through UTF-16; those
 * between UTF-8 and UTF-32 go code point by code point, so that broken input can be handled
 * exactly. The UTF-8 decoder and encoder underneath are shared by the converter, the validity
 * check and the reference decoder. EncodeEntities and DecodeEntities work on byte strings and
 * produce references and characters in opposite directions.
 */
#include "xml/XmlEncodings.h"

#include <algorithm>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/Text.h"
#include "xml/XmlEncodingTables.h"

namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

bool IsXmlSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Code pages whose conversion cannot tell whether a default character was used.
bool LossFlagAllowed(int cp)
{
    if (cp >= 50220 && cp <= 50222) return false;
    if (cp == 50225 || cp == 50227 || cp == 50229 || cp == 52936 || cp == 54936) return false;
    if (cp >= 57002 && cp <= 57011) return false;
    // Windows rejects a conversion to UTF-7 (65000) or UTF-8 (65001) that asks whether a default
    // character was used, so the question must not be put for them.
    return cp != 65000 && cp != 65001;
}

// Convert divides its byte count by this, so 12 bytes of UTF-32 output are reported as 3 units.
size_t UnitSize(int cp)
{
    if (cp == kCodePageUtf32) return 4;
    if (cp == kCodePageUtf16Le) return 2;
    return 1;
}

int ResolvedCodePage(std::string_view name)
{
    int cp = CodePageFromName(name);
    // An unknown name falls back to the ANSI code page, so Convert has no failure case for names.
    return cp < 0 ? kCodePageAnsi : cp;
}

void AppendUnit32(std::string& out, uint32_t u)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((u >> (8 * i)) & 0xFF));
}

// Assembling the value from single bytes works at unaligned addresses and gives little-endian
// reading on every host.
uint32_t ReadUnit32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// UTF-16LE units of a UTF-32 code point; what has no UTF-16 form becomes "?".
void AppendUtf16Of(WString& out, uint32_t u)
{
    if (u < 0x10000) {
        out.push_back(char16_t(u));
    } else if (u <= 0x10FFFF) {
        // The 20 bits left after the subtraction are split in two halves: U+1F600 leaves 0xF600,
        // which gives 0xD83D and 0xDE00.
        u -= 0x10000;
        out.push_back(char16_t(0xD800 + (u >> 10)));
        out.push_back(char16_t(0xDC00 + (u & 0x3FF)));
    } else {
        out.push_back(u'?');
    }
}

WString WideFromUtf32(const uint8_t* in, size_t units)
{
    WString w;
    w.reserve(units);
    for (size_t i = 0; i < units; ++i) AppendUtf16Of(w, ReadUnit32(in + 4 * i));
    return w;
}

// UTF-16 to UTF-32 by the pairing rule: a surrogate followed by a non-zero unit forms a pair,
// a surrogate at the end or before a zero unit becomes "?".
void Utf32FromWide(std::string& out, const char16_t* w, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = w[i];
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (i + 1 < n && w[i + 1] != 0) {
                // The reverse of the split: 0xD83D and 0xDE00 give 0x3D and 0x200, together
                // 0xF600, and adding 0x10000 yields U+1F600. The second unit is used up as well.
                u = (((u & 0x3FF) << 10) | (uint32_t(w[i + 1]) & 0x3FF)) + 0x10000;
                ++i;
            } else {
                u = '?';
            }
        }
        AppendUnit32(out, u);
    }
}

const EntityName* FindEntity(std::string_view name, bool foldCase)
{
    auto less = [](const EntityName& e, std::string_view n) { return std::string_view(e.name) < n; };
    const EntityName* end = kEntityNames + kEntityNameCount;
    // The exact search is binary and needs the table in byte order. The folded search lowers only
    // the table's side, so the caller must pass a name that is already in lower case, and it goes
    // through the table in sequence because lowering upsets the order.
    if (!foldCase) {
        const EntityName* it = std::lower_bound(kEntityNames, end, name, less);
        return (it != end && name == it->name) ? it : nullptr;
    }
    // Names that differ only in case: the capital form comes first in byte order, and wins.
    for (const EntityName* e = kEntityNames; e != end; ++e) {
        std::string_view en(e->name);
        if (en.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < en.size() && same; ++i) same = AsciiLower(en[i]) == name[i];
        if (same) return e;
    }
    return nullptr;
}

bool IsRefStartByte(uint8_t c)
{
    return c == '#' || c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

bool IsRefByte(uint8_t c)
{
    return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
           (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

}   // namespace

int CodePageFromName(std::string_view name)
{
    if (name.empty()) return 0;
    // Keeps the name within the buffer below; a longer one is reported as unknown. An empty name
    // gives 0 instead, which EncodingsDiffer and Convert take as the system's ANSI code page.
    if (name.size() >= 100) return -1;
    if (name.substr(0, 6) == "UTF-32") return kCodePageUtf32;
    char lower[100];
    for (size_t i = 0; i < name.size(); ++i) lower[i] = AsciiLower(name[i]);
    std::string_view key(lower, name.size());
    const EncodingAlias* end = kEncodingAliases + kEncodingAliasCount;
    const EncodingAlias* it = std::lower_bound(
        kEncodingAliases, end, key,
        [](const EncodingAlias& a, std::string_view k) { return std::string_view(a.name) < k; });
    if (it != end && key == it->name) return it->codePage;
    return -1;
}

bool EncodingsDiffer(std::string_view a, std::string_view b)
{
    int ca = CodePageFromName(a), cb = CodePageFromName(b);
    // Unknown names count as not different, so a caller gets true only when both encodings are
    // known.
    if (ca < 0 || cb < 0) return false;
    // The real code page replaces 0, so an empty name and the explicit name of the system's code
    // page compare as equal.
    if (ca == 0) ca = GetACP();
    if (cb == 0) cb = GetACP();
    return ca != cb;
}

// The input is kept by pointer and not copied, so it must stay alive until Convert has run. Its
// size is counted in units of the source encoding: 4 bytes each for UTF-32, 2 for UTF-16 and 1
// otherwise. A null input counts as empty.
CTextConverter::CTextConverter(std::string_view toEncoding, std::string_view fromEncoding,
                               const void* input, size_t inputUnits)
    : to_(toEncoding), from_(fromEncoding), input_(static_cast<const uint8_t*>(input)),
      inputUnits_(input ? inputUnits : 0)
{
}

// The result is the output size in units of the target encoding. It is returned even if out is
// null, so the call can be used to measure. A given toEncoding replaces the stored one for later
// calls too.
size_t CTextConverter::Convert(std::string* out, const char* toEncoding)
{
    if (toEncoding) to_ = toEncoding;
    const int src = ResolvedCodePage(from_);
    const int dst = ResolvedCodePage(to_);
    loss_ = false;
    std::string result;
    bool usedDefault = false;
    // A null pointer is passed for code pages that cannot answer, and loss_ then stays false.
    bool* lossOut = LossFlagAllowed(dst == 0 ? GetACP() : dst) ? &usedDefault : nullptr;

    if (src == kCodePageUtf32) {
        if (dst == kCodePageUtf8) {
            for (size_t i = 0; i < inputUnits_; ++i) {
                uint32_t u = ReadUnit32(input_ + 4 * i);
                // Surrogates and values past 0x10FFFF have no valid UTF-8 form and must be
                // replaced before encoding, because AppendUtf8 does not check them.
                if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = '?';
                AppendUtf8(result, u);
            }
        } else {
            WString w = WideFromUtf32(input_, inputUnits_);
            if (dst == kCodePageUtf16Le) {
                result.assign(reinterpret_cast<const char*>(w.data()), w.size() * 2);
            } else if (dst == kCodePageUtf32) {
                Utf32FromWide(result, w.data(), w.size());
            } else {
                result = WideToMultiByte(dst, w, lossOut);
            }
        }
    } else if (src == kCodePageUtf16Le) {
        WString w(inputUnits_, u'\0');
        // Copying the bytes instead of reading them as char16_t allows input at an odd address.
        if (inputUnits_) std::memcpy(w.data(), input_, inputUnits_ * 2);
        if (dst == kCodePageUtf32) {
            Utf32FromWide(result, w.data(), w.size());
        } else if (dst == kCodePageUtf16Le) {
            result.assign(reinterpret_cast<const char*>(w.data()), w.size() * 2);
        } else {
            result = WideToMultiByte(dst, w, lossOut);
        }
    } else {
        const char* bytes = reinterpret_cast<const char*>(input_);
        if (dst == kCodePageUtf32 && src == kCodePageUtf8) {
            const char* p = bytes;
            const char* end = bytes + inputUnits_;
            while (p < end) {
                // A broken sequence gives one "?" and resumes at the byte that broke it, so a
                // character after a truncated sequence is kept. A complete sequence of a form
                // that names no character (overlong, surrogate, too large) is one "?" as a whole.
                const char* start = p;
                int32_t cp = Utf8DecodeOne(p, end, true);
                if (cp < 0) {
                    cp = '?';
                    // The decoder did not move, so it met either a bad first byte or a complete
                    // but forbidden form. ED A0 80, a surrogate, decodes leniently and is skipped
                    // as 3 bytes; a lone 80 is skipped as 1. In E2 82 41 the decoder has already
                    // moved to the 41, so the "A" is kept.
                    if (p == start) {
                        const char* whole = start;
                        bool formOnly = uint8_t(*start) >= 0xC0 && Utf8DecodeOne(whole, end, false) >= 0;
                        p = formOnly ? whole : start + 1;
                    }
                }
                AppendUnit32(result, uint32_t(cp));
            }
        } else {
            WString w = MultiByteToWide(src, bytes, inputUnits_);
            if (dst == kCodePageUtf16Le) {
                result.assign(reinterpret_cast<const char*>(w.data()), w.size() * 2);
            } else if (dst == kCodePageUtf32) {
                Utf32FromWide(result, w.data(), w.size());
            } else {
                result = WideToMultiByte(dst, w, lossOut);
            }
        }
    }
    loss_ = usedDefault;
    // The size has to be read before the result is moved out below.
    outputCount_ = result.size() / UnitSize(dst);
    if (out) *out = std::move(result);
    return outputCount_;
}

// Returns the code point and moves p past it, or returns -1. After a failure p stands at the byte
// that broke the sequence, or is unchanged for a bad first byte or a forbidden value, so a caller
// that goes on must make sure itself that it advances.
int32_t Utf8DecodeOne(const char*& p, const char* end, bool strict)
{
    if (p >= end) return -1;
    const auto* q = reinterpret_cast<const uint8_t*>(p);
    const auto* e = reinterpret_cast<const uint8_t*>(end);
    uint8_t lead = *q;
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    int more;
    uint32_t cp;
    // The length comes from bits 0x20, 0x10 and 0x08 alone. Bytes from 0x80 to 0xBF therefore pass
    // as first bytes in lenient mode, and the strict test after this chain refuses them.
    if (!(lead & 0x20)) {
        more = 1;
        cp = lead & 0x1F;
    } else if (!(lead & 0x10)) {
        more = 2;
        cp = lead & 0x0F;
    } else if (!(lead & 0x08)) {
        more = 3;
        cp = lead & 0x07;
    } else {
        return -1;
    }
    if (strict && lead < 0xC0) return -1;
    const uint8_t* c = q + 1;
    for (int i = 0; i < more; ++i, ++c) {
        // Lenient mode takes any byte from 0x80 up as a continuation. The end of the input counts
        // as a break too and leaves p at end.
        bool ok = c < e && (strict ? (*c & 0xC0) == 0x80 : (*c & 0x80) != 0);
        if (!ok) {
            p = reinterpret_cast<const char*>(c);
            return -1;
        }
        cp = (cp << 6) | (*c & 0x3F);
    }
    if (strict) {
        // The smallest value for each count of continuation bytes, used to reject overlong forms:
        // C1 81 decodes to 0x41, which is below 0x80.
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    }
    p = reinterpret_cast<const char*>(c);
    return int32_t(cp);
}

// An unpaired surrogate gives -1 and leaves p where it is, so a caller that wants to continue has
// to step over it.
int32_t Utf16DecodeOne(const char16_t*& p, const char16_t* end)
{
    if (p >= end) return -1;
    uint32_t u = *p;
    if (u < 0xD800 || u > 0xDFFF) {
        ++p;
        return int32_t(u);
    }
    if (u <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
        uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
        p += 2;
        return int32_t(cp);
    }
    return -1;
}

// With a null out it only returns the length; otherwise out needs room for up to 4 bytes. U+20AC
// becomes E2 82 AC. Surrogates are encoded like other values, in 3 bytes.
int Utf8EncodeOne(uint32_t c, char* out)
{
    char buf[4];
    char* o = out ? out : buf;
    if (c < 0x80) {
        o[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        o[0] = char(0xC0 | (c >> 6));
        o[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        o[0] = char(0xE0 | (c >> 12));
        o[1] = char(0x80 | ((c >> 6) & 0x3F));
        o[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    o[0] = char(0xF0 | ((c >> 18) & 0x07));
    o[1] = char(0x80 | ((c >> 12) & 0x3F));
    o[2] = char(0x80 | ((c >> 6) & 0x3F));
    o[3] = char(0x80 | (c & 0x3F));
    return 4;
}

void AppendUtf8(std::string& out, uint32_t codePoint)
{
    char buf[4];
    out.append(buf, size_t(Utf8EncodeOne(codePoint, buf)));
}

// Checking ends at a zero byte or at the length, whichever comes first, and null counts as valid.
// highCount is the number of non-ASCII sequences begun, including the one that failed.
bool IsValidUtf8(const char* bytes, size_t length, size_t* highCount, bool* endedInside, bool strict)
{
    if (highCount) *highCount = 0;
    if (endedInside) *endedInside = false;
    if (!bytes) return true;
    const char* p = bytes;
    const char* end = bytes + length;
    size_t high = 0;
    bool ok = true;
    while (p < end && *p) {
        if (static_cast<uint8_t>(*p) < 0x80) {
            ++p;
            continue;
        }
        ++high;
        if (Utf8DecodeOne(p, end, strict) < 0) {
            // True when the input ran out in the middle of a sequence, as with E2 82 at the end,
            // which tells a cut buffer from bytes that are wrong in themselves.
            if (endedInside) *endedInside = p >= end;
            ok = false;
            break;
        }
    }
    if (highCount) *highCount = high;
    return ok;
}

void SwapBytes16(char* bytes, size_t length)
{
    // The bound leaves the last byte of an odd length in place.
    for (size_t i = 0; i + 1 < length; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

std::string EncodeEntities(std::string_view text, uint32_t flags)
{
    std::string out;
    out.reserve(text.size() + text.size() / 10 + 7);
    const bool quotes = (flags & kEscapeQuotes) != 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (quotes) out += "&quot;";
            else out.push_back(c);
            break;
        case '\'':
            if (quotes) out += "&apos;";
            else out.push_back(c);
            break;
        case '&': {
            // Only the form of a reference is checked, not whether its name is known: "&abc;" is
            // kept, while the "&" of "a & b" or "&;" is escaped.
            if (flags & kEscapeKeepReferences) {
                size_t j = i + 1;
                if (j < text.size() && IsRefStartByte(uint8_t(text[j]))) {
                    ++j;
                    while (j < text.size() && IsRefByte(uint8_t(text[j]))) ++j;
                    if (j < text.size() && text[j] == ';') {
                        out.append(text.substr(i, j + 1 - i));
                        // Stops at the ";", and the loop's own increment then moves past it.
                        i = j;
                        break;
                    }
                }
            }
            out += "&amp;";
            break;
        }
        default: out.push_back(c); break;
        }
    }
    return out;
}

std::string DecodeEntities(std::string_view bytes, uint32_t documentFlags)
{
    // Either of the bits 0x100 and 0x200 removes whitespace at both ends, and 0x200 also shrinks
    // inner runs to one space: "  a  b " becomes "a  b" with 0x100 and "a b" with 0x200.
    // Whitespace at the end disappears because it stays pending and is never written.
    const bool trim = (documentFlags & 0x300) != 0;
    const bool collapse = (documentFlags & 0x200) != 0;
    std::string out;
    out.reserve(bytes.size());
    std::string pendingSpace;   // whitespace waiting for the next non-whitespace character
    auto emitText = [&](const char* p, size_t n) {
        if (!trim) {
            out.append(p, n);
            return;
        }
        for (size_t i = 0; i < n; ++i) {
            if (IsXmlSpace(uint8_t(p[i]))) {
                pendingSpace.push_back(p[i]);
                continue;
            }
            if (!pendingSpace.empty()) {
                if (!out.empty()) {
                    if (collapse) out.push_back(' ');
                    else out += pendingSpace;
                }
                pendingSpace.clear();
            }
            out.push_back(p[i]);
        }
    };
    // A character from a reference is never treated as whitespace, so "&#32;" survives at the ends
    // of a trimmed value.
    auto emitReference = [&](uint32_t cp) {
        if (trim && !pendingSpace.empty()) {
            if (!out.empty()) {
                if (collapse) out.push_back(' ');
                else out += pendingSpace;
            }
            pendingSpace.clear();
        }
        AppendUtf8(out, cp);
    };

    // runStart marks the first literal byte not yet written. Such bytes are passed on in one piece
    // when a reference resolves or the input ends.
    size_t i = 0, runStart = 0;
    const size_t n = bytes.size();
    while (i < n) {
        if (bytes[i] != '&') {
            ++i;
            continue;
        }
        // Up to 9 bytes before the ";", capitals lowered.
        char name[10];
        size_t len = 0;
        size_t j = i + 1;
        bool found = false;
        while (j < n && len <= 9) {
            auto c = uint8_t(bytes[j]);
            if (c == ';') {
                found = true;
                break;
            }
            // With 9 bytes stored, the next one has to be the ";", or the search gives up. This
            // also keeps the writes inside the array.
            if (c >= 0x80 || len == 9) break;
            name[len++] = AsciiLower(char(c));
            ++j;
        }
        uint32_t cp = 0;
        if (found && len > 0) {
            if (name[0] == '#') {
                // Saturating: a value past the Unicode range never names a character.
                // Every byte up to the ";" must be a digit, or the reference stays literal.
                uint64_t v = 0;
                bool digitsOnly = true;
                // The letters are already lowered, so "&#X41;" works like "&#x41;" and gives 4 *
                // 16 + 1 = 65.
                if (len > 1 && name[1] == 'x') {
                    for (size_t k = 2; k < len && digitsOnly; ++k) {
                        int d = HexDigitValue(name[k]);
                        digitsOnly = d >= 0;
                        if (digitsOnly) v = std::min<uint64_t>(v * 16 + uint64_t(d), 0x110000);
                    }
                } else {
                    for (size_t k = 1; k < len && digitsOnly; ++k) {
                        digitsOnly = name[k] >= '0' && name[k] <= '9';
                        if (digitsOnly) v = std::min<uint64_t>(v * 10 + uint64_t(name[k] - '0'), 0x110000);
                    }
                }
                // A value of 0 doubles as "not resolved", so "&#0;", "&#;" and "&#x;" remain in
                // the text as written.
                if (digitsOnly && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = uint32_t(v);
            } else {
                // Exact case first, so that both forms of a name that differs only in case
                // decode to their own character.
                std::string_view raw = bytes.substr(i + 1, len);
                const EntityName* e = FindEntity(raw, false);
                if (!e) e = FindEntity(std::string_view(name, len), true);
                if (e) cp = e->codePoint;
            }
        }
        if (cp == 0) {
            // Moving on by one byte lets a later "&" inside the attempted name start its own
            // reference: "&a&lt;" gives "&a<".
            ++i;   // the "&" stays literal
            continue;
        }
        emitText(bytes.data() + runStart, i - runStart);
        emitReference(cp);
        i = j + 1;
        runStart = i;
    }
    emitText(bytes.data() + runStart, n - runStart);
    return out;
}
