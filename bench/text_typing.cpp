// bench-links: quorlen_text
// Typing into a horizontal text box with the real fonts, each case beside the least work that
// gives the same result, with the ratios printed at the end:
//  - one character appended to a box of 10 and of 100,000 characters, beside the same append on
//    a box whose cell list was reserved ahead;
//  - a key at the start of one paragraph of 10,000 and of 100,000 characters, and at the start
//    and at the end of lines of 60 characters, each timed in one loop with two others given the
//    same key: the floor, the least work for the same picture (the text's advances cached, lines
//    broken again from the changed line only until one starts where it started before, and only
//    the changed lines the view shows drawn), and the peer, QTextLayout laying out the changed
//    paragraph and drawing its lines that the view shows. The floor's picture is compared with
//    the box's bitmap where the view shows it (counter floor_diff_px: 0 when they are the same);
//  - the longest single key while a box is typed from empty to 100,000 characters, and the
//    longest of the keys that grew its bitmap;
//  - the press and the first drag move after a key at the start of a long paragraph.
// The cases a user meets under load run twice, last argument 0 on a quiet machine and 1 with
// as many busy threads beside them as there are cores.
// Times are measured around each operation alone (manual time), one key per iteration.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Graphics.h"
#include "platform/detail/QtBridge.h"
#include "text/TextMeasurer.h"
#include "text/Words.h"

namespace {

class NullHost : public BoxHost {
public:
    void ShowOverlayForBox(int, CWordsBase*, const RECT&, gdip::Bitmap*, const RECT&, bool) override {}
    void SetOverlayCaretPos(int32_t, int32_t) override {}
    void CreateOverlayCaret(int32_t, int32_t, int32_t) override {}
    void InvalidateOverlayRect(const RECT&) override {}
    void InvalidateLineAndBelow(int32_t, int32_t, int32_t, int32_t) override {}
    void InvalidateColumnAndRight(int32_t, int32_t, int32_t, int32_t) override {}
    const WordsFormat& CurrentFormat() const override { return format; }
    // The view scrolls to keep the caret in it, as the sheet view does.
    void ScrollCaretIntoView(int32_t, int32_t y, int32_t lineHeight, const RECT& box, int) override
    {
        const int32_t top = box.top + y, bottom = top + lineHeight;
        if (top < view.top || bottom > view.bottom) {
            const int32_t height = view.bottom - view.top;
            view.top = std::max(0, bottom - height + 40);
            view.bottom = view.top + height;
        }
    }
    POINT SheetOrigin() const override { return POINT{0, 0}; }
    void LogicalToDeviceRect(RECT&) const override {}
    void InvalidateView(const RECT&, bool) override {}
    DC* FrameBufferDC() override { return nullptr; }
    // A 1920 x 1080 view, over the sheet's top-left corner to begin with.
    RECT BackBufferRect() const override { return view; }
    WordsFormat format;
    RECT view{0, 0, 1920, 1080};
};

NullHost g_host;
constexpr int32_t kBoxTop = 100;

WordsFormat DefaultFormat()
{
    WordsFormat f;
    f.font.lfHeight = 16;
    f.font.lfWeight = 700;
    f.font.lfCharSet = 134;
    SetFaceName(f.font, u"Times New Roman");
    f.lineWord = 19;
    f.flags = kFormatUseGlyphs;
    return f;
}

const char16_t kText[] = u"The quick brown fox 敏捷的棕色狐狸 jumps over the lazy dog 跳过懒狗。";

// Mixed Latin and Chinese text; with lines, a break every 60 characters.
int32_t CodeAt(int i, bool lines)
{
    if (lines && i % 60 == 59) return 13;
    return kText[size_t(i) % (sizeof kText / sizeof kText[0] - 1)];
}

std::unique_ptr<CWords> MakeBox(int count, bool lines)
{
    g_host.view = RECT{0, 0, 1920, 1080};
    const WordsFormat format = DefaultFormat();
    auto box = std::make_unique<CWords>(format, &g_host, 100, kBoxTop);
    box->AddRun(format, 100, kBoxTop);
    box->SetCaretState(kCaretEmpty);
    std::vector<int32_t> batch;
    for (int i = 0; i < count; i += 32) {
        batch.clear();
        for (int j = i; j < std::min(count, i + 32); ++j) batch.push_back(CodeAt(j, lines));
        box->InsertCodes(batch.data(), int32_t(batch.size()));
    }
    return box;
}

using Clock = std::chrono::steady_clock;
using RowSpan = CWords::RowSpan;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The typing thread's own time: on a shared machine a key's wall time also holds the time the
// thread waited for a core.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Mean seconds per iteration of each case, for the ratios printed at the end.
std::map<std::string, double>& Means()
{
    static std::map<std::string, double> means;
    return means;
}

void Record(benchmark::State& state, const std::string& name, double total)
{
    if (state.iterations() > 0) Means()[name] = total / double(state.iterations());
}

const char* LoadName(bool busy) { return busy ? "busy" : "quiet"; }

// As many threads as there are cores, each spinning on plain arithmetic while it lives (stopped
// and joined when it goes).
class BusyThreads {
public:
    explicit BusyThreads(bool busy)
    {
        if (!busy) return;
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned t = 0; t < n; ++t)
            threads_.emplace_back([this, t] {
                started_.fetch_add(1);
                uint64_t x = t + 1;
                while (!stop_.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 4096; ++k) x = x * 6364136223846793005ull + 1442695040888963407ull;
                    benchmark::DoNotOptimize(x);
                }
            });
        // The case begins on a machine that is busy already.
        while (started_.load() < n) std::this_thread::yield();
    }
    ~BusyThreads()
    {
        stop_.store(true);
        for (std::thread& t : threads_) t.join();
    }
    BusyThreads(const BusyThreads&) = delete;
    BusyThreads& operator=(const BusyThreads&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> started_{0};
    std::vector<std::thread> threads_;
};

