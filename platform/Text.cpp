/*
 * Converts text between UTF-16 and byte strings in numbered code pages, and adds small formatting
 * and length helpers. UTF-8 is decoded and encoded by hand here; other pages go through iconv
 * descriptors that GetConverter() opens on first use and keeps per thread. Both general
 * conversions follow one path: resolve the page, branch off for UTF-8, fall back to ASCII plus '?'
 * if no converter exists, and otherwise loop over iconv, growing the buffer and replacing what
 * cannot be converted. Bad input therefore never stops a conversion; it shows up as a replacement
 * character.
 */
#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// The page that CP_ACP stands for.
int g_ansiCodePage = 936;

// Applied before the converter cache is consulted, so the cache is keyed by real page numbers and
// a changed default page needs no cache clearing.
int Resolve(int codePage) { return codePage == CP_ACP ? g_ansiCodePage : codePage; }

// The iconv name of a code page number, or null when the system has no converter for it.
const char* IconvName(int cp)
{
    // Several numbers may share one name, as 50220 to 50222 do. The UTF-16 and UTF-32 names state
    // their byte order, which keeps iconv from writing a byte order mark.
    switch (cp) {
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 932: return "CP932";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1361: return "JOHAB";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 12000: return "UTF-32LE";
    case 12001: return "UTF-32BE";
    case 65000: return "UTF-7";
    case 65001: return "UTF-8";
    case 154: return "PT154";
    case 708: return "ASMO-708";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    case 38598: return "ISO-8859-8";
    case 50220: case 50221: case 50222: return "ISO-2022-JP";
    case 50225: return "ISO-2022-KR";
    case 50227: return "ISO-2022-CN";
    case 20932: case 51932: return "EUC-JP";
    case 20936: case 51936: return "EUC-CN";
    case 20949: case 51949: return "EUC-KR";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10017: return "MAC-UK";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 20105: return "ISO646-US";
    case 20106: return "ISO646-DE";
    case 20107: return "ISO646-SE";
    case 20108: return "ISO646-NO";
    case 20261: return "T.61-8BIT";
    case 20269: return "ISO_6937";
    default: break;
    }
    // The returned text lives in this buffer until the next such call on the same thread, so use
    // it at once, as GetConverter() does.
    static thread_local char buf[16];
    // Being in these ranges only yields a name to try, such as "CP1252" for 1252; iconv_open still
    // decides whether the page exists.
    if ((cp >= 437 && cp <= 869) || cp == 858 || cp == 874 || cp == 1125 || cp == 1133 ||
        (cp >= 1250 && cp <= 1258)) {
        std::snprintf(buf, sizeof buf, "CP%d", cp);
        return buf;
    }
    return nullptr;
}

// One open converter per (page, direction) and thread; iconv descriptors are not shareable.
struct Converter {
    // The value iconv_open returns on failure, so a Converter that was never opened and one that
    // failed to open look the same to IsBad().
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    ~Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

// Failed opens are cached too, so an unsupported page is not tried again on that thread. The cache
// owns the descriptors and closes them when the thread ends; callers must not close what they get.
// Because a descriptor is reused, it is reset before being handed out.
iconv_t GetConverter(int cp, bool toWide)
{
    static thread_local std::map<std::pair<int, bool>, std::unique_ptr<Converter>> cache;
    auto key = std::make_pair(cp, toWide);
    auto it = cache.find(key);
    if (it == cache.end()) {
        auto conv = std::make_unique<Converter>();
        if (const char* name = IconvName(cp)) {
            conv->cd = toWide ? iconv_open("UTF-16LE", name) : iconv_open(name, "UTF-16LE");
        }
        it = cache.emplace(key, std::move(conv)).first;
    }
    iconv(it->second->cd, nullptr, nullptr, nullptr, nullptr);   // reset shift state
    return it->second->cd;
}

bool IsBad(iconv_t cd) { return cd == reinterpret_cast<iconv_t>(-1); }

}   // namespace

int GetACP() { return g_ansiCodePage; }

// Passing 0 restores the default of 936.
void SetAnsiCodePageForTest(int codePage) { g_ansiCodePage = codePage == 0 ? 936 : codePage; }

// Tells whether b falls in the lead-byte range of a double-byte page. For 932 the range is split,
// because 0xA0 to 0xDF lie outside it. Pages without a case, UTF-8 among them, give false.
bool IsDBCSLeadByteEx(int codePage, uint8_t b)
{
    switch (Resolve(codePage)) {
    case 936:
    case 949:
    case 950:
    case 1361:
        return b >= 0x81 && b <= 0xFE;
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    default:
        return false;
    }
}

