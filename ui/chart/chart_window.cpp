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
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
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
#include <cstring>
#include <exception>
#include <optional>
#include <tuple>
#include <unordered_map>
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
const QColor kEpsilonLine(140, 40, 150);
const QColor kChosenLink(255, 150, 0, 150);
const QColor kLinkText(100, 30, 110);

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

// The lines, the frame and the scales' ticks: everything that depends only on the size and the
// pressure, painted once into the window's background picture.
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

// A label's text with its kind and size, as the caches of measured and prepared texts file it.
std::string LabelKey(ChartLabelKind kind, double scale, const std::string& text) {
  return std::to_string(static_cast<int>(kind)) + '\x1f' +
         std::to_string(LabelPixels(kind, scale)) + '\x1f' + text;
}

// The font of a label: made once per size, since a paint sets one per kind of label.
const QFont& LabelFont(ChartLabelKind kind, double scale) {
  static std::unordered_map<int, QFont> fonts;
  const int pixels = LabelPixels(kind, scale);
  auto found = fonts.find(pixels);
  if (found == fonts.end()) found = fonts.emplace(pixels, ChartFont(pixels)).first;
  return found->second;
}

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

// Whether `painter` draws a scalable picture (an SVG or PDF export, which QWidget::render hands
// to the paint event) rather than pixels: there every line, disc and text is drawn as itself,
// not stamped from pictures cached at the screen's resolution.
bool ScalablePainter(QPainter& painter) {
  const QPaintEngine::Type type = painter.paintEngine()->type();
  return type == QPaintEngine::SVG || type == QPaintEngine::Pdf;
}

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
    painter.setPen(QPen(newest ? kPaper : colour, 1.2));
    painter.setBrush(colour);
    painter.drawEllipse(at, radius, radius);
  }

 private:
  QImage earlier_;
  QImage newest_;
};

// One state's marker: its disc stamped, or the arrowhead on the border for a state outside the
// frame; the newest state's larger and red.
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

// The order in which the states' layer keeps the links it has drawn: by the states they join and
// their kind (their texts are not drawn with the lines).
bool LinkOrder(const ChartLink& a, const ChartLink& b) {
  return std::tie(a.from, a.to, a.kind) < std::tie(b.from, b.to, b.kind);
}

// The links of `all` (sorted by LinkOrder) that `drawn` (sorted too) does not hold; nothing
// when `drawn` holds one that `all` lacks.
std::optional<std::vector<ChartLink>> LinksToAdd(const std::vector<ChartLink>& drawn,
                                                 const std::vector<ChartLink>& all) {
  std::vector<ChartLink> added;
  auto d = drawn.begin();
  for (const ChartLink& link : all) {
    if (d != drawn.end() && !LinkOrder(*d, link) && !LinkOrder(link, *d)) {
      ++d;
    } else if (d != drawn.end() && LinkOrder(*d, link)) {
      return std::nullopt;  // drawn before, gone now
    } else {
      added.push_back(link);
    }
  }
  if (d != drawn.end()) return std::nullopt;
  return added;
}

// The newest state's values in a box beside it, kept inside the window, in the scales' font.
struct ValueBox {
  std::vector<std::string> lines;
  QRectF box;
  double scale = 1;  // ChartTextScale
};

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

// Copies the pixels of `from` into `to`, reusing `to`'s memory when it has the same size and
// format. A fresh picture of the chart is a few megabytes whose every page the system has to map
// on first touch, which costs more than drawing a frame; so the window's pictures are allocated
// once per size and then overwritten.
void CopyPixels(const QImage& from, QImage& to) {
  if (to.size() == from.size() && to.format() == from.format() &&
      to.devicePixelRatio() == from.devicePixelRatio() &&
      to.bytesPerLine() == from.bytesPerLine()) {
    std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
  } else {
    to = from.copy();
  }
}

