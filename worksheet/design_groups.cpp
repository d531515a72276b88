// SPDX-License-Identifier: MIT
#include "worksheet/design_groups.hpp"

#include <QFont>
#include <QSize>
#include <algorithm>
#include <variant>

#include "worksheet/designs.hpp"
#include "worksheet/table_model.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

// Presents the worksheet's states as one flat list in which each design gets a bold header row
// followed by its states, unless it is collapsed; every other state keeps its own row in list
// order.
DesignGroupModel::DesignGroupModel(Worksheet& worksheet, QObject* parent)
    : QAbstractProxyModel(parent), worksheet_(worksheet) {
  // The source is owned by this proxy through Qt's parent, and every state row maps to exactly one
  // source row of it.
  auto* source = new WorksheetTableModel(worksheet_, this);
  setSourceModel(source);
  // The row map must exist before any signal arrives, since rowCount and the mappings read rows_
  // and rowOfState_.
  Regroup();
  // Every change of the list's rows may move a design's header or its states: the rows are laid
  // out anew, and the views' persistent indexes follow the states and headers they named.
  connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { BeginRegroup(); });
  connect(source, &QAbstractItemModel::rowsInserted, this, [this] { EndRegroup(); });
  connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { BeginRegroup(); });
  connect(source, &QAbstractItemModel::rowsRemoved, this, [this] { EndRegroup(); });
  // A reset drops the collapsed designs as well, so every design of the new list starts open.
  connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  connect(source, &QAbstractItemModel::modelReset, this, [this] {
    collapsed_.clear();
    Regroup();
    endResetModel();
    emit regrouped();
  });
  connect(
      source, &QAbstractItemModel::dataChanged, this,
      [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
        // The source rows are mapped to proxy rows, skipping states hidden in a collapsed design
        // (RowOfState gives -1), and one signal spans the lowest to the highest visible row.
        int first = -1;
        int last = -1;
        for (int s = topLeft.row(); s <= bottomRight.row(); ++s) {
          const int row = RowOfState(s);
          if (row < 0) continue;
          first = first < 0 ? row : std::min(first, row);
          last = std::max(last, row);
        }
        if (first >= 0) {
          emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()),
                           roles);
        }
        // A design's default name follows its states' kind and order; its header with them.
        for (std::size_t row = 0; row < rows_.size(); ++row) {
          if (rows_[row].chain) {
            const QModelIndex header = index(static_cast<int>(row), 0);
            emit dataChanged(header, header);
          }
        }
      });
  connect(source, &QAbstractItemModel::headerDataChanged, this,
          &QAbstractItemModel::headerDataChanged);
  // A rename changes no state row, only the text of every header.
  connect(&worksheet_, &Worksheet::designNamesChanged, this, [this] {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      if (rows_[row].chain) {
        const QModelIndex header = index(static_cast<int>(row), 0);
        emit dataChanged(header, header);
      }
    }
  });
}

// Example: states [plain, design A, plain, design A] give the rows plain 0, header A, the states
// DesignChainRows names for A, then plain 2. The header sits where the design's first state
// appears, and later members are skipped through `placed`.
void DesignGroupModel::Regroup() {
  const auto& states = worksheet_.States();
  rows_.clear();
  // A state that stays -1 has no row: it belongs to a collapsed design.
  rowOfState_.assign(states.size(), -1);
  std::set<std::uint64_t> placed;
  for (std::size_t s = 0; s < states.size(); ++s) {
    const auto* design = std::get_if<DesignOrigin>(&states[s].origin);
    if (design == nullptr) {
      rowOfState_[s] = static_cast<int>(rows_.size());
      rows_.push_back({std::nullopt, static_cast<int>(s)});
      continue;
    }
    if (!placed.insert(design->chain).second) continue;
    rows_.push_back({design->chain, -1});
    // A collapsed design keeps only its header, so its states stay unmapped.
    if (collapsed_.contains(design->chain)) continue;
    for (const int member : DesignChainRows(states, design->chain)) {
      rowOfState_[static_cast<std::size_t>(member)] = static_cast<int>(rows_.size());
      rows_.push_back({std::nullopt, member});
    }
  }
  // A collapsed design that is gone is open again should it come back (an undo).
  std::erase_if(collapsed_, [&placed](std::uint64_t chain) { return !placed.contains(chain); });
}

void DesignGroupModel::BeginRegroup() {
  // Nested calls are ignored, so SetCollapsed and a source insertion never open two layout changes
  // at once.
  if (regrouping_) return;
  regrouping_ = true;
  emit layoutAboutToBeChanged();
  kept_.clear();
  // Each persistent index is remembered by what it names rather than by its row: a header by its
  // chain, a state by a source persistent index, which the source moves through its own insertions
  // and removals.
  for (const QModelIndex& index : persistentIndexList()) {
    Kept k;
    k.column = index.column();
    if (const auto chain = HeaderChain(index.row())) {
      k.chain = chain;
    } else {
      k.state = QPersistentModelIndex(mapToSource(index));
    }
    kept_.push_back(k);
  }
}

