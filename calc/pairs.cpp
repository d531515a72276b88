// SPDX-License-Identifier: MIT
#include "calc/pairs.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"
#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// How closely a search meets its target before it stops. Each miss is the field of the state
// the chain then returns, to the bit (or that field relative to the value), so a tenth of what
// the state must meet leaves room enough.
constexpr long double kEnough = 1e-10L;
// The volume hardly moves with the humidity: met to 1e-10 m³/kg, it could leave the dry bulb
// 3e-8 K off, and saturated air past the 1 + 1e-9 the solver allows. Its searches cost no
// saturation pressure or a linear one, so they go further.
constexpr long double kVolumeEnough = 1e-12L;
// For the wet bulb a hundredth: away from 101325 Pa each reading of it is a search of its own, as
// costly as the rest of a solve. With a dew point, which fixes the humidity, an error in the wet
// bulb moves the dry bulb along the line of that humidity, and at saturation across it: there
// 1e-8 °C could leave φ 6e-9 above 1, so the search goes to 1e-10 °C.
constexpr long double kWetBulbEnough = 1e-8L;
constexpr long double kWetBulbWithDewPointEnough = 1e-10L;

constexpr double kLowestWetBulb = -100.0;  // °C

// kg/kg to g/kg, stored as the solver stores it.
double GramsPerKg(long double kgPerKg) { return StoreDouble(1000.0L * kgPerKg); }

// ---------------------------------------------------------------------------------------------
// The search.

// The interval a search parameter may take, and the refusal when the root lies beyond either end.
// An end may be infinite where the chain goes on without limit.
struct SearchRange {
  double lo, hi;
  const char* belowLo;
  const char* aboveHi;
};

