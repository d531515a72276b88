// SPDX-License-Identifier: MIT
#include "ui/worksheet/state_list.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

TStateTable::TStateTable(Worksheet& worksheet, QWidget* parent)
    : QTableView(parent), worksheet_(worksheet) {
  setObjectName("StateTable");
  setModel(&worksheet_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A double click or typing over the name starts the edit; a single click only selects, so a
  // click that picks rows to delete never opens an editor.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  verticalHeader()->hide();
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setStretchLastSection(false);
}

QList<int> TStateTable::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TStateTable::keyPressEvent(QKeyEvent* event) {
  // The view's own copy takes the current cell only; a spreadsheet wants whole rows as columns.
  if (event->matches(QKeySequence::Copy)) {
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty()) QApplication::clipboard()->setText(worksheet_.CopyText(rows));
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
      state() != QAbstractItemView::EditingState) {
    const QList<int> rows = SelectedRows();
    Dispatch([&] { worksheet_.Remove(rows); });
    event->accept();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
    EditRecipe(currentIndex().row());
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

QDialog* TStateTable::EditRecipe(int row) {
  if (row < 0 || row >= worksheet_.Count()) return nullptr;
  auto* editor = new TRecipeEditor(worksheet_, row, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  // The list may change under an open editor (an undo): it closes rather than edit another row.
  connect(&worksheet_, &QAbstractItemModel::rowsRemoved, editor, &QDialog::reject);
  connect(&worksheet_, &QAbstractItemModel::rowsInserted, editor, &QDialog::reject);
  editor->open();
  return editor;
}

void TStateTable::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The name is edited in place; every other cell opens the recipe.
  if (index.isValid() && index.column() != kNameColumn) {
    EditRecipe(index.row());
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void TStateTable::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QModelIndex index = indexAt(event->pos());
  if (index.isValid()) {
    const int row = index.row();
    menu->addAction(QStringLiteral("修改…"), this, [this, row] { EditRecipe(row); });
  }
  if (CurrentPressure && worksheet_.Count() > 0) {
    menu->addAction(QStringLiteral("按当前大气压力重新计算全部"), this,
                    [this] { Dispatch([this] { worksheet_.RecomputeAt(CurrentPressure()); }); });
  }
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(event->globalPos());
}

TStateList::TStateList(Worksheet& worksheet, QWidget* parent)
    : QWidget(parent), worksheet_(worksheet) {
  setObjectName("StateList");
  table_ = new TStateTable(worksheet_, this);
  clear_ = new QPushButton("清空", this);
  clear_->setObjectName("ClearButton");
  clear_->setFocusPolicy(Qt::TabFocus);
  export_ = new QPushButton("导出…", this);
  export_->setObjectName("ExportButton");
  export_->setFocusPolicy(Qt::TabFocus);
  import_ = new QPushButton("导入…", this);
  import_->setObjectName("ImportButton");
  import_->setFocusPolicy(Qt::TabFocus);
  status_ = new QLabel(this);
  status_->setObjectName("StatusLine");
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear_);
  buttons->addWidget(export_);
  buttons->addWidget(import_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(status_);

  connect(clear_, &QPushButton::clicked, this,
          [this] { Dispatch([this] { worksheet_.Clear(); }); });
  connect(&worksheet_, &Worksheet::statusMessagePosted, this, [this] { ShowStatus(); });
  // A message posted while the list was restored at start, before this window existed.
  ShowStatus();
}

void TStateList::ShowMessage(const QString& message) { status_->setText(message); }

void TStateList::ShowStatus() {
  const QString message = worksheet_.TakeStatusMessage();
  if (!message.isEmpty()) status_->setText(message);
}

void TStateList::SelectId(std::uint64_t id) {
  const int row = worksheet_.RowOfId(id);
  if (row < 0) {
    table_->clearSelection();
    return;
  }
  const QModelIndex index = worksheet_.index(row, kNumberColumn);
  table_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  table_->scrollTo(index);
}

std::vector<std::uint64_t> TStateList::SelectedIds() const {
  std::vector<std::uint64_t> ids;
  for (const int row : table_->SelectedRows()) {
    ids.push_back(worksheet_.States()[static_cast<std::size_t>(row)].id);
  }
  return ids;
}

}  // namespace nimbrel
