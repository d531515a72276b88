// SPDX-License-Identifier: MIT
#include "process/process.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "calc/fp_fault.hpp"
#include "calc/number_text.hpp"
#include "psychro/psychro.hpp"

// As in the relations, every formula runs left to right in long double with long double
// constants, and each kept value is rounded to a double once.

namespace nimbrel {
namespace {

// The state of moist air at enthalpy h (kJ/kg) and humidity ratio d (g/kg): the one constructor of
// every state this layer makes.
MoistAirState StateAt(double h, double d, double p) {
  return SolveKnownCondition(EnthalpyHumidityRatio, h, d, p);
}

using internal::RelativeHumidityAt;

void RequirePositivePressure(double p) {
  if (!(p > 0.0)) throw EImpossibleState(kPressureNotPositiveText);
}

// The largest humidity ratio (g/kg) in the range of existing air at total pressure p (Pa): that of
// air saturated at the range's top temperature, d = 621.98·pv / (p − pv), the inverse of the
// vapour-pressure relation that reads air from (h, d). Where water boils below that temperature
// the vapour pressure is held to 99 % of p instead, since any amount of vapour can then exist.
double MaxHumidityRatio(double p) {
  const long double pv =
      std::min(static_cast<long double>(SaturationPressure(kExistingAirMaxDryBulb)), 0.99L * p);
  return StoreDouble(621.98L * pv / (p - pv));
}

bool InDryBulbRange(double t) { return t >= kExistingAirMinDryBulb && t <= kExistingAirMaxDryBulb; }

// An ε line through a state, walked from it by a parameter s along the unit direction (ud, uh) in
// (g/kg, kJ/kg). For positive s it points to the supply side of a room at that state:
// −(1, ε/1000) normalised, the side where the room gains moisture, and (0, ∓1) for ε = ±∞;
// negative s walks the other way.
class EpsilonLine {
 public:
  EpsilonLine(const MoistAirState& room, double epsilon)
      : dN_(room.HumidityRatio),
        hN_(room.Enthalpy),
        epsilon_(epsilon),
        vertical_(std::isinf(epsilon)) {
    if (vertical_) {
      ud_ = 0.0L;
      uh_ = epsilon > 0 ? -1.0L : 1.0L;
    } else {
      const long double slope = epsilon / 1000.0L;  // kJ/kg per g/kg
      const long double norm = std::hypot(1.0L, slope);
      ud_ = -1.0L / norm;
      uh_ = -slope / norm;
    }
  }

  // The point at s, as the two values a state is built from. On a sloping line d is rounded first
  // and h follows from it by the line's own relation, so the point reproduces ε from the stored
  // values, not from the unrounded ones.
  std::pair<double, double> At(long double s) const {
    if (vertical_) return {dN_, StoreDouble(hN_ + s * uh_)};
    const double d = StoreDouble(dN_ + s * ud_);
    return {d, OnLine(d)};
  }

  // The enthalpy (kJ/kg) on a sloping line at humidity ratio d (g/kg): h_N + ε·(d − d_N)/1000.
  double OnLine(double d) const {
    return StoreDouble(epsilon_ * (d - static_cast<long double>(dN_)) / 1000.0L + hN_);
  }

  // The range of s in which the line lies inside the range of existing air (the dry bulb from
  // kExistingAirMinDryBulb to kExistingAirMaxDryBulb, the humidity ratio from 0 to
  // maxHumidityRatio), clipped to [lo, hi] as given. That range is convex on the chart: the two
  // humidity-ratio edges are straight, and so is every isotherm, h = 1.01·t + (2.5 + 0.00184·t)·d.
  // So the line meets it in one interval, found by clipping against each of the four edges in
  // turn. False when the line misses the range.
  bool ClipToRange(long double& lo, long double& hi, double maxHumidityRatio) const {
    const long double cold = 2.5L + 0.00184L * kExistingAirMinDryBulb;  // the coldest isotherm
    const long double hot = 2.5L + 0.00184L * kExistingAirMaxDryBulb;   // the hottest isotherm
    // Each edge as a·d + b·h <= c.
    const long double edges[4][3] = {{-1.0L, 0.0L, 0.0L},
                                     {1.0L, 0.0L, static_cast<long double>(maxHumidityRatio)},
                                     {cold, -1.0L, -1.01L * kExistingAirMinDryBulb},
                                     {-hot, 1.0L, 1.01L * kExistingAirMaxDryBulb}};
    for (const auto& e : edges) {
      const long double q = e[0] * ud_ + e[1] * uh_;
      const long double r = e[2] - e[0] * dN_ - e[1] * hN_;
      if (q == 0.0L) {
        if (r < 0.0L) return false;
      } else if (q > 0.0L) {
        hi = std::min(hi, r / q);
      } else {
        lo = std::max(lo, r / q);
      }
    }
    return lo <= hi;
  }

