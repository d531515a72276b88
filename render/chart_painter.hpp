// SPDX-License-Identifier: MIT
#pragma once
// The chart's painter: how each element of the h–d chart is drawn with a QPainter, shared by the
// chart window's frame on the screen (through its cached pictures, chart_pictures.hpp) and by the
// drawings without a window (chart_export.hpp: SVG, PDF, the report, the printer), which draw
// every line, disc and text as itself. The places come from chart/;
// this file holds only the colours, the fonts and the strokes.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QStaticText>
#include <string>
#include <vector>

#include "chart/chart.hpp"

class QPainter;

namespace nimbrel {

inline QPointF ToQt(PlanePoint p) { return {p.x, p.y}; }
inline QRectF ToQt(const PlaneRect& r) { return {r.left, r.top, r.width, r.height}; }
inline PlanePoint FromQt(const QPointF& p) { return {p.x(), p.y()}; }
inline PlaneRect FromQt(const QRectF& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// The program's Song face (宋体), in which the chart, its export and the report are written, at
// Qt's default size.
QFont SongFont();

// The paper under the chart.
inline const QColor kChartPaper{255, 255, 255};

// The font of a label of `kind` at the text scale `scale` (ChartTextScale): the scales in 12
// pixels at the design size, the titles a little larger, the humidity curves', isenthalps' and
// links' texts a little smaller, grown to whole pixels. Made once per size.
const QFont& LabelFont(ChartLabelKind kind, double scale);
// A key for a label's text with its kind and font size, as the caches of measured and prepared
// texts file it.
std::string LabelKey(ChartLabelKind kind, double scale, const std::string& text);
// The size in pixels of `text` in LabelFont(kind, scale), two pixels of slack included; each text
// is measured once per size and kept.
TextSize MeasureChartLabel(const std::string& text, ChartLabelKind kind, double scale);
// `text` as a QStaticText prepared in LabelFont(kind, scale), plain text, cached by Qt.
QStaticText PreparedLabel(const std::string& text, ChartLabelKind kind, double scale);

// Whether `painter` draws a scalable picture (an SVG or PDF export, which QWidget::render hands
// to the paint event) rather than pixels: there every line, disc and text is drawn as itself,
// not stamped from pictures cached at the screen's resolution.
bool ScalablePainter(QPainter& painter);

// The lines, the frame and the scales' ticks of `lines` as `m` places them: everything that
// depends only on the size, the view and the pressure.
void DrawBackground(QPainter& painter, const ChartMapping& m, const ChartLines& lines);

// The lines between the states, each kind as its own pen draws it (ChartLinkKind): the chosen
// pair broad and bright, the process steps solid with an arrowhead halfway along, the mixes
// dashed, the ε lines in colour. Links naming a marker `markers` lacks are skipped; their texts
// are labels and not drawn here.
void DrawLinks(QPainter& painter, const std::vector<ChartMarker>& markers,
               const std::vector<ChartLink>& links);

// One state's marker: a disc, or an arrowhead on the border for a state outside the frame; the
// newest state's larger and red. On a pixel painter the disc is stamped from a small picture drawn
// once at the pixel ratio `ratio`.
void DrawMarker(QPainter& painter, const ChartMarker& marker, bool newest, qreal ratio);

// The ring around a state selected in the list. It reaches 8 pixels out, as far as the room the
// labels leave each marker (MarkerBox): it never covers a label, a neighbour's included.
void DrawSelectionRing(QPainter& painter, const ChartMarker& marker);

// The labels of a layout as the painter draws them: each label with its text prepared
// (`texts[i]` for `layout.labels[i]`), at the text scale `scale`.
struct PreparedLabels {
  const ChartLabelLayout& layout;
  const std::vector<QStaticText>& texts;
  double scale = 1;
};

// Every marker as an earlier state's (hidden ones skipped; the newest is drawn over its own
// with DrawMarker at each frame), over the lines, then every label: the
// states' leader lines, the paper patches under the states', humidity curves' and links' texts,
// and the texts kind by kind. `lines` gives the humidity curves' count (the saturation curve's
// label is in its own colour).
void DrawMarkersAndLabels(QPainter& painter, const std::vector<ChartMarker>& markers,
                          const ChartLines& lines, const PreparedLabels& labels, qreal ratio);

// The newest state's values in a box beside it: its lines of text, its place, and the text scale.
struct ValueBox {
  std::vector<std::string> lines;
  QRectF box;  // empty without lines
  double scale = 1;
};

// The value box of the newest of `states` (placed by `markers`) in a window of `window` pixels:
// "在图示范围外" first for a state outside the frame, then its value lines, measured in the
// scales' font and placed by ValueBoxPlace. No lines and an empty box without states or when the
// newest is hidden.
ValueBox PlaceValueBox(const std::vector<ChartMarker>& markers,
                       const std::vector<ChartState>& states, const QRectF& window);
void DrawValueBox(QPainter& painter, const ValueBox& v);

}  // namespace nimbrel
