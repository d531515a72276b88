// SPDX-License-Identifier: MIT
// An edit that moves a system design's whole chain: the outdoor state W edited (its recipe, as the
// recipe editor hands it over), every state of the design worked out again from it, the state
// list, the tool panel and the 系统设计 tab's load table following, and the chart window's view
// rendered into a 720×560 image, offscreen. For each design it prints the median and the largest
// time of the edit alone and of the edit with its frame, over many edits (W alternating between
// two states, so each edit changes every state of the chain). The budget is one 16 ms frame.
//
//   design_edit [edits]     (default 101)

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/timing.hpp"
#include "ui/chart/chart_window.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/worksheet.hpp"

namespace {

using nimbrel::bench::Clock;
using nimbrel::bench::Median;
using nimbrel::bench::Milliseconds;

struct Case {
  const char* name;
  nimbrel::SystemDesign design;
  std::optional<double> dt;
  nimbrel::Humidifier humidifier;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace nimbrel;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int edits = argc > 1 ? std::max(3, std::atoi(argv[1])) : 101;
  const double p = 101325;
  const Case cases[] = {
      {"一次回风, 露点送风", SystemDesign::PrimaryReturnSummer, std::nullopt,
       Humidifier::WaterSpray},
      {"一次回风, Δt0 = 8 K", SystemDesign::PrimaryReturnSummer, 8, Humidifier::WaterSpray},
      {"二次回风, Δt0 = 8 K", SystemDesign::SecondaryReturnSummer, 8, Humidifier::WaterSpray},
      {"winter, spray", SystemDesign::PrimaryReturnWinter, std::nullopt, Humidifier::WaterSpray},
      {"winter, steam", SystemDesign::PrimaryReturnWinter, std::nullopt, Humidifier::Steam},
  };
  std::printf("%-22s  edit median  edit max  edit+frame median  edit+frame max  (ms, %d edits)\n",
              "design", edits);
  for (const Case& c : cases) {
    const bool winter = c.design == SystemDesign::PrimaryReturnWinter;
    Worksheet worksheet{QString()};  // in memory only
    TChartWindow chart(worksheet, p);
    chart.resize(720 + 430, 560);
    const double tW = winter ? -27 : 34;
    const double phiW = winter ? 0.7 : 0.6;
    const double tN = winter ? 20 : 26;
    const double phiN = winter ? 0.45 : 0.55;
    worksheet.AddComputed(SolveKnownCondition(DryBulbRelHumidity, tW, phiW, p), p,
                          ComputedOrigin{DryBulbRelHumidity, tW, phiW});
    worksheet.AddComputed(SolveKnownCondition(DryBulbRelHumidity, tN, phiN, p), p,
                          ComputedOrigin{DryBulbRelHumidity, tN, phiN});
    DesignOrigin d;
    d.design = c.design;
    d.heatKw = winter ? -15 : 25;
    d.moistureKgPerH = winter ? 3.6 : 9;
    d.freshAir = winter ? 0.3 : 0.2;
    d.supplyTempDifference = c.dt;
    d.humidifier = c.humidifier;
    d.supplyMassKgPerS = 2.2626;
    worksheet.AddDerivedStates(
        NewDesignStates(d, worksheet.States()[0], worksheet.States()[1], worksheet.NextId()));
    QImage image(720, 560, QImage::Format_ARGB32_Premultiplied);
    chart.Chart().render(&image);

    std::vector<double> editOnly;
    std::vector<double> withFrame;
    for (int i = 0; i < edits; ++i) {
      const double t = tW + (i % 2 == 0 ? 1 : 0);
      const auto start = Clock::now();
      worksheet.EditRecipe(0, ComputedOrigin{DryBulbRelHumidity, t, phiW});
      const auto edited = Clock::now();
      chart.Chart().render(&image);
      const auto drawn = Clock::now();
      editOnly.push_back(Milliseconds(edited - start));
      withFrame.push_back(Milliseconds(drawn - start));
      if (!worksheet.States().back().refusal.isEmpty()) std::printf("refused\n");
    }
    std::printf("%-22s  %11.3f  %8.3f  %17.3f  %14.3f\n", c.name, Median(editOnly),
                *std::max_element(editOnly.begin(), editOnly.end()), Median(withFrame),
                *std::max_element(withFrame.begin(), withFrame.end()));
  }
  return 0;
}