// Runs only after BeginRegroup. Each remembered index is moved to the new row of its header or
// state; an index whose design or state is gone, or whose state is now hidden by a collapsed
// design, becomes invalid.
void DesignGroupModel::EndRegroup() {
  if (!regrouping_) return;
  const QModelIndexList before = persistentIndexList();
  Regroup();
  QModelIndexList after;
  for (const Kept& k : kept_) {
    const int row =
        k.chain ? RowOfHeader(*k.chain) : (k.state.isValid() ? RowOfState(k.state.row()) : -1);
    after.append(row < 0 ? QModelIndex() : index(row, k.column));
  }
  // The list Qt gave is the one the kept entries were made from, in the same order.
  if (before.size() == after.size()) changePersistentIndexList(before, after);
  kept_.clear();
  regrouping_ = false;
  emit layoutChanged();
  emit regrouped();
}

void DesignGroupModel::SetCollapsed(std::uint64_t chain, bool collapsed) {
  // Nothing happens when the design is already in that state or has no header in the list.
  if (IsCollapsed(chain) == collapsed || RowOfHeader(chain) < 0) return;
  BeginRegroup();
  if (collapsed) {
    collapsed_.insert(chain);
  } else {
    collapsed_.erase(chain);
  }
  EndRegroup();
}

// -1 for a header row or a row out of range, which is how mapToSource tells headers from states.
int DesignGroupModel::StateRow(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return -1;
  return rows_[static_cast<std::size_t>(row)].state;
}

std::optional<std::uint64_t> DesignGroupModel::HeaderChain(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return std::nullopt;
  return rows_[static_cast<std::size_t>(row)].chain;
}

int DesignGroupModel::RowOfState(int stateRow) const {
  if (stateRow < 0 || static_cast<std::size_t>(stateRow) >= rowOfState_.size()) return -1;
  return rowOfState_[static_cast<std::size_t>(stateRow)];
}

// A linear search over the rows; -1 when no state of that design is in the list.
int DesignGroupModel::RowOfHeader(std::uint64_t chain) const {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [chain](const GroupedRow& r) { return r.chain == chain; });
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

QModelIndex DesignGroupModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
    return {};
  }
  return createIndex(row, column);
}

// The model is flat: no row has children.
QModelIndex DesignGroupModel::parent(const QModelIndex&) const { return {}; }

int DesignGroupModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DesignGroupModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : sourceModel()->columnCount();
}

QModelIndex DesignGroupModel::mapToSource(const QModelIndex& proxyIndex) const {
  // Header rows have no source index, so QAbstractProxyModel's defaults give them nothing and
  // data, flags and setData handle them here.
  const int state = proxyIndex.isValid() ? StateRow(proxyIndex.row()) : -1;
  return state < 0 ? QModelIndex() : sourceModel()->index(state, proxyIndex.column());
}

QModelIndex DesignGroupModel::mapFromSource(const QModelIndex& sourceIndex) const {
  const int row = sourceIndex.isValid() ? RowOfState(sourceIndex.row()) : -1;
  return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant DesignGroupModel::data(const QModelIndex& index, int role) const {
  const std::optional<std::uint64_t> chain = HeaderChain(index.row());
  if (!chain) return QAbstractProxyModel::data(index, role);
  // Only the first column of a header carries its name.
  if (index.column() != 0) return {};
  switch (role) {
    case Qt::DisplayRole:
      return (IsCollapsed(*chain) ? QStringLiteral("▸ ") : QStringLiteral("▾ ")) +
             DesignName(worksheet_.States(), worksheet_.Names(), *chain);
    // The name for editing comes without the ▸ or ▾ marker, so the marker never ends up in a
    // stored name.
    case Qt::EditRole:
      return DesignName(worksheet_.States(), worksheet_.Names(), *chain);
    // The header spans the row: its text must not widen the first column, which fits numbers.
    case Qt::SizeHintRole:
      return QSize(1, 1);
    case Qt::FontRole: {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    default:
      return {};
  }
}

Qt::ItemFlags DesignGroupModel::flags(const QModelIndex& index) const {
  if (!HeaderChain(index.row())) return QAbstractProxyModel::flags(index);
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Only the name cell of a header can be edited; its other cells are only selectable.
  if (index.column() == 0) f |= Qt::ItemIsEditable;
  return f;
}

bool DesignGroupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const std::optional<std::uint64_t> chain = HeaderChain(index.row());
  if (!chain) return QAbstractProxyModel::setData(index, value, role);
  if (role != Qt::EditRole || index.column() != 0) return false;
  // The header's new text comes back through designNamesChanged, which refreshes every header.
  worksheet_.RenameDesign(*chain, value.toString());
  return true;
}

QModelIndex DesignGroupModel::buddy(const QModelIndex& index) const {
  // A header is its own buddy, so editing it stays on the header cell rather than moving to a
  // source cell.
  return HeaderChain(index.row()) ? index : QAbstractProxyModel::buddy(index);
}

}  // namespace nimbrel
