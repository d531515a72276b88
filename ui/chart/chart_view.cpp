// SPDX-License-Identifier: MIT
#include "ui/chart/chart_view.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "calc/report.hpp"
#include "chart/reach.hpp"
#include "psychro/psychro.hpp"
#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/links.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// A marker this close (pixels) to the pointer shows its tooltip.
constexpr double kTipRadius = 8;

}  // namespace

TChartView::TChartView(Worksheet& worksheet, const double& pressurePa, TStateList& list,
                       QWidget* parent)
    : QWidget(parent), worksheet_(worksheet), pressurePa_(pressurePa), list_(list) {
  setObjectName("ChartView");
  // Keys (Home, Space) reach the view once the chart is clicked; the tooltip follows the pointer
  // with no button held.
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  // A new window opens on its states, as 适合状态 shows them: on the full chart (−40…50 °C) a
  // summer design is a small knot in one corner. Home and 全图 show the full chart.
  view_ = StatesView();
  lines_ = BuildChartLines(pressurePa_, view_);
  drawnPressurePa_ = pressurePa_;

  // Every change of the states or of the selection takes the chart's content again (at the next
  // paint or tooltip, when the list and its selection have settled) and draws again.
  const auto redraw = [this] {
    pictures_.ContentChanged();
    update();
  };
  // A change of the states lays their labels out afresh, as a window opened on the new list
  // would; only the wheel, a drag and a resize leave them where they stood.
  const auto statesChanged = [this, redraw] {
    pictures_.ForgetPlaces();
    redraw();
  };
  connect(&worksheet_, &Worksheet::statesInserted, this,
          [this, statesChanged](int first, int last) {
            statesChanged();
            BringIntoView(first, last);
          });
  connect(&worksheet_, &Worksheet::statesRemoved, this, statesChanged);
  connect(&worksheet_, &Worksheet::statesChanged, this, statesChanged);
  connect(&worksheet_, &Worksheet::documentReset, this, [this, statesChanged] {
    statesChanged();
    FitStates();
  });
  connect(list_.Table()->selectionModel(), &QItemSelectionModel::selectionChanged, this, redraw);
}

std::vector<ChartLink> TChartView::Links() const {
  return WorksheetLinks(worksheet_.States(), list_.Table()->SelectionOrder());
}

void TChartView::SetView(const ChartView& view) {
  // A jump to another part of the chart lays its labels out afresh; only the wheel and a drag
  // move the chart under labels that stay where they are.
  pictures_.ForgetPlaces();
  MoveView(view);
}

void TChartView::MoveView(const ChartView& view) {
  const ChartView clamped = ClampView(view);
  if (clamped == view_) return;
  view_ = clamped;
  // The lines at once, so that the labels, laid out before the next paint too, are the view's.
  FollowPressure();
  update();
}

void TChartView::ShowFullChart() { SetView(ChartView::Full()); }

ChartView TChartView::StatesView() const {
  std::vector<RatioEnthalpy> points;
  for (const WorksheetState& s : worksheet_.States()) {
    if (s.refusal.isEmpty()) points.push_back({s.state.HumidityRatio, s.state.Enthalpy});
  }
  // A quarter of the states' span on every side leaves room for their labels and value box.
  return ClampView(FitView(points, 0.25));
}

void TChartView::FitStates() { SetView(StatesView()); }

void TChartView::BringIntoView(int first, int last) {
  const ChartMapping mapping = Mapping();
  const PlaneRect plot = mapping.PlotRect();
  const std::vector<WorksheetState>& states = worksheet_.States();
  for (int row = std::max(0, first); row <= last && row < static_cast<int>(states.size()); ++row) {
    const WorksheetState& s = states[static_cast<std::size_t>(row)];
    if (!s.refusal.isEmpty()) continue;
    if (!plot.Contains(mapping.ToPlane(s.state.HumidityRatio, s.state.Enthalpy))) {
      FitStates();
      return;
    }
  }
}

QString TChartView::PressureNotice() const {
  if (ChartDrawsPressure(pressurePa_)) return {};
  return QString::fromStdString(PressureBeyondChartText(pressurePa_));
}

void TChartView::AddStateAt(const QPointF& point) {
  if (const QString notice = PressureNotice(); !notice.isEmpty()) {
    list_.ShowMessage(notice);
    return;
  }
  const RatioEnthalpy at = Mapping().FromPlane(FromQt(point));
  try {
    // The recipe's own evaluation, so the state has the bits a recompute of it gives.
    const ComputedOrigin recipe{EnthalpyHumidityRatio, at.enthalpy, at.ratio};
    const MoistAirState state = EvaluateRecipe(recipe, pressurePa_, {});
    worksheet_.AddComputed(state, pressurePa_, recipe);
    const int row = worksheet_.Count() - 1;
    list_.ShowMessage(
        QString::fromUtf8(kStateAddedText)
            .arg(StateCaption(worksheet_.States()[static_cast<std::size_t>(row)], row)));
  } catch (const std::exception& e) {
    list_.ShowMessage(RefusalText(e));
  }
}

