// SPDX-License-Identifier: MIT
#pragma once
// The tool panel under the chart window's state list: a tab for each way of looking at or adding
// to the worksheet. 过程 (the process between two states of the list, its figures and loads, and
// the air flow, process_tab.hpp), 混合 (mixing two streams, mix_tab.hpp), 热湿比线 (the state on
// the heat-moisture-ratio line through the room state, epsilon_tab.hpp), 送风量 (the supply air
// flow for the room load, supply_tab.hpp), 处理过程 (the steps of an air-handling unit,
// steps_tab.hpp), 系统设计 (a whole system design at once, design_tab.hpp) and 新状态 (a state
// from any two quantities, new_state_tab.hpp). The panel puts the tabs together and keeps them
// in step with the worksheet and the list: every result is one undo step of the worksheet and is
// saved with it.

#include <QWidget>

// The messages the tabs share (kStateAddedText, kNoStatesText), which the chart window gives too.
#include "ui/worksheet/tab_support.hpp"

class QTabWidget;

namespace nimbrel {

class TDesignTab;
class TEpsilonTab;
class TMixTab;
class TNewStateTab;
class TProcessTab;
class TStateTable;
class TStepsTab;
class TSupplyTab;
class Worksheet;

class TToolPanel : public QWidget {
 public:
  // A view of `worksheet` and of `table` (the state list's table), which must outlive it.
  TToolPanel(Worksheet& worksheet, TStateTable& table, QWidget* parent = nullptr);

  QTabWidget* Tabs() const { return tabs_; }
  // 系统设计, whose report the chart window writes.
  TDesignTab& DesignTab() const { return *design_; }

 private:
  // Sets each state picker after a change of the list: the state the user picked in it while that
  // state is in the list, else the state its step usually starts from, else a row by place
  // (PlaceStatePicker); the air flow's on the state that converts it.
  void FillPickers();

  Worksheet& worksheet_;
  TStateTable& table_;
  QTabWidget* tabs_;
  TProcessTab* process_;
  TMixTab* mix_;
  TEpsilonTab* epsilon_;
  TSupplyTab* supply_;
  TStepsTab* steps_;
  TDesignTab* design_;
  TNewStateTab* newState_;
};

}  // namespace nimbrel
