// SPDX-License-Identifier: MIT
#include "ui/worksheet/process_panel.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/message_line.hpp"
#include "ui/worksheet/new_state_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/steps_tab.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/links.hpp"
#include "worksheet/table_model.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

QString Fixed(double value, int decimals) {
  return QString::fromStdString(FormatFixed(value, 15, decimals));
}

// A kept setting as its field shows it: 15 significant digits, the program's decimal mark.
QString ShownNumber(double value) { return QString::fromStdString(FormatGeneral(value, 15)); }

// Lines of figures, as many as they take: only empty space lies below them.
QLabel* FigureLines(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A message of any length in a line of fixed height, so nothing below it moves.
QLabel* ResultLine(QWidget* parent, const char* name) {
  auto* label = new TMessageLine(2, parent);
  label->setObjectName(name);
  return label;
}

QLineEdit* Field(QWidget* parent, const char* name, const QString& text = {}) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  return edit;
}

// The worksheet's states as the pickers list them: "3 C" (StateCaption), with the state's id under
// Qt::UserRole. A view of the worksheet that follows each change as it happens, so a picker keeps
// its place without being filled again: a worksheet may hold thousands of states.
class StatePickerModel : public QIdentityProxyModel {
 public:
  StatePickerModel(Worksheet& worksheet, QObject* parent)
      : QIdentityProxyModel(parent), worksheet_(worksheet) {
    setSourceModel(new WorksheetTableModel(worksheet_, this));
    // A name or a number changed in some column: the caption, in the pickers' column, with it.
    connect(sourceModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
              emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0));
            });
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= worksheet_.Count()) return {};
    const WorksheetState& s = worksheet_.States()[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) return StateCaption(s, index.row());
    if (role == Qt::UserRole) return QVariant::fromValue<qulonglong>(s.id);
    return {};
  }

 private:
  Worksheet& worksheet_;
};

QComboBox* Picker(QWidget* parent, const char* name, QAbstractItemModel* states) {
  auto* picker = new QComboBox(parent);
  picker->setObjectName(name);
  // Sized for a caption of a dozen characters, not by every item: the list may be long.
  picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  picker->setMinimumContentsLength(12);
  picker->setModel(states);
  return picker;
}

// The fields' names, as their labels give them, for the messages about what was typed there.
const QString kFreshAirFractionName = QStringLiteral("新风比");
const QString kFreshAirVolumeName = QStringLiteral("新风量");
const QString kReturnAirVolumeName = QStringLiteral("回风量");
const QString kEpsilonName = QStringLiteral("热湿比 ε");
const QString kTargetHumidityName = QStringLiteral("相对湿度 φ");
const QString kTempDifferenceName = QStringLiteral("送风温差 Δt₀");
const QString kRoomLoadName = QStringLiteral("室内负荷 Q");
const QString kAirFlowName = QStringLiteral("风量");

// How a percent field reads what is typed (ReadPercent), for its tooltip.
const QString kPercentRule =
    QStringLiteral("1 及以下按小数读（0.2 即 20 %），大于 1 按百分数读（20 即 20 %）");

// The default name of the state on an ε line: L, the coil-leaving state (the machine dew point),
// at a relative humidity; O, the supply state, at a supply temperature difference.
const QString kDewPointName = QStringLiteral("L");
const QString kSupplyName = QStringLiteral("O");

}  // namespace

QString PanelMessage(const std::exception& error) { return RefusalText(error); }

void ShowResult(QLabel* line, const QString& text, bool refused) {
  line->setStyleSheet(refused ? "color: #c00000;" : "");
  line->setText(text);
}

namespace {

// The field's text as a number in extended precision, or the field's own refusal.
long double ParseField(const QString& text, const QString& name) {
  const QString typed = text.trimmed();
  if (typed.isEmpty())
    throw EConvertError(QString::fromUtf8(kFieldEmptyText).arg(name).toStdString());
  try {
    return ParseNumberText(text.toStdString());
  } catch (const EConvertError&) {
    throw EConvertError(QString::fromUtf8(kFieldNotANumberText).arg(name, typed).toStdString());
  }
}

// `value` stored to a double, or the field's refusal beyond the double range.
double StoreField(long double value, const QString& text, const QString& name) {
  try {
    return StoreAsDouble(value);
  } catch (const EOverflow&) {
    throw EConvertError(
        QString::fromUtf8(kFieldOutOfRangeText).arg(name, text.trimmed()).toStdString());
  }
}

}  // namespace