ChartMapping TChartView::Mapping() const {
  return ChartMapping(ChartPlotArea(FromQt(QRectF(rect()))), view_);
}

std::vector<ChartState> TChartView::ChartStates() const {
  std::vector<ChartState> states;
  states.reserve(worksheet_.States().size());
  for (const WorksheetState& s : worksheet_.States()) {
    states.push_back(ChartState{s.state, s.pressurePa, s.name.toStdString(), s.refusal.isEmpty()});
  }
  return states;
}

std::vector<ChartMarker> TChartView::Markers() const {
  return PlaceMarkers(Mapping(), ChartStates());
}

std::string TChartView::TipAt(const QPointF& point) const {
  // The markers as the chart shows them, placed once per change rather than at every move of
  // the pointer: with thousands of states, placing them all costs more than a frame.
  const ChartLabelLayout& layout = Labels();
  const std::vector<ChartMarker>& markers = pictures_.Markers();
  const std::optional<std::size_t> nearest = NearestMarker(markers, FromQt(point), kTipRadius);
  if (nearest) return StateTip(markers[*nearest], worksheet_.States()[*nearest].state);
  // The chosen pair's ε written as ±∞ for a d that barely changed: its exact figure.
  for (const ChartLabel& label : layout.labels) {
    if (label.kind != ChartLabelKind::Link || !ToQt(label.box).contains(point)) continue;
    const ChartLink& link = pictures_.Links()[label.source];
    const auto& states = worksheet_.States();
    if (link.kind == ChartLinkKind::Chosen && link.from < states.size() &&
        link.to < states.size()) {
      return ExactHeatMoistureRatioTip(states[link.from].state, states[link.to].state)
          .toStdString();
    }
  }
  const ChartMapping m = Mapping();
  if (!m.PlotRect().Contains(FromQt(point))) return {};
  const RatioEnthalpy at = m.FromPlane(FromQt(point));
  std::string tip;
  try {
    const MoistAirState air = EvaluateRecipe(
        ComputedOrigin{EnthalpyHumidityRatio, at.enthalpy, at.ratio}, pressurePa_, {});
    tip = kPointerTipText;
    for (const std::string& line : StateValueLines(air)) tip += '\n' + line;
  } catch (const std::exception&) {
    // No unsaturated air has this d and h: the pointer is in the fog beyond saturation.
    MoistAirState fog;
    fog.HumidityRatio = at.ratio;
    fog.Enthalpy = at.enthalpy;
    const std::vector<std::string> lines = StateValueLines(fog);
    tip = std::string(kFogTipText) + '\n' + lines[2] + '\n' + lines[3];
  }
  return tip;
}

void TChartView::FollowPressure() {
  if (pressurePa_ != drawnPressurePa_ || !(lines_.view == view_)) {
    ChartLines lines = BuildChartLines(pressurePa_, view_);
    lines_ = std::move(lines);
    drawnPressurePa_ = pressurePa_;
  }
}

void TChartView::Refresh() {
  FollowPressure();
  update();
}

ChartDrawing TChartView::Drawing() const {
  ChartDrawing drawing{ChartStates(), Links(), drawnPressurePa_, view_, true, {}, {}};
  Labels();
  drawing.labelPlaces = pictures_.KeptPlaces();
  for (const int row : list_.Table()->SelectedRows()) {
    if (row >= 0) drawing.ringed.push_back(static_cast<std::size_t>(row));
  }
  return drawing;
}

QImage TChartView::ChartPicture() { return grab().toImage(); }

void TChartView::CopyImage() { QApplication::clipboard()->setImage(ChartPicture()); }

TextMeasure TChartView::LabelMeasure() const {
  const double scale = ChartTextScale(FromQt(QRectF(rect())));
  return [scale](const std::string& text, ChartLabelKind kind) {
    return MeasureChartLabel(text, kind, scale);
  };
}

ChartScene TChartView::Scene() const {
  return ChartScene{size(),  devicePixelRatioF(), QRectF(rect()), Mapping(),
                    &lines_, drawnPressurePa_};
}

const ChartLabelLayout& TChartView::Labels() const {
  pictures_.Update(Scene(), [this] { return ChartContent{ChartStates(), Links()}; });
  return pictures_.Layout();
}

bool TChartView::ShowTipAt(const QPointF& at, const QPoint& global) {
  std::string tip;
  Dispatch([&] { tip = TipAt(at); });
  if (tip.empty()) {
    QToolTip::hideText();
    return false;
  }
  QToolTip::showText(global, QString::fromStdString(tip), this);
  return true;
}

