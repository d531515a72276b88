// SPDX-License-Identifier: MIT
// Fuzzes the recompute of a worksheet's recipe graph.
//
// Input: a graph, read from the bytes one at a time (a byte past the end reads as 0):
//   - the number of states, 1 + byte % 16;
//   - per state: a byte whose low bit leaves a gap before its id (so some parents name states
//     that are not there, as after a removal); a byte for the recipe's kind (computed, mixed, ε
//     line, process step, a pair of quantities, a point of a system design) and one per field:
//     the mode, the basis, the target, the step's kind and end (in any pairing, fitting or not),
//     the pair's two quantities (the same one twice included), the design's kind, point and
//     options, each parent (any id up to two past the last, so
//     a state may name itself, a later state, or none that exists) and each
//     number (a value from a table of awkward ones: 0, −0, ±1e308, ±∞, NaN, the smallest
//     subnormal, typical design values, …, or, for a byte of 255, the next eight bytes as a
//     double); the pressure, likewise; and whether it starts marked refused;
//   - then the seeds: for a byte with bit 1 set, a pressure move (a number, given to every
//     state, and every state a seed); otherwise every state, or for an odd byte, the states
//     whose byte is odd.
// Each state starts with the values of 26 °C, 55 % at its pressure (or at sea level where its
// pressure gives none), as a state restored from a file would have them.
//
// What must hold, whatever the graph:
// - Recompute returns; it never throws, and the rows it reports are ascending and in range.
// - Every state that Recompute reached (one whose parent is missing included: it is computed
//   from its own dry bulb and humidity ratio) comes out either
//   refused (a sentence of at most kMaxRefusalLength code units) or with ten finite values, a
//   dry bulb above absolute zero, a relative humidity of at most 1 and a vapour pressure, from
//   its humidity ratio, no higher than saturation at its dry bulb (within the rounding of the two
//   constants the relations use; for the modes given a saturation humidity ratio, the saturation
//   that was typed).
// A broken rule aborts, so libFuzzer keeps the input.

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "psychro/psychro.hpp"
#include "worksheet/recipes.hpp"