// The rows of a box's bitmap that the view shows, within the bitmap.
RowSpan ShownRows(const CWords& box, int32_t rows)
{
    const RowSpan drawn = box.DrawnRows();
    return RowSpan{std::clamp(drawn.top, int32_t(0), rows), std::clamp(drawn.bottom, int32_t(0), rows)};
}

// Blank rows top..bottom of an image from column left on.
void ClearRows(QImage& image, int32_t left, int32_t top, int32_t bottom)
{
    left = std::clamp(left, 0, image.width());
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    for (int32_t y = top; y < bottom; ++y)
        std::memset(image.scanLine(y) + size_t(left) * 4, 0, size_t(image.width() - left) * 4);
}

// The least work for the picture a key leaves in the box, with the box's font and layout rules
// (characters wrap one by one at the text width, lines a line word apart, each character drawn
// where the box draws it). Before the timing, the advance of every character is measured through
// the box's own measurer and each character's glyph is shaped once. A key inserts its code and
// advance, breaks lines again from the line it changed until a line starts where it started
// before, moves the pixels of the lines after them by the lines it added, and clears and draws
// the changed lines where the view shows them, one glyph run per face and line.
class FloorText {
public:
    void Reset(const WordsFormat& format, const std::vector<char16_t>& text, int32_t width, int32_t edge,
               int32_t rows, RowSpan shown)
    {
        const gdip::Font font(format.font);
        const platform_detail::FontData* data = font.Gdi().Data();
        font_ = data->font;
        ascent_ = data->ascent;
        pad_ = data->em / 6.0;
        colour_ = format.colour;
        lineWord_ = format.lineWord;
        spacing_ = format.spacing;
        lf_ = format.font;
        // As the box reckons how far a character's ink may reach beside its cell.
        reach_ = 3 + (std::max(int32_t(lf_.lfHeight), int32_t(0)) + 3) / 4;
        edge_ = edge;
        text_ = text;
        for (size_t i = 0; i < sizeof kText / sizeof kText[0] - 1; ++i) Prepare(kText[i]);
        for (char16_t code : text_) Prepare(code);
        steps_.resize(text_.size());
        for (size_t i = 0; i < text_.size(); ++i) steps_[i] = advance_[text_[i]];
        starts_.assign(1, 0);
        int32_t x = CWords::kMarginLeft;
        for (int32_t i = 0; i < int32_t(text_.size()); ++i) {
            if (text_[size_t(i)] == kBreakCode) {
                starts_.push_back(i + 1);
                x = CWords::kMarginLeft;
            } else if (x + steps_[size_t(i)] > edge_) {
                starts_.push_back(i);
                x = CWords::kMarginLeft + steps_[size_t(i)];
            } else {
                x += steps_[size_t(i)];
            }
        }
        image_ = QImage(width, rows, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
        QPainter painter(&image_);
        Begin(painter, shown);
        for (int32_t l = 0; l < int32_t(starts_.size()) && LineY(l) < shown.bottom; ++l)
            if (LineY(l) + lineWord_ > shown.top) DrawLine(painter, l, starts_[size_t(l)]);
    }

    void Insert(int32_t pos, char16_t code, RowSpan shown)
    {
        text_.insert(text_.begin() + pos, code);
        steps_.insert(steps_.begin() + pos, advance_[code]);
        // The line holding the new character. Typed before a character that begins a wrapped
        // line, it begins that line, as in the box (which lays out from the caret's point, the
        // start of that line), even where it would fit at the end of the line before.
        const int32_t line = int32_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1;
        // Lines again from there, until one starts where one started before (the old starts
        // after the insertion stand one further now): the lines from there on are kept.
        fresh_.clear();
        size_t old = size_t(line) + 1, kept = starts_.size();
        auto newLine = [&](int32_t start) {
            while (old < starts_.size() && starts_[old] + 1 < start) ++old;
            if (old < starts_.size() && starts_[old] + 1 == start) {
                kept = old;
                return true;
            }
            fresh_.push_back(start);
            return false;
        };
        const int32_t n = int32_t(text_.size());
        int32_t x = CWords::kMarginLeft;
        for (int32_t i = starts_[size_t(line)]; i < n; ++i) {
            const int32_t step = steps_[size_t(i)];
            if (text_[size_t(i)] == kBreakCode) {
                if (newLine(i + 1)) break;
                x = CWords::kMarginLeft;
            } else if (x + step > edge_) {
                if (newLine(i)) break;
                x = CWords::kMarginLeft + step;
            } else {
                x += step;
            }
        }
        const int32_t lastChanged = line + int32_t(fresh_.size());
        const int32_t added = lastChanged + 1 - int32_t(kept);
        for (size_t k = kept; k < starts_.size(); ++k) ++starts_[k];
        starts_.erase(starts_.begin() + line + 1, starts_.begin() + std::ptrdiff_t(kept));
        starts_.insert(starts_.begin() + line + 1, fresh_.begin(), fresh_.end());

        if (shown.top >= shown.bottom) return;
        const int32_t firstY = LineY(line);
        if (firstY >= shown.bottom || (added == 0 && LineY(lastChanged + 1) <= shown.top)) return;
        int32_t redrawTo = lastChanged;
        if (added > 0) {
            // The kept lines' pixels move down as a block where both ends are shown; the rows
            // whose pixels were not shown are drawn.
            const int32_t keptTop = LineY(lastChanged + 1), shift = added * lineWord_;
            const int32_t from = std::max(keptTop, shown.top + shift);
            if (from < shown.bottom) {
                const qsizetype bpl = image_.bytesPerLine();
                uchar* bits = image_.bits();
                std::memmove(bits + from * bpl, bits + (from - shift) * bpl, size_t(shown.bottom - from) * size_t(bpl));
            }
            while (redrawTo + 1 < int32_t(starts_.size()) && LineY(redrawTo + 1) < std::min(from, shown.bottom))
                ++redrawTo;
        }
        // As the box does it: the changed rows cleared (the first line from where the ink of
        // the characters before the new one may reach), then the changed characters drawn
        // clipped to them, with the characters before whose ink reaches there and the line
        // below (whose glyphs may reach up into them).
        const RowSpan rows{std::max(firstY, shown.top), std::min(LineY(redrawTo + 1), shown.bottom)};
        const int32_t clearFrom = XOf(line, pos) - reach_;
        ClearRows(image_, clearFrom, rows.top, std::min(firstY + lineWord_, rows.bottom));
        ClearRows(image_, 0, std::max(firstY + lineWord_, rows.top), rows.bottom);
        int32_t drawFrom = pos;
        for (int32_t x = XOf(line, pos); drawFrom > starts_[size_t(line)] && x > clearFrom - reach_;)
            x -= steps_[size_t(--drawFrom)];
        QPainter painter(&image_);
        Begin(painter, rows);
        if (drawFrom < pos) {
            painter.save();
            painter.setClipRect(QRect(clearFrom, rows.top, image_.width() - clearFrom,
                                      std::min(firstY + lineWord_, rows.bottom) - rows.top));
            DrawLine(painter, line, drawFrom, pos);
            painter.restore();
        }
        const int32_t lastDrawn = std::min(redrawTo + 1, int32_t(starts_.size()) - 1);
        for (int32_t l = line; l <= lastDrawn && LineY(l) < rows.bottom; ++l)
            DrawLine(painter, l, l == line ? pos : starts_[size_t(l)]);
    }

    int32_t LineY(int32_t line) const { return CWords::kMarginTop + line * lineWord_; }
    // The top of the line holding a character.
    int32_t LineTopOf(int32_t pos) const
    {
        return LineY(int32_t(std::upper_bound(starts_.begin(), starts_.end(), pos) - starts_.begin()) - 1);
    }
    const QImage& Picture() const { return image_; }

private:
    // Where each character is drawn from its cell's corner: as the box draws it (one laid-out
    // character at the cell's left less 3 and an em's sixth, its baseline at the font's ascent),
    // with the face that draws it (a fallback face for characters the font lacks).
    struct Shape {
        int32_t face = -1;
        quint32 glyph = 0;
        QPointF at;
    };

    void Prepare(char16_t code)
    {
        if (prepared_[code]) return;
        prepared_[code] = true;
        advance_[code] = int16_t(CurrentTextMeasurer().MeasureChar(lf_, code).cx + spacing_);
        if (code == kBreakCode) return;
        const QString one(QChar{code});
        QTextLayout layout(one, font_);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const double top = ascent_ - (line.isValid() ? line.ascent() : ascent_);
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.isEmpty() || runs.front().glyphIndexes().isEmpty()) return;
        const QRawFont face = runs.front().rawFont();
        Shape& shape = shapes_[code];
        shape.glyph = runs.front().glyphIndexes().front();
        shape.at = QPointF(-3 + pad_, top) + runs.front().positions().front();
        for (size_t f = 0; f < faces_.size(); ++f)
            if (faces_[f] == face) shape.face = int32_t(f);
        if (shape.face < 0) {
            shape.face = int32_t(faces_.size());
            faces_.push_back(face);
            glyphs_.emplace_back();
            positions_.emplace_back();
        }
    }

