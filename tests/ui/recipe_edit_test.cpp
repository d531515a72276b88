// SPDX-License-Identifier: MIT
// A state's recipe edited through the state list with real events, offscreen: a double click on
// the outdoor state's values opens its recipe, new values move the mix and the ε line built on
// it, Ctrl+Z moves them back; a recipe that gives no air, or a field that holds no number, is
// refused in the dialog under the field at fault; an edit that leaves states built on it refused
// marks their rows, takes them off the chart and says so; another mode starts from the state's
// own values.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "calc/pairs.hpp"
#include "process/process.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/main/air.hpp"
#include "ui/testing/main_window_harness.hpp"
#include "ui/worksheet/figure_field.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/state_list.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/figures.hpp"
#include "worksheet/recipe_check.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

using testing::RightUnder;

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

  // An edit that gives air but leaves a state built on it refused is kept: the row is marked, the
  // point leaves the chart, and the message line says how many states went.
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

    // Room air at 95 %: N is air, but the room's ε line from it never falls to 90 %.
    Type(first, "26");
    Type(editor->findChild<QLineEdit*>("RecipeSecond"), "95");
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(w.UndoStack().count(), steps + 1);
    QCOMPARE(Cell(chart, 3, kDryBulbColumn), QString::fromUtf8(kRefusedCellText));
    QCOMPARE(Cell(chart, 3, kEnthalpyColumn), QString());
    QVERIFY(chart.Chart().Markers()[3].hidden);
    QCOMPARE(chart.StateList().Table()->model()->index(3, kNameColumn).data(Qt::ToolTipRole),
             QVariant(w.States()[3].refusal));
    for (const int row : {0, 1, 2}) {
      QVERIFY(w.States()[static_cast<std::size_t>(row)].refusal.isEmpty());
      QVERIFY(!chart.Chart().Markers()[static_cast<std::size_t>(row)].hidden);
    }
    // Said in one sentence, not left to a tooltip.
    QCOMPARE(chart.StateList().StatusLine()->text(), QString::fromUtf8(kNewlyRefusedText).arg(1));
    chart.activateWindow();  // as the window manager does when the dialog closes
    QVERIFY(QTest::qWaitForWindowActive(&chart));
    QTest::keyClick(&chart, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Cell(chart, 2, kDryBulbColumn), mixT);
    QVERIFY(!chart.Chart().Markers()[3].hidden);
    QVERIFY(w.States()[3].refusal.isEmpty());
    QVERIFY(harness_.Errors().empty());
  }

  // Another mode starts from the state's own values of the quantities it asks for, never from
  // the numbers the last mode's fields held; back in its own mode, the recipe's own values.
  void aModeSwitchStartsFromTheStatesOwnValues() {
    TChartWindow& chart = WorkedDesign();
    const Worksheet& w = F().States();
    const MoistAirState before = w.States()[0].state;
    TRecipeEditor* editor = OpenEditor(chart, 0);
    QVERIFY(editor != nullptr);
    auto* mode = editor->findChild<QComboBox*>("RecipeMode");
    auto* first = editor->findChild<QLineEdit*>("RecipeFirst");
    auto* second = editor->findChild<QLineEdit*>("RecipeSecond");
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Down);
    QCOMPARE(mode->currentText(), QString("已知 T,TS"));
    // Shown as the list shows a temperature, the exact value kept behind the text.
    QCOMPARE(first->text(), FigureText(before.DryBulbTemp, kTemperatureDecimals));
    QCOMPARE(second->text(), FigureText(before.WetBulbTemp, kTemperatureDecimals));
    QCOMPARE(KeptFigure(first).value_or(-1), before.DryBulbTemp);
    QCOMPARE(KeptFigure(second).value_or(-1), before.WetBulbTemp);
    QTest::keyClick(mode, Qt::Key_Down);
    QTest::keyClick(mode, Qt::Key_Down);
    QCOMPARE(mode->currentText(), QString("已知 T,TL"));
    QCOMPARE(second->text(), FigureText(before.DewPointTemp, kTemperatureDecimals));
    QCOMPARE(KeptFigure(second).value_or(-1), before.DewPointTemp);
    QTest::keyClick(mode, Qt::Key_Up);
    QTest::keyClick(mode, Qt::Key_Up);
    QTest::keyClick(mode, Qt::Key_Up);
    QCOMPARE(mode->currentText(), QString("已知 T,FY"));
    QCOMPARE(second->text(), QString("60"));  // the recipe's own φ, as typed

    QTest::keyClick(mode, Qt::Key_Down);  // 已知 T,TS, its fields untouched
    PressOk(editor);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    const WorksheetState& W = w.States()[0];
    QCOMPARE(std::get<ComputedOrigin>(W.origin).mode, int{DryBulbWetBulb});
    QVERIFY(W.refusal.isEmpty());
    // The recipe holds the state's own t and ts, as the fields showed them.
    QCOMPARE(std::get<ComputedOrigin>(W.origin).first, before.DryBulbTemp);
    QCOMPARE(std::get<ComputedOrigin>(W.origin).second, before.WetBulbTemp);
  }

  // A recipe that gives no air is refused in the dialog, in the solver's words, under the field
  // at fault: the dialog stays open and nothing changes.
  void aRecipeThatGivesNoAirIsRefusedInTheDialog_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("downs");  // presses of ↓ on the mode from 已知 T,FY
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("atFault");
    QTest::newRow("a wet bulb of 60 °C in 34 °C air")
        << 0 << 1 << "34"
        << "60" << kRelativeHumidityAboveSaturationText << "RecipeSecond";
    QTest::newRow("50 g/kg in 20 °C air")
        << 1 << 2 << "20"
        << "50" << kRelativeHumidityAboveSaturationText << "RecipeSecond";
    QTest::newRow("-30 °C air that holds W's water")
        << 0 << 2 << "-30"
        << "" << kRelativeHumidityAboveSaturationText << "RecipeFirst";
    QTest::newRow("a relative humidity of 150 %")
        << 0 << 0 << "34"
        << "150" << kRelativeHumidityAboveSaturationText << "RecipeSecond";
  }
  void aRecipeThatGivesNoAirIsRefusedInTheDialog() {
    QFETCH(int, row);
    QFETCH(int, downs);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(QString, atFault);
    TChartWindow& chart = WorkedDesign();
    Worksheet& w = F().States();
    const int steps = w.UndoStack().count();
    const std::vector<WorksheetState> before = w.States();

    TRecipeEditor* editor = OpenEditor(chart, row);
    QVERIFY(editor != nullptr);
    auto* mode = editor->findChild<QComboBox*>("RecipeMode");
    mode->setFocus();
    for (int i = 0; i < downs; ++i) QTest::keyClick(mode, Qt::Key_Down);
    if (!first.isEmpty()) Type(editor->findChild<QLineEdit*>("RecipeFirst"), first);
    if (!second.isEmpty()) Type(editor->findChild<QLineEdit*>("RecipeSecond"), second);
    PressOk(editor);
    QCOMPARE(QApplication::activeModalWidget(), editor);
    auto* says = editor->findChild<QLabel*>("RecipeResult");
    QCOMPARE(says->text(), message);
    QTRY_VERIFY(RightUnder(editor->findChild<QLineEdit*>(atFault), says, editor));
    QCOMPARE(w.UndoStack().count(), steps);
    for (std::size_t i = 0; i < before.size(); ++i) {
      QVERIFY(SameBits(w.States()[i].state, before[i].state));
      QVERIFY(w.States()[i].refusal.isEmpty());
    }
    editor->reject();
    QVERIFY(harness_.Errors().empty());
  }

  // Every kind of recipe the editor opens keeps the dialog open on a value it refuses, says why
  // under that field, and changes nothing: a mix, an ε line, a pair, a process step.
  void noEditorClosesOnARefusedValue_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("a mix with no fresh air") << 2 << "RecipeFirst"
                                             << "0";
    QTest::newRow("a mix with more than all the air fresh") << 2 << "RecipeFirst"
                                                            << "150";
    QTest::newRow("an ε that is no number") << 3 << "RecipeFirst"
                                            << "x";
    QTest::newRow("an ε line to 150 %") << 3 << "RecipeSecond"
                                        << "150";
    QTest::newRow("a pair at 150 %") << 4 << "RecipeSecond"
                                     << "150";
    QTest::newRow("a pair of no number") << 4 << "RecipeFirst"
                                         << "--";
    QTest::newRow("steam that dries the air") << 5 << "RecipeEndValue"
                                              << "10";
  }
  void noEditorClosesOnARefusedValue() {
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    TChartWindow& chart = WorkedDesign();
    Worksheet& w = F().States();
    const WorksheetState N = w.States()[1];
    const PairOrigin pair{Quantity::DryBulb, 20, Quantity::RelativeHumidity, 0.5};
    w.AddDerived(SolveFromPair(pair.first, pair.firstValue, pair.second, pair.secondValue, 101325),
                 101325, pair, "P");
    const ProcessStepOrigin steam{
        ProcessStepKind::Steam, N.id, 0, StepEnd::RelativeHumidity, 0.7, 100, 0};
    w.AddDerived(EvaluateRecipe(steam, 101325, {&N}), 101325, steam, "S");
    const int steps = w.UndoStack().count();
    const std::vector<WorksheetState> before = w.States();

    TRecipeEditor* editor = OpenEditor(chart, row);
    QVERIFY(editor != nullptr);
    auto* edit = editor->findChild<QLineEdit*>(field);
    QVERIFY(edit != nullptr);
    Type(edit, typed);
    PressOk(editor);
    QCOMPARE(QApplication::activeModalWidget(), editor);
    auto* says = editor->findChild<QLabel*>("RecipeResult");
    QVERIFY(!says->text().isEmpty());
    QTRY_VERIFY(RightUnder(edit, says, editor));
    QCOMPARE(w.UndoStack().count(), steps);
    for (std::size_t i = 0; i < before.size(); ++i) {
      QVERIFY(SameBits(w.States()[i].state, before[i].state));
    }
    editor->reject();
    QVERIFY(harness_.Errors().empty());
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::RecipeEditTest)
#include "recipe_edit_test.moc"
