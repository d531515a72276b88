// SPDX-License-Identifier: MIT
#include "ui/chart/chart_window.hpp"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet/column_widths.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The state list's width (pixels) beside the chart at first, and the least widths the splitter
// leaves to each side.
constexpr int kListWidth = 430;
constexpr int kMinListWidth = 200;
constexpr int kMinChartWidth = 240;
// The tool panel's height under the state list at first, and the least height the splitter
// leaves to the list; the panel may be pushed out of sight.
constexpr int kPanelHeight = 250;
constexpr int kMinListHeight = 120;

}  // namespace

TChartWindow::TChartWindow(Worksheet& worksheet, const double& pressurePa, QWidget* parent)
    : TForm(parent), worksheet_(worksheet), pressurePa_(pressurePa) {
  setObjectName("ChartWindow");
  SetCaption(TitleText().toStdString());
  SetFont(TFont{"MS Sans Serif", 11, clWindowText});
  SetIcon(":/nimbrel/nimbrel.ico");
  SetBorderStyle(TBorderStyle::Sizeable);
  // The window is divided by splitters: the chart under its buttons on the left, the list and
  // the panel on the right, one above the other.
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
  fitStates_->setToolTip(
      QStringLiteral("显示状态列表中的全部状态及其周围（窗口打开时即显示此范围）"));
  for (QPushButton* button : {fullChart_, fitStates_}) button->setFocusPolicy(Qt::NoFocus);
  auto* hint = new QLabel(QString::fromUtf8(kChartHintText), chartSide);
  hint->setObjectName("ChartHint");
  hint->setMinimumWidth(0);
  hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* right = new QSplitter(Qt::Vertical, sides_);
  right->setObjectName("ListSplitter");
  stateList_ = new TStateList(worksheet_, right);
  stateList_->Table()->CurrentPressure = [this] { return pressurePa_; };
  stateList_->setMinimumSize(kMinListWidth, kMinListHeight);
  toolPanel_ = new TToolPanel(worksheet_, *stateList_->Table(), right);
  toolPanel_->setMinimumWidth(kMinListWidth);
  chart_ = new TChartView(worksheet_, pressurePa_, *stateList_, chartSide);
  chart_->setMinimumWidth(kMinChartWidth);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 0);
  bar->addWidget(fullChart_);
  bar->addWidget(fitStates_);
  bar->addWidget(hint, 1);
  auto* chartLayout = new QVBoxLayout(chartSide);
  chartLayout->setContentsMargins(0, 0, 0, 0);
  chartLayout->setSpacing(0);
  chartLayout->addLayout(bar);
  chartLayout->addWidget(chart_, 1);
  connect(fullChart_, &QPushButton::clicked, chart_, &TChartView::ShowFullChart);
  connect(fitStates_, &QPushButton::clicked, chart_, &TChartView::FitStates);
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

  connect(stateList_->ExportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { Export(); }); });
  connect(stateList_->ImportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { Import(); }); });
  connect(toolPanel_->DesignTab().ReportButton(), &QPushButton::clicked, this,
          [this] { Dispatch([this] { ExportDesignReport(); }); });
  ChooseFile = [this](bool save, const QString& filters, const QString& start) {
    return AskForFile(this, save, filters, start);
  };
  ChooseDesignFile = [this](bool save, const QString& filters, const QString& title) {
    return AskForFile(this, save, filters, lastFolder_, title);
  };
  AskAboutUnsaved = [this](const QString& text) { return AskWithUnsavedBox(text); };
  ConfirmTakeOver = [this](const QString& warning) { return AskWithTakeOverBox(warning); };
  connect(stateList_->FileButton()->menu(), &QMenu::aboutToShow, this, [this] { FillFileMenu(); });
  // 打印… in the 文件 menu, its Ctrl+P anywhere in the window; the chart's own offers the chart.
  printAction_ = new QAction(QStringLiteral("打印…"), this);
  printAction_->setObjectName("PrintAction");
  printAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(printAction_, &QAction::triggered, this, [this] {
    Dispatch([this] {
      Print(toolPanel_->DesignTab().ShownChain() ? PrintContent::Report : PrintContent::Chart);
    });
  });
  addAction(printAction_);
  auto* printChart = new QAction(QStringLiteral("打印…"), chart_);
  printChart->setObjectName("PrintChartAction");
  connect(printChart, &QAction::triggered, this,
          [this] { Dispatch([this] { Print(PrintContent::Chart); }); });
  chart_->addAction(printChart);
  AskToPrint = [this](QPrinter& printer, PrintContent offered) {
    return AskWithPrintDialogs(printer, offered);
  };
  connect(&worksheet_, &Worksheet::documentChanged, this, [this] { ShowTitle(); });
  // A design's header in the list offers the design to a spreadsheet.
  stateList_->Table()->CopyDesign = [this](std::uint64_t chain) { CopyDesign(chain); };
  stateList_->Table()->ExportDesignTable = [this](std::uint64_t chain) {
    ExportDesignTable(chain);
  };

  // Undo and redo anywhere in the window; an open name editor keeps Ctrl+Z for its own text.
  auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  connect(undo, &QShortcut::activated, this,
          [this] { Dispatch([this] { worksheet_.UndoStack().undo(); }); });
  auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
  connect(redo, &QShortcut::activated, this,
          [this] { Dispatch([this] { worksheet_.UndoStack().redo(); }); });
}

TChartWindow::~TChartWindow() { SaveGeometry(); }

void TChartWindow::RememberGeometryIn(const QString& path) {
  settingsPath_ = path;
  const QSettings settings(settingsPath_, QSettings::IniFormat);
  const QByteArray geometry = settings.value("ChartWindow/geometry").toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  sides_->restoreState(settings.value("ChartWindow/sides").toByteArray());
  ListSplitter().restoreState(settings.value("ChartWindow/list").toByteArray());
  stateList_->Table()->ColumnWidths()->SetChosenWidths(
      settings.value("ChartWindow/columns").toStringList());
  // The view as three numbers, d at the left edge, the skewed enthalpy at the bottom and the
  // width; anything else (an older file, a hand edit) leaves the full chart. A window that has
  // states opens on them instead: the view kept was another list's.
  const QStringList view = settings.value("ChartWindow/view").toString().split(u' ');
  if (view.size() == 3) {
    bool ok[3] = {false, false, false};
    const ChartView read{view[0].toDouble(&ok[0]), view[1].toDouble(&ok[1]),
                         view[2].toDouble(&ok[2])};
    if (ok[0] && ok[1] && ok[2] && worksheet_.Count() == 0) chart_->SetView(read);
  }
}

void TChartWindow::SaveGeometry() const {
  if (settingsPath_.isEmpty()) return;
  QSettings settings(settingsPath_, QSettings::IniFormat);
  settings.setValue("ChartWindow/geometry", saveGeometry());
  settings.setValue("ChartWindow/sides", sides_->saveState());
  settings.setValue("ChartWindow/list", ListSplitter().saveState());
  settings.setValue("ChartWindow/columns", stateList_->Table()->ColumnWidths()->ChosenWidths());
  // 17 significant digits give every double back.
  const ChartView& view = chart_->View();
  settings.setValue("ChartWindow/view", QStringLiteral("%1 %2 %3")
                                            .arg(view.left, 0, 'g', 17)
                                            .arg(view.bottom, 0, 'g', 17)
                                            .arg(view.width, 0, 'g', 17));
}

QSplitter& TChartWindow::ListSplitter() const {
  return *static_cast<QSplitter*>(sides_->widget(1));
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

}  // namespace nimbrel