    void Begin(QPainter& painter, RowSpan shown) const
    {
        painter.setClipRect(QRect(0, shown.top, image_.width(), shown.bottom - shown.top));
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(QColor::fromRgba(colour_));
    }

    // Where a character stands on a line (at its end when it lies beyond).
    int32_t XOf(int32_t line, int32_t pos) const
    {
        const int32_t end = line + 1 < int32_t(starts_.size()) ? starts_[size_t(line) + 1] : int32_t(text_.size());
        int32_t x = CWords::kMarginLeft;
        for (int32_t i = starts_[size_t(line)]; i < std::min(pos, end); ++i) x += steps_[size_t(i)];
        return x;
    }

    // Draws the characters of a line from the character `from` on (up to `to`, when given).
    void DrawLine(QPainter& painter, int32_t line, int32_t from, int32_t to = INT32_MAX)
    {
        const int32_t y = LineY(line);
        const int32_t end = std::min(to, line + 1 < int32_t(starts_.size()) ? starts_[size_t(line) + 1]
                                                                             : int32_t(text_.size()));
        int32_t x = XOf(line, from);
        for (auto& g : glyphs_) g.clear();
        for (auto& p : positions_) p.clear();
        for (int32_t i = from; i < end; ++i) {
            const char16_t code = text_[size_t(i)];
            const Shape& shape = shapes_[code];
            if (code != kBreakCode && shape.face >= 0) {
                glyphs_[size_t(shape.face)].push_back(shape.glyph);
                positions_[size_t(shape.face)].push_back(QPointF(x, y) + shape.at);
            }
            x += steps_[size_t(i)];
        }
        for (size_t f = 0; f < faces_.size(); ++f) {
            if (glyphs_[f].empty()) continue;
            QGlyphRun run;
            run.setRawFont(faces_[f]);
            run.setRawData(glyphs_[f].data(), positions_[f].data(), int(glyphs_[f].size()));
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }

    QFont font_;
    LOGFONTW lf_{};
    int32_t ascent_ = 0;
    double pad_ = 0;
    ARGB colour_ = 0xFF000000;
    int32_t lineWord_ = 19, spacing_ = 0, edge_ = 0, reach_ = 3;
    std::vector<char16_t> text_;
    std::vector<int16_t> steps_;     // each character's advance
    std::vector<int32_t> starts_;    // the first character of each line
    std::vector<int32_t> fresh_;
    std::vector<bool> prepared_ = std::vector<bool>(65536, false);
    std::vector<int16_t> advance_ = std::vector<int16_t>(65536, 0);
    std::vector<Shape> shapes_ = std::vector<Shape>(65536);
    std::vector<QRawFont> faces_;
    std::vector<std::vector<quint32>> glyphs_;
    std::vector<std::vector<QPointF>> positions_;
    QImage image_;
};

// The pixels where two pictures differ in the given rows, and the largest difference of a channel.
std::pair<int64_t, int> DifferingPixels(const QImage& floor, const gdip::Bitmap& bitmap, RowSpan rows)
{
    int64_t differing = 0;
    int largest = 0;
    const int32_t width = std::min(floor.width(), int32_t(bitmap.GetWidth()));
    const int32_t bottom = std::min({rows.bottom, int32_t(floor.height()), int32_t(bitmap.GetHeight())});
    for (int32_t y = std::max(rows.top, int32_t(0)); y < bottom; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(floor.constScanLine(y));
        const uint32_t* b = bitmap.Bits() + size_t(y) * size_t(bitmap.Stride());
        for (int32_t x = 0; x < width; ++x) {
            if (a[x] == b[x]) continue;
            ++differing;
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((a[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF)));
        }
    }
    return {differing, largest};
}

// The peer: the text kept as QTextLayout keeps it, a string per paragraph; a key inserts into
// its paragraph's string, lays the paragraph out again at the box's text width and draws its
// lines that the view shows. Finding the paragraph and where it stands is not timed (a text
// document keeps both at hand).
class PeerText {
public:
    void Reset(const WordsFormat& format, const std::vector<char16_t>& text, int32_t width, int32_t edge,
               int32_t rows)
    {
        const gdip::Font font(format.font);
        font_ = font.Gdi().Data()->font;
        lineWord_ = format.lineWord;
        colour_ = format.colour;
        lineWidth_ = edge - CWords::kMarginLeft;
        paragraphs_.assign(1, QString());
        paragraphStarts_.assign(1, 0);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == kBreakCode) {
                paragraphs_.emplace_back();
                paragraphStarts_.push_back(int32_t(i) + 1);
            } else {
                paragraphs_.back().append(QChar(text[i]));
            }
        }
        image_ = QImage(width, rows, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
    }

