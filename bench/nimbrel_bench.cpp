// SPDX-License-Identifier: MIT
// Timings of the calculation and process layers. Each BM_Solve/<mode> stands beside
// BM_Floor/<mode>: the bare cost of the long double logarithms and exponentials that the mode's
// chain cannot avoid, on the same inputs. A saturation pressure costs one logl and one expl, a dew
// point one logl.
// BM_SolveFromPair/<pair>/<pressure> times the state from each independent pair of quantities.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "calc/compute.hpp"
#include "calc/errors.hpp"
#include "calc/number_text.hpp"
#include "calc/pairs.hpp"
#include "calc/solver.hpp"
#include "process/process.hpp"
#include "process/systems.hpp"

namespace {

using nimbrel::KnownConditionMode;

struct Inputs {
  std::vector<double> first, second;
};

bool Solves(int mode, double first, double second, double p) {
  try {
    nimbrel::SolveKnownCondition(static_cast<KnownConditionMode>(mode), first, second, p);
    return true;
  } catch (const nimbrel::Exception&) {
    return false;
  }
}

// Physical inputs around each mode's sample values, varied so that no branch or cache line is
// always the same.
Inputs MakeInputs(int mode) {
  struct Range {
    double lo1, hi1, lo2, hi2;
  };
  constexpr std::array<Range, 8> ranges = {{{10, 90, 2, 20},      // enthalpy, ratio
                                            {-20, 40, 0.1, 0.9},  // dry bulb, fraction
                                            {25, 35, 20, 24},     // dry bulb, wet bulb
                                            {0, 40, 1, 20},       // dry bulb, ratio
                                            {-30, 160, 0, 0},     // enthalpy
                                            {15, 35, -10, 14},    // dry bulb, dew point
                                            {5, 40, 0.2, 0.9},    // saturation ratio, fraction
                                            {-10, 20, 15, 40}}};  // dew point, saturation ratio
  const Range r = ranges[static_cast<std::size_t>(mode)];
  std::mt19937_64 rng(12345u + static_cast<unsigned>(mode));
  std::uniform_real_distribution<double> a(r.lo1, r.hi1), b(r.lo2, r.hi2);
  Inputs in;
  while (in.first.size() < 1024) {
    const double first = a(rng);
    const double second = b(rng);
    // Only air that exists at both pressures the benchmarks use: a refused state would end the
    // loop with an error, and the timings are of calculations that succeed.
    if (!Solves(mode, first, second, 101325.0) || !Solves(mode, first, second, 80000.0)) continue;
    in.first.push_back(first);
    in.second.push_back(second);
  }
  return in;
}

// logl and expl calls that each mode's chain makes: (logarithms, exponentials).
constexpr std::array<std::array<int, 2>, 8> kTranscendentals = {
    {{2, 1}, {2, 1}, {3, 2}, {2, 1}, {0, 0}, {2, 2}, {2, 0}, {2, 1}}};

void SolveAt(benchmark::State& state, double pressurePa) {
  const int mode = static_cast<int>(state.range(0));
  const Inputs in = MakeInputs(mode);
  std::size_t i = 0;
  for (auto _ : state) {
    auto s = nimbrel::SolveKnownCondition(static_cast<KnownConditionMode>(mode), in.first[i],
                                          in.second[i], pressurePa);
    benchmark::DoNotOptimize(s);
    i = (i + 1) & 1023;
  }
}

// At standard pressure the wet bulb is the table's own value: no search.
void BM_Solve(benchmark::State& state) { SolveAt(state, 101325.0); }

// Away from it the wet bulb searches for saturated air of the state's enthalpy, twice.
void BM_SolveAt(benchmark::State& state) { SolveAt(state, 80000.0); }

void BM_Floor(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const Inputs in = MakeInputs(mode);
  const int logs = kTranscendentals[static_cast<std::size_t>(mode)][0];
  const int exps = kTranscendentals[static_cast<std::size_t>(mode)][1];
  std::size_t i = 0;
  for (auto _ : state) {
    const long double x = in.first[i];
    const long double y = in.second[i];
    for (int k = 0; k < logs; ++k) {
      long double v = std::log(std::fabs(k == 0 ? x : y) + 273.15L + k);
      benchmark::DoNotOptimize(v);
    }
    for (int k = 0; k < exps; ++k) {
      long double v = std::exp((k == 0 ? x : y) * 0.01L + 7.5L);
      benchmark::DoNotOptimize(v);
    }
    i = (i + 1) & 1023;
  }
}

// Entry texts as a user types them.
void BM_ParseNumberText(benchmark::State& state) {
  const char* texts[] = {"9.44", "3.7743", "23", "0.6", "101.325", "-12.5e1"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::ParseNumberText(texts[i]));
    i = (i + 1) % std::size(texts);
  }
}

