// SPDX-License-Identifier: MIT
#include "ui/worksheet/column_widths.hpp"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace nimbrel {

namespace {

// A column is never made narrower than this by a width read back (pixels).
constexpr int kLeastWidth = 16;

}  // namespace

TColumnWidths::TColumnWidths(QTableView* table) : QObject(table), table_(table) {
  QHeaderView* header = table_->horizontalHeader();
  // The columns are sized here from every row, not by Qt from the rows in view: a value scrolled
  // out of sight, or one read with a file before the list was laid out, was cut ("-10...").
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(false);
  QAbstractItemModel* model = table_->model();
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { FitRows(first, last); });
  connect(model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            FitRows(topLeft.row(), bottomRight.row());
          });
  // Rows gone may have been the widest: everything is measured again.
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { FitAll(); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { FitAll(); });
  connect(model, &QAbstractItemModel::layoutChanged, this, [this] { FitAll(); });
  connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { FitAll(); });
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (applying_ || column < 0) return;
    if (static_cast<std::size_t>(column) >= chosen_.size())
      chosen_.resize(static_cast<std::size_t>(column) + 1, 0);
    chosen_[static_cast<std::size_t>(column)] = width;
  });
  FitAll();
}

int TColumnWidths::CellWidth(int row, int column) const {
  const QString text = table_->model()->index(row, column).data(Qt::DisplayRole).toString();
  // The item view's text margin on each side (the focus frame's margin and a pixel), as the
  // delegate leaves it, and a pixel or two so that rounding never elides the last character.
  const int margin =
      table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1;
  return QFontMetrics(table_->font()).horizontalAdvance(text) + 2 * margin + 2;
}

void TColumnWidths::FitAll() {
  const int columns = table_->model()->columnCount();
  fitted_.assign(static_cast<std::size_t>(columns), 0);
  chosen_.resize(static_cast<std::size_t>(columns), 0);
  for (int c = 0; c < columns; ++c) {
    fitted_[static_cast<std::size_t>(c)] = table_->horizontalHeader()->sectionSizeHint(c);
  }
  FitRows(0, table_->model()->rowCount() - 1);
  for (int c = 0; c < columns; ++c) Apply(c, fitted_[static_cast<std::size_t>(c)]);
}

void TColumnWidths::FitRows(int first, int last) {
  const int columns = table_->model()->columnCount();
  if (fitted_.size() != static_cast<std::size_t>(columns)) {
    FitAll();
    return;
  }
  for (int c = 0; c < columns; ++c) {
    int& width = fitted_[static_cast<std::size_t>(c)];
    const int before = width;
    for (int row = std::max(0, first); row <= last; ++row)
      width = std::max(width, CellWidth(row, c));
    if (width != before) Apply(c, width);
  }
}

void TColumnWidths::Apply(int column, int width) {
  const std::size_t c = static_cast<std::size_t>(column);
  if (c < chosen_.size() && chosen_[c] > 0) width = chosen_[c];
  if (table_->columnWidth(column) == width) return;
  applying_ = true;
  table_->setColumnWidth(column, width);
  applying_ = false;
}

QStringList TColumnWidths::ChosenWidths() const {
  QStringList widths;
  for (std::size_t c = 0; c < chosen_.size(); ++c) {
    if (chosen_[c] <= 0) continue;
    const QString title =
        table_->model()->headerData(static_cast<int>(c), Qt::Horizontal).toString();
    widths << title + u'=' + QString::number(chosen_[c]);
  }
  return widths;
}

void TColumnWidths::SetChosenWidths(const QStringList& widths) {
  const int columns = table_->model()->columnCount();
  chosen_.assign(static_cast<std::size_t>(columns), 0);
  for (const QString& entry : widths) {
    const qsizetype split = entry.lastIndexOf(u'=');
    if (split < 0) continue;
    bool ok = false;
    const int width = entry.mid(split + 1).toInt(&ok);
    if (!ok || width < kLeastWidth) continue;
    const QString title = entry.left(split);
    for (int c = 0; c < columns; ++c) {
      if (table_->model()->headerData(c, Qt::Horizontal).toString() == title) {
        chosen_[static_cast<std::size_t>(c)] = width;
      }
    }
  }
  FitAll();
}

}  // namespace nimbrel