double ReadNumber(const QString& text, const QString& name) {
  return StoreField(ParseField(text, name), text, name);
}

double ReadPercent(const QString& text, const QString& name) {
  const long double value = ParseField(text, name);
  return StoreField(value > 1 ? value / 100 : value, text, name);
}

double ReadHeatMoistureRatio(const QString& text, const QString& name) {
  const QString trimmed = text.trimmed().toLower();
  for (const QString& infinity : {QStringLiteral("∞"), QStringLiteral("inf")}) {
    if (trimmed == infinity || trimmed == u'+' + infinity) {
      return std::numeric_limits<double>::infinity();
    }
    if (trimmed == u'-' + infinity || trimmed == u'−' + infinity) {
      return -std::numeric_limits<double>::infinity();
    }
  }
  return ReadNumber(text, name);
}

TProcessPanel::TProcessPanel(Worksheet& worksheet, TStateTable& table, QWidget* parent)
    : QWidget(parent), worksheet_(worksheet), table_(table) {
  setObjectName("ProcessPanel");
  // Made before the panel follows the worksheet, so the pickers hold each change first.
  auto* pickerStates = new StatePickerModel(worksheet_, this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("ProcessTabs");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);

  // 过程: the process the list's selection picks.
  {
    auto* page = new QWidget;
    heading_ = ResultLine(page, "ProcessHeading");
    figures_ = FigureLines(page, "ProcessFigures");
    loads_ = FigureLines(page, "ProcessLoads");
    loads_->setToolTip(QString::fromUtf8(kLoadsTipText));
    airFlow_ = Field(page, "AirFlowEdit");
    airFlow_->setToolTip(QString::fromUtf8(kLoadsTipText));
    airFlowUnit_ = new QComboBox(page);
    airFlowUnit_->setObjectName("AirFlowUnit");
    airFlowUnit_->addItems({QStringLiteral("m³/h"), QStringLiteral("kg/s")});
    airFlowState_ = Picker(page, "AirFlowState", pickerStates);
    airFlowState_->setToolTip(QString::fromUtf8(kLoadsTipText));
    auto* flow = new QHBoxLayout;
    flow->addWidget(new QLabel(QStringLiteral("风量"), page));
    flow->addWidget(airFlow_, 1);
    flow->addWidget(airFlowUnit_);
    auto* basis = new QHBoxLayout;
    basis->addWidget(new QLabel(QStringLiteral("按"), page));
    basis->addWidget(airFlowState_, 1);
    basis->addWidget(new QLabel(QStringLiteral("的比容换算 m³/h 与 kg/s"), page));
    // The fields first: the figures below them come and go with the choice in the list.
    auto* v = new QVBoxLayout(page);
    v->addLayout(flow);
    v->addLayout(basis);
    v->addWidget(heading_);
    v->addWidget(figures_);
    v->addWidget(loads_);
    v->addStretch(1);
    page->setToolTip(QString::fromUtf8(kLoadsTipText));
    tabs_->addTab(page, QStringLiteral("过程"));
    connect(airFlow_, &QLineEdit::editingFinished, this, [this] { CommitAirFlow(false); });
    connect(airFlowUnit_, &QComboBox::activated, this, [this] { CommitAirFlow(false); });
    connect(airFlowState_, &QComboBox::activated, this, [this] { CommitAirFlow(true); });
  }
  // 混合: two streams by fresh-air fraction or by volume flows.
  {
    auto* page = new QWidget;
    mixA_ = Picker(page, "MixStateA", pickerStates);
    mixB_ = Picker(page, "MixStateB", pickerStates);
    mixByFraction_ = new QRadioButton(QStringLiteral("按新风比"), page);
    mixByFraction_->setObjectName("MixByFraction");
    mixByFraction_->setChecked(true);
    mixByVolume_ = new QRadioButton(QStringLiteral("按风量 (m³/h)"), page);
    mixByVolume_->setObjectName("MixByVolume");
    auto* basis = new QButtonGroup(page);
    basis->addButton(mixByFraction_);
    basis->addButton(mixByVolume_);
    mixFraction_ = Field(page, "MixFraction", QStringLiteral("20"));
    mixFraction_->setToolTip(kFreshAirFractionName + u'：' + kPercentRule);
    mixVolumeA_ = Field(page, "MixVolumeA");
    mixVolumeA_->setPlaceholderText(QStringLiteral("新风"));
    mixVolumeB_ = Field(page, "MixVolumeB");
    mixVolumeB_->setPlaceholderText(QStringLiteral("回风"));
    mixName_ = Field(page, "MixName", QStringLiteral("C"));
    mixButton_ = new QPushButton(QStringLiteral("混合"), page);
    mixButton_->setObjectName("MixButton");
    mixResult_ = ResultLine(page, "MixResult");
    auto* form = new QFormLayout;
    auto* streams = new QHBoxLayout;
    streams->addWidget(mixA_, 1);
    streams->addWidget(new QLabel(QStringLiteral("与"), page));
    streams->addWidget(mixB_, 1);
    form->addRow(QStringLiteral("新风 / 回风"), streams);
    auto* fraction = new QHBoxLayout;
    fraction->addWidget(mixByFraction_);
    fraction->addWidget(mixFraction_, 1);
    form->addRow(fraction);
    auto* volumes = new QHBoxLayout;
    volumes->addWidget(mixByVolume_);
    volumes->addWidget(mixVolumeA_, 1);
    volumes->addWidget(mixVolumeB_, 1);
    form->addRow(volumes);
    auto* name = new QHBoxLayout;
    name->addWidget(mixName_, 1);
    name->addWidget(mixButton_);
    form->addRow(QStringLiteral("混合状态名称"), name);
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addWidget(mixResult_);
    v->addStretch(1);
    tabs_->addTab(page, QStringLiteral("混合"));
    connect(mixButton_, &QPushButton::clicked, this, [this] { Mix(); });
  }
  // 热湿比线: the state on the ε line through the room state.
  {
    auto* page = new QWidget;
    lineStart_ = Picker(page, "LineStart", pickerStates);
    lineEpsilon_ = Field(page, "LineEpsilon");
    lineEpsilon_->setToolTip(
        QStringLiteral("热湿比 ε = 余热 / 余湿，kJ/kg；纯显热过程输入 ∞、−∞（或 inf、-inf）"));
    lineToHumidity_ = new QRadioButton(QStringLiteral("到相对湿度 φ"), page);
    lineToHumidity_->setObjectName("LineToHumidity");
    lineToHumidity_->setChecked(true);
    lineToSupplyTemp_ = new QRadioButton(QStringLiteral("按送风温差 Δt₀ (K)"), page);
    lineToSupplyTemp_->setObjectName("LineToSupplyTemp");
    auto* target = new QButtonGroup(page);
    target->addButton(lineToHumidity_);
    target->addButton(lineToSupplyTemp_);
    lineHumidity_ =
        Field(page, "LineHumidity",
              QString::fromStdString(FormatGeneral(kMachineDewPointRelativeHumidity * 100, 15)));
    lineHumidity_->setToolTip(QStringLiteral("目标相对湿度 φ：") + kPercentRule);
    lineTempDifference_ = Field(page, "LineTempDifference", QStringLiteral("8"));
    lineName_ = Field(page, "LineName", kDewPointName);
    lineButton_ = new QPushButton(QStringLiteral("作线"), page);
    lineButton_->setObjectName("LineButton");
    lineResult_ = ResultLine(page, "LineResult");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("过室内状态"), lineStart_);
    form->addRow(QStringLiteral("热湿比 ε (kJ/kg)"), lineEpsilon_);
    auto* humidity = new QHBoxLayout;
    humidity->addWidget(lineToHumidity_);
    humidity->addWidget(lineHumidity_, 1);
    form->addRow(humidity);
    auto* supply = new QHBoxLayout;
    supply->addWidget(lineToSupplyTemp_);
    supply->addWidget(lineTempDifference_, 1);
    form->addRow(supply);
    auto* name = new QHBoxLayout;
    name->addWidget(lineName_, 1);
    name->addWidget(lineButton_);
    form->addRow(QStringLiteral("所得状态名称"), name);
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addWidget(lineResult_);
    v->addStretch(1);
    tabs_->addTab(page, QStringLiteral("热湿比线"));
    connect(lineButton_, &QPushButton::clicked, this, [this] { DrawEpsilonLine(); });
    // The default name follows the target while the user has not typed one of their own.
    connect(lineToSupplyTemp_, &QRadioButton::toggled, this, [this](bool supplyTemp) {
      if (lineName_->text() == (supplyTemp ? kDewPointName : kSupplyName)) {
        lineName_->setText(supplyTemp ? kSupplyName : kDewPointName);
      }
    });
  }
  // 送风量: the air flow that carries the room load.
  {
    auto* page = new QWidget;
    supplyRoom_ = Picker(page, "SupplyRoom", pickerStates);
    supplyState_ = Picker(page, "SupplyState", pickerStates);
    roomLoad_ = Field(page, "RoomLoad");
    roomLoad_->setToolTip(QStringLiteral("室内冷负荷为正，热负荷为负"));
    supplyButton_ = new QPushButton(QStringLiteral("求送风量"), page);
    supplyButton_->setObjectName("SupplyButton");
    supplyResult_ = ResultLine(page, "SupplyResult");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("室内状态 N"), supplyRoom_);
    form->addRow(QStringLiteral("送风状态 O"), supplyState_);
    auto* load = new QHBoxLayout;
    load->addWidget(roomLoad_, 1);
    load->addWidget(supplyButton_);
    form->addRow(QStringLiteral("室内负荷 Q (kW)"), load);
    auto* v = new QVBoxLayout(page);
    v->addLayout(form);
    v->addWidget(supplyResult_);
    v->addStretch(1);
    tabs_->addTab(page, QStringLiteral("送风量"));
    connect(supplyButton_, &QPushButton::clicked, this, [this] { FindSupplyAirFlow(); });
  }
  // 处理过程: heating, cooling, the coil, humidifiers, evaporative cooling and heat recovery.
  steps_ = new TStepsTab(worksheet_, pickerStates);
  tabs_->addTab(steps_, QStringLiteral("处理过程"));
  // 系统设计: a whole design at once, with its loads.
  designTab_ = new TDesignTab(worksheet_, table_, pickerStates, this);
  tabs_->addTab(designTab_, QStringLiteral("系统设计"));
  // 新状态: a state from any two quantities, at the pressure in use.
  newState_ = new TNewStateTab(worksheet_, [this] { return table_.CurrentPressure(); });
  tabs_->addTab(newState_, QStringLiteral("新状态"));

  // A result line speaks of the list as it was when its step ran: any change clears it. A step's
  // own change comes before its result is written.
  const auto follow = [this] {
    for (QLabel* result : {mixResult_, lineResult_, supplyResult_, steps_->Result()}) {
      result->clear();
    }
    FillPickers();
    ShowAirFlow(false);  // the state that converts it may have changed
    ShowProcess();
  };
  connect(&worksheet_, &Worksheet::statesInserted, this, follow);
  connect(&worksheet_, &Worksheet::statesRemoved, this, follow);
  connect(&worksheet_, &Worksheet::statesChanged, this, follow);
  connect(&worksheet_, &Worksheet::documentReset, this, follow);
  connect(&worksheet_, &Worksheet::settingsChanged, this, [this] {
    airFlowError_.reset();
    supplyResult_->clear();  // it told of the air flow set then
    FillPickers();
    ShowSettings();
    ShowProcess();
  });
  connect(table_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ShowProcess(); });
  // A picker the user set keeps its state; the others follow the list (see FillPickers).
  for (QComboBox* picker : {mixA_, mixB_, lineStart_, supplyRoom_, supplyState_, steps_->Start(),
                            steps_->Exhaust(), designTab_->Outdoor(), designTab_->Room()}) {
    connect(picker, &QComboBox::activated, this, [picker](int index) {
      picker->setProperty("chosen", true);
      picker->setProperty("chosenId", picker->itemData(index));
    });
  }
  ShowSettings();
  FillPickers();
  ShowProcess();
}

