// SPDX-License-Identifier: MIT
#include "psychro/psychro.hpp"

#include <algorithm>
#include <cmath>

#include "faults/errors.hpp"
#include "faults/fp_fault.hpp"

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

// ln ps (ps in Pa) at the absolute temperature T (K) whose natural logarithm is lnT, over water
// or over ice, in the arithmetic of F. SaturationPressure evaluates it in long double; the
// wet-bulb search, which only has to find a root to 1e-9 °C, in double.
template <class F>
F LnSaturationPressure(bool overWater, F T, F lnT) {
  if (overWater) {
    return F(kWater0) / T + F(kWater1) + F(kWater2) * T + F(kWater3) * T * T +
           F(kWater4) * T * T * T + F(kWater6) * lnT;
  }
  return F(kIce0) / T + F(kIce1) + F(kIce2) * T + F(kIce3) * T * T + F(kIce4) * T * T * T +
         F(kIce5) * T * T * T * T + F(kIce6) * lnT;
}

// d(ln ps)/dT of the same form, per K, given 1/T.
double LnSaturationSlope(bool overWater, double T, double perT) {
  if (overWater) {
    return -double(kWater0) * perT * perT + double(kWater2) + 2 * double(kWater3) * T +
           3 * double(kWater4) * T * T + double(kWater6) * perT;
  }
  return -double(kIce0) * perT * perT + double(kIce2) + 2 * double(kIce3) * T +
         3 * double(kIce4) * T * T + 4 * double(kIce5) * T * T * T + double(kIce6) * perT;
}

}  // namespace

