// Opening and saving the sheet file set: DIR/BASE.xml, and beside it the folder DIR/BASE/ with
// the text file BASE.qtxt and the sheet database BASE.db.
#include "app/QuorlenView.h"

#include <algorithm>
#include <cstdlib>

#include "common/Utilities.h"
#include "drawing/ui/DrawTools.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "xml/XmlDocument.h"
#include "xml/XmlFile.h"

namespace {

// The first line of every sheet file; readers skip it.
constexpr char kSignatureLine[] = "Quorlen sheet: text, pictures and drawings in the folder of the same name\r\n";
constexpr int32_t kSheetVersion = 5103;
// A sheet file is a few hundred bytes; anything much larger is not one.
constexpr size_t kMaxSheetXmlBytes = size_t(1) << 20;
// Saved areas beyond this are not areas any sheet had.
constexpr int32_t kMaxAreaCoordinate = 10000000;

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// A name the sheet's files may carry: one path component, no "." or "..", nothing that leads
// out of the sheet's folder.
bool IsOneComponent(const WString& name)
{
    if (name.empty() || name == u"." || name == u"..") return false;
    return std::none_of(name.begin(), name.end(), [](char16_t c) { return IsSeparator(c) || c == 0; });
}

// The content folder's name: one component followed by its one separator.
bool ContentFolderName(const WString& content, WString& name)
{
    if (content.empty() || !IsSeparator(content.back())) return false;
    name = content.substr(0, content.size() - 1);
    return IsOneComponent(name);
}

// BASE of a file name: up to its last dot, or the whole name when it has none.
WString BaseOf(const WString& fileName)
{
    const size_t dot = fileName.rfind(u'.');
    return dot == WString::npos ? fileName : fileName.substr(0, dot);
}

// The sheet XML that a save of the sheet named fileName writes: the file that was opened when it
// is BASE.xml in any letter case, else BASE.xml.
WString SheetXmlNameOf(const WString& fileName)
{
    const WString base = BaseOf(fileName);
    const WString ext = fileName.size() > base.size() ? fileName.substr(base.size()) : WString();
    const bool xml = ext.size() == 4 && std::equal(ext.begin(), ext.end(), u".xml", [](char16_t a, char16_t b) {
        return (a >= u'A' && a <= u'Z' ? char16_t(a + 32) : a) == b;
    });
    return xml ? fileName : base + u".xml";
}

// The version: the leading digits of the attribute's first word (0 when there are none, and for
// a number no version can have).
int32_t ParseVersion(const std::string& value)
{
    size_t i = value.find_first_not_of(" \t\r\n\f\v");
    if (i == std::string::npos) return 0;
    const std::string word = value.substr(i, std::min(value.find_first_of(" \t\r\n\f\v", i) - i, size_t(127)));
    int64_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > INT32_MAX) return 0;
    }
    return int32_t(v);
}

bool SoundArea(const AreaRecord& a)
{
    for (int32_t v : {a.left, a.top, a.right, a.bottom})
        if (v < -kMaxAreaCoordinate || v > kMaxAreaCoordinate) return false;
    return a.left <= a.right && a.top <= a.bottom;
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}   // namespace

int CQuorlenView::SetDocumentPath(const WString& path)
{
    size_t cut = path.rfind(u'/');
    if (cut == WString::npos) return -1;
    SheetFolder = path.substr(0, cut + 1);
    SheetFileName = path.substr(cut + 1);
    return 0;
}

// ---- The sheet XML ------------------------------------------------------------------------------

