// The whole program, end to end: a sheet with text boxes of both directions (one character of
// them drawn with a hand-made glyph), shapes of every kind in several line and fill styles and
// pictures at several angles is saved, opened again and saved again. The second save's files are
// the first's byte for byte (the sheet database row by row), and a screenshot of the whole
// content is the same, pixel for pixel, before and after.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QImage>

#include "common/Resources.h"
#include "drawing/DrawObj.h"
#include "drawing/DrawObjRecord.h"
#include "drawing/PictureItem.h"
#include "drawing/ui/ScreenshotTool.h"
#include "platform/Database.h"
#include "tests/app/SheetViewFixture.h"
#include "tests/glyphs/QwordWriter.h"

namespace {

// The first four helpers put content on the sheet through the view and its layers. Shot, Bytes and
// Rows turn the result into values by which two saves can be compared.
class WholeSheetRoundTripTest : public SheetViewFixture {
protected:
    // Writes a glyph file for one character and imports it through the frame's own handler. The
    // file name and the IDOK answer are queued first because the handler takes them from the
    // script while it runs.
    void ImportGlyph(char16_t code)
    {
        // A 16 × 16 one-bit glyph: a frame with a cross.
        std::vector<uint8_t> body(32, 0);
        // Each row takes two bytes, with the leftmost pixel in the highest bit. The right edge of
        // row 3 (x = 15) goes to byte 3 * 2 + 1 = 7 with the mask 0x80 >> 7 = 0x01.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (x == 0 || y == 0 || x == 15 || y == 15 || x == y) body[size_t(y * 2 + x / 8)] |= uint8_t(0x80 >> (x % 8));
        const std::vector<uint8_t> file = MakeQwordFile({kGlyphImportMagic, 0, 16, 16, 0, 33, code, 0, 0}, body);
        const WString path = dir.File(u"glyph.qword");
        quorlen_test::WriteFileBytes(NativePath(path), std::string(file.begin(), file.end()));
        ui_script::QueueOpenFiles({path});
        ui_script::QueueMessageBoxAnswer(IDOK);
        ASSERT_EQ(frame->OnImportGlyphFiles(), 0);
        // Clears what the import left in the script, as the test later asserts that the save
        // showed no message box.
        ui_script::Reset();
    }
    void TypeBox(POINT at, const char16_t* text, bool vertical)
    {
        Command(cmd::ToolScreenshot);   // leaving text mode ends the editing of the last box
        Command(cmd::ToolText);
        // Starting from the view's defaults, just the direction and the colour are set here. The
        // vertical box has C0 instead of FF in the colour's top byte, so a value below the maximum
        // has to survive the save too.
        WordsFormat format = view->DefaultTextFormat();
        format.direction = vertical ? kDirectionVertical : kDirectionHorizontal;
        format.colour = vertical ? 0xC0203080u : 0xFF000000u;
        view->TextLayer().SetFormat(format);
        Mouse(WM_LBUTTONDOWN, at.x, at.y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, at.x, at.y);
        for (const char16_t* c = text; *c; ++c) view->TextLayer().OnViewChar(view, *c);
        view->TextLayer().FlushChars();
    }
    // Lays twelve shapes out in four columns and three rows. Shapes 4 and 9 become CDrawPoly
    // objects with four points; the others take their kind from i % 4. Shape 6 is an ellipse at x
    // = 60 + 2 * 170 = 400, y = 380 + 110 = 490.
    void AddShapes()
    {
        CDrawObjLayer& layer = view->DrawLayer();
        const int32_t kinds[4] = {kShapeRectangle, kShapeRoundRect, kShapeEllipse, kShapeLine};
        for (int i = 0; i < 12; ++i) {
            const int32_t x = 60 + (i % 4) * 170, y = 380 + (i / 4) * 110;
            std::unique_ptr<CDrawObj> shape;
            if (i % 5 == 4) {
                auto poly = std::make_unique<CDrawPoly>();
                for (POINT p : {POINT{x, y + 80}, POINT{x + 60, y}, POINT{x + 140, y + 40}, POINT{x + 90, y + 90}})
                    poly->AppendPoint(p);
                shape = std::move(poly);
            } else {
                shape = std::make_unique<CDrawRect>(RECT{x, y, x + 140, y + 90}, kinds[i % 4]);
            }
            // The cycles of 5, 6, 3 and 2 differ in length, so the styles mix differently from
            // shape to shape. Shape 7 gets width 3, dash style 1, start cap 20 and end cap 3.
            LineStyle line;
            line.width = uint16_t(1 + i % 5);
            line.dashStyle = uint8_t(i % 6);
            line.startCap = uint8_t(i % 3 == 0 ? 2 : i % 3 == 1 ? 20 : 0);
            line.endCap = uint8_t(i % 2 ? 3 : 20);
            // From shape 7 on the product needs more than 24 bits: 0x203040 * 8 = 0x01018200. The
            // extra bit falls into the top byte, which the OR sets to FF anyway.
            line.color = 0xFF000000u | uint32_t(0x203040u * uint32_t(i + 1));
            FillStyle fill;
            // Even shapes keep the default fill. The mask holds the product to 24 bits so that it
            // cannot change the 0x80 on top: shape 3 gives 0x405060 * 4 = 0x01014180, which
            // becomes 0x80014180.
            if (i % 2) fill = FillStyle{0x80000000u | uint32_t(0x405060u * uint32_t(i + 1) & 0xFFFFFF), 0, 0};
            shape->SetLineStyle(line);
            shape->SetFillStyle(fill);
            layer.AddNewObject(std::move(shape));
        }
        layer.Modified = 1;
    }
    void AddPictures()
    {
        QImage img(120, 80, QImage::Format_RGB32);
        // The halves differ and the right one changes from row to row, so a picture turned or
        // flipped wrongly would show in the screenshot.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x) img.setPixel(x, y, x < 60 ? qRgb(220, 40, 30) : qRgb(30, 90, 200 - y));
        const WString path = dir.File(u"picture.png");
        ASSERT_TRUE(img.save(QString::fromStdString(NativePath(path)), "png"));
        CPictureLayer& layer = view->PictureLayer();
        const int32_t angles[5] = {0, 300, 900, 1350, 2700};
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(layer.AddDroppedFile(path, POINT{820 + (i % 2) * 200, 120 + i * 150}), 0);
            layer.Pictures().back()->SetAngle(angles[i]);
        }
        layer.Modified = 1;
    }

