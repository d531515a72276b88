// SPDX-License-Identifier: MIT
#pragma once
// A design file as an engineer hands one in: two summer designs on one pair of outdoor and room
// states and a winter design on another, with the file's particulars and one design named, built
// through the design document as the tool panel builds it. Shared by the report's suite and the
// command line's.

#include <QString>
#include <vector>

#include "calc/solver.hpp"
#include "worksheet/designs.hpp"
#include "worksheet/file_format.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel::testing {

inline constexpr double kSeaLevelPa = 101325;

// The three designs' chains, in list order, and the file's contents.
struct ThreeDesigns {
  WorksheetContents contents;
  std::vector<std::uint64_t> chains;
};

inline ThreeDesigns BuildThreeDesigns() {
  Worksheet w(QString{});
  const auto add = [&w](double t, double phi, const char* name) {
    w.AddComputed(SolveKnownCondition(DryBulbRelHumidity, t, phi, kSeaLevelPa), kSeaLevelPa,
                  ComputedOrigin{DryBulbRelHumidity, t, phi});
    w.Rename(w.Count() - 1, QString::fromUtf8(name));
  };
  add(33.5, 0.576, "夏季室外");
  add(26, 0.55, "夏季室内");
  const auto design = [&w](DesignOrigin d, int outdoor, int room) {
    w.AddDerivedStates(NewDesignStates(d, w.States()[static_cast<std::size_t>(outdoor)],
                                       w.States()[static_cast<std::size_t>(room)], w.NextId()));
  };
  DesignOrigin summer;
  summer.design = SystemDesign::PrimaryReturnSummer;
  summer.heatKw = 25;
  summer.moistureKgPerH = 9;
  summer.freshAir = 0.2;
  summer.supplyTempDifference = 8;
  design(summer, 0, 1);
  summer.design = SystemDesign::SecondaryReturnSummer;
  design(summer, 0, 1);
  add(-12, 0.45, "冬季室外");
  add(20, 0.45, "冬季室内");
  DesignOrigin winter;
  winter.design = SystemDesign::PrimaryReturnWinter;
  winter.heatKw = -15;
  winter.moistureKgPerH = 3.6;
  winter.freshAir = 0.3;
  winter.humidifier = Humidifier::Steam;
  winter.supplyMassKgPerS = 2.2626;
  design(winter, w.Count() - 2, w.Count() - 1);

  ThreeDesigns out;
  out.contents.states = w.States();
  out.contents.settings = w.Settings();
  out.contents.nextId = w.NextId();
  out.contents.project = {"滨江办公楼", "三层会议室", "王工", "李工", "2026-12-01", "方案阶段"};
  out.chains = DesignChains(w.States());
  out.contents.designNames[out.chains.at(1)] = QStringLiteral("会议室二次回风");
  return out;
}

}  // namespace nimbrel::testing
