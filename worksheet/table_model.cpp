// SPDX-License-Identifier: MIT
#include "worksheet/table_model.hpp"

#include <QColor>

#include "worksheet/columns.hpp"

namespace nimbrel {

// Keeps only a reference to the document. Each connection uses the model as its context, so Qt
// drops all of them when the model is destroyed.
WorksheetTableModel::WorksheetTableModel(Worksheet& worksheet, QObject* parent)
    : QAbstractTableModel(parent), worksheet_(worksheet) {
  // The document announces each run of rows before and after it goes in or out, so the model's
  // begin and end calls bracket exactly the change the document makes.
  connect(&worksheet_, &Worksheet::statesAboutToBeInserted, this,
          [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
  connect(&worksheet_, &Worksheet::statesInserted, this, [this] { endInsertRows(); });
  connect(&worksheet_, &Worksheet::statesAboutToBeRemoved, this,
          [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
  connect(&worksheet_, &Worksheet::statesRemoved, this, [this] { endRemoveRows(); });
  connect(&worksheet_, &Worksheet::documentAboutToBeReset, this, [this] { beginResetModel(); });
  connect(&worksheet_, &Worksheet::documentReset, this, [this] { endResetModel(); });
  // A change of only the number, or only the name, marks that one column; any other kind marks
  // every column. For example, a Name change on rows 3 to 5 emits dataChanged from (3,
  // kNameColumn) to (5, kNameColumn).
  connect(&worksheet_, &Worksheet::statesChanged, this,
          [this](int first, int last, StateChange what) {
            int left = 0;
            int right = kWorksheetColumnCount - 1;
            if (what == StateChange::Number) left = right = kNumberColumn;
            if (what == StateChange::Name) left = right = kNameColumn;
            emit dataChanged(index(first, left), index(last, right));
          });
}

int WorksheetTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: only the invisible root has children, one per document state.
  return parent.isValid() ? 0 : worksheet_.Count();
}

int WorksheetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kWorksheetColumnCount;
}

QVariant WorksheetTableModel::data(const QModelIndex& index, int role) const {
  // A row past the document's current count answers with an empty variant instead of reading past
  // States().
  if (!index.isValid() || index.row() >= worksheet_.Count()) return {};
  const WorksheetState& s = worksheet_.States()[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      // The row is passed along with the column, so the cell text can depend on the state's
      // position.
      return WorksheetCellText(s, index.row(), index.column());
    case Qt::EditRole:
      // Only the name column offers an edit value; every other column returns an empty variant.
      return index.column() == kNameColumn ? QVariant(s.name) : QVariant();
    case Qt::ToolTipRole:
      // Why a state cannot be computed, on every cell of its row.
      return s.refusal.isEmpty() ? QVariant() : QVariant(s.refusal);
    case Qt::ForegroundRole:
      // Red is used only for refused states, the same rows that get the tooltip.
      return s.refusal.isEmpty() ? QVariant() : QVariant(QColor(176, 0, 32));
    case Qt::TextAlignmentRole:
      // Names sit on the left and every other column on the right.
      return index.column() == kNameColumn ? static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter)
                                           : static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant WorksheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display headers inside the column range come from the titles table; the rest
  // use Qt's default.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < kWorksheetColumnCount) {
    return QString::fromUtf8(kWorksheetColumnTitles[static_cast<std::size_t>(section)]);
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags WorksheetTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // This flag matches the checks in setData, so a view opens an editor only where setData accepts
  // one.
  if (index.isValid() && index.column() == kNameColumn) f |= Qt::ItemIsEditable;
  return f;
}

bool WorksheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Rejects the cases flags excludes, plus a row beyond the document's count.
  if (!index.isValid() || index.column() != kNameColumn || role != Qt::EditRole ||
      index.row() >= worksheet_.Count()) {
    return false;
  }
  // No dataChanged is emitted here; any cell refresh comes through the statesChanged connection
  // set up in the constructor.
  worksheet_.Rename(index.row(), value.toString());
  return true;
}

}  // namespace nimbrel