    std::unique_ptr<gdip::Bitmap> Shot(CQuorlenView& v) { return ComposeScreenshot(v, v.ContentArea, RewriteWord); }
    std::string Bytes(const WString& name) const { return quorlen_test::ReadFileBytes(NativePath(dir.File(name))); }
    // Every row of every table, in order, as text. The areas' row numbers are left out: an area
    // saved again replaces its row, which takes the next number.
    static std::map<std::string, std::vector<std::vector<std::string>>> Rows(const WString& path)
    {
        std::map<std::string, std::vector<std::vector<std::string>>> out;
        SqlDatabase db;
        db.Open(path, false);
        std::vector<std::string> tables;
        for (SqlQuery q = db.ExecQuery("select name from sqlite_master where type='table' order by name"); !q.Eof();
             q.NextRow())
            tables.push_back(q.GetTextField(0));
        for (const std::string& t : tables) {
            auto& rows = out[t];
            for (SqlQuery q = db.ExecQuery("select * from " + t + " order by rowid"); !q.Eof(); q.NextRow()) {
                std::vector<std::string> row;
                for (int f = t == "QuorlenSet" ? 1 : 0; f < q.NumFields(); ++f) row.push_back(q.GetTextField(f));
                rows.push_back(row);
            }
        }
        return out;
    }
};

TEST_F(WholeSheetRoundTripTest, SavedOpenedAndSavedAgainGivesTheSameFilesAndTheSameScreenshot)
{
    view->ViewActive = 1;
    ImportGlyph(u'永');
    TypeBox(POINT{60, 60}, u"永 Horizontal 横排\r第二行 line", false);
    TypeBox(POINT{520, 40}, u"竖排永字ABC", true);
    AddShapes();
    AddPictures();
    ASSERT_EQ(view->TextLayer().Boxes().size(), 2u);
    EXPECT_EQ(view->TextLayer().Boxes()[1]->Kind(), kDirectionVertical);

    ui_script::QueueSaveFile(dir.File(u"whole"));
    // Save As takes the queued name and makes whole.xml next to a folder that holds the text file
    // and the database.
    Command(ID_FILE_SAVE_AS);
    ASSERT_TRUE(ui_script::MessageBoxes().empty());
    const auto before = Shot(*view);
    ASSERT_TRUE(before);
    const std::string xml = Bytes(u"whole.xml"), text = Bytes(u"whole/whole.qtxt");
    const auto rows = Rows(dir.File(u"whole/whole.db"));
    ASSERT_EQ(rows.at("DrawObjTable").size(), 12u);
    ASSERT_EQ(rows.at("TuPianTable").size(), 5u);
    view->GetDocument()->OnCloseDocument();
    Process();

    app->OpenDocumentFile(dir.File(u"whole.xml"));
    Process();
    CQuorlenView* opened = ActiveView();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(opened->TextLayer().Boxes().size(), 2u);
    ASSERT_EQ(opened->PictureLayer().Pictures().size(), 5u);
    const auto after = Shot(*opened);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->GetWidth(), before->GetWidth());
    ASSERT_EQ(after->GetHeight(), before->GetHeight());
    int inked = 0;
    for (int32_t y = 0; y < int32_t(before->GetHeight()); ++y)
        for (int32_t x = 0; x < int32_t(before->GetWidth()); ++x) {
            ARGB a = 0, b = 0;
            before->GetPixel(x, y, &a);
            after->GetPixel(x, y, &b);
            ASSERT_EQ(a, b) << x << "," << y;
            inked += a != 0x00FFFFFFu;
        }
    // Two blank images would also be equal, so enough pixels must differ from 0x00FFFFFF to show
    // that something was drawn.
    EXPECT_GT(inked, 20000);

    // Saved again under the same names: the same bytes, the same rows.
    opened->TextLayer().Modified = opened->PictureLayer().Modified = opened->DrawLayer().Modified = 1;
    ASSERT_EQ(opened->OnFileSave(), 0);
    EXPECT_EQ(Bytes(u"whole.xml"), xml);
    EXPECT_EQ(Bytes(u"whole/whole.qtxt"), text);
    // Rows are compared instead of file bytes because SQLite can store the same rows in different
    // bytes after deletes and inserts.
    EXPECT_EQ(Rows(dir.File(u"whole/whole.db")), rows);
}

}   // namespace
