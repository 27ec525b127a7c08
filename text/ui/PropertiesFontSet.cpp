/*
 * Hosts a toolbar above a list of text format presets and passes the pane's commands and the
 * frame's requests on to that list. WM_CREATE builds both, WM_SIZE lays them out again, and the
 * message table leads the two toolbar commands to the list. The list hangs on palette_, an owned
 * plain pointer that is null before creation, after a failed creation and after ReleasePalette, so
 * the methods test it before use.
 */
#include "text/ui/PropertiesFontSet.h"

#include "platform/Dialogs.h"
#include "text/FontXml.h"
#include "text/ui/DialogPal.h"

namespace {

// The pictures of the pane's two buttons: a letter with a plus for a new preset, a disk for
// saving them all.
std::unique_ptr<gdip::Image> DrawToolIcon(bool save)
{
    // The clear colour has a zero alpha byte, so pixels that nothing is drawn on stay transparent.
    auto bmp = std::make_unique<gdip::Bitmap>(16, 16);
    gdip::Graphics g(bmp.get());
    g.Clear(0x00FFFFFF);
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    if (save) {
        gdip::SolidBrush body(0xFF3A5F8F), label(0xFFF4F7FB), shutter(0xFFB9C9DE);
        g.FillRectangle(&body, 1, 1, 14, 14);
        g.FillRectangle(&label, 3, 2, 10, 6);
        g.FillRectangle(&shutter, 5, 10, 6, 5);
    } else {
        gdip::Pen ink(0xFF1E3A5F, 1.6f);
        g.DrawLine(&ink, 1.5f, 14.5f, 5.5f, 2.5f);
        g.DrawLine(&ink, 5.5f, 2.5f, 9.5f, 14.5f);
        g.DrawLine(&ink, 3.0f, 10.0f, 8.0f, 10.0f);
        gdip::Pen plus(0xFF1F9D3A, 2.0f);
        g.DrawLine(&plus, 12.0f, 1.0f, 12.0f, 8.0f);
        g.DrawLine(&plus, 8.5f, 4.5f, 15.5f, 4.5f);
    }
    return bmp;
}

}   // namespace

CPropertiesFontSet::CPropertiesFontSet() = default;

CPropertiesFontSet::~CPropertiesFontSet() { ReleasePalette(); }

const MessageTable* CPropertiesFontSet::StaticMessageTable()
{
    using M = MessageMap<CPropertiesFontSet>;
    // Built once, on the first call, and shared by all panes of this class.
    static const M table(nullptr, {
        M::Message(WM_CREATE, &CPropertiesFontSet::OnCreate),
        M::Message(WM_SIZE, &CPropertiesFontSet::OnSize),
        M::Command(ID_CREATE_FONT, &CPropertiesFontSet::OnCreateFont),
        M::Command(ID_SAVE_ALL_FONTS, &CPropertiesFontSet::OnSaveAllFonts),
    });
    return &table;
}

LRESULT CPropertiesFontSet::OnCreate(WPARAM, LPARAM)
{
    palette_ = new CDialogPal;
    const RECT listRect{0, 0, DialogUnitsToPixelsX(316), DialogUnitsToPixelsY(293)};
    // Returning -1 from WM_CREATE makes the window creation fail. The pointer is nulled first,
    // because the destructor still runs ReleasePalette and would delete the list twice.
    if (!palette_->CreatePalette(this, listRect, FontXmlPath())) {
        delete palette_;
        palette_ = nullptr;
        return -1;
    }
    createIcon_ = DrawToolIcon(false);
    saveIcon_ = DrawToolIcon(true);
    if (toolbar_.Create(this)) {
        toolbar_.AddButton(CommandSpec{ID_CREATE_FONT, u"创建字体", u"创建", createIcon_.get()});
        toolbar_.AddButton(CommandSpec{ID_SAVE_ALL_FONTS, u"保存所有字体", u"保存", saveIcon_.get()});
    }
    // Wide enough for a row's buttons and a caption beside them.
    SetMinimumWidth(240);
    AdjustLayout();
    return 0;
}

LRESULT CPropertiesFontSet::OnSize(WPARAM, LPARAM)
{
    AdjustLayout();
    return 0;
}

void CPropertiesFontSet::AdjustLayout()
{
    // closing_ is never reset, so a resize during or after the teardown lays out nothing.
    if (closing_ || !IsCreated()) return;
    const RECT client = GetClientRect();
    const int32_t barHeight = toolbar_.FixedHeight();
    toolbar_.MoveTo(RECT{client.left, client.top, client.right, client.top + barHeight});
    if (palette_) {
        // The list takes what the toolbar leaves: with a client height of 500 and a bar of 28 it
        // gets 28 to 500.
        palette_->MoveWindow(RECT{client.left, client.top + barHeight, client.right, client.bottom});
        palette_->ShowWindow(SW_SHOW);
    }
}

void CPropertiesFontSet::OnCreateFont()
{
    if (palette_) palette_->OnCreatePreset();
}

void CPropertiesFontSet::OnSaveAllFonts()
{
    if (palette_ && palette_->SaveFontXml() < 0) MessageBox(this, u"保存失败！", u"", MB_OK);
}

int CPropertiesFontSet::ApplyCurrentFormat(const WordsFormat& format)
{
    return palette_ ? palette_->ApplyFormatToBuiltins(format) : -1;
}

int CPropertiesFontSet::SelectByFontId(int32_t id) { return palette_ ? palette_->SelectByFontId(id) : -1; }

bool CPropertiesFontSet::CurrentPresetFormat(WordsFormat& out) const
{
    return palette_ && palette_->SelectedFormat(out);
}

int CPropertiesFontSet::ReleasePalette()
{
    // Set before the rows go, so that a resize sent meanwhile does not reach the list. A second
    // call, as from the destructor after the frame closed, finds no list and returns 0.
    closing_ = true;
    if (!palette_) return 0;
    palette_->DeleteAllRows();
    if (palette_->IsCreated()) palette_->DestroyWindow();
    delete palette_;
    palette_ = nullptr;
    return 0;
}