const WorksheetState* TProcessPanel::Picked(const QComboBox* picker) const {
  if (picker->currentIndex() < 0) return nullptr;
  const int row = worksheet_.RowOfId(picker->currentData().toULongLong());
  return row < 0 ? nullptr : &worksheet_.States()[static_cast<std::size_t>(row)];
}

void TProcessPanel::FillPickers() {
  const auto& states = worksheet_.States();
  const int count = worksheet_.Count();
  // The row of the last state named `name` (none: by place), or `fallback` (clamped to the list).
  const auto rowNamed = [&](const QString& name, int fallback) {
    for (int row = count; row-- > 0 && !name.isEmpty();) {
      if (states[static_cast<std::size_t>(row)].name == name) return row;
    }
    return std::clamp(fallback, 0, std::max(0, count - 1));
  };
  const struct {
    QComboBox* picker;
    const char* name;
    int fallback;
  } pickers[] = {
      {mixA_, "W", 0},
      {mixB_, "N", 1},
      {lineStart_, "N", count - 1},
      {supplyRoom_, "N", 0},
      {supplyState_, "O", count - 1},
      // A step goes on from the newest state; heat recovery takes heat from the room's air.
      {steps_->Start(), "", count - 1},
      {steps_->Exhaust(), "N", 1},
      {designTab_->Outdoor(), "W", 0},
      {designTab_->Room(), "N", 1},
  };
  // The state that converts the air flow: the one the worksheet names while it is in the list,
  // else the supply state O, the state a supply air flow is usually given at, else the last.
  const std::optional<std::uint64_t> basis = worksheet_.Settings().airFlowBasisId;
  const int basisRow = basis ? worksheet_.RowOfId(*basis) : -1;
  airFlowState_->setCurrentIndex(basisRow >= 0 ? basisRow
                                 : count > 0   ? rowNamed(QStringLiteral("O"), count - 1)
                                               : -1);
  for (const auto& p : pickers) {
    if (p.picker->property("chosen").toBool()) {
      const int row = worksheet_.RowOfId(p.picker->property("chosenId").toULongLong());
      if (row >= 0) {
        if (p.picker->currentIndex() != row) p.picker->setCurrentIndex(row);
        continue;
      }
      p.picker->setProperty("chosen", false);  // its state was removed
    }
    p.picker->setCurrentIndex(count > 0 ? rowNamed(QString::fromUtf8(p.name), p.fallback) : -1);
  }
}

