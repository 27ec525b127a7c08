// Writes the fuzz targets' first inputs, made by the program's own writers: glyph rows as the
// glyph database stores them, glyph import files, sheet database files and rows, and pictures
// from the image encoders. Usage: fuzz_seeds OUTDIR (makes OUTDIR/<target>/...).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/SheetDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "glyphs/GlyphImport.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/GlyphRecord.h"
#include "platform/BlobCoder.h"
#include "platform/Files.h"
#include "platform/Graphics.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Makes the parent folders before opening the file, so the first seed of a target also creates
// that target's folder. A file already there under the same name is emptied and written anew.
void Write(const std::filesystem::path& file, const void* data, size_t size)
{
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(file, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}
void Write(const std::filesystem::path& file, const Bytes& b) { Write(file, b.data(), b.size()); }
void Write(const std::filesystem::path& file, const std::string& s) { Write(file, s.data(), s.size()); }

// A small picture with every alpha and colour change a decoder has to keep.
std::unique_ptr<gdip::Bitmap> Picture(int32_t w, int32_t h)
{
    auto b = std::make_unique<gdip::Bitmap>(w, h);
    // At 24 by 16, alpha runs from 0 in the left column to 23 * 255 / 24 = 244 in the right one,
    // and red from 0 in the top row to 15 * 255 / 16 = 239 in the bottom one. Green stays 0x30 and
    // blue 0x80.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b->SetPixel(x, y, ARGB(((x * 255 / w) << 24) | (y * 255 / h) << 16 | 0x3080));
    return b;
}

// Picks the encoder by its MIME type and goes on to the next match if a save fails. With no usable
// encoder the result is empty, and the seeds built on it then carry no image bytes.
Bytes Encoded(const gdip::Image& image, const char16_t* mime)
{
    for (const gdip::ImageCodecInfo& codec : gdip::GetImageEncoders())
        if (codec.MimeType == mime) {
            std::string out;
            if (image.SaveToBytes(out, codec.Clsid) == gdip::Ok) return Bytes(out.begin(), out.end());
        }
    return {};
}

// One-bit glyph bits: a ring.
Bytes Ring(int32_t side)
{
    Bytes bits(MonoBitsLength(side, side), 0);
    // Pixels are numbered row by row and packed eight to a byte, highest bit first, with no
    // padding between rows. For side 16 a squared distance of 29 to 50 from the middle is set:
    // pixel 130 has dx = -6 and dy = 0, so 36 lies in the ring and sets 0x20 in byte 16.
    for (int32_t i = 0; i < side * side; ++i) {
        const int32_t dx = i % side - side / 2, dy = i / side - side / 2, r = dx * dx + dy * dy;
        if (r < side * side / 5 && r > side * side / 9) bits[size_t(i) / 8] |= uint8_t(0x80u >> (i % 8));
    }
    return bits;
}

// A glyph as stored in WordData, the way CGlyphDatabase::InsertVersion makes it.
std::string StoredRow(int32_t type, int32_t w, int32_t h, int32_t mode, const Bytes& payload)
{
    // The header's length is one more than the body, and in mode 1 the body is 8 bytes longer than
    // the payload. A payload of 32 bytes thus gives 33 in mode 0 and 41 in mode 1.
    const int32_t length = int32_t(payload.size()) + (mode == 1 ? 9 : 1);
    const GlyphRecordHeader header = MakeGlyphHeader(type, w, h, mode, length);
    const Bytes body = mode == 1 ? ScrambleGlyphBody(payload.data(), payload.size(), 1234, 40000) : payload;
    // The header goes in front of the body and both are turned into text together, since the glyph
    // row target takes text and undoes these steps in reverse.
    return EncodeBlobText(PackStoredGlyphRecord(header, body.data(), body.size()));
}

// A glyph import file of the same glyph: the masked import header, then the stored body.
Bytes Qword(int32_t type, int32_t w, int32_t h, int32_t mode, const Bytes& payload, char16_t code)
{
    const Bytes body = mode == 1 ? ScrambleGlyphBody(payload.data(), payload.size(), 99, 777) : payload;
    Bytes file(kGlyphImportHeaderSize);
    WriteGlyphImportHeader({kGlyphImportMagic, type, w, h, mode, int32_t(body.size()) + 1, code, 0, 0}, file.data());
    // The file holds just the header at this point, so the header mask cannot reach the body,
    // which is appended afterwards.
    for (uint8_t& b : file) b ^= kGlyphImportHeaderMask;
    // In mode 1 the first 8 body bytes are copied as they are and the mask starts at index 8; in
    // mode 0 the whole body is copied unmasked.
    for (size_t i = 0; i < body.size(); ++i)
        file.push_back(mode == 1 && i >= 8 ? uint8_t(body[i] ^ kGlyphImportBodyMask) : body[i]);
    return file;
}

// Appends the highest byte first, the order in which Input::Int of the sheet database target reads
// it back: 2 becomes 00 00 00 02.
void PutBE32(std::string& s, int32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(uint32_t(v) >> shift));
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    // Has to come before the pictures are made and encoded below.
    fuzz_support::StartGui();
    const std::filesystem::path out = argv[1];

    const Bytes ring16 = Ring(16), ring64 = Ring(64);
    const auto picture = Picture(24, 16);
    const Bytes jpeg = Encoded(*picture, u"image/jpeg"), png = Encoded(*picture, u"image/png");
    const Bytes bmp = Encoded(*picture, u"image/bmp"), tiff = Encoded(*picture, u"image/tiff");

    Write(out / "image" / "a.jpg", jpeg);
    Write(out / "image" / "a.png", png);
    Write(out / "image" / "a.bmp", bmp);
    Write(out / "image" / "a.tif", tiff);

    // Bits and encoded pictures each appear in both modes. The picture rows give 24 by 16, the
    // size Picture was asked for.
    Write(out / "glyph_rows" / "bits-mode1", StoredRow(0, 16, 16, 1, ring16));
    Write(out / "glyph_rows" / "bits-mode0", StoredRow(0, 64, 64, 0, ring64));
    Write(out / "glyph_rows" / "fitted-bits", StoredRow(25, 64, 64, 1, ring64));
    Write(out / "glyph_rows" / "jpeg", StoredRow(4, 24, 16, 1, jpeg));
    Write(out / "glyph_rows" / "fitted-png", StoredRow(9, 24, 16, 0, png));

    Write(out / "qword" / "bits-mode0", Qword(0, 16, 16, 0, ring16, u'永'));
    Write(out / "qword" / "bits-mode1", Qword(0, 64, 64, 1, ring64, u'字'));
    Write(out / "qword" / "jpeg-mode1", Qword(4, 24, 16, 1, jpeg, u'R'));
    Write(out / "qword" / "fitted-png", Qword(9, 24, 16, 0, png, u'图'));

    // A sheet database as the sheet's save writes it: two pictures, two drawing objects and the
    // four areas; then the same kinds of rows for the row mode.
    const std::string db = "/dev/shm/quorlen-fuzz-seed-" + std::to_string(::getpid()) + ".db";
    {
        // The enclosing block destroys the sheet object before the finished file is read back.
        CSheetDatabase sheet;
        sheet.EnsureFile(PathFromNative(db));
        PictureRecord record{};
        record.right = 24;
        record.bottom = 16;
        record.centreX = 12;
        record.centreY = 8;
        record.imageLength = int32_t(jpeg.size());
        sheet.SavePicture(1, int32_t(jpeg.size()), record, jpeg.data());
        // The same record is used again: the second picture keeps the edges and centre of the
        // first and changes the length, format and angle. Angles run from 0 to 3599, so 900 is a
        // quarter turn.
        record.imageLength = int32_t(png.size());
        record.formatCode = 1;
        record.angle = 900;
        sheet.SavePicture(2, int32_t(png.size()), record, png.data());
        Bytes shape(60);
        // The pattern wraps at 256, so byte 59 is 413 cut to 157. The second drawing object stores
        // just the first 44 of these bytes, giving two record lengths.
        for (size_t i = 0; i < shape.size(); ++i) shape[i] = uint8_t(i * 7);
        sheet.InsertDrawObject(1, shape.data(), shape.size());
        sheet.InsertDrawObject(3, shape.data(), 44);
        for (int32_t item = 0; item < 4; ++item) sheet.SaveArea(0, 0, 800 + item, 600, item);
    }
    std::string file;
    // The zero byte in front is even, which makes the target take the rest as a whole database
    // file. If the file can't be read, no seed is written.
    if (ReadWholeFile(PathFromNative(db), file, 64 << 20)) Write(out / "sheet_db" / "file", std::string(1, '\0') + file);
    ::unlink(db.c_str());

    // The odd first byte makes the target read the rest as rows.
    std::string rows(1, '\1');
    uint8_t area[20];
    EncodeAreaRecord({0, 0, 800, 600, 2}, area);
    uint8_t picture40[40];
    PictureRecord pr{};
    pr.imageLength = int32_t(jpeg.size());
    EncodePictureRecord(pr, picture40);
    auto row = [&](uint8_t table, int32_t id, int32_t shape, const std::string& value) {
        // The fields follow the order in which PutRows reads them, with the length in two bytes,
        // high byte first. PutRows takes that length modulo 2048, so a value has to stay shorter
        // for the next row to start in the right place.
        rows.push_back(char(table));
        PutBE32(rows, id);
        PutBE32(rows, shape);
        rows.push_back(char(value.size() >> 8));
        rows.push_back(char(value.size()));
        rows += value;
    };
    row(0x80 | 2, 2, 0, std::string(reinterpret_cast<const char*>(area), 20));
    row(0x80 | 0, 1, 0, std::string(jpeg.begin(), jpeg.end()));
    row(0x80 | 1, 0, 2, std::string(60, 'S'));
    Write(out / "sheet_db" / "rows", rows);

    // Picture rows as the sheet database hands them over: id, masked record, operations, bytes.
    auto pictureRow = [](int32_t id, int32_t angle, const Bytes& image, uint8_t ops) {
        PictureRecord r{};
        r.angle = angle;
        // The edges span 24 by 16 around the centre (0, 48), matching the picture's own size.
        r.left = -12, r.top = 40, r.right = 12, r.bottom = 56, r.centreX = 0, r.centreY = 48;
        r.imageLength = int32_t(image.size());
        uint8_t masked[kPictureRecordSize];
        EncodePictureRecord(r, masked);
        std::string s;
        // The id is stored lowest byte first here, unlike in PutBE32, because the picture row
        // target reads it that way: 1024 becomes 00 04 00 00.
        for (int i = 0; i < 4; ++i) s.push_back(char(uint32_t(id) >> (8 * i)));
        s.append(reinterpret_cast<const char*>(masked), sizeof masked);
        // These 16 bytes drive the target's operations and wrap at 256. With ops = 1 the tenth is
        // 1 + 9 * 37 = 334, kept as 78, which selects handle 8. An odd ops makes the target set
        // the record's length to that of the image bytes.
        for (int i = 0; i < 16; ++i) s.push_back(char(ops + i * 37));
        s.append(image.begin(), image.end());
        return s;
    };
    // The angles cover upright, 45.5 degrees and two quarter turns, and each ops value is odd.
    Write(out / "picture_rows" / "jpeg", pictureRow(1, 0, jpeg, 1));
    Write(out / "picture_rows" / "png-turned", pictureRow(7, 455, png, 3));
    Write(out / "picture_rows" / "bmp-quarter", pictureRow(1024, 900, bmp, 5));
    Write(out / "picture_rows" / "tiff", pictureRow(2, 2700, tiff, 9));
    return 0;
}
