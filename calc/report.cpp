// SPDX-License-Identifier: MIT
#include "calc/report.hpp"

#include <span>
#include <string_view>

#include "calc/number_text.hpp"

namespace nimbrel {
namespace {

using Member = double MoistAirState::*;

// How a field is written wherever it appears: decimals and unit suffix. The suffixes carry the
// trailing blanks that keep each line's length in the panel.
struct FieldFormat {
  // The state member this format belongs to. ValueText finds a line's format by comparing this
  // pointer with the line's field, so only the first entry for a field is ever used.
  Member field;
  // The digits after the point handed to FormatFixed: 3 for the specific volume and 2 for every
  // other field.
  int decimals;
  std::string_view suffix;
};

// ValueText searches this table from the start. A field with no entry here is written as its bare
// label, with no number and no unit.
constexpr FieldFormat kFieldFormats[] = {
    {&MoistAirState::Enthalpy, 2, "  [Kj/Kg]"},
    {&MoistAirState::HumidityRatio, 2, "  [ g/Kg]"},
    {&MoistAirState::SatHumidityRatio, 2, "  [ g/Kg]"},
    {&MoistAirState::SpecVolume, 3, "  [M**3/Kg]"},
    {&MoistAirState::DryBulbTemp, 2, "  [℃]"},
    {&MoistAirState::WetBulbTemp, 2, "  [℃]                   "},
    {&MoistAirState::DewPointTemp, 2, "  [℃]                       "},
    {&MoistAirState::RelativeHumidity, 2, " [%]                 "},
    {&MoistAirState::VapourPressure, 2, "  [Pa]            "},
    {&MoistAirState::SatVapourPressure, 2, "  [Pa]"},
};

// One value of a mode's layout. `line` is the report line (0 to 14) that it overwrites, and
// `label` is written before the number.
struct ValueLine {
  int line;
  Member field;
  std::string_view label;
};

using S = MoistAirState;

constexpr ValueLine kMode0[] = {
    {2, &S::Enthalpy, "焓  值:  "},
    {3, &S::HumidityRatio, "含湿量:  "},
    {7, &S::SpecVolume, "比    容 : "},
    {8, &S::DryBulbTemp, "干球温度 : "},
    {9, &S::WetBulbTemp, "湿球温度 : "},
    {10, &S::DewPointTemp, "露点温度 : "},
    {11, &S::RelativeHumidity, "相对湿度 : "},
    {12, &S::VapourPressure, "水蒸气分压力    : "},
    {13, &S::SatVapourPressure, "饱和水蒸气分压力: "},
};
constexpr ValueLine kMode1[] = {
    {2, &S::DryBulbTemp, "干球温度  :  "},
    {3, &S::RelativeHumidity, "相对湿度  :  "},
    {7, &S::SpecVolume, "比    容  :  "},
    {8, &S::Enthalpy, "焓    值  :  "},
    {9, &S::WetBulbTemp, "湿球温度  :  "},
    {10, &S::DewPointTemp, "露点温度  :  "},
    {11, &S::HumidityRatio, "含 湿 量  :  "},
    {12, &S::VapourPressure, "水蒸气分压力    :  "},
    {13, &S::SatVapourPressure, "饱和水蒸气分压力:  "},
};
constexpr ValueLine kMode2[] = {
    {2, &S::DryBulbTemp, "干球温度  :  "},
    {3, &S::WetBulbTemp, "湿球温度  :  "},
    {7, &S::SpecVolume, "比   容   :  "},
    {8, &S::RelativeHumidity, "相对湿度  :  "},
    {9, &S::HumidityRatio, "含湿量    :  "},
    {10, &S::DewPointTemp, "露点温度  :  "},
    {11, &S::Enthalpy, "焓 值     :  "},
    {12, &S::VapourPressure, "水蒸气分压力     : "},
    {13, &S::SatVapourPressure, "饱和水蒸气分压力 : "},
};
constexpr ValueLine kMode3[] = {
    {2, &S::DryBulbTemp, "干球温度  :  "},
    {3, &S::HumidityRatio, "含 湿 量  :  "},
    {7, &S::SpecVolume, "比    容  :  "},
    {8, &S::Enthalpy, "焓    值  :  "},
    {9, &S::WetBulbTemp, "湿球温度  :  "},
    {10, &S::DewPointTemp, "露点温度  :  "},
    {11, &S::RelativeHumidity, "相对湿度  :  "},
    {12, &S::VapourPressure, "水蒸气分压力     : "},
    {13, &S::SatVapourPressure, "饱和水蒸气分压力 : "},
};
constexpr ValueLine kMode4[] = {
    {2, &S::Enthalpy, "焓 值:  "},
    {6, &S::WetBulbTemp, "湿球温度:  "},
};
constexpr ValueLine kMode5[] = {
    {2, &S::DryBulbTemp, "干球温度  :  "},
    {3, &S::DewPointTemp, "露点温度  :  "},
    {7, &S::SpecVolume, "比  容    :  "},
    {8, &S::Enthalpy, "焓  值    :  "},
    {9, &S::WetBulbTemp, "湿球温度  :  "},
    {10, &S::HumidityRatio, "含湿量    :  "},
    {11, &S::RelativeHumidity, "相对湿度  :  "},
    {12, &S::VapourPressure, "水蒸气分压力    : "},
    {13, &S::SatVapourPressure, "饱和水蒸气分压力: "},
};
constexpr ValueLine kMode6[] = {
    {2, &S::SatHumidityRatio, "饱和含湿量:  "},
    {3, &S::RelativeHumidity, "相对湿度  :  "},
    {7, &S::SpecVolume, "比  容    :  "},
    {8, &S::Enthalpy, "焓  值    :  "},
    {9, &S::HumidityRatio, "含 湿 量  :   "},
    {10, &S::DryBulbTemp, "干球温度  :  "},
    {11, &S::WetBulbTemp, "湿球温度  :  "},
    {12, &S::DewPointTemp, "露点温度  :  "},
    {13, &S::VapourPressure, "水蒸气分压力     : "},
    {14, &S::SatVapourPressure, "饱和水蒸气分压力 : "},
};
constexpr ValueLine kMode7[] = {
    {2, &S::DewPointTemp, "露点温度  :  "},
    {3, &S::SatHumidityRatio, "饱和含湿量:  "},
    {7, &S::SpecVolume, "比  容    :  "},
    {8, &S::Enthalpy, "焓  值    :  "},
    {9, &S::HumidityRatio, "含 湿 量  :  "},
    {10, &S::DryBulbTemp, "干球温度  :  "},
    {11, &S::WetBulbTemp, "湿球温度  :  "},
    {12, &S::RelativeHumidity, "相对湿度  :  "},
    {13, &S::VapourPressure, "水蒸气分压力    : "},
    {14, &S::SatVapourPressure, "饱和水蒸气分压力: "},
};

// This array is indexed by the mode's value, so its order must follow KnownConditionMode. Listing
// more spans than kKnownConditionModeCount does not compile. Listing fewer would leave the missing
// modes with empty spans, and those modes would show no values.
constexpr std::span<const ValueLine> kValueLines[kKnownConditionModeCount] = {
    kMode0, kMode1, kMode2, kMode3, kMode4, kMode5, kMode6, kMode7};

constexpr const char* kKnownHeading = "已知条件:";
constexpr const char* kRule = "====================================";
constexpr const char* kDerivedHeading = "计算所得其它参数:";
constexpr const char* kTwoBlanks = "  ";
constexpr const char* kOneBlank = " ";
constexpr const char* kFourteenBlanks = "              ";

// Builds the label, then the number from FormatFixed at precision 8 with the field's decimals,
// then the unit suffix. For example, a relative humidity of 0.5 reaches FormatFixed as 50 with 2
// decimals.
std::string ValueText(const MoistAirState& state, const ValueLine& v) {
  for (const FieldFormat& f : kFieldFormats) {
    if (f.field != v.field) continue;
    const double value = state.*v.field;
    // The percentage goes to the formatter unrounded, at extended precision.
    const long double shown = v.field == &MoistAirState::RelativeHumidity
                                  ? value * 100.0L
                                  : static_cast<long double>(value);
    std::string text(v.label);
    // The shown value is a long double, so the relative humidity is formatted as the exact
    // extended product and is not first rounded back to a double.
    text += FormatFixed(shown, 8, f.decimals);
    text += f.suffix;
    return text;
  }
  return std::string(v.label);  // every field has a format; not reached
}

// The text of `line` that does not depend on the state: headings, rules and the blank fillers
// that overwrite what an earlier report left (empty where a value goes). Mode 4 has a short
// layout with fourteen blanks on lines 7 to 14; the other modes end in one blank on line 14
// unless, as in modes 6 and 7, a value goes there.
std::string FixedLine(KnownConditionMode mode, int line) {
  if (mode == EnthalpyOnly) {
    switch (line) {
      case 0:
        return kKnownHeading;
      case 1:
      case 5:
        return kRule;
      case 3:
        return kTwoBlanks;
      case 4:
        return kDerivedHeading;
      default:
        return line >= 7 ? kFourteenBlanks : "";
    }
  }
  switch (line) {
    case 0:
      return kKnownHeading;
    case 1:
    case 6:
      return kRule;
    case 4:
      return kTwoBlanks;
    case 5:
      return kDerivedHeading;
    // Modes 6 and 7 overwrite this blank with their saturation vapour pressure.
    case 14:
      return kOneBlank;
    default:
      return "";
  }
}

}  // namespace

// Every line first receives its fixed text, and then the mode's value lines overwrite their
// entries. A line listed in the mode's table therefore always shows the value rather than the
// filler.
std::array<std::string, kReportLineCount> ReportLines(KnownConditionMode mode,
                                                      const MoistAirState& state) {
  // Throws std::out_of_range before kValueLines is indexed, so a bad mode never reads outside the
  // table.
  RequireKnownConditionMode(mode);
  std::array<std::string, kReportLineCount> lines;
  for (int i = 0; i < kReportLineCount; ++i)
    lines[static_cast<std::size_t>(i)] = FixedLine(mode, i);
  for (const ValueLine& v : kValueLines[static_cast<std::size_t>(mode)]) {
    lines[static_cast<std::size_t>(v.line)] = ValueText(state, v);
  }
  return lines;
}

bool ReportTurnsGreen(KnownConditionMode mode) {
  RequireKnownConditionMode(mode);
  return mode != EnthalpyOnly;
}

std::string PressureText(double pressurePa) {
  // The division by 1000.0L is done in long double before formatting with 3 decimals. For example,
  // 101325 Pa becomes 101.325 kPa.
  return "大气压力 B = " + FormatFixed(pressurePa / 1000.0L, 8, 3) + " kPa";
}

}  // namespace nimbrel