int CQuorlenView::PrepareSheetXml(const WString& path, const WString& content, const WString& databaseName,
                                  const WString& textName, AtomicFileWriter& file, bool& unchanged)
{
    unchanged = false;
    FileVersion = kSheetVersion;
    CXmlDocument doc;
    doc.SetText(kSignatureLine);
    const struct {
        const char* element;
        const char* attribute;
        std::string value;
    } items[] = {
        {"quorlen_version", "version_flag", std::to_string(kSheetVersion)},
        {"quorlen_content", "content", WideToAnsi(content)},
        {"quorlen_database", "databaseName", WideToAnsi(databaseName)},
        {"quorlen_text", "textFileName", WideToAnsi(textName)},
    };
    for (const auto& item : items) {
        if (!doc.InsertElement(item.element)) return -1;
        if (!doc.SetAttribute(doc.GetCurrentElement(), item.attribute, item.value)) return -1;
    }
    // The document has no byte-order mark, so the file is its UTF-8 text as it stands; it goes
    // to a temporary file renamed over the old one. A sheet file that already holds exactly
    // these bytes (a Save under the same names) is left as it is.
    RemoveLeftoverTempFiles(path);
    const std::string& text = doc.GetText();
    std::string old;
    if (ReadWholeFile(path, old, kMaxSheetXmlBytes) && old == text) {
        unchanged = true;
        return 0;
    }
    if (!file.Open(path) || !file.Write(text.data(), text.size()) || !file.Flush()) {
        file.Abandon();
        return -1;
    }
    return 0;
}

int CQuorlenView::WriteSheetXml(const WString& path, const WString& content, const WString& databaseName,
                                const WString& textName)
{
    AtomicFileWriter file;
    bool unchanged = false;
    if (PrepareSheetXml(path, content, databaseName, textName, file, unchanged) != 0) return -1;
    return unchanged || file.Commit() ? 0 : -1;
}

int CQuorlenView::ReadSheetXml(const WString& path, WString& content, WString& databaseName, WString& textName)
{
    std::string raw;
    if (!ReadWholeFile(path, raw, kMaxSheetXmlBytes)) return -1;
    uint32_t flags = 0;
    std::string records, text;
    if (!DecodeDocumentBytes(flags, std::move(raw), records, text)) return -1;
    CXmlDocument doc;
    doc.SetText(text);
    if (!doc.FindElement("quorlen_version")) return -1;
    FileVersion = ParseVersion(doc.GetAttribute("version_flag"));
    if (FileVersion < 5101) {
        MessageBox(this, u"请使用5.1.0.1以下版本的Quorlen打开该文件！", u"", MB_OK);
        return -1;
    }
    // Each element is looked for after the previous one: the order is part of the format.
    if (!doc.FindElement("quorlen_content")) return -1;
    const std::string c = doc.GetAttribute("content");
    if (!doc.FindElement("quorlen_database")) return -1;
    const std::string d = doc.GetAttribute("databaseName");
    if (!doc.FindElement("quorlen_text")) return -1;
    const std::string t = doc.GetAttribute("textFileName");
    content = AnsiToWide(c);
    databaseName = AnsiToWide(d);
    textName = AnsiToWide(t);
    return 0;
}

// ---- Opening -------------------------------------------------------------------------------------

