// SPDX-License-Identifier: MIT
#pragma once
// What the process layer's suites share: an independent calculation of the physics to check the
// library against, and the helpers that compare states and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "calc/errors.hpp"
#include "calc/solver.hpp"

namespace nimbrel {

inline constexpr double kStandardPa = 101325;
inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline bool SameBits(const MoistAirState& a, const MoistAirState& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

inline MoistAirState ByTempAndRh(double t, double phi, double p = kStandardPa) {
  return SolveKnownCondition(DryBulbRelHumidity, t, phi, p);
}

// ---------------------------------------------------------------------------------------------
// An independent calculation of the same physics, written out here from the ASHRAE relations
// with the program's constants: Hyland–Wexler saturation pressure, W = 0.622·φ·ps/(p − φ·ps),
// h = 1.01·t + (2500 + 1.84·t)·W, pv = p·W/(0.62198 + W), v = 287.055·T·(1 + 1.6078·W)/p. It
// works in long double throughout, never rounds to a double in between, and finds states on a
// line by plain bisection rather than by the library's closed forms and Brent steps.
namespace independent {

using Real = long double;

inline Real SaturationPressure(Real t) {
  const Real T = t + 273.15L;
  if (t >= 0) {
    return std::exp(-5.8002206e3L / T + 1.3914993L +
                    T * (-4.8640239e-2L + T * (4.1764768e-5L + T * -1.4452093e-8L)) +
                    6.5459673L * std::log(T));
  }
  return std::exp(
      -5.6745359e3L / T + 6.3925247L +
      T * (-9.677843e-3L + T * (6.2215701e-7L + T * (2.0747825e-9L + T * -9.484024e-13L))) +
      4.1635019L * std::log(T));
}

struct Air {
  Real t;    // °C
  Real d;    // g/kg
  Real h;    // kJ/kg
  Real phi;  // fraction
  Real v;    // m³/kg
};

inline Real Volume(Real t, Real w, Real p) {
  return 287.055L * (t + 273.15L) * (1 + 1.6078L * w) / p;
}

inline Air FromTempAndRh(Real t, Real phi, Real p = kStandardPa) {
  const Real ps = SaturationPressure(t);
  const Real w = 0.622L * phi * ps / (p - phi * ps);
  return {t, 1000 * w, 1.01L * t + (2500 + 1.84L * t) * w, phi, Volume(t, w, p)};
}

inline Air FromEnthalpyAndRatio(Real h, Real d, Real p = kStandardPa) {
  const Real w = d / 1000;
  const Real t = (h - 2500 * w) / (1.01L + 1.84L * w);
  const Real pv = p * w / (0.62198L + w);
  return {t, d, h, pv / SaturationPressure(t), Volume(t, w, p)};
}

// The root of f between a and b (f changing sign there) by bisection to the last bit.
inline Real Bisect(const std::function<Real(Real)>& f, Real a, Real b) {
  Real fa = f(a);
  for (int i = 0; i < 200; ++i) {
    const Real m = (a + b) / 2;
    const Real fm = f(m);
    if ((fm > 0) == (fa > 0)) {
      a = m;
      fa = fm;
    } else {
      b = m;
    }
  }
  return (a + b) / 2;
}

// The point of the line h = h_N + ε·(d − d_N)/1000 at humidity ratio d.
inline Air OnLine(const Air& n, Real epsilon, Real d) {
  return FromEnthalpyAndRatio(n.h + epsilon * (d - n.d) / 1000, d);
}

// The first state at relative humidity phi walking down in d from N along a finite ε line, in
// steps of 0.01 g/kg, then bisected.
inline Air LineAtRh(const Air& n, Real epsilon, Real phi) {
  const auto miss = [&](Real d) { return OnLine(n, epsilon, d).phi - phi; };
  Real d = n.d;
  while ((miss(d - 0.01L) > 0) == (miss(n.d) > 0)) d -= 0.01L;
  return OnLine(n, epsilon, Bisect(miss, d - 0.01L, d));
}

// The state at dry bulb t on a finite ε line, bisected over the chart's humidity ratios (the
// dry bulb changes monotonically along a straight line there).
inline Air LineAtTemp(const Air& n, Real epsilon, Real t) {
  return OnLine(n, epsilon, Bisect([&](Real d) { return OnLine(n, epsilon, d).t - t; }, 0, 40));
}

}  // namespace independent

// One figure of the library against its independent value, to a relative 1e-10 (the two differ
// by the rounding of each stored double along the library's chain, some 1e-15).
inline void ExpectAgrees(const char* what, long double expected, double actual) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual, static_cast<double>(expected),
              1e-10 * std::fmax(1.0, std::fabs(static_cast<double>(expected))));
}

inline void ExpectSameAir(const independent::Air& expected, const MoistAirState& actual) {
  ExpectAgrees("dry bulb", expected.t, actual.DryBulbTemp);
  ExpectAgrees("humidity ratio", expected.d, actual.HumidityRatio);
  ExpectAgrees("enthalpy", expected.h, actual.Enthalpy);
  ExpectAgrees("relative humidity", expected.phi, actual.RelativeHumidity);
  ExpectAgrees("specific volume", expected.v, actual.SpecVolume);
}

inline void ExpectRefused(const std::function<void()>& call, const char* message) {
  try {
    call();
    ADD_FAILURE() << "no error; expected: " << message;
  } catch (const EImpossibleState& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace nimbrel
