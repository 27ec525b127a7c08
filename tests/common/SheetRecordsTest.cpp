/*
 * Pins the stored byte layout of the two sheet records. Each test encodes known values, compares
 * the bytes with a fixed hex string, then decodes the same bytes and checks the values. The hex
 * string catches a change made to encoder and decoder alike, which a round trip alone would let
 * through.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/SheetRecords.h"

namespace {

std::string Hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

// Existing sheets depend on these bytes: the masks and layouts are fixed for good.
TEST(SheetRecords, AreaRecordGoldenAndRoundTrip)
{
    uint8_t bytes[kAreaRecordSize];
    EncodeAreaRecord(AreaRecord{-16, -8, 2400, 1600, kTavrelTotalAreaId}, bytes);
    // Fields are 32-bit little-endian with every byte XORed with 4e: 2400 is 60 09 00 00 and
    // becomes 2e 47 4e 4e.
    EXPECT_EQ(Hex(bytes, sizeof bytes), "beb1b1b1b6b1b1b12e474e4e0e484e4e4d4e4e4e");

    AreaRecord back{};
    ASSERT_TRUE(DecodeAreaRecord(bytes, sizeof bytes, back));
    EXPECT_EQ(back.left, -16);
    EXPECT_EQ(back.top, -8);
    EXPECT_EQ(back.right, 2400);
    EXPECT_EQ(back.bottom, 1600);
    EXPECT_EQ(back.itemId, 3);
    // One byte short of or over the 20 is refused, not padded or cut.
    EXPECT_FALSE(DecodeAreaRecord(bytes, 19, back));
    EXPECT_FALSE(DecodeAreaRecord(bytes, 21, back));

    EXPECT_STREQ(SheetAreaName(0), "DrawArea");
    EXPECT_STREQ(SheetAreaName(1), "TuPianArea");
    EXPECT_STREQ(SheetAreaName(2), "WordArea");
    EXPECT_STREQ(SheetAreaName(3), "TavrelTotalArea");
    EXPECT_EQ(SheetAreaName(4), nullptr);
    EXPECT_EQ(SheetAreaName(-1), nullptr);
}

TEST(SheetRecords, PictureRecordGoldenAndRoundTrip)
{
    const PictureRecord r{905, 10, 20, 330, 260, 170, 140, 1234, 1, {}};
    uint8_t bytes[kPictureRecordSize];
    EncodePictureRecord(r, bytes);
    // The mask here is 93: angle 905 is 89 03 00 00 and becomes 1a 90 93 93, while zero bytes show
    // as plain 93.
    EXPECT_EQ(Hex(bytes, sizeof bytes),
              "1a9093939993939387939393d992939397929393399393931f939393419793939293939393939393");

    PictureRecord back{};
    ASSERT_TRUE(DecodePictureRecord(bytes, sizeof bytes, back));
    EXPECT_EQ(back.angle, 905);
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.bottom, 260);
    EXPECT_EQ(back.centreX, 170);
    EXPECT_EQ(back.centreY, 140);
    EXPECT_EQ(back.imageLength, 1234);
    EXPECT_EQ(back.formatCode, 1);
    EXPECT_FALSE(DecodePictureRecord(bytes, 39, back));
}

}   // namespace
