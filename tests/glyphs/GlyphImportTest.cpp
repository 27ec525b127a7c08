/*
 * Pins the byte layout of a .qword glyph file and both ways of reading it, from memory and from
 * disk. The tests build files with MakeQwordFile, which masks the header and, in mode 1, the
 * payload, then look at the raw bytes or read them back. A refused file must give -1 and leave the
 * caller's GlyphImport as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphs/GlyphImport.h"
#include "platform/Files.h"
#include "tests/glyphs/QwordWriter.h"
#include "tests/support/TestSupport.h"

using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

namespace {

using Bytes = std::vector<uint8_t>;

TEST(GlyphImport, HeaderGoldenBytes)
{
    // Nine 32-bit little-endian fields make 36 header bytes, each XORed with 0x6B: 122 (0x7A) is
    // stored as 11, and the code 0x5B57 as 3c 30 6b 6b.
    const GlyphImportHeader h{122, 4, 128, 128, 1, 17, 0x5B57, 0, 0};
    const Bytes file = MakeQwordFile(h, Bytes(16, 0));
    const std::string hex = "116b6b6b6f6b6b6beb6b6b6beb6b6b6b6a6b6b6b7a6b6b6b3c306b6b6b6b6b6b6b6b6b6b";
    std::string got;
    for (size_t i = 0; i < 36; ++i) {
        static const char digits[] = "0123456789abcdef";
        got.push_back(digits[file[i] >> 4]);
        got.push_back(digits[file[i] & 15]);
    }
    EXPECT_EQ(got, hex);
    EXPECT_EQ(kGlyphImportHeaderMask, 0x6B);
    EXPECT_EQ(kGlyphImportBodyMask, 0xC7);
    // In mode 1 the offsets stay as they are and the payload carries the body mask.
    EXPECT_EQ(file[36], 0);
    // Eight offset bytes come first, so the payload starts at 44, where a zero byte shows the mask
    // itself.
    EXPECT_EQ(file[36 + 8], 0xC7);
}

TEST(GlyphImport, ReadsBodyReadyForInsert)
{
    TempDir dir;
    Bytes body(30);
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(200 + i);
    // The length field is one more than the body size, 31 for 30 bytes; in mode 1 those 30 are 8
    // offset bytes and 22 of payload.
    Bytes file = MakeQwordFile({122, 0, 16, 16, 1, 31, u'永', 0, 0}, body);
    file.insert(file.end(), {1, 2, 3});   // bytes after the body are ignored
    const WString path = dir.File(u"永.qword");
    WriteFileBytes(NativePath(path), std::string(file.begin(), file.end()));

    GlyphImport got;
    ASSERT_EQ(ReadGlyphImportFile(path, got), 0);
    EXPECT_EQ(got.code, u'永');
    EXPECT_EQ(got.header.type, 0);
    EXPECT_EQ(got.header.width, 16);
    EXPECT_EQ(got.header.height, 16);
    EXPECT_EQ(got.header.scrambleMode, 1);
    EXPECT_EQ(got.header.length, 31);
    for (uint8_t b : got.header.reserved) ASSERT_EQ(b, 0);
    EXPECT_EQ(got.body, body);

    GlyphImport fromMemory;
    ASSERT_EQ(ParseGlyphImport(file.data(), file.size(), fromMemory), 0);
    EXPECT_EQ(fromMemory.body, body);

    // Mode 0 bodies carry no body mask.
    const Bytes plainFile = MakeQwordFile({122, 4, 8, 8, 0, 11, 'A', 0, 0}, Bytes(10, 0x55));
    ASSERT_EQ(ParseGlyphImport(plainFile.data(), plainFile.size(), got), 0);
    EXPECT_EQ(got.body, Bytes(10, 0x55));
}

TEST(GlyphImport, BadFilesAreRefusedAndChangeNothing)
{
    const Bytes body(40, 7);
    struct Case { const char* what; Bytes file; };
    const Bytes good = MakeQwordFile({122, 0, 16, 16, 0, 41, 'A', 0, 0}, body);
    // Mode 1 needs a length of at least 10: 8 offset bytes, one payload byte and the extra one.
    // Code 0x10041 would pass for 'A' if it were simply cut to 16 bits.
    const Case cases[] = {
        {"magic 121", MakeQwordFile({121, 0, 16, 16, 0, 41, 'A', 0, 0}, body)},
        {"mode 2", MakeQwordFile({122, 0, 16, 16, 2, 41, 'A', 0, 0}, body)},
        {"L of 0", MakeQwordFile({122, 0, 16, 16, 0, 0, 'A', 0, 0}, body)},
        {"L below 10", MakeQwordFile({122, 0, 16, 16, 1, 9, 'A', 0, 0}, body)},
        {"negative L", MakeQwordFile({122, 0, 16, 16, 0, -1, 'A', 0, 0}, body)},
        {"L over 16 MiB", MakeQwordFile({122, 0, 16, 16, 0, kGlyphMaxLength + 1, 'A', 0, 0}, body)},
        {"body one byte short", Bytes(good.begin(), good.end() - 1)},
        {"header cut", Bytes(good.begin(), good.begin() + 35)},
        {"code beyond 16 bits", MakeQwordFile({122, 0, 16, 16, 0, 41, 0x10041, 0, 0}, body)},
        {"empty", {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        GlyphImport got;
        // No case holds 'Z' or a body of {1}, so a partial write by either reader shows below.
        got.code = u'Z';
        got.body = {1};
        EXPECT_EQ(ParseGlyphImport(c.file.data(), c.file.size(), got), -1) << c.what;
        const WString path = dir.File(u"bad.qword");
        WriteFileBytes(NativePath(path), std::string(c.file.begin(), c.file.end()));
        EXPECT_EQ(ReadGlyphImportFile(path, got), -1) << c.what;
        EXPECT_EQ(got.code, u'Z') << c.what;
        EXPECT_EQ(got.body, Bytes{1}) << c.what;
    }
    GlyphImport got;
    EXPECT_EQ(ReadGlyphImportFile(dir.File(u"missing.qword"), got), -1);
}

}   // namespace
