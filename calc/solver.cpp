#include "calc/solver.hpp"

#include <stdexcept>
#include <string>

#include "faults/fp_fault.hpp"
#include "psychro/psychro.hpp"

namespace nimbrel {
namespace {

// kg/kg to g/kg and back, as stored values.
double GramsPerKg(double kgPerKg) { return StoreDouble(1000.0L * kgPerKg); }
double KgPerKg(double gramsPerKg) { return StoreDouble(gramsPerKg / 1000.0L); }

// A relative humidity typed above 1 is a percentage; 1 itself and everything below is already a
// fraction (so 1 is saturated air, 1.5 is 1.5 %).
double PercentRule(double relativeHumidity) {
  return relativeHumidity > 1.0 ? StoreDouble(relativeHumidity / 100.0L) : relativeHumidity;
}

// The psychrometric equation for the humidity ratio (kg/kg) from dry bulb t and wet bulb tw (°C)
// at total pressure p (Pa). The coefficients satisfy 1.805 − 4.186 = −2.381, so t = tw gives the
// saturation ratio at tw.
double HumidityRatioFromWetBulb(double t, double tw, double p) {
  const long double pw = SaturationPressure(tw);
  const long double dw = StoreDouble(621.98L * pw / (p - pw));  // g/kg, saturated at tw
  return StoreDouble((((2501.0L - 2.381L * tw) * 0.001L) * dw - (t - static_cast<long double>(tw))) /
                     ((1.805L * t + 2501.0L) - 4.186L * tw));
}

// The common end of the chains that find the humidity ratio w (kg/kg) at the dry bulb: enthalpy,
// specific volume, wet bulb and the ratio in g/kg, in that order.
void CompleteFromRatio(MoistAirState& s, double w, double p) {
  s.Enthalpy = EnthalpyFromRatio(s.DryBulbTemp, w);
  s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, GramsPerKg(w));
  s.WetBulbTemp = WetBulbFromEnthalpy(s.Enthalpy);
  s.HumidityRatio = GramsPerKg(w);
}

}  // namespace

void RequireKnownConditionMode(int mode) {
  if (!IsKnownConditionMode(mode)) {
    throw std::out_of_range("known-condition mode " + std::to_string(mode) +
                            " is not one of 0.." + std::to_string(kKnownConditionModeCount - 1));
  }
}