// One report number: precision 8, 2 decimals.
void BM_FormatFixed(benchmark::State& state) {
  const Inputs in = MakeInputs(1);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::FormatFixed(in.first[i] * 100.0, 8, 2));
    i = (i + 1) & 1023;
  }
}

// The whole command of mode 1: two texts in, fifteen lines out.
void BM_ComputeReport(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::ComputeReport(1, "23", "0.6", 101325.0));
  }
}

// The machine dew point on an ε line through a summer room: the scan across the chart and the
// Brent steps, each a dry bulb, a vapour pressure and a saturation pressure, then one mode-0
// solve. Four slopes in turn, from a shallow cooling line to a vertical one.
void BM_HeatMoistureLine(benchmark::State& state) {
  const nimbrel::MoistAirState room =
      nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, 26, 0.55, 101325.0);
  const double slopes[] = {6000, 10000, 40000, std::numeric_limits<double>::infinity()};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        nimbrel::HeatMoistureLineAtRelativeHumidity(room, slopes[i], 101325.0));
    i = (i + 1) % std::size(slopes);
  }
}

// The supply state at a temperature difference of 8 K: a closed form and one mode-0 solve.
void BM_HeatMoistureLineAtSupplyTemp(benchmark::State& state) {
  const nimbrel::MoistAirState room =
      nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, 26, 0.55, 101325.0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::HeatMoistureLineAtSupplyTemp(room, 10000, 8, 101325.0));
  }
}

// The steps of an air-handling unit, each on four start states in turn, from a mild winter mix
// to the −27 °C design air of a severe climate where the step allows it.
nimbrel::MoistAirState AirAt(double t, double rh) {
  return nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, t, rh, 101325.0);
}

// Heating at constant d to 35 °C: a closed form and one mode-0 solve.
void BM_StepHeating(benchmark::State& state) {
  const nimbrel::MoistAirState starts[] = {AirAt(-27, 0.7), AirAt(-5, 0.8), AirAt(10, 0.6),
                                           AirAt(18, 0.45)};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::HeatMoistureLineTo(starts[i],
                                                         std::numeric_limits<double>::infinity(),
                                                         nimbrel::LineEnd::DryBulb, 35, 101325.0));
    i = (i + 1) % std::size(starts);
  }
}

// Steam at 100 °C to 50 %: the search for the relative humidity on both sides of the start, then
// one mode-0 solve.
void BM_StepSteamHumidifier(benchmark::State& state) {
  const nimbrel::MoistAirState starts[] = {AirAt(20, 0.2), AirAt(22, 0.3), AirAt(30, 0.1),
                                           AirAt(16, 0.35)};
  const double epsilon = nimbrel::SteamEpsilon(100);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::HeatMoistureLineTo(
        starts[i], epsilon, nimbrel::LineEnd::RelativeHumidity, 0.5, 101325.0));
    i = (i + 1) % std::size(starts);
  }
}

// A water spray at the start's wet bulb to 90 %.
void BM_StepWaterSpray(benchmark::State& state) {
  const nimbrel::MoistAirState starts[] = {AirAt(32, 0.3), AirAt(25, 0.2), AirAt(35, 0.4),
                                           AirAt(28, 0.5)};
  std::size_t i = 0;
  for (auto _ : state) {
    const nimbrel::MoistAirState& s = starts[i];
    benchmark::DoNotOptimize(nimbrel::HeatMoistureLineTo(s, nimbrel::WaterEpsilon(s.WetBulbTemp),
                                                         nimbrel::LineEnd::RelativeHumidity, 0.9,
                                                         101325.0));
    i = (i + 1) % std::size(starts);
  }
}

