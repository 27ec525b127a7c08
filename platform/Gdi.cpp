/*
 * Carries out device-context drawing, bitmaps, fonts and regions with Qt's images, painters, fonts
 * and regions. A drawing call gets its painter from DCData::Painter(), which resets transform,
 * mode, hints, opacity and clip, so the call then sets only what differs. Work that changes pixels
 * directly or swaps the selected bitmap must first call End(), because an open painter still holds
 * the image. CreateFilled() only maps memory and records a colour; WritePendingFill() writes it
 * later and may first swap in the spare mapping. That spare is one per process, guarded by a
 * mutex, and a helper thread unmaps it after three seconds unless it is taken or replaced.
 */
#include "platform/Gdi.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/detail/QtBridge.h"

using namespace platform_detail;

namespace {

// The limit is counted in megabytes and holds for the whole process, so setting it once before the
// first load is enough: 2048 MB admits about 536 million pixels at four bytes each.
void RaiseImageAllocationLimit()
{
    static std::once_flag once;
    // Large photographs are ordinary here; Qt's default cap (128 MB) refuses them.
    std::call_once(once, [] { QImageReader::setAllocationLimit(2048); });
}

// Cell height per em of a family: positive font heights are cell heights.
double CellPerEm(const QFont& base)
{
    static QHash<QString, double> cache;
    // The size is left out of the key because the ratio is taken to be the same at every size;
    // weight and slant are in it because they can select a different face.
    QString key = base.family() + QLatin1Char('|') + QString::number(base.weight()) +
                  (base.italic() ? QLatin1String("i") : QLatin1String(""));
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QFont f(base);
    // Measuring at a large size keeps rounding in the metrics small beside the result: an ascent
    // of 180 and a descent of 50 give 230 / 200 = 1.15.
    f.setPixelSize(200);
    QFontMetricsF fm(f);
    double ratio = (fm.ascent() + fm.descent()) / 200.0;
    // Written as a negation so that a NaN, which fails both comparisons, also ends up with the
    // fallback.
    if (!(ratio > 0.5 && ratio < 3.0)) ratio = 1.15;
    cache.insert(key, ratio);
    return ratio;
}

// Fresh anonymous memory for a 32-bit image: it reads as zero and takes room only where it is
// written. It may have room for a larger image (roomWidth × roomHeight), its rows then spaced by
// the room's width. Null when it cannot be had.
size_t MappedLength(int32_t width, int32_t height)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages, the unit in which memory is mapped: with 4096-byte pages, 100 ×
    // 100 pixels need 40000 bytes and get 40960.
    return (size_t(width) * 4 * size_t(height) + page - 1) / page * page;
}

std::shared_ptr<ImageData> MapImage(int32_t width, int32_t height, bool reusable, int32_t roomWidth = 0,
                                    int32_t roomHeight = 0)
{
    // The room is never smaller than the image, so the default zeros simply mean no extra room.
    roomWidth = std::max(roomWidth, width);
    roomHeight = std::max(roomHeight, height);
    // The bound on the width keeps the bytes of one row within 32 bits; the total is computed in
    // size_t.
    if (width <= 0 || height <= 0 || size_t(roomWidth) > size_t(INT32_MAX) / 4) return nullptr;
    // Only memory without room is handed on to the next bitmap (its rows are spaced by its width).
    reusable = reusable && roomWidth == width && roomHeight == height;
    const size_t length = MappedLength(roomWidth, roomHeight);
    // MAP_NORESERVE sets no swap aside, so generous room costs address space rather than memory
    // until it is written.
    void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    auto data = std::make_shared<ImageData>();
    data->mapping = at;
    data->mapped = length;
    data->reusable = reusable;
    // This QImage only borrows the memory and will not free it, so the mapping has to outlive the
    // image.
    data->image = QImage(static_cast<uchar*>(at), width, height, qsizetype(roomWidth) * 4, QImage::Format_RGB32);
    if (data->image.isNull()) return nullptr;
    return data;
}

// The one spare mapping, and the count of mappings kept so far. One helper thread gives a kept
// mapping back after the hold; it is started with the first one kept and is woken and joined when
// the program ends, so that no thread of ours outlives it.
struct SpareMapping {
    std::mutex mutex;
    std::condition_variable changed;
    void* at = nullptr;
    size_t length = 0;
    // Tells one kept mapping from the next. The address could not do that, since the system may
    // hand out the same one again.
    uint64_t kept = 0;
    bool ending = false;
    std::thread holder;
};
SpareMapping& Spare()
{
    static SpareMapping* spare = new SpareMapping;   // never destroyed: bitmaps may be let go after exit
    return *spare;
}
constexpr auto kSpareHold = std::chrono::seconds(3);
// 16 MiB, which is 2048 × 2048 pixels. Smaller mappings are not kept as a spare and are unmapped
// on the calling thread.
constexpr size_t kLargeMapping = size_t(16) << 20;

// With onlyKept at 0 whatever is held goes; otherwise it goes only if that count is still the
// latest. Counts start at 1, which leaves 0 free for this meaning. With aside false the memory is
// unmapped before the call returns.
void GiveBackSpare(uint64_t onlyKept, bool aside = true)
{
    SpareMapping& s = Spare();
    void* at = nullptr;
    size_t length = 0;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (onlyKept != 0 && s.kept != onlyKept) return;
        // Only the pointer changes hands under the lock. Unmapping a large block takes time and is
        // done afterwards, so that it does not block other users of the spare.
        std::swap(at, s.at);
        length = s.length;
    }
    s.changed.notify_all();
    if (!at) return;
    if (aside) ReleaseMapping(at, length);
    else munmap(at, length);
}

