// SPDX-License-Identifier: MIT
#include "render/chart_painter.hpp"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace nimbrel {

namespace {

const QColor kFrame(40, 40, 40);
const QColor kIsotherm(150, 150, 150);
const QColor kIsenthalp(150, 185, 215);
const QColor kHumidity(80, 150, 90);
const QColor kSaturation(0, 70, 160);
const QColor kScaleText(30, 30, 30);
const QColor kProcess(90, 90, 90);
const QColor kEarlierState(30, 90, 200);
const QColor kNewestState(210, 30, 30);
const QColor kSelectedState(255, 150, 0);
const QColor kEpsilonLine(140, 40, 150);
const QColor kChosenLink(255, 150, 0, 150);
const QColor kLinkText(100, 30, 110);

QFont ChartFont(int pixels) {
  QFont font = SongFont();
  font.setPixelSize(pixels);
  return font;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

void DrawPolyline(QPainter& painter, const ChartMapping& m,
                  const std::vector<RatioEnthalpy>& points) {
  if (points.size() < 2) return;
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const RatioEnthalpy& p : points) polygon << ToQt(m.ToPlane(p));
  painter.drawPolyline(polygon);
}

// Text placed by one of its corners or edges at `anchor`: `align` says which (Qt::AlignLeft puts
// the text's left edge at the anchor, Qt::AlignVCenter its middle, and so on).
void DrawTextAt(QPainter& painter, const QPointF& anchor, Qt::Alignment align,
                const QString& text) {
  const QRectF box = painter.fontMetrics().boundingRect(text);
  double x = anchor.x();
  double y = anchor.y();
  if (align & Qt::AlignRight) x -= box.width();
  if (align & Qt::AlignHCenter) x -= box.width() / 2;
  if (align & Qt::AlignBottom) y -= box.height();
  if (align & Qt::AlignVCenter) y -= box.height() / 2;
  painter.drawText(QRectF(x, y, box.width() + 2, box.height()), Qt::AlignLeft | Qt::AlignTop, text);
}

// An arrowhead of `size` pixels with its tip at `tip`, pointing along `direction`.
QPolygonF Arrowhead(const QPointF& tip, QPointF direction, double size) {
  const double length = std::hypot(direction.x(), direction.y());
  if (length == 0) return {};
  direction /= length;
  const QPointF back = tip - direction * size;
  const QPointF across(-direction.y() * size * 0.5, direction.x() * size * 0.5);
  return QPolygonF({tip, back + across, back - across});
}

}  // namespace

QFont SongFont() {
  // Song through the substitution the program installs at start-up, then the face it stands for
  // here by name, so that a painter without a window (the command line) still finds glyphs for
  // the Chinese texts instead of whatever face fontconfig offers first.
  QFont font;
  font.setFamilies({QFont::substitute(QStringLiteral("宋体")), QStringLiteral("AR PL UMing CN")});
  return font;
}

void DrawBackground(QPainter& painter, const ChartMapping& m, const ChartLines& lines) {
  const QRectF plot = ToQt(m.PlotRect());
  painter.save();
  painter.setClipRect(plot);
  for (const ChartCurve& c : lines.isenthalps) {
    const bool major = IsMultipleOf(c.value, lines.steps.isenthalpLabel);
    painter.setPen(QPen(kIsenthalp, major ? 1.0 : 0.6));
    DrawPolyline(painter, m, c.points);
  }
  for (const ChartCurve& c : lines.isotherms) {
    const bool major = IsMultipleOf(c.value, lines.steps.isothermLabel);
    painter.setPen(QPen(kIsotherm, major ? 1.0 : 0.5));
    DrawPolyline(painter, m, c.points);
  }
  for (std::size_t i = 0; i < lines.humidityCurves.size(); ++i) {
    const bool saturation = i + 1 == lines.humidityCurves.size();
    painter.setPen(saturation ? QPen(kSaturation, 2.4) : QPen(kHumidity, 1.0));
    DrawPolyline(painter, m, lines.humidityCurves[i].points);
  }
  painter.restore();
  painter.setPen(QPen(kFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(plot);
  painter.setPen(QPen(kScaleText, 1));
  // A tick at the left end of every labelled isotherm that starts on the left edge, and one at
  // every step of d below the frame, longer where d is labelled.
  const ChartView& view = m.View();
  for (const ChartCurve& c : lines.isotherms) {
    if (!IsMultipleOf(c.value, lines.steps.isothermLabel) || c.points.front().ratio != view.left) {
      continue;
    }
    const QPointF at = ToQt(m.ToPlane(c.points.front()));
    painter.drawLine(at, at - QPointF(4, 0));
  }
  for (const double d : MultiplesBetween(view.left, view.Right(), lines.steps.ratio)) {
    const double x = plot.left() + m.PixelsPerRatio() * (d - view.left);
    const double tick = IsMultipleOf(d, lines.steps.ratioLabel) ? 5 : 2.5;
    painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tick));
  }
}