bool SameMarkers(const std::vector<ChartMarker>& a, const std::vector<ChartMarker>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(), [](const ChartMarker& x, const ChartMarker& y) {
        return x.number == y.number && x.label == y.label && x.at == y.at &&
               x.outside == y.outside && x.direction == y.direction && x.hidden == y.hidden;
      });
}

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

  const auto redraw = [this] { update(); };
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
  const std::vector<ChartMarker> markers = Markers();
  const std::optional<std::size_t> nearest = NearestMarker(markers, FromQt(point), kTipRadius);
  if (nearest) return StateTip(markers[*nearest], worksheet_.States()[*nearest].state);
  // The chosen pair's ε written as ±∞ for a d that barely changed: its exact figure.
  for (const ChartLabel& label : Labels().labels) {
    if (label.kind != ChartLabelKind::Link || !ToQt(label.box).contains(point)) continue;
    const ChartLink& link = labels_.links[label.source];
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

TextMeasure TChartWindow::LabelMeasure() const {
  const double scale = ChartTextScale(FromQt(ChartArea()));
  return [scale](const std::string& text, ChartLabelKind kind) {
    return MeasureLabel(text, kind, scale);
  };
}

const ChartLabelLayout& TChartWindow::Labels() const {
  std::vector<ChartMarker> markers = Markers();
  std::vector<ChartLink> links = Links();
  ValueBox values = PlaceValueBox(markers, ChartStates(), ChartArea());
  const double scale = values.scale;
  if (!labels_.valid || labels_.size != size() || labels_.pressurePa != drawnPressurePa_ ||
      !(labels_.view == view_) || !SameMarkers(labels_.markers, markers) ||
      labels_.links != links || labels_.valueLines != values.lines ||
      labels_.valueBox != values.box) {
    labels_.valid = false;
    labels_.pictureDrawn = false;
    // No label goes under the newest state's value box.
    std::vector<PlaneRect> keepClear;
    if (!values.lines.empty()) keepClear.push_back(FromQt(values.box));
    labels_.layout = LayoutChartLabels(Mapping(), lines_, drawnPressurePa_, markers,
                                       FromQt(ChartArea()), LabelMeasure(), keepClear, links);
    labels_.valueLines = std::move(values.lines);
    labels_.valueBox = values.box;
    // The texts prepared for drawing, kept from one layout to the next: after a change of the
    // list nearly all of them are the ones drawn before.
    std::unordered_map<std::string, QStaticText> prepared;
    labels_.texts.clear();
    labels_.texts.reserve(labels_.layout.labels.size());
    for (const ChartLabel& label : labels_.layout.labels) {
      std::string key = LabelKey(label.kind, scale, label.text);
      QStaticText text;
      if (const auto found = labels_.prepared.find(key); found != labels_.prepared.end()) {
        text = found->second;
      } else {
        text.setText(Text(label.text));
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(QTransform(), LabelFont(label.kind, scale));
      }
      labels_.texts.push_back(text);
      prepared.emplace(std::move(key), std::move(text));
    }
    labels_.prepared = std::move(prepared);
    labels_.size = size();
    labels_.pressurePa = drawnPressurePa_;
    labels_.view = view_;
    labels_.scale = scale;
    labels_.markers = std::move(markers);
    labels_.links = std::move(links);
    labels_.valid = true;
  }
  return labels_.layout;
}

const QImage& TChartWindow::Background() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (background_.size() != pixels || background_.devicePixelRatio() != ratio ||
      backgroundPressurePa_ != drawnPressurePa_ || !(backgroundView_ == view_)) {
    background_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    background_.setDevicePixelRatio(ratio);
    background_.fill(kPaper);
    QPainter painter(&background_);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBackground(painter, Mapping(), lines_);
    backgroundPressurePa_ = drawnPressurePa_;
    backgroundView_ = view_;
    ++backgroundVersion_;
  }
  return background_;
}

