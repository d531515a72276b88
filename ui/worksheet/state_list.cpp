// SPDX-License-Identifier: MIT
#include "ui/worksheet/state_list.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/toolkit/dispatch.hpp"
#include "ui/worksheet/column_widths.hpp"
#include "ui/worksheet/message_line.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/design_groups.hpp"
#include "worksheet/removal.hpp"
#include "worksheet/table_model.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

TStateTable::TStateTable(Worksheet& worksheet, QWidget* parent)
    : QTableView(parent), worksheet_(worksheet) {
  setObjectName("StateTable");
  groups_ = new DesignGroupModel(worksheet_, this);
  setModel(groups_);
  connect(groups_, &DesignGroupModel::regrouped, this, [this] { SpanHeaders(); });
  SpanHeaders();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A double click or typing over the name starts the edit; a single click only selects, so a
  // click that picks rows to delete never opens an editor.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  verticalHeader()->hide();
  // Each column as wide as its widest value, measured as rows come; the user may drag a column
  // to a width of their own.
  columnWidths_ = new TColumnWidths(this);
  // The order of the choice is kept by id, which stays with its state when rows move.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            const auto idOf = [this](int row) {
              return worksheet_.States()[static_cast<std::size_t>(row)].id;
            };
            for (const QModelIndex& index : deselected.indexes()) {
              const int row = groups_->StateRow(index.row());
              if (row < 0 || row >= worksheet_.Count()) continue;
              std::erase(selectedInOrder_, idOf(row));
            }
            QList<int> rows;
            for (const QModelIndex& index : selected.indexes()) {
              const int row = groups_->StateRow(index.row());
              if (row >= 0) rows.append(row);
            }
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            for (const int row : rows) {
              if (row >= worksheet_.Count()) continue;
              std::erase(selectedInOrder_, idOf(row));
              selectedInOrder_.push_back(idOf(row));
            }
          });
}

QList<int> TStateTable::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    const int row = groups_->StateRow(index.row());
    if (row >= 0) rows.append(row);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TStateTable::SetCollapsed(std::uint64_t chain, bool collapsed) {
  groups_->SetCollapsed(chain, collapsed);
}

void TStateTable::SpanHeaders() {
  clearSpans();
  const int columns = groups_->columnCount();
  for (int row = 0; row < groups_->rowCount(); ++row) {
    if (groups_->HeaderChain(row)) setSpan(row, 0, 1, columns);
  }
}

void TStateTable::mousePressEvent(QMouseEvent* event) {
  // The sign at a header's start opens or collapses the design.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (const auto chain = groups_->HeaderChain(index.row());
      chain && event->button() == Qt::LeftButton &&
      event->position().x() - visualRect(index).left() < fontMetrics().height() + 4) {
    SetCollapsed(*chain, !groups_->IsCollapsed(*chain));
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

QList<int> TStateTable::SelectionOrder() const {
  // The selection itself is the truth; the kept order only sorts it. A row whose choice was not
  // seen (a removed state's place taken by another) comes last.
  QList<int> rows = SelectedRows();
  const auto rank = [this](int row) {
    const std::uint64_t id = worksheet_.States()[static_cast<std::size_t>(row)].id;
    return std::find(selectedInOrder_.begin(), selectedInOrder_.end(), id) -
           selectedInOrder_.begin();
  };
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return rank(a) < rank(b); });
  return rows;
}

