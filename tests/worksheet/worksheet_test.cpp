// SPDX-License-Identifier: MIT
// The worksheet document without a window: every change as one undo step that undo and redo
// restore exactly (in memory and in the saved file), the rule for a repeated compute, the table
// model's cells and the clipboard text.

#include "worksheet/worksheet.hpp"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>

#include "worksheet/columns.hpp"
#include "worksheet/table_model.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using testing::Describe;
using testing::HandMadeState;
using testing::WithDecimalMark;

// A design in the making: outdoor W, room N, their mix C and a state on the room's ε line.
void FillDesign(Worksheet& w) {
  // The two computed rows must come first, because the mixed and ε-line rows below take their ids
  // from States()[0] and States()[1]; the test cases index rows 0 to 3 and rely on this order.
  w.AddComputed(AirAt(34, 0.6), 101325);
  w.AddComputed(AirAt(26, 0.55), 101325);
  // Only row 1 is named here; the "same name again" case later depends on that row being exactly
  // "N".
  w.Rename(1, QStringLiteral("N"));
  w.AddDerived(AirAt(28.5, 0.58), 101325,
               MixedOrigin{w.States()[0].id, w.States()[1].id, MixBasis::DryAirMass, 1, 3},
               QStringLiteral("C"));
  w.AddDerived(AirAt(17, 0.9), 101325,
               EpsilonLineOrigin{w.States()[1].id, 12500, EpsilonTarget::RelativeHumidity, 0.9},
               QStringLiteral("L"));
  // These exact values are repeated by the "same settings" case, which must make no step. The
  // "room load unset" case differs from them only by leaving the third field empty.
  w.SetSettings(WorksheetSettings{5000.0, AirFlowUnit::CubicMetresPerHour, 12.5, {}, {}});
}

}  // namespace

class WorksheetTest : public QObject {
  Q_OBJECT

 private slots:
  // Each case starts from a fresh design in its own folder and applies one change. It then checks
  // that the change added exactly one undo step, and that undo and redo restore both the in-memory
  // description and what a new Worksheet reads back from the folder.
  void UndoAndRedoRestoreEveryChange() {
    struct Case {
      const char* name;
      std::function<void(Worksheet&)> change;
    };
    const Case cases[] = {
        {"a computed state", [](Worksheet& w) { w.AddComputed(AirAt(15, 0.95), 101325); }},
        {"a computed state at another pressure",
         [](Worksheet& w) { w.AddComputed(AirAt(15, 0.95, 80000), 80000); }},
        {"a mixed state",
         [](Worksheet& w) {
           // Mixes row 0 with row 3 by volume flow, so it needs the four rows FillDesign leaves.
           w.AddDerived(
               AirAt(30, 0.5), 101325,
               MixedOrigin{w.States()[0].id, w.States()[3].id, MixBasis::VolumeFlow, 1200, 3600},
               QStringLiteral("C2"));
         }},
        {"a name", [](Worksheet& w) { w.Rename(0, QStringLiteral("室外 W")); }},
        {"a name cleared", [](Worksheet& w) { w.Rename(1, QString()); }},
        {"a name typed into the table",
         [](Worksheet& w) {
           WorksheetTableModel table(w);
           QVERIFY(
               table.setData(table.index(2, kNameColumn), QStringLiteral("混合 C"), Qt::EditRole));
         }},
        {"two rows given out of order with a repeat",
         [](Worksheet& w) {
           // The indices are unordered and 3 appears twice, yet the whole removal must still be a
           // single undo step.
           w.Remove({3, 1, 3});
         }},
        {"the first row", [](Worksheet& w) { w.Remove({0}); }},
        {"the last row", [](Worksheet& w) { w.Remove({3}); }},
        {"every row at once (清空)", [](Worksheet& w) { w.Clear(); }},
        {"the air flow in kg/s",
         [](Worksheet& w) {
           // Only the flow and its unit change; the 12.5 is kept so that no other setting differs.
           w.SetSettings(WorksheetSettings{1.25, AirFlowUnit::KilogramsPerSecond, 12.5, {}, {}});
         }},
        {"the room load unset",
         [](Worksheet& w) {
           w.SetSettings(WorksheetSettings{5000.0, AirFlowUnit::CubicMetresPerHour, {}, {}, {}});
         }},
    };
    for (const Case& c : cases) {
      QTemporaryDir dir;
      QVERIFY(dir.isValid());
      Worksheet w(dir.path());
      FillDesign(w);
      const QString before = Describe(w);
      // The count is taken after FillDesign, so only the change under test is measured against it.
      const int steps = w.UndoStack().count();

      c.change(w);
      const QString after = Describe(w);
      QVERIFY2(after != before, c.name);
      QVERIFY2(w.UndoStack().count() == steps + 1, c.name);

      // Twice round, so a step that undoes or redoes only once is caught.
      for (int round = 0; round < 2; ++round) {
        w.UndoStack().undo();
        QVERIFY2(Describe(w) == before, c.name);
        // Waiting first means the file read on the next line already holds the undone list rather
        // than an earlier one.
        w.WaitUntilSaved();
        QVERIFY2(Describe(Worksheet(dir.path())) == before, c.name);  // as saved
        w.UndoStack().redo();
        QVERIFY2(Describe(w) == after, c.name);
        w.WaitUntilSaved();
        QVERIFY2(Describe(Worksheet(dir.path())) == after, c.name);
      }
      // No message over all these rounds means no save failed along the way.
      QVERIFY2(w.TakeStatusMessage().isEmpty(), c.name);
    }
  }