int CQuorlenView::LoadSheet(const WString& path)
{
    SheetLoadFailed = false;
    WString content, databaseName, textName;
    if (ReadSheetXml(path, content, databaseName, textName) != 0) {
        FileVersion = kSheetVersion;
        SheetLoadFailed = true;
        return -1;
    }
    // The names come from the file: each must name something inside the sheet's own folder, or
    // that part counts as unread. Nothing is read through a link there, which could lead anywhere.
    WString contentName;
    const bool contentSound = ContentFolderName(content, contentName);
    const WString dir = path.substr(0, path.rfind(u'/') + 1);
    const WString folder = dir + (contentSound ? contentName : content) + u"/";
    const bool folderSound = contentSound && !IsLinkOnDisk(folder);
    const WString textPath = folder + textName + u".qtxt";
    const WString databaseBase = folder + databaseName;
    const WString databasePath = databaseBase + u".db";
    const bool textSound = folderSound && IsOneComponent(textName) && !IsLinkOnDisk(textPath);
    const bool databaseSound = folderSound && IsOneComponent(databaseName) && !IsLinkOnDisk(databasePath);
    // A part that is missing is simply empty; one that is there and cannot be read is told.
    const auto there = [](const WString& p) { return PathExistsOnDisk(p) || IsLinkOnDisk(p); };
    WString unread;
    const auto tell = [&](const WString& text) {
        SheetLoadFailed = true;
        unread += (unread.empty() ? u"" : u"\n") + text;
    };

    if (textSound && textLayer_.LoadText(folder + textName, FileVersion) == 0) TextListStale = 1;
    else if (!textSound || there(textPath)) tell(u"文本文件无法读取：" + textPath);

    if (!databaseSound || pictureLayer_.LoadFromDatabase(database_, databaseBase) != 0) {
        if (!databaseSound || there(databasePath)) tell(u"数据库无法打开：" + databasePath);
        FitContentArea();
    } else {
        PictureListStale = 1;
        drawLayer_.Select(this, nullptr, false);
        ResetShapePalette();   // back to the select tool, in the shape palette too
        drawLayer_.DeleteAll();
        drawLayer_.Modified = 0;
        database_.LoadDrawObjects([this](int32_t kind, uint8_t* record, size_t length) {
            drawLayer_.AddFromRecord(kind, record, length);
        });
        DrawingListStale = 1;
        LoadAreas();
    }
    if (!unread.empty()) MessageBox(this, unread, u"", MB_OK | MB_ICONWARNING);
    ComposePending = LayerRebuildPending = 1;
    Invalidate(false);
    return 0;
}

void CQuorlenView::ShowSheetExtent()
{
    SetSheetSize(SheetExtent.Width(), SheetExtent.Height());
    ScrollHorizontallyTo(-SheetExtent.left);
    ScrollVerticallyTo(-SheetExtent.top);
}

int CQuorlenView::LoadAreas()
{
    AreaRecord a{};
    // A missing or unsound row leaves the layer's area to its content.
    RECT r;
    if (database_.LoadArea(0, a) == 0 && SoundArea(a)) drawLayer_.DrawArea = RECT{a.left, a.top, a.right, a.bottom};
    else drawLayer_.RecomputeArea(r);
    if (database_.LoadArea(1, a) == 0 && SoundArea(a)) pictureLayer_.PictureArea = RECT{a.left, a.top, a.right, a.bottom};
    else pictureLayer_.RecomputeArea(r);
    if (database_.LoadArea(2, a) == 0 && SoundArea(a)) textLayer_.SetTextArea(RECT{a.left, a.top, a.right, a.bottom});
    else textLayer_.RecomputeExtent(r);
    if (database_.LoadArea(3, a) == 0 && SoundArea(a)) {
        ContentArea = SheetExtent = RECT{a.left, a.top, a.right, a.bottom};
        ShowSheetExtent();
    } else {
        FitContentArea();
    }
    return 0;
}

int CQuorlenView::FitContentArea()
{
    RECT drawing, pictures, text;
    drawLayer_.RecomputeArea(drawing);
    pictureLayer_.RecomputeArea(pictures);
    textLayer_.RecomputeExtent(text);
    ContentArea = Union(Union(drawing, pictures), text);
    SheetExtent = ContentArea;
    ShowSheetExtent();
    return 0;
}

// ---- Saving --------------------------------------------------------------------------------------

int CQuorlenView::SaveAreas()
{
    int result = 0;
    const auto save = [&](const RECT& r, int32_t id) {
        if (database_.SaveArea(r.left, r.top, r.right, r.bottom, id) != 0) result = -1;
    };
    save(drawLayer_.DrawArea, 0);
    save(pictureLayer_.PictureArea, 1);
    save(textLayer_.TextArea, 2);
    save(CurrentToolMode == ToolScreenshot ? screenshot_.SavedContentArea : ContentArea, 3);
    return result;
}