void TProcessPanel::ShowSettings() {
  const WorksheetSettings& settings = worksheet_.Settings();
  // A field is written only when its own setting changed, so a figure typed into the other one,
  // and not yet used, stays as typed.
  ShowAirFlow(!shownSettings_ || settings.airFlow != shownSettings_->airFlow ||
              settings.airFlowUnit != shownSettings_->airFlowUnit ||
              settings.airFlowBasisId != shownSettings_->airFlowBasisId ||
              settings.unconvertedM3PerH != shownSettings_->unconvertedM3PerH);
  if (!shownSettings_ || settings.roomLoadKw != shownSettings_->roomLoadKw) {
    roomLoad_->setText(settings.roomLoadKw ? ShownNumber(*settings.roomLoadKw) : QString());
  }
  shownSettings_ = settings;
}

AirFlowUnit TProcessPanel::ChosenUnit() const {
  return airFlowUnit_->currentIndex() == 1 ? AirFlowUnit::KilogramsPerSecond
                                           : AirFlowUnit::CubicMetresPerHour;
}

void TProcessPanel::ShowAirFlow(bool changed) {
  const WorksheetSettings& settings = worksheet_.Settings();
  const WorksheetState* basis = Picked(airFlowState_);
  std::optional<double> figure;
  if (settings.unconvertedM3PerH) {
    figure = settings.unconvertedM3PerH;
  } else if (settings.airFlow && settings.airFlowUnit == AirFlowUnit::KilogramsPerSecond) {
    figure = settings.airFlow;
  } else if (settings.airFlow && basis != nullptr) {
    figure = StoreAsDouble(*settings.airFlow * 3600.0L * basis->state.SpecVolume);
  }
  const QString text = figure ? ShownNumber(*figure) : QString();
  // A change of the list (the converting state's volume) leaves a figure being typed as it is;
  // a change of the flow replaces it.
  if (changed || airFlow_->text() == shownFlowText_) airFlow_->setText(text);
  shownFlowText_ = text;
  fieldUnit_ = settings.unconvertedM3PerH ? AirFlowUnit::CubicMetresPerHour : settings.airFlowUnit;
  airFlowUnit_->setCurrentIndex(fieldUnit_ == AirFlowUnit::KilogramsPerSecond ? 1 : 0);
}

