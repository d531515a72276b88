// SPDX-License-Identifier: MIT
#include "calc/report.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "gb2312.hpp"

namespace nimbrel {
namespace {

using testing::ToGb2312;

// A state whose every field has a number of its own, so each line shows which field it took.
MoistAirState Marked() {
  // Each value differs from the others, so a line that shows the wrong field shows the wrong
  // digits.
  MoistAirState s;
  s.Enthalpy = 11.11;
  s.HumidityRatio = 22.22;
  s.SatHumidityRatio = 33.33;
  s.DryBulbTemp = 44.44;
  s.WetBulbTemp = 55.55;
  // The only negative value, so the expected lines check that the minus sign fits in the five
  // characters of "-6.66".
  s.DewPointTemp = -6.66;
  // A fraction: the expected lines show it as 77.77 [%], so the report multiplies it by 100.
  s.RelativeHumidity = 0.7777;
  s.VapourPressure = 888.88;
  s.SatVapourPressure = 1999.99;
  // The expected lines show this as "0.812": three decimals where every other field shows two.
  s.SpecVolume = 0.8123;
  return s;
}

using Lines = std::array<std::string, kReportLineCount>;

// Thirty-six ASCII '=' signs, so 36 GB2312 bytes, the width the other lines are counted against.
const std::string kRule = "====================================";

// Each line of a report with its length in GB2312 bytes, the code page the panel's layout is
// counted in: one byte an ASCII character, two a Chinese character or "℃". The counts are worked
// out from the layout (label + number + unit suffix), not measured. The numbers of Marked() are
// 5 characters ("11.11", "0.812", "-6.66"), 6 ("888.88") or 7 ("1999.99"); the suffixes take
// 9 bytes for enthalpy and the ratios, 11 for the volume, 6 for the dry bulb, 25 for the wet bulb,
// 29 for the dew point, 21 for the relative humidity, 18 for the vapour pressure and 6 for the
// saturation pressure.
struct ExpectedLine {
  std::string text;
  // Counted from the layout and compared with ToGb2312's output. Trailing spaces count: the
  // wet-bulb suffix "  [℃]" is 3 + 2 + 1 = 6 bytes, and 19 spaces bring it to 25.
  std::size_t gb2312Bytes;
};

struct ModeReport {
  KnownConditionMode mode;
  // Taken whole, padding included, so a lost or added space shows up as a text mismatch.
  std::array<ExpectedLine, kReportLineCount> lines;
};

// One entry for each of the eight modes. EnthalpyOnly fills its last eight lines with 14 spaces
// each. The last two modes end on the saturation-pressure line, with no single-space line. In
// SatHumidityRelHumidity, the humidity-ratio label is 14 bytes because three spaces come before
// its number.
const ModeReport kReports[] = {
    {EnthalpyHumidityRatio,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"焓  值:  11.11  [Kj/Kg]", 9 + 5 + 9},
       {"含湿量:  22.22  [ g/Kg]", 9 + 5 + 9},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"比    容 : 0.812  [M**3/Kg]", 11 + 5 + 11},
       {"干球温度 : 44.44  [℃]", 11 + 5 + 6},
       {"湿球温度 : 55.55  [℃]                   ", 11 + 5 + 25},
       {"露点温度 : -6.66  [℃]                       ", 11 + 5 + 29},
       {"相对湿度 : 77.77 [%]                 ", 11 + 5 + 21},
       {"水蒸气分压力    : 888.88  [Pa]            ", 18 + 6 + 18},
       {"饱和水蒸气分压力: 1999.99  [Pa]", 18 + 7 + 6},
       {" ", 1}}}},
    {DryBulbRelHumidity,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"干球温度  :  44.44  [℃]", 13 + 5 + 6},
       {"相对湿度  :  77.77 [%]                 ", 13 + 5 + 21},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"比    容  :  0.812  [M**3/Kg]", 13 + 5 + 11},
       {"焓    值  :  11.11  [Kj/Kg]", 13 + 5 + 9},
       {"湿球温度  :  55.55  [℃]                   ", 13 + 5 + 25},
       {"露点温度  :  -6.66  [℃]                       ", 13 + 5 + 29},
       {"含 湿 量  :  22.22  [ g/Kg]", 13 + 5 + 9},
       {"水蒸气分压力    :  888.88  [Pa]            ", 19 + 6 + 18},
       {"饱和水蒸气分压力:  1999.99  [Pa]", 19 + 7 + 6},
       {" ", 1}}}},
    {DryBulbWetBulb,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"干球温度  :  44.44  [℃]", 13 + 5 + 6},
       {"湿球温度  :  55.55  [℃]                   ", 13 + 5 + 25},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"比   容   :  0.812  [M**3/Kg]", 13 + 5 + 11},
       {"相对湿度  :  77.77 [%]                 ", 13 + 5 + 21},
       {"含湿量    :  22.22  [ g/Kg]", 13 + 5 + 9},
       {"露点温度  :  -6.66  [℃]                       ", 13 + 5 + 29},
       {"焓 值     :  11.11  [Kj/Kg]", 13 + 5 + 9},
       {"水蒸气分压力     : 888.88  [Pa]            ", 19 + 6 + 18},
       {"饱和水蒸气分压力 : 1999.99  [Pa]", 19 + 7 + 6},
       {" ", 1}}}},
    {DryBulbHumidityRatio,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"干球温度  :  44.44  [℃]", 13 + 5 + 6},
       {"含 湿 量  :  22.22  [ g/Kg]", 13 + 5 + 9},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"比    容  :  0.812  [M**3/Kg]", 13 + 5 + 11},
       {"焓    值  :  11.11  [Kj/Kg]", 13 + 5 + 9},
       {"湿球温度  :  55.55  [℃]                   ", 13 + 5 + 25},
       {"露点温度  :  -6.66  [℃]                       ", 13 + 5 + 29},
       {"相对湿度  :  77.77 [%]                 ", 13 + 5 + 21},
       {"水蒸气分压力     : 888.88  [Pa]            ", 19 + 6 + 18},
       {"饱和水蒸气分压力 : 1999.99  [Pa]", 19 + 7 + 6},
       {" ", 1}}}},
    {EnthalpyOnly,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"焓 值:  11.11  [Kj/Kg]", 8 + 5 + 9},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"湿球温度:  55.55  [℃]                   ", 11 + 5 + 25},
       {"              ", 14},
       {"              ", 14},
       {"              ", 14},
       {"              ", 14},
       {"              ", 14},
       {"              ", 14},
       {"              ", 14},
       {"              ", 14}}}},
    {DryBulbDewPoint,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"干球温度  :  44.44  [℃]", 13 + 5 + 6},
       {"露点温度  :  -6.66  [℃]                       ", 13 + 5 + 29},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"比  容    :  0.812  [M**3/Kg]", 13 + 5 + 11},
       {"焓  值    :  11.11  [Kj/Kg]", 13 + 5 + 9},
       {"湿球温度  :  55.55  [℃]                   ", 13 + 5 + 25},
       {"含湿量    :  22.22  [ g/Kg]", 13 + 5 + 9},
       {"相对湿度  :  77.77 [%]                 ", 13 + 5 + 21},
       {"水蒸气分压力    : 888.88  [Pa]            ", 18 + 6 + 18},
       {"饱和水蒸气分压力: 1999.99  [Pa]", 18 + 7 + 6},
       {" ", 1}}}},
    {SatHumidityRelHumidity,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"饱和含湿量:  33.33  [ g/Kg]", 13 + 5 + 9},
       {"相对湿度  :  77.77 [%]                 ", 13 + 5 + 21},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"比  容    :  0.812  [M**3/Kg]", 13 + 5 + 11},
       {"焓  值    :  11.11  [Kj/Kg]", 13 + 5 + 9},
       {"含 湿 量  :   22.22  [ g/Kg]", 14 + 5 + 9},
       {"干球温度  :  44.44  [℃]", 13 + 5 + 6},
       {"湿球温度  :  55.55  [℃]                   ", 13 + 5 + 25},
       {"露点温度  :  -6.66  [℃]                       ", 13 + 5 + 29},
       {"水蒸气分压力     : 888.88  [Pa]            ", 19 + 6 + 18},
       {"饱和水蒸气分压力 : 1999.99  [Pa]", 19 + 7 + 6}}}},
    {DewPointSatHumidity,
     {{{"已知条件:", 9},
       {kRule, 36},
       {"露点温度  :  -6.66  [℃]                       ", 13 + 5 + 29},
       {"饱和含湿量:  33.33  [ g/Kg]", 13 + 5 + 9},
       {"  ", 2},
       {"计算所得其它参数:", 17},
       {kRule, 36},
       {"比  容    :  0.812  [M**3/Kg]", 13 + 5 + 11},
       {"焓  值    :  11.11  [Kj/Kg]", 13 + 5 + 9},
       {"含 湿 量  :  22.22  [ g/Kg]", 13 + 5 + 9},
       {"干球温度  :  44.44  [℃]", 13 + 5 + 6},
       {"湿球温度  :  55.55  [℃]                   ", 13 + 5 + 25},
       {"相对湿度  :  77.77 [%]                 ", 13 + 5 + 21},
       {"水蒸气分压力    : 888.88  [Pa]            ", 18 + 6 + 18},
       {"饱和水蒸气分压力: 1999.99  [Pa]", 18 + 7 + 6}}}},
};

