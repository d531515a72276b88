// SPDX-License-Identifier: MIT
// The tool panel's 新状态 tab driven through real clicks and keys, offscreen: each pair of
// quantities a user can pick gives the state the pairs library gives for the typed values at the
// pressure in use, with the pair as its recipe (one undo step, saved, recomputed at another
// pressure, edited in the recipe editor); refusals are shown word for word and change nothing.
// The library's own accuracy is checked in tests/calc; here the tab must hand it the quantities
// and values the user picked and typed.

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "calc/pairs.hpp"
#include "chart_window_fixture.hpp"
#include "faults/errors.hpp"
#include "tests/worksheet/worksheet_test_support.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/new_state_tab.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/columns.hpp"
#include "worksheet/worksheet.hpp"

Q_DECLARE_METATYPE(nimbrel::Quantity)

namespace nimbrel {

using testing::Child;
using testing::Describe;
using testing::Type;

class NewStateTest : public testing::ChartWindowFixture {
  Q_OBJECT

 private:
  static constexpr double kPa = 101325;

  TNewStateTab& Tab() { return *Child<TNewStateTab>(chart_->ToolPanel(), "NewStateTab"); }

  void ShowTab() {
    QTabBar* bar = chart_->ToolPanel().Tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      if (bar->tabText(i) == QStringLiteral("新状态")) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QVERIFY(chart_->ToolPanel().Tabs()->currentWidget()->isAncestorOf(&Tab()));
        return;
      }
    }
    QFAIL("no tab 新状态");
  }

  // Picks `quantity` in a picker with the keys: the picker opened by a click and closed again,
  // then Home and Down as often as it takes, reading the item under the cursor as the user does.
  static void Pick(QComboBox* picker, Quantity quantity) {
    QTest::mouseClick(picker, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(picker, Qt::Key_Home);
    for (int i = 0; i < picker->count() && picker->currentText() != QuantityText(quantity); ++i) {
      QTest::keyClick(picker, Qt::Key_Down);
    }
    QCOMPARE(picker->currentText(), QuantityText(quantity));
  }

  // A quantity as the pickers name it, written out here.
  static QString QuantityText(Quantity q) {
    switch (q) {
      case Quantity::DryBulb:
        return QStringLiteral("干球温度 t (℃)");
      case Quantity::WetBulb:
        return QStringLiteral("湿球温度 ts (℃)");
      case Quantity::DewPoint:
        return QStringLiteral("露点温度 tl (℃)");
      case Quantity::RelativeHumidity:
        return QStringLiteral("相对湿度 φ");
      case Quantity::HumidityRatio:
        return QStringLiteral("含湿量 d (g/kg)");
      case Quantity::Enthalpy:
        return QStringLiteral("焓 h (kJ/kg)");
      case Quantity::SpecVolume:
        return QStringLiteral("比容 v (m³/kg)");
    }
    return {};
  }

  // The two quantities picked and their values typed, then 添加 clicked.
  void Enter(Quantity a, const QString& textA, Quantity b, const QString& textB) {
    ShowTab();
    Pick(Tab().FirstQuantity(), a);
    Type(Tab().FirstValue(), textA);
    Pick(Tab().SecondQuantity(), b);
    Type(Tab().SecondValue(), textB);
    QTest::mouseClick(Tab().AddButton(), Qt::LeftButton);
  }

  const WorksheetState& Row(int row) const {
    return worksheet_->States()[static_cast<std::size_t>(row)];
  }

 private slots:
  void init() { QVERIFY(OpenChartWindow(650)); }
  void cleanup() { CloseChartWindow(); }

  // Every independent pair, some in both orders, with values of one summer room typed as a user
  // types them (φ as a percentage or a fraction), at sea level and on a plateau.
  void eachPairGivesTheLibrarysState_data() {
    QTest::addColumn<Quantity>("a");
    QTest::addColumn<QString>("typedA");
    QTest::addColumn<double>("valueA");
    QTest::addColumn<Quantity>("b");
    QTest::addColumn<QString>("typedB");
    QTest::addColumn<double>("valueB");
    QTest::addColumn<double>("pressurePa");
    using Q = Quantity;
    struct Row {
      const char* name;
      Q a;
      const char* typedA;
      double valueA;
      Q b;
      const char* typedB;
      double valueB;
      double pressurePa;
    };
    const Row rows[] = {
        {"t + ts", Q::DryBulb, "26", 26, Q::WetBulb, "19.5", 19.5, kPa},
        {"ts + t", Q::WetBulb, "19.5", 19.5, Q::DryBulb, "26", 26, kPa},
        {"t + tl", Q::DryBulb, "26", 26, Q::DewPoint, "16", 16, kPa},
        {"t + φ in percent", Q::DryBulb, "26", 26, Q::RelativeHumidity, "55", 0.55, kPa},
        {"t + φ as a fraction", Q::DryBulb, "26", 26, Q::RelativeHumidity, "0.55", 0.55, kPa},
        {"t + d", Q::DryBulb, "26", 26, Q::HumidityRatio, "11.5", 11.5, kPa},
        {"t + h", Q::DryBulb, "26", 26, Q::Enthalpy, "55.5", 55.5, kPa},
        {"t + v", Q::DryBulb, "26", 26, Q::SpecVolume, "0.862", 0.862, kPa},
        {"ts + tl", Q::WetBulb, "19.5", 19.5, Q::DewPoint, "16", 16, kPa},
        {"ts + φ", Q::WetBulb, "19.5", 19.5, Q::RelativeHumidity, "55", 0.55, kPa},
        {"ts + d", Q::WetBulb, "19.5", 19.5, Q::HumidityRatio, "11.5", 11.5, kPa},
        {"ts + v", Q::WetBulb, "19.5", 19.5, Q::SpecVolume, "0.862", 0.862, kPa},
        {"tl + φ", Q::DewPoint, "16", 16, Q::RelativeHumidity, "55", 0.55, kPa},
        {"tl + h", Q::DewPoint, "16", 16, Q::Enthalpy, "55.5", 55.5, kPa},
        {"tl + v", Q::DewPoint, "16", 16, Q::SpecVolume, "0.862", 0.862, kPa},
        {"φ + d", Q::RelativeHumidity, "55", 0.55, Q::HumidityRatio, "11.5", 11.5, kPa},
        {"φ + h", Q::RelativeHumidity, "55", 0.55, Q::Enthalpy, "55.5", 55.5, kPa},
        {"φ + v", Q::RelativeHumidity, "55", 0.55, Q::SpecVolume, "0.862", 0.862, kPa},
        {"d + h", Q::HumidityRatio, "11.5", 11.5, Q::Enthalpy, "55.5", 55.5, kPa},
        {"h + d", Q::Enthalpy, "55.5", 55.5, Q::HumidityRatio, "11.5", 11.5, kPa},
        {"d + v", Q::HumidityRatio, "11.5", 11.5, Q::SpecVolume, "0.862", 0.862, kPa},
        {"h + v", Q::Enthalpy, "55.5", 55.5, Q::SpecVolume, "0.862", 0.862, kPa},
        {"ts + φ at 80 kPa", Q::WetBulb, "19.5", 19.5, Q::RelativeHumidity, "55", 0.55, 80000},
        {"t + v at 80 kPa", Q::DryBulb, "26", 26, Q::SpecVolume, "1.09", 1.09, 80000},
    };
    for (const Row& r : rows) {
      QTest::newRow(r.name) << r.a << QString(r.typedA) << r.valueA << r.b << QString(r.typedB)
                            << r.valueB << r.pressurePa;
    }
  }

  void eachPairGivesTheLibrarysState() {
    QFETCH(Quantity, a);
    QFETCH(QString, typedA);
    QFETCH(double, valueA);
    QFETCH(Quantity, b);
    QFETCH(QString, typedB);
    QFETCH(double, valueB);
    QFETCH(double, pressurePa);
    worksheet_->AddComputed(testing::AirAt(20, 0.5), kPa);
    worksheet_->Rename(0, "N");
    pressurePa_ = pressurePa;  // the pressure in use, as the main window sets it
    const int steps = worksheet_->UndoStack().count();
    Type(Tab().StateName(), "P");
    Enter(a, typedA, b, typedB);

    QCOMPARE(Tab().Result()->text(), QStringLiteral("已添加状态 2 P。"));
    QCOMPARE(worksheet_->Count(), 2);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    const WorksheetState& added = Row(1);
    QVERIFY(SameBits(added.state, SolveFromPair(a, valueA, b, valueB, pressurePa)));
    QCOMPARE(added.pressurePa, pressurePa);
    QCOMPARE(added.name, QStringLiteral("P"));
    const auto* recipe = std::get_if<PairOrigin>(&added.origin);
    QVERIFY(recipe != nullptr);
    QCOMPARE(recipe->first, a);
    QCOMPARE(recipe->firstValue, valueA);
    QCOMPARE(recipe->second, b);
    QCOMPARE(recipe->secondValue, valueB);
    QCOMPARE(Restored(), Describe(*worksheet_));
    // Drawn on the chart as the newest state, joined to nothing: it came from values typed.
    QVERIFY(!chart_->Chart().Markers().back().hidden);
    QVERIFY(chart_->Chart().Links().empty());
    // Ctrl+Z takes it back.
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 1);
  }

  void refusalsAreShownWordForWordAndChangeNothing_data() {
    QTest::addColumn<Quantity>("a");
    QTest::addColumn<QString>("typedA");
    QTest::addColumn<Quantity>("b");
    QTest::addColumn<QString>("typedB");
    QTest::addColumn<QString>("message");
    using Q = Quantity;
    QTest::newRow("the same quantity twice")
        << Q::Enthalpy << "50" << Q::Enthalpy << "50" << QString::fromUtf8(kPairSameQuantityText);
    QTest::newRow("a dew point with a humidity ratio")
        << Q::DewPoint << "15" << Q::HumidityRatio << "10"
        << QString::fromUtf8(kPairDewPointHumidityRatioText);
    QTest::newRow("a wet bulb with an enthalpy")
        << Q::WetBulb << "18" << Q::Enthalpy << "50" << QString::fromUtf8(kPairEnthalpyWetBulbText);
    QTest::newRow("φ of 150 %") << Q::DryBulb << "20" << Q::RelativeHumidity << "150"
                                << QString::fromUtf8(kRelativeHumidityAboveSaturationText);
    QTest::newRow("a wet bulb far below the dry bulb")
        << Q::DryBulb << "40" << Q::WetBulb << "5" << QString::fromUtf8(kNegativeHumidityRatioText);
    QTest::newRow("no air this hot")
        << Q::DryBulb << "95" << Q::Enthalpy << "120" << QString::fromUtf8(kPairNoSolutionText);
    QTest::newRow("an empty field")
        << Q::DryBulb << "20" << Q::RelativeHumidity << "" << QStringLiteral("请输入相对湿度 φ。");
    QTest::newRow("no number") << Q::SpecVolume << "0,8x" << Q::DryBulb << "20"
                               << QStringLiteral("比容 v“0,8x”不是数字。");
  }

  void refusalsAreShownWordForWordAndChangeNothing() {
    QFETCH(Quantity, a);
    QFETCH(QString, typedA);
    QFETCH(Quantity, b);
    QFETCH(QString, typedB);
    QFETCH(QString, message);
    worksheet_->AddComputed(testing::AirAt(20, 0.5), kPa);
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();
    Enter(a, typedA, b, typedB);
    QCOMPARE(Tab().Result()->text(), message);
    QCOMPARE(Describe(*worksheet_), before);
    QCOMPARE(worksheet_->UndoStack().count(), steps);
    QCOMPARE(Restored(), before);
    // Enter in a value field is 添加 too; a change of the list clears the old message.
    Type(Tab().FirstValue(), "25");
    Pick(Tab().FirstQuantity(), Quantity::DryBulb);
    Pick(Tab().SecondQuantity(), Quantity::RelativeHumidity);
    Type(Tab().SecondValue(), "0.5");
    QTest::keyClick(Tab().SecondValue(), Qt::Key_Return);
    QCOMPARE(Tab().Result()->text(), QStringLiteral("已添加状态 2。"));
    worksheet_->Rename(0, "W");
    QCOMPARE(Tab().Result()->text(), QString());
  }

  // The pair is the state's recipe: 按当前大气压力重新计算全部 solves it again at the new pressure,
  // and the recipe editor shows the two quantities and their values and changes them.
  void thePairIsTheRecipeAtEveryPressureAndInTheEditor() {
    Enter(Quantity::WetBulb, "20", Quantity::RelativeHumidity, "60");
    QCOMPARE(worksheet_->Count(), 1);

    pressurePa_ = 80000;
    TStateTable& table = *chart_->StateList().Table();
    const QPoint at = table.visualRect(table.model()->index(0, kEnthalpyColumn)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, table.viewport()->mapToGlobal(at));
    QApplication::sendEvent(table.viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QAction* recompute = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("按当前大气压力重新计算全部")) recompute = action;
    }
    QVERIFY(recompute != nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(recompute).center());
    QCOMPARE(Row(0).pressurePa, 80000.0);
    QVERIFY(SameBits(Row(0).state,
                     SolveFromPair(Quantity::WetBulb, 20, Quantity::RelativeHumidity, 0.6, 80000)));

    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, at);
    auto* editor = dynamic_cast<TRecipeEditor*>(QApplication::activeModalWidget());
    QVERIFY(editor != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto* firstQuantity = editor->findChild<QComboBox*>("RecipeFirstQuantity");
    auto* secondQuantity = editor->findChild<QComboBox*>("RecipeSecondQuantity");
    auto* first = editor->findChild<QLineEdit*>("RecipeFirst");
    auto* second = editor->findChild<QLineEdit*>("RecipeSecond");
    QVERIFY(firstQuantity && secondQuantity && first && second);
    QCOMPARE(firstQuantity->currentText(), QStringLiteral("湿球温度 ts"));
    QCOMPARE(secondQuantity->currentText(), QStringLiteral("相对湿度 φ"));
    QCOMPARE(first->text(), QStringLiteral("20"));
    QCOMPARE(second->text(), QStringLiteral("0.6"));
    // The wet bulb becomes a dew point of 14 °C, φ 70 %.
    secondQuantity->setFocus();
    firstQuantity->setFocus();
    QTest::keyClick(firstQuantity, Qt::Key_Down);
    QCOMPARE(firstQuantity->currentText(), QStringLiteral("露点温度 tl"));
    Type(first, "14");
    Type(second, "70");
    QTest::mouseClick(editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    const auto& recipe = std::get<PairOrigin>(Row(0).origin);
    QCOMPARE(recipe.first, Quantity::DewPoint);
    QCOMPARE(recipe.secondValue, 0.7);
    QVERIFY(SameBits(Row(0).state, SolveFromPair(Quantity::DewPoint, 14, Quantity::RelativeHumidity,
                                                 0.7, 80000)));
    QCOMPARE(Restored(), Describe(*worksheet_));
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::NewStateTest)
#include "new_state_test.moc"
