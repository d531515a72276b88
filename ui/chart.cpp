#include "ui/chart.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "psychro/psychro.hpp"
#include "ui/toolkit/dispatch.hpp"

namespace nimbrel {

namespace {

// Beyond this many pixels a place only says "far off the chart". A state's (d, h) is mapped in
// the extended format, where no double overflows, and then held to this bound: the plane stays
// finite and the floating-point flags, which the relations read to name a fault, stay untouched.
constexpr long double kFarOff = 1e9L;

// The dry-bulb step of the humidity curves, °C. The curves bend gently; a quarter degree is well
// under a pixel of chord error at any window size a screen allows.
constexpr double kCurveStep = 0.25;

// The humidity ratio (g/kg) at t (°C), relative humidity phi and pressure p (Pa), or nothing when
// that humidity is out of reach: its vapour pressure at or above the total pressure, where the air
// takes up any amount of vapour without condensing. Checked before the relation is asked, with
// the same extended product it forms, so the relation never meets its division by zero here; at
// the chart's temperatures the saturation pressure itself never faults.
bool RatioAt(double t, double phi, double p, double& ratio) {
  const double ps = SaturationPressure(t);
  if (!(phi * static_cast<long double>(ps) < p)) return false;
  const double w = HumidityRatioFromRH(ps, phi, p);
  if (!(w >= 0)) return false;
  ratio = 1000.0 * w;
  return true;
}

bool SaturationRatio(double t, double p, double& ratio) { return RatioAt(t, 1.0, p, ratio); }

double EnthalpyAt(double t, double ratio) { return EnthalpyFromRatio(t, ratio / 1000.0); }

double Skewed(const RatioEnthalpy& p) { return p.enthalpy - ChartMapping::kSkew * p.ratio; }

// Cuts the start of a rising curve at the frame's bottom edge. Below 0 °C the vapour's heat
// 1.84·t is negative, so the coldest point of a humidity curve, at −20 °C but d > 0, lies a
// little under the −20 °C mark at d = 0 that the bottom edge passes through.
void ClipAtBottom(std::vector<RatioEnthalpy>& points) {
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  std::size_t below = 0;
  while (below < points.size() && Skewed(points[below]) < bottom) ++below;
  if (below == 0) return;
  if (below == points.size()) {
    points.clear();
    return;
  }
  const RatioEnthalpy a = points[below - 1];
  const RatioEnthalpy b = points[below];
  const double f = (bottom - Skewed(a)) / (Skewed(b) - Skewed(a));
  points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(below));
  points.insert(points.begin(),
                {a.ratio + f * (b.ratio - a.ratio), a.enthalpy + f * (b.enthalpy - a.enthalpy)});
}

// A humidity curve: relative humidity phi from the coldest isotherm upwards, until the curve
// leaves the frame on the right (its last point then lies exactly on the right edge) or the
// relations cannot continue it.
ChartCurve HumidityCurve(double phi, double p) {
  ChartCurve curve;
  curve.value = phi;
  const double span = ChartMapping::kMaxDryBulb - ChartMapping::kMinDryBulb;
  const int steps = static_cast<int>(std::lround(span / kCurveStep));
  double previousT = 0;
  double previousRatio = 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = ChartMapping::kMinDryBulb + kCurveStep * i;
    double ratio = 0;
    if (!RatioAt(t, phi, p, ratio)) break;
    if (ratio > ChartMapping::kMaxRatio) {
      if (!curve.points.empty()) {
        // Where the chord from the last sample crosses d = kMaxRatio; the enthalpy is taken on
        // that isotherm so the end lies on the edge exactly.
        const double f = (ChartMapping::kMaxRatio - previousRatio) / (ratio - previousRatio);
        const double tEdge = previousT + f * (t - previousT);
        curve.points.push_back(
            {ChartMapping::kMaxRatio, EnthalpyAt(tEdge, ChartMapping::kMaxRatio)});
      }
      break;
    }
    curve.points.push_back({ratio, EnthalpyAt(t, ratio)});
    previousT = t;
    previousRatio = ratio;
  }
  ClipAtBottom(curve.points);
  return curve;
}