// One word into every pixel. Most of a large fill's time is the system handing out fresh pages,
// which goes on in parallel: a large image is filled in bands on several threads.
void FillWords(QImage& image, uint32_t word)
{
    // bits() detaches an image that shares its pixels, so it is called once here, before any
    // thread starts; the bands then work on the plain pointer.
    uchar* bits = image.bits();
    if (!bits) return;
    const qsizetype stride = image.bytesPerLine();
    const int width = image.width(), height = image.height();
    auto fill = [=](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(bits + qsizetype(y) * stride);
            std::fill(row, row + width, word);
        }
    };
    constexpr size_t kBandBytes = size_t(4) << 20;
    const size_t bytes = size_t(stride) * size_t(height);
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // One band per 4 MiB, at least one and at most eight or the number of cores. A 4000 × 3000
    // image has 48000000 bytes, enough for 11 bands, and gets 8 on a machine with eight cores.
    const int bands = int(std::min({size_t(8), cores, std::max(size_t(1), bytes / kBandBytes)}));
    std::vector<std::thread> helpers;
    // Each band ends where the next begins, so no row is missed or filled twice: 1000 rows in
    // three bands start at 0, 333 and 666. The product is 64-bit so that a tall image cannot
    // overflow it.
    auto bandStart = [&](int i) { return int(int64_t(height) * i / bands); };
    for (int i = 1; i < bands; ++i) {
        try {
            helpers.emplace_back(fill, bandStart(i), bandStart(i + 1));
        } catch (const std::system_error&) {
            fill(bandStart(i), bandStart(i + 1));   // no thread to be had: here, then
        }
    }
    // The calling thread does the first band itself, then waits for the rest, so the image is
    // completely filled on return.
    fill(0, bandStart(1));
    for (std::thread& t : helpers) t.join();
}

uint32_t OpaqueWord(COLORREF c)
{
    // A COLORREF has red in its lowest byte while the image word has blue there, so the two are
    // swapped: 0x00563412 becomes 0xFF123456.
    return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

}   // namespace

namespace platform_detail {

void ImageData::WritePendingFill()
{
    fillPending = false;
    if (reusable && !written) {
        // Nothing has drawn on this memory or holds its pixels yet: memory a released bitmap
        // had, already the program's, serves as well and costs no page faults to fill.
        size_t length = 0;
        // The spare may be longer than asked for. Its true length comes back in `length` and is
        // stored in `mapped`, so that the later unmapping covers all of it.
        if (void* at = TakeSpareMapping(MappedLength(image.width(), image.height()), length)) {
            const int width = image.width(), height = image.height();
            // The image is pointed at the new memory before the old mapping goes, so it never
            // refers to unmapped pages. Rows can be spaced by the width because reusable memory
            // has no extra room.
            image = QImage(static_cast<uchar*>(at), width, height, qsizetype(width) * 4, QImage::Format_RGB32);
            munmap(mapping, mapped);   // never written: no pages to give back
            mapping = at;
            mapped = length;
        }
    }
    // From now on the memory holds pixels, so a later fill is written in place instead of swapping
    // the mapping again.
    written = true;
    FillWords(image, fillWord);
}

// Unmapping many pages is slow, so large blocks go to a detached thread and the caller carries on.
// If no thread can be started, the memory is unmapped here instead.
void ReleaseMapping(void* at, size_t length)
{
    if (length >= kLargeMapping) {
        try {
            std::thread([at, length] { munmap(at, length); }).detach();
            return;
        } catch (const std::system_error&) {
        }
    }
    munmap(at, length);
}

namespace {
// Gives each kept mapping back once it has been kept for the hold, unless another took its place
// or it was taken or given back before; ends when the program does.
void HoldSpares()
{
    SpareMapping& s = Spare();
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.ending) {
        // With nothing to time, the helper sleeps until notified. The loop tests everything again
        // after a wake, so a needless one does no harm.
        if (!s.at) {
            s.changed.wait(lock);
            continue;
        }
        const uint64_t kept = s.kept;
        // True means the spare was taken or replaced or the program is ending, so the state is
        // looked at afresh. False means the full hold passed with the same mapping still here.
        if (s.changed.wait_for(lock, kSpareHold, [&] { return s.ending || !s.at || s.kept != kept; })) continue;
        // GiveBackSpare() locks the same mutex, so holding it here would deadlock. Another mapping
        // may be kept in the gap; passing `kept` makes sure that newer one is left alone.
        lock.unlock();
        GiveBackSpare(kept, false);
        lock.lock();
    }
}

// Wakes the helper and waits for it when the program ends.
struct SpareHolderEnd {
    ~SpareHolderEnd()
    {
        SpareMapping& s = Spare();
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Set under the lock so that the helper cannot test the flag, miss the change and then
            // go to sleep. The lock is released before the join because the helper needs it to
            // wake up.
            s.ending = true;
        }
        s.changed.notify_all();
        if (s.holder.joinable()) s.holder.join();
    }
};

bool StartSpareHolder()
{
    // Built on the first call, so its destructor runs at program exit only if a spare was ever
    // kept.
    static SpareHolderEnd end;
    SpareMapping& s = Spare();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Once the end has begun there is nobody left to join a new thread, so none is started and the
    // caller must give the spare back itself.
    if (s.ending) return false;
    if (s.holder.joinable()) return true;
    try {
        s.holder = std::thread(HoldSpares);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}
}   // namespace

// True means the mapping now belongs to the spare and the caller must not unmap it, even when no
// helper could be started. False leaves it with the caller.
bool KeepSpareMapping(void* at, size_t length)
{
    if (length < kLargeMapping) return false;
    SpareMapping& s = Spare();
    void* old = nullptr;
    size_t oldLength = 0;
    uint64_t kept;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // There is one place only: the newest mapping takes it, and the one before is released
        // after the lock is dropped.
        old = s.at;
        oldLength = s.length;
        s.at = at;
        s.length = length;
        kept = ++s.kept;
    }
    if (old) ReleaseMapping(old, oldLength);
    s.changed.notify_all();
    if (!StartSpareHolder()) GiveBackSpare(kept);   // no one to give it back later: now
    return true;
}

