// SPDX-License-Identifier: MIT
#include "process/process.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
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

// The relative humidity that SolveKnownCondition gives for h and d, by the same calls in the same
// order, without the rest of the chain (the wet bulb above all, which a search has no use for).
double RelativeHumidityAt(double h, double d, double p) {
  const double t = DryBulbFromEnthalpy(h, d);
  const double pv = VapourPressureFromRatio(p, d);
  const double ps = SaturationPressure(t);
  return Quotient(pv, ps);
}

void RequirePositivePressure(double p) {
  if (!(p > 0.0)) throw EImpossibleState(kPressureNotPositiveText);
}

// An ε line through the room state, walked from it by a parameter s along the unit direction
// (ud, uh) in (g/kg, kJ/kg) that points to the supply side: −(1, ε/1000) normalised, the side where
// the room gains moisture, and (0, ∓1) for ε = ±∞.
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

  // The range of s in which the line lies inside the chart's frame, clipped to [lo, hi] as given.
  // The frame is convex on the chart: the two humidity-ratio edges are straight, and so is every
  // isotherm, h = 1.01·t + (2.5 + 0.00184·t)·d. So the line meets it in one interval, found by
  // clipping against each of the four edges in turn. False when the line misses the frame.
  bool ClipToFrame(long double& lo, long double& hi) const {
    const long double cold = 2.5L + 0.00184L * kChartMinDryBulb;  // slope of the −20 °C isotherm
    const long double hot = 2.5L + 0.00184L * kChartMaxDryBulb;   // slope of the 50 °C isotherm
    // Each edge as a·d + b·h <= c.
    const long double edges[4][3] = {
        {-1.0L, 0.0L, -static_cast<long double>(kChartMinHumidityRatio)},
        {1.0L, 0.0L, static_cast<long double>(kChartMaxHumidityRatio)},
        {cold, -1.0L, -1.01L * kChartMinDryBulb},
        {-hot, 1.0L, 1.01L * kChartMaxDryBulb}};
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

// Steps of the scan for the first crossing of the target curve along the line.
constexpr int kScanSteps = 64;

}  // namespace

MoistAirState MixStreams(const MoistAirState& a, double massA, const MoistAirState& b, double massB,
                         double p) {
  if (!(massA > 0.0) || !(massB > 0.0)) throw EImpossibleState(kMixMassNotPositiveText);
  const long double mA = massA;
  const long double mB = massB;
  const double h = StoreDouble((mA * a.Enthalpy + mB * b.Enthalpy) / (mA + mB));
  const double d = StoreDouble((mA * a.HumidityRatio + mB * b.HumidityRatio) / (mA + mB));
  return StateAt(h, d, p);
}

MoistAirState MixByFreshAirFraction(const MoistAirState& fresh, const MoistAirState& ret,
                                    double freshFraction, double p) {
  if (!(freshFraction > 0.0 && freshFraction < 1.0)) throw EImpossibleState(kFreshAirFractionText);
  return MixStreams(fresh, freshFraction, ret, StoreDouble(1.0L - freshFraction), p);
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
  if (!line.ClipToFrame(lo, hi)) throw EImpossibleState(kLineMissesRelativeHumidityText);

  const auto miss = [&](long double s) {
    const auto [d, h] = line.At(s);
    return static_cast<long double>(RelativeHumidityAt(h, d, p)) - targetRelativeHumidity;
  };

  long double previous = lo;
  long double missPrevious = miss(lo);
  // The room's own relative humidity may have come from t and φ, through the 0.622 of the
  // humidity-ratio relation; the (h, d) chain uses the vapour-pressure relation's 0.62198 and
  // reads some 3e-5 higher. A room at the target by either reading has no state to offer.
  if (lo == 0.0L && (std::fabs(missPrevious) <= 1e-9L ||
                     std::fabs(room.RelativeHumidity - targetRelativeHumidity) <= 1e-9)) {
    throw EImpossibleState(kTargetIsStartText);
  }
  long double found = -1.0L;
  if (missPrevious == 0.0L) {
    found = lo;
  } else {
    // Scan for the first step across the curve, then close in on it: the region of air at or
    // above a relative humidity is convex on the chart, so a line can cross its edge twice, and
    // the state wanted is the nearer crossing.
    for (int i = 1; i <= kScanSteps && found < 0.0L; ++i) {
      const long double s = i == kScanSteps ? hi : lo + (hi - lo) * i / kScanSteps;
      const long double missHere = miss(s);
      if (missHere == 0.0L) {
        found = s;
      } else if ((missHere > 0.0L) != (missPrevious > 0.0L)) {
        found = Zeroin(miss, previous, missPrevious, s, missHere);
      }
      previous = s;
      missPrevious = missHere;
    }
  }
  if (found < 0.0L) throw EImpossibleState(kLineMissesRelativeHumidityText);

  const auto [d, h] = line.At(found);
  if (d == room.HumidityRatio && h == room.Enthalpy) throw EImpossibleState(kTargetIsStartText);
  return StateAt(h, d, p);
}

MoistAirState HeatMoistureLineAtSupplyTemp(const MoistAirState& room, double epsilon,
                                           double supplyTempDifference, double p) {
  if (std::isnan(epsilon) || std::isnan(supplyTempDifference)) throw EInvalidOp();
  if (supplyTempDifference == 0.0) throw EImpossibleState(kTargetIsStartText);
  RequirePositivePressure(p);

  const double t = StoreDouble(static_cast<long double>(room.DryBulbTemp) - supplyTempDifference);
  if (!(t >= kChartMinDryBulb && t <= kChartMaxDryBulb)) {
    throw EImpossibleState(kLineMissesSupplyTempText);
  }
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
  if (!(d >= kChartMinHumidityRatio && d <= kChartMaxHumidityRatio)) {
    throw EImpossibleState(kLineMissesSupplyTempText);
  }
  if (d == room.HumidityRatio && h == room.Enthalpy) throw EImpossibleState(kTargetIsStartText);
  // Refused here with the cause the user can act on, before the solver would refuse the state.
  if (RelativeHumidityAt(h, d, p) > 1.0 + 1e-9) {
    throw EImpossibleState(kSupplyTempBeyondSaturationText);
  }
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

}  // namespace nimbrel
