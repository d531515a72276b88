// SPDX-License-Identifier: MIT
#include "render/chart_export.hpp"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStaticText>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "calc/report.hpp"
#include "render/chart_painter.hpp"

namespace nimbrel {

namespace {

// The page's resolution, dots per inch: fine enough for the thin lines of the chart.
constexpr int kPdfResolution = 300;
// The SVG's: a window pixel is taken as a CSS pixel, a 96th of an inch, so that a browser shows
// the picture at the size the window does.
constexpr int kSvgResolution = 96;

// What `paint` draws on a device writing into memory, or nothing when the painting failed.
template <typename Paint>
std::optional<QByteArray> Painted(Paint&& paint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes straight into `bytes`; a failed open or a false from `paint` returns nothing
  // and drops whatever was written.
  if (!buffer.open(QIODevice::WriteOnly) || !paint(buffer)) return std::nullopt;
  buffer.close();
  return bytes;
}

}  // namespace

ChartView FitStatesView(const std::vector<ChartState>& states, double margin) {
  std::vector<RatioEnthalpy> points;
  for (const ChartState& s : states) {
    // Only drawn states count, so states that are not drawn never widen the fitted view.
    if (s.drawn) points.push_back({s.state.HumidityRatio, s.state.Enthalpy});
  }
  return FitView(points, margin);
}

void PaintChart(QPainter& painter, const QRectF& area, const ChartDrawing& drawing) {
  const ChartLines lines = BuildChartLines(drawing.pressurePa, drawing.view);
  const ChartMapping mapping(ChartPlotArea(FromQt(area)), drawing.view);
  const std::vector<ChartMarker> markers = PlaceMarkers(mapping, drawing.states);
  ValueBox values;
  // The scale is set even when markNewest is off, because the label measuring and preparing below
  // read it from here.
  values.scale = ChartTextScale(FromQt(area));
  if (drawing.markNewest) values = PlaceValueBox(markers, drawing.states, area);
  // No label goes under the newest state's value box.
  std::vector<PlaneRect> keepClear;
  // The box is kept clear only when it has lines; without them it is an empty rectangle and must
  // not block labels.
  if (!values.lines.empty()) keepClear.push_back(FromQt(values.box));
  const double scale = values.scale;
  const ChartLabelLayout layout = LayoutChartLabels(
      mapping, lines, drawing.pressurePa, markers, FromQt(area),
      [scale](const std::string& text, ChartLabelKind kind) {
        return MeasureChartLabel(text, kind, scale);
      },
      keepClear, drawing.links, drawing.labelPlaces);
  // `texts[i]` belongs to `layout.labels[i]`; DrawMarkersAndLabels relies on this order.
  std::vector<QStaticText> texts;
  texts.reserve(layout.labels.size());
  for (const ChartLabel& label : layout.labels) {
    texts.push_back(PreparedLabel(label.text, label.kind, scale));
  }

  painter.save();
  // The clip intersects any clip already set, and the save and restore around this painting undo
  // it along with the pen, font and hints.
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, kChartPaper);
  painter.setRenderHint(QPainter::Antialiasing);
  // Without a device the disc stamps are drawn at one device pixel per pixel.
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  DrawBackground(painter, mapping, lines);
  DrawLinks(painter, markers, drawing.links);
  DrawMarkersAndLabels(painter, markers, lines, {layout, texts, scale}, ratio);
  painter.setRenderHint(QPainter::Antialiasing);
  // The newest marker goes last, over its earlier-state disc and over the labels; it is
  // `markers.back()`, matching `states.back()`.
  if (drawing.markNewest && !markers.empty() && !markers.back().hidden) {
    DrawMarker(painter, markers.back(), true, ratio);
  }
  for (const std::size_t i : drawing.ringed) {
    // Ring indices past the markers are ignored, as are hidden markers.
    if (i < markers.size() && !markers[i].hidden) DrawSelectionRing(painter, markers[i]);
  }
  DrawValueBox(painter, values);
  painter.restore();
}

