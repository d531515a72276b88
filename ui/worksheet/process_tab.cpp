// SPDX-License-Identifier: MIT
#include "ui/worksheet/process_tab.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/state_pickers.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/figures.hpp"
#include "worksheet/links.hpp"
#include "worksheet/panel_fields.hpp"
#include "worksheet/state_label.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The field's name, as its label gives it, for the messages about what was typed there.
const QString kAirFlowName = QStringLiteral("风量");

}  // namespace

TProcessTab::TProcessTab(Worksheet& worksheet, TStateTable& table, QAbstractItemModel* states,
                         QWidget* parent)
    : QWidget(parent), worksheet_(worksheet), table_(table) {
  setObjectName("ProcessTab");
  heading_ = MakeResultLine(this, "ProcessHeading");
  figures_ = MakeFigureLines(this, "ProcessFigures");
  loads_ = MakeFigureLines(this, "ProcessLoads");
  loads_->setToolTip(QString::fromUtf8(kLoadsTipText));
  airFlow_ = MakeField(this, "AirFlowEdit");
  airFlow_->setToolTip(QString::fromUtf8(kLoadsTipText));
  airFlowUnit_ = new QComboBox(this);
  airFlowUnit_->setObjectName("AirFlowUnit");
  airFlowUnit_->addItems({QStringLiteral("m³/h"), QStringLiteral("kg/s")});
  airFlowState_ = MakeStatePicker(this, "AirFlowState", states);
  airFlowState_->setToolTip(QString::fromUtf8(kLoadsTipText));
  auto* flow = new QHBoxLayout;
  flow->addWidget(new QLabel(QStringLiteral("风量"), this));
  flow->addWidget(airFlow_, 1);
  flow->addWidget(airFlowUnit_);
  auto* basis = new QHBoxLayout;
  basis->addWidget(new QLabel(QStringLiteral("按"), this));
  basis->addWidget(airFlowState_, 1);
  basis->addWidget(new QLabel(QStringLiteral("的比容换算 m³/h 与 kg/s"), this));
  // The fields first: the figures below them come and go with the choice in the list.
  auto* v = new QVBoxLayout(this);
  v->addLayout(flow);
  v->addLayout(basis);
  v->addWidget(heading_);
  v->addWidget(figures_);
  v->addWidget(loads_);
  v->addStretch(1);
  setToolTip(QString::fromUtf8(kLoadsTipText));
  connect(airFlow_, &QLineEdit::editingFinished, this, [this] { CommitAirFlow(false); });
  connect(airFlowUnit_, &QComboBox::activated, this, [this] { CommitAirFlow(false); });
  connect(airFlowState_, &QComboBox::activated, this, [this] { CommitAirFlow(true); });
}

void TProcessTab::PlaceBasisPicker() {
  airFlowState_->setCurrentIndex(AirFlowBasisRow(worksheet_.States(), worksheet_.Settings()));
}

void TProcessTab::ShowSettings() {
  const WorksheetSettings& settings = worksheet_.Settings();
  // Written only when its own setting changed, so a figure typed and not yet used stays as typed.
  ShowAirFlow(AirFlowFieldChanged(shownSettings_, settings));
  shownSettings_ = settings;
}

AirFlowUnit TProcessTab::ChosenUnit() const {
  return airFlowUnit_->currentIndex() == 1 ? AirFlowUnit::KilogramsPerSecond
                                           : AirFlowUnit::CubicMetresPerHour;
}

void TProcessTab::ShowAirFlow(bool changed) {
  const WorksheetSettings& settings = worksheet_.Settings();
  const QString text = AirFlowFieldText(settings, PickedState(worksheet_, airFlowState_));
  // A change of the list (the converting state's volume) leaves a figure being typed as it is;
  // a change of the flow replaces it.
  if (changed || airFlow_->text() == shownFlowText_) airFlow_->setText(text);
  shownFlowText_ = text;
  fieldUnit_ = AirFlowFieldUnit(settings);
  airFlowUnit_->setCurrentIndex(fieldUnit_ == AirFlowUnit::KilogramsPerSecond ? 1 : 0);
}

