/*
 * Checks how text becomes an index of element records, and how broken markup is reported and
 * repaired. The table compares the dumped index, the result records and the verdict for small
 * inputs; the tokenizer test looks one layer lower, at the nodes the scanner cuts from the text.
 * The remaining tests use long, deep, truncated or randomly damaged input, where an exact dump is
 * impractical, and rely on CheckIndex to confirm that links, levels and ranges agree.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "XmlTestUtil.h"
#include "xml/TagScanner.h"
#include "xml/XmlDocument.h"

using xml_test::CheckIndex;
using xml_test::DumpIndex;

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    // Each element is name[start,length,start tag length,end tag length], with children in braces
    // and "u" for a missing end. In "<a><b/></a>", a is [0,11,3,4] and b is [3,4,4,0], since an
    // empty tag has no end tag.
    const char* index;     // DumpIndex of the parse
    // Records stand in the order in which the parser makes them, so nested unended elements appear
    // innermost first.
    const char* records;   // the result text
    // Not the same as having no records: empty text gives neither records nor a well-formed
    // verdict.
    bool wellFormed;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, IndexRecordsAndVerdict)
{
    const ParseCase& c = GetParam();
    // The constructor parses the text at once, so no call to Parse is needed.
    CXmlDocument doc(c.text);
    EXPECT_EQ(DumpIndex(doc), c.index);
    EXPECT_EQ(doc.GetResult(), c.records);
    EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
    EXPECT_EQ(CheckIndex(doc), "");
}

// An element without an end tag is cut back to its start tag and its children move up to its
// parent. In "<a><b><c/>" this happens to b and then to a, so all three end at the top level and c
// keeps its start, 6. In these records offset is the start of the element; offset2 is the byte
// after the "<" of the end tag that exposed the gap (7 in "<a><b></a>"), or the text length when
// the text ran out.
const ParseCase kParseCases[] = {
    {"Nested", "<a><b/></a>", "a[0,11,3,4]{b[3,4,4,0]}", "", true},
    {"Empty", "", "", "", false},
    {"ProgramFileShape", "<a x=\"1\"/>\r\n<b/>\r\n<c/>\r\n", "a[0,10,10,0] b[12,4,4,0] c[18,4,4,0]",
     "<root_has_sibling/>", false},
    {"PlainFirstLine", "Quorlen sheet\r\n<a/>\r\n", "a[15,4,4,0]", "", true},
    {"TextOnly", "just text", "", "<no_root_element/>", false},
    {"UnendedInside", "<a><b></a>", "a[0,10,3,4]{b[3,3,3,0]u}",
     "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"7\"/>", false},
    {"LoneEndTag", "<a></b></a>", "a[0,11,3,4]",
     "<lone_end_tag tagname=\"b\" offset=\"3\"/>", false},
    {"QuotedGreaterThan", "<a b=\">\"/>", "a[0,10,10,0]", "", true},
    {"QuotedGreaterThanInText", "<a b='x>y'>t</a>", "a[0,16,11,4]", "", true},
    {"SlashInUnquotedValue", "<a b=c/>", "a[0,8,8,0]u",
     "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"8\"/>", false},
    {"SlashStartsUnquotedValue", "<a b=/>", "a[0,7,7,0]", "", true},
    {"DigitAfterLessThan", "<1abc><a/>", "a[6,4,4,0]", "<first_tag_syntax offset=\"0\"/>", false},
    {"UnendedAtEndPromotesChildren", "<a><b><c/>", "a[0,3,3,0]u b[3,3,3,0]u c[6,4,4,0]",
     "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"10\"/>"
     "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"10\"/><root_has_sibling/>",
     false},
    {"EndTagMatchesDeeper", "<r><a><a></r>", "r[0,13,3,4]{a[3,3,3,0]u a[6,3,3,0]u}",
     "<unended_start_tag tagname=\"a\" offset=\"6\" offset2=\"10\"/>"
     "<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"10\"/>",
     false},
    {"PromotedGrandchildren", "<r><a><b><c/></b></r>",
     "r[0,21,3,4]{a[3,3,3,0]u b[6,11,3,4]{c[9,4,4,0]}}",
     "<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"18\"/>", false},
    {"RootWithSibling", "<a/><b/>", "a[0,4,4,0] b[4,4,4,0]", "<root_has_sibling/>", false},
    {"UnterminatedComment", "<a><!-- x", "a[0,3,3,0]u",
     "<unterminated_tag_syntax type=\"comment\" offset=\"3\"/>"
     "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"9\"/>",
     false},
    {"UnterminatedStartTag", "<a x=\"1", "",
     "<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>", false},
    {"UnterminatedEndTag", "<a/></b", "a[0,4,4,0]",
     "<unterminated_tag_syntax type=\"end_tag\" offset=\"4\"/>", false},
    {"UnterminatedPi", "<?pi", "",
     "<unterminated_tag_syntax type=\"processing_instruction\" offset=\"0\"/><no_root_element/>", false},
    {"UnterminatedCdata", "<a/><![CDATA[x", "a[0,4,4,0]",
     "<unterminated_tag_syntax type=\"cdata_section\" offset=\"4\"/>", false},
    {"UnterminatedDoctype", "<!DOCTYPE a [<!ELEMENT a", "",
     "<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/><no_root_element/>", false},
    {"LoneLessThan", "<a/><", "a[0,4,4,0]", "<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>", false},
    {"BadExclamation", "<!x><a/>", "a[4,4,4,0]", "<exclamation_tag_syntax offset=\"0\"/>", false},
    {"BadComment", "<!-x><a/>", "a[5,4,4,0]", "<comment_tag_syntax offset=\"0\"/>", false},
    {"BadCdata", "<![x><a/>", "a[5,4,4,0]", "<cdata_section_syntax offset=\"0\"/>", false},
    {"BadDoctypeInner", "<!DOCTYPE a [<!x>]><a/>", "a[19,4,4,0]",
     "<doctype_tag_syntax offset=\"0\"/>", false},
    {"DoctypeInnerNodes", "<!DOCTYPE a [<!ENTITY x \"a>b\"><!-- > --><?p > ?>]><a/>", "a[50,4,4,0]",
     "", true},
    {"CommentsCdataPiNotIndexed", "<?xml version=\"1.0\"?><a><!--<b/>--><![CDATA[<c/>]]></a>",
     "a[21,34,3,4]", "", true},
    {"HighBytesAreNameBytes", "<\xE5\x90\x8D>x</\xE5\x90\x8D>", "\xE5\x90\x8D[0,12,5,6]", "", true},
};

INSTANTIATE_TEST_SUITE_P(Parser, ParseTable, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(Tokenizer, NodeKinds)
{
    const std::string text = "  <a x='1'>t x</a><!--c--><?p?><![CDATA[d]]><!DOCTYPE e><b/>\r\n<1";
    CTagScanner scan(text.data(), text.size(), 0);
    std::vector<int> kinds;
    std::vector<size_t> lengths;
    for (;;) {
        NodeToken node = scan.ScanNode(nullptr);
        kinds.push_back(node.kind);
        // The end token adds a kind but no length, so the first list is one longer than the
        // second.
        if (node.kind == kXmlEndOfText) break;
        lengths.push_back(node.length);
    }
    // Text of white space only is kind 4 and other text is kind 2. The empty tag has the same kind
    // as a start tag, and the malformed "<1" still yields a node.
    EXPECT_EQ(kinds, (std::vector<int>{4, 1, 2, 0, 32, 16, 8, 64, 1, 4, -1, -2}));
    // The lengths add up to the whole text, 64 bytes: the nodes follow each other without gaps or
    // overlap.
    EXPECT_EQ(lengths, (std::vector<size_t>{2, 9, 3, 4, 8, 5, 13, 12, 4, 2, 2}));
}

TEST(Parser, CaseFoldingOnlyWithFlag)
{
    CXmlDocument doc;
    doc.SetText("<A></a>");
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_NE(doc.GetResult().find("lone_end_tag"), std::string::npos);

    CXmlDocument folded;
    // The flag has to be set before SetText, because the parse inside that call matches the tags.
    folded.SetFlags(kXmlDocIgnoreCase);
    EXPECT_TRUE(folded.SetText("<A></a>"));
    // Folding affects only the comparison; the dumped name is read from the text and keeps its
    // capital.
    EXPECT_EQ(DumpIndex(folded), "A[0,7,3,4]");
    // The byte after a high byte is never folded: the second byte of a double-byte name.
    EXPECT_FALSE(folded.SetText("<\x81\x41></\x81\x61>"));
}

TEST(Parser, LongEndTagAndDeepNestingKeepTheIndex)
{
    std::string longEnd = "<a>x</a" + std::string(1100, ' ') + ">";
    CXmlDocument doc(longEnd);
    EXPECT_TRUE(doc.IsWellFormed());
    // The tag is "</a" plus 1100 spaces plus ">", so 3 + 1100 + 1 bytes. Record 1 is the first
    // element.
    EXPECT_EQ(doc.GetElementRecord(1).endTagLength, 1104u);
    EXPECT_EQ(doc.GetElementRecord(1).length, longEnd.size());

    // Levels this deep go past 65535, so they do not fit in 16 bits.
    const int depth = 70000;
    std::string deep;
    for (int i = 0; i < depth; ++i) deep += "<d>";
    for (int i = 0; i < depth; ++i) deep += "</d>";
    CXmlDocument nested(deep);
    EXPECT_TRUE(nested.IsWellFormed());
    EXPECT_EQ(nested.GetElementRecord(depth).level, uint32_t(depth - 1));
    // CheckIndex walks with its own list of parents; DumpIndex calls itself for every level and is
    // unsuitable for this depth.
    EXPECT_EQ(CheckIndex(nested), "");

    // The same depth left open: every element is repaired, children moved up, levels redone.
    std::string open;
    for (int i = 0; i < depth; ++i) open += "<d>";
    CXmlDocument unended(open);
    // With no end tag at all, every element is moved up until it stands at the top, so even the
    // innermost has level 0.
    EXPECT_EQ(unended.GetElementRecord(depth).level, 0u);
    EXPECT_EQ(CheckIndex(unended), "");
    // There are 70000 repairs, yet the result text must stay bounded.
    EXPECT_LE(unended.GetResult().size(), 1100u);
}

TEST(Parser, ManyElementsGrowTheIndexAcrossSegments)
{
    std::string text = "<r>";
    for (int i = 0; i < 150000; ++i) text += "<e/>";
    text += "</r>";
    CXmlDocument doc(text);
    EXPECT_TRUE(doc.IsWellFormed());
    // The document record, r and 150000 children.
    EXPECT_EQ(doc.GetRecordCount(), 150002u);
    // The last child follows "<r>" and 149999 tags of four bytes, so it starts at 599999.
    EXPECT_EQ(doc.GetElementRecord(150001).start, 3u + 4u * 149999u);
    EXPECT_EQ(CheckIndex(doc), "");
}

TEST(Parser, ResultTextStopsAtItsLimit)
{
    std::string text;
    // A lone end tag record takes at least 38 characters, so 200 of them would need 7600 without a
    // limit.
    for (int i = 0; i < 200; ++i) text += "</x>";
    CXmlDocument doc(text);
    EXPECT_GE(doc.GetResult().size(), 1000u);
    EXPECT_LT(doc.GetResult().size(), 1100u);
    EXPECT_EQ(doc.GetResult().find('\n'), std::string::npos);
}

// Every prefix of a document, and a spread of corrupted copies, must parse into a consistent
// index (the sanitizer builds watch for any read outside the text).
TEST(Parser, TruncatedAndCorruptedInputsGiveConsistentIndexes)
{
    const std::string sample =
        "sig\r\n<?xml version=\"1.0\" encoding=\"GB2312\"?><!DOCTYPE r [<!ENTITY e \"v>\">]>"
        "<r a='1' b=\"x>y\" c=d/><s><t>text &amp; more</t><![CDATA[ <u> ]]><!-- c --></s>"
        "<v/></r><w x=/></w>";
    // Runs from the empty text up to and including the full sample.
    for (size_t n = 0; n <= sample.size(); ++n) {
        CXmlDocument doc(sample.substr(0, n));
        ASSERT_EQ(CheckIndex(doc), "") << "prefix " << n;
    }
    uint32_t seed = 12345;
    auto next = [&] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    // Mostly characters with a meaning in markup, so that a change is likely to alter the
    // structure; the remainder used below leaves out the terminating NUL.
    const char alphabet[] = "<>/=\"'!-[]?CDx \r\n\x80\xFF";
    for (int round = 0; round < 2000; ++round) {
        std::string s = sample;
        // Changes one to six bytes in each copy.
        for (int k = 0, m = 1 + int(next() % 6); k < m; ++k)
            s[next() % s.size()] = alphabet[next() % (sizeof alphabet - 1)];
        CXmlDocument doc(s);
        ASSERT_EQ(CheckIndex(doc), "") << s;
    }
}

}   // namespace
