// SPDX-License-Identifier: MIT
#pragma once
// The worksheet as a table: a QAbstractTableModel over a Worksheet document, one row per state
// and the columns of columns.hpp. It holds nothing of its own; it reads the document's states
// as a view asks and turns the document's signals into the model's (rows inserted and removed
// run by run, cells changed, a reset when the document becomes another file), so a view keeps
// its place and selection through every change, undo and redo.

#include <QAbstractTableModel>

#include "worksheet/worksheet.hpp"

namespace nimbrel {

class WorksheetTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // A view of `worksheet`, which must outlive it.
  explicit WorksheetTableModel(Worksheet& worksheet, QObject* parent = nullptr);

  Worksheet& Document() const { return worksheet_; }

  // One row per state, the columns of worksheet/columns.hpp. Display: the cells' text
  // (WorksheetCellText); edit: the name, in the name column only; tooltip: the state's refusal
  // on every cell of a state that cannot be computed now, which is also drawn in red.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  // The name column is editable; setData with the edit role there renames the state
  // (Worksheet::Rename, one step) and returns true; anywhere else it changes nothing and returns
  // false.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  Worksheet& worksheet_;
};

}  // namespace nimbrel