  // Each input must leave both the description and the undo step count exactly as they were.
  void ChangesThatChangeNothingMakeNoStep() {
    struct Case {
      const char* name;
      std::function<void(Worksheet&)> change;
    };
    const Case cases[] = {
        {"the same name again", [](Worksheet& w) { w.Rename(1, QStringLiteral("N")); }},
        {"a name for a row that does not exist",
         [](Worksheet& w) { w.Rename(4, QStringLiteral("X")); }},
        {"rows that do not exist",
         [](Worksheet& w) {
           // With four rows, -1, 4 and 99 all lie outside 0..3, so none of them may remove
           // anything.
           w.Remove({-1, 4, 99});
         }},
        {"no rows", [](Worksheet& w) { w.Remove({}); }},
        {"the same settings",
         [](Worksheet& w) {
           w.SetSettings(WorksheetSettings{5000.0, AirFlowUnit::CubicMetresPerHour, 12.5, {}, {}});
         }},
        {"a name edited in a number column",
         [](Worksheet& w) {
           WorksheetTableModel table(w);
           // setData refuses any column but the name column, returning false and pushing nothing.
           QVERIFY(!table.setData(table.index(0, kDryBulbColumn), 5, Qt::EditRole));
         }},
    };
    for (const Case& c : cases) {
      QTemporaryDir dir;
      Worksheet w(dir.path());
      FillDesign(w);
      const QString before = Describe(w);
      const int steps = w.UndoStack().count();
      c.change(w);
      QVERIFY2(Describe(w) == before, c.name);
      QVERIFY2(w.UndoStack().count() == steps, c.name);
    }
    QTemporaryDir dir;
    Worksheet empty(dir.path());
    // Clearing a list that is already empty must not push a step either.
    empty.Clear();
    QCOMPARE(empty.UndoStack().count(), 0);
  }

  // A compute is dropped only when it matches the last row bit for bit, in state and in pressure;
  // AddComputed then returns false.
  void ARepeatedComputeAtTheEndAddsNothing() {
    const MoistAirState last = AirAt(23, 0.6);
    MoistAirState oneBitWarmer = last;
    // nextafter toward 100 gives the next double above 23, the smallest possible difference.
    oneBitWarmer.DryBulbTemp = std::nextafter(last.DryBulbTemp, 100.0);
    // A state is its recipe's: a sign of zero differs where the recipe takes it, in the dry bulb
    // of air at 0 °C.
    const MoistAirState freezing = SolveKnownCondition(DryBulbHumidityRatio, 0.0, 2, 101325);
    MoistAirState negativeZero = freezing;
    negativeZero.DryBulbTemp = -0.0;
    struct Case {
      const char* name;
      MoistAirState state;
      double pressurePa;
      bool added;
    };
    const Case cases[] = {
        {"the same state at the same pressure", last, 101325, false},
        {"the same state at another pressure", last, 101325.5, true},
        {"one field one bit apart", oneBitWarmer, 101325, true},
        {"a zero dry bulb of the other sign", negativeZero, 101325, true},
        {"the state before the last", AirAt(30, 0.4), 101325, true},
    };
    for (const Case& c : cases) {
      Worksheet w(QString{});
      QVERIFY(w.AddComputed(AirAt(30, 0.4), 101325));
      // For the zero case the last row is freezing, so that only the sign of zero separates it
      // from c.state; every other case compares against last.
      QVERIFY(w.AddComputed(c.state.DryBulbTemp == 0 ? freezing : last, 101325));
      // Before this call there are two rows and two steps, so an added state gives 3 of each.
      QCOMPARE(w.AddComputed(c.state, c.pressurePa), c.added);
      QVERIFY2(w.Count() == (c.added ? 3 : 2), c.name);
      QVERIFY2(w.UndoStack().count() == (c.added ? 3 : 2), c.name);
    }
  }