namespace {

// The font size of each kind of label, pixels: at the design size the scales in 12 pixels, the
// titles a little larger, the humidity curves' and isenthalps' names a little smaller; grown by
// `scale` (ChartTextScale) to whole pixels.
int LabelPixels(ChartLabelKind kind, double scale) {
  int pixels = 12;
  switch (kind) {
    case ChartLabelKind::Title:
      pixels = 13;
      break;
    case ChartLabelKind::Humidity:
    case ChartLabelKind::Isenthalp:
    case ChartLabelKind::Link:
      pixels = 11;
      break;
    case ChartLabelKind::State:
    case ChartLabelKind::Isotherm:
    case ChartLabelKind::Ratio:
      break;
  }
  return static_cast<int>(std::lround(pixels * scale));
}

}  // namespace

std::string LabelKey(ChartLabelKind kind, double scale, const std::string& text) {
  return std::to_string(static_cast<int>(kind)) + '\x1f' +
         std::to_string(LabelPixels(kind, scale)) + '\x1f' + text;
}

const QFont& LabelFont(ChartLabelKind kind, double scale) {
  static std::unordered_map<int, QFont> fonts;
  const int pixels = LabelPixels(kind, scale);
  auto found = fonts.find(pixels);
  if (found == fonts.end()) found = fonts.emplace(pixels, ChartFont(pixels)).first;
  return found->second;
}

namespace {

QColor LabelColour(const ChartLabel& label, const ChartLines& lines, std::size_t markerCount) {
  switch (label.kind) {
    case ChartLabelKind::State:
      return label.source + 1 == markerCount ? kNewestState : kEarlierState;
    case ChartLabelKind::Humidity:
      return label.source + 1 == lines.humidityCurves.size() ? kSaturation : kHumidity;
    case ChartLabelKind::Isenthalp:
      return QColor(40, 90, 140);
    case ChartLabelKind::Link:
      return kLinkText;
    case ChartLabelKind::Title:
    case ChartLabelKind::Isotherm:
    case ChartLabelKind::Ratio:
      break;
  }
  return kScaleText;
}

}  // namespace

