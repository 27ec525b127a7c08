#include "tests/text/BoxPropertyTest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Text.h"
#include "tests/text/TextTestSupport.h"
#include "text/GlyphSource.h"
#include "text/RunHelpers.h"
#include "text/TextFile.h"
#include "text/TextMeasurer.h"

namespace text_test {
namespace {

// Every code has an opaque colour of its own.
ARGB ColourOf(int32_t code) { return 0xFF000000u | ((uint32_t(code) * 2654435761u) >> 8); }

// A glyph is a block of its code's colour over its cell; some letters also lean out of their cell
// on both sides, in half-transparent ink, as font characters do (so what overlaps depends on the
// order the cells are drawn in, and a cell's ink reaches its neighbours' slots).
constexpr int32_t kOverhang = 2;
bool g_leaning = false;   // the kind under test says
bool Overhangs(int32_t code) { return g_leaning && (code == u'f' || code == u'm' || code == u'i'); }
void DrawBlock(gdip::Graphics& graphics, const WordCell& cell, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const gdip::SolidBrush brush(ColourOf(cell.code));
    graphics.FillRectangle(&brush, left, top, right - left, bottom - top);
    if (!Overhangs(cell.code)) return;
    const gdip::SolidBrush lean((ColourOf(cell.code) & 0x00FFFFFFu) | 0x80000000u);
    graphics.FillRectangle(&lean, left - kOverhang, top, kOverhang, bottom - top);
    graphics.FillRectangle(&lean, right, top, kOverhang, bottom - top);
}

// Every character is a glyph, drawn as a block of its colour over its cell.
class BlockGlyphs : public GlyphSource {
public:
    int FindGlyph(int32_t& wordId, uint32_t code, const WordsRun&) override
    {
        wordId = int32_t(code) + 1000;
        return 0;
    }
    int DrawGlyph(const WordsRun&, WordCell& cell, gdip::Graphics& graphics, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) override
    {
        DrawBlock(graphics, cell, left, top, right, bottom);
        return 0;
    }
};

// What the edit overlay does with the box bitmap while a selection is shown: it keeps a copy of
// the bitmap as it was when the drag began, and repaints a cell from that copy, highlighted or
// not. The copy is made as the drag highlights each part for the first time, with what the box
// left out of date there rendered first; a part never highlighted stays as it stands.
class SelectionOverlay : public BoxOverlay {
public:
    // As a drag begins: nothing is copied yet.
    void Begin(const gdip::Bitmap* bitmap, int32_t width, int32_t height)
    {
        snapshot_.clear();
        held_.clear();
        if (!bitmap) return;
        w_ = std::min(width, int32_t(bitmap->GetWidth()));
        h_ = std::min(height, int32_t(bitmap->GetHeight()));
        if (w_ <= 0 || h_ <= 0) return;
        snapshot_.resize(size_t(w_) * size_t(h_));
        held_.assign(size_t(w_) * size_t(h_), 0);
    }
    // All of it at once (the box rendered everything first).
    void Take(const gdip::Bitmap* bitmap, int32_t width, int32_t height)
    {
        Begin(bitmap, width, height);
        if (snapshot_.empty()) return;
        for (int32_t y = 0; y < h_; ++y)
            std::memcpy(&snapshot_[size_t(y) * size_t(w_)], bitmap->Bits() + size_t(y) * size_t(bitmap->Stride()),
                        size_t(w_) * 4);
        std::fill(held_.begin(), held_.end(), uint8_t(1));
    }
    void PaintCellSelection(bool highlight, const RECT& cell) override
    {
        gdip::Bitmap* bitmap = box ? box->Bitmap() : nullptr;
        if (!bitmap) return;
        const int32_t left = std::max(cell.left, int32_t(0)), top = std::max(cell.top, int32_t(0));
        const int32_t right = std::min(cell.right, int32_t(bitmap->GetWidth()));
        const int32_t bottom = std::min(cell.bottom, int32_t(bitmap->GetHeight()));
        if (left >= right || top >= bottom) return;
        if (highlight) box->RenderStaleIn(RECT{left, top, right, bottom});
        if (highlight && !snapshot_.empty()) {
            for (int32_t y = top; y < std::min(bottom, h_); ++y)
                for (int32_t x = left; x < std::min(right, w_); ++x) {
                    const size_t at = size_t(y) * size_t(w_) + size_t(x);
                    if (held_[at]) continue;
                    snapshot_[at] = bitmap->Bits()[size_t(y) * size_t(bitmap->Stride()) + size_t(x)];
                    held_[at] = 1;
                }
        }
        for (int32_t y = top; y < bottom; ++y) {
            uint32_t* row = bitmap->Bits() + size_t(y) * size_t(bitmap->Stride());
            for (int32_t x = left; x < right; ++x) {
                const bool inside = y < h_ && x < w_ && !snapshot_.empty();
                const size_t at = size_t(y) * size_t(w_) + size_t(x);
                if (!inside) row[x] = kBlankPixel;
                else if (held_[at]) row[x] = snapshot_[at];
            }
        }
        if (highlight) {
            gdip::Graphics g(bitmap);
            const gdip::SolidBrush selection(kSelectionColour);
            g.FillRectangle(&selection, left, top, right - left, bottom - top);
        }
    }
    void FreeSelectionSnapshot() override
    {
        snapshot_.clear();
        held_.clear();
    }

