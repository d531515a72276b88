// SPDX-License-Identifier: MIT
#pragma once
// The pickers of worksheet states in the tool panel's tabs: one list of the states for them all,
// which follows the worksheet as it changes, and the rule by which a picker keeps the state the
// user picked in it, else falls back to the state its step usually starts from.

#include <QIdentityProxyModel>
#include <QStringView>

#include "worksheet/panel_fields.hpp"

class QComboBox;
class QWidget;

namespace nimbrel {

class Worksheet;
struct WorksheetState;

// The worksheet's states as the pickers list them: "3 C" (StateCaption), with the state's id under
// Qt::UserRole. A view of the worksheet that follows each change as it happens, so a picker keeps
// its place without being filled again: a worksheet may hold thousands of states.
class StatePickerModel : public QIdentityProxyModel {
 public:
  // `worksheet` must outlive the model.
  StatePickerModel(Worksheet& worksheet, QObject* parent);

  QVariant data(const QModelIndex& index, int role) const override;

 private:
  Worksheet& worksheet_;
};

// A picker of `states` (a StatePickerModel) under the object name `name`, sized for a caption of
// `captionLength` characters rather than by every item (the list may be long).
QComboBox* MakeStatePicker(QWidget* parent, const char* name, QAbstractItemModel* states,
                           int captionLength = 12);

// From now on a state the user picks in `picker` is kept there by PlaceStatePicker while it is
// in the list.
void KeepUserChoice(QComboBox* picker);

// The state `picker` shows, or null when it shows none or one no longer in `worksheet`.
const WorksheetState* PickedState(const Worksheet& worksheet, const QComboBox* picker);

// Sets `picker` after a change of the list: on the state the user picked in it while that state
// is in the list, else on DefaultStateRow's state for `name` and `place`.
void PlaceStatePicker(QComboBox* picker, const Worksheet& worksheet, QStringView name,
                      PickerPlace place);

}  // namespace nimbrel
