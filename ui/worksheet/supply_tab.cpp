// SPDX-License-Identifier: MIT
#include "ui/worksheet/supply_tab.hpp"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/worksheet/state_pickers.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/panel_fields.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The field's name, as its label gives it, for the messages about what was typed there.
const QString kRoomLoadName = QStringLiteral("室内负荷 Q");

}  // namespace

// Both pickers keep what the user picks in them (KeepUserChoice), so PlacePickers moves them only
// to defaults when the user has picked nothing there, or when the picked state has been removed.
// airFlowSet_ is stored so FindAirFlow can call it.
TSupplyTab::TSupplyTab(Worksheet& worksheet, QAbstractItemModel* states,
                       std::function<void()> airFlowSet, QWidget* parent)
    : QWidget(parent), worksheet_(worksheet), airFlowSet_(std::move(airFlowSet)) {
  setObjectName("SupplyTab");
  room_ = MakeStatePicker(this, "SupplyRoom", states);
  supply_ = MakeStatePicker(this, "SupplyState", states);
  KeepUserChoice(room_);
  KeepUserChoice(supply_);
  roomLoad_ = MakeField(this, "RoomLoad");
  roomLoad_->setToolTip(QStringLiteral("室内冷负荷为正，热负荷为负"));
  auto* button = new QPushButton(QStringLiteral("求送风量"), this);
  button->setObjectName("SupplyButton");
  result_ = MakeResultLine(this, "SupplyResult");
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("室内状态 N"), room_);
  form->addRow(QStringLiteral("送风状态 O"), supply_);
  auto* load = new QHBoxLayout;
  load->addWidget(roomLoad_, 1);
  load->addWidget(button);
  form->addRow(QStringLiteral("室内负荷 Q (kW)"), load);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(result_);
  v->addStretch(1);
  connect(button, &QPushButton::clicked, this, [this] { FindAirFlow(); });
}

// Called after a change of the list. The room falls back to DefaultStateRow's state for "N" at
// PickerPlace::First, and the supply to its state for "O" at PickerPlace::Last.
void TSupplyTab::PlacePickers() {
  PlaceStatePicker(room_, worksheet_, u"N", PickerPlace::First);
  PlaceStatePicker(supply_, worksheet_, u"O", PickerPlace::Last);
}

void TSupplyTab::ShowSettings() {
  const WorksheetSettings& settings = worksheet_.Settings();
  // The field is rewritten only when the load setting differs from the one last shown, so a load
  // the user is typing survives changes of other settings.
  if (RoomLoadFieldChanged(shownSettings_, settings)) {
    roomLoad_->setText(RoomLoadFieldText(settings));
  }
  shownSettings_ = settings;
}

void TSupplyTab::ClearResult() { result_->clear(); }

void TSupplyTab::FindAirFlow() {
  RunStep(result_, [this] {
    const WorksheetState* room = PickedState(worksheet_, room_);
    const WorksheetState* supply = PickedState(worksheet_, supply_);
    if (room == nullptr || supply == nullptr) throw EImpossibleState(kNoStatesText);
    if (room->id == supply->id) throw EImpossibleState(kSupplySameStateText);
    const WorksheetSettings& kept = worksheet_.Settings();
    // While the field still shows the kept load's text, the kept value is used with all its digits
    // rather than the rounded text. Any other text is read as typed.
    const double load = kept.roomLoadKw && roomLoad_->text().trimmed() == RoomLoadFieldText(kept)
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
    airFlowSet_();
    worksheet_.SetSettings(settings);
    // Reports the mass flow to four decimals and the volume flow in whole m³/h.
    return QString::fromUtf8(kSupplyAirFlowText)
        .arg(FixedText(flow.MassKgPerS, 4), FixedText(flow.VolumeM3PerH, 0));
  });
}

}  // namespace nimbrel
