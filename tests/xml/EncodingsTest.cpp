#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "xml/XmlEncodings.h"

namespace {

TEST(Encodings, CodePageFromName)
{
    const struct { const char* name; int cp; } cases[] = {
        {"GB2312", 936}, {"gbk", 936}, {"cp936", 936}, {"UTF-32", 65005}, {"UTF-32BE", 65005},
        {"utf-32", 12000}, {"Utf-32", 12000}, {"", 0}, {"no-such-name", -1}, {"Shift_JIS", 932},
        {"ISO-8859-1", 28591}, {"windows-1252", 1252}, {"UTF-8", 65001}, {"utf-16", 1200},
        {"UTF-16BE", 1201}, {"cp1256 ", 1256}, {"ebcdic-cp-be", 775}, {"shifft_jis", 932},
    };
    for (const auto& c : cases) EXPECT_EQ(CodePageFromName(c.name), c.cp) << c.name;
    EXPECT_EQ(CodePageFromName(std::string(99, 'a')), -1);
    EXPECT_EQ(CodePageFromName(std::string(100, 'a')), -1);
}

TEST(Encodings, EncodingsDiffer)
{
    EXPECT_FALSE(EncodingsDiffer("UTF-8", "utf8"));
    EXPECT_TRUE(EncodingsDiffer("UTF-8", ""));           // the ANSI page is 936
    EXPECT_FALSE(EncodingsDiffer("UTF-8", "unknown"));
    EXPECT_FALSE(EncodingsDiffer("gbk", ""));
    SetAnsiCodePageForTest(65001);
    EXPECT_FALSE(EncodingsDiffer("UTF-8", ""));
    SetAnsiCodePageForTest(0);
}

TEST(Entities, Decode)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"&lt;&gt;&amp;", "<>&"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&nosuch;", "&nosuch;"},
        {"& x;", "& x;"},
        {"&#0;", "&#0;"},
        {"&#;&#x;", "&#;&#x;"},
        {"&#99999999999;", "&#99999999999;"},        // overflows: stays literal
        {"&#x110000;&#xD800;", "&#x110000;&#xD800;"},  // no such character
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&eacute;&Eacute;&EACUTE;", "\xC3\xA9\xC3\x89\xC3\x89"},
        {"&apos;&quot;&nbsp;", "'\"\xC2\xA0"},
        {"&verylongname;", "&verylongname;"},       // no ";" within 9 bytes
        {"&\xC3\xA9;", "&\xC3\xA9;"},
        {"&#65", "&#65"},
        {"a&", "a&"},
        {"&#x41G;&#65abc;&#6 5;&#x-41;", "&#x41G;&#65abc;&#6 5;&#x-41;"},   // not all digits
        {"&#x41;&#065;", "AA"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeEntities(c.in, 0), c.out) << c.in;
    EXPECT_EQ(DecodeEntities("  a \t b  ", 0x100), "a \t b");
    EXPECT_EQ(DecodeEntities("  a \t b &#32; ", 0x200), "a b  ");
}

TEST(Entities, Encode)
{
    EXPECT_EQ(EncodeEntities("a\"b'<&>", 0), "a\"b'&lt;&amp;&gt;");
    EXPECT_EQ(EncodeEntities("a\"b'", kEscapeQuotes), "a&quot;b&apos;");
    EXPECT_EQ(EncodeEntities("&lt; &#65; &a.b-c; &1; & &x", kEscapeKeepReferences),
              "&lt; &#65; &a.b-c; &amp;1; &amp; &amp;x");
    // Every byte survives a round trip through attribute escaping and decoding.
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(char(b));
    EXPECT_EQ(DecodeEntities(EncodeEntities(all, kEscapeQuotes), 0), all);
}

TEST(Utf8, LaxAndStrictTests)
{
    size_t high = 99;
    bool endedInside = true;
    EXPECT_TRUE(IsValidUtf8("plain ascii", 11, &high, &endedInside));
    EXPECT_EQ(high, 0u);
    // GBK "中丂": a lead byte followed by a byte without the top bit.
    EXPECT_FALSE(IsValidUtf8("\xD6\xD0\x81\x40", 4, &high, &endedInside));
    EXPECT_FALSE(endedInside);
    EXPECT_FALSE(IsValidUtf8("ab\xE4\xB8", 4, &high, &endedInside));
    EXPECT_TRUE(endedInside);
    // Overlong and surrogate forms pass the lax test only.
    EXPECT_TRUE(IsValidUtf8("\xC0\xAF\xED\xA0\x80", 5));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF", 2, nullptr, nullptr, true));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80", 3, nullptr, nullptr, true));
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80", 4, nullptr, nullptr, true));
    EXPECT_TRUE(IsValidUtf8("\xE4\xB8\xAD\xF0\x9F\x98\x80", 7, &high, nullptr, true));
    EXPECT_EQ(high, 2u);
    // The walk stops at a NUL.
    EXPECT_TRUE(IsValidUtf8("a\0\xFF", 3));
}

