// SPDX-License-Identifier: MIT
// Restoring a worksheet of 10,000 states at start: the time from constructing the Worksheet on
// its folder to a filled list, as the median of repeated runs; also the file's size, the reading
// of its bytes alone, and one change (a compute added to the full list) with its save.
//
//   worksheet_restore [runs]     (default 21)

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/timing.hpp"
#include "calc/solver.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/worksheet.hpp"

namespace {

using nimbrel::bench::Clock;
using nimbrel::bench::Median;
using nimbrel::bench::Milliseconds;

// 10,000 states spread over the chart, every tenth named, every twentieth a mix, at a few
// pressures.
nimbrel::WorksheetContents TenThousandStates() {
  nimbrel::WorksheetContents c;
  constexpr double kPressures[] = {101325, 95000, 80000, 110000};
  for (int i = 0; i < 10000; ++i) {
    const double t = -15.0 + 0.0061 * i;
    const double phi = 0.1 + 0.85 * ((i * 37) % 100) / 100.0;
    const double p = kPressures[i % 4];
    nimbrel::WorksheetState s;
    s.id = c.nextId++;
    s.state = nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, t, phi, p);
    s.pressurePa = p;
    if (i % 10 == 0) s.name = QStringLiteral("状态 %1").arg(i);
    if (i % 20 == 0 && i > 0) {
      s.origin =
          nimbrel::MixedOrigin{s.id - 2, s.id - 1, nimbrel::MixBasis::VolumeFlow, 1200, 3600};
    }
    c.states.push_back(s);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  QTemporaryDir dir;
  const QByteArray bytes = nimbrel::WorksheetFileBytes(TenThousandStates());
  {
    QFile f(QDir(dir.path()).filePath(QString::fromUtf8(nimbrel::kWorksheetFileName)));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
  }

  std::vector<double> restore;
  std::vector<double> parse;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = Clock::now();
    nimbrel::Worksheet w(dir.path());
    const auto t1 = Clock::now();
    if (w.Count() != 10000 || !w.TakeStatusMessage().isEmpty()) return 1;
    restore.push_back(Milliseconds(t1 - t0));

    const auto t2 = Clock::now();
    const nimbrel::WorksheetFileReading reading = nimbrel::ReadWorksheetFile(bytes);
    const auto t3 = Clock::now();
    if (reading.contents.states.size() != 10000) return 1;
    parse.push_back(Milliseconds(t3 - t2));
  }

  // One change on the full list: the change on this thread, which hands a copy of the list to the
  // store's writer thread, and then the writing of the whole file there through QSaveFile, until
  // it is on the disk. Each run adds a different state, and the file is put back after it.
  std::vector<double> change;
  std::vector<double> written;
  for (int r = 0; r < runs; ++r) {
    nimbrel::Worksheet w(dir.path());
    const nimbrel::MoistAirState s =
        nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, 20.0 + 0.1 * r, 0.5, 101325);
    const auto t0 = Clock::now();
    w.AddComputed(s, 101325);
    const auto t1 = Clock::now();
    change.push_back(Milliseconds(t1 - t0));
    w.WaitUntilSaved();
    written.push_back(Milliseconds(Clock::now() - t0));
    w.UndoStack().undo();
  }

  std::printf("file: %lld bytes for 10000 states\n", static_cast<long long>(bytes.size()));
  std::printf(
      "restore (Worksheet on its folder): median %.2f ms, min %.2f ms, max %.2f ms, %d runs\n",
      Median(restore), *std::min_element(restore.begin(), restore.end()),
      *std::max_element(restore.begin(), restore.end()), runs);
  std::printf("reading the bytes alone: median %.2f ms\n", Median(parse));
  std::printf("one change, on the worksheet's thread: median %.2f ms, max %.2f ms\n",
              Median(change), *std::max_element(change.begin(), change.end()));
  std::printf("the change until its file is on the disk: median %.2f ms\n", Median(written));
  return 0;
}
