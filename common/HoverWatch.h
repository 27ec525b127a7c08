// The hover watch of a skinned palette with hot areas (the preset rows, the shape palette, the
// style palette header). A palette starts it when its hot state changes; while it runs, the
// palette receives WM_HOVER_CHECK every 30 ms and stops the watch once the pointer has left it.
// The watch is a timer of the palette's own window on the user-interface thread, so it shares
// nothing with another thread and ends with the window.
#pragma once

#include <cstdint>

#include "platform/Window.h"

class HoverWatch {
public:
    static constexpr uintptr_t kTimerId = 0x0BE5;
    static constexpr uint32_t kIntervalMs = 30;

    explicit HoverWatch(Window& owner) : owner_(owner) {}
    ~HoverWatch() { Stop(); }
    HoverWatch(const HoverWatch&) = delete;
    HoverWatch& operator=(const HoverWatch&) = delete;

    // Starts the watch unless it runs already.
    void Start();
    void Stop();
    bool IsRunning() const { return running_; }
    // The owner hands over its WM_TIMER messages: true when the tick was the watch's, which then
    // posts WM_HOVER_CHECK (wParam 0, lParam 0) to the owner.
    bool OnTimer(uintptr_t id);

private:
    Window& owner_;
    bool running_ = false;
};

// True when the pointer's screen position lies inside the window's rectangle.
bool IsCursorOverWindow(const Window& window);