// The isotherm t from d = 0 to the saturation curve or the right edge, whichever comes first.
// Below 0 °C an isotherm sinks to the right (the vapour's heat 1.84·t is negative), so where
// saturation is out of reach a cold one may leave through the bottom edge first.
ChartCurve Isotherm(double t, double p) {
  double end = ChartMapping::kMaxRatio;
  double saturated = 0;
  if (SaturationRatio(t, p, saturated)) end = std::min(end, saturated);
  const RatioEnthalpy start{0.0, EnthalpyAt(t, 0.0)};
  RatioEnthalpy finish{end, EnthalpyAt(t, end)};
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  const double skewedStart = Skewed(start);
  const double skewedFinish = Skewed(finish);
  if (skewedFinish < bottom && skewedStart >= bottom) {
    // The isotherm is straight in (d, h): cut it where it crosses the bottom edge.
    const double f = (bottom - skewedStart) / (skewedFinish - skewedStart);
    finish = {f * finish.ratio, start.enthalpy + f * (finish.enthalpy - start.enthalpy)};
  }
  return {t, {start, finish}};
}

// The isenthalp h from where it enters the frame (left or top edge) to where it meets the
// saturation curve, or leaves the frame (bottom or right edge) when it does not meet it there.
ChartCurve Isenthalp(double h, const ChartCurve& saturation) {
  const double bottom = ChartMapping::BottomSkewedEnthalpy();
  const double top = ChartMapping::TopSkewedEnthalpy();
  const double k = ChartMapping::kSkew;
  const double start = h <= top ? 0.0 : (h - top) / k;
  double end = std::min(ChartMapping::kMaxRatio, (h - bottom) / k);
  // Along the saturation curve both d and h rise with the temperature.
  const std::vector<RatioEnthalpy>& s = saturation.points;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1].enthalpy <= h && h <= s[i].enthalpy && s[i].enthalpy > s[i - 1].enthalpy) {
      const double f = (h - s[i - 1].enthalpy) / (s[i].enthalpy - s[i - 1].enthalpy);
      end = std::min(end, s[i - 1].ratio + f * (s[i].ratio - s[i - 1].ratio));
      break;
    }
  }
  ChartCurve curve;
  curve.value = h;
  if (end > start) curve.points = {{start, h}, {end, h}};
  return curve;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ChartMapping

double ChartMapping::BottomSkewedEnthalpy() {
  static const double value = EnthalpyAt(kMinDryBulb, 0.0);
  return value;
}

double ChartMapping::TopSkewedEnthalpy() {
  static const double value = EnthalpyAt(kMaxDryBulb, kMaxRatio) - kSkew * kMaxRatio;
  return value;
}

ChartMapping::ChartMapping(const QRectF& area) {
  // Height over width of the frame: both directions share the pixels per g/kg, the vertical one
  // divided by the skew.
  const double shape = (TopSkewedEnthalpy() - BottomSkewedEnthalpy()) / (kSkew * kMaxRatio);
  const double fit = std::min(area.width(), area.height() / shape);
  const double width = std::max(1.0, std::floor(fit));
  const double height = width * shape;
  scale_ = width / kMaxRatio;
  plot_ = QRectF(area.left() + std::round(std::max(0.0, area.width() - width) / 2),
                 area.top() + std::round(std::max(0.0, area.height() - height) / 2), width, height);
}

QPointF ChartMapping::ToPlane(double ratio, double enthalpy) const {
  const long double d = ratio;
  const long double skewed = enthalpy - static_cast<long double>(kSkew) * d;
  const long double x = plot_.left() + scale_ * d;
  const long double y = plot_.bottom() - scale_ / kSkew * (skewed - BottomSkewedEnthalpy());
  return {static_cast<double>(std::clamp(x, -kFarOff, kFarOff)),
          static_cast<double>(std::clamp(y, -kFarOff, kFarOff))};
}

RatioEnthalpy ChartMapping::FromPlane(const QPointF& point) const {
  const double d = (point.x() - plot_.left()) / scale_;
  const double skewed = (plot_.bottom() - point.y()) * kSkew / scale_ + BottomSkewedEnthalpy();
  return {d, skewed + kSkew * d};
}

// ---------------------------------------------------------------------------------------------
// ChartLines