    // The seconds of the key's work; paragraphY: where the paragraph of pos begins.
    double Insert(int32_t pos, char16_t code, int32_t paragraphY, RowSpan shown)
    {
        const size_t k = size_t(std::upper_bound(paragraphStarts_.begin(), paragraphStarts_.end(), pos) -
                                paragraphStarts_.begin()) - 1;
        for (size_t j = k + 1; j < paragraphStarts_.size(); ++j) ++paragraphStarts_[j];
        const int32_t at = pos - paragraphStarts_[k];
        const auto start = Clock::now();
        QString& paragraph = paragraphs_[k];
        paragraph.insert(at, QChar(code));
        QTextLayout layout(paragraph, font_);
        layout.beginLayout();
        qreal y = paragraphY;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(lineWidth_);
            line.setPosition(QPointF(CWords::kMarginLeft, y));
            y += lineWord_;
        }
        layout.endLayout();
        ClearRows(image_, 0, std::max(paragraphY, shown.top), std::min(int32_t(y), shown.bottom));
        {
            QPainter painter(&image_);
            painter.setClipRect(QRect(0, shown.top, image_.width(), shown.bottom - shown.top));
            painter.setPen(QColor::fromRgba(colour_));
            for (int l = 0; l < layout.lineCount(); ++l) {
                const QTextLine line = layout.lineAt(l);
                if (line.y() >= shown.bottom) break;
                if (line.y() + lineWord_ > shown.top) line.draw(&painter, QPointF(0, 0));
            }
        }
        const double seconds = Seconds(start, Clock::now());
        benchmark::DoNotOptimize(image_.constBits());
        return seconds;
    }

    // The first character of the paragraph holding pos.
    int32_t ParagraphStart(int32_t pos) const
    {
        return *(std::upper_bound(paragraphStarts_.begin(), paragraphStarts_.end(), pos) - 1);
    }

