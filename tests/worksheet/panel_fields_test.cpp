// SPDX-License-Identifier: MIT
// What the tool panel's fields and pickers show of the worksheet, without a widget: the air flow
// in the unit and at the state its field shows, a kept figure to fifteen significant digits, which
// field a change of the settings rewrites, and the state each picker starts on.

#include "worksheet/panel_fields.hpp"

#include <QTest>
#include <vector>

#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::HandMadeState;

// Named states with ids 1, 2, … in list order.
std::vector<WorksheetState> Named(std::initializer_list<const char*> names) {
  std::vector<WorksheetState> states;
  for (const char* name : names) {
    states.push_back(HandMadeState(QString::fromUtf8(name), 20, 101325));
    states.back().id = states.size();
  }
  return states;
}

WorksheetSettings Flow(std::optional<double> kgPerS, AirFlowUnit unit) {
  WorksheetSettings s;
  s.airFlow = kgPerS;
  s.airFlowUnit = unit;
  return s;
}

}  // namespace

class PanelFieldsTest : public QObject {
  Q_OBJECT

 private slots:
  // The field shows the flow in the unit it is kept in, or converted at the picked state: with
  // v = 0.8 m³/kg, 1.25 kg/s is 3600 · 1.25 · 0.8 = 3600 m³/h; an older file's volume as kept.
  void airFlowFieldShowsTheFlowInItsUnit() {
    WorksheetState basis = HandMadeState("O", 18, 101325);
    basis.state.SpecVolume = 0.8;
    WorksheetSettings unconverted;
    unconverted.unconvertedM3PerH = 4200;
    unconverted.airFlowUnit = AirFlowUnit::KilogramsPerSecond;
    const struct {
      const char* name;
      WorksheetSettings settings;
      const WorksheetState* basis;
      const char* text;
      AirFlowUnit unit;
    } cases[] = {
        {"kg/s as kept", Flow(1.25, AirFlowUnit::KilogramsPerSecond), nullptr, "1.25",
         AirFlowUnit::KilogramsPerSecond},
        {"m³/h at the basis's volume", Flow(1.25, AirFlowUnit::CubicMetresPerHour), &basis, "3600",
         AirFlowUnit::CubicMetresPerHour},
        {"m³/h with no state to convert at", Flow(1.25, AirFlowUnit::CubicMetresPerHour), nullptr,
         "", AirFlowUnit::CubicMetresPerHour},
        {"no flow", Flow(std::nullopt, AirFlowUnit::KilogramsPerSecond), &basis, "",
         AirFlowUnit::KilogramsPerSecond},
        {"an older file's volume, in m³/h whatever the unit", unconverted, &basis, "4200",
         AirFlowUnit::CubicMetresPerHour},
    };
    for (const auto& c : cases) {
      const QString text = AirFlowFieldText(c.settings, c.basis);
      QVERIFY2(text == QString::fromUtf8(c.text), qPrintable(QString("%1: %2").arg(c.name, text)));
      QVERIFY2(AirFlowFieldUnit(c.settings) == c.unit, c.name);
    }
  }

  // A figure as written stays as written; a computed one is rounded to the quantity's decimals;
  // both in the program's decimal mark.
  void settingTextShowsAWrittenFigureAsWrittenAndAComputedOneRounded() {
    const struct {
      const char* name;
      double value;
      int decimals;
      const char* text;
    } cases[] = {
        {"a third of a kg/s, computed", 1.0 / 3.0, 4, "0.3333"},
        {"two thirds of 1000 m³/h, computed", 2.0 / 3.0 * 1000, 0, "667"},
        {"a flow found from a load", 25 / 13.87654321987, 4, "1.8016"},
        {"typed with more decimals than shown", 0.125, 2, "0.125"},
        {"typed whole", 5400, 4, "5400"},
        {"typed with ten digits", 1234.567891, 2, "1234.567891"},
    };
    for (const auto& c : cases) {
      QVERIFY2(SettingFieldText(c.value, c.decimals) == QString::fromUtf8(c.text),
               qPrintable(QString("%1: %2").arg(c.name, SettingFieldText(c.value, c.decimals))));
    }
    WorksheetSettings load;
    load.roomLoadKw = -2.5;
    QCOMPARE(RoomLoadFieldText(load), QString("-2.5"));
    QCOMPARE(RoomLoadFieldText(WorksheetSettings{}), QString());
    const testing::WithDecimalMark comma(',');
    QCOMPARE(RoomLoadFieldText(load), QString("-2,5"));
  }

