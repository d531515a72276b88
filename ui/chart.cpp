// SPDX-License-Identifier: MIT
#include "ui/chart.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "psychro/psychro.hpp"
#include "ui/state_list.hpp"
#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet.hpp"

namespace nimbrel {

namespace {

// Room around the frame for the scales: the temperatures on the left, d below, the title above,
// the enthalpies of the isenthalps that leave on the right.
constexpr double kLeftMargin = 46;
constexpr double kTopMargin = 30;
constexpr double kRightMargin = 34;
constexpr double kBottomMargin = 40;

// A marker this close (pixels) to the pointer shows its tooltip.
constexpr double kTipRadius = 8;

// The state list's width (pixels) beside a chart of at least kMinChartWidth; a narrower window
// narrows the list first, down to kMinListWidth.
constexpr int kListWidth = 430;
constexpr int kMinListWidth = 200;
constexpr int kMinChartWidth = 240;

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
const QColor kSelectedState(255, 150, 0);

QFont ChartFont(int pixels) { return ToQFont(TFont{"宋体", pixels, clWindowText}); }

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

void DrawScales(QPainter& painter, const ChartMapping& m, double pressurePa) {
  const QRectF plot = ToQt(m.PlotRect());
  painter.setPen(QPen(kScaleText, 1));
  painter.setFont(ChartFont(12));
  // Dry bulb: at the left end of every fifth isotherm.
  for (int t = -20; t <= 50; t += 5) {
    const QPointF at = ToQt(m.ToPlane(0.0, EnthalpyFromRatio(t, 0.0)));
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
             Qt::AlignHCenter | Qt::AlignBottom, Text("焓湿图    " + PressureText(pressurePa)));
  DrawTextAt(painter, QPointF(plot.right() - 6, plot.bottom() - 6),
             Qt::AlignRight | Qt::AlignBottom, "焓 h [kJ/kg干空气]");
}

void DrawLines(QPainter& painter, const ChartMapping& m, const ChartLines& lines) {
  const QRectF plot = ToQt(m.PlotRect());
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
    const QPointF end = ToQt(m.ToPlane(c.points.back()));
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
    const QPointF end = ToQt(m.ToPlane(c.points.back()));
    const QString name = QString::number(std::lround(c.value));
    if (end.x() >= plot.right() - 0.5) {
      DrawTextAt(painter, end + QPointF(4, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    } else if (end.y() < plot.bottom() - 12) {
      DrawTextAt(painter, end + QPointF(4, 3), Qt::AlignLeft | Qt::AlignTop, name);
    }
  }
}

void DrawStates(QPainter& painter, const std::vector<ChartMarker>& markers,
                const std::vector<ChartState>& states, const QRectF& window) {
  if (markers.empty()) return;
  // The process: each state joined to the next, an arrowhead halfway along showing the way.
  painter.setPen(QPen(kProcess, 1.4));
  painter.setBrush(kProcess);
  for (std::size_t i = 1; i < markers.size(); ++i) {
    const QPointF from = ToQt(markers[i - 1].at);
    const QPointF to = ToQt(markers[i].at);
    painter.drawLine(from, to);
    if (std::hypot(to.x() - from.x(), to.y() - from.y()) > 24) {
      painter.drawPolygon(Arrowhead((from + to) / 2 + (to - from) * 0.04, to - from, 8));
    }
  }
  painter.setFont(ChartFont(12));
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const ChartMarker& marker = markers[i];
    const QPointF at = ToQt(marker.at);
    const bool newest = i + 1 == markers.size();
    const QColor colour = newest ? kNewestState : kEarlierState;
    painter.setPen(QPen(newest ? kPaper : colour, 1.2));
    painter.setBrush(colour);
    if (marker.outside) {
      painter.setPen(QPen(colour, 1));
      painter.drawPolygon(Arrowhead(at, ToQt(marker.direction), newest ? 14 : 10));
    } else {
      const double radius = newest ? 5.5 : 3.5;
      painter.drawEllipse(at, radius, radius);
    }
    // The label on a patch of paper, so a process line passing under it does not hide it.
    const QString label = Text(marker.label);
    const QRectF patch(
        at + QPointF(5, -4 - painter.fontMetrics().height()),
        QSizeF(painter.fontMetrics().horizontalAdvance(label) + 2, painter.fontMetrics().height()));
    painter.fillRect(patch, QColor(255, 255, 255, 210));
    painter.setPen(colour);
    DrawTextAt(painter, at + QPointF(5, -4), Qt::AlignLeft | Qt::AlignBottom, label);
  }
  // The newest state's values in a box beside it, kept inside the window.
  painter.setFont(ChartFont(12));
  std::vector<std::string> lines = StateValueLines(states.back().state);
  if (markers.back().outside) lines.insert(lines.begin(), "在图示范围外");
  const QFontMetricsF metrics(painter.font());
  double width = 0;
  for (const std::string& line : lines)
    width = std::max(width, metrics.horizontalAdvance(Text(line)));
  const double lineHeight = metrics.height();
  const QRectF box = ToQt(ValueBoxPlace(
      width + 12, lineHeight * static_cast<double>(lines.size()) + 8, markers, FromQt(window)));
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

TChartWindow::TChartWindow(Worksheet& worksheet, const double& pressurePa, QWidget* parent)
    : TForm(parent), worksheet_(worksheet), pressurePa_(pressurePa) {
  setObjectName("ChartWindow");
  SetCaption("焓湿图");
  SetFont(TFont{"MS Sans Serif", 11, clWindowText});
  SetIcon(":/nimbrel/nimbrel.ico");
  SetBorderStyle(TBorderStyle::Sizeable);
  stateList_ = new TStateList(worksheet_, this);
  // The chart keeps its designed 720 × 560; the list comes beside it.
  SetClientSize(720 + kListWidth, 560);
  setMinimumSize(kMinChartWidth + kMinListWidth, 200);
  lines_ = BuildChartLines(pressurePa_);
  drawnPressurePa_ = pressurePa_;

  const auto redraw = [this] { update(); };
  connect(&worksheet_, &QAbstractItemModel::rowsInserted, this, redraw);
  connect(&worksheet_, &QAbstractItemModel::rowsRemoved, this, redraw);
  connect(&worksheet_, &QAbstractItemModel::dataChanged, this, redraw);
  connect(&worksheet_, &QAbstractItemModel::modelReset, this, redraw);
  connect(&worksheet_, &QAbstractItemModel::layoutChanged, this, redraw);
  connect(stateList_->Table()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          redraw);

  // Undo and redo anywhere in the window; an open name editor keeps Ctrl+Z for its own text.
  connect(stateList_->ExportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { Export(); }); });
  connect(stateList_->ImportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { Import(); }); });
  ChooseFile = [this](bool save, const QString& filter) {
    return save ? QFileDialog::getSaveFileName(this, "导出", QString(), filter)
                : QFileDialog::getOpenFileName(this, "导入", QString(), filter);
  };

  auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  connect(undo, &QShortcut::activated, this,
          [this] { Dispatch([this] { worksheet_.UndoStack().undo(); }); });
  auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
  connect(redo, &QShortcut::activated, this,
          [this] { Dispatch([this] { worksheet_.UndoStack().redo(); }); });
}

