// Edits next to real font characters: a character's ink reaches past its cell (text is drawn a
// little left of the cell, and italic letters lean out on the right), so an edit that clears
// from its point must draw again the ink that the characters before it put there. After every
// edit the bitmap holds what a fresh render of the same cells gives.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <vector>

#include "tests/text/TextTestSupport.h"
#include "text/Words.h"
#include "text/WordsToR.h"

namespace text_test {
namespace {

// Runs a table of short edit scripts on a horizontal and then a vertical box of italic text, and
// compares the bitmap the edits left with one drawn from nothing. NewBox gives a script its own
// empty box; the script types, steps the caret back with Left and edits at that point;
// DifferenceFromFreshRender then wipes and redraws the same bitmap. The comparison uses up the
// edited picture, so it has to come after the last edit. The boxes share the fixture's host and
// overlay and the static layout state of CWordsToR.
class EditInkTest : public BoxTest {
public:
    void SetUp() override
    {
        BoxTest::SetUp();
        SetTextMeasurer(nullptr);   // the fonts themselves
        // The state is reached through a static call, so it outlives a box. Starting from a blank
        // one keeps an earlier test's layout out of this one.
        CWordsToR::LayoutState() = CWordsToR::IncrementalState{};
    }

    static WordsFormat Italic(bool vertical)
    {
        WordsFormat f = Format(vertical ? 26 : 28, 24, vertical ? 30 : 0);
        f.font.lfItalic = 1;
        if (vertical) f.direction = kDirectionVertical;
        return f;
    }
    std::unique_ptr<CWordsBase> NewBox(bool vertical)
    {
        const WordsFormat format = Italic(vertical);
        // The host and the box must agree on the format, and the host is shared, so it is set
        // again here when the loop changes direction.
        host.format = format;
        std::unique_ptr<CWordsBase> box;
        if (vertical)
            box = std::make_unique<CWordsToR>(format, &host, 100, 50);
        else
            box = std::make_unique<CWords>(format, &host, 100, 50);
        // The run starts at the same point as the box and holds no text yet, which is why the
        // caret state is set to empty before a script types.
        box->AddRun(format, 100, 50);
        box->SetCaretState(kCaretEmpty);
        return box;
    }
    void Left(CWordsBase& box, int n)
    {
        while (n-- > 0) box.CaretLeft(&overlay, false);
    }

    // The first pixel where the bitmap differs from a fresh render of its cells, or empty.
    static std::string DifferenceFromFreshRender(CWordsBase& box)
    {
        // The pointer is taken before the redraw and read after it, so RenderFrom has to draw into
        // this same bitmap.
        gdip::Bitmap* bitmap = box.Bitmap();
        if (!bitmap) return "no bitmap";
        const int32_t stride = bitmap->Stride(), rows = int32_t(bitmap->GetHeight());
        // A copy is needed because the redraw overwrites these pixels. Stride counts 32-bit pixels
        // here, not bytes, so stride times rows is the whole buffer.
        const std::vector<uint32_t> edited(bitmap->Bits(), bitmap->Bits() + size_t(stride) * size_t(rows));
        // Without the wipe, ink that an edit wrongly left behind would still be there after the
        // redraw and would match itself.
        std::fill(bitmap->Bits(), bitmap->Bits() + edited.size(), kBlankPixel);
        box.RenderFrom(0, 0);
        // Columns stop at the width, so padding between the width and the stride is not compared.
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < int32_t(bitmap->GetWidth()); ++x) {
                const uint32_t have = edited[size_t(y) * size_t(stride) + size_t(x)];
                const uint32_t want = bitmap->Bits()[size_t(y) * size_t(stride) + size_t(x)];
                if (have == want) continue;
                std::ostringstream out;
                out << "pixel (" << x << ',' << y << ") is " << std::hex << have << ", a fresh render gives " << want;
                return out.str();
            }
        return std::string();
    }
};

TEST_F(EditInkTest, EditsBesideOverhangingInkLeaveTheBitmapAsAFreshRender)
{
    using Script = std::function<void(EditInkTest&, CWordsBase&)>;
    struct Case {
        const char* name;
        Script script;
    };
    const Case cases[] = {
        {"a character typed between two", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"fff");
             t.Left(b, 1);
             t.Type(b, u"W");
         }},
        {"characters typed one by one inside", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"VAfjV");
             t.Left(b, 2);
             // With "VAfjV" and two steps back the caret stands after "VAf", and the three letters
             // go in there by separate edits, each next to the ink of the one before.
             t.TypeEach(b, u"jfW");
         }},
        {"a return typed inside", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"ffWf");
             t.Left(b, 2);
             t.Type(b, u"\r");
         }},
        {"backspace inside", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"fWfj");
             t.Left(b, 1);
             b.Backspace();
         }},
        {"delete inside", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"fjWf");
             t.Left(b, 3);
             // Three steps back from the end of "fjWf" leave the caret after the first f, so the j
             // goes and the W moves up against that f.
             b.DeleteForward();
         }},
        {"backspace at the end", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"ffW");
             b.Backspace();
         }},
        {"text pasted inside", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"fWff");
             t.Left(b, 2);
             b.InsertString(u"jW");
         }},
        {"a new format begun inside", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"ffjf");
             t.Left(b, 2);
             WordsFormat f = Italic(b.Kind() == kBoxKindVertical);
             f.colour = 0xFFC00000;
             // Only the colour differs from the box's format, which is enough to start a new run
             // in the middle of the text, with old ink on both sides of it.
             b.BeginRunWithFormat(f);
             const auto codes = Codes(u"W");
             b.InsertCodesAfterFormat(codes.data(), 1);
         }},
        {"a character typed beside the next line or column", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"fjfj\rjfjf");
             // Seven steps pass the four letters after the return, the return itself and two more,
             // so the caret stands after the first "fj". The edit is then in the first line while
             // the second already has ink close to it.
             t.Left(b, 7);
             t.Type(b, u"W");
         }},
        {"a character deleted beside the next line or column", [](EditInkTest& t, CWordsBase& b) {
             t.Type(b, u"fjWj\rjfjf");
             t.Left(b, 7);
             b.Backspace();
         }},
    };
    for (const bool vertical : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(vertical ? "vertical: " : "horizontal: ") + c.name);
            auto box = NewBox(vertical);
            c.script(*this, *box);
            // An empty string means no pixel differed. The comparison runs once for a script,
            // after its last edit, and the layout text is added to the message only on failure.
            EXPECT_EQ(DifferenceFromFreshRender(*box), "") << Layout(*box);
        }
    }
}

}   // namespace
}   // namespace text_test
