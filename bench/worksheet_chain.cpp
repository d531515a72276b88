// SPDX-License-Identifier: MIT
// A worksheet of the largest size, every state built on the one before: state 1 from its
// enthalpy and humidity ratio, each next one the mix of its predecessor with itself. Times, as
// medians of repeated runs:
//   - reading its file (checksum, lines, validation of ids, parents, cycles and numbers);
//   - the validation alone;
//   - restoring it: constructing the Worksheet on its folder, from the disk to a filled list;
//   - computing the whole chain again after its first state's recipe changed (Recompute).
// Each as wall-clock time and as this thread's processor time (user and system): on a shared
// machine the first counts other programs' turns too. Also prints the load average before and
// after.
//
//   worksheet_chain [runs]     (default 21)

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/timing.hpp"
#include "calc/solver.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/validate.hpp"
#include "worksheet/worksheet.hpp"

namespace {

using nimbrel::bench::Clock;
using nimbrel::bench::Median;
using nimbrel::bench::Milliseconds;
using nimbrel::bench::ThreadCpuMilliseconds;

// Wall-clock and processor times of the runs of one measurement, in ms.
struct Times {
  std::vector<double> wall;
  std::vector<double> cpu;
};

// Runs `f` once, adding its times to `times`; returns what `f` returns.
template <typename F>
auto Timed(Times& times, F&& f) {
  const auto wall0 = Clock::now();
  const double cpu0 = ThreadCpuMilliseconds();
  auto result = f();
  const double cpu1 = ThreadCpuMilliseconds();
  const auto wall1 = Clock::now();
  times.wall.push_back(Milliseconds(wall1 - wall0));
  times.cpu.push_back(cpu1 - cpu0);
  return result;
}

nimbrel::WorksheetContents Chain(std::size_t depth) {
  nimbrel::WorksheetContents c;
  const nimbrel::MoistAirState n =
      nimbrel::SolveKnownCondition(nimbrel::EnthalpyHumidityRatio, 55.7, 11.6, 101325);
  c.states.reserve(depth);
  for (std::size_t i = 0; i < depth; ++i) {
    nimbrel::WorksheetState s;
    s.id = c.nextId++;
    s.state = n;
    s.pressurePa = 101325;
    if (i == 0) {
      s.origin = nimbrel::ComputedOrigin{nimbrel::EnthalpyHumidityRatio, 55.7, 11.6};
    } else {
      s.origin = nimbrel::MixedOrigin{s.id - 1, s.id - 1, nimbrel::MixBasis::DryAirMass, 1, 1};
    }
    c.states.push_back(s);
  }
  return c;
}

void PrintLoad(const char* when) {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (f.open(QIODevice::ReadOnly))
    std::printf("load average %s: %s", when, f.readLine().constData());
}

void Print(const char* what, const Times& t) {
  std::printf("%s: wall median %.1f ms (min %.1f, max %.1f); processor median %.1f ms (min %.1f)\n",
              what, Median(t.wall), *std::min_element(t.wall.begin(), t.wall.end()),
              *std::max_element(t.wall.begin(), t.wall.end()), Median(t.cpu),
              *std::min_element(t.cpu.begin(), t.cpu.end()));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const std::size_t depth = nimbrel::kMaxWorksheetStates;
  const nimbrel::WorksheetContents chain = Chain(depth);
  const QByteArray bytes = nimbrel::WorksheetFileBytes(chain);
  QTemporaryDir dir;
  {
    QFile f(QDir(dir.path()).filePath(QString::fromUtf8(nimbrel::kWorksheetFileName)));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
  }
  PrintLoad("before");

  Times read;
  Times validate;
  Times restore;
  Times recompute;
  for (int r = 0; r < runs; ++r) {
    const nimbrel::WorksheetFileReading reading =
        Timed(read, [&] { return nimbrel::ReadWorksheetFile(bytes); });
    if (reading.problem != nimbrel::WorksheetFileProblem::None) return 1;

    const bool valid = Timed(validate, [&] {
      return !nimbrel::ValidateWorksheetContents(reading.contents).has_value();
    });
    if (!valid) return 1;

    // The worksheet is destroyed outside the timing.
    auto w = Timed(restore, [&] { return std::make_unique<nimbrel::Worksheet>(dir.path()); });
    if (static_cast<std::size_t>(w->Count()) != depth || !w->TakeStatusMessage().isEmpty()) {
      return 1;
    }
    w.reset();

    std::vector<nimbrel::WorksheetState> states = chain.states;
    states[0].origin = nimbrel::ComputedOrigin{nimbrel::EnthalpyHumidityRatio, 50.0 + r, 9};
    const std::vector<int> changed =
        Timed(recompute, [&] { return nimbrel::Recompute(states, {states[0].id}); });
    if (changed.size() != depth || !states.back().refusal.isEmpty()) return 1;
  }
  PrintLoad("after");

  std::printf("file: %lld bytes for %zu states in one chain, %d runs\n",
              static_cast<long long>(bytes.size()), depth, runs);
  Print("reading the file, validation included", read);
  Print("validation alone", validate);
  Print("restore (Worksheet on its folder)", restore);
  Print("recompute of the whole chain", recompute);
  return 0;
}
