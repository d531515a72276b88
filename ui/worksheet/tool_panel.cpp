// SPDX-License-Identifier: MIT
#include "ui/worksheet/tool_panel.hpp"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/worksheet/design_tab.hpp"
#include "ui/worksheet/epsilon_tab.hpp"
#include "ui/worksheet/mix_tab.hpp"
#include "ui/worksheet/new_state_tab.hpp"
#include "ui/worksheet/process_tab.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/state_pickers.hpp"
#include "ui/worksheet/steps_tab.hpp"
#include "ui/worksheet/supply_tab.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

TToolPanel::TToolPanel(Worksheet& worksheet, TStateTable& table, QWidget* parent)
    : QWidget(parent), worksheet_(worksheet), table_(table) {
  setObjectName("ToolPanel");
  // Made before the panel follows the worksheet, so the pickers hold each change first.
  auto* pickerStates = new StatePickerModel(worksheet_, this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("ToolTabs");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  // Each tab scrolls where the window is too low for it, so that no line of its figures is cut
  // off or drawn over the next one.
  const auto addTab = [this](QWidget* page, const QString& title) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    tabs_->addTab(scroll, title);
  };

  process_ = new TProcessTab(worksheet_, table_, pickerStates);
  addTab(process_, QStringLiteral("过程"));
  mix_ = new TMixTab(worksheet_, pickerStates);
  addTab(mix_, QStringLiteral("混合"));
  epsilon_ = new TEpsilonTab(worksheet_, pickerStates);
  addTab(epsilon_, QStringLiteral("热湿比线"));
  // The air flow the tab sets replaces one typed that could not be taken.
  supply_ = new TSupplyTab(worksheet_, pickerStates, [this] { process_->ForgetAirFlowError(); });
  addTab(supply_, QStringLiteral("送风量"));
  steps_ = new TStepsTab(worksheet_, pickerStates);
  addTab(steps_, QStringLiteral("处理过程"));
  design_ = new TDesignTab(worksheet_, table_, pickerStates, this);
  addTab(design_, QStringLiteral("系统设计"));
  // A state from any two quantities, at the pressure in use.
  newState_ = new TNewStateTab(worksheet_, [this] { return table_.CurrentPressure(); });
  addTab(newState_, QStringLiteral("新状态"));

  // A result line speaks of the list as it was when its step ran: any change clears it. A step's
  // own change comes before its result is written.
  const auto follow = [this] {
    mix_->ClearResult();
    epsilon_->ClearResult();
    supply_->ClearResult();
    steps_->Result()->clear();
    FillPickers();
    process_->ShowAirFlow(false);  // the state that converts it may have changed
    process_->ShowProcess();
  };
  connect(&worksheet_, &Worksheet::statesInserted, this, follow);
  connect(&worksheet_, &Worksheet::statesRemoved, this, follow);
  connect(&worksheet_, &Worksheet::statesChanged, this, follow);
  connect(&worksheet_, &Worksheet::documentReset, this, follow);
  connect(&worksheet_, &Worksheet::settingsChanged, this, [this] {
    process_->ForgetAirFlowError();
    supply_->ClearResult();  // it told of the air flow set then
    FillPickers();
    process_->ShowSettings();
    supply_->ShowSettings();
    process_->ShowProcess();
  });
  connect(table_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { process_->ShowProcess(); });
  // The pickers of 处理过程 and 系统设计 keep the state the user picked too (see FillPickers).
  for (QComboBox* picker :
       {steps_->Start(), steps_->Exhaust(), design_->Outdoor(), design_->Room()}) {
    KeepUserChoice(picker);
  }
  // The pickers first: the air flow's field shows its figure at the state its picker holds.
  FillPickers();
  process_->ShowSettings();
  supply_->ShowSettings();
  process_->ShowProcess();
}

void TToolPanel::FillPickers() {
  process_->PlaceBasisPicker();
  mix_->PlacePickers();
  epsilon_->PlacePickers();
  supply_->PlacePickers();
  // A step goes on from the newest state; heat recovery takes heat from the room's air.
  PlaceStatePicker(steps_->Start(), worksheet_, u"", PickerPlace::Last);
  PlaceStatePicker(steps_->Exhaust(), worksheet_, u"N", PickerPlace::Second);
  PlaceStatePicker(design_->Outdoor(), worksheet_, u"W", PickerPlace::First);
  PlaceStatePicker(design_->Room(), worksheet_, u"N", PickerPlace::Second);
}

}  // namespace nimbrel