const QImage& TChartWindow::StatesLayer() {
  const QImage& background = Background();
  StatesCache& layer = states_;
  const std::vector<ChartMarker>& markers = labels_.markers;
  std::vector<ChartLink> links;
  links.reserve(labels_.links.size());
  for (const ChartLink& link : labels_.links) {
    if (link.kind != ChartLinkKind::Chosen) links.push_back({link.from, link.to, link.kind, {}});
  }
  std::sort(links.begin(), links.end(), LinkOrder);
  if (layer.backgroundVersion == backgroundVersion_ && !layer.image.isNull() &&
      layer.links == links && SameMarkers(layer.markers, markers)) {
    return layer.image;
  }
  // The picture as it was before the last addition is kept beside it, so that taking that
  // addition back (Ctrl+Z after a compute, Delete on the newest state), and bringing it again,
  // swaps the two instead of drawing every line again.
  if (layer.beforeBackgroundVersion == backgroundVersion_ && !layer.before.isNull() &&
      layer.beforeLinks == links && SameMarkers(layer.beforeMarkers, markers)) {
    std::swap(layer.image, layer.before);
    std::swap(layer.markers, layer.beforeMarkers);
    std::swap(layer.links, layer.beforeLinks);
    std::swap(layer.backgroundVersion, layer.beforeBackgroundVersion);
    ++layer.version;
    return layer.image;
  }
  // A list that only grew (a compute, a mix, a point on an ε line: the common change) adds its
  // new lines to the picture as it is; any other change draws it again from the background.
  // Drawing the lines is most of the cost: a few hundred antialiased lines across the chart.
  std::optional<std::vector<ChartLink>> added;
  if (layer.backgroundVersion == backgroundVersion_ && !layer.image.isNull() &&
      layer.markers.size() <= markers.size() &&
      SameMarkers(layer.markers,
                  std::vector<ChartMarker>(
                      markers.begin(),
                      markers.begin() + static_cast<std::ptrdiff_t>(layer.markers.size())))) {
    added = LinksToAdd(layer.links, links);
  }
  if (added) {
    CopyPixels(layer.image, layer.before);
    layer.beforeMarkers = layer.markers;
    layer.beforeLinks = layer.links;
    layer.beforeBackgroundVersion = layer.backgroundVersion;
  } else {
    layer.beforeBackgroundVersion = 0;  // no picture from before: nothing to swap back to
    CopyPixels(background, layer.image);
    added = links;
  }
  ++layer.version;
  {
    QPainter painter(&layer.image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawLinks(painter, markers, *added);
  }
  layer.backgroundVersion = backgroundVersion_;
  layer.markers = markers;
  layer.links = std::move(links);
  return layer.image;
}

const QImage& TChartWindow::Picture(const ChartLabelLayout& layout) {
  const QImage& states = StatesLayer();
  QImage& picture = labels_.picture;
  if (!labels_.pictureDrawn || picture.isNull() || labels_.statesVersion != states_.version) {
    CopyPixels(states, picture);
    labels_.statesVersion = states_.version;
    labels_.pictureDrawn = true;
    QPainter painter(&picture);
    // The two states chosen in the list: their line broad and bright, under the discs and labels.
    std::vector<ChartLink> chosen;
    for (const ChartLink& link : labels_.links) {
      if (link.kind == ChartLinkKind::Chosen) chosen.push_back(link);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    DrawLinks(painter, labels_.markers, chosen);
    DrawMarkersAndLabels(painter, layout, picture.devicePixelRatio());
  }
  return picture;
}

void TChartWindow::DrawMarkersAndLabels(QPainter& painter, const ChartLabelLayout& layout,
                                        qreal ratio) const {
  // The states' discs over the lines, so that no line crosses a state; stamping them is cheap.
  {
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ChartMarker& marker : labels_.markers) {
      if (!marker.hidden) DrawMarker(painter, marker, false, ratio);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  const std::vector<ChartLabel>& labels = layout.labels;
  // A state's label set away from a crowd, joined to its marker by a thin line in its colour.
  painter.setRenderHint(QPainter::Antialiasing);
  for (const ChartLabel& label : labels) {
    if (label.kind != ChartLabelKind::State || !label.leader) continue;
    const PlanePoint at = labels_.markers[label.source].at;
    painter.setPen(QPen(LabelColour(label, lines_, labels_.markers.size()), 0.8));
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
    painter.setFont(LabelFont(kind, labels_.scale));
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const ChartLabel& label = labels[i];
      if (label.kind != kind) continue;
      painter.setPen(LabelColour(label, lines_, labels_.markers.size()));
      painter.drawStaticText(ToQt(label.box).topLeft(), labels_.texts[i]);
    }
  }
}

void TChartWindow::paintEvent(QPaintEvent* /*event*/) {
  std::exception_ptr error;
  {
    QPainter painter(this);
    try {
      painter.setClipRect(ChartArea());
      FollowPressure();
      painter.setRenderHint(QPainter::Antialiasing);
      const ChartLabelLayout& layout = Labels();
      if (ScalablePainter(painter)) {
        // An export to SVG or PDF: every line and text drawn as itself, not as cached pixels.
        painter.fillRect(ChartArea(), kPaper);
        DrawBackground(painter, Mapping(), lines_);
        DrawLinks(painter, labels_.markers, labels_.links);
        DrawMarkersAndLabels(painter, layout, 1);
      } else {
        painter.drawImage(QPointF(0, 0), Picture(layout));
      }
      const std::vector<ChartMarker>& markers = labels_.markers;
      // The newest state over the others, red and larger.
      if (!markers.empty() && !markers.back().hidden) {
        DrawMarker(painter, markers.back(), true, devicePixelRatioF());
      }
      // The states selected in the list, ringed around their markers. The ring reaches 8 pixels
      // out, as far as the room the labels leave each marker (MarkerBox): it never covers a
      // label, a neighbour's included.
      painter.setPen(QPen(kSelectedState, 2.5));
      painter.setBrush(Qt::NoBrush);
      for (const int row : stateList_->Table()->SelectedRows()) {
        if (row >= 0 && row < static_cast<int>(markers.size()) &&
            !markers[static_cast<std::size_t>(row)].hidden) {
          painter.drawEllipse(ToQt(markers[static_cast<std::size_t>(row)].at), 6.75, 6.75);
        }
      }
      DrawValueBox(painter, ValueBox{labels_.valueLines, labels_.valueBox,
                                     ChartTextScale(FromQt(ChartArea()))});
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
