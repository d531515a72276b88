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
  Member field;
  int decimals;
  std::string_view suffix;
};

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

constexpr std::span<const ValueLine> kValueLines[] = {kMode0, kMode1, kMode2, kMode3,
                                                      kMode4, kMode5, kMode6, kMode7};

constexpr std::string_view kKnownHeading = "已知条件:";
constexpr std::string_view kRule = "====================================";
constexpr std::string_view kDerivedHeading = "计算所得其它参数:";
constexpr std::string_view kTwoBlanks = "  ";
constexpr std::string_view kOneBlank = " ";
constexpr std::string_view kFourteenBlanks = "              ";

std::string ValueText(const MoistAirState& state, const ValueLine& v) {
  for (const FieldFormat& f : kFieldFormats) {
    if (f.field != v.field) continue;
    const double value = state.*v.field;
    // The percentage goes to the formatter unrounded, at extended precision.
    const long double shown =
        v.field == &MoistAirState::RelativeHumidity ? value * 100.0L : static_cast<long double>(value);
    std::string text(v.label);
    text += FormatFixed(shown, 8, f.decimals);
    text += f.suffix;
    return text;
  }
  return std::string(v.label);  // every field has a format; not reached
}

}  // namespace

std::array<std::string, kReportLineCount> ReportLines(KnownConditionMode mode,
                                                      const MoistAirState& state) {
  std::array<std::string, kReportLineCount> lines;
  lines[0] = kKnownHeading;
  if (mode == EnthalpyOnly) {
    lines[1] = kRule;
    lines[3] = kTwoBlanks;
    lines[4] = kDerivedHeading;
    lines[5] = kRule;
    for (int i = 7; i < kReportLineCount; ++i) lines[static_cast<std::size_t>(i)] = kFourteenBlanks;
  } else {
    lines[1] = kRule;
    lines[4] = kTwoBlanks;
    lines[5] = kDerivedHeading;
    lines[6] = kRule;
    // Modes 6 and 7 fill line 14 with a value; the others blank out what an earlier report of
    // theirs left there.
    lines[14] = kOneBlank;
  }
  for (const ValueLine& v : kValueLines[static_cast<std::size_t>(mode)]) {
    lines[static_cast<std::size_t>(v.line)] = ValueText(state, v);
  }
  return lines;
}

bool ReportTurnsGreen(KnownConditionMode mode) { return mode != EnthalpyOnly; }

}  // namespace nimbrel
