// bench-links: quorlen_xml PkgConfig::LIBXML2 PkgConfig::PUGIXML
// Parsing speed of the XML document library next to libxml2 and pugixml, on the same generated
// documents of about 1 MB and 10 MB (elements with attributes, text with references, comments,
// CDATA sections and nesting), in bytes per second.
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <pugixml.hpp>

#include <cstdio>
#include <string>

#include "xml/XmlDocument.h"

namespace {

// Built on the first call for a size and kept for the run, so all three parsers read the same
// bytes. The size is also the index into docs, so it must stay between 0 and 15.
const std::string& Document(size_t megabytes)
{
    static std::string docs[16];
    std::string& text = docs[megabytes];
    if (!text.empty()) return text;
    // For 10 this is 10,485,760 bytes. The loop tests the size before each item, so the text
    // passes the target by at most one item and the closing tag.
    const size_t target = megabytes << 20;
    text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<catalog version=\"5103\">\r\n";
    char buf[512];
    for (unsigned i = 0; text.size() < target; ++i) {
        // Leaves the item open for the lines below. For i = 1107 it gets kind k1, price 107.07 and
        // first tag a2.
        std::snprintf(buf, sizeof buf,
                      "<item id=\"%u\" name='entry %u &amp; more' kind=\"k%u\">\r\n"
                      "<title lang=\"zh\">\xE6\xA0\x87\xE9\xA2\x98 %u &lt;b&gt;</title>\r\n"
                      "<price currency=\"CNY\">%u.%02u</price>\r\n"
                      "<tags><tag>a%u</tag><tag>b</tag><tag/></tags>\r\n",
                      i, i, i % 7, i, i % 1000, i % 100, i % 13);
        text += buf;
        if (i % 16 == 0) text += "<!-- a comment with <markup> inside -->\r\n<note><![CDATA[raw <text> & more]]></note>\r\n";
        text += "</item>\r\n";
    }
    text += "</catalog>\r\n";
    return text;
}

void BM_Quorlen(benchmark::State& state)
{
    // Fetched before the loop, so that generating the text is not timed.
    const std::string& text = Document(size_t(state.range(0)));
    for (auto _ : state) {
        // A new document in each iteration, so its destruction is timed as well.
        CXmlDocument doc;
        benchmark::DoNotOptimize(doc.SetText(text));
        benchmark::DoNotOptimize(doc.GetRecordCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Pugixml(benchmark::State& state)
{
    const std::string& text = Document(size_t(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document doc;
        // load_buffer parses a copy, so the shared text stays unchanged for later iterations.
        pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(r.status);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Libxml2(benchmark::State& state)
{
    const std::string& text = Document(size_t(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "bench.xml", nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        // The tree belongs to the caller; without this each iteration would leak one.
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

}   // namespace

BENCHMARK(BM_Quorlen)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