namespace nimbrel {
namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Whole() const {
    return Escaped(std::string_view(reinterpret_cast<const char*>(data_), size_));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::array<double, 40> kValues = {0.0,       -0.0,
                                            1.0,       -1.0,
                                            0.5,       0.9,
                                            1.0 / 3.0, 1e-9,
                                            -1e-9,     1e308,
                                            -1e308,    kInf,
                                            -kInf,     std::numeric_limits<double>::quiet_NaN(),
                                            5e-324,    2.2250738585072014e-308,
                                            26,        0.55,
                                            34,        0.6,
                                            12500,     -3000,
                                            8,         -8,
                                            100,       101325,
                                            60000,     110000,
                                            1000,      -50,
                                            90,        -273.15,
                                            200,       50,
                                            9,         61578,
                                            0.999999,  1.000001,
                                            3.0e5,     1.5};

double Number(Bytes& b) {
  const std::uint8_t pick = b.Next();
  if (pick != 255) return kValues[pick % kValues.size()];
  std::array<std::uint8_t, 8> raw{};
  for (std::uint8_t& byte : raw) byte = b.Next();
  return std::bit_cast<double>(raw);
}

[[noreturn]] void Finding(const std::string& what, const Bytes& b) {
  std::fprintf(stderr, "\nFINDING: %s\n  input \"%s\"\n", what.c_str(), b.Whole().c_str());
  std::abort();
}

MoistAirState StartingValues(double pressurePa) {
  try {
    return SolveKnownCondition(DryBulbRelHumidity, 26, 0.55, pressurePa);
  } catch (const std::exception&) {
    return SolveKnownCondition(DryBulbRelHumidity, 26, 0.55, 101325);
  }
}

// The vapour pressure that the humidity ratio d (g/kg) gives at p (Pa), from the mass ratio of
// water to dry air (18.015 / 28.965 = 0.622): pv = d·p / (622 + d).
double VapourPressureOf(double d, double p) { return d * p / (622.0 + d); }

void CheckState(const WorksheetState& s, const Bytes& b) {
  const std::string where = "state " + std::to_string(s.id) + ": ";
  if (!s.refusal.isEmpty()) {
    if (s.refusal.size() > kMaxRefusalLength) Finding(where + "a refusal too long", b);
    return;
  }
  const MoistAirState& m = s.state;
  for (const double v :
       {m.Enthalpy, m.HumidityRatio, m.SatHumidityRatio, m.DryBulbTemp, m.WetBulbTemp,
        m.DewPointTemp, m.RelativeHumidity, m.VapourPressure, m.SatVapourPressure, m.SpecVolume}) {
    if (!std::isfinite(v)) Finding(where + "unrefused with a value that is not finite", b);
  }
  if (!(m.DryBulbTemp > -273.15)) Finding(where + "unrefused below absolute zero", b);
  if (!(m.RelativeHumidity <= 1 + 1e-9)) Finding(where + "unrefused above 100 %", b);
  // The saturation pressure at the dry bulb. The two modes given a saturation humidity ratio
  // take it as it stands and find the dry bulb from it through the dew-point fit, which is not
  // an exact inverse of the saturation pressure (0.14 K off at 20 °C, far more above 90 °C): for
  // them saturation is what was typed, the state's own saturation vapour pressure.
  const auto* computed = std::get_if<ComputedOrigin>(&s.origin);
  const bool typedSaturation = computed != nullptr && (computed->mode == SatHumidityRelHumidity ||
                                                       computed->mode == DewPointSatHumidity);
  double saturation = m.SatVapourPressure;
  if (!typedSaturation) {
    try {
      saturation = SaturationPressure(m.DryBulbTemp);
    } catch (const std::exception& e) {
      Finding(where + "no saturation pressure at its dry bulb: " + e.what(), b);
    }
  }
  // 621.98 and 622 differ by 3e-5: the slack covers that, and fog lies far beyond it.
  if (VapourPressureOf(m.HumidityRatio, s.pressurePa) > saturation * (1 + 1e-4) + 1e-9) {
    char text[200];
    std::snprintf(text, sizeof text, "unrefused beyond saturation: t %.17g, d %.17g, p %.17g",
                  m.DryBulbTemp, m.HumidityRatio, s.pressurePa);
    Finding(where + text, b);
  }
}

void Run(Bytes& b) {
  const std::size_t count = 1 + b.Next() % 16;
  std::vector<WorksheetState> states(count);
  std::uint64_t id = 0;
  for (WorksheetState& s : states) {
    id += 1 + (b.Next() & 1);
    s.id = id;
  }
  const std::uint64_t lastId = id;
  const auto parent = [&b, lastId] { return 1 + b.Next() % (lastId + 2); };
  for (WorksheetState& s : states) {
    switch (b.Next() % 6) {
      case 0: {
        ComputedOrigin c;
        c.mode = b.Next() % kKnownConditionModeCount;
        c.first = Number(b);
        c.second = Number(b);
        s.origin = c;
        break;
      }
      case 1: {
        MixedOrigin m;
        m.parentA = parent();
        m.parentB = parent();
        m.basis = b.Next() & 1 ? MixBasis::VolumeFlow : MixBasis::DryAirMass;
        m.amountA = Number(b);
        m.amountB = Number(b);
        s.origin = m;
        break;
      }
      case 3: {
        ProcessStepOrigin p;
        p.kind = static_cast<ProcessStepKind>(b.Next() % 7);
        p.from = parent();
        if (p.kind == ProcessStepKind::HeatRecovery) p.exhaust = parent();
        p.end = static_cast<StepEnd>(b.Next() % 5);
        p.endValue = Number(b);
        p.first = Number(b);
        p.second = Number(b);
        s.origin = p;
        break;
      }
      case 4: {
        PairOrigin q;
        q.first = static_cast<Quantity>(b.Next() % 7);
        q.firstValue = Number(b);
        q.second = static_cast<Quantity>(b.Next() % 7);
        q.secondValue = Number(b);
        s.origin = q;
        break;
      }
      case 5: {
        DesignOrigin d;
        d.design = static_cast<SystemDesign>(b.Next() % 6);
        d.outdoor = parent();
        d.room = parent();
        d.chain = parent();
        d.role = static_cast<DesignPoint>(b.Next() % 8);
        d.heatKw = Number(b);
        d.moistureKgPerH = Number(b);
        d.freshAirBasis = static_cast<FreshAirBasis>(b.Next() % 3);
        d.freshAir = Number(b);
        if (b.Next() & 1) d.supplyTempDifference = Number(b);
        d.machineDewPointRelativeHumidity = Number(b);
        d.humidifier = static_cast<Humidifier>(b.Next() % 3);
        d.steamTempC = Number(b);
        d.supplyMassKgPerS = Number(b);
        d.treatment = static_cast<FreshAirTreatment>(b.Next() % 3);
        if (b.Next() & 1) d.preheatTempC = Number(b);
        s.origin = d;
        break;
      }
      default: {
        EpsilonLineOrigin e;
        e.from = parent();
        e.epsilon = Number(b);
        e.target =
            b.Next() & 1 ? EpsilonTarget::SupplyTempDifference : EpsilonTarget::RelativeHumidity;
        e.targetValue = Number(b);
        s.origin = e;
        break;
      }
    }
    s.pressurePa = Number(b);
    s.state = StartingValues(s.pressurePa);
    if (b.Next() & 1) s.refusal = QStringLiteral("无法计算。");
  }
  std::vector<std::uint64_t> seeds;
  const std::uint8_t how = b.Next();
  if (how & 2) {
    // A move of the whole worksheet to another pressure (按当前大气压力重新计算全部): every
    // state takes it, and every state is computed again.
    const double pressurePa = Number(b);
    for (WorksheetState& s : states) {
      s.pressurePa = pressurePa;
      seeds.push_back(s.id);
    }
  } else {
    const bool some = how & 1;
    for (const WorksheetState& s : states) {
      if (!some || (b.Next() & 1)) seeds.push_back(s.id);
    }
  }

  // What Recompute reaches: the seeds and everything downstream of them.
  std::unordered_map<std::uint64_t, std::size_t> rowOf;
  for (std::size_t i = 0; i < count; ++i) rowOf.emplace(states[i].id, i);
  std::vector<char> reached(count, 0);
  for (const std::uint64_t seed : seeds) reached[rowOf.at(seed)] = 1;
  for (std::size_t pass = 0; pass < count; ++pass) {
    for (std::size_t i = 0; i < count; ++i) {
      for (const std::uint64_t p : RecipeParents(states[i].origin)) {
        const auto found = rowOf.find(p);
        if (found != rowOf.end() && reached[found->second]) reached[i] = 1;
      }
    }
  }

  std::vector<int> changed;
  try {
    changed = Recompute(states, seeds);
  } catch (const std::exception& e) {
    Finding(std::string("Recompute threw: ") + e.what(), b);
  } catch (...) {
    Finding("Recompute threw a non-standard exception", b);
  }
  for (std::size_t k = 0; k < changed.size(); ++k) {
    if (changed[k] < 0 || static_cast<std::size_t>(changed[k]) >= count ||
        (k > 0 && changed[k] <= changed[k - 1])) {
      Finding("changed rows out of range or out of order", b);
    }
  }
  // A state whose parent is missing is computed from its own values: it is checked the same.
  for (std::size_t i = 0; i < count; ++i) {
    if (reached[i]) CheckState(states[i], b);
  }
}

}  // namespace
}  // namespace nimbrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nimbrel::Bytes bytes(data, size);
  nimbrel::Run(bytes);
  return 0;
}
