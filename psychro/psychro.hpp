// SPDX-License-Identifier: MIT
#pragma once
// Moist-air relations: the physics under every calculation of Nimbrel.
//
// Pure functions of doubles that keep no state, validate nothing and never read the program's
// atmospheric pressure: a relation that needs the total pressure takes it as an argument. Inside
// each relation the arithmetic runs in the 80-bit extended format with every constant held at that
// precision; the result is rounded to a double on return. A bad argument ends in the fault that
// its arithmetic produces (EInvalidOp, EZeroDivide or EOverflow, see faults/errors.hpp); no NaN or
// infinity is ever returned.
//
// Units: temperatures in °C (T = t + 273.15 K), pressures in Pa, relative humidity as a fraction,
// enthalpy in kJ per kg dry air, specific volume in m³ per kg dry air. The humidity ratio is in
// kg/kg for HumidityRatioFromRH, RelativeHumidityFromRatio and EnthalpyFromRatio, and in g/kg for
// DryBulbFromEnthalpy, VapourPressureFromRatio and SpecificVolume; no relation converts between
// the two.

#include <array>
#include <optional>

namespace nimbrel {

// Saturation vapour pressure of water at temperature t (°C), in Pa, by the Hyland–Wexler
// formulation: the over-water form for t >= 0 (valid to 200 °C), the over-ice form below 0 °C.
// Throws EInvalidOp for t below -273.15; t = -273.15 gives 0 Pa.
double SaturationPressure(double t);

// The temperature (°C) at which pv (Pa) is the saturation pressure: the dew point of a vapour
// pressure, from a two-piece fit in ln pv split at 611.7 Pa (frost points at and below it). Not an
// exact inverse of SaturationPressure (19.86 °C for the pressure at 20 °C). Throws EZeroDivide for
// pv = 0 and EInvalidOp for pv < 0.
double DewPointFromPressure(double pv);

// Humidity ratio (kg/kg) of air at relative humidity phi (fraction) whose saturation pressure is
// ps (Pa), at total pressure p (Pa): 0.622·phi·ps / (p − phi·ps). Throws EZeroDivide when
// phi·ps equals p (EInvalidOp when both are 0); a vapour pressure above p gives a negative ratio.
double HumidityRatioFromRH(double ps, double phi, double p);

// The same humidity ratio (kg/kg) where such air can exist, and nothing where it cannot: when
// the vapour pressure phi·ps (formed in extended precision, as the relation above forms it) is
// negative or reaches the total pressure p, no amount of dry air holds that vapour (p <= 0
// included), and the result is empty instead of a fault or a negative ratio. Otherwise it is
// HumidityRatioFromRH(ps, phi, p), bit for bit; it throws only EOverflow, for a ratio beyond the
// double range when p lies within a few units in the last place above phi·ps.
std::optional<double> HumidityRatioWhereAirExists(double ps, double phi, double p);

// Relative humidity (fraction) of air with humidity ratio d (kg/kg), saturation pressure ps (Pa),
// total pressure p (Pa): d·p / (0.622·ps + d·ps). Throws EZeroDivide for ps = 0 (EInvalidOp when
// d·p is 0 too).
double RelativeHumidityFromRatio(double ps, double d, double p);

// Specific enthalpy (kJ per kg dry air) at t (°C) and humidity ratio d (kg/kg):
// 1.01·t + (2500 + 1.84·t)·d.
double EnthalpyFromRatio(double t, double d);

// Dry-bulb temperature (°C) of air with enthalpy h (kJ/kg dry air) and humidity ratio d (g/kg):
// (h − 2.5·d) / (1.01 + 1.84·d/1000).
double DryBulbFromEnthalpy(double h, double d);

// Vapour partial pressure (Pa) at total pressure p (Pa) and humidity ratio d (g/kg):
// d·p / (621.98 + d).
double VapourPressureFromRatio(double p, double d);

// x·y, rounded to a double (EOverflow beyond the double range).
double Product(double x, double y);

// x / y. Throws EZeroDivide for y = 0, EInvalidOp when x is 0 as well.
double Quotient(double x, double y);

// Wet-bulb temperature (°C) of air with enthalpy h (kJ/kg dry air): the temperature of saturated
// air at 101325 Pa with that enthalpy, interpolated linearly in WetBulbEnthalpyTable. Results lie
// in [-40, 41); every h below the first entry or at or above the last gives 100.0, which is no
// temperature: calculations use WetBulbFromEnthalpyAt, which never returns it. Never throws.
double WetBulbFromEnthalpy(double h);

// The total pressure (Pa) of the standard atmosphere at sea level, the pressure the wet-bulb
// table was made for.
inline constexpr double kStandardPressure = 101325.0;

// The wet-bulb temperature (°C) of air with enthalpy h (kJ/kg dry air) at total pressure p (Pa):
// the temperature of saturated air at p with that enthalpy. With ts(h, p) the temperature at
// which EnthalpyFromRatio(t, HumidityRatioFromRH(SaturationPressure(t), 1, p)) = h, found on
// [-100 °C, 200 °C) to within 1e-9 °C of the root of the relations as stored:
//   - at p = 101325 with h inside WetBulbEnthalpyTable: WetBulbFromEnthalpy(h), to the bit;
//   - at other p with h inside the table: WetBulbFromEnthalpy(h) + ts(h, p) − ts(h, 101325), the
//     table's value shifted by the effect of the pressure, continuous in p;
//   - h outside the table: ts(h, p).
// Throws EImpossibleState where there is no such air: p <= 0, p at or below the saturation
// pressure at -100 °C, h below the enthalpy of saturated air at -100 °C at p, or h at or above
// that at 200 °C (only reachable above about 1.55 MPa). Floating-point faults as the relations.
double WetBulbFromEnthalpyAt(double h, double p);

// The outcome of WetBulbFromEnthalpyAt without the throw: the wet bulb, or in `missing` the
// message of the EImpossibleState it would throw (and wetBulb 0). Lets a calculation go on to
// its other steps and report the first real cause of a failure.
struct WetBulbSearch {
  double wetBulb = 0;             // °C
  const char* missing = nullptr;  // nullptr when found
};
WetBulbSearch FindWetBulbAt(double h, double p);

// Specific volume (m³ per kg dry air) at total pressure p (Pa), t (°C) and humidity ratio d
// (g/kg): 287.055·(t + 273.15)·(1 + 1.6078·d/1000) / p. Throws EZeroDivide for p = 0.
double SpecificVolume(double p, double t, double d);

// The pressure (kPa) of the standard atmosphere at altitude z (m above sea level):
// 101.325·(1 − 2.25577e-5·z)^5.2559, the troposphere's relation. Throws EImpossibleState
// (kAltitudeOutOfRangeText) for z outside -500 m to 11000 m, where it no longer holds.
double StandardAtmospherePressureKpa(double altitudeM);

// Enthalpy of saturated air at 101325 Pa (kJ per kg dry air) at each whole temperature from
// -40 °C (entry 0) to +41 °C (entry 81). Strictly rising.
inline constexpr std::array<double, 82> WetBulbEnthalpyTable = {
    -40.037, -39.007, -37.976, -36.942, -35.905, -34.864, -33.820, -32.772, -31.718, -30.661,
    -29.597, -28.529, -27.454, -26.372, -25.282, -24.184, -23.078, -21.961, -20.834, -19.695,
    -18.545, -17.380, -16.201, -15.006, -13.793, -12.562, -11.311, -10.039, -8.742,  -7.421,
    -6.072,  -4.693,  -3.283,  -1.838,  -0.357,  1.164,   2.728,   4.336,   5.995,   7.706,
    9.473,   11.203,  12.982,  14.811,  16.696,  18.639,  20.644,  22.713,  24.852,  27.064,
    29.352,  31.724,  34.179,  36.726,  39.370,  42.113,  44.963,  47.926,  51.008,  54.216,
    57.555,  61.035,  64.660,  68.440,  72.385,  76.500,  80.798,  85.285,  89.976,  94.878,
    100.006, 105.369, 110.979, 116.857, 123.011, 129.455, 136.209, 143.290, 150.713, 158.504,
    166.683, 175.265};

}  // namespace nimbrel
