// SPDX-License-Identifier: MIT
// The recipes of the steps of an air-handling unit: each step's state is the process layer's, and
// meets the step's defining relations, worked out here from the start state's own values; its
// refusals, word for word; an edit of the start (or of the exhaust air) carries every step with
// it as one undo step; and every kind of step survives the saved file, which refuses a step line
// it could not have written.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <limits>

#include "faults/errors.hpp"
#include "process/process.hpp"
#include "psychro/psychro.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/links.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

// Describe without the ten values and the refusals: what a file records as the truth (ids,
// names, pressures, recipes, settings). The values are a cache that opening the file computes
// again from the recipes.
QString WithoutValues(QString described) {
  static const QRegularExpression values(QStringLiteral("\\| [^|\\n]*\\| "));
  static const QRegularExpression refusals(QStringLiteral(" \\| refused: [^\\n]*"));
  return described.replace(values, QStringLiteral("| ")).replace(refusals, QString());
}

using testing::AirAt;
using testing::Describe;

constexpr double kPa = 101325;
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Near(double actual, double expected, double tolerance) {
  return std::fabs(actual - expected) <= tolerance;
}

// The apparatus dew point as air saturated at tA, read from (h, d): d_A = 621.98·ps/(p − ps).
MoistAirState ApparatusDewPoint(double tA, double p) {
  const double ps = SaturationPressure(tA);
  return SolveKnownCondition(DryBulbHumidityRatio, tA, 621.98 * ps / (p - ps), p);
}

// ε of the line from a to b, kJ/kg, worked out from their h and d.
double Slope(const MoistAirState& a, const MoistAirState& b) {
  return (b.Enthalpy - a.Enthalpy) / (b.HumidityRatio - a.HumidityRatio) * 1000;
}

// One step from a start (and, for heat recovery, an exhaust air): its recipe, the state the
// process layer gives for it, and its defining relations checked on that state.
struct StepCase {
  const char* name;
  const char* label;         // the text its line on the chart carries
  ProcessStepOrigin recipe;  // from and exhaust are filled in by the test
  using Library = MoistAirState(const MoistAirState& start, const MoistAirState& exhaust,
                                const ProcessStepOrigin& recipe);
  using Relations = bool(const MoistAirState& start, const MoistAirState& exhaust,
                         const ProcessStepOrigin& recipe, const MoistAirState& made);
  std::function<Library> library;
  std::function<Relations> relations;
};

