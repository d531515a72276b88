// SPDX-License-Identifier: MIT
// What a change of the design document costs the thread the user works on (the GUI thread), with
// the chart window open and offscreen, its chart rendered at 720×560 after each change:
//
//   - an edit of the first state of a chain of 200 named states, each built on the one before (in
//     turn a mix with the room state N, a heating by 2 K, a cooling by 2 K and the state on the
//     ε = 9000 line 6 K below), so that the edit computes all 199 again from their recipes:
//     Worksheet::EditRecipe alone, and the edit with the events it posts and the chart's frame;
//   - one change of a worksheet of 10,000 states (an addition, a rename, a removal in the middle,
//     and their undo), with the events it posts and the chart's frame: how long the GUI thread is
//     blocked before it takes the next input. The file is written by the store's own thread; the
//     time until it is on the disk (WaitUntilSaved after the change) is printed apart;
//   - the same four changes of a worksheet of 10,000 states built as designs are (DesignStates,
//     design_states.hpp: every state named, most of them with a line and the supply states with
//     their ε lines drawn), where the chart has the most labels to place and the tool panel the
//     most names to offer.
//
// Each as the median and the largest of its runs, by the wall clock and by this thread's
// processor time (on a shared machine the wall clock counts other programs' turns too), with the
// load average before and after.
//
//   document_edit [runs]     (default 101)

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegion>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "bench/design_states.hpp"
#include "bench/timing.hpp"
#include "calc/solver.hpp"
#include "ui/chart/chart_window.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace {

using namespace nimbrel;
using bench::Clock;
using bench::Median;
using bench::Milliseconds;
using bench::ThreadCpuMilliseconds;

constexpr double kPa = 101325;

struct Times {
  std::vector<double> wall;
  std::vector<double> cpu;
  void Add(double w, double c) {
    wall.push_back(w);
    cpu.push_back(c);
  }
};

template <typename F>
void Timed(Times& times, F&& f) {
  const auto wall0 = Clock::now();
  const double cpu0 = ThreadCpuMilliseconds();
  f();
  const double cpu1 = ThreadCpuMilliseconds();
  times.Add(Milliseconds(Clock::now() - wall0), cpu1 - cpu0);
}

void Print(const char* what, const Times& t) {
  std::printf("%-58s wall median %7.3f max %7.3f | cpu median %7.3f max %7.3f ms\n", what,
              Median(t.wall), *std::max_element(t.wall.begin(), t.wall.end()), Median(t.cpu),
              *std::max_element(t.cpu.begin(), t.cpu.end()));
}

void PrintLoad(const char* when) {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (f.open(QIODevice::ReadOnly)) {
    std::printf("load average %s: %s", when, f.readLine().constData());
  }
}

// W, N and a chain of `count` - 2 states, each built on the one before, computed from their
// recipes.
WorksheetContents Chain(int count) {
  WorksheetContents c;
  const auto add = [&c](const StateOrigin& origin, const char* name) {
    WorksheetState s;
    s.id = c.nextId++;
    s.pressurePa = kPa;
    s.origin = origin;
    s.name = QString::fromUtf8(name) + QString::number(s.id);
    c.states.push_back(s);
  };
  add(ComputedOrigin{DryBulbRelHumidity, 34, 0.6}, "W");
  add(ComputedOrigin{DryBulbRelHumidity, 26, 0.55}, "N");
  const std::uint64_t n = c.states[1].id;
  // The first link of the chain is built on W, so that an edit of W moves all of it.
  std::uint64_t prev = c.states[0].id;
  for (int i = 2; i < count; ++i) {
    switch (i % 4) {
      case 2:
        add(MixedOrigin{prev, n, MixBasis::DryAirMass, 0.3, 0.7}, "C");
        break;
      case 3:
        add(ProcessStepOrigin{ProcessStepKind::Sensible, prev, 0, StepEnd::DryBulbChange, 2, 0, 0},
            "H");
        break;
      case 0:
        add(ProcessStepOrigin{ProcessStepKind::Sensible, prev, 0, StepEnd::DryBulbChange, -2, 0, 0},
            "K");
        break;
      default:
        add(EpsilonLineOrigin{prev, 9000, EpsilonTarget::SupplyTempDifference, 6}, "O");
        break;
    }
    prev = c.states.back().id;
  }
  std::vector<std::uint64_t> all;
  for (const WorksheetState& s : c.states) all.push_back(s.id);
  Recompute(c.states, all);
  return c;
}

// A worksheet of `count` computed states spread over the chart, every tenth named.
WorksheetContents Spread(int count) {
  WorksheetContents c;
  for (int i = 0; i < count; ++i) {
    WorksheetState s;
    s.id = c.nextId++;
    s.pressurePa = kPa;
    const double t = -5 + (i * 37 % 400) / 10.0;
    const double phi = 0.15 + (i * 53 % 80) / 100.0;
    s.origin = ComputedOrigin{DryBulbRelHumidity, t, phi};
    s.state = SolveKnownCondition(DryBulbRelHumidity, t, phi, kPa);
    if (i % 10 == 0) s.name = QStringLiteral("S%1").arg(i);
    c.states.push_back(s);
  }
  return c;
}