TEST(Utf8, CodecsAndSwap)
{
    char buf[4];
    EXPECT_EQ(Utf8EncodeOne(0x41, buf), 1);
    EXPECT_EQ(Utf8EncodeOne(0x7FF, buf), 2);
    EXPECT_EQ(Utf8EncodeOne(0xFFFF, nullptr), 3);
    EXPECT_EQ(Utf8EncodeOne(0x1F600, buf), 4);
    EXPECT_EQ(std::string(buf, 4), "\xF0\x9F\x98\x80");
    const char* p = buf;
    EXPECT_EQ(Utf8DecodeOne(p, buf + 4), 0x1F600);
    EXPECT_EQ(p, buf + 4);
    const char bad[] = "\xE4\x41";
    p = bad;
    EXPECT_EQ(Utf8DecodeOne(p, bad + 2), -1);
    EXPECT_EQ(p, bad + 1);   // at the byte that broke the sequence
    const char16_t pair[] = {0xD83D, 0xDE00, 0xDC00};
    const char16_t* w = pair;
    EXPECT_EQ(Utf16DecodeOne(w, pair + 3), 0x1F600);
    EXPECT_EQ(Utf16DecodeOne(w, pair + 3), -1);
    std::string s = "\x01\x02\x03\x04\x05";
    SwapBytes16(s.data(), s.size());
    EXPECT_EQ(s, "\x02\x01\x04\x03\x05");
}

TEST(Converter, OwnUtf32AndSystemPages)
{
    // UTF-8 to the library's UTF-32 and back, through UTF-16.
    const std::string utf8 = "A\xE4\xB8\xAD\xF0\x9F\x98\x80";
    CTextConverter toUtf32("UTF-32", "UTF-8", utf8.data(), utf8.size());
    EXPECT_EQ(toUtf32.Convert(nullptr), 3u);
    std::string u32;
    toUtf32.Convert(&u32);
    EXPECT_EQ(u32, std::string("A\0\0\0\x2D\x4E\0\0\x00\xF6\x01\0", 12));
    CTextConverter back("UTF-8", "UTF-32", u32.data(), 3);
    std::string again;
    EXPECT_EQ(back.Convert(&again), utf8.size());
    EXPECT_EQ(again, utf8);
    CTextConverter toUtf16("UTF-16", "UTF-32", u32.data(), 3);
    std::string u16;
    EXPECT_EQ(toUtf16.Convert(&u16), 4u);
    EXPECT_EQ(u16, std::string("A\0\x2D\x4E\x3D\xD8\x00\xDE", 8));
    // A surrogate before a zero unit, or at the end, becomes "?".
    const char16_t broken[] = {0xD800, 0, 0xDC00};
    CTextConverter pairs("UTF-32", "UTF-16", broken, 3);
    std::string out;
    pairs.Convert(&out);
    EXPECT_EQ(out, std::string("?\0\0\0\0\0\0\0?\0\0\0", 12));
    // GBK has no form for some characters: the loss flag tells.
    const std::string emoji = "\xF0\x9F\x98\x80\xE4\xB8\xAD";
    CTextConverter toGbk("gbk", "UTF-8", emoji.data(), emoji.size());
    std::string gbk;
    toGbk.Convert(&gbk);
    EXPECT_EQ(gbk, "?\xD6\xD0");
    EXPECT_TRUE(toGbk.ConversionLoss());
    // Not asked for UTF-8 targets.
    CTextConverter toUtf8("UTF-8", "gbk", gbk.data(), gbk.size());
    std::string u;
    toUtf8.Convert(&u);
    EXPECT_EQ(u, "?\xE4\xB8\xAD");
    EXPECT_FALSE(toUtf8.ConversionLoss());
}

// Broken UTF-8 through every converter that reads UTF-8: each broken sequence gives one
// replacement and the bytes after it are kept. Expected texts use "?" for the replacement.
TEST(Converter, InvalidUtf8Inputs)
{
    const struct { std::string in; std::u32string out; } cases[] = {
        {"\xC3" "A", U"?A"},                     // truncated two-byte sequence
        {"\xE4\xB8" "A", U"?A"},                 // truncated three-byte sequence
        {"\xF0\x9F\x98" "A", U"?A"},             // truncated four-byte sequence
        {"A\xE4", U"A?"},                        // truncated at the end
        {"\x80" "A\xBF", U"?A?"},                 // stray continuation bytes
        {"\xFF" "A\xF8\x88\x80\x80\x80", U"?A?????"},   // bytes that start nothing
        {"\xC0\xAF" "A", U"?A"},                  // overlong
        {"\xED\xA0\x80" "A", U"?A"},              // surrogate
        {"\xF4\x90\x80\x80" "A", U"?A"},          // above U+10FFFF
        {"\xC3\xA9\xC3\xE4\xB8\xAD", U"\u00E9?\u4E2D"},
    };
    for (const auto& c : cases) {
        std::u32string withFffd = c.out, withQuestion = c.out;
        for (auto& ch : withFffd) if (ch == U'?') ch = 0xFFFD;
        std::string u32, u16, gbk, u8;
        CTextConverter("UTF-32", "UTF-8", c.in.data(), c.in.size()).Convert(&u32);
        CTextConverter("UTF-16", "UTF-8", c.in.data(), c.in.size()).Convert(&u16);
        CTextConverter("gbk", "UTF-8", c.in.data(), c.in.size()).Convert(&gbk);
        CTextConverter("UTF-8", "UTF-8", c.in.data(), c.in.size()).Convert(&u8);
        std::string want32, want16, wantGbk, want8;
        for (char32_t ch : withQuestion)
            for (int i = 0; i < 4; ++i) want32.push_back(char((uint32_t(ch) >> (8 * i)) & 0xFF));
        WString w;
        for (char32_t ch : withFffd) w.push_back(char16_t(ch));
        want16.assign(reinterpret_cast<const char*>(w.data()), w.size() * 2);
        wantGbk = WideToMultiByte(936, w, nullptr);
        for (char32_t ch : withFffd) AppendUtf8(want8, uint32_t(ch));
        EXPECT_EQ(u32, want32) << c.in;
        EXPECT_EQ(u16, want16) << c.in;
        EXPECT_EQ(gbk, wantGbk) << c.in;
        EXPECT_EQ(u8, want8) << c.in;
    }
}

}   // namespace