std::vector<StepCase> StepCases() {
  using K = ProcessStepKind;
  return {
      {"heating at constant d to 30 °C",
       "加热",
       {K::Sensible, 0, 0, StepEnd::DryBulb, 30, 0, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         return HeatMoistureLineTo(s, kInf, LineEnd::DryBulb, 30, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         return m.HumidityRatio == s.HumidityRatio && Near(m.DryBulbTemp, 30, 1e-9);
       }},
      {"cooling at constant d by −3 K",
       "冷却",
       {K::Sensible, 0, 0, StepEnd::DryBulbChange, -3, 0, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         return HeatMoistureLineTo(s, kInf, LineEnd::DryBulb, s.DryBulbTemp - 3, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         return m.HumidityRatio == s.HumidityRatio && Near(m.DryBulbTemp, s.DryBulbTemp - 3, 1e-9);
       }},
      {"a coil with ADP 11 °C and BF 0.1",
       "冷却除湿",
       {K::CoolingCoil, 0, 0, StepEnd::None, 0, 11, 0.1},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         return CoolingCoil(s, 11, 0.1, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         const MoistAirState a = ApparatusDewPoint(11, kPa);
         return Near(m.Enthalpy, 0.1 * s.Enthalpy + 0.9 * a.Enthalpy, 1e-9) &&
                Near(m.HumidityRatio, 0.1 * s.HumidityRatio + 0.9 * a.HumidityRatio, 1e-9);
       }},
      {"a coil to 90 % on the line to ADP 11 °C",
       "冷却除湿",
       {K::CoilToHumidity, 0, 0, StepEnd::RelativeHumidity, 0.9, 11, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         const MoistAirState adp = CoolingCoil(s, 11, 0, kPa);
         return HeatMoistureLineTo(s, HeatMoistureRatio(s, adp), LineEnd::RelativeHumidity, 0.9,
                                   kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         const double epsilon = Slope(s, ApparatusDewPoint(11, kPa));
         return Near(m.RelativeHumidity, 0.9, 1e-9) && Near(Slope(s, m), epsilon, 1e-9 * epsilon) &&
                m.HumidityRatio < s.HumidityRatio;
       }},
      {"steam at 100 °C to 50 %",
       "蒸汽加湿",
       {K::Steam, 0, 0, StepEnd::RelativeHumidity, 0.5, 100, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         return HeatMoistureLineTo(s, SteamEpsilon(100), LineEnd::RelativeHumidity, 0.5, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         return Near(m.RelativeHumidity, 0.5, 1e-9) &&
                Near(Slope(s, m), 2500 + 1.84 * 100, 1e-9 * 2684);
       }},
      {"steam at 110 °C to 9 g/kg",
       "蒸汽加湿",
       {K::Steam, 0, 0, StepEnd::HumidityRatio, 9, 110, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         return HeatMoistureLineTo(s, SteamEpsilon(110), LineEnd::HumidityRatio, 9, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         return m.HumidityRatio == 9 && Near(Slope(s, m), 2500 + 1.84 * 110, 1e-9 * 2702.4);
       }},
      // The water at the start's wet bulb, as the panel offers it (first is set to it below).
      {"a water spray at the start's wet bulb to 90 %",
       "喷水加湿",
       {K::WaterSpray, 0, 0, StepEnd::RelativeHumidity, 0.9, 0, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin& r) {
         return HeatMoistureLineTo(s, WaterEpsilon(r.first), LineEnd::RelativeHumidity, 0.9, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin& r,
          const MoistAirState& m) {
         const double epsilon = 4.19 * r.first;
         return Near(m.RelativeHumidity, 0.9, 1e-9) && Near(Slope(s, m), epsilon, 1e-9 * epsilon);
       }},
      {"a wetted pad at 15 °C to 7 g/kg",
       "喷水加湿",
       {K::WaterSpray, 0, 0, StepEnd::HumidityRatio, 7, 15, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         return HeatMoistureLineTo(s, WaterEpsilon(15), LineEnd::HumidityRatio, 7, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         return m.HumidityRatio == 7 && Near(Slope(s, m), 4.19 * 15, 1e-9 * 62.85);
       }},
      {"direct evaporative cooling with η = 0.8",
       "蒸发冷却",
       {K::Evaporative, 0, 0, StepEnd::None, 0, 0.8, 0},
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&) {
         // t − η·(t − ts) in the extended format, rounded once.
         const long double t = s.DryBulbTemp;
         const auto end =
             static_cast<double>(t - static_cast<long double>(0.8) * (t - s.WetBulbTemp));
         return HeatMoistureLineTo(s, WaterEpsilon(s.WetBulbTemp), LineEnd::DryBulb, end, kPa);
       },
       [](const MoistAirState& s, const MoistAirState&, const ProcessStepOrigin&,
          const MoistAirState& m) {
         const double epsilon = 4.19 * s.WetBulbTemp;
         return Near(m.DryBulbTemp, s.DryBulbTemp - 0.8 * (s.DryBulbTemp - s.WetBulbTemp), 1e-9) &&
                Near(Slope(s, m), epsilon, 1e-9 * epsilon);
       }},
      {"a plate exchanger with ηs = 0.6",
       "热回收",
       {K::HeatRecovery, 0, 0, StepEnd::None, 0, 0.6, 0},
       [](const MoistAirState& s, const MoistAirState& x, const ProcessStepOrigin&) {
         return RecoverHeat(s, x, 0.6, 0, kPa);
       },
       [](const MoistAirState& s, const MoistAirState& x, const ProcessStepOrigin&,
          const MoistAirState& m) {
         return Near(m.DryBulbTemp, s.DryBulbTemp + 0.6 * (x.DryBulbTemp - s.DryBulbTemp), 1e-9) &&
                m.HumidityRatio == s.HumidityRatio;
       }},
      {"an enthalpy wheel with ηs = 0.75 and ηl = 0.65",
       "热回收",
       {K::HeatRecovery, 0, 0, StepEnd::None, 0, 0.75, 0.65},
       [](const MoistAirState& s, const MoistAirState& x, const ProcessStepOrigin&) {
         return RecoverHeat(s, x, 0.75, 0.65, kPa);
       },
       [](const MoistAirState& s, const MoistAirState& x, const ProcessStepOrigin&,
          const MoistAirState& m) {
         return Near(m.DryBulbTemp, s.DryBulbTemp + 0.75 * (x.DryBulbTemp - s.DryBulbTemp), 1e-9) &&
                Near(m.HumidityRatio, s.HumidityRatio + 0.65 * (x.HumidityRatio - s.HumidityRatio),
                     1e-9);
       }},
  };
}

// The start of each step as typed (t, φ): outdoor air for the coils and the evaporative cooler,
// winter air for heat recovery, dry room air for heating and the humidifiers; and another for an
// edit. The exhaust air is the room's, 22 °C and 40 %.
ComputedOrigin StartOf(ProcessStepKind kind, bool edited) {
  switch (kind) {
    case ProcessStepKind::Sensible:
    case ProcessStepKind::Steam:
    case ProcessStepKind::WaterSpray:
      return edited ? ComputedOrigin{DryBulbRelHumidity, 18, 0.25}
                    : ComputedOrigin{DryBulbRelHumidity, 20, 0.3};
    case ProcessStepKind::HeatRecovery:
      return edited ? ComputedOrigin{DryBulbRelHumidity, -5, 0.7}
                    : ComputedOrigin{DryBulbRelHumidity, -10, 0.8};
    case ProcessStepKind::Evaporative:
      return edited ? ComputedOrigin{DryBulbRelHumidity, 38, 0.15}
                    : ComputedOrigin{DryBulbRelHumidity, 35, 0.2};
    case ProcessStepKind::CoolingCoil:
    case ProcessStepKind::CoilToHumidity:
      break;
  }
  return edited ? ComputedOrigin{DryBulbRelHumidity, 32, 0.65}
                : ComputedOrigin{DryBulbRelHumidity, 34, 0.6};
}

MoistAirState Solved(const ComputedOrigin& typed) {
  return SolveKnownCondition(DryBulbRelHumidity, typed.first, typed.second, kPa);
}

const MoistAirState kExhaust = AirAt(22, 0.4);

// A worksheet with the start state (row 0), the exhaust air (row 1), both typed as t and φ, and
// one step from them (row 2), added with the state the process layer gives for it.
struct OneStep {
  OneStep(Worksheet& w, const StepCase& c) {
    const ComputedOrigin typed = StartOf(c.recipe.kind, false);
    const MoistAirState start = Solved(typed);
    w.AddComputed(start, kPa, typed);
    w.AddComputed(kExhaust, kPa, ComputedOrigin{DryBulbRelHumidity, 22, 0.4});
    recipe = c.recipe;
    recipe.from = w.States()[0].id;
    if (recipe.kind == ProcessStepKind::HeatRecovery) recipe.exhaust = w.States()[1].id;
    if (recipe.kind == ProcessStepKind::WaterSpray && recipe.first == 0) {
      recipe.first = start.WetBulbTemp;
    }
    w.AddDerived(c.library(start, kExhaust, recipe), kPa, recipe, c.name);
  }
  ProcessStepOrigin recipe;
};

// The file's bytes with `from` replaced by `to` once, and the checksum made to match again, so
// only the line itself can make the file unreadable.
QByteArray Altered(QByteArray bytes, const QByteArray& from, const QByteArray& to) {
  const qsizetype at = bytes.indexOf(from);
  if (at < 0) return {};
  bytes.replace(at, from.size(), to);
  const qsizetype endAt = bytes.lastIndexOf("end\t");
  const QByteArray body = bytes.left(endAt);
  const QByteArray count = bytes.mid(endAt + 4).split('\t').front();
  return body + "end\t" + count + "\t" +
         QByteArray::number(Crc32(body), 16).rightJustified(8, '0') + "\n";
}

}  // namespace

class ProcessStepsTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryStepIsTheProcessLayersAndMeetsItsRelations() {
    for (const StepCase& c : StepCases()) {
      try {
        Worksheet w{QString()};
        const OneStep step(w, c);
        const WorksheetState& made = w.States()[2];
        const MoistAirState start = w.States()[0].state;
        // The recipe gives back the very state the step made, to the bit.
        QVERIFY2(SameBits(EvaluateRecipe(made.origin, kPa, {&w.States()[0], &w.States()[1]}),
                          made.state),
                 c.name);
        QVERIFY2(c.relations(start, kExhaust, step.recipe, made.state), c.name);
        const std::vector<std::uint64_t> parents = RecipeParents(made.origin);
        const bool recovery = c.recipe.kind == ProcessStepKind::HeatRecovery;
        QCOMPARE(parents.size(), std::size_t{recovery ? 2U : 1U});
        QCOMPARE(parents.front(), w.States()[0].id);
        if (recovery) QCOMPARE(parents.back(), w.States()[1].id);
      } catch (const std::exception& e) {
        QFAIL(qPrintable(QString::fromUtf8(c.name) + ": " + QString::fromUtf8(e.what())));
      }
    }
  }

  // Each step's state is drawn from its start, written with the step's name; heat recovery's also
  // from the exhaust air, dashed. Alone in the list's selection it is the step the panel shows.
  // A state that cannot be computed is drawn nowhere.
  void EachStepIsDrawnFromItsStartWithItsName() {
    for (const StepCase& c : StepCases()) {
      Worksheet w{QString()};
      const OneStep step(w, c);
      std::vector<ChartLink> expected{{0, 2, ChartLinkKind::Process, c.label}};
      if (c.recipe.kind == ProcessStepKind::HeatRecovery) {
        expected.push_back({1, 2, ChartLinkKind::MixParent, {}});
      }
      QVERIFY2(WorksheetLinks(w.States(), {}) == expected, c.name);
      QVERIFY2(ChosenProcess(w.States(), {2}) == (ProcessRows{0, 2}), c.name);
      // Chosen together, the pair's line carries its ε and the step's line none.
      const std::vector<ChartLink> chosen = WorksheetLinks(w.States(), {0, 2});
      QVERIFY2(chosen.size() == expected.size() + 1 && chosen[0].kind == ChartLinkKind::Chosen &&
                   chosen[1].kind == ChartLinkKind::Process && chosen[1].label.empty(),
               c.name);
    }
    // The start made impossible: its step is refused too, and neither is drawn.
    Worksheet w{QString()};
    const OneStep step(w, StepCases()[0]);
    w.EditRecipe(0, ComputedOrigin{DryBulbHumidityRatio, 20, 50});
    QVERIFY(!w.States()[2].refusal.isEmpty());
    QVERIFY(WorksheetLinks(w.States(), {}).empty());
    QVERIFY(!ChosenProcess(w.States(), {2}).has_value());
  }

  // ε as the chart and the panel write it: a d that changes by less than the list shows
  // (0.005 g/kg) while h changes is a sensible process, ±∞ by the sign of Δh, and the tooltip
  // gives the exact figure; from 0.005 g/kg on, ε is the states' own.
  void ABarelyChangedDIsASensibleProcess() {
    struct Case {
      const char* name;
      double dd;  // g/kg
      double dh;  // kJ/kg
      double shown;
      bool tip;
    };
    const Case cases[] = {
        {"d unchanged, heated", 0, 10, kInf, false},
        {"d up by 0.004, heated", 0.004, 10, kInf, true},
        {"d down by 0.004, cooled", -0.004, -10, -kInf, true},
        {"d up by 0.0049, cooled", 0.0049, -3, -kInf, true},
        {"d up by 0.0051: its own ε", 0.0051, 10, 10 / 0.0051 * 1000, false},
        {"d down by 0.01: its own ε", -0.01, 10, 10 / -0.01 * 1000, false},
        {"h unchanged: ε = 0", 0.004, 0, 0, false},
    };
    for (const Case& c : cases) {
      MoistAirState from;
      from.HumidityRatio = 8;
      from.Enthalpy = 40;
      MoistAirState to = from;
      to.HumidityRatio = 8 + c.dd;
      to.Enthalpy = 40 + c.dh;
      const double exact =
          (to.Enthalpy - from.Enthalpy) / (to.HumidityRatio - from.HumidityRatio) * 1000;
      const double shown = ShownHeatMoistureRatio(from, to);
      QVERIFY2(
          std::isinf(c.shown) ? shown == c.shown : Near(shown, c.shown, 1e-6 * std::fabs(c.shown)),
          c.name);
      const QString tip = ExactHeatMoistureRatioTip(from, to);
      QVERIFY2(tip.isEmpty() != c.tip, c.name);
      if (c.tip) {
        QCOMPARE(tip, QStringLiteral("由两个状态的数值算得 %1 kJ/kg；含湿量之差小于列表显示的 "
                                     "0.005 g/kg，按显热过程记为 %2。")
                          .arg(QString::fromStdString(HeatMoistureRatioLabel(exact)),
                               QString::fromUtf8(c.shown > 0 ? "ε = +∞" : "ε = −∞")));
      }
    }
    MoistAirState same;
    same.HumidityRatio = 8;
    same.Enthalpy = 40;
    QVERIFY_THROWS_EXCEPTION(EImpossibleState, ShownHeatMoistureRatio(same, same));
    QCOMPARE(ExactHeatMoistureRatioTip(same, same), QString());
  }

  // An edit of the start computes the step again from the new start, as one undo step; undo puts
  // every bit back. For heat recovery an edit of the exhaust air moves it too.
  void EditingTheStartMovesTheStepAndUndoMovesItBack() {
    for (const StepCase& c : StepCases()) {
      try {
        Worksheet w{QString()};
        const OneStep step(w, c);
        const QString before = Describe(w);
        const int steps = w.UndoStack().count();
        const ComputedOrigin typed = StartOf(c.recipe.kind, true);
        QCOMPARE(w.EditRecipe(0, typed), QString());
        QCOMPARE(w.UndoStack().count(), steps + 1);
        const MoistAirState edited = Solved(typed);
        QVERIFY2(SameBits(w.States()[0].state, edited), c.name);
        // The step's own values stay (a water spray keeps its water's temperature); the rest
        // follows the start.
        QVERIFY2(SameBits(w.States()[2].state, c.library(edited, kExhaust, step.recipe)), c.name);
        QVERIFY2(c.relations(edited, kExhaust, step.recipe, w.States()[2].state), c.name);
        QCOMPARE(w.States()[2].refusal, QString());
        w.UndoStack().undo();
        QCOMPARE(Describe(w), before);

        if (c.recipe.kind == ProcessStepKind::HeatRecovery) {
          QCOMPARE(w.EditRecipe(1, ComputedOrigin{DryBulbRelHumidity, 24, 0.5}), QString());
          const MoistAirState exhaust = AirAt(24, 0.5);
          QVERIFY(
              SameBits(w.States()[2].state, c.library(w.States()[0].state, exhaust, step.recipe)));
          QVERIFY(c.relations(w.States()[0].state, exhaust, step.recipe, w.States()[2].state));
        }
      } catch (const std::exception& e) {
        QFAIL(qPrintable(QString::fromUtf8(c.name) + ": " + QString::fromUtf8(e.what())));
      }
    }
  }

  // A step whose recipe no longer gives a state is marked with the reason, word for word, and
  // keeps its values; a fix brings it back.
  void AStepRefusedAfterAnEditKeepsItsValuesAndSaysWhy() {
    Worksheet w{QString()};
    const StepCase heating = StepCases()[0];
    const OneStep step(w, heating);
    const MoistAirState kept = w.States()[2].state;
    // A start at the step's own end, 30 °C: there is no step.
    w.EditRecipe(0, ComputedOrigin{DryBulbRelHumidity, 30, 0.3});
    QCOMPARE(w.States()[2].refusal, QString::fromUtf8(kTargetIsStartText));
    QVERIFY(SameBits(w.States()[2].state, kept));
    w.EditRecipe(0, ComputedOrigin{DryBulbRelHumidity, 25, 0.3});
    QCOMPARE(w.States()[2].refusal, QString());
    QVERIFY(Near(w.States()[2].state.DryBulbTemp, 30, 1e-9));
  }

  void TheStepsRefusalsAreSaidWordForWord() {
    using K = ProcessStepKind;
    const WorksheetState outdoor{1, AirAt(34, 0.6), kPa, {}, ComputedOrigin{}, {}};
    const WorksheetState dry{2, AirAt(20, 0.3), kPa, {}, ComputedOrigin{}, {}};
    const WorksheetState highUp{3, AirAt(22, 0.4, 80000), 80000, {}, ComputedOrigin{}, {}};
    struct Case {
      const char* name;
      ProcessStepOrigin recipe;
      const WorksheetState* start;
      const char* message;
    };
    const Case cases[] = {
        {"η of 0",
         {K::Evaporative, 1, 0, StepEnd::None, 0, 0, 0},
         &outdoor,
         kSaturationEfficiencyText},
        {"η above 1",
         {K::Evaporative, 1, 0, StepEnd::None, 0, 1.2, 0},
         &outdoor,
         kSaturationEfficiencyText},
        {"steam to a drier φ",
         {K::Steam, 2, 0, StepEnd::RelativeHumidity, 0.2, 100, 0},
         &dry,
         kHumidifierDrierText},
        {"water to a lower d",
         {K::WaterSpray, 2, 0, StepEnd::HumidityRatio, 3, 10, 0},
         &dry,
         kHumidifierDrierText},
        {"a coil to a φ below the entering air's",
         {K::CoilToHumidity, 1, 0, StepEnd::RelativeHumidity, 0.5, 11, 0},
         &outdoor,
         kCoilLeavingSideText},
        {"a coil whose ADP lies above the dew point",
         {K::CoolingCoil, 1, 0, StepEnd::None, 0, 30, 0.1},
         &outdoor,
         kCoilDryText},
        {"a coil to a φ whose ADP lies above the dew point",
         {K::CoilToHumidity, 1, 0, StepEnd::RelativeHumidity, 0.9, 30, 0},
         &outdoor,
         kCoilDryText},
        {"a bypass factor of 1",
         {K::CoolingCoil, 1, 0, StepEnd::None, 0, 11, 1},
         &outdoor,
         kBypassFactorText},
        {"cooling below the dew point",
         {K::Sensible, 1, 0, StepEnd::DryBulb, 20, 0, 0},
         &outdoor,
         kLineEndBeyondSaturationText},
        {"an effectiveness above 1",
         {K::HeatRecovery, 1, 2, StepEnd::None, 0, 1.5, 0},
         &outdoor,
         kEffectivenessText},
        {"exhaust air at another pressure",
         {K::HeatRecovery, 1, 3, StepEnd::None, 0, 0.6, 0},
         &outdoor,
         kRecoveryPressureMismatchText},
    };
    for (const Case& c : cases) {
      const WorksheetState* exhaust = c.recipe.exhaust == 3 ? &highUp : &dry;
      try {
        EvaluateRecipe(c.recipe, kPa, {c.start, exhaust});
        QFAIL(c.name);
      } catch (const EImpossibleState& e) {
        QVERIFY2(QString::fromUtf8(e.what()) == QString::fromUtf8(c.message),
                 qPrintable(QString::fromUtf8(c.name) + ": " + QString::fromUtf8(e.what())));
      }
    }
  }

  // Every kind of step, and each of its ends, read back bit for bit; the lines say what
  // docs/worksheet-file.md says they say.
  void EveryStepSurvivesTheFile() {
    QTemporaryDir dir;
    QString saved;
    {
      Worksheet w(dir.path());
      w.AddComputed(AirAt(-10, 0.8), kPa, ComputedOrigin{DryBulbRelHumidity, -10, 0.8});
      w.AddComputed(AirAt(22, 0.4), kPa, ComputedOrigin{DryBulbRelHumidity, 22, 0.4});
      const std::uint64_t a = w.States()[0].id;
      const std::uint64_t b = w.States()[1].id;
      for (StepCase c : StepCases()) {
        c.recipe.from = c.recipe.kind == ProcessStepKind::HeatRecovery ? a : b;
        if (c.recipe.kind == ProcessStepKind::HeatRecovery) c.recipe.exhaust = b;
        // Any state will do as the values: the file keeps what it is given.
        w.AddDerived(AirAt(25, 0.5), kPa, c.recipe, c.name);
      }
      saved = Describe(w);
      w.WaitUntilSaved();
      const QByteArray bytes = testing::ReadAll(w.FilePath());
      QVERIFY(bytes.contains("\tstep\tsensible\t2\t-\tt\t30\t0\t0\n"));
      QVERIFY(bytes.contains("\tstep\tsensible\t2\t-\tdt\t-3\t0\t0\n"));
      QVERIFY(bytes.contains("\tstep\tcoil\t2\t-\t-\t0\t11\t0.1\n"));
      QVERIFY(bytes.contains("\tstep\tcoil-phi\t2\t-\tphi\t0.9\t11\t0\n"));
      QVERIFY(bytes.contains("\tstep\tsteam\t2\t-\td\t9\t110\t0\n"));
      QVERIFY(bytes.contains("\tstep\twater\t2\t-\td\t7\t15\t0\n"));
      QVERIFY(bytes.contains("\tstep\twater\t2\t-\tphi\t0.9\t0\t0\n"));
      QVERIFY(bytes.contains("\tstep\tevaporative\t2\t-\t-\t0\t0.8\t0\n"));
      QVERIFY(bytes.contains("\tstep\trecovery\t1\t2\t-\t0\t0.75\t0.65\n"));
    }
    Worksheet restored(dir.path());
    QCOMPARE(restored.TakeStatusMessage(), QString());
    QCOMPARE(WithoutValues(Describe(restored)), WithoutValues(saved));
  }

  // A step line this program could not have written makes the file damaged, and nothing of it is
  // read.
  void AStepLineOutOfShapeIsDamage() {
    WorksheetContents contents;
    contents.nextId = 3;
    contents.states.push_back({1, AirAt(-10, 0.8), kPa, {}, ComputedOrigin{}, {}});
    contents.states.push_back({2, AirAt(22, 0.4), kPa, {}, ComputedOrigin{}, {}});
    WorksheetState step{3, AirAt(5, 0.4), kPa, {}, {}, {}};
    step.origin = ProcessStepOrigin{ProcessStepKind::HeatRecovery, 1, 2, StepEnd::None, 0, 0.6, 0};
    contents.states.push_back(step);
    contents.nextId = 4;
    const QByteArray good = WorksheetFileBytes(contents);
    QCOMPARE(ReadWorksheetFile(good).problem, WorksheetFileProblem::None);
    const QByteArray line = "\tstep\trecovery\t1\t2\t-\t0\t0.6\t0\n";
    QVERIFY(good.contains(line));
    struct Case {
      const char* name;
      QByteArray line;
    };
    const Case cases[] = {
        {"an unknown kind", "\tstep\tdryer\t1\t2\t-\t0\t0.6\t0\n"},
        {"an end the kind does not have", "\tstep\trecovery\t1\t2\tt\t0\t0.6\t0\n"},
        {"heating without an end", "\tstep\tsensible\t1\t-\t-\t0\t0.6\t0\n"},
        {"a coil to a d", "\tstep\tcoil-phi\t1\t-\td\t8\t11\t0\n"},
        {"recovery without its exhaust", "\tstep\trecovery\t1\t-\t-\t0\t0.6\t0\n"},
        {"an exhaust on another step", "\tstep\tcoil\t1\t2\t-\t0\t11\t0.1\n"},
        {"a field short", "\tstep\trecovery\t1\t2\t-\t0\t0.6\n"},
        {"a field over", "\tstep\trecovery\t1\t2\t-\t0\t0.6\t0\t0\n"},
        {"NaN", "\tstep\trecovery\t1\t2\t-\t0\tnan\t0\n"},
        {"infinity", "\tstep\tsensible\t1\t-\tt\tinf\t0\t0\n"},
    };
    for (const Case& c : cases) {
      const QByteArray altered = Altered(good, line, c.line);
      QVERIFY2(!altered.isEmpty(), c.name);
      const WorksheetFileReading reading = ReadWorksheetFile(altered);
      QVERIFY2(reading.problem == WorksheetFileProblem::Damaged, c.name);
      QVERIFY2(reading.contents.states.empty(), c.name);
    }
  }
};

}  // namespace nimbrel

QTEST_GUILESS_MAIN(nimbrel::ProcessStepsTest)
#include "process_steps_test.moc"