    CWordsBase* box = nullptr;

private:
    std::vector<uint32_t> snapshot_;
    std::vector<uint8_t> held_;   // 1 where the snapshot holds its copy
    int32_t w_ = 0, h_ = 0;
};

class PropertyHost : public BoxHost {
public:
    void ShowOverlayForBox(int, CWordsBase*, const RECT&, gdip::Bitmap*, const RECT&, bool) override {}
    void SetOverlayCaretPos(int32_t, int32_t) override {}
    void CreateOverlayCaret(int32_t, int32_t, int32_t) override {}
    void InvalidateOverlayRect(const RECT&) override {}
    void InvalidateLineAndBelow(int32_t, int32_t, int32_t, int32_t) override {}
    void InvalidateColumnAndRight(int32_t, int32_t, int32_t, int32_t) override {}
    const WordsFormat& CurrentFormat() const override { return format; }
    void ReplaceSelectionSnapshot(const gdip::Bitmap* bitmap, int32_t width, int32_t height) override
    {
        overlay->Take(bitmap, width, height);
    }
    void ScrollCaretIntoView(int32_t, int32_t, int32_t, const RECT&, int) override {}
    POINT SheetOrigin() const override { return POINT{0, 0}; }
    void LogicalToDeviceRect(RECT&) const override {}
    void InvalidateView(const RECT&, bool) override {}
    DC* FrameBufferDC() override { return nullptr; }
    RECT BackBufferRect() const override { return back; }

    WordsFormat format;
    RECT back{0, 0, 2400, 1600};   // what the view shows
    SelectionOverlay* overlay = nullptr;
};

int EnvCount(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    return std::max(0, std::atoi(value));
}

std::string CodeName(int32_t code)
{
    if (code == kBreakCode) return "\\r";
    return WideToUtf8(std::u16string(1, char16_t(code)));
}

// The bitmap a fresh render of the box's cells gives, with the highlight the overlay shows over
// the selected cells: the first pixel where the box's own bitmap differs, or empty.
// What a box holds after any edit is read back from the text file: no limit of the reader is
// below what a box reaches.
std::string ReadBackFault(CWordsBase& box)
{
    const std::string bytes = EncodeTextFile({&box});
    std::vector<LoadedBox> parsed;
    if (ParseTextFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), parsed) != 0)
        return "the text file of the box is refused";
    return std::string();
}

// A fresh render of the box's cells at a bitmap's size, with the highlight the overlay shows
// over the selected cells: the rows from `top` on.
std::unique_ptr<gdip::Bitmap> FreshRender(const CWordsBase& box, const BoxKind& kind, int32_t width, int32_t height,
                                          int32_t top = 0)
{
    static_assert(kBlankPixel == 0, "a new bitmap is blank");
    auto made = std::make_unique<gdip::Bitmap>(width, height, gdip::PixelFormat32bppPARGB);
    gdip::Bitmap& fresh = *made;
    bool anySelected = false;
    {
        gdip::Graphics g(&fresh);
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells) {
                if (cell->IsBreak()) continue;
                DrawBlock(g, *cell, cell->x, cell->y - top, cell->x + cell->width, cell->y - top + cell->height);
                anySelected |= (cell->flags & kCellHighlighted) != 0;
            }
    }
    if (anySelected) {
        gdip::Graphics g(&fresh);
        const gdip::SolidBrush selection(kSelectionColour);
        for (const WordsRun* run : box.Runs())
            for (const WordCell* cell : run->cells)
                if (!cell->IsBreak() && (cell->flags & kCellHighlighted)) {
                    const RECT r = kind.highlightRect ? kind.highlightRect(*run, *cell)
                                                      : RECT{cell->x, cell->y, cell->x + cell->width + run->Format().spacing,
                                                             cell->y + cell->lineHeight};
                    g.FillRectangle(&selection, r.left, r.top - top, r.right - r.left, r.bottom - r.top);
                }
    }
    return made;
}