bool TChartView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  if (!ShowTipAt(help->pos(), help->globalPos())) event->ignore();
  return true;
}

void TChartView::paintEvent(QPaintEvent* /*event*/) {
  std::exception_ptr error;
  {
    QPainter painter(this);
    try {
      // Outside its pressures the chart would be a bare grid: it says why instead.
      if (const QString notice = PressureNotice(); !notice.isEmpty()) {
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(0xc0, 0x00, 0x00));
        painter.drawText(rect().adjusted(24, 24, -24, -24), Qt::AlignCenter | Qt::TextWordWrap,
                         notice);
        return;
      }
      FollowPressure();
      painter.setRenderHint(QPainter::Antialiasing);
      Labels();
      if (ScalablePainter(painter)) {
        // An export to SVG or PDF: every line and text drawn as itself, not as cached pixels.
        pictures_.DrawScalable(painter);
      } else {
        painter.drawImage(QPointF(0, 0), pictures_.Picture());
      }
      const std::vector<ChartMarker>& markers = pictures_.Markers();
      // The newest state over the others, red and larger.
      if (!markers.empty() && !markers.back().hidden) {
        DrawMarker(painter, markers.back(), true, devicePixelRatioF());
      }
      // The states selected in the list, ringed around their markers.
      for (const int row : list_.Table()->SelectedRows()) {
        if (row >= 0 && row < static_cast<int>(markers.size()) &&
            !markers[static_cast<std::size_t>(row)].hidden) {
          DrawSelectionRing(painter, markers[static_cast<std::size_t>(row)]);
        }
      }
      DrawValueBox(painter, pictures_.Values());
    } catch (...) {
      error = std::current_exception();
    }
  }
  // Reported once the paint is over, and once only: an error box opened inside a paint event
  // would repaint this view beneath it, fail again and stack boxes without end.
  if (error && !paintFailed_) {
    QMetaObject::invokeMethod(
        qApp, [error] { HandleException(error); }, Qt::QueuedConnection);
  }
  paintFailed_ = error != nullptr;
}

void TChartView::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_)) {
    panning_ = true;
    panFrom_ = at;
    panView_ = view_;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
      Mapping().PlotRect().Contains(FromQt(at))) {
    Dispatch([&] { AddStateAt(at); });
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton) {
    Dispatch([&] {
      const std::vector<ChartMarker> markers = Markers();
      const std::optional<std::size_t> nearest = NearestMarker(markers, FromQt(at), kTipRadius);
      if (nearest) list_.SelectId(worksheet_.States()[*nearest].id);
    });
  }
  QWidget::mousePressEvent(event);
}

void TChartView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (panning_) {
    // The chart follows the pointer: the point under it at the start stays under it.
    const double pixelsPerRatio = Mapping().PixelsPerRatio();
    const QPointF moved = at - panFrom_;
    MoveView(PanView(panView_, -moved.x() / pixelsPerRatio,
                     moved.y() * ChartMapping::kSkew / pixelsPerRatio));
    event->accept();
    return;
  }
  // A tooltip that is showing follows the pointer with the values under it.
  if (QToolTip::isVisible()) ShowTipAt(at, event->globalPosition().toPoint());
  QWidget::mouseMoveEvent(event);
}

void TChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (panning_ && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
    panning_ = false;
    setCursor(spaceHeld_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TChartView::wheelEvent(QWheelEvent* event) {
  if (event->angleDelta().y() == 0) {
    QWidget::wheelEvent(event);
    return;
  }
  // A notch (120 eighths of a degree) zooms a quarter closer or farther; a fine wheel or a touch
  // pad's smaller steps zoom in proportion.
  const double factor = std::pow(1.25, event->angleDelta().y() / 120.0);
  MoveView(ZoomView(view_, Mapping().FromPlane(FromQt(event->position())), factor));
  event->accept();
}

void TChartView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier) {
    ShowFullChart();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) {
      spaceHeld_ = true;
      if (!panning_) setCursor(Qt::OpenHandCursor);
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TChartView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) {
      spaceHeld_ = false;
      if (!panning_) setCursor(Qt::ArrowCursor);
    }
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TChartView::focusOutEvent(QFocusEvent* event) {
  // A Space released elsewhere never reaches this view.
  spaceHeld_ = false;
  if (!panning_) setCursor(Qt::ArrowCursor);
  QWidget::focusOutEvent(event);
}

void TChartView::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction(QString::fromUtf8(kCopyImageText));
  connect(copy, &QAction::triggered, this, [this] { Dispatch([this] { CopyImage(); }); });
  menu->addActions(actions());
  menu->popup(event->globalPos());
  event->accept();
}

}  // namespace nimbrel
