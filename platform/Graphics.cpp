#include "platform/Graphics.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/detail/QtBridge.h"

using namespace platform_detail;

namespace platform_detail {

struct PathData {
    QPainterPath path;
    bool figureOpen = false;
};

struct GraphicsData {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
    DCData* dc = nullptr;
    QImage* image = nullptr;   // the target when it is an image
    QTransform base;           // the device context's mapping
    QTransform world;
    gdip::SmoothingMode smoothing = gdip::SmoothingModeNone;
    gdip::InterpolationMode interpolation = gdip::InterpolationModeBilinear;
    gdip::PixelOffsetMode pixelOffset = gdip::PixelOffsetModeDefault;
    gdip::TextRenderingHint textHint = gdip::TextRenderingHintSystemDefault;
    gdip::CompositingMode compositing = gdip::CompositingModeSourceOver;
    bool clipped = false;
    QRectF clip;
    gdip::Status status = gdip::Ok;

    bool Antialias() const
    {
        return smoothing == gdip::SmoothingModeAntiAlias || smoothing == gdip::SmoothingModeHighQuality;
    }
    bool HalfPixel() const
    {
        return pixelOffset == gdip::PixelOffsetModeHighQuality || pixelOffset == gdip::PixelOffsetModeHalf;
    }
    // Prepares the painter for one operation; null (and a status) when there is no target.
    // What was last applied to a painter of our own (a shared DC painter may be changed by others
    // between two calls, so it is always set in full).
    struct Applied {
        bool valid = false;
        QTransform transform;
        bool antialias = false, smooth = false, sourceCopy = false, clipped = false;
        QRectF clip;
        const FontData* font = nullptr;
        bool fontAntialias = true;
        QRgb pen = 0;
        bool penValid = false;
    } applied;

    // Prepares the painter for one operation; null (and a status) when there is no target.
    // `filter` off leaves images unfiltered whatever the interpolation mode (for draws where
    // filtering cannot change a pixel).
    QPainter* Begin(bool vector, bool filter = true)
    {
        if (!painter) {
            status = gdip::WrongState;
            return nullptr;
        }
        QTransform t = world * base;
        // Pixel centres lie on integer coordinates unless the half-pixel offset is asked for:
        // anti-aliased vectors are shifted so a one-pixel line at y = 5 covers row 5 only.
        if (vector && Antialias() && !HalfPixel()) t = QTransform::fromTranslate(0.5, 0.5) * t;
        const bool aa = vector && Antialias();
        const bool smooth = filter && interpolation != gdip::InterpolationModeNearestNeighbor;
        const bool copy = compositing == gdip::CompositingModeSourceCopy;
        if (!own) applied.valid = false;
        if (vector) applied.penValid = false;   // vector operations set pens of their own
        if (applied.valid && applied.transform == t && applied.antialias == aa && applied.smooth == smooth &&
            applied.sourceCopy == copy && applied.clipped == clipped && (!clipped || applied.clip == clip)) {
            status = gdip::Ok;
            return painter;
        }
        painter->setWorldTransform(t);
        painter->setRenderHint(QPainter::Antialiasing, aa);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter->setCompositionMode(copy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        painter->setOpacity(1.0);
        if (clipped) {
            painter->setWorldTransform(world * base);
            painter->setClipRect(clip);
            painter->setWorldTransform(t);
        } else {
            painter->setClipping(false);
        }
        applied.valid = own != nullptr;
        applied.transform = t;
        applied.antialias = aa;
        applied.smooth = smooth;
        applied.sourceCopy = copy;
        applied.clipped = clipped;
        applied.clip = clip;
        status = gdip::Ok;
        return painter;
    }

    // After a painter of our own was ended and begun again, or drawn on by hand.
    void Forget() { applied = Applied{}; }
};

}   // namespace platform_detail

namespace gdip {

namespace {

// The largest picture a sheet accepts, in megabytes at 4 bytes a pixel: the reader refuses to
// allocate more, whatever a format's own header check missed.
void RaiseImageAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(int(kPictureDecodeLimits.maxPixels * 4 / (1024 * 1024)));
    });
}

struct EncoderEntry {
    const char16_t* mime;
    const char* qtFormat;
    const char16_t* description;
};
const EncoderEntry kEncoders[] = {
    {u"image/bmp", "bmp", u"BMP"},
    {u"image/jpeg", "jpeg", u"JPEG"},
    {u"image/tiff", "tiff", u"TIFF"},
    {u"image/png", "png", u"PNG"},
};

CLSID EncoderId(size_t index)
{
    CLSID id;
    const char tag[] = "QuorlenEncoder";
    std::memcpy(id.bytes, tag, sizeof tag - 1);
    id.bytes[15] = uint8_t(index + 1);
    return id;
}

const EncoderEntry* FindEncoder(const CLSID& id)
{
    for (size_t i = 0; i < std::size(kEncoders); ++i)
        if (EncoderId(i) == id) return &kEncoders[i];
    return nullptr;
}

bool Supported(const char* format)
{
    static const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    return formats.contains(QByteArray(format));
}