private:
    QFont font_;
    int32_t lineWord_ = 19;
    ARGB colour_ = 0xFF000000;
    qreal lineWidth_ = 0;
    std::vector<QString> paragraphs_;
    std::vector<int32_t> paragraphStarts_;
    QImage image_;
};

// One key per iteration; the box is made again once it has grown by a tenth, so that its size
// stays near the one measured. reserveAhead: the floor, whose cell list never has to grow.
void Typing(benchmark::State& state, const std::string& name, bool atStart, bool lines, bool reserveAhead)
{
    const int count = int(state.range(0));
    const int refill = std::max(10, count / 10);
    std::unique_ptr<CWords> box;
    int added = refill;
    int i = count;
    double total = 0;
    for (auto _ : state) {
        if (added == refill) {
            box = MakeBox(count, lines);
            if (reserveAhead) box->GetRuns().back()->cells.reserve(size_t(count + refill + 64));
            if (atStart) {
                box->PlaceCaretAt(11, 10, false);   // before the first character
                g_host.view = RECT{0, 0, 1920, 1080};
            }
            added = 0;
        }
        const int32_t code = CodeAt(i++, false);
        const auto start = Clock::now();
        box->InsertCodes(&code, 1);
        const double seconds = Seconds(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
        ++added;
    }
    Record(state, name + "/" + std::to_string(count), total);
    state.counters["chars"] = count;
}

void BM_Append(benchmark::State& state) { Typing(state, "append", false, false, false); }
void BM_AppendReservedAhead(benchmark::State& state) { Typing(state, "append reserved ahead", false, false, true); }

// Keys typed one after another at the start of the box (each after the one before) or at its
// end, into the box, the floor and the peer in turn; the box is made again once it has grown
// by a tenth. The benchmark's time is the box's; the floor's and the peer's are counters.
void KeyAgainstFloors(benchmark::State& state, const std::string& name, bool atStart, bool lines)
{
    const int count = int(state.range(0));
    const bool busy = state.range(1) != 0;
    const int refill = std::max(10, count / 10);
    std::unique_ptr<CWords> box;
    FloorText floor;
    PeerText peer;
    int added = refill, i = count, at = 0;
    int32_t rows = 0;
    double boxTotal = 0, floorTotal = 0, peerTotal = 0;
    BusyThreads threads(busy);
    for (auto _ : state) {
        if (added == refill) {
            box = MakeBox(count, lines);
            if (atStart) {
                box->PlaceCaretAt(11, 10, false);   // before the first character
                g_host.view = RECT{0, 0, 1920, 1080};
            }
            std::vector<char16_t> text(static_cast<size_t>(count));
            for (int j = 0; j < count; ++j) text[size_t(j)] = char16_t(CodeAt(j, lines));
            const WordsFormat format = DefaultFormat();
            const int32_t width = box->BitmapRect().right - box->BitmapRect().left;
            const int32_t edge = (box->IsFixed() ? box->BoxWidth() : width) - CWords::kMarginRight;
            // Pictures as high as what the view can show while the keys are typed.
            rows = atStart ? box->DrawnRows().bottom : box->BoxHeight() + format.lineWord * (refill / 20 + 2);
            floor.Reset(format, text, width, edge, rows, ShownRows(*box, rows));
            peer.Reset(format, text, width, edge, rows);
            at = atStart ? 0 : count;
            added = 0;
        }
        const int32_t code = CodeAt(i++, false);
        const auto t0 = Clock::now();
        box->InsertCodes(&code, 1);
        const auto t1 = Clock::now();
        const RowSpan shown = ShownRows(*box, rows);
        const auto t2 = Clock::now();
        floor.Insert(at, char16_t(code), shown);
        const auto t3 = Clock::now();
        peerTotal += peer.Insert(at, char16_t(code), floor.LineTopOf(peer.ParagraphStart(at)), shown);
        state.SetIterationTime(Seconds(t0, t1));
        boxTotal += Seconds(t0, t1);
        floorTotal += Seconds(t2, t3);
        ++at;
        ++added;
    }
    const std::string key = name + "/" + std::to_string(count) + "/" + LoadName(busy);
    Record(state, key, boxTotal);
    Record(state, key + "/floor", floorTotal);
    Record(state, key + "/peer", peerTotal);
    const auto [differing, largest] = DifferingPixels(floor.Picture(), *box->Bitmap(), ShownRows(*box, rows));
    Means()[key + "/floor differing"] = double(differing);
    Means()[key + "/floor largest difference"] = double(largest);
    state.counters["chars"] = count;
    state.counters["busy_threads"] = busy ? std::max(1u, std::thread::hardware_concurrency()) : 0;
    state.counters["floor_ms"] = floorTotal * 1e3 / double(state.iterations());
    state.counters["peer_ms"] = peerTotal * 1e3 / double(state.iterations());
    state.counters["vs_floor"] = floorTotal > 0 ? boxTotal / floorTotal : 0;
    state.counters["vs_peer"] = peerTotal > 0 ? boxTotal / peerTotal : 0;
    state.counters["floor_diff_px"] = double(differing);
    state.counters["floor_diff_max"] = largest;
}

void BM_KeyAtParagraphStart(benchmark::State& state)
{
    KeyAgainstFloors(state, "key at paragraph start", true, false);
}
void BM_AppendAtEndOfLines(benchmark::State& state) { KeyAgainstFloors(state, "append, lines", false, true); }
void BM_KeyAtStartOfLines(benchmark::State& state) { KeyAgainstFloors(state, "key at start, lines", true, true); }

// A box typed key by key from empty: the longest key and where it came, and the longest of the
// keys that made its bitmap higher. Keys come as fast as the box takes them, or with a pause
// after each (microseconds; a typist twenty thousand times faster than anyone still leaves a
// pause).
void BM_LongestKeyTypingTo(benchmark::State& state)
{
    const int count = int(state.range(0));
    const auto pause = std::chrono::microseconds(state.range(1));
    const bool busy = state.range(2) != 0;
    double longest = 0, longestCpu = 0, longestOwnCpu = 0, longestGrowth = 0;
    int at = 0, growths = 0;
    // The fonts' and caches' first use in the program is not the case's.
    MakeBox(1, false);
    BusyThreads threads(busy);
    for (auto _ : state) {
        g_host.view = RECT{0, 0, 1920, 1080};
        const WordsFormat format = DefaultFormat();
        auto box = std::make_unique<CWords>(format, &g_host, 100, kBoxTop);
        box->AddRun(format, 100, kBoxTop);
        box->SetCaretState(kCaretEmpty);
        double total = 0;
        for (int i = 0; i < count; ++i) {
            const int32_t code = CodeAt(i, false);
            const int32_t rowsBefore = box->BitmapRect().bottom - box->BitmapRect().top;
            const double cpuStart = ThreadCpuSeconds();
            const auto start = Clock::now();
            box->InsertCodes(&code, 1);
            const double seconds = Seconds(start, Clock::now());
            const double cpu = ThreadCpuSeconds() - cpuStart;
            longestCpu = std::max(longestCpu, cpu);
            total += seconds;
            if (seconds > longest) {
                longest = seconds;
                longestOwnCpu = cpu;
                at = i;
            }
            if (box->BitmapRect().bottom - box->BitmapRect().top != rowsBefore) {
                ++growths;
                longestGrowth = std::max(longestGrowth, seconds);
            }
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
        state.SetIterationTime(total);
    }
    const std::string key = std::to_string(count) + "/" + std::to_string(state.range(1)) + "/" + LoadName(busy);
    Means()["longest key/" + key] = longest;
    Means()["longest key cpu/" + key] = longestOwnCpu;
    Means()["longest growth key/" + key] = longestGrowth;
    state.counters["longest_ms"] = longest * 1e3;
    state.counters["longest_cpu_ms"] = longestCpu * 1e3;
    state.counters["at_chars"] = at;
    state.counters["its_cpu_ms"] = longestOwnCpu * 1e3;   // the longest key's own time on its thread
    state.counters["longest_growth_ms"] = longestGrowth * 1e3;
    state.counters["growths"] = growths;
}

class NullOverlay : public BoxOverlay {
public:
    void PaintCellSelection(bool, const RECT&) override {}
    void FreeSelectionSnapshot() override {}
};

// What a key at the start of a long paragraph leaves out of date (the lines the view does not
// show) is rendered when the box is next drawn or copied, or when a drag begins a selection in
// it; a press only places the caret. dragging: the first move of a drag after the press.
void PressAfterKey(benchmark::State& state, const std::string& name, bool dragging)
{
    const int count = int(state.range(0));
    const bool busy = state.range(1) != 0;
    auto box = MakeBox(count, false);
    box->PlaceCaretAt(11, 10, false);
    g_host.view = RECT{0, 0, 1920, 1080};
    NullOverlay overlay;
    double total = 0;
    int i = 0;
    BusyThreads threads(busy);
    for (auto _ : state) {
        box->ClearSelection(&overlay);
        box->PlaceCaretAt(11, 10, false);
        const int32_t code = CodeAt(i++, false);
        box->InsertCodes(&code, 1);
        const auto start = Clock::now();
        box->PlaceCaretAt(11, 10, false);
        if (dragging) box->ExtendSelectionTo(&overlay, 200, 30);
        const double seconds = Seconds(start, Clock::now());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Record(state, name + "/" + std::to_string(count) + "/" + LoadName(busy), total);
    state.counters["chars"] = count;
}

void BM_PressAfterKeyAtParagraphStart(benchmark::State& state) { PressAfterKey(state, "press after key", false); }
void BM_DragAfterKeyAtParagraphStart(benchmark::State& state) { PressAfterKey(state, "drag after key", true); }

// Quiet first, then busy, for each size.
void QuietAndBusy(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> counts)
{
    for (int64_t count : counts)
        for (int64_t busy : {0, 1}) b->Args({count, busy});
}

BENCHMARK(BM_Append)->Arg(10)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendReservedAhead)->Arg(10)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongestKeyTypingTo)
    ->ArgNames({"chars", "pause_us", "busy"})
    ->Args({100000, 0, 0})->Args({100000, 0, 1})->Args({100000, 50, 0})->Args({100000, 50, 1})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyAtParagraphStart)
    ->ArgNames({"chars", "busy"})
    ->Apply([](benchmark::internal::Benchmark* b) { QuietAndBusy(b, {10000, 100000}); })
    ->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PressAfterKeyAtParagraphStart)
    ->ArgNames({"chars", "busy"})
    ->Apply([](benchmark::internal::Benchmark* b) { QuietAndBusy(b, {100000}); })
    ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragAfterKeyAtParagraphStart)
    ->ArgNames({"chars", "busy"})
    ->Apply([](benchmark::internal::Benchmark* b) { QuietAndBusy(b, {100000}); })
    ->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendAtEndOfLines)
    ->ArgNames({"chars", "busy"})->Args({10000, 0})
    ->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyAtStartOfLines)
    ->ArgNames({"chars", "busy"})->Args({10000, 0})
    ->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