// Direct evaporative cooling with a saturation efficiency of 0.8: t = t₁ − 0.8·(t₁ − ts₁), along
// the water line.
void BM_StepEvaporativeCooling(benchmark::State& state) {
  const nimbrel::MoistAirState starts[] = {AirAt(35, 0.2), AirAt(38, 0.15), AirAt(30, 0.3),
                                           AirAt(33, 0.25)};
  std::size_t i = 0;
  for (auto _ : state) {
    const nimbrel::MoistAirState& s = starts[i];
    const double t = s.DryBulbTemp - 0.8 * (s.DryBulbTemp - s.WetBulbTemp);
    benchmark::DoNotOptimize(nimbrel::HeatMoistureLineTo(s, nimbrel::WaterEpsilon(s.WetBulbTemp),
                                                         nimbrel::LineEnd::DryBulb, t, 101325.0));
    i = (i + 1) % std::size(starts);
  }
}

// The cooling coil from an ADP and a bypass factor: the ADP's mode-3 solve, the weighting and one
// mode-0 solve.
void BM_StepCoolingCoil(benchmark::State& state) {
  const nimbrel::MoistAirState starts[] = {AirAt(27.6, 0.57), AirAt(34, 0.6), AirAt(30, 0.5),
                                           AirAt(26, 0.55)};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::CoolingCoil(starts[i], 11, 0.1, 101325.0));
    i = (i + 1) % std::size(starts);
  }
}

// The cooling coil to a leaving relative humidity of 90 % on the line to an ADP of 11 °C.
void BM_StepCoilToRelativeHumidity(benchmark::State& state) {
  const nimbrel::MoistAirState starts[] = {AirAt(27.6, 0.57), AirAt(34, 0.6), AirAt(30, 0.5),
                                           AirAt(26, 0.55)};
  const nimbrel::MoistAirState adp = nimbrel::CoolingCoil(starts[0], 11, 0, 101325.0);
  std::size_t i = 0;
  for (auto _ : state) {
    const nimbrel::MoistAirState& s = starts[i];
    benchmark::DoNotOptimize(nimbrel::HeatMoistureLineTo(
        s, nimbrel::HeatMoistureRatio(s, adp), nimbrel::LineEnd::RelativeHumidity, 0.9, 101325.0));
    i = (i + 1) % std::size(starts);
  }
}

// A coil's ADP and bypass factor from its entering and leaving air: the search for saturation
// beyond the leaving air and one mode-0 solve.
void BM_StepCoilApparatusDewPoint(benchmark::State& state) {
  const nimbrel::MoistAirState entering[] = {AirAt(27.6, 0.57), AirAt(34, 0.6), AirAt(30, 0.5),
                                             AirAt(26, 0.55)};
  const nimbrel::MoistAirState leaving[] = {AirAt(14, 0.9), AirAt(16, 0.95), AirAt(17, 0.8),
                                            AirAt(13, 0.92)};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::CoilApparatusDewPoint(entering[i], leaving[i], 101325.0));
    i = (i + 1) % std::size(entering);
  }
}

// Heat recovery with ηs 0.7 and ηl 0.6 from exhaust air at 22 °C / 40 %: one mode-3 solve.
void BM_StepHeatRecovery(benchmark::State& state) {
  const nimbrel::MoistAirState outdoor[] = {AirAt(-27, 0.7), AirAt(-10, 0.8), AirAt(0, 0.6),
                                            AirAt(5, 0.9)};
  const nimbrel::MoistAirState exhaust = AirAt(22, 0.4);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::RecoverHeat(outdoor[i], exhaust, 0.7, 0.6, 101325.0));
    i = (i + 1) % std::size(outdoor);
  }
}

// The system designs, each on four rooms in turn (26, 24, 27 and 25 °C), 20 % fresh air of
// 34 °C / 60 % in summer and 30 % of −27 °C / 70 % in winter; range(0) is the pressure in Pa.
nimbrel::SummerDesignInput SummerInput(std::size_t i, double p, std::optional<double> dt) {
  const double rooms[][2] = {{26, 0.55}, {24, 0.5}, {27, 0.5}, {25, 0.5}};
  const auto at = [p](double t, double rh) {
    return nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, t, rh, p);
  };
  return {at(34, 0.6), at(rooms[i][0], rooms[i][1]), {25, 0.0025}, 0.2, dt, 0.9};
}

