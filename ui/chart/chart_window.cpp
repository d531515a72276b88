// SPDX-License-Identifier: MIT
#include "ui/chart/chart_window.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "calc/number_text.hpp"
#include "calc/report.hpp"
#include "psychro/psychro.hpp"
#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/links.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// A marker this close (pixels) to the pointer shows its tooltip.
constexpr double kTipRadius = 8;

// The state list's width (pixels) beside the chart at first, and the least widths the splitter
// leaves to each side.
constexpr int kListWidth = 430;
constexpr int kMinListWidth = 200;
constexpr int kMinChartWidth = 240;
// The tool panel's height under the state list at first, and the least height the splitter
// leaves to the list; the panel may be pushed out of sight.
constexpr int kPanelHeight = 250;
constexpr int kMinListHeight = 120;

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TChartWindow::TChartWindow(Worksheet& worksheet, const double& pressurePa, QWidget* parent)
    : TForm(parent), worksheet_(worksheet), pressurePa_(pressurePa) {
  setObjectName("ChartWindow");
  SetCaption(TitleText().toStdString());
  SetFont(TFont{"MS Sans Serif", 11, clWindowText});
  SetIcon(":/nimbrel/nimbrel.ico");
  SetBorderStyle(TBorderStyle::Sizeable);
  // The window is divided by splitters: the chart on the left, the list and the panel on the
  // right, one above the other. The chart's side holds its buttons over an empty pane that lets
  // the window's own painting and the pointer's events through: the chart is drawn by the window
  // in the pane's place (ChartArea).
  sides_ = new QSplitter(Qt::Horizontal, this);
  sides_->setObjectName("ChartSplitter");
  sides_->setChildrenCollapsible(false);
  auto* chartSide = new QWidget(sides_);
  chartSide->setObjectName("ChartSide");
  fullChart_ = new QPushButton(QString::fromUtf8(kFullChartText), chartSide);
  fullChart_->setObjectName("FullChartButton");
  fullChart_->setToolTip(QStringLiteral("显示整个焓湿图（Home）"));
  fitStates_ = new QPushButton(QString::fromUtf8(kFitStatesText), chartSide);
  fitStates_->setObjectName("FitStatesButton");
  fitStates_->setToolTip(QStringLiteral("放大到恰好显示状态列表中的全部状态"));
  for (QPushButton* button : {fullChart_, fitStates_}) button->setFocusPolicy(Qt::NoFocus);
  auto* hint = new QLabel(QString::fromUtf8(kChartHintText), chartSide);
  hint->setObjectName("ChartHint");
  hint->setMinimumWidth(0);
  hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  chartPane_ = new QWidget(chartSide);
  chartPane_->setObjectName("ChartPane");
  chartPane_->setAttribute(Qt::WA_TransparentForMouseEvents);
  chartPane_->setMinimumWidth(kMinChartWidth);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 0);
  bar->addWidget(fullChart_);
  bar->addWidget(fitStates_);
  bar->addWidget(hint, 1);
  auto* chartLayout = new QVBoxLayout(chartSide);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->setSpacing(0);
  chartLayout->addLayout(bar);
  chartLayout->addWidget(chartPane_, 1);
  connect(fullChart_, &QPushButton::clicked, this, [this] { ShowFullChart(); });
  connect(fitStates_, &QPushButton::clicked, this, [this] { FitStates(); });
  // Keys (Home, Space) reach the window once the chart is clicked.
  setFocusPolicy(Qt::ClickFocus);
  // The tooltip follows the pointer over the chart. A move with no button held reaches only
  // widgets that track the pointer, so the pane's parents track it too and pass it on.
  setMouseTracking(true);
  chartSide->setMouseTracking(true);
  sides_->setMouseTracking(true);
  auto* right = new QSplitter(Qt::Vertical, sides_);
  right->setObjectName("ListSplitter");
  stateList_ = new TStateList(worksheet_, right);
  stateList_->Table()->CurrentPressure = [this] { return pressurePa_; };
  stateList_->setMinimumSize(kMinListWidth, kMinListHeight);
  toolPanel_ = new TToolPanel(worksheet_, *stateList_->Table(), right);
  toolPanel_->setMinimumWidth(kMinListWidth);
  right->setCollapsible(0, false);
  // A taller or wider window gives its room to the list and to the chart, not to the panel.
  right->setStretchFactor(0, 1);
  right->setStretchFactor(1, 0);
  sides_->setStretchFactor(0, 1);
  sides_->setStretchFactor(1, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sides_);
  // The chart keeps its designed 720 × 560; the list comes beside it.
  SetClientSize(720 + kListWidth, 560);
  sides_->setSizes({width() - kListWidth, kListWidth - sides_->handleWidth()});
  right->setSizes({height() - kPanelHeight, kPanelHeight});
  setMinimumSize(kMinChartWidth + sides_->handleWidth() + kMinListWidth, 200);
  lines_ = BuildChartLines(pressurePa_);
  drawnPressurePa_ = pressurePa_;

  // Every change of the states or of the selection takes the chart's content again (at the next
  // paint or tooltip, when the list and its selection have settled) and draws again.
  const auto redraw = [this] {
    pictures_.ContentChanged();
    update();
  };
  connect(&worksheet_, &Worksheet::statesInserted, this, redraw);
  connect(&worksheet_, &Worksheet::statesRemoved, this, redraw);
  connect(&worksheet_, &Worksheet::statesChanged, this, redraw);
  connect(&worksheet_, &Worksheet::documentReset, this, redraw);
  connect(stateList_->Table()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          redraw);

  // Undo and redo anywhere in the window; an open name editor keeps Ctrl+Z for its own text.
  connect(stateList_->ExportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { Export(); }); });
  connect(stateList_->ImportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { Import(); }); });
  connect(toolPanel_->DesignTab().ReportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { ExportDesignReport(); }); });
  ChooseFile = [this](bool save, const QString& filters) {
    return AskForFile(this, save, filters, lastFolder_);
  };
  ChooseDesignFile = [this](bool save, const QString& filters, const QString& title) {
    return AskForFile(this, save, filters, lastFolder_, title);
  };
  connect(stateList_->FileButton()->menu(), &QMenu::aboutToShow, this, [this] { FillFileMenu(); });
  connect(&worksheet_, &Worksheet::documentChanged, this, [this] { ShowTitle(); });

  auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  connect(undo, &QShortcut::activated, this,
          [this] { Dispatch([this] { worksheet_.UndoStack().undo(); }); });
  auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
  connect(redo, &QShortcut::activated, this,
          [this] { Dispatch([this] { worksheet_.UndoStack().redo(); }); });
}