// Brent's method (the zeroin of Forsythe, Malcolm and Moler) on a bracket [a, b] whose misses fa
// and fb have opposite signs: inverse quadratic or secant steps, with bisection wherever they
// would leave the bracket, stall, or meet an infinite miss. Every point tried is a double, as the
// chains take them. Ends when the miss is within `enough` or the bracket is down to a couple of
// units in the last place, and yields the end with the smaller miss.
template <class Miss>
double Zeroin(const Miss& miss, double a, long double fa, double b, long double fb,
              long double enough) {
  double c = a;
  long double fc = fa;
  long double d = static_cast<long double>(b) - a;
  long double e = d;
  for (int iteration = 0; iteration < 200; ++iteration) {
    if ((fb > 0) == (fc > 0)) {
      c = a;
      fc = fa;
      d = e = static_cast<long double>(b) - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    // The parameters are temperatures, humidity ratios and enthalpies of order 1 to 100: an
    // absolute floor of one unit in the last place of 1 ends a search that closes in on 0 (the
    // 0 °C step) without bisecting down through the tiny numbers.
    const long double tol =
        2.0L * DBL_EPSILON * std::fabs(static_cast<long double>(b)) + DBL_EPSILON;
    const long double m = 0.5L * (static_cast<long double>(c) - b);
    if (std::fabs(fb) <= enough || std::fabs(m) <= tol) return b;
    const bool finite = std::isfinite(fa) && std::isfinite(fb) && std::isfinite(fc);
    if (finite && std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
      const long double s = fb / fa;
      long double p, q;
      if (a == c) {
        p = 2.0L * m * s;
        q = 1.0L - s;
      } else {
        const long double qa = fa / fc, r = fb / fc;
        p = s * (2.0L * m * qa * (qa - r) - (static_cast<long double>(b) - a) * (r - 1.0L));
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
    double next = static_cast<double>(b + (std::fabs(d) > tol ? d : std::copysign(tol, m)));
    // A step shorter than the spacing of doubles would try b again.
    if (next == b) next = std::nextafter(b, c);
    b = next;
    fb = miss(b);
  }
  return b;
}

// The parameter in `range` at which miss (a function of the parameter that rises with it; +∞
// where the chain has no air, which only happens toward range.hi) is 0. The search starts at x0,
// whose miss f0 the caller has, and walks toward the root, the first step by Newton's rule with
// the estimated slope (> 0, per unit of the parameter), later steps by the secant through the
// last two points; once the sign changes, Zeroin finishes in the bracket. When an end is reached
// with the sign unchanged, the root lies beyond it and the end's refusal is thrown.
template <class Miss>
double FindRoot(const Miss& miss, const SearchRange& range, double x0, long double f0,
                long double slope, long double enough = kEnough) {
  if (std::fabs(f0) <= enough) return x0;
  const bool down = f0 > 0;
  const double end = down ? range.lo : range.hi;
  const char* beyond = down ? range.belowLo : range.aboveHi;
  const long double toward = down ? -1.0L : 1.0L;
  long double step = std::isfinite(f0) ? -f0 / slope : (static_cast<long double>(end) - x0) / 2;
  double xa = x0;
  long double fa = f0;
  for (int walk = 0; walk < 200; ++walk) {
    if (xa == end) throw EImpossibleState(beyond);
    double xb = static_cast<double>(xa + step);
    if (down ? !(xb > end) : !(xb < end)) xb = end;
    if (xb == xa) xb = std::nextafter(xa, end);
    const long double fb = miss(xb);
    if (std::fabs(fb) <= enough) return xb;
    if ((fb > 0) != down) return Zeroin(miss, xa, fa, xb, fb, enough);
    // Still short of the root. Where the last step cut the miss tenfold or more, the secant is
    // close and is taken as it is (it may end on either side); where it did not, the walk aims
    // half as far again, to pass the root and bracket it. A secant that points back (a curve
    // that flattens) doubles the step instead.
    long double next = 2.0L * step;
    if (std::isfinite(fa) && std::isfinite(fb) && fa != fb) {
      const long double secant = -fb * (static_cast<long double>(xb) - xa) / (fb - fa);
      const long double stretch = std::fabs(fb) <= 0.1L * std::fabs(fa) ? 1.0L : 1.5L;
      if (secant * toward > 0) next = stretch * secant;
    } else if (!std::isfinite(fb)) {
      next = (static_cast<long double>(end) - xb) / 2;
    }
    step = next;
    xa = xb;
    fa = fb;
  }
  throw EImpossibleState(beyond);
}

// ---------------------------------------------------------------------------------------------
// The chains. Each miss below replays the steps of its mode in SolveKnownCondition up to the
// field it needs, with the same relations in the same order, so its value at the root is that
// field of the state the mode then returns, to the bit.

// The two given values, looked up by quantity.
class Given {
 public:
  Given(Quantity a, double valueA, Quantity b, double valueB)
      : a_(a), b_(b), valueA_(valueA), valueB_(valueB) {}
  bool Has(Quantity q) const { return a_ == q || b_ == q; }
  bool Are(Quantity x, Quantity y) const { return Has(x) && Has(y) && x != y; }
  double Of(Quantity q) const { return a_ == q ? valueA_ : valueB_; }

 private:
  Quantity a_, b_;
  double valueA_, valueB_;
};

// Mode 1 at a fixed dry bulb t, the relative humidity φ searched from 0 to 1. The humidity
// ratio w = 0.622·φ·ps/(p − φ·ps) rises with φ, and the enthalpy and the volume with it; ps(t) is
// the same all along, so each step costs no saturation pressure. φ stays a fraction, at most 1:
// mode 1 would read anything above as a percentage.
MoistAirState AlongRelativeHumidityAtDryBulb(double t, Quantity target, double value, double p) {
  if (!(t >= kPairLowestDryBulb && t <= kPairHighestDryBulb)) {
    throw EImpossibleState(kPairNoSolutionText);
  }
  const double ps = SaturationPressure(t);
  // Where φ·ps reaches p no air has that φ: +∞, above every value.
  const auto miss = [&](double phi) -> long double {
    const std::optional<double> w = HumidityRatioWhereAirExists(ps, phi, p);
    if (!w) return kInfinity;
    if (target == Quantity::Enthalpy) return EnthalpyFromRatio(t, *w) - value;
    return SpecificVolume(p, t, GramsPerKg(*w)) - static_cast<long double>(value);
  };
  // The humidity ratio (kg/kg) that the value asks for, from h = 1.01·t + (2500 + 1.84·t)·w or
  // v = 287.055·(t + 273.15)·(1 + 1.6078·w)/p, and the φ of that w; then dvalue/dφ there.
  const long double tW = t;
  const long double perRatio =
      target == Quantity::Enthalpy ? 2500.0L + 1.84L * tW : 287.055L * (tW + 273.15L) * 1.6078L / p;
  const long double atDry =
      target == Quantity::Enthalpy ? 1.01L * tW : 287.055L * (tW + 273.15L) / p;
  const long double w = std::max((value - atDry) / perRatio, 0.0L);
  const long double phi = w * p / (ps * (0.622L + w));
  const long double room = p - phi * ps;
  const long double slope = perRatio * 0.622L * ps * p / (room * room);
  const SearchRange range{0.0, 1.0, kNegativeHumidityRatioText,
                          kRelativeHumidityAboveSaturationText};
  const double phi0 = static_cast<double>(std::clamp(phi, 0.0L, 1.0L));
  const double found = FindRoot(miss, range, phi0, miss(phi0), std::isfinite(slope) ? slope : 1.0L,
                                target == Quantity::SpecVolume ? kVolumeEnough : kEnough);
  return SolveKnownCondition(DryBulbRelHumidity, t, found, p);
}

// The growth of ln ps per kelvin at t (°C), as Clausius–Clapeyron gives it, L/(Rv·T²) =
// 5417 K/T²: within a few per cent of the saturation pressure's own, enough for a search's step.
long double SaturationGrowth(double t) {
  const long double T = t + 273.15L;
  return 5417.0L / (T * T);
}

// A first guess at the dry bulb (°C) where air of vapour pressure pv (Pa) has relative humidity
// phi: where ps(t) = pv/φ, which the dew-point fit inverts to about 0.15 K; within the search's
// range. Air without vapour, or a φ of 0, gives 0 °C: any guess serves there.
double WhereSaturationPressureIs(double pv, double phi) {
  if (!(pv > 0 && phi > 0)) return 0.0;
  // A tiny φ asks for more than any temperature in range gives; the clamp keeps the fit finite.
  const long double ps = std::clamp(pv / static_cast<long double>(phi), 1e-30L, 1e30L);
  return std::clamp(DewPointFromPressure(StoreDouble(ps)), kPairLowestDryBulb, kPairHighestDryBulb);
}

// Mode 3 at a fixed humidity ratio d, the dry bulb searched: for the relative humidity, which
// falls with t, or the volume, which rises linearly with it.
MoistAirState AlongDryBulbAtRatio(double d, Quantity target, double value, double p) {
  const SearchRange range{kPairLowestDryBulb, kPairHighestDryBulb, kPairNoSolutionText,
                          kPairNoSolutionText};
  double t0;
  if (target == Quantity::RelativeHumidity) {
    // Dry air has φ = 0 at every dry bulb; the solver's chain refuses it as it refuses all air
    // without vapour. Moist air never has φ = 0.
    if (value == 0) {
      if (d == 0) return SolveKnownCondition(DryBulbHumidityRatio, 20.0, d, p);
      throw EImpossibleState(kPairNoSolutionText);
    }
    const double pv = VapourPressureFromRatio(p, d);
    const auto miss = [&](double t) -> long double {
      return 1.0L - Quotient(pv, SaturationPressure(t)) / static_cast<long double>(value);
    };
    t0 = WhereSaturationPressureIs(pv, value);
    const double t = FindRoot(miss, range, t0, miss(t0), SaturationGrowth(t0));
    return SolveKnownCondition(DryBulbHumidityRatio, t, d, p);
  }
  const long double perKelvin = 287.055L * (1.0L + 1.6078L * d / 1000.0L) / p;
  const auto miss = [&](double t) -> long double {
    return SpecificVolume(p, t, d) - static_cast<long double>(value);
  };
  t0 = static_cast<double>(std::clamp<long double>(value / perKelvin - 273.15L, kPairLowestDryBulb,
                                                   kPairHighestDryBulb));
  const double t = FindRoot(miss, range, t0, miss(t0), perKelvin, kVolumeEnough);
  return SolveKnownCondition(DryBulbHumidityRatio, t, d, p);
}

// Mode 5 at a fixed dew point td, the dry bulb searched. The vapour pressure is ps(td) all along,
// so the humidity ratio w is (but for rounding) that of ps(td): the guesses take it from there.
MoistAirState AlongDryBulbAtDewPoint(double td, Quantity target, double value, double p) {
  const double pv = SaturationPressure(td);
  const SearchRange range{kPairLowestDryBulb, kPairHighestDryBulb, kPairNoSolutionText,
                          kPairNoSolutionText};
  if (target == Quantity::RelativeHumidity) {
    // A dew point is air with vapour: it never has φ = 0.
    if (value == 0) throw EImpossibleState(kPairNoSolutionText);
    const auto miss = [&](double t) -> long double {
      return 1.0L - Quotient(pv, SaturationPressure(t)) / static_cast<long double>(value);
    };
    const double t0 = WhereSaturationPressureIs(pv, value);
    const double t = FindRoot(miss, range, t0, miss(t0), SaturationGrowth(t0));
    return SolveKnownCondition(DryBulbDewPoint, t, td, p);
  }
  // The enthalpy or the volume of mode 5 at dry bulb t; +∞ where φ·ps reaches p, which only the
  // rounding of φ can make happen, with ps(td) just below p.
  const auto miss = [&](double t) -> long double {
    const double ps = SaturationPressure(t);
    const double phi = Quotient(pv, ps);
    const std::optional<double> w = HumidityRatioWhereAirExists(ps, phi, p);
    if (!w) return kInfinity;
    if (target == Quantity::Enthalpy) return EnthalpyFromRatio(t, *w) - value;
    return SpecificVolume(p, t, GramsPerKg(*w)) - static_cast<long double>(value);
  };
  const long double w = HumidityRatioFromRH(pv, 1.0, p);
  long double slope, guess;
  if (target == Quantity::Enthalpy) {
    slope = 1.01L + 1.84L * w;
    guess = (value - 2500.0L * w) / slope;
  } else {
    slope = 287.055L * (1.0L + 1.6078L * w) / p;
    guess = value / slope - 273.15L;
  }
  const double t0 =
      static_cast<double>(std::clamp<long double>(guess, kPairLowestDryBulb, kPairHighestDryBulb));
  const double t = FindRoot(miss, range, t0, miss(t0), slope,
                            target == Quantity::SpecVolume ? kVolumeEnough : kEnough);
  return SolveKnownCondition(DryBulbDewPoint, t, td, p);
}

// A point of constant enthalpy h near saturation at p, for first guesses: its dry bulb (°C) and
// its relative humidity at p. Inside the table, the table's reading: saturated air at standard
// pressure, which at p holds the same humidity ratio at a vapour pressure p/101325 as high, so
// its φ is p/101325 (to the few per cent that the table's own error moves it). Outside the
// table, saturated air at p itself.
struct NearSaturation {
  double t;
  double phi;
};
NearSaturation NearSaturationAt(double h, double p) {
  const auto& table = WetBulbEnthalpyTable;
  if (h >= table.front() && h < table.back())
    return {WetBulbFromEnthalpy(h), p / kStandardPressure};
  const WetBulbSearch found = FindWetBulbAt(h, p);
  if (found.missing != nullptr) return {h < 0 ? kPairLowestDryBulb : kPairHighestDryBulb, 1.0};
  return {std::clamp(found.wetBulb, kPairLowestDryBulb, kPairHighestDryBulb), 1.0};
}

// Mode 0 at a fixed enthalpy h, the humidity ratio d searched: for the relative humidity, which
// rises with d, or the volume, which falls with it. The range of d is that of dry bulbs from
// 90 °C down to −50 °C at this enthalpy, and no lower than 0.
MoistAirState AlongRatioAtEnthalpy(double h, Quantity target, double value, double p,
                                   const NearSaturation& anchor) {
  // d (g/kg) at dry bulb t on this enthalpy: h = 1.01·t + (2500 + 1.84·t)·d/1000 solved for d.
  const auto ratioAt = [&](long double t) {
    return StoreDouble(1000.0L * (h - 1.01L * t) / (2500.0L + 1.84L * t));
  };
  const double dHottest = ratioAt(kPairHighestDryBulb);
  const double dColdest = ratioAt(kPairLowestDryBulb);
  if (dColdest < 0) throw EImpossibleState(kPairNoSolutionText);
  const SearchRange range{std::max(dHottest, 0.0), dColdest,
                          dHottest < 0 ? kNegativeHumidityRatioText : kPairNoSolutionText,
                          kPairNoSolutionText};
  double d;
  if (target == Quantity::RelativeHumidity) {
    // Dry air (φ = 0) is d = 0 itself.
    if (value == 0) {
      if (range.lo > 0) throw EImpossibleState(range.belowLo);
      return SolveKnownCondition(EnthalpyHumidityRatio, h, 0.0, p);
    }
    // Along constant enthalpy each g/kg lowers the dry bulb by about 2.5 K and so raises ps by a
    // factor e^k, k = 2.5·β with β the growth of ln ps per kelvin (Clausius–Clapeyron:
    // β ≈ L/(Rv·T²) = 5417 K/T², 0.09 at −20 °C, 0.057 at 40 °C). So from a point (d_a, φ_a) near
    // saturation to the state, ln(φ/φ_a) ≈ ln(d/d_a) + k·(d − d_a), with k taken at the middle
    // of the way. Solved by Newton's rule (the left side is concave and rises in d, and the
    // start, min(φ/φ_a, 1)·d_a, is below the root), it guesses d to about 1 %, close enough for
    // φ itself to be nearly straight in d over the rest of the search.
    const double anchorD =
        std::max(1000.0 * (h - 1.01 * anchor.t) / (2500.0 + 1.84 * anchor.t), 1e-6);
    const double lnAnchored = std::log(value / anchor.phi);
    double guess = std::min(value / anchor.phi, 1.0) * anchorD;
    double k = 0;
    for (int i = 0; i < 4; ++i) {
      const double midT = 0.5 * (anchor.t + (h - 2.5 * guess) / (1.01 + 0.00184 * guess));
      k = 2.5 * 5417.0 / ((midT + 273.15) * (midT + 273.15));
      const double f = std::log(guess / anchorD) + k * (guess - anchorD) - lnAnchored;
      guess = std::max(guess - f / (1.0 / guess + k), 0.5 * guess);
    }
    // The miss is ln(φ/φ_target), straight enough in d for the secant steps to close in fast;
    // met to kEnough, it meets φ to that much of itself.
    const auto miss = [&](double dd) -> long double {
      const double t = DryBulbFromEnthalpy(h, dd);
      const double phi = Quotient(VapourPressureFromRatio(p, dd), SaturationPressure(t));
      return std::log1p(static_cast<double>(phi / static_cast<long double>(value) - 1.0L));
    };
    // A φ so small that the guess underflows starts from the dry end.
    const double d0 =
        guess > 0 && std::isfinite(guess) ? std::clamp(guess, range.lo, range.hi) : range.lo;
    // d ln φ/dd at d0: the vapour pressure's share, d·p/(621.98 + d), and the saturation
    // pressure's fall with the dry bulb.
    const double t0 = (h - 2.5 * d0) / (1.01 + 0.00184 * d0);
    const double slope = 621.98 / (std::max(d0, 1e-9) * (621.98 + d0)) +
                         2.5 * 5417.0 / ((t0 + 273.15) * (t0 + 273.15));
    d = FindRoot(miss, range, d0, miss(d0), slope);
  } else {
    const auto miss = [&](double dd) -> long double {
      const double t = DryBulbFromEnthalpy(h, dd);
      return static_cast<long double>(value) - SpecificVolume(p, t, dd);
    };
    const double d0 = range.lo;
    d = FindRoot(miss, range, d0, miss(d0), 287.055L * 2.0L / p, kVolumeEnough);
  }
  return SolveKnownCondition(EnthalpyHumidityRatio, h, d, p);
}

// Mode 1 at a fixed relative humidity φ, the dry bulb searched for the volume, which rises with
// t. Where φ·ps(t) reaches p no air has that φ: the miss counts as +∞ there.
MoistAirState AlongDryBulbAtRelativeHumidity(double phi, double v, double p) {
  const SearchRange range{kPairLowestDryBulb, kPairHighestDryBulb, kPairNoSolutionText,
                          kPairNoSolutionText};
  const auto miss = [&](double t) -> long double {
    const std::optional<double> w = HumidityRatioWhereAirExists(SaturationPressure(t), phi, p);
    if (!w) return kInfinity;
    return SpecificVolume(p, t, GramsPerKg(*w)) - static_cast<long double>(v);
  };
  // Dry air of that volume is the warmest it can be; moist air of the same volume is cooler.
  const long double perKelvin = 287.055L / p;
  const double t0 = static_cast<double>(
      std::clamp<long double>(v / perKelvin - 273.15L, kPairLowestDryBulb, kPairHighestDryBulb));
  const double t = FindRoot(miss, range, t0, miss(t0), perKelvin);
  return SolveKnownCondition(DryBulbRelHumidity, t, phi, p);
}

// An estimate of dh/dt (kJ/kg per K) of saturated air at t (°C) and p (Pa) whose saturation
// pressure is ps, for the steps of a search: the dry air and the vapour heat up, and the air
// holds more vapour as ps grows, by L/(Rv·T²) = 5417 K/T² in ln ps per kelvin
// (Clausius–Clapeyron), within a few per cent of the saturation pressure's own growth.
long double SaturatedSlope(long double t, long double ps, long double p) {
  const long double T = t + 273.15L;
  const long double w = 0.622L * ps / (p - ps);
  const long double dw = w * p / (p - ps) * 5417.0L / (T * T);
  return 1.01L + 1.84L * w + (2500.0L + 1.84L * t) * dw;
}

// The h (kJ/kg) in the table's range [front, back) where T(h) + s·(h − hRef) = c, with T the
// table's reading at standard pressure, WetBulbFromEnthalpy: linear between the entries, so the
// sum is too, and the interval is found among the entries' values. Empty where c lies outside
// the values at the ends, or the sum does not rise in that interval.
std::optional<double> SolveTableLine(long double c, long double s, double hRef) {
  const auto& table = WetBulbEnthalpyTable;
  const auto at = [&](std::size_t i) {
    return static_cast<long double>(i) - 40.0L + s * (table[i] - static_cast<long double>(hRef));
  };
  std::size_t lo = 0, hi = table.size() - 1;
  if (!(at(lo) <= c && c < at(hi))) return std::nullopt;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    (at(mid) <= c ? lo : hi) = mid;
  }
  const long double width = static_cast<long double>(table[hi]) - table[lo];
  const long double rise = 1.0L / width + s;  // of the sum, per kJ/kg
  if (!(rise > 0)) return std::nullopt;
  return static_cast<double>(table[lo] + (c - at(lo)) / rise);
}

// The enthalpy (kJ/kg) of air whose wet bulb at p is tw (°C), to `enough` (°C): see the top of
// pairs.hpp. Unless `confirm` is set, the last step's wet bulb is left for the state's own to
// confirm.
double EnthalpyOfWetBulb(double tw, double p, long double enough, bool confirm) {
  // The wet bulb of air is at most its dry bulb; the relations hold no saturated air below
  // −100 °C, where the wet-bulb search of psychro ends.
  if (!(tw >= kLowestWetBulb && tw <= kPairHighestDryBulb)) {
    throw EImpossibleState(kPairNoSolutionText);
  }
  // Saturated air at the wet bulb and p: what the wet bulb is read back from.
  const double psAtWetBulb = SaturationPressure(tw);
  const std::optional<double> wAtWetBulb = HumidityRatioWhereAirExists(psAtWetBulb, 1.0, p);
  if (!wAtWetBulb) throw EImpossibleState(kVapourPressureAtTotalText);
  const auto miss = [&](double h) -> long double {
    const WetBulbSearch found = FindWetBulbAt(h, p);
    if (found.missing != nullptr) throw EImpossibleState(found.missing);
    return static_cast<long double>(found.wetBulb) - tw;
  };
  const double front = WetBulbEnthalpyTable.front();
  const double back = WetBulbEnthalpyTable.back();
  const double h0 = EnthalpyFromRatio(tw, *wAtWetBulb);
  // Outside the table the wet bulb is the saturation temperature itself: h0 is the root. Just
  // below the table the table's first interval can reach the same wet bulb; its root is taken.
  if (h0 >= back) return h0;
  if (h0 < front && (h0 < front - 1.0 || miss(front) > 0)) return h0;
  // In the table the wet bulb is T(h) + S(h): T the table's reading (WetBulbFromEnthalpy), linear
  // between entries with a kink at each, and S the pressure's shift, smooth in h (0 at standard
  // pressure). Each step solves T(h) + S = tw exactly on the table, with S taken as the straight
  // line through the last two values found, so the kinks cost nothing and S's curvature alone
  // slows the search. At standard pressure the first step is the root.
  const SearchRange range{front, std::nextafter(back, front), kPairNoSolutionText,
                          kPairNoSolutionText};
  double h = std::clamp(h0, range.lo, range.hi);
  long double f = miss(h);
  // S(h) = ts(h, p) − ts(h, 101325 Pa), so S' = 1/h's(p) − 1/h's(101325 Pa), the slopes of the
  // saturated enthalpy at the two temperatures; f, the table's error at h, puts the second a few
  // tenths of a kelvin from where T(h) says, with its saturation pressure carried over from tw.
  long double shiftSlope = 0;  // of S, per kJ/kg
  if (p != kStandardPressure) {
    const long double standardT = WetBulbFromEnthalpy(h) - f;
    const long double T = tw + 273.15L;
    const long double psStandard =
        psAtWetBulb * std::exp(5417.0L * (standardT - tw) / (T * (standardT + 273.15L)));
    shiftSlope = 1.0L / SaturatedSlope(tw, psAtWetBulb, p) -
                 1.0L / SaturatedSlope(standardT, psStandard, kStandardPressure);
  }
  for (int step = 0; step < 4 && !(std::fabs(f) <= enough); ++step) {
    const long double shift = f + tw - WetBulbFromEnthalpy(h);
    const std::optional<double> next = SolveTableLine(tw - shift, shiftSlope, h);
    if (!next || *next == h) break;
    // Once the shift's slope is a secant, the step leaves a miss of about the square of the last
    // (1e-4 °C leaves some 1e-9 °C). When that square is within the aim, this reading is
    // skipped: the solver reads the wet bulb of the state again, SolveFromPair checks it, and
    // only if that check fails does it search again, reading every step.
    if (!confirm && step > 0 && f * f <= enough) return *next;
    const long double fNext = miss(*next);
    shiftSlope =
        (fNext + tw - WetBulbFromEnthalpy(*next) - shift) / (static_cast<long double>(*next) - h);
    h = *next;
    f = fNext;
  }
  if (std::fabs(f) <= enough) return h;
  // Where that fails (a shift that is not smooth at the table's ends), a plain search; it also
  // finds the wet bulbs that no enthalpy has, above the table's top.
  const long double slope = 1.0L / (WetBulbEnthalpyTable[41] - WetBulbEnthalpyTable[40]);
  return FindRoot(miss, range, h, f, slope, enough);
}

// The searched pairs. `given` holds neither an exact pair nor a dependent one.
MoistAirState SearchPair(const Given& given, double p, long double wetBulbEnough,
                         bool confirmWetBulb) {
  using Q = Quantity;
  if (given.Has(Q::DryBulb)) {
    const Q other = given.Has(Q::Enthalpy) ? Q::Enthalpy : Q::SpecVolume;
    return AlongRelativeHumidityAtDryBulb(given.Of(Q::DryBulb), other, given.Of(other), p);
  }
  if (given.Has(Q::DewPoint)) {
    const double td = given.Of(Q::DewPoint);
    if (!(SaturationPressure(td) < p)) throw EImpossibleState(kVapourPressureAtTotalText);
    if (given.Has(Q::WetBulb)) {
      const double h = EnthalpyOfWetBulb(given.Of(Q::WetBulb), p, wetBulbEnough, confirmWetBulb);
      return AlongDryBulbAtDewPoint(td, Q::Enthalpy, h, p);
    }
    const Q other = given.Has(Q::RelativeHumidity) ? Q::RelativeHumidity
                    : given.Has(Q::Enthalpy)       ? Q::Enthalpy
                                                   : Q::SpecVolume;
    return AlongDryBulbAtDewPoint(td, other, given.Of(other), p);
  }
  if (given.Has(Q::WetBulb)) {
    const double h = EnthalpyOfWetBulb(given.Of(Q::WetBulb), p, wetBulbEnough, confirmWetBulb);
    if (given.Has(Q::HumidityRatio)) {
      const double d = given.Of(Q::HumidityRatio);
      const double t = DryBulbFromEnthalpy(h, d);
      if (!(t >= kPairLowestDryBulb && t <= kPairHighestDryBulb)) {
        throw EImpossibleState(kPairNoSolutionText);
      }
      return SolveKnownCondition(EnthalpyHumidityRatio, h, d, p);
    }
    const Q other = given.Has(Q::RelativeHumidity) ? Q::RelativeHumidity : Q::SpecVolume;
    // Saturated air at the wet bulb lies on the same enthalpy, to the table's error.
    return AlongRatioAtEnthalpy(h, other, given.Of(other), p, {given.Of(Q::WetBulb), 1.0});
  }
  if (given.Has(Q::HumidityRatio)) {
    const Q other = given.Has(Q::RelativeHumidity) ? Q::RelativeHumidity : Q::SpecVolume;
    return AlongDryBulbAtRatio(given.Of(Q::HumidityRatio), other, given.Of(other), p);
  }
  if (given.Has(Q::Enthalpy)) {
    const Q other = given.Has(Q::RelativeHumidity) ? Q::RelativeHumidity : Q::SpecVolume;
    const double h = given.Of(Q::Enthalpy);
    return AlongRatioAtEnthalpy(h, other, given.Of(other), p, NearSaturationAt(h, p));
  }
  return AlongDryBulbAtRelativeHumidity(given.Of(Q::RelativeHumidity), given.Of(Q::SpecVolume), p);
}

// The pairs that are modes, in the order of the mode's two values.
struct ExactPair {
  Quantity first, second;
  KnownConditionMode mode;
};
constexpr ExactPair kExactPairs[] = {
    {Quantity::Enthalpy, Quantity::HumidityRatio, EnthalpyHumidityRatio},
    {Quantity::DryBulb, Quantity::RelativeHumidity, DryBulbRelHumidity},
    {Quantity::DryBulb, Quantity::WetBulb, DryBulbWetBulb},
    {Quantity::DryBulb, Quantity::HumidityRatio, DryBulbHumidityRatio},
    {Quantity::DryBulb, Quantity::DewPoint, DryBulbDewPoint},
};

}  // namespace

MoistAirState SolveFromPair(Quantity a, double valueA, Quantity b, double valueB, double p) {
  using Q = Quantity;
  if (a == b) throw EImpossibleState(kPairSameQuantityText);
  const Given given(a, valueA, b, valueB);
  if (given.Are(Q::DewPoint, Q::HumidityRatio)) {
    throw EImpossibleState(kPairDewPointHumidityRatioText);
  }
  if (given.Are(Q::Enthalpy, Q::WetBulb)) throw EImpossibleState(kPairEnthalpyWetBulbText);
  // A NaN is refused as the solver refuses it, but tested first: comparing it would raise the
  // invalid-operation flag, and a refusal leaves the flags as they were.
  if (std::isnan(p) || !(p > 0)) throw EImpossibleState(kPressureNotPositiveText);
  if (!std::isfinite(valueA) || !std::isfinite(valueB) || !std::isfinite(p)) {
    throw EImpossibleState(kPairNotFiniteText);
  }
  if (given.Has(Q::RelativeHumidity)) {
    // A fraction here, always: 1.5 is refused, not read as 1.5 %.
    const double phi = given.Of(Q::RelativeHumidity);
    if (phi < 0) throw EImpossibleState(kNegativeRelativeHumidityText);
    if (phi > 1) throw EImpossibleState(kRelativeHumidityAboveSaturationText);
  }
  if (given.Has(Q::HumidityRatio) && given.Of(Q::HumidityRatio) < 0) {
    throw EImpossibleState(kNegativeHumidityRatioText);
  }
  for (const ExactPair& exact : kExactPairs) {
    if (given.Are(exact.first, exact.second)) {
      return SolveKnownCondition(exact.mode, given.Of(exact.first), given.Of(exact.second), p);
    }
  }
  const auto meets = [&](const MoistAirState& s, Quantity q) {
    const double tolerance = q == Q::WetBulb ? kPairWetBulbTolerance : kPairTolerance;
    return std::fabs(static_cast<long double>(QuantityValue(q, s)) - given.Of(q)) <= tolerance;
  };
  const long double wetBulbEnough =
      given.Has(Q::DewPoint) ? kWetBulbWithDewPointEnough : kWetBulbEnough;
  MoistAirState s = SearchPair(given, p, wetBulbEnough, false);
  // The wet-bulb search leaves its last reading to the state's own; where that shows it short
  // of the search's aim (a kink in the pressure's shift, where the saturation temperature at
  // 101325 Pa crosses 0 °C and the saturation pressure changes form), it searches again,
  // reading every step.
  if (given.Has(Q::WetBulb) && !(std::fabs(static_cast<long double>(s.WetBulbTemp) -
                                           given.Of(Q::WetBulb)) <= wetBulbEnough)) {
    s = SearchPair(given, p, wetBulbEnough, true);
  }
  // A root in a step of the chain (the change of the saturation pressure's form at 0 °C) is
  // where the search closes in, but the state there misses the value by the step.
  if (!meets(s, a) || !meets(s, b)) throw EImpossibleState(kPairNoSolutionText);
  return s;
}

double QuantityValue(Quantity quantity, const MoistAirState& state) {
  switch (quantity) {
    case Quantity::DryBulb:
      return state.DryBulbTemp;
    case Quantity::WetBulb:
      return state.WetBulbTemp;
    case Quantity::DewPoint:
      return state.DewPointTemp;
    case Quantity::RelativeHumidity:
      return state.RelativeHumidity;
    case Quantity::HumidityRatio:
      return state.HumidityRatio;
    case Quantity::Enthalpy:
      return state.Enthalpy;
    case Quantity::SpecVolume:
      return state.SpecVolume;
  }
  return 0;
}

}  // namespace nimbrel
