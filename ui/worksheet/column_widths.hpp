// SPDX-License-Identifier: MIT
#pragma once
// The widths of the state list's columns: each as wide as its title and its widest value need
// (a minus sign and every decimal included), grown as rows come and fitted again when rows go,
// until the user drags a column to a width of their own, which it then keeps.

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QTableView;

namespace nimbrel {

class TColumnWidths : public QObject {
 public:
  // Sizes the columns of `table` (which owns this object) from now on; the table's model must be
  // set and stay the same.
  explicit TColumnWidths(QTableView* table);

  // The widths the user chose, as "title=pixels" by the columns' titles, for the settings file;
  // columns that fit their values are left out.
  QStringList ChosenWidths() const;
  // Gives the columns named in `widths` (ChosenWidths' form) those widths; entries for columns the
  // table does not have, and widths below a few pixels, are ignored.
  void SetChosenWidths(const QStringList& widths);

  // Fits every column that the user has not sized to its title and all its values.
  void FitAll();

 private:
  // The width (pixels) `column`'s cell of `row` needs, its margins included.
  int CellWidth(int row, int column) const;
  // Grows the fitted columns to the needs of rows first…last.
  void FitRows(int first, int last);
  // Sets `column` to `width` as the program's own change, not the user's.
  void Apply(int column, int width);

  QTableView* table_;
  std::vector<int> fitted_;  // per column: the width its title and values need
  std::vector<int> chosen_;  // per column: the width the user chose, 0 for none
  bool applying_ = false;
};

}  // namespace nimbrel