std::string CompareWithFreshRender(CWordsBase& box, const BoxKind& kind)
{
    // Drawing the box renders whatever it left out of date.
    gdip::Bitmap scratch(1, 1, gdip::PixelFormat32bppPARGB);
    {
        gdip::Graphics graphics(&scratch);
        box.DrawBitmap(graphics, box.BoxRect().left, box.BoxRect().top);
    }
    gdip::Bitmap* bitmap = box.Bitmap();
    if (!bitmap) return box.Runs().empty() ? std::string() : "the box has runs but no bitmap";
    const int32_t width = std::min(box.BitmapRect().right - box.BitmapRect().left, int32_t(bitmap->GetWidth()));
    const int32_t height = std::min(box.BitmapRect().bottom - box.BitmapRect().top, int32_t(bitmap->GetHeight()));
    const std::unique_ptr<gdip::Bitmap> made = FreshRender(box, kind, width, height);
    const uint32_t* const freshBits = made->Bits();
    const size_t freshStride = size_t(made->Stride());
    const uint32_t* const haveBits = bitmap->Bits();
    const size_t haveStride = size_t(bitmap->Stride());
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* have = haveBits + size_t(y) * haveStride;
        const uint32_t* want = freshBits + size_t(y) * freshStride;
        if (std::memcmp(have, want, size_t(width) * 4) == 0) continue;
        for (int32_t x = 0; x < width; ++x) {
            if (have[x] == want[x]) continue;
            std::ostringstream out;
            out << "pixel (" << x << ',' << y << ") is " << std::hex << have[x] << ", a fresh render gives " << want[x];
            return out.str();
        }
    }
    return std::string();
}

// What the view's frame gets: once the frame stands over the view (the pixels far from it may be
// given back), the box drawn onto it shows, in the part the view holds, what a fresh render
// shows there.
std::string CompareSeenWithFreshRender(CWordsBase& box, const BoxKind& kind, const RECT& view)
{
    box.KeepPixelsNear(view);
    const RECT r = box.BoxRect();
    const int32_t top = std::max(view.top, r.top), bottom = std::min(view.bottom, r.bottom);
    const int32_t width = std::min(box.BoxWidth(), box.BitmapRect().right - box.BitmapRect().left);
    // The box's columns the view holds.
    const int32_t left = std::clamp(view.left - r.left, int32_t(0), std::max(width, int32_t(0)));
    const int32_t right = std::clamp(view.right - r.left, left, std::max(width, int32_t(0)));
    if (top >= bottom || left >= right || box.Runs().empty()) return std::string();
    gdip::Bitmap frame(right - left, bottom - top, gdip::PixelFormat32bppPARGB);
    {
        gdip::Graphics graphics(&frame);
        box.DrawBitmapSeen(graphics, r.left + left, top);
    }
    const int32_t rows = std::min(bottom, r.top + box.BitmapRect().bottom - box.BitmapRect().top) - top;
    const std::unique_ptr<gdip::Bitmap> fresh = FreshRender(box, kind, width, std::max(rows, int32_t(1)), top - r.top);
    for (int32_t y = top; y < top + rows; ++y) {
        const uint32_t* have = frame.Bits() + size_t(y - top) * size_t(frame.Stride());
        const uint32_t* want = fresh->Bits() + size_t(y - top) * size_t(fresh->Stride());
        for (int32_t x = left; x < right; ++x) {
            if (have[x - left] == want[x]) continue;
            std::ostringstream out;
            out << "drawn onto the frame, pixel (" << x << ',' << y - r.top << ") is " << std::hex << have[x - left]
                << ", a fresh render gives " << want[x];
            return out.str();
        }
    }
    return std::string();
}

// Plays one random sequence the way the text layer and the edit overlay drive a box.
class Player {
public:
    Player(const BoxKind& kind, uint32_t seed) : kind_(kind), rng_(seed)
    {
        const int32_t table[][3] = {{20, 16, 2}, {30, 24, 2}, {14, 12, 0}, {20, 20, 4}, {26, 16, 1}, {40, 32, 3}};
        for (size_t i = 0; i < std::size(table); ++i) {
            WordsFormat f = kind.format(table[i][0], table[i][1], table[i][2]);
            f.colour = 0xFF000000u + uint32_t(i);
            f.flags |= kFormatUseGlyphs;
            formats_.push_back(f);
        }
        host_.format = formats_[0];
        host_.overlay = &overlay_;
        box_ = kind.make(formats_[0], &host_, POINT{100, 50});
        overlay_.box = box_.get();
    }