void TProcessTab::ShowProcess() {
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
                        .arg(StateLabel(states, worksheet_.Names(), rows->from),
                             StateLabel(states, worksheet_.Names(), rows->to)));
  // A pair whose d falls by what the list shows dehumidifies: a coil's, with its ADP and BF.
  const bool dehumidifies = from.state.HumidityRatio - to.state.HumidityRatio >= kShownRatioChange;
  figures_->setToolTip(ExactHeatMoistureRatioTip(from.state, to.state));
  try {
    const ProcessFigures f = DescribeProcess(from.state, to.state);
    const double epsilon = ShownHeatMoistureRatio(from.state, to.state);
    // A d that changes by less than the list shows makes a sensible process: SHR 1, as for ε ±∞.
    const std::optional<double> shr = std::isinf(epsilon) ? 1.0 : f.SensibleHeatRatio;
    QStringList lines;
    lines << QStringLiteral("Δt = %1 ℃").arg(FixedText(f.DeltaT, 2))
          << QStringLiteral("Δd = %1 g/kg").arg(FixedText(f.DeltaD, 2))
          << QStringLiteral("Δh = %1 kJ/kg").arg(FixedText(f.DeltaH, 2))
          << QString::fromStdString(HeatMoistureRatioLabel(epsilon)) + " kJ/kg"
          << (shr ? QStringLiteral("显热比 SHR = %1").arg(FixedText(*shr, 3))
                  : QStringLiteral("显热比 SHR：Δh = 0，无定义"));
    if (dehumidifies) {
      try {
        const CoilPoint coil = CoilApparatusDewPoint(from.state, to.state, from.pressurePa);
        lines << QStringLiteral("机器露点 tA = %1 ℃，旁通系数 BF = %2")
                     .arg(FixedText(coil.ApparatusDewPoint.DryBulbTemp, 2),
                          FixedText(coil.BypassFactor, 3));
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
    ShowResult(loads_,
               QString::fromUtf8(kAirFlowUnconvertedText)
                   .arg(SettingFieldText(*settings.unconvertedM3PerH, kVolumeFlowDecimals)),
               true);
    return;
  }
  if (!settings.airFlow) {
    ShowResult(loads_, QString::fromUtf8(kNoAirFlowText), false);
    return;
  }
  RunStep(loads_, [&] {
    const ProcessLoads l = LoadsForMassFlow(from.state, to.state, *settings.airFlow);
    QStringList lines{QStringLiteral("G = %1 kg/s").arg(FixedText(l.MassFlowKgPerS, 4)),
                      QStringLiteral("总负荷 = %1 kW").arg(FixedText(l.TotalKw, 2)),
                      QStringLiteral("显热负荷 = %1 kW").arg(FixedText(l.SensibleKw, 2)),
                      QStringLiteral("潜热负荷 = %1 kW").arg(FixedText(l.LatentKw, 2))};
    if (dehumidifies) {
      // The water the coil takes out of the air: G·(d₁ − d₂), kg/s, 3600 s an hour, d in g/kg.
      const long double water =
          static_cast<long double>(l.MassFlowKgPerS) *
          (static_cast<long double>(from.state.HumidityRatio) - to.state.HumidityRatio) * 3.6L;
      lines << QStringLiteral("凝结水量 = %1 kg/h").arg(FixedText(static_cast<double>(water), 2));
    }
    return lines.join(u'\n');
  });
}

void TProcessTab::CommitAirFlow(bool statePicked) {
  airFlowError_.reset();
  const WorksheetSettings& kept = worksheet_.Settings();
  try {
    WorksheetSettings settings = kept;
    const WorksheetState* basis = PickedState(worksheet_, airFlowState_);
    const QString text = airFlow_->text().trimmed();
    // The figure in the field is in the unit it was written in, which a switch of the unit has
    // just left behind: it is read in that unit and then shown in the new one.
    const bool reconverted = statePicked && fieldUnit_ == AirFlowUnit::CubicMetresPerHour;
    if (text == shownFlowText_ && !reconverted && !kept.unconvertedM3PerH) {
      // The flow as the field shows it, left as it was: the kept flow keeps its every digit (the
      // field shows it rounded), and leaving the field makes no step.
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
    PlaceBasisPicker();
    airFlowUnit_->setCurrentIndex(fieldUnit_ == AirFlowUnit::KilogramsPerSecond ? 1 : 0);
  }
  ShowProcess();
}

}  // namespace nimbrel
