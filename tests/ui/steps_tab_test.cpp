// SPDX-License-Identifier: MIT
// The tool panel's 处理过程 tab driven through real clicks and keys, offscreen: every step adds
// the process layer's state for the values typed (or the defaults the fields show), with its
// recipe and a default name, drawn from its start with the step's name, one undo step and saved;
// every refusal is said word for word in the tab's result line and changes nothing; a step
// follows its start when the start's recipe is edited in the recipe dialog, and its own recipe is
// edited there too. The steps' relations are checked in the worksheet's and the process layer's
// suites; here the tab must pass the user's values and put the result where it belongs.

#include "ui/worksheet/steps_tab.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "chart_window_fixture.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "psychro/psychro.hpp"
#include "tests/worksheet/worksheet_test_support.hpp"
#include "toolkit_test_support.hpp"
#include "ui/chart/chart_window.hpp"
#include "ui/worksheet/recipe_editor.hpp"
#include "ui/worksheet/state_list.hpp"
#include "ui/worksheet/tool_panel.hpp"
#include "worksheet/links.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel {

using testing::AirAt;
using testing::Click;
using testing::Describe;
using testing::Type;

namespace {

constexpr double kPa = 101325;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The list every test starts from: outdoor W (34 °C, 60 %), room N (26 °C, 55 %), winter outdoor
// X (−10 °C, 80 %) and hot dry air D (35 °C, 20 %), typed as t and φ.
constexpr struct {
  const char* name;
  double t;
  double phi;
} kStates[] = {{"W", 34, 0.6}, {"N", 26, 0.55}, {"X", -10, 0.8}, {"D", 35, 0.2}};
enum Row { W, N, X, D };

// One step as a user takes it: the step chosen in StepKind, the start in StepStart, a choice
// clicked (a radio button's name, or none) and fields typed over; the state the process layer
// gives for it from the start (and the exhaust, N); the new state's default name and its line's
// text.
struct UiStep {
  const char* name;
  StepChoice kind;
  Row start;
  const char* choice;
  std::vector<std::pair<const char*, const char*>> typed;
  std::function<MoistAirState(const MoistAirState& start, const MoistAirState& exhaust)> library;
  const char* defaultName;
  const char* label;
};

// The value a field shows with two decimals, read back as a number: what the tab reads when it
// is left as it is.
double AsShown(double value) { return QString::number(value, 'f', 2).toDouble(); }

const std::vector<UiStep>& UiSteps() {
  using S = StepChoice;
  static const std::vector<UiStep> steps = {
      {"heating to 20 °C",
       S::Sensible,
       X,
       nullptr,
       {{"StepDryBulb", "20"}},
       [](const MoistAirState& s, const MoistAirState&) {
         return HeatMoistureLineTo(s, kInf, LineEnd::DryBulb, 20, kPa);
       },
       "X′",
       "加热"},
      {"cooling by −3 K",
       S::Sensible,
       N,
       "StepByDifference",
       {{"StepDifference", "-3"}},
       [](const MoistAirState& s, const MoistAirState&) {
         return HeatMoistureLineTo(s, kInf, LineEnd::DryBulb, s.DryBulbTemp - 3, kPa);
       },
       "N′",
       "冷却"},
      {"a coil by the defaults, ADP 11 °C and BF 0.1",
       S::Coil,
       W,
       nullptr,
       {},
       [](const MoistAirState& s, const MoistAirState&) { return CoolingCoil(s, 11, 0.1, kPa); },
       "L",
       "冷却除湿"},
      {"a coil to the default 90 % on the line to ADP 10 °C",
       S::Coil,
       W,
       "StepToLeavingHumidity",
       {{"StepApparatusDewPoint", "10"}},
       [](const MoistAirState& s, const MoistAirState&) {
         const double epsilon = HeatMoistureRatio(s, CoolingCoil(s, 10, 0, kPa));
         return HeatMoistureLineTo(s, epsilon, LineEnd::RelativeHumidity, 0.9, kPa);
       },
       "L",
       "冷却除湿"},
      {"steam by the defaults, 100 °C to 50 %",
       S::Steam,
       D,
       nullptr,
       {},
       [](const MoistAirState& s, const MoistAirState&) {
         return HeatMoistureLineTo(s, SteamEpsilon(100), LineEnd::RelativeHumidity, 0.5, kPa);
       },
       "D′",
       "蒸汽加湿"},
      {"steam at 120 °C to the default d, 2 g/kg more",
       S::Steam,
       D,
       "StepSteamToRatio",
       {{"StepSteamTemp", "120"}},
       [](const MoistAirState& s, const MoistAirState&) {
         return HeatMoistureLineTo(s, SteamEpsilon(120), LineEnd::HumidityRatio,
                                   AsShown(s.HumidityRatio + 2), kPa);
       },
       "D′",
       "蒸汽加湿"},
      {"a water spray by the defaults, at the wet bulb to 90 %",
       S::Water,
       D,
       nullptr,
       {},
       [](const MoistAirState& s, const MoistAirState&) {
         return HeatMoistureLineTo(s, WaterEpsilon(s.WetBulbTemp), LineEnd::RelativeHumidity, 0.9,
                                   kPa);
       },
       "D′",
       "喷水加湿"},
      {"a wetted pad at 15 °C to 9 g/kg",
       S::Water,
       D,
       "StepWaterToRatio",
       {{"StepWaterTemp", "15"}, {"StepWaterRatio", "9"}},
       [](const MoistAirState& s, const MoistAirState&) {
         return HeatMoistureLineTo(s, WaterEpsilon(15), LineEnd::HumidityRatio, 9, kPa);
       },
       "D′",
       "喷水加湿"},
      {"evaporative cooling by the default η, 80 %",
       S::Evaporative,
       D,
       nullptr,
       {},
       [](const MoistAirState& s, const MoistAirState&) {
         const long double t = s.DryBulbTemp;
         const auto end =
             static_cast<double>(t - static_cast<long double>(0.8) * (t - s.WetBulbTemp));
         return HeatMoistureLineTo(s, WaterEpsilon(s.WetBulbTemp), LineEnd::DryBulb, end, kPa);
       },
       "D′",
       "蒸发冷却"},
      {"a plate exchanger by the defaults, ηs 60 %",
       S::HeatRecovery,
       X,
       nullptr,
       {},
       [](const MoistAirState& s, const MoistAirState& x) {
         return RecoverHeat(s, x, 0.6, 0, kPa);
       },
       "X′",
       "热回收"},
      {"an enthalpy wheel, ηs 75 %, ηl 0.65",
       S::HeatRecovery,
       X,
       nullptr,
       {{"StepSensibleEffectiveness", "75"}, {"StepLatentEffectiveness", "0.65"}},
       [](const MoistAirState& s, const MoistAirState& x) {
         return RecoverHeat(s, x, 0.75, 0.65, kPa);
       },
       "X′",
       "热回收"},
  };
  return steps;
}

}  // namespace