bool IsValidCodePage(int codePage)
{
    int cp = Resolve(codePage);
    // UTF-8 is converted without iconv, so it is valid whatever converters the system has.
    if (cp == CP_UTF8) return true;
    return !IsBad(GetConverter(cp, true));
}

WString Utf8ToWide(std::string_view s)
{
    WString out;
    // Enough for any input: no sequence yields more units than it has bytes, since four bytes give
    // at most two units and a bad byte gives one.
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    size_t n = s.size(), i = 0;
    while (i < n) {
        uint8_t c = p[i];
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        int len;
        uint32_t cp, min;
        // The lead byte gives the length and the top bits of the code point. min is the smallest
        // value that needs this length, used below to reject overlong forms: C0 80 decodes to 0,
        // which is under 0x80.
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        else { out.push_back(u'\xFFFD'); ++i; continue; }
        // Counts the bytes accepted so far, lead included. The loop stops before a byte that is
        // not a continuation, so that byte is decoded afresh: E4 41 gives U+FFFD and then 'A'.
        int got = 1;
        while (got < len && i + got < n && (p[i + got] & 0xC0) == 0x80) {
            cp = (cp << 6) | (p[i + got] & 0x3F);
            ++got;
        }
        if (got < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // A maximal invalid prefix becomes one replacement character.
            out.push_back(u'\xFFFD');
            i += got;
            continue;
        }
        // Splits into a surrogate pair. U+1F600 less 0x10000 is 0xF600; its upper part 0x3D gives
        // D83D and its low ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

std::string WideToUtf8(WStringView s)
{
    std::string out;
    out.reserve(s.size() * 3 / 2 + 1);
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // A high surrogate joins with a low one right after it, and the extra ++i steps over the
        // second half. A surrogate left alone becomes U+FFFD, since UTF-8 has no form for it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // For example U+4E2D splits into 4, 0x38 and 0x2D, giving E4 B8 AD.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Converts exactly length bytes, embedded zeros included. Undecodable bytes become U+FFFD for
// UTF-8 and '?' for the other pages.
WString MultiByteToWide(int codePage, const char* bytes, size_t length)
{
    if (!bytes || length == 0) return WString();
    int cp = Resolve(codePage);
    if (cp == CP_UTF8) return Utf8ToWide(std::string_view(bytes, length));
    iconv_t cd = GetConverter(cp, true);
    if (IsBad(cd)) {
        // No converter: keep ASCII, replace the rest.
        WString out;
        out.reserve(length);
        for (size_t i = 0; i < length; ++i) {
            auto b = uint8_t(bytes[i]);
            out.push_back(b < 0x80 ? char16_t(b) : u'?');
        }
        return out;
    }
    const char16_t replacement = u'?';
    // A first guess of two units per byte plus some slack; grow() covers input that needs more.
    std::vector<char16_t> buf(length * 2 + 16);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = length;
    char* out = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(char16_t);
    auto used = [&] { return (buf.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t); };
    auto grow = [&] {
        // Must be taken before the resize, because used() reads buf.size(). The resize may move
        // the storage, so out is rebuilt from the count rather than kept.
        size_t u = used();
        buf.resize(buf.size() * 2);
        out = reinterpret_cast<char*>(buf.data() + u);
        outLeft = (buf.size() - u) * sizeof(char16_t);
    };
    while (inLeft > 0) {
        // iconv moves in and out past what it converted even when it fails, so the next round
        // resumes where this one stopped.
        size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        if (r != size_t(-1)) break;
        if (errno == E2BIG) {
            grow();
        } else {
            // EILSEQ or EINVAL: one replacement for the offending byte, then go on.
            if (outLeft < sizeof(char16_t)) grow();
            std::memcpy(out, &replacement, sizeof replacement);
            out += sizeof replacement;
            outLeft -= sizeof replacement;
            // Skipping a single byte lets decoding pick up again at the next one. A lead byte cut
            // off at the end of the input also ends here, as EINVAL, and becomes one '?'.
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // Flush any shift state.
    for (;;) {
        // With no input but a real output pointer, iconv writes out whatever it still holds; the
        // call with all nulls above merely resets it.
        size_t r = iconv(cd, nullptr, nullptr, &out, &outLeft);
        if (r == size_t(-1) && errno == E2BIG) { grow(); continue; }
        break;
    }
    return WString(buf.data(), used());
}

// length counts UTF-16 units. usedDefault may be null; otherwise it is cleared first, even for
// empty input, and set once any character had to be replaced.
std::string WideToMultiByte(int codePage, const char16_t* text, size_t length, bool* usedDefault)
{
    if (usedDefault) *usedDefault = false;
    if (!text || length == 0) return std::string();
    int cp = Resolve(codePage);
    if (cp == CP_UTF8) {
        WStringView v(text, length);
        // WideToUtf8() does not report replacements, so this scan repeats its pairing rule to find
        // lone surrogates. The two must stay in step.
        if (usedDefault) {
            for (size_t i = 0; i < length; ++i) {
                char16_t c = text[i];
                bool hi = c >= 0xD800 && c <= 0xDBFF;
                if (hi && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) { ++i; continue; }
                if (c >= 0xD800 && c <= 0xDFFF) *usedDefault = true;
            }
        }
        return WideToUtf8(v);
    }
    iconv_t cd = GetConverter(cp, false);
    if (IsBad(cd)) {
        std::string out;
        out.reserve(length);
        // This works unit by unit, so a surrogate pair gives two '?' here but one in the iconv
        // loop below.
        for (size_t i = 0; i < length; ++i) {
            if (text[i] < 0x80) {
                out.push_back(char(text[i]));
            } else {
                out.push_back('?');
                if (usedDefault) *usedDefault = true;
            }
        }
        return out;
    }
    std::vector<char> buf(length * 4 + 16);
    // The units are handed over as they lie in memory, which matches the converter's "UTF-16LE" on
    // a little-endian machine. From here inLeft counts bytes, not units.
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text));
    size_t inLeft = length * sizeof(char16_t);
    char* out = buf.data();
    size_t outLeft = buf.size();
    auto grow = [&] {
        size_t u = buf.size() - outLeft;
        buf.resize(buf.size() * 2);
        out = buf.data() + u;
        outLeft = buf.size() - u;
    };
    while (inLeft > 0) {
        size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
        if (r != size_t(-1)) {
            // glibc counts irreversible conversions in r; those are substitutions too.
            if (r > 0 && usedDefault) *usedDefault = true;
            break;
        }
        if (errno == E2BIG) {
            grow();
            continue;
        }
        // The unit (a surrogate pair counts as one character) has no form in this page.
        size_t skip = sizeof(char16_t);
        // Four bytes are two units. If they form a pair such as D83D DE00, both are skipped
        // together and leave one '?'; skipping one would leave a lone half to fail again.
        if (inLeft >= 4) {
            char16_t c0, c1;
            std::memcpy(&c0, in, 2);
            std::memcpy(&c1, in + 2, 2);
            if (c0 >= 0xD800 && c0 <= 0xDBFF && c1 >= 0xDC00 && c1 <= 0xDFFF) skip = 4;
        }
        // inLeft is unsigned, so the cap keeps the subtraction below from wrapping round.
        if (skip > inLeft) skip = inLeft;
        if (outLeft < 1) grow();
        *out++ = '?';
        --outLeft;
        in += skip;
        inLeft -= skip;
        if (usedDefault) *usedDefault = true;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    for (;;) {
        // Matters for stateful pages: after Japanese text in ISO-2022-JP this writes the escape
        // sequence that returns to ASCII.
        size_t r = iconv(cd, nullptr, nullptr, &out, &outLeft);
        if (r == size_t(-1) && errno == E2BIG) { grow(); continue; }
        break;
    }
    return std::string(buf.data(), buf.size() - outLeft);
}

// Formats as printf does, then decodes the result as UTF-8, so text passed for %s must be UTF-8 as
// well. A formatting error gives an empty string.
WString FormatW(const char* utf8Format, ...)
{
    va_list ap;
    va_start(ap, utf8Format);
    va_list ap2;
    // The first vsnprintf uses up ap, so the second pass for long results needs its own copy.
    va_copy(ap2, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, utf8Format, ap);
    va_end(ap);
    std::string s;
    if (n < 0) {
        va_end(ap2);
        return WString();
    }
    // n leaves out the terminating zero: 255 characters still fit in small, while 256 take the
    // second pass.
    if (size_t(n) < sizeof small) {
        s.assign(small, size_t(n));
    } else {
        // One extra byte for the zero that vsnprintf writes; it is trimmed off afterwards.
        s.resize(size_t(n) + 1);
        std::vsnprintf(s.data(), s.size(), utf8Format, ap2);
        s.resize(size_t(n));
    }
    va_end(ap2);
    return Utf8ToWide(s);
}

// Counts units, not characters, so a surrogate pair counts as 2. Null counts as empty.
size_t WStrLen(const char16_t* s)
{
    if (!s) return 0;
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

WString IntToWide(long long value)
{
    std::string s = std::to_string(value);
    // Digits and the minus sign are ASCII, so widening each char gives the right unit without a
    // conversion.
    return WString(s.begin(), s.end());
}