MoistAirState SolveKnownCondition(KnownConditionMode mode, double first, double second, double p) {
  RequireKnownConditionMode(mode);
  MoistAirState s;
  switch (mode) {
    case EnthalpyHumidityRatio:
      s.Enthalpy = first;
      s.HumidityRatio = second;
      s.DryBulbTemp = DryBulbFromEnthalpy(s.Enthalpy, s.HumidityRatio);
      s.VapourPressure = VapourPressureFromRatio(p, s.HumidityRatio);
      s.SatVapourPressure = SaturationPressure(s.DryBulbTemp);
      s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, s.HumidityRatio);
      s.WetBulbTemp = WetBulbFromEnthalpy(s.Enthalpy);
      s.DewPointTemp = DewPointFromPressure(s.VapourPressure);
      s.RelativeHumidity = Quotient(s.VapourPressure, s.SatVapourPressure);
      break;

    case DryBulbRelHumidity: {
      s.DryBulbTemp = first;
      s.RelativeHumidity = PercentRule(second);
      s.SatVapourPressure = SaturationPressure(s.DryBulbTemp);
      s.VapourPressure = Product(s.SatVapourPressure, s.RelativeHumidity);
      const double w = HumidityRatioFromRH(s.SatVapourPressure, s.RelativeHumidity, p);
      s.Enthalpy = EnthalpyFromRatio(s.DryBulbTemp, w);
      s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, GramsPerKg(w));
      s.WetBulbTemp = WetBulbFromEnthalpy(s.Enthalpy);
      s.DewPointTemp = DewPointFromPressure(s.VapourPressure);
      s.HumidityRatio = GramsPerKg(w);
      break;
    }

    case DryBulbWetBulb: {
      s.DryBulbTemp = first;
      s.WetBulbTemp = second;
      s.SatVapourPressure = SaturationPressure(s.DryBulbTemp);
      const double w = HumidityRatioFromWetBulb(s.DryBulbTemp, s.WetBulbTemp, p);
      s.Enthalpy = EnthalpyFromRatio(s.DryBulbTemp, w);
      s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, GramsPerKg(w));
      s.RelativeHumidity = RelativeHumidityFromRatio(s.SatVapourPressure, w, p);
      s.VapourPressure = VapourPressureFromRatio(p, GramsPerKg(w));
      s.DewPointTemp = DewPointFromPressure(s.VapourPressure);
      s.HumidityRatio = GramsPerKg(w);
      break;
    }

    case DryBulbHumidityRatio:
      s.DryBulbTemp = first;
      s.HumidityRatio = second;
      s.SatVapourPressure = SaturationPressure(s.DryBulbTemp);
      s.VapourPressure = VapourPressureFromRatio(p, s.HumidityRatio);
      s.RelativeHumidity = Quotient(s.VapourPressure, s.SatVapourPressure);
      s.Enthalpy = EnthalpyFromRatio(s.DryBulbTemp, KgPerKg(s.HumidityRatio));
      s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, s.HumidityRatio);
      s.WetBulbTemp = WetBulbFromEnthalpy(s.Enthalpy);
      s.DewPointTemp = DewPointFromPressure(s.VapourPressure);
      break;

    case EnthalpyOnly:
      s.Enthalpy = first;
      s.WetBulbTemp = WetBulbFromEnthalpy(s.Enthalpy);
      break;

    case DryBulbDewPoint: {
      s.DryBulbTemp = first;
      s.DewPointTemp = second;
      s.VapourPressure = SaturationPressure(s.DewPointTemp);
      s.SatVapourPressure = SaturationPressure(s.DryBulbTemp);
      s.RelativeHumidity = Quotient(s.VapourPressure, s.SatVapourPressure);
      CompleteFromRatio(s, HumidityRatioFromRH(s.SatVapourPressure, s.RelativeHumidity, p), p);
      break;
    }

    case SatHumidityRelHumidity:
      s.SatHumidityRatio = first;
      s.RelativeHumidity = PercentRule(second);
      s.HumidityRatio = StoreDouble(static_cast<long double>(s.RelativeHumidity) * s.SatHumidityRatio);
      s.VapourPressure = VapourPressureFromRatio(p, s.HumidityRatio);
      // A relative humidity of 0 makes this 0/0: an invalid operation.
      s.SatVapourPressure = StoreDouble(static_cast<long double>(s.VapourPressure) / s.RelativeHumidity);
      s.DewPointTemp = DewPointFromPressure(s.VapourPressure);
      // The dry bulb is the temperature whose saturation pressure this is.
      s.DryBulbTemp = DewPointFromPressure(s.SatVapourPressure);
      s.Enthalpy = EnthalpyFromRatio(s.DryBulbTemp, KgPerKg(s.HumidityRatio));
      s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, s.HumidityRatio);
      s.WetBulbTemp = WetBulbFromEnthalpy(s.Enthalpy);
      break;

    case DewPointSatHumidity: {
      s.DewPointTemp = first;
      s.SatHumidityRatio = second;
      s.SatVapourPressure = VapourPressureFromRatio(p, s.SatHumidityRatio);
      s.DryBulbTemp = DewPointFromPressure(s.SatVapourPressure);
      s.VapourPressure = SaturationPressure(s.DewPointTemp);
      s.RelativeHumidity = Quotient(s.VapourPressure, s.SatVapourPressure);
      CompleteFromRatio(s, HumidityRatioFromRH(s.SatVapourPressure, s.RelativeHumidity, p), p);
      break;
    }
  }
  return s;
}

}  // namespace nimbrel