class StepsTabTest : public testing::ChartWindowFixture {
  Q_OBJECT

 private:
  TToolPanel& Panel() { return chart_->ToolPanel(); }
  TStepsTab& Tab() { return *testing::Child<TStepsTab>(Panel(), "StepsTab"); }

  template <typename T>
  T* Child(const char* name, std::source_location where = std::source_location::current()) {
    return testing::Child<T>(Tab(), name, where);
  }

  void AddStates() {
    for (const auto& s : kStates) {
      worksheet_->AddComputed(AirAt(s.t, s.phi), kPa,
                              ComputedOrigin{DryBulbRelHumidity, s.t, s.phi});
      worksheet_->Rename(worksheet_->Count() - 1, s.name);
    }
  }

  void ShowStepsTab() {
    QTabBar* bar = Panel().Tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      if (bar->tabText(i) == QStringLiteral("处理过程")) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QVERIFY(Panel().Tabs()->currentWidget()->isAncestorOf(&Tab()));
        return;
      }
    }
    QFAIL("no tab 处理过程");
  }

  // Chooses an item of a list by the keys, as a user does from the keyboard: to the top, then down.
  static void Choose(QComboBox* box, int index) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
  }

  // Takes the step as a user does: the step, the start, the choice, the fields.
  void Prepare(StepChoice kind, Row start, const char* choice,
               const std::vector<std::pair<const char*, const char*>>& typed) {
    ShowStepsTab();
    Choose(Tab().Kind(), static_cast<int>(kind));
    QCOMPARE(Tab().Kind()->currentIndex(), static_cast<int>(kind));
    Choose(Tab().Start(), start);
    QCOMPARE(Tab().Start()->currentText().section(" · ", 0, 0), QString(kStates[start].name));
    if (choice != nullptr) Click(Child<QRadioButton>(choice));
    for (const auto& [field, text] : typed) Type(Child<QLineEdit>(field), QString::fromUtf8(text));
  }

  void ShowTab(const QString& title) {
    QTabBar* bar = Panel().Tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      if (bar->tabText(i) == title) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCOMPARE(Panel().Tabs()->currentIndex(), i);
        return;
      }
    }
    QFAIL(qPrintable("no tab " + title));
  }

  void ClickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    TStateTable& table = *chart_->StateList().Table();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, modifiers,
                      table.visualRect(table.model()->index(row, 2)).center());
  }

  const WorksheetState& At(int row) const {
    return worksheet_->States()[static_cast<std::size_t>(row)];
  }

 private slots:
  void init() {
    QVERIFY(OpenChartWindow(600));
    AddStates();
  }
  void cleanup() { CloseChartWindow(); }

  void everyStepAddsTheProcessLayersState_data() {
    QTest::addColumn<int>("step");
    for (std::size_t i = 0; i < UiSteps().size(); ++i) {
      QTest::newRow(UiSteps()[i].name) << static_cast<int>(i);
    }
  }
  void everyStepAddsTheProcessLayersState() {
    QFETCH(int, step);
    const UiStep& s = UiSteps()[static_cast<std::size_t>(step)];
    Prepare(s.kind, s.start, s.choice, s.typed);
    QCOMPARE(Tab().Name()->text(), QString::fromUtf8(s.defaultName));
    const int steps = worksheet_->UndoStack().count();
    Click(Tab().AddButton());

    QCOMPARE(Tab().Result()->text(),
             QStringLiteral("已添加状态 5 %1。").arg(QString::fromUtf8(s.defaultName)));
    QCOMPARE(worksheet_->Count(), 5);
    QCOMPARE(worksheet_->UndoStack().count(), steps + 1);
    const WorksheetState& made = At(4);
    QVERIFY(SameBits(made.state, s.library(At(s.start).state, At(N).state)));
    QCOMPARE(made.name, QString::fromUtf8(s.defaultName));
    const auto* recipe = std::get_if<ProcessStepOrigin>(&made.origin);
    QVERIFY(recipe != nullptr);
    QCOMPARE(recipe->from, At(s.start).id);
    if (s.kind == StepChoice::HeatRecovery) QCOMPARE(recipe->exhaust, At(N).id);
    // The recipe gives the state again, to the bit.
    std::vector<const WorksheetState*> parents{&At(s.start)};
    if (s.kind == StepChoice::HeatRecovery) parents.push_back(&At(N));
    QVERIFY(SameBits(EvaluateRecipe(made.origin, kPa, parents), made.state));

    // Drawn from its start, carrying the step's name; saved.
    const std::vector<ChartLink> links = chart_->Chart().Links();
    QVERIFY(std::find(links.begin(), links.end(),
                      ChartLink{static_cast<std::size_t>(s.start), 4, ChartLinkKind::Process,
                                s.label}) != links.end());
    QCOMPARE(Restored(), Describe(*worksheet_));

    // Ctrl+Z takes it back, saved too.
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(worksheet_->Count(), 4);
    QCOMPARE(Restored(), Describe(*worksheet_));
  }

  // A step's line long enough to hold its name on the chart is written with it: winter air heated
  // to 20 °C crosses half the chart, and outdoor air through a coil a good part of it.
  void aLongStepIsWrittenWithItsNameOnTheChart() {
    Prepare(StepChoice::Sensible, X, nullptr, {{"StepDryBulb", "20"}});
    Click(Tab().AddButton());
    Prepare(StepChoice::Coil, W, nullptr, {});
    Click(Tab().AddButton());
    QCOMPARE(worksheet_->Count(), 6);
    const std::vector<ChartLabel>& labels = chart_->Chart().Labels().labels;
    const std::vector<ChartLink> links = chart_->Chart().Links();
    for (const char* name : {"加热", "冷却除湿"}) {
      const auto label = std::find_if(labels.begin(), labels.end(), [&](const ChartLabel& l) {
        return l.kind == ChartLabelKind::Link && l.text == name;
      });
      QVERIFY2(label != labels.end(), name);
      QCOMPARE(links[label->source].label, std::string(name));
      QVERIFY(links[label->source].kind == ChartLinkKind::Process);
    }
  }

  // Every field shows its default: the steam at 100 °C, the coil's leaving air at 90 %, the water
  // at the start's wet bulb and the humidifiers' d 2 g/kg above the start's, following the start
  // until the user types over them.
  void theFieldsShowTheirDefaultsAndFollowTheStart() {
    ShowStepsTab();
    QCOMPARE(Child<QLineEdit>("StepSteamTemp")->text(), QString("100"));
    QCOMPARE(Child<QLineEdit>("StepLeavingHumidity")->text(), QString("90"));
    QCOMPARE(Child<QLineEdit>("StepApparatusDewPoint")->text(), QString("11"));
    QCOMPARE(Child<QLineEdit>("StepBypass")->text(), QString("0.1"));
    QCOMPARE(Child<QLineEdit>("StepEfficiency")->text(), QString("80"));
    QCOMPARE(Child<QLineEdit>("StepSensibleEffectiveness")->text(), QString("60"));
    QCOMPARE(Child<QLineEdit>("StepLatentEffectiveness")->text(), QString("0"));
    // The newest state is the start, the state named N the exhaust.
    QCOMPARE(Tab().Start()->currentText().section(" · ", 0, 0), QString("D"));
    QCOMPARE(Tab().Exhaust()->currentText().section(" · ", 0, 0), QString("N"));
    auto* water = Child<QLineEdit>("StepWaterTemp");
    auto* ratio = Child<QLineEdit>("StepSteamRatio");
    QCOMPARE(water->text(), QString::number(At(D).state.WetBulbTemp, 'f', 2));
    QCOMPARE(ratio->text(), QString::number(At(D).state.HumidityRatio + 2, 'f', 2));
    Choose(Tab().Kind(), static_cast<int>(StepChoice::Water));
    QCOMPARE(Tab().Name()->text(), QString("D′"));
    Choose(Tab().Start(), W);
    QCOMPARE(water->text(), QString::number(At(W).state.WetBulbTemp, 'f', 2));
    QCOMPARE(ratio->text(), QString::number(At(W).state.HumidityRatio + 2, 'f', 2));
    QCOMPARE(Tab().Name()->text(), QString("W′"));
    // The coil's state is L, as on the ε line.
    Choose(Tab().Kind(), static_cast<int>(StepChoice::Coil));
    QCOMPARE(Tab().Name()->text(), QString("L"));
    Choose(Tab().Kind(), static_cast<int>(StepChoice::Water));
    // Typed over, a field keeps what was typed.
    Type(water, "18");
    Type(Tab().Name(), "S");
    Choose(Tab().Start(), N);
    QCOMPARE(water->text(), QString("18"));
    QCOMPARE(Tab().Name()->text(), QString("S"));
    QCOMPARE(ratio->text(), QString::number(At(N).state.HumidityRatio + 2, 'f', 2));
  }

  // Every refusal is said in the result line, word for word, and changes nothing: not the list,
  // not the undo stack, not the saved file.
  void refusedStepsChangeNothing_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const auto row = [](const char* name, StepChoice kind, Row start, const char* choice,
                        const char* field, const char* text, const QString& message) {
      QTest::newRow(name) << static_cast<int>(kind) << static_cast<int>(start)
                          << QString::fromUtf8(choice) << QString::fromUtf8(field)
                          << QString::fromUtf8(text) << message;
    };
    using S = StepChoice;
    row("the ADP left empty", S::Coil, W, "", "StepApparatusDewPoint", "", "请输入机器露点 tA。");
    row("a BF that is no number", S::Coil, W, "", "StepBypass", "abc",
        "旁通系数 BF“abc”不是数字。");
    row("a BF of 1", S::Coil, W, "", "StepBypass", "1", kBypassFactorText);
    row("an ADP above the dew point", S::Coil, W, "", "StepApparatusDewPoint", "30", kCoilDryText);
    row("a leaving φ drier than the entering air", S::Coil, W, "StepToLeavingHumidity",
        "StepLeavingHumidity", "50", kCoilLeavingSideText);
    row("cooling below the dew point", S::Sensible, W, "", "StepDryBulb", "20",
        kLineEndBeyondSaturationText);
    row("heating to the start's own dry bulb", S::Sensible, W, "", "StepDryBulb", "34",
        kTargetIsStartText);
    row("a Δt that is no number", S::Sensible, W, "StepByDifference", "StepDifference", "5 K",
        "温度变化 Δt“5 K”不是数字。");
    row("steam to a drier φ", S::Steam, N, "", "StepSteamHumidity", "50", kHumidifierDrierText);
    row("a water temperature that is no number", S::Water, D, "", "StepWaterTemp", "x",
        "水温“x”不是数字。");
    row("water to a lower d", S::Water, D, "StepWaterToRatio", "StepWaterRatio", "3",
        kHumidifierDrierText);
    row("η of 0", S::Evaporative, D, "", "StepEfficiency", "0", kSaturationEfficiencyText);
    row("η left empty", S::Evaporative, D, "", "StepEfficiency", "", "请输入饱和效率 η。");
    row("heat recovered from the air itself", S::HeatRecovery, N, "", "StepLatentEffectiveness",
        "0", kRecoverySameStateText);
    row("an effectiveness of 150 %", S::HeatRecovery, X, "", "StepSensibleEffectiveness", "150",
        kEffectivenessText);
  }
  void refusedStepsChangeNothing() {
    QFETCH(int, kind);
    QFETCH(int, start);
    QFETCH(QString, choice);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const QString before = Describe(*worksheet_);
    const int steps = worksheet_->UndoStack().count();
    const QByteArray choiceName = choice.toUtf8();
    const QByteArray fieldName = field.toUtf8();
    const QByteArray typed = text.toUtf8();
    Prepare(static_cast<StepChoice>(kind), static_cast<Row>(start),
            choice.isEmpty() ? nullptr : choiceName.constData(),
            {{fieldName.constData(), typed.constData()}});
    Click(Tab().AddButton());
    QCOMPARE(Tab().Result()->text(), message);
    QCOMPARE(Tab().Result()->styleSheet(), QString("color: #c00000;"));
    QCOMPARE(Describe(*worksheet_), before);
    QCOMPARE(worksheet_->UndoStack().count(), steps);
    QCOMPARE(Restored(), before);
  }

  // A step keeps its recipe: when its start's recipe is edited in the recipe dialog, the step is
  // computed again from the new start; Ctrl+Z takes both back. The step's own recipe opens in the
  // dialog with its fields, and an edit there moves it.
  void aStepFollowsItsStartAndItsOwnRecipeIsEdited() {
    Prepare(StepChoice::Sensible, X, nullptr, {{"StepDryBulb", "20"}});
    Click(Tab().AddButton());
    QCOMPARE(worksheet_->Count(), 5);
    const QString before = Describe(*worksheet_);

    {
      TRecipeEditor editor(*worksheet_, X);
      editor.show();
      QVERIFY(QTest::qWaitForWindowExposed(&editor));
      Type(editor.findChild<QLineEdit*>("RecipeFirst"), "-20");
      QTest::mouseClick(editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
    }
    const MoistAirState start = AirAt(-20, 0.8);
    QVERIFY(SameBits(At(X).state, start));
    QVERIFY(SameBits(At(4).state, HeatMoistureLineTo(start, kInf, LineEnd::DryBulb, 20, kPa)));
    chart_->activateWindow();  // as the window manager does when the dialog closes
    QVERIFY(QTest::qWaitForWindowActive(chart_.get()));
    QTest::keyClick(chart_.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Describe(*worksheet_), before);

    // The step's own recipe: heated by 15 K instead.
    TRecipeEditor editor(*worksheet_, 4);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* toDryBulb = editor.findChild<QRadioButton*>("RecipeEndFirst");
    auto* byDifference = editor.findChild<QRadioButton*>("RecipeEndSecond");
    auto* value = editor.findChild<QLineEdit*>("RecipeEndValue");
    QVERIFY(toDryBulb != nullptr && byDifference != nullptr && value != nullptr);
    QVERIFY(toDryBulb->isChecked());
    QCOMPARE(value->text(), QString("20"));
    QVERIFY(editor.findChild<QLineEdit*>("RecipeFirst")->isHidden());
    Click(byDifference);
    Type(value, "15");
    QTest::mouseClick(editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QVERIFY(SameBits(At(4).state, HeatMoistureLineTo(At(X).state, kInf, LineEnd::DryBulb,
                                                     At(X).state.DryBulbTemp + 15, kPa)));
    const auto& recipe = std::get<ProcessStepOrigin>(At(4).origin);
    QVERIFY(recipe.end == StepEnd::DryBulbChange && recipe.endValue == 15);
    QCOMPARE(Restored(), Describe(*worksheet_));
  }

  // 过程 on a pair that dehumidifies: the coil's ADP and BF (the ADP worked out here as air
  // saturated at tA, d = 621.98·ps/(p − ps), and BF = (h₂ − h_A)/(h₁ − h_A)) and, at the air
  // flow, the condensate G·(d₁ − d₂) in kg/h. A pair that does not dehumidify shows neither, and a
  // pair whose line misses saturation says so.
  void theProcessTabGivesACoilsDewPointBypassAndCondensate() {
    Prepare(StepChoice::Coil, W, nullptr, {});
    Click(Tab().AddButton());
    QCOMPARE(worksheet_->Count(), 5);
    ShowTab(QStringLiteral("过程"));
    Type(testing::Child<QLineEdit>(Panel(), "AirFlowEdit"), "3600");
    QTest::keyClick(testing::Child<QLineEdit>(Panel(), "AirFlowEdit"), Qt::Key_Return);
    ClickRow(W);
    ClickRow(4, Qt::ControlModifier);
    QCOMPARE(testing::Child<QLabel>(Panel(), "ProcessHeading")->text(),
             QString("过程 W · 34.0 °C 60 % → L · 13.3 °C 98 %"));

    const MoistAirState w = At(W).state;
    const MoistAirState l = At(4).state;
    const double ps = SaturationPressure(11);
    const MoistAirState adp =
        SolveKnownCondition(DryBulbHumidityRatio, 11, 621.98 * ps / (kPa - ps), kPa);
    const double bypass = (l.Enthalpy - adp.Enthalpy) / (w.Enthalpy - adp.Enthalpy);
    const QString coil =
        QStringLiteral("机器露点 tA = %1 ℃，旁通系数 BF = %2")
            .arg(QString::number(adp.DryBulbTemp, 'f', 2), QString::number(bypass, 'f', 3));
    QCOMPARE(coil, QString("机器露点 tA = 11.00 ℃，旁通系数 BF = 0.100"));
    QVERIFY2(testing::Child<QLabel>(Panel(), "ProcessFigures")->text().split('\n').contains(coil),
             qPrintable(testing::Child<QLabel>(Panel(), "ProcessFigures")->text()));
    // The flow typed in m³/h is kept as a mass flow, converted at the state beside the field.
    QCOMPARE(testing::Child<QComboBox>(Panel(), "AirFlowState")->currentText().section(" · ", 0, 0),
             QString("L"));
    const double g = 3600 / (3600 * l.SpecVolume);
    const QString water =
        QStringLiteral("凝结水量 = %1 kg/h")
            .arg(QString::number(g * (w.HumidityRatio - l.HumidityRatio) * 3.6, 'f', 2));
    QVERIFY2(testing::Child<QLabel>(Panel(), "ProcessLoads")->text().split('\n').contains(water),
             qPrintable(testing::Child<QLabel>(Panel(), "ProcessLoads")->text()));

    // Winter air heated: no coil.
    worksheet_->AddComputed(AirAt(20, 0.1), kPa);
    ClickRow(X);
    ClickRow(5, Qt::ControlModifier);
    QVERIFY(!testing::Child<QLabel>(Panel(), "ProcessFigures")->text().contains("机器露点"));
    QVERIFY(!testing::Child<QLabel>(Panel(), "ProcessLoads")->text().contains("凝结水量"));
    // Outdoor air dried and heated, as a desiccant wheel does: its line runs away from saturation.
    worksheet_->AddComputed(SolveKnownCondition(DryBulbHumidityRatio, 45, 12, kPa), kPa);
    ClickRow(W);
    ClickRow(6, Qt::ControlModifier);
    QVERIFY2(testing::Child<QLabel>(Panel(), "ProcessFigures")
                 ->text()
                 .split('\n')
                 .contains(QStringLiteral("机器露点：") +
                           QString::fromUtf8(kCoilLineMissesSaturationText)),
             qPrintable(testing::Child<QLabel>(Panel(), "ProcessFigures")->text()));
    QVERIFY(testing::Child<QLabel>(Panel(), "ProcessLoads")->text().contains("凝结水量"));
  }

  // ε where d barely changes: a state heated in the main window from the mix's d as the list
  // shows it (two decimals) differs from the mix by that rounding in d. The panel and the chart
  // write ε = +∞ (−∞ the other way) and take the process as sensible; the tooltips give the
  // exact figure.
  void aBarelyChangedDIsWrittenAsInfinity() {
    const MoistAirState c = MixByFreshAirFraction(At(W).state, At(N).state, 0.3, kPa);
    worksheet_->AddDerived(c, kPa, MixedOrigin{At(W).id, At(N).id, MixBasis::DryAirMass, 0.3, 0.7},
                           "C");
    const double shownD = QString::number(c.HumidityRatio, 'f', 2).toDouble();
    const MoistAirState h = SolveKnownCondition(DryBulbHumidityRatio, 45, shownD, kPa);
    worksheet_->AddComputed(h, kPa, ComputedOrigin{DryBulbHumidityRatio, 45, shownD});
    const double dd = h.HumidityRatio - c.HumidityRatio;
    QVERIFY(dd != 0 && std::fabs(dd) < 0.005);
    const double exact = (h.Enthalpy - c.Enthalpy) / dd * 1000;
    QVERIFY(std::fabs(exact) > 1e5);

    ShowTab(QStringLiteral("过程"));
    ClickRow(4);
    ClickRow(5, Qt::ControlModifier);
    const QStringList figures =
        testing::Child<QLabel>(Panel(), "ProcessFigures")->text().split('\n');
    QVERIFY2(figures.contains("ε = +∞ kJ/kg"), qPrintable(figures.join(" / ")));
    QVERIFY(figures.contains("显热比 SHR = 1.000"));
    QVERIFY(!testing::Child<QLabel>(Panel(), "ProcessFigures")->text().contains("机器露点"));
    const QString tip = QStringLiteral(
                            "由两个状态的数值算得 %1 kJ/kg；含湿量之差小于列表显示的 0.005 g/kg，"
                            "按显热过程记为 ε = +∞。")
                            .arg(QString::fromStdString(HeatMoistureRatioLabel(exact)));
    QCOMPARE(testing::Child<QLabel>(Panel(), "ProcessFigures")->toolTip(), tip);

    // The chart writes the chosen pair's line the same way, and its text's tooltip the figure.
    const std::vector<ChartLink> links = chart_->Chart().Links();
    QVERIFY(!links.empty() && links.front().kind == ChartLinkKind::Chosen);
    QCOMPARE(links.front().label, std::string("ε = +∞"));
    const std::vector<ChartLabel>& labels = chart_->Chart().Labels().labels;
    const auto text = std::find_if(labels.begin(), labels.end(), [](const ChartLabel& l) {
      return l.kind == ChartLabelKind::Link && l.source == 0;
    });
    QVERIFY(text != labels.end());
    QCOMPARE(QString::fromStdString(chart_->Chart().TipAt(ToQt(text->box).center())), tip);

    // Cooled the other way, at constant d as far as the list shows: −∞.
    ClickRow(5);
    ClickRow(4, Qt::ControlModifier);
    QVERIFY(testing::Child<QLabel>(Panel(), "ProcessFigures")
                ->text()
                .split('\n')
                .contains("ε = −∞ kJ/kg"));
    QVERIFY(testing::Child<QLabel>(Panel(), "ProcessFigures")
                ->toolTip()
                .endsWith("按显热过程记为 ε = −∞。"));
    QCOMPARE(chart_->Chart().Links().front().label, std::string("ε = −∞"));
    // A pair whose d changes by what the list shows keeps its ε, and no tooltip.
    ClickRow(W);
    ClickRow(4, Qt::ControlModifier);
    QCOMPARE(testing::Child<QLabel>(Panel(), "ProcessFigures")->toolTip(), QString());
    QCOMPARE(chart_->Chart().Links().front().label,
             HeatMoistureRatioLabel(HeatMoistureRatio(At(W).state, c)));
  }

  // The ε field takes inf, in any letter case and with either sign, besides ∞ (typed here: the
  // key events carry Latin-1 only); so does the recipe dialog.
  void theEpsilonFieldsTakeInf_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("epsilon");
    QTest::newRow("inf") << "inf" << kInf;
    QTest::newRow("+inf") << "+inf" << kInf;
    QTest::newRow("-Inf") << "-Inf" << -kInf;
    QTest::newRow("INF") << " INF " << kInf;
  }
  void theEpsilonFieldsTakeInf() {
    QFETCH(QString, typed);
    QFETCH(double, epsilon);
    ShowTab(QStringLiteral("热湿比线"));
    Choose(testing::Child<QComboBox>(Panel(), "LineStart"), N);
    Type(testing::Child<QLineEdit>(Panel(), "LineEpsilon"), typed);
    Click(testing::Child<QRadioButton>(Panel(), "LineToSupplyTemp"));
    Type(testing::Child<QLineEdit>(Panel(), "LineTempDifference"), "8");
    Click(testing::Child<QPushButton>(Panel(), "LineButton"));
    QCOMPARE(worksheet_->Count(), 5);
    QCOMPARE(std::get<EpsilonLineOrigin>(At(4).origin).epsilon, epsilon);
    QCOMPARE(At(4).state.HumidityRatio, At(N).state.HumidityRatio);

    TRecipeEditor editor(*worksheet_, 4);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* first = editor.findChild<QLineEdit*>("RecipeFirst");
    QCOMPARE(first->text(), QString(epsilon > 0 ? "∞" : "−∞"));
    Type(first, epsilon > 0 ? "-inf" : "Inf");
    QTest::mouseClick(editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QCOMPARE(std::get<EpsilonLineOrigin>(At(4).origin).epsilon, -epsilon);
  }

  // A heat recovery's two efficiencies, shares as the panel reads them, edited in the dialog.
  void aHeatRecoverysEffectivenessesAreEditedAsShares() {
    Prepare(StepChoice::HeatRecovery, X, nullptr, {});
    Click(Tab().AddButton());
    QCOMPARE(worksheet_->Count(), 5);
    TRecipeEditor editor(*worksheet_, 4);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto* sensible = editor.findChild<QLineEdit*>("RecipeFirst");
    auto* latent = editor.findChild<QLineEdit*>("RecipeSecond");
    QCOMPARE(sensible->text(), QString("0.6"));
    QCOMPARE(latent->text(), QString("0"));
    QVERIFY(editor.findChild<QLineEdit*>("RecipeEndValue") == nullptr);
    Type(sensible, "70");
    Type(latent, "0.5");
    QTest::mouseClick(editor.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    QVERIFY(SameBits(At(4).state, RecoverHeat(At(X).state, At(N).state, 0.7, 0.5, kPa)));
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::StepsTabTest)
#include "steps_tab_test.moc"
