// SPDX-License-Identifier: MIT
#pragma once
// The state list with its system designs as groups: each design's states under a header row that
// carries the design's name, the other states where they stand. A proxy over the worksheet's
// table model (table_model.hpp): it adds the header rows, leaves out the states of a collapsed
// design, and keeps every view's selection and current cell through each change of the list, as
// the table model does.

#include <QAbstractProxyModel>
#include <QPersistentModelIndex>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace nimbrel {

class Worksheet;

// Which a row of the grouped list is: a design's header, or a state of the worksheet by its row.
struct GroupedRow {
  std::optional<std::uint64_t> chain;  // a header: the design's chain (DesignOrigin::chain)
  int state = -1;                      // a state: its row in the worksheet
};

class DesignGroupModel : public QAbstractProxyModel {
  Q_OBJECT

 public:
  // A view of `worksheet` through its own table model; the worksheet must outlive it.
  explicit DesignGroupModel(Worksheet& worksheet, QObject* parent = nullptr);

  // The rows in order: every state of the worksheet in list order, but that a design's states
  // follow its header, which stands where the design's first state stands; a collapsed design's
  // states are left out.
  const std::vector<GroupedRow>& Rows() const { return rows_; }
  // The worksheet row of the grouped row `row`, or -1 for a header or a row that does not exist.
  int StateRow(int row) const;
  // The design whose header is the grouped row `row`.
  std::optional<std::uint64_t> HeaderChain(int row) const;
  // The grouped row of the worksheet's `stateRow`, or of the design `chain`'s header; -1 when it
  // is not shown.
  int RowOfState(int stateRow) const;
  int RowOfHeader(std::uint64_t chain) const;

  bool IsCollapsed(std::uint64_t chain) const { return collapsed_.contains(chain); }
  // Shows or hides the states of the design `chain` under its header; a view only.
  void SetCollapsed(std::uint64_t chain, bool collapsed);

  // A header's cells: in the first column its sign (▸ collapsed, ▾ open) and the design's name
  // (DesignName) for display, the name alone for editing, bold; the others empty. Its first cell
  // is editable: setData renames the design (Worksheet::RenameDesign, one undo step; a blank
  // name gives it its default name). A state's cells are the table model's.
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // A header is its own buddy: the proxy's default asks the table model, which has no header.
  QModelIndex buddy(const QModelIndex& index) const override;

 signals:
  // The grouped rows were laid out anew (after any change of the list or of a group's state):
  // a view sets its spans again.
  void regrouped();

 private:
  void BeginRegroup();
  void EndRegroup();
  void Regroup();

  Worksheet& worksheet_;
  std::vector<GroupedRow> rows_;
  std::vector<int> rowOfState_;  // by worksheet row: its grouped row, or -1 when hidden
  std::set<std::uint64_t> collapsed_;
  // What the persistent indexes pointed at while the list changes: a state's index in the table
  // model, or a header's chain, with the column.
  struct Kept {
    QPersistentModelIndex state;
    std::optional<std::uint64_t> chain;
    int column = 0;
  };
  std::vector<Kept> kept_;
  bool regrouping_ = false;
};

}  // namespace nimbrel
