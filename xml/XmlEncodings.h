// Encodings of the XML library: encoding names mapped to code pages, conversion between code
// pages (with a UTF-32 codec of our own), UTF-8 and UTF-16 codecs, and the escaping and decoding
// of character references in values. The library keeps every document as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code page numbers are the system's; 0 is the ANSI code page, and 65005 is the library's own
// number for UTF-32 in 32-bit little-endian units.
constexpr int kCodePageAnsi = 0;
constexpr int kCodePageUtf16Le = 1200;
constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageUtf32 = 65005;

// The code page of an encoding name (ASCII case ignored): 0 for an empty name, 65005 for any
// name that starts with "UTF-32" in upper case, -1 for a name of 100 or more characters or one
// that is not known.
int CodePageFromName(std::string_view name);

// True when both names are known and stand for different code pages (0 counts as the ANSI page).
bool EncodingsDiffer(std::string_view a, std::string_view b);

// One conversion of a text from one encoding to another, both given by name. A name that is not
// known counts as the ANSI code page. The input counts in units of the source: 32-bit units for
// 65005, 16-bit units for UTF-16LE, bytes otherwise; the output likewise for the target.
class CTextConverter {
public:
    CTextConverter(std::string_view toEncoding, std::string_view fromEncoding, const void* input,
                   size_t inputUnits);

    // Converts the whole input. With out null, only counts. Returns the number of output units,
    // which is also kept as the output count. A target name given here replaces the one given
    // at construction. The loss flag tells that a character had no form in the target.
    size_t Convert(std::string* out, const char* toEncoding = nullptr);

    size_t OutputCount() const { return outputCount_; }
    bool ConversionLoss() const { return loss_; }

private:
    std::string to_;
    std::string from_;
    const uint8_t* input_;
    size_t inputUnits_;
    size_t outputCount_ = 0;
    bool loss_ = false;
};

// The lax UTF-8 test: walks the bytes up to the length or a NUL. Counts bytes of 0x80 and above
// in *highCount; on failure *endedInside tells that the bytes ended inside a character. With
// strict set, overlong forms, surrogates, code points above 0x10FFFF and stray continuation bytes
// fail too.
bool IsValidUtf8(const char* bytes, size_t length, size_t* highCount = nullptr,
                 bool* endedInside = nullptr, bool strict = false);

// Decodes one UTF-8 sequence at p (lax unless strict), moving p past it. On failure returns -1
// and leaves p at the byte that broke the sequence (the lead byte when it cannot start one).
int32_t Utf8DecodeOne(const char*& p, const char* end, bool strict = false);
// Decodes one UTF-16 code point at p, moving p past it; -1 (p unchanged) for a lone surrogate
// or the end.
int32_t Utf16DecodeOne(const char16_t*& p, const char16_t* end);
// Encodes a code point (at most 0x1FFFFF) as 1 to 4 bytes; with out null, only counts.
int Utf8EncodeOne(uint32_t codePoint, char* out);
void AppendUtf8(std::string& out, uint32_t codePoint);

// Exchanges the two bytes of every 16-bit unit in place (a trailing odd byte stays).
void SwapBytes16(char* bytes, size_t length);

// Flags of EncodeEntities (the same values as the insertion flags that carry them).
constexpr uint32_t kEscapeKeepReferences = 0x8;
constexpr uint32_t kEscapeQuotes = 0x100;

// Escapes "<", "&" and ">" (and with kEscapeQuotes the two quotes); with kEscapeKeepReferences a
// well-formed reference is kept as it is.
std::string EncodeEntities(std::string_view text, uint32_t flags);

// Decodes character references (decimal, hexadecimal and the named references of HTML 4 plus
// "apos") into UTF-8. A reference that cannot be decoded stays as literal text. Document flag
// 0x100 trims the value, 0x200 trims it and collapses runs of whitespace to one space.
std::string DecodeEntities(std::string_view bytes, uint32_t documentFlags);
