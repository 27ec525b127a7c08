// The pen slider of the glyph editor: a 245-pixel track with a 45-pixel thumb whose left edge
// runs from 0 to 200, giving the values 1 to 11 (11 only at the right end). Dragging shows the
// value in the editor's label at once; the pen takes it when the button goes up.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Graphics.h"
#include "platform/Window.h"

class CDlgFontEdit;

class CMySlider final : public Window {
public:
    static constexpr int32_t kTrackWidth = 245;
    static constexpr int32_t kTrackHeight = 24;
    static constexpr int32_t kThumbWidth = 45;

    CMySlider();
    ~CMySlider() override;

    // Loads the track and thumb images from the res folder and remembers the editor. 0, or -1
    // when either image cannot be loaded.
    int Init(CDlgFontEdit* editor);
    bool CreateAt(Window* parent, const RECT& rect);

    int32_t Value() const { return value_; }
    const RECT& ThumbRect() const { return thumb_; }

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);

private:
    // Moves the thumb by d, stopping at the ends; false when it stands at the end it would leave by.
    bool MoveBy(int32_t d);
    void ShowValue(bool apply);

    std::unique_ptr<gdip::Image> thumbImage_;
    std::unique_ptr<gdip::Image> trackImage_;
    RECT track_{0, 0, kTrackWidth, kTrackHeight};
    RECT thumb_{0, 0, kThumbWidth, kTrackHeight};
    int32_t initialised_ = 0;
    POINT last_{};
    int32_t value_ = 1;
    CDlgFontEdit* editor_ = nullptr;
};
