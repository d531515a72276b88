#include "calc/report.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gb2312.hpp"

namespace nimbrel {
namespace {

using testing::ToGb2312;

// A state whose every field has a number of its own, so each line shows which field it took.
MoistAirState Marked() {
  MoistAirState s;
  s.Enthalpy = 11.11;
  s.HumidityRatio = 22.22;
  s.SatHumidityRatio = 33.33;
  s.DryBulbTemp = 44.44;
  s.WetBulbTemp = 55.55;
  s.DewPointTemp = -6.66;
  s.RelativeHumidity = 0.7777;
  s.VapourPressure = 888.88;
  s.SatVapourPressure = 1999.99;
  s.SpecVolume = 0.8123;
  return s;
}

using Lines = std::array<std::string, kReportLineCount>;

const std::string kRule = "====================================";

struct ModeReport {
  KnownConditionMode mode;
  Lines lines;
};

const ModeReport kReports[] = {
    {EnthalpyHumidityRatio,
     {"已知条件:", kRule, "焓  值:  11.11  [Kj/Kg]", "含湿量:  22.22  [ g/Kg]", "  ",
      "计算所得其它参数:", kRule, "比    容 : 0.812  [M**3/Kg]", "干球温度 : 44.44  [℃]",
      "湿球温度 : 55.55  [℃]                   ", "露点温度 : -6.66  [℃]                       ",
      "相对湿度 : 77.77 [%]                 ", "水蒸气分压力    : 888.88  [Pa]            ",
      "饱和水蒸气分压力: 1999.99  [Pa]", " "}},
    {DryBulbRelHumidity,
     {"已知条件:", kRule, "干球温度  :  44.44  [℃]", "相对湿度  :  77.77 [%]                 ",
      "  ", "计算所得其它参数:", kRule, "比    容  :  0.812  [M**3/Kg]",
      "焓    值  :  11.11  [Kj/Kg]", "湿球温度  :  55.55  [℃]                   ",
      "露点温度  :  -6.66  [℃]                       ", "含 湿 量  :  22.22  [ g/Kg]",
      "水蒸气分压力    :  888.88  [Pa]            ", "饱和水蒸气分压力:  1999.99  [Pa]", " "}},
    {DryBulbWetBulb,
     {"已知条件:", kRule, "干球温度  :  44.44  [℃]", "湿球温度  :  55.55  [℃]                   ",
      "  ", "计算所得其它参数:", kRule, "比   容   :  0.812  [M**3/Kg]",
      "相对湿度  :  77.77 [%]                 ", "含湿量    :  22.22  [ g/Kg]",
      "露点温度  :  -6.66  [℃]                       ", "焓 值     :  11.11  [Kj/Kg]",
      "水蒸气分压力     : 888.88  [Pa]            ", "饱和水蒸气分压力 : 1999.99  [Pa]", " "}},
    {DryBulbHumidityRatio,
     {"已知条件:", kRule, "干球温度  :  44.44  [℃]", "含 湿 量  :  22.22  [ g/Kg]", "  ",
      "计算所得其它参数:", kRule, "比    容  :  0.812  [M**3/Kg]", "焓    值  :  11.11  [Kj/Kg]",
      "湿球温度  :  55.55  [℃]                   ",
      "露点温度  :  -6.66  [℃]                       ",
      "相对湿度  :  77.77 [%]                 ", "水蒸气分压力     : 888.88  [Pa]            ",
      "饱和水蒸气分压力 : 1999.99  [Pa]", " "}},
    {EnthalpyOnly,
     {"已知条件:", kRule, "焓 值:  11.11  [Kj/Kg]", "  ", "计算所得其它参数:", kRule,
      "湿球温度:  55.55  [℃]                   ", "              ", "              ",
      "              ", "              ", "              ", "              ", "              ",
      "              "}},
    {DryBulbDewPoint,
     {"已知条件:", kRule, "干球温度  :  44.44  [℃]",
      "露点温度  :  -6.66  [℃]                       ", "  ", "计算所得其它参数:", kRule,
      "比  容    :  0.812  [M**3/Kg]", "焓  值    :  11.11  [Kj/Kg]",
      "湿球温度  :  55.55  [℃]                   ", "含湿量    :  22.22  [ g/Kg]",
      "相对湿度  :  77.77 [%]                 ", "水蒸气分压力    : 888.88  [Pa]            ",
      "饱和水蒸气分压力: 1999.99  [Pa]", " "}},
    {SatHumidityRelHumidity,
     {"已知条件:", kRule, "饱和含湿量:  33.33  [ g/Kg]", "相对湿度  :  77.77 [%]                 ",
      "  ", "计算所得其它参数:", kRule, "比  容    :  0.812  [M**3/Kg]",
      "焓  值    :  11.11  [Kj/Kg]", "含 湿 量  :   22.22  [ g/Kg]", "干球温度  :  44.44  [℃]",
      "湿球温度  :  55.55  [℃]                   ",
      "露点温度  :  -6.66  [℃]                       ",
      "水蒸气分压力     : 888.88  [Pa]            ", "饱和水蒸气分压力 : 1999.99  [Pa]"}},
    {DewPointSatHumidity,
     {"已知条件:", kRule, "露点温度  :  -6.66  [℃]                       ",
      "饱和含湿量:  33.33  [ g/Kg]", "  ", "计算所得其它参数:", kRule,
      "比  容    :  0.812  [M**3/Kg]", "焓  值    :  11.11  [Kj/Kg]", "含 湿 量  :  22.22  [ g/Kg]",
      "干球温度  :  44.44  [℃]", "湿球温度  :  55.55  [℃]                   ",
      "相对湿度  :  77.77 [%]                 ", "水蒸气分压力    : 888.88  [Pa]            ",
      "饱和水蒸气分压力: 1999.99  [Pa]"}},
};

TEST(ReportLines, EveryModesFifteenLinesWhole) {
  for (const auto& r : kReports) {
    SCOPED_TRACE(r.mode);
    const Lines lines = ReportLines(r.mode, Marked());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lines[i], r.lines[i]);
    }
  }
}

