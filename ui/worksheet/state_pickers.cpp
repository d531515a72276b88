// SPDX-License-Identifier: MIT
#include "ui/worksheet/state_pickers.hpp"

#include <QComboBox>
#include <QListView>

#include "worksheet/columns.hpp"
#include "worksheet/state_label.hpp"
#include "worksheet/table_model.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

namespace {

// The properties a picker keeps the user's own choice in: whether there is one, and its state's id.
constexpr const char* kChosen = "chosen";
constexpr const char* kChosenId = "chosenId";

}  // namespace

StatePickerModel::StatePickerModel(Worksheet& worksheet, QObject* parent)
    : QIdentityProxyModel(parent), worksheet_(worksheet) {
  setSourceModel(new WorksheetTableModel(worksheet_, this));
  // A name or a number changed in some column: the caption, in the pickers' column, with it.
  connect(sourceModel(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), 0));
          });
  // A design renamed: the captions of its states, which carry its name.
  connect(&worksheet_, &Worksheet::designNamesChanged, this, [this] {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
  });
}

QVariant StatePickerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= worksheet_.Count()) return {};
  const WorksheetState& s = worksheet_.States()[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole)
    return StateLabel(worksheet_.States(), worksheet_.Names(), index.row());
  if (role == Qt::UserRole) return QVariant::fromValue<qulonglong>(s.id);
  return {};
}

QComboBox* MakeStatePicker(QWidget* parent, const char* name, QAbstractItemModel* states,
                           int captionLength) {
  auto* picker = new QComboBox(parent);
  picker->setObjectName(name);
  picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  picker->setMinimumContentsLength(captionLength);
  picker->setModel(states);
  // Every caption is one line of the same font: the list lays out thousands of states without
  // measuring each one again at every change of the worksheet.
  if (auto* list = qobject_cast<QListView*>(picker->view())) list->setUniformItemSizes(true);
  return picker;
}

void KeepUserChoice(QComboBox* picker) {
  QObject::connect(picker, &QComboBox::activated, picker, [picker](int index) {
    picker->setProperty(kChosen, true);
    picker->setProperty(kChosenId, picker->itemData(index));
  });
}

const WorksheetState* PickedState(const Worksheet& worksheet, const QComboBox* picker) {
  if (picker->currentIndex() < 0) return nullptr;
  const int row = worksheet.RowOfId(picker->currentData().toULongLong());
  return row < 0 ? nullptr : &worksheet.States()[static_cast<std::size_t>(row)];
}

void PlaceStatePicker(QComboBox* picker, const Worksheet& worksheet, QStringView name,
                      PickerPlace place) {
  if (picker->property(kChosen).toBool()) {
    const int row = worksheet.RowOfId(picker->property(kChosenId).toULongLong());
    if (row >= 0) {
      if (picker->currentIndex() != row) picker->setCurrentIndex(row);
      return;
    }
    picker->setProperty(kChosen, false);  // its state was removed
  }
  picker->setCurrentIndex(DefaultStateRow(worksheet.States(), name, place));
}

}  // namespace nimbrel
