// SPDX-License-Identifier: MIT
#include "calc/solver.hpp"

#include <stdexcept>
#include <string>

#include "faults/errors.hpp"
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
  return StoreDouble(
      (((2501.0L - 2.381L * tw) * 0.001L) * dw - (t - static_cast<long double>(tw))) /
      ((1.805L * t + 2501.0L) - 4.186L * tw));
}

// The wet bulb of one calculation at total pressure p. A missing wet bulb does not end the chain:
// it is remembered and refused only after every other step and check, so that a fault or an
// impossible value met later is the one reported.
class WetBulbStep {
 public:
  explicit WetBulbStep(double p) : p_(p) {}
  double operator()(double enthalpy) {
    const WetBulbSearch found = FindWetBulbAt(enthalpy, p_);
    missing_ = found.missing;
    return found.wetBulb;
  }
  void RefuseIfMissing() const {
    if (missing_ != nullptr) throw EImpossibleState(missing_);
  }

 private:
  double p_;
  const char* missing_ = nullptr;
};

// The common end of the chains that find the humidity ratio w (kg/kg) at the dry bulb: enthalpy,
// specific volume, wet bulb and the ratio in g/kg, in that order.
void CompleteFromRatio(MoistAirState& s, double w, double p, WetBulbStep& wetBulb) {
  s.Enthalpy = EnthalpyFromRatio(s.DryBulbTemp, w);
  s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, GramsPerKg(w));
  s.WetBulbTemp = wetBulb(s.Enthalpy);
  s.HumidityRatio = GramsPerKg(w);
}

// Refuses a finished state that no air can be in. A vapour pressure at or above the total
// pressure is named first: it is what drives the humidity ratio of a saturated chain negative,
// so it is the cause the user can act on. Then the signs, then saturation, where 1e-9 leaves room
// for the rounding of a state computed as saturated.
void RefuseImpossible(const MoistAirState& s, double p) {
  if (s.VapourPressure >= p) throw EImpossibleState(kVapourPressureAtTotalText);
  if (s.HumidityRatio < 0) throw EImpossibleState(kNegativeHumidityRatioText);
  if (s.VapourPressure < 0) throw EImpossibleState(kNegativeVapourPressureText);
  if (s.RelativeHumidity < 0) throw EImpossibleState(kNegativeRelativeHumidityText);
  if (s.RelativeHumidity > 1.0 + 1e-9) throw EImpossibleState(kRelativeHumidityAboveSaturationText);
}

}  // namespace

void RequireKnownConditionMode(int mode) {
  if (!IsKnownConditionMode(mode)) {
    throw std::out_of_range("known-condition mode " + std::to_string(mode) + " is not one of 0.." +
                            std::to_string(kKnownConditionModeCount - 1));
  }
}

MoistAirState SolveKnownCondition(KnownConditionMode mode, double first, double second, double p) {
  RequireKnownConditionMode(mode);
  // A total pressure that is not positive holds no air at all (the negation also refuses a NaN).
  if (!(p > 0)) throw EImpossibleState(kPressureNotPositiveText);
  MoistAirState s;
  WetBulbStep wetBulb(p);
  switch (mode) {
    case EnthalpyHumidityRatio:
      s.Enthalpy = first;
      s.HumidityRatio = second;
      s.DryBulbTemp = DryBulbFromEnthalpy(s.Enthalpy, s.HumidityRatio);
      s.VapourPressure = VapourPressureFromRatio(p, s.HumidityRatio);
      s.SatVapourPressure = SaturationPressure(s.DryBulbTemp);
      s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, s.HumidityRatio);
      s.WetBulbTemp = wetBulb(s.Enthalpy);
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
      s.WetBulbTemp = wetBulb(s.Enthalpy);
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
      s.WetBulbTemp = wetBulb(s.Enthalpy);
      s.DewPointTemp = DewPointFromPressure(s.VapourPressure);
      break;

    case EnthalpyOnly:
      s.Enthalpy = first;
      s.WetBulbTemp = wetBulb(s.Enthalpy);
      break;

    case DryBulbDewPoint: {
      s.DryBulbTemp = first;
      s.DewPointTemp = second;
      s.VapourPressure = SaturationPressure(s.DewPointTemp);
      s.SatVapourPressure = SaturationPressure(s.DryBulbTemp);
      s.RelativeHumidity = Quotient(s.VapourPressure, s.SatVapourPressure);
      CompleteFromRatio(s, HumidityRatioFromRH(s.SatVapourPressure, s.RelativeHumidity, p), p,
                        wetBulb);
      break;
    }

    case SatHumidityRelHumidity:
      s.SatHumidityRatio = first;
      s.RelativeHumidity = PercentRule(second);
      s.HumidityRatio =
          StoreDouble(static_cast<long double>(s.RelativeHumidity) * s.SatHumidityRatio);
      s.VapourPressure = VapourPressureFromRatio(p, s.HumidityRatio);
      // A relative humidity of 0 makes this 0/0: an invalid operation.
      s.SatVapourPressure =
          StoreDouble(static_cast<long double>(s.VapourPressure) / s.RelativeHumidity);
      s.DewPointTemp = DewPointFromPressure(s.VapourPressure);
      // The dry bulb is the temperature whose saturation pressure this is.
      s.DryBulbTemp = DewPointFromPressure(s.SatVapourPressure);
      s.Enthalpy = EnthalpyFromRatio(s.DryBulbTemp, KgPerKg(s.HumidityRatio));
      s.SpecVolume = SpecificVolume(p, s.DryBulbTemp, s.HumidityRatio);
      s.WetBulbTemp = wetBulb(s.Enthalpy);
      break;

    case DewPointSatHumidity: {
      s.DewPointTemp = first;
      s.SatHumidityRatio = second;
      s.SatVapourPressure = VapourPressureFromRatio(p, s.SatHumidityRatio);
      s.DryBulbTemp = DewPointFromPressure(s.SatVapourPressure);
      s.VapourPressure = SaturationPressure(s.DewPointTemp);
      s.RelativeHumidity = Quotient(s.VapourPressure, s.SatVapourPressure);
      CompleteFromRatio(s, HumidityRatioFromRH(s.SatVapourPressure, s.RelativeHumidity, p), p,
                        wetBulb);
      break;
    }
  }
  // The one-value mode finds the wet bulb alone; there is no state to judge.
  if (mode != EnthalpyOnly) RefuseImpossible(s, p);
  wetBulb.RefuseIfMissing();
  return s;
}

}  // namespace nimbrel