void BM_DesignPrimaryReturnSummer(benchmark::State& state) {
  const double p = static_cast<double>(state.range(0));
  const bool reheat = state.range(1) != 0;
  nimbrel::SummerDesignInput in[4];
  for (std::size_t k = 0; k < 4; ++k) {
    in[k] = SummerInput(k, p, reheat ? std::optional<double>(8) : std::nullopt);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::PrimaryReturnSummer(in[i], p));
    i = (i + 1) % 4;
  }
}

void BM_DesignSecondaryReturnSummer(benchmark::State& state) {
  const double p = static_cast<double>(state.range(0));
  nimbrel::SummerDesignInput in[4];
  for (std::size_t k = 0; k < 4; ++k) in[k] = SummerInput(k, p, 8);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::SecondaryReturnSummer(in[i], p));
    i = (i + 1) % 4;
  }
}

// Fan coils with 0.5 kg/s of fresh air on the summer rooms; range(1) the treatment of the fresh
// air, range(2): 1 supplies at Δt0 = 8 K, 0 at the machine dew point.
void BM_DesignFanCoil(benchmark::State& state) {
  const double p = static_cast<double>(state.range(0));
  nimbrel::FanCoilDesignInput in[4];
  for (std::size_t k = 0; k < 4; ++k) {
    const nimbrel::SummerDesignInput summer = SummerInput(k, p, std::nullopt);
    in[k] = {summer.Outdoor,
             summer.Room,
             summer.Loads,
             0.5,
             static_cast<nimbrel::FreshAirTreatment>(state.range(1)),
             state.range(2) != 0 ? std::optional<double>(8) : std::nullopt,
             0.9};
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::FanCoilWithFreshAir(in[i], p));
    i = (i + 1) % 4;
  }
}

// range(1): 0 for the water spray, 1 for steam, 2 for heating only; range(2): 1 preheats the
// fresh air to 5 °C.
void BM_DesignPrimaryReturnWinter(benchmark::State& state) {
  const double p = static_cast<double>(state.range(0));
  const auto at = [p](double t, double rh) {
    return nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, t, rh, p);
  };
  const double rooms[][2] = {{20, 0.45}, {18, 0.5}, {22, 0.4}, {21, 0.45}};
  nimbrel::WinterDesignInput in[4];
  for (std::size_t k = 0; k < 4; ++k) {
    in[k] = {at(-27, 0.7),
             at(rooms[k][0], rooms[k][1]),
             {-15, 0.001},
             2,
             0.3,
             static_cast<nimbrel::Humidifier>(state.range(1)),
             0.9,
             100,
             state.range(2) != 0 ? std::optional<double>(5) : std::nullopt};
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(nimbrel::PrimaryReturnWinter(in[i], p));
    i = (i + 1) % 4;
  }
}

// The independent pairs, in the order of BM_SolveFromPair's first argument: the five that are
// modes, then the searched ones.
using nimbrel::Quantity;
struct PairCase {
  const char* name;
  Quantity a, b;
};
constexpr PairCase kPairs[] = {
    {"h+d", Quantity::Enthalpy, Quantity::HumidityRatio},
    {"t+phi", Quantity::DryBulb, Quantity::RelativeHumidity},
    {"t+tw", Quantity::DryBulb, Quantity::WetBulb},
    {"t+d", Quantity::DryBulb, Quantity::HumidityRatio},
    {"t+td", Quantity::DryBulb, Quantity::DewPoint},
    {"t+h", Quantity::DryBulb, Quantity::Enthalpy},
    {"t+v", Quantity::DryBulb, Quantity::SpecVolume},
    {"tw+td", Quantity::WetBulb, Quantity::DewPoint},
    {"tw+phi", Quantity::WetBulb, Quantity::RelativeHumidity},
    {"tw+d", Quantity::WetBulb, Quantity::HumidityRatio},
    {"tw+v", Quantity::WetBulb, Quantity::SpecVolume},
    {"td+phi", Quantity::DewPoint, Quantity::RelativeHumidity},
    {"td+h", Quantity::DewPoint, Quantity::Enthalpy},
    {"td+v", Quantity::DewPoint, Quantity::SpecVolume},
    {"phi+d", Quantity::RelativeHumidity, Quantity::HumidityRatio},
    {"phi+h", Quantity::RelativeHumidity, Quantity::Enthalpy},
    {"phi+v", Quantity::RelativeHumidity, Quantity::SpecVolume},
    {"d+v", Quantity::HumidityRatio, Quantity::SpecVolume},
    {"h+v", Quantity::Enthalpy, Quantity::SpecVolume},
};

