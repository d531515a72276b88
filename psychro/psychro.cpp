#include "psychro/psychro.hpp"

#include <algorithm>
#include <cmath>

#include "faults/fp_fault.hpp"

// Every formula is evaluated as written, left to right, in long double with long double
// constants; a coefficient times a power is c·T·T…, multiplied out one factor at a time. Another
// association would change the last bit of a few results in a thousand, and results here are
// reproducible to the bit.

namespace nimbrel {

double SaturationPressure(double t) {
  // The absolute temperature is kept as a double; the form is chosen by t, not by T.
  const long double T = StoreDouble(t + 273.15L);
  long double lnPs;
  if (t >= 0.0 && t <= 100.0) {
    // Over liquid water.
    lnPs = -5800.2206L / T + 1.3914993L + -4.8640239E-02L * T + 4.1764768E-05L * T * T +
           -1.4452093E-08L * T * T * T + 6.5459673L * std::log(T);
  } else {
    // Over ice; also used above 100 °C, where it peaks near 1099 °C and falls towards 0.
    lnPs = -5674.5359L / T + 6.3925247L + -9.677843E-03L * T + 6.2215701E-07L * T * T +
           2.0747825E-09L * T * T * T + -9.484024E-13L * T * T * T * T + 4.1635019L * std::log(T);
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

double SpecificVolume(double p, double t, double d) {
  return StoreDouble(287.055L * (t + 273.15L) * (1.0L + 1.6078L * d / 1000.0L) / p);
}

}  // namespace nimbrel