    // Empty when every step kept the bitmap and the box's size right; else the failure with the steps.
    std::string Play(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            landingFault_.clear();
            Step();
            std::string fault = landingFault_;
            // While the view shows a band of the box, most of it is out of view.
            if (fault.empty() && viewIsBand_) fault = CompareSeenWithFreshRender(*box_, kind_, host_.back);
            // The view then scrolls half the box away, and the frame is drawn there.
            if (fault.empty() && viewIsBand_) fault = CompareSeenWithFreshRender(*box_, kind_, ScrolledBand());
            if (fault.empty()) fault = CompareWithFreshRender(*box_, kind_);
            // Once an edit has fitted a dragged box to its text, it follows the rule again.
            if (dragged_ && kind_.checkExtent(*box_, false).empty()) dragged_ = false;
            if (fault.empty()) fault = kind_.checkExtent(*box_, dragged_);
            if (fault.empty()) fault = ReadBackFault(*box_);
            if (!fault.empty())
                return "after step " + std::to_string(i + 1) + ": " + fault + "\nsteps:" + log_.str() +
                       "\ncells: " + LayoutWithHeights(*box_) + "\nbox " + Str(box_->BoxRect());
            if (std::getenv("QUORLEN_BOX_TRACE"))
                std::printf("%d: %s\n   %s\n", i + 1, Str(box_->BoxRect()).c_str(), LayoutWithHeights(*box_).c_str());
        }
        return std::string();
    }

