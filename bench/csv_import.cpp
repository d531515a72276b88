// SPDX-License-Identifier: MIT
// A CSV import as the chart window runs a large one: the file read and checked on a thread of its
// own, with progress reports, while this thread waits as the window's event loop would, and then
// the rows read added to an empty worksheet as one step. Prints the wall-clock time of each half,
// how many progress reports came and the longest time between two of them (the longest the
// progress bar would stand still), and the message the user would see (its first 300
// characters). Run it under /usr/bin/time -v for the peak memory.
//
//   csv_import <file.csv>

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "bench/timing.hpp"
#include "worksheet/csv_io.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/worksheet.hpp"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: csv_import <file.csv>\n");
    return 2;
  }
  using nimbrel::bench::Clock;
  using nimbrel::bench::Milliseconds;
  const QString path = QString::fromLocal8Bit(argv[1]);
  nimbrel::Worksheet worksheet{QString()};

  int reports = 0;
  double longestGapMs = 0;
  Clock::time_point last = Clock::now();
  const Clock::time_point start = last;
  nimbrel::CsvReading reading;
  std::thread reader([&] {
    reading = nimbrel::ReadCsvFile(path, nimbrel::kMaxWorksheetStates, [&](qsizetype, qsizetype) {
      const Clock::time_point now = Clock::now();
      longestGapMs = std::max(longestGapMs, Milliseconds(now - last));
      last = now;
      ++reports;
      return true;
    });
  });
  reader.join();
  const double readMs = Milliseconds(Clock::now() - start);
  const std::size_t states = reading.states.size();
  const qsizetype skipped = reading.badRowCount;
  const Clock::time_point applyStart = Clock::now();
  const QString message = nimbrel::ApplyCsvReading(worksheet, std::move(reading));
  const double applyMs = Milliseconds(Clock::now() - applyStart);
  std::printf(
      "read on its thread: %.1f ms (%d progress reports, longest gap %.1f ms)\n"
      "added as one step: %.1f ms (%zu states read, %lld rows skipped, %d in the list)\n"
      "message (%lld characters): %s\n",
      readMs, reports, longestGapMs, applyMs, states, static_cast<long long>(skipped),
      worksheet.Count(), static_cast<long long>(message.size()),
      message.left(300).toLocal8Bit().constData());
  return 0;
}