TChartWindow::~TChartWindow() { SaveGeometry(); }

std::vector<ChartLink> TChartWindow::Links() const {
  return WorksheetLinks(worksheet_.States(), stateList_->Table()->SelectionOrder());
}

QRectF TChartWindow::ChartArea() const {
  return QRectF(QPointF(chartPane_->mapTo(this, QPoint())), QSizeF(chartPane_->size()));
}

void TChartWindow::RememberGeometryIn(const QString& path) {
  settingsPath_ = path;
  const QSettings settings(settingsPath_, QSettings::IniFormat);
  const QByteArray geometry = settings.value("ChartWindow/geometry").toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  sides_->restoreState(settings.value("ChartWindow/sides").toByteArray());
  ListSplitter().restoreState(settings.value("ChartWindow/list").toByteArray());
  // The view as three numbers, d at the left edge, the skewed enthalpy at the bottom and the
  // width; anything else (an older file, a hand edit) leaves the full chart.
  const QStringList view = settings.value("ChartWindow/view").toString().split(u' ');
  if (view.size() == 3) {
    bool ok[3] = {false, false, false};
    const ChartView read{view[0].toDouble(&ok[0]), view[1].toDouble(&ok[1]),
                         view[2].toDouble(&ok[2])};
    if (ok[0] && ok[1] && ok[2]) SetView(read);
  }
}

void TChartWindow::SaveGeometry() const {
  if (settingsPath_.isEmpty()) return;
  QSettings settings(settingsPath_, QSettings::IniFormat);
  settings.setValue("ChartWindow/geometry", saveGeometry());
  settings.setValue("ChartWindow/sides", sides_->saveState());
  settings.setValue("ChartWindow/list", ListSplitter().saveState());
  // 17 significant digits give every double back.
  settings.setValue("ChartWindow/view", QStringLiteral("%1 %2 %3")
                                            .arg(view_.left, 0, 'g', 17)
                                            .arg(view_.bottom, 0, 'g', 17)
                                            .arg(view_.width, 0, 'g', 17));
}

