// SPDX-License-Identifier: MIT
// System designs in the design document: each design's chain is the process library's design to
// the bit, added as one undo step; a fresh-air volume meets its defining relation; an edit of W,
// or of the design's inputs on every state of it at once, moves the whole chain as one step and
// undo takes it back; a design the new inputs cannot give marks the chain with the library's own
// sentence; the saved file keeps every input; the chart's lines follow the chain; the load table
// copies and exports as the clipboard and a spreadsheet take it.

#include "worksheet/designs.hpp"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <vector>

#include "faults/errors.hpp"
#include "process/systems.hpp"
#include "worksheet/links.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::AirAt;
using testing::Describe;
using P = DesignPoint;

constexpr double kSeaLevel = 101325;

// W = kg/h over 3600, as the room's moisture load is defined, rounded once.
double PerSecond(double kgPerH) { return static_cast<double>(kgPerH / 3600.0L); }

// The design inputs of the worked examples: summer W 34 °C / 60 %, N 26 °C / 55 %, Q = 25 kW,
// W = 9 kg/h, x = 20 %, φ_L = 90 %; winter W −27 °C / 70 %, N 20 °C / 45 %, Q = −15 kW,
// W = 3.6 kg/h, G = 2.2626 kg/s, x = 30 %.
DesignOrigin Summer(SystemDesign design, std::optional<double> dt) {
  DesignOrigin d;
  d.design = design;
  d.heatKw = 25;
  d.moistureKgPerH = 9;
  d.freshAir = 0.2;
  d.supplyTempDifference = dt;
  return d;
}

DesignOrigin Winter(Humidifier humidifier) {
  DesignOrigin d;
  d.design = SystemDesign::PrimaryReturnWinter;
  d.heatKw = -15;
  d.moistureKgPerH = 3.6;
  d.freshAir = 0.3;
  d.humidifier = humidifier;
  d.supplyMassKgPerS = 2.2626;
  return d;
}

struct Expected {
  std::vector<std::pair<DesignPoint, MoistAirState>> points;
  double g = 0;
};

DesignOrigin FanCoil(FreshAirTreatment treatment, std::optional<double> dt) {
  DesignOrigin d = Summer(SystemDesign::FanCoilWithFreshAir, dt);
  d.freshAirBasis = FreshAirBasis::MassKgPerS;
  d.freshAir = 0.5;
  d.treatment = treatment;
  return d;
}

DesignOrigin OnceThrough(DesignOrigin d, SystemDesign design) {
  d.design = design;
  d.freshAir = 1;
  return d;
}

DesignOrigin Preheated(DesignOrigin d, double preheatTempC) {
  d.preheatTempC = preheatTempC;
  return d;
}

bool IsWinter(const DesignOrigin& d) {
  return d.design == SystemDesign::PrimaryReturnWinter ||
         d.design == SystemDesign::OnceThroughWinter;
}