  // The same row is rendered under each decimal mark; the expected texts differ only in that mark.
  void TheTableShowsTheNumbersAsTheReportWritesThem() {
    struct Case {
      const char* name;
      char mark;
      QStringList expected;
    };
    const Case cases[] = {
        {"decimal point",
         '.',
         {"2", "送风 O", "25.00", "60.00", "13.00", "58.43", "20.46", "-3.00", "0.857", "95.000"}},
        {"decimal comma",
         ',',
         {"2", "送风 O", "25,00", "60,00", "13,00", "58,43", "20,46", "-3,00", "0,857", "95,000"}},
    };
    for (const Case& c : cases) {
      WithDecimalMark mark(c.mark);
      // A pressure of 95000.4 Pa is shown in kPa to three places: 95.0004 becomes "95.000".
      const WorksheetState s = HandMadeState(QStringLiteral("送风 O"), 25.0, 95000.4);
      Worksheet w(QString{});
      w.AddComputed(AirAt(30, 0.4), 101325);
      w.AddDerived(s.state, s.pressurePa, ComputedOrigin{}, s.name);
      const WorksheetTableModel table(w);
      QStringList shown;
      for (int col = 0; col < table.columnCount(); ++col) {
        // This is row 1, so its number column reads "2", counting from 1.
        shown.append(table.data(table.index(1, col), Qt::DisplayRole).toString());
      }
      QVERIFY2(shown == c.expected, qPrintable(shown.join(u' ')));
    }
    Worksheet w(QString{});
    const WorksheetTableModel table(w);
    QStringList titles;
    for (int col = 0; col < table.columnCount(); ++col) {
      titles.append(table.headerData(col, Qt::Horizontal).toString());
    }
    QCOMPARE(titles, (QStringList{"No.", "名称", "t (°C)", "φ (%)", "d (g/kg)", "h (kJ/kg)",
                                  "ts (°C)", "tl (°C)", "v (m³/kg)", "B (kPa)"}));
    w.AddComputed(AirAt(30, 0.4), 101325);
    for (int col = 0; col < table.columnCount(); ++col) {
      // Only the name column carries Qt::ItemIsEditable.
      QCOMPARE(table.flags(table.index(0, col)).testFlag(Qt::ItemIsEditable), col == kNameColumn);
    }
  }

  // Removing rows 0 and 2 out of the four from FillDesign leaves N and L.
  void RemovingRenumbersTheRowsBelow() {
    Worksheet w(QString{});
    FillDesign(w);
    const WorksheetTableModel table(w);
    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    w.Remove({0, 2});
    QCOMPARE(w.Count(), 2);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(removed.count(), 2);  // two runs of rows, each announced to the views
    // The numbers below the first removed row changed, and the views heard of it.
    QCOMPARE(changed.count(), 1);
    // The dataChanged range covers only the number column, from row 0 to row 1.
    QCOMPARE(changed[0][0].toModelIndex(), table.index(0, kNumberColumn));
    QCOMPARE(changed[0][1].toModelIndex(), table.index(1, kNumberColumn));
    QCOMPARE(table.data(table.index(0, kNumberColumn)).toString(), QStringLiteral("1"));
    QCOMPARE(table.data(table.index(0, kNameColumn)).toString(), QStringLiteral("N"));
    QCOMPARE(table.data(table.index(1, kNumberColumn)).toString(), QStringLiteral("2"));
    QCOMPARE(table.data(table.index(1, kNameColumn)).toString(), QStringLiteral("L"));
  }

  void NamesStayOneLine() {
    Worksheet w(QString{});
    w.AddComputed(AirAt(30, 0.4), 101325);
    w.Rename(0, QStringLiteral("a\tb\nc\r\u2028d"));
    QCOMPARE(w.States()[0].name, QStringLiteral("a b c  d"));
  }

  void CopyingGivesTheSelectedRowsUnderAHeader() {
    Worksheet w(QString{});
    const WorksheetState a = HandMadeState(QStringLiteral("W"), 34.0, 101325);
    const WorksheetState b = HandMadeState(QString(), -5.5, 101325);
    const WorksheetState c = HandMadeState(QStringLiteral("送风 O"), 19.999, 80000);
    for (const WorksheetState& s : {a, b, c}) {
      w.AddDerived(s.state, s.pressurePa, ComputedOrigin{}, s.name);
    }
    // The repeated 2 and the out-of-range 7 and -1 are dropped, and rows come out in list order
    // under their 1-based numbers. 19.999 shows as 20.00, and 80000 Pa as 80.000.
    QCOMPARE(
        WorksheetCopyText(w.States(), {2, 0, 2, 7, -1}),
        QStringLiteral("No.\t名称\tt (°C)\tφ (%)\td (g/kg)\th (kJ/kg)\tts (°C)\ttl (°C)\t"
                       "v (m³/kg)\tB (kPa)\n"
                       "1\tW\t34.00\t60.00\t13.00\t58.43\t20.46\t-3.00\t0.857\t101.325\n"
                       "3\t送风 O\t20.00\t60.00\t13.00\t58.43\t20.46\t-3.00\t0.857\t80.000\n"));
    // An empty selection still yields the header line on its own.
    QCOMPARE(WorksheetCopyText(w.States(), {}),
             QStringLiteral("No.\t名称\tt (°C)\tφ (%)\td (g/kg)\th (kJ/kg)\tts (°C)\ttl (°C)\t"
                            "v (m³/kg)\tB (kPa)\n"));
  }
};

}  // namespace nimbrel

// QTEST_MAIN provides main, which runs each private slot of the class in turn.
QTEST_MAIN(nimbrel::WorksheetTest)
#include "worksheet_test.moc"