TChartWindow::~TChartWindow() { SaveGeometry(); }

QRectF TChartWindow::ChartArea() const {
  return QRectF(0, 0, width() - stateList_->width(), height());
}

void TChartWindow::RememberGeometryIn(const QString& path) {
  settingsPath_ = path;
  const QSettings settings(settingsPath_, QSettings::IniFormat);
  const QByteArray geometry = settings.value("ChartWindow/geometry").toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
}

void TChartWindow::SaveGeometry() const {
  if (settingsPath_.isEmpty()) return;
  QSettings settings(settingsPath_, QSettings::IniFormat);
  settings.setValue("ChartWindow/geometry", saveGeometry());
}

ChartMapping TChartWindow::Mapping() const {
  return ChartMapping(
      FromQt(ChartArea().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin)));
}

std::vector<ChartState> TChartWindow::ChartStates() const {
  std::vector<ChartState> states;
  states.reserve(worksheet_.States().size());
  for (const WorksheetState& s : worksheet_.States()) {
    states.push_back(ChartState{s.state, s.pressurePa, s.name.toStdString()});
  }
  return states;
}

std::vector<ChartMarker> TChartWindow::Markers() const {
  return PlaceMarkers(Mapping(), ChartStates());
}

std::string TChartWindow::TipAt(const QPointF& point) const {
  const std::vector<ChartMarker> markers = Markers();
  const std::optional<std::size_t> nearest = NearestMarker(markers, FromQt(point), kTipRadius);
  if (!nearest) return {};
  return StateTip(markers[*nearest], worksheet_.States()[*nearest].state);
}

void TChartWindow::FollowPressure() {
  if (pressurePa_ != drawnPressurePa_) {
    ChartLines lines = BuildChartLines(pressurePa_);
    lines_ = std::move(lines);
    drawnPressurePa_ = pressurePa_;
  }
}

void TChartWindow::Refresh() {
  FollowPressure();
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
      const QRectF area = ChartArea();
      painter.fillRect(area, kPaper);
      painter.setClipRect(area);
      painter.setRenderHint(QPainter::Antialiasing);
      FollowPressure();
      const ChartMapping m = Mapping();
      DrawLines(painter, m, lines_);
      painter.setPen(QPen(kFrame, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(ToQt(m.PlotRect()));
      DrawScales(painter, m, drawnPressurePa_);
      const std::vector<ChartMarker> markers = Markers();
      // The states selected in the list, ringed under their markers.
      painter.setPen(QPen(kSelectedState, 3));
      painter.setBrush(Qt::NoBrush);
      for (const int row : stateList_->Table()->SelectedRows()) {
        if (row < static_cast<int>(markers.size())) {
          painter.drawEllipse(ToQt(markers[static_cast<std::size_t>(row)].at), 9.0, 9.0);
        }
      }
      DrawStates(painter, markers, ChartStates(), area);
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

void TChartWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Dispatch([&] {
      const std::vector<ChartMarker> markers = Markers();
      const std::optional<std::size_t> nearest =
          NearestMarker(markers, FromQt(event->position()), kTipRadius);
      if (nearest) stateList_->SelectId(worksheet_.States()[*nearest].id);
    });
  }
  TForm::mousePressEvent(event);
}

void TChartWindow::resizeEvent(QResizeEvent* event) {
  const int listWidth = std::clamp(width() - kMinChartWidth, kMinListWidth, kListWidth);
  stateList_->setGeometry(width() - listWidth, 0, listWidth, height());
  TForm::resizeEvent(event);
}

void TChartWindow::hideEvent(QHideEvent* event) {
  SaveGeometry();
  TForm::hideEvent(event);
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