// Converted in place where the pixel size allows, so that a large picture is not held twice.
QImage DecodedForDrawing(QImage img)
{
    if (img.isNull()) return img;
    img.convertTo(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return img;
}

bool WithinLimits(const QSize& size, const DecodeLimits& limits)
{
    return size.width() > 0 && size.height() > 0 && uint32_t(size.width()) <= limits.maxSide &&
           uint32_t(size.height()) <= limits.maxSide &&
           uint64_t(size.width()) * uint64_t(size.height()) <= limits.maxPixels;
}

// Decodes what the reader holds within the limits. The picture's claimed size is checked before
// any pixel is decoded; a format that does not tell its size first is checked after decoding,
// with the reader's allocation limit as the bound meanwhile.
Status DecodeWithin(QImageReader& reader, const DecodeLimits& limits, QImage& out, QSize& source)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    const QSize claimed = reader.size();
    // The size asked for by scaledWidth and scaledHeight, for a picture of a given size.
    auto scaledTo = [&limits](const QSize& size) {
        if (!limits.scaledWidth || !limits.scaledHeight) return size;
        return QSize(int(std::min<uint32_t>(uint32_t(size.width()), limits.scaledWidth)),
                     int(std::min<uint32_t>(uint32_t(size.height()), limits.scaledHeight)));
    };
    if (claimed.isValid()) {
        if (!WithinLimits(claimed, limits)) return ValueOverflow;
        if (limits.fitSide && (uint32_t(claimed.width()) > limits.fitSide || uint32_t(claimed.height()) > limits.fitSide))
            reader.setScaledSize(claimed.scaled(int(limits.fitSide), int(limits.fitSide), Qt::KeepAspectRatio)
                                     .expandedTo(QSize(1, 1)));
        else if (scaledTo(claimed) != claimed)
            reader.setScaledSize(scaledTo(claimed));
    }
    QImage q;
    if (!reader.read(&q) || q.isNull() || q.width() <= 0 || q.height() <= 0)
        return reader.error() == QImageReader::UnsupportedFormatError ? UnknownImageFormat : OutOfMemory;
    if (!claimed.isValid()) {
        if (!WithinLimits(q.size(), limits)) return ValueOverflow;
        if (limits.fitSide && (uint32_t(q.width()) > limits.fitSide || uint32_t(q.height()) > limits.fitSide)) {
            source = q.size();
            q = q.scaled(int(limits.fitSide), int(limits.fitSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        } else if (scaledTo(q.size()) != q.size()) {
            source = q.size();
            q = q.scaled(scaledTo(q.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    } else {
        source = claimed;
    }
    out = DecodedForDrawing(std::move(q));
    return out.isNull() ? OutOfMemory : Ok;
}

QBrush ToQBrush(const Brush* brush)
{
    if (!brush) return QBrush();
    if (brush->GetKind() == Brush::Solid)
        return QBrush(FromArgb(static_cast<const SolidBrush*>(brush)->GetColor()));
    auto* tb = static_cast<const TextureBrush*>(brush);
    if (!tb->Data()) return QBrush();
    return QBrush(tb->Data()->image);
}

QPen ToQPen(const Pen* pen)
{
    QPen p(FromArgb(pen->GetColor()));
    float w = pen->GetWidth();
    p.setWidthF(w < 1.0f ? 1.0 : double(w));
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    switch (pen->GetDashStyle()) {
    case DashStyleDash: p.setDashPattern({3, 1}); break;
    case DashStyleDot: p.setDashPattern({1, 1}); break;
    case DashStyleDashDot: p.setDashPattern({3, 1, 1, 1}); break;
    case DashStyleDashDotDot: p.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    default: p.setStyle(Qt::SolidLine); break;
    }
    return p;
}

// The shape of a line cap at point `at`, the line arriving from `from`; empty for flat caps.
QPainterPath CapShape(LineCap cap, QPointF at, QPointF from, double width)
{
    QPainterPath shape;
    QPointF d = at - from;
    double len = std::hypot(d.x(), d.y());
    if (len <= 0) return shape;
    QPointF u = d / len;              // along the line, outwards
    QPointF n(-u.y(), u.x());         // across
    double h = width / 2;
    switch (cap) {
    case LineCapSquare: {
        QPolygonF poly{at + n * h, at + n * h + u * h, at - n * h + u * h, at - n * h};
        shape.addPolygon(poly);
        break;
    }
    case LineCapRound:
        shape.addEllipse(at, h, h);
        break;
    case LineCapTriangle: {
        QPolygonF poly{at + n * h, at + u * h, at - n * h};
        shape.addPolygon(poly);
        break;
    }
    case LineCapSquareAnchor: {
        double s = width * 1.5;
        QPolygonF poly{at + n * s + u * s, at - n * s + u * s, at - n * s - u * s, at + n * s - u * s};
        shape.addPolygon(poly);
        break;
    }
    case LineCapRoundAnchor:
        shape.addEllipse(at, width, width);
        break;
    case LineCapDiamondAnchor: {
        double s = width * 1.5;
        QPolygonF poly{at + u * s, at + n * s, at - u * s, at - n * s};
        shape.addPolygon(poly);
        break;
    }
    case LineCapArrowAnchor: {
        double l = std::max(2.0, width * 2), b = std::max(2.0, width * 2);
        QPolygonF poly{at, at - u * l + n * (b / 2 + h / 2), at - u * l - n * (b / 2 + h / 2)};
        shape.addPolygon(poly);
        break;
    }
    default:
        break;
    }
    shape.closeSubpath();
    return shape;
}

void DrawCaps(QPainter* p, const Pen* pen, const QPointF* pts, int count)
{
    if (count < 2) return;
    LineCap sc = pen->GetStartCap(), ec = pen->GetEndCap();
    if (sc == LineCapFlat && ec == LineCapFlat) return;
    double w = std::max(1.0f, pen->GetWidth());
    QBrush b(FromArgb(pen->GetColor()));
    QPainterPath s = CapShape(sc, pts[0], pts[1], w);
    QPainterPath e = CapShape(ec, pts[count - 1], pts[count - 2], w);
    if (!s.isEmpty()) p->fillPath(s, b);
    if (!e.isEmpty()) p->fillPath(e, b);
}

std::vector<QPointF> ToQPoints(const PointF* pts, int count)
{
    std::vector<QPointF> v;
    v.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) v.emplace_back(pts[i].X, pts[i].Y);
    return v;
}
std::vector<PointF> ToPointsF(const Point* pts, int count)
{
    std::vector<PointF> v;
    v.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) v.push_back(PointF{float(pts[i].X), float(pts[i].Y)});
    return v;
}

}   // namespace

std::vector<ImageCodecInfo> GetImageEncoders()
{
    std::vector<ImageCodecInfo> list;
    for (size_t i = 0; i < std::size(kEncoders); ++i) {
        if (!Supported(kEncoders[i].qtFormat)) continue;
        list.push_back(ImageCodecInfo{EncoderId(i), kEncoders[i].mime, kEncoders[i].description});
    }
    return list;
}

// ---- Image -----------------------------------------------------------------------------------

Image::Image() = default;
Image::~Image() = default;

std::unique_ptr<Image> Image::FromFile(const WString& path, const DecodeLimits& limits)
{
    RaiseImageAllocationLimit();
    auto img = std::make_unique<Image>();
    // Read through our own reader: only a regular file, opened without blocking.
    std::string bytes;
    FileReadFailure why;
    if (!ReadWholeFile(path, bytes, size_t(1) << 30, &why)) {
        img->status_ = why.kind == FileReadFailure::Open ? FileNotFound
                       : why.kind == FileReadFailure::NotRegular ? AccessDenied
                                                                 : OutOfMemory;
        return img;
    }
    if (bytes.empty()) {
        img->status_ = UnknownImageFormat;
        return img;
    }
    return FromBytes(bytes.data(), bytes.size(), limits);
}

std::unique_ptr<Image> Image::FromBytes(const void* data, size_t size, const DecodeLimits& limits)
{
    RaiseImageAllocationLimit();
    auto img = std::make_unique<Image>();
    if (!data || size == 0 || size > size_t(INT32_MAX)) {
        img->status_ = InvalidParameter;
        return img;
    }
    QByteArray bytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage q;
    QSize source;
    const Status status = DecodeWithin(reader, limits, q, source);
    if (status != Ok) {
        img->status_ = status == OutOfMemory ? UnknownImageFormat : status;
        return img;
    }
    img->data_ = std::make_shared<ImageData>();
    img->data_->image = std::move(q);
    img->sourceWidth_ = uint32_t(source.width());
    img->sourceHeight_ = uint32_t(source.height());
    return img;
}

uint32_t Image::GetWidth() const { return data_ ? uint32_t(data_->image.width()) : 0; }
uint32_t Image::GetHeight() const { return data_ ? uint32_t(data_->image.height()) : 0; }
bool Image::IsNull() const { return !data_ || data_->image.isNull(); }

Status Image::SaveToBytes(std::string& out, const CLSID& encoder) const
{
    const EncoderEntry* e = FindEncoder(encoder);
    if (!e || !Supported(e->qtFormat)) return FileNotFound;
    if (IsNull()) return InvalidParameter;
    QImage img = data_->image;
    const bool keepsAlpha = std::strcmp(e->qtFormat, "png") == 0 || std::strcmp(e->qtFormat, "tiff") == 0;
    if (keepsAlpha) {
        if (img.format() == QImage::Format_ARGB32_Premultiplied) img = img.convertToFormat(QImage::Format_ARGB32);
    } else if (img.hasAlphaChannel()) {
        // Formats without alpha keep each pixel's colour bytes, as the platform's encoders do.
        if (img.format() != QImage::Format_ARGB32) img = img.convertToFormat(QImage::Format_ARGB32);
        img = img.convertToFormat(QImage::Format_RGB32);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return OutOfMemory;
    QImageWriter writer(&buffer, e->qtFormat);
    if (!writer.write(img)) return Win32Error;
    buffer.close();
    out.assign(bytes.constData(), size_t(bytes.size()));
    return Ok;
}

Status Image::SaveToFile(const WString& path, const CLSID& encoder) const
{
    std::string bytes;
    Status s = SaveToBytes(bytes, encoder);
    if (s != Ok) return s;
    return WriteFileAtomic(path, bytes.data(), bytes.size()) ? Ok : Win32Error;
}

std::unique_ptr<Image> Image::Clone() const
{
    auto img = std::make_unique<Image>();
    img->status_ = status_;
    if (data_) {
        img->data_ = std::make_shared<ImageData>();
        img->data_->image = data_->image.copy();
    }
    return img;
}

// ---- Bitmap ----------------------------------------------------------------------------------

namespace {
QImage::Format QtFormatOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat32bppPARGB: return QImage::Format_ARGB32_Premultiplied;
    case PixelFormat64bppPARGB: return QImage::Format_RGBA64_Premultiplied;
    default: return QImage::Format_ARGB32;
    }
}
size_t PageSize()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}
size_t RoundToPages(size_t bytes) { return (bytes + PageSize() - 1) / PageSize() * PageSize(); }
// Gives the whole pages within bytes [from, to) of a mapping back (they read as zero after);
// the page-aligned range given back, empty (first >= last) when there is none.
std::pair<size_t, size_t> GiveBackPages(uint8_t* base, size_t from, size_t to)
{
    const size_t page = PageSize();
    const size_t first = (from + page - 1) / page * page, last = to / page * page;
    if (first < last) madvise(base + first, last - first, MADV_DONTNEED);
    return {first, last};
}
}   // namespace

}   // namespace gdip

platform_detail::ImageData::~ImageData()
{
    image = QImage();
    if (!mapping) return;
    if (reusable && written && KeepSpareMapping(mapping, mapped)) return;
    ReleaseMapping(mapping, mapped);
}