  bool Vertical() const { return vertical_; }

 private:
  double dN_, hN_, epsilon_;
  bool vertical_;
  long double ud_ = 0, uh_ = 0;
};

// Brent's method (the zeroin of Forsythe, Malcolm and Moler) for a root of f between a and b,
// where f(a) and f(b) differ in sign: inverse quadratic or secant steps, safeguarded by
// bisection, so it never leaves the bracket and ends within a few ulps of s.
template <class F>
long double Zeroin(F f, long double a, long double fa, long double b, long double fb) {
  long double c = a, fc = fa, d = b - a, e = d;
  for (int iteration = 0; iteration < 200; ++iteration) {
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const long double tol = 2.0L * DBL_EPSILON * std::fabs(b) + 1e-300L;
    const long double m = 0.5L * (c - b);
    if (std::fabs(m) <= tol || fb == 0.0L) return b;
    if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      const long double s = fb / fa;
      long double p, q;
      if (a == c) {
        p = 2.0L * m * s;
        q = 1.0L - s;
      } else {
        const long double qa = fa / fc, r = fb / fc;
        p = s * (2.0L * m * qa * (qa - r) - (b - a) * (r - 1.0L));
        q = (qa - 1.0L) * (r - 1.0L) * (s - 1.0L);
      }
      if (p > 0.0L) q = -q;
      p = std::fabs(p);
      if (2.0L * p < std::min(3.0L * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = m;
        e = m;
      }
    } else {
      d = m;
      e = m;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : std::copysign(tol, m);
    fb = f(b);
    if ((fb > 0.0L && fc > 0.0L) || (fb < 0.0L && fc < 0.0L)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
  }
  return b;
}

// The first point from a toward b where `miss` reaches 0, given fa = miss(a), not 0; none when
// there is none. `miss` is a relative humidity less its target along a straight line on the chart,
// and the air at or above a relative humidity is a convex region of the chart (the curve of each
// relative humidity bends away from it at every temperature of the range; only where the
// saturation pressure changes from the ice to the water form at 0 °C does it step, by 1e-4 of
// its value). So the points where miss >= 0 form one stretch of the line, and:
//   - ends of opposite signs bracket exactly one crossing;
//   - two ends inside the stretch hold the whole of it between them: no crossing;
//   - two ends outside it leave the stretch, if any, between them, around the line's most humid
//     point. Along a line the relative humidity rises to that point and falls beyond it, so when
//     a first step of 1e-7 of the way from a already falls, the most humid point lies at a or
//     behind it: no crossing ahead. Otherwise a golden-section search for that point brackets the
//     crossing as soon as it meets a point inside, or ends when its interval has shrunk to 1e-9 of
//     the way, by which time a graze too shallow to be met is below the precision of the
//     relations themselves.
template <class F>
std::optional<long double> FirstCrossing(F miss, long double a, long double fa, long double b) {
  if (a == b) return std::nullopt;
  const long double fb = miss(b);
  if (fb == 0.0L) return b;
  if ((fb > 0.0L) != (fa > 0.0L)) return Zeroin(miss, a, fa, b, fb);
  if (fa > 0.0L) return std::nullopt;
  const long double probe = a + 1e-7L * (b - a);
  const long double fProbe = miss(probe);
  if (fProbe >= 0.0L) return Zeroin(miss, a, fa, probe, fProbe);
  if (fProbe <= fa) return std::nullopt;

  // Golden-section steps: of the two inner points, the one nearer the less humid end is dropped
  // with that end, so the highest point stays inside [lo, hi] (in either order along the line).
  constexpr long double kGoldenRatio = 0.61803398874989484820L;  // (√5 − 1) / 2
  const long double width = 1e-9L * std::fabs(b - a);
  long double lo = a, hi = b;
  long double x1 = hi - kGoldenRatio * (hi - lo);
  long double f1 = miss(x1);
  if (f1 >= 0.0L) return Zeroin(miss, a, fa, x1, f1);
  long double x2 = lo + kGoldenRatio * (hi - lo);
  long double f2 = miss(x2);
  if (f2 >= 0.0L) return Zeroin(miss, a, fa, x2, f2);
  while (std::fabs(hi - lo) > width) {
    if (f1 < f2) {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kGoldenRatio * (hi - lo);
      f2 = miss(x2);
      if (f2 >= 0.0L) return Zeroin(miss, a, fa, x2, f2);
    } else {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kGoldenRatio * (hi - lo);
      f1 = miss(x1);
      if (f1 >= 0.0L) return Zeroin(miss, a, fa, x1, f1);
    }
  }
  return std::nullopt;
}

// A relative humidity within 1e-9 of its target, as every state on a line must meet it. Checked
// after a search, so that a crossing of the step at 0 °C, where the line jumps over the target
// without meeting it, is refused rather than given with the wrong humidity.
bool MeetsRelativeHumidity(double h, double d, double target, double p) {
  return std::fabs(static_cast<long double>(RelativeHumidityAt(h, d, p)) - target) <= 1e-9L;
}

}  // namespace

namespace internal {

// Without the rest of the chain: the wet bulb above all, which a search has no use for.
double RelativeHumidityAt(double h, double d, double p) {
  const double t = DryBulbFromEnthalpy(h, d);
  const double pv = VapourPressureFromRatio(p, d);
  const double ps = SaturationPressure(t);
  return Quotient(pv, ps);
}

EnthalpyAndRatio MixedEnthalpyAndRatio(const MoistAirState& a, double massA, const MoistAirState& b,
                                       double massB) {
  const long double mA = massA;
  const long double mB = massB;
  return {StoreDouble((mA * a.Enthalpy + mB * b.Enthalpy) / (mA + mB)),
          StoreDouble((mA * a.HumidityRatio + mB * b.HumidityRatio) / (mA + mB))};
}

}  // namespace internal

MoistAirState MixStreams(const MoistAirState& a, double massA, const MoistAirState& b, double massB,
                         double p) {
  if (!(massA > 0.0) || !(massB > 0.0)) throw EImpossibleState(kMixMassNotPositiveText);
  const internal::EnthalpyAndRatio mixed = internal::MixedEnthalpyAndRatio(a, massA, b, massB);
  return StateAt(mixed.Enthalpy, mixed.HumidityRatio, p);
}

void RequireFreshAirFraction(double x) {
  if (!(x > 0.0 && x <= 1.0)) throw EImpossibleState(kFreshAirFractionText);
}

MoistAirState MixByFreshAirFraction(const MoistAirState& fresh, const MoistAirState& ret,
                                    double freshFraction, double p) {
  RequireFreshAirFraction(freshFraction);
  // MixStreams without its check that both masses carry air: all fresh air leaves the return
  // air a mass of 0, which weighs nothing in the mix.
  const internal::EnthalpyAndRatio mixed =
      internal::MixedEnthalpyAndRatio(fresh, freshFraction, ret, StoreDouble(1.0L - freshFraction));
  return StateAt(mixed.Enthalpy, mixed.HumidityRatio, p);
}

MoistAirState MixByVolumeFlows(const MoistAirState& a, double volumeAM3PerH, const MoistAirState& b,
                               double volumeBM3PerH, double p) {
  if (!(volumeAM3PerH > 0.0) || !(volumeBM3PerH > 0.0)) {
    throw EImpossibleState(kMixVolumeNotPositiveText);
  }
  // m³/h over m³/kg: kg dry air per hour.
  const double massA = StoreDouble(volumeAM3PerH / static_cast<long double>(a.SpecVolume));
  const double massB = StoreDouble(volumeBM3PerH / static_cast<long double>(b.SpecVolume));
  return MixStreams(a, massA, b, massB, p);
}

double HeatMoistureRatio(const MoistAirState& from, const MoistAirState& to) {
  const long double dh = static_cast<long double>(to.Enthalpy) - from.Enthalpy;
  const long double dd = static_cast<long double>(to.HumidityRatio) - from.HumidityRatio;
  if (dd == 0.0L) {
    if (dh == 0.0L) throw EImpossibleState(kNoProcessText);
    // Only this function returns an infinity: the ratio of a purely sensible process.
    return dh > 0.0L ? std::numeric_limits<double>::infinity()
                     : -std::numeric_limits<double>::infinity();
  }
  return StoreDouble(dh / dd * 1000.0L);
}

std::string HeatMoistureRatioLabel(double epsilon) {
  if (std::isnan(epsilon)) throw EInvalidOp();
  if (std::isinf(epsilon)) return epsilon > 0 ? "ε = +∞" : "ε = −∞";
  // The digits of the magnitude, so that the sign is ours: the typographic minus of "−∞", and
  // none for a value that rounds to 0.
  const std::string digits = FormatFixed(std::fabs(static_cast<long double>(epsilon)), 18, 0);
  if (epsilon < 0 && digits != "0") return "ε = −" + digits;
  return "ε = " + digits;
}

MoistAirState HeatMoistureLineAtRelativeHumidity(const MoistAirState& room, double epsilon,
                                                 double p, double targetRelativeHumidity) {
  if (std::isnan(epsilon)) throw EInvalidOp();
  if (!(targetRelativeHumidity > 0.0 && targetRelativeHumidity <= 1.0)) {
    throw EImpossibleState(kTargetRelativeHumidityText);
  }
  RequirePositivePressure(p);

  const EpsilonLine line(room, epsilon);
  long double lo = 0.0L;
  long double hi = std::numeric_limits<long double>::infinity();
  if (!line.ClipToRange(lo, hi, MaxHumidityRatio(p))) {
    throw EImpossibleState(kLineMissesRelativeHumidityText);
  }

  const auto miss = [&](long double s) {
    const auto [d, h] = line.At(s);
    return static_cast<long double>(RelativeHumidityAt(h, d, p)) - targetRelativeHumidity;
  };

  const long double missStart = miss(lo);
  // The room's own relative humidity may have come from t and φ, through the 0.622 of the
  // humidity-ratio relation; the (h, d) chain uses the vapour-pressure relation's 0.62198 and
  // reads some 3e-5 higher. A room at the target by either reading has no state to offer.
  if (lo == 0.0L && (std::fabs(missStart) <= 1e-9L ||
                     std::fabs(room.RelativeHumidity - targetRelativeHumidity) <= 1e-9)) {
    throw EImpossibleState(kTargetIsStartText);
  }
  const std::optional<long double> found =
      missStart == 0.0L ? std::optional<long double>(lo) : FirstCrossing(miss, lo, missStart, hi);
  if (!found) throw EImpossibleState(kLineMissesRelativeHumidityText);

  const auto [d, h] = line.At(*found);
  if (d == room.HumidityRatio && h == room.Enthalpy) throw EImpossibleState(kTargetIsStartText);
  if (!MeetsRelativeHumidity(h, d, targetRelativeHumidity, p)) {
    throw EImpossibleState(kLineMissesRelativeHumidityText);
  }
  return StateAt(h, d, p);
}

MoistAirState HeatMoistureLineAtSupplyTemp(const MoistAirState& room, double epsilon,
                                           double supplyTempDifference, double p) {
  if (std::isnan(epsilon) || std::isnan(supplyTempDifference)) throw EInvalidOp();
  if (supplyTempDifference == 0.0) throw EImpossibleState(kTargetIsStartText);
  RequirePositivePressure(p);

  const double t = StoreDouble(static_cast<long double>(room.DryBulbTemp) - supplyTempDifference);
  if (!InDryBulbRange(t)) throw EImpossibleState(kLineMissesSupplyTempText);
  // The isotherm t on the chart: h = 1.01·t + (2500 + 1.84·t)·d/1000, the enthalpy relation with d
  // in g/kg. Where the ε line crosses it follows from equating the two straight lines.
  const long double T = t;
  const long double isothermSlope = 2500.0L + 1.84L * T;  // kJ/kg per kg/kg
  const EpsilonLine line(room, epsilon);
  double d, h;
  if (line.Vertical()) {
    d = room.HumidityRatio;
    h = StoreDouble(1.01L * T + isothermSlope * d / 1000.0L);
  } else {
    const long double denominator = isothermSlope - epsilon;
    // The line runs along the isotherm: it never crosses it (the room's own isotherm is excluded
    // by a difference other than 0).
    if (denominator == 0.0L) throw EImpossibleState(kLineMissesSupplyTempText);
    d = StoreDouble((1000.0L * (room.Enthalpy - 1.01L * T) -
                     static_cast<long double>(epsilon) * room.HumidityRatio) /
                    denominator);
    h = line.OnLine(d);
  }
  if (!(d >= 0.0)) throw EImpossibleState(kLineMissesSupplyTempText);
  if (d == room.HumidityRatio && h == room.Enthalpy) throw EImpossibleState(kTargetIsStartText);
  // Refused here with the cause the user can act on, before the solver would refuse the state.
  if (RelativeHumidityAt(h, d, p) > 1.0 + 1e-9) {
    throw EImpossibleState(kSupplyTempBeyondSaturationText);
  }
  // Only where water boils below the range's top can air this humid exist unsaturated.
  if (d > MaxHumidityRatio(p)) throw EImpossibleState(kLineMissesSupplyTempText);
  return StateAt(h, d, p);
}

SupplyAirFlow SupplyAirFlowForLoad(const MoistAirState& room, const MoistAirState& supply,
                                   double roomLoadKw) {
  if (roomLoadKw == 0.0) throw EImpossibleState(kRoomLoadZeroText);
  const long double dh = static_cast<long double>(room.Enthalpy) - supply.Enthalpy;
  if (dh == 0.0L) throw EImpossibleState(kSupplyEnthalpyEqualText);
  SupplyAirFlow flow;
  flow.MassKgPerS = StoreDouble(roomLoadKw / dh);  // kW over kJ/kg: kg/s
  if (!(flow.MassKgPerS > 0.0)) throw EImpossibleState(kSupplyWrongSideText);
  flow.VolumeM3PerH =
      StoreDouble(static_cast<long double>(flow.MassKgPerS) * supply.SpecVolume * 3600.0L);
  return flow;
}

ProcessFigures DescribeProcess(const MoistAirState& from, const MoistAirState& to) {
  ProcessFigures f;
  f.HeatMoistureRatio = HeatMoistureRatio(from, to);
  const long double dt = static_cast<long double>(to.DryBulbTemp) - from.DryBulbTemp;
  const long double dd = static_cast<long double>(to.HumidityRatio) - from.HumidityRatio;
  const long double dh = static_cast<long double>(to.Enthalpy) - from.Enthalpy;
  f.DeltaT = StoreDouble(dt);
  f.DeltaD = StoreDouble(dd);
  f.DeltaH = StoreDouble(dh);
  if (dd == 0.0L) {
    // All of the enthalpy change is sensible; the quotient below would give 1 only to rounding.
    f.SensibleHeatRatio = 1.0;
  } else if (dh != 0.0L) {
    const long double specificHeat = 1.01L + 1.84L * from.HumidityRatio / 1000.0L;  // kJ/(kg·K)
    f.SensibleHeatRatio = StoreDouble(specificHeat * dt / dh);
  }
  return f;
}

ProcessLoads LoadsForMassFlow(const MoistAirState& from, const MoistAirState& to,
                              double massFlowKgPerS) {
  if (!(massFlowKgPerS > 0.0)) throw EImpossibleState(kAirFlowNotPositiveText);
  const long double g = massFlowKgPerS;
  // Moist-air specific heat at the first state's humidity ratio, kJ/(kg·K): the sensible step
  // runs at that humidity ratio to the second state's isotherm.
  const long double specificHeat = 1.01L + 1.84L * from.HumidityRatio / 1000.0L;
  const long double total = g * (static_cast<long double>(from.Enthalpy) - to.Enthalpy);
  const long double sensible =
      g * specificHeat * (static_cast<long double>(from.DryBulbTemp) - to.DryBulbTemp);
  ProcessLoads loads;
  loads.MassFlowKgPerS = massFlowKgPerS;
  loads.TotalKw = StoreDouble(total);
  loads.SensibleKw = StoreDouble(sensible);
  loads.LatentKw = StoreDouble(total - sensible);
  return loads;
}

ProcessLoads LoadsForVolumeFlow(const MoistAirState& from, const MoistAirState& to,
                                double volumeM3PerH) {
  if (!(volumeM3PerH > 0.0)) throw EImpossibleState(kAirFlowNotPositiveText);
  return LoadsForMassFlow(
      from, to, StoreDouble(volumeM3PerH / (3600.0L * static_cast<long double>(from.SpecVolume))));
}

MoistAirState HeatMoistureLineTo(const MoistAirState& from, double epsilon, LineEnd end,
                                 double value, double p) {
  if (std::isnan(epsilon) || std::isnan(value)) throw EInvalidOp();
  RequirePositivePressure(p);
  const double maxHumidityRatio = MaxHumidityRatio(p);
  const EpsilonLine line(from, epsilon);
  const double dFrom = from.HumidityRatio;
  const double hFrom = from.Enthalpy;
  double d = 0.0;
  double h = 0.0;
  switch (end) {
    case LineEnd::RelativeHumidity: {
      if (!(value > 0.0 && value <= 1.0)) throw EImpossibleState(kTargetRelativeHumidityText);
      const auto miss = [&](long double s) {
        const auto [dAt, hAt] = line.At(s);
        return static_cast<long double>(RelativeHumidityAt(hAt, dAt, p)) - value;
      };
      // As for the room of an ε line: a state at the target by either reading of its humidity.
      const long double missFrom =
          static_cast<long double>(RelativeHumidityAt(hFrom, dFrom, p)) - value;
      if (std::fabs(missFrom) <= 1e-9L || std::fabs(from.RelativeHumidity - value) <= 1e-9) {
        throw EImpossibleState(kTargetIsStartText);
      }
      long double lo = -std::numeric_limits<long double>::infinity();
      long double hi = std::numeric_limits<long double>::infinity();
      if (!line.ClipToRange(lo, hi, maxHumidityRatio)) {
        throw EImpossibleState(kLineEndUnreachableText);
      }
      // From `from` both ways, or from the nearer end of the range when `from` lies outside it.
      const long double start = std::clamp(0.0L, lo, hi);
      const long double missStart = start == 0.0L ? missFrom : miss(start);
      std::optional<long double> found;
      if (missStart == 0.0L) {
        found = start;
      } else {
        const std::optional<long double> ahead = FirstCrossing(miss, start, missStart, hi);
        const std::optional<long double> behind = FirstCrossing(miss, start, missStart, lo);
        found = ahead;
        if (behind && (!ahead || std::fabs(*behind) < std::fabs(*ahead))) found = behind;
      }
      if (!found) throw EImpossibleState(kLineEndUnreachableText);
      std::tie(d, h) = line.At(*found);
      if (!MeetsRelativeHumidity(h, d, value, p)) throw EImpossibleState(kLineEndUnreachableText);
      break;
    }

    case LineEnd::DryBulb: {
      if (std::fabs(static_cast<long double>(from.DryBulbTemp) - value) <= 1e-9L ||
          std::fabs(static_cast<long double>(DryBulbFromEnthalpy(hFrom, dFrom)) - value) <= 1e-9L) {
        throw EImpossibleState(kTargetIsStartText);
      }
      if (!InDryBulbRange(value)) throw EImpossibleState(kLineEndUnreachableText);
      // The isotherm: h = 1.01·t + (2500 + 1.84·t)·d/1000; the crossing as for a supply state.
      const long double t = value;
      const long double isothermSlope = 2500.0L + 1.84L * t;  // kJ/kg per kg/kg
      if (line.Vertical()) {
        d = dFrom;
        h = StoreDouble(1.01L * t + isothermSlope * d / 1000.0L);
      } else {
        const long double denominator = isothermSlope - epsilon;
        // A line along another isotherm never reaches this one.
        if (denominator == 0.0L) throw EImpossibleState(kLineEndUnreachableText);
        d = StoreDouble(
            (1000.0L * (hFrom - 1.01L * t) - static_cast<long double>(epsilon) * dFrom) /
            denominator);
        h = line.OnLine(d);
      }
      break;
    }

    case LineEnd::HumidityRatio:
      if (std::fabs(static_cast<long double>(dFrom) - value) <= 1e-9L) {
        throw EImpossibleState(kTargetIsStartText);
      }
      if (line.Vertical()) throw EImpossibleState(kLineEndUnreachableText);
      d = value;
      h = line.OnLine(d);
      break;

    case LineEnd::Enthalpy:
      if (std::fabs(static_cast<long double>(hFrom) - value) <= 1e-9L) {
        throw EImpossibleState(kTargetIsStartText);
      }
      if (line.Vertical()) {
        d = dFrom;
        h = value;
      } else {
        if (epsilon == 0.0) throw EImpossibleState(kLineEndUnreachableText);
        d = StoreDouble(dFrom + (value - static_cast<long double>(hFrom)) * 1000.0L / epsilon);
        h = line.OnLine(d);
      }
      break;
  }

  if (d == dFrom && h == hFrom) throw EImpossibleState(kTargetIsStartText);
  if (!(d >= 0.0) || !InDryBulbRange(DryBulbFromEnthalpy(h, d))) {
    throw EImpossibleState(kLineEndUnreachableText);
  }
  // Refused with its cause before the solver would refuse the state for its relative humidity.
  if (RelativeHumidityAt(h, d, p) > 1.0 + 1e-9) {
    throw EImpossibleState(kLineEndBeyondSaturationText);
  }
  if (d > maxHumidityRatio) throw EImpossibleState(kLineEndUnreachableText);
  return StateAt(h, d, p);
}

double SteamEpsilon(double steamTempC) {
  // The enthalpy of water vapour at t, per kg, in the enthalpy relation's own terms: the latent
  // heat at 0 °C and the vapour's specific heat.
  return StoreDouble(2500.0L + 1.84L * steamTempC);
}

double WaterEpsilon(double waterTempC) {
  // The enthalpy of liquid water at t, per kg, from 0 °C.
  return StoreDouble(4.19L * waterTempC);
}

MoistAirState CoolingCoil(const MoistAirState& entering, double apparatusDewPointC,
                          double bypassFactor, double p) {
  if (!(bypassFactor >= 0.0 && bypassFactor < 1.0)) throw EImpossibleState(kBypassFactorText);
  RequirePositivePressure(p);
  // The apparatus dew point as air saturated at tA when read from (h, d): the vapour pressure is
  // the saturation pressure, through the vapour-pressure relation's 0.62198. No air is saturated
  // at a temperature where water boils; a coil that cold has no dew point to reach.
  const long double ps = SaturationPressure(apparatusDewPointC);
  if (!(ps < p)) throw EImpossibleState(kCoilDryText);
  const double dA = StoreDouble(621.98L * ps / (p - ps));
  // The surface takes water out of the air only below the air's dew point.
  if (!(dA < entering.HumidityRatio)) throw EImpossibleState(kCoilDryText);
  const MoistAirState adp = SolveKnownCondition(DryBulbHumidityRatio, apparatusDewPointC, dA, p);

  // The bypassed part of the air leaves as it came; the rest leaves at the ADP.
  const long double bypassed = bypassFactor;
  const long double contacted = 1.0L - bypassed;
  const double h = StoreDouble(bypassed * entering.Enthalpy + contacted * adp.Enthalpy);
  const double d = StoreDouble(bypassed * entering.HumidityRatio + contacted * adp.HumidityRatio);
  // The saturation curve bends toward the entering air, so the straight line from it to the ADP
  // can pass through fog near a humid entering state.
  if (RelativeHumidityAt(h, d, p) > 1.0 + 1e-9) {
    throw EImpossibleState(kCoilLeavingBeyondSaturationText);
  }
  return StateAt(h, d, p);
}

CoilPoint CoilApparatusDewPoint(const MoistAirState& entering, const MoistAirState& leaving,
                                double p) {
  RequirePositivePressure(p);
  if (!(leaving.HumidityRatio < entering.HumidityRatio)) {
    throw EImpossibleState(kCoilLeavingNotDrierText);
  }
  const long double missLeaving =
      static_cast<long double>(RelativeHumidityAt(leaving.Enthalpy, leaving.HumidityRatio, p)) -
      1.0L;
  if (missLeaving > 1e-9L) throw EImpossibleState(kCoilLeavingSaturatedText);
  CoilPoint point;
  if (missLeaving >= -1e-9L) {
    point.ApparatusDewPoint = StateAt(leaving.Enthalpy, leaving.HumidityRatio, p);
    return point;
  }

  // The line from the entering air through the leaving air, walked on beyond the leaving air:
  // toward lower d, the supply side of an ε line through the leaving state.
  const EpsilonLine line(leaving, HeatMoistureRatio(entering, leaving));
  long double lo = 0.0L;
  long double hi = std::numeric_limits<long double>::infinity();
  if (!line.ClipToRange(lo, hi, MaxHumidityRatio(p))) {
    throw EImpossibleState(kCoilLineMissesSaturationText);
  }
  const auto miss = [&](long double s) {
    const auto [d, h] = line.At(s);
    return static_cast<long double>(RelativeHumidityAt(h, d, p)) - 1.0L;
  };
  const long double missStart = lo == 0.0L ? missLeaving : miss(lo);
  const std::optional<long double> found =
      missStart == 0.0L ? std::optional<long double>(lo) : FirstCrossing(miss, lo, missStart, hi);
  if (!found) throw EImpossibleState(kCoilLineMissesSaturationText);
  const auto [d, h] = line.At(*found);
  // A line of constant h runs away from saturation, so h_entering − h_ADP is never 0 here.
  if (!MeetsRelativeHumidity(h, d, 1.0, p) || h == entering.Enthalpy) {
    throw EImpossibleState(kCoilLineMissesSaturationText);
  }
  point.ApparatusDewPoint = StateAt(h, d, p);
  point.BypassFactor = StoreDouble((static_cast<long double>(leaving.Enthalpy) - h) /
                                   (static_cast<long double>(entering.Enthalpy) - h));
  return point;
}

MoistAirState RecoverHeat(const MoistAirState& outdoor, const MoistAirState& exhaust,
                          double sensibleEffectiveness, double latentEffectiveness, double p) {
  if (!(sensibleEffectiveness >= 0.0 && sensibleEffectiveness <= 1.0) ||
      !(latentEffectiveness >= 0.0 && latentEffectiveness <= 1.0)) {
    throw EImpossibleState(kEffectivenessText);
  }
  RequirePositivePressure(p);
  const double t = StoreDouble(
      outdoor.DryBulbTemp + sensibleEffectiveness * (static_cast<long double>(exhaust.DryBulbTemp) -
                                                     outdoor.DryBulbTemp));
  const double d =
      StoreDouble(outdoor.HumidityRatio +
                  latentEffectiveness *
                      (static_cast<long double>(exhaust.HumidityRatio) - outdoor.HumidityRatio));
  // The relative humidity as the solver reads it from (t, d), by the same calls.
  const double phi = Quotient(VapourPressureFromRatio(p, d), SaturationPressure(t));
  if (phi > 1.0 + 1e-9) throw EImpossibleState(kRecoveredAirBeyondSaturationText);
  return SolveKnownCondition(DryBulbHumidityRatio, t, d, p);
}

}  // namespace nimbrel
