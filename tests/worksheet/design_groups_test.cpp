// SPDX-License-Identifier: MIT
// A design as the unit the list shows and a spreadsheet takes: the grouped list puts each
// design's states under a header with its name and keeps a view's selection on the same states
// through removals, collapses and undo; a state is labelled by what it is, never by its place; a
// design copies and exports as one table, and no text cell of it reaches a spreadsheet as a
// formula.

#include "worksheet/design_groups.hpp"

#include <QItemSelectionModel>
#include <QTest>
#include <variant>
#include <vector>

#include "calc/number_text.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/design_table.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/state_label.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;

constexpr double kSeaLevel = 101325;

void AddComputed(Worksheet& w, double t, double phi, const QString& name) {
  w.AddComputed(AirAt(t, phi), kSeaLevel, ComputedOrigin{DryBulbRelHumidity, t, phi});
  w.Rename(w.Count() - 1, name);
}

// Summer 一次回风 with Δt₀ = 8 K on W (row `outdoor`) and N (row `room`): C, L, O.
std::vector<int> AddSummer(Worksheet& w, int outdoor, int room) {
  DesignOrigin d;
  d.heatKw = 25;
  d.moistureKgPerH = 9;
  d.freshAir = 0.2;
  d.supplyTempDifference = 8;
  return w.AddDerivedStates(NewDesignStates(d, w.States()[static_cast<std::size_t>(outdoor)],
                                            w.States()[static_cast<std::size_t>(room)],
                                            w.NextId()));
}

// The grouped list as text: a header as "[name]", a state by its name.
QString Layout(const DesignGroupModel& m) {
  QStringList rows;
  for (int row = 0; row < m.rowCount(); ++row) {
    rows << m.index(row, 0).data().toString() + (m.HeaderChain(row) ? QString() : QString(u'·'))
         << (m.StateRow(row) >= 0 ? m.index(row, 1).data().toString() : QString());
  }
  rows.removeAll(QString());
  return rows.join(u' ');
}

std::uint64_t ChainOf(const Worksheet& w, int row) {
  return std::get<DesignOrigin>(w.States()[static_cast<std::size_t>(row)].origin).chain;
}

}  // namespace

class DesignGroupsTest : public QObject {
  Q_OBJECT

