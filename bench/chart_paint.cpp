// SPDX-License-Identifier: MIT
// The chart window's paint: TChartWindow rendered into a 720×560 image, offscreen, with 0, 10 and
// 200 states and the process lines between them. For each count it prints the median and the
// lowest time of a frame over many frames (the label layout then comes from the window's cache,
// as on every repaint that follows a hover or an expose), the median of a frame right after the
// list grew by one state (the layout worked out again, the new line added to the picture), the
// median of a frame right after the last state was removed (every line drawn again), the median
// of a frame right after a state just added was removed again (as Ctrl+Z after a compute), and
// the time to find the tooltip of a state under the pointer.
//
//   chart_paint [frames]     (default 201)

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/timing.hpp"
#include "calc/solver.hpp"
#include "chart/states.hpp"
#include "ui/chart/chart_window.hpp"
#include "worksheet/worksheet.hpp"

namespace {

using nimbrel::bench::Clock;
using nimbrel::bench::Median;
using nimbrel::bench::Milliseconds;

// States spread over the chart from a fixed sequence: dry bulb −10 … 45 °C, relative humidity
// 10 … 95 %, as a design's states and the steps between them, each named ("W1", "N2", …).
void AddStates(nimbrel::Worksheet& worksheet, int count, double pressurePa) {
  // One sequence across calls: the worksheet adds nothing for a repeat of its last state.
  static unsigned seed = 7;
  const auto next = [] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) & 0xFFFF) / 65535.0;
  };
  for (int i = 0; i < count; ++i) {
    const double t = -10 + 55 * next();
    const double phi = 10 + 85 * next();
    const bool added = worksheet.AddComputed(
        nimbrel::SolveKnownCondition(nimbrel::KnownConditionMode::DryBulbRelHumidity, t, phi,
                                     pressurePa),
        pressurePa);
    // Named as a design's states are, so every label is a name a few characters long.
    static const char* const kNames[] = {"W", "N", "C", "L", "O"};
    if (added) {
      const int row = worksheet.Count() - 1;
      worksheet.Rename(row, QString("%1%2").arg(kNames[row % 5]).arg(row + 1));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 201;
  const double pressurePa = 101325;

  std::printf(
      "states  frame median  frame min  after an addition, median  after a removal, median  "
      "newest taken back  (ms, %d frames)\n",
      frames);
  for (const int count : {0, 10, 200}) {
    nimbrel::Worksheet worksheet{QString()};  // in memory only
    nimbrel::TChartWindow chart(worksheet, pressurePa);
    // The chart's part of the window is 720 × 560 beside a state list of full width; only that
    // part is rendered.
    chart.resize(720 + 430, 560);
    AddStates(worksheet, count, pressurePa);
    QImage image(720, 560, QImage::Format_ARGB32_Premultiplied);

    std::vector<double> times;
    chart.render(&image, QPoint(), QRegion(0, 0, 720, 560));  // the first frame builds the caches
    for (int i = 0; i < frames; ++i) {
      const auto start = Clock::now();
      chart.render(&image, QPoint(), QRegion(0, 0, 720, 560));
      times.push_back(Milliseconds(Clock::now() - start));
    }
    // A frame after each change of the list: one more state, so the layout is worked out again.
    std::vector<double> changed;
    for (int i = 0; i < std::min(frames, 31); ++i) {
      AddStates(worksheet, 1, pressurePa);
      const auto start = Clock::now();
      chart.render(&image, QPoint(), QRegion(0, 0, 720, 560));
      changed.push_back(Milliseconds(Clock::now() - start));
    }
    // A frame after each removal of the last state: every line is drawn again.
    std::vector<double> removed;
    for (int i = 0; i < std::min(frames, 15); ++i) {
      worksheet.Remove({worksheet.Count() - 1});
      const auto start = Clock::now();
      chart.render(&image, QPoint(), QRegion(0, 0, 720, 560));
      removed.push_back(Milliseconds(Clock::now() - start));
    }
    // A frame after the newest state was taken back (a compute undone): the picture from before
    // it is kept for this.
    std::vector<double> takenBack;
    for (int i = 0; i < std::min(frames, 15); ++i) {
      AddStates(worksheet, 1, pressurePa);
      chart.render(&image, QPoint(), QRegion(0, 0, 720, 560));
      worksheet.Remove({worksheet.Count() - 1});
      const auto start = Clock::now();
      chart.render(&image, QPoint(), QRegion(0, 0, 720, 560));
      takenBack.push_back(Milliseconds(Clock::now() - start));
    }
    std::printf("%6d  %12.3f  %9.3f  %22.3f  %23.3f  %19.3f\n", count, Median(times),
                *std::min_element(times.begin(), times.end()), Median(changed), Median(removed),
                Median(takenBack));
    // Hovering: the tooltip's text for the point under the pointer, found without a paint.
    if (count > 0) {
      std::vector<double> tips;
      const std::vector<nimbrel::ChartMarker> markers = chart.Markers();
      for (int i = 0; i < frames; ++i) {
        const QPointF at = nimbrel::ToQt(markers[static_cast<std::size_t>(i) % markers.size()].at);
        const auto start = Clock::now();
        const std::string tip = chart.TipAt(at);
        tips.push_back(Milliseconds(Clock::now() - start));
        if (tip.empty()) std::printf("no tooltip at a state\n");
      }
      std::printf("        tooltip text at a state, median %.4f ms\n", Median(tips));
    }
  }
  return 0;
}