// The library's own design for `d`, called here with the inputs spelt out.
Expected LibraryDesign(const DesignOrigin& d, const MoistAirState& w, const MoistAirState& n) {
  const RoomLoads loads{d.heatKw, PerSecond(d.moistureKgPerH)};
  const bool onceThrough =
      d.design == SystemDesign::OnceThroughSummer || d.design == SystemDesign::OnceThroughWinter;
  const double x = onceThrough ? 1 : d.freshAir;
  if (IsWinter(d)) {
    const WinterDesign r = PrimaryReturnWinter(
        {w, n, loads, d.supplyMassKgPerS, x, d.humidifier, 0.9, d.steamTempC, d.preheatTempC},
        kSeaLevel);
    Expected e{{}, d.supplyMassKgPerS};
    if (d.preheatTempC && *d.preheatTempC > w.DryBulbTemp)
      e.points.push_back({P::Preheated, r.Preheated});
    if (!onceThrough) e.points.push_back({P::Mix, r.Mix});
    if (d.humidifier != Humidifier::None && r.HeaterKw > 0)
      e.points.push_back({P::Heated, r.Heated});
    if (d.humidifier == Humidifier::WaterSpray) e.points.push_back({P::CoilLeaving, r.Humidified});
    e.points.push_back({P::Supply, r.Supply});
    return e;
  }
  if (d.design == SystemDesign::FanCoilWithFreshAir) {
    // G depends on neither the fresh air nor its treatment: a fraction is of the G of any.
    FanCoilDesignInput in{
        w, n, loads, 0.5, FreshAirTreatment::ToRoomEnthalpy, d.supplyTempDifference, 0.9};
    if (d.freshAirBasis == FreshAirBasis::Fraction) {
      in.FreshAirMassKgPerS = d.freshAir * FanCoilWithFreshAir(in, kSeaLevel).SupplyMassKgPerS;
    } else {
      in.FreshAirMassKgPerS = d.freshAir;
    }
    in.Treatment = d.treatment;
    const FanCoilDesign r = FanCoilWithFreshAir(in, kSeaLevel);
    return {{{P::CoilLeaving, r.FreshAirLeaving},
             {P::FanCoilLeaving, r.FanCoilLeaving},
             {P::Supply, r.Supply}},
            r.SupplyMassKgPerS};
  }
  const SummerDesignInput in{w, n, loads, x, d.supplyTempDifference, 0.9};
  if (d.design == SystemDesign::SecondaryReturnSummer) {
    const SecondaryReturnDesign r = SecondaryReturnSummer(in, kSeaLevel);
    return {{{P::Mix, r.Mix}, {P::CoilLeaving, r.CoilLeaving}, {P::Supply, r.Supply}},
            r.SupplyMassKgPerS};
  }
  const SummerDesign r = PrimaryReturnSummer(in, kSeaLevel);
  Expected e{{}, r.SupplyMassKgPerS};
  if (!onceThrough) e.points.push_back({P::Mix, r.Mix});
  e.points.push_back({P::CoilLeaving, r.CoilLeaving});
  if (d.supplyTempDifference) e.points.push_back({P::Supply, r.Supply});
  return e;
}

struct Case {
  const char* name;
  DesignOrigin inputs;
  bool winter;
  const char* names;  // the names of the chain's states, in list order
};

const Case kCases[] = {
    {"一次回风 at the machine dew point", Summer(SystemDesign::PrimaryReturnSummer, std::nullopt),
     false, "C L"},
    {"一次回风 with Δt₀ and reheat", Summer(SystemDesign::PrimaryReturnSummer, 8), false, "C L O"},
    {"二次回风", Summer(SystemDesign::SecondaryReturnSummer, 8), false, "C L O"},
    {"winter with a water spray", Winter(Humidifier::WaterSpray), true, "C M L O"},
    {"winter with steam", Winter(Humidifier::Steam), true, "C M O"},
    {"fan coils, fresh air to the room's enthalpy", FanCoil(FreshAirTreatment::ToRoomEnthalpy, 8),
     false, "L M O"},
    {"fan coils, fresh air to the room's humidity ratio, at the machine dew point",
     FanCoil(FreshAirTreatment::ToRoomHumidityRatio, std::nullopt), false, "L M O"},
    {"fan coils, the fresh air takes the room's moisture",
     FanCoil(FreshAirTreatment::ToTakeRoomMoisture, 8), false, "L M O"},
    {"直流式, summer, with reheat",
     OnceThrough(Summer(SystemDesign::PrimaryReturnSummer, 8), SystemDesign::OnceThroughSummer),
     false, "L O"},
    {"直流式, winter, steam",
     OnceThrough(Winter(Humidifier::Steam), SystemDesign::OnceThroughWinter), true, "M O"},
    {"winter, heating only", Winter(Humidifier::None), true, "C O"},
    {"winter, preheat and spray: the preheated mix needs no first heater",
     Preheated(Winter(Humidifier::WaterSpray), 5), true, "W' C L O"},
    {"winter, preheat and steam", Preheated(Winter(Humidifier::Steam), 5), true, "W' C M O"},
};

