// SPDX-License-Identifier: MIT
// The design document's recipes: an edit flows to every state built on the edited one, a recipe
// that gives no state marks it and its dependents, a whole worksheet moves to another pressure,
// each as one undo step; the document's door, and one owner of the file.

#include "worksheet/recipes.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <limits>

#include "calc/pairs.hpp"
#include "faults/errors.hpp"
#include "process/process.hpp"
#include "worksheet/links.hpp"
#include "worksheet/table_model.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

using testing::Describe;
using testing::Hex;
using testing::ReadAll;

constexpr double kSeaLevel = 101325;

bool SameState(const MoistAirState& a, const MoistAirState& b) { return SameBits(a, b); }

// Outdoor W and room N typed in the main window's mode 1, the mix C of 30 % fresh air, and the
// state L where the room's ε line meets 90 %.
struct Design {
  explicit Design(Worksheet& w) {
    w.AddComputed(SolveKnownCondition(DryBulbRelHumidity, 34, 0.6, kSeaLevel), kSeaLevel,
                  ComputedOrigin{DryBulbRelHumidity, 34, 0.6});
    w.AddComputed(SolveKnownCondition(DryBulbRelHumidity, 26, 0.55, kSeaLevel), kSeaLevel,
                  ComputedOrigin{DryBulbRelHumidity, 26, 0.55});
    // Copies: each addition may move the list's states.
    const WorksheetState W = w.States()[0];
    const WorksheetState N = w.States()[1];
    w.AddDerived(MixByFreshAirFraction(W.state, N.state, 0.3, kSeaLevel), kSeaLevel,
                 MixedOrigin{W.id, N.id, MixBasis::DryAirMass, 0.3, 1 - 0.3}, "C");
    w.AddDerived(HeatMoistureLineAtRelativeHumidity(N.state, 12500, kSeaLevel, 0.9), kSeaLevel,
                 EpsilonLineOrigin{N.id, 12500, EpsilonTarget::RelativeHumidity, 0.9}, "L");
  }
};

}  // namespace

class RecipesTest : public QObject {
  Q_OBJECT

 private slots:
  void AnEditOfOutdoorAirMovesTheMixAndUndoMovesItBack() {
    Worksheet w{QString()};
    Design design(w);
    const QString before = Describe(w);
    const int steps = w.UndoStack().count();
    const WorksheetTableModel table(w);
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);

    QCOMPARE(w.EditRecipe(0, ComputedOrigin{DryBulbRelHumidity, 36, 0.5}), QString());
    QCOMPARE(w.UndoStack().count(), steps + 1);
    QVERIFY(changed.count() >= 1);
    // Each state is what a fresh computation from the new W gives, to the bit.
    const MoistAirState W = SolveKnownCondition(DryBulbRelHumidity, 36, 0.5, kSeaLevel);
    const MoistAirState N = SolveKnownCondition(DryBulbRelHumidity, 26, 0.55, kSeaLevel);
    QVERIFY(SameState(w.States()[0].state, W));
    QVERIFY(SameState(w.States()[2].state, MixByFreshAirFraction(W, N, 0.3, kSeaLevel)));
    // L hangs on N alone: unchanged.
    QVERIFY(SameState(w.States()[3].state,
                      HeatMoistureLineAtRelativeHumidity(N, 12500, kSeaLevel, 0.9)));

