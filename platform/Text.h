// Wide strings and code pages. Inside the program text is UTF-16, one code unit per character
// cell, as the stored formats expect. Byte strings are in the ANSI code page (936, GBK, fixed:
// the program's stored texts come from Chinese systems and the full/half-width rule needs its
// double-byte lead bytes) or in a code page named by number.
//
// Conversions never fail: what a code page cannot express becomes its replacement character
// ('?' for the double-byte and single-byte pages, U+FFFD when decoding UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using WString = std::u16string;
using WStringView = std::u16string_view;

constexpr int CP_ACP = 0;
constexpr int CP_UTF8 = 65001;
constexpr int CP_UTF16LE = 1200;
constexpr int CP_UTF16BE = 1201;

// The ANSI code page: 936 unless a test has set another.
int GetACP();
void SetAnsiCodePageForTest(int codePage);   // 0 restores 936

// True when the byte starts a double-byte character in the given page (0 = the ANSI page).
bool IsDBCSLeadByteEx(int codePage, uint8_t byte);
inline bool IsDBCSLeadByte(uint8_t byte) { return IsDBCSLeadByteEx(CP_ACP, byte); }

// True when the code page can be converted on this system.
bool IsValidCodePage(int codePage);

// Byte string in a code page (0 = ANSI) to UTF-16. Invalid or incomplete sequences become the
// page's replacement character, one per offending byte.
WString MultiByteToWide(int codePage, const char* bytes, size_t length);
inline WString MultiByteToWide(int codePage, std::string_view s)
{
    return MultiByteToWide(codePage, s.data(), s.size());
}

// UTF-16 to a byte string in a code page (0 = ANSI). Characters the page lacks become '?'
// (U+FFFD's bytes for UTF-8); *usedDefault is set when that happened.
std::string WideToMultiByte(int codePage, const char16_t* text, size_t length,
                            bool* usedDefault = nullptr);
inline std::string WideToMultiByte(int codePage, WStringView s, bool* usedDefault = nullptr)
{
    return WideToMultiByte(codePage, s.data(), s.size(), usedDefault);
}

// Strict UTF-8: every malformed, overlong, surrogate or out-of-range sequence becomes U+FFFD.
WString Utf8ToWide(std::string_view s);
// Lone surrogates become U+FFFD.
std::string WideToUtf8(WStringView s);

// printf-style formatting; the format and any %s arguments are UTF-8.
WString FormatW(const char* utf8Format, ...) __attribute__((format(printf, 1, 2)));

// Length of a NUL-terminated UTF-16 text (0 for null).
size_t WStrLen(const char16_t* s);

// Decimal text of an integer.
WString IntToWide(long long value);
