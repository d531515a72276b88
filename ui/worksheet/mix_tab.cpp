// SPDX-License-Identifier: MIT
#include "ui/worksheet/mix_tab.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "faults/errors.hpp"
#include "process/process.hpp"
#include "ui/worksheet/state_pickers.hpp"
#include "ui/worksheet/tab_support.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The fields' names, as their labels give them, for the messages about what was typed there.
const QString kFreshAirFractionName = QStringLiteral("新风比");
const QString kFreshAirVolumeName = QStringLiteral("新风量");
const QString kReturnAirVolumeName = QStringLiteral("回风量");

}  // namespace

// Builds the tab with the fraction basis checked at 20 and the mix named C.
TMixTab::TMixTab(Worksheet& worksheet, QAbstractItemModel* states, QWidget* parent)
    : QWidget(parent), worksheet_(worksheet) {
  setObjectName("MixTab");
  streamA_ = MakeStatePicker(this, "MixStateA", states);
  streamB_ = MakeStatePicker(this, "MixStateB", states);
  // Each picker keeps the user's own choice separately, so fresh air and return air can be chosen
  // independently.
  KeepUserChoice(streamA_);
  KeepUserChoice(streamB_);
  byFraction_ = new QRadioButton(QStringLiteral("按新风比"), this);
  byFraction_->setObjectName("MixByFraction");
  byFraction_->setChecked(true);
  auto* byVolume = new QRadioButton(QStringLiteral("按风量 (m³/h)"), this);
  byVolume->setObjectName("MixByVolume");
  // The group makes fraction and volume exclusive, so Mix only asks byFraction_.
  auto* basis = new QButtonGroup(this);
  basis->addButton(byFraction_);
  basis->addButton(byVolume);
  fraction_ = MakeField(this, "MixFraction", QStringLiteral("20"));
  fraction_->setToolTip(kFreshAirFractionName + u'：' + kPercentRule);
  volumeA_ = MakeField(this, "MixVolumeA");
  volumeA_->setPlaceholderText(QStringLiteral("新风"));
  volumeB_ = MakeField(this, "MixVolumeB");
  volumeB_->setPlaceholderText(QStringLiteral("回风"));
  name_ = MakeField(this, "MixName", QStringLiteral("C"));
  auto* button = new QPushButton(QStringLiteral("混合"), this);
  button->setObjectName("MixButton");
  result_ = MakeResultLine(this, "MixResult");
  auto* form = new QFormLayout;
  auto* streams = new QHBoxLayout;
  streams->addWidget(streamA_, 1);
  streams->addWidget(new QLabel(QStringLiteral("与"), this));
  streams->addWidget(streamB_, 1);
  form->addRow(QStringLiteral("新风 / 回风"), streams);
  auto* fraction = new QHBoxLayout;
  fraction->addWidget(byFraction_);
  fraction->addWidget(fraction_, 1);
  form->addRow(fraction);
  auto* volumes = new QHBoxLayout;
  volumes->addWidget(byVolume);
  volumes->addWidget(volumeA_, 1);
  volumes->addWidget(volumeB_, 1);
  form->addRow(volumes);
  auto* name = new QHBoxLayout;
  name->addWidget(name_, 1);
  name->addWidget(button);
  form->addRow(QStringLiteral("混合状态名称"), name);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(result_);
  v->addStretch(1);
  connect(button, &QPushButton::clicked, this, [this] { Mix(); });
}

void TMixTab::PlacePickers() {
  // The fresh air falls back to the first state and the return air to the second, so with two or
  // more states and no W or N the pickers start on different states.
  PlaceStatePicker(streamA_, worksheet_, u"W", PickerPlace::First);
  PlaceStatePicker(streamB_, worksheet_, u"N", PickerPlace::Second);
}

void TMixTab::ClearResult() { result_->clear(); }

// The states are checked before any field is read, so a bad pick is reported ahead of a bad
// number. The order is: missing state, the same state twice, then differing pressures.
void TMixTab::Mix() {
  RunStep(result_, [this] {
    const WorksheetState* a = PickedState(worksheet_, streamA_);
    const WorksheetState* b = PickedState(worksheet_, streamB_);
    if (a == nullptr || b == nullptr) throw EImpossibleState(kNoStatesText);
    if (a->id == b->id) throw EImpossibleState(kMixSameStateText);
    if (a->pressurePa != b->pressurePa) throw EImpossibleState(kMixPressuresDifferText);
    // DryAirMass is the basis for the fraction branch; the volume branch switches it to
    // VolumeFlow.
    MixedOrigin origin{a->id, b->id, MixBasis::DryAirMass, 0, 0};
    MoistAirState mixed;
    if (byFraction_->isChecked()) {
      const double fraction = ReadFreshAirFraction(fraction_->text(), kFreshAirFractionName);
      mixed = MixByFreshAirFraction(a->state, b->state, fraction, a->pressurePa);
      origin.amountA = fraction;
      // The return air's share is the rest of the whole. For example, if the fraction reads as
      // 0.2, the amounts are 0.2 and 0.8.
      origin.amountB = 1 - fraction;
    } else {
      const double volumeA = ReadNumber(volumeA_->text(), kFreshAirVolumeName);
      const double volumeB = ReadNumber(volumeB_->text(), kReturnAirVolumeName);
      // Both flows are stored as read, in m³/h per the button's label, so the recipe can redo the
      // mix by volume.
      mixed = MixByVolumeFlows(a->state, volumeA, b->state, volumeB, a->pressurePa);
      origin.basis = MixBasis::VolumeFlow;
      origin.amountA = volumeA;
      origin.amountB = volumeB;
    }
    // Both pressures were checked equal, so stream A's pressure stands for the mix.
    return StateAddedText(worksheet_,
                          worksheet_.AddDerived(mixed, a->pressurePa, origin, name_->text()));
  });
}

}  // namespace nimbrel