namespace gdip {

std::unique_ptr<Bitmap> Bitmap::MakeGrowable(int32_t width, int32_t height, PixelFormat format, int32_t roomWidth)
{
    // Rows of 32-bit pixels only.
    if (format == PixelFormat64bppPARGB) return nullptr;
    roomWidth = std::max(roomWidth, width);
    if (width <= 0 || height <= 0 || size_t(roomWidth) > size_t(INT32_MAX) / 4) return nullptr;
    const size_t stride = size_t(roomWidth) * 4, length = RoundToPages(stride * size_t(height));
    // Fresh anonymous memory reads as zero and takes room only where it is written.
    void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) return nullptr;
    auto bitmap = std::unique_ptr<Bitmap>(new Bitmap(width, 0, format));
    bitmap->status_ = Ok;
    bitmap->data_ = std::make_shared<ImageData>();
    bitmap->data_->mapping = at;
    bitmap->data_->mapped = length;
    bitmap->data_->image = QImage(static_cast<uchar*>(at), width, height, qsizetype(stride), QtFormatOf(format));
    if (bitmap->data_->image.isNull()) return nullptr;
    return bitmap;
}

bool Bitmap::IsGrowable() const { return data_ && data_->mapping; }

Status Bitmap::GrowRows(int32_t height)
{
    if (!IsGrowable()) return NotImplemented;
    QImage& image = data_->image;
    if (height <= image.height()) return Ok;
    const size_t stride = size_t(image.bytesPerLine()), length = RoundToPages(stride * size_t(height));
    void* at = data_->mapping;
    if (length > data_->mapped) {
        // The kernel moves the pages themselves: no pixel is copied.
        at = mremap(data_->mapping, data_->mapped, length, MREMAP_MAYMOVE);
        if (at == MAP_FAILED) return OutOfMemory;
        data_->mapping = at;
        data_->mapped = length;
    }
    const QImage::Format format = image.format();
    const int width = image.width();
    image = QImage(static_cast<uchar*>(at), width, height, qsizetype(stride), format);
    data_->Touch();
    return image.isNull() ? OutOfMemory : Ok;
}

Status Bitmap::SetColumns(int32_t width)
{
    if (!IsGrowable()) return NotImplemented;
    QImage& image = data_->image;
    const size_t stride = size_t(image.bytesPerLine());
    if (width <= 0 || size_t(width) * 4 > stride) return OutOfMemory;
    const int old = image.width(), height = image.height();
    if (width == old) return Ok;
    auto* base = static_cast<uint8_t*>(data_->mapping);
    if (width < old) {
        for (int y = 0; y < height; ++y) std::memset(base + size_t(y) * stride + size_t(width) * 4, 0, size_t(old - width) * 4);
    }
    const QImage::Format format = image.format();
    image = QImage(base, width, height, qsizetype(stride), format);
    data_->Touch();
    return image.isNull() ? OutOfMemory : Ok;
}

void Bitmap::ReleaseRows(int32_t top, int32_t bottom)
{
    if (IsNull()) return;
    QImage& image = data_->image;
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    if (top >= bottom) return;
    data_->Touch();
    const size_t stride = size_t(image.bytesPerLine());
    auto* base = static_cast<uint8_t*>(IsGrowable() ? data_->mapping : image.bits());
    const size_t from = size_t(top) * stride, to = size_t(bottom) * stride;
    if (!IsGrowable()) {
        std::memset(base + from, 0, to - from);
        return;
    }
    // Whole pages go back (they read as zero afterwards); the bytes of pages shared with rows
    // that stay are cleared.
    const auto [first, last] = GiveBackPages(base, from, to);
    if (first >= last) {
        std::memset(base + from, 0, to - from);
        return;
    }
    std::memset(base + from, 0, first - from);
    std::memset(base + last, 0, to - last);
}

void Bitmap::GiveBackColumns(int32_t left, int32_t right)
{
    if (!IsGrowable()) return;
    const QImage& image = data_->image;
    left = std::max(left, 0);
    right = std::min(right, image.width());
    if (left >= right) return;
    data_->Touch();
    const size_t stride = size_t(image.bytesPerLine());
    auto* base = static_cast<uint8_t*>(data_->mapping);
    for (int y = 0; y < image.height(); ++y)
        GiveBackPages(base, size_t(y) * stride + size_t(left) * 4, size_t(y) * stride + size_t(right) * 4);
}

Bitmap::Bitmap(int32_t width, int32_t height, PixelFormat format)
{
    if (width <= 0 || height <= 0) {
        status_ = InvalidParameter;
        return;
    }
    QImage q(width, height, QtFormatOf(format));
    if (q.isNull()) {
        status_ = OutOfMemory;
        return;
    }
    q.fill(0u);
    data_ = std::make_shared<ImageData>();
    data_->image = std::move(q);
}

Bitmap::Bitmap(const GdiBitmap& bitmap)
{
    if (bitmap.IsNull()) {
        status_ = InvalidParameter;
        return;
    }
    QImage q = bitmap.Data()->Pixels().convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
    if (q.isNull()) {
        status_ = OutOfMemory;
        return;
    }
    data_ = std::make_shared<ImageData>();
    data_->image = std::move(q);
}

Bitmap::Bitmap(const Image& image)
{
    if (image.IsNull()) {
        status_ = InvalidParameter;
        return;
    }
    QImage q = image.Data()->image.convertToFormat(QImage::Format_ARGB32);
    if (q.isNull()) {
        status_ = OutOfMemory;
        return;
    }
    data_ = std::make_shared<ImageData>();
    data_->image = std::move(q);
}

PixelFormat Bitmap::GetPixelFormat() const
{
    if (IsNull()) return PixelFormat32bppARGB;
    if (data_->image.format() == QImage::Format_ARGB32_Premultiplied) return PixelFormat32bppPARGB;
    if (data_->image.format() == QImage::Format_RGBA64_Premultiplied) return PixelFormat64bppPARGB;
    return PixelFormat32bppARGB;
}

Status Bitmap::FlattenOnto(ARGB background)
{
    if (IsNull() || data_->image.format() != QImage::Format_ARGB32) return InvalidParameter;
    QImage& img = data_->image;
    const uint32_t under[3] = {(background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF};
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t p = row[x], a = p >> 24;
            if (a == 255) continue;
            uint32_t out = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
                out |= ((v * a + under[c] * (255 - a) + 127) / 255) << (16 - 8 * c);
            }
            row[x] = out;
        }
    }
    return Ok;
}

Status Bitmap::ConvertFormat(PixelFormat format)
{
    if (IsNull()) return InvalidParameter;
    const QImage::Format qf = QtFormatOf(format);
    data_->image.convertTo(qf);
    return data_->image.isNull() || data_->image.format() != qf ? OutOfMemory : Ok;
}

Status Bitmap::CopyStraightFrom(const Bitmap& from, const Rect& source, int32_t x, int32_t y, ARGB transparent)
{
    if (IsNull() || from.IsNull() || data_->image.format() != QImage::Format_ARGB32) return InvalidParameter;
    const QImage& src = from.data_->image;
    QImage& dst = data_->image;
    // The part of the source that exists, then the part of that which lands inside this bitmap.
    const QRect part = QRect(source.X, source.Y, source.Width, source.Height) & src.rect();
    const int32_t x0 = std::max(0, x + part.left() - source.X), y0 = std::max(0, y + part.top() - source.Y);
    const int32_t x1 = std::min(dst.width(), x + part.right() + 1 - source.X);
    const int32_t y1 = std::min(dst.height(), y + part.bottom() + 1 - source.Y);
    if (part.isEmpty() || x0 >= x1 || y0 >= y1) return Ok;
    const bool wide = src.format() == QImage::Format_RGBA64_Premultiplied;
    const bool premultiplied = src.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage plain = wide || src.depth() == 32 ? QImage() : src.convertToFormat(QImage::Format_ARGB32);
    for (int32_t row = y0; row < y1; ++row) {
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(row)) + x0;
        const int32_t sy = row - y + source.Y, sx = x0 - x + source.X;
        if (wide) {
            const auto* in = reinterpret_cast<const QRgba64*>(src.constScanLine(sy)) + sx;
            for (int32_t i = 0; i < x1 - x0; ++i) {
                const QRgba64 p = in[i];
                if (p.alpha() == 0) out[i] = transparent;
                else if (p.isOpaque()) out[i] = p.toArgb32();
                else out[i] = p.unpremultiplied().toArgb32();
            }
        } else {
            const QImage& s = plain.isNull() ? src : plain;
            const auto* in = reinterpret_cast<const uint32_t*>(s.constScanLine(sy)) + sx;
            for (int32_t i = 0; i < x1 - x0; ++i) {
                const uint32_t p = premultiplied ? qUnpremultiply(in[i]) : in[i];
                out[i] = (p >> 24) == 0 ? transparent : p;
            }
        }
    }
    return Ok;
}

Status Bitmap::GetPixel(int32_t x, int32_t y, ARGB* color) const
{
    if (IsNull() || !color || x < 0 || y < 0 || x >= int32_t(GetWidth()) || y >= int32_t(GetHeight()))
        return InvalidParameter;
    if (data_->image.depth() != 32) {
        *color = data_->image.pixelColor(x, y).rgba();
        return Ok;
    }
    const uint32_t v = reinterpret_cast<const uint32_t*>(data_->image.constScanLine(y))[x];
    *color = data_->image.format() == QImage::Format_ARGB32_Premultiplied ? qUnpremultiply(v) : v;
    return Ok;
}