 private slots:
  void DesignsAreGroupsUnderTheirNames() {
    Worksheet w{QString{}};
    AddComputed(w, 34, 0.6, QStringLiteral("W"));
    AddComputed(w, 26, 0.55, QStringLiteral("N"));
    AddSummer(w, 0, 1);
    AddComputed(w, 20, 0.5, QStringLiteral("X"));
    AddSummer(w, 0, 1);
    DesignGroupModel m(w);
    const std::uint64_t first = ChainOf(w, 2);
    const std::uint64_t second = ChainOf(w, 6);
    QCOMPARE(Layout(m), QStringLiteral("1· W 2· N ▾ 夏季一次回风 1 3· C 4· L 5· O 6· X "
                                       "▾ 夏季一次回风 2 7· C 8· L 9· O"));
    QCOMPARE(m.HeaderChain(2), first);
    QCOMPARE(m.RowOfHeader(second), 7);
    QCOMPARE(m.StateRow(8), 6);

    // A view's selection and current cell stay on their states and headers through each change.
    QItemSelectionModel selection(&m);
    selection.select(m.index(9, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(m.index(7, 0), QItemSelectionModel::NoUpdate);
    const auto selectedState = [&] {
      const QModelIndexList rows = selection.selectedRows();
      return rows.size() == 1 ? m.StateRow(rows.front().row()) : -2;
    };
    QCOMPARE(selectedState(), 7);  // the second design's L

    m.SetCollapsed(first, true);
    QCOMPARE(Layout(m), QStringLiteral("1· W 2· N ▸ 夏季一次回风 1 6· X ▾ 夏季一次回风 2 7· C 8· L "
                                       "9· O"));
    QCOMPARE(selectedState(), 7);
    QCOMPARE(m.HeaderChain(selection.currentIndex().row()), second);

    w.Remove({5});  // X
    QCOMPARE(selectedState(), 6);
    QCOMPARE(m.index(selection.selectedRows().front().row(), 1).data().toString(),
             QStringLiteral("L"));
    // The name given, and taken away again by a blank one, through the header's cell.
    QVERIFY(m.setData(m.index(m.RowOfHeader(second), 0), QStringLiteral("二层 办公")));
    QCOMPARE(m.index(m.RowOfHeader(second), 0).data().toString(), QStringLiteral("▾ 二层 办公"));
    QCOMPARE(m.index(m.RowOfHeader(second), 0).data(Qt::EditRole).toString(),
             QStringLiteral("二层 办公"));
    w.UndoStack().undo();
    QCOMPARE(m.index(m.RowOfHeader(second), 0).data().toString(),
             QStringLiteral("▾ 夏季一次回风 2"));
    w.UndoStack().undo();  // X back
    QCOMPARE(Layout(m), QStringLiteral("1· W 2· N ▸ 夏季一次回风 1 6· X ▾ 夏季一次回风 2 7· C 8· L "
                                       "9· O"));
    QCOMPARE(selectedState(), 7);

    // The first design gone: its header with it, and the second is numbered 1 now.
    w.Remove({2, 3, 4});
    QCOMPARE(Layout(m), QStringLiteral("1· W 2· N 3· X ▾ 夏季一次回风 1 4· C 5· L 6· O"));
    QCOMPARE(selectedState(), 4);
    w.UndoStack().undo();
    QVERIFY(!m.IsCollapsed(first));  // back open: a collapse is a view's, not the document's
  }

  void AStateIsLabelledByWhatItIs() {
    Worksheet w{QString{}};
    AddComputed(w, 27.54, 0.5749, QStringLiteral("C"));
    AddComputed(w, -10.04, 0.996, QString());
    AddComputed(w, 34, 0.6, QStringLiteral("W"));
    AddComputed(w, 26, 0.55, QStringLiteral("N"));
    AddSummer(w, 2, 3);
    const QString mark(QChar::fromLatin1(DecimalMark()));
    struct Case {
      const char* name;
      int row;
      bool withDesign;
      QString label;
    };
    const Case cases[] = {
        {"named: t to one decimal, φ in whole percent", 0, true,
         QStringLiteral("C · 27") + mark + QStringLiteral("5 °C 57 %")},
        {"unnamed, below zero, φ rounded up to 100", 1, true,
         QStringLiteral("未命名 · -10") + mark + QStringLiteral("0 °C 100 %")},
        {"a design's state under the design's name", 4, true,
         QStringLiteral("夏季一次回风 1 · C · ")},
        {"the same where the design is named once for all", 4, false, QStringLiteral("C · ")},
        {"no such row", 9, true, QString()},
    };
    for (const Case& c : cases) {
      const QString label = StateLabel(w.States(), w.Names(), c.row, c.withDesign);
      QVERIFY2(c.label.isEmpty() ? label.isEmpty() : label.startsWith(c.label),
               qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") + label));
    }
    // The label does not move with the row: a row removed above changes nothing of it.
    const QString before = StateLabel(w.States(), w.Names(), 4);
    w.Remove({0});
    QCOMPARE(StateLabel(w.States(), w.Names(), 3), before);
    w.RenameDesign(ChainOf(w, 3), QStringLiteral("大厅"));
    QVERIFY(StateLabel(w.States(), w.Names(), 3).startsWith(QStringLiteral("大厅 · C · ")));
  }

  void ADesignCopiesAndExportsAsOneTable() {
    Worksheet w{QString{}};
    AddComputed(w, 34, 0.6, QStringLiteral("W"));
    AddComputed(w, 26, 0.55, QStringLiteral("=HYPERLINK(\"x\",\"N\")"));
    AddComputed(w, -5, 0.5, QStringLiteral("free"));
    w.Rename(0, QStringLiteral("-5"));  // a name that looks like a figure is still text
    const std::vector<int> rows = AddSummer(w, 0, 1);
    const std::uint64_t chain = ChainOf(w, rows.front());
    w.RenameDesign(chain, QStringLiteral("@一层, \"大厅\""));

    const QString tsv = DesignTableTsv(w.States(), w.Names(), chain);
    QStringList lines = tsv.split(u'\n');
    QCOMPARE(lines.takeLast(), QString());  // every line ends in "\n"
    QCOMPARE(lines.mid(0, 5),
             (QStringList{QStringLiteral("设计\t@一层, \"大厅\""),
                          QStringLiteral("系统\t一次回风（夏季）"), QString(),
                          QStringLiteral("状态\tt\tφ\td\th\tts\ttl\tv\tB"),
                          QStringLiteral("\t°C\t%\tg/kg\tkJ/kg\t°C\t°C\tm³/kg\tkPa")}));
    // W, N and the chain's states, as the list shows them; the free state is not the design's.
    for (int i = 0; i < 5; ++i) {
      const int row = i < 2 ? i : rows[static_cast<std::size_t>(i - 2)];
      const QStringList cells = lines[5 + i].split(u'\t');
      QCOMPARE(cells.size(), 9);
      QCOMPARE(cells[0], w.States()[static_cast<std::size_t>(row)].name);
      QCOMPARE(cells[1],
               WorksheetCellText(w.States()[static_cast<std::size_t>(row)], row, kDryBulbColumn));
      QCOMPARE(cells[8],
               WorksheetCellText(w.States()[static_cast<std::size_t>(row)], row, kPressureColumn));
    }
    QCOMPARE(lines[10], QString());
    QCOMPARE(lines[11], QStringLiteral("项目\t数值\t单位"));
    // The loads as the 系统设计 tab copies them.
    const auto& origin =
        std::get<DesignOrigin>(w.States()[static_cast<std::size_t>(rows[0])].origin);
    const DesignOutcome outcome =
        RunDesign(origin, w.States()[0].state, w.States()[1].state, kSeaLevel);
    QCOMPARE(lines.mid(11).join(u'\n') + u'\n', DesignLoadsTsv(DesignLoadRows(origin, outcome)));

    // CSV: the byte-order mark, CR LF, "." always; the formula-like texts neutralised, the
    // negative figures left numbers.
    const QByteArray csv = DesignTableCsv(w.States(), w.Names(), chain);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF设计,\"'@一层, \"\"大厅\"\"\"\r\n"));
    QVERIFY(csv.contains("\r\n\"'=HYPERLINK(\"\"x\"\",\"\"N\"\")\",26.00,"));
    QVERIFY(csv.contains("\r\n'-5,34.00,"));
    QCOMPARE(csv.count("\r\n"), lines.size());
    QVERIFY(!csv.contains('\n' + QByteArray("free")));
    const QList<QByteArray> csvLines = csv.split('\n');
    for (const QByteArray& line : csvLines) QVERIFY(!line.startsWith('=') && !line.startsWith('@'));

    // A design refused, or gone: its states alone, and then nothing.
    QCOMPARE(DesignTableTsv(w.States(), w.Names(), 12345), QString());
  }
};

}  // namespace nimbrel

QTEST_GUILESS_MAIN(nimbrel::DesignGroupsTest)
#include "design_groups_test.moc"