private:
    int Next(int n) { return int(rng_() % uint32_t(n)); }

    // The band the view shows, moved along the box by half of it (wrapping round).
    RECT ScrolledBand() const
    {
        RECT band = host_.back;
        const RECT r = box_->BoxRect();
        if (band.right - band.left < 2400) {
            const int32_t span = std::max(box_->BoxWidth(), int32_t(1));
            const int32_t left = r.left + (band.left - r.left + span / 2 + span) % span;
            band = RECT{left, band.top, left + band.right - band.left, band.bottom};
        } else {
            const int32_t span = std::max(box_->BoxHeight(), int32_t(1));
            const int32_t top = r.top + (band.top - r.top + span / 2 + span) % span;
            band = RECT{band.left, top, band.right, top + band.bottom - band.top};
        }
        return band;
    }

    std::vector<int32_t> RandomCodes()
    {
        static const char16_t letters[] = u"abcdefghimw";
        std::vector<int32_t> codes(size_t(1 + Next(4)));
        for (int32_t& c : codes) c = Next(12) == 0 ? kBreakCode : letters[Next(int(std::size(letters)) - 1)];
        return codes;
    }
    void Log(const std::string& s) { log_ << "\n  " << s; }
    std::string Codes(const std::vector<int32_t>& codes)
    {
        std::string s;
        for (int32_t c : codes) s += CodeName(c);
        return s;
    }
    POINT RandomPoint()
    {
        return POINT{Next(std::max(box_->BoxWidth() + 20, 1)), Next(std::max(box_->BoxHeight() + 10, 1))};
    }

    // A deletion that emptied the box leaves it for the caller, which makes it a fresh empty box.
    void AfterDeletion(int result)
    {
        if (result != 1) return;
        Log("  (emptied: reset)");
        box_->ResetToEmpty(host_.format);
        dragged_ = false;
    }
    // Typing, Backspace and Delete over a selection delete it first.
    bool DeleteSelectionIfAny()
    {
        if (!selecting_) return false;
        selecting_ = false;
        const int result = box_->DeleteSelection();
        Log("  delete selection -> " + std::to_string(result));
        AfterDeletion(result);
        return true;
    }
    void Press(POINT p)
    {
        if (selecting_) box_->ClearSelection(&overlay_);
        selecting_ = false;
        caret_ = box_->PlaceCaretAt(p.x, p.y, false) == 0;
    }

    // Runs the edit and, when it put text in, checks where its first character landed.
    template <class Edit>
    void Landing(int32_t firstCode, Edit edit)
    {
        const BoxKind::LandingCheck check = kind_.landing ? kind_.landing(*box_) : nullptr;
        if (edit() == 0 && check) landingFault_ = check(*box_, firstCode);
    }
    bool BoxEmpty() const
    {
        for (const WordsRun* run : box_->Runs())
            if (!run->cells.empty()) return false;
        return true;
    }
    // Pasting needs a caret: with a selection the text layer takes no paste. A box still without
    // text takes the pasted text as its whole content.
    void PasteSomething(bool plainText)
    {
        if (plainText) {
            std::vector<int32_t> codes = RandomCodes();
            std::u16string text;
            for (int32_t c : codes) text += c == kBreakCode ? std::u16string(u"\r\n") : std::u16string(1, char16_t(c));
            Log("paste \"" + Codes(codes) + "\"" + (selecting_ ? " (refused: a selection)" : ""));
            if (selecting_) return;
            if (BoxEmpty()) box_->SetString(text);
            else Landing(codes.front(), [&] { return box_->InsertString(text); });
            return;
        }
        std::vector<WordsRun*> runs;
        std::string shown;
        for (int n = 1 + Next(2); n > 0; --n) {
            const int f = Next(int(formats_.size()));
            auto* run = new WordsRun;
            run->rec.format = formats_[size_t(f)];
            for (int32_t code : RandomCodes()) {
                auto* cell = new WordCell;
                cell->code = code;
                cell->kind = kCellGlyph;
                cell->glyphId = code + 1000;
                if (code != kBreakCode) {
                    cell->width = 10;
                    cell->height = uint16_t(run->Format().font.lfHeight);
                }
                run->cells.push_back(cell);
            }
            shown += " \"" + CodeName(run->cells.front()->code) + "...\" in format " + std::to_string(f);
            runs.push_back(run);
        }
        Log("paste runs" + shown + (selecting_ ? " (refused: a selection)" : ""));
        if (!selecting_) {
            if (BoxEmpty()) {
                box_->SetRuns(runs);
            } else {
                Landing(runs.front()->cells.front()->code, [&] {
                    box_->SplitRunAtCaret();
                    return box_->InsertRuns(runs);
                });
            }
        }
        FreeRunList(runs);
    }

    void Step()
    {
        // The view shows all of the box, or only a band of it (edits render only what is shown).
        viewIsBand_ = Next(2) != 0;
        if (!viewIsBand_) {
            host_.back = RECT{0, 0, 2400, 1600};
        } else {
            const int32_t top = box_->BoxRect().top + Next(std::max(box_->BoxHeight(), 1)) - 20;
            host_.back = RECT{0, top, 2400, top + 30 + Next(200)};
            if (box_->Kind() == kBoxKindVertical && (top & 1)) {
                // A box of columns: a band of columns instead, somewhere along the box.
                const RECT r = box_->BoxRect();
                const int32_t span = std::max(box_->BoxWidth(), int32_t(1));
                const int32_t left = r.left + int32_t((int64_t(top - r.top + 20) * 7919) % span) - 20;
                host_.back = RECT{left, 0, left + host_.back.bottom - host_.back.top, 1600};
                Log("(the view shows sheet columns " + std::to_string(host_.back.left) + " to " +
                    std::to_string(host_.back.right) + ")");
            } else {
                Log("(the view shows sheet rows " + std::to_string(host_.back.top) + " to " +
                    std::to_string(host_.back.bottom) + ")");
            }
        }
        const int roll = Next(100);
        if (roll < 30) {
            const auto codes = RandomCodes();
            Log("type \"" + Codes(codes) + "\"");
            DeleteSelectionIfAny();
            Landing(codes.front(), [&] { return box_->InsertCodes(codes.data(), int32_t(codes.size())); });
        } else if (roll < 36) {
            Log("Return");
            DeleteSelectionIfAny();
            const int32_t code = kBreakCode;
            Landing(code, [&] { return box_->InsertCodes(&code, 1); });
        } else if (roll < 44) {
            const auto codes = RandomCodes();
            const int f = Next(int(formats_.size()));
            Log("type \"" + Codes(codes) + "\" in format " + std::to_string(f));
            DeleteSelectionIfAny();
            Landing(codes.front(), [&] {
                box_->BeginRunWithFormat(formats_[size_t(f)]);
                return box_->InsertCodesAfterFormat(codes.data(), int32_t(codes.size()));
            });
        } else if (roll < 53) {
            const POINT p = RandomPoint();
            Log("click " + Str(p));
            Press(p);
        } else if (roll < 61) {
            const POINT from = RandomPoint();
            Log("drag from " + Str(from));
            Press(from);
            if (!caret_) return;
            if (viewIsBand_) {
                // Most of the box is out of view: the frame has given back what lies far from it,
                // and half the time a key at the press point has left what the view does not show
                // out of date, as a key just before a drag does.
                box_->KeepPixelsNear(host_.back);
                if (from.y & 1) {
                    Log("  a key there first");
                    const int32_t code = u'a';
                    box_->InsertCodes(&code, 1);
                    Press(from);
                    if (!caret_) return;
                }
            }
            for (int moves = 1 + Next(3); moves > 0; --moves) {
                const POINT to = RandomPoint();
                Log("  to " + Str(to));
                if (!selecting_) overlay_.Begin(box_->Bitmap(), box_->BoxWidth(), box_->BoxHeight());
                // The frame moves with a drag that scrolls the view, and gives back far rows.
                else if (viewIsBand_) box_->KeepPixelsNear(host_.back);
                if (box_->ExtendSelectionTo(&overlay_, to.x, to.y) == 0) selecting_ = true;
            }
        } else if (roll < 74) {
            const bool left = roll < 67;
            Log(left ? "Left" : "Right");
            left ? box_->CaretLeft(&overlay_, selecting_) : box_->CaretRight(&overlay_, selecting_);
            selecting_ = false;
        } else if (roll < 82) {
            Log("Backspace");
            if (!DeleteSelectionIfAny()) AfterDeletion(box_->Backspace());
        } else if (roll < 88) {
            Log("Delete");
            if (!DeleteSelectionIfAny()) AfterDeletion(box_->DeleteForward());
        } else if (roll < 94) {
            PasteSomething(roll < 91);
        } else if (roll < 98) {
            const int f = Next(int(formats_.size()));
            Log("format " + std::to_string(f) + (selecting_ ? "" : " (no selection)"));
            if (selecting_) {
                box_->ApplyFormatToSelection(formats_[size_t(f)]);
                // The selection may go while the caret stays where the change left it, so that
                // what comes next starts from there.
                if (Next(2) == 0) {
                    Log("  drop the selection");
                    box_->ClearSelection(&overlay_);
                    selecting_ = false;
                }
            }
        } else {
            const POINT to = kind_.edgeTarget(*box_, Next(1000));
            Log("drag the edge to " + Str(to));
            if (selecting_) box_->ClearSelection(&overlay_);
            selecting_ = false;
            if (box_->DragEdge(kind_.edgeZone, to.x, to.y, &host_) == 0) dragged_ = true;
        }
    }

    const BoxKind& kind_;
    std::mt19937 rng_;
    std::vector<WordsFormat> formats_;
    PropertyHost host_;
    SelectionOverlay overlay_;
    std::unique_ptr<CWordsBase> box_;
    bool selecting_ = false;
    bool caret_ = false;
    bool dragged_ = false;
    std::string landingFault_;
    bool viewIsBand_ = false;
    std::ostringstream log_;
};

}   // namespace