Status Bitmap::SetPixel(int32_t x, int32_t y, ARGB color)
{
    if (IsNull() || x < 0 || y < 0 || x >= int32_t(GetWidth()) || y >= int32_t(GetHeight()))
        return InvalidParameter;
    data_->Touch();
    if (data_->image.depth() != 32) {
        data_->image.setPixelColor(x, y, QColor::fromRgba(color));
        return Ok;
    }
    reinterpret_cast<uint32_t*>(data_->image.scanLine(y))[x] =
        data_->image.format() == QImage::Format_ARGB32_Premultiplied ? qPremultiply(color) : color;
    return Ok;
}

uint32_t* Bitmap::Bits()
{
    if (IsNull() || data_->image.depth() != 32) return nullptr;
    data_->Touch();
    return reinterpret_cast<uint32_t*>(data_->image.bits());
}
const uint32_t* Bitmap::Bits() const
{
    return IsNull() || data_->image.depth() != 32 ? nullptr
                                                  : reinterpret_cast<const uint32_t*>(data_->image.constBits());
}
int32_t Bitmap::Stride() const { return IsNull() ? 0 : int32_t(data_->image.bytesPerLine() / 4); }

TextureBrush::TextureBrush(const Image* image)
{
    if (image && !image->IsNull()) {
        data_ = std::make_shared<ImageData>();
        data_->image = image->Data()->image;
    }
}

TextureBrush::TextureBrush(const GdiBitmap& bitmap)
{
    if (!bitmap.IsNull()) {
        data_ = std::make_shared<ImageData>();
        data_->image = bitmap.Data()->Pixels();
    }
}

Font::Font(const LOGFONTW& lf) : font_(lf) {}

// ---- GraphicsPath ------------------------------------------------------------------------------

GraphicsPath::GraphicsPath(FillMode mode) : data_(std::make_unique<PathData>())
{
    SetFillMode(mode);
}
GraphicsPath::~GraphicsPath() = default;

Status GraphicsPath::AddArc(const RectF& r, float startAngle, float sweepAngle)
{
    QRectF box(r.X, r.Y, r.Width, r.Height);
    if (r.Width <= 0 || r.Height <= 0) {
        // A box without area leaves only its corner.
        QPointF p(r.X, r.Y);
        if (data_->figureOpen) data_->path.lineTo(p);
        else data_->path.moveTo(p);
        data_->figureOpen = true;
        return Ok;
    }
    // Our angles run clockwise on screen, Qt's counter-clockwise.
    if (!data_->figureOpen) data_->path.arcMoveTo(box, -startAngle);
    data_->path.arcTo(box, -startAngle, -sweepAngle);
    data_->figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddArc(int32_t x, int32_t y, int32_t w, int32_t h, float start, float sweep)
{
    return AddArc(RectF(float(x), float(y), float(w), float(h)), start, sweep);
}

Status GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    if (data_->figureOpen) data_->path.lineTo(x1, y1);
    else data_->path.moveTo(x1, y1);
    data_->path.lineTo(x2, y2);
    data_->figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return AddLine(float(x1), float(y1), float(x2), float(y2));
}

