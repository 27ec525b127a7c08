#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/BlobCoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Encode(const Bytes& b) { return EncodeBlobText(b.data(), b.size()); }

Bytes Decode(const std::string& text)
{
    Bytes out;
    EXPECT_TRUE(DecodeBlobText(text, out));
    return out;
}

void ExpectQuotable(const std::string& text)
{
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.find('\''), std::string::npos);
}

TEST(BlobCoder, GoldenTexts)
{
    // Offset 1 would need one escape (byte 1 becomes 0), offset 2 needs none, so 2 wins.
    EXPECT_EQ(Encode({0, 1}), std::string("\x02\xFE\xFF"));
    EXPECT_EQ(Encode({}), "x");
    EXPECT_EQ(EncodeBlobText(nullptr, 0), "x");
    EXPECT_TRUE(Decode("x").empty());

    // Every value once: each offset needs three escapes, so the first one (1) is taken, and
    // 1, 2 and 40 (x = 0, 1, 39) become the pairs 1 1, 1 2, 1 3.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
    const std::string text = Encode(all);
    ASSERT_EQ(text.size(), 1u + 256u + 3u);
    EXPECT_EQ(uint8_t(text[0]), 1);
    EXPECT_EQ(uint8_t(text[1]), 255);                      // 0 - 1
    EXPECT_EQ(text.substr(2, 2), std::string("\x01\x01"));  // byte 1
    EXPECT_EQ(text.substr(4, 2), std::string("\x01\x02"));  // byte 2
    EXPECT_EQ(text.substr(43, 2), std::string("\x01\x03")); // byte 40
    ExpectQuotable(text);
    EXPECT_EQ(Decode(text), all);
}

TEST(BlobCoder, EveryByteValueRoundTrips)
{
    for (int v = 0; v < 256; ++v) {
        const Bytes one{uint8_t(v)};
        const std::string text = Encode(one);
        ExpectQuotable(text);
        EXPECT_EQ(Decode(text), one) << v;
        const Bytes run(300, uint8_t(v));   // a long run of one value needs no escape at all
        EXPECT_EQ(Encode(run).size(), 301u) << v;
        EXPECT_EQ(Decode(Encode(run)), run) << v;
    }
}

TEST(BlobCoder, LargeBlobStaysWithinCapacity)
{
    std::mt19937 gen(7);
    Bytes big(9 * 1024 * 1024);
    for (uint8_t& b : big) b = uint8_t(gen());
    const std::string text = Encode(big);
    ExpectQuotable(text);
    EXPECT_LE(text.size(), BlobTextCapacity(big.size()));
    EXPECT_EQ(Decode(text), big);
    // The capacity is computed in 64 bits: 257 * n overflows 32 bits from about 16.7 M bytes.
    EXPECT_EQ(BlobTextCapacity(20000000u), 20236223u);
    EXPECT_EQ(BlobTextCapacity(0), 3u);
}

TEST(BlobCoder, CodingFailuresAndTerminator)
{
    Bytes out{9};
    EXPECT_FALSE(DecodeBlobText("", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(DecodeBlobText(std::string("\x05\x01", 2), out));       // escape cut off
    EXPECT_FALSE(DecodeBlobText(std::string("\x05\x01\x04", 3), out));   // unknown escape
    EXPECT_TRUE(out.empty());
    // A zero byte ends the text.
    EXPECT_TRUE(DecodeBlobText(std::string("\x02\xFE\0\xFF", 4), out));
    EXPECT_EQ(out, Bytes{0});
}

}   // namespace