// Bytes of each line in GB2312: label + number + unit suffix, from the byte counts of the layout
// (one byte an ASCII character, two a Chinese character or "℃"). The numbers of Marked() are
// 5 characters ("11.11", "0.812", "-6.66"), 6 ("888.88") or 7 ("1999.99").
TEST(ReportLines, ByteCountsInGb2312) {
  // Suffix bytes by field: enthalpy 9, ratios 9, volume 11, dry bulb 6, wet bulb 25, dew point
  // 29, relative humidity 21, vapour pressure 18, saturation pressure 6.
  const std::vector<std::vector<std::size_t>> expected = {
      {9, 36, 9 + 5 + 9, 9 + 5 + 9, 2, 17, 36, 11 + 5 + 11, 11 + 5 + 6, 11 + 5 + 25, 11 + 5 + 29,
       11 + 5 + 21, 18 + 6 + 18, 18 + 7 + 6, 1},
      {9, 36, 13 + 5 + 6, 13 + 5 + 21, 2, 17, 36, 13 + 5 + 11, 13 + 5 + 9, 13 + 5 + 25,
       13 + 5 + 29, 13 + 5 + 9, 19 + 6 + 18, 19 + 7 + 6, 1},
      {9, 36, 13 + 5 + 6, 13 + 5 + 25, 2, 17, 36, 13 + 5 + 11, 13 + 5 + 21, 13 + 5 + 9,
       13 + 5 + 29, 13 + 5 + 9, 19 + 6 + 18, 19 + 7 + 6, 1},
      {9, 36, 13 + 5 + 6, 13 + 5 + 9, 2, 17, 36, 13 + 5 + 11, 13 + 5 + 9, 13 + 5 + 25,
       13 + 5 + 29, 13 + 5 + 21, 19 + 6 + 18, 19 + 7 + 6, 1},
      {9, 36, 8 + 5 + 9, 2, 17, 36, 11 + 5 + 25, 14, 14, 14, 14, 14, 14, 14, 14},
      {9, 36, 13 + 5 + 6, 13 + 5 + 29, 2, 17, 36, 13 + 5 + 11, 13 + 5 + 9, 13 + 5 + 25,
       13 + 5 + 9, 13 + 5 + 21, 18 + 6 + 18, 18 + 7 + 6, 1},
      {9, 36, 13 + 5 + 9, 13 + 5 + 21, 2, 17, 36, 13 + 5 + 11, 13 + 5 + 9, 14 + 5 + 9,
       13 + 5 + 6, 13 + 5 + 25, 13 + 5 + 29, 19 + 6 + 18, 19 + 7 + 6},
      {9, 36, 13 + 5 + 29, 13 + 5 + 9, 2, 17, 36, 13 + 5 + 11, 13 + 5 + 9, 13 + 5 + 9,
       13 + 5 + 6, 13 + 5 + 25, 13 + 5 + 21, 18 + 6 + 18, 18 + 7 + 6},
  };
  for (int mode = 0; mode < 8; ++mode) {
    SCOPED_TRACE(mode);
    const Lines lines = ReportLines(static_cast<KnownConditionMode>(mode), Marked());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      EXPECT_EQ(ToGb2312(lines[i]).size(), expected[static_cast<std::size_t>(mode)][i]);
    }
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
  for (int mode = 0; mode < 8; ++mode) {
    EXPECT_EQ(ReportTurnsGreen(static_cast<KnownConditionMode>(mode)), mode != 4) << mode;
  }
}

}  // namespace
}  // namespace nimbrel
