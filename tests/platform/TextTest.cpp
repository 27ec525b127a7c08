/*
 * Checks conversions between UTF-16 text and bytes in code pages and UTF-8, and formatting into
 * UTF-16, against fixed expected results. Many inputs sit on an edge: characters the page lacks,
 * cut or malformed sequences, and zero bytes inside the data.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

// The loop variable is unsigned so that bytes from 0x80 up give table indexes 0 to 15: 0xC4 gives
// 12 and 4, printed as C4.
std::string Hex(const std::string& s)
{
    static const char* d = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

TEST(CodePages, AnsiIsGbk)
{
    EXPECT_EQ(GetACP(), 936);
    EXPECT_EQ(Hex(WideToMultiByte(CP_ACP, u"你a")), "C4 E3 61");
    EXPECT_EQ(MultiByteToWide(CP_ACP, std::string("\xC4\xE3\x61")), u"你a");
}

TEST(CodePages, MissingCharactersBecomeQuestionMarks)
{
    bool lossy = false;
    // U+0E01 (Thai) is not in GBK; an emoji is a surrogate pair and becomes one '?'.
    EXPECT_EQ(WideToMultiByte(CP_ACP, u"a\u0E01b\U0001F600c", &lossy), "a?b?c");
    EXPECT_TRUE(lossy);
    // lossy is still true here, so the call has to write false itself.
    WideToMultiByte(CP_ACP, u"plain", &lossy);
    EXPECT_FALSE(lossy);
    // A lone lead byte at the end, and a bad trail byte, each give one '?'.
    EXPECT_EQ(MultiByteToWide(CP_ACP, std::string("a\xC4")), u"a?");
    // The literal is split because \xFFb would be read as one hex escape.
    EXPECT_EQ(MultiByteToWide(CP_ACP, std::string("\xFF" "b")), u"?b");
}

TEST(CodePages, LeadBytes)
{
    EXPECT_FALSE(IsDBCSLeadByte(0x80));
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_TRUE(IsDBCSLeadByte(0xC4));
    EXPECT_TRUE(IsDBCSLeadByte(0xFE));
    EXPECT_FALSE(IsDBCSLeadByte(0xFF));
    EXPECT_FALSE(IsDBCSLeadByte('a'));
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x82));
    // In 932 the byte 0xA5 is a half-width katakana by itself; 1252 has no two-byte characters.
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA5));
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0xC4));
}

TEST(CodePages, NamedPagesRoundTrip)
{
    struct Case { int cp; const char16_t* text; const char* bytes; };
    const Case cases[] = {
        {932, u"日本", "\x93\xFA\x96\x7B"},
        {1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
        {28591, u"\u00E9", "\xE9"},
        {1200, u"A\u4F60", "A\0\x60\x4F"},
        {1201, u"A", "\0A"},
    };
    for (const Case& c : cases) {
        // The UTF-16 cases hold zero bytes, where a length scan would stop: 1200 is low byte first
        // (41 00 60 4F), 1201 high byte first (00 41).
        std::string bytes(c.bytes, c.cp == 1200 ? 4 : (c.cp == 1201 ? 2 : std::char_traits<char>::length(c.bytes)));
        EXPECT_EQ(WideToMultiByte(c.cp, c.text), bytes) << c.cp;
        EXPECT_EQ(MultiByteToWide(c.cp, bytes), c.text) << c.cp;
    }
    EXPECT_TRUE(IsValidCodePage(936));
    EXPECT_FALSE(IsValidCodePage(12345));
}

TEST(Utf8, StrictDecoding)
{
    struct Case { std::string in; std::u16string out; };
    // Each malformed sequence here gives one U+FFFD, however many bytes it has, and the text
    // around it is kept.
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xE4\xBD\xA0", u"你"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFF" "b", u"a\uFFFD" "b"},
        {"\xC0\xAF", u"\uFFFD"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD"},        // encoded surrogate
        {"\xE4\xBD", u"\uFFFD"},            // truncated at the end
        {"\xE4" "a", u"\uFFFD" "a"},        // truncated before ASCII
        {"\xF4\x90\x80\x80", u"\uFFFD"},    // above U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.in;
    EXPECT_EQ(WideToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(WideToUtf8(u"你\U0001F600"), "\xE4\xBD\xA0\xF0\x9F\x98\x80");
}

TEST(Format, Utf8FormatWithNumbers)
{
    EXPECT_EQ(FormatW("坐标:%d:%d", 50, -30), u"坐标:50:-30");
    EXPECT_EQ(FormatW("%08d", 7), u"00000007");
    std::string longText(1000, 'x');
    EXPECT_EQ(FormatW("%s", longText.c_str()).size(), 1000u);
}

}   // namespace
