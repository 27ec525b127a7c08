/*
 * Checks that edits to an XML document through CXmlDocument give the exact text expected and leave
 * its element index equal to that of a new parse. Tests place a position with FindElement,
 * FindChildElement and EnterElement, edit there, then compare text, index dump and position. Two
 * tables drive insertions and attribute changes, with a null result standing for a refusal that
 * must leave the text alone. Other tests cover attribute reading, path syntax, the order in which
 * whole files are written and read, and result records. A seeded random run closes the set,
 * applying the same reparse check after each successful edit.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "XmlTestUtil.h"
#include "platform/Text.h"
#include "xml/XmlDocument.h"

using xml_test::CanonicalIndex;
using xml_test::CheckIndex;
using xml_test::DumpIndex;

namespace {

// The index of an edited document must be the one a fresh parse of its text gives.
void ExpectIndexMatchesReparse(const CXmlDocument& doc)
{
    // The flags are copied before the text is set, so that the comparison parse runs under the
    // same flags as the edited document.
    CXmlDocument fresh;
    fresh.SetFlags(doc.GetFlags());
    fresh.SetText(doc.GetText());
    // An ASSERT here returns from this helper only, not from the calling test. A caller that loops
    // has to look at HasFatalFailure itself. CheckIndex reports problems as text, so an empty
    // string means it found none.
    ASSERT_EQ(CanonicalIndex(doc), CanonicalIndex(fresh)) << doc.GetText();
    ASSERT_EQ(CheckIndex(doc), "") << doc.GetText();
}

TEST(Insert, TopLevelElementsOnePerLine)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.InsertElement("a"));
    ASSERT_TRUE(doc.InsertElement("b"));
    EXPECT_EQ(doc.GetText(), "<a/>\r\n<b/>\r\n");
    // The numbers are offset, whole length, start tag length and end tag length. The second
    // element starts at 6 because 4 characters of the first and its line break precede it, and an
    // empty element has end tag length 0.
    EXPECT_EQ(DumpIndex(doc), "a[0,4,4,0] b[6,4,4,0]");
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), "b");
    // Record 0 stands for "none", so a top-level element has parent 0.
    EXPECT_EQ(doc.GetParentElement(), 0u);
    ExpectIndexMatchesReparse(doc);
}

TEST(Insert, ChildrenIntoAnEmptyElement)
{
    CXmlDocument doc("<p/>");
    ASSERT_TRUE(doc.FindElement("p"));
    ASSERT_TRUE(doc.InsertElement("c", {}, kXmlInsertChild));
    // The empty tag is opened up: its slash goes, an end tag is added, and the child gets a line
    // of its own between them.
    EXPECT_EQ(doc.GetText(), "<p>\r\n<c/>\r\n</p>");
    ASSERT_TRUE(doc.InsertElement("d", {}, kXmlInsertChild));
    EXPECT_EQ(doc.GetText(), "<p>\r\n<c/>\r\n<d/>\r\n</p>");
    EXPECT_EQ(DumpIndex(doc), "p[0,21,3,4]{c[5,4,4,0] d[11,4,4,0]}");
    // Inserting a child moves only the child position. The parent stays current, so further
    // children can be added without finding it again.
    EXPECT_EQ(doc.GetTagName(doc.GetChildElement()), "d");
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), "p");
    ExpectIndexMatchesReparse(doc);
}

struct InsertCase {
    const char* name;
    const char* text;
    const char* find;       // FindElement before inserting (empty: none)
    // Combination of kXmlInsert bits; 0 inserts after the current element.
    uint32_t flags;
    const char* value;
    // Null when the insertion must be refused, in which case the text has to stay equal to the
    // input.
    const char* result;
};

// GoogleTest finds this overload by argument type and prints the case name on failure instead of
// the raw bytes of the struct.
void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertTable : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertTable, TextAndIndex)
{
    const InsertCase& c = GetParam();
    CXmlDocument doc(c.text);
    // With an empty find string no element is current, and an insertion without the child flag
    // then goes to the end of the document.
    if (*c.find) {
        ASSERT_TRUE(doc.FindElement(c.find));
    }
    bool ok = doc.InsertElement("n", c.value, c.flags);
    if (!c.result) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(doc.GetText(), c.text);
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc.GetText(), c.result);
    ExpectIndexMatchesReparse(doc);
}

// After an element, whitespace up to the line end is skipped: in "<a/>  \r\n<b/>" the new element
// starts at offset 8. Text directly behind the element stops that, so it goes in at 4. A CDATA
// value holding "]]>" is split between "]]" and ">" over two sections. Refusals guard the reparse:
// a lone start tag would pair with an end tag of its name right behind it, "<a//>" is still an
// empty tag after losing one slash, and text added behind an open comment would belong to the
// comment.
const InsertCase kInsertCases[] = {
    {"AfterTextLine", "signature\r\n", "", 0, "", "signature\r\n<n/>\r\n"},
    {"AfterElementSkipsWhitespace", "<a/>  \r\n<b/>", "a", 0, "", "<a/>  \r\n<n/>\r\n<b/>"},
    {"AfterElementBeforeText", "<a/>text<b/>", "a", 0, "", "<a/><n/>\r\ntext<b/>"},
    {"Before", "<a/><b/>", "b", kXmlInsertBefore, "", "<a/><n/>\r\n<b/>"},
    {"BeforeFirst", "<a/><b/>", "a", kXmlInsertBefore, "", "<n/>\r\n<a/><b/>"},
    {"ValueEscaped", "", "", 0, "x<&>\"", "<n>x&lt;&amp;&gt;\"</n>\r\n"},
    {"ValueQuotesEscaped", "", "", kXmlInsertEscapeQuotes, "'\"", "<n>&apos;&quot;</n>\r\n"},
    {"ValueKeepsReferences", "", "", kXmlInsertKeepReferences, "&lt;&x y;", "<n>&lt;&amp;x y;</n>\r\n"},
    {"Cdata", "", "", kXmlInsertCdata, "a]]>b", "<n><![CDATA[a]]]]><![CDATA[>b]]></n>\r\n"},
    {"NoLineBreakSpaceSlash", "", "", kXmlInsertNoLineBreak | kXmlInsertSpaceSlash, "", "<n />"},
    {"StartTagOnly", "<a/>", "a", kXmlInsertStartTagOnly, "", "<a/><n>\r\n"},
    {"StartTagOnlyWithValueFails", "<a/>", "a", kXmlInsertStartTagOnly, "v", nullptr},
    {"StartTagOnlyBeforeItsEndTagFails", "<a/></n>", "a", kXmlInsertStartTagOnly, "", nullptr},
    {"ChildOfElementWithEndTag", "<p></p>", "p", kXmlInsertChild, "", "<p>\r\n<n/>\r\n</p>"},
    {"ChildAtEndOfContent", "<p>\r\n<a/>\r\n</p>", "p", kXmlInsertChild, "", "<p>\r\n<a/>\r\n<n/>\r\n</p>"},
    {"ChildOfSpaceSlashElement", "<p x=\"1\" />", "p", kXmlInsertChild, "", "<p x=\"1\" >\r\n<n/>\r\n</p>"},
    {"ChildOfUnendedElement", "<r><p><a/></r>", "r", 0, "", "<r><p><a/></r><n/>\r\n"},
    {"ChildOfDoubleSlashTagFails", "<a//>", "a", kXmlInsertChild, "", nullptr},
    {"ChildWithoutCurrentFails", "<p/>", "", kXmlInsertChild, "", nullptr},
    {"AtEndOfOpenCommentFails", "<a/><!-- open", "", 0, "", nullptr},
};

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Editing, InsertTable, testing::ValuesIn(kInsertCases),
                         [](const testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

TEST(Insert, IntoUnendedElementClosesIt)
{
    CXmlDocument doc("<r><p><a/></r>");
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.FindChildElement("p"));
    doc.EnterElement();   // current p
    ASSERT_TRUE(doc.InsertElement("n", {}, kXmlInsertChild));
    EXPECT_EQ(doc.GetText(), "<r><p>\r\n<n/>\r\n</p><a/></r>");
    // The end tag goes right behind the new child, so p covers 3 to 18 (3+2+4+2+4 = 15 characters)
    // and the a element starts at 18 as its sibling, not inside it.
    EXPECT_EQ(DumpIndex(doc), "r[0,26,3,4]{p[3,15,3,4]{n[8,4,4,0]} a[18,4,4,0]}");
    ExpectIndexMatchesReparse(doc);
}

// The well-formed mark follows the edits: a start tag alone leaves an unended element, and an
// unended parent that gets its end tag may leave nothing wrong.
TEST(Insert, WellFormedMarkEqualsAFreshParse)
{
    CXmlDocument startOnly("<r/>");
    ASSERT_TRUE(startOnly.IsWellFormed());
    ASSERT_TRUE(startOnly.FindElement("r"));
    ASSERT_TRUE(startOnly.InsertElement("n", {}, kXmlInsertChild | kXmlInsertStartTagOnly));
    EXPECT_FALSE(startOnly.IsWellFormed()) << startOnly.GetText();
    ExpectIndexMatchesReparse(startOnly);

    CXmlDocument unended("<r><p></r>");
    ASSERT_FALSE(unended.IsWellFormed());
    ASSERT_TRUE(unended.FindElement("r"));
    ASSERT_TRUE(unended.FindChildElement("p"));
    unended.EnterElement();
    // The missing end of p was the only defect. Adding the child also writes "</p>", which clears
    // it.
    ASSERT_TRUE(unended.InsertElement("n", {}, kXmlInsertChild));
    EXPECT_TRUE(unended.IsWellFormed()) << unended.GetText();
    ExpectIndexMatchesReparse(unended);
}

TEST(Insert, RejectsNamesThatWouldNotReadBack)
{
    CXmlDocument doc;
    // Such names would be read differently: "a b" would come back as element a with an attribute
    // b. One document serves for all names, so the empty text afterwards shows that no refusal
    // left anything behind.
    for (const char* name : {"", "1a", "a b", "a>b", "a/b", "a=b", "-x", "a?"}) EXPECT_FALSE(doc.InsertElement(name)) << name;
    EXPECT_EQ(doc.GetText(), "");
}

struct AttributeCase {
    const char* name;
    const char* text;
    const char* attribute;
    const char* value;
    const char* result;   // null: refused
};

void PrintTo(const AttributeCase& c, std::ostream* os) { *os << c.name; }

class SetAttributeTable : public testing::TestWithParam<AttributeCase> {};

TEST_P(SetAttributeTable, TextAndIndex)
{
    const AttributeCase& c = GetParam();
    CXmlDocument doc(c.text);
    // Called without a path, FindElement takes the first element whatever its name.
    ASSERT_TRUE(doc.FindElement());
    bool ok = doc.SetAttribute(doc.GetCurrentElement(), c.attribute, c.value);
    if (!c.result) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(doc.GetText(), c.text);
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(doc.GetText(), c.result);
    // The getter decodes what the setter escaped, so the comparison is with the plain value and
    // not with the text in the document.
    EXPECT_EQ(doc.GetAttribute(c.attribute), c.value);
    ExpectIndexMatchesReparse(doc);
}

// An existing value is replaced in place and comes out in double quotes, whether it was bare,
// single-quoted or absent. A new attribute goes behind the last one, or before the space and slash
// of an empty tag. An unclosed quote in the tag would swallow the added attribute on a reparse, so
// those cases are refused.
const AttributeCase kAttributeCases[] = {
    {"UnquotedBecomesQuoted", "<a x=1 y=2></a>", "x", "v", "<a x=\"v\" y=2></a>"},
    {"NewBeforeSpaceSlash", "<a />", "x", "v", "<a x=\"v\" />"},
    {"NewOnEmpty", "<a/><b/>", "x", "v", "<a x=\"v\"/><b/>"},
    {"NewAfterLastAttribute", "<a p='1'>t</a>", "x", "v", "<a p='1' x=\"v\">t</a>"},
    {"ReplacesSingleQuoted", "<a x='old'/>", "x", "new", "<a x=\"new\"/>"},
    {"ValueWithoutEquals", "<a x></a>", "x", "v", "<a x=\"v\"></a>"},
    {"EmptyValueAfterEquals", "<a x=></a>", "x", "v", "<a x=\"v\"></a>"},
    {"EscapesQuotesAndMarkup", "<a/>", "x", "<\"&'>", "<a x=\"&lt;&quot;&amp;&apos;&gt;\"/>"},
    {"BadNameRefused", "<a/>", "x y", "v", nullptr},
    {"StrayQuoteWouldHideItRefused", "<a 'x></a>", "a", "v", nullptr},
    {"StrayQuoteInEmptyTagRefused", "<a '/>", "a", "v", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Editing, SetAttributeTable, testing::ValuesIn(kAttributeCases),
                         [](const testing::TestParamInfo<AttributeCase>& info) { return info.param.name; });

TEST(Attributes, ShorterValueMovesFollowingElementsBack)
{
    CXmlDocument doc("<r><a x=\"long value\"/><b/></r>");
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    doc.EnterElement();
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), "x", "s"));
    EXPECT_EQ(doc.GetText(), "<r><a x=\"s\"/><b/></r>");
    // The tag of a shrinks from 19 to 10 characters. The 9 removed must come off the offset of b
    // (22 to 13) and the length of r (30 to 21).
    EXPECT_EQ(DumpIndex(doc), "r[0,21,3,4]{a[3,10,10,0] b[13,4,4,0]}");
    ExpectIndexMatchesReparse(doc);
}

TEST(Attributes, Reading)
{
    CXmlDocument doc("<a x=\"&lt;b&gt; &amp;#65; &#65;&#x42;\" flag y=z q='&unknown; & &#0;'/>");
    ASSERT_TRUE(doc.FindElement("a"));
    // Decoding runs once: "&amp;#65;" becomes "&#65;" and is not decoded again to "A".
    EXPECT_EQ(doc.GetAttribute("x"), "<b> &#65; AB");
    // An attribute without a value reads as its own name, which sets it apart from a missing one,
    // read as empty.
    EXPECT_EQ(doc.GetAttribute("flag"), "flag");
    EXPECT_EQ(doc.GetAttribute("y"), "z");
    // Unknown entities, a bare ampersand and a reference to character 0 stay as written.
    EXPECT_EQ(doc.GetAttribute("q"), "&unknown; & &#0;");
    EXPECT_EQ(doc.GetAttribute("missing"), "");
    EXPECT_EQ(doc.GetAttribute(""), "x");   // no name: the first attribute's name
    // Record 0 is no element, so reading from it gives an empty string and no failure.
    EXPECT_EQ(doc.GetElementAttribute(0, "x"), "");
    // The first attribute of a name wins.
    CXmlDocument twice("<a x='1' x='2'/>");
    ASSERT_TRUE(twice.FindElement());
    EXPECT_EQ(twice.GetAttribute("x"), "1");
}

TEST(Attributes, AnsiBoundaryRoundTripsChineseNames)
{
    // "计划" in the ANSI code page (GBK) goes in, is kept as UTF-8, and comes back as GBK.
    const std::string gbk = "\xBC\xC6\xBB\xAE";
    const std::string utf8 = "\xE8\xAE\xA1\xE5\x88\x92";
    CXmlDocument doc;
    ASSERT_TRUE(doc.InsertElement("quorlen_content"));
    // The backslash is a valid second byte in GBK, so the conversion must step by pairs: BC C6, BB
    // AE, then 5C alone. The expected text relies on the ANSI code page being 936.
    ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), "content", gbk + "\\"));
    EXPECT_EQ(doc.GetText(), "<quorlen_content content=\"" + utf8 + "\\\"/>\r\n");
    EXPECT_EQ(doc.GetAttribute("content"), gbk + "\\");
    // Bytes that are not UTF-8 (a file taken as it was) come back unchanged.
    CXmlDocument raw("<a v=\"\x01\x9F\xFE\"/>");
    ASSERT_TRUE(raw.FindElement("a"));
    EXPECT_EQ(raw.GetAttribute("v"), "\x01\x9F\xFE");
}

TEST(Navigation, Queries)
{
    CXmlDocument doc("<a i='1'/><b/><a i='2'/>");
    // The index in brackets is accepted but does not select: the first a is found, as the next
    // line shows.
    ASSERT_TRUE(doc.FindElement("a[2]"));
    EXPECT_EQ(doc.GetAttribute("i"), "1");
    ASSERT_TRUE(doc.FindElement("a"));   // forward among siblings
    EXPECT_EQ(doc.GetAttribute("i"), "2");
    // The search does not wrap around to earlier siblings.
    EXPECT_FALSE(doc.FindElement("a"));
    EXPECT_EQ(doc.GetAttribute("i"), "2");   // position unchanged

    CXmlDocument q("<a/>");
    for (const char* bad : {"/a", "a b", "a[", "a[2", "a]", "a/", "a[@]", "a[@x='1]", "=a"}) {
        EXPECT_FALSE(q.FindElement(bad)) << bad;
    }
    // A successful find moves the position, and a second search would start behind the only
    // element, so each path needs its own document. Only the first name has to match here: "a/b"
    // and "a[@x]" succeed although the element has neither child nor attribute.
    for (const char* good : {"a", "a[1]", "a[x]", "a[@x]", "a[@x='1']", "a[@x=1]", "a/b", "a/@x", "a[1]/b[2]"}) {
        CXmlDocument fresh("<a/>");
        EXPECT_TRUE(fresh.FindElement(good)) << good;
    }
    // Names are compared whole, so "ab" is passed over. Record 2 is the second element, as record
    // 0 is reserved.
    CXmlDocument prefix("<ab/><a/>");
    ASSERT_TRUE(prefix.FindElement("a"));
    EXPECT_EQ(prefix.GetCurrentElement(), 2u);
}

TEST(Navigation, ChildrenEnterAndExit)
{
    CXmlDocument doc("<r><x/><y k='v'/></r>");
    // FindChildElement without a current element first finds the first element.
    ASSERT_TRUE(doc.FindChildElement("y"));
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), "r");
    // The whole position is saved, because a failed child search must change none of its three
    // parts.
    const uint32_t p = doc.GetParentElement(), c = doc.GetCurrentElement(), ch = doc.GetChildElement();
    EXPECT_FALSE(doc.FindChildElement("z"));
    EXPECT_EQ(doc.GetParentElement(), p);
    EXPECT_EQ(doc.GetCurrentElement(), c);
    EXPECT_EQ(doc.GetChildElement(), ch);
    doc.EnterElement();
    EXPECT_EQ(doc.GetAttribute("k"), "v");
    EXPECT_TRUE(doc.ExitElement());
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), "r");
    // Leaving an element makes it the child position of its parent, so the next FindChildElement
    // goes on behind it.
    EXPECT_EQ(doc.GetTagName(doc.GetChildElement()), "y");
    // At the top level there is no parent to return to.
    EXPECT_FALSE(doc.ExitElement());

    CXmlDocument leaf("<a/>");
    ASSERT_TRUE(leaf.FindElement());
    leaf.EnterElement();   // no child position: current becomes none
    EXPECT_EQ(leaf.GetCurrentElement(), 0u);
    EXPECT_EQ(leaf.GetNodeKind(), 0);
    EXPECT_EQ(leaf.GetAttribute("x"), "");
    EXPECT_FALSE(leaf.SetAttribute(1, "x", "1"));   // node kind is not an element
}

// The program's two writing and reading orders.
TEST(Usage, SheetAndPresetFiles)
{
    // The document opens with a plain text line that is not an element; the elements are added
    // behind it.
    CXmlDocument sheet("Quorlen sheet\r\n");
    const char* names[][2] = {{"quorlen_version", "version_flag"}, {"quorlen_content", "content"},
                              {"quorlen_database", "databaseName"}, {"quorlen_text", "textFileName"}};
    const char* values[] = {"5103", "plan\\", "plan", "plan"};
    // Each insertion goes behind the current element and makes the new one current, so the file
    // keeps the order of the table and SetAttribute acts on the element just added.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sheet.InsertElement(names[i][0]));
        ASSERT_TRUE(sheet.SetAttribute(sheet.GetCurrentElement(), names[i][1], values[i]));
    }
    EXPECT_EQ(sheet.GetText(),
              "Quorlen sheet\r\n<quorlen_version version_flag=\"5103\"/>\r\n"
              "<quorlen_content content=\"plan\\\"/>\r\n<quorlen_database databaseName=\"plan\"/>\r\n"
              "<quorlen_text textFileName=\"plan\"/>\r\n");
    CXmlDocument read(sheet.GetText());
    // Each find goes forward from the element found before, so the names have to be looked up in
    // the order they were written.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(read.FindElement(names[i][0]));
        EXPECT_EQ(read.GetAttribute(names[i][1]), values[i]);
    }

    CXmlDocument font;
    ASSERT_TRUE(font.InsertElement("quorlen_version"));
    ASSERT_TRUE(font.SetAttributeInt(font.GetCurrentElement(), "version_flag", 5103));
    ASSERT_TRUE(font.InsertElement("FontList"));
    // InsertElement with the child flag leaves FontList current. EnterElement moves to the new
    // item so that the attributes land on it, and ExitElement goes back; without that the second
    // item would be nested in the first.
    for (int id = 2; id <= 3; ++id) {
        ASSERT_TRUE(font.InsertElement("FontItem", {}, kXmlInsertChild));
        font.EnterElement();
        ASSERT_TRUE(font.SetAttributeInt(font.GetCurrentElement(), "FontId", id));
        ASSERT_TRUE(font.SetAttribute(font.GetCurrentElement(), "FontSet", "0a1B"));
        ASSERT_TRUE(font.ExitElement());
    }
    EXPECT_EQ(font.GetText(),
              "<quorlen_version version_flag=\"5103\"/>\r\n<FontList>\r\n"
              "<FontItem FontId=\"2\" FontSet=\"0a1B\"/>\r\n<FontItem FontId=\"3\" FontSet=\"0a1B\"/>\r\n"
              "</FontList>\r\n");
    ExpectIndexMatchesReparse(font);
    CXmlDocument back(font.GetText());
    ASSERT_TRUE(back.FindElement("quorlen_version"));
    EXPECT_EQ(back.GetAttribute("version_flag"), "5103");
    ASSERT_TRUE(back.FindElement("FontList"));
    std::vector<std::string> ids;
    // ExitElement leaves the item just read as the child position, so each search finds the next
    // one and the loop ends when none is left.
    while (back.FindChildElement("FontItem")) {
        back.EnterElement();
        ids.push_back(back.GetAttribute("FontId"));
        back.ExitElement();
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "3"}));
}

TEST(Results, RecordsAndTheirLimit)
{
    std::string result;
    // The flags choose the attribute names for the text and the numbers. A number of -1 or an
    // empty text is left out, so the third record has only offset2.
    AppendResultRecord(result, "read", "UTF-16LE", kResultTextEncoding | kResultNumberLength, 4, -1);
    AppendResultRecord(result, "lone_end_tag", "a\"b", kResultTextTagName | kResultNumberOffset, 7, -1);
    AppendResultRecord(result, "x", {}, kResultNumberOffset, -1, 3);
    EXPECT_EQ(result, "<read encoding=\"UTF-16LE\" length=\"4\"/>"
                      "<lone_end_tag tagname=\"a&quot;b\" offset=\"7\"/><x offset2=\"3\"/>");
    // The update flag changes the existing record instead of adding one. The length is passed as
    // -1 and keeps its old value 4.
    AppendResultRecord(result, "read", "UTF-8", kResultTextEncoding | kResultUpdate, -1, -1);
    EXPECT_EQ(result.substr(0, 35), "<read encoding=\"UTF-8\" length=\"4\"/>");
    while (result.size() < 1000) AppendResultRecord(result, "bom", {}, 0, -1, -1);
    // Once the text has reached 1000 characters, a further record is dropped whole and the text
    // stays as it is.
    const std::string full = result;
    AppendResultRecord(result, "bom", {}, 0, -1, -1);
    EXPECT_EQ(result, full);
}

// Random edits over assorted documents, with a fixed seed: after every edit the index must
// equal that of a fresh parse, and a value that was set must read back.
TEST(Editing, RandomEditsKeepTheIndexEqualToAReparse)
{
    // The round number picks the start modulo 8, so the count there must follow this list. The
    // same holds for the 7 names, 7 values and 10 flag sets drawn below.
    const char* starts[] = {"",
                            "sig line\r\n",
                            "<r><a/><b></b><c x=1>t</c></r>",
                            "<a><b></a>",
                            "<x><y><z/>",
                            "<p/><q />\r\n<s></s>",
                            "<r>\r\n<a k='v'/>\r\n</r>\r\n<!-- tail -->",
                            "<a b=c/><d e=\"/\"/>"};
    const char* names[] = {"a", "b", "n", "r", "x", "y", "long_name"};
    const char* values[] = {"", "v", "a<b", "x\"y'z", "&amp;", "]]>", "line\r\nbreak"};
    const uint32_t flagSets[] = {0, kXmlInsertChild, kXmlInsertNoLineBreak, kXmlInsertSpaceSlash,
                                 kXmlInsertBefore, kXmlInsertStartTagOnly, kXmlInsertCdata,
                                 kXmlInsertChild | kXmlInsertBefore, kXmlInsertChild | kXmlInsertStartTagOnly,
                                 kXmlInsertKeepReferences | kXmlInsertEscapeQuotes};
    uint32_t seed = 20240601;
    // Linear congruential generator that wraps at 32 bits. Its lowest bits repeat after short
    // periods, so 8 of them are dropped before the remainder is taken. The result lies in 0 to
    // n-1, and n must not be 0.
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int edits = 0;
    for (int round = 0; round < 400; ++round) {
        CXmlDocument doc(starts[round % 8]);
        for (int step = 0; step < 25; ++step) {
            switch (next(8)) {
            // Two draws in three search by name, the others take any element.
            case 0: doc.FindElement(next(3) ? names[next(7)] : ""); break;
            case 1: doc.FindChildElement(next(3) ? names[next(7)] : ""); break;
            case 2: doc.EnterElement(); break;
            case 3: doc.ExitElement(); break;
            case 4:
            case 5: {
                uint32_t flags = flagSets[next(10)];
                // A start tag alone cannot carry a value; a non-empty one would only produce
                // refusals. Flags and value are drawn in separate statements, so the sequence does
                // not depend on argument evaluation order.
                const char* value = (flags & kXmlInsertStartTagOnly) ? "" : values[next(7)];
                if (doc.InsertElement(names[next(7)], value, flags)) {
                    ++edits;
                    ExpectIndexMatchesReparse(doc);
                }
                break;
            }
            default: {
                // Half of the draws take a random record, which may be 0 or not the current
                // element. Refusals are fine; only accepted edits are checked.
                uint32_t element = next(2) ? doc.GetCurrentElement() : next(doc.GetRecordCount());
                const char* name = names[next(7)];
                const char* value = values[next(7)];
                if (doc.SetAttribute(element, name, value)) {
                    ++edits;
                    ExpectIndexMatchesReparse(doc);
                    // Setting an attribute adds no element, so the record number still fits. The
                    // value "&amp;" must come back as these five characters, not as a single
                    // ampersand.
                    EXPECT_EQ(doc.GetElementAttribute(element, name), value) << doc.GetText();
                }
                break;
            }
            }
            // Ends the run at the first mismatch, since the assertions in the helper cannot leave
            // this function.
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    // Guards against a run that passes because nearly everything was refused: of 10,000 steps
    // about half attempt an edit.
    EXPECT_GT(edits, 2000);
}

}   // namespace
