// SPDX-License-Identifier: MIT
#pragma once
// The tool panel's 混合 tab: the adiabatic mix of two states of the list, the fresh air and the
// return air, by the fresh-air fraction or by their volume flows, added to the worksheet with its
// recipe (MixedOrigin) so that it follows a later change of either stream.

#include <QWidget>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace nimbrel {

class Worksheet;

// The tab's refusals.
inline constexpr const char* kMixSameStateText = "请选择两个不同的状态进行混合。";
inline constexpr const char* kMixPressuresDifferText =
    "两个状态的大气压力不同，不能混合：请选择同一大气压力下的状态。";

class TMixTab : public QWidget {
 public:
  // A view of `worksheet`, which must outlive it; `states` lists its states for the pickers (a
  // StatePickerModel).
  TMixTab(Worksheet& worksheet, QAbstractItemModel* states, QWidget* parent = nullptr);

  // 混合: adds the mix of the two streams picked as one undo step and reports it in the result
  // line (kStateAddedText); or reports why it cannot there, word for word, and changes nothing.
  void Mix();
  // Sets the pickers after a change of the list (PlaceStatePicker): the fresh air on W, else the
  // first state; the return air on N, else the second.
  void PlacePickers();
  // Clears the result line, which speaks of the list as it was when the mix was added.
  void ClearResult();

 private:
  Worksheet& worksheet_;
  QComboBox* streamA_;
  QComboBox* streamB_;
  QRadioButton* byFraction_;
  QLineEdit* fraction_;
  QLineEdit* volumeA_;
  QLineEdit* volumeB_;
  QLineEdit* name_;
  QLabel* result_;
};

}  // namespace nimbrel
