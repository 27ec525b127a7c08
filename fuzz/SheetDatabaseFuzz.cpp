// libFuzzer target for the sheet database readers. The first byte chooses what the rest is:
// even, a whole database file, as a sheet's folder may hold one from someone else; odd, rows put
// into a fresh database as the program made it (each row: table, id, shape, length, value, the
// value blob-coded as the program writes it or as raw text). Every reader then runs and what it
// hands over must lie within what it says.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/SheetDatabase.h"
#include "fuzz/FuzzSupport.h"
#include "platform/BlobCoder.h"
#include "platform/Database.h"
#include "platform/Files.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Empty() const { return p_ >= end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    int32_t Int()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
        return int32_t(v);
    }
    std::string Bytes(size_t n)
    {
        const size_t k = std::min(n, size_t(end_ - p_));
        std::string s(reinterpret_cast<const char*>(p_), k);
        p_ += k;
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

WString FilePath()
{
    static const WString path = PathFromNative("/dev/shm/quorlen-fuzz-sheet-" + std::to_string(::getpid()) + ".db");
    return path;
}

void PutRows(Input& in)
{
    SqlDatabase db;
    db.Open(FilePath(), false);
    for (int row = 0; row < 16 && !in.Empty(); ++row) {
        const uint8_t table = in.Byte();
        const int32_t id = in.Int(), shape = in.Int();
        const size_t n = (size_t(in.Byte()) << 8 | in.Byte()) % 2048;
        const std::string raw = in.Bytes(n);
        const std::string value = table & 0x80 ? EncodeBlobText(reinterpret_cast<const uint8_t*>(raw.data()), raw.size())
                                               : raw.substr(0, raw.find('\0'));
        const std::string ope = EncodeBlobText(reinterpret_cast<const uint8_t*>(raw.data()), std::min<size_t>(raw.size(), 40));
        try {
            switch (table % 3) {
            case 0:
                db.ExecDML(SqlFormat("insert or replace into TuPianTable (TuPianId, TuPianOpeData, TuPianData) values (%d, %Q, %Q);",
                                     int(id), (table & 0x40 ? value : ope).c_str(), value.c_str()));
                break;
            case 1:
                db.ExecDML(SqlFormat("insert into DrawObjTable (DrawObjShape, DrawObjData) values (%d, %Q);", int(shape),
                                     value.c_str()));
                break;
            default:
                db.ExecDML(SqlFormat("insert into QuorlenSet (SetItemName, SetItemId, SetItemData) values ('x', %d, %Q);",
                                     int(id % 6), value.c_str()));
            }
        } catch (const SqlException&) {
        }
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_support::Check;
    if (size == 0) return 0;
    ::unlink(NativePath(FilePath()).c_str());
    Input in(data + 1, size - 1);
    CSheetDatabase sheet;
    if (data[0] % 2 == 0) {
        if (!WriteFileAtomic(FilePath(), data + 1, size - 1)) return 0;
    } else {
        if (sheet.EnsureFile(FilePath()) != 0) return 0;
        PutRows(in);
    }
    sheet.LoadPictures(FilePath(), [&](int32_t id, const uint8_t* image, size_t length, const PictureRecord& record) {
        Check(id >= 1 && id <= 1024, "picture id in range");
        Check(length == size_t(record.imageLength), "the record's image length");
        if (length) Check(image != nullptr, "image bytes handed over");
        for (size_t i = 0; i < length; i += 512) (void)*(volatile const uint8_t*)(image + i);
    });
    sheet.LoadDrawObjects([&](int32_t, uint8_t* record, size_t length) {
        if (length == 0) return;
        Check(record != nullptr, "a drawing record's bytes handed over");
        record[0] ^= 0x5A;   // the receiver may unmask in place
        record[length - 1] ^= 0x5A;
    });
    for (int32_t item = -1; item <= 4; ++item) {
        AreaRecord area{};
        if (sheet.LoadArea(item, area) == 0) Check(area.itemId == item, "the area of the item asked for");
    }
    return 0;
}