void* TakeSpareMapping(size_t least, size_t& length)
{
    SpareMapping& s = Spare();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The spare must be large enough but not much more than twice what is needed, or a small
    // bitmap would tie up a large block. For 20 MiB a spare of 40 MiB is taken and one of 48 MiB
    // is refused.
    if (!s.at || s.length < least || s.length / 2 > least) return nullptr;
    void* at = s.at;
    // The mapping is the caller's from here on and still holds old pixels, which must be
    // overwritten. The helper needs no wake: when its wait runs out it finds no spare and goes
    // back to sleep.
    s.at = nullptr;
    length = s.length;
    return at;
}

std::shared_ptr<FontData> MakeFontData(const LOGFONTW& lf)
{
    auto data = std::make_shared<FontData>();
    QFont f;
    // The name may fill the whole array without a terminating zero, so the count also stops at
    // LF_FACESIZE. An empty name leaves Qt's default family.
    size_t n = 0;
    while (n < size_t(LF_FACESIZE) && lf.lfFaceName[n]) ++n;
    if (n > 0) f.setFamily(QString::fromUtf16(lf.lfFaceName, qsizetype(n)));
    // Zero or less means no preference and becomes normal weight; other values are kept within the
    // 1 to 1000 that Qt accepts.
    int weight = lf.lfWeight <= 0 ? 400 : std::clamp(int(lf.lfWeight), 1, 1000);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setKerning(false);
    int cell = lf.lfHeight > 0 ? lf.lfHeight : 0;
    int em;
    if (lf.lfHeight > 0) {
        // A positive height is the full cell, so the em is found by dividing: 23 with a ratio of
        // 1.15 gives an em of 20. A negative height is the em itself with its sign turned.
        em = std::max(1, int(std::lround(lf.lfHeight / CellPerEm(f))));
    } else if (lf.lfHeight < 0) {
        em = std::max(1, -lf.lfHeight);
    } else {
        // Height zero is treated as a cell of 16, which at a ratio of 1.15 gives an em of 14.
        em = std::max(1, int(std::lround(16 / CellPerEm(f))));
        cell = 16;
    }
    em = std::min(em, 4096);
    f.setPixelSize(em);
    QFontMetrics fm(f);
    data->font = f;
    data->em = float(em);
    data->ascent = fm.ascent();
    // A requested cell height is reported exactly, even where rounding the em makes the measured
    // height differ a little. Only fonts given by their em take the measured value.
    data->cell = cell > 0 ? cell : fm.ascent() + fm.descent();
    return data;
}

QTransform DCData::Mapping() const
{
    // A zero window extent would divide by zero, so it is treated as no mapping.
    if (!mapped || windowExt.cx == 0 || windowExt.cy == 0) return QTransform();
    double sx = double(viewportExt.cx) / windowExt.cx;
    double sy = double(viewportExt.cy) / windowExt.cy;
    // Each axis is (x - windowOrg) * scale + viewportOrg, multiplied out. With window origin 10
    // and extent 100, viewport origin 5 and extent 200, the scale is 2 and the offset -15, so 10
    // lands on 5.
    return QTransform(sx, 0, 0, sy, viewportOrg.x - windowOrg.x * sx, viewportOrg.y - windowOrg.y * sy);
}

QImage* DCData::TargetImage()
{
    // The selected bitmap comes before the device. The result is null for a device that is not an
    // image, such as a widget, so callers need another way to draw or must refuse.
    if (!selected.IsNull()) return &selected.Data()->Pixels();
    if (device && device->devType() == QInternal::Image) return static_cast<QImage*>(device);
    return nullptr;
}

uint64_t NextChangeStamp()
{
    static std::atomic<uint64_t> clock{0};
    // One atomic counter serves all bitmaps, so no two calls get the same stamp, even from
    // different threads. The first is 1.
    return ++clock;
}

QPainter* DCData::Painter()
{
    // Whatever the painter draws lands on the selected bitmap.
    if (!external && !selected.IsNull()) selected.Data()->Touch();
    QPainter* p = external;
    if (!p) {
        // The painter stays open between calls, so a run of drawing does not begin and end one
        // each time. It is opened again only after End() or when it has become inactive.
        if (!own || !own->isActive()) {
            QPaintDevice* dev = nullptr;
            if (!selected.IsNull()) dev = &selected.Data()->image;
            else dev = device;
            if (!dev) return nullptr;
            own = std::make_unique<QPainter>();
            if (!own->begin(dev)) {
                own.reset();
                return nullptr;
            }
        }
        p = own.get();
    }
    // The transform comes before the clip because setClipRect() reads its rectangle in the
    // coordinates in force at that moment. These resets apply to an external painter as well.
    p->setWorldTransform(Mapping());
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                      QPainter::TextAntialiasing, false);
    p->setOpacity(1.0);
    if (clipped) p->setClipRect(clip);
    else p->setClipping(false);
    return p;
}

void DCData::End()
{
    // Only the painter opened here is ended; an external one belongs to whoever supplied it.
    if (own) {
        if (own->isActive()) own->end();
        own.reset();
    }
}

}   // namespace platform_detail

// ---- GdiBitmap -----------------------------------------------------------------------------

GdiBitmap::GdiBitmap() = default;
GdiBitmap::~GdiBitmap() = default;
// Copies share one ImageData, so pixels written through one show in all. This is what lets drawing
// on a DC reach the bitmap its owner selected. The Create functions replace the data, and other
// copies keep the old pixels.
GdiBitmap::GdiBitmap(const GdiBitmap&) = default;
GdiBitmap& GdiBitmap::operator=(const GdiBitmap&) = default;

