// How a shape's styles draw: the one place where a LineStyle becomes a pen and a FillStyle a
// brush, shared by the drawing objects and by everything that shows a style the way a shape
// draws it (the style palette's sample rows).
//
// The pen has the style's colour, width (its 16-bit width as a floating width) and dash style;
// dash style 5 draws no line at all. Dashes always end flat: the caps of a line (flat, round,
// triangle, arrow anchor, and the other platform caps) are drawn once at each end of the line,
// never on each dash. Cap 255 ("custom", with no cap shape) and unknown values end flat.
// Painting is anti-aliased when the surface is; the callers set that.
#pragma once

#include <cstdint>

#include "common/ShapeStyles.h"
#include "platform/Graphics.h"

// The caps a line style can name.
constexpr uint8_t kCapFlat = 0;
constexpr uint8_t kCapRound = 2;
constexpr uint8_t kCapTriangle = 3;
constexpr uint8_t kCapArrowAnchor = 20;
constexpr uint8_t kCapCustom = 255;
// The dash style that draws no line.
constexpr uint8_t kDashInvisible = 5;

class ShapeStroke {
public:
    explicit ShapeStroke(const LineStyle& style);

    // False for a style that draws no line (dash style 5).
    bool Visible() const { return visible_; }
    // The pen without caps.
    const gdip::Pen& Pen() const { return pen_; }

    // A straight line from `from` to `to`, with stored cap values at its two ends.
    void Line(gdip::Graphics& g, gdip::PointF from, gdip::PointF to, uint8_t startCap, uint8_t endCap) const;
    void Rectangle(gdip::Graphics& g, const gdip::RectF& r) const;
    void Ellipse(gdip::Graphics& g, const gdip::RectF& r) const;
    void Path(gdip::Graphics& g, const gdip::GraphicsPath& path) const;
    // A closed outline through the points (no caps).
    void Polygon(gdip::Graphics& g, const gdip::Point* points, int count) const;

private:
    gdip::Pen pen_;
    bool visible_;
};

class ShapeFill {
public:
    explicit ShapeFill(const FillStyle& style);

    // False for a style with the no-fill flag.
    bool Visible() const { return visible_; }
    const gdip::SolidBrush& Brush() const { return brush_; }

    void Rectangle(gdip::Graphics& g, const gdip::RectF& r) const;
    void Ellipse(gdip::Graphics& g, const gdip::RectF& r) const;
    void Path(gdip::Graphics& g, const gdip::GraphicsPath& path) const;
    // The polygon of the points, filled in alternate mode.
    void Polygon(gdip::Graphics& g, const gdip::Point* points, int count) const;

private:
    gdip::SolidBrush brush_;
    bool visible_;
};

// A platform cap for a stored cap value: the caps the platform draws pass, the others end flat.
gdip::LineCap LineCapFromStored(uint8_t cap);

// The sample of a line style from `from` to `to`, anti-aliased: the style's start cap (byte 4)
// at `from`, its end cap (byte 5) at `to`.
void DrawLineStyleSample(gdip::Graphics& g, const LineStyle& style, gdip::PointF from, gdip::PointF to);
// The swatch of a fill style: the rectangle filled with its colour, nothing for no fill.
void DrawFillStyleSwatch(gdip::Graphics& g, const FillStyle& style, const gdip::RectF& r);