double MeanOf(const std::string& key)
{
    const auto it = Means().find(key);
    return it == Means().end() ? 0.0 : it->second;
}

// A time in the unit that suits it.
std::string Time(double seconds)
{
    char text[32];
    if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%8.2f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%8.3f ms", seconds * 1e3);
    return text;
}

void PrintRatios()
{
    auto ratio = [&](const char* what, const std::string& a, const std::string& b, const char* goal) {
        const double x = MeanOf(a), y = MeanOf(b);
        if (x <= 0 || y <= 0) return;
        std::printf("  %-52s %s / %s = %6.2fx  %s\n", what, Time(x).c_str(), Time(y).c_str(), x / y, goal);
    };
    std::printf("\nRatios (case / floor):\n");
    ratio("append at 100,000 / append at 10", "append/100000", "append/10", "(goal: at most 1.5x)");
    ratio("append at 100,000 / the same, cells reserved ahead", "append/100000", "append reserved ahead/100000", "");
    ratio("append at 10 / the same, cells reserved ahead", "append/10", "append reserved ahead/10", "");

    std::printf("\nA key to the box's picture, against the floor (the least work for the same picture) and the\n"
                "QTextLayout peer, on a quiet machine and with a busy thread per core:\n");
    std::printf("  %-42s %-5s %11s %11s %9s %11s %8s %8s %4s\n", "case", "load", "box", "floor", "box/floor",
                "QTextLayout", "box/peer", "diff px", "max");
    struct Row {
        const char* what;
        std::string key;
    };
    for (const Row& row : {Row{"key at the start of a paragraph of 10,000", "key at paragraph start/10000"},
                           Row{"key at the start of a paragraph of 100,000", "key at paragraph start/100000"},
                           Row{"key at the start of lines of 60, 10,000", "key at start, lines/10000"},
                           Row{"key at the end of lines of 60, 10,000", "append, lines/10000"}}) {
        for (bool busy : {false, true}) {
            const std::string key = row.key + "/" + LoadName(busy);
            const double box = MeanOf(key), floor = MeanOf(key + "/floor"), peer = MeanOf(key + "/peer");
            if (box <= 0) continue;
            std::printf("  %-42s %-5s %s %s %8.1fx %s %7.2fx %8.0f %4.0f\n", row.what, LoadName(busy),
                        Time(box).c_str(), Time(floor).c_str(), floor > 0 ? box / floor : 0.0, Time(peer).c_str(),
                        peer > 0 ? box / peer : 0.0, MeanOf(key + "/floor differing"),
                        MeanOf(key + "/floor largest difference"));
        }
    }
    std::printf("  (goal: every key under 16 ms; diff px: pixels where the floor's picture and the box's bitmap\n"
                "  differ in the rows the view shows, max: the largest difference of a channel there, of 255)\n");

    std::printf("\nLongest keys typing up to 100,000 and the press and drag after a key (goal: at most 16 ms):\n");
    for (const char* pause : {"0", "50"})
        for (bool busy : {false, true}) {
            const std::string key = std::string("100000/") + pause + "/" + LoadName(busy);
            if (const double longest = MeanOf("longest key/" + key); longest > 0)
                std::printf("  longest key, %-2s us after each key, %-5s: %s wall (%s of it on its thread); "
                            "longest key growing the bitmap %s\n",
                            pause, LoadName(busy), Time(longest).c_str(), Time(MeanOf("longest key cpu/" + key)).c_str(),
                            Time(MeanOf("longest growth key/" + key)).c_str());
        }
    for (const char* what : {"press after key", "drag after key"}) {
        const double quiet = MeanOf(std::string(what) + "/100000/quiet"), busy = MeanOf(std::string(what) + "/100000/busy");
        if (quiet > 0 || busy > 0)
            std::printf("  %-15s at the start of 100,000: quiet %s, busy %s\n", what, Time(quiet).c_str(),
                        Time(busy).c_str());
    }
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
