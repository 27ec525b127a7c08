/*
 * Pins the stored form of a glyph record and its way back to a plain one. Writing goes from
 * MakeGlyphHeader and ScrambleGlyphBody to PackStoredGlyphRecord; reading goes through
 * UnpackStoredGlyphRecord, then GlyphRecordPayload, which finds the payload inside the unpacked
 * record. Both directions depend on the same masks and two key pads, so those are checked against
 * fixed values as well. Stored records that fail the checks must leave the output record
 * unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glyphs/GlyphRecord.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 32-bit FNV-1a, so that one number pins every byte of a key pad; the unsigned product wraps
// modulo 2^32.
uint32_t Fnv1a(const uint8_t* p, size_t n)
{
    uint32_t h = 0x811C9DC5u;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x01000193u;
    return h;
}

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

// Steps of 7 repeat only after 256 bytes, so a payload read from a shifted position does not
// compare equal.
Bytes Payload(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
    return b;
}

// Every stored glyph depends on these values: a change orphans every existing database.
TEST(GlyphRecord, ScramblingConstantsArePinned)
{
    EXPECT_EQ(kGlyphCodeMask, 0xA5C3E1B7u);
    EXPECT_EQ(kGlyphHeaderMask, 0x5D);
    EXPECT_EQ(kGlyphOffsetMask, 0x3C96A55Au);
    ASSERT_NE(GlyphKeyPad(0), nullptr);
    ASSERT_NE(GlyphKeyPad(1), nullptr);
    EXPECT_EQ(GlyphKeyPad(2), nullptr);
    EXPECT_EQ(Fnv1a(GlyphKeyPad(0), kGlyphKeyPadSize), 0xBD895E0Eu);
    EXPECT_EQ(Fnv1a(GlyphKeyPad(1), kGlyphKeyPadSize), 0xBEFC7765u);
    EXPECT_EQ(Hex(GlyphKeyPad(0), 8), "2da9e72393f20c23");
    EXPECT_EQ(Hex(GlyphKeyPad(1) + kGlyphKeyPadSize - 2, 2), "5ac1");
    EXPECT_EQ(MaskedGlyphCode(u'字'), 0x5B57u ^ 0xA5C3E1B7u);
}

TEST(GlyphRecord, StoredBytesGolden)
{
    // A mode-1 record with a 4-byte payload and offsets 0 and 1.
    const Bytes payload{0x10, 0x20, 0x30, 0x40};
    // The length 13 is 4 payload bytes, 8 offset bytes and one more. The body is therefore 12
    // bytes, and with the 148-byte header the stored size is 147 + L = 160.
    const GlyphRecordHeader header = MakeGlyphHeader(4, 128, 64, 1, 13);
    const Bytes body = ScrambleGlyphBody(payload.data(), payload.size(), 0, 1);
    const Bytes stored = PackStoredGlyphRecord(header, body.data(), body.size());
    ASSERT_EQ(stored.size(), 147u + 13u);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(stored[size_t(i)], 0x5D) << i;
    // Five little-endian fields follow the 128 masked zeros: type, width, height, mode and length.
    // Width 128 (0x80) becomes dd, and length 13 becomes 50.
    EXPECT_EQ(Hex(stored.data() + 128, 20), "595d5d5ddd5d5d5d1d5d5d5d5c5d5d5d505d5d5d");
    EXPECT_EQ(Hex(stored.data() + 148, 8), "5aa5963c5ba5963c");   // 0 and 1 XOR the offset mask
    // Both pads apply to each byte, each from its own offset: 0 in pad 0 and 1 in pad 1, hence i
    // and i + 1.
    for (size_t i = 0; i < payload.size(); ++i)
        EXPECT_EQ(stored[156 + i], payload[i] ^ GlyphKeyPad(0)[i] ^ GlyphKeyPad(1)[i + 1]) << i;
}

TEST(GlyphRecord, KeyPadWrapsAndIgnoresOtherPads)
{
    Bytes buf(4, 0);
    // XOR into zeros leaves the pad bytes themselves; starting two before the end makes the last
    // two come from the pad's beginning.
    XorWithKeyPad(1, buf.data(), buf.size(), kGlyphKeyPadSize - 2);
    const uint8_t* pad = GlyphKeyPad(1);
    EXPECT_EQ(buf, (Bytes{pad[kGlyphKeyPadSize - 2], pad[kGlyphKeyPadSize - 1], pad[0], pad[1]}));
    // Any stored offset reads back: it counts modulo the pad's size.
    Bytes far(3, 0);
    XorWithKeyPad(0, far.data(), far.size(), 0xFFFFFFFFu);
    const size_t start = 0xFFFFFFFFu % kGlyphKeyPadSize;
    EXPECT_EQ(far[0], GlyphKeyPad(0)[start]);
    Bytes same(4, 9);
    // An unknown pad number is not an error: the call returns 0 and leaves the buffer alone.
    EXPECT_EQ(XorWithKeyPad(2, same.data(), same.size(), 0), 0);
    EXPECT_EQ(same, Bytes(4, 9));
}

TEST(GlyphRecord, UnpackGivesHeaderPlainPayloadAndMaskedOffsets)
{
    // A 100-byte payload in mode 1 (L = 109) stores 256 bytes.
    const Bytes payload = Payload(100);
    const Bytes body = ScrambleGlyphBody(payload.data(), payload.size(), 40000, 123);
    const Bytes stored = PackStoredGlyphRecord(MakeGlyphHeader(0, 32, 25, 1, 109), body.data(), body.size());
    ASSERT_EQ(stored.size(), 256u);

    GlyphRecord record;
    ASSERT_TRUE(UnpackStoredGlyphRecord(stored, record));
    // Unpacking adds one zero byte after the 256 stored ones.
    ASSERT_EQ(record.size(), 257u);
    EXPECT_EQ(record.back(), 0);
    const GlyphRecordHeader h = ReadGlyphHeader(record.data());
    EXPECT_EQ(h.type, 0);
    EXPECT_EQ(h.width, 32);
    EXPECT_EQ(h.height, 25);
    EXPECT_EQ(h.length, 109);
    // The offsets stay masked in the unpacked record, though the payload behind them is already
    // plain.
    EXPECT_EQ(Bytes(record.begin() + 148, record.begin() + 156), Bytes(body.begin(), body.begin() + 8));
    EXPECT_EQ(Bytes(record.begin() + 156, record.begin() + 256), payload);

    const uint8_t* p = nullptr;
    size_t n = 0;
    ASSERT_TRUE(GlyphRecordPayload(record, p, n));
    // The payload pointer points into the record and owns nothing, so it must be fetched again
    // after the record is refilled, as is done below.
    EXPECT_EQ(p, record.data() + 156);
    EXPECT_EQ(n, 100u);

    // Mode 0: the payload as stored, from 148.
    const Bytes plain = PackStoredGlyphRecord(MakeGlyphHeader(4, 8, 8, 0, 101), payload.data(), payload.size());
    ASSERT_TRUE(UnpackStoredGlyphRecord(plain, record));
    ASSERT_TRUE(GlyphRecordPayload(record, p, n));
    EXPECT_EQ(Bytes(p, p + n), payload);
}

TEST(GlyphRecord, UnsoundStoredRecordsAreRefused)
{
    const Bytes payload = Payload(20);
    const Bytes good = PackStoredGlyphRecord(MakeGlyphHeader(0, 8, 8, 0, 21), payload.data(), payload.size());
    struct Case { const char* what; Bytes stored; };
    // The body stays at 20 bytes, for which mode 0 needs a length of 21, so only the header's
    // claims vary.
    auto withHeader = [&](int32_t mode, int32_t length) {
        return PackStoredGlyphRecord(MakeGlyphHeader(0, 8, 8, mode, length), payload.data(), payload.size());
    };
    const Case cases[] = {
        {"empty", {}},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 147)},
        {"one byte short of L", Bytes(good.begin(), good.end() - 1)},
        {"L says more", withHeader(0, 22)},
        {"L of 0", withHeader(0, 0)},
        {"negative L", withHeader(0, -5)},
        {"mode 1 without room for the offsets", withHeader(1, 8)},
        {"mode 2", withHeader(2, 21)},
        {"L over the cap", withHeader(0, kGlyphMaxLength + 1)},
    };
    GlyphRecord record{1, 2, 3};
    for (const Case& c : cases) {
        EXPECT_FALSE(UnpackStoredGlyphRecord(c.stored, record)) << c.what;
        EXPECT_EQ(record, (GlyphRecord{1, 2, 3})) << c.what;
    }
    ASSERT_TRUE(UnpackStoredGlyphRecord(good, record));
    // Extra bytes after the body are kept; L from the header still bounds the payload.
    Bytes longer = good;
    longer.push_back(0xEE);
    ASSERT_TRUE(UnpackStoredGlyphRecord(longer, record));
    const uint8_t* p = nullptr;
    size_t n = 0;
    ASSERT_TRUE(GlyphRecordPayload(record, p, n));
    // The length 21 gives 20 payload bytes, so the extra 0xEE is not counted.
    EXPECT_EQ(n, 20u);
}

}   // namespace
