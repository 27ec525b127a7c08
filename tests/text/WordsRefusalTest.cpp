// An edit whose box bitmap cannot be had is refused as a whole: the box keeps its text, its
// layout, its caret and its rectangles, and the overlay is not told anything. The bitmap limit is
// lowered to 800 × 400 so that a box of 19 lines (404 pixels) cannot get its 600-pixel bitmap.
#include <gtest/gtest.h>

#include "text/RunHelpers.h"
#include "tests/text/TextTestSupport.h"

namespace text_test {
namespace {

// Fills a box up to the last line its bitmap can hold, then tries edits that need a larger one and
// expects -1 from each. Take records the box before and after the edit and ExpectSame compares the
// two records, while the host must have received no call to show, repaint or make a caret. A
// second test does the same for pastes into boxes without text. In both, a normal edit afterwards
// shows that the refusal left the box usable.
class WordsRefusalTest : public BoxTest {
public:
    void SetUp() override
    {
        BoxTest::SetUp();
        // The limit counts bytes at four per pixel. It is set after the base class has done its
        // own set-up, and before a test makes its first box.
        CWordsBase::SetBitmapLimitForTest(int64_t(800) * 400 * 4);
    }
    // "ab", then seventeen breaks, then "c": eighteen lines, 384 pixels, a 400-pixel bitmap.
    std::unique_ptr<CWords> FullBox()
    {
        auto box = NewBox();
        Type(*box, u"ab" + std::u16string(17, u'\r') + u"c");
        EXPECT_EQ(box->BoxHeight(), 384);
        return box;
    }
    // Holds copies of the text and numbers, so a record stays valid while the box changes. The
    // bitmap pointer is borrowed and serves for comparison only: the same address means that the
    // bitmap was not replaced.
    struct Snapshot {
        std::string layout;
        std::u16string runs;
        int32_t state, run, cell;
        uint16_t flags;
        std::string caret, pen, box, prev, bitmapRect;
        int32_t lineHeight;
        const gdip::Bitmap* bitmap;
        bool fixed;
    };
    static Snapshot Take(const CWords& b)
    {
        return Snapshot{LayoutWithHeights(b), RunText(b), b.GetCaretState(), b.CurrentRunIndex(), b.CurrentCellIndex(),
                        b.CurrentCell() ? b.CurrentCell()->flags : uint16_t(0xFFFF), Str(b.CaretPoint()), Str(b.Pen()),
                        Str(b.BoxRect()), Str(b.PrevBoxRect()), Str(b.BitmapRect()), b.LineHeight(), b.Bitmap(),
                        b.IsFixed()};
    }
    static void ExpectSame(const Snapshot& a, const Snapshot& b, const char* what)
    {
        // These are EXPECT checks, so one failing edit reports every field it disturbed instead of
        // stopping at the first.
        EXPECT_EQ(a.layout, b.layout) << what;
        EXPECT_EQ(a.runs, b.runs) << what;
        EXPECT_EQ(a.state, b.state) << what;
        EXPECT_EQ(a.run, b.run) << what;
        EXPECT_EQ(a.cell, b.cell) << what;
        EXPECT_EQ(a.flags, b.flags) << what;
        EXPECT_EQ(a.caret, b.caret) << what;
        EXPECT_EQ(a.pen, b.pen) << what;
        EXPECT_EQ(a.box, b.box) << what;
        EXPECT_EQ(a.prev, b.prev) << what;
        EXPECT_EQ(a.bitmapRect, b.bitmapRect) << what;
        EXPECT_EQ(a.lineHeight, b.lineHeight) << what;
        EXPECT_EQ(a.bitmap, b.bitmap) << what;
        EXPECT_EQ(a.fixed, b.fixed) << what;
    }
    // The caller keeps ownership and frees the run after the paste, whether or not it was refused.
    static WordsRun* ClipRun(const std::u16string& text, const WordsFormat& format)
    {
        auto* run = new WordsRun;
        run->rec.format = format;
        for (char16_t c : text) {
            auto* cell = new WordCell;
            cell->code = c;
            cell->width = 10;
            cell->height = 16;
            run->cells.push_back(cell);
        }
        return run;
    }
};

TEST_F(WordsRefusalTest, EditsThatNeedABiggerBitmapChangeNothing)
{
    struct Case {
        const char* name;
        // Kept apart from the edit because the click moves the caret: the record is taken between
        // the two, so it already holds the new caret position.
        std::function<void(WordsRefusalTest&, CWords&)> prepare;
        std::function<int(WordsRefusalTest&, CWords&)> edit;
    };
    using T = WordsRefusalTest;
    // Every case but the last makes the text 20 pixels taller, by one more line of 20 or by a line
    // that grows from 20 to 40. That turns 384 into 404, just past the 400 available. The last
    // case asks for width instead.
    const Case cases[] = {
        {"appending a line", [](T&, CWords&) {}, [](T& t, CWords& b) { return t.Type(b, u"\rd"); }},
        {"a break that moves the lines below",
         [](T&, CWords& b) { b.PlaceCaretAt(18, 10, false); },
         [](T& t, CWords& b) { return t.Type(b, u"\r"); }},
        {"a pasted string at the end", [](T&, CWords&) {}, [](T&, CWords& b) { return b.InsertString(u"\r\nd"); }},
        {"a pasted string inside",
         [](T&, CWords& b) { b.PlaceCaretAt(11, 10, false); },
         [](T&, CWords& b) { return b.InsertString(u"x\r\n"); }},
        {"a taller run begun mid-line",
         [](T&, CWords& b) { b.PlaceCaretAt(18, 10, false); },
         [](T&, CWords& b) {
             const auto codes = Codes(u"X");
             // Beginning the run succeeds; only the insert needs the bitmap and fails. The record
             // was taken before both, so the failed insert also has to take back the run that was
             // begun.
             EXPECT_EQ(b.BeginRunWithFormat(Format(40)), 0);
             return b.InsertCodesAfterFormat(codes.data(), 1);
         }},
        {"a taller run begun at the end", [](T&, CWords&) {},
         [](T&, CWords& b) {
             const auto codes = Codes(u"X");
             EXPECT_EQ(b.BeginRunWithFormat(Format(40)), 0);
             return b.InsertCodesAfterFormat(codes.data(), 1);
         }},
        {"taller runs pasted mid-line",
         [](T&, CWords& b) { b.PlaceCaretAt(18, 10, false); },
         [](T&, CWords& b) {
             // The split changes the runs before the paste is tried, so a refused InsertRuns has
             // to join them again to match the record.
             EXPECT_EQ(b.SplitRunAtCaret(), 0);
             std::vector<WordsRun*> runs{ClipRun(u"XY", Format(40))};
             const int result = b.InsertRuns(runs);
             FreeRunList(runs);
             return result;
         }},
        {"the right edge dragged far out", [](T&, CWords&) {},
         [](T&, CWords& b) { return b.DragEdge(kZoneRightEdge, b.BoxRect().left + 2000, 0, nullptr); }},
    };
    for (const Case& c : cases) {
        auto box = FullBox();
        c.prepare(*this, *box);
        const Snapshot before = Take(*box);
        const uint32_t corner = Pixel(*box, 12, 10);
        host.Reset();
        EXPECT_EQ(c.edit(*this, *box), -1) << c.name;
        ExpectSame(before, Take(*box), c.name);
        EXPECT_TRUE(host.shown.empty() && host.lineRepaints.empty() && host.caretsMade.empty()) << c.name;
        EXPECT_EQ(Pixel(*box, 12, 10), corner) << c.name;   // the rendered text is untouched
        // And the box goes on working.
        EXPECT_EQ(Type(*box, u"z"), 0) << c.name;
    }
}

TEST_F(WordsRefusalTest, APasteIntoAnEmptyBoxThatCannotFitLeavesItEmpty)
{
    // Nineteen breaks and a z make twenty lines: 8 + 400 + 16 = 424 pixels, too tall for a
    // 400-pixel bitmap.
    const std::u16string tooLong = std::u16string(19, u'\r') + u"z";

    auto paste = std::make_unique<CWords>(Format(), &host, 100, 50);
    paste->SetCaretState(kCaretEmpty);
    EXPECT_EQ(paste->SetString(tooLong), -1);
    EXPECT_TRUE(paste->Runs().empty());
    EXPECT_EQ(paste->GetCaretState(), kCaretEmpty);
    std::vector<WordsRun*> runs{ClipRun(u"a" + tooLong, Format())};
    EXPECT_EQ(paste->SetRuns(runs), -1);
    EXPECT_TRUE(paste->Runs().empty());
    FreeRunList(runs);

    // The typed box keeps the empty run it had.
    auto typed = NewBox();
    // The address is kept to show that the very same run survives, not an equal one made anew
    // after the refusal.
    WordsRun* first = typed->Runs()[0];
    EXPECT_EQ(typed->SetString(tooLong), -1);
    ASSERT_EQ(typed->Runs().size(), 1u);
    EXPECT_EQ(typed->Runs()[0], first);
    EXPECT_EQ(typed->CurrentRun(), first);
    EXPECT_EQ(Type(*typed, u"a"), 0);
}

}   // namespace
}   // namespace text_test
