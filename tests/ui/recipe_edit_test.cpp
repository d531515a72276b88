// SPDX-License-Identifier: MIT
// A state's recipe edited through the state list with real events, offscreen: a double click on
// the outdoor state's values opens its recipe, new values move the mix and the ε line built on
// it, Ctrl+Z moves them back; a recipe that gives no state marks its row and the rows built on
// it and takes them off the chart; a field that holds no number is refused in the dialog.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "process/process.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

class RecipeEditTest : public QObject {
  Q_OBJECT

 private:
  MainWindowHarness harness_;
  TForm1& F() { return harness_.Form(); }

  void Compute(int mode, const std::string& first, const std::string& second) {
    F().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    if (F().RadioGroup1->ItemIndex() != mode) MainWindowHarness::Click(F().RadioGroup1->Item(mode));
    MainWindowHarness::Type(F().Edit1, first);
    if (F().Edit2->isVisible()) MainWindowHarness::Type(F().Edit2, second);
    MainWindowHarness::Click(F().Button1);
  }

  TChartWindow& OpenChart() {
    F().activateWindow();
    if (!QTest::qWaitForWindowActive(&F())) throw std::runtime_error("the main window is inactive");
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : static_cast<QWidget*>(&F()), Qt::Key_F2);
    TChartWindow* chart = F().ChartWindow();
    if (chart == nullptr || !QTest::qWaitForWindowActive(chart)) {
      throw std::runtime_error("F2 opened no active chart window");
    }
    return *chart;
  }

  // Outdoor W (34 °C, 60 %) and room N (26 °C, 55 %) computed in the main window; the mix C of
  // 30 % fresh air and L on the room's ε line at 90 %, as the tool panel adds them.
  TChartWindow& WorkedDesign() {
    Compute(1, "34", "60");
    Compute(1, "26", "55");
    TChartWindow& chart = OpenChart();
    Worksheet& w = F().States();
    // Copies: each addition may move the list's states.
    const WorksheetState W = w.States()[0];
    const WorksheetState N = w.States()[1];
    w.AddDerived(MixByFreshAirFraction(W.state, N.state, 0.3, 101325), 101325,
                 MixedOrigin{W.id, N.id, MixBasis::DryAirMass, 0.3, 1 - 0.3}, "C");
    w.AddDerived(HeatMoistureLineAtRelativeHumidity(N.state, 12500, 101325, 0.9), 101325,
                 EpsilonLineOrigin{N.id, 12500, EpsilonTarget::RelativeHumidity, 0.9}, "L");
    return chart;
  }

  // Double-clicks a value cell of `row` and returns the recipe editor that opens.
  static TRecipeEditor* OpenEditor(TChartWindow& chart, int row) {
    TStateTable& table = *chart.StateList().Table();
    const QPoint at = table.visualRect(table.model()->index(row, kEnthalpyColumn)).center();
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
    auto* editor = dynamic_cast<TRecipeEditor*>(QApplication::activeModalWidget());
    if (editor != nullptr && !QTest::qWaitForWindowExposed(editor)) return nullptr;
    return editor;
  }

  static void Type(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }

  static void PressOk(TRecipeEditor* editor) {
    auto* box = editor->findChild<QDialogButtonBox*>();
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  static QString Cell(TChartWindow& chart, int row, int column) {
    return chart.StateList().Table()->model()->index(row, column).data().toString();
  }

 private slots:
  void initTestCase() { harness_.StartApplication(); }
  void init() { QVERIFY(harness_.OpenWindow()); }
  void cleanup() { harness_.CloseWindow(); }
  void cleanupTestCase() { harness_.StopApplication(); }

  void anEditOfOutdoorAirMovesTheMixAndCtrlZMovesItBack() {
    TChartWindow& chart = WorkedDesign();
    const Worksheet& w = F().States();
    const MoistAirState mixBefore = w.States()[2].state;
    const PlanePoint mixAtBefore = chart.Chart().Markers()[2].at;

    TRecipeEditor* editor = OpenEditor(chart, 0);
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->findChild<QComboBox*>("RecipeMode")->currentText(), QString("已知 T,FY"));
    auto* first = editor->findChild<QLineEdit*>("RecipeFirst");
    auto* second = editor->findChild<QLineEdit*>("RecipeSecond");
    QCOMPARE(first->text(), QString("34"));
    QCOMPARE(second->text(), QString("60"));
    Type(first, "36");
    Type(second, "50");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

    const MoistAirState W = SolveKnownCondition(DryBulbRelHumidity, 36, 50, 101325);
    const MoistAirState N = SolveKnownCondition(DryBulbRelHumidity, 26, 55, 101325);
    QVERIFY(SameBits(w.States()[0].state, W));
    QVERIFY(SameBits(w.States()[2].state, MixByFreshAirFraction(W, N, 0.3, 101325)));
    QVERIFY(
        SameBits(w.States()[3].state, HeatMoistureLineAtRelativeHumidity(N, 12500, 101325, 0.9)));
    QCOMPARE(Cell(chart, 0, kDryBulbColumn), QString("36.00"));
    QVERIFY(!(chart.Chart().Markers()[2].at == mixAtBefore));

    chart.activateWindow();  // as the window manager does when the dialog closes
    QVERIFY(QTest::qWaitForWindowActive(&chart));
    QTest::keyClick(&chart, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(SameBits(w.States()[2].state, mixBefore));
    QVERIFY(chart.Chart().Markers()[2].at == mixAtBefore);
    QCOMPARE(Cell(chart, 0, kDryBulbColumn), QString("34.00"));
    QVERIFY(harness_.Errors().empty());
  }

  void aRefusedRecipeMarksItsRowsAndTakesThemOffTheChart() {
    TChartWindow& chart = WorkedDesign();
    Worksheet& w = F().States();
    const int steps = w.UndoStack().count();
    const QString mixT = Cell(chart, 2, kDryBulbColumn);

    // A field that holds no number: said in the dialog, nothing changes.
    TRecipeEditor* editor = OpenEditor(chart, 1);
    QVERIFY(editor != nullptr);
    auto* first = editor->findChild<QLineEdit*>("RecipeFirst");
    Type(first, "abc");
    PressOk(editor);
    QCOMPARE(editor->findChild<QLabel*>("RecipeResult")->text(),
             QString("“干球温度 t (℃)”中不是数字，请输入数字。"));
    QCOMPARE(w.UndoStack().count(), steps);

    // 20 °C air cannot hold 50 g/kg: N, and C and L built on it, are marked and not drawn.
    auto* mode = editor->findChild<QComboBox*>("RecipeMode");
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Down);  // 已知 T,TS
    QTest::keyClick(mode, Qt::Key_Down);  // 已知 T,D
    QCOMPARE(mode->currentText(), QString("已知 T,D"));
    Type(first, "20");
    Type(editor->findChild<QLineEdit*>("RecipeSecond"), "50");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(w.UndoStack().count(), steps + 1);
    for (const int row : {1, 2, 3}) {
      QCOMPARE(Cell(chart, row, kDryBulbColumn), QString::fromUtf8(kRefusedCellText));
      QCOMPARE(Cell(chart, row, kEnthalpyColumn), QString());
      QVERIFY(chart.Chart().Markers()[static_cast<std::size_t>(row)].hidden);
    }
    QCOMPARE(chart.StateList().Table()->model()->index(1, kNameColumn).data(Qt::ToolTipRole),
             QVariant(QString::fromUtf8(kRelativeHumidityAboveSaturationText)));
    QVERIFY(!chart.Chart().Markers()[0].hidden);
    QVERIFY(chart.Chart().Links().empty());

    chart.activateWindow();  // as the window manager does when the dialog closes
    QVERIFY(QTest::qWaitForWindowActive(&chart));
    QTest::keyClick(&chart, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cell(chart, 2, kDryBulbColumn), mixT);
    QVERIFY(!chart.Chart().Markers()[2].hidden);
    QVERIFY(harness_.Errors().empty());
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::RecipeEditTest)
#include "recipe_edit_test.moc"