void TChartWindow::SetView(const ChartView& view) {
  const ChartView clamped = ClampView(view);
  if (clamped == view_) return;
  view_ = clamped;
  // The lines at once, so that the labels, laid out before the next paint too, are the view's.
  FollowPressure();
  update();
}

void TChartWindow::ShowFullChart() { SetView(ChartView::Full()); }

void TChartWindow::FitStates() {
  std::vector<RatioEnthalpy> points;
  for (const WorksheetState& s : worksheet_.States()) {
    if (s.refusal.isEmpty()) points.push_back({s.state.HumidityRatio, s.state.Enthalpy});
  }
  // A quarter of the states' span on every side leaves room for their labels and value box.
  SetView(FitView(points, 0.25));
}

void TChartWindow::AddStateAt(const QPointF& point) {
  const RatioEnthalpy at = Mapping().FromPlane(FromQt(point));
  try {
    // The recipe's own evaluation, so the state has the bits a recompute of it gives.
    const ComputedOrigin recipe{EnthalpyHumidityRatio, at.enthalpy, at.ratio};
    const MoistAirState state = EvaluateRecipe(recipe, pressurePa_, {});
    worksheet_.AddComputed(state, pressurePa_, recipe);
    const int row = worksheet_.Count() - 1;
    stateList_->ShowMessage(
        QString::fromUtf8(kStateAddedText)
            .arg(StateCaption(worksheet_.States()[static_cast<std::size_t>(row)], row)));
  } catch (const std::exception& e) {
    stateList_->ShowMessage(RefusalText(e));
  }
}

QSplitter& TChartWindow::ListSplitter() const {
  return *static_cast<QSplitter*>(sides_->widget(1));
}

ChartMapping TChartWindow::Mapping() const {
  return ChartMapping(ChartPlotArea(FromQt(ChartArea())), view_);
}

std::vector<ChartState> TChartWindow::ChartStates() const {
  std::vector<ChartState> states;
  states.reserve(worksheet_.States().size());
  for (const WorksheetState& s : worksheet_.States()) {
    states.push_back(ChartState{s.state, s.pressurePa, s.name.toStdString(), s.refusal.isEmpty()});
  }
  return states;
}

std::vector<ChartMarker> TChartWindow::Markers() const {
  return PlaceMarkers(Mapping(), ChartStates());
}

std::string TChartWindow::TipAt(const QPointF& point) const {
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

void TChartWindow::FollowPressure() {
  if (pressurePa_ != drawnPressurePa_ || !(lines_.view == view_)) {
    ChartLines lines = BuildChartLines(pressurePa_, view_);
    lines_ = std::move(lines);
    drawnPressurePa_ = pressurePa_;
  }
}

void TChartWindow::Refresh() {
  FollowPressure();
  update();
}
ChartDrawing TChartWindow::Drawing() const {
  ChartDrawing drawing{ChartStates(), Links(), drawnPressurePa_, view_, true, {}};
  for (const int row : stateList_->Table()->SelectedRows()) {
    if (row >= 0) drawing.ringed.push_back(static_cast<std::size_t>(row));
  }
  return drawing;
}

QImage TChartWindow::ChartPicture() { return grab(ChartArea().toRect()).toImage(); }

void TChartWindow::CopyImage() { QApplication::clipboard()->setImage(ChartPicture()); }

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

TextSize TChartWindow::MeasureLabel(const std::string& text, ChartLabelKind kind, double scale) {
  return MeasureChartLabel(text, kind, scale);
}

TextMeasure TChartWindow::LabelMeasure() const {
  const double scale = ChartTextScale(FromQt(ChartArea()));
  return [scale](const std::string& text, ChartLabelKind kind) {
    return MeasureLabel(text, kind, scale);
  };
}

ChartScene TChartWindow::Scene() const {
  return ChartScene{size(), devicePixelRatioF(), ChartArea(), Mapping(), &lines_, drawnPressurePa_};
}

const ChartLabelLayout& TChartWindow::Labels() const {
  pictures_.Update(Scene(), [this] { return ChartContent{ChartStates(), Links()}; });
  return pictures_.Layout();
}

void TChartWindow::paintEvent(QPaintEvent* /*event*/) {
  std::exception_ptr error;
  {
    QPainter painter(this);
    try {
      painter.setClipRect(ChartArea());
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
      for (const int row : stateList_->Table()->SelectedRows()) {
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
  // would repaint this window beneath it, fail again and stack boxes without end.
  if (error && !paintFailed_) {
    QMetaObject::invokeMethod(
        qApp, [error] { HandleException(error); }, Qt::QueuedConnection);
  }
  paintFailed_ = error != nullptr;
}

void TChartWindow::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (ChartArea().contains(at) &&
      (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && spaceHeld_))) {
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
      if (nearest) stateList_->SelectId(worksheet_.States()[*nearest].id);
    });
  }
  TForm::mousePressEvent(event);
}

void TChartWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (panning_) {
    // The chart follows the pointer: the point under it at the start stays under it.
    const double pixelsPerRatio = Mapping().PixelsPerRatio();
    const QPointF moved = at - panFrom_;
    SetView(PanView(panView_, -moved.x() / pixelsPerRatio,
                    moved.y() * ChartMapping::kSkew / pixelsPerRatio));
    event->accept();
    return;
  }
  // A tooltip that is showing follows the pointer with the values under it.
  if (QToolTip::isVisible() && ChartArea().contains(at)) {
    std::string tip;
    Dispatch([&] { tip = TipAt(at); });
    if (tip.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(event->globalPosition().toPoint(), Text(tip), this);
    }
  }
  TForm::mouseMoveEvent(event);
}

void TChartWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (panning_ && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
    panning_ = false;
    setCursor(spaceHeld_ ? Qt::OpenHandCursor : Qt::ArrowCursor);
    event->accept();
    return;
  }
  TForm::mouseReleaseEvent(event);
}

void TChartWindow::wheelEvent(QWheelEvent* event) {
  const QPointF at = event->position();
  if (!ChartArea().contains(at) || event->angleDelta().y() == 0) {
    TForm::wheelEvent(event);
    return;
  }
  // A notch (120 eighths of a degree) zooms a quarter closer or farther; a fine wheel or a touch
  // pad's smaller steps zoom in proportion.
  const double factor = std::pow(1.25, event->angleDelta().y() / 120.0);
  SetView(ZoomView(view_, Mapping().FromPlane(FromQt(at)), factor));
  event->accept();
}

void TChartWindow::keyPressEvent(QKeyEvent* event) {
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
  TForm::keyPressEvent(event);
}

void TChartWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    if (!event->isAutoRepeat()) {
      spaceHeld_ = false;
      if (!panning_) setCursor(Qt::ArrowCursor);
    }
    event->accept();
    return;
  }
  TForm::keyReleaseEvent(event);
}

void TChartWindow::focusOutEvent(QFocusEvent* event) {
  // A Space released elsewhere never reaches this window.
  spaceHeld_ = false;
  if (!panning_) setCursor(Qt::ArrowCursor);
  TForm::focusOutEvent(event);
}

void TChartWindow::hideEvent(QHideEvent* event) {
  SaveGeometry();
  TForm::hideEvent(event);
}

void TChartWindow::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  // A window made narrower takes the room from the list and the panel before the chart, down to
  // their least width, until the chart has three fifths of the width; made wider again, it gives
  // that room back to them first, up to their first width, while the chart keeps its share.
  if (!event->oldSize().isValid() || event->oldSize().width() == event->size().width()) return;
  QList<int> sizes = sides_->sizes();
  const int total = sizes[0] + sizes[1];
  const int share = total * 3 / 5;
  const int listWidth = kListWidth - sides_->handleWidth();
  int chart = sizes[0];
  if (event->size().width() < event->oldSize().width()) {
    chart = std::max(chart, std::min(share, total - kMinListWidth));
  } else if (sizes[1] < listWidth) {
    chart = std::min(chart, std::max(share, total - listWidth));
  }
  if (chart != sizes[0]) sides_->setSizes({chart, total - chart});
}

void TChartWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The list's and the panel's own menus, or none, over their side.
  if (!ChartArea().contains(event->pos())) {
    event->ignore();
    return;
  }
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* copy = menu->addAction("复制图像");
  connect(copy, &QAction::triggered, this, [this] { Dispatch([this] { CopyImage(); }); });
  menu->popup(event->globalPos());
  event->accept();
}

}  // namespace nimbrel