TEST_P(BoxPropertyTest, EditsLeaveTheBitmapAsAFreshRenderWould)
{
#ifdef NDEBUG
    const int fallback = 200;
#else
    const int fallback = 12;   // the sanitizer build runs some twenty times slower
#endif
    const int sequences = EnvCount("QUORLEN_BOX_SEQUENCES", fallback);
    const int steps = EnvCount("QUORLEN_BOX_STEPS", 300);
    const uint32_t firstSeed = uint32_t(EnvCount("QUORLEN_BOX_SEED", 1));
    FixedMeasurer measurer;
    measurer.widths = {{u'i', 4}, {u'm', 16}, {u'w', 14}};
    BlockGlyphs glyphs;
    SetTextMeasurer(&measurer);
    SetGlyphSource(&glyphs);
    // Every bitmap as large ones are: rows added in place, and given back far from the view.
    CWordsBase::SetGrowableFromForTest(1);
    g_leaning = GetParam().leaningGlyphs;
    int failures = 0;
    for (int s = 0; s < sequences && failures < 3; ++s) {
        const uint32_t seed = firstSeed + uint32_t(s);
        Player player(GetParam(), seed);
        const std::string fault = player.Play(steps);
        if (!fault.empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << " (QUORLEN_BOX_SEED=" << seed << " QUORLEN_BOX_SEQUENCES=1), " << fault;
        }
    }
    CWordsBase::SetGrowableFromForTest(0);
    g_leaning = false;
    SetTextMeasurer(nullptr);
    SetGlyphSource(nullptr);
}

}   // namespace text_test