Status GraphicsPath::AddLines(const PointF* points, int count)
{
    if (!points || count < 1) return InvalidParameter;
    for (int i = 0; i < count; ++i) {
        if (i == 0 && !data_->figureOpen) data_->path.moveTo(points[0].X, points[0].Y);
        else data_->path.lineTo(points[i].X, points[i].Y);
    }
    data_->figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& r)
{
    data_->path.addRect(QRectF(r.X, r.Y, r.Width, r.Height));
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddEllipse(const RectF& r)
{
    // Starts at the rightmost point and runs clockwise on screen.
    QRectF box(r.X, r.Y, r.Width, r.Height);
    data_->path.arcMoveTo(box, 0);
    data_->path.arcTo(box, 0, -360);
    data_->path.closeSubpath();
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, int count)
{
    if (!points || count < 3) return InvalidParameter;
    data_->path.moveTo(points[0].X, points[0].Y);
    for (int i = 1; i < count; ++i) data_->path.lineTo(points[i].X, points[i].Y);
    data_->path.closeSubpath();
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddPolygon(const Point* points, int count)
{
    if (!points || count < 3) return InvalidParameter;
    std::vector<PointF> f = ToPointsF(points, count);
    return AddPolygon(f.data(), count);
}

Status GraphicsPath::StartFigure()
{
    data_->figureOpen = false;
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    data_->path.closeSubpath();
    data_->figureOpen = false;
    return Ok;
}

FillMode GraphicsPath::GetFillMode() const
{
    return data_->path.fillRule() == Qt::WindingFill ? FillModeWinding : FillModeAlternate;
}

void GraphicsPath::SetFillMode(FillMode m)
{
    data_->path.setFillRule(m == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

int GraphicsPath::GetPointCount() const { return data_->path.elementCount(); }

RectF GraphicsPath::GetBounds() const
{
    QRectF b = data_->path.boundingRect();
    return RectF(float(b.x()), float(b.y()), float(b.width()), float(b.height()));
}

bool GraphicsPath::IsVisible(float x, float y) const { return data_->path.contains(QPointF(x, y)); }

// ---- Matrix -------------------------------------------------------------------------------

namespace {
void Mul(const float a[6], const float b[6], float out[6])
{
    float r[6] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                  a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
                  a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    std::memcpy(out, r, sizeof r);
}
}   // namespace

Status Matrix::Multiply(const Matrix& other, MatrixOrder order)
{
    if (order == MatrixOrderPrepend) Mul(other.m_, m_, m_);
    else Mul(m_, other.m_, m_);
    return Ok;
}

Status Matrix::Translate(float dx, float dy, MatrixOrder order)
{
    return Multiply(Matrix(1, 0, 0, 1, dx, dy), order);
}

Status Matrix::Rotate(float angle, MatrixOrder order)
{
    const double rad = double(angle) * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(rad)), s = float(std::sin(rad));
    return Multiply(Matrix(c, s, -s, c, 0, 0), order);
}

Status Matrix::RotateAt(float angle, const PointF& center, MatrixOrder order)
{
    if (order == MatrixOrderPrepend) {
        Translate(center.X, center.Y, MatrixOrderPrepend);
        Rotate(angle, MatrixOrderPrepend);
        return Translate(-center.X, -center.Y, MatrixOrderPrepend);
    }
    Translate(-center.X, -center.Y, MatrixOrderAppend);
    Rotate(angle, MatrixOrderAppend);
    return Translate(center.X, center.Y, MatrixOrderAppend);
}

Status Matrix::Scale(float sx, float sy, MatrixOrder order) { return Multiply(Matrix(sx, 0, 0, sy, 0, 0), order); }

Status Matrix::Reset()
{
    *this = Matrix();
    return Ok;
}

Status Matrix::Invert()
{
    const float det = m_[0] * m_[3] - m_[1] * m_[2];
    if (det == 0) return InvalidParameter;
    float r[6] = {m_[3] / det, -m_[1] / det, -m_[2] / det, m_[0] / det, 0, 0};
    r[4] = -(m_[4] * r[0] + m_[5] * r[2]);
    r[5] = -(m_[4] * r[1] + m_[5] * r[3]);
    std::memcpy(m_, r, sizeof r);
    return Ok;
}

Status Matrix::TransformPoints(PointF* points, int count) const
{
    if (!points || count < 0) return InvalidParameter;
    for (int i = 0; i < count; ++i) {
        const float x = points[i].X, y = points[i].Y;
        points[i].X = x * m_[0] + y * m_[2] + m_[4];
        points[i].Y = x * m_[1] + y * m_[3] + m_[5];
    }
    return Ok;
}

Status Matrix::TransformPoints(Point* points, int count) const
{
    if (!points || count < 0) return InvalidParameter;
    for (int i = 0; i < count; ++i) {
        const float x = float(points[i].X), y = float(points[i].Y);
        points[i].X = int32_t(std::floor(x * m_[0] + y * m_[2] + m_[4] + 0.5f));
        points[i].Y = int32_t(std::floor(x * m_[1] + y * m_[3] + m_[5] + 0.5f));
    }
    return Ok;
}

void Matrix::GetElements(float out[6]) const { std::memcpy(out, m_, sizeof m_); }

// ---- Graphics -----------------------------------------------------------------------------

Graphics::Graphics(Image* image) : data_(std::make_unique<GraphicsData>())
{
    if (!image || image->IsNull()) {
        data_->status = InvalidParameter;
        return;
    }
    image->Data()->Touch();
    data_->image = &image->Data()->image;
    data_->own = std::make_unique<QPainter>();
    if (!data_->own->begin(data_->image)) {
        data_->own.reset();
        data_->status = GenericError;
        return;
    }
    data_->painter = data_->own.get();
}

Graphics::Graphics(DC* dc) : data_(std::make_unique<GraphicsData>())
{
    if (!dc) {
        data_->status = InvalidParameter;
        return;
    }
    data_->dc = dc->Data();
    data_->painter = data_->dc->Painter();
    if (!data_->painter) {
        data_->status = InvalidParameter;
        return;
    }
    data_->image = data_->dc->external ? nullptr : data_->dc->TargetImage();
    data_->base = data_->dc->Mapping();
    data_->painter->save();
}

Graphics::~Graphics()
{
    if (data_->own) {
        data_->own->end();
    } else if (data_->painter) {
        data_->painter->restore();
    }
}

Status Graphics::GetLastStatus() const { return data_->status; }
void Graphics::SetLastStatus(Status s) { data_->status = s; }

Status Graphics::Clear(ARGB color)
{
    if (!data_->painter) return data_->status = WrongState;
    if (data_->own && data_->image && data_->image->depth() == 32 && !data_->clipped) {
        // Direct fill: keeps the colour bytes of a transparent colour (0x00FFFFFF stays white).
        data_->own->end();
        data_->image->fill(data_->image->format() == QImage::Format_ARGB32_Premultiplied ? qPremultiply(color)
                                                                                        : uint32_t(color));
        data_->own->begin(data_->image);
        data_->Forget();
        return data_->status = Ok;
    }
    QPainter* p = data_->Begin(false);
    p->setWorldTransform(data_->base);
    p->setCompositionMode(QPainter::CompositionMode_Source);
    QRect all(0, 0, p->device()->width(), p->device()->height());
    p->fillRect(data_->base.inverted().mapRect(all), FromArgb(color));
    return data_->status = Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode m)
{
    data_->smoothing = m == SmoothingModeDefault || m == SmoothingModeHighSpeed ? SmoothingModeNone : m;
    return Ok;
}
SmoothingMode Graphics::GetSmoothingMode() const { return data_->smoothing; }
Status Graphics::SetInterpolationMode(InterpolationMode m)
{
    data_->interpolation = m;
    return Ok;
}
Status Graphics::SetPixelOffsetMode(PixelOffsetMode m)
{
    data_->pixelOffset = m;
    return Ok;
}
Status Graphics::SetTextRenderingHint(TextRenderingHint h)
{
    data_->textHint = h;
    return Ok;
}
Status Graphics::SetCompositingMode(CompositingMode m)
{
    data_->compositing = m;
    return Ok;
}

namespace {
QTransform ToQTransform(const Matrix& m)
{
    float e[6];
    m.GetElements(e);
    return QTransform(e[0], e[1], e[2], e[3], e[4], e[5]);
}
}   // namespace

Status Graphics::SetTransform(const Matrix* m)
{
    if (!m) return InvalidParameter;
    data_->world = ToQTransform(*m);
    return Ok;
}
Status Graphics::ResetTransform()
{
    data_->world = QTransform();
    return Ok;
}
Status Graphics::TranslateTransform(float dx, float dy, MatrixOrder order)
{
    QTransform t = QTransform::fromTranslate(dx, dy);
    data_->world = order == MatrixOrderPrepend ? t * data_->world : data_->world * t;
    return Ok;
}
Status Graphics::RotateTransform(float angle, MatrixOrder order)
{
    Matrix r;
    r.Rotate(angle);
    QTransform t = ToQTransform(r);
    data_->world = order == MatrixOrderPrepend ? t * data_->world : data_->world * t;
    return Ok;
}
Status Graphics::ScaleTransform(float sx, float sy, MatrixOrder order)
{
    QTransform t = QTransform::fromScale(sx, sy);
    data_->world = order == MatrixOrderPrepend ? t * data_->world : data_->world * t;
    return Ok;
}
Status Graphics::SetClip(const RectF& r)
{
    data_->clipped = true;
    data_->clip = QRectF(r.X, r.Y, r.Width, r.Height);
    return Ok;
}
Status Graphics::GetVisibleClipBounds(RectF* bounds) const
{
    if (!bounds || !data_->painter || !data_->painter->device()) return InvalidParameter;
    const QPaintDevice* device = data_->painter->device();
    const QTransform toDevice = data_->world * data_->base;
    bool invertible = false;
    const QTransform toWorld = toDevice.inverted(&invertible);
    if (!invertible) return InvalidParameter;
    QRectF seen = toWorld.mapRect(QRectF(0, 0, device->width(), device->height()));
    // The clip is given, and applied, in world coordinates.
    if (data_->clipped) seen &= data_->clip;
    *bounds = RectF(float(seen.x()), float(seen.y()), float(seen.width()), float(seen.height()));
    return Ok;
}

Status Graphics::ResetClip()
{
    data_->clipped = false;
    return Ok;
}

namespace {
// Draws a source rectangle of an image into a destination rectangle. A large reduction is
// filtered first, as the high-quality modes do, so that thin strokes do not vanish.
Status DrawScaled(GraphicsData& g, const QImage& img, const QRectF& dest, const QRectF& src)
{
    if (img.isNull()) return g.status = InvalidParameter;
    if (dest.width() == 0 || dest.height() == 0 || src.width() <= 0 || src.height() <= 0)
        return g.status = Ok;
    // The image or a whole-pixel part of it at its own size at whole pixels: filtering changes
    // nothing there, and without it the painter blends the pixels straight in instead of sampling
    // them as a texture (which it splits over threads for a tall part, costing more than it saves).
    const QRectF whole(img.rect());
    const bool wholePixels = src.x() == std::floor(src.x()) && src.y() == std::floor(src.y()) &&
                             src.width() == std::floor(src.width()) && src.height() == std::floor(src.height());
    if (dest.size() == src.size() && wholePixels && whole.contains(src)) {
        const QTransform t = g.world * g.base;
        const QPointF at = t.map(dest.topLeft());
        if (t.type() <= QTransform::TxTranslate && at.x() == std::floor(at.x()) && at.y() == std::floor(at.y())) {
            QPainter* p = g.Begin(false, false);
            if (!p) return g.status;
            if (src == whole)
                p->drawImage(dest.topLeft(), img);
            else
                p->drawImage(dest.topLeft(), img, src);
            return g.status = Ok;
        }
    }
    QPainter* p = g.Begin(false);
    if (!p) return g.status;
    const QTransform& t = p->worldTransform();
    const bool smooth = g.interpolation != gdip::InterpolationModeNearestNeighbor;
    if (smooth && t.type() <= QTransform::TxScale) {
        const double dw = std::abs(dest.width() * t.m11()), dh = std::abs(dest.height() * t.m22());
        if (dw < src.width() * 0.5 || dh < src.height() * 0.5) {
            // Only the part of the source is scaled; a part inside the image is read in place.
            const QRect part = src.toAlignedRect();
            const QSize to(std::max(1, int(std::lround(dw))), std::max(1, int(std::lround(dh))));
            const bool inside = img.rect().contains(part) && img.depth() == 32;
            const QImage view = inside ? QImage(img.constBits() + qsizetype(part.top()) * img.bytesPerLine() +
                                                    qsizetype(part.left()) * 4,
                                                part.width(), part.height(), img.bytesPerLine(), img.format())
                                       : img.copy(part);
            const QImage scaled = part == img.rect() ? img.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                                     : view.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            p->drawImage(dest, scaled, QRectF(0, 0, scaled.width(), scaled.height()));
            return g.status = Ok;
        }
    }
    p->drawImage(dest, img, src);
    return g.status = Ok;
}
}   // namespace

Status Graphics::DrawImage(const Image* image, float x, float y)
{
    if (!image || image->IsNull()) return data_->status = InvalidParameter;
    const QImage& img = image->Data()->image;
    return DrawScaled(*data_, img, QRectF(x, y, img.width(), img.height()), QRectF(img.rect()));
}

Status Graphics::DrawImage(const Image* image, const RectF& dest)
{
    if (!image || image->IsNull()) return data_->status = InvalidParameter;
    const QImage& img = image->Data()->image;
    return DrawScaled(*data_, img, QRectF(dest.X, dest.Y, dest.Width, dest.Height), QRectF(img.rect()));
}

Status Graphics::DrawImage(const Image* image, const Rect& dest)
{
    return DrawImage(image, RectF(float(dest.X), float(dest.Y), float(dest.Width), float(dest.Height)));
}

Status Graphics::DrawImage(const Image* image, const RectF& dest, float sx, float sy, float sw, float sh, Unit)
{
    if (!image || image->IsNull()) return data_->status = InvalidParameter;
    return DrawScaled(*data_, image->Data()->image, QRectF(dest.X, dest.Y, dest.Width, dest.Height),
                      QRectF(sx, sy, sw, sh));
}

Status Graphics::DrawImage(const Image* image, const Rect& dest, int32_t sx, int32_t sy, int32_t sw,
                           int32_t sh, Unit unit)
{
    return DrawImage(image, RectF(float(dest.X), float(dest.Y), float(dest.Width), float(dest.Height)),
                     float(sx), float(sy), float(sw), float(sh), unit);
}

Status Graphics::DrawImage(const Image* image, const PointF* pts, int count)
{
    if (!image || image->IsNull() || !pts || count != 3) return data_->status = InvalidParameter;
    const QImage& img = image->Data()->image;
    const double w = img.width(), h = img.height();
    QTransform onto((pts[1].X - pts[0].X) / w, (pts[1].Y - pts[0].Y) / w, (pts[2].X - pts[0].X) / h,
                    (pts[2].Y - pts[0].Y) / h, pts[0].X, pts[0].Y);
    if (onto.m11() == 0 && onto.m12() == 0) return data_->status = Ok;
    if (onto.type() <= QTransform::TxScale && onto.m11() > 0 && onto.m22() > 0) {
        // An axis-aligned placement that does not mirror is an ordinary stretch.
        return DrawScaled(*data_, img, onto.mapRect(QRectF(0, 0, w, h)), QRectF(img.rect()));
    }
    QPainter* p = data_->Begin(false);
    if (!p) return data_->status;
    // The surface's own transform is what the next operation expects to find again.
    const QTransform surface = p->worldTransform();
    p->setWorldTransform(onto * surface);
    p->drawImage(QRectF(0, 0, w, h), img);
    p->setWorldTransform(surface);
    return data_->status = Ok;
}

Status Graphics::DrawImage(const Image* image, const Point* pts, int count)
{
    if (!pts || count != 3) return data_->status = InvalidParameter;
    PointF f[3];
    for (int i = 0; i < 3; ++i) f[i] = PointF{float(pts[i].X), float(pts[i].Y)};
    return DrawImage(image, f, 3);
}

namespace {
// A device bitmap drawn much smaller than it is (less than half in either direction) is first
// reduced by whole blocks of kx × ky pixels, powers of two (each pixel of the reduced picture the
// average of its block, the blocks counted from the source's top-left pixel), then drawn
// filtered: each pixel
// that reaches the screen depends on a few blocks near it alone, so the drawing can be made in
// bands (DrawBitmapInBands) with every pixel the same.
struct Blocks {
    int kx = 1, ky = 1;
    QRect part;          // the blocks, in the image
    QRectF inReduced;    // the source rectangle in the reduced picture
};
bool BlocksFor(const QRectF& src, double dw, double dh, const QRect& image, Blocks& b)
{
    // Blocks of a power of two: the toolkit's reduction by such a whole number weighs the
    // block's pixels alone (by others it gives the next block's first pixel a little weight).
    auto blockOf = [](double ratio) {
        int k = 1;
        while (k < (1 << 20) && double(k) * 2 <= ratio) k *= 2;
        return k;
    };
    b.kx = blockOf(src.width() / std::max(dw, 1e-9));
    b.ky = blockOf(src.height() / std::max(dh, 1e-9));
    const double x0 = std::floor(src.left()), y0 = std::floor(src.top());
    const double w = std::ceil((src.right() - x0) / b.kx), h = std::ceil((src.bottom() - y0) / b.ky);
    if (std::abs(x0) > 1e9 || std::abs(y0) > 1e9 || w * b.kx > 1e9 || h * b.ky > 1e9) return false;
    b.part = QRect(int(x0), int(y0), int(w) * b.kx, int(h) * b.ky);
    b.inReduced = QRectF((src.left() - x0) / b.kx, (src.top() - y0) / b.ky, src.width() / b.kx, src.height() / b.ky);
    return image.contains(b.part);
}

// The reduction of a part of an image by its blocks (its size a whole number of them).
QImage ReducedByBlocks(const QImage& view, int kx, int ky)
{
    return view.scaled(QSize(view.width() / kx, view.height() / ky), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Whether a draw at this transform reduces by more than half.
bool Reduces(const QTransform& t, const QRectF& dest, const QRectF& src, double& dw, double& dh)
{
    dw = std::abs(dest.width() * t.m11());
    dh = std::abs(dest.height() * t.m22());
    return dw < src.width() * 0.5 || dh < src.height() * 0.5;
}
}   // namespace

Status Graphics::DrawBitmapInBands(const RectF& dest, float sx, float sy, float sw, float sh, int32_t frameWidth,
                                   int32_t frameHeight, COLORREF plain,
                                   const std::function<RECT(const RECT& part)>& drawnIn,
                                   const std::function<void(MemoryDC& band, const RECT& part)>& compose,
                                   size_t bandBytes)
{
    GraphicsData& g = *data_;
    const QRectF dst(dest.X, dest.Y, dest.Width, dest.Height), src(sx, sy, sw, sh);
    const QRect frame(0, 0, frameWidth, frameHeight);
    if (!g.painter || frame.isEmpty() || g.interpolation == gdip::InterpolationModeNearestNeighbor)
        return g.status = NotImplemented;
    if (dst.width() == 0 || dst.height() == 0 || src.width() <= 0 || src.height() <= 0) return g.status = Ok;
    // As DrawBitmap works it out for a filtered draw.
    const QTransform t = g.world * g.base;
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0 || dst.width() < 0 || dst.height() < 0)
        return g.status = NotImplemented;
    double dw = 0, dh = 0;
    const bool reduce = Reduces(t, dst, src, dw, dh);
    const QRectF at = t.mapRect(dst);
    if (std::abs(at.x()) > 1e9 || std::abs(at.y()) > 1e9 || std::abs(at.right()) > 1e9 || std::abs(at.bottom()) > 1e9)
        return g.status = NotImplemented;
    // The picture the painter draws from: the frame itself, or its reduction by blocks. Its
    // pixel (i, j) stands for the frame's block at (ox + i·kx, oy + j·ky); `from` is the source
    // rectangle in it and `cut` the part the painter may read (what it cuts from the picture).
    int kx = 1, ky = 1, ox = 0, oy = 0;
    QRectF from = src;
    QRect picture = frame;
    if (reduce) {
        Blocks b;
        if (!BlocksFor(src, dw, dh, frame, b)) return g.status = NotImplemented;
        kx = b.kx;
        ky = b.ky;
        ox = b.part.left();
        oy = b.part.top();
        from = b.inReduced;
        picture = QRect(0, 0, b.part.width() / kx, b.part.height() / ky);
    }
    const QRect cut = from.toAlignedRect() & picture;
    if (cut.isEmpty()) return g.status = NotImplemented;
    const QColor plainColour = QColor::fromRgb(GetRValue(plain), GetGValue(plain), GetBValue(plain));
    QColor pictureColour = plainColour;
    if (reduce) {
        // Blocks of the plain colour alone reduce to one colour.
        QImage block(kx * 2, ky * 2, QImage::Format_RGB32);
        block.fill(plainColour);
        pictureColour = QColor::fromRgb(ReducedByBlocks(block, kx, ky).pixel(0, 0));
    }
    // Bands wholly outside the clip are not made.
    int clipTop = INT32_MIN, clipBottom = INT32_MAX;
    if (g.clipped) {
        const QRectF c = t.mapRect(g.clip);
        clipTop = int(std::max(-1e9, std::floor(c.top())));
        clipBottom = int(std::min(1e9, std::ceil(c.bottom())));
    }
    // Where the destination's edges lie on whole device pixels (to within what rounding leaves),
    // the painter covers the device pixels whose centres it holds, and those that read nothing
    // but the plain colour get the colour the filter makes of it: they are filled.
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-3; };
    const bool onPixels = whole(at.left()) && whole(at.top()) && whole(at.right()) && whole(at.bottom());
    const int left = int(std::lround(at.left())), right = int(std::lround(at.right()));
    // Bands of about 1 MB of frame, made on one bitmap in turn: composed, read and drawn while
    // they stay in the processor's cache (larger ones took half as long again at 50 %).
    const qsizetype kBandBytes = bandBytes ? qsizetype(bandBytes) : qsizetype(1) << 20;
    // The band bitmap is kept for the next drawing on this thread (a fresh one costs its page
    // faults every time).
    struct Band {
        MemoryDC dc;
        GdiBitmap bitmap;
    };
    thread_local Band kept;
    MemoryDC& bandDC = kept.dc;
    GdiBitmap& band = kept.bitmap;
    auto makeBand = [&](int32_t w, int32_t h) {
        if (!band.IsNull() && band.Width() >= w && band.Height() >= h) return true;
        bandDC.SelectBitmap(GdiBitmap());
        const int32_t had = band.IsNull() ? 0 : band.Width(), hadRows = band.IsNull() ? 0 : band.Height();
        if (!band.Create(std::max(w, had), std::max(h, hadRows))) return false;
        bandDC.SelectBitmap(band);
        return true;
    };
    const uint32_t plainWord = 0xFF000000u | (uint32_t(GetRValue(plain)) << 16) | (uint32_t(GetGValue(plain)) << 8) |
                               GetBValue(plain);
    // The picture's rectangle (its coordinates) as the frame's.
    auto inFrame = [&](int x0, int y0, int x1, int y1) {
        return RECT{ox + x0 * kx, oy + y0 * ky, ox + x1 * kx, oy + y1 * ky};
    };
    // The picture's pixels x0..x1 of rows y0..y1: the frame composed there on the band (filled
    // with the plain colour first), reduced when the picture is.
    auto pictureRows = [&](int x0, int y0, int x1, int y1) -> QImage {
        const RECT part = inFrame(x0, y0, x1, y1);
        const int32_t w = part.right - part.left, h = part.bottom - part.top;
        if (!makeBand(w, h)) return QImage();
        bandDC.Flush();
        uint32_t* bits = band.Bits();
        const size_t stride = size_t(band.Stride());
        // One row word by word, the others copied from it (a copy moves many words a step).
        std::fill_n(bits, size_t(w), plainWord);
        for (int32_t y = 1; y < h; ++y) std::memcpy(bits + size_t(y) * stride, bits, size_t(w) * sizeof(uint32_t));
        compose(bandDC, part);
        bandDC.Flush();
        const QImage& all = band.Data()->Pixels();
        const QImage view(all.constBits(), w, h, all.bytesPerLine(), all.format());
        return reduce ? ReducedByBlocks(view, kx, ky) : view;
    };
    // The bands are put in place in memory laid out as the whole picture, which takes pages only
    // where a band is put: the painter then draws from the same picture, the same source
    // rectangle and the same transform as a whole drawing does, and every sample it works out is
    // the same.
    struct Picture {
        void* at = nullptr;
        size_t length = 0;
        size_t touchedFrom = SIZE_MAX, touchedTo = 0;   // bytes written since the pages went back
        ~Picture()
        {
            if (at) munmap(at, length);
        }
    };
    thread_local Picture held;
    const size_t pictureStride = size_t(picture.width()) * 4;
    const size_t pictureLength = RoundToPages(pictureStride * size_t(picture.height()));
    if (held.length < pictureLength) {
        if (held.at) munmap(held.at, held.length);
        held.touchedFrom = SIZE_MAX;
        held.touchedTo = 0;
        held.at =
            mmap(nullptr, pictureLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        held.length = held.at == MAP_FAILED ? 0 : pictureLength;
        if (held.at == MAP_FAILED) held.at = nullptr;
    }
    if (!held.at) return g.status = OutOfMemory;
    auto* pictureBits = static_cast<uchar*>(held.at);
    const QImage laidOut(pictureBits, picture.width(), picture.height(), qsizetype(pictureStride), QImage::Format_RGB32);
    int touchedTop = INT32_MAX, touchedBottom = INT32_MIN;
    const double rowsPerDevice = from.height() / at.height(), colsPerDevice = from.width() / at.width();
    const int marginRows = 3 + int(std::ceil(rowsPerDevice)), marginCols = 4 + 4 * int(std::ceil(colsPerDevice));
    const int top = int(std::floor(at.top())), bottom = int(std::ceil(at.bottom()));
    // Device rows a band: its frame (a picture row is kx · ky frame pixels a column) about the
    // budget, and never so few that the rows around it are most of what it composes.
    const qsizetype rowBytes = qsizetype(cut.width()) * kx * ky * 4;
    const int perBand = std::max(
        4 * marginRows, int(double(kBandBytes / rowBytes) / std::max(rowsPerDevice, 1e-3)) - 2 * marginRows);
    // The painter steps from pixel to pixel of a span in fixed point, from where the span starts:
    // where its step and start fall on whole steps of that fixed point for every pixel, a span
    // may start anywhere and still read what a whole row does.
    const QTransform toPicture =
        (QTransform::fromTranslate(-from.left(), -from.top()) *
         QTransform::fromScale(dst.width() / from.width(), dst.height() / from.height()) *
         QTransform::fromTranslate(dst.left(), dst.top()) * t)
            .inverted();
    auto onSteps = [](double v) {
        const double scaled = v * 65536.0;
        return std::abs(scaled) < 1e15 && scaled == std::floor(scaled);
    };
    const bool exactSteps = onPixels && onSteps(toPicture.m11()) && onSteps(toPicture.dx()) &&
                            onSteps(toPicture.m11() * 0.5);
    auto deviceX = [&](double x) { return at.left() + (x - from.left()) / colsPerDevice; };
    QPainter* p = g.Begin(false);
    if (!p) return g.status;
    for (int a = top; a < bottom; a += perBand) {
        const int b = std::min(bottom, a + perBand);
        if (b <= clipTop || a >= clipBottom) continue;
        const int r0 =
            std::max(cut.top(), int(std::floor(from.top() + (a - at.top()) * rowsPerDevice)) - marginRows);
        const int r1 = std::min(cut.top() + cut.height(),
                                int(std::ceil(from.top() + (b - at.top()) * rowsPerDevice)) + marginRows);
        if (r1 <= r0) continue;
        int x0 = cut.left(), x1 = cut.left() + cut.width();
        QRect clip(-(1 << 29), a, 1 << 30, b - a);
        if (onPixels) {
            // Only the columns of the band that hold anything are composed; a band that holds
            // nothing is the plain colour's on the device.
            const RECT inside = drawnIn(inFrame(x0, r0, x1, r1));
            if (inside.IsEmpty()) {
                p->save();
                p->resetTransform();
                p->fillRect(QRect(left, a, right - left, b - a), pictureColour);
                p->restore();
                continue;
            }
            const int c0 = int(std::floor(double(inside.left - ox) / kx));
            const int c1 = int(std::ceil(double(inside.right - ox) / kx));
            x0 = std::max(x0, c0 - marginCols);
            x1 = std::min(x1, c1 + marginCols);
            if (exactSteps) {
                // Spans that start anywhere step as a whole row does: only the device columns
                // that read the composed ones are drawn, the others are the plain colour's.
                const int d0 = std::clamp(int(std::floor(deviceX(c0 - 2))) - 2, left, right);
                const int d1 = std::clamp(int(std::ceil(deviceX(c1 + 2))) + 2, d0, right);
                p->save();
                p->resetTransform();
                if (d0 > left) p->fillRect(QRect(left, a, d0 - left, b - a), pictureColour);
                if (right > d1) p->fillRect(QRect(d1, a, right - d1, b - a), pictureColour);
                p->restore();
                clip = QRect(d0, a, d1 - d0, b - a);
            }
        }
        const QImage rows = pictureRows(x0, r0, x1, r1);
        if (rows.isNull()) {
            g.Forget();
            return g.status = OutOfMemory;
        }
        // The band's rows of the picture: what was composed, and the plain colour's reduction on
        // either side of it. The painter draws whole rows: where a row's span starts changes how
        // it steps through the picture.
        const uint32_t pictureWord = pictureColour.rgb();
        for (int y = 0; y < rows.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(pictureBits + size_t(r0 + y) * pictureStride);
            if (!exactSteps) std::fill(row + cut.left(), row + x0, pictureWord);
            std::memcpy(row + x0, rows.constScanLine(y), size_t(rows.width()) * 4);
            if (!exactSteps) std::fill(row + x1, row + cut.left() + cut.width(), pictureWord);
        }
        touchedTop = std::min(touchedTop, r0);
        touchedBottom = std::max(touchedBottom, r1);
        p->save();
        p->resetTransform();
        p->setClipRect(clip, Qt::IntersectClip);
        p->setWorldTransform(t);
        p->drawImage(dst, laidOut, from);
        p->restore();
    }
    g.Forget();
    // Up to 32 MB of what the drawings wrote stays for the next one (pages taken again cost more
    // than the drawing); beyond that it goes back.
    constexpr size_t kKeptPicture = size_t(32) << 20;
    if (touchedTop < touchedBottom) {
        held.touchedFrom = std::min(held.touchedFrom, size_t(touchedTop) * pictureStride);
        held.touchedTo = std::max(held.touchedTo, size_t(touchedBottom) * pictureStride);
    }
    if (held.touchedFrom < held.touchedTo && held.touchedTo - held.touchedFrom > kKeptPicture) {
        const size_t first = held.touchedFrom / PageSize() * PageSize();
        const size_t last = std::min(RoundToPages(held.touchedTo), held.length);
        madvise(pictureBits + first, last - first, MADV_DONTNEED);
        held.touchedFrom = SIZE_MAX;
        held.touchedTo = 0;
    }
    return g.status = Ok;
}

Status Graphics::DrawBitmap(const GdiBitmap& bitmap, const RectF& dest, float sx, float sy, float sw, float sh)
{
    if (bitmap.IsNull()) return data_->status = InvalidParameter;
    GraphicsData& g = *data_;
    const QImage& img = bitmap.Data()->Pixels();
    const QRectF dst(dest.X, dest.Y, dest.Width, dest.Height), src(sx, sy, sw, sh);
    const QTransform t = g.world * g.base;
    double dw = 0, dh = 0;
    Blocks b;
    if (g.painter && g.interpolation != gdip::InterpolationModeNearestNeighbor && t.type() <= QTransform::TxScale &&
        dst.width() > 0 && dst.height() > 0 && src.width() > 0 && src.height() > 0 && Reduces(t, dst, src, dw, dh) &&
        BlocksFor(src, dw, dh, img.rect(), b) && img.depth() == 32) {
        // Reduced by its blocks, then drawn filtered (see Blocks).
        const QImage view(img.constBits() + qsizetype(b.part.top()) * img.bytesPerLine() + qsizetype(b.part.left()) * 4,
                          b.part.width(), b.part.height(), img.bytesPerLine(), img.format());
        const QImage reduced = ReducedByBlocks(view, b.kx, b.ky);
        QPainter* p = g.Begin(false);
        if (!p) return g.status;
        p->drawImage(dst, reduced, b.inReduced);
        return g.status = Ok;
    }
    return DrawScaled(g, img, dst, src);
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& r)
{
    if (!brush) return data_->status = InvalidParameter;
    if (data_->compositing == CompositingModeSourceCopy && brush->GetKind() == Brush::Solid && data_->own &&
        data_->image && data_->image->depth() == 32 && !data_->clipped && data_->world.type() <= QTransform::TxTranslate) {
        // Copying a solid colour: write the pixels themselves (a transparent colour keeps its
        // colour bytes, which painting through premultiplied alpha would lose).
        QRect px = data_->world.mapRect(QRectF(r.X, r.Y, r.Width, r.Height)).toAlignedRect() & data_->image->rect();
        if (px.isEmpty()) return data_->status = Ok;
        data_->own->end();
        uint32_t c = static_cast<const SolidBrush*>(brush)->GetColor();
        if (data_->image->format() == QImage::Format_ARGB32_Premultiplied) c = qPremultiply(c);
        for (int y = px.top(); y <= px.bottom(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data_->image->scanLine(y));
            std::fill(row + px.left(), row + px.right() + 1, c);
        }
        data_->own->begin(data_->image);
        data_->Forget();
        return data_->status = Ok;
    }
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    p->fillRect(QRectF(r.X, r.Y, r.Width, r.Height), ToQBrush(brush));
    return data_->status = Ok;
}

Status Graphics::FillRectangle(const Brush* brush, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return FillRectangle(brush, RectF(float(x), float(y), float(w), float(h)));
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& r)
{
    if (!pen) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    p->setPen(ToQPen(pen));
    p->setBrush(Qt::NoBrush);
    p->drawRect(QRectF(r.X, r.Y, r.Width, r.Height));
    return data_->status = Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return DrawRectangle(pen, RectF(float(x), float(y), float(w), float(h)));
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& r)
{
    if (!brush) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    p->setPen(Qt::NoPen);
    p->setBrush(ToQBrush(brush));
    p->drawEllipse(QRectF(r.X, r.Y, r.Width, r.Height));
    return data_->status = Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& r)
{
    if (!pen) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    p->setPen(ToQPen(pen));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(QRectF(r.X, r.Y, r.Width, r.Height));
    return data_->status = Ok;
}

Status Graphics::DrawLine(const Pen* pen, float x1, float y1, float x2, float y2)
{
    PointF pts[2] = {{x1, y1}, {x2, y2}};
    return DrawLines(pen, pts, 2);
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, int count)
{
    if (!pen || !points || count < 2) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    std::vector<QPointF> q = ToQPoints(points, count);
    p->setPen(ToQPen(pen));
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(q.data(), count);
    DrawCaps(p, pen, q.data(), count);
    return data_->status = Ok;
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, int count)
{
    if (!points || count < 2) return data_->status = InvalidParameter;
    std::vector<PointF> f = ToPointsF(points, count);
    return DrawLines(pen, f.data(), count);
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, int count)
{
    if (!pen || !points || count < 2) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    std::vector<QPointF> q = ToQPoints(points, count);
    p->setPen(ToQPen(pen));
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(q.data(), count);
    return data_->status = Ok;
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, int count)
{
    if (!points || count < 2) return data_->status = InvalidParameter;
    std::vector<PointF> f = ToPointsF(points, count);
    return DrawPolygon(pen, f.data(), count);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, int count, FillMode mode)
{
    if (!brush || !points || count < 3) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    std::vector<QPointF> q = ToQPoints(points, count);
    p->setPen(Qt::NoPen);
    p->setBrush(ToQBrush(brush));
    p->drawPolygon(q.data(), count, mode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return data_->status = Ok;
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, int count, FillMode mode)
{
    if (!points || count < 3) return data_->status = InvalidParameter;
    std::vector<PointF> f = ToPointsF(points, count);
    return FillPolygon(brush, f.data(), count, mode);
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!pen || !path) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    p->strokePath(path->Data()->path, ToQPen(pen));
    return data_->status = Ok;
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!brush || !path) return data_->status = InvalidParameter;
    QPainter* p = data_->Begin(true);
    if (!p) return data_->status;
    p->fillPath(path->Data()->path, ToQBrush(brush));
    return data_->status = Ok;
}

Status Graphics::DrawString(const char16_t* text, int length, const Font* font, const PointF& origin,
                            const Brush* brush)
{
    if (!text || !font || !brush) return data_->status = InvalidParameter;
    if (length < 0) length = int(WStrLen(text));
    if (length == 0) return data_->status = Ok;
    QPainter* p = data_->Begin(false);
    if (!p) return data_->status;
    const FontData* fd = font->Gdi().Data();
    const bool aa = data_->textHint != TextRenderingHintSingleBitPerPixel &&
                    data_->textHint != TextRenderingHintSingleBitPerPixelGridFit;
    GraphicsData::Applied& applied = data_->applied;
    QFont f = fd->font;
    if (!aa) f.setStyleStrategy(QFont::NoAntialias);
    if (!applied.valid || applied.font != fd || applied.fontAntialias != aa) {
        // Text boxes draw cell after cell in one font: setting it costs more than the character.
        p->setRenderHint(QPainter::TextAntialiasing, aa);
        p->setFont(f);
        applied.font = fd;
        applied.fontAntialias = aa;
    }
    if (brush->GetKind() == Brush::Solid) {
        const QRgb colour = static_cast<const SolidBrush*>(brush)->GetColor();
        if (!applied.valid || !applied.penValid || applied.pen != colour) {
            p->setPen(FromArgb(colour));
            applied.pen = colour;
            applied.penValid = true;
        }
    } else {
        p->setPen(QPen(ToQBrush(brush), 1));
        applied.penValid = false;
    }
    const double pad = fd->em / 6.0;
    if (length == 1) {
        // Text boxes draw one character at a time; keep each character's layout.
        const uint32_t key = uint32_t(text[0]) | (aa ? 0u : 0x10000u);
        auto it = fd->drawCache.find(key);
        if (it == fd->drawCache.end()) {
            if (fd->drawCache.size() > 8192) fd->drawCache.clear();
            const QString one = QString(QChar(text[0]));
            QStaticText st{one};
            st.setTextFormat(Qt::PlainText);
            st.setPerformanceHint(QStaticText::AggressiveCaching);
            st.prepare(QTransform(), f);
            QTextLayout layout(one, f);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            const double layoutAscent = line.isValid() ? line.ascent() : fd->ascent;
            it = fd->drawCache.insert(key, FontData::DrawnChar{st, fd->ascent - layoutAscent});
        }
        p->drawStaticText(QPointF(origin.X + pad, origin.Y + it->top), it->text);
        return data_->status = Ok;
    }
    p->drawText(QPointF(origin.X + pad, origin.Y + fd->ascent), QString::fromUtf16(text, length));
    return data_->status = Ok;
}

}   // namespace gdip