bool GdiBitmap::Create(int32_t width, int32_t height)
{
    // Dropped first, so that a failed call leaves the bitmap null rather than with its former
    // content.
    data_.reset();
    if (width <= 0 || height <= 0) return false;
    QImage img(width, height, QImage::Format_RGB32);
    if (img.isNull()) return false;
    img.fill(0xFF000000u);
    data_ = std::make_shared<ImageData>();
    data_->image = std::move(img);
    return true;
}

bool GdiBitmap::CreateUntouched(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight)
{
    data_.reset();
    // Not marked reusable, so a pending fill is written into this very memory, and
    // ResizeUntouched() can count on its room staying there.
    data_ = MapImage(width, height, false, roomWidth, roomHeight);
    return data_ != nullptr;
}

bool GdiBitmap::ResizeUntouched(int32_t width, int32_t height)
{
    if (!data_ || !data_->mapping || width <= 0 || height <= 0) return false;
    const size_t stride = size_t(data_->image.bytesPerLine());
    // The row spacing is kept, so the new size must fit both it and the mapped length. A bitmap
    // with room for 1000 × 800 has rows of 4000 bytes: it can grow to 1000 wide, but 1001 is
    // refused.
    if (size_t(width) * 4 > stride || stride * size_t(height) > data_->mapped) return false;
    QImage image(static_cast<uchar*>(data_->mapping), width, height, qsizetype(stride), QImage::Format_RGB32);
    if (image.isNull()) return false;
    data_->image = std::move(image);
    data_->Touch();
    return true;
}

bool GdiBitmap::CreateFilled(int32_t width, int32_t height, COLORREF colour)
{
    data_.reset();
    data_ = MapImage(width, height, true);
    if (!data_) return false;
    // Only the colour is noted here; the pages are not touched until the fill is written.
    FillLater(colour);
    return true;
}

// Takes whatever spare is held and unmaps it before returning, so the memory is free again when
// the caller goes on.
void GdiBitmap::ReleaseSpareMemory() { GiveBackSpare(0, false); }

void GdiBitmap::FillLater(COLORREF colour)
{
    if (IsNull()) return;
    // A second call before the fill is written merely replaces the colour. The stamp moves at
    // once, so a comparison of ChangeStamp() notices the change although the pixels are not
    // written yet.
    data_->fillPending = true;
    data_->fillWord = OpaqueWord(colour);
    data_->stamp = NextChangeStamp();
}

bool GdiBitmap::CreateWithAlpha(int32_t width, int32_t height)
{
    data_.reset();
    if (width <= 0 || height <= 0) return false;
    QImage img(width, height, QImage::Format_ARGB32);
    if (img.isNull()) return false;
    img.fill(0u);
    data_ = std::make_shared<ImageData>();
    data_->image = std::move(img);
    return true;
}

bool GdiBitmap::LoadFromFile(const WString& path)
{
    RaiseImageAllocationLimit();
    data_.reset();
    QImageReader reader(ToQString(path));
    // The content decides the decoder, so a file with the wrong extension still loads. Orientation
    // stored in the metadata is not applied: pixels keep the order they have in the file.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull()) return false;
    // Every source format is brought to one of two 32-bit layouts. Bits() and Stride() rely on
    // four bytes per pixel, and HasAlpha() on the choice between the two.
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull()) return false;
    data_ = std::make_shared<ImageData>();
    data_->image = std::move(img);
    return true;
}

void GdiBitmap::Delete() { data_.reset(); }
bool GdiBitmap::IsNull() const { return !data_ || data_->image.isNull(); }
int32_t GdiBitmap::Width() const { return IsNull() ? 0 : data_->image.width(); }
int32_t GdiBitmap::Height() const { return IsNull() ? 0 : data_->image.height(); }
bool GdiBitmap::HasAlpha() const { return !IsNull() && data_->image.format() == QImage::Format_ARGB32; }

uint32_t* GdiBitmap::Bits()
{
    if (IsNull()) return nullptr;
    // Handing out a writable pointer counts as a change whether or not the caller writes. Code
    // that only reads should use the const overload, which does not call Touch().
    data_->Touch();
    return reinterpret_cast<uint32_t*>(data_->image.bits());
}
const uint32_t* GdiBitmap::Bits() const
{
    return IsNull() ? nullptr : reinterpret_cast<const uint32_t*>(std::as_const(data_->Pixels()).constBits());
}
uint64_t GdiBitmap::ChangeStamp() const { return data_ ? data_->stamp : 0; }
// Counted in pixels, not bytes, and not always the width: a bitmap 800 wide with room for 1000 has
// a stride of 1000.
int32_t GdiBitmap::Stride() const { return IsNull() ? 0 : int32_t(data_->image.bytesPerLine() / 4); }

