// SPDX-License-Identifier: MIT
// Timings of the calculation layer. Each BM_Solve/<mode> stands beside BM_Floor/<mode>: the bare
// cost of the long double logarithms and exponentials that the mode's chain cannot avoid, on the
// same inputs. A saturation pressure costs one logl and one expl, a dew point one logl.
// BM_SolveFromPair/<pair>/<pressure> times the state from each independent pair of quantities.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#include "calc/compute.hpp"
#include "calc/errors.hpp"
#include "calc/number_text.hpp"
#include "calc/pairs.hpp"
#include "calc/solver.hpp"
#include "process/process.hpp"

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
BENCHMARK(BM_SolveFromPair)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kPairs) - 1, 1), {101325, 80000}});

BENCHMARK_MAIN();
