// SPDX-License-Identifier: MIT
#pragma once
// The tool panel's 系统设计 tab: a whole system design at once. The engineer picks the design,
// the outdoor state W and the room state N from the worksheet and types the design's inputs
// (design_inputs.hpp); 设计 adds the chain's states, named C, L, O, M, with their lines, as one
// undo step. Choosing a state of a design in the list, or opening a file that holds designs, shows
// that design's W, N and inputs in the tab. Under it, the load table of the design chosen in the
// list (else of the newest one), kept live as the worksheet changes, copied as tab-separated text,
// and 导出设计报告…, which the chart window answers (it paints the chart into the report).

#include <QScrollArea>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "worksheet/designs.hpp"

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace nimbrel {

class TDesignInputs;
class TStateTable;
class Worksheet;

// The tab's messages. In kDesignAddedText %1 is the design (SystemDesignTitle), %2 its states'
// captions where they were just added ("3 C、4 L、5 O"); in kDesignLoadsHeadingText %1 the same,
// %2 the design's name with its states by name, t and φ (StateLabel), which stay true while rows
// above them come and go ("夏季一次回风 1（C · 27.6 °C 57 %、L · …）").
inline constexpr const char* kDesignAddedText = "已添加%1的状态 %2。";
inline constexpr const char* kDesignLoadsHeadingText = "%1：%2";
inline constexpr const char* kNoDesignText = "列表中还没有系统设计。";
inline constexpr const char* kNoSummerDesignText =
    "列表中还没有能算出送风量的夏季设计：请先做夏季设计，或输入送风量 G。";
inline constexpr const char* kDesignLoadsCopiedText = "负荷表已复制到剪贴板。";

class TDesignTab : public QScrollArea {
 public:
  // `states` is the pickers' list of the worksheet's states ("3 C", the id under Qt::UserRole);
  // the tool panel keeps the pickers on the states the user chose, else on W and N by name.
  TDesignTab(Worksheet& worksheet, TStateTable& table, QAbstractItemModel* states,
             QWidget* parent = nullptr);

  QComboBox* Outdoor() const { return outdoor_; }
  QComboBox* Room() const { return room_; }
  TDesignInputs& Inputs() const { return *inputs_; }
  QPushButton* DesignButton() const { return design_; }
  QLabel* Result() const { return result_; }
  QLabel* LoadsHeading() const { return loadsHeading_; }
  QTableWidget* Loads() const { return loads_; }
  QPushButton* CopyButton() const { return copy_; }
  QPushButton* ReportButton() const { return report_; }

  // 设计: adds the design's chain as one undo step, selects its supply state in the list and
  // reports it in the result line; or reports why not (the design's own sentence, word for word)
  // and changes nothing.
  void AddDesign();
  // Puts the load table on the clipboard as DesignLoadsTsv gives it (Ctrl+C in the table too).
  void CopyLoads();
  // The design whose loads the table shows (its chain), when it can be worked out now.
  std::optional<std::uint64_t> ShownChain() const { return shownChain_; }

 private:
  // Shows the loads of the design chosen in the list, or of the newest.
  void ShowLoads();
  // Shows the W, N and inputs of the design chosen in the list, or of the newest when none is
  // chosen; leaves the tab as it is when the list holds no design.
  void ShowChosenInputs();
  // G of the newest summer design of the list that can be worked out now.
  double SummerSupplyMass() const;

  Worksheet& worksheet_;
  TStateTable& table_;
  QComboBox* outdoor_;
  QComboBox* room_;
  TDesignInputs* inputs_;
  QPushButton* design_;
  QLabel* result_;
  QLabel* loadsHeading_;
  QTableWidget* loads_;
  QPushButton* copy_;
  QPushButton* report_;
  std::optional<std::uint64_t> shownChain_;
  bool adding_ = false;  // while 设计 chooses the design it added
  std::vector<DesignLoadRow> shownRows_;
};

}  // namespace nimbrel