    w.UndoStack().undo();
    QCOMPARE(Describe(w), before);
    w.UndoStack().redo();
    QVERIFY(SameState(w.States()[2].state, MixByFreshAirFraction(W, N, 0.3, kSeaLevel)));
  }

  void ARoomEditMovesTheMixAndTheEpsilonLine() {
    Worksheet w{QString()};
    Design design(w);
    // A derived state's own parameters: the ε line to 85 %.
    const std::uint64_t roomId = w.States()[1].id;
    QCOMPARE(
        w.EditRecipe(3, EpsilonLineOrigin{roomId, 12500, EpsilonTarget::RelativeHumidity, 0.85}),
        QString());
    QCOMPARE(w.EditRecipe(1, ComputedOrigin{DryBulbRelHumidity, 24, 0.5}), QString());
    const MoistAirState W = SolveKnownCondition(DryBulbRelHumidity, 34, 0.6, kSeaLevel);
    const MoistAirState N = SolveKnownCondition(DryBulbRelHumidity, 24, 0.5, kSeaLevel);
    QVERIFY(SameState(w.States()[2].state, MixByFreshAirFraction(W, N, 0.3, kSeaLevel)));
    QVERIFY(SameState(w.States()[3].state,
                      HeatMoistureLineAtRelativeHumidity(N, 12500, kSeaLevel, 0.85)));
  }

  void ARefusedRecipeMarksItsDependentsAndAFixBringsThemBack() {
    Worksheet w{QString()};
    Design design(w);
    // 20 °C air cannot hold 50 g/kg.
    const QString refusal = w.EditRecipe(1, ComputedOrigin{DryBulbHumidityRatio, 20, 50});
    QCOMPARE(refusal, QString::fromUtf8(kRelativeHumidityAboveSaturationText));
    QCOMPARE(w.States()[1].refusal, refusal);
    const QString parent = QStringLiteral("所依据的状态 2 无法计算，本状态也无法计算。");
    QCOMPARE(w.States()[2].refusal, parent);
    QCOMPARE(w.States()[3].refusal, parent);
    QCOMPARE(w.States()[0].refusal, QString());
    // Drawn nowhere: no line reaches a refused state.
    QVERIFY(WorksheetLinks(w.States(), {}).empty());

    QCOMPARE(w.EditRecipe(1, ComputedOrigin{DryBulbRelHumidity, 26, 0.55}), QString());
    for (const WorksheetState& s : w.States()) QCOMPARE(s.refusal, QString());
    QCOMPARE(WorksheetLinks(w.States(), {}).size(), std::size_t{3});
  }

  void TheWholeWorksheetMovesToAnotherPressureAsOneStep() {
    Worksheet w{QString()};
    Design design(w);
    const QString before = Describe(w);
    const int steps = w.UndoStack().count();
    w.RecomputeAt(80000);
    QCOMPARE(w.UndoStack().count(), steps + 1);
    const MoistAirState W = SolveKnownCondition(DryBulbRelHumidity, 34, 0.6, 80000);
    const MoistAirState N = SolveKnownCondition(DryBulbRelHumidity, 26, 0.55, 80000);
    for (const WorksheetState& s : w.States()) QCOMPARE(s.pressurePa, 80000.0);
    QVERIFY(SameState(w.States()[0].state, W));
    QVERIFY(SameState(w.States()[2].state, MixByFreshAirFraction(W, N, 0.3, 80000)));
    QVERIFY(
        SameState(w.States()[3].state, HeatMoistureLineAtRelativeHumidity(N, 12500, 80000, 0.9)));
    w.RecomputeAt(80000);  // nothing changes: no step
    QCOMPARE(w.UndoStack().count(), steps + 1);
    w.UndoStack().undo();
    QCOMPARE(Describe(w), before);
  }

  void AStateWhoseParentWasRemovedMovesToTheNewPressureWithItsOwnValues() {
    Worksheet w{QString()};
    Design design(w);
    w.Remove({1});  // N goes: the mix C and the point L on its ε line have nothing to follow
    const WorksheetState before = w.States()[2];
    QCOMPARE(before.name, QStringLiteral("L"));
    QCOMPARE(QString::number(before.state.SpecVolume, 'f', 4), QStringLiteral("0.8347"));
    QCOMPARE(QString::number(before.state.RelativeHumidity, 'f', 2), QStringLiteral("0.90"));
    const QString described = Describe(w);

    w.RecomputeAt(80000);
    const WorksheetState& after = w.States()[2];
    QCOMPARE(after.pressurePa, 80000.0);
    QCOMPARE(after.refusal, QString());
    // Its dry bulb and humidity ratio stay; what depends on the pressure follows it.
    QCOMPARE(Hex(after.state.DryBulbTemp), Hex(before.state.DryBulbTemp));
    QCOMPARE(Hex(after.state.HumidityRatio), Hex(before.state.HumidityRatio));
    QCOMPARE(QString::number(after.state.SpecVolume, 'f', 4), QStringLiteral("1.0572"));
    QCOMPARE(QString::number(after.state.RelativeHumidity, 'f', 2), QStringLiteral("0.71"));
    QVERIFY(
        SameState(after.state, SolveKnownCondition(DryBulbHumidityRatio, before.state.DryBulbTemp,
                                                   before.state.HumidityRatio, 80000)));
    // So it mixes with the other states at 80 kPa as one of them.
    const WorksheetState outdoor = w.States()[0];
    const MoistAirState mix =
        EvaluateRecipe(MixedOrigin{outdoor.id, after.id, MixBasis::DryAirMass, 0.5, 0.5}, 80000,
                       {&outdoor, &after});
    QVERIFY(mix.DryBulbTemp > after.state.DryBulbTemp &&
            mix.DryBulbTemp < outdoor.state.DryBulbTemp);

    // Refused where its own values give no air at the new pressure: at 200 kPa the vapour of its
    // humidity ratio would be more than saturation at its dry bulb.
    w.RecomputeAt(200000);
    QCOMPARE(w.States()[2].refusal, QString::fromUtf8(kRelativeHumidityAboveSaturationText));
    w.UndoStack().undo();
    w.UndoStack().undo();
    QCOMPARE(Describe(w), described);
  }

  void AirNoWetBulbCanDescribeIsRefusedWithItsCause() {
    // A wet bulb far below the dry bulb needs a humidity ratio below 0. The main window's chain
    // faults on it and says so in its own words; the document names the cause.
    QVERIFY_THROWS_EXCEPTION(EInvalidOp, SolveKnownCondition(DryBulbWetBulb, 40, 5, kSeaLevel));
    const StateOrigin recipes[] = {
        ComputedOrigin{DryBulbWetBulb, 40, 5},
        ComputedOrigin{DryBulbWetBulb, 60, -20},
        PairOrigin{Quantity::DryBulb, 40, Quantity::WetBulb, 5},
        PairOrigin{Quantity::WetBulb, 5, Quantity::DryBulb, 40},
    };
    for (const StateOrigin& recipe : recipes) {
      try {
        EvaluateRecipe(recipe, kSeaLevel, {});
        QFAIL("no refusal");
      } catch (const EImpossibleState& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString::fromUtf8(kNegativeHumidityRatioText));
      }
    }
    // Air that exists is still computed.
    QVERIFY(SameState(EvaluateRecipe(ComputedOrigin{DryBulbWetBulb, 30, 22}, kSeaLevel, {}),
                      SolveKnownCondition(DryBulbWetBulb, 30, 22, kSeaLevel)));
  }

  void RecomputeWalksAnyGraphWithoutRecursion() {
    // A chain of ε lines 100,000 deep: each state hangs on the one before it. A recursive walk
    // would need 100,000 frames.
    std::vector<WorksheetState> chain(100'000);
    const MoistAirState room = SolveKnownCondition(DryBulbRelHumidity, 26, 0.55, kSeaLevel);
    chain[0] = {1, room, kSeaLevel, {}, ComputedOrigin{DryBulbRelHumidity, 26, 0.55}, {}};
    for (std::size_t i = 1; i < chain.size(); ++i) {
      chain[i] = {i + 1,
                  room,
                  kSeaLevel,
                  {},
                  EpsilonLineOrigin{i, 12500, EpsilonTarget::RelativeHumidity, 0.9},
                  {}};
    }
    // The first link of the chain is refused, so every state below it is marked in one sweep.
    chain[0].origin = ComputedOrigin{DryBulbHumidityRatio, 20, 50};
    const auto changed = Recompute(chain, {1});
    QCOMPARE(changed.size(), chain.size());
    QCOMPARE(chain.back().refusal,
             QStringLiteral("所依据的状态 99999 无法计算，本状态也无法计算。"));

    // Two states that name each other, and one built on them: a cycle, which only a damaged
    // file can hold, is refused rather than followed.
    std::vector<WorksheetState> cycle(3);
    cycle[0] = {
        1, room, kSeaLevel, {}, EpsilonLineOrigin{2, 0, EpsilonTarget::SupplyTempDifference, 5},
        {}};
    cycle[1] = {
        2, room, kSeaLevel, {}, EpsilonLineOrigin{1, 0, EpsilonTarget::SupplyTempDifference, 5},
        {}};
    cycle[2] = {3, room, kSeaLevel, {}, MixedOrigin{1, 2, MixBasis::DryAirMass, 1, 1}, {}};
    QCOMPARE(Recompute(cycle, {1, 2, 3}).size(), std::size_t{3});
    for (const WorksheetState& s : cycle) {
      QCOMPARE(s.refusal, QString::fromUtf8(kRecipeCycleText));
    }

    // A state whose parent was removed has nothing to follow: it is computed from its own dry
    // bulb and humidity ratio.
    std::vector<WorksheetState> orphan(1);
    orphan[0] = {
        7, room, kSeaLevel, {}, EpsilonLineOrigin{3, 12500, EpsilonTarget::RelativeHumidity, 0.9},
        {}};
    Recompute(orphan, {7});
    QCOMPARE(orphan[0].refusal, QString());
    QVERIFY(SameState(orphan[0].state, SolveKnownCondition(DryBulbHumidityRatio, room.DryBulbTemp,
                                                           room.HumidityRatio, kSeaLevel)));
  }

  void TheDoorRefusesWhatTheFileCouldNotHold() {
    Worksheet w{QString()};
    const MoistAirState good = SolveKnownCondition(DryBulbRelHumidity, 23, 0.6, kSeaLevel);
    MoistAirState nan = good;
    nan.SpecVolume = std::numeric_limits<double>::quiet_NaN();
    MoistAirState infinite = good;
    infinite.Enthalpy = std::numeric_limits<double>::infinity();
    struct Case {
      const char* name;
      MoistAirState state;
      double pressurePa;
      const char* message;
    };
    const Case cases[] = {
        {"a NaN field", nan, kSeaLevel, kStateNotFiniteText},
        {"an infinite field", infinite, kSeaLevel, kStateNotFiniteText},
        {"a pressure of 0", good, 0, kStatePressureText},
        {"a negative pressure", good, -1, kStatePressureText},
        {"an infinite pressure", good, std::numeric_limits<double>::infinity(), kStatePressureText},
    };
    for (const Case& c : cases) {
      for (const bool derived : {false, true}) {
        try {
          if (derived) {
            w.AddDerived(c.state, c.pressurePa, ComputedOrigin{}, "X");
          } else {
            w.AddComputed(c.state, c.pressurePa);
          }
          QFAIL(c.name);
        } catch (const EImpossibleState& e) {
          QVERIFY2(QString::fromUtf8(e.what()) == QString::fromUtf8(c.message), c.name);
        }
      }
    }
    WorksheetSettings nanFlow;
    nanFlow.airFlow = std::numeric_limits<double>::quiet_NaN();
    WorksheetSettings zeroFlow;
    zeroFlow.airFlow = 0;
    WorksheetSettings infiniteLoad;
    infiniteLoad.roomLoadKw = -std::numeric_limits<double>::infinity();
    for (const WorksheetSettings& settings : {nanFlow, zeroFlow, infiniteLoad}) {
      QVERIFY_THROWS_EXCEPTION(EImpossibleState, w.SetSettings(settings));
    }
    QCOMPARE(w.Count(), 0);
    QCOMPARE(w.UndoStack().count(), 0);
  }

  void ASecondCopyReadsTheFileAndSavesNothing() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    auto first = std::make_unique<Worksheet>(dir.path());
    Design design(*first);
    first->WaitUntilSaved();
    const QByteArray saved = ReadAll(path);
    {
      Worksheet second(dir.path());
      QVERIFY(!second.Saving());
      QCOMPARE(
          second.TakeStatusMessage(),
          QStringLiteral("另一个正在运行的 Nimbrel（主机 %1 上的进程 %2）正在使用状态列表文件 ")
                  .arg(QSysInfo::machineHostName())
                  .arg(QCoreApplication::applicationPid()) +
              QDir::toNativeSeparators(path) +
              QStringLiteral("。这里只读显示它，本次的更改不会保存。如果那个 Nimbrel "
                             "已经不在运行，可以用“文件 → 接管文件…”接管它。"));
      QCOMPARE(Describe(second), Describe(*first));
      second.AddComputed(testing::AirAt(10, 0.5), kSeaLevel);
      second.Clear();
      QCOMPARE(ReadAll(path), saved);
    }
    // The owner's changes are saved as before, and once it is gone the next copy owns the file.
    first->Remove({0});
    const QString owner = Describe(*first);
    first.reset();
    Worksheet next(dir.path());
    QVERIFY(next.Saving());
    QCOMPARE(next.TakeStatusMessage(), QString());
    QCOMPARE(Describe(next), owner);
  }

  void RecipesAndRefusalsSurviveTheFile() {
    QTemporaryDir dir;
    QString saved;
    {
      Worksheet w(dir.path());
      Design design(w);
      w.EditRecipe(0, ComputedOrigin{DewPointSatHumidity, 18, 30});
      w.EditRecipe(1, ComputedOrigin{DryBulbHumidityRatio, 20, 50});  // refused, with C and L
      saved = Describe(w);
    }
    Worksheet restored(dir.path());
    QCOMPARE(Describe(restored), saved);
    // The restored recipes work: fixing N brings C and L back.
    QCOMPARE(restored.EditRecipe(1, ComputedOrigin{DryBulbRelHumidity, 26, 0.55}), QString());
    QCOMPARE(restored.States()[3].refusal, QString());
  }

  // A state of two quantities keeps them as its recipe: moved to another pressure it is what
  // SolveFromPair gives there, a pair that gives no state is refused with the library's sentence,
  // and the file keeps the quantities in its own words.
  void APairRecipeFollowsThePressureAndSurvivesTheFile() {
    struct Case {
      const char* name;
      PairOrigin recipe;
      const char* words;  // the recipe as the file writes it
    };
    const Case cases[] = {
        {"a sling psychrometer's wet bulb and φ",
         {Quantity::WetBulb, 20, Quantity::RelativeHumidity, 0.6},
         "\tpair\tts\t20\tphi\t0.6\n"},
        {"a logger's dew point and the room's enthalpy",
         {Quantity::DewPoint, 12.5, Quantity::Enthalpy, 48},
         "\tpair\ttl\t12.5\th\t48\n"},
        {"a relative humidity before a dry bulb",
         {Quantity::RelativeHumidity, 0.5, Quantity::DryBulb, 30},
         "\tpair\tphi\t0.5\tt\t30\n"},
        {"an exact pair, d with h",
         {Quantity::HumidityRatio, 9.5, Quantity::Enthalpy, 45},
         "\tpair\td\t9.5\th\t45\n"},
    };
    const auto solve = [](const PairOrigin& r, double p) {
      return SolveFromPair(r.first, r.firstValue, r.second, r.secondValue, p);
    };
    QTemporaryDir dir;
    QString saved;
    {
      Worksheet w(dir.path());
      for (const Case& c : cases) {
        w.AddDerived(solve(c.recipe, kSeaLevel), kSeaLevel, c.recipe, QString::fromUtf8(c.name));
      }
      w.WaitUntilSaved();
      const QByteArray file = ReadAll(QDir(dir.path()).filePath("worksheet.txt"));
      for (const Case& c : cases) QVERIFY2(file.contains(c.words), c.name);

      const int steps = w.UndoStack().count();
      w.RecomputeAt(80000);
      QCOMPARE(w.UndoStack().count(), steps + 1);
      for (std::size_t i = 0; i < std::size(cases); ++i) {
        QVERIFY2(SameState(w.States()[i].state, solve(cases[i].recipe, 80000)), cases[i].name);
        QCOMPARE(w.States()[i].pressurePa, 80000.0);
      }

      // Refused pairs mark the state with the library's own sentence and keep its values.
      const MoistAirState kept = w.States()[0].state;
      QCOMPARE(w.EditRecipe(0, PairOrigin{Quantity::DewPoint, 10, Quantity::HumidityRatio, 8}),
               QString::fromUtf8(kPairDewPointHumidityRatioText));
      QVERIFY(SameState(w.States()[0].state, kept));
      QCOMPARE(w.EditRecipe(0, PairOrigin{Quantity::Enthalpy, 50, Quantity::Enthalpy, 50}),
               QString::fromUtf8(kPairSameQuantityText));
      QCOMPARE(w.States()[0].refusal, QString::fromUtf8(kPairSameQuantityText));
      saved = Describe(w);
    }
    Worksheet restored(dir.path());
    QCOMPARE(restored.TakeStatusMessage(), QString());
    QCOMPARE(Describe(restored), saved);
    // The restored recipe works: a pair that gives a state brings it back.
    const PairOrigin fixed{Quantity::SpecVolume, 1.1, Quantity::DryBulb, 30};
    QCOMPARE(restored.EditRecipe(0, fixed), QString());
    QVERIFY(SameState(restored.States()[0].state, solve(fixed, 80000)));

    // A quantity the format has no word for is damage, as any unreadable line is.
    WorksheetContents contents;
    contents.nextId = 2;
    contents.states.push_back({1, solve(fixed, 80000), 80000, {}, fixed, {}});
    QByteArray bytes = WorksheetFileBytes(contents);
    QVERIFY(bytes.contains("\tpair\tv\t1.1\tt\t30\n"));
    QCOMPARE(ReadWorksheetFile(bytes).problem, WorksheetFileProblem::None);
    bytes.replace("\tpair\tv\t", "\tpair\tw\t");
    const qsizetype endAt = bytes.lastIndexOf("end\t");
    bytes = bytes.left(endAt) + "end\t1\t" +
            QByteArray::number(Crc32(bytes.left(endAt)), 16).rightJustified(8, '0') + "\n";
    QCOMPARE(ReadWorksheetFile(bytes).problem, WorksheetFileProblem::Damaged);
  }

  void AFirstVersionFileIsUpgraded() {
    // A version-1 file recorded no mode: its computed states get their own t and d as recipe.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("worksheet.txt");
    const MoistAirState s = SolveKnownCondition(DryBulbRelHumidity, 23, 0.6, kSeaLevel);
    WorksheetContents contents;
    contents.nextId = 2;
    contents.states.push_back({1, s, kSeaLevel, QStringLiteral("N"), ComputedOrigin{}, {}});
    QByteArray v1 = WorksheetFileBytes(contents);
    // Back to the first version's words: no refusal field, "computed" alone.
    v1.replace("NIMBREL-WORKSHEET\t3\n", "NIMBREL-WORKSHEET\t1\n");
    v1.replace("\tN\t-\tcomputed\t3\t0\t0\n", "\tN\tcomputed\n");
    // and no particulars after the states.
    const qsizetype projectAt = v1.indexOf("\nproject\t") + 1;
    v1.remove(projectAt, v1.lastIndexOf("end\t") - projectAt);
    const qsizetype endAt = v1.lastIndexOf("end\t");
    v1 = v1.left(endAt) + "end\t1\t" +
         QByteArray::number(Crc32(v1.left(endAt)), 16).rightJustified(8, '0') + "\n";
    QVERIFY(testing::WriteAll(path, v1));
    Worksheet w(dir.path());
    QCOMPARE(w.TakeStatusMessage(), QString());
    QCOMPARE(w.Count(), 1);
    // Its values are those its recipe gives: the same state as the table shows it.
    QVERIFY(SameState(w.States()[0].state, SolveKnownCondition(DryBulbHumidityRatio, s.DryBulbTemp,
                                                               s.HumidityRatio, kSeaLevel)));
    QCOMPARE(QString::number(w.States()[0].state.RelativeHumidity * 100, 'f', 2),
             QStringLiteral("60.00"));
    const auto& recipe = std::get<ComputedOrigin>(w.States()[0].origin);
    QCOMPARE(recipe.mode, int{DryBulbHumidityRatio});
    QCOMPARE(Hex(recipe.first), Hex(s.DryBulbTemp));
    QCOMPARE(Hex(recipe.second), Hex(s.HumidityRatio));
    // Moved to 80 kPa it is the state of that t and d there.
    w.RecomputeAt(80000);
    QVERIFY(SameState(w.States()[0].state, SolveKnownCondition(DryBulbHumidityRatio, s.DryBulbTemp,
                                                               s.HumidityRatio, 80000)));
    w.WaitUntilSaved();
    QVERIFY(ReadAll(path).startsWith("NIMBREL-WORKSHEET\t3\n"));
  }
};

}  // namespace nimbrel

QTEST_GUILESS_MAIN(nimbrel::RecipesTest)
#include "recipes_test.moc"
