// SPDX-License-Identifier: MIT
#pragma once
// The state list beside the chart: the worksheet's table with names editable in place, the
// buttons that act on the whole list and the status line where the worksheet's messages appear.
// A view of the Worksheet document through its own WorksheetTableModel; the chart window owns it.

#include <QList>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QDialog;
class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;

namespace nimbrel {

class DesignGroupModel;
class TColumnWidths;
class Worksheet;

// The table of states, with each system design's states under a header row that names the
// design (DesignGroupModel). Delete removes the selected rows as one undo step, asking first when
// other states are built on them or they are part of a system design (RemoveSelected); Ctrl+C puts
// the selected rows on the clipboard as the worksheet's tab-separated text with its header row. A
// double click on a state's values, Enter on its row, or 修改… in the context menu opens the
// editor of its recipe (recipe_editor.hpp); the context menu also moves the whole worksheet to
// the pressure in use. A header's sign (a click on it, or Enter on the header) collapses the
// design's states and opens them again; F2, a double click or 重命名设计… in its context menu
// edits the design's name in place (one undo step); its context menu also offers 复制设计 and
// 导出设计表… when the window has set them.
class TStateTable : public QTableView {
 public:
  explicit TStateTable(Worksheet& worksheet, QWidget* parent = nullptr);

  // The list's rows with the designs' headers.
  DesignGroupModel& Groups() const { return *groups_; }
  // The worksheet rows of the selected states (not the headers), ascending. Every row below is a
  // worksheet row; the view's own rows are the grouped ones (Groups()).
  QList<int> SelectedRows() const;
  // Collapses the design `chain`'s states under its header, or opens them again.
  void SetCollapsed(std::uint64_t chain, bool collapsed);
  // 复制设计 and 导出设计表… for the design `chain`; unset: the header's menu leaves them out.
  std::function<void(std::uint64_t chain)> CopyDesign;
  std::function<void(std::uint64_t chain)> ExportDesignTable;
  // Removes the selected rows as Delete does: at once when nothing else depends on them, else
  // after the question AskBeforeRemoving words (window-modal, not blocking; its buttons
  // RemoveChosen, RemoveWholeDesign where a design would keep states, RemoveCancel), which it
  // returns; null when it removed without asking.
  QMessageBox* RemoveSelected();
  // Opens the recipe editor of the state in `row` (window-modal, not blocking); returns it.
  QDialog* EditRecipe(int row);
  // The pressure in use (Pa), for 按当前大气压力重新计算全部; unset: the menu leaves it out.
  std::function<double()> CurrentPressure;
  // The selected rows in the order the user selected them (the rows of one range, ascending).
  QList<int> SelectionOrder() const;
  // The columns' widths: fitted to their values, or as the user dragged them.
  TColumnWidths* ColumnWidths() const { return columnWidths_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Each header row spans the whole width of the table.
  void SpanHeaders();

  Worksheet& worksheet_;
  DesignGroupModel* groups_;
  std::vector<std::uint64_t> selectedInOrder_;  // the ids of the selected states, oldest first
  TColumnWidths* columnWidths_ = nullptr;
};

// The table with 清空 (the states, the air flow and the room load, as one undo step) under it and
// the status line at the bottom, cleared by any change of the list.
class TStateList : public QWidget {
 public:
  explicit TStateList(Worksheet& worksheet, QWidget* parent = nullptr);

  TStateTable* Table() const { return table_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* ExportButton() const { return export_; }
  QPushButton* ImportButton() const { return import_; }
  // 文件: the design files' menu, which the chart window fills.
  QToolButton* FileButton() const { return file_; }
  // The status line (a TMessageLine two lines high): the latest message, empty when there is
  // none.
  QLabel* StatusLine() const { return status_; }

  // Selects exactly the row of the state with `id` and scrolls to it; clears the selection when
  // the list has no such state.
  void SelectId(std::uint64_t id);
  // The ids of the selected states.
  std::vector<std::uint64_t> SelectedIds() const;
  // Shows `message` in the status line until the next one.
  void ShowMessage(const QString& message);

 private:
  void ShowStatus();

  Worksheet& worksheet_;
  TStateTable* table_;
  QPushButton* clear_;
  QPushButton* export_;
  QPushButton* import_;
  QToolButton* file_;
  QLabel* status_;
};

}  // namespace nimbrel