ChartLines BuildChartLines(double pressurePa) {
  ChartLines lines;
  for (int percent = 10; percent <= 100; percent += 10) {
    lines.humidityCurves.push_back(HumidityCurve(percent / 100.0, pressurePa));
  }
  for (int t = static_cast<int>(ChartMapping::kMinDryBulb);
       t <= static_cast<int>(ChartMapping::kMaxDryBulb); ++t) {
    lines.isotherms.push_back(Isotherm(t, pressurePa));
  }
  const double k = ChartMapping::kSkew;
  const double lowest = std::ceil(ChartMapping::BottomSkewedEnthalpy() / 5) * 5;
  const double highest =
      std::floor((ChartMapping::TopSkewedEnthalpy() + k * ChartMapping::kMaxRatio) / 5) * 5;
  for (double h = lowest; h <= highest; h += 5) {
    lines.isenthalps.push_back(Isenthalp(h, lines.humidityCurves.back()));
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------
// ChartHistory

void ChartHistory::SetPressure(double pressurePa) {
  if (pressurePa == pressurePa_) return;
  pressurePa_ = pressurePa;
  Changed();
}

void ChartHistory::Add(const MoistAirState& state) {
  states_.push_back(state);
  Changed();
}

void ChartHistory::Changed() const {
  if (onChange_) onChange_();
}

// ---------------------------------------------------------------------------------------------
// TChartWindow

namespace {

// Room around the frame for the scales: the temperatures on the left, d below, the title above,
// the enthalpies of the isenthalps that leave on the right.
constexpr double kLeftMargin = 46;
constexpr double kTopMargin = 30;
constexpr double kRightMargin = 34;
constexpr double kBottomMargin = 40;

// A marker this close (pixels) to the pointer shows its tooltip.
constexpr double kTipRadius = 8;

const QColor kPaper(255, 255, 255);
const QColor kFrame(40, 40, 40);
const QColor kIsotherm(150, 150, 150);
const QColor kIsenthalp(150, 185, 215);
const QColor kHumidity(80, 150, 90);
const QColor kSaturation(0, 70, 160);
const QColor kScaleText(30, 30, 30);
const QColor kProcess(90, 90, 90);
const QColor kEarlierState(30, 90, 200);
const QColor kNewestState(210, 30, 30);

QFont ChartFont(int pixels) { return ToQFont(TFont{"宋体", pixels, clWindowText}); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

// A value as the report writes it: FormatFixed, two decimals.
std::string Value(long double value) { return FormatFixed(value, 8, 2); }

// The values of a state, one per line, as the tooltip and the newest state's label show them.
std::vector<std::string> StateValueLines(const MoistAirState& s) {
  return {"t = " + Value(s.DryBulbTemp) + " ℃",
          "φ = " + Value(static_cast<long double>(s.RelativeHumidity) * 100.0L) + " %",
          "d = " + Value(s.HumidityRatio) + " g/kg", "h = " + Value(s.Enthalpy) + " kJ/kg"};
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

void DrawPolyline(QPainter& painter, const ChartMapping& m,
                  const std::vector<RatioEnthalpy>& points) {
  if (points.size() < 2) return;
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(points.size()));
  for (const RatioEnthalpy& p : points) polygon << m.ToPlane(p);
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

void DrawScales(QPainter& painter, const ChartMapping& m, double pressurePa) {
  const QRectF plot = m.PlotRect();
  painter.setPen(QPen(kScaleText, 1));
  painter.setFont(ChartFont(12));
  // Dry bulb: at the left end of every fifth isotherm.
  for (int t = -20; t <= 50; t += 5) {
    const QPointF at = m.ToPlane(0.0, EnthalpyAt(t, 0.0));
    painter.drawLine(at, at - QPointF(4, 0));
    DrawTextAt(painter, at - QPointF(6, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(t));
  }
  // Humidity ratio: a tick every g/kg, a number every fifth.
  for (int d = 0; d <= static_cast<int>(ChartMapping::kMaxRatio); ++d) {
    const double x = plot.left() + m.PixelsPerRatio() * d;
    const double tick = d % 5 == 0 ? 5 : 2.5;
    painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tick));
    if (d % 5 == 0) {
      DrawTextAt(painter, QPointF(x, plot.bottom() + 6), Qt::AlignHCenter | Qt::AlignTop,
                 QString::number(d));
    }
  }
  painter.setFont(ChartFont(13));
  DrawTextAt(painter, QPointF(plot.center().x(), plot.bottom() + 21),
             Qt::AlignHCenter | Qt::AlignTop, "含湿量 d [g/kg干空气]");
  DrawTextAt(painter, QPointF(plot.left() - 6, plot.top() - 6), Qt::AlignRight | Qt::AlignBottom,
             "t [℃]");
  DrawTextAt(painter, QPointF(plot.center().x(), plot.top() - 6),
             Qt::AlignHCenter | Qt::AlignBottom,
             Text("焓湿图    " + PressureText(pressurePa)));
  DrawTextAt(painter, QPointF(plot.right() - 6, plot.bottom() - 6),
             Qt::AlignRight | Qt::AlignBottom, "焓 h [kJ/kg干空气]");
}

void DrawLines(QPainter& painter, const ChartMapping& m, const ChartLines& lines) {
  const QRectF plot = m.PlotRect();
  painter.save();
  painter.setClipRect(plot);
  for (const ChartCurve& c : lines.isenthalps) {
    const bool major = std::fmod(std::fabs(c.value), 10.0) == 0;
    painter.setPen(QPen(kIsenthalp, major ? 1.0 : 0.6));
    DrawPolyline(painter, m, c.points);
  }
  for (const ChartCurve& c : lines.isotherms) {
    const bool major = std::fmod(std::fabs(c.value), 5.0) == 0;
    painter.setPen(QPen(kIsotherm, major ? 1.0 : 0.5));
    DrawPolyline(painter, m, c.points);
  }
  for (std::size_t i = 0; i < lines.humidityCurves.size(); ++i) {
    const bool saturation = i + 1 == lines.humidityCurves.size();
    painter.setPen(saturation ? QPen(kSaturation, 2.4) : QPen(kHumidity, 1.0));
    DrawPolyline(painter, m, lines.humidityCurves[i].points);
  }
  painter.restore();

  // Each humidity curve is named at its end: right of it near the top, or under it at the right
  // edge.
  painter.setFont(ChartFont(11));
  for (std::size_t i = 0; i < lines.humidityCurves.size(); ++i) {
    const ChartCurve& c = lines.humidityCurves[i];
    if (c.points.empty()) continue;
    const bool saturation = i + 1 == lines.humidityCurves.size();
    painter.setPen(saturation ? kSaturation : kHumidity);
    const QPointF end = m.ToPlane(c.points.back());
    const QString name = QString::number(std::lround(c.value * 100)) + "%";
    if (end.x() >= plot.right() - 0.5) {
      // Below the curve's end: the curves climb to the right, so this is clear of it.
      DrawTextAt(painter, end + QPointF(-3, 1), Qt::AlignRight | Qt::AlignTop, name);
    } else {
      DrawTextAt(painter, QPointF(end.x() + 3, std::max(end.y(), plot.top()) + 2),
                 Qt::AlignLeft | Qt::AlignTop, name);
    }
  }
  // Every tenth kJ/kg is named where its isenthalp ends: below the saturation curve, in the fog
  // region where nothing else is drawn, or right of the frame when it leaves there.
  painter.setPen(QColor(40, 90, 140));
  for (const ChartCurve& c : lines.isenthalps) {
    if (c.points.size() < 2 || std::fmod(std::fabs(c.value), 10.0) != 0) continue;
    const QPointF end = m.ToPlane(c.points.back());
    const QString name = QString::number(std::lround(c.value));
    if (end.x() >= plot.right() - 0.5) {
      DrawTextAt(painter, end + QPointF(4, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    } else if (end.y() < plot.bottom() - 12) {
      DrawTextAt(painter, end + QPointF(4, 3), Qt::AlignLeft | Qt::AlignTop, name);
    }
  }
}

// Where the newest state's value box goes: at one of its four corners beside the state, the
// first that covers the fewest of the other states and the process line, moved inside `window`.
QRectF ValueBoxPlace(const QSizeF& size, const std::vector<ChartMarker>& markers,
                     const QRectF& window) {
  const QPointF at = markers.back().at;
  const QPointF gap(14, 10);
  const std::array<QRectF, 4> candidates = {
      QRectF(QPointF(at.x() + gap.x(), at.y() - gap.y() - size.height()), size),
      QRectF(QPointF(at.x() + gap.x(), at.y() + gap.y()), size),
      QRectF(QPointF(at.x() - gap.x() - size.width(), at.y() - gap.y() - size.height()), size),
      QRectF(QPointF(at.x() - gap.x() - size.width(), at.y() + gap.y()), size)};
  QRectF best;
  int bestCovered = std::numeric_limits<int>::max();
  for (QRectF box : candidates) {
    box.moveLeft(std::clamp(box.left(), window.left() + 2,
                            std::max(window.left() + 2, window.right() - 2 - box.width())));
    box.moveTop(std::clamp(box.top(), window.top() + 2,
                           std::max(window.top() + 2, window.bottom() - 2 - box.height())));
    const QRectF guard = box.adjusted(-6, -6, 6, 6);
    int covered = 0;
    for (std::size_t i = 0; i < markers.size(); ++i) {
      if (guard.contains(markers[i].at)) covered += 4;
      // The process line, sampled: a box across it hides where the process went.
      if (i == 0) continue;
      for (int k = 1; k < 16; ++k) {
        if (guard.contains(markers[i - 1].at + (markers[i].at - markers[i - 1].at) * (k / 16.0)))
          ++covered;
      }
    }
    if (covered < bestCovered) {
      best = box;
      bestCovered = covered;
    }
  }
  return best;
}

void DrawStates(QPainter& painter, const std::vector<ChartMarker>& markers,
                const std::vector<MoistAirState>& states, const QRectF& window) {
  if (markers.empty()) return;
  // The process: each state joined to the next, an arrowhead halfway along showing the way.
  painter.setPen(QPen(kProcess, 1.4));
  painter.setBrush(kProcess);
  for (std::size_t i = 1; i < markers.size(); ++i) {
    const QPointF from = markers[i - 1].at;
    const QPointF to = markers[i].at;
    painter.drawLine(from, to);
    if (std::hypot(to.x() - from.x(), to.y() - from.y()) > 24) {
      painter.drawPolygon(Arrowhead((from + to) / 2 + (to - from) * 0.04, to - from, 8));
    }
  }
  painter.setFont(ChartFont(12));
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const ChartMarker& marker = markers[i];
    const bool newest = i + 1 == markers.size();
    const QColor colour = newest ? kNewestState : kEarlierState;
    painter.setPen(QPen(newest ? kPaper : colour, 1.2));
    painter.setBrush(colour);
    if (marker.outside) {
      painter.setPen(QPen(colour, 1));
      painter.drawPolygon(Arrowhead(marker.at, marker.direction, newest ? 14 : 10));
    } else {
      const double radius = newest ? 5.5 : 3.5;
      painter.drawEllipse(marker.at, radius, radius);
    }
    // The number on a patch of paper, so a process line passing under it does not hide it.
    const QString number = QString::number(marker.number);
    const QRectF patch(marker.at + QPointF(5, -4 - painter.fontMetrics().height()),
                       QSizeF(painter.fontMetrics().horizontalAdvance(number) + 2,
                              painter.fontMetrics().height()));
    painter.fillRect(patch, QColor(255, 255, 255, 210));
    painter.setPen(colour);
    DrawTextAt(painter, marker.at + QPointF(5, -4), Qt::AlignLeft | Qt::AlignBottom, number);
  }
  // The newest state's values in a box beside it, kept inside the window.
  painter.setFont(ChartFont(12));
  std::vector<std::string> lines = StateValueLines(states.back());
  if (markers.back().outside) lines.insert(lines.begin(), "在图示范围外");
  const QFontMetricsF metrics(painter.font());
  double width = 0;
  for (const std::string& line : lines)
    width = std::max(width, metrics.horizontalAdvance(Text(line)));
  const double lineHeight = metrics.height();
  const QRectF box = ValueBoxPlace(
      QSizeF(width + 12, lineHeight * static_cast<double>(lines.size()) + 8), markers, window);
  painter.setPen(QPen(kNewestState, 1));
  painter.setBrush(QColor(255, 255, 255, 230));
  painter.drawRect(box);
  painter.setPen(kScaleText);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DrawTextAt(painter, box.topLeft() + QPointF(6, 4 + lineHeight * static_cast<double>(i)),
               Qt::AlignLeft | Qt::AlignTop, Text(lines[i]));
  }
}

}  // namespace

TChartWindow::TChartWindow(ChartHistory& history, QWidget* parent)
    : TForm(parent), history_(history) {
  setObjectName("ChartWindow");
  SetCaption("焓湿图");
  SetFont(TFont{"MS Sans Serif", 11, clWindowText});
  SetIcon(":/nimbrel/nimbrel.ico");
  SetBorderStyle(TBorderStyle::Sizeable);
  SetClientSize(720, 560);
  setMinimumSize(240, 200);
  lines_ = BuildChartLines(history_.PressurePa());
  drawnPressurePa_ = history_.PressurePa();
  history_.SetOnChange([this] { Refresh(); });
}

TChartWindow::~TChartWindow() { history_.SetOnChange({}); }

ChartMapping TChartWindow::Mapping() const {
  return ChartMapping(
      QRectF(rect()).adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin));
}

std::vector<ChartMarker> TChartWindow::Markers() const {
  const ChartMapping m = Mapping();
  const QRectF plot = m.PlotRect();
  std::vector<ChartMarker> markers;
  int number = 0;
  for (const MoistAirState& s : history_.States()) {
    const QPointF at = m.ToPlane(s.HumidityRatio, s.Enthalpy);
    ChartMarker marker;
    marker.number = ++number;
    marker.direction = QPointF(at.x() < plot.left()    ? -1
                               : at.x() > plot.right() ? 1
                                                       : 0,
                               at.y() < plot.top()      ? -1
                               : at.y() > plot.bottom() ? 1
                                                        : 0);
    marker.outside = !marker.direction.isNull();
    marker.at = QPointF(std::clamp(at.x(), plot.left(), plot.right()),
                        std::clamp(at.y(), plot.top(), plot.bottom()));
    markers.push_back(marker);
  }
  return markers;
}

std::string TChartWindow::TipAt(const QPointF& point) const {
  const std::vector<ChartMarker> markers = Markers();
  const ChartMarker* nearest = nullptr;
  double best = kTipRadius;
  // From the newest back, so the newest of markers drawn on one spot wins.
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    const double distance = std::hypot(it->at.x() - point.x(), it->at.y() - point.y());
    if (distance <= best && (nearest == nullptr || distance < best)) {
      nearest = &*it;
      best = distance;
    }
  }
  if (nearest == nullptr) return {};
  std::vector<std::string> lines =
      StateValueLines(history_.States()[static_cast<std::size_t>(nearest->number - 1)]);
  lines.insert(lines.begin(), "状态 " + std::to_string(nearest->number) +
                                  (nearest->outside ? "（在图示范围外）" : ""));
  return JoinLines(lines);
}

void TChartWindow::Refresh() {
  if (history_.PressurePa() != drawnPressurePa_) {
    ChartLines lines = BuildChartLines(history_.PressurePa());
    lines_ = std::move(lines);
    drawnPressurePa_ = history_.PressurePa();
  }
  update();
}

void TChartWindow::CopyImage() { QApplication::clipboard()->setImage(grab().toImage()); }

bool TChartWindow::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return TForm::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  std::string tip;
  Dispatch([&] { tip = TipAt(help->pos()); });
  if (tip.empty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), Text(tip), this);
  }
  return true;
}

void TChartWindow::paintEvent(QPaintEvent* /*event*/) {
  std::exception_ptr error;
  {
    QPainter painter(this);
    try {
      painter.fillRect(rect(), kPaper);
      painter.setRenderHint(QPainter::Antialiasing);
      const ChartMapping m = Mapping();
      DrawLines(painter, m, lines_);
      painter.setPen(QPen(kFrame, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(m.PlotRect());
      DrawScales(painter, m, drawnPressurePa_);
      DrawStates(painter, Markers(), history_.States(), QRectF(rect()));
    } catch (...) {
      error = std::current_exception();
    }
  }
  // Reported once the paint is over, and once only: an error box opened inside a paint event
  // would repaint this window beneath it, fail again and stack boxes without end.
  if (error && !paintFailed_) {
    QMetaObject::invokeMethod(
        qApp, [error] { HandleException(error); }, Qt::QueuedConnection);
  }
  paintFailed_ = error != nullptr;
}

void TChartWindow::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction("复制图像");
  connect(copy, &QAction::triggered, this, [this] { Dispatch([this] { CopyImage(); }); });
  menu->popup(event->globalPos());
  event->accept();
}

}  // namespace nimbrel
