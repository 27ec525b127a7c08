// What the line dialog "创建线条" and the fill dialog "创建填充色" share: a skinned modal dialog
// with an opacity field, a colour button that opens the colour dialog, OK and Cancel. OK checks
// the input and ends the dialog whether it was valid or not; the caller reads the result only
// when the run returned IDOK and the result is there. Nothing is ever shown for invalid input.
#pragma once

#include <cstdint>
#include <optional>

#include "controls/DlgEditInput.h"
#include "controls/GlyphEdit.h"
#include "controls/PngButton.h"
#include "controls/SkinDialog.h"

class CDlgStyleInput : public CSkinDialog {
public:
    enum ControlId : int32_t { IdColour = 1, IdOk = 2, IdCancel = 3 };

    // Where the dialog's own controls sit and which images they use.
    struct Layout {
        const char16_t* caption;
        SIZE clientSize;
        const char16_t* background;
        RECT opacity, colour, ok, cancel;
        const char16_t* colourImages[3];   // normal, pressed, hover
    };

    explicit CDlgStyleInput(const Layout& layout);
    ~CDlgStyleInput() override;

    bool OnInitDialog() override;
    void OnCancel() override;

    bool ColourChosen() const { return colourChosen_; }
    COLORREF Colour() const { return colour_; }
    CGlyphEdit& OpacityField() { return opacity_; }
    const Layout& GetLayout() const { return layout_; }

    DECLARE_MESSAGE_TABLE()

protected:
    // The derived dialog's further controls: made after the input window exists, pressed, moved,
    // released and painted before the shared ones, freed with them.
    virtual void CreateExtras(const WString& folder) {}
    virtual void PaintExtras(DC& dc) {}
    virtual void PressExtras(int32_t x, int32_t y) {}
    virtual void ReleaseExtras(int32_t x, int32_t y) {}
    virtual void MoveExtras(POINT p) {}
    virtual void FreeExtras() {}
    // OK: reads the fields into the result.
    virtual void Validate() = 0;

    CDlgEditInput* InputWindow() const { return input_; }

    void PaintControls(DC& dc) override;
    int32_t PressControls(int32_t x, int32_t y) override;
    void OnControlId(int32_t id) override;
    void ReleaseControls(int32_t x, int32_t y) override;
    void MoveControls(int32_t x, int32_t y) override;
    LRESULT OnClose(WPARAM w, LPARAM l);

private:
    void ChooseColour();
    void ReleaseControlResources();

    Layout layout_;
    CDlgEditInput* input_ = nullptr;
    CGlyphEdit opacity_;
    CPngButton colourButton_;
    CPngButton ok_;
    CPngButton cancel_;
    COLORREF colour_ = 0;
    bool colourChosen_ = false;
};

// The value of a field as an integer, or none.
std::optional<int32_t> FieldInt(const CGlyphEdit& field);