COLORREF GdiBitmap::GetPixel(int32_t x, int32_t y) const
{
    if (IsNull() || x < 0 || y < 0 || x >= Width() || y >= Height()) return CLR_INVALID;
    // The alpha byte is dropped and red goes back to the low end: 0xFF123456 is returned as
    // RGB(0x12, 0x34, 0x56).
    uint32_t v = Bits()[size_t(y) * size_t(Stride()) + size_t(x)];
    return RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

void GdiBitmap::SetPixel(int32_t x, int32_t y, COLORREF color)
{
    if (IsNull() || x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    // Each call goes through the writable Bits() and so touches the bitmap; loops over many pixels
    // do better to fetch the pointer once.
    Bits()[size_t(y) * size_t(Stride()) + size_t(x)] = OpaqueWord(color);
}

// ---- GdiFont -------------------------------------------------------------------------------

GdiFont::GdiFont() : GdiFont(GetDefaultDCFont()) {}
GdiFont::GdiFont(const LOGFONTW& lf) { Create(lf); }
GdiFont::~GdiFont() = default;
// Copies share the font data and with it the cache of character widths. Create() puts new data in
// place, so it does not alter other copies.
GdiFont::GdiFont(const GdiFont&) = default;
GdiFont& GdiFont::operator=(const GdiFont&) = default;

bool GdiFont::Create(const LOGFONTW& lf)
{
    lf_ = lf;
    data_ = MakeFontData(lf);
    return true;
}

SIZE GdiFont::Extent(const char16_t* text, size_t length) const
{
    // Empty text has no width but still the height of a line, so layouts that stack lines keep
    // their spacing.
    if (!text || length == 0) return SIZE{0, data_->cell};
    if (length == 1) return CharExtent(text[0]);
    QFontMetrics fm(data_->font);
    return SIZE{fm.horizontalAdvance(QString::fromUtf16(text, qsizetype(length))), data_->cell};
}

SIZE GdiFont::CharExtent(char16_t code) const
{
    // The cache needs no clearing because the font in this data is not changed once built; another
    // font means new data with an empty cache.
    auto it = data_->charCache.constFind(code);
    if (it != data_->charCache.constEnd()) return *it;
    QFontMetrics fm(data_->font);
    SIZE s{fm.horizontalAdvance(QString(QChar(code))), data_->cell};
    data_->charCache.insert(code, s);
    return s;
}

int32_t GdiFont::Ascent() const { return data_->ascent; }
int32_t GdiFont::CellHeight() const { return data_->cell; }
float GdiFont::EmPixels() const { return data_->em; }

LOGFONTW GetDefaultDCFont()
{
    LOGFONTW lf;
    // Positive, so MakeFontData() reads it as a cell height, the same 16 it assumes for a height
    // of zero.
    lf.lfHeight = 16;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = GB2312_CHARSET;
    return lf;
}

// ---- GdiRegion -----------------------------------------------------------------------------

GdiRegion::GdiRegion() = default;
GdiRegion::~GdiRegion() = default;
GdiRegion::GdiRegion(const GdiRegion&) = default;
GdiRegion& GdiRegion::operator=(const GdiRegion&) = default;

bool GdiRegion::CreateRect(const RECT& r)
{
    // Works on a normalised copy, so corners may be given in either order.
    RECT n = r;
    NormalizeRect(n);
    data_ = std::make_shared<RegionData>();
    data_->region = QRegion(ToQRect(n));
    return true;
}

bool GdiRegion::CreateEllipse(const RECT& r)
{
    RECT n = r;
    NormalizeRect(n);
    data_ = std::make_shared<RegionData>();
    data_->region = QRegion(ToQRect(n), QRegion::Ellipse);
    return true;
}

bool GdiRegion::CreateRoundRect(const RECT& r, int32_t ew, int32_t eh)
{
    RECT n = r;
    NormalizeRect(n);
    QPainterPath path;
    // The arguments are the full width and height of the corner ellipse while Qt wants radii,
    // hence the halves: 20 becomes 10. The sign is ignored.
    path.addRoundedRect(QRectF(ToQRect(n)), std::abs(ew) / 2.0, std::abs(eh) / 2.0);
    data_ = std::make_shared<RegionData>();
    data_->region = QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill);
    return true;
}

bool GdiRegion::CreatePolygon(const POINT* points, size_t count)
{
    // Fewer than three points enclose nothing. The result is a valid but empty region, which
    // GetKind() reports as NullRegion and not as Error.
    if (!points || count < 3) {
        data_ = std::make_shared<RegionData>();
        return true;
    }
    QPolygon poly;
    poly.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
    data_ = std::make_shared<RegionData>();
    data_->region = QRegion(poly, Qt::OddEvenFill);
    return true;
}

void GdiRegion::Delete() { data_.reset(); }

GdiRegion::Kind GdiRegion::CombineFrom(const GdiRegion& a, const GdiRegion& b, Combine mode)
{
    // Copy never looks at b, so b may be without data in that mode. On an error this region keeps
    // what it had.
    if (!a.data_ || (mode != Copy && !b.data_)) return Error;
    QRegion result;
    switch (mode) {
    case And: result = a.data_->region.intersected(b.data_->region); break;
    case Or: result = a.data_->region.united(b.data_->region); break;
    case Xor: result = a.data_->region.xored(b.data_->region); break;
    case Diff: result = a.data_->region.subtracted(b.data_->region); break;
    case Copy: result = a.data_->region; break;
    default: return Error;
    }
    // The result was built apart, so this region may itself be a or b. New data is made rather
    // than the old overwritten, because copies of this region may share the old.
    data_ = std::make_shared<RegionData>();
    data_->region = result;
    return GetKind();
}

GdiRegion::Kind GdiRegion::GetKind() const
{
    if (!data_) return Error;
    if (data_->region.isEmpty()) return NullRegion;
    return data_->region.rectCount() == 1 ? SimpleRegion : ComplexRegion;
}

bool GdiRegion::Contains(POINT p) const { return data_ && data_->region.contains(QPoint(p.x, p.y)); }

RECT GdiRegion::Bounds() const { return data_ ? FromQRect(data_->region.boundingRect()) : RECT{}; }

// ---- DC ------------------------------------------------------------------------------------

DC::DC() : data_(std::make_unique<DCData>()) {}
DC::~DC()
{
    // The painter must finish while the bitmap it draws on still exists.
    if (data_) data_->End();
}

LOGFONTW DC::SelectFont(const LOGFONTW& lf)
{
    LOGFONTW old = data_->font;
    data_->font = lf;
    // The built font belongs to the previous description and must not be used with the new one.
    data_->gdiFont.reset();
    return old;
}

const LOGFONTW& DC::CurrentFont() const { return data_->font; }

SIZE DC::GetTextExtent(const char16_t* text, size_t length) const
{
    return data_->Font().Extent(text, length);
}

void DC::SetTextColor(COLORREF c) { data_->textColor = c; }
void DC::SetBkColor(COLORREF c) { data_->bkColor = c; }
void DC::SetBkTransparent(bool t) { data_->bkTransparent = t; }

void DC::TextOut(int32_t x, int32_t y, const char16_t* text, size_t length)
{
    if (!text || length == 0) return;
    QPainter* p = data_->Painter();
    if (!p) return;
    QString s = QString::fromUtf16(text, qsizetype(length));
    const FontData* fd = data_->Font().Data();
    if (!data_->bkTransparent) {
        SIZE ext = GetTextExtent(text, length);
        // The background covers the full cell, not just the glyphs, and is painted first so that
        // the text lies over it.
        p->fillRect(QRect(x, y, ext.cx, ext.cy), FromColorRef(data_->bkColor));
    }
    p->setRenderHint(QPainter::TextAntialiasing, true);
    p->setFont(fd->font);
    p->setPen(FromColorRef(data_->textColor));
    // The caller gives the top of the cell but Qt draws from the baseline: y of 10 with an ascent
    // of 13 puts the baseline at 23.
    p->drawText(QPoint(x, y + fd->ascent), s);
}

void DC::SetPen(int style, int32_t width, COLORREF color)
{
    data_->penStyle = style;
    // A width of zero or less is drawn as one pixel.
    data_->penWidth = std::max(1, int(width));
    data_->penColor = color;
}
void DC::SetBrush(COLORREF color)
{
    data_->nullBrush = false;
    data_->brushColor = color;
}
void DC::SetNullBrush() { data_->nullBrush = true; }
void DC::SetROP2(int rop) { data_->rop2 = rop; }
int DC::GetROP2() const { return data_->rop2; }

namespace {
void ApplyRop2(QPainter* p, int rop)
{
    // NotDestination ignores the pen's colour and inverts what is there. Any rop other than these
    // two keeps the plain drawing mode set by Painter().
    if (rop == R2_NOT) p->setCompositionMode(QPainter::RasterOp_NotDestination);
    else if (rop == R2_XORPEN) p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
}

QPen MakePen(const DCData& d)
{
    if (d.penStyle == PS_NULL) return QPen(Qt::NoPen);
    QPen pen(FromColorRef(d.penColor));
    pen.setWidth(d.penWidth);
    // Styles other than dash and dot are drawn solid.
    pen.setStyle(d.penStyle == PS_DASH ? Qt::DashLine : d.penStyle == PS_DOT ? Qt::DotLine : Qt::SolidLine);
    pen.setCapStyle(d.penWidth > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}
}   // namespace

void DC::FillSolidRect(const RECT& r, COLORREF color)
{
    QPainter* p = data_->Painter();
    if (!p) return;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(ToQRect(r), FromColorRef(color));
}

void DC::FrameRect(const RECT& r, COLORREF color)
{
    if (r.IsEmpty()) return;
    QPainter* p = data_->Painter();
    if (!p) return;
    QColor c = FromColorRef(color);
    // The right and bottom edges lie just outside the rectangle, hence the -1 for the far sides: a
    // frame from 0 to 10 has its last column at 9.
    p->fillRect(QRect(r.left, r.top, r.Width(), 1), c);
    p->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
    p->fillRect(QRect(r.left, r.top, 1, r.Height()), c);
    p->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
}

void DC::MoveTo(int32_t x, int32_t y) { data_->position = POINT{x, y}; }

void DC::LineTo(int32_t x, int32_t y)
{
    POINT from = data_->position;
    // The position moves even when nothing can be drawn, so the next segment still starts at the
    // right place.
    data_->position = POINT{x, y};
    QPainter* p = data_->Painter();
    if (!p || data_->penStyle == PS_NULL) return;
    ApplyRop2(p, data_->rop2);
    p->setPen(MakePen(*data_));
    if (data_->penWidth <= 1) {
        int dx = x - from.x, dy = y - from.y;
        if (dx == 0 && dy == 0) return;
        if (data_->penStyle == PS_SOLID) {
            // The pixels from the start up to the end pixel, which is not drawn, in either
            // direction (the toolkit's own aliased lines leave out a pixel by their slope).
            QPolygon points;
            int px = from.x, py = from.y;
            const int ax = std::abs(dx), ay = -std::abs(dy), sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
            // The error term decides which axis steps. From (0,0) to (3,1), ax is 3, ay is -1 and
            // err starts at 2, which gives the pixels (0,0), (1,0) and (2,1).
            int err = ax + ay;
            while (px != x || py != y) {
                // Leaving out the end pixel means that joined segments draw the shared point once.
                // With R2_XORPEN a second pass would cancel the first and leave a hole.
                points << QPoint(px, py);
                const int e2 = 2 * err;
                if (e2 >= ay) {
                    err += ay;
                    px += sx;
                }
                if (e2 <= ax) {
                    err += ax;
                    py += sy;
                }
            }
            p->drawPoints(points);
            return;
        }
        // The end pixel is not drawn: stop one step short along the major axis.
        int steps = std::max(std::abs(dx), std::abs(dy));
        // A dashed line from 0 to 10 has ten steps, so it ends at 9.
        QPointF end(from.x + dx * double(steps - 1) / steps, from.y + dy * double(steps - 1) / steps);
        p->drawLine(QPointF(from.x, from.y), QPointF(std::round(end.x()), std::round(end.y())));
    } else {
        // A wide line does run to its end point, and its round cap reaches beyond it.
        p->drawLine(QPoint(from.x, from.y), QPoint(x, y));
    }
}

void DC::Rectangle(const RECT& r)
{
    RECT n = r;
    NormalizeRect(n);
    if (n.IsEmpty()) return;
    QPainter* p = data_->Painter();
    if (!p) return;
    ApplyRop2(p, data_->rop2);
    if (!data_->nullBrush) p->fillRect(ToQRect(n), FromColorRef(data_->brushColor));
    if (data_->penStyle != PS_NULL) {
        p->setPen(MakePen(*data_));
        p->setBrush(Qt::NoBrush);
        int w = data_->penWidth;
        // The pen is kept inside the rectangle by moving its centre line in by half its width. For
        // a square from 0 to 10, a width of 3 gives an offset of 1 and a size of 7, so the strokes
        // cover 0 to 9.
        p->drawRect(QRectF(n.left + w / 2.0 - 0.5, n.top + w / 2.0 - 0.5, n.Width() - w, n.Height() - w));
    }
}

void DC::Ellipse(const RECT& r)
{
    RECT n = r;
    NormalizeRect(n);
    if (n.IsEmpty()) return;
    QPainter* p = data_->Painter();
    if (!p) return;
    ApplyRop2(p, data_->rop2);
    p->setPen(data_->penStyle == PS_NULL ? QPen(Qt::NoPen) : MakePen(*data_));
    p->setBrush(data_->nullBrush ? QBrush(Qt::NoBrush) : QBrush(FromColorRef(data_->brushColor)));
    // With a pen the outline takes one pixel more than the size given, so both sizes are reduced
    // by one to stay inside the rectangle.
    if (data_->penStyle == PS_NULL) p->drawEllipse(ToQRect(n));
    else p->drawEllipse(QRect(n.left, n.top, n.Width() - 1, n.Height() - 1));
}

void DC::SetPixel(int32_t x, int32_t y, COLORREF color)
{
    QPainter* p = data_->Painter();
    if (!p) return;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(x, y, 1, 1), FromColorRef(color));
}

namespace {
// Pixel-exact inversions on an image: what XOR drawing on a raster surface does.
void InvertPixel(QImage& img, const QRect& clip, int x, int y)
{
    // The clip lies within the image, so this test also keeps the write inside the pixel memory.
    if (!clip.contains(x, y)) return;
    auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
    // Only the colour bits are flipped and alpha is left alone. Doing it twice restores the pixel,
    // which is how a focus frame is removed again.
    row[x] ^= 0x00FFFFFFu;
}

QRect DeviceRect(const DCData& d, const RECT& r)
{
    QRect q = d.Mapping().mapRect(ToQRect(r));
    return q;
}
}   // namespace

void DC::DrawFocusRect(const RECT& r)
{
    RECT n = r;
    NormalizeRect(n);
    if (n.IsEmpty()) return;
    QImage* img = data_->TargetImage();
    QRect q = DeviceRect(*data_, n);
    if (img && data_->external == nullptr) {
        if (!data_->selected.IsNull()) data_->selected.Data()->Touch();
        data_->End();   // direct pixel work: no painter may hold the image
        QRect clip = img->rect();
        // Pixels are written past the painter, so the clip has to be carried into device
        // coordinates here.
        if (data_->clipped) clip &= data_->Mapping().mapRect(data_->clip);
        const int l = q.left(), t = q.top(), rr = q.left() + q.width() - 1, b = q.top() + q.height() - 1;
        // A dotted frame: every other pixel along each edge, corners once.
        for (int x = l; x <= rr; x += 2) InvertPixel(*img, clip, x, t);
        // The dots follow one checkerboard measured from the top left corner, so the bottom row
        // starts a pixel later when its distance from the top is odd. For 5 × 4 pixels the top has
        // columns 0, 2, 4 and the bottom 1, 3. A single row is not done twice, which would undo
        // it.
        if (b != t)
            for (int x = l + ((b - t) % 2); x <= rr; x += 2) InvertPixel(*img, clip, x, b);
        for (int y = t + 2; y < b; y += 2) InvertPixel(*img, clip, l, y);
        // A single column is skipped for the same reason. Both side loops leave out the top and
        // bottom rows, whose corner pixels are already settled.
        if (rr != l)
            for (int y = t + 2 - ((rr - l) % 2); y < b; y += 2) {
                if (y <= t) continue;
                InvertPixel(*img, clip, rr, y);
            }
        return;
    }
    QPainter* p = data_->Painter();
    if (!p) return;
    // The rectangle is already in device coordinates, so the mapping must not be applied a second
    // time.
    p->setWorldTransform(QTransform());
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(QColor(255, 255, 255));
    pen.setDashPattern({1, 1});
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // An outline one pixel wide covers one pixel more than its rectangle in each direction, hence
    // the smaller size.
    p->drawRect(q.adjusted(0, 0, -1, -1));
}

void DC::InvertRect(const RECT& r)
{
    QPainter* p = data_->Painter();
    if (!p) return;
    // XOR with white flips every colour bit, so inverting the same area again restores it.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->fillRect(ToQRect(r), QColor(255, 255, 255));
}

namespace {
bool Blit(DCData& dst, const QRect& target, const DC* src, const QRect& source, DWORD rop, bool smooth)
{
    QPainter* p;
    // This operation uses the destination alone, so it is handled before the source is tested and
    // works with a null source.
    if (rop == DSTINVERT) {
        p = dst.Painter();
        if (!p) return false;
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(target, QColor(255, 255, 255));
        return true;
    }
    if (!src) return false;
    DCData* s = src->Data();
    QImage* simg = s->TargetImage();
    if (!simg || simg->isNull()) return false;
    // Source coordinates must be image pixels, so the source's mapping is applied here. The target
    // stays logical because the destination's painter maps it.
    QRect srcRect = s->Mapping().mapRect(source);
    QImage* dimg = dst.TargetImage();
    QImage detached;
    const QImage* from = simg;
    if (dimg == simg) {
        // Copying within one bitmap: take the source pixels first.
        detached = simg->copy(srcRect);
        // The copy starts at its own origin, so the source rectangle is moved there with its size
        // unchanged.
        from = &detached;
        srcRect = QRect(QPoint(0, 0), srcRect.size());
    }
    s->End();
    p = dst.Painter();
    if (!p) return false;
    switch (rop) {
    case SRCCOPY: p->setCompositionMode(QPainter::CompositionMode_Source); break;
    case SRCINVERT: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case SRCAND: p->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case SRCPAINT: p->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    // A rop not listed above is carried out as a plain copy.
    default: p->setCompositionMode(QPainter::CompositionMode_Source); break;
    }
    p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    // A source pixel of 0x00123456 thus arrives as 0xFF123456. The other operations draw the
    // source as it is.
    if (from->format() == QImage::Format_ARGB32 && rop == SRCCOPY) {
        // A block copy carries the colour bytes; a device bitmap reads them as opaque.
        QImage opaque = from->copy(srcRect).convertToFormat(QImage::Format_RGB32);
        p->drawImage(target, opaque);
    } else {
        p->drawImage(target, *from, srcRect);
    }
    return true;
}
}   // namespace

bool DC::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DC* src, int32_t sx, int32_t sy, DWORD rop)
{
    // An empty area counts as done, even without a source.
    if (w <= 0 || h <= 0) return true;
    return Blit(*data_, QRect(x, y, w, h), src, QRect(sx, sy, w, h), rop, false);
}

