// SPDX-License-Identifier: MIT
#include "calc/compute.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <string>

#include "calc/number_text.hpp"
#include "faults/errors.hpp"
#include "scoped_settings.hpp"

namespace nimbrel {
namespace {

constexpr double kStandardPa = 101325;
// The divider the report writes under each heading, at index 1 and again at index 6 of the 15-line
// reports.
const std::string kRule = "====================================";

// Whole reports are compared line for line, so trailing blanks, label spacing and line order all
// count.
TEST(ComputeReport, SampleValuesOfModesOneAndTwo) {
  // Mode 1 takes the dry bulb and then the relative humidity; a plain calculation both changes the
  // output and turns it green.
  const ComputeResult m1 = ComputeReport(1, "23", "0.6", kStandardPa);
  EXPECT_TRUE(m1.changes);
  EXPECT_TRUE(m1.turnsGreen);
  const std::array<std::string, 15> expected1 = {"已知条件:",
                                                 kRule,
                                                 "干球温度  :  23.00  [℃]",
                                                 "相对湿度  :  60.00 [%]                 ",
                                                 "  ",
                                                 "计算所得其它参数:",
                                                 kRule,
                                                 "比    容  :  0.853  [M**3/Kg]",
                                                 "焓    值  :  49.99  [Kj/Kg]",
                                                 "湿球温度  :  17.67  [℃]                   ",
                                                 "露点温度  :  14.66  [℃]                       ",
                                                 "含 湿 量  :  10.53  [ g/Kg]",
                                                 "水蒸气分压力    :  1686.27  [Pa]            ",
                                                 "饱和水蒸气分压力:  2810.44  [Pa]",
                                                 " "};
  EXPECT_EQ(m1.lines, expected1);

  const ComputeResult m2 = ComputeReport(2, "25", "23.6", kStandardPa);
  // Mode 2 lists the derived values in its own order and with its own label spacing, which is why
  // the two expected arrays share only the two headings and the dividers.
  const std::array<std::string, 15> expected2 = {"已知条件:",
                                                 kRule,
                                                 "干球温度  :  25.00  [℃]",
                                                 "湿球温度  :  23.60  [℃]                   ",
                                                 "  ",
                                                 "计算所得其它参数:",
                                                 kRule,
                                                 "比   容   :  0.869  [M**3/Kg]",
                                                 "相对湿度  :  89.08 [%]                 ",
                                                 "含湿量    :  17.83  [ g/Kg]",
                                                 "露点温度  :  22.96  [℃]                       ",
                                                 "焓 值     :  70.64  [Kj/Kg]",
                                                 "水蒸气分压力     : 2823.23  [Pa]            ",
                                                 "饱和水蒸气分压力 : 3169.22  [Pa]",
                                                 " "};
  EXPECT_EQ(m2.lines, expected2);
}

// Mode 0 has a shorter layout: the two known values sit at indices 2 and 3, each written to two
// decimals, so 3.7743 appears as 3.77.
TEST(ComputeReport, EchoesKnownValuesAfterConversion) {
  EXPECT_EQ(ComputeReport(0, "9.44", "3.7743", kStandardPa).lines[2], "焓  值:  9.44  [Kj/Kg]");
  EXPECT_EQ(ComputeReport(0, "9.44", "3.7743", kStandardPa).lines[3], "含湿量:  3.77  [ g/Kg]");
  // Mode 6 reads 69 as a percentage: both spellings give one report.
  const ComputeResult percent = ComputeReport(6, "10", "69", kStandardPa);
  EXPECT_EQ(percent.lines, ComputeReport(6, "10", "0.69", kStandardPa).lines);
  EXPECT_EQ(percent.lines[3], "相对湿度  :  69.00 [%]                 ");
  // So does mode 1, where a percentage typed under the percent prompt used to be taken as a
  // fraction of 60 and give a negative humidity ratio.
  EXPECT_EQ(ComputeReport(1, "23", "60", kStandardPa).lines,
            ComputeReport(1, "23", "0.6", kStandardPa).lines);
  // "-0" is negative zero, written without its sign.
  EXPECT_EQ(ComputeReport(4, "-0", "", kStandardPa).lines[2], "焓 值:  0.00  [Kj/Kg]");
}

// The state the report carries must be the solver's result for the same mode and inputs.
TEST(ComputeReport, CarriesTheStateItsLinesShow) {
  const ComputeResult r = ComputeReport(7, "19", "15", kStandardPa);
  const MoistAirState s = SolveKnownCondition(DewPointSatHumidity, 19, 15, kStandardPa);
  ASSERT_TRUE(r.state.has_value());
  // This is compared byte for byte, so the state is checked to the bit and not only to equal
  // values.
  EXPECT_EQ(std::memcmp(&*r.state, &s, sizeof s), 0);
  // The lines equal ReportLines of that state, so the text and the plotted state cannot drift
  // apart.
  EXPECT_EQ(r.lines, ReportLines(DewPointSatHumidity, s));
  // Mode 4 finds a wet bulb alone: no state of the air to plot.
  EXPECT_FALSE(ComputeReport(4, "42", "", kStandardPa).state.has_value());
}

// Mode 4 reads only the first field, so the unparseable second field is never converted, and it
// leaves turnsGreen false.
TEST(ComputeReport, EnthalpyOnlyReadsOneFieldAndKeepsTheColour) {
  const ComputeResult r = ComputeReport(4, "42", "not a number", kStandardPa);
  EXPECT_TRUE(r.changes);
  EXPECT_FALSE(r.turnsGreen);
  // Index 6 holds the wet bulb that mode 4 finds from the 42 typed as the enthalpy.
  EXPECT_EQ(r.lines[6], "湿球温度:  14.96  [℃]                   ");
}

TEST(ComputeReport, ModeIndexOutsideTheListChangesNothing) {
  // The valid modes are 0 to 7; an index on either side of them, or far past them, must report no
  // change rather than throw.
  for (int index : {-1, 8, 1000}) {
    EXPECT_FALSE(ComputeReport(index, "1", "2", kStandardPa).changes) << index;
  }
}

// Each row names the field whose text must appear in the message, so the rows pin down which field
// each mode converts first.
TEST(ComputeReport, ConvertsInTheModesOrderAndStopsAtTheFirstBadText) {
  struct Row {
    const char* name;
    int mode;
    const char* edit1;
    const char* edit2;
    const char* message;
  };
  const Row rows[] = {
      {"first field first", 0, "abc", "xyz", "'abc' is not a valid floating point value"},
      {"second field when the first is good", 3, "25", "",
       "'' is not a valid floating point value"},
      {"mode 7 reads the second field first", 7, "abc", "xyz",
       "'xyz' is not a valid floating point value"},
      {"mode 7 then the first", 7, " 1 9", "15", "' 1 9' is not a valid floating point value"},
      {"blanks are kept in the message", 1, " 2 3 ", "0.6",
       "' 2 3 ' is not a valid floating point value"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      ComputeReport(row.mode, row.edit1, row.edit2, kStandardPa);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
  }
  // A number beyond the double range overflows as it is stored, before the next field is read.
  EXPECT_THROW(ComputeReport(0, "1e500", "abc", kStandardPa), EOverflow);
  // Mode 7 converts the second field first: "-1e400000" lies beyond the reader's exponent range,
  // so it is a conversion error before "abc" is reached.
  EXPECT_THROW(ComputeReport(7, "abc", "-1e400000", kStandardPa), EConvertError);
  // Here the second field parses but overflows as a double, so EOverflow wins over the bad first
  // field.
  EXPECT_THROW(ComputeReport(7, "abc", "1e500", kStandardPa), EOverflow);
}

// Solver faults keep their own exception types instead of being wrapped in a conversion error.
TEST(ComputeReport, SolverErrorsPassThrough) {
  EXPECT_THROW(ComputeReport(6, "10", "0", kStandardPa), EInvalidOp);
  EXPECT_THROW(ComputeReport(7, "19", "0", kStandardPa), EZeroDivide);
  // A pressure of 0 Pa reaches the solver as an impossible state, not a division fault.
  EXPECT_THROW(ComputeReport(3, "25", "10", 0), EImpossibleState);
  EXPECT_THROW(ComputeReport(2, "20", "30", kStandardPa), EImpossibleState);
  // After a fault the same command on good input gives the same report as before it.
  const auto before = ComputeReport(2, "25", "23.6", kStandardPa).lines;
  EXPECT_THROW(ComputeReport(6, "10", "0", kStandardPa), EInvalidOp);
  EXPECT_EQ(ComputeReport(2, "25", "23.6", kStandardPa).lines, before);
}

TEST(ComputeReport, WritesAndReadsTheDecimalComma) {
  // The decimal mark holds for both reading and writing: with a comma set, "9.44" is refused and
  // the results are written with commas.
  const testing::WithDecimalMark comma(',');
  const ComputeResult r = ComputeReport(0, "9,44", "3,7743", kStandardPa);
  EXPECT_THROW(ComputeReport(0, "9.44", "3,7743", kStandardPa), EConvertError);
  EXPECT_EQ(r.lines[2], "焓  值:  9,44  [Kj/Kg]");
  EXPECT_EQ(r.lines[7], "比    容 : 0,779  [M**3/Kg]");
  // The comma also reaches the pressure entry, and the kPa text is still scaled to exactly 101325
  // Pa.
  EXPECT_EQ(PressureFromKPaText("101,325"), 101325.0);
}

TEST(ComputeReport, StartsFromCleanFlags) {
  // Flags left by the window layer are gone once the command has run: a sample calculation
  // raises none of these itself.
  std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  ComputeReport(1, "23", "0.6", kStandardPa);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

// Each row expects the exact double, so a second rounding anywhere in the scaling would fail the
// row.
TEST(PressureFromKPaText, ScalesTheEntryToPascalsWithOneRounding) {
  struct Row {
    const char* name;
    const char* text;
    double expectedPa;
  };
  // 64.001 is no double; its extended value × 1000 rounds to 64001 exactly, where the double
  // 64.001 × 1000 gives 64000.99999999999 (so does 1.005 × 1000).
  const Row rows[] = {
      {"standard atmosphere", "101.325", 101325.0},
      {"scaled in the extended format", "64.001", 64001.0},
      {"a small one scaled in the extended format", "1.005", 1005.0},
      {"whole kPa", "80", 80000.0},
      {"blanks and exponent", " 9.5E1 ", 95000.0},
      {"a tenth of a pascal", "0.0001", 0.1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // "0.0001" kPa is 0.1 Pa, the smallest entry here, and " 9.5E1 " shows that blanks and an
    // exponent are read as ParseNumberText reads them.
    EXPECT_EQ(PressureFromKPaText(row.text), row.expectedPa);
  }
  // These two checks confirm the premise of the table: a plain double product would miss both
  // values.
  EXPECT_NE(64.001 * 1000.0, 64001.0);
  EXPECT_NE(1.005 * 1000.0, 1005.0);
}

TEST(PressureFromKPaText, RefusesTextsAndOverflowsByName) {
  try {
    PressureFromKPaText("95 kPa");
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'95 kPa' is not a valid floating point value");
  }
  // 1e306 kPa is 1e309 Pa, above the largest double, so it overflows.
  EXPECT_THROW(PressureFromKPaText("1e306"), EOverflow);
  // No pressure, or less than none, holds no air.
  for (const char* text : {"0", "-0", "-5", "1e-400"}) {
    SCOPED_TRACE(text);
    try {
      PressureFromKPaText(text);
      ADD_FAILURE() << "no error";
    } catch (const EImpossibleState& e) {
      EXPECT_EQ(e.Message(), "大气压力必须大于0");
    }
  }
  // Beyond the extended range after the scaling: still an overflow, even with a stale
  // division-by-zero flag from elsewhere, which would otherwise name it a division by zero.
  std::feraiseexcept(FE_DIVBYZERO);
  // 1e4931 kPa becomes 1e4934 Pa, past the extended maximum of about 1.19e4932.
  EXPECT_THROW(PressureFromKPaText("1e4931"), EOverflow);
  // No overflow flag and no stale division-by-zero flag is left behind after the refusal.
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW), 0);
}

}  // namespace
}  // namespace nimbrel