// A save changes every file of the set or none: each part is first written whole to its
// temporary form (the sheet file, the text file, the database's transaction), and only then are
// they committed, the database first and the sheet file last, so that a sheet file never names a
// set that is not there.
int CQuorlenView::SaveSheetSet(const WString& folder, const WString& xmlName)
{
    const WString base = BaseOf(xmlName);
    const uint8_t textModified = textLayer_.Modified, picturesModified = pictureLayer_.Modified,
                  drawingModified = drawLayer_.Modified;
    const WString oldDatabasePath = database_.Path;
    // The names go into the sheet file in the ANSI code page; one that does not come back the
    // same would name files that the sheet could never find again.
    bool lossy = false;
    WideToMultiByte(CP_ACP, base, &lossy);
    const WString contentFolder = folder + base + u"/";
    const WString basePath = contentFolder + base;
    const WString databasePath = basePath + u".db";
    // Nothing in the sheet's folder is written through a link, nor a link put in its place.
    bool ok = IsOneComponent(base) && !lossy && !IsLinkOnDisk(contentFolder) && !IsLinkOnDisk(databasePath) &&
              !IsLinkOnDisk(basePath + u".qtxt");

    AtomicFileWriter xmlFile, textFile;
    bool xmlUnchanged = false, createdFolder = false, createdDatabase = false;
    if (ok) ok = PrepareSheetXml(folder + xmlName, base + u"\\", base, base, xmlFile, xmlUnchanged) == 0;
    if (ok && !IsFolderOnDisk(contentFolder)) {
        createdFolder = CreateOneFolder(contentFolder);
        ok = createdFolder || IsFolderOnDisk(contentFolder);
    }
    if (ok) {
        createdDatabase = !PathExistsOnDisk(databasePath) && !IsLinkOnDisk(databasePath);
        ok = textLayer_.PrepareText(basePath, textFile) == 0;
    }
    if (ok) {
        // Every database write of the save is one transaction: all of it is stored, or none.
        database_.BeginSave();
        bool written = pictureLayer_.SaveToDatabase(database_, basePath) == 0;
        written = drawLayer_.SaveToDatabase(database_) == 0 && written;
        written = SaveAreas() == 0 && written;
        if (written && database_.Path == databasePath) {
            ok = database_.EndSave() == 0;
        } else {
            database_.CancelSave();
            ok = false;
        }
    }
    if (ok) ok = textFile.Commit();
    if (ok && !xmlUnchanged) ok = xmlFile.Commit();
    FileVersion = kSheetVersion;
    if (ok) {
        textLayer_.Modified = 0;
        return 0;
    }
    xmlFile.Abandon();
    textFile.Abandon();
    // What this save made for a new set goes again.
    if (createdDatabase) {
        RemoveFileOnDisk(databasePath);
        RemoveFileOnDisk(databasePath + u"-journal");
    }
    if (createdFolder) RemoveEmptyFolder(contentFolder);
    database_.Path = oldDatabasePath;
    textLayer_.Modified = textModified;
    pictureLayer_.Modified = picturesModified;
    drawLayer_.Modified = drawingModified;
    MessageBox(this, u"保存失败！", u"", MB_OK);
    return -1;
}

int CQuorlenView::OnFileSave()
{
    // A new sheet has no name yet, and a sheet that failed to load must not replace the files
    // it could not read.
    if (SheetFileName.empty() || SheetLoadFailed) return OnFileSaveAs();
    return SaveSheetSet(SheetFolder, SheetXmlNameOf(SheetFileName));
}

int CQuorlenView::OnFileSaveAs()
{
    FileDialogOptions o;
    o.title = u"保存文件";
    o.filter = u"(*.xml)|*.xml|所有文件 (*.*)|*.*||";
    o.initialFolder = SheetFolder;
    WString chosen;
    if (!ShowSaveFileDialog(this, o, chosen, nullptr) || chosen.empty()) return -1;
    const size_t cut = chosen.rfind(u'/');
    const WString folder = cut == WString::npos ? WString() : chosen.substr(0, cut + 1);
    const WString name = chosen.substr(cut == WString::npos ? 0 : cut + 1);
    if (name.empty()) return -1;
    const WString base = BaseOf(name);
    if (SaveSheetSet(folder, base + u".xml") != 0) return -1;
    SheetFolder = folder;
    SheetFileName = base + u".xml";
    SheetLoadFailed = false;
    return 0;
}
