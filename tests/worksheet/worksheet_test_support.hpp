// SPDX-License-Identifier: MIT
#pragma once
// Helpers shared by the worksheet's suites: a complete, exact description of a worksheet to
// compare before and after a change, states to fill it with, and file helpers.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

#include "calc/number_text.hpp"
#include "calc/solver.hpp"
#include "worksheet/worksheet.hpp"

namespace nimbrel::testing {

// A double as C's hexadecimal float text: equal texts are equal bits.
inline QString Hex(double v) { return QString::asprintf("%a", v); }

// Everything a worksheet holds, every number by its bits, one state per line. Written here
// independently of the saved file's format, so comparing two descriptions checks that format.
inline QString Describe(const Worksheet& w) {
  QString out;
  for (const WorksheetState& s : w.States()) {
    const MoistAirState& m = s.state;
    out += QStringLiteral("#%1 '%2' B=%3 |").arg(s.id).arg(s.name, Hex(s.pressurePa));
    for (const double v : {m.Enthalpy, m.HumidityRatio, m.SatHumidityRatio, m.DryBulbTemp,
                           m.WetBulbTemp, m.DewPointTemp, m.RelativeHumidity, m.VapourPressure,
                           m.SatVapourPressure, m.SpecVolume}) {
      out += u' ' + Hex(v);
    }
    if (const auto* mix = std::get_if<MixedOrigin>(&s.origin)) {
      out += QStringLiteral(" | mixed %1 %2 %3 %4 %5")
                 .arg(mix->parentA)
                 .arg(mix->parentB)
                 .arg(mix->basis == MixBasis::DryAirMass ? 1 : 2)
                 .arg(Hex(mix->amountA), Hex(mix->amountB));
    } else if (const auto* line = std::get_if<EpsilonLineOrigin>(&s.origin)) {
      out += QStringLiteral(" | epsilon %1 %2 %3 %4")
                 .arg(line->from)
                 .arg(Hex(line->epsilon))
                 .arg(line->target == EpsilonTarget::RelativeHumidity ? 1 : 2)
                 .arg(Hex(line->targetValue));
    } else if (const auto* step = std::get_if<ProcessStepOrigin>(&s.origin)) {
      out += QStringLiteral(" | step %1 %2 %3 %4 %5 %6 %7")
                 .arg(static_cast<int>(step->kind))
                 .arg(step->from)
                 .arg(step->exhaust)
                 .arg(static_cast<int>(step->end))
                 .arg(Hex(step->endValue), Hex(step->first), Hex(step->second));
    } else if (const auto* d = std::get_if<DesignOrigin>(&s.origin)) {
      out += QStringLiteral(" | design %1 W%2 N%3 chain %4 role %5 Q %6 W %7 fresh %8 %9")
                 .arg(static_cast<int>(d->design))
                 .arg(d->outdoor)
                 .arg(d->room)
                 .arg(d->chain)
                 .arg(static_cast<int>(d->role))
                 .arg(Hex(d->heatKw), Hex(d->moistureKgPerH))
                 .arg(static_cast<int>(d->freshAirBasis))
                 .arg(Hex(d->freshAir));
      out +=
          QStringLiteral(" dt %1 phiL %2 hum %3 steam %4 G %5")
              .arg(d->supplyTempDifference ? Hex(*d->supplyTempDifference) : QStringLiteral("none"),
                   Hex(d->machineDewPointRelativeHumidity))
              .arg(static_cast<int>(d->humidifier))
              .arg(Hex(d->steamTempC), Hex(d->supplyMassKgPerS));
    } else if (const auto* pair = std::get_if<PairOrigin>(&s.origin)) {
      out += QStringLiteral(" | pair %1 %2 %3 %4")
                 .arg(static_cast<int>(pair->first))
                 .arg(Hex(pair->firstValue))
                 .arg(static_cast<int>(pair->second))
                 .arg(Hex(pair->secondValue));
    } else {
      const auto& computed = std::get<ComputedOrigin>(s.origin);
      out += QStringLiteral(" | computed %1 %2 %3")
                 .arg(computed.mode)
                 .arg(Hex(computed.first), Hex(computed.second));
    }
    if (!s.refusal.isEmpty()) out += QStringLiteral(" | refused: ") + s.refusal;
    out += u'\n';
  }
  const WorksheetSettings& st = w.Settings();
  out += QStringLiteral("flow %1 %2 at %3 unconverted %4 load %5\n")
             .arg(st.airFlow ? Hex(*st.airFlow) : QStringLiteral("unset"))
             .arg(st.airFlowUnit == AirFlowUnit::CubicMetresPerHour ? 1 : 2)
             .arg(st.airFlowBasisId ? QString::number(*st.airFlowBasisId) : QStringLiteral("-"))
             .arg(st.unconvertedM3PerH ? Hex(*st.unconvertedM3PerH) : QStringLiteral("unset"))
             .arg(st.roomLoadKw ? Hex(*st.roomLoadKw) : QStringLiteral("unset"));
  return out;
}

// A state from the dry bulb (°C) and relative humidity (fraction), as mode 1 computes it.
inline MoistAirState AirAt(double t, double phi, double pressurePa = 101325) {
  return SolveKnownCondition(DryBulbRelHumidity, t, phi, pressurePa);
}

// The rows of the states computed from two quantities (ComputedOrigin), whose recipes a random
// run may edit freely.
inline std::vector<int> ComputedRows(const Worksheet& w) {
  std::vector<int> rows;
  for (int r = 0; r < w.Count(); ++r) {
    if (std::holds_alternative<ComputedOrigin>(w.States()[static_cast<std::size_t>(r)].origin)) {
      rows.push_back(r);
    }
  }
  return rows;
}

// The states in rows `a` and `b` when a mix may be made of them: two states at one pressure,
// neither refused; none otherwise.
inline std::pair<const WorksheetState*, const WorksheetState*> MixablePair(const Worksheet& w,
                                                                           int a, int b) {
  const WorksheetState& x = w.States()[static_cast<std::size_t>(a)];
  const WorksheetState& y = w.States()[static_cast<std::size_t>(b)];
  if (x.id == y.id || x.pressurePa != y.pressurePa || !x.refusal.isEmpty() ||
      !y.refusal.isEmpty()) {
    return {nullptr, nullptr};
  }
  return {&x, &y};
}

// A state built field by field, so the cell texts expected of it follow from the fields alone:
// 60.00 %, 13.00 g/kg, 58.43 kJ/kg, 20.46 °C, -3.00 °C, 0.857 m³/kg.
inline WorksheetState HandMadeState(const QString& name, double t, double pressurePa) {
  WorksheetState s;
  s.name = name;
  s.pressurePa = pressurePa;
  s.state.DryBulbTemp = t;
  s.state.RelativeHumidity = 0.6;
  s.state.HumidityRatio = 13.0049;
  s.state.Enthalpy = 58.4321;
  s.state.WetBulbTemp = 20.456;
  s.state.DewPointTemp = -3.004;
  s.state.SpecVolume = 0.85749;
  return s;
}

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sets the program's decimal mark for one scope.
class WithDecimalMark {
 public:
  explicit WithDecimalMark(char mark) { SetDecimalMark(mark); }
  ~WithDecimalMark() { SetDecimalMark('.'); }
  WithDecimalMark(const WithDecimalMark&) = delete;
  WithDecimalMark& operator=(const WithDecimalMark&) = delete;
};

}  // namespace nimbrel::testing