void TStateTable::keyPressEvent(QKeyEvent* event) {
  // The view's own copy takes the current cell only; a spreadsheet wants whole rows as columns.
  if (event->matches(QKeySequence::Copy)) {
    const QList<int> rows = SelectedRows();
    if (!rows.isEmpty())
      QApplication::clipboard()->setText(WorksheetCopyText(worksheet_.States(), rows));
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
      state() != QAbstractItemView::EditingState) {
    RemoveSelected();
    event->accept();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
    if (const auto chain = groups_->HeaderChain(currentIndex().row())) {
      SetCollapsed(*chain, !groups_->IsCollapsed(*chain));
    } else {
      EditRecipe(groups_->StateRow(currentIndex().row()));
    }
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

QMessageBox* TStateTable::RemoveSelected() {
  const QList<int> rows = SelectedRows();
  const RemovalQuestion question = AskBeforeRemoving(worksheet_.States(), worksheet_.Names(), rows);
  if (question.text.isEmpty()) {
    Dispatch([&] { worksheet_.Remove(rows); });
    return nullptr;
  }
  // Asked, not blocking: the answer removes what it names, as one step, as Delete does.
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("删除状态"), question.text,
                              QMessageBox::NoButton, this);
  box->setObjectName("RemovalQuestion");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  QPushButton* whole = nullptr;
  if (!question.wholeDesigns.isEmpty()) {
    whole = box->addButton(QStringLiteral("删除整个设计"), QMessageBox::AcceptRole);
    whole->setObjectName("RemoveWholeDesign");
  }
  QPushButton* chosen =
      box->addButton(whole != nullptr ? QStringLiteral("只删除所选状态") : QStringLiteral("删除"),
                     QMessageBox::DestructiveRole);
  chosen->setObjectName("RemoveChosen");
  QPushButton* cancel = box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
  cancel->setObjectName("RemoveCancel");
  box->setDefaultButton(cancel);
  // The rows asked about are kept by id: the list may change while the question is open.
  std::vector<std::uint64_t> ids;
  std::vector<std::uint64_t> designIds;
  for (const int row : rows) ids.push_back(worksheet_.States()[static_cast<std::size_t>(row)].id);
  for (const int row : question.wholeDesigns) {
    designIds.push_back(worksheet_.States()[static_cast<std::size_t>(row)].id);
  }
  connect(box, &QMessageBox::buttonClicked, this,
          [this, whole, chosen, ids, designIds](QAbstractButton* button) {
            if (button != whole && button != chosen) return;
            QList<int> gone;
            for (const std::uint64_t id : button == whole ? designIds : ids) {
              if (const int row = worksheet_.RowOfId(id); row >= 0) gone.append(row);
            }
            Dispatch([&] { worksheet_.Remove(gone); });
          });
  box->open();
  return box;
}

QDialog* TStateTable::EditRecipe(int row) {
  if (row < 0 || row >= worksheet_.Count()) return nullptr;
  auto* editor = new TRecipeEditor(worksheet_, row, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  // The list may change under an open editor (an undo): it closes rather than edit another row.
  connect(&worksheet_, &Worksheet::statesRemoved, editor, &QDialog::reject);
  connect(&worksheet_, &Worksheet::statesInserted, editor, &QDialog::reject);
  editor->open();
  return editor;
}

void TStateTable::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The name is edited in place, as is a design's on its header; every other cell opens the
  // recipe.
  if (index.isValid() && index.column() != kNameColumn && !groups_->HeaderChain(index.row())) {
    EditRecipe(groups_->StateRow(index.row()));
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void TStateTable::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QModelIndex index = indexAt(event->pos());
  const std::optional<std::uint64_t> chain = groups_->HeaderChain(index.row());
  if (chain) {
    const QPersistentModelIndex header = index.siblingAtColumn(0);
    menu->addAction(QStringLiteral("重命名设计…"), this, [this, header] {
      if (header.isValid()) edit(header);
    });
    const bool collapsed = groups_->IsCollapsed(*chain);
    menu->addAction(collapsed ? QStringLiteral("展开") : QStringLiteral("折叠"), this,
                    [this, c = *chain, collapsed] { SetCollapsed(c, !collapsed); });
    if (CopyDesign) {
      menu->addAction(QStringLiteral("复制设计"), this,
                      [this, c = *chain] { Dispatch([&] { CopyDesign(c); }); });
    }
    if (ExportDesignTable) {
      menu->addAction(QStringLiteral("导出设计表…"), this,
                      [this, c = *chain] { Dispatch([&] { ExportDesignTable(c); }); });
    }
  } else if (index.isValid()) {
    const int row = groups_->StateRow(index.row());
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
  file_ = new QToolButton(this);
  file_->setObjectName("FileButton");
  file_->setText(QStringLiteral("文件"));
  file_->setPopupMode(QToolButton::InstantPopup);
  file_->setFocusPolicy(Qt::TabFocus);
  file_->setMenu(new QMenu(file_));
  // Two lines at any message, so the buttons above it never move.
  status_ = new TMessageLine(2, this);
  status_->setObjectName("StatusLine");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(table_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(clear_);
  buttons->addWidget(export_);
  buttons->addWidget(import_);
  buttons->addWidget(file_);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(status_);

  // 清空 starts a new design: the air flow and the room load go with the states, in one step.
  connect(clear_, &QPushButton::clicked, this, [this] {
    Dispatch([this] {
      if (worksheet_.Count() == 0 && worksheet_.Settings() == WorksheetSettings{}) return;
      worksheet_.UndoStack().beginMacro(QStringLiteral("清空状态列表"));
      worksheet_.Clear();
      worksheet_.SetSettings({});
      worksheet_.UndoStack().endMacro();
    });
  });
  // A message speaks of the list as it was: any change clears it. The worksheet's own messages
  // about its file are posted after the change that caused them.
  const auto clearStatus = [this] { status_->clear(); };
  connect(&worksheet_, &Worksheet::statesInserted, this, clearStatus);
  connect(&worksheet_, &Worksheet::statesRemoved, this, clearStatus);
  connect(&worksheet_, &Worksheet::statesChanged, this, clearStatus);
  connect(&worksheet_, &Worksheet::documentReset, this, clearStatus);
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
  // A state of a collapsed design is shown first.
  if (const auto* design =
          std::get_if<DesignOrigin>(&worksheet_.States()[static_cast<std::size_t>(row)].origin)) {
    table_->SetCollapsed(design->chain, false);
  }
  const QModelIndex index = table_->model()->index(table_->Groups().RowOfState(row), kNumberColumn);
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