// The lines between the states. Each kind goes as separate segments in one call (one polyline
// through hundreds of states crosses itself everywhere, and stroking that as one outline is far
// slower), the arrowheads of the process steps, halfway along and showing the way, as one path.
void DrawLinks(QPainter& painter, const std::vector<ChartMarker>& markers,
               const std::vector<ChartLink>& links) {
  QVector<QLineF> process;
  QVector<QLineF> mixing;
  QVector<QLineF> epsilon;
  QVector<QLineF> chosen;
  QPainterPath arrows;
  for (const ChartLink& link : links) {
    if (link.from >= markers.size() || link.to >= markers.size()) continue;
    const QPointF from = ToQt(markers[link.from].at);
    const QPointF to = ToQt(markers[link.to].at);
    switch (link.kind) {
      case ChartLinkKind::Process:
        process.append(QLineF(from, to));
        if (std::hypot(to.x() - from.x(), to.y() - from.y()) > 24) {
          arrows.addPolygon(Arrowhead((from + to) / 2 + (to - from) * 0.04, to - from, 8));
          arrows.closeSubpath();
        }
        break;
      case ChartLinkKind::MixParent:
        mixing.append(QLineF(from, to));
        break;
      case ChartLinkKind::EpsilonLine:
        epsilon.append(QLineF(from, to));
        break;
      case ChartLinkKind::Chosen:
        chosen.append(QLineF(from, to));
        break;
    }
  }
  if (!chosen.isEmpty()) {
    painter.setPen(QPen(kChosenLink, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLines(chosen);
  }
  if (!process.isEmpty()) {
    painter.setPen(QPen(kProcess, 1.4));
    painter.drawLines(process);
    painter.fillPath(arrows, kProcess);
  }
  if (!mixing.isEmpty()) {
    painter.setPen(QPen(kProcess, 1.2, Qt::DashLine));
    painter.drawLines(mixing);
  }
  if (!epsilon.isEmpty()) {
    painter.setPen(QPen(kEpsilonLine, 1.6));
    painter.drawLines(epsilon);
  }
}

bool ScalablePainter(QPainter& painter) {
  const QPaintEngine::Type type = painter.paintEngine()->type();
  return type == QPaintEngine::SVG || type == QPaintEngine::Pdf;
}

namespace {

// A state's disc drawn once into a small picture at the screen's pixel ratio: stamping it is far
// cheaper than filling and stroking an antialiased ellipse for each of hundreds of states.
class DiscStamp {
 public:
  const QImage& Get(bool newest, qreal ratio) {
    QImage& image = newest ? newest_ : earlier_;
    if (image.isNull() || image.devicePixelRatio() != ratio) {
      const double radius = newest ? 5.5 : 3.5;
      const int side = static_cast<int>(std::ceil(2 * (radius + 1.5)));
      image = QImage(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      Draw(painter, QPointF(side / 2.0, side / 2.0), newest);
    }
    return image;
  }
  // The disc itself, centred on `at`.
  static void Draw(QPainter& painter, const QPointF& at, bool newest) {
    const double radius = newest ? 5.5 : 3.5;
    const QColor colour = newest ? kNewestState : kEarlierState;
    painter.setPen(QPen(newest ? kChartPaper : colour, 1.2));
    painter.setBrush(colour);
    painter.drawEllipse(at, radius, radius);
  }

 private:
  QImage earlier_;
  QImage newest_;
};

}  // namespace

void DrawMarker(QPainter& painter, const ChartMarker& marker, bool newest, qreal ratio) {
  static DiscStamp stamps;
  const QPointF at = ToQt(marker.at);
  const QColor colour = newest ? kNewestState : kEarlierState;
  if (marker.outside) {
    painter.setBrush(colour);
    painter.setPen(QPen(colour, 1));
    painter.drawPolygon(Arrowhead(at, ToQt(marker.direction), newest ? 14 : 10));
  } else if (ScalablePainter(painter)) {
    DiscStamp::Draw(painter, at, newest);
  } else {
    const QImage& stamp = stamps.Get(newest, ratio);
    const QSizeF side = QSizeF(stamp.size()) / ratio;
    painter.drawImage(at - QPointF(side.width() / 2, side.height() / 2), stamp);
  }
}

ValueBox PlaceValueBox(const std::vector<ChartMarker>& markers,
                       const std::vector<ChartState>& states, const QRectF& window) {
  ValueBox v;
  v.scale = ChartTextScale(FromQt(window));
  // A newest state that cannot be computed now has no values to show.
  if (markers.empty() || markers.back().hidden) return v;
  if (markers.back().outside) v.lines.emplace_back("在图示范围外");
  for (std::string& line : StateValueLines(states.back().state)) v.lines.push_back(std::move(line));
  const QFontMetricsF metrics(LabelFont(ChartLabelKind::Ratio, v.scale));
  double width = 0;
  for (const std::string& line : v.lines)
    width = std::max(width, metrics.horizontalAdvance(Text(line)));
  v.box = ToQt(ValueBoxPlace(width + 12, metrics.height() * static_cast<double>(v.lines.size()) + 8,
                             markers, FromQt(window)));
  return v;
}

void DrawValueBox(QPainter& painter, const ValueBox& v) {
  if (v.lines.empty()) return;
  painter.setFont(LabelFont(ChartLabelKind::Ratio, v.scale));
  const double lineHeight = QFontMetricsF(painter.font()).height();
  painter.setPen(QPen(kNewestState, 1));
  painter.setBrush(QColor(255, 255, 255, 230));
  painter.drawRect(v.box);
  painter.setPen(kScaleText);
  for (std::size_t i = 0; i < v.lines.size(); ++i) {
    DrawTextAt(painter, v.box.topLeft() + QPointF(6, 4 + lineHeight * static_cast<double>(i)),
               Qt::AlignLeft | Qt::AlignTop, Text(v.lines[i]));
  }
}

void DrawMarkersAndLabels(QPainter& painter, const std::vector<ChartMarker>& markers,
                          const ChartLines& lines, const PreparedLabels& prepared, qreal ratio) {
  // The states' discs over the lines, so that no line crosses a state; stamping them is cheap.
  {
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ChartMarker& marker : markers) {
      if (!marker.hidden) DrawMarker(painter, marker, false, ratio);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  const std::vector<ChartLabel>& labels = prepared.layout.labels;
  // A state's label set away from a crowd, joined to its marker by a thin line in its colour.
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ChartLabel& label : labels) {
    if (label.kind != ChartLabelKind::State || !label.leader) continue;
    const PlanePoint at = markers[label.source].at;
    painter.setPen(QPen(LabelColour(label, lines, markers.size()), 0.8));
    painter.drawLine(ToQt(at), ToQt(NearestPointOf(label.box, at)));
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  // The labels, those of the states, the curves and the processes on a patch of paper so that
  // a line passing under them does not hide them. The patches are whole-pixel rectangles
  // filled without antialiasing; the texts go kind by kind, so each font is set once.
  for (const ChartLabel& label : labels) {
    if (label.kind == ChartLabelKind::State || label.kind == ChartLabelKind::Humidity ||
        label.kind == ChartLabelKind::Link) {
      painter.fillRect(ToQt(label.box).toAlignedRect(), QColor(255, 255, 255, 210));
    }
  }
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ChartLabelKind kind :
       {ChartLabelKind::State, ChartLabelKind::Humidity, ChartLabelKind::Title,
        ChartLabelKind::Isotherm, ChartLabelKind::Ratio, ChartLabelKind::Isenthalp,
        ChartLabelKind::Link}) {
    painter.setFont(LabelFont(kind, prepared.scale));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const ChartLabel& label = labels[i];
      if (label.kind != kind) continue;
      painter.setPen(LabelColour(label, lines, markers.size()));
      painter.drawStaticText(ToQt(label.box).topLeft(), prepared.texts[i]);
    }
  }
}

TextSize MeasureChartLabel(const std::string& text, ChartLabelKind kind, double scale) {
  // The same few hundred texts (the states' numbers and names, the processes' ε, the scales) come
  // back at every layout: each is measured once per size. A font of one size never changes, so
  // neither do the sizes.
  static std::unordered_map<std::string, TextSize> measured;
  std::string key = LabelKey(kind, scale, text);
  if (const auto found = measured.find(key); found != measured.end()) return found->second;
  if (measured.size() > 20000) measured.clear();
  const QFontMetricsF metrics(LabelFont(kind, scale));
  // Two pixels of slack: some glyphs of the fonts in use reach a little past their advance.
  const TextSize size{metrics.horizontalAdvance(Text(text)) + 2, metrics.height()};
  measured.emplace(std::move(key), size);
  return size;
}

QStaticText PreparedLabel(const std::string& text, ChartLabelKind kind, double scale) {
  QStaticText prepared;
  prepared.setText(Text(text));
  prepared.setTextFormat(Qt::PlainText);
  prepared.setPerformanceHint(QStaticText::AggressiveCaching);
  prepared.prepare(QTransform(), LabelFont(kind, scale));
  return prepared;
}

void DrawSelectionRing(QPainter& painter, const ChartMarker& marker) {
  painter.setPen(QPen(kSelectedState, 2.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(ToQt(marker.at), 6.75, 6.75);
}

}  // namespace nimbrel
