// SPDX-License-Identifier: MIT
#pragma once
// The chart drawn without a window: onto any QPainter (a page of the report, a printer, an SVG or
// PDF writer, a picture in memory) and written whole as PNG, SVG or PDF bytes. The chart window,
// the printer and the command line all draw through here, so a chart looks the same wherever it
// is handed out.

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "chart/chart.hpp"

class QDate;
class QPainter;

namespace nimbrel {

// What a drawing of the chart shows: the states in order (ChartState, each placed by its own
// pressure), the lines between them (indices into `states`), the chart's lines and title at
// `pressurePa` (Pa), the part of the chart in `view`, and how the states are marked.
struct ChartDrawing {
  std::vector<ChartState> states;
  std::vector<ChartLink> links;
  double pressurePa = 0;
  ChartView view = ChartView::Full();
  // The newest state red and larger, with its values in a box beside it, as the window marks the
  // state just added. Off for a chart handed in, where no state is the newest.
  bool markNewest = true;
  // Indices into `states` ringed as selected in the window's list; others ignored.
  std::vector<std::size_t> ringed;
  // Where the states' labels stood in the window (ChartPictures::KeptPlaces), so that a copy
  // shows them where the window does.
  KeptLabelPlaces labelPlaces;
};

// The closest view that shows every drawn state of `states` with `margin` of their span around
// them (FitView), as the window's 适合状态 fits it; the full chart when none is drawn.
ChartView FitStatesView(const std::vector<ChartState>& states, double margin = 0.25);

// Paints `drawing` on `painter` in `area` (the painter's coordinates, taken as a window's pixels
// for the layout: the frame, the scales' room and the texts' size follow from the area as in the
// window, ChartTextScale) over white paper: the chart's lines, frame, scales and titles, the
// lines between the states, the states' discs and labels, the newest state's marker and value box
// (markNewest) and the rings. Every line and text is drawn as itself, so a PDF or SVG painter gets
// vectors and text. Nothing is drawn outside `area`; the painter's state is restored.
void PaintChart(QPainter& painter, const QRectF& area, const ChartDrawing& drawing);

// PaintChart laid out for a window of `layout` pixels and scaled, keeping its proportions, to fit
// `target` (the painter's coordinates), placed at target's top left and centred across its width.
// Returns the rectangle the chart took. `layout` must not be empty.
QRectF PaintChartScaled(QPainter& painter, const QRectF& target, const QSizeF& layout,
                        const ChartDrawing& drawing);

// A page of the chart: `heading` in 12 points at the top of `page` (the painter's coordinates, on
// a device of `dpi` dots per inch) and under it PaintChartScaled of `drawing`, laid out for a
// window of `layout` pixels, in the rest of the page. What ChartPdf writes and a printer prints.
void PaintChartPage(QPainter& painter, const QRectF& page, int dpi, const QSizeF& layout,
                    const ChartDrawing& drawing, const QString& heading);

// The line above the chart on an exported PDF page: "焓湿图", the pressure `pressurePa` as the
// status bar writes it (PressureText: kPa, three decimals, the program's decimal mark) and `date`
// as yyyy-MM-dd, four spaces apart.
QString ExportHeading(double pressurePa, const QDate& date);

// The chart written whole into memory, laid out for a window of `size` pixels; nothing when the
// picture could not be painted or encoded:
//   - ChartPng: a PNG of `size` device-independent pixels at `ratio` device pixels each;
//   - ChartSvg: an SVG of `size`, a pixel taken as a CSS pixel, titled "焓湿图";
//   - ChartPdf: one A4 landscape page at 300 dpi with 12 mm margins, titled "焓湿图", the
//     line `heading` at its top and the chart scaled to the rest of the page.
std::optional<QByteArray> ChartPng(const ChartDrawing& drawing, const QSizeF& size, double ratio);
std::optional<QByteArray> ChartSvg(const ChartDrawing& drawing, const QSizeF& size);
std::optional<QByteArray> ChartPdf(const ChartDrawing& drawing, const QSizeF& size,
                                   const QString& heading);

}  // namespace nimbrel