void TProcessPanel::ShowProcess() {
  const auto& states = worksheet_.States();
  const std::optional<ProcessRows> rows = ChosenProcess(states, table_.SelectionOrder());
  if (!rows) {
    heading_->setText(
        QString::fromUtf8(worksheet_.Count() == 0 ? kNoStatesText : kProcessHintText));
    figures_->clear();
    loads_->clear();
    return;
  }
  const WorksheetState& from = states[static_cast<std::size_t>(rows->from)];
  const WorksheetState& to = states[static_cast<std::size_t>(rows->to)];
  heading_->setText(QStringLiteral("过程 %1 → %2")
                        .arg(StateCaption(from, rows->from), StateCaption(to, rows->to)));
  // A pair whose d falls by what the list shows dehumidifies: a coil's, with its ADP and BF.
  const bool dehumidifies = from.state.HumidityRatio - to.state.HumidityRatio >= kShownRatioChange;
  figures_->setToolTip(ExactHeatMoistureRatioTip(from.state, to.state));
  try {
    const ProcessFigures f = DescribeProcess(from.state, to.state);
    const double epsilon = ShownHeatMoistureRatio(from.state, to.state);
    // A d that changes by less than the list shows makes a sensible process: SHR 1, as for ε ±∞.
    const std::optional<double> shr = std::isinf(epsilon) ? 1.0 : f.SensibleHeatRatio;
    QStringList lines;
    lines << QStringLiteral("Δt = %1 ℃").arg(Fixed(f.DeltaT, 2))
          << QStringLiteral("Δd = %1 g/kg").arg(Fixed(f.DeltaD, 2))
          << QStringLiteral("Δh = %1 kJ/kg").arg(Fixed(f.DeltaH, 2))
          << QString::fromStdString(HeatMoistureRatioLabel(epsilon)) + " kJ/kg"
          << (shr ? QStringLiteral("显热比 SHR = %1").arg(Fixed(*shr, 3))
                  : QStringLiteral("显热比 SHR：Δh = 0，无定义"));
    if (dehumidifies) {
      try {
        const CoilPoint coil = CoilApparatusDewPoint(from.state, to.state, from.pressurePa);
        lines << QStringLiteral("机器露点 tA = %1 ℃，旁通系数 BF = %2")
                     .arg(Fixed(coil.ApparatusDewPoint.DryBulbTemp, 2),
                          Fixed(coil.BypassFactor, 3));
      } catch (const std::exception& e) {
        lines << QStringLiteral("机器露点：") + PanelMessage(e);
      }
    }
    figures_->setText(lines.join(u'\n'));
  } catch (const std::exception& e) {
    figures_->setText(PanelMessage(e));
    loads_->clear();
    return;
  }
  if (airFlowError_) {
    ShowResult(loads_, *airFlowError_, true);
    return;
  }
  const WorksheetSettings& settings = worksheet_.Settings();
  if (settings.unconvertedM3PerH) {
    ShowResult(
        loads_,
        QString::fromUtf8(kAirFlowUnconvertedText).arg(ShownNumber(*settings.unconvertedM3PerH)),
        true);
    return;
  }
  if (!settings.airFlow) {
    ShowResult(loads_, QString::fromUtf8(kNoAirFlowText), false);
    return;
  }
  RunStep(loads_, [&] {
    const ProcessLoads l = LoadsForMassFlow(from.state, to.state, *settings.airFlow);
    QStringList lines{QStringLiteral("G = %1 kg/s").arg(Fixed(l.MassFlowKgPerS, 4)),
                      QStringLiteral("总负荷 = %1 kW").arg(Fixed(l.TotalKw, 2)),
                      QStringLiteral("显热负荷 = %1 kW").arg(Fixed(l.SensibleKw, 2)),
                      QStringLiteral("潜热负荷 = %1 kW").arg(Fixed(l.LatentKw, 2))};
    if (dehumidifies) {
      // The water the coil takes out of the air: G·(d₁ − d₂), kg/s, 3600 s an hour, d in g/kg.
      const long double water =
          static_cast<long double>(l.MassFlowKgPerS) *
          (static_cast<long double>(from.state.HumidityRatio) - to.state.HumidityRatio) * 3.6L;
      lines << QStringLiteral("凝结水量 = %1 kg/h").arg(Fixed(static_cast<double>(water), 2));
    }
    return lines.join(u'\n');
  });
}