bool DC::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DC* src, int32_t sx, int32_t sy,
                    int32_t sw, int32_t sh, DWORD rop)
{
    if (w == 0 || h == 0 || sw <= 0 || sh <= 0) return true;
    return Blit(*data_, QRect(x, y, w, h), src, QRect(sx, sy, sw, sh), rop, false);
}

void DC::DrawBitmap(int32_t x, int32_t y, const GdiBitmap& bmp, int32_t sx, int32_t sy, int32_t w, int32_t h)
{
    if (bmp.IsNull() || w <= 0 || h <= 0) return;
    QPainter* p = data_->Painter();
    if (!p) return;
    // Drawn with the source-over mode from Painter(), so a bitmap with alpha is blended, unlike an
    // SRCCOPY through Blit(). The source position is in bitmap pixels.
    p->drawImage(QPoint(x, y), bmp.Data()->Pixels(), QRect(sx, sy, w, h));
}

void DC::SetAnisotropicMapping(POINT windowOrg, SIZE windowExt, POINT viewportOrg, SIZE viewportExt)
{
    data_->mapped = true;
    data_->windowOrg = windowOrg;
    data_->windowExt = windowExt;
    data_->viewportOrg = viewportOrg;
    data_->viewportExt = viewportExt;
}

void DC::ResetMapping() { data_->mapped = false; }

