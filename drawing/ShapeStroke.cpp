/*
 * Turns stored line and fill styles into a platform pen and brush and draws shapes with them. The
 * constructors translate the stored values once and note whether the style draws at all; each
 * drawing method checks that flag first and otherwise passes the shape on to the surface. Caps are
 * left out of the stored pen and applied only when a straight line is drawn.
 */
#include "drawing/ShapeStroke.h"

gdip::LineCap LineCapFromStored(uint8_t cap)
{
    switch (cap) {
    case gdip::LineCapSquare:
    case gdip::LineCapRound:
    case gdip::LineCapTriangle:
    case gdip::LineCapSquareAnchor:
    case gdip::LineCapRoundAnchor:
    case gdip::LineCapDiamondAnchor:
    case gdip::LineCapArrowAnchor:
        return gdip::LineCap(cap);
    default:
        return gdip::LineCapFlat;   // flat, custom without a cap shape, unknown
    }
}

namespace {
gdip::DashStyle DashFromStored(uint8_t dash)
{
    // Values past the last built-in pattern become solid. That includes kDashInvisible, whose pen
    // is never used by the drawing methods because visible_ is false.
    return dash <= gdip::DashStyleDashDotDot ? gdip::DashStyle(dash) : gdip::DashStyleSolid;
}
}   // namespace

ShapeStroke::ShapeStroke(const LineStyle& style)
    : pen_(style.color, float(style.width)), visible_(style.dashStyle != kDashInvisible)
{
    pen_.SetDashStyle(DashFromStored(style.dashStyle));
}

void ShapeStroke::Line(gdip::Graphics& g, gdip::PointF from, gdip::PointF to, uint8_t startCap, uint8_t endCap) const
{
    if (!visible_) return;
    // The caps go on a copy, so pen_ stays without caps for the other outlines and for the next
    // line.
    gdip::Pen pen = pen_;
    // The platform pen draws its caps once at the two ends of the whole line.
    pen.SetStartCap(LineCapFromStored(startCap));
    pen.SetEndCap(LineCapFromStored(endCap));
    g.DrawLine(&pen, from.X, from.Y, to.X, to.Y);
}

void ShapeStroke::Rectangle(gdip::Graphics& g, const gdip::RectF& r) const
{
    if (visible_) g.DrawRectangle(&pen_, r);
}

void ShapeStroke::Ellipse(gdip::Graphics& g, const gdip::RectF& r) const
{
    if (visible_) g.DrawEllipse(&pen_, r);
}

void ShapeStroke::Path(gdip::Graphics& g, const gdip::GraphicsPath& path) const
{
    if (visible_) g.DrawPath(&pen_, &path);
}

void ShapeStroke::Polygon(gdip::Graphics& g, const gdip::Point* points, int count) const
{
    // Two points are enough for an outline, whereas the fill below needs three to enclose
    // anything.
    if (visible_ && count >= 2) g.DrawPolygon(&pen_, points, count);
}

ShapeFill::ShapeFill(const FillStyle& style) : brush_(style.color), visible_((style.flags & kFillNone) == 0) {}

void ShapeFill::Rectangle(gdip::Graphics& g, const gdip::RectF& r) const
{
    if (visible_) g.FillRectangle(&brush_, r);
}

void ShapeFill::Ellipse(gdip::Graphics& g, const gdip::RectF& r) const
{
    if (visible_) g.FillEllipse(&brush_, r);
}

void ShapeFill::Path(gdip::Graphics& g, const gdip::GraphicsPath& path) const
{
    if (visible_) g.FillPath(&brush_, &path);
}

void ShapeFill::Polygon(gdip::Graphics& g, const gdip::Point* points, int count) const
{
    if (visible_ && count >= 3) g.FillPolygon(&brush_, points, count, gdip::FillModeAlternate);
}

void DrawLineStyleSample(gdip::Graphics& g, const LineStyle& style, gdip::PointF from, gdip::PointF to)
{
    // The mode is set on the caller's surface and stays set after the sample is drawn.
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    ShapeStroke(style).Line(g, from, to, style.startCap, style.endCap);
}

void DrawFillStyleSwatch(gdip::Graphics& g, const FillStyle& style, const gdip::RectF& r)
{
    ShapeFill(style).Rectangle(g, r);
}
