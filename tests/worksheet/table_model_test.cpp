// SPDX-License-Identifier: MIT
// The table model over the worksheet document, driven at random through the document's changes,
// their undo and redo, and switches of file. After every change:
//   - a copy of the table kept only from what the model announced (rows inserted and removed,
//     cells changed, a reset) equals the table read afresh, so no change goes unannounced and
//     every announcement names the right rows and columns;
//   - Qt's QAbstractItemModelTester, watching throughout, found every announcement consistent
//     with the rows the model reports before and after it, and each state where it was;
//   - a persistent index stays on its state while the state is in the list.

#include "worksheet/table_model.hpp"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "process/process.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/csv_io.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using Table = std::vector<QStringList>;

QStringList RowText(const QAbstractItemModel& model, int row) {
  QStringList cells;
  for (int c = 0; c < model.columnCount(); ++c) cells.append(model.index(row, c).data().toString());
  return cells;
}

Table TableText(const QAbstractItemModel& model) {
  Table table;
  for (int r = 0; r < model.rowCount(); ++r) table.push_back(RowText(model, r));
  return table;
}

// The table as a view sees it: read once, then changed only where the model says it changed.
class Mirror {
 public:
  explicit Mirror(const QAbstractItemModel& model) : table_(TableText(model)) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [this, &model](const QModelIndex&, int first, int last) {
                       for (int r = first; r <= last; ++r) {
                         table_.insert(table_.begin() + r, RowText(model, r));
                       }
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                     [this](const QModelIndex&, int first, int last) {
                       table_.erase(table_.begin() + first, table_.begin() + last + 1);
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                       for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
                         for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
                           table_[static_cast<std::size_t>(r)][c] =
                               topLeft.model()->index(r, c).data().toString();
                         }
                       }
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                     [this, &model] { table_ = TableText(model); });
  }
  const Table& Text() const { return table_; }

 private:
  Table table_;
};

// The model as QAbstractItemModelTester is given it. The tester takes the first column's data to
// stay with its row through insertions and removals; the No. column is the row's place and
// changes with them, a dataChanged following. An identity proxy passes the model's announcements
// on as they are and shows each state's id, which stays with it, in that column instead.
class IdsInFirstColumn : public QIdentityProxyModel {
 public:
  IdsInFirstColumn(const Worksheet& worksheet, WorksheetTableModel& model) : worksheet_(worksheet) {
    setSourceModel(&model);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.isValid() && index.column() == kNumberColumn && role == Qt::DisplayRole &&
        index.row() < worksheet_.Count()) {
      return QVariant::fromValue<qulonglong>(
          worksheet_.States()[static_cast<std::size_t>(index.row())].id);
    }
    return QIdentityProxyModel::data(index, role);
  }

 private:
  const Worksheet& worksheet_;
};

}  // namespace

class TableModelTest : public QObject {
  Q_OBJECT

 private slots:
  void TheTableFollowsEveryChangeOfTheDocument() {
    for (const unsigned seed : {1u, 2u, 3u}) {
      QTemporaryDir dir;
      QVERIFY(dir.isValid());
      Worksheet w{QString()};
      WorksheetTableModel model(w);
      IdsInFirstColumn watched(w, model);
      QAbstractItemModelTester tester(&watched,
                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
      const Mirror mirror(model);
      std::mt19937 random(seed);
      const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
      const auto real = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
      };
      QPersistentModelIndex tracked;
      std::uint64_t trackedId = 0;
      int files = 0;
      int resets = 0;
      QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [&resets] { ++resets; });
      for (int step = 0; step < 250; ++step) {
        const QString context = QStringLiteral("seed %1 step %2").arg(seed).arg(step);
        const int count = w.Count();
        const int resetsBefore = resets;
        switch (pick(12)) {
          case 0:
          case 1: {  // 计算
            const double t = real(-10, 40);
            const double phi = real(0.1, 1.0);
            w.AddComputed(AirAt(t, phi), 101325, ComputedOrigin{DryBulbRelHumidity, t, phi});
            break;
          }
          case 2: {  // a mix, or a design's chain of two states in one step
            if (count < 2) break;
            const int first = pick(count);
            const auto [a, b] = testing::MixablePair(w, first, pick(count));
            if (a == nullptr) break;
            const double p = a->pressurePa;
            const MixedOrigin mix{a->id, b->id, MixBasis::DryAirMass, 1, 3};
            const MoistAirState mixed = MixStreams(a->state, 1, b->state, 3, p);
            if (pick(2) == 0) {
              w.AddDerived(mixed, p, mix, QStringLiteral("C"));
            } else {
              w.AddDerivedStates(
                  {{mixed, p, mix, QStringLiteral("C")}, {mixed, p, mix, QStringLiteral("C'")}});
            }
            break;
          }
          case 3: {  // a name typed into the table
            if (count == 0) break;
            QVERIFY2(model.setData(model.index(pick(count), kNameColumn),
                                   QStringLiteral("S%1").arg(step), Qt::EditRole),
                     qPrintable(context));
            break;
          }
          case 4: {  // some rows, in runs and alone
            if (count == 0) break;
            QList<int> rows;
            for (int i = 1 + pick(4); i > 0; --i) rows.append(pick(count));
            w.Remove(rows);
            break;
          }
          case 5: {  // a computed state's recipe, and the mixes built on it
            const std::vector<int> computed = testing::ComputedRows(w);
            if (computed.empty()) break;
            w.EditRecipe(
                computed[static_cast<std::size_t>(pick(static_cast<int>(computed.size())))],
                ComputedOrigin{DryBulbRelHumidity, real(-10, 40), real(0.1, 1)});
            break;
          }
          case 6:  // the whole list at another pressure, or back
            w.RecomputeAt(pick(2) == 0 ? 90000 : 101325);
            break;
          case 7:
          case 8:
            w.UndoStack().undo();
            break;
          case 9:
            w.UndoStack().redo();
            break;
          case 10: {  // the list exported and imported again, while it is short; or 清空
            if (count > 12) {
              w.Clear();
              break;
            }
            const QString csv = QDir(dir.path()).filePath("list.csv");
            QCOMPARE(ExportWorksheetCsv(w, csv), QString());
            ImportWorksheetCsv(w, csv);
            break;
          }
          case 11: {  // another file: the list kept in it, or an empty one
            const QString path =
                QDir(dir.path()).filePath(QStringLiteral("design-%1.nimbrel").arg(++files));
            QCOMPARE(pick(2) == 0 ? w.SaveAs(path) : w.NewFile(path), QString());
            break;
          }
        }
        QVERIFY2(!QTest::currentTestFailed(), qPrintable(context));
        QVERIFY2(mirror.Text() == TableText(model), qPrintable(context));
        QVERIFY2(model.rowCount() == w.Count(), qPrintable(context));
        if (tracked.isValid()) {
          QVERIFY2(w.States()[static_cast<std::size_t>(tracked.row())].id == trackedId,
                   qPrintable(context));
        } else if (trackedId != 0) {
          // Its index goes with it, or with the whole list at a reset.
          if (resets == resetsBefore) QVERIFY2(w.RowOfId(trackedId) == -1, qPrintable(context));
          trackedId = 0;
        }
        if (!tracked.isValid() && w.Count() > 0) {
          const int row = pick(w.Count());
          tracked = model.index(row, kNameColumn);
          trackedId = w.States()[static_cast<std::size_t>(row)].id;
        }
      }
      QVERIFY(files > 0);
    }
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::TableModelTest)
#include "table_model_test.moc"