// A worksheet of `count` states built as designs are, computed in memory and taken as a file's
// contents.
WorksheetContents Designed(int count) {
  Worksheet w{QString()};
  bench::DesignStates(w).Add(count);
  WorksheetContents c;
  c.states = w.States();
  c.nextId = w.NextId();
  return c;
}

bool WriteInto(const QTemporaryDir& dir, const WorksheetContents& c) {
  QFile f(QDir(dir.path()).filePath(QString::fromUtf8(kWorksheetFileName)));
  const QByteArray bytes = WorksheetFileBytes(c);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The four changes of a worksheet of 10,000 states, `runs` of each, with the chart window shown
// and its chart rendered into `image` after each; false when the worksheet cannot be written.
bool TimeChanges(const char* title, const WorksheetContents& contents, QImage& image, int runs) {
  QTemporaryDir dir;
  if (!WriteInto(dir, contents)) return false;
  Worksheet w(dir.path());
  TChartWindow chart(w, kPa);
  chart.resize(720 + 430, 560);
  chart.show();  // as the user has it: the list's view measures only the rows it shows
  QApplication::processEvents();
  chart.Chart().render(&image);
  struct Change {
    const char* name;
    std::function<void(int)> run;
  };
  const Change changes[] = {
      {"  an addition",
       [&](int r) {
         // A state other than the last: the same one again would add nothing.
         const double phi = 0.4 + r % 2 * 0.1;
         w.AddComputed(SolveKnownCondition(DryBulbRelHumidity, 21, phi, kPa), kPa,
                       ComputedOrigin{DryBulbRelHumidity, 21, phi});
       }},
      {"  a rename", [&](int r) { w.Rename(5000, QStringLiteral("R%1").arg(r)); }},
      {"  a removal in the middle", [&](int) { w.Remove({5000}); }},
      {"  an undo (of the removal)", [&](int) { w.UndoStack().undo(); }},
  };
  std::printf("%s, %d changes each\n", title, runs);
  Times written;
  for (const Change& c : changes) {
    Times blocked;
    for (int r = 0; r < runs; ++r) {
      if (std::string_view(c.name).find("undo") != std::string_view::npos) {
        w.Remove({5000});
        QApplication::processEvents();
        chart.Chart().render(&image);
        w.WaitUntilSaved();
      }
      Timed(blocked, [&] {
        c.run(r);
        QApplication::processEvents();
        chart.Chart().render(&image);
      });
      Timed(written, [&] { w.WaitUntilSaved(); });
      if (std::string_view(c.name).find("removal") != std::string_view::npos) {
        w.UndoStack().undo();
        QApplication::processEvents();
        w.WaitUntilSaved();
      }
    }
    Print(c.name, blocked);
  }
  Print("  then, the rest of the file's writing (other thread)", written);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 101;
  PrintLoad("before");
  QImage image(720, 560, QImage::Format_ARGB32_Premultiplied);

  {
    QTemporaryDir dir;
    const WorksheetContents chain = Chain(200);
    for (const WorksheetState& s : chain.states) {
      if (!s.refusal.isEmpty()) {
        std::printf("the chain has a refused state: %s\n", qPrintable(s.refusal));
        return 1;
      }
    }
    if (!WriteInto(dir, chain)) return 1;
    Worksheet w(dir.path());
    TChartWindow chart(w, kPa);
    chart.resize(720 + 430, 560);
    chart.show();  // as the user has it: the list's view measures only the rows it shows
    QApplication::processEvents();
    chart.Chart().render(&image);
    Times edit;
    Times frame;
    for (int r = 0; r < runs; ++r) {
      const ComputedOrigin recipe{DryBulbRelHumidity, r % 2 == 0 ? 33.0 : 35.0, 0.6};
      QString refusal;
      Timed(edit, [&] { refusal = w.EditRecipe(0, recipe); });
      if (!refusal.isEmpty() || !w.States().back().refusal.isEmpty()) return 1;
      QApplication::processEvents();
      chart.Chart().render(&image);
    }
    for (int r = 0; r < runs; ++r) {
      const ComputedOrigin recipe{DryBulbRelHumidity, r % 2 == 0 ? 33.0 : 35.0, 0.6};
      Timed(frame, [&] {
        w.EditRecipe(0, recipe);
        QApplication::processEvents();
        chart.Chart().render(&image);
      });
    }
    std::printf("200-state chain, %d edits each\n", runs);
    Print("  edit of its first state, recomputed (EditRecipe)", edit);
    Print("  the edit, its events and the chart's frame", frame);
  }

  if (!TimeChanges("10,000 states", Spread(10000), image, runs)) return 1;
  if (!TimeChanges("10,000 states built as designs are", Designed(10000), image, runs)) return 1;
  PrintLoad("after");
  return 0;
}
