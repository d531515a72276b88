#include "psychro/psychro.hpp"

#include <algorithm>
#include <cmath>

#include "calc/errors.hpp"
#include "calc/fp_fault.hpp"

// Every formula is evaluated as written, left to right, in long double with long double
// constants; a coefficient times a power is c·T·T…, multiplied out one factor at a time. Another
// association would change the last bit of a few results in a thousand, and results here are
// reproducible to the bit.

namespace nimbrel {

namespace {

// The Hyland–Wexler coefficients: ln ps = c0/T + c1 + c2·T + c3·T² + c4·T³ (+ c5·T⁴ over ice)
// + c6·ln T, with T in K and ps in Pa. Over liquid water the form holds from 0 °C to 200 °C.
constexpr long double kWater0 = -5800.2206L, kWater1 = 1.3914993L, kWater2 = -4.8640239E-02L,
                      kWater3 = 4.1764768E-05L, kWater4 = -1.4452093E-08L, kWater6 = 6.5459673L;
constexpr long double kIce0 = -5674.5359L, kIce1 = 6.3925247L, kIce2 = -9.677843E-03L,
                      kIce3 = 6.2215701E-07L, kIce4 = 2.0747825E-09L, kIce5 = -9.484024E-13L,
                      kIce6 = 4.1635019L;

// The absolute temperature, kept as a double as SaturationPressure keeps it.
long double AbsoluteTemperature(double t) { return StoreDouble(t + 273.15L); }

bool OverWater(double t) { return t >= 0.0; }

// d(ln ps)/dT of the form SaturationPressure uses at t, per K. Only steers the wet-bulb search;
// never part of a stored result.
long double LnSaturationSlope(double t) {
  const long double T = AbsoluteTemperature(t);
  if (OverWater(t)) {
    return -kWater0 / (T * T) + kWater2 + 2 * kWater3 * T + 3 * kWater4 * T * T + kWater6 / T;
  }
  return -kIce0 / (T * T) + kIce2 + 2 * kIce3 * T + 3 * kIce4 * T * T + 4 * kIce5 * T * T * T +
         kIce6 / T;
}

}  // namespace

double SaturationPressure(double t) {
  // The absolute temperature is kept as a double; the form is chosen by t, not by T.
  const long double T = AbsoluteTemperature(t);
  long double lnPs;
  if (OverWater(t)) {
    // Over liquid water, also above 100 °C: the form joins itself there, where the ice form
    // would jump to more than twice the pressure.
    lnPs = kWater0 / T + kWater1 + kWater2 * T + kWater3 * T * T + kWater4 * T * T * T +
           kWater6 * std::log(T);
  } else {
    lnPs = kIce0 / T + kIce1 + kIce2 * T + kIce3 * T * T + kIce4 * T * T * T +
           kIce5 * T * T * T * T + kIce6 * std::log(T);
  }
  return StoreDouble(std::exp(lnPs));
}

double DewPointFromPressure(double pv) {
  // The logarithm comes first, so pv = 0 and pv < 0 fault here whichever piece they would take.
  const long double l = StoreDouble(std::log(static_cast<long double>(pv)));
  // The split is the double nearest 611.7: 611.7 Pa itself takes the frost-point piece.
  if (pv <= 611.7) {
    return StoreDouble(-60.45L + 7.0322L * l + 0.37L * l * l);
  }
  return StoreDouble(-35.957L - 1.8726L * l + 1.1689L * l * l);
}

double HumidityRatioFromRH(double ps, double phi, double p) {
  const long double psW = ps;
  return StoreDouble(0.622L * phi * psW / (p - phi * psW));
}

double RelativeHumidityFromRatio(double ps, double d, double p) {
  const long double dW = d;
  return StoreDouble(dW * p / (0.622L * ps + dW * ps));
}

double EnthalpyFromRatio(double t, double d) {
  return StoreDouble(1.01L * t + (2500.0L + 1.84L * t) * d);
}

double DryBulbFromEnthalpy(double h, double d) {
  return StoreDouble((h - 2.5L * d) / (1.01L + 1.84L * d / 1000.0L));
}

double VapourPressureFromRatio(double p, double d) {
  const long double dW = d;
  return StoreDouble(dW * p / (621.98L + dW));
}

double Product(double x, double y) { return StoreDouble(static_cast<long double>(x) * y); }

double Quotient(double x, double y) { return StoreDouble(static_cast<long double>(x) / y); }

double WetBulbFromEnthalpy(double h) {
  // Intervals are closed below and open above: find the first entry above h; the interval
  // starts one before it. The table rises strictly, so this is the one interval a linear scan
  // would find.
  const auto& table = WetBulbEnthalpyTable;
  const auto above = std::upper_bound(table.begin(), table.end(), h);
  if (above == table.begin() || above == table.end()) return 100.0;
  const auto i = static_cast<int>(above - table.begin()) - 1;
  const long double lower = table[static_cast<std::size_t>(i)];
  const long double upper = *above;
  return StoreDouble(static_cast<long double>(i - 40) + (h - lower) / (upper - lower));
}

namespace {

// The search for the temperature of saturated air of a given enthalpy runs on this range. Below
// −100 °C there is no air an HVAC engineer meets; above 200 °C the over-water form of the
// saturation pressure is no longer valid.
constexpr double kSearchLowest = -100.0;   // °C
constexpr double kSearchHighest = 200.0;   // °C
// A Newton step this small (°C) ends the search: the error after it is of the order of the
// square of the step times the curvature, far below 1e-9 °C.
constexpr long double kStepDone = 1e-8L;

// Saturated air at t (°C) and total pressure p (Pa), as the relations store it. `ps` is its
// saturation pressure; `inReach` is false where that reaches p, where the air can hold any amount
// of vapour and the enthalpy is taken as infinite.
struct SaturatedAir {
  double ps = 0;
  bool inReach = false;
  double ratio = 0;     // kg/kg, when in reach
  double enthalpy = 0;  // kJ per kg dry air, when in reach
};

SaturatedAir SaturatedAt(double t, double p) {
  SaturatedAir air;
  air.ps = SaturationPressure(t);
  air.inReach = air.ps < p;
  if (air.inReach) {
    air.ratio = HumidityRatioFromRH(air.ps, 1.0, p);
    air.enthalpy = EnthalpyFromRatio(t, air.ratio);
  }
  return air;
}

// dh/dt (kJ/kg per K) of saturated air at t, from its saturation pressure ps and humidity ratio
// w (kg/kg): the dry air and vapour heat up, and the vapour the air holds grows with ps.
long double SaturatedEnthalpySlope(double t, double ps, double w, double p) {
  const long double dPs = ps * LnSaturationSlope(t);
  const long double room = p - static_cast<long double>(ps);
  const long double dW = 0.622L * p / (room * room) * dPs;
  return 1.01L + 1.84L * w + (2500.0L + 1.84L * t) * dW;
}

// The temperature (°C) at which saturated air at p has enthalpy h, given that it lies in
// [lo, hi) and that `start` is a good guess. A Newton iteration on the relations as stored,
// kept inside a bracket that every evaluation narrows; a step that would leave the bracket is
// replaced by bisection, so the search always ends. The saturated enthalpy rises strictly with t,
// so the root is unique.
long double SaturationTemperatureOfEnthalpy(double h, double p, double lo, double hi,
                                            double start) {
  double t = std::clamp(start, lo, hi);
  for (int iteration = 0; iteration < 200; ++iteration) {
    const SaturatedAir air = SaturatedAt(t, p);
    long double next;
    if (!air.inReach || air.enthalpy > h) {
      hi = t;
    } else if (air.enthalpy < h) {
      lo = t;
    } else {
      return t;
    }
    if (air.inReach) {
      next = t - (air.enthalpy - static_cast<long double>(h)) /
                     SaturatedEnthalpySlope(t, air.ps, air.ratio, p);
    } else {
      next = (static_cast<long double>(lo) + hi) / 2;
    }
    if (!(next > lo && next < hi)) next = (static_cast<long double>(lo) + hi) / 2;
    const long double step = next - t;
    t = static_cast<double>(next);
    if (std::fabs(step) < kStepDone || lo >= hi) break;
  }
  return t;
}

// The saturation pressure at the lowest temperature of the search: below it no saturated air
// of that temperature exists at any total pressure.
double LowestSaturationPressure() {
  static const double ps = SaturationPressure(kSearchLowest);
  return ps;
}

// The temperature (°C) of saturated air at p with enthalpy h, or the reason there is none.
struct SaturationSearch {
  double t = 0;
  const char* missing = nullptr;
};

SaturationSearch SaturationTemperature(double h, double p, double start) {
  if (p <= 0) return {0, kPressureNotPositiveText};
  if (p <= LowestSaturationPressure()) return {0, kNoSaturatedAirText};
  const double lowest =
      EnthalpyFromRatio(kSearchLowest, HumidityRatioFromRH(LowestSaturationPressure(), 1.0, p));
  if (h < lowest) return {0, kNoWetBulbText};
  const SaturatedAir top = SaturatedAt(kSearchHighest, p);
  if (top.inReach && h >= top.enthalpy) return {0, kWetBulbBeyondRangeText};
  return {StoreDouble(SaturationTemperatureOfEnthalpy(h, p, kSearchLowest, kSearchHighest, start)),
          nullptr};
}

}  // namespace

WetBulbSearch FindWetBulbAt(double h, double p) {
  const auto& table = WetBulbEnthalpyTable;
  const bool inTable = h >= table.front() && h < table.back();
  if (inTable && p == kStandardPressure) return {WetBulbFromEnthalpy(h), nullptr};
  // The table's own value, or a rough guess outside it, starts the searches: outside the table
  // saturated air is close to dry air in enthalpy below and gains about 7 % per kelvin above.
  const double guess = inTable ? WetBulbFromEnthalpy(h) : std::clamp(h, -100.0, 60.0);
  const SaturationSearch atP = SaturationTemperature(h, p, guess);
  if (atP.missing != nullptr || !inTable) return {atP.t, atP.missing};
  // Inside the table its value is kept and shifted by what the pressure does to the saturated
  // air of that enthalpy, so the result joins the table's at standard pressure.
  const SaturationSearch atStandard = SaturationTemperature(h, kStandardPressure, guess);
  return {StoreDouble(static_cast<long double>(guess) + (static_cast<long double>(atP.t) - atStandard.t)),
          nullptr};
}

double WetBulbFromEnthalpyAt(double h, double p) {
  const WetBulbSearch found = FindWetBulbAt(h, p);
  if (found.missing != nullptr) throw EImpossibleState(found.missing);
  return found.wetBulb;
}

double StandardAtmospherePressureKpa(double altitudeM) {
  // The troposphere ends near 11 km; below the Dead Sea shore no one needs the relation.
  if (!(altitudeM >= -500.0 && altitudeM <= 11000.0)) {
    throw EImpossibleState(kAltitudeOutOfRangeText);
  }
  return StoreDouble(101.325L * std::pow(1.0L - 2.25577e-5L * altitudeM, 5.2559L));
}

double SpecificVolume(double p, double t, double d) {
  return StoreDouble(287.055L * (t + 273.15L) * (1.0L + 1.6078L * d / 1000.0L) / p);
}

}  // namespace nimbrel
