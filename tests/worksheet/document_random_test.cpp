// SPDX-License-Identifier: MIT
// The design document driven at random, several seeds: additions, mixes and ε lines, removals,
// renames, recipe edits (some refused), CSV imports, settings, moves to another pressure, undo
// and redo, compared after every step against a reference list kept by the test:
//   - the ids and names in order are the reference's;
//   - undo and redo give back exactly the document they returned to;
//   - every state that is not refused is what its recipe gives from its parents, computed here
//     through the library, and every refused one has a refused recipe or parent;
//   - the file read back equals the document in memory.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <unordered_map>

#include "process/process.hpp"
#include "worksheet/csv_io.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"
#include "worksheet_test_support.hpp"

namespace nimbrel {
namespace {

struct Entry {
  std::uint64_t id;
  QString name;
  friend bool operator==(const Entry&, const Entry&) = default;
};
using Reference = std::vector<Entry>;

Reference ReferenceOf(const Worksheet& w) {
  Reference r;
  for (const WorksheetState& s : w.States()) r.push_back({s.id, s.name});
  return r;
}

std::optional<MoistAirState> Kept(const WorksheetState& s) {
  return s.refusal.isEmpty() ? std::optional<MoistAirState>(s.state) : std::nullopt;
}

// What a state's recipe gives from its parents, computed here through the library. A state whose
// parent was removed has nothing to follow and stays as it was, refused or not.
std::optional<MoistAirState> Expected(
    const WorksheetState& s, const std::unordered_map<std::uint64_t, const WorksheetState*>& byId) {
  try {
    if (const auto* c = std::get_if<ComputedOrigin>(&s.origin)) {
      return SolveKnownCondition(static_cast<KnownConditionMode>(c->mode), c->first, c->second,
                                 s.pressurePa);
    }
    if (const auto* m = std::get_if<MixedOrigin>(&s.origin)) {
      const auto a = byId.find(m->parentA);
      const auto b = byId.find(m->parentB);
      if (a == byId.end() || b == byId.end()) return Kept(s);
      if (!a->second->refusal.isEmpty() || !b->second->refusal.isEmpty()) return std::nullopt;
      return MixStreams(a->second->state, m->amountA, b->second->state, m->amountB, s.pressurePa);
    }
    if (const auto* e = std::get_if<EpsilonLineOrigin>(&s.origin)) {
      const auto from = byId.find(e->from);
      if (from == byId.end()) return Kept(s);
      if (!from->second->refusal.isEmpty()) return std::nullopt;
      return HeatMoistureLineAtRelativeHumidity(from->second->state, e->epsilon, s.pressurePa,
                                                e->targetValue);
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return s.state;  // other kinds are checked by their own suites
}

}  // namespace

class DocumentRandomTest : public QObject {
  Q_OBJECT

 private slots:
  void RandomStepsKeepTheDocumentTheFileAndTheHistoryTrue() {
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
      QTemporaryDir dir;
      Worksheet w(dir.path());
      std::mt19937 random(seed);
      const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
      const auto real = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
      };
      std::vector<QString> history{testing::Describe(w)};
      std::size_t at = 0;
      int steps = 0;
      // A change that made an undo step: the history beyond this point is gone.
      const auto pushed = [&] {
        history.resize(at + 1);
        history.push_back(testing::Describe(w));
        ++at;
      };
      for (int step = 0; step < 300; ++step) {
        const int count = w.Count();
        const int undoBefore = w.UndoStack().index();
        Reference expected = ReferenceOf(w);
        const QString context = QStringLiteral("seed %1 step %2").arg(seed).arg(step);
        switch (pick(10)) {
          case 0:
          case 1: {  // 计算 in the main window
            const double t = real(-10, 40);
            const double phi = real(0.1, 1.0);
            const double p = pick(4) == 0 ? 80000 : 101325;
            if (w.AddComputed(SolveKnownCondition(DryBulbRelHumidity, t, phi, p), p,
                              ComputedOrigin{DryBulbRelHumidity, t, phi})) {
              expected.push_back({w.States().back().id, {}});
            }
            break;
          }
          case 2: {  // a mix of two states at one pressure, neither refused
            if (count < 2) break;
            const int first = pick(count);
            const auto [pa, pb] = testing::MixablePair(w, first, pick(count));
            if (pa == nullptr) break;
            const WorksheetState& a = *pa;
            const WorksheetState& b = *pb;
            const double x = real(0.05, 0.95);
            try {
              const MoistAirState mixed = MixByFreshAirFraction(a.state, b.state, x, a.pressurePa);
              w.AddDerived(mixed, a.pressurePa,
                           MixedOrigin{a.id, b.id, MixBasis::DryAirMass, x, 1 - x},
                           QStringLiteral("C%1").arg(step));
              expected.push_back({w.States().back().id, QStringLiteral("C%1").arg(step)});
            } catch (const EImpossibleState&) {
            }
            break;
          }
          case 3: {  // an ε line through a state
            if (count == 0) break;
            const WorksheetState& room = w.States()[static_cast<std::size_t>(pick(count))];
            if (!room.refusal.isEmpty()) break;
            try {
              const MoistAirState s =
                  HeatMoistureLineAtRelativeHumidity(room.state, 12500, room.pressurePa, 0.9);
              w.AddDerived(s, room.pressurePa,
                           EpsilonLineOrigin{room.id, 12500, EpsilonTarget::RelativeHumidity, 0.9},
                           QStringLiteral("L%1").arg(step));
              expected.push_back({w.States().back().id, QStringLiteral("L%1").arg(step)});
            } catch (const EImpossibleState&) {
            }
            break;
          }
          case 4: {  // Delete on a few rows
            if (count == 0) break;
            QList<int> rows{pick(count), pick(count)};
            w.Remove(rows);
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            for (auto r = rows.rbegin(); r != rows.rend(); ++r)
              expected.erase(expected.begin() + *r);
            break;
          }
          case 5: {  // a name typed in place
            if (count == 0) break;
            const int row = pick(count);
            const QString name = QStringLiteral("N%1").arg(step);
            w.Rename(row, name);
            expected[static_cast<std::size_t>(row)].name = name;
            break;
          }
          case 6: {  // a computed state's values edited, now and then to air that cannot exist
            const std::vector<int> computed = testing::ComputedRows(w);
            if (computed.empty()) break;
            const int row =
                computed[static_cast<std::size_t>(pick(static_cast<int>(computed.size())))];
            const bool impossible = pick(4) == 0;
            w.EditRecipe(row, impossible ? StateOrigin{ComputedOrigin{DryBulbHumidityRatio, 20, 60}}
                                         : StateOrigin{ComputedOrigin{
                                               DryBulbRelHumidity, real(-10, 40), real(0.1, 1)}});
            break;
          }
          case 7: {  // the list exported and imported again, while it is short
            if (count > 20) break;
            const QString csv = QDir(dir.path()).filePath("list.csv");
            QCOMPARE(ExportWorksheetCsv(w, csv), QString());
            ImportWorksheetCsv(w, csv);
            for (int r = count; r < w.Count(); ++r) {
              const WorksheetState& s = w.States()[static_cast<std::size_t>(r)];
              expected.push_back({s.id, s.name});
            }
            break;
          }
          case 8: {  // settings, or the whole worksheet to another pressure
            if (pick(2) == 0) {
              WorksheetSettings settings = w.Settings();
              settings.airFlow = real(0.5, 5);
              settings.roomLoadKw = real(-20, 40);
              w.SetSettings(settings);
            } else {
              w.RecomputeAt(pick(2) == 0 ? 101325 : 90000);
            }
            break;
          }
          case 9: {  // Ctrl+Z or Ctrl+Shift+Z
            if (pick(2) == 0 && w.UndoStack().canUndo()) {
              w.UndoStack().undo();
              --at;
            } else if (w.UndoStack().canRedo()) {
              w.UndoStack().redo();
              ++at;
            }
            QVERIFY2(testing::Describe(w) == history[at], qPrintable(context));
            expected = ReferenceOf(w);
            break;
          }
        }
        // A change that made a step moved the stack one past the history's place.
        if (w.UndoStack().index() == undoBefore + 1 &&
            static_cast<std::size_t>(w.UndoStack().index()) == at + 1) {
          pushed();
          ++steps;
        }
        QVERIFY2(static_cast<std::size_t>(w.UndoStack().index()) == at, qPrintable(context));
        QVERIFY2(ReferenceOf(w) == expected, qPrintable(context));

        // Every state is what its recipe gives, or refused where its recipe cannot give one.
        std::unordered_map<std::uint64_t, const WorksheetState*> byId;
        for (const WorksheetState& s : w.States()) byId.emplace(s.id, &s);
        for (const WorksheetState& s : w.States()) {
          const std::optional<MoistAirState> want = Expected(s, byId);
          if (s.refusal.isEmpty()) {
            QVERIFY2(want && SameBits(s.state, *want), qPrintable(context));
          } else {
            QVERIFY2(!want, qPrintable(context));
          }
        }
        // The file holds the document, once the writer thread has written the last change.
        w.WaitUntilSaved();
        const WorksheetFileReading reading =
            ReadWorksheetFile(testing::ReadAll(QDir(dir.path()).filePath("worksheet.txt")));
        if (w.Count() > 0 || at > 0) {
          QVERIFY2(reading.problem == WorksheetFileProblem::None, qPrintable(context));
          QVERIFY2(reading.contents.states.size() == w.States().size(), qPrintable(context));
          for (std::size_t i = 0; i < w.States().size(); ++i) {
            const WorksheetState& a = w.States()[i];
            const WorksheetState& b = reading.contents.states[i];
            QVERIFY2(a.id == b.id && a.name == b.name && SameBits(a.state, b.state) &&
                         a.pressurePa == b.pressurePa && a.refusal == b.refusal &&
                         a.origin.index() == b.origin.index(),
                     qPrintable(context));
          }
          QVERIFY2(reading.contents.settings == w.Settings(), qPrintable(context));
        }
      }
      QVERIFY2(steps > 100, "too few steps changed the document to say much");
    }
  }
};

}  // namespace nimbrel

QTEST_GUILESS_MAIN(nimbrel::DocumentRandomTest)
#include "document_random_test.moc"