  // Each field is rewritten only when its own setting changed, so a figure typed into the other
  // stays as typed; before anything was shown, both are.
  void aChangeRewritesOnlyItsOwnField() {
    const WorksheetSettings shown = Flow(1.25, AirFlowUnit::CubicMetresPerHour);
    const auto with = [&](auto change) {
      WorksheetSettings s = shown;
      change(s);
      return s;
    };
    const struct {
      const char* name;
      std::optional<WorksheetSettings> shown;
      WorksheetSettings now;
      bool airFlow;
      bool roomLoad;
    } cases[] = {
        {"nothing shown yet", std::nullopt, shown, true, true},
        {"nothing changed", shown, shown, false, false},
        {"the load", shown, with([](auto& s) { s.roomLoadKw = 25; }), false, true},
        {"the flow", shown, with([](auto& s) { s.airFlow = 2; }), true, false},
        {"the unit", shown, with([](auto& s) { s.airFlowUnit = AirFlowUnit::KilogramsPerSecond; }),
         true, false},
        {"the state converting it", shown, with([](auto& s) { s.airFlowBasisId = 7; }), true,
         false},
        {"an older file's volume", shown, with([](auto& s) { s.unconvertedM3PerH = 5000; }), true,
         false},
    };
    for (const auto& c : cases) {
      QVERIFY2(AirFlowFieldChanged(c.shown, c.now) == c.airFlow, c.name);
      QVERIFY2(RoomLoadFieldChanged(c.shown, c.now) == c.roomLoad, c.name);
    }
  }

  // A picker starts on the last state bearing its name, else on a row by place; an unnamed state
  // is not taken for a picker with no name.
  void pickersStartOnTheirStateByNameElseByPlace() {
    const struct {
      const char* name;
      std::vector<WorksheetState> states;
      const char* picker;
      PickerPlace place;
      int row;
    } cases[] = {
        {"empty list", {}, "W", PickerPlace::First, -1},
        {"the last of its name", Named({"N", "W", "N", "C"}), "N", PickerPlace::First, 2},
        {"first by place", Named({"A", "B", "C"}), "W", PickerPlace::First, 0},
        {"second by place", Named({"A", "B", "C"}), "N", PickerPlace::Second, 1},
        {"second of a list of one", Named({"A"}), "N", PickerPlace::Second, 0},
        {"last by place", Named({"A", "B", "C"}), "O", PickerPlace::Last, 2},
        {"no name takes no unnamed state", Named({"", "B", "C"}), "", PickerPlace::Last, 2},
    };
    for (const auto& c : cases) {
      QVERIFY2(DefaultStateRow(c.states, QString::fromUtf8(c.picker), c.place) == c.row, c.name);
    }
  }

  // The state converting the air flow: the one the settings name while it is listed, else the
  // last O, else the last state.
  void airFlowBasisFollowsTheSettingsElseO() {
    WorksheetSettings named;
    named.airFlowBasisId = 2;
    WorksheetSettings gone;
    gone.airFlowBasisId = 99;
    const struct {
      const char* name;
      std::vector<WorksheetState> states;
      WorksheetSettings settings;
      int row;
    } cases[] = {
        {"the named state", Named({"W", "N", "O", "O"}), named, 1},
        {"named but removed: the last O", Named({"W", "O", "O", "N"}), gone, 2},
        {"none named: the last O", Named({"O", "N"}), WorksheetSettings{}, 0},
        {"no O: the last", Named({"W", "N"}), WorksheetSettings{}, 1},
        {"empty list", {}, named, -1},
    };
    for (const auto& c : cases) QVERIFY2(AirFlowBasisRow(c.states, c.settings) == c.row, c.name);
  }
};

}  // namespace nimbrel

QTEST_MAIN(nimbrel::PanelFieldsTest)
#include "panel_fields_test.moc"