void TProcessPanel::CommitAirFlow(bool statePicked) {
  airFlowError_.reset();
  const WorksheetSettings& kept = worksheet_.Settings();
  try {
    WorksheetSettings settings = kept;
    const WorksheetState* basis = Picked(airFlowState_);
    const QString text = airFlow_->text().trimmed();
    // The figure in the field is in the unit it was written in, which a switch of the unit has
    // just left behind: it is read in that unit and then shown in the new one.
    const bool reconverted = statePicked && fieldUnit_ == AirFlowUnit::CubicMetresPerHour;
    if (text == shownFlowText_ && !reconverted && !kept.unconvertedM3PerH) {
      // The flow as the field shows it, left as it was: the kept flow keeps its every digit (the
      // field shows 15), and leaving the field makes no step.
    } else if (text.isEmpty()) {
      settings.airFlow.reset();
      settings.unconvertedM3PerH.reset();
    } else {
      const double figure = ReadNumber(text, kAirFlowName);
      if (!(figure > 0)) throw EImpossibleState(kAirFlowNotPositiveText);
      if (fieldUnit_ == AirFlowUnit::KilogramsPerSecond) {
        settings.airFlow = figure;
      } else {
        // Converted here, once, at the state shown beside the field: G = V / (3600·v).
        if (basis == nullptr) throw EImpossibleState(kAirFlowNeedsStateText);
        settings.airFlow = StoreAsDouble(figure / (3600.0L * basis->state.SpecVolume));
        settings.airFlowBasisId = basis->id;
      }
      settings.unconvertedM3PerH.reset();
    }
    if (statePicked && basis != nullptr) settings.airFlowBasisId = basis->id;
    settings.airFlowUnit = ChosenUnit();
    worksheet_.SetSettings(settings);
  } catch (const std::exception& e) {
    airFlowError_ = PanelMessage(e);
    // The unit and the state beside the field go back to those of the flow kept.
    FillPickers();
    airFlowUnit_->setCurrentIndex(fieldUnit_ == AirFlowUnit::KilogramsPerSecond ? 1 : 0);
  }
  ShowProcess();
}