TEST(ReportLines, EveryModesFifteenLinesWholeAndTheirGb2312Lengths) {
  for (const auto& r : kReports) {
    // The mode and then the line index are traced, so a failure names both.
    SCOPED_TRACE(r.mode);
    // The returned array has a fixed size, so the loop below walks all kReportLineCount lines for
    // each mode.
    const Lines lines = ReportLines(r.mode, Marked());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[i], r.lines[i].text);
      // The text already matched, so this checks the worked-out byte count against the actual
      // encoding. A character that ToGb2312 does not turn into one or two bytes as counted fails
      // here.
      EXPECT_EQ(ToGb2312(lines[i]).size(), r.lines[i].gb2312Bytes);
    }
  }
}

TEST(ReportLines, AModeOutsideTheListIsRefused) {
  // Values just below 0, just above 7, and far out.
  for (int mode : {-1, 8, 1000}) {
    SCOPED_TRACE(mode);
    const auto bad = static_cast<KnownConditionMode>(mode);
    try {
      ReportLines(bad, Marked());
      // Reached only if no exception was thrown. Any exception other than std::out_of_range
      // escapes the catch below and fails the test.
      ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
      // The message gives the mode as the integer it was cast from.
      EXPECT_EQ(std::string(e.what()),
                "known-condition mode " + std::to_string(mode) + " is not one of 0..7");
    }
    // The other two entry points refuse the same modes.
    EXPECT_THROW(ReportTurnsGreen(bad), std::out_of_range);
    // A dry bulb of 23, 0.6 relative humidity and standard pressure in Pa, so nothing but the mode
    // is out of place.
    EXPECT_THROW(SolveKnownCondition(bad, 23, 0.6, 101325), std::out_of_range);
  }
}

TEST(ReportLines, RelativeHumidityIsScaledAtExtendedPrecision) {
  // 0.00065 × 100 is 0.0649999… at 80 bits but 0.0650000…2 once rounded to a double; 0.00075
  // the other way round. The report shows the extended product.
  MoistAirState s = Marked();
  s.RelativeHumidity = 0.00065;
  EXPECT_EQ(ReportLines(DryBulbRelHumidity, s)[3], "相对湿度  :  0.06 [%]                 ");
  s.RelativeHumidity = 0.00075;
  EXPECT_EQ(ReportLines(DryBulbRelHumidity, s)[3], "相对湿度  :  0.08 [%]                 ");
}

TEST(ReportTurnsGreen, EveryModeButEnthalpyOnly) {
  // Covers every mode from 0 to 7. Only mode 4, EnthalpyOnly, is expected to be false.
  for (int mode = 0; mode < 8; ++mode) {
    EXPECT_EQ(ReportTurnsGreen(static_cast<KnownConditionMode>(mode)), mode != 4) << mode;
  }
}

}  // namespace
}  // namespace nimbrel