QRectF PaintChartScaled(QPainter& painter, const QRectF& target, const QSizeF& layout,
                        const ChartDrawing& drawing) {
  // The smaller ratio keeps the proportions. For example, a target of 1000×500 and a layout of
  // 800×600 give min(1.25, 0.833) = 0.833, a chart of 667×500, and a left offset of (1000 − 667) /
  // 2 ≈ 167.
  const double scale = std::min(target.width() / layout.width(), target.height() / layout.height());
  const QRectF taken(target.left() + (target.width() - layout.width() * scale) / 2, target.top(),
                     layout.width() * scale, layout.height() * scale);
  painter.save();
  painter.translate(taken.topLeft());
  painter.scale(scale, scale);
  // The painting is in layout coordinates, so frame, scales and label sizes follow the window's
  // size before the transform shrinks or grows them.
  PaintChart(painter, QRectF(QPointF(0, 0), layout), drawing);
  painter.restore();
  return taken;
}

QString ExportHeading(double pressurePa, const QDate& date) {
  return "焓湿图    " + QString::fromStdString(PressureText(pressurePa)) + "    " +
         date.toString("yyyy-MM-dd");
}

std::optional<QByteArray> ChartPng(const ChartDrawing& drawing, const QSizeF& size, double ratio) {
  // The image is in device pixels. For example, 800×600 at ratio 2 gives 1600×1200, and the device
  // pixel ratio set below lets the painter still work in 800×600.
  QImage picture((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return std::nullopt;
  picture.setDevicePixelRatio(ratio);
  picture.fill(kChartPaper);
  {
    // The painter is ended inside this block, before encoding, so the PNG holds the finished
    // picture.
    QPainter painter;
    if (!painter.begin(&picture)) return std::nullopt;
    PaintChart(painter, QRectF(QPointF(0, 0), size), drawing);
    if (!painter.end()) return std::nullopt;
  }
  return Painted([&](QIODevice& device) { return picture.save(&device, "PNG"); });
}

std::optional<QByteArray> ChartSvg(const ChartDrawing& drawing, const QSizeF& size) {
  return Painted([&](QIODevice& device) {
    // The size is rounded to whole pixels for the SVG's size and view box.
    const QSize whole = size.toSize();
    QSvgGenerator generator;
    generator.setOutputDevice(&device);
    generator.setSize(whole);
    // A view box equal to the size gives one SVG unit per layout pixel.
    generator.setViewBox(QRect(QPoint(), whole));
    generator.setResolution(kSvgResolution);
    generator.setTitle("焓湿图");
    QPainter painter;
    if (!painter.begin(&generator)) return false;
    PaintChart(painter, QRectF(QPointF(0, 0), size), drawing);
    return painter.end();
  });
}

void PaintChartPage(QPainter& painter, const QRectF& page, int dpi, const QSizeF& layout,
                    const ChartDrawing& drawing, const QString& heading) {
  // The heading in 12 points: what the chart is, at which pressure, and when it was printed.
  QFont font = SongFont();
  // A point is 1/72 inch, so dpi / 6 pixels make 12 points; at 300 dpi that is 50 pixels. The
  // lower limit of 1 keeps small resolutions from giving a zero size.
  font.setPixelSize(std::max(1, dpi / 6));
  painter.setFont(font);
  // The heading takes a band two lines high, leaving a line of space above the chart.
  const double headingHeight = painter.fontMetrics().height() * 2.0;
  painter.drawText(QRectF(page.left(), page.top(), page.width(), headingHeight),
                   Qt::AlignLeft | Qt::AlignTop, heading);
  PaintChartScaled(
      painter,
      QRectF(page.left(), page.top() + headingHeight, page.width(), page.height() - headingHeight),
      layout, drawing);
}

std::optional<QByteArray> ChartPdf(const ChartDrawing& drawing, const QSizeF& size,
                                   const QString& heading) {
  return Painted([&](QIODevice& device) {
    QPdfWriter writer(&device);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    writer.setResolution(kPdfResolution);
    writer.setTitle("焓湿图");
    writer.setCreator(QStringLiteral("Nimbrel"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    // The viewport is the page inside the margins in dots at kPdfResolution, so the chart laid out
    // for `size` pixels is scaled up to fill it.
    PaintChartPage(painter, QRectF(painter.viewport()), kPdfResolution, size, drawing, heading);
    return painter.end();
  });
}

}  // namespace nimbrel