void TProcessPanel::Mix() {
  RunStep(mixResult_, [this] {
    const WorksheetState* a = Picked(mixA_);
    const WorksheetState* b = Picked(mixB_);
    if (a == nullptr || b == nullptr) throw EImpossibleState(kNoStatesText);
    if (a->id == b->id) throw EImpossibleState(kMixSameStateText);
    if (a->pressurePa != b->pressurePa) throw EImpossibleState(kMixPressuresDifferText);
    MixedOrigin origin{a->id, b->id, MixBasis::DryAirMass, 0, 0};
    MoistAirState mixed;
    if (mixByFraction_->isChecked()) {
      const double fraction = ReadPercent(mixFraction_->text(), kFreshAirFractionName);
      mixed = MixByFreshAirFraction(a->state, b->state, fraction, a->pressurePa);
      origin.amountA = fraction;
      origin.amountB = 1 - fraction;
    } else {
      const double volumeA = ReadNumber(mixVolumeA_->text(), kFreshAirVolumeName);
      const double volumeB = ReadNumber(mixVolumeB_->text(), kReturnAirVolumeName);
      mixed = MixByVolumeFlows(a->state, volumeA, b->state, volumeB, a->pressurePa);
      origin.basis = MixBasis::VolumeFlow;
      origin.amountA = volumeA;
      origin.amountB = volumeB;
    }
    const int row = worksheet_.AddDerived(mixed, a->pressurePa, origin, mixName_->text());
    return QString::fromUtf8(kStateAddedText)
        .arg(StateCaption(worksheet_.States()[static_cast<std::size_t>(row)], row));
  });
}