POINT DC::LogicalToDevice(POINT p) const
{
    const DCData& d = *data_;
    if (!d.mapped) return p;
    // Whole numbers rounded to the nearest: with a window extent of 3, a viewport extent of 2 and
    // both origins zero, 2 gives 4 / 3 and so 1.
    return POINT{MulDiv(p.x - d.windowOrg.x, d.viewportExt.cx, d.windowExt.cx) + d.viewportOrg.x,
                 MulDiv(p.y - d.windowOrg.y, d.viewportExt.cy, d.windowExt.cy) + d.viewportOrg.y};
}

POINT DC::DeviceToLogical(POINT p) const
{
    const DCData& d = *data_;
    if (!d.mapped) return p;
    // Rounding means a round trip need not return the same point: at those extents logical 1 goes
    // to device 1, which comes back as 2.
    return POINT{MulDiv(p.x - d.viewportOrg.x, d.windowExt.cx, d.viewportExt.cx) + d.windowOrg.x,
                 MulDiv(p.y - d.viewportOrg.y, d.windowExt.cy, d.viewportExt.cy) + d.windowOrg.y};
}

void DC::SetClipRect(const RECT& r)
{
    data_->clipped = true;
    // Kept in logical coordinates and applied under the mapping in force at each drawing call, so
    // a later change of mapping moves the clip too.
    data_->clip = ToQRect(r);
}

