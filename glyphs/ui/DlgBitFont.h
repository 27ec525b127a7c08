// The pixel glyph canvas: a child window of the glyph editor that holds one glyph at a time as
// an off-screen bitmap 128 or 256 pixels high (half as wide for a half-width character), lets
// the user paint it with a black or white pen, round or square, freehand or in straight lines,
// or fill it from a picture, and saves it as a new version, in use at once, of its character.
// Only pure black and white are ever painted, so a saved glyph's bits are exactly what was
// drawn. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Dialogs.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

class CDlgBitFont final : public Dialog {
public:
    // The template's size in dialog units; the editor gives the window its real size.
    static constexpr int kTemplateWidth = 261;
    static constexpr int kTemplateHeight = 185;

    CDlgBitFont();
    ~CDlgBitFont() override;

    // Creates the window as a child of the editor at rect (scroll bars as the glyph needs).
    bool CreateChild(Window* parent, const RECT& rect);

    // Starts a new glyph: size mode 0 is 128 pixels high, 1 is 256; half-width glyphs are half as
    // wide. When a glyph exists the user is asked first, and No keeps everything. 0 when a new
    // glyph was begun, -1 when the user kept the old one or no bitmap could be had.
    int BeginGlyph(int32_t halfFlag, int32_t sizeMode, int32_t code);
    // Fills the glyph from a picture file, stretched. 0, or -1 after a message.
    int LoadPicture(const WString& path);
    // Stores the glyph as a new version in use of its character: bits for a drawn glyph, JPEG
    // once a picture was loaded. 0 when stored ("保存成功！"); -1 when there is no glyph or the
    // version could not be stored.
    int SaveGlyph();
    // Rebuilds the pen and brush from the ink colour index and the pen size.
    void ApplyInk();

    // Written by the editor.
    int32_t inkIndex = 0;    // 0 black, 1 white
    int32_t penShape = 0;    // 0 circular, 1 square
    int32_t drawMode = 0;    // 0 freehand, 1 straight line
    int32_t penSize = 1;     // 1 to 11
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;

    // ---- Inspection ---------------------------------------------------------------------------
    bool HasGlyph() const { return !glyph_.IsNull(); }
    bool HasPicture() const { return picture_ != nullptr; }
    int32_t GlyphWidth() const { return glyphWidth_; }
    int32_t GlyphHeight() const { return glyphHeight_; }
    int32_t HalfFlag() const { return halfFlag_; }
    int32_t Code() const { return code_; }
    const RECT& GlyphRect() const { return glyphRect_; }
    COLORREF InkColour() const { return inkColour_; }
    bool ScrollsHorizontally() const { return hScroll_ != 0; }
    bool ScrollsVertically() const { return vScroll_ != 0; }
    POINT PreviewPoint() const { return previewPoint_; }
    POINT BandEnd() const { return bandEnd_; }
    // The glyph's pixel (glyph coordinates); CLR_INVALID outside or without a glyph.
    COLORREF GlyphPixel(int32_t x, int32_t y);
    // What WM_PAINT shows: background, the glyph at its place, the pen preview and the band.
    void PaintInto(DC& dc);

    DECLARE_MESSAGE_TABLE()

protected:
    bool OnInitDialog() override;
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnHScroll(WPARAM w, LPARAM l);
    LRESULT OnVScroll(WPARAM w, LPARAM l);

private:
    // A canvas point shifted by the scroll positions; true when it lies on the glyph, with its
    // glyph coordinates.
    bool ToGlyph(POINT canvas, POINT& glyph) const;
    void StampDab(int32_t gx, int32_t gy);
    void DrawCursorPreview(POINT canvas);
    void DrawPenShape(DC& dc, POINT at) const;
    void DrawPicture();
    void OnScroll(int bar, UINT code);
    int SavePictureGlyph();
    int StoreVersion(int32_t type, const uint8_t* payload, size_t length);

    COLORREF inkColour_ = RGB(0, 0, 0);
    int32_t glyphWidth_ = 0;
    int32_t glyphHeight_ = 0;
    int32_t halfFlag_ = 0;
    RECT glyphRect_{};
    MemoryDC memDC_;
    GdiBitmap glyph_;
    uint8_t hScroll_ = 0;
    uint8_t vScroll_ = 0;
    POINT lineStartCanvas_{};
    POINT lineStartGlyph_{};
    POINT previewPoint_{-1, -1};
    POINT bandEnd_{-1, -1};
    int32_t code_ = 0;
    std::unique_ptr<gdip::Image> picture_;
};