double FieldOf(const nimbrel::MoistAirState& s, Quantity q) {
  switch (q) {
    case Quantity::DryBulb:
      return s.DryBulbTemp;
    case Quantity::WetBulb:
      return s.WetBulbTemp;
    case Quantity::DewPoint:
      return s.DewPointTemp;
    case Quantity::RelativeHumidity:
      return s.RelativeHumidity;
    case Quantity::HumidityRatio:
      return s.HumidityRatio;
    case Quantity::Enthalpy:
      return s.Enthalpy;
    case Quantity::SpecVolume:
      return s.SpecVolume;
  }
  return 0;
}

// The two values of each pair taken from 1024 states of room and outdoor air at pressure p (mode 1,
// −20 to 40 °C, 10 to 90 %), each checked to give a state.
Inputs MakePairInputs(const PairCase& pair, double p) {
  std::mt19937_64 rng(777u);
  std::uniform_real_distribution<double> t(-20, 40), phi(0.1, 0.9);
  Inputs in;
  while (in.first.size() < 1024) {
    const nimbrel::MoistAirState s =
        nimbrel::SolveKnownCondition(nimbrel::DryBulbRelHumidity, t(rng), phi(rng), p);
    const double a = FieldOf(s, pair.a);
    const double b = FieldOf(s, pair.b);
    try {
      nimbrel::SolveFromPair(pair.a, a, pair.b, b, p);
    } catch (const nimbrel::Exception&) {
      continue;
    }
    in.first.push_back(a);
    in.second.push_back(b);
  }
  return in;
}

void BM_SolveFromPair(benchmark::State& state) {
  const PairCase& pair = kPairs[static_cast<std::size_t>(state.range(0))];
  const double p = static_cast<double>(state.range(1));
  const Inputs in = MakePairInputs(pair, p);
  state.SetLabel(pair.name);
  std::size_t i = 0;
  for (auto _ : state) {
    auto s = nimbrel::SolveFromPair(pair.a, in.first[i], pair.b, in.second[i], p);
    benchmark::DoNotOptimize(s);
    i = (i + 1) & 1023;
  }
}

}  // namespace

BENCHMARK(BM_Solve)->DenseRange(0, 7);
BENCHMARK(BM_SolveAt)->DenseRange(0, 7);
BENCHMARK(BM_Floor)->DenseRange(0, 7);
BENCHMARK(BM_ParseNumberText);
BENCHMARK(BM_FormatFixed);
BENCHMARK(BM_ComputeReport);
BENCHMARK(BM_HeatMoistureLine);
BENCHMARK(BM_HeatMoistureLineAtSupplyTemp);
BENCHMARK(BM_StepHeating);
BENCHMARK(BM_StepSteamHumidifier);
BENCHMARK(BM_StepWaterSpray);
BENCHMARK(BM_StepEvaporativeCooling);
BENCHMARK(BM_StepCoolingCoil);
BENCHMARK(BM_StepCoilToRelativeHumidity);
BENCHMARK(BM_StepCoilApparatusDewPoint);
BENCHMARK(BM_StepHeatRecovery);
// At standard pressure and at 2000 m (79 495 Pa), where every solve searches for its wet bulb.
BENCHMARK(BM_DesignPrimaryReturnSummer)->ArgsProduct({{101325, 79495}, {0, 1}});
BENCHMARK(BM_DesignSecondaryReturnSummer)->Arg(101325)->Arg(79495);
BENCHMARK(BM_DesignPrimaryReturnWinter)->ArgsProduct({{101325, 79495}, {0, 1, 2}, {0, 1}});
BENCHMARK(BM_DesignFanCoil)->ArgsProduct({{101325, 79495}, {0, 1, 2}, {0, 1}});
BENCHMARK(BM_SolveFromPair)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kPairs) - 1, 1), {101325, 80000}});

BENCHMARK_MAIN();
