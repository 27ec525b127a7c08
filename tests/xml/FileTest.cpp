/*
 * Runs the library against real files in a temporary folder and compares bytes, text and result
 * records. A table of encodings is read, parsed and written back, which ties the reading and
 * writing halves together; the later tests take each half alone, then the detection of a declared
 * encoding. Each step leaves its records in the document's result text, so checks on that text
 * follow directly after the call they describe. Reading fills only the text, so the tests call
 * Parse before they search for elements.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>

#include "tests/support/TestSupport.h"
#include "xml/XmlDocument.h"

using quorlen_test::ReadFileBytes;
using quorlen_test::TempDir;
using quorlen_test::WriteFileBytes;

namespace {

// Splits each 16-bit unit by shifting, so the result does not depend on the machine's byte order.
// U+4E2D gives 2D 4E in little-endian order and 4E 2D in big-endian order. No byte-order mark is
// added; the callers put it in front.
std::string Utf16(const std::u16string& s, bool bigEndian)
{
    std::string out;
    for (char16_t c : s) {
        char lo = char(c & 0xFF), hi = char(c >> 8);
        out.push_back(bigEndian ? hi : lo);
        out.push_back(bigEndian ? lo : hi);
    }
    return out;
}

// Paths go to the library in the ANSI code page; these test folders are ASCII.
std::string AnsiPath(const TempDir& dir, const char* name) { return dir.Native() + "/" + name; }

struct FileCase {
    const char* name;
    std::string bytes;   // the file
    // The text has no byte-order mark, but a declaration stays as written: a GBK file still says
    // GBK after its bytes have become UTF-8.
    std::string text;    // the document text it reads as
    // Zero for a file without a mark, even when its declaration led to a conversion.
    uint32_t flags;      // byte-order-mark flags found
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the structure.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class ReadWriteTable : public testing::TestWithParam<FileCase> {};

// Every form reads as the same UTF-8 document text, and writing it back gives the same bytes.
TEST_P(ReadWriteTable, ReadsAsTextAndWritesBackTheSameBytes)
{
    const FileCase& c = GetParam();
    TempDir dir;
    WriteFileBytes(AnsiPath(dir, "in.xml"), c.bytes);
    CXmlDocument doc;
    ASSERT_TRUE(doc.ReadDocumentFile(AnsiPath(dir, "in.xml"))) << doc.GetResult();
    EXPECT_EQ(doc.GetText(), c.text) << doc.GetResult();
    EXPECT_EQ(doc.GetFlags(), c.flags);
    // The single record is number 0, which stands for the document itself.
    EXPECT_EQ(doc.GetRecordCount(), 1u);   // no index until Parse
    doc.Parse();
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.WriteDocumentFile(AnsiPath(dir, "out.xml"))) << doc.GetResult();
    // Nothing is set between reading and writing, so the document must itself remember the mark
    // and the declaration for the bytes to match.
    EXPECT_EQ(ReadFileBytes(AnsiPath(dir, "out.xml")), c.bytes) << doc.GetResult();
}

// kBody and kBody16 must spell the same characters, because the UTF-16 cases are built from one
// and compared with the other. U+4E2D, for example, is E4 B8 AD here.
const std::string kBody = "<r a=\"\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9\">x</r>\r\n";
const std::u16string kBody16 = u"<r a=\"\u4E2D\u6587 \u00E9\">x</r>\r\n";
// The declaration strings stop inside an open attribute value; each case adds the encoded
// characters and the closing quote and tag end.
const std::string kDeclGbk = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<r a=\"";
const std::string kDeclSjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<r a=\"";
const std::string kDeclLatin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<r a=\"";
const std::string kDeclCp1252 = "<?xml version='1.0' encoding='windows-1252'?><r a=\"";

// The strings above must stay defined before this table: objects in one source file are
// initialised in order, and the table copies them.
const FileCase kFileCases[] = {
    {"Utf8Bom", "\xEF\xBB\xBF" + kBody, kBody, kXmlDocUtf8Bom},
    {"Utf16LeBom", "\xFF\xFE" + Utf16(kBody16, false), kBody, kXmlDocUtf16Le},
    {"Utf16BeBom", "\xFE\xFF" + Utf16(kBody16, true), kBody, kXmlDocUtf16Be},
    {"Utf8NoDeclaration", kBody, kBody, 0},
    {"Gbk", kDeclGbk + "\xD6\xD0\xCE\xC4\"/>", kDeclGbk + "\xE4\xB8\xAD\xE6\x96\x87\"/>", 0},
    {"ShiftJis", kDeclSjis + "\x93\xFA\x96\x7B\x8C\xEA\"/>",
     kDeclSjis + "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"/>", 0},
    {"Latin1", kDeclLatin1 + "\xE9\xFC\"/>", kDeclLatin1 + "\xC3\xA9\xC3\xBC\"/>", 0},
    {"Windows1252", kDeclCp1252 + "\x80\xE9\"/>", kDeclCp1252 + "\xE2\x82\xAC\xC3\xA9\"/>", 0},
    {"HtmlMetaCharset",
     "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=gb2312\">"
     "</head><body><r a=\"\xD6\xD0\"/></body></html>",
     "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=gb2312\">"
     "</head><body><r a=\"\xE4\xB8\xAD\"/></body></html>",
     0},
};

// The case name becomes part of the test name, so it must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, ReadWriteTable, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

TEST(ReadFile, RecordsOfEachRoad)
{
    TempDir dir;
    struct Case { const char* name; std::string bytes; std::string text; const char* records; };
    // Lengths in the records count units of the named encoding, without the mark: ten bytes of
    // marked UTF-16 are 2 + 4 * 2, hence length 4. In the plain-line ANSI case, 14 bytes become 16
    // because two characters grow from two bytes to three. Texts with NUL bytes need an explicit
    // length, or the string would end at the first one.
    const Case cases[] = {
        {"bom only", "\xEF\xBB\xBF", "", "<bom/><read encoding=\"UTF-8\" length=\"0\"/>"},
        {"empty", "", "", "<read encoding=\"UTF-8\" length=\"0\"/><utf8_detection/>"},
        {"utf16", std::string("\xFF\xFE<\0a\0/\0>\0", 10), "<a/>",
         "<bom/><read encoding=\"UTF-16LE\" length=\"4\"/><converted_to encoding=\"UTF-8\" length=\"4\"/>"},
        {"nul in the middle", std::string("<a/>\0<b/>", 9), "<a/><b/>",
         "<nulls_removed count=\"1\"/><read encoding=\"UTF-8\" length=\"8\"/>"},
        // A file that begins with "<" is taken as UTF-8 without a test, byte for byte.
        {"ansi after <", "<a v=\"\xD6\xD0\"/>", "<a v=\"\xD6\xD0\"/>",
         "<read encoding=\"UTF-8\" length=\"11\"/>"},
        // A plain first line: the bytes are tested; GBK fails and is converted.
        {"ansi plain line", "sig \xBC\xC6\xBB\xAE\r\n<a/>", "sig \xE8\xAE\xA1\xE5\x88\x92\r\n<a/>",
         "<read encoding=\"\" length=\"14\"/><converted_to encoding=\"UTF-8\" length=\"16\"/>"
         "<utf8_detection/>"},
        {"utf8 plain line", "sig \xE8\xAE\xA1\r\n<a/>", "sig \xE8\xAE\xA1\r\n<a/>",
         "<read encoding=\"UTF-8\" length=\"13\"/><utf8_detection/>"},
        // Overlong forms are not UTF-8: the strict test sends them to the ANSI road.
        {"overlong", "sig \xC0\xAF", "sig \xE8\x9C\xA1", nullptr},
        {"odd utf16 tail", std::string("\xFF\xFE" "a\0b", 5), "a",
         "<bom/><read encoding=\"UTF-16LE\" length=\"1\"/><conversion_loss/>"
         "<converted_to encoding=\"UTF-8\" length=\"1\"/>"},
    };
    for (const Case& c : cases) {
        WriteFileBytes(AnsiPath(dir, "f.xml"), c.bytes);
        CXmlDocument doc;
        EXPECT_TRUE(doc.ReadDocumentFile(AnsiPath(dir, "f.xml"))) << c.name;
        EXPECT_EQ(doc.GetText(), c.text) << c.name;
        // A null pointer leaves the records of that case unchecked.
        if (c.records) {
            EXPECT_EQ(doc.GetResult(), c.records) << c.name;
        }
    }
}

// A declaration of a wide encoding in a file without a byte-order mark: the bytes are read in
// whole units of that encoding, never past their end.
TEST(ReadFile, DeclaredWideEncodingsWithoutMark)
{
    TempDir dir;
    const std::string utf16Decl = "<?xml version='1.0' encoding='UTF-16'?><a/>";
    WriteFileBytes(AnsiPath(dir, "w.xml"), utf16Decl);
    CXmlDocument doc;
    ASSERT_TRUE(doc.ReadDocumentFile(AnsiPath(dir, "w.xml")));
    // The 43 bytes hold 21 whole units and the odd last byte is dropped. Two ASCII bytes together
    // make a unit from 0x2000 to 0x7E7E in either byte order, which takes three bytes in UTF-8, so
    // the text has 63.
    EXPECT_EQ(doc.GetText().size(), utf16Decl.size() / 2 * 3) << doc.GetResult();
    const std::string utf32Decl = "<?xml version='1.0' encoding='UTF-32'?><a/>";
    WriteFileBytes(AnsiPath(dir, "w.xml"), utf32Decl);
    ASSERT_TRUE(doc.ReadDocumentFile(AnsiPath(dir, "w.xml")));
    // Four ASCII bytes read as one UTF-32 unit give a number far above 0x10FFFF, the last code
    // point, so the conversion must report a loss.
    EXPECT_NE(doc.GetResult().find("<conversion_loss/>"), std::string::npos) << doc.GetResult();
}

// A sheet file with a Chinese name: the ANSI name written comes back as the same ANSI name.
TEST(Files, SheetNamesRoundTripThroughTheFile)
{
    TempDir dir;
    const std::string name = "\xBC\xC6\xBB\xAE";   // GBK
    // The plain first line matters: a file that starts with "<" would be taken as UTF-8 without a
    // test.
    CXmlDocument out("Quorlen sheet\r\n");
    ASSERT_TRUE(out.InsertElement("quorlen_content"));
    // The backslash directly follows a two-byte character. In GBK the same byte value can also be
    // the second half of a character, so it must come back as a separate one.
    ASSERT_TRUE(out.SetAttribute(out.GetCurrentElement(), "content", name + "\\"));
    ASSERT_TRUE(out.WriteDocumentFile(AnsiPath(dir, "s.xml")));
    CXmlDocument in;
    ASSERT_TRUE(in.ReadDocumentFile(AnsiPath(dir, "s.xml")));
    in.Parse();
    ASSERT_TRUE(in.FindElement("quorlen_content"));
    EXPECT_EQ(in.GetAttribute("content"), name + "\\");
}

TEST(ReadFile, FailuresAndPaths)
{
    TempDir dir;
    // Starting with some text shows that a failed read empties the document instead of leaving the
    // old content.
    CXmlDocument doc("<old/>");
    EXPECT_FALSE(doc.ReadDocumentFile(AnsiPath(dir, "missing.xml")));
    EXPECT_EQ(doc.GetText(), "");
    EXPECT_EQ(doc.GetResult().rfind("<file_error msg=\"", 0), 0u) << doc.GetResult();
    EXPECT_NE(doc.GetResult().find("n=\"0\""), std::string::npos);
    // Only regular files are read.
    EXPECT_FALSE(doc.ReadDocumentFile(dir.Native()));
    // This device never reaches an end, so a reader that accepted it would not stop.
    EXPECT_FALSE(doc.ReadDocumentFile("/dev/zero"));
    // Backslashes separate folders too.
    WriteFileBytes(AnsiPath(dir, "b.xml"), "<b/>");
    // On a POSIX system a backslash is an ordinary name character, so the path works only if the
    // library translates it.
    std::string back = dir.Native() + "\\b.xml";
    EXPECT_TRUE(doc.ReadDocumentFile(back));
    EXPECT_EQ(doc.GetText(), "<b/>");
    // A GBK-named file: the ANSI path is turned into the system's UTF-8 form.
    WriteFileBytes(dir.Native() + "/\xE8\xAE\xA1.xml", "<c/>");
    EXPECT_TRUE(doc.ReadDocumentFile(dir.Native() + "/\xBC\xC6.xml"));
    EXPECT_EQ(doc.GetText(), "<c/>");
}

TEST(WriteFile, KeepsTheOldFileWhenTheWriteFails)
{
    TempDir dir;
    CXmlDocument doc("<a/>");
    EXPECT_FALSE(doc.WriteDocumentFile(AnsiPath(dir, "no/such/folder/x.xml")));
    EXPECT_NE(doc.GetResult().find("file_error"), std::string::npos);

    WriteFileBytes(AnsiPath(dir, "keep.xml"), "<old/>");
    // Without write permission on the folder no file can be created or renamed in it, while the
    // mode of keep.xml itself is unchanged.
    ASSERT_EQ(::chmod(dir.Native().c_str(), 0500), 0);
    // The outcome is stored first so that the folder's mode is restored before any check runs.
    bool written = doc.WriteDocumentFile(AnsiPath(dir, "keep.xml"));
    ::chmod(dir.Native().c_str(), 0700);
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);   // root may write anyway
    }
    if (!written) {
        EXPECT_EQ(ReadFileBytes(AnsiPath(dir, "keep.xml")), "<old/>");
    }
}

TEST(WriteFile, RecordsAndConversions)
{
    TempDir dir;
    CXmlDocument doc("<a/>");
    ASSERT_TRUE(doc.WriteDocumentFile(AnsiPath(dir, "a.xml")));
    EXPECT_EQ(doc.GetResult(), "<write encoding=\"UTF-8\" length=\"4\"/>");

    CXmlDocument empty;
    ASSERT_TRUE(empty.WriteDocumentFile(AnsiPath(dir, "e.xml")));
    EXPECT_EQ(empty.GetResult(), "<write encoding=\"UTF-8\" length=\"0\"/>");
    EXPECT_EQ(ReadFileBytes(AnsiPath(dir, "e.xml")), "");

    CXmlDocument be("<a/>");
    // The flag alone selects the output form; the text stays UTF-8 in memory. The file gets 2 mark
    // bytes and 4 units of 2 bytes, 10 in all.
    be.SetFlags(kXmlDocUtf16Be);
    ASSERT_TRUE(be.WriteDocumentFile(AnsiPath(dir, "be.xml")));
    EXPECT_EQ(ReadFileBytes(AnsiPath(dir, "be.xml")), std::string("\xFE\xFF\0<\0a\0/\0>", 10));
    EXPECT_EQ(be.GetResult(),
              "<bom/><converted_from encoding=\"UTF-8\" length=\"4\"/><endian_swap/>"
              "<write encoding=\"UTF-16BE\" length=\"4\"/>");

    // A character that the declared page lacks is written as "?" and recorded.
    CXmlDocument lossy("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a v=\"\xE4\xB8\xAD\"/>");
    ASSERT_TRUE(lossy.WriteDocumentFile(AnsiPath(dir, "l.xml")));
    EXPECT_NE(lossy.GetResult().find("<conversion_loss/>"), std::string::npos);
    // The three UTF-8 bytes are one character, so exactly one question mark stands between the
    // quotes.
    EXPECT_NE(ReadFileBytes(AnsiPath(dir, "l.xml")).find("v=\"?\""), std::string::npos);
}

TEST(Sniff, DeclarationsAndMeta)
{
    EXPECT_EQ(SniffEncoding("<?xml version=\"1.0\" encoding=\"GB2312\"?><a/>"), "GB2312");
    // The match ignores case and does not need a version.
    EXPECT_EQ(SniffEncoding("<?XML encoding='x'?>"), "x");
    // Once there is an XML declaration, the meta element is not consulted, even if the declaration
    // names no encoding.
    EXPECT_EQ(SniffEncoding("<?xml version=\"1.0\"?><html><meta http-equiv=\"Content-Type\" "
                            "content=\"text/html; charset=gbk\">"),
              "");
    // A declaration counts only at the very first byte.
    EXPECT_EQ(SniffEncoding(" <?xml encoding='x'?>"), "");
    EXPECT_EQ(SniffEncoding("<html><head><meta http-equiv='Content-Type' content='text/html;charset=big5'>"),
              "big5");
    // A meta element counts only inside the head, so one after its end tag, or in a body, gives
    // nothing.
    EXPECT_EQ(SniffEncoding("<html><head></head><meta http-equiv='Content-Type' content='charset=x'>"), "");
    EXPECT_EQ(SniffEncoding("<body><meta http-equiv='Content-Type' content='charset=x'>"), "");
    // A value without its closing quote is dropped, not returned in part.
    EXPECT_EQ(SniffEncoding("<?xml encoding=\"utf"), "");
}

// Prefixes and corrupted copies of files in every encoding read without fault (the sanitizer
// builds watch the buffers), and whatever is read parses into an index.
TEST(ReadFile, TruncatedAndRandomFiles)
{
    TempDir dir;
    const std::string samples[] = {
        "\xFF\xFE" + Utf16(kBody16, false), "\xFE\xFF" + Utf16(kBody16, true),
        kDeclSjis + "\x93\xFA\x96\x7B\x8C\xEA\"/>", "sig \xBC\xC6\xBB\xAE\r\n<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-32\"?>"};
    uint32_t seed = 7;
    // The fixed seed repeats the same sequence in every run, so a failure can be reproduced. The
    // upper 16 bits are used because the low bits of such a generator repeat after short cycles.
    auto next = [&] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    for (const std::string& sample : samples) {
        for (size_t n = 0; n <= sample.size(); ++n) {
            std::string bytes = sample.substr(0, n);
            // About half of the prefixes get one byte overwritten; the test of n avoids a
            // remainder by zero for the empty prefix.
            if (n && next() % 2) bytes[next() % n] = char(next());
            WriteFileBytes(AnsiPath(dir, "t.xml"), bytes);
            CXmlDocument doc;
            // Damaged content is no reason for a read to fail; only the file itself can cause that
            // here.
            ASSERT_TRUE(doc.ReadDocumentFile(AnsiPath(dir, "t.xml")));
            doc.Parse();
            ASSERT_TRUE(doc.WriteDocumentFile(AnsiPath(dir, "u.xml")));
        }
    }
}

}   // namespace