void DC::ResetClip() { data_->clipped = false; }

SIZE DC::SurfaceSize() const
{
    if (!data_->selected.IsNull()) return SIZE{data_->selected.Width(), data_->selected.Height()};
    if (data_->device) return SIZE{data_->device->width(), data_->device->height()};
    return SIZE{data_->surface.width(), data_->surface.height()};
}

MemoryDC::MemoryDC() = default;
MemoryDC::~MemoryDC() = default;

GdiBitmap MemoryDC::SelectBitmap(const GdiBitmap& bmp)
{
    // The open painter still targets the former bitmap; once it is ended, the next drawing call
    // opens one on the new bitmap.
    data_->End();
    GdiBitmap old = data_->selected;
    data_->selected = bmp;
    return old;
}

const GdiBitmap& MemoryDC::SelectedBitmap() const { return data_->selected; }

// Finishes pending painting so that the bitmap's pixels can be used directly; the next drawing
// call opens a painter again.
void MemoryDC::Flush() { data_->End(); }

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    // The result -1 stands for a zero divisor or an overflow, but it is also an ordinary result,
    // so callers cannot tell them apart by the value.
    if (c == 0) return -1;
    int64_t num = int64_t(a) * b;
    // The product of two 32-bit values fits in 64 bits. Division cuts toward zero, and the
    // remainder then decides the rounding: 5 / 2 gives 2 remainder 1 and becomes 3, while -5 / 2
    // becomes -3.
    int64_t q = num / c, r = num % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(int64_t(c))) q += ((num < 0) != (c < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return int32_t(q);
}