void TProcessPanel::DrawEpsilonLine() {
  RunStep(lineResult_, [this] {
    const WorksheetState* room = Picked(lineStart_);
    if (room == nullptr) throw EImpossibleState(kNoStatesText);
    const double epsilon = ReadHeatMoistureRatio(lineEpsilon_->text(), kEpsilonName);
    EpsilonLineOrigin origin{room->id, epsilon, EpsilonTarget::RelativeHumidity, 0};
    MoistAirState state;
    if (lineToHumidity_->isChecked()) {
      origin.targetValue = ReadPercent(lineHumidity_->text(), kTargetHumidityName);
      state = HeatMoistureLineAtRelativeHumidity(room->state, epsilon, room->pressurePa,
                                                 origin.targetValue);
    } else {
      origin.target = EpsilonTarget::SupplyTempDifference;
      origin.targetValue = ReadNumber(lineTempDifference_->text(), kTempDifferenceName);
      state =
          HeatMoistureLineAtSupplyTemp(room->state, epsilon, origin.targetValue, room->pressurePa);
    }
    const int row = worksheet_.AddDerived(state, room->pressurePa, origin, lineName_->text());
    return QString::fromUtf8(kStateAddedText)
        .arg(StateCaption(worksheet_.States()[static_cast<std::size_t>(row)], row));
  });
}

void TProcessPanel::FindSupplyAirFlow() {
  RunStep(supplyResult_, [this] {
    const WorksheetState* room = Picked(supplyRoom_);
    const WorksheetState* supply = Picked(supplyState_);
    if (room == nullptr || supply == nullptr) throw EImpossibleState(kNoStatesText);
    if (room->id == supply->id) throw EImpossibleState(kSupplySameStateText);
    const WorksheetSettings& kept = worksheet_.Settings();
    const double load =
        kept.roomLoadKw && roomLoad_->text().trimmed() == ShownNumber(*kept.roomLoadKw)
            ? *kept.roomLoadKw
            : ReadNumber(roomLoad_->text(), kRoomLoadName);
    const SupplyAirFlow flow = SupplyAirFlowForLoad(room->state, supply->state, load);
    WorksheetSettings settings = worksheet_.Settings();
    settings.roomLoadKw = load;
    settings.airFlow = flow.MassKgPerS;
    settings.airFlowUnit = AirFlowUnit::KilogramsPerSecond;
    // The volume the line gives is at the supply state's specific volume: so is the field's.
    settings.airFlowBasisId = supply->id;
    settings.unconvertedM3PerH.reset();
    airFlowError_.reset();
    worksheet_.SetSettings(settings);
    return QString::fromUtf8(kSupplyAirFlowText)
        .arg(Fixed(flow.MassKgPerS, 4), Fixed(flow.VolumeM3PerH, 0));
  });
}

}  // namespace nimbrel
