// SPDX-License-Identifier: MIT
// The chart window's paint: its chart view rendered into a 720×560 image, offscreen, over a
// worksheet built as designs are (DesignStates, design_states.hpp: typed outdoor and room states,
// their mixes, process steps and supply states on ε lines, each named), so that most states carry
// a line. For
// 0, 10 and 200 states it prints the median and the lowest time of a frame over many frames (the
// pictures then come from the window's caches, as on every repaint that follows a hover or an
// expose), the median of a frame right after the list grew by one state, after a state from the
// middle of the list was removed, after that removal was undone, and after a state just added was
// removed again (as Ctrl+Z after a compute); and the time to find the tooltip of a state under
// the pointer. Then, for 10,000 states, a frame and a hover: the tooltip's text at a state and
// the frame drawn after it. Each figure is given twice: the wall clock and the processor time of
// the thread (the machine is shared, and the wall clock counts other programs' turns too).
//
//   chart_paint [frames [states]]     (default 201 frames; 0, 10, 200 and 10,000 states)

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/design_states.hpp"
#include "bench/timing.hpp"
#include "calc/solver.hpp"
#include "chart/states.hpp"
#include "ui/chart/chart_window.hpp"
#include "worksheet/recipes.hpp"
#include "worksheet/worksheet.hpp"

namespace {

using nimbrel::bench::Clock;
using nimbrel::bench::DesignStates;
using nimbrel::bench::Median;
using nimbrel::bench::Milliseconds;
using nimbrel::bench::ThreadCpuMilliseconds;

// One timed piece of work: the wall clock and the thread's processor time, in ms.
struct Times {
  std::vector<double> wall;
  std::vector<double> cpu;
  void Measure(const std::function<void()>& work) {
    const double cpuStart = ThreadCpuMilliseconds();
    const auto start = Clock::now();
    work();
    wall.push_back(Milliseconds(Clock::now() - start));
    cpu.push_back(ThreadCpuMilliseconds() - cpuStart);
  }
  double Min() const { return *std::min_element(wall.begin(), wall.end()); }
  double CpuMin() const { return *std::min_element(cpu.begin(), cpu.end()); }
};

void Print(const char* what, const Times& t) {
  std::printf("  %-34s wall median %8.3f  lowest %8.3f   cpu median %8.3f  lowest %8.3f  (%zu)\n",
              what, Median(t.wall), t.Min(), Median(t.cpu), t.CpuMin(), t.wall.size());
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string line;
  std::getline(file, line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 201;
  const double pressurePa = 101325;
  std::printf("load average before: %s\n", LoadAverage().c_str());

  std::vector<int> counts{0, 10, 200, 10000};
  if (argc > 2) counts = {std::atoi(argv[2])};
  for (const int count : counts) {
    nimbrel::Worksheet worksheet{QString()};  // in memory only
    nimbrel::TChartWindow chart(worksheet, pressurePa);
    // The chart's side of the window is 720 × 560 beside a state list of full width; only the
    // chart's view, under its buttons, is rendered.
    chart.resize(720 + 430, 560);
    DesignStates design(worksheet);
    design.Add(count);
    QImage image(720, 560, QImage::Format_ARGB32_Premultiplied);
    const auto frame = [&] { chart.Chart().render(&image); };
    std::size_t links = 0;
    for (const nimbrel::ChartLink& link : chart.Chart().Links()) {
      if (link.kind != nimbrel::ChartLinkKind::Chosen) ++links;
    }
    std::printf("%d states, %zu lines between them\n", worksheet.Count(), links);

    Times first;
    first.Measure(frame);  // the first frame builds the caches
    Print("first frame", first);
    const int repeats = count > 1000 ? std::min(frames, 31) : frames;
    Times times;
    for (int i = 0; i < repeats; ++i) times.Measure(frame);
    Print("frame", times);
    if (count > 1000) {
      // Hovering: the tooltip's text at a state, then the frame that follows (the tooltip is a
      // window of its own, so the chart's frame is a repaint of an unchanged chart).
      Times tips;
      Times hover;
      const std::vector<nimbrel::ChartMarker> markers = chart.Chart().Markers();
      for (int i = 0; i < repeats; ++i) {
        const QPointF at =
            nimbrel::ToQt(markers[static_cast<std::size_t>(i * 97) % markers.size()].at);
        std::string tip;
        tips.Measure([&] { tip = chart.Chart().TipAt(at); });
        hover.Measure([&] {
          tip = chart.Chart().TipAt(at);
          frame();
        });
        if (tip.empty()) std::printf("no tooltip at a state\n");
      }
      Print("tooltip text at a state", tips);
      Print("hover: tooltip text and frame", hover);
      Times added;
      for (int i = 0; i < 7; ++i) {
        design.Add(1);
        added.Measure(frame);
      }
      Print("frame after an addition", added);
      continue;
    }
    // A frame after each change of the list: one more state, so the layout is worked out again.
    Times changed;
    for (int i = 0; i < std::min(frames, 31); ++i) {
      design.Add(1);
      changed.Measure(frame);
    }
    Print("frame after an addition", changed);
    if (count > 0) {
      // A frame after a state in the middle of the list is removed (with it go its lines and
      // those of the states made from it), and after that removal is undone.
      Times removed;
      Times undone;
      for (int i = 0; i < std::min(frames, 31); ++i) {
        worksheet.Remove({worksheet.Count() / 2 - i % 7});
        removed.Measure(frame);
        worksheet.UndoStack().undo();
        undone.Measure(frame);
      }
      Print("frame after a removal (middle)", removed);
      Print("frame after that removal undone", undone);
    }
    // A frame after each removal of the last state.
    Times removedLast;
    for (int i = 0; i < std::min(frames, 15); ++i) {
      worksheet.Remove({worksheet.Count() - 1});
      removedLast.Measure(frame);
    }
    Print("frame after a removal (last)", removedLast);
    // A frame after the newest state was taken back (a compute undone): the picture from before
    // it is kept for this.
    Times takenBack;
    for (int i = 0; i < std::min(frames, 15); ++i) {
      design.Add(1);
      frame();
      worksheet.Remove({worksheet.Count() - 1});
      takenBack.Measure(frame);
    }
    Print("frame after the newest taken back", takenBack);
    // Hovering: the tooltip's text for the point under the pointer, found without a paint.
    if (count > 0) {
      Times tips;
      const std::vector<nimbrel::ChartMarker> markers = chart.Chart().Markers();
      for (int i = 0; i < frames; ++i) {
        const QPointF at = nimbrel::ToQt(markers[static_cast<std::size_t>(i) % markers.size()].at);
        std::string tip;
        tips.Measure([&] { tip = chart.Chart().TipAt(at); });
        if (tip.empty()) std::printf("no tooltip at a state\n");
      }
      Print("tooltip text at a state", tips);
    }
  }
  std::printf("load average after: %s\n", LoadAverage().c_str());
  return 0;
}