double SaturationPressure(double t) {
  // The absolute temperature is kept as a double; the form is chosen by t, not by T. Over liquid
  // water the form also serves above 100 °C, where it joins itself and the ice form would jump
  // to more than twice the pressure.
  const long double T = AbsoluteTemperature(t);
  return StoreDouble(std::exp(LnSaturationPressure<long double>(OverWater(t), T, std::log(T))));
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

std::optional<double> HumidityRatioWhereAirExists(double ps, double phi, double p) {
  const long double vapour = phi * static_cast<long double>(ps);
  if (!(vapour >= 0 && vapour < p)) return std::nullopt;
  // p − vapour is now positive in the extended format, so the division cannot fault.
  return HumidityRatioFromRH(ps, phi, p);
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
constexpr double kSearchLowest = -100.0;  // °C
constexpr double kSearchHighest = 200.0;  // °C

// Saturated air at temperature t (°C) and total pressure p (Pa): its enthalpy (kJ per kg dry
// air) and dh/dt, or out of reach where ps reaches p (there the air could hold any amount of
// vapour, and the enthalpy counts as infinite). The relations of SaturationPressure,
// HumidityRatioFromRH at φ = 1 and EnthalpyFromRatio, evaluated in double: the search needs the
// root to 1e-9 °C, and the double arithmetic is within about 1e-15 of the stored relations while
// costing a fraction of the extended logarithm and exponential.
struct SaturatedAir {
  bool inReach = false;
  double enthalpy = 0;
  double slope = 0;
};

SaturatedAir SaturatedAt(double t, double p) {
  const bool overWater = OverWater(t);
  const double T = t + 273.15;
  const double ps = std::exp(LnSaturationPressure<double>(overWater, T, std::log(T)));
  SaturatedAir air;
  if (!(ps < p)) return air;
  air.inReach = true;
  // The dry air and the vapour heat up, and the vapour the air holds grows with ps.
  const double perRoom = 1 / (p - ps);
  const double w = 0.622 * ps * perRoom;
  const double latent = 2500.0 + 1.84 * t;
  air.enthalpy = 1.01 * t + latent * w;
  const double dw = w * p * perRoom * LnSaturationSlope(overWater, T, 1 / T);
  air.slope = 1.01 + 1.84 * w + latent * dw;
  return air;
}

// The temperature (°C) at which saturated air at p has enthalpy h, known to lie in [lo, hi],
// starting from `t`. The saturated enthalpy rises strictly with t, so the root is unique.
// Newton's method, kept inside a bracket that every evaluation narrows (a step that would leave it
// bisects). It converges quadratically: once a step is small and the last two steps show the
// quadratic regime, the error left after it is about step³ / previous step², and that ending it
// below 1e-11 °C saves the confirming evaluation that an absolute threshold would need.
double SaturationTemperatureOfEnthalpy(double h, double p, double lo, double hi, double t) {
  double previous = 0;  // the last Newton step, 0 after a bisection
  for (int iteration = 0; iteration < 300; ++iteration) {
    t = std::clamp(t, lo, hi);
    const SaturatedAir air = SaturatedAt(t, p);
    const bool above = !air.inReach || air.enthalpy > h;
    (above ? hi : lo) = t;
    double next = air.inReach ? t - (air.enthalpy - h) / air.slope : (lo + hi) / 2;
    bool newton = air.inReach;
    if (!(next >= lo && next <= hi)) {
      next = (lo + hi) / 2;
      newton = false;
    }
    const double step = std::fabs(next - t);
    if (step <= 1e-10 || hi - lo <= 1e-12 ||
        (newton && previous != 0 && step <= 1e-3 &&
         step * step * step <= 1e-11 * previous * previous)) {
      return next;
    }
    previous = newton ? step : 0;
    t = next;
  }
  return t;
}

// The saturation pressures at the ends of the search, Pa: no saturated air exists at a total
// pressure at or below the first, and above the second the search may not reach the root.
double LowestSaturationPressure() {
  static const double ps = SaturationPressure(kSearchLowest);
  return ps;
}
double HighestSaturationPressure() {
  static const double ps = SaturationPressure(kSearchHighest);
  return ps;
}

// The enthalpy (kJ/kg) of saturated air at t and p, from the stored relations.
double SaturatedEnthalpy(double t, double ps, double p) {
  return EnthalpyFromRatio(t, HumidityRatioFromRH(ps, 1.0, p));
}

// Why saturated air at p cannot have enthalpy h inside the search's range, or nullptr.
const char* NoSaturatedAir(double h, double p) {
  if (!(p > 0)) return kPressureNotPositiveText;
  if (p <= LowestSaturationPressure()) return kNoSaturatedAirText;
  if (h < SaturatedEnthalpy(kSearchLowest, LowestSaturationPressure(), p)) return kNoWetBulbText;
  // Up to a total pressure of ps(200 °C) the saturated enthalpy grows without bound before
  // 200 °C; above it, it may end below h.
  if (p > HighestSaturationPressure() &&
      h >= SaturatedEnthalpy(kSearchHighest, HighestSaturationPressure(), p)) {
    return kWetBulbBeyondRangeText;
  }
  return nullptr;
}

// A first temperature (°C) for the search where the table does not give one: saturated air is
// close to dry air in enthalpy below −40 °C, and gains about 6 % of its enthalpy per kelvin above
// 41 °C at standard pressure.
double RoughSaturationTemperature(double h) {
  if (h < 0) return std::max(h / 1.01, kSearchLowest);
  return std::min(41.0 + std::log(h / 175.265) / 0.06, 99.0);
}

}  // namespace

WetBulbSearch FindWetBulbAt(double h, double p) {
  const auto& table = WetBulbEnthalpyTable;
  const bool inTable = h >= table.front() && h < table.back();
  if (inTable && p == kStandardPressure) return {WetBulbFromEnthalpy(h), nullptr};
  if (const char* missing = NoSaturatedAir(h, p)) return {0, missing};
  // The table's value starts the search at standard pressure, close to its root; that root starts
  // the search at p.
  const double start = inTable ? WetBulbFromEnthalpy(h) : RoughSaturationTemperature(h);
  if (!inTable) {
    return {SaturationTemperatureOfEnthalpy(h, p, kSearchLowest, kSearchHighest, start), nullptr};
  }
  const double atStandard =
      SaturationTemperatureOfEnthalpy(h, kStandardPressure, kSearchLowest, kSearchHighest, start);
  const double atP =
      SaturationTemperatureOfEnthalpy(h, p, kSearchLowest, kSearchHighest, atStandard);
  // Inside the table its value is kept and shifted by what the pressure does to saturated air of
  // that enthalpy, so the result joins the table's at standard pressure.
  return {StoreDouble(start + (static_cast<long double>(atP) - atStandard)), nullptr};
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
