// A scroll view that shows a logical surface at 25 % to 400 %, keeping the scroll position
// across zoom changes and converting between device and logical pixels.
#pragma once

#include <cstdint>

#include "platform/Framework.h"

constexpr int32_t kMinZoomPercent = 25;
constexpr int32_t kMaxZoomPercent = 400;

class CZoomView : public ScrollView {
public:
    CZoomView();

    // The surface size in logical pixels.
    void SetSheetSize(int32_t cx, int32_t cy);
    void OnPrepareDC(DC* dc) override;
    // Steps of 25 points up to 400 % and down to 25 %; 0, or -1 when refused.
    int ZoomStepIn();
    int ZoomStepOut();
    // Whether a step would be taken: not above 375 % in, not below 50 % out.
    bool CanZoomIn() const { return zoomPercent_ <= 375; }
    bool CanZoomOut() const { return zoomPercent_ >= 50; }
    // Any percent from 25 to 400; -1 for the current one or one outside that range.
    int SetZoomPercent(int32_t percent);
    void DeviceToLogicalPoint(POINT& p);
    void LogicalToDeviceRect(RECT& r);
    POINT LogicalToDevicePoint(POINT p);

    int32_t ZoomPercent() const { return zoomPercent_; }
    float Scale() const { return scale_; }
    SIZE TotalDeviceSize() const { return totalDev_; }
    SIZE TotalLogicalSize() const { return totalLog_; }
    SIZE DevicePageSize() const { return pageDev_; }
    SIZE DeviceLineSize() const { return lineDev_; }

    // Set by the scrolling operations when they move the position; consumed by a zoom change.
    uint8_t HorizontallyScrolled = 0;
    uint8_t VerticallyScrolled = 0;
    // Paints (up to 3) after a zoom step in which the sheet view re-checks the scroll sizes.
    uint8_t RecheckCounter = 3;

protected:
    void ApplyZoomChange(int32_t oldZoom);
    void DerivePageAndLine();

    SIZE baseSize_{};
    SIZE logicalPage_{};
    SIZE logicalLine_{};
    int32_t hPos100_ = 0;
    int32_t vPos100_ = 0;
    int32_t zoomPercent_ = 100;
    float scale_ = 1.0f;
};