// W and N of the season, computed as the main window computes them.
void AddOutdoorAndRoom(Worksheet& w, bool winter) {
  const auto add = [&w](double t, double phi) {
    w.AddComputed(AirAt(t, phi), kSeaLevel, ComputedOrigin{DryBulbRelHumidity, t, phi});
  };
  if (winter) {
    add(-27, 0.7);
    add(20, 0.45);
  } else {
    add(34, 0.6);
    add(26, 0.55);
  }
  w.Rename(0, "W");
  w.Rename(1, "N");
}

std::vector<int> AddDesign(Worksheet& w, const DesignOrigin& d) {
  return w.AddDerivedStates(NewDesignStates(d, w.States()[0], w.States()[1], w.NextId()));
}

QString Names(const Worksheet& w, int from) {
  QStringList names;
  for (int row = from; row < w.Count(); ++row) {
    names << w.States()[static_cast<std::size_t>(row)].name;
  }
  return names.join(u' ');
}

}  // namespace

class DesignsTest : public QObject {
  Q_OBJECT

  static void CaseRows() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(std::size(kCases)); ++i) {
      QTest::newRow(kCases[i].name) << i;
    }
  }

 private slots:
  // Each design adds its chain as one step, named as the textbooks name it; every state is the
  // library's to the bit, and computing it again from its recipe changes no bit.
  void eachDesignAddsTheLibrarysChainAsOneStep_data() { CaseRows(); }
  void eachDesignAddsTheLibrarysChainAsOneStep() {
    QFETCH(int, index);
    {
      const Case& c = kCases[index];
      Worksheet w{QString()};
      AddOutdoorAndRoom(w, c.winter);
      const int steps = w.UndoStack().count();
      const std::vector<int> rows = AddDesign(w, c.inputs);
      QCOMPARE(w.UndoStack().count(), steps + 1);
      QCOMPARE(Names(w, 2), QString::fromUtf8(c.names));
      const Expected expected = LibraryDesign(c.inputs, w.States()[0].state, w.States()[1].state);
      QCOMPARE(rows.size(), expected.points.size());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const WorksheetState& s = w.States()[static_cast<std::size_t>(rows[i])];
        const auto& d = std::get<DesignOrigin>(s.origin);
        QCOMPARE(d.role, expected.points[i].first);
        QCOMPARE(d.chain, w.States()[2].id);
        QVERIFY2(SameBits(s.state, expected.points[i].second), c.name);
      }
      std::vector<WorksheetState> again = w.States();
      QVERIFY(Recompute(again, {w.States()[0].id, w.States()[1].id}).empty());
      w.UndoStack().undo();
      QCOMPARE(w.Count(), 2);
    }
  }

  // A fresh-air volume V gives the x of its definition, V = x·G·v_W·3600, and then the very
  // design a fraction x gives.
  void aFreshAirVolumeIsTheFractionOfItsDefinition_data() { CaseRows(); }
  void aFreshAirVolumeIsTheFractionOfItsDefinition() {
    QFETCH(int, index);
    {
      const Case& c = kCases[index];
      Worksheet w{QString()};
      AddOutdoorAndRoom(w, c.winter);
      const MoistAirState& outdoor = w.States()[0].state;
      if (c.inputs.design == SystemDesign::OnceThroughSummer ||
          c.inputs.design == SystemDesign::OnceThroughWinter) {
        // All outdoor air, whatever the fresh-air field holds.
        DesignOrigin byVolume = c.inputs;
        byVolume.freshAirBasis = FreshAirBasis::VolumeM3PerH;
        byVolume.freshAir = 1500;
        QCOMPARE(RunDesign(byVolume, outdoor, w.States()[1].state, kSeaLevel).freshAirFraction,
                 1.0);
        return;
      }
      DesignOrigin byVolume = c.inputs;
      byVolume.freshAirBasis = FreshAirBasis::VolumeM3PerH;
      byVolume.freshAir = 1500;
      const DesignOutcome o = RunDesign(byVolume, outdoor, w.States()[1].state, kSeaLevel);
      const double volume = o.freshAirFraction * o.supplyMassKgPerS * outdoor.SpecVolume * 3600;
      QVERIFY2(std::fabs(volume - 1500) < 1500 * 1e-12, qPrintable(QString::number(volume)));
      DesignOrigin byFraction = c.inputs;
      byFraction.freshAirBasis = FreshAirBasis::Fraction;
      byFraction.freshAir = o.freshAirFraction;
      const Expected expected = LibraryDesign(byFraction, outdoor, w.States()[1].state);
      QCOMPARE(o.supplyMassKgPerS, expected.g);
      for (const auto& [point, state] : expected.points) {
        QVERIFY(SameBits(DesignPointState(o, point), state));
      }
    }
  }

  void aFreshAirVolumeOfNoneIsRefused() {
    Worksheet w{QString()};
    AddOutdoorAndRoom(w, false);
    DesignOrigin none = kCases[1].inputs;
    none.freshAirBasis = FreshAirBasis::VolumeM3PerH;
    none.freshAir = 0;
    QVERIFY_THROWS_EXCEPTION(EImpossibleState, AddDesign(w, none));
    try {
      AddDesign(w, none);
    } catch (const EImpossibleState& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QString("新风量必须大于0：请输入新风量（m³/h）"));
    }
    QCOMPARE(w.Count(), 2);
  }

  // An edit of the outdoor state moves every state of the design to what a new design from the
  // new W gives, as one step; undo gives back the list exactly.
  void anEditOfOutdoorAirMovesTheWholeChain() {
    Worksheet w{QString()};
    AddOutdoorAndRoom(w, false);
    AddDesign(w, kCases[2].inputs);  // 二次回风
    const QString before = Describe(w);
    const int steps = w.UndoStack().count();

    QCOMPARE(w.EditRecipe(0, ComputedOrigin{DryBulbRelHumidity, 35, 0.55}), QString());
    QCOMPARE(w.UndoStack().count(), steps + 1);
    const Expected expected = LibraryDesign(kCases[2].inputs, AirAt(35, 0.55), AirAt(26, 0.55));
    for (std::size_t i = 0; i < expected.points.size(); ++i) {
      QVERIFY(SameBits(w.States()[2 + i].state, expected.points[i].second));
    }
    w.UndoStack().undo();
    QCOMPARE(Describe(w), before);
  }

  // New inputs given to every state of the design are one step; a design they cannot give marks
  // every state of it with the library's sentence, word for word, and keeps their values.
  void newInputsOnEveryStateAreOneStep() {
    Worksheet w{QString()};
    AddOutdoorAndRoom(w, false);
    const std::vector<int> rows = AddDesign(w, kCases[1].inputs);
    const QString before = Describe(w);
    const auto withLoad = [&](double heatKw) {
      std::vector<StateOrigin> origins;
      for (const int row : rows) {
        auto d = std::get<DesignOrigin>(w.States()[static_cast<std::size_t>(row)].origin);
        d.heatKw = heatKw;
        origins.emplace_back(d);
      }
      return origins;
    };
    const int steps = w.UndoStack().count();
    QCOMPARE(w.EditRecipes(rows, withLoad(30)), QString());
    QCOMPARE(w.UndoStack().count(), steps + 1);
    DesignOrigin changed = kCases[1].inputs;
    changed.heatKw = 30;
    const Expected expected = LibraryDesign(changed, AirAt(34, 0.6), AirAt(26, 0.55));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      QVERIFY(
          SameBits(w.States()[static_cast<std::size_t>(rows[i])].state, expected.points[i].second));
    }

    const MoistAirState kept = w.States()[2].state;
    QCOMPARE(w.EditRecipes(rows, withLoad(-5)),
             QString("夏季设计的室内冷负荷Q必须大于0：请输入房间的得热量（kW）"));
    for (const int row : rows) {
      QCOMPARE(w.States()[static_cast<std::size_t>(row)].refusal,
               QString("夏季设计的室内冷负荷Q必须大于0：请输入房间的得热量（kW）"));
    }
    QVERIFY(SameBits(w.States()[2].state, kept));
    QVERIFY(WorksheetLinks(w.States(), {}).empty());  // a refused chain is drawn nowhere
    w.UndoStack().undo();
    w.UndoStack().undo();
    QCOMPARE(Describe(w), before);
  }

  // The saved file keeps every input of every design, and each state's point, to the bit.
  void theSavedFileKeepsEveryInput() {
    QTemporaryDir dir;
    QString saved;
    {
      Worksheet w(dir.path());
      AddOutdoorAndRoom(w, false);
      AddDesign(w, kCases[0].inputs);
      DesignOrigin byVolume = kCases[2].inputs;
      byVolume.freshAirBasis = FreshAirBasis::VolumeM3PerH;
      byVolume.freshAir = 1234.5;
      byVolume.machineDewPointRelativeHumidity = 0.95;
      AddDesign(w, byVolume);
      w.AddComputed(AirAt(-27, 0.7), kSeaLevel);
      w.AddComputed(AirAt(20, 0.45), kSeaLevel);
      DesignOrigin steam = Winter(Humidifier::Steam);
      steam.steamTempC = 110.5;
      w.AddDerivedStates(NewDesignStates(steam, w.States()[7], w.States()[8], w.NextId()));
      saved = Describe(w);
    }
    const QByteArray file = testing::ReadAll(QDir(dir.path()).filePath(kWorksheetFileName));
    QVERIFY(
        file.contains("\tC\t-\tdesign\tsummer-primary\t1\t2\t3\tC\t25\t9\tx\t0.2\t-\t0.9\t"
                      "spray\t100\t0\troom-h\t-\n"));
    QVERIFY(
        file.contains("\tdesign\tsummer-secondary\t1\t2\t5\tO\t25\t9\tm3/h\t1234.5\t8\t0.95\t"));
    QVERIFY(
        file.contains("\tdesign\twinter-primary\t8\t9\t10\tM\t-15\t3.6\tx\t0.3\t-\t0.9\tsteam\t"
                      "110.5\t2.2626\troom-h\t-\n"));
    Worksheet restored(dir.path());
    QCOMPARE(Describe(restored), saved);
    QVERIFY(restored.TakeStatusMessage().isEmpty());
  }

  // The chart joins each state of the chain to the one before it: a mix to its two streams, a
  // coil, heater, humidifier or reheat as a step. 二次回风's supply is the mix of L and N.
  void theLinesFollowTheChain() {
    struct Line {
      int from;
      int to;
      ChartLinkKind kind;
    };
    const auto sorted = [](std::vector<ChartLink> links) {
      std::sort(links.begin(), links.end(), [](const ChartLink& a, const ChartLink& b) {
        return std::tie(a.to, a.from) < std::tie(b.to, b.from);
      });
      return links;
    };
    const auto check = [&](const DesignOrigin& d, bool winter, std::vector<Line> lines) {
      Worksheet w{QString()};
      AddOutdoorAndRoom(w, winter);
      AddDesign(w, d);
      const std::vector<ChartLink> links = sorted(WorksheetLinks(w.States(), {}));
      QCOMPARE(links.size(), lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        QCOMPARE(links[i].from, static_cast<std::size_t>(lines[i].from));
        QCOMPARE(links[i].to, static_cast<std::size_t>(lines[i].to));
        QCOMPARE(links[i].kind, lines[i].kind);
      }
    };
    constexpr auto kMix = ChartLinkKind::MixParent;
    constexpr auto kStep = ChartLinkKind::Process;
    constexpr auto kRoom = ChartLinkKind::EpsilonLine;  // the supply into the room, O → N
    // W 0, N 1, then the chain.
    check(kCases[1].inputs, false,
          {{4, 1, kRoom}, {0, 2, kMix}, {1, 2, kMix}, {2, 3, kStep}, {3, 4, kStep}});
    // 露点送风: L is the supply state.
    check(kCases[0].inputs, false, {{3, 1, kRoom}, {0, 2, kMix}, {1, 2, kMix}, {2, 3, kStep}});
    check(kCases[2].inputs, false,
          {{4, 1, kRoom}, {0, 2, kMix}, {1, 2, kMix}, {2, 3, kStep}, {1, 4, kMix}, {3, 4, kMix}});
    check(kCases[3].inputs, true,
          {{5, 1, kRoom}, {0, 2, kMix}, {1, 2, kMix}, {2, 3, kStep}, {3, 4, kStep}, {4, 5, kStep}});
    check(kCases[4].inputs, true,
          {{4, 1, kRoom}, {0, 2, kMix}, {1, 2, kMix}, {2, 3, kStep}, {3, 4, kStep}});
    // Fan coils: W → L, N → M, and O the mix of L and M.
    check(kCases[5].inputs, false,
          {{4, 1, kRoom}, {0, 2, kStep}, {1, 3, kStep}, {2, 4, kMix}, {3, 4, kMix}});
    // 直流式: the coil takes the outdoor air itself.
    check(kCases[8].inputs, false, {{3, 1, kRoom}, {0, 2, kStep}, {2, 3, kStep}});
    // Heating only: C heated straight to O.
    check(kCases[10].inputs, true, {{3, 1, kRoom}, {0, 2, kMix}, {1, 2, kMix}, {2, 3, kStep}});
    // Preheat, and a spray from the mix when it needs no first heater.
    check(kCases[11].inputs, true,
          {{5, 1, kRoom}, {0, 2, kStep}, {1, 3, kMix}, {2, 3, kMix}, {3, 4, kStep}, {4, 5, kStep}});
    // One state chosen: the step that led to it.
    Worksheet w{QString()};
    AddOutdoorAndRoom(w, false);
    AddDesign(w, kCases[1].inputs);
    QCOMPARE(ChosenProcess(w.States(), {4}), std::optional<ProcessRows>(ProcessRows{3, 4}));
    QCOMPARE(ChosenProcess(w.States(), {2}), std::nullopt);  // a mix has two streams
  }

  // The load table: its rows, its room check G·(h_N − h_O) against Q, and its text for the
  // clipboard and for a spreadsheet.
  void theLoadTableChecksTheRoomAndCopies() {
    Worksheet w{QString()};
    AddOutdoorAndRoom(w, false);
    const DesignOrigin d = kCases[1].inputs;
    const DesignOutcome o = RunDesign(d, w.States()[0].state, w.States()[1].state, kSeaLevel);
    const SummerDesign r = PrimaryReturnSummer(
        {w.States()[0].state, w.States()[1].state, {25, PerSecond(9)}, 0.2, 8, 0.9}, kSeaLevel);
    const double check = r.SupplyMassKgPerS * (w.States()[1].state.Enthalpy - r.Supply.Enthalpy);
    QVERIFY(std::fabs(o.roomCheckKw - check) <= 1e-12 * 25);
    QVERIFY(std::fabs(o.roomCheckKw - 25) <= 1e-9 * 25);
    QCOMPARE(o.coilKw, r.CoilKw);
    const std::vector<DesignLoadRow> rows = DesignLoadRows(d, o);
    const QString tsv = DesignLoadsTsv(rows);
    const QStringList lines = tsv.split(u'\n');
    QCOMPARE(lines.size(), static_cast<qsizetype>(rows.size()) + 2);  // and the last "\n"
    QCOMPARE(lines[0], QString("项目\t数值\t单位"));
    QCOMPARE(lines[1],
             QString("送风量 G\t%1\tkg/s").arg(QString::number(r.SupplyMassKgPerS, 'f', 4)));
    QVERIFY(lines.contains(QString("表冷器冷量\t%1\tkW").arg(QString::number(r.CoilKw, 'f', 3))));
    QVERIFY(lines.contains(QString("一次加热量\t—\tkW")));
    QVERIFY(lines.contains(QString("校核 G·(h_N − h_O)\t25.000\tkW")));
    {
      testing::WithDecimalMark comma(',');
      QVERIFY(DesignLoadsTsv(rows).contains(QString("室内负荷 Q\t25,000\tkW\n")));
      const QByteArray csv = DesignLoadsCsv(rows);
      QVERIFY(csv.startsWith("\xEF\xBB\xBF项目,数值,单位\r\n"));
      QVERIFY(csv.contains("室内负荷 Q,25.000,kW\r\n"));
      QVERIFY(csv.contains("一次加热量,—,kW\r\n"));
    }
  }
};

}  // namespace nimbrel

QTEST_GUILESS_MAIN(nimbrel::DesignsTest)
#include "designs_test.moc"
