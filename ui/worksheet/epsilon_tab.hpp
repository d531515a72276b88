// SPDX-License-Identifier: MIT
#pragma once
// The tool panel's 热湿比线 tab: the state on the heat-moisture-ratio line ε through the room
// state, where the line meets a relative humidity (the coil-leaving state L at the machine dew
// point) or lies a supply temperature difference Δt₀ below the room (the supply state O), added
// to the worksheet with its recipe (EpsilonLineOrigin).

#include <QWidget>

class QAbstractItemModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace nimbrel {

class Worksheet;

class TEpsilonTab : public QWidget {
 public:
  // A view of `worksheet`, which must outlive it; `states` lists its states for the picker (a
  // StatePickerModel).
  TEpsilonTab(Worksheet& worksheet, QAbstractItemModel* states, QWidget* parent = nullptr);

  // 作线: adds the state on the line as one undo step and reports it in the result line
  // (kStateAddedText); or reports why it cannot there, word for word, and changes nothing.
  void DrawLine();
  // Sets the room-state picker after a change of the list (PlaceStatePicker): on N, else the last.
  void PlacePickers();
  // Clears the result line, which speaks of the list as it was when the state was added.
  void ClearResult();

 private:
  Worksheet& worksheet_;
  QComboBox* start_;
  QLineEdit* epsilon_;
  QRadioButton* toHumidity_;
  QLineEdit* humidity_;
  QLineEdit* tempDifference_;
  QLineEdit* name_;
  QLabel* result_;
};

}  // namespace nimbrel
