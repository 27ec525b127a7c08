// The sheet database: BASE.db in a sheet's folder, holding the sheet's pictures (TuPianTable),
// drawing objects (DrawObjTable) and the saved areas of its layers (QuorlenSet).
//
// CSheetDatabase is the file's descriptor, one per sheet view, plus its operations. Each
// operation opens its own connection, runs its statements inside one transaction and closes it;
// a whole sheet save can instead run in one transaction (BeginSave/EndSave), so that a failed
// save leaves the file as it was. Operations return 0 on success and -1 on failure (a missing
// row, a locked or corrupt file, a stored record that fails its checks); a failed operation
// changes nothing. Rows are handed to the picture and drawing layers through callbacks.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/SheetRecords.h"
#include "platform/Text.h"

class CSheetDatabase {
public:
    CSheetDatabase();
    ~CSheetDatabase();
    CSheetDatabase(CSheetDatabase&&) noexcept;
    CSheetDatabase& operator=(CSheetDatabase&&) noexcept;
    CSheetDatabase(const CSheetDatabase&) = delete;
    CSheetDatabase& operator=(const CSheetDatabase&) = delete;

    // The file last set by EnsureFile or LoadPictures (empty at first); SQLite gets it in UTF-8.
    WString Path;
    int32_t PictureRecordSize = int32_t(kPictureRecordSize);     // 40
    int32_t DrawRecordSize = int32_t(kMinDrawObjRecordSize);     // 44

    // Keeps the path; when the file is missing, creates it with the three tables (-1 when that
    // fails, and no file is left behind).
    int EnsureFile(const WString& path);

    // Replaces the area row of item 0-3 (any other id: -1).
    int SaveArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t itemId);
    // The first row of the item; -1 (out untouched) when there is none, or when its record is not
    // 20 bytes or names another item.
    int LoadArea(int32_t itemId, AreaRecord& out);

    // Replaces the picture row of the id (1 to 1024) with the record, masked, and the image bytes.
    // The record's image length must equal imageLength. The caller's record is not changed.
    int SavePicture(int32_t pictureId, int32_t imageLength, const PictureRecord& record,
                    const uint8_t* image);
    // Adds a drawing row: the kind and the record as the object wrote and masked it, or a row
    // the drawing layer read and could not use, as it was.
    int InsertDrawObject(int32_t shapeKind, const uint8_t* record, size_t length);
    int DeletePictures();
    int DeleteDrawObjects();

    // Each stored picture in ascending id: its id, exactly the record's image length of bytes and
    // the unmasked record. The bytes are freed after the call (the layer keeps its own copy).
    using PictureSink = std::function<void(int32_t pictureId, const uint8_t* image, size_t imageLength,
                                           const PictureRecord& record)>;
    // -1, touching nothing, when the file is missing; else keeps the path and hands over every
    // sound row. Rows with an id outside 1-1024, a record that is not 40 bytes or an image length
    // beyond the stored bytes are left out. All rows are read before the first is handed over,
    // so a failing file hands over nothing.
    int LoadPictures(const WString& path, const PictureSink& sink);
    // Each stored drawing object in the table's order: its kind and its record, still masked,
    // which the receiver may unmask in place; freed after the call. Every row whose blob text
    // decodes is handed over, also one too short for any shape: the layer decides what it can use.
    using DrawObjectSink = std::function<void(int32_t shapeKind, uint8_t* record, size_t length)>;
    int LoadDrawObjects(const DrawObjectSink& sink);

    // Runs every writing operation from here to EndSave on one connection in one transaction.
    // EnsureFile still creates a missing file at once. After a failed write the transaction is
    // rolled back, the following writes return -1 and EndSave returns -1; the file then holds
    // what it held before BeginSave. Destroying the descriptor during a save rolls it back.
    void BeginSave();
    // Commits; 0 when every write succeeded and the commit did, else -1.
    int EndSave();
    // Rolls the save back: the file keeps what it held before BeginSave.
    void CancelSave();
    bool SaveInProgress() const { return save_ != nullptr; }

private:
    struct SaveSession;
    template <class Body> int Write(Body&& body);
    std::unique_ptr<SaveSession> save_;
};
